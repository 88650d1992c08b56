// The About box under the Qt host: its logo frame shows the logo it paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_resources.h"
#include "core/dialogs/about_dlg.h"
#include "qt/dialog_host_test.h"
#include "qt/screenshot.h"
#include "support/bmp_file.h"
#include "support/test_files.h"

namespace qthost {
namespace {

// A square 8-bit BMP of one colour, larger than the frame, so every pixel of the frame shows it.
void WriteOneColourBmp(const std::filesystem::path& file, int side, uint8_t red, uint8_t green,
                       uint8_t blue) {
  const uint32_t colour = static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
  testsupport::WriteBmp8(file, side, side, {0, colour},
                         std::vector<uint8_t>(static_cast<size_t>(side * side), 1));
}

class AboutBoxQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { AddCoreResources(pack); }
};

TEST_F(AboutBoxQtTest, TheLogoFrameShowsTheLogo) {
  testsupport::TempFolder main("about_logo");
  WriteOneColourBmp(main.Path() / "Main_Logp.bmp", 400, 200, 30, 40);
  CAboutDlg about(main.Path().string(), nullptr);
  QColor centre;
  Steps({[&] {
    QWidget* frame = dialogs_->WidgetOf(*about.GetDlgItem(CAboutDlg::kLogoId));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(about.HasLogo());
    QCoreApplication::processEvents();
    const QImage shot = frame->grab().toImage();
    centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    testing_support::SaveScreenshot(*dialogs_->WidgetOf(about), "about_box");
    about.EndDialog(win::kIdOk);
  }});
  EXPECT_EQ(about.DoModal(), win::kIdOk);
  EXPECT_EQ(centre, QColor(200, 30, 40));
}

// The heart the program ships for the About box stands whole in the logo frame: red inside, none on
// the frame's edge.
TEST_F(AboutBoxQtTest, TheShippedLogoShowsTheWholeHeart) {
  testsupport::TempFolder main("about_shipped_logo");
  const std::string make =
      std::string("python3 ") + ZK_SOURCE_DIR + "/scripts/make_logos " + main.Path().string();
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  CAboutDlg about(main.Path().string(), nullptr);
  QImage shot;
  Steps({[&] {
    QWidget* frame = dialogs_->WidgetOf(*about.GetDlgItem(CAboutDlg::kLogoId));
    ASSERT_NE(frame, nullptr);
    QCoreApplication::processEvents();
    shot = frame->grab().toImage();
    about.EndDialog(win::kIdOk);
  }});
  EXPECT_EQ(about.DoModal(), win::kIdOk);
  ASSERT_FALSE(shot.isNull());
  const auto red = [&](int x, int y) { return shot.pixelColor(x, y) == QColor(200, 30, 40); };
  int inside = 0;
  int on_edge = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const bool edge = x == 0 || y == 0 || x == shot.width() - 1 || y == shot.height() - 1;
      (edge ? on_edge : inside) += red(x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(inside, shot.width() * shot.height() / 5) << "no heart in the frame";
  EXPECT_EQ(on_edge, 0) << "the heart runs past the frame";
}

}  // namespace
}  // namespace qthost
