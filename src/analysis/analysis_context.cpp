#include "analysis/analysis_context.h"

#include "platform/process_context.h"

namespace analysis {

AnalysisContext& Context() {
  static AnalysisContext context;
  return context;
}

}  // namespace analysis

namespace {

// A fresh process has not loaded the analysis library.
[[maybe_unused]] const bool kAnalysisResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kAnalysis, [] { analysis::Context().Reset(); });

}  // namespace
