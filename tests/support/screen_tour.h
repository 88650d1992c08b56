#pragma once

#include <cstdint>
#include <filesystem>

#include "document/display_mode.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "support/test_files.h"
#include "support/test_recordings.h"

namespace coretest {

// The display mode, sub-mode, hint and template size that show one built-in screen.
struct ScreenChoice {
  DisplayMode mode;
  int16_t sub_mode;
  int hint;
  bool large_templates;
};

// Every built-in screen, each way it can be reached.
inline constexpr ScreenChoice kEveryScreen[] = {
    {DisplayMode::kNavigation, 1, 0, false},
    {DisplayMode::kEcgPage, 1, 0, false},
    {DisplayMode::kNavigation, 0, 0, false},
    {DisplayMode::kEcgPage, 2, 0, false},
    {DisplayMode::kHourlyBarGraphs, 0, 0, false},
    {DisplayMode::kOnlineEcg, 0, 0, false},
    {DisplayMode::kStTrend, 0, 0, false},
    {DisplayMode::kTemplateClasses, 0, 0, false},
    {DisplayMode::kTemplateBeats, 0, hint::kTemplateBeatsChosen, false},
    {DisplayMode::kTemplateClasses, 0, 0, true},
    {DisplayMode::kEcgPage, 0, 0, false},
    {DisplayMode::kSampleWindows, 0, 0, false},
    {DisplayMode::kHrvIntervals, 0, 0, false},
    {DisplayMode::kHrvSegments, 0, 0, false},
    {DisplayMode::kHrvHistogram, 0, 0, false},
    {DisplayMode::kPacemakerTemplates, 0, hint::kPacemakerTemplateChosen, false},
    {DisplayMode::kStatistics, 0, 0, false},
    {DisplayMode::kHeartRateNavigator, 0, 0, false},
};

// Switches the document's views to the screen; the caller pumps what the switch posted.
inline void ShowScreen(CZK470Doc& doc, const ScreenChoice& screen) {
  doc.SetDisplayMode(screen.mode);
  doc.SetDisplaySubMode(screen.sub_mode);
  doc.SetLargeTemplateViewFlag(screen.large_templates);
  doc.UpdateAllViews(nullptr, screen.hint);
}

// A copy in folder of one analysed recording of a day and an hour (so that the second day's
// screens have data), for a patient whose names need more than ASCII; made once per test program,
// each caller works on its own copy. Returns the copy's ".QRS" path.
inline std::filesystem::path CopyOfAnalysedRecording(const std::filesystem::path& folder) {
  static const testsupport::TempFolder made("analysed_recording");
  static const std::filesystem::path original =
      MakeAnalysedRecording(made.Path() / "00001", 25 * 60, 2, {"Jürgen", "Müßig", "4711"});
  for (const auto& entry : std::filesystem::directory_iterator(made.Path()))
    std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
  return folder / original.filename();
}

}  // namespace coretest
