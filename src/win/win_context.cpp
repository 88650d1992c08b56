#include "win/win_context.h"

#include "platform/process_context.h"

namespace win {

void WinContext::Reset() {
  // The windows go first: closing one may still ask the prompt or load a template.
  windows.Reset();
  templates.Reset();
  prompt = nullptr;
  fallback_prompt = ScriptedPrompt();
  print_service = nullptr;
  audio_backend.store(nullptr);
  clipboard = nullptr;
  font_database = nullptr;
}

WinContext& Context() {
  static WinContext context;
  return context;
}

}  // namespace win

namespace {

// A fresh process has no windows, timers, capture, hosts or dialog templates, and none of the
// host's services installed.
[[maybe_unused]] const bool kWinResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kWin, [] { win::Context().Reset(); });

}  // namespace
