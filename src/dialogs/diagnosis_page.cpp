/*
 * Exchanges the diagnosis text with its field, up to 4096 characters, and locks the field in
 * recorder-entry mode.
 */
#include "dialogs/diagnosis_page.h"

#include "win/data_exchange.h"

TDiagnosisPage::TDiagnosisPage(std::string text)
    : win::PropertyPage(kTemplateId), diagnosis(std::move(text)) {}

bool TDiagnosisPage::OnSetActive() {
  // Evaluated at each activation, so a changed recorder_entry takes effect when the page is next
  // activated.
  if (win::Window* field = GetDlgItem(kTextId)) field->EnableWindow(recorder_entry == 0);
  return win::PropertyPage::OnSetActive();
}

void TDiagnosisPage::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kTextId, diagnosis);
  win::DdvMaxChars(dx, diagnosis, kMaxChars);
}
