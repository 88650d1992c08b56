#pragma once

#include <atomic>
#include <mutex>

#include "platform/file_system.h"
#include "platform/resource_lookups.h"
#include "platform/resources.h"
#include "platform/worker.h"

namespace platform {

// Which pack tests watch for lookups, and whom they tell. Any thread notes a lookup.
struct ResourceLookupWatch {
  std::atomic<const ResourcePack*> pack{nullptr};
  std::mutex mutex;
  ResourceLookupObserver observer;
};

// The process-wide state of the platform layer: the resource packs in use, the watch on their
// lookups, the queue of the user-interface thread and the test hook at each file step. Any thread
// reads it (each member guards itself); Reset belongs to the user-interface thread while no worker
// runs, and is registered once with the process reset.
struct PlatformContext {
  PlatformContext() = default;
  PlatformContext(const PlatformContext&) = delete;
  PlatformContext& operator=(const PlatformContext&) = delete;

  void Reset();

  ResourceContext resources;
  ResourceLookupWatch lookup_watch;
  UiQueue ui_queue;
  FileStepHook file_step_hook = nullptr;
};

PlatformContext& Context();

}  // namespace platform
