// The three HRV screens on the real host over a synthetic analysed recording of 30 hours: PNG files
// for a reviewer, and a check that the charts' data reach the picture.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "document/context_guard.h"
#include "layouts/trend_screen_fixture.h"
#include "qt/screen_host.h"
#include "support/screen_grab.h"
#include "support/test_files.h"
#include "support/test_recordings.h"
#include "trends/hrv_chart_kinds.h"
#include "trends/hrv_screen_factories.h"
#include "trends/hrv_table_factories.h"

namespace {

// Builds the recording on the first call and hands the same path to later ones. The folder is
// declared first because the recording is written into it; statics die in reverse order, so it
// also outlives the path.
const std::filesystem::path& RecordingPath() {
  static const testsupport::TempFolder folder("hrv_screens");
  static const std::filesystem::path qrs =
      coretest::MakeAnalysedRecording(folder.Path() / "00001", 30 * 60, 2);
  return qrs;
}

// Keeps one opened document per test and at most one view on it. Show replaces the view on each
// call, while the document and host stay until TearDown.
class HRVScreensOnHost : public testing::Test {
 protected:
  void SetUp() override {
    win::Windows().Reset();
    host_ = std::make_unique<qthost::testing_support::ScreenHost>();
    win::Windows().SetClock(&clock_);
    document::AddDocumentTexts(platform::Resources().ExePack());
    AddViewResources(platform::Resources().ExePack());
    AddTrendResources(platform::Resources().ExePack());
    AddHRVScreenResources(platform::Resources().ExePack());
    AddHRVTableResources(platform::Resources().ExePack());
    SetTimeAxisLocale(&locale_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    ASSERT_TRUE(doc_->OnOpenDocument(RecordingPath().string()));
    // Ten hours in, 36,000,000 ms, which lies inside the 30-hour recording.
    doc_->SetCurrentPosition(Millis{10 * 3600 * 1000});
  }
  // Takes things down against the order of use: the view holds a raw pointer to the document, so
  // it goes first. The locale and clock are global pointers to fixture members and must be cleared
  // before those members are destroyed.
  void TearDown() override {
    Close();
    doc_.reset();
    SetTimeAxisLocale(nullptr);
    win::Windows().SetClock(nullptr);
    host_.reset();
    platform::Resources().Reset();
  }
  // Returns a null image when the layouts or the window can't be created, so callers must test for
  // that before touching view_.
  QImage Show(int layout, int width, int height) {
    Close();
    if (!CreateDefaultLayouts(factories_)) return {};
    view_ = std::make_unique<trendtest::LayoutView>(doc_.get(), layout);
    if (!view_->Create(nullptr, {0, 0, width, height}, win::kWsVisible)) return {};
    // Work still queued by the window's creation has to run before the picture is taken.
    win::Windows().RunPending();
    return host_->Render(*view_);
  }
  // May be called with no view open, as the first Show does. The window is destroyed while its
  // object still exists, and the layouts are deleted only after the view.
  void Close() {
    if (view_) view_->DestroyWindow();
    view_.reset();
    DeleteDefaultLayouts();
  }

  ContextGuard context_;
  const std::vector<layouts::NodeFactoryEntry> factories_ =
      layouts::JoinNodeFactories({ScreenFactories(), HRVScreenFactories(), HRVTableFactories()});
  // Declared ahead of doc_, which is constructed with the clock and the profile, so that both
  // outlive it.
  platform::ManualClock clock_{{2024, 1, 15, 9, 0, 0, 0}};
  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  platform::MemoryProfileStore profile_;
  std::unique_ptr<qthost::testing_support::ScreenHost> host_;
  std::unique_ptr<CZK470Doc> doc_;
  std::unique_ptr<trendtest::LayoutView> view_;
};

TEST_F(HRVScreensOnHost, LayoutsThirteenToFifteen) {
  struct Chart {
    int layout;
    const char* class_name;
    gfx::Color colour;
    int minimum_pixels;
  };
  const Chart charts[] = {{13, "CRRTrendAreaConfig", CRRTrendArea::kColour, 200},
                          {14, "CRRSegmentMeanAreaConfig", CRRSegmentMeanArea::kColour, 100},
                          {15, "CRRDifferenceHistogramAreaConfig", CRRDifferenceHistogramArea::kColour, 20}};
  for (const Chart& chart : charts) {
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
      SCOPED_TRACE(testing::Message()
                   << "layout " << chart.layout << " at " << size.width() << "x" << size.height());
      const QImage image = Show(chart.layout, size.width(), size.height());
      // Ends the whole test on failure, because the lines below dereference view_.
      ASSERT_FALSE(image.isNull());
      const gfx::Rect frame = trendtest::FindNode(view_->GetSelector()->GetCurrent(), "CHRVTrendWindowConfig")
                                  ->GetArea()
                                  ->StoredRect();
      auto* area = dynamic_cast<CHRVChartArea*>(
          trendtest::FindNode(view_->GetSelector()->GetCurrent(), chart.class_name)->GetArea());
      // Only the area's presence and type are checked here; its rectangle isn't used.
      ASSERT_NE(area, nullptr);
      // The window's client starts below its two bars; find the plot by its data instead.
      EXPECT_GT(testsupport::PixelsOfColour(
                    image, QRect(frame.left, frame.top, frame.Width(), frame.Height()), chart.colour),
                chart.minimum_pixels);
      char name[64];
      std::snprintf(name, sizeof name, "hrv_layout_%02d_%dx%d", chart.layout, size.width(), size.height());
      // Runs after a non-fatal check, so the picture is saved even when too few pixels were found.
      host_->SaveScreen(*view_, name);
    }
  }
}

}  // namespace
