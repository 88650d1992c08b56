#include "analysis/engine/beat_correlate.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int kSlots = 150;

int ClampShift(int shift, int from, int to) {
  if (shift <= -from) shift = 1 - from;
  if (to + shift >= kSlots) shift = kSlots - 1 - to;
  return shift;
}

// Sums in 64 bits: 25 products of full-scale samples overflow 32 bits. A single product of two
// 16-bit samples always fits in 32. The half shifts' interpolated values are larger (see kHalfDrop).
struct Sums {
  int64_t n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
};

// Whether Sxy - Sx * Sy / n (integer division) is negative, from n * Sxy - Sx * Sy (the scaled
// covariance) without the division: for Sx * Sy >= 0 the quotient rounds down, so Sxy lies below
// it when the scaled covariance is n or more below zero; otherwise the quotient rounds up and any
// negative scaled covariance counts.
bool CovarianceBelowZero(int64_t scaled_covariance, int64_t product, int64_t n) {
  return product >= 0 ? scaled_covariance <= -n : scaled_covariance < 0;
}

// Inline: every shift of every match takes one, and the sums then stay in registers.
[[gnu::always_inline]] inline int32_t Correlation(const Sums& s) {
  const int64_t n = s.n;
  const int64_t sx = s.sx, sy = s.sy, sxx = s.sxx, syy = s.syy, sxy = s.sxy;
  if (n == 0) return 0;
  const int64_t vx = n * sxx - sx * sx;
  const int64_t vy = n * syy - sy * sy;
  if (vx <= 0 || vy <= 0) return 0;
  const int64_t product = sx * sy;
  const int64_t scaled_covariance = n * sxy - product;
  const double cov = static_cast<double>(scaled_covariance);
  // As two quotients, so that identical or negated shapes give exactly 1.
  const double r2 = (cov / static_cast<double>(vx)) * (cov / static_cast<double>(vy));
  // The conversion truncates: r2 is never negative.
  const int32_t value = static_cast<int32_t>(std::min(r2, 1.0) * 10000.0);
  return CovarianceBelowZero(scaled_covariance, product, n) ? -value : value;
}

// The slots i from..to-1 whose A[i + shift_a] and B[i + shift_b] both lie inside the shapes
// form one run, [lo, hi); empty when hi <= lo.
int RunStart(int from, int shift_a, int shift_b) { return std::max({from, -shift_a, -shift_b}); }
int RunEnd(int to, int shift_a, int shift_b) { return std::min({to, kSlots - shift_a, kSlots - shift_b}); }

int64_t Dot(const int16_t* x, const int16_t* y, int n) {
  int64_t sum = 0;
  for (int k = 0; k < n; ++k) sum += int32_t{x[k]} * y[k];
  return sum;
}

// The same sum in 32 bits, for runs whose products cannot add up past them: the compiler then
// multiplies and adds pairs of samples in one step.
[[gnu::always_inline]] inline int32_t SmallDot(const int16_t* x, const int16_t* y, int n) {
  int32_t sum = 0;
  for (int k = 0; k < n; ++k) sum += int32_t{x[k]} * y[k];
  return sum;
}

// The largest magnitude among n samples (that of -32768 needs more than 16 bits). Inline: each match
// takes two.
[[gnu::always_inline]] inline int32_t Peak(const int16_t* values, int n) {
  int16_t highest = 0;
  int16_t lowest = 0;
  for (int k = 0; k < n; ++k) {
    highest = std::max(highest, values[k]);
    lowest = std::min(lowest, values[k]);
  }
  return std::max(int32_t{highest}, -int32_t{lowest});
}

// Running sums of values and squares: prefix[k] covers values[0..k-1].
void PrefixSums(const int16_t* values, int n, int64_t* sum, int64_t* squares) {
  sum[0] = 0;
  squares[0] = 0;
  for (int k = 0; k < n; ++k) {
    sum[k + 1] = sum[k] + values[k];
    squares[k + 1] = squares[k] + int32_t{values[k]} * values[k];
  }
}

// B halfway between slots j and j + 1: kHalfKernel[t] / 2^14 weighs slot j + t - kHalfTaps + 1
// (the cubic through the four nearest slots; its taps sum to 2^14). Whole numbers keep the sums
// exact and quick; a longer kernel measured no steadier across the grid's phases, only slower.
constexpr int kHalfTaps = 2;
constexpr int32_t kHalfKernel[2 * kHalfTaps] = {-1024, 9216, 9216, -1024};
// The interpolated values keep 10 bits of fraction: their sums of squares over a window of full-
// scale samples stay inside 64 bits.
constexpr int kHalfDrop = 4;

int32_t HalfwayAfter(std::span<const int16_t, 150> b, int j) {
  int32_t value = 0;
  if (j - kHalfTaps + 1 >= 0 && j + kHalfTaps < kSlots) {
    // The kernel is symmetric: pair the slots first, halving the products.
    const int16_t* p = b.data() + j - kHalfTaps + 1;
    for (int t = 0; t < kHalfTaps; ++t) value += kHalfKernel[t] * (p[t] + p[2 * kHalfTaps - 1 - t]);
  } else {
    for (int t = 0; t < 2 * kHalfTaps; ++t)
      value += kHalfKernel[t] * b[static_cast<size_t>(std::clamp(j + t - kHalfTaps + 1, 0, kSlots - 1))];
  }
  return value >> kHalfDrop;
}

// Every shift of one match whose runs are all A's whole part and no shift of B is clamped, as for
// nearly every beat: A's sums then hold for all shifts and B's move on by one slot a shift, so no
// running sums are stored. The sums are those of the general path, whole numbers alike.
void CorrelateWholeRuns(const int16_t* x, const int16_t* y, int n, std::span<int32_t> out) {
  const int count = static_cast<int>(out.size());
  int64_t sx = 0;
  int64_t sxx = 0;
  int64_t sy = 0;
  int64_t syy = 0;
  for (int k = 0; k < n; ++k) {
    const int32_t xk = x[k];
    const int32_t yk = y[k];
    sx += xk;
    sxx += xk * xk;
    sy += yk;
    syy += yk * yk;
  }
  const bool small_products =
      int64_t{Peak(x, n)} * Peak(y, n + count - 1) * n <= std::numeric_limits<int32_t>::max();
  for (int k = 0; k < count; ++k) {
    if (k > 0) {
      const int32_t leaving = y[k - 1];
      const int32_t entering = y[k - 1 + n];
      sy += entering - leaving;
      syy += entering * entering - leaving * leaving;
    }
    Sums s;
    s.n = n;
    s.sx = sx;
    s.sxx = sxx;
    s.sy = sy;
    s.syy = syy;
    s.sxy = small_products ? SmallDot(x, y + k, n) : Dot(x, y + k, n);
    out[static_cast<size_t>(k)] = Correlation(s);
  }
}

}  // namespace

void BeatEngineCorrelateHalfShifts(std::span<const int16_t, 150> a, std::span<const int16_t, 150> b, int from,
                                   int to, int shift_b, int shift_a, int32_t& before, int32_t& after) {
  before = 0;
  after = 0;
  if (to <= from) return;
  shift_a = ClampShift(shift_a, from, to);
  shift_b = ClampShift(shift_b, from, to);
  // The slots of A that the whole shift pairs with B; both half shifts take the same ones.
  const int lo = RunStart(from, shift_a, shift_b);
  const int hi = RunEnd(to, shift_a, shift_b);
  if (hi <= lo) return;
  // B halfway before each paired slot, and after the last; the kernel reaches past B's ends only
  // near them, so the slots in between take it without the clamp.
  std::array<int32_t, kSlots + 1> half;
  const int j_first = lo + shift_b - 1;
  const int j_last = hi + shift_b - 1;
  const int inner_first = std::clamp(kHalfTaps - 1, j_first, j_last + 1);
  const int inner_end = std::clamp(kSlots - kHalfTaps, inner_first, j_last + 1);
  for (int j = j_first; j < inner_first; ++j) half[static_cast<size_t>(j - j_first)] = HalfwayAfter(b, j);
  const int16_t* p = b.data();
  for (int j = inner_first; j < inner_end; ++j)
    half[static_cast<size_t>(j - j_first)] =
        (kHalfKernel[0] * (p[j - 1] + p[j + 2]) + kHalfKernel[1] * (p[j] + p[j + 1])) >> kHalfDrop;
  for (int j = inner_end; j <= j_last; ++j) half[static_cast<size_t>(j - j_first)] = HalfwayAfter(b, j);
  // The late half shift pairs A with the early one's B moved on by one: its sums of B differ
  // only at the ends. A's values and squares fit 32 bits over the window; B's halfway values do
  // not square inside them.
  const int n = hi - lo;
  const int16_t* x = a.data() + lo + shift_a;
  int32_t sx = 0;
  int64_t sxx = 0;
  int64_t sy = 0;
  int64_t syy = 0;
  int64_t sxy = 0;
  int64_t late_sxy = 0;
  for (int k = 0; k < n; ++k) {
    const int32_t xk = x[k];
    const int64_t y = half[static_cast<size_t>(k)];
    sx += xk;
    sxx += xk * xk;
    sy += y;
    syy += y * y;
    sxy += xk * y;
    late_sxy += xk * int64_t{half[static_cast<size_t>(k + 1)]};
  }
  Sums early;
  early.n = n;
  early.sx = sx;
  early.sxx = sxx;
  early.sy = sy;
  early.syy = syy;
  early.sxy = sxy;
  Sums late = early;
  const int64_t leaving = half[0];
  const int64_t entering = half[static_cast<size_t>(n)];
  late.sy += entering - leaving;
  late.syy += entering * entering - leaving * leaving;
  late.sxy = late_sxy;
  before = Correlation(early);
  after = Correlation(late);
}

int32_t BeatEngineCorrelate(std::span<const int16_t, 150> a, std::span<const int16_t, 150> b, int from,
                            int to, int shift_b, int shift_a) {
  if (to <= from) return 0;
  shift_a = ClampShift(shift_a, from, to);
  shift_b = ClampShift(shift_b, from, to);
  const int lo = RunStart(from, shift_a, shift_b);
  const int hi = RunEnd(to, shift_a, shift_b);
  if (hi <= lo) return 0;
  const int16_t* x = a.data() + lo + shift_a;
  const int16_t* y = b.data() + lo + shift_b;
  Sums s;
  s.n = hi - lo;
  for (int k = 0; k < hi - lo; ++k) {
    const int32_t xk = x[k];
    const int32_t yk = y[k];
    s.sx += xk;
    s.sy += yk;
    s.sxx += xk * xk;
    s.syy += yk * yk;
    s.sxy += xk * yk;
  }
  return Correlation(s);
}

void BeatEngineCorrelateShifts(std::span<const int16_t, 150> a, std::span<const int16_t, 150> b, int from,
                               int to, int shift_b_first, int shift_a, std::span<int32_t> out) {
  std::fill(out.begin(), out.end(), 0);
  if (to <= from || out.empty()) return;
  shift_a = ClampShift(shift_a, from, to);
  // A's part of the window, whatever B's shift: every run lies inside it.
  const int a_lo = std::max(from, -shift_a);
  const int a_hi = std::min(to, kSlots - shift_a);
  if (a_hi <= a_lo) return;
  const int shift_b_last = shift_b_first + static_cast<int>(out.size()) - 1;
  if (shift_b_first > -from && to + shift_b_last < kSlots) {
    // No shift is clamped, and each run is A's whole part: its B slots start at a_lo + shift_b,
    // inside B as from + shift_b > 0, and end inside it as to + shift_b < kSlots.
    CorrelateWholeRuns(a.data() + a_lo + shift_a, b.data() + a_lo + shift_b_first, a_hi - a_lo, out);
    return;
  }
  int shift_min = ClampShift(shift_b_first, from, to);
  int shift_max = shift_min;
  for (size_t k = 1; k < out.size(); ++k) {
    const int shift = ClampShift(shift_b_first + static_cast<int>(k), from, to);
    shift_min = std::min(shift_min, shift);
    shift_max = std::max(shift_max, shift);
  }
  // B's slots that any run reaches.
  const int b_lo = std::max(0, a_lo + shift_min);
  const int b_hi = std::min(kSlots, a_hi + shift_max);
  if (b_hi <= b_lo) return;

  int64_t ax[kSlots + 1], axx[kSlots + 1], by[kSlots + 1], byy[kSlots + 1];
  PrefixSums(a.data() + a_lo + shift_a, a_hi - a_lo, ax, axx);
  PrefixSums(b.data() + b_lo, b_hi - b_lo, by, byy);
  // No run is longer than A's part and none leaves B's slots: while their largest magnitudes keep
  // every sum of products under 2^31, as on all but overdriven shapes, the products add in 32 bits.
  const int64_t product_bound = int64_t{Peak(a.data() + a_lo + shift_a, a_hi - a_lo)} *
                                Peak(b.data() + b_lo, b_hi - b_lo) * (a_hi - a_lo);
  const bool small_products = product_bound <= std::numeric_limits<int32_t>::max();
  for (size_t k = 0; k < out.size(); ++k) {
    const int shift_b = ClampShift(shift_b_first + static_cast<int>(k), from, to);
    const int lo = RunStart(from, shift_a, shift_b);
    const int hi = RunEnd(to, shift_a, shift_b);
    if (hi <= lo) continue;
    Sums s;
    s.n = hi - lo;
    s.sx = ax[hi - a_lo] - ax[lo - a_lo];
    s.sxx = axx[hi - a_lo] - axx[lo - a_lo];
    s.sy = by[hi + shift_b - b_lo] - by[lo + shift_b - b_lo];
    s.syy = byy[hi + shift_b - b_lo] - byy[lo + shift_b - b_lo];
    const int16_t* x = a.data() + lo + shift_a;
    const int16_t* y = b.data() + lo + shift_b;
    s.sxy = small_products ? SmallDot(x, y, hi - lo) : Dot(x, y, hi - lo);
    out[k] = Correlation(s);
  }
}
