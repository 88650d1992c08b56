/*
 * Runs a modal dialog holding an option tree through a list of steps and checks the host's real
 * widgets at each stage. The tree is built while the dialog initialises, so the steps can use the
 * item pointers only once DoModal has started it. Each step builds on the state the one before it
 * left: collapsed, expanded, radio row open, disabled. The last step ends the dialog, which lets
 * DoModal return. Pictures are saved along the way, and editor widgets are compared with the value
 * rectangles the tree computes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_hyperlink.h"
#include "controls/optiontree/option_tree_radio.h"
#include "controls/optiontree/option_tree_static.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"
#include "win/dialog.h"
#include "win/dialog_template.h"

namespace qthost {
namespace {

// The same number goes into the template table and the TreeDialog constructor; the dialog finds
// its layout by it, so both must change together.
constexpr int kTemplateId = 31421;
constexpr int kTreeId = 1001;

constexpr win::ControlTemplate kControls[] = {
    {win::kIdOk, win::ControlKind::kDefPushButton, "OK", 112, 172, 50, 14},
    {win::kIdCancel, win::ControlKind::kPushButton, "Cancel", 166, 172, 50, 14},
};
constexpr win::DialogTemplate kTemplates[] = {{kTemplateId, "Test data", 222, 192, kControls}};

// A dialog holding an option tree with a row of each of the kinds: a category, two check boxes, a
// radio group, a link and a static text.
class TreeDialog : public win::Dialog {
 public:
  TreeDialog() : win::Dialog(kTemplateId) {}

  controls::COptionTree tree;
  // These pointers are null until OnInitDialog has run, and they point at the very items handed to
  // the tree.
  controls::COptionTreeItem* category = nullptr;
  controls::COptionTreeCheckItem* check = nullptr;
  controls::COptionTreeRadioItem* radio = nullptr;
  controls::COptionTreeHyperlinkItem* link = nullptr;

 protected:
  bool OnInitDialog() override {
    win::Dialog::OnInitDialog();
    using namespace controls;
    // The tree is created before any row is added. Each item that has a window of its own is then
    // inserted before its Create...Window call, since that call fails on an item that is not yet
    // in a tree.
    tree.Create(win::kWsChild | win::kWsVisible, {10, 10, 323, 270}, this,
                OptionShowInfoPane | OptionShadeCategories | OptionDefaultInfoText, kTreeId);
    category = tree.InsertItem(Labelled(new COptionTreeItem, "Recording"));
    check = Labelled(new COptionTreeCheckItem, "Pacemaker");
    check->SetInfoText("The patient wears a pacemaker.");
    tree.InsertItem(check, category);
    check->CreateCheckWindow(1, CheckOptionDrawBox | CheckOptionDrawText);
    auto* paced = Labelled(new COptionTreeCheckItem, "Paced beats only");
    tree.InsertItem(paced, category);
    paced->CreateCheckWindow(0, CheckOptionDrawBox);
    radio = Labelled(new COptionTreeRadioItem, "Units");
    tree.InsertItem(radio, category);
    radio->CreateRadioWindow();
    // The second argument is the checked state, so Millimetres starts chosen and the editing step
    // has a change to make when it picks Pixels.
    radio->AddRadio("Millimetres", 1);
    radio->AddRadio("Inches", 0);
    radio->AddRadio("Pixels", 0);
    link = Labelled(new COptionTreeHyperlinkItem, "Manual");
    tree.InsertItem(link, category);
    link->CreateHyperlinkWindow(HyperlinkOptionUnderlineHover | HyperlinkOptionHoverColor,
                                "https://example.org/zk470", gfx::Rgb(0, 0, 255), gfx::Rgb(255, 0, 0),
                                gfx::Rgb(128, 0, 128));
    auto* version = Labelled(new COptionTreeStaticItem, "Version");
    version->SetStaticText("3.2.1");
    tree.InsertItem(version, category);
    return true;
  }

 private:
  // Returns the pointer with its own type, so a row can be created and labelled in one expression
  // and still offer the methods of its kind.
  template <typename Item>
  static Item* Labelled(Item* item, std::string_view label) {
    item->SetLabelText(label);
    return item;
  }
};

class OptionTreeAQtTest : public testing_support::DialogHostTest {
 protected:
  void AddResources(platform::ResourcePack& pack) override { win::Templates().Add(pack, kTemplates); }

  // Paints what waits, lets the host catch up, saves the dialog and checks that texts reached it.
  void Shoot(TreeDialog& dialog, const std::string& name) {
    win::Windows().RunPending();
    QCoreApplication::processEvents();
    QWidget* window = dialogs_->WidgetOf(dialog);
    // A failed ASSERT leaves only this helper, not the test, so the later steps still run.
    ASSERT_NE(window, nullptr);
    testsupport::ShootWidget(window, name, 100);
  }

  // The editor's widget is shown exactly over its row's value column.
  void ExpectEditorOverValue(TreeDialog& dialog, win::Window& editor, const controls::COptionTreeItem& item) {
    QWidget* top = dialogs_->WidgetOf(dialog);
    QWidget* widget = dialogs_->WidgetOf(editor);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    // The value rectangle is relative to the list window, while the widget's position is mapped to
    // the dialog's widget; adding the list's offset brings both into the same coordinates.
    const gfx::Point list = dialog.tree.GetListWindow().OffsetInTopLevel();
    const gfx::Rect value = item.GetValueRect();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    EXPECT_EQ(at.x(), list.x + value.left);
    EXPECT_EQ(at.y(), list.y + value.top);
    EXPECT_EQ(widget->width(), value.Width());
    EXPECT_EQ(widget->height(), value.Height());
  }
};

TEST_F(OptionTreeAQtTest, ScreenshotsOfTheTreeCollapsedExpandedEditedAndDisabled) {
  TreeDialog dialog;
  Steps({
      [&] { Shoot(dialog, "optiontree_a_collapsed"); },
      [&] {
        dialog.tree.ExpandAll();
        Shoot(dialog, "optiontree_a_expanded");
        // The link is both the item and its own editor window, hence passed twice. Its window
        // shows as soon as the row is expanded, so no click is needed first.
        ExpectEditorOverValue(dialog, *dialog.link, *dialog.link);
      },
      [&] {
        // A click in the radio row's value column opens its window; a second one picks "Pixels".
        const gfx::Point list = dialog.tree.GetListWindow().OffsetInTopLevel();
        const gfx::Rect value = dialog.radio->GetValueRect();
        const gfx::Point open{list.x + value.left + 80, list.y + value.top + 40};
        win::Windows().MouseInput(dialog, win::kWmLButtonDown, open);
        win::Windows().MouseInput(dialog, win::kWmLButtonUp, open);
        // The opened window has to paint before the next click, because a radio window that has
        // never painted finds no choice under the pointer.
        win::Windows().RunPending();
        // Choices lie in bands of 16 pixels starting 2 below the top: the third band starts at 2 +
        // 32 = 34, and 7 more lands inside it, giving index 2.
        const gfx::Point pixels{list.x + value.left + 5, list.y + value.top + 2 + 32 + 7};
        win::Windows().MouseInput(dialog, win::kWmLButtonUp, pixels);
        EXPECT_EQ(dialog.radio->GetCheckedIndex(), 2);
        Shoot(dialog, "optiontree_a_editing");
        ExpectEditorOverValue(dialog, *dialog.radio, *dialog.radio);
      },
      [&] {
        // Moving the focus to the list closes the radio window first, so the disabled picture
        // shows the row as the list draws it.
        dialog.tree.GetListWindow().SetFocus();
        EXPECT_FALSE(dialog.radio->IsWindowVisible());
        dialog.tree.EnableWindow(false);
        Shoot(dialog, "optiontree_a_disabled");
      },
      [&] { dialog.EndDialog(win::kIdOk); },
  });
  EXPECT_EQ(dialog.DoModal(), win::kIdOk);
  // No step clicks the check box, so it still has the state 1 it was created with.
  EXPECT_EQ(dialog.check->GetCheck(), 1);
}

}  // namespace
}  // namespace qthost
