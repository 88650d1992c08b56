#include "platform/platform_context.h"

#include "platform/process_context.h"

namespace platform {

void PlatformContext::Reset() {
  resources.Reset();
  WatchResourceLookups(nullptr, nullptr);
  ui_queue.Reset();
  file_step_hook = nullptr;
}

PlatformContext& Context() {
  static PlatformContext context;
  return context;
}

}  // namespace platform

namespace {

// A fresh process has no resource packs installed, no posted messages and no router.
[[maybe_unused]] const bool kPlatformResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kPlatform, [] { platform::Context().Reset(); });

}  // namespace
