#include "views/column_extremes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The columns a trace shows of the samples, groups of the given lengths in turn: by Add, sample by
// sample, or by AddRun, a group at a time.
std::vector<int> Columns(const std::vector<int16_t>& samples, const std::vector<int>& groups, bool runs) {
  TColumnExtremes extremes;
  extremes.Start(samples.empty() ? 0 : samples[0]);
  std::vector<int> shown;
  size_t at = 0;
  for (const int length : groups) {
    if (runs) {
      extremes.AddRun(samples.data() + at, length);
    } else {
      for (int k = 0; k < length; ++k) extremes.Add(samples[at + static_cast<size_t>(k)]);
    }
    at += static_cast<size_t>(length);
    shown.push_back(extremes.Take());
  }
  return shown;
}

// A group taken whole shows what its samples taken one by one show: the extreme reached first,
// and the one reached last starts the next group, also when both extremes move within a group.
TEST(ColumnExtremesTest, AGroupTakenWholeShowsWhatItsSamplesShowOneByOne) {
  struct Case {
    const char* name;
    std::vector<int16_t> samples;
    std::vector<int> groups;
  };
  std::vector<Case> cases = {
      {"spike up then down", {0, 5, 40, 5, -30, 0, 2, 1}, {3, 3, 2}},
      {"down then up in one group", {0, -8, -9, 12, 11, 3}, {6}},
      {"up then down in one group", {0, 9, 12, -4, -5, 3}, {6}},
      {"extremes repeated", {0, 7, -7, 7, -7, 7, -7}, {7}},
      {"flat", {3, 3, 3, 3, 3, 3}, {2, 2, 2}},
      {"at the kept extremes", {0, 10, -10, 10, 0, -10, 10, -10}, {2, 3, 3}},
      {"empty groups", {0, 4, -4}, {0, 3, 0}},
  };
  std::mt19937 random(470);
  for (int n = 0; n < 200; ++n) {
    Case c{"random", {}, {}};
    std::uniform_int_distribution<int> length(0, 9), value(-20, 20);
    for (int g = 0; g < 12; ++g) c.groups.push_back(length(random));
    for (const int l : c.groups)
      for (int k = 0; k < l; ++k) c.samples.push_back(static_cast<int16_t>(value(random)));
    cases.push_back(std::move(c));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].name) + " " + std::to_string(i));
    EXPECT_EQ(Columns(cases[i].samples, cases[i].groups, true),
              Columns(cases[i].samples, cases[i].groups, false));
  }
}

}  // namespace
