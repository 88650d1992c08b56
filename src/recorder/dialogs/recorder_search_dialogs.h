#pragma once

#include <string_view>
#include <vector>

#include "recorder/dialogs/search_status_dlg.h"
#include "recorder/recorder_search.h"

// The device search's dialogs as the user sees them: message boxes through win::CurrentPrompt(),
// the communication-error dialog, the list of recorders and the status window. With an unattended
// prompt installed, nothing waits for a person: the questions are answered Cancel through it.
// User-interface thread only.
class RecorderSearchDialogs : public recorder::RecorderSearchUi {
 public:
  void ShowMessage(std::string_view text, unsigned icon) override;
  bool AskRetry(std::string_view text) override;
  bool AskRetryAfterCommError() override;
  Choice ChooseRecorder(const std::vector<std::string>& entries) override;
  void ShowStatus(std::string_view title, std::string_view text) override;
  void CloseStatus() override;

 private:
  TSearchStatusDlg status_;
};

// The search interface a caller was given, or the real dialogs when it was given none.
class GivenOrSearchDialogs {
 public:
  explicit GivenOrSearchDialogs(recorder::RecorderSearchUi* given) : given_(given) {}
  recorder::RecorderSearchUi& operator*() { return given_ != nullptr ? *given_ : dialogs_; }
  recorder::RecorderSearchUi* operator->() { return &**this; }

 private:
  recorder::RecorderSearchUi* given_;
  RecorderSearchDialogs dialogs_;
};

// The communication-error question of a run with nobody at the screen: asked through the
// unattended prompt, which answers Cancel and logs it.
bool AskRetryUnattended();
