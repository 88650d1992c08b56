#pragma once

#include <span>
#include <vector>

#include "platform/resources.h"
#include "win/menu.h"

// A command's prompt: its status-bar text, a line end and its tool tip.
struct ContextMenuPrompt {
  const char* english;
  const char* german;
};

// One entry of a context menu kept as a single table, so that the menu and its strings come
// from one place.
struct ContextMenuRow {
  int id;  // 0: separator
  const char* english;
  const char* german;
  // Empty where another window's commands have their prompts.
  ContextMenuPrompt prompt;
};

// The menu with the texts of the serving pack: the n-th entry (separators not counted) takes
// string first_text_id + n, its English text where the pack lacks it.
win::Menu BuildTableMenu(std::span<const ContextMenuRow> rows, int first_text_id);

// The strings of the table for the resource packs, English and German side by side: each entry's
// text as above and, where it has one, its prompt as string id.
std::vector<platform::TextRow> TableMenuTexts(std::span<const ContextMenuRow> rows, int first_text_id);
