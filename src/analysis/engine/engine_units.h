#pragma once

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

constexpr int32_t kPerfectCorrelation = 10000;  // r = 1

}  // namespace beat_engine
