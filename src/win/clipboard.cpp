/*
 * Reads and replaces the clipboard pointer kept in the shared Context().
 */
#include "win/clipboard.h"

#include "win/win_context.h"

namespace win {

TextClipboard* CurrentClipboard() { return Context().clipboard; }

void SetClipboard(TextClipboard* clipboard) { Context().clipboard = clipboard; }

}  // namespace win
