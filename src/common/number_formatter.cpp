#include "common/number_formatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/resources.h"

namespace {

constexpr int kSignificantDigits = 17;  // enough to tell every double apart
constexpr int kMaxDecimals = 30;

struct LanguageSeparators {
  platform::TextLanguage language;
  TNumberFormatter::Separators separators;
};
constexpr LanguageSeparators kSeparatorsByLanguage[] = {
    {platform::TextLanguage::kEnglish, TNumberFormatter::kEnglish},
    {platform::TextLanguage::kGerman, TNumberFormatter::kGerman},
};

struct FixedDigits {
  std::string digits;  // no leading zeros; empty when the rounded value is zero
  int point;           // position of the decimal point within digits (may be <= 0)
};

// The digit string and decimal point of |x| rounded to the given decimals. The value is first
// written with 17 significant digits (exact enough for a double), then rounded half up on that
// decimal text, so that 0.25 gives 0.3 as the old runtime did rather than the binary tie rule.
FixedDigits FixedConvert(double x, int decimals) {
  if (x == 0.0) return {std::string(), -decimals};
  // to_chars writes the C locale's "d.ddddddddddddddddde[+-]XX" whatever the process locale.
  char buf[64];
  const std::to_chars_result written = std::to_chars(buf, buf + sizeof buf, std::fabs(x),
                                                     std::chars_format::scientific, kSignificantDigits - 1);
  const char* const end = written.ptr;
  std::string mantissa;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') mantissa += *p;
  }
  int exponent = 0;
  if (p != end) {
    ++p;
    if (p != end && *p == '+') ++p;
    (void)std::from_chars(p, end, exponent);
  }

  int point = exponent + 1;
  const int keep = point + decimals;
  if (keep < 0) return {std::string(), -decimals};

  std::string digits = mantissa.substr(0, static_cast<size_t>(std::min(keep, kSignificantDigits)));
  const bool round_up = keep < kSignificantDigits && mantissa[static_cast<size_t>(keep)] >= '5';
  if (keep > kSignificantDigits) digits.append(static_cast<size_t>(keep - kSignificantDigits), '0');
  if (round_up) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i) digits[static_cast<size_t>(i)] = '0';
    if (i >= 0) {
      ++digits[static_cast<size_t>(i)];
    } else {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  }
  // The mantissa starts with a non-zero digit, so only a value rounded to nothing is empty.
  if (digits.empty()) return {std::string(), -decimals};
  return {digits, point};
}

}  // namespace

std::string TNumberFormatter::FormatInt(int32_t n) const { return std::to_string(n); }

std::string TNumberFormatter::FormatCount(int32_t n) const {
  return (n == -1 ? std::string("--") : std::to_string(n)) + platform::LoadString(kCountUnitString);
}

std::string TNumberFormatter::FormatFixed(double x, int decimals) const {
  if (!std::isfinite(x)) return "--";
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  const FixedDigits f = FixedConvert(x, decimals);
  std::string text;
  if (f.point > 0) {
    text = f.digits.substr(0, static_cast<size_t>(f.point));
    if (decimals > 0) text += "." + f.digits.substr(static_cast<size_t>(f.point));
  } else if (f.point >= -decimals) {
    text = "0." + std::string(static_cast<size_t>(-f.point), '0') + f.digits;
  } else {
    text = "0.0";
  }
  if (decimals == 0 && f.point <= 0) text = "0";
  // A value that rounds to zero has no sign to show: -0.04 with one decimal is "0.0".
  if (x < 0 && !f.digits.empty()) text.insert(text.begin(), '-');
  return text;
}

std::string TNumberFormatter::FormatGrouped(long long n, Separators separators) const {
  const unsigned long long magnitude =
      n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const std::string digits = std::to_string(magnitude);
  std::string text = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += separators.thousands;
    text += digits[i];
  }
  return text;
}

TNumberFormatter::Separators TNumberFormatter::ForCurrentLanguage() {
  const platform::ResourcePack* pack = platform::Resources().LanguagePack();
  if (pack == nullptr) return kEnglish;
  for (const LanguageSeparators& entry : kSeparatorsByLanguage) {
    if (entry.language == pack->Language()) return entry.separators;
  }
  return kEnglish;
}

std::string TNumberFormatter::WithDecimalMark(std::string number, Separators separators) {
  if (const size_t point = number.find('.'); point != std::string::npos) number[point] = separators.decimal;
  return number;
}

std::string TNumberFormatter::FormatFixed(double x, int decimals, Separators separators) const {
  return WithDecimalMark(FormatFixed(x, decimals), separators);
}
