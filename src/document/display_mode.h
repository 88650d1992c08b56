#pragma once

#include <cstdint>

// The screen the main view shows, kept by the document as a 16-bit number (0..17). The views may
// set values without a name here; the type holds every int16_t.
enum class DisplayMode : int16_t {
  kNone = 0,        // empty document, the start screen
  kNavigation = 1,  // a recording opened
  kEcgPage = 2,
  kHourlyBarGraphs = 4,
  kOnlineEcg = 5,  // a connected recorder, or a recording prepared for one
  kStTrend = 6,
  kTemplateClasses = 7,
  kTemplateBeats = 8,  // the beats of one template class
  kSampleWindows = 9,
  // The three HRV screens, in the order of their buttons.
  kHrvIntervals = 10,  // RR intervals and differences
  kHrvSegments = 11,   // segment means and standard deviations
  kHrvHistogram = 12,  // the deviation histogram
  kPacemakerTemplates = 13,
  kStatistics = 14,
  kPdf = 15,  // a PDF document, no recording
  kHeartRateNavigator = 17,
};
