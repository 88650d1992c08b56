#include "analysis/engine/beat_correlate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Shape = std::array<int16_t, 150>;

// A QRS-like derivative shape around slot 60.
Shape Qrs(double scale = 1.0, int offset = 0, int centre = 60) {
  Shape s{};
  for (int i = 0; i < 150; ++i) {
    const double z = (i - centre) / 3.0;
    s[i] = static_cast<int16_t>(std::lround(offset + scale * 400.0 * z * std::exp(-0.5 * z * z)));
  }
  return s;
}

Shape Affine(const Shape& a, int scale, int offset) {
  Shape s{};
  for (int i = 0; i < 150; ++i) s[i] = static_cast<int16_t>(scale * a[i] + offset);
  return s;
}

Shape Negated(const Shape& a) {
  Shape s{};
  for (int i = 0; i < 150; ++i) s[i] = static_cast<int16_t>(-a[i]);
  return s;
}

}  // namespace

TEST(BeatEngineCorrelate, KnownShapes) {
  const Shape qrs = Qrs();
  const Shape flat{};
  Shape full{};  // full-scale values: sums of 25 squares overflow 32 bits
  for (int i = 0; i < 150; ++i) full[i] = i % 3 ? int16_t{32767} : int16_t{-32767};
  struct Case {
    const char* name;
    Shape a;
    Shape b;
    int32_t want;
  };
  const Case kCases[] = {
      {"identical", qrs, qrs, 10000},
      {"negated", qrs, Negated(qrs), -10000},
      {"scaled and offset", qrs, Affine(qrs, 2, 100), 10000},
      {"flat first", flat, qrs, 0},
      {"flat second", qrs, flat, 0},
      {"full scale, identical", full, full, 10000},
      {"full scale, negated", full, Negated(full), -10000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BeatEngineCorrelate(c.a, c.b, 48, 73, 0, 0), c.want);
  }
}

TEST(BeatEngineCorrelate, SignComesFromTheTruncatedCovarianceAndZeroCountsAsPositive) {
  // Over these four slots n*Sxy - Sx*Sy = -3 (r^2 = 0.0175), but Sxy - trunc(Sx*Sy/n) = 1 - 1 = 0.
  Shape a{};
  Shape b{};
  const int16_t xa[4] = {0, 0, 3, 0};
  const int16_t xb[4] = {0, 1, 1, 3};
  for (int i = 0; i < 4; ++i) {
    a[10 + i] = xa[i];
    b[10 + i] = xb[i];
  }
  EXPECT_EQ(BeatEngineCorrelate(a, b, 10, 14, 0, 0), 175);
}

TEST(BeatEngineCorrelate, ShiftsFindTheAlignmentAndArePulledBackInsideTheShape) {
  const Shape a = Qrs(1.0, 0, 60);
  const Shape b = Qrs(1.0, 0, 63);
  EXPECT_EQ(BeatEngineCorrelate(a, b, 48, 73, 3, 0), 10000);
  EXPECT_LT(BeatEngineCorrelate(a, b, 48, 73, 0, 0), 10000);
  // A shift reaching before slot 0 becomes 1 - from; one reaching past slot 149 becomes 149 - to.
  EXPECT_EQ(BeatEngineCorrelate(a, b, 10, 35, -20, 0), BeatEngineCorrelate(a, b, 10, 35, -9, 0));
  EXPECT_EQ(BeatEngineCorrelate(a, b, 120, 145, 10, 0), BeatEngineCorrelate(a, b, 120, 145, 4, 0));
  EXPECT_EQ(BeatEngineCorrelate(a, b, 120, 145, 0, 10), BeatEngineCorrelate(a, b, 120, 145, 0, 4));
}

namespace {

int32_t PlainCoefficient(int64_t n, int64_t sx, int64_t sy, int64_t sxx, int64_t syy, int64_t sxy);

// The sums of a correlation over paired samples, added one pair at a time.
struct PlainSums {
  int64_t n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  void Add(int64_t x, int64_t y) {
    ++n;
    sx += x;
    sy += y;
    sxx += x * x;
    syy += y * y;
    sxy += x * y;
  }
  [[nodiscard]] int32_t Coefficient() const { return PlainCoefficient(n, sx, sy, sxx, syy, sxy); }
};

// A shift kept so that the window from..to stays inside the shape, as the engine keeps it.
int ClampedShift(int shift, int from, int to) {
  if (shift <= -from) shift = 1 - from;
  if (to + shift >= 150) shift = 149 - to;
  return shift;
}

// The correlation written out plainly, slot by slot, for the fast sums to be checked against.
int32_t PlainCorrelate(const Shape& a, const Shape& b, int from, int to, int shift_b, int shift_a) {
  if (to <= from) return 0;
  shift_a = ClampedShift(shift_a, from, to);
  shift_b = ClampedShift(shift_b, from, to);
  PlainSums sums;
  for (int i = from; i < to; ++i) {
    const int ia = i + shift_a;
    const int ib = i + shift_b;
    if (ia < 0 || ia >= 150 || ib < 0 || ib >= 150) continue;
    sums.Add(a[ia], b[ib]);
  }
  return sums.Coefficient();
}

int32_t PlainCoefficient(int64_t n, int64_t sx, int64_t sy, int64_t sxx, int64_t syy, int64_t sxy) {
  if (n == 0) return 0;
  const int64_t vx = n * sxx - sx * sx;
  const int64_t vy = n * syy - sy * sy;
  if (vx <= 0 || vy <= 0) return 0;
  const double cov = static_cast<double>(n * sxy - sx * sy);
  const double r2 = (cov / static_cast<double>(vx)) * (cov / static_cast<double>(vy));
  const int32_t value = static_cast<int32_t>(std::trunc(std::min(r2, 1.0) * 10000.0));
  return sxy - sx * sy / n < 0 ? -value : value;
}

// Random shapes of several kinds: full-scale noise, small values (many ties and flat windows), a
// QRS with noise, and full-scale extremes only.
Shape RandomShape(std::mt19937& rng) {
  Shape s{};
  const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
  std::uniform_int_distribution<int> full(-32768, 32767), small(-3, 3), noise(-40, 40), pick(0, 1);
  const Shape qrs = Qrs(std::uniform_real_distribution<double>(-3.0, 3.0)(rng), 0,
                        std::uniform_int_distribution<int>(5, 145)(rng));
  for (int i = 0; i < 150; ++i) {
    switch (kind) {
      case 0:
        s[i] = static_cast<int16_t>(full(rng));
        break;
      case 1:
        s[i] = static_cast<int16_t>(small(rng));
        break;
      case 2:
        s[i] = static_cast<int16_t>(std::clamp(qrs[i] + noise(rng), -32768, 32767));
        break;
      default:
        s[i] = pick(rng) ? int16_t{32767} : int16_t{-32768};
        break;
    }
  }
  return s;
}

}  // namespace

TEST(BeatEngineCorrelate, FastSumsEqualThePlainSumsForEveryShiftAndRange) {
  std::mt19937 rng(470);
  std::uniform_int_distribution<int> start(-30, 175), width(-2, 40), wide(140, 200), shift(-60, 60),
      count(1, 40);
  for (int trial = 0; trial < 20000; ++trial) {
    const Shape a = RandomShape(rng);
    const Shape b = trial % 7 == 0 ? a : RandomShape(rng);
    // Windows mostly of the engine's 25 slots, many of them against either end of the shape; a
    // few wider than the shape, where the two pull-backs of a shift conflict.
    const int from = trial % 3 == 0 ? std::uniform_int_distribution<int>(-15, 15)(rng) + (trial % 2 ? 0 : 125)
                                    : start(rng);
    const int to = from + (trial % 8 == 1 ? wide(rng) : trial % 4 == 0 ? width(rng) : 25);
    const int shift_a = shift(rng);
    const int first = shift(rng);
    std::vector<int32_t> fast(static_cast<size_t>(count(rng)));
    BeatEngineCorrelateShifts(a, b, from, to, first, shift_a, fast);
    for (size_t k = 0; k < fast.size(); ++k) {
      const int shift_b = first + static_cast<int>(k);
      const int32_t want = PlainCorrelate(a, b, from, to, shift_b, shift_a);
      ASSERT_EQ(fast[k], want) << "trial " << trial << " from " << from << " to " << to << " shift_b "
                               << shift_b << " shift_a " << shift_a;
      ASSERT_EQ(BeatEngineCorrelate(a, b, from, to, shift_b, shift_a), want)
          << "trial " << trial << " from " << from << " to " << to << " shift_b " << shift_b << " shift_a "
          << shift_a;
    }
  }
}

// Full-scale A against an alternating B whose products over the 25-slot window add up to just under
// 2^31, just over it and far over it: the sums may take 32 bits only below, and must not wrap above.
TEST(BeatEngineCorrelate, ShiftsSumProductsNearTheThirtyTwoBitLimitExactly) {
  struct Case {
    const char* name;
    int16_t b_peak;
  };
  // 32768 x 2621 x 25 slots is just under 2^31.
  constexpr Case kCases[] = {{"just under 2^31", 2621}, {"just over 2^31", 2622}, {"full scale", 32767}};
  Shape a{};
  for (int i = 0; i < 150; ++i) a[i] = i % 2 ? int16_t{32767} : int16_t{-32768};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Shape b{};
    for (int i = 0; i < 150; ++i) b[i] = static_cast<int16_t>(i % 2 ? c.b_peak : -c.b_peak);
    std::array<int32_t, 3> got{};
    BeatEngineCorrelateShifts(a, b, 48, 73, -1, 0, got);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(got[k], PlainCorrelate(a, b, 48, 73, k - 1, 0)) << "shift " << k - 1;
  }
}

// A sharp complex (its derivative) centred between slots, as a real beat falls on the sample grid.
Shape SharpQrsAt(double centre) {
  Shape s{};
  for (int i = 0; i < 150; ++i) {
    const double z = (i - centre) / 2.0;
    s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(2000.0 * z * std::exp(-0.5 * z * z)));
  }
  return s;
}

namespace {

// B halfway between slots j and j + 1, written out plainly: the cubic's taps over the four nearest
// slots, those beyond the shape repeating its ends, with the engine's 10 bits of fraction.
int64_t PlainHalfway(const Shape& b, int j) {
  constexpr int64_t kTaps[4] = {-1024, 9216, 9216, -1024};
  int64_t value = 0;
  for (int t = 0; t < 4; ++t) value += kTaps[t] * b[static_cast<size_t>(std::clamp(j + t - 1, 0, 149))];
  return value >> 4;
}

// Both half shifts around the whole shift shift_b, slot by slot over the slots the whole shift pairs.
std::array<int32_t, 2> PlainHalfShifts(const Shape& a, const Shape& b, int from, int to, int shift_b,
                                       int shift_a) {
  if (to <= from) return {0, 0};
  shift_a = ClampedShift(shift_a, from, to);
  shift_b = ClampedShift(shift_b, from, to);
  std::array<int32_t, 2> out{};
  for (int half = 0; half < 2; ++half) {
    PlainSums sums;
    for (int i = from; i < to; ++i) {
      const int ia = i + shift_a;
      const int ib = i + shift_b;
      if (ia < 0 || ia >= 150 || ib < 0 || ib >= 150) continue;
      sums.Add(a[static_cast<size_t>(ia)], PlainHalfway(b, ib - 1 + half));
    }
    out[static_cast<size_t>(half)] = sums.Coefficient();
  }
  return out;
}

}  // namespace

// The interpolation takes the shape's ends apart from its inside: windows against either end,
// shifts reaching past them.
TEST(BeatEngineCorrelate, HalfShiftsEqualThePlainSumsAtEveryShiftAndRange) {
  std::mt19937 rng(125);
  std::uniform_int_distribution<int> start(-30, 175), shift(-60, 60);
  for (int trial = 0; trial < 20000; ++trial) {
    const Shape a = RandomShape(rng);
    const Shape b = trial % 7 == 0 ? a : RandomShape(rng);
    const int from = trial % 3 == 0 ? std::uniform_int_distribution<int>(-15, 15)(rng) + (trial % 2 ? 0 : 125)
                                    : start(rng);
    // The engine's windows of 25 slots and narrower: the interpolated values' sums of squares are
    // kept inside 64 bits for those.
    const int to = from + (trial % 8 == 1 ? std::uniform_int_distribution<int>(-2, 24)(rng) : 25);
    const int shift_a = shift(rng);
    const int shift_b = shift(rng);
    int32_t before = 0;
    int32_t after = 0;
    BeatEngineCorrelateHalfShifts(a, b, from, to, shift_b, shift_a, before, after);
    const std::array<int32_t, 2> want = PlainHalfShifts(a, b, from, to, shift_b, shift_a);
    ASSERT_EQ(before, want[0]) << "trial " << trial << " from " << from << " shift_b " << shift_b
                               << " shift_a " << shift_a;
    ASSERT_EQ(after, want[1]) << "trial " << trial << " from " << from << " shift_b " << shift_b
                              << " shift_a " << shift_a;
  }
}

TEST(BeatEngineCorrelate, HalfShiftsFindTheAlignmentBetweenSamples) {
  // B is A's complex moved by late slots; shift_b is the whole shift nearest to it. The half shift
  // on the side the complex lies matches almost exactly, where whole shifts fall well short.
  struct Case {
    double late;
    int shift_b;
    bool after;  // the complex lies half a slot after shift_b
  };
  const Case kCases[] = {{0.5, 0, true}, {-0.5, 0, false}, {1.5, 1, true}, {-2.5, -2, false}};
  const Shape a = SharpQrsAt(60.0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.late);
    const Shape b = SharpQrsAt(60.0 + c.late);
    const int32_t whole = std::max(BeatEngineCorrelate(a, b, 48, 73, c.shift_b, 0),
                                   BeatEngineCorrelate(a, b, 48, 73, c.shift_b + (c.after ? 1 : -1), 0));
    int32_t before = 0;
    int32_t after = 0;
    BeatEngineCorrelateHalfShifts(a, b, 48, 73, c.shift_b, 0, before, after);
    const int32_t matching = c.after ? after : before;
    const int32_t other = c.after ? before : after;
    EXPECT_LT(whole, 9200);
    EXPECT_GE(matching, 9990);
    EXPECT_LT(other, whole);
  }
  // Identical shapes: half a slot either way costs the same, and less than nothing.
  int32_t before = 0;
  int32_t after = 0;
  BeatEngineCorrelateHalfShifts(a, a, 48, 73, 0, 0, before, after);
  EXPECT_EQ(before, after);
  EXPECT_LT(before, 10000);
  // A flat shape has no correlation at any shift.
  BeatEngineCorrelateHalfShifts(a, Shape{}, 48, 73, 0, 0, before, after);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 0);
}
