#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/display_list.h"
#include "gfx/geometry.h"
#include "gfx/recording_canvas.h"

// Whether every text of a recorded display list fits its place: a text cut by its clip (the
// rectangle DrawText was given, or the clip the program set) or running into another text fails.
// Works on the golden lines, so every golden that holds drawn texts is checked as it is compared.
namespace testsupport {

// A text of a golden allowed to be cut or to touch another, for a reason of its own. golden is
// "folder/name" of the golden and text the drawn text, "*" in either standing for any run of
// characters.
struct FitException {
  const char* golden;
  const char* text;
  const char* reason;
};

// Texts that may be cut or touch, for good.
inline constexpr FitException kFitExceptions[] = {
    {"*", "C*Config", "a placeholder box names its area's class for tests, cut to the area's box"},
    {"views/ecg_strip*", "N", "beat labels move with the ECG and are cut at the strip's edge like it"},
};

// Texts that cannot fit because the layout fixes their cell and font, each with a reason that
// begins "fixed by the layout: ". None at present.
inline constexpr std::array<FitException, 0> kFitKnownFailures{};

// How strictly a text's width is judged. kSliver lets a text stand a sliver over its cell's sides
// (side bearings); kWholeWidth holds every DrawText to the whole of its rectangle's width, even
// one drawn without clipping, for screens whose texts are laid out to stand inside their cells.
// kClearOfLines judges as kSliver and also keeps every DrawText off its cell's lines (the lines
// drawn along the sides of its rectangle) and every text off its neighbours, for printed tables:
// a text must leave a pen's width of paper between its box and such a line's stroke, may not
// run over the line, and may not touch a neighbour.
enum class FitRule { kSliver, kWholeWidth, kClearOfLines };

namespace fitcheck {

// "DrawText r fmt "t" at x,y [b]( clip c)?" or "TextOut x,y "t" [b]"; cell is the rectangle of a
// DrawText.
bool ParseText(std::string_view s, std::string& text, gfx::Rect& bounds, std::optional<gfx::Rect>& clip,
               std::optional<gfx::Rect>& cell);

}  // namespace fitcheck

// The texts of the lines that do not fit, one message each: the text, its cell, what of it shows
// and what it runs into, with the line numbers. golden ("folder/name") chooses the exceptions.
std::vector<std::string> TextFitProblems(std::string_view golden, const std::vector<std::string>& lines,
                                         FitRule rule = FitRule::kSliver);

// Fails the test with every text of the lines that does not fit.
inline void ExpectTextsFit(std::string_view golden, const std::vector<std::string>& lines,
                           FitRule rule = FitRule::kSliver) {
  const std::vector<std::string> problems = TextFitProblems(golden, lines, rule);
  if (problems.empty()) return;
  std::string message = "texts that do not fit in " + std::string(golden) + ":";
  for (const std::string& p : problems) message += "\n  " + p;
  ADD_FAILURE() << message;
}

}  // namespace testsupport
