/*
 * Runs the font dialog, the tree's font rows and the Qt font list against real Qt widgets instead
 * of recorded drawing. A dialog test queues its steps first and then enters the blocking modal
 * call; the steps run while the dialog is up and end it, which lets the call return. Pictures are
 * saved as screenshots and also searched for the expected colours, so a sample that never reached
 * the screen fails the test. The last test needs no window and asks the Qt font database directly.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <string>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_font_dialog.h"
#include "controls/optiontree/option_tree_font_item.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "qt/qt_font_database.h"
#include "qt/screenshot.h"
#include "win/font_database.h"
#include "win/win_strings.h"

namespace qthost {
namespace {

// A dialog-like top-level window that the widget host shows, holding only the tree.
class TreeDialogC : public win::Window {
 public:
  bool RenderedAsWidgets() const override { return true; }
};

// Heights are negative pixel counts: at 96 dots per inch -24 stands for 18 points and -16 for 12.
controls::FontDescription Face(const char* name, int height, int weight = 400, uint8_t italic = 0) {
  controls::FontDescription font;
  font.face_name = name;
  font.height = height;
  font.weight = weight;
  font.italic = italic;
  return font;
}

class OptionTreeFontQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { controls::AddOptionTreeFontResources(pack); }
  // The tree is a child of the dialog window, so it goes first. Clearing the language pack keeps
  // the German texts of one test out of the next.
  void ReleaseBeforeWindows() override {
    platform::Resources().SetLanguagePack(nullptr);
    tree_.DestroyWindow();
    dialog_.DestroyWindow();
  }

  // Each round runs the queued window work, carries the result to the widgets and lets Qt handle
  // its events. One round can queue work for another, so a single pass may leave the picture out
  // of date.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      win::Windows().RunPending();
      dialogs_->SyncPending();
      QCoreApplication::processEvents();
    }
  }

  // Saves the window's picture; returns it for pixel checks.
  QImage Shoot(const win::Window& window, const std::string& name) {
    QWidget* widget = dialogs_->WidgetOf(window);
    EXPECT_NE(widget, nullptr) << name;
    // The null image returned here has no width or height, so CountNear finds zero pixels in it
    // and the caller's colour check fails as well.
    if (widget == nullptr) return {};
    const QImage image = widget->grab().toImage();
    testing_support::SaveScreenshot(*widget, name.c_str());
    EXPECT_TRUE(std::filesystem::exists(testing_support::ScreenshotDir() / (name + ".png")));
    return image;
  }

  // Pixels of the colour, give or take the smoothing of text edges.
  static int CountNear(const QImage& image, QRgb want) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Every channel must lie within 39 of the wanted one. For a red of 0xC0, which is 192,
        // that admits red from 153 to 231 with green and blue up to 39.
        const QRgb p = image.pixel(x, y);
        if (std::abs(qRed(p) - qRed(want)) < 40 && std::abs(qGreen(p) - qGreen(want)) < 40 &&
            std::abs(qBlue(p) - qBlue(want)) < 40)
          ++count;
      }
    return count;
  }

  TreeDialogC dialog_;
  controls::COptionTree tree_;
};

TEST_F(OptionTreeFontQtTest, FontDialogInBothLanguages) {
  // The pack is filled before the loop, and English runs first because the switch to German is not
  // undone inside the loop.
  platform::ResourcePack german("ZK470Ger");
  controls::AddOptionTreeFontResources(german);
  win::AddWindowSystemResources(german);
  for (const bool in_german : {false, true}) {
    SCOPED_TRACE(in_german ? "German" : "English");
    if (in_german) {
      platform::Resources().SetLanguagePack(&german);
      platform::Resources().UseLanguageResources();
    }
    // The dialog is built anew in each pass, after the language is set, so that its texts come
    // from the current resources.
    controls::COptionTreeFontDialog dialog(controls::kFontDlgDefaultButton, Face("Arial", -24, 700, 1));
    dialog.SetColor(0x0000C0);  // dark red
    // Steps has to come before DoModal, which does not return until this step calls EndDialog. The
    // lambda captures by reference, which works because the dialog and the flag live through that
    // call.
    Steps({[&] {
      Settle();
      const QImage image =
          Shoot(dialog, in_german ? "optiontree_c_font_dialog_de" : "optiontree_c_font_dialog");
      // The red sample reached the screen.
      EXPECT_GT(CountNear(image, qRgb(0xC0, 0, 0)), 100);
      EXPECT_EQ(dialog.Item<win::ComboBox>(controls::COptionTreeFontDialog::kIdStyle)->GetLBText(0),
                in_german ? "Standard" : "Regular");
      dialog.EndDialog(win::kIdCancel);
    }});
    EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  }
}

// What the user types into the size box's own field reaches the dialog key by key.
TEST_F(OptionTreeFontQtTest, ASizeTypedIntoTheWidgetTakesEffect) {
  controls::COptionTreeFontDialog dialog(controls::kFontDlgDefaultButton, Face("Arial", -16, 400, 0));
  Steps({[&] {
    Settle();
    auto* size = qobject_cast<QComboBox*>(dialogs_->WidgetOf(dialog.SizeCombo()));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(size->lineEdit(), nullptr);
    // The field starts with the 12 points of the -16 font. Selecting it all makes the typed keys
    // replace that text instead of adding to it.
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), "14");
    Settle();
    EXPECT_EQ(dialog.SizeCombo().GetWindowText(), "14");
    EXPECT_EQ(dialog.SizeCombo().GetCurSel(), dialog.SizeCombo().FindStringExact(-1, "14"));
    ASSERT_TRUE(dialog.GetPreviewFont().has_value());
    // 14 points are 14 x 96 / 72 = 18.7 pixels, rounded to 19.
    EXPECT_EQ(dialog.GetPreviewFont()->height, -19);
    // Bringing the widget up to date must not overwrite what was typed into it.
    EXPECT_EQ(size->currentText(), "14");
    dialog.EndDialog(win::kIdCancel);
  }});
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
}

TEST_F(OptionTreeFontQtTest, FontRowsInATree) {
  ASSERT_TRUE(dialog_.Create(nullptr, {100, 100, 440, 260}, win::kWsPopup | win::kWsCaption | win::kWsVisible,
                             0, "Report fonts"));
  ASSERT_TRUE(tree_.Create(win::kWsChild | win::kWsVisible, {10, 10, 330, 150}, &dialog_,
                           controls::OptionShadeExpandColumn | controls::OptionShadeCategories, 100));
  auto* category = tree_.InsertItem(new controls::COptionTreeItem);
  category->SetLabelText("Report");
  category->Expand(true);
  auto* title = new controls::COptionTreeFontItem;
  title->SetLabelText("Title");
  // The item joins the tree before CreateFontItem, which fails for an item that has no tree.
  tree_.InsertItem(title, category);
  ASSERT_TRUE(title->CreateFontItem(Face("Arial", -12), 0x0000C0, 0));
  auto* body = new controls::COptionTreeFontItem;
  body->SetLabelText("Body");
  tree_.InsertItem(body, category);
  ASSERT_TRUE(body->CreateFontItem(Face("Times New Roman", -13, 400, 1), 0x800000,
                                   controls::kFontDlgPreviewFaceName));

  // The title row takes an 18-point bold font from the dialog and grows for it.
  Steps({[&] {
    Settle();
    auto* dialog = dynamic_cast<controls::COptionTreeFontDialog*>(win::Windows().GetActiveWindow());
    ASSERT_NE(dialog, nullptr);
    auto& style = *dialog->Item<win::ComboBox>(controls::COptionTreeFontDialog::kIdStyle);
    style.SelectFromUser(style.FindStringExact(-1, "Bold"));
    dialog->SizeCombo().SelectFromUser(dialog->SizeCombo().FindStringExact(-1, "18"));
    dialog->Item<win::Button>(controls::COptionTreeFontDialog::kIdAccept)->Click();
  }});
  title->Activate();
  // 18 points are 24 pixels, and the row adds 10 to the font's height.
  EXPECT_EQ(title->GetHeight(), 34);
  tree_.UpdateList();
  Settle();
  const QImage image = Shoot(dialog_, "optiontree_c_font_rows");
  // Window colours keep red in the lowest byte while qRgb takes red first, so 0x0000C0 is looked
  // for as a red of 0xC0, and the body row's 0x800000 as a blue of 0x80.
  EXPECT_GT(CountNear(image, qRgb(0xC0, 0, 0)), 50);
  EXPECT_GT(CountNear(image, qRgb(0, 0, 0x80)), 30);
}

TEST(QtFontDatabase, ListsTheInstalledScalableFaces) {
  // Qt's font classes need an application object, so this call comes before the database is used.
  testing_support::TestApp();
  const QtFontDatabase fonts;
  const std::vector<win::FontFamilyInfo> families = fonts.Families();
  ASSERT_FALSE(families.empty());
  // The screen's face is installed with the program.
  const auto liberation = std::find_if(families.begin(), families.end(), [](const win::FontFamilyInfo& f) {
    return f.name == "Liberation Sans";
  });
  ASSERT_NE(liberation, families.end());
  EXPECT_TRUE(liberation->scalable);
  // Family names are found whatever their case.
  EXPECT_TRUE(fonts.HasFamily("liberation sans"));
  const std::vector<win::FontStyleInfo> styles = fonts.Styles("Liberation Sans");
  EXPECT_TRUE(
      std::any_of(styles.begin(), styles.end(), [](const win::FontStyleInfo& s) { return s.weight >= 700; }));
  EXPECT_TRUE(
      std::any_of(styles.begin(), styles.end(), [](const win::FontStyleInfo& s) { return s.italic; }));
  // An unknown face gives an empty list rather than the styles of some substitute.
  EXPECT_TRUE(fonts.Styles("No Such Face At All").empty());
}

}  // namespace
}  // namespace qthost
