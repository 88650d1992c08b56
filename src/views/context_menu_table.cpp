/*
 * Turns one constant table of menu rows into a live menu and into the strings for the resource
 * packs; both walks number the texts alike, so the string ids meet.
 */
#include "views/context_menu_table.h"

#include <string>

win::Menu BuildTableMenu(std::span<const ContextMenuRow> rows, int first_text_id) {
  win::Menu menu;
  int text_id = first_text_id;
  for (const ContextMenuRow& row : rows) {
    if (row.id == 0) {
      menu.AppendSeparator();
      continue;
    }
    // A pack without the menu's strings still gives a usable menu.
    const std::string text = platform::LoadString(text_id++);
    menu.AppendItem(row.id, text.empty() ? std::string(row.english) : text);
  }
  return menu;
}

std::vector<platform::TextRow> TableMenuTexts(std::span<const ContextMenuRow> rows, int first_text_id) {
  std::vector<platform::TextRow> texts;
  int text_id = first_text_id;
  for (const ContextMenuRow& row : rows) {
    // Separators take no id: rows 5, 0, 7 with first id 100 use 100 and 101.
    if (row.id == 0) continue;
    texts.push_back({text_id++, row.english, row.german});
    if (row.prompt.english != nullptr) texts.push_back({row.id, row.prompt.english, row.prompt.german});
  }
  return texts;
}
