// The About box under the Qt host: its logo frame shows the logo it paints.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <fstream>
#include <vector>

#include "core/about_dlg.h"
#include "core/core_resources.h"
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

}  // namespace
}  // namespace qthost
