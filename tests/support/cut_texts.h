#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

// The DrawText lines of a recorded display list whose text runs wider than the rectangle it was
// drawn in, as "text [x0,x1] in [left,right]" for a readable failure. Only the width is judged:
// a line's glyph box may stand a pixel over the cell's height without cutting anything.
inline std::vector<std::string> TextsWiderThanTheirCells(const std::vector<std::string>& lines) {
  std::vector<std::string> cut;
  for (const std::string& line : lines) {
    if (line.rfind("DrawText ", 0) != 0) continue;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (std::sscanf(line.c_str(), "DrawText %d,%d,%d,%d", &left, &top, &right, &bottom) != 4) continue;
    const size_t open = line.find('"');
    const size_t at = line.rfind("\" at ");
    const size_t box = line.find(" [", at == std::string::npos ? 0 : at);
    if (open == std::string::npos || at == std::string::npos || box == std::string::npos) continue;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(line.c_str() + box, " [%d,%d,%d,%d]", &x0, &y0, &x1, &y1) != 4) continue;
    const std::string text = line.substr(open + 1, at - open - 1);
    // A right-to-left rectangle or an empty one holds no text to judge.
    if (text.empty() || right <= left) continue;
    if (x0 < left || x1 > right)
      cut.push_back(text + " [" + std::to_string(x0) + "," + std::to_string(x1) + "] in [" +
                    std::to_string(left) + "," + std::to_string(right) + "]");
  }
  return cut;
}

}  // namespace testsupport
