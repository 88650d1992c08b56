/*
 * Checks the marks that BuildTimeAxisMarks places along a span of time: their pixel columns, which
 * of them stand on a full hour, and which of those carry text. Marks() runs the builder with a
 * fixed clock format and a simple day callback, and Labels() keeps the hour marks' texts for
 * comparison. The spans are written as width in pixels, length in minutes, a field left at 0,
 * start hour, start minute, and a flag set only for the two-day spans.
 */
#include "views/caption_areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/time_formatter.h"
#include "platform/locale.h"

namespace {

// Carries position, flag and text together, so one EXPECT_EQ compares a whole mark.
struct Mark {
  int position;
  int labelled;
  std::string label;
  bool operator==(const Mark&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Mark; a
// failure then prints the fields.
void PrintTo(const Mark& m, std::ostream* out) {
  *out << "{" << m.position << ", " << m.labelled << ", \"" << m.label << "\"}";
}

std::vector<Mark> Marks(const TimeAxisSpan& span, int label_width, const platform::Locale& locale) {
  const TTimeFormatter times(locale);
  std::vector<Mark> marks;
  // The callback turns seconds into a day number counted from 1, so 11:00 on the first day reads
  // "11/1".
  for (const TTimeAxisMark& m : BuildTimeAxisMarks(
           span, label_width, times, [](int seconds) { return "/" + std::to_string(seconds / 86400 + 1); }))
    marks.push_back({m.position, m.labelled, m.label});
  return marks;
}

// The labelled marks only, as (position, label).
std::vector<std::string> Labels(const std::vector<Mark>& marks) {
  // An hour mark without text stays in the list as "", so an index counts hours from the first
  // hour mark.
  std::vector<std::string> labels;
  for (const Mark& m : marks)
    if (m.labelled != 0) labels.push_back(m.label);
  return labels;
}

const platform::FixedLocale k24Hour(platform::FixedLocale::Kind::k24Hour);
const platform::FixedLocale k12Hour(platform::FixedLocale::Kind::k12Hour);

TEST(TimeAxisMarks, StartAt1035TicksAt1040And1050ThenLabels11) {
  // 3 hours on 675 pixels: 0.0625 pixels per second, truncated.
  const TimeAxisSpan span{675, 180, 0, 10, 35, false};
  const std::vector<Mark> marks = Marks(span, 20, k24Hour);
  ASSERT_GE(marks.size(), 4u);
  // 10:40 is 300 seconds after the start: 300 * 0.0625 = 18.75, cut to 18. In the same way 11:00
  // is 1500 seconds, 93.75, cut to 93.
  EXPECT_EQ(marks[0], (Mark{18, 0, ""}));      // 10:40
  EXPECT_EQ(marks[1], (Mark{56, 0, ""}));      // 10:50
  EXPECT_EQ(marks[2], (Mark{93, 1, "11/1"}));  // 11:00
  EXPECT_EQ(marks[3], (Mark{131, 0, ""}));     // 11:10
  EXPECT_EQ(Labels(marks), (std::vector<std::string>{"11/1", "12/1", "13/1"}));
  // Up to the last step before the span's end plus the start's phase (13:30).
  EXPECT_EQ(marks.back().position, 656);
}

TEST(TimeAxisMarks, LabelIntervalDoublesUntilLabelsFit) {
  struct Case {
    const char* name;
    int width;
    int label_width;
    std::vector<std::string> labels;
  };
  // 6 hours from 08:00 (the hour at the span's end is not marked): labels at 08 .. 13 when they
  // fit, every second or fourth hour when not.
  const std::vector<Case> cases = {
      {"wide: every hour", 600, 40, {"8/1", "9/1", "10/1", "11/1", "12/1", "13/1"}},
      {"narrow: every second hour", 200, 40, {"8/1", "", "10/1", "", "12/1", ""}},
      {"narrower: every fourth hour", 100, 40, {"8/1", "", "", "", "12/1", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At 200 pixels an hour takes 33, less than the label's 40, so the interval doubles to 66. At
    // 100 pixels it takes 16, and only four hours (66) are enough.
    EXPECT_EQ(Labels(Marks({c.width, 360, 0, 8, 0, false}, c.label_width, k24Hour)), c.labels);
  }
}

TEST(TimeAxisMarks, ASpanStartingOnTheHourShowsThatHourAtItsLeftEdge) {
  struct Case {
    const char* name;
    TimeAxisSpan span;
    Mark first;
    std::vector<std::string> labels;
  };
  // For 08:05, 900 pixels over 7200 seconds give 0.125 per second, so 08:10 falls at 37.5, cut to
  // 37.
  const Case cases[] = {
      {"two hours from 08:00", {600, 120, 0, 8, 0, false}, {0, 1, "8/1"}, {"8/1", "9/1"}},
      {"from 08:05: the first step at 08:10", {900, 120, 0, 8, 5, false}, {37, 0, ""}, {"9/1", "10/1"}},
      {"two days from 08:00, an even hour", {4000, 2880, 0, 8, 0, true}, {0, 1, "8/1"}, {"8/1", "", "", ""}},
      {"two days from 09:00: an odd hour waits",
       {4000, 2880, 0, 9, 0, true},
       {0, 1, ""},
       {"", "10/1", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Mark> marks = Marks(c.span, 20, k24Hour);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0], c.first);
    std::vector<std::string> labels = Labels(marks);
    // Cuts off the later hours; only the beginning of the list is compared.
    labels.resize(c.labels.size());
    EXPECT_EQ(labels, c.labels);
  }
}

TEST(TimeAxisMarks, SpansLongerThanADayLabelFromTheFirstEvenHour) {
  // 48 hours from 08:20 at 20-minute steps; 09:00 is an hour mark without label, labels every 4
  // hours (8 with AM/PM) from 10:00.
  const TimeAxisSpan span{4000, 2880, 0, 8, 20, true};
  const std::vector<Mark> marks = Marks(span, 10, k24Hour);
  EXPECT_EQ(marks[0].position, 27) << "first step at 08:40";
  std::vector<std::string> labels = Labels(marks);
  labels.resize(6);
  EXPECT_EQ(labels, (std::vector<std::string>{"", "10/1", "", "", "", "14/1"}));
  // The hour marks start at 09:00, so index 1 is 10 AM and index 9 is 18:00, eight hours later.
  std::vector<std::string> am_pm = Labels(Marks(span, 10, k12Hour));
  am_pm.resize(10);
  EXPECT_EQ(am_pm, (std::vector<std::string>{"", "10 AM/1", "", "", "", "", "", "", "", "6 PM/1"}));
}

TEST(TimeAxisMarks, NothingIsPlacedWithoutASpanOrWidth) {
  struct Case {
    const char* name;
    TimeAxisSpan span;
  };
  const Case cases[] = {
      {"empty span", {900, 0, 0, 10, 0, false}},
      {"zero width", {0, 180, 0, 10, 0, false}},
      {"negative width", {-5, 180, 0, 10, 0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Marks(c.span, 20, k24Hour).empty());
  }
  // One pixel still has its marks, all in column 0.
  for (const Mark& m : Marks({1, 180, 0, 10, 0, false}, 20, k24Hour)) EXPECT_EQ(m.position, 0);
}

// Hour 26 shows as 26 - 24 = 2. The day suffix stays 1 even past midnight, so the callback gets
// less than 86400 seconds for these marks.
TEST(TimeAxisMarks, ClockHoursBeyondADayWrapOntoTheDay) {
  // A span starting 25:35 after the recording's start day's midnight is labelled 2, not 26.
  EXPECT_EQ(Labels(Marks({900, 180, 0, 25, 35, false}, 20, k24Hour)),
            (std::vector<std::string>{"2/1", "3/1", "4/1"}));
  // 23 wraps to 0.
  EXPECT_EQ(Labels(Marks({900, 180, 0, 22, 30, false}, 20, k24Hour)),
            (std::vector<std::string>{"23/1", "0/1", "1/1"}));
}

}  // namespace
