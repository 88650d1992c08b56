#pragma once

#include <atomic>
#include <memory>

#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_search.h"

class CZK470Doc;

namespace recorder {

// The document's link of one identification. One link is in use at a time, so one holder serves.
struct DocumentLink {
  CZK470Doc* doc = nullptr;
  std::unique_ptr<RecorderLink> link;
  bool open = false;
};

// The process-wide state of the recorder side: which recorder the user asked for, the document's
// link of the identification under way, the clock of the recorder's waits (not owned; nullptr for
// the system's) and where the links look for devices. User-interface thread, except the clock, which
// transfer threads read.
struct RecorderContext {
  RecorderContext() = default;
  RecorderContext(const RecorderContext&) = delete;
  RecorderContext& operator=(const RecorderContext&) = delete;

  // Closes the link and forgets the request. The clock and the link environment stay: a test sets
  // them for its whole run and resets the process within it.
  void Reset();

  int requested_recorder = kRequestAny;
  DocumentLink document_link;
  std::atomic<RecorderClock*> clock{nullptr};
  LinkEnvironment link_environment;
};

RecorderContext& Context();

}  // namespace recorder
