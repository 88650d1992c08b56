#pragma once

#include <span>
#include <string>

#include "platform/resources.h"

namespace platform {

// The text of an id from the current resources, else the English of its row in `table` (before
// the packs are loaded, or a pack without it); "" when neither has it.
std::string TextOrEnglish(int id, std::span<const TextRow> table);

}  // namespace platform
