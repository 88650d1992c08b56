#pragma once

#include "analysis/engine/beat_engine.h"
#include "analysis/vra_interface.h"

namespace analysis {

// The process-wide state of the analysis: the program's binding of the external analysis library.
// One thread uses it at a time. Reset, registered once with the process reset, unloads the library
// as at a fresh start; the binding itself stays, with the library name it was made with.
struct AnalysisContext {
  void Reset() { (void)vra.Unload(); }

  CVRAInterface vra;
  // The program's one built-in engine. A reset leaves it: every run starts by resetting it whole.
  BeatEngine engine;
};

AnalysisContext& Context();

}  // namespace analysis
