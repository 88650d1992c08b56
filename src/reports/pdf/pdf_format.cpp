#include "reports/pdf/pdf_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/cp1252.h"

namespace {

void Pad(std::string& out, std::string_view body, int width, bool left, bool zero) {
  const int fill = width - static_cast<int>(body.size());
  if (fill <= 0) {
    out += body;
  } else if (left) {
    out += body;
    out.append(fill, ' ');
  } else if (zero) {
    // Zeros go after the sign.
    size_t sign = (!body.empty() && (body[0] == '-' || body[0] == '+')) ? 1 : 0;
    out += body.substr(0, sign);
    out.append(fill, '0');
    out += body.substr(sign);
  } else {
    out.append(fill, ' ');
    out += body;
  }
}

std::string_view FloatText(char* buf, size_t size, double value, char conv, int precision) {
  if (!std::isfinite(value)) value = 0.0;
  if (conv == 'f') {
    const char* const end = tvk_writeFixed(buf, buf + size, value, precision);
    if (end == nullptr) return "0";
    return {buf, static_cast<size_t>(end - buf)};
  }
  std::chars_format format = std::chars_format::fixed;
  if (conv == 'e') format = std::chars_format::scientific;
  if (conv == 'g') {
    format = std::chars_format::general;
    if (precision == 0) precision = 1;
  }
  const auto result = std::to_chars(buf, buf + size, value, format, precision);
  // A text that does not fit leaves ptr at the end of unwritten bytes: never emit those.
  if (result.ec != std::errc{}) return "0";
  return {buf, static_cast<size_t>(result.ptr - buf)};
}

// The flags, width, precision and length of a conversion ("%-08.3ld").
struct Conversion {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  bool is_long = false;
};

// Reads the flags, width, precision and length after a '%'; returns where the conversion letter is.
const char* ReadConversion(const char* p, Conversion& conversion) {
  for (;; ++p) {
    if (*p == '-')
      conversion.left = true;
    else if (*p == '0')
      conversion.zero = true;
    else
      break;
  }
  while (*p >= '0' && *p <= '9') conversion.width = conversion.width * 10 + (*p++ - '0');
  if (*p == '.') {
    conversion.precision = 0;
    ++p;
    while (*p >= '0' && *p <= '9') conversion.precision = conversion.precision * 10 + (*p++ - '0');
  }
  while (*p == 'l') {
    conversion.is_long = true;
    ++p;
  }
  return p;
}

// "%s": a null string is empty; the precision cuts it.
void AppendFormattedString(std::string& out, const char* s, const Conversion& conversion) {
  std::string_view text = s ? s : "";
  if (conversion.precision >= 0 && text.size() > static_cast<size_t>(conversion.precision))
    text = text.substr(0, conversion.precision);
  Pad(out, text, conversion.width, conversion.left, false);
}

void AppendFormatV(std::string& out, const char* format, va_list args) {
  char buf[400];
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    Conversion conversion;
    p = ReadConversion(p + 1, conversion);
    const auto [left, zero, width, precision, is_long] = conversion;
    switch (*p) {
      case 'd':
      case 'i': {
        const long long v = is_long ? va_arg(args, long) : va_arg(args, int);
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        Pad(out, {buf, static_cast<size_t>(r.ptr - buf)}, width, left, zero);
        break;
      }
      case 'u':
      case 'x': {
        const unsigned long long v = is_long ? va_arg(args, unsigned long) : va_arg(args, unsigned);
        const auto r = std::to_chars(buf, buf + sizeof buf, v, *p == 'x' ? 16 : 10);
        Pad(out, {buf, static_cast<size_t>(r.ptr - buf)}, width, left, zero);
        break;
      }
      case 'c':
        buf[0] = static_cast<char>(va_arg(args, int));
        Pad(out, {buf, 1}, width, left, false);
        break;
      case 's':
        AppendFormattedString(out, va_arg(args, const char*), conversion);
        break;
      case 'f':
      case 'e':
      case 'g':
        Pad(out, FloatText(buf, sizeof buf, va_arg(args, double), *p, precision < 0 ? 6 : precision), width,
            left, zero);
        break;
      case '%':
        out += '%';
        break;
      case '\0':
        return;
      default:
        out += *p;
        break;
    }
  }
}

// PDFDocEncoding bytes 0x18..0x1F and 0x80..0xA0 by code point; Latin-1 0xA1..0xFF map to themselves.
struct DocCode {
  char32_t cp;
  uint8_t code;
};
constexpr DocCode kDocCodes[] = {
    {0x02D8, 0x18}, {0x02C7, 0x19}, {0x02C6, 0x1A}, {0x02D9, 0x1B}, {0x02DD, 0x1C}, {0x02DB, 0x1D},
    {0x02DA, 0x1E}, {0x02DC, 0x1F}, {0x2022, 0x80}, {0x2020, 0x81}, {0x2021, 0x82}, {0x2026, 0x83},
    {0x2014, 0x84}, {0x2013, 0x85}, {0x0192, 0x86}, {0x2044, 0x87}, {0x2039, 0x88}, {0x203A, 0x89},
    {0x2212, 0x8A}, {0x2030, 0x8B}, {0x201E, 0x8C}, {0x201C, 0x8D}, {0x201D, 0x8E}, {0x2018, 0x8F},
    {0x2019, 0x90}, {0x201A, 0x91}, {0x2122, 0x92}, {0xFB01, 0x93}, {0xFB02, 0x94}, {0x0141, 0x95},
    {0x0152, 0x96}, {0x0160, 0x97}, {0x0178, 0x98}, {0x017D, 0x99}, {0x0131, 0x9A}, {0x0142, 0x9B},
    {0x0153, 0x9C}, {0x0161, 0x9D}, {0x017E, 0x9E}, {0x20AC, 0xA0}};

// Decodes one UTF-8 sequence at i; invalid bytes give U+FFFD and advance by one.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<uint8_t>(s[i]);
  int extra = 0;
  char32_t cp = 0;
  if (b < 0x80) {
    ++i;
    return b;
  }
  if ((b & 0xE0) == 0xC0)
    extra = 1, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0)
    extra = 2, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0)
    extra = 3, cp = b & 0x07;
  else {
    ++i;
    return 0xFFFD;
  }
  if (i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<uint8_t>(s[i + k]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// "000" to "999": three digits per division.
constexpr std::array<char, 3000> kDigitTriples = [] {
  std::array<char, 3000> triples{};
  for (int i = 0; i < 1000; ++i) {
    triples[static_cast<size_t>(3 * i)] = static_cast<char>('0' + i / 100);
    triples[static_cast<size_t>(3 * i + 1)] = static_cast<char>('0' + i / 10 % 10);
    triples[static_cast<size_t>(3 * i + 2)] = static_cast<char>('0' + i % 10);
  }
  return triples;
}();

// Writes the last `count` (1 to 3) digits of value below 1000, zero-padded.
[[gnu::always_inline]] inline char* WriteDigits(char* p, uint32_t value, int count) {
  const char* const digits = kDigitTriples.data() + 3 * value;
  // Copies of a fixed length, not a call.
  switch (count) {
    case 3:
      std::memcpy(p, digits, 3);
      break;
    case 2:
      std::memcpy(p, digits + 1, 2);
      break;
    default:
      *p = digits[2];
      break;
  }
  return p + count;
}

int DigitCount(uint64_t value) {
  int count = 1;
  for (uint64_t limit = 10; value >= limit; limit *= 10) ++count;
  return count;
}

// A count of 10^-kDecimals units as "-123.456". nullptr when the text does not fit before end.
template <int kDecimals>
char* WriteUnits(char* p, char* end, uint64_t units, bool negative) {
  constexpr std::array<uint32_t, 5> kPowers = {1, 10, 100, 1000, 10000};
  constexpr uint32_t kPerWhole = kPowers[kDecimals];
  const uint64_t whole = units / kPerWhole;
  const auto fraction = static_cast<uint32_t>(units % kPerWhole);
  // Coordinates on a page have at most three whole digits.
  const int whole_digits = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : DigitCount(whole);
  const int length = (negative ? 1 : 0) + whole_digits + (kDecimals > 0 ? kDecimals + 1 : 0);
  if (end - p < length) return nullptr;
  if (negative) *p++ = '-';
  if (whole < 1000) {
    p = WriteDigits(p, static_cast<uint32_t>(whole), whole_digits);
  } else {
    // Groups of three from the last; the first group keeps only its own digits.
    int left = whole_digits;
    char* const stop = p + whole_digits;
    uint64_t rest = whole;
    for (char* q = stop; left > 0; rest /= 1000) {
      const int count = left < 3 ? left : 3;
      q -= count;
      WriteDigits(q, static_cast<uint32_t>(rest % 1000), count);
      left -= count;
    }
    p = stop;
  }
  if constexpr (kDecimals == 4) {
    *p++ = '.';
    p = WriteDigits(p, fraction / 10, 3);
    *p++ = static_cast<char>('0' + fraction % 10);
  } else if constexpr (kDecimals > 0) {
    *p++ = '.';
    p = WriteDigits(p, fraction, kDecimals);
  }
  return p;
}

}  // namespace

void tvk_appendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(out, format, args);
  va_end(args);
}

std::string tvk_format(const char* format, ...) {
  std::string out;
  va_list args;
  va_start(args, format);
  AppendFormatV(out, format, args);
  va_end(args);
  return out;
}

char* tvk_writeFixed(char* p, char* end, double value, int decimals) {
  static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
  const double magnitude = std::fabs(value);
  if (decimals < 0 || decimals > 4 || !(magnitude < 1e9)) {
    const auto result = std::to_chars(p, end, value, std::chars_format::fixed, decimals);
    return result.ec == std::errc{} ? result.ptr : nullptr;
  }
  const double scale = kScales[decimals];
  // Below 1e13 the rounded product lies within 2^-10 of the exact one: clear of an integer and of
  // a half, it rounds as the exact one does. An integer times the scale is exact.
  constexpr double kMargin = 1.0 / 64;
  const double product = magnitude * scale;
  // Converting a non-negative double below 2^63 truncates to its floor without a call, and the
  // difference of a double and its floor is exact.
  const auto below = static_cast<uint64_t>(static_cast<int64_t>(product));
  const double fraction = product - static_cast<double>(below);
  uint64_t units = below;
  if (fraction > kMargin && fraction < 0.5 - kMargin) {
    // units stays below
  } else if (fraction > 0.5 + kMargin && fraction < 1 - kMargin) {
    ++units;
  } else if (static_cast<double>(static_cast<int64_t>(magnitude)) != magnitude) {
    // The exact product magnitude x scale lies in [whole, whole + 1); fma gives the sign of its
    // distance to an integer or a half exactly, where the rounded product alone could be off by one.
    double whole = static_cast<double>(below);
    if (std::fma(magnitude, scale, -whole) < 0) {
      whole -= 1;
    } else if (std::fma(magnitude, scale, -(whole + 1)) >= 0) {
      whole += 1;
    }
    const double past_half = std::fma(magnitude, scale, -(whole + 0.5));
    units = static_cast<uint64_t>(whole);
    if (past_half > 0 || (past_half == 0 && units % 2 == 1)) ++units;
  }
  switch (decimals) {
    case 0:
      return WriteUnits<0>(p, end, units, std::signbit(value));
    case 1:
      return WriteUnits<1>(p, end, units, std::signbit(value));
    case 2:
      return WriteUnits<2>(p, end, units, std::signbit(value));
    case 3:
      return WriteUnits<3>(p, end, units, std::signbit(value));
    default:
      return WriteUnits<4>(p, end, units, std::signbit(value));
  }
}

void tvk_appendFixed(std::string& out, double value, int decimals) {
  char buf[400];
  out += FloatText(buf, sizeof buf, value, 'f', decimals);
}

std::string tvk_toPdfDoc(std::string_view utf8, size_t max_chars) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size() && out.size() < max_chars) {
    const char32_t cp = NextCodePoint(utf8, i);
    char code = '?';
    if ((cp >= 0x20 && cp < 0x7F) || cp == '\t' || cp == '\n' || cp == '\r' ||
        (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD)) {
      code = static_cast<char>(cp);
    } else {
      for (const DocCode& d : kDocCodes)
        if (d.cp == cp) code = static_cast<char>(d.code);
    }
    out += code;
  }
  return out;
}

std::string tvk_toFontBytes(std::string_view utf8, bool ascii_only) {
  std::string bytes = platform::Utf8ToCp1252(utf8);
  if (ascii_only)
    for (char& c : bytes)
      if (static_cast<uint8_t>(c) >= 0x80) c = '?';
  return bytes;
}
