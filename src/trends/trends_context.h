#pragma once

class CHRVTrendWnd;

namespace trends {

// The process-wide state of the trends: the HRV trend window that commands reach. User-interface
// thread only.
struct TrendsContext {
  // The state of a fresh start. The HRV window stays: it is a live window, which clears itself
  // when it goes.
  void Reset() {}

  CHRVTrendWnd* hrv_trend_window = nullptr;
};

TrendsContext& Context();

}  // namespace trends
