#pragma once

#include "win/dialog.h"

// The shared wait window for a few seconds of work on the user-interface thread without a message
// pump (opening a recording, switching to a heavy screen, rebuilding a table): shown modelessly,
// painted at once, the wait cursor on; the user cannot close it; its owner ends and deletes it.
// The most recently constructed busy dialog decides the caption (one exists at a time).
// User-interface thread only.
class TBusyDlg : public win::Dialog {
 public:
  static constexpr int kTemplateId = 30755;
  // Captions: mode 0 (opening a document) and mode 1 (any other work).
  static constexpr int kOpeningCaption = 10002;
  static constexpr int kBusyCaption = 10003;

  explicit TBusyDlg(int mode);
  ~TBusyDlg() override;

  // Creates and shows the window, begins the wait cursor and paints the window at once.
  void ShowBusy();
  // Ends the wait cursor that ShowBusy began.
  void EndBusy();

  int Mode() const { return mode_; }
  // The module-wide mode the last constructor set.
  static int CurrentMode();

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

 private:
  int mode_ = 0;
  bool wait_cursor_ = false;
};
