#pragma once

namespace platform {

// The folders that hold process-wide state, bottom first, as they are layered.
enum class ProcessLayer {
  kPlatform,
  kGfx,
  kWin,
  kCommon,
  kReportsPdf,
  kDocument,
  kDialogs,
  kAnalysisEngine,
  kAnalysis,
  kViews,
  kLayouts,
  kTrends,
  kRecorder,
  kReports,
  kTools,
  kCore,
  kHost,
};

// The one context of the process: each folder keeps its process-wide state (the window system, the
// resource packs, the document's globals, the automation settings ...) in one context of its own
// (win/win_context.h, document/document_context.h ...), which registers here once how it returns
// to the state of a fresh start, so that a lower layer never needs to know the higher ones:
//   const bool kRegistered =
//       platform::RegisterProcessReset(platform::ProcessLayer::kWin, [] { win::Context().Reset(); });
// Returns true so that it can initialise such a constant. Any thread, usually static initialisation.
bool RegisterProcessReset(ProcessLayer layer, void (*reset)());

// Puts every registered piece of state back to that of a fresh start: the top layer first, so
// that what a higher layer holds (a splash window, a document) goes before the windows and
// resources below it; within a layer in the order of registration. The user-interface thread,
// while no worker runs.
void ResetProcessState();

}  // namespace platform
