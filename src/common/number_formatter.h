#pragma once

#include <cstdint>
#include <string>

// Integers, counts with their unit and fixed-point numbers as screens and printed pages show them.
class TNumberFormatter {
 public:
  // Resource string of the unit that follows every count.
  static constexpr int kCountUnitString = 16001;

  std::string FormatInt(int32_t n) const;
  // "--" for -1 (no count), else the number; then the unit text of the language pack.
  std::string FormatCount(int32_t n) const;
  // Rounded half away from zero on the decimal digits, as the old runtime's fixed-point conversion
  // did: 0.96 with 1 decimal gives "1.0", 0.05 with 2 gives "0.05"; a negative value that rounds to
  // zero loses its sign. Callers pass 1 or 2 decimals.
  // The point is a point whatever the process locale.
  std::string FormatFixed(double x, int decimals) const;

  // Separators of the language a text for people is written in. Files that other programs read
  // keep the plain forms above.
  struct Separators {
    char thousands;
    char decimal;
  };
  static constexpr Separators kEnglish{',', '.'};
  static constexpr Separators kGerman{'.', ','};
  static constexpr Separators ForLanguage(bool german) { return german ? kGerman : kEnglish; }
  // The separators of the language pack the program runs with; English without a pack.
  static Separators ForCurrentLanguage();
  // A number already written with a point ("12.5", "-.5") given the language's decimal mark.
  static std::string WithDecimalMark(std::string number, Separators separators);

  // Every group of three digits separated: 1234567 gives "1.234.567" in German.
  std::string FormatGrouped(long long n, Separators separators) const;
  // FormatFixed with the language's decimal mark; the whole part is not grouped.
  std::string FormatFixed(double x, int decimals, Separators separators) const;
};
