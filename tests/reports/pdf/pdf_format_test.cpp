#include "reports/pdf/pdf_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

std::string ToChars(double value, int decimals) {
  char buf[400];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return {buf, result.ptr};
}

std::string WriteFixed(double value, int decimals) {
  char buf[400];
  const char* const end = tvk_writeFixed(buf, buf + sizeof buf, value, decimals);
  return end == nullptr ? std::string("(none)") : std::string(buf, static_cast<size_t>(end - buf));
}

// The fast path must give std::to_chars' text for every double, above all where the rounded
// product value x 10^decimals lands on the other side of a half or an integer.
TEST(PdfFormatTest, FixedDecimalsAreThoseOfToChars) {
  std::vector<double> values = {
      0.0,      -0.0,      0.0625,     0.1875,      -0.0625,     2.5,
      3.5,      0.5,       1.0005,     0.0005,      -0.0004999,  0.00049999999999999,
      123.4565, 999.9995,  99999.9995, 999999999.0, 1e9,         -1e9,
      1.5e9,    1e300,     -1e-300,    5e-324,      0.1,         0.7,
      2.675,    1.0000005, 813.231,    -17.25625,   4294967.2955};
  // Whole parts of every length, where a carry adds a digit or crosses a group of three.
  for (double whole = 1; whole < 1e9; whole *= 10) {
    for (const double v : {whole - 0.00005, whole - 0.0005, whole + 0.5, whole * 9.99999, whole * 1.234567})
      values.insert(values.end(), {v, -v});
  }
  values.insert(values.end(), {999999999.99996, -999999999.9995, 123456789.0625});
  // Neighbours of decimal halves and of integers, where rounding the product misleads.
  for (const double base : {0.0005, 0.0015, 1.2345, 17.2535, 555.5555, 0.00125, 12345.67895, 1e-4}) {
    double below = base, above = base;
    for (int i = 0; i < 4; ++i) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e10);
      values.insert(values.end(), {below, above, -below, -above});
    }
  }
  std::mt19937_64 random(470);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = std::pow(10.0, -6 + 16 * unit(random));
    values.push_back((i % 2 ? -1 : 1) * magnitude * unit(random));
    // Exact multiples of 1/16 to 1/1024: many are exact decimal ties.
    values.push_back(static_cast<double>(random() % 2000000) / static_cast<double>(16 << (i % 7)));
  }
  for (const double v : values) {
    for (int decimals = 0; decimals <= 6; ++decimals)
      ASSERT_EQ(WriteFixed(v, decimals), ToChars(v, decimals)) << v << " with " << decimals << " decimals";
  }
}

TEST(PdfFormatTest, FixedTextThatDoesNotFitIsNotWritten) {
  char buf[8];
  EXPECT_EQ(tvk_writeFixed(buf, buf + sizeof buf, 1234.5678, 4), nullptr);
  EXPECT_EQ(tvk_writeFixed(buf, buf + sizeof buf, 1e20, 1), nullptr);
  const char* const end = tvk_writeFixed(buf, buf + sizeof buf, -123.456, 3);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(end - buf)), "-123.456");
  EXPECT_EQ(tvk_format("%.3f %.4f %.0f", 0.0625, -2.00005, 2.5), "0.062 -2.0000 2");
}

}  // namespace
