/*
 * Paints ECG strips, their paper and pages of user-event strips into an in-memory A4 image at 100
 * dpi and judges the result by counting pixels. Each test draws through an ImageCanvas that lives
 * in its own block, saves a screenshot, then counts dark, grey or class-coloured pixels in
 * rectangles converted from hundredths of a millimetre. Where ink is expected the counts are loose
 * lower bounds; where the page must be blank they are exactly zero.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/qrs_list.h"
#include "qt/image_canvas.h"
#include "qt/screenshot.h"
#include "reports/page_picture.h"
#include "reports/parts/print_ecg_strip.h"
#include "reports/parts/print_grids.h"
#include "reports/parts/print_user_event_strips.h"
#include "reports/report_parts_fixture.h"
#include "views/ecg_strip_painter.h"
#include "views/view_resources.h"

namespace {

using reporttest::ReportPartTest;

constexpr int kMinute = 7500;

QImage WhitePage() {
  QImage image(reporttest::A4Page(100).width_px, reporttest::A4Page(100).height_px, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Pixels per 0.01 mm at 100 dpi.
int StripPrintPx(int himetric) { return static_cast<int>(himetric * 100.0 / 2540.0); }

// QRect's bottom() and right() are the last rows and columns inside the rectangle, hence the <= in
// both loops. Clipping to the image first keeps pixel() within bounds; a rectangle wholly outside
// gives 0.
int PixelsWhere(const QImage& image, const QRect& rect, bool (*wanted)(QRgb)) {
  int n = 0;
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) n += wanted(image.pixel(x, y)) ? 1 : 0;
  return n;
}

// The band from 140 to 229 leaves out white (255) and black (0), so it picks up the light lines of
// the paper.
bool IsGrey(QRgb pixel) { return qGray(pixel) >= 140 && qGray(pixel) < 230; }

class PrintECGStripQtTest : public ReportPartTest {
 protected:
  void SetUp() override {
    ReportPartTest::SetUp();
    // A fatal failure inside OpenRecording only returns from that function; the wrapper makes
    // SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(OpenRecording(6));
    FillPatient();
    platform::ResourcePack& own = platform::Resources().ExePack();
    AddSampleStripResources(own);
    AddStripPageResources(own);
    AddViewResources(own);  // the beat codes
  }
};

TEST_F(PrintECGStripQtTest, StripsAndPaperPicture) {
  const int s = 2 * kMinute;
  // The recording's own beats, the fourth of the strip relabelled ventricular.
  TQRSList& beats = doc_->GetQRSList();
  // Adding 3 to the first beat found after s gives the fourth one, which has to lie inside the 7.4
  // s window to show its colour.
  beats.SetClass(beats.FindNextAfterPosition(s, 0) + 3, kClassVES);
  QImage image = WhitePage();
  win::CPrintInfo info;
  {
    qthost::ImageCanvas dc(image, QPoint(0, 0), reporttest::A4Page(100));
    PreparePage(dc);
    // A full strip on millimetre paper, a minute compressed on paper without small grid, and a
    // highlighted stretch on dots.
    TPrintECGGrid(1000, -2000, 19500, -7000, 0).Draw(dc, info);
    TPrintECGStrip(
        doc_.get(), SamplePos(s),
        {.page_rect = {1000, -2000, 19500, -7000}, .speed_mm_s = 25.0, .gain_mm_mv = 10.0, .spread = 300})
        .Draw(dc, info);
    TPrintECGGrid(1000, -8000, 18500, -9532, 1).Draw(dc, info);
    // 175 mm at 175/60 mm/s is one minute, so this strip covers 7500 samples.
    TPrintECGStrip(doc_.get(), SamplePos(s),
                   {.page_rect = {1000, -8000, 18500, -9532},
                    .speed_mm_s = 175.0 / 60.0,
                    .gain_mm_mv = 3.0,
                    .spread = 50})
        .DrawCompressed(dc, info, 2);
    TPrintDotGrid(8000, -10000, 12000, -11500).Draw(dc, info);
    // 185 mm at 3.0833 mm/s is again a minute, on a rectangle wider than the dot grid beneath it.
    TPrintECGStrip(
        doc_.get(), SamplePos(s),
        {.page_rect = {1000, -10000, 19500, -11600}, .speed_mm_s = 3.0833, .gain_mm_mv = 1.5, .spread = 100})
        .DrawCompressed(dc, info, 2);
  }
  qthost::testing_support::SaveScreenshot(image, "print_ecg_strips_and_paper");
  // The settings give an index into kDisplayColours, not a colour.
  const int ves_colour = doc_->GetSettings().Color(kClassVES);
  const gfx::Color v = CECGStripPainter::kDisplayColours[static_cast<size_t>(ves_colour)];
  // QRect takes a width and a height, so each is a difference of two converted edges: 767 - 39 =
  // 728 pixels across.
  const QRect ecg_rows(StripPrintPx(1000), StripPrintPx(2000), StripPrintPx(19500) - StripPrintPx(1000),
                       StripPrintPx(7000) - StripPrintPx(2000));
  EXPECT_GT(testsupport::PixelsOfColour(image, ecg_rows, v), 10);
  EXPECT_GT(PixelsWhere(
                image, QRect(StripPrintPx(1000), StripPrintPx(2000), StripPrintPx(18500), StripPrintPx(5000)),
                IsGrey),
            1000);
  EXPECT_GT(reporttest::DarkPixels(image, QRect(StripPrintPx(1000), StripPrintPx(8000), StripPrintPx(17500),
                                                StripPrintPx(1532))),
            500);
  // Outside the rectangles the page stays white.
  EXPECT_EQ(reporttest::DarkPixels(image, QRect(StripPrintPx(1000), StripPrintPx(12500), StripPrintPx(18500),
                                                StripPrintPx(10000))),
            0);
}

TEST_F(PrintECGStripQtTest, UserEventPagePicture) {
  // The recording's own events would change the page count and the rows filled.
  doc_->GetEventList().RemoveAll();
  for (const int32_t at : {kMinute, 2 * kMinute + 3000, 4 * kMinute, 5 * kMinute + 100, 5 * kMinute + 4000})
    doc_->GetEventList().Append(TEvent(at, at + 10, kClassUser));
  TPrintUserEventStrips part(0, doc_.get(), nullptr, nullptr);
  part.SetCommand(TPrintUserEventStrips::kOwnCommand);
  ASSERT_EQ(part.GetPageCount(info_), 2);
  for (int page = 1; page <= 2; ++page) {
    // A fresh image for each page keeps the first page's ink out of the blank check on the second.
    QImage image = WhitePage();
    {
      qthost::ImageCanvas dc(image, QPoint(0, 0), reporttest::A4Page(100));
      PreparePage(dc);
      part.PrintPage(dc, info_, page);
    }
    qthost::testing_support::SaveScreenshot(image, "print_user_event_strips_" + std::to_string(page));
    // The last row's strip: ECG on the first page, blank paper-free space on the second.
    const QRect last_row(StripPrintPx(1000), StripPrintPx(20000), StripPrintPx(18500), StripPrintPx(5000));
    if (page == 1) {
      EXPECT_GT(reporttest::DarkPixels(image, last_row), 500);
    } else {
      EXPECT_EQ(reporttest::DarkPixels(image, last_row), 0);
      // Grey is counted as well as dark, so an unused row may show neither a curve nor its paper.
      EXPECT_EQ(PixelsWhere(image, last_row, IsGrey), 0);
    }
  }
}

}  // namespace
