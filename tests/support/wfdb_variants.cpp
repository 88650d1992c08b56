#include "support/wfdb_variants.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace testsupport {
namespace {

int16_t ClampedSample(double value) {
  // Wide enough for a doubled 12-bit signal; the converter clamps to what the program stores.
  return static_cast<int16_t>(std::clamp<long>(std::lround(value), -32768, 32767));
}

// Standard normal numbers by Box-Muller from the generator's own output: std::normal_distribution
// differs between libraries, and the figures must not.
class Gaussian {
 public:
  explicit Gaussian(uint32_t seed) : random_(seed) {}
  double Next() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    const double u1 = (static_cast<double>(random_()) + 1.0) / 4294967296.0;  // (0, 1]
    const double u2 = static_cast<double>(random_()) / 4294967296.0;
    const double radius = std::sqrt(-2.0 * std::log(u1));
    spare_ = radius * std::sin(2.0 * std::numbers::pi * u2);
    has_spare_ = true;
    return radius * std::cos(2.0 * std::numbers::pi * u2);
  }

 private:
  std::mt19937 random_;
  double spare_ = 0;
  bool has_spare_ = false;
};

}  // namespace

WfdbRecord WithWfdbGain(const WfdbRecord& record, double factor) {
  WfdbRecord out = record;
  for (size_t s = 0; s < out.samples.size(); ++s) {
    const double zero = record.header.signals.at(s).adc_zero;
    for (int16_t& sample : out.samples[s]) sample = ClampedSample(zero + (sample - zero) * factor);
  }
  return out;
}

WfdbRecord WithWfdbGaussianNoise(const WfdbRecord& record, double millivolts, uint32_t seed) {
  WfdbRecord out = record;
  Gaussian noise(seed);
  for (size_t s = 0; s < out.samples.size(); ++s) {
    const double units = millivolts * record.header.signals.at(s).gain;
    for (int16_t& sample : out.samples[s]) sample = ClampedSample(sample + units * noise.Next());
  }
  return out;
}

}  // namespace testsupport
