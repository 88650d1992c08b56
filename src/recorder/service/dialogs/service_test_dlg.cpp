/*
 * Holds the frame around a service operation: it binds the log and the confirm switch to their
 * controls, and closes the link when the dialog ends. A derived dialog calls BeginOperation, does
 * its work and calls EndOperation with the same caption.
 */
#include "recorder/service/dialogs/service_test_dlg.h"

#include "recorder/service/service_resources.h"
#include "win/data_exchange.h"

TServiceTestDlg::TServiceTestDlg(int template_id, int log_id, int confirm_id, int clear_id,
                                 CZK470Doc& document, recorder::ServiceDialogUi& ui,
                                 const platform::Locale& locale, win::Window* parent)
    : win::Dialog(template_id, parent),
      document_(document),
      ui_(ui),
      locale_(locale),
      log_id_(log_id),
      confirm_id_(confirm_id) {
  AddCommand(clear_id, [this] { log_.Clear(); });
}

void TServiceTestDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxControl(dx, log_id_, log_);
  win::DdxCheck(dx, confirm_id_, confirm_);
}

bool TServiceTestDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  // A fixed-pitch face, so that the columns of the hex dumps line up.
  font_ = gfx::Font{-12, 0, 0, 100, false, false, false, "Courier new"};
  log_.SetFont(font_, false);
  log_.SetAutoScroll(true);
  return true;
}

void TServiceTestDlg::OnOK() {
  session_.Close();
  EndDialog(win::kIdOk);
}

void TServiceTestDlg::OnCancel() {
  session_.Close();
  EndDialog(win::kIdCancel);
}

// Children with an id of 0 or below and the log are passed over and keep their state, so an
// except_id of 0 spares nothing more.
void TServiceTestDlg::EnableControls(int except_id, bool enable) {
  for (win::Window* child : Children()) {
    const int id = child->GetDlgCtrlID();
    if (id <= 0 || id == except_id || id == log_id_) continue;
    child->EnableWindow(enable);
  }
}

void TServiceTestDlg::BeginOperation(int pressed_id, std::string_view caption) {
  // Takes over the confirm switch first, so that Confirm() gives its present setting during the
  // operation.
  UpdateData(true);
  EnableControls(pressed_id, false);
  win::Windows().BeginWaitCursor();
  session_.LogStart(caption);
}

void TServiceTestDlg::EndOperation(std::string_view caption) {
  session_.LogEnd(caption);
  win::Windows().EndWaitCursor();
  // Enables the pressed button as well, which is harmless as it was never disabled.
  EnableControls(0, true);
}

bool TServiceTestDlg::CreateDialogWindow(win::Window* parent, bool child) {
  // Has to live until the base class has created the window from the template.
  const ScopedLanguageTemplates language;
  return win::Dialog::CreateDialogWindow(parent, child);
}
