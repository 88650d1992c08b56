/*
 * Puts the search's questions and notices on screen and reduces each dialog's outcome to a plain
 * answer. The retry question after a communication error and the recorder list check for an
 * unattended prompt before they build a dialog, since a modal one would wait for a person.
 * ShowStatus and CloseStatus share one status window.
 */
#include "recorder/dialogs/recorder_search_dialogs.h"

#include <algorithm>
#include <string>

#include "dialogs/comm_error_dlg.h"
#include "dialogs/items_dlg.h"
#include "platform/resources.h"
#include "recorder/recorder_ids.h"
#include "recorder/recorder_texts.h"
#include "win/dialog_template.h"
#include "win/prompt.h"
#include "win/unattended_prompt.h"
#include "win/window.h"

namespace {

constexpr char kSearchCaption[] = "ZK-470";

}  // namespace

void RecorderSearchDialogs::ShowMessage(std::string_view text, unsigned icon) {
  win::CurrentPrompt().MessageBox(text, kSearchCaption, win::kMbOk | icon);
}

bool RecorderSearchDialogs::AskRetry(std::string_view text) {
  return win::CurrentPrompt().MessageBox(text, kSearchCaption,
                                         win::kMbRetryCancel | win::kMbIconInformation) == win::kIdRetry;
}

bool RecorderSearchDialogs::AskRetryAfterCommError() {
  if (PromptIsUnattended()) return AskRetryUnattended();
  TCommErrorDlg dialog(win::Windows().MainWindow());
  return dialog.DoModal() == win::kIdOk;
}

recorder::RecorderSearchUi::Choice RecorderSearchDialogs::ChooseRecorder(
    const std::vector<std::string>& entries) {
  if (PromptIsUnattended()) return {};
  TItemsDlg dialog(nullptr, recorder_ids::kUsableListTitle, recorder_ids::kUsableListText, 0);
  dialog.input = entries;
  // The modal result is ignored: end_reason tells a new search, a selection and any other ending
  // apart.
  dialog.DoModal();
  if (dialog.end_reason == TItemsDlg::kSearchAgain) return {Pick::kSearchAgain, -1};
  if (dialog.end_reason != TItemsDlg::kSelected) return {};
  int index = dialog.last_selected;
  // An index outside entries is replaced by looking up the first selected text: with entries A, B,
  // C, index -1 and selected text B, the result is 1. Among equal texts the first one wins.
  if ((index < 0 || index >= static_cast<int>(entries.size())) && !dialog.selected.empty()) {
    const auto it = std::find(entries.begin(), entries.end(), dialog.selected.front());
    index = it != entries.end() ? static_cast<int>(it - entries.begin()) : -1;
  }
  // Catches an empty selection and a text that is not in entries, so kChosen always carries a
  // valid index.
  if (index < 0 || index >= static_cast<int>(entries.size())) return {};
  return {Pick::kChosen, index};
}

void RecorderSearchDialogs::ShowStatus(std::string_view title, std::string_view text) {
  status_.Show(title, text);
}

void RecorderSearchDialogs::CloseStatus() { status_.Close(); }

bool AskRetryUnattended() {
  const std::string text = recorder::RecorderText(recorder::texts::kNoAnswer);
  // Titled as the dialog it stands in for, in the language that dialog shows.
  const win::DialogTemplate* dialog = win::Templates().Find(TCommErrorDlg::kTemplateId);
  // Without the template the caption comes from the recorder texts, so the box still has a title.
  const std::string caption =
      dialog != nullptr ? dialog->caption : recorder::RecorderText(recorder::texts::kCommErrorCaption);
  return win::CurrentPrompt().MessageBox(text, caption, win::kMbRetryCancel | win::kMbIconExclamation) ==
         win::kIdRetry;
}
