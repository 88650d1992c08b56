/*
 * Fills the envelope dialog from its fields when it opens and exchanges name and feed choice with
 * the controls, while the skip button closes it with its own result.
 */
#include "reports/dialogs/print_envelopes_dlg.h"

#include "platform/resources.h"
#include "reports/report_resources.h"
#include "win/data_exchange.h"

TPrintEnvelopesDlg::TPrintEnvelopesDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {
  AddCommand(kSkipId, [this] { EndDialog(kSkipResult); });
}

bool TPrintEnvelopesDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  if (!printer.empty()) {
    // A text without %1 is shown as loaded; otherwise its first %1 gives way to the printer's
    // name.
    std::string text = platform::LoadString(kIdsEnvelopeTray);
    if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, printer);
    SetDlgItemText(kTrayTextId, text);
  }
  if (single_feed != 0) {
    if (win::Window* first = GetDlgItem(kFirstFeedId)) first->EnableWindow(false);
  }
  return true;
}

void TPrintEnvelopesDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kNameId, name);
  win::DdxRadio(dx, kFirstFeedId, feed_method);
}
