// The German program on a small screen: the frame opens filling it, and the texts a clinic
// reported on the screens there are whole and uncovered, with the caliper on and three channels.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_fixture.h"
#include "core/core_resources.h"
#include "core/resource_packs.h"
#include "document/display_mode.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "support/fit_check.h"
#include "support/screen_tour.h"
#include "support/test_recordings.h"
#include "views/ecg_strip_edit_window.h"
#include "win/command_target.h"
#include "win/window.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

// A text as the screen shows it: its box in the frame's client coordinates, the window that drew
// it, and whether that window's paint cut it.
struct ShownText {
  std::string text;
  gfx::Rect box;
  const win::Window* window = nullptr;
  bool cut = false;
};

void CollectTexts(const win::Window& window, std::vector<const win::Window*>& order,
                  std::vector<ShownText>& texts) {
  if (!window.IsWindowVisible()) return;
  order.push_back(&window);
  const win::WindowSystem::Record* record = win::Windows().RecordOf(window);
  if (record != nullptr && record->paint) {
    const std::vector<std::string> lines = record->paint->Lines();
    const std::vector<std::string> problems =
        testsupport::TextFitProblems("core/small_screen", lines, testsupport::FitRule::kWholeWidth);
    const gfx::Point at = window.OffsetInTopLevel();
    const gfx::Rect visible = window.VisibleClientRect();
    for (const std::string& line : lines) {
      ShownText shown;
      gfx::Rect bounds;
      std::optional<gfx::Rect> clip;
      std::optional<gfx::Rect> cell;
      if (!testsupport::fitcheck::ParseText(line, shown.text, bounds, clip, cell)) continue;
      bounds = bounds.Normalized();
      shown.box = {bounds.left + at.x, bounds.top + at.y, bounds.right + at.x, bounds.bottom + at.y};
      shown.window = &window;
      // Cut by its own window's clip, or by the edge of what the ancestors leave visible.
      for (const std::string& p : problems)
        if (p.starts_with("\"" + shown.text + "\"")) shown.cut = true;
      const int slack = bounds.Height() / 4;
      if (bounds.top < visible.top - slack || bounds.bottom > visible.bottom + slack ||
          bounds.left < visible.left || bounds.right > visible.right)
        shown.cut = true;
      texts.push_back(std::move(shown));
    }
  }
  for (const win::Window* child : window.Children()) CollectTexts(*child, order, texts);
}

bool Overlaps(const gfx::Rect& a, const gfx::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsAncestor(const win::Window* maybe, const win::Window* of) {
  for (const win::Window* w = of->GetParent(); w != nullptr; w = w->GetParent())
    if (w == maybe) return true;
  return false;
}

// A window painted after the text's own, other than its ancestors, that lies over the text.
const win::Window* CoveredBy(const ShownText& text, const std::vector<const win::Window*>& order) {
  bool after = false;
  for (const win::Window* w : order) {
    if (w == text.window) {
      after = true;
      continue;
    }
    if (!after || IsAncestor(w, text.window)) continue;
    const gfx::Point at = w->OffsetInTopLevel();
    const gfx::Rect client = w->GetClientRect();
    const gfx::Rect place{at.x, at.y, at.x + client.Width(), at.y + client.Height()};
    // A sliver of the descent may touch.
    gfx::Rect letters = text.box;
    letters.bottom -= letters.Height() / 4;
    if (Overlaps(place, letters)) return w;
  }
  return nullptr;
}

struct Case {
  const char* name;
  ScreenChoice screen;
  bool caliper;
  std::vector<std::string> texts;
};

class SmallScreenFit : public AppTest {
 protected:
  void StartGerman(int width, int height) {
    profile_.WriteInt("Language", "Language", 1);
    const fs::path qrs = MakeAnalysedRecording(Folder("rec") / "00001", 60, 3);
    InstallProgramResources();
    pack_source_ = FindLanguagePack;
    win::Windows().SetScreenSize({width, height});
    ASSERT_TRUE(Start({qrs.string()}));
    Pump();
    AddTemplateClasses(Doc());
    // The first two classes of each family are the special ones, so that their names show.
    TRecordingData& record = Doc().GetRecordingData();
    record.normal_special = {0, 1};
    record.ves_special = {0, 1};
    record.sves_special = {0, 1};
  }
};

// Where the frame opens: maximised unless it last closed at a size of its own, and never larger
// than the screen.
TEST_F(SmallScreenFit, TheFrameOpensMaximisedOrAtItsLastSize) {
  struct SizeCase {
    const char* name;
    gfx::Size screen;
    std::optional<int> width, height, maximized;
    gfx::Rect want;
    bool zoomed;
  };
  const SizeCase kSizeCases[] = {
      {"first start, small screen", {1000, 700}, {}, {}, {}, {0, 0, 1000, 700}, true},
      {"first start, full HD", {1920, 1080}, {}, {}, {}, {0, 0, 1920, 1080}, true},
      {"closed maximised", {1920, 1080}, 1300, 900, 1, {0, 0, 1920, 1080}, true},
      {"closed at a size", {1920, 1080}, 1300, 900, 0, {310, 90, 1610, 990}, false},
      {"last size beyond the screen", {1000, 700}, 1600, 1000, 0, {0, 0, 1000, 700}, false},
  };
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(c.name);
    profile_ = platform::MemoryProfileStore();
    if (c.width) profile_.WriteInt(kFrameSection, kFrameWidthKey, *c.width);
    if (c.height) profile_.WriteInt(kFrameSection, kFrameHeightKey, *c.height);
    if (c.maximized) profile_.WriteInt(kFrameSection, kFrameMaximizedKey, *c.maximized);
    win::Windows().SetScreenSize(c.screen);
    ASSERT_TRUE(Start({}));
    Pump();
    EXPECT_EQ(Frame().GetWindowRect(), c.want);
    EXPECT_EQ(Frame().IsZoomed(), c.zoomed);
    app_.reset();
    ResetProcessState();
    win::Windows().SetClock(&clock_);
  }
}

// Closing keeps the size for the next start, or that the frame was maximised.
TEST_F(SmallScreenFit, ClosingKeepsTheFramesSize) {
  win::Windows().SetScreenSize({1920, 1080});
  ASSERT_TRUE(Start({}));
  Pump();
  ASSERT_TRUE(Frame().IsZoomed());
  Frame().SendMessage(win::kWmClose, 0, 0);
  Pump();
  EXPECT_EQ(profile_.GetInt(kFrameSection, kFrameMaximizedKey), 1);
  app_.reset();
  ResetProcessState();
  win::Windows().SetClock(&clock_);

  profile_.WriteInt(kFrameSection, kFrameMaximizedKey, 0);
  profile_.WriteInt(kFrameSection, kFrameWidthKey, 1300);
  profile_.WriteInt(kFrameSection, kFrameHeightKey, 900);
  ASSERT_TRUE(Start({}));
  Pump();
  Frame().MoveWindow({100, 50, 1300, 850});
  Frame().SendMessage(win::kWmClose, 0, 0);
  Pump();
  EXPECT_EQ(profile_.GetInt(kFrameSection, kFrameMaximizedKey), 0);
  EXPECT_EQ(profile_.GetInt(kFrameSection, kFrameWidthKey), 1200);
  EXPECT_EQ(profile_.GetInt(kFrameSection, kFrameHeightKey), 800);
}

TEST_F(SmallScreenFit, ReportedTextsAreWholeAndUncovered) {
  const Case kCases[] = {
      {"template classes",
       {DisplayMode::kTemplateClasses, 0, 0, false},
       false,
       {"Bearbeitete Schläge", "Nicht zugeordnet"}},
      {"large template classes",
       {DisplayMode::kTemplateClasses, 0, 0, true},
       false,
       {"Bearbeitete Schläge", "Nicht zugeordnet"}},
      {"navigation with the caliper",
       {DisplayMode::kNavigation, 1, 0, false},
       true,
       {"Kanal 1", "Kanal 2", "Kanal 3", "Zirkel", "RR", "1/min"}},
      {"ST trend", {DisplayMode::kStTrend, 0, 0, false}, false, {"Kanal 3", "Zirkel", "RR", "1/min"}},
  };
  ASSERT_NO_FATAL_FAILURE(StartGerman(1000, 700));
  ASSERT_EQ(platform::Resources().LanguagePack(), FindLanguagePack("ZK470Ger"));
  // Maximised, and at the size the frame opened at on such a screen before it opened maximised.
  constexpr gfx::Size kFrameSizes[] = {{1000, 700}, {960, 620}};
  for (const gfx::Size size : kFrameSizes)
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << size.cx << "x" << size.cy);
      Frame().MoveWindow({0, 0, size.cx, size.cy});
      Pump();
      ShowScreen(Doc(), c.screen);
      Pump();
      if (c.caliper) {
        ASSERT_TRUE(win::ExecuteCommand(Frame(), CECGStripWnd::kCmdCaliper));
        Pump();
      }
      std::vector<const win::Window*> order;
      std::vector<ShownText> texts;
      CollectTexts(Frame(), order, texts);
      for (const std::string& want : c.texts) {
        SCOPED_TRACE(want);
        bool found = false;
        for (const ShownText& t : texts) {
          if (t.text != want) continue;
          found = true;
          EXPECT_FALSE(t.cut) << "cut at " << t.box.left << "," << t.box.top << "," << t.box.right << ","
                              << t.box.bottom;
          if (const win::Window* over = CoveredBy(t, order))
            ADD_FAILURE() << "covered by " << over->ClassName() << " id " << over->GetDlgCtrlID();
        }
        EXPECT_TRUE(found);
      }
      if (c.caliper) {
        ASSERT_TRUE(win::ExecuteCommand(Frame(), CECGStripWnd::kCmdCaliper));
        Pump();
      }
    }
}

}  // namespace
}  // namespace coretest
