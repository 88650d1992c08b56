/*
 * Shows a modeless wait window and pairs it with a wait cursor. The mode lies in the shared dialog
 * context, where OnInitDialog picks the caption from it.
 */
#include "dialogs/busy_dlg.h"

#include "dialogs/dialogs_context.h"
#include "platform/resources.h"

namespace {

dialogs::BusyDialogState& State() { return dialogs::Context().busy; }

}  // namespace

TBusyDlg::TBusyDlg(int mode) : win::Dialog(kTemplateId), mode_(mode) { State().mode = mode; }

TBusyDlg::~TBusyDlg() {
  EndBusy();
  DestroyWindow();
}

int TBusyDlg::CurrentMode() { return State().mode; }

bool TBusyDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  SetWindowText(platform::LoadString(CurrentMode() == 0 ? kOpeningCaption : kBusyCaption));
  return true;
}

void TBusyDlg::ShowBusy() {
  // Without a window no wait cursor is begun, so EndBusy has nothing to undo.
  if (!CreateModeless(nullptr, false)) return;
  if (CurrentMode() == 0) {
    ShowWindow(win::kSwShow);
    CenterWindow();
  } else {
    CenterWindow();
    ShowWindow(win::kSwShow);
  }
  win::Windows().BeginWaitCursor();
  wait_cursor_ = true;
  // The caller's work blocks the loop next: paint now.
  UpdateWindow();
}

void TBusyDlg::EndBusy() {
  // The flag lets the destructor call this again after an explicit EndBusy without ending the
  // cursor twice.
  if (!wait_cursor_) return;
  wait_cursor_ = false;
  win::Windows().EndWaitCursor();
}
