/*
 * Converts between the text of number fields and numeric values. Integers are read all or nothing,
 * while decimals take the leading number and ignore what follows it. ReadDecimalText only cleans
 * the text and leaves the parsing to ReadLeadingDouble. The readers report failure as an empty
 * optional, FormatFixed as an empty string.
 */
#include "controls/optiontree/option_tree_edit_number.h"

#include <charconv>
#include <cmath>

namespace controls {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

// Letters and the punctuation the decimal rule drops; minus, plus, digits, point and blanks stay.
constexpr std::string_view kDecimalRemovals =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`~[]{}_=\\|'/?>,<";

}  // namespace

std::optional<int64_t> ReadIntegerText(std::string_view text, int64_t min, int64_t max, bool allow_minus) {
  text = TrimBlanks(text);
  bool negative = false;
  if (allow_minus && !text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Catches empty text, blanks alone and a lone minus, which would otherwise read as 0.
  if (text.empty()) return std::nullopt;
  uint64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because unsigned overflow would wrap silently. With
    // 1844674407370955161 read so far, a next digit 5 gives exactly UINT64_MAX and passes, while 6
    // is refused.
    if (magnitude > (UINT64_MAX - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  // Compared as magnitudes so that INT64_MIN itself stays readable.
  if (negative) {
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return std::nullopt;
    const int64_t value =
        magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    if (value < min || value > max) return std::nullopt;
    return value;
  }
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  const auto value = static_cast<int64_t>(magnitude);
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<double> ReadLeadingDouble(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  // The sign is taken off by hand because from_chars accepts no leading plus.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars reads no "inf" or "nan" here: the text must start with a digit or a point.
  if (text.empty() || !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
    return std::nullopt;
  double value = 0;
  // The fixed format reads no exponent and end is not looked at, so "12.5 mm" gives 12.5 and "1e5"
  // gives 1.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> ReadDecimalText(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    // The comma must become a point before the lookup, as the removal list contains the comma too:
    // "12,50 kg" turns into "12.50 " and reads as 12.5.
    if (c == ',') c = '.';
    if (kDecimalRemovals.find(c) == std::string_view::npos) cleaned.push_back(c);
  }
  return ReadLeadingDouble(cleaned);
}

std::string FormatFixed(double value, int decimals) {
  // Room for the 309 integer digits of the largest double, a sign, a point and 89 decimals; a
  // longer result makes to_chars fail.
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (error != std::errc()) return {};
  return std::string(buffer, end);
}

}  // namespace controls
