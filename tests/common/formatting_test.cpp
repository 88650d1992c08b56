/*
 * Compares the texts of TTimeFormatter and TNumberFormatter with tables of expected strings. The
 * time tests pass in small locales defined here or the platform's fixed ones, so the machine's
 * settings do not matter. Some number tests switch the process to a comma decimal mark to show
 * that the texts do not follow it. Language packs and resource strings are shared by the process,
 * so the tests that change them put them back at their end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/number_formatter.h"
#include "common/time_formatter.h"
#include "platform/resources.h"
#include "support/comma_decimal_locale.h"

namespace {

// A locale whose texts are fixed here, so the tests check the formatter and not a locale.
class FakeLocale : public platform::Locale {
 public:
  explicit FakeLocale(bool twelve_hour) : twelve_hour_(twelve_hour) {}
  std::string FormatTime(int hour, int minute, int second) const override {
    char buf[32];
    if (twelve_hour_) {
      // Hours 0 and 12 both leave 0 after the division and are shown as 12: hour 0 gives 12 AM, 12
      // gives 12 PM and 13 gives 1 PM.
      std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute, second,
                    hour < 12 ? "AM" : "PM");
    } else {
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    }
    return buf;
  }
  std::string FormatShortDate(int year, int month, int day) const override {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, month, year);
    return buf;
  }
  // Both designators are empty for the 24-hour clock; the tests below expect UsesAmPm to be false
  // for this locale and true for the other.
  std::string AmDesignator() const override { return twelve_hour_ ? "AM" : ""; }
  std::string PmDesignator() const override { return twelve_hour_ ? "PM" : ""; }

 private:
  bool twelve_hour_;
};

// Times of day are counted in milliseconds from midnight.
constexpr int kHour = 3'600'000;
constexpr int kMinute = 60'000;

TEST(TTimeFormatter, FormatHMSIgnoresLocaleAndDropsMilliseconds) {
  const FakeLocale twelve(true);
  const TTimeFormatter f(twelve);
  EXPECT_EQ(f.FormatHMS(0), "00:00:00");
  EXPECT_EQ(f.FormatHMS(86'399'999), "23:59:59");
  // The 9'999 ms are cut to 9 seconds, not rounded to 10. In the same way the last millisecond of
  // the day stays 23:59:59 and does not become 24:00:00.
  EXPECT_EQ(f.FormatHMS(13 * kHour + 5 * kMinute + 9'999), "13:05:09");
}

TEST(TTimeFormatter, HourLabelsByModeAndClock) {
  struct Case {
    const char* name;
    int time_ms;
    int mode;
    const char* want24;
    const char* want12;
  };
  // Mode 1 gives the hour without a leading zero, mode 2 pads hour and minute on both clocks, mode
  // 3 drops the designator and mode 4 gives the designator alone. Mode 7 stands for the values
  // without a form of their own, which fall back to FormatTime of the locale.
  constexpr Case kCases[] = {
      {"axis hour afternoon", 13 * kHour, 1, "13", "1 PM"},
      {"axis hour midnight", 0, 1, "0", "12 AM"},
      {"axis hour noon", 12 * kHour, 1, "12", "12 PM"},
      {"hour and minute", 13 * kHour + 5 * kMinute, 2, "13:05", "01:05 PM"},
      {"hour and minute morning", 9 * kHour + 30 * kMinute, 2, "09:30", "09:30 AM"},
      {"bare hour", 23 * kHour, 3, "23", "11"},
      {"designator line", 13 * kHour, 4, "", "PM"},
      {"designator line morning", 1 * kHour, 4, "", "AM"},
      {"other mode gives locale text", 13 * kHour + 5 * kMinute + 9'000, 7, "13:05:09", "1:05:09 PM"},
  };
  const FakeLocale l24(false), l12(true);
  const TTimeFormatter f24(l24), f12(l12);
  EXPECT_FALSE(f24.UsesAmPm());
  EXPECT_TRUE(f12.UsesAmPm());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(f24.FormatHourLabel(c.time_ms, c.mode), c.want24);
    EXPECT_EQ(f12.FormatHourLabel(c.time_ms, c.mode), c.want12);
  }
}

// The platform's own fixed locales, as other subsystems' tests will inject them.
TEST(TTimeFormatter, WorksWithPlatformFixedLocales) {
  const platform::FixedLocale l24(platform::FixedLocale::Kind::k24Hour);
  const platform::FixedLocale l12(platform::FixedLocale::Kind::k12Hour);
  const TTimeFormatter f24(l24), f12(l12);
  EXPECT_FALSE(f24.UsesAmPm());
  EXPECT_TRUE(f12.UsesAmPm());
  EXPECT_EQ(f24.FormatHourLabel(13 * kHour, 1), "13");
  EXPECT_EQ(f12.FormatHourLabel(13 * kHour, 1), "1 PM");
  // The last argument adds days to the date, so December 24 plus 1 is shown as the 25th.
  EXPECT_EQ(f12.FormatDate({2026, 12, 24, 0, 0, 0, 0}, 1), "12/25/2026");
}

// A short date in a given order with a given year width, as the C library's locales write them.
class ShortDateLocale : public platform::Locale {
 public:
  // Keeps the pointer and not a copy of the text, so order must outlive the locale; the string
  // literals in the cases do.
  ShortDateLocale(const char* order, bool two_digit_year) : order_(order), two_digit_(two_digit_year) {}
  std::string FormatTime(int hour, int minute, int second) const override {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    return buf;
  }
  std::string FormatShortDate(int year, int month, int day) const override {
    char y[16];
    // The short form keeps the last two digits: 2003 becomes 03, and 925 becomes 25.
    std::snprintf(y, sizeof y, two_digit_ ? "%02d" : "%d", two_digit_ ? year % 100 : year);
    char m[8], d[8];
    std::snprintf(m, sizeof m, "%02d", month);
    std::snprintf(d, sizeof d, "%02d", day);
    // Made a string so that the comparisons below look at the text and not at the addresses.
    const std::string o = order_;
    if (o == "mdy") return std::string(m) + "/" + d + "/" + y;
    if (o == "dmy") return std::string(d) + "." + m + "." + y;
    return std::string(y) + "-" + m + "-" + d;
  }
  std::string AmDesignator() const override { return ""; }
  std::string PmDesignator() const override { return ""; }

 private:
  const char* order_;
  bool two_digit_;
};

TEST(TTimeFormatter, FullYearDatesKeepTheCentury) {
  struct Case {
    const char* order;
    bool two_digit;
    int year, month, day;
    const char* want;
  };
  // The year has to be found among look-alike fields. For 2003 the locale writes 03-03-15, where
  // the month equals the year, and for 2011 it writes 11-11-11; in both the first field is the one
  // to widen.
  const Case cases[] = {
      {"mdy", true, 1925, 3, 15, "03/15/1925"},  // the C locale's form: "03/15/25" would read as 2025
      {"dmy", true, 1925, 3, 15, "15.03.1925"},
      {"ymd", true, 2003, 3, 15, "2003-03-15"},  // the year first, and the day equal to no year digits
      {"ymd", true, 2011, 11, 11, "2011-11-11"},
      {"dmy", false, 1925, 3, 15, "15.03.1925"},  // four digits already: unchanged
      {"mdy", true, 925, 3, 15, "03/15/25"},      // no four-digit year to show
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const ShortDateLocale locale(c.order, c.two_digit);
    const TTimeFormatter f(locale);
    EXPECT_EQ(f.FormatDateFullYear(c.year, c.month, c.day), c.want);
    // The other short forms stay as the locale writes them.
    EXPECT_EQ(f.FormatDate({c.year, c.month, c.day, 0, 0, 0, 0}, 0),
              locale.FormatShortDate(c.year, c.month, c.day));
  }
}

TEST(TTimeFormatter, FormatDateAddsOnlyPositiveDays) {
  const FakeLocale l24(false);
  const TTimeFormatter f(l24);
  // A leap year and the last second of the day: one day on is February 29, two days on is March 1,
  // and the late hour must not push the date further. A negative count leaves the date as it is.
  const platform::LocalDateTime date{2024, 2, 28, 23, 59, 59, 0};
  EXPECT_EQ(f.FormatDate(date, 0), "28.02.2024");
  EXPECT_EQ(f.FormatDate(date, -3), "28.02.2024");
  EXPECT_EQ(f.FormatDate(date, 1), "29.02.2024");
  EXPECT_EQ(f.FormatDate(date, 2), "01.03.2024");
  EXPECT_EQ(f.FormatDate({2026, 12, 31, 0, 0, 0, 0}, 1), "01.01.2027");
}

struct FixedCase {
  double x;
  int decimals;
  const char* want;
};
constexpr FixedCase kFixedCases[] = {
    {12.34, 1, "12.3"}, {0.05, 2, "0.05"},   {-0.5, 1, "-0.5"},  {0.96, 1, "1.0"},
    {9.96, 1, "10.0"},  {99.96, 1, "100.0"}, {0.5, 1, "0.5"},    {0.04, 1, "0.0"},
    {0.0, 1, "0.0"},    {0.0, 2, "0.00"},    {0.004, 2, "0.00"}, {1e-12, 2, "0.00"},
    {0.25, 1, "0.3"},   {0.125, 2, "0.13"},  {-1.25, 1, "-1.3"}, {0.15, 1, "0.1"},
    {0.05, 1, "0.1"},   {0.005, 2, "0.01"},  {3.0, 2, "3.00"},   {1234567.891, 2, "1234567.89"},
    {-0.04, 1, "0.0"},  {-0.004, 2, "0.00"}, {-0.4, 0, "0"},     {-1e-12, 1, "0.0"},
    {-0.05, 1, "-0.1"}, {-0.6, 0, "-1"},
};

TEST(TNumberFormatter, FormatFixedRoundsLikeFixedPointConversion) {
  const TNumberFormatter f;
  for (const FixedCase& c : kFixedCases) {
    SCOPED_TRACE(testing::Message() << c.x << " with " << c.decimals);
    EXPECT_EQ(f.FormatFixed(c.x, c.decimals), c.want);
  }
}

// The Qt host runs with the user's C locale; the texts keep their point and their digits.
TEST(TNumberFormatter, FormatFixedIgnoresACommaDecimalLocale) {
  const testsupport::ScopedCommaDecimalLocale comma;
  // Without a comma locale in force the same cases would pass and prove nothing, so the test stops
  // here.
  ASSERT_TRUE(comma.Active());
  const TNumberFormatter f;
  for (const FixedCase& c : kFixedCases) {
    SCOPED_TRACE(testing::Message() << c.x << " with " << c.decimals);
    EXPECT_EQ(f.FormatFixed(c.x, c.decimals), c.want);
  }
  // A locale may also group digits; whole numbers must come out without separators.
  EXPECT_EQ(f.FormatInt(1234567), "1234567");
}

// Screens and printed pages take the mark of the pack the program runs with, never the process's.
TEST(TNumberFormatter, CurrentLanguageMarksFollowTheChosenPack) {
  const testsupport::ScopedCommaDecimalLocale comma;
  ASSERT_TRUE(comma.Active());
  platform::ResourcePack english("ZK470Eng");
  platform::ResourcePack german("ZK470Ger");
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    const char* half;
    const char* negative;
    const char* speed;
  };
  // No pack gives the same mark as English. WithDecimalMark exchanges the point and adds no digit,
  // so "-.5" gets no leading zero, and a text without a point, such as "25 mm/s", comes back
  // unchanged.
  const Case kCases[] = {{"no pack", nullptr, "12.5", "-.5", "25 mm/s"},
                         {"English", &english, "12.5", "-.5", "25 mm/s"},
                         {"German", &german, "12,5", "-,5", "25 mm/s"}};
  // Remembered so that the last line can restore it: the two packs are locals of this test, and
  // the shared setting must not point to one after they are gone.
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    const TNumberFormatter::Separators separators = TNumberFormatter::ForCurrentLanguage();
    EXPECT_EQ(TNumberFormatter().FormatFixed(12.5, 1, separators), c.half);
    EXPECT_EQ(TNumberFormatter::WithDecimalMark("-.5", separators), c.negative);
    EXPECT_EQ(TNumberFormatter::WithDecimalMark("25 mm/s", separators), c.speed);
  }
  platform::Resources().SetLanguagePack(before);
}

TEST(TNumberFormatter, FormatIntAndCountWithUnit) {
  // Starts from empty resources, so the unit comes from the string added below and not from an
  // earlier test.
  platform::Resources().Reset();
  // The unit text carries its own leading space, since the count is put directly before it.
  const platform::StringEntry unit[] = {{TNumberFormatter::kCountUnitString, " beats"}};
  platform::Resources().ExePack().AddStrings(unit);
  const TNumberFormatter f;
  // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot be
  // written as one negated literal.
  EXPECT_EQ(f.FormatInt(-2147483647 - 1), "-2147483648");
  // The value -1 marks a count that is not known and gives dashes; other negative numbers such as
  // -2 are printed as they are.
  EXPECT_EQ(f.FormatCount(-1), "-- beats");
  EXPECT_EQ(f.FormatCount(0), "0 beats");
  EXPECT_EQ(f.FormatCount(-2), "-2 beats");
  platform::Resources().Reset();
}

}  // namespace
