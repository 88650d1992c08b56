/*
 * Converts between date-times and the text of edit fields, with the same locale in both
 * directions. Loading formats the value; saving splits the text at blanks, sorts the tokens into
 * date, time and AM or PM, and joins them into one OLE day number, whole days plus a fraction of a
 * day. The order of day, month and year is read off a formatted probe date, so parser and
 * formatter agree for each locale. Both exchange functions share one routine and differ in whether
 * an empty field is accepted. The hints come from formatted samples whose digits are replaced by
 * letters.
 */
#include "dialogs/date_time_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

#include "common/time_formatter.h"
#include "dialogs/dialogs_context.h"
#include "document/patient_birth_date.h"
#include "document/record_format.h"
#include "platform/clock.h"
#include "platform/language_locale.h"
#include "platform/locale.h"
#include "win/data_exchange.h"
#include "win/window.h"

namespace dialogs {
namespace {

enum class DateField { kDay, kMonth, kYear };

// The order of day, month and year in the locale's short date, found from a probe date whose
// three numbers cannot be mistaken for one another.
std::array<DateField, 3> DateOrder(const platform::Locale& locale) {
  // "22.11.2033" has the day at 0, the month at 3 and "33" at 8, which sorts to day, month, year.
  // Searching for "33" instead of "2033" also finds a two-digit year.
  const std::string probe = locale.FormatShortDate(2033, 11, 22);
  const size_t year = probe.find("33");
  const size_t month = probe.find("11");
  const size_t day = probe.find("22");
  std::array<std::pair<size_t, DateField>, 3> at = {
      {{day, DateField::kDay}, {month, DateField::kMonth}, {year, DateField::kYear}}};
  std::sort(at.begin(), at.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return {at[0].second, at[1].second, at[2].second};
}

// The whole text must be a number, so "12a" fails. The limit of four characters keeps the value
// far inside the range of int.
std::optional<int> ParseNumber(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table; ParseDate checks this first.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 can be as plain char.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Empty pieces are kept: "1..2" gives "1", "" and "2", which lets ParseDate reject a doubled
// separator. The pieces are views into text, which must outlive them.
std::vector<std::string_view> SplitOn(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the last character so that the final piece is added too.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string ShortDateWithFullYear(const platform::Locale& locale, int year, int month, int day) {
  return TTimeFormatter(locale).FormatDateFullYear(year, month, day);
}

std::optional<platform::LocalDateTime> ParseDate(std::string_view text, const platform::Locale& locale,
                                                 const std::optional<platform::LocalDateTime>& latest) {
  const std::vector<std::string_view> parts = SplitOn(text, "./-");
  if (parts.size() != 3) return std::nullopt;
  const std::array<DateField, 3> order = DateOrder(locale);
  platform::LocalDateTime date;
  bool two_digit_year = false;
  for (size_t i = 0; i < 3; ++i) {
    const std::optional<int> number = ParseNumber(parts[i]);
    if (!number) return std::nullopt;
    switch (order[i]) {
      case DateField::kDay:
        date.day = *number;
        break;
      case DateField::kMonth:
        date.month = *number;
        break;
      case DateField::kYear:
        // One or two digits are a short year and four a full one; three digits are refused. A year
        // such as "0029" counts as full and then fails the lower limit of 100 below.
        if (parts[i].size() <= 2) {
          date.year = *number < 30 ? 2000 + *number : 1900 + *number;
          two_digit_year = true;
        } else if (parts[i].size() == 4) {
          date.year = *number;
        } else {
          return std::nullopt;
        }
        break;
    }
  }
  // Done after the loop because the comparison needs day and month, which may follow the year.
  // With latest 10 May 2024, "24" in 11.05.24 first gives 2024, which is after it, so the year
  // becomes 1924; "45" goes from 2045 to 1945. A four-digit year is taken as typed, even when it
  // is later than latest.
  if (two_digit_year && latest) {
    date.year = latest->year / 100 * 100 + date.year % 100;
    // Packs the date as yyyymmdd, 20240510 for 10 May 2024, so that comparing numbers compares
    // dates.
    const auto key = [](const platform::LocalDateTime& d) { return (d.year * 100 + d.month) * 100 + d.day; };
    if (key(date) > key(*latest)) date.year -= 100;
  }
  // The month is tested before DaysInMonth uses it, and 29 February is judged by the final year,
  // after any change of century.
  if (date.year < 100 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// designator is 0 for none, 1 for AM and 2 for PM. Minutes and seconds need exactly two
// characters, so "7:05" passes and "7:5" does not; missing seconds count as 0.
std::optional<TimeOfDay> ParseTime(std::string_view text, int designator) {
  const std::vector<std::string_view> parts = SplitOn(text, ":");
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  TimeOfDay t;
  const std::optional<int> hour = ParseNumber(parts[0]);
  const std::optional<int> minute = ParseNumber(parts[1]);
  const std::optional<int> second = parts.size() == 3 ? ParseNumber(parts[2]) : std::optional<int>(0);
  if (!hour || !minute || !second || parts[1].size() != 2 || (parts.size() == 3 && parts[2].size() != 2)) {
    return std::nullopt;
  }
  t.hour = *hour;
  t.minute = *minute;
  t.second = *second;
  if (designator != 0) {
    // 12-hour clock: 12 AM is midnight, 12 PM noon.
    if (t.hour < 1 || t.hour > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon's 12 hours are added: 3 PM gives 3 + 12 =
    // 15.
    t.hour = t.hour % 12 + (designator == 2 ? 12 : 0);
  }
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  return t;
}

}  // namespace

const platform::Locale& DialogLocale() {
  // Dates typed on a sheet are printed on the report: both follow the program's language.
  const platform::Locale* locale = Context().date_locale;
  return locale != nullptr ? *locale : platform::LanguageLocale();
}

void SetDialogLocale(const platform::Locale* locale) { Context().date_locale = locale; }

std::string FormatDateText(const platform::OleDateTime& value, const platform::Locale& locale) {
  const std::optional<platform::LocalDateTime> local = document::ToLocalDateTime(value);
  if (!local) return {};
  return ShortDateWithFullYear(locale, local->year, local->month, local->day);
}

std::string FormatTimeText(const platform::OleDateTime& value, const platform::Locale& locale) {
  const std::optional<platform::LocalDateTime> local = document::ToLocalDateTime(value);
  if (!local) return {};
  return locale.FormatTime(local->hour, local->minute, local->second);
}

std::string FormatDateTimeText(const platform::OleDateTime& value, const platform::Locale& locale) {
  const std::optional<platform::LocalDateTime> local = document::ToLocalDateTime(value);
  if (!local) return {};
  const bool day_zero = std::trunc(value.days) == 0;
  const bool midnight = local->hour == 0 && local->minute == 0 && local->second == 0;
  // Day zero is tested before midnight, so the value 0 prints as the time of midnight, not as the
  // date of day zero.
  if (day_zero) return locale.FormatTime(local->hour, local->minute, local->second);
  std::string text = ShortDateWithFullYear(locale, local->year, local->month, local->day);
  if (!midnight) text += " " + locale.FormatTime(local->hour, local->minute, local->second);
  return text;
}

// Date, time and designator may come in any order, at most one of each. A second time or
// designator falls through to the date branch, where it fails either as a date or because a date
// is already there.
std::optional<platform::OleDateTime> ParseDateTimeText(std::string_view text, const platform::Locale& locale,
                                                       const std::optional<platform::LocalDateTime>& latest) {
  std::optional<platform::LocalDateTime> date;
  std::string_view time_text;
  int designator = 0;  // 1 AM, 2 PM
  bool any = false;
  for (std::string_view token : SplitOn(text, " \t")) {
    if (token.empty()) continue;
    any = true;
    const std::string am = locale.AmDesignator();
    const std::string pm = locale.PmDesignator();
    // An empty designator is skipped, so a locale without AM and PM accepts neither word.
    if (designator == 0 && !am.empty() && EqualNoCase(token, am)) {
      designator = 1;
    } else if (designator == 0 && !pm.empty() && EqualNoCase(token, pm)) {
      designator = 2;
    } else if (token.find(':') != std::string_view::npos && time_text.empty()) {
      // Only noted here and parsed after the loop, because the AM or PM that changes its meaning
      // usually comes later.
      time_text = token;
    } else if (!date) {
      date = ParseDate(token, locale, latest);
      if (!date) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // AM or PM needs a time to apply to, so a date followed by PM alone is refused.
  if (!any || (designator != 0 && time_text.empty())) return std::nullopt;
  // A time without a date stays on day 0, which FormatDateTimeText prints as a time alone, so the
  // text survives the round trip.
  platform::OleDateTime result{0, 0.0};
  if (date) result = document::OleDateOnly(*date);
  if (!time_text.empty()) {
    const std::optional<TimeOfDay> time = ParseTime(time_text, designator);
    if (!time) return std::nullopt;
    platform::LocalDateTime t;
    t.hour = time->hour;
    t.minute = time->minute;
    t.second = time->second;
    // 6:00 is 0.25: day 5 becomes 5.25, and day -2 becomes -2.25, since -1.75 would belong to day
    // -1.
    const double fraction = document::OleTimeOnly(t).days;
    // Before the epoch the fraction counts forward from the whole day, as the framework does.
    result.days = result.days >= 0 ? result.days + fraction : result.days - fraction;
  }
  return result;
}

namespace {

// Loads or saves one field. value changes only after a successful parse or for a permitted empty
// field; a bad text leaves it as it was.
void ExchangeDateTimeText(win::DataExchange& dx, int id, platform::OleDateTime& value,
                          const std::optional<platform::LocalDateTime>& latest, bool may_be_empty) {
  if (!dx.Active()) return;
  win::Window* control = dx.PrepareEditCtrl(id);
  if (control == nullptr) return;
  if (!dx.Saving()) {
    control->SetWindowText(FormatDateTimeText(value, DialogLocale()));
    return;
  }
  const std::string text = control->GetWindowText();
  // Blanks are handled before parsing because ParseDateTimeText rejects a text without tokens.
  if (may_be_empty && text.find_first_not_of(" \t") == std::string::npos) {
    value = document::kNullDateTime;
    return;
  }
  const std::optional<platform::OleDateTime> parsed = ParseDateTimeText(text, DialogLocale(), latest);
  if (!parsed) {
    dx.Fail(win::FormatStandardMessage(win::kIdsParseDateTime, ""));
    return;
  }
  value = *parsed;
}

}  // namespace

void DdxDateTimeText(win::DataExchange& dx, int id, platform::OleDateTime& value,
                     const std::optional<platform::LocalDateTime>& latest) {
  ExchangeDateTimeText(dx, id, value, latest, false);
}

void DdxOptionalDateTimeText(win::DataExchange& dx, int id, platform::OleDateTime& value,
                             const std::optional<platform::LocalDateTime>& latest) {
  ExchangeDateTimeText(dx, id, value, latest, true);
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty pattern matches at every position, so the loop below would not end.
  if (from.empty()) return text;
  // The search resumes behind the inserted text, so a replacement that contains from, such as "y"
  // by "yy", is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string DateEntryHint(const platform::Locale& locale, std::string_view year, std::string_view month,
                          std::string_view day) {
  // The sample's pairs 19, 96, 12 and 30 all differ, so each can be found by its digits alone. The
  // year text goes in twice: "yy" yields "yyyy".
  std::string hint = "[ " + ShortDateWithFullYear(locale, 1996, 12, 30) + " ]";
  hint = ReplaceAll(std::move(hint), "19", year);
  hint = ReplaceAll(std::move(hint), "96", year);
  hint = ReplaceAll(std::move(hint), "12", month);
  return ReplaceAll(std::move(hint), "30", day);
}

std::string TimeEntryHint(const platform::Locale& locale, std::string_view hour, std::string_view minute,
                          std::string_view second) {
  std::string hint = "[ " + locale.FormatTime(6, 29, 11) + " ]";
  hint = ReplaceAll(std::move(hint), "11", second);
  hint = ReplaceAll(std::move(hint), "29", minute);
  // "06" must go before "6"; otherwise a leading zero would remain and give "0hh" in place of
  // "hh".
  hint = ReplaceAll(std::move(hint), "06", hour);
  hint = ReplaceAll(std::move(hint), "6", hour);
  hint = ReplaceAll(std::move(hint), "18", hour);
  hint = ReplaceAll(std::move(hint), " AM", "");
  return ReplaceAll(std::move(hint), " PM", "");
}

}  // namespace dialogs
