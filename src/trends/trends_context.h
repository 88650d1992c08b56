#pragma once

#include "platform/locale.h"

class CHRVTrendWnd;

namespace trends {

// The process-wide state of the trends: the HRV trend window that commands reach, and the locale
// of the report values (not owned; nullptr for the system's). User-interface thread only.
struct TrendsContext {
  // The state of a fresh start. The HRV window stays: it is a live window, which clears itself
  // when it goes.
  void Reset() { report_values_locale = nullptr; }

  CHRVTrendWnd* hrv_trend_window = nullptr;
  const platform::Locale* report_values_locale = nullptr;
};

TrendsContext& Context();

}  // namespace trends
