/*
 * Holds the single process-wide ReportsContext and the free functions through which the recording
 * counter and the monochrome switch are read and changed. A reset registered during static
 * initialisation returns it to its starting values.
 */
#include "reports/reports_context.h"

#include "platform/process_context.h"

namespace reports {

void ReportsContext::Reset() {
  emf_recordings = 0;
  monochrome = false;
  pdf_export = false;
  narrative_test_data = {};
  narrative_test_data_on = false;
  print_locale = nullptr;
}

// Built on the first call, so static initialisers elsewhere can use it whatever their order.
ReportsContext& Context() {
  static ReportsContext context;
  return context;
}

}  // namespace reports

namespace {

[[maybe_unused]] const bool kReportsResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kReports, [] { reports::Context().Reset(); });

}  // namespace

bool IsEmfRecording() { return reports::Context().emf_recordings.load() > 0; }
void BeginEmfRecording() { ++reports::Context().emf_recordings; }
void EndEmfRecording() {
  // Never below zero: a close without an open must not hide a later recording.
  std::atomic<int>& recordings = reports::Context().emf_recordings;
  int n = recordings.load();
  // A failed exchange reloads n, so the zero test runs again on the current count.
  while (n > 0 && !recordings.compare_exchange_weak(n, n - 1)) {
  }
}

bool IsMonochromePrinting() { return reports::Context().monochrome.load(); }
void SetMonochromePrinting(bool monochrome) { reports::Context().monochrome = monochrome; }
