/*
 * Edits a tree of menu entries and refreshes their state from command handlers. Entries own their
 * pop-ups, so copying, searching, deleting and full updates recurse down the tree. An update pass
 * merges in only the values a CmdUI carries.
 */
#include "win/menu.h"

#include "win/command_target.h"

namespace win {
namespace {

// The text as shown, without the key letter's mark.
std::string WithoutKeyMark(std::string_view text) {
  // A mark is dropped and the character after it kept unexamined, so "A&&B" gives "A&B"; a lone
  // "&" at the end stays.
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

void ApplyUpdate(MenuItem& item, const CmdUI& ui) {
  if (ui.Enabled()) item.enabled = *ui.Enabled();
  if (ui.Check()) {
    item.check = *ui.Check();
    item.radio = false;
  }
  // Runs after the check test, so radio wins when both are set.
  if (ui.Radio()) {
    item.check = *ui.Radio() ? 1 : 0;
    item.radio = true;
  }
  // An update naming the entry as it already reads keeps the key letter the menu gave it.
  if (ui.Text() && WithoutKeyMark(item.text) != *ui.Text()) item.text = *ui.Text();
}

}  // namespace

Menu::Menu(const Menu& other) { *this = other; }

Menu& Menu::operator=(const Menu& other) {
  if (this == &other) return *this;
  // Pop-ups are uniquely owned and need a deep copy. Building it aside lets a menu be assigned
  // from its own pop-up, which the final move destroys. A field added to MenuItem must be copied
  // here too.
  std::vector<MenuItem> copy;
  copy.reserve(other.items_.size());
  for (const MenuItem& item : other.items_) {
    MenuItem& to = copy.emplace_back();
    to.id = item.id;
    to.text = item.text;
    to.separator = item.separator;
    to.enabled = item.enabled;
    to.check = item.check;
    to.radio = item.radio;
    if (item.popup) to.popup = std::make_unique<Menu>(*item.popup);
  }
  items_ = std::move(copy);
  return *this;
}

void Menu::AppendItem(int id, std::string_view text) {
  MenuItem& item = items_.emplace_back();
  item.id = id;
  item.text = std::string(text);
}

void Menu::AppendSeparator() { items_.emplace_back().separator = true; }

Menu& Menu::AppendPopup(std::string_view text) {
  MenuItem& item = items_.emplace_back();
  item.text = std::string(text);
  item.popup = std::make_unique<Menu>();
  // The pop-up lives on the heap, so this reference survives growth of items_, unlike a MenuItem
  // pointer.
  return *item.popup;
}

Menu* Menu::SubMenu(size_t index) { return index < items_.size() ? items_[index].popup.get() : nullptr; }

// Entries that open a pop-up never match themselves; only their contents are searched.
MenuItem* Menu::FindItem(int id) {
  for (MenuItem& item : items_) {
    if (!item.separator && !item.popup && item.id == id) return &item;
    if (item.popup) {
      if (MenuItem* found = item.popup->FindItem(id)) return found;
    }
  }
  return nullptr;
}

const MenuItem* Menu::FindItem(int id) const { return const_cast<Menu*>(this)->FindItem(id); }

bool Menu::DeleteItem(int id) {
  for (size_t i = 0; i < items_.size(); ++i) {
    MenuItem& item = items_[i];
    if (!item.separator && !item.popup && item.id == id) {
      // Returning at once keeps the loop from running on with shifted indices.
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
    if (item.popup && item.popup->DeleteItem(id)) return true;
  }
  return false;
}

bool Menu::RemoveAt(size_t index) {
  if (index >= items_.size()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

void Menu::UpdateItems(CommandTarget& target) {
  for (MenuItem& item : items_) {
    // Entries with id 0 keep their state, as they name no command to ask about.
    if (item.separator || item.popup || item.id == 0) continue;
    ApplyUpdate(item, UpdateCommand(target, item.id));
  }
}

void Menu::UpdateAll(CommandTarget& target) {
  UpdateItems(target);
  for (MenuItem& item : items_) {
    if (item.popup) item.popup->UpdateAll(target);
  }
}

}  // namespace win
