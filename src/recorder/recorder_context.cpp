#include "recorder/recorder_context.h"

#include "platform/process_context.h"

namespace recorder {

void RecorderContext::Reset() {
  // The link goes before its document's pointer, as when an identification ends.
  document_link.link.reset();
  document_link.open = false;
  document_link.doc = nullptr;
  requested_recorder = kRequestAny;
}

RecorderContext& Context() {
  static RecorderContext context;
  return context;
}

}  // namespace recorder

namespace {

[[maybe_unused]] const bool kRecorderResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kRecorder, [] { recorder::Context().Reset(); });

}  // namespace
