// Every built-in screen of the main view as the Qt host shows it offscreen, on an analysed
// synthetic recording, at the smallest size the screens are made for and at full HD: PNG files
// under the build folder for a reviewer, and a check that each screen reached the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/qt_app_fixture.h"
#include "core/main_frame.h"
#include "core/splash_window.h"
#include "core/zk470_view.h"
#include "document/display_mode.h"
#include "document/qrs_list.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "layouts/beat_page_area.h"
#include "layouts/beat_page_window.h"
#include "layouts/default_layouts.h"
#include "layouts/template_browser_area.h"
#include "qt/screenshot.h"
#include "support/screen_grab.h"
#include "support/test_recordings.h"
#include "views/area_messages.h"
#include "views/dialogs/auto_scroll_dlg.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_area.h"
#include "views/ecg_strip_edit_window.h"
#include "views/layout_tree.h"
#include "views/navigation_window.h"
#include "views/online_ecg_area.h"
#include "views/view_command_ids.h"
#include "views/window_area.h"
#include "win/command_target.h"
#include "win/controls.h"
#include "win/drawn_check_box.h"
#include "win/grid_ctrl.h"
#include "win/system_metrics.h"
#include "win/toolbar_window.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// The display mode (and sub-mode, and hint) that shows each layout; modes that no command reaches
// yet are set on the document directly, as the commands will.
// The full-ECG screen's mode has no name of its own yet.
constexpr DisplayMode kFullEcgMode = static_cast<DisplayMode>(16);

struct Screen {
  int layout;
  DisplayMode mode;
  int16_t sub_mode;
  int hint;
  bool large_templates;
};
constexpr Screen kScreens[] = {
    {0, DisplayMode::kNavigation, 1, 0, false},
    {1, DisplayMode::kEcgPage, 1, 0, false},
    {2, DisplayMode::kNavigation, 0, 0, false},
    {3, DisplayMode::kEcgPage, 2, 0, false},
    {4, DisplayMode::kHourlyBarGraphs, 0, 0, false},
    {5, DisplayMode::kNone, 0, 0, false},
    {6, DisplayMode::kOnlineEcg, 0, 0, false},
    {7, DisplayMode::kStTrend, 0, 0, false},
    {8, DisplayMode::kTemplateClasses, 0, 0, false},
    {9, DisplayMode::kTemplateBeats, 0, hint::kTemplateBeatsChosen, false},
    {10, DisplayMode::kTemplateClasses, 0, 0, true},
    {11, DisplayMode::kEcgPage, 0, 0, false},
    {12, DisplayMode::kSampleWindows, 0, 0, false},
    {13, DisplayMode::kHrvIntervals, 0, 0, false},
    {14, DisplayMode::kHrvSegments, 0, 0, false},
    {15, DisplayMode::kHrvHistogram, 0, 0, false},
    {16, DisplayMode::kPacemakerTemplates, 0, hint::kPacemakerTemplateChosen, false},
    {17, DisplayMode::kStatistics, 0, 0, false},
    {18, DisplayMode::kPdf, 0, 0, false},
    {19, DisplayMode::kOnlineEcg, 0, 0, false},
    {20, kFullEcgMode, 0, 0, false},
    {21, DisplayMode::kHeartRateNavigator, 0, 0, false},
};

struct Size {
  int width;
  int height;
};
constexpr Size kSizes[] = {{1000, 700}, {1920, 1080}};

class LayoutScreensTest : public ScreenshotTest, public ::testing::WithParamInterface<int> {
 protected:
  void StartOnRecording(int channels) {
    const fs::path qrs =
        coretest::MakeAnalysedRecording(Folder("rec") / "00001", 60, channels, {"Eva", "Berg", "55"});
    ASSERT_TRUE(Start({qrs.string()}));
    Settle();
    if (CSplashWindow::Current() != nullptr) CSplashWindow::PreTranslateAppMessage(win::kWmLButtonDown);
    Settle();
    ASSERT_NE(GetActiveZK470View(), nullptr);
  }

  void Show(const Screen& screen) {
    Doc().SetDisplayMode(screen.mode);
    Doc().SetDisplaySubMode(screen.sub_mode);
    Doc().SetLargeTemplateViewFlag(screen.large_templates);
    Doc().UpdateAllViews(nullptr, screen.hint);
    Settle();
  }
};

// Every screen with two and with three channels; layout 6 is the online screen of a two-channel
// recorder, 19 of a three-channel one.
TEST_P(LayoutScreensTest, EveryScreenReachesThePictureAtBothSizes) {
  const int channels = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(channels));
  CZK470View& view = *GetActiveZK470View();

  for (const Size size : kSizes) {
    Frame().MoveWindow({0, 0, size.width, size.height});
    Settle();
    for (const Screen& screen : kScreens) {
      // The online screens follow the recorder's channel count.
      if ((screen.layout == 6 && channels == 3) || (screen.layout == 19 && channels == 2)) continue;
      SCOPED_TRACE(testing::Message()
                   << "layout " << screen.layout << " at " << size.width << "x" << size.height);
      Show(screen);
      ASSERT_EQ(view.GetSelector()->GetCurrentIndex(), screen.layout);

      const QImage* image = canvas_host_->BackingStore(Frame());
      ASSERT_NE(image, nullptr);
      char name[64];
      std::snprintf(name, sizeof name, "layout_%02d_%dx%d", screen.layout, size.width, size.height);
      qthost::testing_support::SaveScreenshot(*image, name);

      // Each screen fills the view with more than its background. The start screen's logos are
      // files of the main folder, and the PDF screen shows its file in a widget of its own; both
      // are shown with their contents by the panel screens' tests.
      if (screen.layout == 5 || screen.layout == 18) continue;
      const gfx::Rect place = view.GetWindowRectInParent();
      ASSERT_GT(place.Width(), 0);
      EXPECT_GT(Colours(*image, QRect(place.left, place.top, place.Width(), place.Height())), 2u);
    }
  }
}

// The areas of the screen shown now that are of type T, in tree order.
template <typename T>
std::vector<T*> AreasOf(CViewAreaConfig* node) {
  std::vector<T*> found;
  if (node == nullptr) return found;
  if (auto* area = dynamic_cast<T*>(node->GetArea())) found.push_back(area);
  for (int i = 0; i < node->GetChildCount(); ++i) {
    for (T* area : AreasOf<T>(node->GetChild(i))) found.push_back(area);
  }
  return found;
}

// The windows that change the screen from their own commands: the count button of a template
// browser opens the beat page, whose first button leads back; each window goes with its screen.
TEST_F(LayoutScreensTest, WindowsThatChangeTheScreenFromTheirOwnCommands) {
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(2));
  CZK470View& view = *GetActiveZK470View();
  Show(kScreens[8]);
  const std::vector<CTemplateBrowserArea*> browsers =
      AreasOf<CTemplateBrowserArea>(view.GetSelector()->GetCurrent());
  ASSERT_FALSE(browsers.empty());
  browsers.front()->CountButton().Click();
  Settle();
  EXPECT_EQ(view.GetSelector()->GetCurrentIndex(), 9);
  const std::vector<CWindowArea*> windows = AreasOf<CWindowArea>(view.GetSelector()->GetCurrent());
  CBeatPageWnd* page = nullptr;
  for (CWindowArea* area : windows) {
    if (auto* found = dynamic_cast<CBeatPageWnd*>(area->GetHostedWindow())) page = found;
  }
  ASSERT_NE(page, nullptr);
  page->SendMessage(win::kWmCommand, static_cast<win::WParam>(CBeatPageWnd::kCmdTemplateClasses));
  Settle();
  EXPECT_EQ(view.GetSelector()->GetCurrentIndex(), 8);
}

// What a user sees beyond the still screens: the caliper on the current strip, the auto-scroll
// dialog over the ECG page, and the online sweep fed from a recorder for a few seconds.
TEST_P(LayoutScreensTest, CaliperAutoScrollAndAFedSweep) {
  const int channels = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(channels));
  CZK470View& view = *GetActiveZK470View();
  for (const Size size : kSizes) {
    Frame().MoveWindow({0, 0, size.width, size.height});
    Settle();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%dch_%dx%d", channels, size.width, size.height);

    // The caliper on the navigation screen's strip.
    Show(kScreens[0]);
    ASSERT_TRUE(win::ExecuteCommand(Frame(), CECGStripWnd::kCmdCaliper));
    Settle();
    EXPECT_EQ(Doc().GetViewFields().caliper, 1);
    qthost::testing_support::SaveScreenshot(*canvas_host_->BackingStore(Frame()),
                                            std::string("caliper") + suffix);
    ASSERT_TRUE(win::ExecuteCommand(Frame(), CECGStripWnd::kCmdCaliper));
    Settle();

    // The beat page of the largest normal class with three beats chosen, one with a click and
    // two with Ctrl.
    Show(kScreens[9]);
    const std::vector<CBeatPageArea*> pages = AreasOf<CBeatPageArea>(view.GetSelector()->GetCurrent());
    ASSERT_EQ(pages.size(), 1u);
    CBeatPageArea& page = *pages.front();
    for (const auto& [cell, flags] : {std::pair{3, 0u}, {4, win::kMkControl}, {27, win::kMkControl}}) {
      const gfx::Rect r = page.StoredRect();
      gfx::Point p{r.left + cell % 20 * page.CellWidth() + 10, r.top + cell / 20 * page.CellHeight() + 10};
      page.OnMessage(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&p));
      page.OnMessage(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&p));
    }
    Settle();
    EXPECT_EQ(page.SelectedCells().size(), 3u);
    qthost::testing_support::SaveScreenshot(*canvas_host_->BackingStore(Frame()),
                                            std::string("beat_page_selection") + suffix);

    // Auto-scroll over the ECG page alone: the dialog opens beside the page.
    Show(kScreens[11]);
    ASSERT_TRUE(win::ExecuteCommand(Frame(), cmd::kAutoScroll));
    Settle();
    TAutoScrollDlg* dialog = nullptr;
    for (win::Window* window : win::Windows().TopLevelWindows()) {
      if (auto* found = dynamic_cast<TAutoScrollDlg*>(window); found != nullptr && found->IsWindowVisible())
        dialog = found;
    }
    ASSERT_NE(dialog, nullptr) << "the auto-scroll dialog is open";
    qthost::testing_support::SaveScreenshot(*canvas_host_->BackingStore(Frame()),
                                            std::string("autoscroll_page") + suffix);
    if (QWidget* widget = dialog_host_->WidgetOf(*dialog)) {
      qthost::testing_support::SaveScreenshot(widget->grab().toImage(),
                                              std::string("autoscroll_dialog") + suffix);
    }
    ASSERT_TRUE(win::ExecuteCommand(Frame(), cmd::kAutoScroll));
    Settle();

    // Eight seconds of a recorder's ECG in batches of a fifth of a second: a 1.2 mV beat every
    // 0.8 s on every channel (the recorder's values grow downwards).
    Show(kScreens[channels == 2 ? 6 : 19]);
    const std::vector<COnlineECGArea*> sweeps = AreasOf<COnlineECGArea>(view.GetSelector()->GetCurrent());
    ASSERT_EQ(static_cast<int>(sweeps.size()), channels);
    std::vector<int32_t> batch(25);
    for (int sample = 0; sample < 8 * COnlineECGArea::kSampleRate; sample += 25) {
      for (int i = 0; i < 25; ++i) {
        const int phase = (sample + i) % 100;
        batch[static_cast<size_t>(i)] =
            phase == 50 ? -240 : (phase == 49 || phase == 51 ? -80 : (phase == 53 ? 40 : 0));
      }
      for (COnlineECGArea* sweep : sweeps) sweep->EraseAhead(25);
      for (int channel = 0; channel < channels; ++channel) {
        EXPECT_EQ(sweeps[static_cast<size_t>(channel)]->AddSamples(batch, channel), 25);
      }
      Settle();
    }
    EXPECT_GT(sweeps[0]->GetSweepPos(), 0);
    const QImage* image = canvas_host_->BackingStore(Frame());
    ASSERT_NE(image, nullptr);
    qthost::testing_support::SaveScreenshot(*image, std::string("online_sweep") + suffix);
    const gfx::Rect place = view.GetWindowRectInParent();
    EXPECT_GT(Colours(*image, QRect(place.left, place.top, place.Width(), place.Height())), 3u);
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, LayoutScreensTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "Channels";
                         });

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// A screen shown after another is pixel for pixel what a full repaint of it gives: nothing of
// the screen before stays in the seams between its windows.
TEST_F(LayoutScreensTest, ASwitchedScreenEqualsAFreshPaint) {
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(3));
  Frame().MoveWindow({0, 0, 1000, 700});
  Settle();
  const std::function<void(win::Window&)> invalidate_all = [&](win::Window& window) {
    window.Invalidate(true);
    for (win::Window* child : window.Children()) invalidate_all(*child);
  };
  constexpr std::pair<int, int> kSwitches[] = {{0, 12}, {12, 0}, {1, 8}, {20, 2}};
  for (const auto& [from, to] : kSwitches) {
    SCOPED_TRACE(testing::Message() << "layout " << from << " to " << to);
    Show(kScreens[from]);
    Show(kScreens[to]);
    const QImage switched = canvas_host_->BackingStore(Frame())->copy();
    invalidate_all(Frame());
    Settle();
    const QImage fresh = canvas_host_->BackingStore(Frame())->copy();
    ASSERT_EQ(switched.size(), fresh.size());
    int first_row = -1;
    for (int y = 0; y < fresh.height() && first_row < 0; ++y) {
      for (int x = 0; x < fresh.width(); ++x) {
        if (fresh.pixel(x, y) != switched.pixel(x, y)) {
          first_row = y;
          break;
        }
      }
    }
    EXPECT_EQ(first_row, -1) << "the first row that differs";
  }
}

// The event legend's list of kinds somewhere under the window; nullptr without one.
win::Window* EventKindList(const win::Window& window) {
  for (win::Window* child : window.Children()) {
    if (child->GetDlgCtrlID() == kEventKindComboId) return child;
    if (win::Window* found = EventKindList(*child)) return found;
  }
  return nullptr;
}

// Every beat in sight at both sizes, with three channels: the traces run over the calibration marks
// of the main strip and of the example strips (their first second stays readable), the marks stay
// clear of the interval rows, and in an example strip no channel's baseline runs through the RR
// numbers.
TEST_F(LayoutScreensTest, TracesShowOverTheCalibrationMarksAndAboveTheIntervals) {
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(3));
  const QColor red(255, 0, 0);
  // Dark and not red: a trace (or an interval's line or text).
  const auto dark = [](const QColor& c) { return c.lightness() < 128 && c.red() - c.green() < 100; };
  for (const Size size : kSizes) {
    Frame().MoveWindow({0, 0, size.width, size.height});
    Settle();
    for (const Screen& screen : {kScreens[0], kScreens[12]}) {
      SCOPED_TRACE(testing::Message()
                   << "layout " << screen.layout << " at " << size.width << "x" << size.height);
      Show(screen);
      if (screen.mode == DisplayMode::kSampleWindows) {
        // The example strips show the kind picked in the event legend's list: ventricular beats.
        auto* kinds = dynamic_cast<win::ComboBox*>(EventKindList(Frame()));
        ASSERT_NE(kinds, nullptr);
        const int ves = kinds->FindStringExact(-1, "VES");
        ASSERT_GE(ves, 0);
        kinds->SelectFromUser(ves);
        Settle();
      }
      const QImage* store = canvas_host_->BackingStore(Frame());
      ASSERT_NE(store, nullptr);
      const QImage image = store->convertToFormat(QImage::Format_RGB32);
      int strips = 0;
      int under_marks = 0;
      for (CSampleStripArea* strip :
           AreasOf<CSampleStripArea>(GetActiveZK470View()->GetSelector()->GetCurrent())) {
        CECGSampleWnd* host = FindSampleWindow(strip->GetConfig());
        if (host == nullptr || !host->HasExample()) continue;
        ++strips;
        const gfx::Point at = host->OffsetInTopLevel();
        const gfx::Rect r = strip->GetRect().Offset(at.x, at.y);
        // The marks: the red pixels in the strip's first second and a bit, lower half.
        const QRect corner(r.left, r.top + r.Height() / 3, static_cast<int>(host->GetPixelsPerSecond()) + 40,
                           r.Height() - r.Height() / 3);
        QRect marks;
        for (int y = corner.top(); y <= corner.bottom(); ++y) {
          for (int x = corner.left(); x <= corner.right(); ++x) {
            if (image.valid(x, y) && image.pixelColor(x, y) == red) marks |= QRect(x, y, 1, 1);
          }
        }
        ASSERT_FALSE(marks.isEmpty()) << "no calibration marks in the strip's corner";
        // Each trace point inside the marks' box shows on the screen: a dark pixel at it or beside it.
        int inside = 0;
        int hidden = 0;
        for (int channel = 0; channel < strip->GetStripChannelCount(); ++channel) {
          for (const gfx::Point& point : strip->Points(channel)) {
            const QPoint p(point.x + at.x, point.y + at.y);
            if (!marks.contains(p)) continue;
            ++inside;
            bool shown = false;
            for (int dy = -1; dy <= 1 && !shown; ++dy) {
              for (int dx = -1; dx <= 1 && !shown; ++dx)
                shown = image.valid(p + QPoint(dx, dy)) && dark(image.pixelColor(p + QPoint(dx, dy)));
            }
            hidden += shown ? 0 : 1;
          }
        }
        under_marks += inside;
        EXPECT_EQ(hidden, 0) << "of " << inside << " trace points under the calibration marks at "
                             << marks.x() << "," << marks.y() << " " << marks.width() << "x"
                             << marks.height();
        const std::vector<CTextCell>& rows = host->TextCells();
        if (rows.empty()) continue;
        const int rows_top = rows.front().rect.top + at.y;
        EXPECT_LT(marks.bottom(), rows_top) << "the calibration marks reach into the interval rows";
        // Each channel's baseline, the y its trace keeps most, lies above the RR numbers.
        for (int channel = 0; channel < strip->GetStripChannelCount(); ++channel) {
          std::map<int, int> counts;
          for (const gfx::Point& point : strip->Points(channel)) ++counts[point.y + at.y];
          const auto baseline = std::max_element(
              counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
          ASSERT_NE(baseline, counts.end());
          EXPECT_LT(baseline->first, rows_top) << "channel " << channel + 1 << " runs through the RR numbers";
        }
      }
      EXPECT_GE(strips, screen.layout == 12 ? 4 : 1);
      EXPECT_GT(under_marks, 0) << "no trace passes the calibration marks: nothing was checked";
      char name[64];
      std::snprintf(name, sizeof name, "calibration_%02d_%dx%d", screen.layout, size.width, size.height);
      qthost::testing_support::SaveScreenshot(image, name);
    }
  }
}

// The window with the keys shows it at both sizes: a mark three pixels wide along its frame's left
// edge, each pixel at least 3:1 against the white of the windows, the button face and the screen
// just outside the frame.
TEST_F(LayoutScreensTest, TheWindowWithTheKeysShowsAWideMarkThatStandsOut) {
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(2));
  CZK470View& view = *GetActiveZK470View();
  const QRgb white = qRgb(255, 255, 255);
  const QRgb face = qRgb(240, 240, 240);
  for (const Size size : kSizes) {
    Frame().MoveWindow({0, 0, size.width, size.height});
    Settle();
    for (const int layout : {0, 7, 12, 13}) {
      Show(kScreens[layout]);
      int checked = 0;
      for (CAreaWnd* stop : KeyStops(view.GetSelector()->GetCurrent())) {
        SCOPED_TRACE(testing::Message() << "layout " << layout << " at " << size.width << "x" << size.height
                                        << ", " << stop->ClassName());
        stop->TakeKeys();
        Settle();
        ASSERT_TRUE(stop->GetArea()->HasFocus());
        const QImage* store = canvas_host_->BackingStore(Frame());
        ASSERT_NE(store, nullptr);
        const QImage image = store->convertToFormat(QImage::Format_RGB32);
        CAreaFrameWnd* frame = stop->GetArea()->GetFrame();
        const gfx::Point at = frame->OffsetInTopLevel();
        const QPoint edge(at.x, at.y + frame->GetClientRect().Height() / 2);
        const QRgb outside = image.valid(edge - QPoint(1, 0)) ? image.pixel(edge - QPoint(1, 0)) : white;
        for (int dx = 0; dx < 3; ++dx) {
          ASSERT_TRUE(image.valid(edge + QPoint(dx, 0)));
          const QRgb mark = image.pixel(edge + QPoint(dx, 0));
          EXPECT_GE(testsupport::ContrastRatio(mark, white), 3.0)
              << "pixel " << dx << " of the mark against white";
          EXPECT_GE(testsupport::ContrastRatio(mark, face), 3.0)
              << "pixel " << dx << " against the button face";
          EXPECT_GE(testsupport::ContrastRatio(mark, outside), 3.0)
              << "pixel " << dx << " against the screen beside it";
        }
        ++checked;
        char name[64];
        std::snprintf(name, sizeof name, "focus_mark_%02d_%d_%dx%d", layout, checked, size.width,
                      size.height);
        if (checked == 1) qthost::testing_support::SaveScreenshot(image, name);
      }
      EXPECT_GT(checked, 0);
    }
  }
}

// Keys inside a window show at both sizes on what holds them, and the window keeps its mark: a
// box of the strip wears the key mark, the samples' event kind shows its choice lit, and the
// statistics cursor on a go-to button frames it in the key mark.
TEST_F(LayoutScreensTest, KeysInsideAWindowShowOnWhatHoldsThemAndOnTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(2));
  CZK470View& view = *GetActiveZK470View();
  win::WindowSystem& windows = win::Windows();
  const auto rgb = [](gfx::Color c) {
    return qRgb(gfx::RedOf(c), gfx::GreenOf(c), gfx::BlueOf(c)) & 0xFFFFFF;
  };
  const auto pixel = [&](const win::Window& window, gfx::Point at) -> QRgb {
    const QImage* store = canvas_host_->BackingStore(Frame());
    const gfx::Point origin = window.OffsetInTopLevel();
    const QPoint point(origin.x + at.x, origin.y + at.y);
    return store != nullptr && store->valid(point) ? store->pixel(point) & 0xFFFFFF : 0;
  };
  const auto window_of = [&](std::string_view class_name) -> CAreaWnd* {
    for (CAreaWnd* stop : KeyStops(view.GetSelector()->GetCurrent()))
      if (stop->ClassName() == class_name) return stop;
    return nullptr;
  };
  const auto window_marked = [&](CAreaWnd& window) {
    const CAreaFrameWnd& frame = *window.GetArea()->GetFrame();
    return pixel(frame, {0, frame.GetClientRect().Height() / 4}) == rgb(kKeyFocusMarkColour);
  };
  for (const Size size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    Frame().MoveWindow({0, 0, size.width, size.height});
    Settle();
    char name[64];

    Show(kScreens[0]);
    CAreaWnd* strip = window_of("ECGStripWnd");
    ASSERT_NE(strip, nullptr);
    strip->TakeKeys();
    windows.PressKey(win::kVkTab);
    Settle();
    auto* box = dynamic_cast<win::DrawnCheckBox*>(windows.GetFocus());
    ASSERT_NE(box, nullptr);
    const int middle = box->GetClientRect().Height() / 2;
    for (const int x : {0, 1})
      EXPECT_EQ(pixel(*box, {x, middle}), rgb(win::kKeyMarkColour)) << "box column " << x;
    EXPECT_TRUE(window_marked(*strip)) << "the strip lost its mark to its box";
    std::snprintf(name, sizeof name, "keys_on_a_box_%dx%d", size.width, size.height);
    qthost::testing_support::SaveScreenshot(canvas_host_->BackingStore(Frame())->copy(), name);

    Show(kScreens[12]);
    CAreaWnd* navigation = window_of("NavigationWnd");
    ASSERT_NE(navigation, nullptr);
    navigation->TakeKeys();
    windows.PressKey(win::kVkTab);
    Settle();
    auto* list = dynamic_cast<win::ComboBox*>(windows.GetFocus());
    ASSERT_NE(list, nullptr);
    const gfx::Rect closed = list->GetClientRect();
    EXPECT_EQ(pixel(*list, {closed.right - win::ComboBox::kButtonWidth - 3, 4}),
              rgb(win::GetSysColor(win::SysColor::kHighlight)))
        << "the list's choice is not lit";
    EXPECT_TRUE(window_marked(*navigation)) << "the window lost its mark to its list";
    std::snprintf(name, sizeof name, "keys_on_the_event_kind_%dx%d", size.width, size.height);
    qthost::testing_support::SaveScreenshot(canvas_host_->BackingStore(Frame())->copy(), name);

    Show(kScreens[17]);
    CAreaWnd* statistics = window_of("StatisticsWnd");
    ASSERT_NE(statistics, nullptr);
    statistics->TakeKeys();
    windows.PressKey(win::kVkTab);
    auto* grid = dynamic_cast<win::GridCtrl*>(windows.GetFocus());
    ASSERT_NE(grid, nullptr);
    windows.PressKey(win::kVkHome);
    for (int i = 0; i < 40 && grid->GetFocusCell().row < 8; ++i) windows.PressKey(win::kVkDown);
    Settle();
    const gfx::Rect cell = grid->CellRect(grid->GetFocusCell());
    EXPECT_EQ(pixel(*grid, {cell.left + 2, (cell.top + cell.bottom) / 2}), rgb(win::kKeyMarkColour))
        << "the cursor on the button shows nothing";
    std::snprintf(name, sizeof name, "keys_on_a_table_button_%dx%d", size.width, size.height);
    qthost::testing_support::SaveScreenshot(canvas_host_->BackingStore(Frame())->copy(), name);
  }
}

// The program's edits go through its editing engine: the VES command on the strip of the
// navigation screen, with the position on a normal beat, makes that beat a VES.
TEST_F(LayoutScreensTest, AVESCommandOnTheStripRelabelsTheBeatUnderTheCursor) {
  ASSERT_NO_FATAL_FAILURE(StartOnRecording(2));
  Frame().MoveWindow({0, 0, 1000, 700});
  Settle();
  Show(kScreens[0]);
  const TQRSList& beats = Doc().GetQRSList();
  int index = -1;
  for (int i = 10; i < beats.GetSize() && index < 0; ++i) {
    if (beats.GetAt(i).GetClass() == kClassNormal) index = i;
  }
  ASSERT_GE(index, 0);
  const int beats_before = beats.GetSize();
  const int32_t ms = static_cast<int32_t>(static_cast<int64_t>(beats.GetAt(index).GetPosition()) * 1000 /
                                          static_cast<int64_t>(Doc().GetSampleRate()));
  Doc().SetCurrentPosition(Millis{ms}, 0);
  Doc().UpdateAllViews(nullptr, hint::kPositionMoved);
  Settle();
  ASSERT_TRUE(win::UpdateCommand(Frame(), CECGStripWnd::kCmdVES).Enabled().value_or(false));
  // The class choice asks through the editor's dialogs, which the program installs.
  EXPECT_TRUE(win::UpdateCommand(Frame(), CECGStripWnd::kCmdClassChoice).Enabled().value_or(false));
  ASSERT_TRUE(win::ExecuteCommand(Frame(), CECGStripWnd::kCmdVES));
  Settle();
  EXPECT_EQ(beats.GetSize(), beats_before) << "relabelled, not inserted";
  EXPECT_EQ(beats.GetAt(index).GetClass(), kClassVES);
  EXPECT_TRUE(Doc().IsModified());
}

}  // namespace
}  // namespace apptest
