/*
 * Offers the two settings of an annotation comparison in two forms: a plain dialog with an edit
 * field and a check box, and a resizable dialog with an option tree. The plain one relies on data
 * exchange with a range check. The tree dialog builds its rows from the members when it opens and
 * copies them back in OnCompare, which serves both the button and the Enter key. Callers set the
 * members before opening and read them after the dialog has ended.
 */
#include "dialogs/annotation_compare_dlgs.h"

#include "controls/optiontree/option_tree_add_items.h"
#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "controls/optiontree/option_tree_item.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using win::ControlTemplate;

constexpr ControlTemplate kOptionsControls[] = {
    {-1, ControlKind::kStatic, "# Sample Diff", 10, 12, 60, 8},
    {TAnnotationOptionsDlg::kSampleDifferenceId, ControlKind::kEdit, "", 75, 10, 50, 12},
    {TAnnotationOptionsDlg::kTriggerPointOnlyId, ControlKind::kCheckBox, "Only False Trigger Point", 10, 30,
     120, 10},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", 145, 8, 50, 14},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", 145, 26, 50, 14},
};

// A band of buttons in frame 1401 at the bottom; the tree fills the rest.
constexpr ControlTemplate kCompareControls[] = {
    {TAnnotationCompareDlg::kFrameId, ControlKind::kGroupBox, "", 4, 154, 252, 26},
    {TAnnotationCompareDlg::kCompareId, ControlKind::kPushButton, "Compare", 12, 162, 70, 14},
    {TAnnotationCompareDlg::kExpandAllId, ControlKind::kPushButton, "Expand All", 95, 162, 70, 14},
    {TAnnotationCompareDlg::kCancelId, ControlKind::kPushButton, "Cancel", 178, 162, 70, 14},
};

constexpr win::DialogTemplate kAnnotationCompareDialogs[] = {
    {TAnnotationOptionsDlg::kTemplateId, "Annotation Comparison Options", 205, 50, kOptionsControls},
    {TAnnotationCompareDlg::kTemplateId, "Annotation Compare Parameter", 260, 184, kCompareControls},
};

constexpr uint32_t kTreeOptions =
    controls::OptionShowInfoPane | controls::OptionShadeExpandColumn | controls::OptionShadeCategories;

}  // namespace

TAnnotationOptionsDlg::TAnnotationOptionsDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {}

void TAnnotationOptionsDlg::DoDataExchange(win::DataExchange& dx) {
  // The exchange runs on an int copy, so a refused number never reaches sample_difference. The
  // range check has to come before the Failed test, which otherwise would not see its verdict.
  int difference = static_cast<int>(sample_difference);
  win::DdxText(dx, kSampleDifferenceId, difference);
  win::DdvMinMaxInt(dx, difference, kMinSampleDifference, kMaxSampleDifference);
  if (dx.Saving() && dx.Failed()) return;  // a refused OK changes neither value
  sample_difference = difference;
  win::DdxCheck(dx, kTriggerPointOnlyId, trigger_point_only);
}

TAnnotationCompareDlg::TAnnotationCompareDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {
  AddCommand(kCompareId, [this] { OnCompare(); });
  AddCommand(kExpandAllId, [] {});
  AddCommand(kCancelId, [this] { EndDialog(kCancelResult); });
}

// Gives the height of the button frame plus 20 pixels, so a frame 40 pixels high reserves 60.
// Without the frame it gives 0 and the tree takes the whole client area.
int TAnnotationCompareDlg::ButtonBand() {
  win::Window* frame = GetDlgItem(kFrameId);
  return frame != nullptr ? frame->GetWindowRect().Height() + 20 : 0;
}

bool TAnnotationCompareDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  gfx::Rect rect = GetClientRect();
  rect.bottom -= ButtonBand();
  // If the tree cannot be created, the dialog still opens with its buttons. The row pointers then
  // stay null, which OnCompare checks for.
  if (!tree_.Create(win::kWsChild | win::kWsVisible | win::kWsClipSiblings | win::kWsClipChildren, rect, this,
                    kTreeOptions, -1))
    return true;
  tree_.SetNotifyWindow(1, this);
  common_ = new controls::COptionTreeItem;
  common_->SetLabelText("Common");
  common_->SetInfoText("Allgemeine Optionen");
  // The category goes in before its rows, because both are added beneath it. The items are created
  // with new and handed to the tree; this dialog does not delete them.
  tree_.InsertItem(common_);
  sample_difference_item_ = new controls::COptionTreeEditItem;
  controls::AddIntegerItem(tree_, common_, sample_difference_item_, "# Sample Difference", " in Samples > 0",
                           static_cast<int>(sample_difference));
  trigger_point_item_ = new controls::COptionTreeCheckItem;
  controls::AddCheckItem(tree_, common_, trigger_point_item_, "Do only Trigger Point check", "Ja/Nein",
                         trigger_point_only);
  // Comes last, when all rows are in the tree.
  tree_.ExpandAll();
  return true;
}

void TAnnotationCompareDlg::OnCompare() {
  // One test covers both rows, since OnInitDialog creates them in the same pass. Without rows the
  // members keep their values and the dialog still ends with the result of "Compare".
  if (sample_difference_item_ != nullptr) {
    // An edit still open holds the newest text; the field is read as it stands.
    if (controls::COptionTreeItem* focused = tree_.GetFocusedItem()) focused->CommitChanges();
    long value = 0;
    // When GetLongValue reports failure, 1 is taken, the smallest difference the options dialog
    // accepts.
    sample_difference = sample_difference_item_->GetLongValue(value) ? value : 1;
    trigger_point_only = trigger_point_item_->GetCheck();
  }
  EndDialog(kCompareResult);
}

// Enter would otherwise end the dialog with the result of "Compare" without reading the values.
void TAnnotationCompareDlg::OnOK() { OnCompare(); }

void TAnnotationCompareDlg::OnSize(int type, int cx, int cy) {
  win::Dialog::OnSize(type, cx, cy);
  // A size message can arrive before OnInitDialog has created the tree, and a minimized window
  // reports a size of zero; neither may move the tree.
  if (cx <= 0 || cy <= 0 || !tree_.IsWindow()) return;
  // The band of the buttons stays free, or the tree would cover them.
  tree_.MoveWindow({0, 0, cx, cy - ButtonBand()});
}

void AddAnnotationCompareResources(platform::ResourcePack& pack) {
  if (!win::IsExePack(pack)) return;
  win::Templates().Add(pack, kAnnotationCompareDialogs);
}
