#include "core/core_context.h"

#include "core/splash_window.h"
#include "platform/process_context.h"
#include "platform/resources.h"
#include "win/win_context.h"

namespace core {

// The window system is made first so that it outlives the splash window at exit.
CoreContext::CoreContext() { (void)win::Context(); }

// The splash goes while the rest is still whole: its window clears its entry here as it goes.
CoreContext::~CoreContext() { splash.reset(); }

void CoreContext::Reset() {
  // In the order the owning files registered before: none of these reaches another.
  automation_info.Reset();
  // A fresh process talks to the recorder through the first kind of link.
  recorder_link_selector = 0;
  menu_templates.clear();
  CSplashWindow::Reset();
  view_services = {};
  mail_program_found.reset();
}

CoreContext& Context() {
  static CoreContext context;
  return context;
}

}  // namespace core

namespace {

[[maybe_unused]] const bool kCoreResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kCore, [] { core::Context().Reset(); });

}  // namespace
