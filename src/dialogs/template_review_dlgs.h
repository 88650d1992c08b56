#pragma once

#include <optional>
#include <string>

namespace win {
class Window;
}

// The template review's questions on the program's dialogs: the number input (template 269) and
// the delete choice (template 30740). User-interface thread only.

// The number question (at most three digits) starting with `initial`: the text typed after OK,
// nullopt when cancelled.
std::optional<std::string> AskTemplateReviewNumber(const std::string& initial);
// The delete choice: true when the user chose to delete.
bool ChooseTemplateReviewDelete(win::Window* parent);
