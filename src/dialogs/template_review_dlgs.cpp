/*
 * Runs two modal questions and turns the button that closed each into a plain result, so callers
 * handle no dialog object.
 */
#include "dialogs/template_review_dlgs.h"

#include "dialogs/small_dlgs.h"
#include "dialogs/small_value_dlgs.h"

std::optional<std::string> AskTemplateReviewNumber(const std::string& initial) {
  TNumberInputDlg dialog(initial);
  if (dialog.DoModal() != win::kIdOk) return std::nullopt;
  return dialog.text;
}

bool ChooseTemplateReviewDelete(win::Window* parent) {
  TDeleteChoiceDlg dialog(parent);
  return dialog.DoModal() == TDeleteChoiceDlg::kDeleteId;
}
