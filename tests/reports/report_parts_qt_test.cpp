/*
 * Paints report pages into a white A4 image at 150 dpi, saves the picture and counts dark or
 * coloured pixels in chosen areas. The areas are given in 0.01 mm from the sheet's top left corner
 * and turned into pixels by PartsPx. The counts are low thresholds, so they show that something
 * was printed in a place, not that it is correct in detail.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>

#include "document/beat_class.h"
#include "qt/image_canvas.h"
#include "qt/screenshot.h"
#include "reports/page_picture.h"
#include "reports/parts/print_hr_events_page.h"
#include "reports/printer_base.h"
#include "reports/report_parts_fixture.h"
#include "support/screen_grab.h"
#include "views/ecg_strip_painter.h"

namespace {

using reporttest::ReportPartTest;

// Pixels per 0.01 mm at 150 dpi.
int PartsPx(int himetric) { return static_cast<int>(himetric * 150.0 / 2540.0); }

TEST_F(ReportPartTest, PageFramePicture) {
  FillPatient();
  QImage image(reporttest::A4Page(150).width_px, reporttest::A4Page(150).height_px, QImage::Format_RGB32);
  // A new QImage has undefined contents, so without the fill the dark-pixel counts would mean
  // nothing.
  image.fill(Qt::white);
  {
    // The block ends the canvas's life before the image is saved and measured.
    qthost::ImageCanvas dc(image, QPoint(0, 0), reporttest::A4Page(150));
    PreparePage(dc);
    TPrinter part(1, doc_.get(), -1, nullptr);
    part.PrintPage(dc, info_, 3);
  }
  qthost::testing_support::SaveScreenshot(image, "report_page_frame");
  // Names in the header's title row and patient rows, the page text under the footer line.
  EXPECT_GT(reporttest::DarkPixels(image, QRect(PartsPx(1516), PartsPx(1270), PartsPx(8000), PartsPx(550))),
            50);
  EXPECT_GT(reporttest::DarkPixels(image, QRect(PartsPx(3900), PartsPx(1970), PartsPx(5000), PartsPx(500))),
            50);
  EXPECT_GT(reporttest::DarkPixels(image, QRect(PartsPx(18016), PartsPx(26870), PartsPx(1150), PartsPx(400))),
            10);
  // Between header and footer the page stays empty.
  EXPECT_EQ(
      reporttest::DarkPixels(image, QRect(PartsPx(1100), PartsPx(5000), PartsPx(18000), PartsPx(20000))), 0);
}

TEST_F(ReportPartTest, HeartRateEventsPagePicture) {
  // The recording comes first: opening it replaces the document, and patient data filled in before
  // would be lost.
  ASSERT_NO_FATAL_FAILURE(OpenRecording(60));
  FillPatient();
  QImage image(reporttest::A4Page(150).width_px, reporttest::A4Page(150).height_px, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    qthost::ImageCanvas dc(image, QPoint(0, 0), reporttest::A4Page(150));
    PreparePage(dc);
    TPrintHREventsPage page(0, doc_.get(), nullptr);
    // With its own command the page takes part whatever the print setting says.
    page.SetCommand(TPrintHREventsPage::kOwnCommand);
    ASSERT_EQ(page.GetPageCount(info_), 1);
    page.PrintPage(dc, info_, 1);
  }
  qthost::testing_support::SaveScreenshot(image, "report_hr_events_page");
  // The ventricular beats' ticks in their class colour, the table's grid and the trend's curves.
  const int ves_colour = doc_->GetSettings().Color(kClassVES);
  EXPECT_GT(testsupport::PixelsOfColour(image, image.rect(),
                                        CECGStripPainter::kDisplayColours[static_cast<size_t>(ves_colour)]),
            20);
  // The table starts at 1270 + 3000 = 4270 and is 22 rows of 500 = 11000 high.
  EXPECT_GT(
      reporttest::DarkPixels(image, QRect(PartsPx(1016), PartsPx(4270), PartsPx(18500), PartsPx(11000))),
      1000);
  // The chart lies 14500 below the top margin: 1270 + 14500 = 15770.
  EXPECT_GT(
      reporttest::DarkPixels(image, QRect(PartsPx(1016), PartsPx(15770), PartsPx(18500), PartsPx(6500))),
      500);
}

}  // namespace
