// The texts of every built-in screen on a small and a large screen, in English and German: a golden
// of what each screen writes with the mapping and clips that place it, every text in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/app_fixture.h"
#include "core/core_resources.h"
#include "core/resource_packs.h"
#include "document/display_mode.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "support/screen_golden.h"
#include "support/screen_tour.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

struct ScreenSize {
  const char* name;
  int width;
  int height;
};
struct Language {
  const char* name;
  int number;
  const char* pack;
};

// The screens of the goldens, in their order there.
constexpr ScreenChoice kScreens[] = {
    {DisplayMode::kNavigation, 1, 0, false},
    {DisplayMode::kNavigation, 0, 0, false},
    {DisplayMode::kEcgPage, 0, 0, false},
    {DisplayMode::kEcgPage, 1, 0, false},
    {DisplayMode::kEcgPage, 2, 0, false},
    {DisplayMode::kHourlyBarGraphs, 0, 0, false},
    {DisplayMode::kStTrend, 0, 0, false},
    {DisplayMode::kTemplateClasses, 0, 0, false},
    {DisplayMode::kTemplateClasses, 0, 0, true},
    {DisplayMode::kSampleWindows, 0, 0, false},
    {DisplayMode::kHrvIntervals, 0, 0, false},
    {DisplayMode::kHrvSegments, 0, 0, false},
    {DisplayMode::kHrvHistogram, 0, 0, false},
    {DisplayMode::kStatistics, 0, 0, false},
    {DisplayMode::kHeartRateNavigator, 0, 0, false},
};

// The texts and what places them: the window heads, the mapping and the clip.
bool Kept(const std::string& line) {
  for (const char* start : {"== ", "-- ", "DrawText ", "TextOut ", "SetMapMode ", "SetWindow", "SetViewport",
                            "SaveDC", "RestoreDC ", "IntersectClipRect ", "SelectClipRect "})
    if (line.starts_with(start)) return true;
  return false;
}

class ScreenTextGoldens : public AppTest,
                          public testing::WithParamInterface<std::tuple<ScreenSize, Language>> {};

TEST_P(ScreenTextGoldens, EveryScreenWritesItsTextsInTheirPlaces) {
  const auto& [size, language] = GetParam();
  profile_.WriteInt("Language", "Language", language.number);
  const fs::path qrs = CopyOfAnalysedRecording(Folder("rec"));
  InstallProgramResources();
  pack_source_ = FindLanguagePack;
  win::Windows().SetScreenSize({size.width, size.height});
  ASSERT_TRUE(Start({qrs.string()}));
  Pump();
  // The frame fills the screen, as a user would have it.
  Frame().MoveWindow({0, 0, size.width, size.height});
  Pump();
  ASSERT_EQ(platform::Resources().LanguagePack(), FindLanguagePack(language.pack));
  std::vector<std::string> texts;
  int index = 0;
  for (const ScreenChoice& screen : kScreens) {
    ShowScreen(Doc(), screen);
    Pump();
    texts.push_back("== screen " + std::to_string(index++));
    for (const std::string& line : testsupport::RecordedScreen(Frame()))
      if (Kept(line)) texts.push_back(line);
  }
  testsupport::ExpectScreenGolden("screens", std::string("screens_") + size.name + "_" + language.name,
                                  texts);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndLanguages, ScreenTextGoldens,
    testing::Combine(testing::Values(ScreenSize{"1000x700", 1000, 700}, ScreenSize{"1920x1080", 1920, 1080}),
                     testing::Values(Language{"en", 0, "ZK470Eng"}, Language{"de", 1, "ZK470Ger"})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace coretest
