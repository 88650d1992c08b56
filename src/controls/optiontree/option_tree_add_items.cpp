/*
 * Builds finished rows for an option tree, one call per row. The public functions differ only in
 * the editor options and in how they write the value; the shared steps sit in three private
 * helpers. Insertion has to come first, because an editor window is made for an item that already
 * belongs to a tree. Each step runs only if the one before it succeeded, so no value is written to
 * an editor that was not made. Nothing is remembered between calls.
 */
#include "controls/optiontree/option_tree_add_items.h"

#include <cstdint>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_date_item.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "win/dialog_template.h"

namespace controls {
namespace {

// hh counts on the 12-hour clock, so tt is needed to tell morning from afternoon: 14:05 on 3 March
// 2025 reads "Mon, Mar 3, 2025" and "02:05 PM".
constexpr std::string_view kDateFormat = "ddd, MMM d, yyyy";
constexpr std::string_view kTimeFormat = "hh:mm tt";

// Inserts the item and sets its texts; false when there is none.
bool Insert(COptionTree& tree, COptionTreeItem* parent, COptionTreeItem* item, std::string_view label,
            std::string_view info) {
  // Tested before the tree is touched, because the calls below use item without a further check.
  if (item == nullptr) return false;
  tree.InsertItem(item, parent);
  item->SetLabelText(label);
  item->SetInfoText(info);
  return true;
}

// The && keeps CreateEditWindow from running on a null item. After a false with a non-null item
// the tree already owns that item, so the caller must not delete it.
bool AddEdit(COptionTree& tree, COptionTreeItem* parent, COptionTreeEditItem* item, std::string_view label,
             std::string_view info, uint32_t options, uint32_t style) {
  return Insert(tree, parent, item, label, info) && item->CreateEditWindow(options, style);
}

bool AddDateOrTime(COptionTree& tree, COptionTreeItem* parent, COptionTreeDateItem* item,
                   std::string_view label, std::string_view info, std::string_view format, uint32_t style,
                   const std::optional<platform::LocalDateTime>& value) {
  // The || leaves at the first failure, so SetTime runs only once the picker window exists.
  if (!Insert(tree, parent, item, label, info) || !item->CreateDateWindow(format, style)) return false;
  item->SetTime(value);
  return true;
}

}  // namespace

bool AddIntegerItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeEditItem* item,
                    std::string_view label, std::string_view info, int value) {
  if (!AddEdit(tree, parent, item, label, info, kEditOptionInteger, 0)) return false;
  item->SetIntValue(value);
  return true;
}

bool AddDecimalItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeEditItem* item,
                    std::string_view label, std::string_view info, double value) {
  if (!AddEdit(tree, parent, item, label, info, kEditOptionDecimal, 0)) return false;
  item->SetDoubleValue(value);
  return true;
}

bool AddMultilineTextItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeEditItem* item,
                          std::string_view label, std::string_view info, std::string_view value) {
  // In a dialog, Enter would otherwise press the default button instead of breaking the line.
  if (!AddEdit(tree, parent, item, label, info, kEditOptionMultiline, win::kEsWantReturn)) return false;
  // The text goes straight to the edit window, while the number rows above hand their value to the
  // item to be formatted.
  item->GetEdit().SetWindowText(value);
  return true;
}

bool AddTextItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeEditItem* item,
                 std::string_view label, std::string_view info, std::string_view value) {
  if (!AddEdit(tree, parent, item, label, info, 0, 0)) return false;
  item->GetEdit().SetWindowText(value);
  return true;
}

bool AddReadOnlyTextItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeEditItem* item,
                         std::string_view label, std::string_view info, std::string_view value) {
  if (!AddEdit(tree, parent, item, label, info, 0, 0)) return false;
  // Read-only blocks typing, not SetWindowText, so the value can still be written afterwards.
  item->SetReadOnly(true);
  item->GetEdit().SetWindowText(value);
  return true;
}

bool AddCheckItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeCheckItem* item,
                  std::string_view label, std::string_view info, int check) {
  // The state goes in with the creation call, so no value step follows. CreateCheckWindow stores
  // any non-zero check as 1.
  if (!Insert(tree, parent, item, label, info) ||
      !item->CreateCheckWindow(check, CheckOptionDrawBox | CheckOptionDrawText))
    return false;
  // A caller who wants other words must call SetStateTexts after this function, since this line
  // replaces texts set earlier.
  item->SetStateTexts("Checked", "UnChecked");
  return true;
}

bool AddDateItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeDateItem* item,
                 std::string_view label, std::string_view info,
                 const std::optional<platform::LocalDateTime>& value) {
  // Format and style are chosen as a pair: the long date style here, the time style in
  // AddTimeItem.
  return AddDateOrTime(tree, parent, item, label, info, kDateFormat, kDtsLongDateFormat, value);
}

bool AddTimeItem(COptionTree& tree, COptionTreeItem* parent, COptionTreeDateItem* item,
                 std::string_view label, std::string_view info,
                 const std::optional<platform::LocalDateTime>& value) {
  return AddDateOrTime(tree, parent, item, label, info, kTimeFormat, kDtsTimeFormat, value);
}

}  // namespace controls
