// The ST trend screen and the pacemaker template page as the Qt host shows them offscreen, on
// recordings with ST episodes and with paced beats, at the smallest common size and at full HD:
// PNG files under the build folder for a reviewer, and a check that each screen drew its content.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/analysis_dialogs.h"
#include "analysis/analysis_run.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/pacemaker/pm_analysis.h"
#include "app/qt_app_fixture.h"
#include "core/splash_window.h"
#include "core/zk470_view.h"
#include "dialogs/st_dlgs.h"
#include "document/beat_class.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/qrs_list.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "layouts/default_layouts.h"
#include "layouts/st_pm_resources.h"
#include "layouts/st_trend_area.h"
#include "platform/resources.h"
#include "qt/screenshot.h"
#include "support/test_recordings.h"
#include "support/testdata_cli.h"
#include "views/layout_tree.h"
#include "views/window_area.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

struct StPmSize {
  int width;
  int height;
};
constexpr StPmSize kStPmScreensSizes[] = {{1280, 800}, {1920, 1080}};

class STAndPacemakerScreensTest : public ScreenshotTest {
 protected:
  // A one-hour two-channel recording from the generator with the extra options, its true beats
  // and events as the analysis, opened in the program.
  void StartOn(const std::vector<std::string>& extra) {
    const fs::path base = Folder("rec") / "00001";
    std::vector<std::string> args{"synth", "--minutes", "60", "--channels", "2", "--seed", "18"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(base.string());
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(testsupport::RunTestdataCli(args, out, err), 0) << err.str();
    const fs::path qrs = coretest::WriteAnalysedRecordingFile(base, {"Eva", "Berg", "55"});
    ASSERT_TRUE(Start({qrs.string()}));
    Settle();
    if (CSplashWindow::Current() != nullptr) CSplashWindow::PreTranslateAppMessage(win::kWmLButtonDown);
    Settle();
    ASSERT_NE(GetActiveZK470View(), nullptr);
    // The legend and class-name texts, should the program's packs not carry them yet.
    AddSTAndPacemakerViewResources(platform::Resources().ExePack());
  }

  // The ST and pacemaker steps of the run, under headless dialogs, as the commands run them.
  void RunSTAndPacemakerAnalysis() {
    const int32_t channels[] = {0, 1};
    document::Context().g_STChannels.Assign(channels);
    analysis::HeadlessAnalysisDialogs dialogs;
    analysis::AnalysisRun::Services services;
    services.dialogs = &dialogs;
    services.library_version_text = [] { return std::string("-"); };
    services.pacemaker_analysis = analysis::RunPacemakerAnalysis;
    services.st_analysis = [&dialogs](CZK470Doc& doc, int mode) {
      return analysis::RunSTAnalysisDialog(dialogs, doc, mode);
    };
    analysis::AnalysisRun run(std::move(services));
    run.OnRunPacemakerAnalysis(Doc());
    run.OnRepeatSTAnalysis(Doc());
    Settle();
  }

  int CountEvents(int first_kind, int last_kind) {
    int n = 0;
    const TEventList& events = Doc().GetEventList();
    for (int i = 0; i < events.GetSize(); ++i) {
      const int kind = events.ElementAt(i)->GetClass();
      n += kind >= first_kind && kind <= last_kind ? 1 : 0;
    }
    return n;
  }

  void ShowScreen(DisplayMode mode) {
    Doc().SetDisplayMode(mode);
    Doc().SetDisplaySubMode(0);
    Doc().UpdateAllViews(nullptr, 0);
    Settle();
  }

  // Shows the layout at both sizes, saves each picture and checks the view holds a drawing.
  void ShowAndSave(DisplayMode mode, int hint, int layout, const char* what) {
    CZK470View& view = *GetActiveZK470View();
    for (const StPmSize size : kStPmScreensSizes) {
      SCOPED_TRACE(testing::Message() << what << " at " << size.width << "x" << size.height);
      Frame().MoveWindow({0, 0, size.width, size.height});
      Settle();
      Doc().SetDisplayMode(mode);
      Doc().SetDisplaySubMode(0);
      Doc().UpdateAllViews(nullptr, hint);
      Settle();
      ASSERT_EQ(view.GetSelector()->GetCurrentIndex(), layout);
      const QImage* image = canvas_host_->BackingStore(Frame());
      ASSERT_NE(image, nullptr);
      char name[64];
      std::snprintf(name, sizeof name, "%s_%dx%d", what, size.width, size.height);
      qthost::testing_support::SaveScreenshot(*image, name);
      const gfx::Rect place = view.GetWindowRectInParent();
      ASSERT_GT(place.Width(), 0);
      EXPECT_GT(Colours(*image, QRect(place.left, place.top, place.Width(), place.Height())), 2u);
    }
  }
};

TEST_F(STAndPacemakerScreensTest, STTrendOfARecordingWithEpisodes) {
  // Seconds FROM-TO, shift in microvolts, channel mask.
  ASSERT_NO_FATAL_FAILURE(StartOn({"--st", "600-1200:-300:1", "--st", "1500-1800:-250:2", "--st",
                                   "2400-2580:-400:3", "--st", "3000-3300:-300:3"}));
  ASSERT_NO_FATAL_FAILURE(RunSTAndPacemakerAnalysis());
  EXPECT_GE(CountEvents(kClassSTEpisode1, kClassSTEpisode2), 4);
  EXPECT_GT(Doc().GetRecordingData().st_levels[0].GetSize(), 0);
  ShowAndSave(DisplayMode::kStTrend, 0, 7, "st_trend");
}

// The frame of the screen's window node of the given class, in screen coordinates; empty without.
gfx::Rect WindowNodeRect(CViewAreaConfig* root, std::string_view class_name) {
  for (int i = 0; root != nullptr && i < root->GetChildCount(); ++i) {
    CViewAreaConfig* node = root->GetChild(i);
    auto* area = dynamic_cast<CWindowArea*>(node->GetArea());
    if (node->GetClassName() == class_name && area != nullptr && area->GetFrame() != nullptr)
      return area->GetFrame()->GetWindowRect();
  }
  return {};
}

// The episode table floats over the main window; whatever place it takes, first or saved, the ST
// trend's curves and legend and the strip's beats and RR numbers stay in sight (and within reach of
// the mouse) at both sizes, without a window manager to move the table, and so does the
// heart-rate trend: whole where the table takes its own place, at the top beside the menu bar, its
// newest half where the user put the table over it.
TEST_F(STAndPacemakerScreensTest, EpisodeTableKeepsTheTrendAndLegendInSight) {
  ASSERT_NO_FATAL_FAILURE(StartOn({"--st", "600-1200:-300:1", "--st", "1500-1800:-250:2"}));
  ASSERT_NO_FATAL_FAILURE(RunSTAndPacemakerAnalysis());
  win::Windows().SetScreenSize({1920, 1080});
  enum class Saved { kNone, kOverLegend, kOverCurves, kBeside };
  struct Case {
    const char* name;
    StPmSize size;
    Saved saved;
  };
  constexpr Case kCases[] = {
      {"first place, small", {1000, 700}, Saved::kNone},
      {"first place, full HD", {1920, 1080}, Saved::kNone},
      {"saved over the legend, small", {1000, 700}, Saved::kOverLegend},
      {"saved over the curves, full HD", {1920, 1080}, Saved::kOverCurves},
      {"saved clear of the trend and the strip, small", {1000, 700}, Saved::kBeside},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Frame().MoveWindow({0, 0, c.size.width, c.size.height});
    Settle();
    ShowScreen(DisplayMode::kStTrend);
    ASSERT_NE(CSTTrendWnd::Current(), nullptr);
    const gfx::Rect trend = CSTTrendWnd::Current()->GetWindowRect();
    const gfx::Rect hr =
        WindowNodeRect(GetActiveZK470View()->GetSelector()->GetCurrent(), "CHRTrendWindowConfig");
    // The table keeps its place when it closes: away from the screen, then the place to try.
    ShowScreen(DisplayMode::kNavigation);
    gfx::Rect saved{};
    if (c.saved == Saved::kBeside) {
      // Over the heart-rate trend: a place the user may keep.
      saved = {hr.left + 30, hr.top + 2, hr.left + 30 + 348, hr.top + 102};
    } else if (c.saved != Saved::kNone) {
      const int left = c.saved == Saved::kOverLegend ? trend.right - 200 : trend.left + 100;
      saved = {left, trend.top + 10, left + 348, trend.top + 110};
    }
    const char* section = "ST-Trend\\Episode";
    profile_.WriteInt(section, "Left", saved.left);
    profile_.WriteInt(section, "Top", saved.top);
    profile_.WriteInt(section, "Right", saved.right);
    profile_.WriteInt(section, "Bottom", saved.bottom);
    ShowScreen(DisplayMode::kStTrend);
    CSTTrendWnd* window = CSTTrendWnd::Current();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->GetWindowRect(), trend);
    TSTEpisodeDlg* table = window->GetEpisodeDialog();
    ASSERT_NE(table, nullptr);
    QWidget* widget = dialog_host_->WidgetOf(*table);
    ASSERT_NE(widget, nullptr);
    const QImage* frame = canvas_host_->BackingStore(Frame());
    ASSERT_NE(frame, nullptr);
    // The screen as the user sees it: the frame with the table drawn where it stands.
    const QImage alone = frame->convertToFormat(QImage::Format_RGB32);
    QImage screen = alone;
    const gfx::Point origin = Frame().ClientToScreen(gfx::Point{0, 0});
    const gfx::Rect place = table->GetWindowRect();
    {
      QPainter painter(&screen);
      painter.drawImage(QPoint(place.left - origin.x, place.top - origin.y), widget->grab().toImage());
    }
    char name[64];
    std::snprintf(name, sizeof name, "st_episode_table_%d_%dx%d", static_cast<int>(c.saved), c.size.width,
                  c.size.height);
    qthost::testing_support::SaveScreenshot(screen, name);
    CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
    const gfx::Rect strip = WindowNodeRect(layout, "CECGStripWindowConfig");
    const gfx::Rect hr_trend = WindowNodeRect(layout, "CHRTrendWindowConfig");
    ASSERT_FALSE(strip.IsEmpty());
    ASSERT_FALSE(hr_trend.IsEmpty());
    const gfx::Rect hr_newest{(hr_trend.left + hr_trend.right) / 2, hr_trend.top, hr_trend.right,
                              hr_trend.bottom};
    const gfx::Rect hr_kept = c.saved == Saved::kBeside ? hr_newest : hr_trend;
    for (const auto& [what, keep] :
         {std::pair{"trend", trend}, std::pair{"strip", strip}, std::pair{"heart rates", hr_kept}}) {
      const QRect part(keep.left - origin.x, keep.top - origin.y, keep.Width(), keep.Height());
      int covered = 0;
      for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
          covered += alone.valid(x, y) && alone.pixel(x, y) != screen.pixel(x, y) ? 1 : 0;
      }
      EXPECT_EQ(covered, 0) << "table at " << place.left << "," << place.top << " over the " << what << " at "
                            << keep.left << "," << keep.top << "-" << keep.right << "," << keep.bottom;
    }
    if (c.saved != Saved::kBeside) {
      // Its place when the first or the saved one is not clear: the top of the frame, right of
      // its menu bar and toolbars, its right edge on the ST legend's left.
      EXPECT_EQ(place.top, Frame().GetWindowRect().top);
      EXPECT_GE(place.left, Frame().GetWindowRect().left + c.size.width / 2);
      EXPECT_LT(place.right, trend.right - 40);
    } else {
      // A clear place stays where the user left it (the host may add its caption's height).
      EXPECT_EQ(place.left, hr.left + 30);
      EXPECT_NE(place.right, hr.right);
    }
  }
}

TEST_F(STAndPacemakerScreensTest, PacemakerTemplatesOfAPacedRecording) {
  ASSERT_NO_FATAL_FAILURE(StartOn({"--paced", "0.3"}));
  ASSERT_NO_FATAL_FAILURE(RunSTAndPacemakerAnalysis());
  size_t filed = 0;
  for (const TPMTemplateList& list : Doc().GetRecordingData().pm_classes) filed += list.Elements().size();
  EXPECT_GT(filed, 100u);
  ShowAndSave(DisplayMode::kPacemakerTemplates, hint::kPacemakerTemplateChosen, 16, "pm_templates");
}

}  // namespace
}  // namespace apptest
