#pragma once

#include <cstddef>
#include <cstdint>

// The scales of the built-in engine's values besides its sampling (engine_math.h): amplitudes and
// baselines are in sample units of 5 µV; correlations are signed squared coefficients x 10000.
namespace beat_engine {

constexpr int32_t kMicrovoltsPerUnit = 5;

// An amplitude written in µV, in sample units; a value that is no whole unit does not compile.
consteval int32_t UvToUnits(int32_t microvolts) {
  if (microvolts % kMicrovoltsPerUnit != 0) throw "not a whole sample unit";
  return microvolts / kMicrovoltsPerUnit;
}

// The correlation of coefficient r, given in hundredths: RSquared(90) is r = 0.90, 8100.
consteval int32_t RSquared(int32_t r_hundredths) { return r_hundredths * r_hundredths; }

constexpr int32_t kPerfectCorrelation = RSquared(100);  // r = 1

// A lead that still follows the learned normal shape.
constexpr int32_t kSimilarShape = RSquared(90);
// A beat whose two coefficients with the learned shape (x 100) add up to this (a mean r of about
// 0.9) is similar to the learned normal beat.
constexpr double kSimilarRootSum = 181.0;

// At or below this amplitude a lead's shape says little (a P wave, noise, a lead nearly at right
// angles to the beat): the other lead decides alone.
constexpr int32_t kSmallLead = UvToUnits(600);
// A learned normal beat at least this tall on a lead makes its size a fair measure of the beat's.
constexpr int32_t kTellingMean = UvToUnits(500);

// A ventricular run goes at least this much faster than the normal pace: an interval of at most
// this share of the normal interval.
constexpr int64_t kRunPacePercent = 80;
// A beat at most this share of the interval before it came early.
constexpr int32_t kPrematurePercent = 80;
// Under this share of the learned beat's size a lead is nearly flat.
constexpr int64_t kFlatPercent = 25;

// `percent` of a value, rounded towards zero.
constexpr int32_t PercentOf(int32_t value, int64_t percent) {
  return static_cast<int32_t>(int64_t{value} * percent / 100);
}

// An amplitude tolerance that grows with the amplitude it applies to: bands from the largest
// amplitude down; the first band the amplitude reaches gives the tolerance, else the floor.
struct ToleranceBand {
  int32_t from;
  int32_t tolerance;
};

// The amplitude is a class's own (whole units) or the mean of its beats.
template <typename Amplitude, size_t N>
int32_t BandTolerance(Amplitude amplitude, const ToleranceBand (&bands)[N], int32_t floor) {
  for (const ToleranceBand& band : bands)
    if (amplitude >= band.from) return band.tolerance;
  return floor;
}

}  // namespace beat_engine
