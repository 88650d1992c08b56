// Pictures of the live online screens over a simulated recorder, and of the real-time amplitude
// page, through the real host.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>

#include "qt/dialog_host_test.h"
#include "qt/screen_host.h"
#include "qt/screenshot.h"
#include "recorder/dialogs/real_speed_dlg.h"
#include "recorder_online_fixture.h"
#include "support/screen_grab.h"
#include "views/online_ecg_area.h"
#include "win/property_sheet.h"
#include "win/win_strings.h"

namespace {

using qthost::testing_support::SaveScreenshot;
using qthost::testing_support::ScreenHost;
using recordertest::RecorderScreenTest;

class RecorderScreenPictures : public RecorderScreenTest {
 protected:
  void SetUp() override {
    RecorderScreenTest::SetUp();
    host_ = std::make_unique<ScreenHost>();
  }
  void TearDown() override {
    Close();
    host_.reset();
    RecorderScreenTest::TearDown();
  }
  std::unique_ptr<ScreenHost> host_;
};

// Trace pixels of a sweep: dark pixels in the sweep's band, left of the sweep position.
int TracePixels(const QImage& image, const COnlineECGArea& sweep, gfx::Point offset) {
  const gfx::Rect r = sweep.StoredRect();
  const int swept = std::clamp(sweep.GetSweepPos(), 0, r.Width());
  return testsupport::DarkPixels(image, QRect(offset.x + r.left, offset.y + r.top, swept, r.Height()));
}

TEST_F(RecorderScreenPictures, LiveScreensOfATwoAndAThreeChannelRecorder) {
  struct Case {
    int kind;
    const char* name;
  };
  const Case cases[] = {{TRecorderProtocol::kKindZK130, "layout_06_online_live"},
                        {TRecorderProtocol::kKindZK131, "layout_19_online_live"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recsim::SimConfig config = recsim::SimConfig::WithSyntheticEcg(c.kind, 1);
    config.monitor_marker_period = 250;
    StartRecorder(config);
    Show(1000, 700);
    StartMonitor();
    // The sweeps wrap at the right edge, and how far 80 polls take them depends on the machine: a
    // busy one's polls last longer on the recorder's clock. Poll on (bounded) until every sweep has
    // drawn 100 columns since the edge.
    const auto drawn = [&] {
      for (int ch = 0; ch < Area()->GetChannelCount(); ++ch)
        if (Area()->GetSweepArea(ch)->GetSweepPos() < 100) return false;
      return true;
    };
    for (int i = 0; i < 80; ++i) Tick();
    for (int i = 0; i < 400 && Area()->IsMonitoring() && !drawn(); ++i) Tick();
    ASSERT_TRUE(Area()->IsMonitoring());
    const QImage image = host_->Render(*view_);
    ASSERT_FALSE(image.isNull());
    SaveScreenshot(image, c.name);
    const gfx::Point offset = Window()->OffsetInTopLevel();
    for (int ch = 0; ch < Area()->GetChannelCount(); ++ch)
      EXPECT_GT(TracePixels(image, *Area()->GetSweepArea(ch), offset), 50) << "channel " << ch;
    Close();
  }
}

class RealSpeedPagePicture : public qthost::testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { AddRecorderScreenResources(pack); }
  void ReleaseBeforeWindows() override { platform::Resources().SetLanguagePack(nullptr); }
};

TEST_F(RealSpeedPagePicture, InBothLanguages) {
  platform::ResourcePack german("ZK470Ger");
  AddRecorderScreenResources(german);
  win::AddWindowSystemResources(german);
  for (const bool in_german : {false, true}) {
    SCOPED_TRACE(in_german ? "German" : "English");
    if (in_german) {
      platform::Resources().SetLanguagePack(&german);
      platform::Resources().UseLanguageResources();
    }
    TRealSpeedDlg page(1);
    win::PropertySheet sheet(in_german ? "Darstellung" : "Display speed");
    sheet.AddPage(page);
    const std::string name = in_german ? "real_speed_page_de" : "real_speed_page";
    Steps({[&] {
             win::Windows().RunPending();
             QCoreApplication::processEvents();
             QWidget* window = dialogs_->WidgetOf(sheet);
             ASSERT_NE(window, nullptr);
             testsupport::ShootWidget(window, name, 50);
           },
           [&] { sheet.PressButton(win::kIdCancel); }});
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
    QCoreApplication::processEvents();
  }
}

}  // namespace
