// The whole report on a sheet whose printable area is shorter than the A4 page: the test print
// queue's Letter, 6.35 mm margins at the sides and 12.7 mm at top and bottom (203.2 x 254 mm
// printable). Every page keeps its footer inside the printable area and nothing of the page lies
// under the footer; ECG strips print at true scale, so the other pages print smaller and the strip
// pages hold fewer strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "document/profile_keys.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "gfx/recording_canvas.h"
#include "platform/ids.h"
#include "reports/print_composer_impl.h"
#include "reports/printer_base.h"
#include "support/whole_report_document.h"
#include "win/printing.h"

namespace {

constexpr int kDpi = 600;

gfx::DeviceInfo Sheet(int width_px, int height_px, int physical_width_px, int physical_height_px) {
  gfx::DeviceInfo device;
  device.dpi_x = kDpi;
  device.dpi_y = kDpi;
  device.width_px = width_px;
  device.height_px = height_px;
  device.physical_width_px = physical_width_px;
  device.physical_height_px = physical_height_px;
  device.physical_offset_x_px = (physical_width_px - width_px) / 2;
  device.physical_offset_y_px = (physical_height_px - height_px) / 2;
  return device;
}

// The test queue's Letter: 8.5 x 11 in, printable 8 x 10 in.
const gfx::DeviceInfo kLetterQueue = Sheet(4800, 6000, 5100, 6600);
const gfx::DeviceInfo kA4Sheet = Sheet(4960, 7016, 4960, 7016);

// A recording canvas that also keeps where on the device each text, line and ECG trace lies, as
// the mapping places them when they are drawn.
class DeviceCanvas : public gfx::RecordingCanvas {
 public:
  using RecordingCanvas::RecordingCanvas;

  struct Text {
    std::string text;
    gfx::Rect cell;   // device pixels, normalised
    gfx::Rect frame;  // the DrawText rectangle
  };
  // One MoveTo and the PolylineTo calls after it in the strips' pen width: the ECG of a strip.
  struct Trace {
    std::vector<gfx::Point> points;
  };

  std::vector<Text> texts;
  // Device y (and x) of every point of a line, polyline or rectangle.
  std::vector<int32_t> line_ys;
  std::vector<int32_t> line_xs;
  std::vector<Trace> traces;
  std::vector<int32_t> scales;

 protected:
  void Record(gfx::DisplayItem item) override {
    if (const auto* text = std::get_if<gfx::rec::Text>(&item)) {
      texts.push_back({text->text, LPtoDP(text->bounds).Normalized(), LPtoDP(text->draw_rect).Normalized()});
    } else if (const auto* move = std::get_if<gfx::rec::MoveTo>(&item)) {
      traces.push_back({{LPtoDP(move->to)}});
    } else if (const auto* line = std::get_if<gfx::rec::LineTo>(&item)) {
      line_ys.push_back(LPtoDP(GetCurrentPosition()).y);
      line_ys.push_back(LPtoDP(line->to).y);
      line_xs.push_back(LPtoDP(GetCurrentPosition()).x);
      line_xs.push_back(LPtoDP(line->to).x);
    } else if (const auto* polyline = std::get_if<gfx::rec::PolylineTo>(&item)) {
      for (const gfx::Point& p : polyline->points) {
        const gfx::Point d = LPtoDP(p);
        line_ys.push_back(d.y);
        line_xs.push_back(d.x);
        // The strips draw their ECG with pens 0.16 mm wide; the compressed context with thinner ones.
        if (GetPen().width == 16 && !traces.empty()) traces.back().points.push_back(d);
      }
    } else if (const auto* many = std::get_if<gfx::rec::Polyline>(&item)) {
      for (const gfx::Point& p : many->points) {
        line_ys.push_back(LPtoDP(p).y);
        line_xs.push_back(LPtoDP(p).x);
      }
    } else if (const auto* rect = std::get_if<gfx::rec::Rectangle>(&item)) {
      const gfx::Rect d = LPtoDP(rect->rect).Normalized();
      line_ys.push_back(d.top);
      line_ys.push_back(d.bottom);
      line_xs.push_back(d.left);
      line_xs.push_back(d.right);
    }
    // The places are all the test reads: the items themselves are not kept.
  }
};

// What one printed page shows.
struct PrintedPage {
  int page = 0;
  bool true_scale = false;
  int32_t scale = gfx::Canvas::kTrueScale;
  std::unique_ptr<DeviceCanvas> dc;
};

class ReportPageFitTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(report_.Open("ZK470Eng"));
    // As an analysis leaves them: the planted beats' extremes, so that their strip pages print.
    report_.doc().RecalcHeartRateExtremes(0, 0, 0, nullptr);
    report_.SwitchOnEveryPart();
  }

  // The whole report printed on the device as the print loop prints it.
  std::vector<PrintedPage> Print(const gfx::DeviceInfo& device) {
    TPrintComposer composer(report_.doc());
    win::CPrintInfo info;
    composer.CountPages(info, cmd::kPrintWholeReport);
    {
      gfx::RecordingCanvas first(device);
      composer.DecideColour(first);
      composer.LayOutForDevice(first, info);
    }
    std::vector<PrintedPage> pages;
    int part = 0;
    int left_in_part = 0;
    for (int page = 1; page <= info.max_page; ++page) {
      while (left_in_part == 0 && part < composer.GetPartCount())
        left_in_part = composer.GetPartPages(part++);
      --left_in_part;
      PrintedPage printed{page, composer.GetPart(part - 1).KeepsTrueScale(), gfx::Canvas::kTrueScale,
                          std::make_unique<DeviceCanvas>(device)};
      info.current_page = page;
      composer.PrepareDC(*printed.dc, info);
      printed.scale = printed.dc->GetPageScale();
      composer.PrintPage(*printed.dc, info, 1);
      pages.push_back(std::move(printed));
    }
    composer.CleanUp(nullptr, info);
    return pages;
  }

  // The strips' paper speed in printed millimetres per second.
  double MmPerSecond(const DeviceCanvas::Trace& trace) const {
    const double seconds = static_cast<double>(trace.points.size() - 1) / report_.doc().GetSampleRate();
    return (trace.points.back().x - trace.points.front().x) * 25.4 / kDpi / seconds;
  }

  testsupport::WholeReportDocument report_;
};

// Traces of a whole strip: a strip holds several seconds of samples, one point each.
std::vector<const DeviceCanvas::Trace*> Strips(const DeviceCanvas& dc) {
  std::vector<const DeviceCanvas::Trace*> strips;
  for (const DeviceCanvas::Trace& trace : dc.traces)
    if (trace.points.size() >= 250) strips.push_back(&trace);
  return strips;
}

TEST_F(ReportPageFitTest, OnTheLetterQueueNoPageLosesItsFooterOrHidesTextUnderIt) {
  const std::vector<PrintedPage> a4 = Print(kA4Sheet);
  const std::vector<PrintedPage> letter = Print(kLetterQueue);
  ASSERT_GT(a4.size(), 5u);
  // On A4 nothing is lifted or scaled.
  for (const PrintedPage& page : a4) {
    EXPECT_EQ(page.scale, gfx::Canvas::kTrueScale) << "A4 page " << page.page;
    EXPECT_EQ(page.dc->GetViewportOrg(), (gfx::Point{0, 0})) << "A4 page " << page.page;
  }

  std::map<int32_t, int> scales;
  size_t a4_strips = 0;
  size_t letter_strips = 0;
  // Traces on the fullest page: two channels a strip.
  size_t a4_most = 0;
  size_t letter_most = 0;
  for (const PrintedPage& page : a4) {
    for (const DeviceCanvas::Trace* strip : Strips(*page.dc))
      EXPECT_NEAR(MmPerSecond(*strip), 25.0, 0.05) << "A4 page " << page.page;
    a4_strips += Strips(*page.dc).size();
    a4_most = std::max(a4_most, Strips(*page.dc).size());
  }
  for (const PrintedPage& page : letter) {
    SCOPED_TRACE("Letter page " + std::to_string(page.page));
    const DeviceCanvas& dc = *page.dc;
    ++scales[page.scale];
    const auto footer = std::ranges::find_if(
        dc.texts, [](const DeviceCanvas::Text& t) { return t.text.starts_with("KESTROVA"); });
    // The letters fill their own sheet without a report frame.
    if (footer == dc.texts.end()) continue;
    const int32_t footer_line = footer->frame.top;
    for (const DeviceCanvas::Text& text : dc.texts) {
      SCOPED_TRACE(text.text);
      EXPECT_GE(text.cell.top, 0);
      EXPECT_LE(text.cell.bottom, kLetterQueue.height_px);
      // The footer's texts lie below its line, every other text above it.
      if (text.frame.top >= footer_line) continue;
      EXPECT_LE(text.cell.bottom, footer_line);
    }
    for (const int32_t y : dc.line_ys) {
      EXPECT_GE(y, 0);
      // The footer's own line, rounded apart from its texts' box by a pixel.
      EXPECT_LE(y, footer_line + 1);
    }
    // The footer stands at the printable area's end: the page uses the sheet.
    EXPECT_GT(footer->cell.bottom, kLetterQueue.height_px - kDpi * 5 / 25);

    if (page.true_scale) {
      EXPECT_EQ(page.scale, gfx::Canvas::kTrueScale);
      for (const DeviceCanvas::Trace* strip : Strips(dc)) EXPECT_NEAR(MmPerSecond(*strip), 25.0, 0.05);
      letter_strips += Strips(dc).size();
      letter_most = std::max(letter_most, Strips(dc).size());
    } else {
      EXPECT_LT(page.scale, gfx::Canvas::kTrueScale);
      EXPECT_TRUE(Strips(dc).empty());
    }
  }
  // Every strip of the A4 report is printed, on more pages.
  EXPECT_GT(a4_strips, 20u);
  EXPECT_EQ(letter_strips, a4_strips);
  // Four strips a page on A4, three on Letter.
  EXPECT_EQ(a4_most, 8u);
  EXPECT_EQ(letter_most, 6u);
  EXPECT_GT(letter.size(), a4.size());
  // The pages that shrink shrink alike: 254 mm for the 260.5 mm of header to footer.
  EXPECT_EQ(scales.size(), 2u);
  EXPECT_EQ(scales.begin()->first, 25400 * gfx::Canvas::kTrueScale / 26050);
}

// A left margin of 2.5 cm, as a German user enters it, is more than the A4 sheet holds beside the
// report's 18.5 cm: the margin narrows to what the sheet holds, the body's lines end as far from the
// sheet's right edge as they begin from its left, and no text is cut at the edge (a beat's label
// at a strip's end may reach into the right margin, as it does at every margin).
TEST_F(ReportPageFitTest, AWideLeftMarginNarrowsToWhatTheSheetHolds) {
  SettingsStore& settings = report_.doc().GetSettings();
  settings.SetText(SettingKey::kSetupMarginsLeft, "0.984");
  settings.SetText(SettingKey::kSetupMarginsTop, "0.984");
  const std::vector<PrintedPage> pages = Print(kA4Sheet);
  ASSERT_GT(pages.size(), 5u);
  const int32_t margin_px = TPrinter::kMaxLeftMargin * kDpi / 2540;
  EXPECT_EQ(TPrinter::kMaxLeftMargin, 1250);
  const int32_t right_px = kA4Sheet.width_px - margin_px;
  for (const PrintedPage& page : pages) {
    SCOPED_TRACE("page " + std::to_string(page.page));
    const DeviceCanvas& dc = *page.dc;
    const auto footer = std::ranges::find_if(
        dc.texts, [](const DeviceCanvas::Text& t) { return t.text.starts_with("KESTROVA"); });
    // The letters lie on their own sheet, at their own margins.
    if (footer == dc.texts.end()) continue;
    for (const DeviceCanvas::Text& text : dc.texts) {
      EXPECT_LE(text.cell.right, kA4Sheet.width_px) << text.text;
      EXPECT_GE(text.cell.left, margin_px) << text.text;
    }
    if (dc.line_xs.empty()) continue;
    // A pixel for the rounding of the pen's place.
    EXPECT_LE(std::ranges::max(dc.line_xs), right_px + 1);
    EXPECT_GE(std::ranges::min(dc.line_xs), margin_px - 1);
  }
}

// A job laid out again for another sheet (the preview's page setup) starts from the A4 count, not
// from the last sheet's.
TEST_F(ReportPageFitTest, ALayoutForAnotherSheetStartsFromTheA4Pages) {
  TPrintComposer composer(report_.doc());
  win::CPrintInfo info;
  composer.CountPages(info, cmd::kPrintWholeReport);
  const int a4_pages = info.max_page;
  const auto lay_out = [&](const gfx::DeviceInfo& device) {
    gfx::RecordingCanvas dc(device);
    composer.LayOutForDevice(dc, info);
    return info.max_page;
  };
  const int letter_pages = lay_out(kLetterQueue);
  EXPECT_GT(letter_pages, a4_pages);
  EXPECT_EQ(lay_out(kLetterQueue), letter_pages);
  EXPECT_EQ(lay_out(kA4Sheet), a4_pages);
  EXPECT_EQ(composer.GetTotalPages(), a4_pages);
  EXPECT_EQ(lay_out(kLetterQueue), letter_pages);
  composer.CleanUp(nullptr, info);
}

}  // namespace
