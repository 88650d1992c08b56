/*
 * Turns a time in milliseconds of the day, or a calendar date, into display text. A time is first
 * split into hour, minute and second, then written in a fixed 24-hour form or in the manner of the
 * locale, whose 12-hour clock is recognised by a letter in its own time text. Dates go through the
 * locale's short form, and the four-digit variant finds the place of the year by formatting a
 * known probe date.
 */
#include "common/time_formatter.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kMsPerSecond = 1000;
constexpr int kMsPerMinute = 60 * kMsPerSecond;
constexpr int kMsPerHour = 60 * kMsPerMinute;
constexpr int kMsPerDay = 24 * kMsPerHour;

struct TimeOfDay {
  int hour;
  int minute;
  int second;
};

// Callers pass a time of day; anything outside is wrapped onto the day rather than producing an
// hour 24 or a negative one.
TimeOfDay SplitTime(int time_ms) {
  // The remainder keeps the sign of the dividend, so -1 stays -1 here and the next line turns it
  // into 86,399,999, the last second of the day.
  int t = time_ms % kMsPerDay;
  if (t < 0) t += kMsPerDay;
  // Integer division drops the rest below a second: 3,661,999 ms gives 1, 1 and 1.
  return {t / kMsPerHour, (t % kMsPerHour) / kMsPerMinute, (t % kMsPerMinute) / kMsPerSecond};
}

bool ContainsAsciiLetter(const std::string& text) {
  for (const char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  }
  return false;
}

int TwelveHour(int hour) {
  // Hours 0 and 12 both leave 0 and are written as 12; 13 gives 1.
  const int h = hour % 12;
  return h == 0 ? 12 : h;
}

std::string TwoDigits(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", value);
  return buf;
}

}  // namespace

std::string TTimeFormatter::FormatHMS(int time_ms) const {
  const TimeOfDay t = SplitTime(time_ms);
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

bool TTimeFormatter::UsesAmPm() const { return ContainsAsciiLetter(locale_.FormatTime(9, 10, 1)); }

std::string TTimeFormatter::FormatHourLabel(int time_ms, int mode) const {
  const TimeOfDay t = SplitTime(time_ms);
  std::string locale_text = locale_.FormatTime(t.hour, t.minute, t.second);
  const bool twelve_hour = ContainsAsciiLetter(locale_text);
  // Hours 0 to 11 take the AM text, 12 to 23 the PM text. It is used only when the locale's text
  // for this time contained a letter.
  const std::string designator = t.hour < 12 ? locale_.AmDesignator() : locale_.PmDesignator();
  switch (mode) {
    case 1:
      return twelve_hour ? std::to_string(TwelveHour(t.hour)) + " " + designator : std::to_string(t.hour);
    case 2:
      return twelve_hour ? TwoDigits(TwelveHour(t.hour)) + ":" + TwoDigits(t.minute) + " " + designator
                         : TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
    case 3:
      return std::to_string(twelve_hour ? TwelveHour(t.hour) : t.hour);
    case 4:
      return twelve_hour ? designator : std::string();
    default:
      return locale_text;
  }
}

std::string TTimeFormatter::FormatDate(const platform::LocalDateTime& date, int days) const {
  using namespace std::chrono;
  // Counting in days lets the calendar carry month and year ends: 30 December plus 3 days becomes
  // 2 January.
  sys_days day = sys_days(year_month_day(year(date.year), month(static_cast<unsigned>(date.month)),
                                         std::chrono::day(static_cast<unsigned>(date.day))));
  if (days > 0) day += std::chrono::days(days);
  const year_month_day ymd(day);
  return locale_.FormatShortDate(static_cast<int>(ymd.year()),
                                 static_cast<int>(static_cast<unsigned>(ymd.month())),
                                 static_cast<int>(static_cast<unsigned>(ymd.day())));
}

std::string TTimeFormatter::FormatDateFullYear(int year, int month, int day) const {
  std::string text = locale_.FormatShortDate(year, month, day);
  // The year is the digit run that stands where "33" stands in the probe date 22 November 2033.
  const std::string probe = locale_.FormatShortDate(2033, 11, 22);
  const size_t probe_year = probe.find("33");
  // Years below 1000 would not give four digits, and a probe without "33" or with the full "2033"
  // leaves nothing to widen.
  if (year < 1000 || probe_year == std::string::npos || probe.find("2033") != std::string::npos) return text;
  const auto is_digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  int run = 0;
  // Counts the digit runs ahead of the year, since a character position would shift with one-digit
  // days or months: "22/11/33" gives 2, "33-11-22" gives 0.
  for (size_t i = 0; i < probe_year; ++i)
    if (is_digit(probe[i]) && (i == 0 || !is_digit(probe[i - 1]))) ++run;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!is_digit(text[i]) || (i > 0 && is_digit(text[i - 1]))) continue;
    size_t end = i;
    while (end < text.size() && is_digit(text[end])) ++end;
    // Counts down to the run of the year. With 2 runs ahead, "5/3/24" passes "5" and "3" and
    // becomes "5/3/2024"; a run that is not two digits long stays as it is.
    if (run-- == 0) {
      if (end - i == 2) text.replace(i, 2, std::to_string(year));
      break;
    }
  }
  return text;
}
