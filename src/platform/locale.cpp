/*
 * Turns times and dates into text in two ways: FixedLocale prints its own patterns, while
 * SystemLocale fills a tm and lets strftime apply the C library's LC_TIME format. The latter
 * depends on the process having called setlocale; otherwise the "C" locale's formats apply.
 * LanguageLocale picks one of two FixedLocale objects by the language pack, independent of
 * LC_TIME.
 */
#include "platform/locale.h"

#include <langinfo.h>

#include <cstdio>
#include <ctime>

#include "platform/language_locale.h"
#include "platform/resources.h"

namespace platform {
namespace {

std::string Printf(const char* format, int a, int b, int c) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

// 0 -> 12 AM, 12 -> 12 PM, 13 -> 1 PM.
int Hour12(int hour) {
  // A remainder keeps its sign in C++, so 12 is added and reduced again: -1 gives 11, and IsPm,
  // wrapping by 24, calls it PM.
  const int h = ((hour % 12) + 12) % 12;
  return h == 0 ? 12 : h;
}

bool IsPm(int hour) { return ((hour % 24) + 24) % 24 >= 12; }

std::string Strftime(const char* format, const tm& value) {
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, format, &value);
  return std::string(buffer, n);
}

}  // namespace

std::string FixedLocale::FormatTime(int hour, int minute, int second) const {
  if (kind_ == Kind::k24Hour) return Printf("%02d:%02d:%02d", hour, minute, second);
  return Printf("%d:%02d:%02d", Hour12(hour), minute, second) + (IsPm(hour) ? " PM" : " AM");
}

std::string FixedLocale::FormatShortDate(int year, int month, int day) const {
  if (kind_ == Kind::k24Hour) return Printf("%02d.%02d.%04d", day, month, year);
  return Printf("%02d/%02d/%04d", month, day, year);
}

std::string SystemLocale::FormatTime(int hour, int minute, int second) const {
  tm value{};
  value.tm_hour = hour;
  value.tm_min = minute;
  value.tm_sec = second;
  return Strftime(nl_langinfo(T_FMT), value);
}

std::string SystemLocale::FormatShortDate(int year, int month, int day) const {
  tm value{};
  value.tm_year = year - 1900;
  value.tm_mon = month - 1;
  value.tm_mday = day;
  // Some locales' formats name the weekday; let the C library work it out.
  tm normalised = value;
  // No date at noon UTC has the time value -1, so that result can only mean failure.
  normalised.tm_hour = 12;
  if (timegm(&normalised) != static_cast<time_t>(-1)) {
    // Only these two are taken over: timegm turns 31 February 2026 into 3 March, but the text
    // keeps the day given.
    value.tm_wday = normalised.tm_wday;
    value.tm_yday = normalised.tm_yday;
  }
  return Strftime(nl_langinfo(D_FMT), value);
}

std::string SystemLocale::AmDesignator() const { return nl_langinfo(AM_STR); }
std::string SystemLocale::PmDesignator() const { return nl_langinfo(PM_STR); }

const Locale& LanguageLocale() {
  static const FixedLocale german(FixedLocale::Kind::k24Hour);
  static const FixedLocale english(FixedLocale::Kind::k12Hour);
  // Asked on each call, so a changed pack counts from the next call; a reference already held
  // keeps its format.
  const ResourcePack* pack = Resources().LanguagePack();
  return pack != nullptr && pack->Language() == TextLanguage::kGerman ? german : english;
}

}  // namespace platform
