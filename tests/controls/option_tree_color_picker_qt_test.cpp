/*
 * Shows a dialog with a colour button and an option tree on the Qt host, saves screenshots of its
 * states and checks several of them by counting pixels near expected colours. PickerDialog builds
 * its rows in OnInitDialog, so the item pointers stay null until DoModal is running. The test
 * therefore hands over its work as steps before DoModal, and the last step ends the dialog with
 * the result that DoModal must return. Dialog shots come from the Qt widget, popup shots from the
 * canvas backing store.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <string>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_color_button.h"
#include "controls/optiontree/option_tree_color_item.h"
#include "controls/optiontree/option_tree_color_picker.h"
#include "controls/optiontree/option_tree_image_item.h"
#include "controls/optiontree/option_tree_image_picker.h"
#include "qt/dialog_host_test.h"
#include "qt/screenshot.h"
#include "win/dialog.h"
#include "win/dialog_template.h"
#include "win/image_list.h"

namespace qthost {
namespace {

constexpr int kOptiontreeBQtTemplateId = 31422;
constexpr int kOptiontreeBQtTreeId = 1001;
constexpr int kColorButtonId = 1002;

constexpr win::ControlTemplate kOptiontreeBQtControls[] = {
    {kColorButtonId, win::ControlKind::kPushButton, "", 10, 172, 40, 14},
    {win::kIdOk, win::ControlKind::kDefPushButton, "OK", 112, 172, 50, 14},
    {win::kIdCancel, win::ControlKind::kPushButton, "Cancel", 166, 172, 50, 14},
};
constexpr win::DialogTemplate kOptiontreeBQtTemplates[] = {
    {kOptiontreeBQtTemplateId, "Colours and symbols", 222, 192, kOptiontreeBQtControls}};

constexpr gfx::Color kTransparent = controls::COptionTreeImageItem::kTransparentColor;

// A 32-pixel symbol drawn in code: a coloured disc with a black ring on a transparent ground.
gfx::Bitmap Symbol(gfx::Color fill) {
  gfx::Bitmap b(32, 32, kTransparent);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
      if (d <= 13 * 13) b.SetPixel(x, y, fill);
      // Squared distances up to 169 are filled, and those above 121 are then overwritten in black,
      // so this line must come second. The corner (0, 0) has 256 + 256 = 512 and stays
      // transparent.
      if (d > 11 * 11 && d <= 13 * 13) b.SetPixel(x, y, 0);
    }
  }
  return b;
}

// A dialog with a colour button and an option tree holding a colour row and a symbol row.
class PickerDialog : public win::Dialog {
 public:
  PickerDialog() : win::Dialog(kOptiontreeBQtTemplateId) { AttachControl(kColorButtonId, button); }

  controls::COptionTree tree;
  controls::COptionTreeFontSelColorButton button;
  controls::COptionTreeColorItem* color = nullptr;
  controls::COptionTreeImageItem* symbol = nullptr;

 protected:
  bool OnInitDialog() override {
    win::Dialog::OnInitDialog();
    using namespace controls;
    button.SetColor(gfx::Rgb(0, 128, 0));
    tree.Create(win::kWsChild | win::kWsVisible, {10, 10, 323, 270}, this,
                OptionShowInfoPane | OptionShadeCategories | OptionDefaultInfoText, kOptiontreeBQtTreeId);
    COptionTreeItem* category = tree.InsertItem(new COptionTreeItem);
    category->SetLabelText("Display");
    color = new COptionTreeColorItem;
    color->SetLabelText("Trace colour");
    color->SetInfoText("The colour of the ECG trace.");
    tree.InsertItem(color, category);
    color->CreateColorWindow(ColorOptionHexText, gfx::Rgb(255, 0, 0), gfx::Rgb(0, 0, 0));
    auto* rgb = new COptionTreeColorItem;
    rgb->SetLabelText("Grid colour");
    tree.InsertItem(rgb, category);
    // Flag 0 leaves out ColorOptionHexText, so this row shows its colour in the RGB form and the
    // row above in the hex form.
    rgb->CreateColorWindow(0, gfx::Rgb(255, 192, 203), gfx::Rgb(0, 0, 0));
    symbol = new COptionTreeImageItem;
    symbol->SetLabelText("Event symbol");
    tree.InsertItem(symbol, category);
    symbol->CreateImageWindow(ImageOptionShowText, 32, 32, 3);
    symbol->AddIcon(Symbol(gfx::Rgb(220, 30, 30)), "Alarm");
    symbol->AddIcon(Symbol(gfx::Rgb(30, 140, 220)), "Note");
    symbol->AddIcon(Symbol(gfx::Rgb(40, 180, 60)), "Marker");
    symbol->SetSelection(1);
    tree.ExpandAll();
    return true;
  }
};

// Counts the pixels whose channel differences from the colour add up to less than 12, which lets
// slightly altered shades through. For pure red, (250, 3, 2) differs by 5 + 3 + 2 = 10 and counts,
// while (251, 4, 4) reaches 12 and does not.
int CountNear(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                       std::abs(qBlue(p) - qBlue(colour)) <
                   12
               ? 1
               : 0;
    }
  }
  return n;
}

// Returns the first top-level window whose dynamic type is T, or null if there is none, so the
// steps use it both to find a picker and to check that it has closed.
template <typename T>
T* OpenPopup() {
  for (win::Window* w : win::Windows().TopLevelWindows()) {
    if (auto* p = dynamic_cast<T*>(w)) return p;
  }
  return nullptr;
}

class OptionTreeBQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override {
    win::Templates().Add(pack, kOptiontreeBQtTemplates);
  }

  // Pending window work runs first and Qt events after it, so the grab shows the current state. A
  // dialog without a widget gives a null image.
  QImage ShootDialog(PickerDialog& dialog, const std::string& name) {
    win::Windows().RunPending();
    QCoreApplication::processEvents();
    QWidget* window = dialogs_->WidgetOf(dialog);
    if (window == nullptr) return {};
    const QImage image = window->grab().toImage();
    testing_support::SaveScreenshot(*window, name);
    return image;
  }

  // Takes the popup's picture from the canvas rather than from a widget. The copy is deep, so the
  // returned image no longer depends on the backing store.
  QImage ShootPopup(win::Window& popup, const std::string& name) {
    win::Windows().RunPending();
    QCoreApplication::processEvents();
    const QImage* store = canvas_->BackingStore(popup);
    if (store == nullptr) return {};
    const QImage image = store->copy();
    testing_support::SaveScreenshot(image, name);
    return image;
  }
};

TEST_F(OptionTreeBQtTest, ScreenshotsOfTheRowsTheButtonAndBothPickers) {
  PickerDialog dialog;
  // The steps capture the dialog by reference and need it initialised, so they belong inside
  // DoModal below. A failed ASSERT returns from its own lambda only, not from the test body.
  Steps({
      [&] {
        const QImage image = ShootDialog(dialog, "optiontree_b_items");
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(CountNear(image, qRgb(255, 0, 0)), 100);     // the red swatch and symbol
        EXPECT_GT(CountNear(image, qRgb(30, 140, 220)), 100);  // the selected symbol
        EXPECT_GT(CountNear(image, qRgb(0, 128, 0)), 100);     // the button's swatch, painted
      },
      [&] {
        dialog.button.Click();
        controls::COptionTreeColorPicker* picker = OpenPopup<controls::COptionTreeColorPicker>();
        ASSERT_NE(picker, nullptr);
        // Cells are 18 pixels wide and high, so adding 9 to the corner points at the middle of
        // cell 12.
        win::Windows().MouseInput(*picker, win::kWmMouseMove,
                                  {picker->GetCellRect(12).left + 9, picker->GetCellRect(12).top + 9});
        const QImage image = ShootPopup(*picker, "optiontree_b_color_picker");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), 148);
        EXPECT_GT(CountNear(image, qRgb(0xFF, 0xD7, 0x00)), 50);  // the gold swatch
        win::Windows().KeyInput(win::kWmKeyDown, win::kVkEscape);
        EXPECT_EQ(OpenPopup<controls::COptionTreeColorPicker>(), nullptr);
      },
      [&] {
        // The picker gets only a pointer to this list, so the list must live until the Escape
        // below has closed the picker.
        win::ImageList images(32, 32, kTransparent);
        for (int i = 0; i < 7; ++i)
          images.Add(
              Symbol(gfx::Rgb(static_cast<uint8_t>(30 + 30 * i), 60, static_cast<uint8_t>(220 - 25 * i))));
        controls::COptionTreeImagePickerArgs args;
        args.x = 200;
        args.y = 200;
        args.image_width = 32;
        args.image_height = 32;
        args.columns = 3;
        args.images = &images;
        args.tree = &dialog.tree;
        args.selected = 4;
        args.owner = &dialog;
        auto* picker = new controls::COptionTreeImagePicker(std::move(args));
        win::Windows().MouseInput(*picker, win::kWmMouseMove, {20, 20});
        const QImage image = ShootPopup(*picker, "optiontree_b_image_picker");
        ASSERT_FALSE(image.isNull());
        // Three 32-pixel images, two gaps of 10 and a margin of 10 on each side make 136.
        EXPECT_EQ(image.width(), 10 + 3 * 32 + 20 + 10);
        EXPECT_GT(CountNear(image, qRgb(0, 0, 0)), 100);  // the rings
        win::Windows().KeyInput(win::kWmKeyDown, win::kVkEscape);
        EXPECT_EQ(OpenPopup<controls::COptionTreeImagePicker>(), nullptr);
      },
      [&] {
        dialog.symbol->SetReadOnly(true);
        dialog.tree.UpdateList();
        ShootDialog(dialog, "optiontree_b_items_read_only");
      },
      [&] { dialog.EndDialog(win::kIdOk); },
  });
  EXPECT_EQ(dialog.DoModal(), win::kIdOk);
}

}  // namespace
}  // namespace qthost
