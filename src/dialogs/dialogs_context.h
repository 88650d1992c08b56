#pragma once

#include "dialogs/patient_sheet_flags.h"
#include "platform/locale.h"

namespace dialogs {

// The one busy dialog of the program: the newest constructor's mode.
struct BusyDialogState {
  int mode = 0;
};

// The process-wide state of the dialogs: the busy dialog's mode, the locale that dates are
// formatted by (not owned; nullptr for the system's), and the flags the patient sheet shares with
// its owner. User-interface thread only. Reset, registered once with the process reset, gives the
// state of a fresh start.
struct DialogsContext {
  void Reset() { *this = {}; }

  BusyDialogState busy;
  const platform::Locale* date_locale = nullptr;
  PatientSheetFlags patient_sheet;
};

DialogsContext& Context();

}  // namespace dialogs
