/*
 * Makes altered copies of a WFDB record and measures how much noise one carries. The gain and
 * Gaussian variants go over the samples directly. The stress variant works signal by signal: it
 * takes the QRS power of the clean signal, builds a mix of three unit-power noises faded into the
 * noisy blocks, and scales that mix to the asked ratio. Every random number comes from a generator
 * seeded by the caller, so the order of the draws is part of the result: an added, dropped or
 * moved draw changes all the noise after it.
 */
#include "support/wfdb_variants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rounds to the nearest integer and then saturates, so 40000.0 becomes 32767 where a bare cast
// could wrap to a negative sample.
int16_t ClampedSample(double value) {
  // Wide enough for a doubled 12-bit signal; the converter clamps to what the program stores.
  return static_cast<int16_t>(std::clamp<long>(std::lround(value), -32768, 32767));
}

// Numbers from the generator's own output: the distributions of the standard library differ between
// libraries, and the figures must not.
class SeededRandom {
 public:
  explicit SeededRandom(uint32_t seed) : random_(seed) {}
  // Standard normal numbers by Box-Muller.
  double Normal() {
    // Each pair of uniform numbers yields two normal ones. The second is kept and handed out by
    // the next call, which then draws nothing from the generator.
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    // The shift by one keeps log() away from zero. The smallest u1 is 2^-32, which bounds the
    // radius at about 6.66.
    const double u1 = (static_cast<double>(random_()) + 1.0) / 4294967296.0;  // (0, 1]
    // Drawn in a statement of its own, after u1: inside one expression the order of the two draws
    // would be left to the compiler.
    const double u2 = Uniform();
    const double radius = std::sqrt(-2.0 * std::log(u1));
    spare_ = radius * std::sin(kTwoPi * u2);
    has_spare_ = true;
    return radius * std::cos(kTwoPi * u2);
  }
  double Uniform() { return static_cast<double>(random_()) / 4294967296.0; }  // [0, 1)
  double Between(double low, double high) { return low + (high - low) * Uniform(); }
  // At least one sample, which is what lets the loops that step by this length move on and end.
  size_t Samples(double low_seconds, double high_seconds, double rate) {
    return std::max<size_t>(1, static_cast<size_t>(std::lround(Between(low_seconds, high_seconds) * rate)));
  }

 private:
  std::mt19937 random_;
  double spare_ = 0;
  bool has_spare_ = false;
};

// Two one-pole low-passes of corner `hz` in a row (12 dB per octave), in place.
void LowPass(std::vector<double>& x, double hz, double rate) {
  // The share of the remaining distance the output covers per sample: 0.3 Hz at 360 Hz gives 1 -
  // exp(-0.00524), about 0.0052.
  const double a = 1.0 - std::exp(-kTwoPi * hz / rate);
  for (int pass = 0; pass < 2; ++pass) {
    double y = 0;
    for (double& v : x) v = y += a * (v - y);
  }
}

// Two one-pole high-passes of corner `hz` in a row, in place.
void HighPass(std::vector<double>& x, double hz, double rate) {
  const double a = std::exp(-kTwoPi * hz / rate);
  for (int pass = 0; pass < 2; ++pass) {
    double y = 0;
    // Starting from the first sample makes the first output 0; starting from 0 would turn an
    // initial offset into a step that decays through the signal.
    double previous = x.empty() ? 0 : x.front();
    for (double& v : x) {
      y = a * (y + v - previous);
      previous = v;
      v = y;
    }
  }
}

// Zero mean and unit power.
void Normalise(std::vector<double>& x) {
  if (x.empty()) return;
  double mean = 0;
  for (const double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  double power = 0;
  for (double& v : x) {
    v -= mean;
    power += v * v;
  }
  power /= static_cast<double>(x.size());
  // A constant signal stays all zero instead of becoming NaN. Electrode noise shorter than the
  // wait for its first event ends up here.
  if (power > 0)
    for (double& v : x) v /= std::sqrt(power);
}

std::vector<double> BaselineWander(size_t samples, double rate, SeededRandom& random) {
  std::vector<double> x(samples);
  for (double& v : x) v = random.Normal();
  LowPass(x, 0.3, rate);
  return x;
}

// Broadband noise under an envelope of bursts and quieter gaps, their edges softened.
std::vector<double> MuscleNoise(size_t samples, double rate, SeededRandom& random) {
  std::vector<double> x(samples);
  for (double& v : x) v = random.Normal();
  HighPass(x, 5.0, rate);
  std::vector<double> envelope(samples);
  bool burst = random.Uniform() < 0.5;
  // Bursts and gaps take turns until the signal is full, the last one cut at its end. A gap has a
  // fixed level and so draws one number where a burst draws two.
  for (size_t at = 0; at < samples; burst = !burst) {
    const size_t length = burst ? random.Samples(0.3, 2.5, rate) : random.Samples(0.3, 3.0, rate);
    const double level = burst ? random.Between(0.6, 1.4) : 0.1;
    const size_t end = std::min(samples, at + length);
    std::fill(envelope.begin() + static_cast<std::ptrdiff_t>(at),
              envelope.begin() + static_cast<std::ptrdiff_t>(end), level);
    at = end;
  }
  // The envelope is smoothed before it is multiplied in; filtering the product at 5 Hz would take
  // away the broadband noise itself.
  LowPass(envelope, 5.0, rate);
  for (size_t i = 0; i < samples; ++i) x[i] *= envelope[i];
  return x;
}

// Steps held for a few hundred ms, sharp spikes and short bursts at random times, band-passed to the
// QRS's 5-40 Hz: what a moving electrode gives, and what a detector may take for beats.
std::vector<double> ElectrodeMotion(size_t samples, double rate, SeededRandom& random) {
  std::vector<double> x(samples);
  for (size_t at = random.Samples(0.2, 1.5, rate); at < samples;) {
    const double height = random.Between(0.5, 1.5) * (random.Uniform() < 0.5 ? -1.0 : 1.0);
    // One draw picks among three equally likely shapes: a spike of 20-80 ms, or a step or burst of
    // 100-400 ms.
    const double shape = random.Uniform();
    const size_t length = shape < 1.0 / 3 ? random.Samples(0.02, 0.08, rate) : random.Samples(0.1, 0.4, rate);
    for (size_t i = 0; i < length && at + i < samples; ++i) {
      const double phase = static_cast<double>(i) / static_cast<double>(length);
      if (shape < 1.0 / 3) {
        x[at + i] += height * (1.0 - std::abs(2.0 * phase - 1.0));  // a spike
      } else if (shape < 2.0 / 3) {
        x[at + i] += height;  // a step and back
      } else {
        x[at + i] += height * (0.5 - 0.5 * std::cos(kTwoPi * phase)) * random.Normal();  // a burst
      }
    }
    // Counted from the end of the event, so events do not overlap.
    at += length + random.Samples(0.3, 2.0, rate);
  }
  // Turns the held level of a step into a pulse at each of its edges, which moves its energy out
  // of the low frequencies.
  HighPass(x, 5.0, rate);
  LowPass(x, 40.0, rate);
  return x;
}

// The noisy and clean halves of a repeating period of 2 * length samples. At 360 Hz first is
// 108000 and length 43200, so sample 194400 (540 s) is 86400 past first, a whole period, and opens
// the second noisy block.
struct StressBlocks {
  int64_t first = 0;   // the first noisy block's first sample
  int64_t length = 0;  // of a block
  explicit StressBlocks(double rate)
      : first(std::llround(kStressFirstNoiseSecond * rate)),
        length(std::llround(kStressBlockSeconds * rate)) {}
  // The length is tested before the modulo, which would otherwise divide by zero at a rate of 0.
  bool Contains(int64_t sample) const {
    return sample >= first && length > 0 && (sample - first) % (2 * length) < length;
  }
  // From 0 at a noisy block's edges to 1 half a second inside, 0 outside the noisy blocks.
  double Weight(int64_t sample, double rate) const {
    if (!Contains(sample)) return 0;
    const double inside = static_cast<double>((sample - first) % (2 * length));
    // Distance to the nearer edge in half seconds: 90 samples inside at 360 Hz gives 0.5 and a
    // weight of 0.5. The length - 1 makes the block's last sample weigh 0 like its first.
    const double edge = std::min(inside, static_cast<double>(length - 1) - inside) / (0.5 * rate);
    return edge >= 1 ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge);
  }
};

}  // namespace

// With an ADC zero of 1024 and a factor of 2, 1124 becomes 1224. A record with more sample vectors
// than header signals throws std::out_of_range from at().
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
  // One generator runs on through all signals, so the second signal continues the sequence of the
  // first.
  SeededRandom noise(seed);
  for (size_t s = 0; s < out.samples.size(); ++s) {
    const double units = millivolts * record.header.signals.at(s).gain;
    for (int16_t& sample : out.samples[s]) sample = ClampedSample(sample + units * noise.Normal());
  }
  return out;
}

bool InStressNoiseBlock(int64_t sample, double sampling_frequency) {
  return StressBlocks(sampling_frequency).Contains(sample);
}

std::vector<double> StressNoiseOfKind(StressNoiseKind kind, size_t samples, double sampling_frequency,
                                      uint32_t seed) {
  SeededRandom random(seed);
  std::vector<double> x =
      kind == StressNoiseKind::kBaselineWander ? BaselineWander(samples, sampling_frequency, random)
      : kind == StressNoiseKind::kMuscle       ? MuscleNoise(samples, sampling_frequency, random)
                                               : ElectrodeMotion(samples, sampling_frequency, random);
  Normalise(x);
  return x;
}

std::vector<double> StressNoise(size_t samples, double sampling_frequency, uint32_t seed) {
  std::vector<double> mix(samples);
  // Seeds lie four apart so that neighbouring ones share no generator: 5 uses 20, 21 and 22, while
  // 6 starts at 24.
  uint32_t kind_seed = seed * 4;
  for (const StressNoiseKind kind :
       {StressNoiseKind::kBaselineWander, StressNoiseKind::kMuscle, StressNoiseKind::kElectrodeMotion}) {
    const std::vector<double> noise = StressNoiseOfKind(kind, samples, sampling_frequency, kind_seed++);
    for (size_t i = 0; i < samples; ++i) mix[i] += noise[i];
  }
  const StressBlocks blocks(sampling_frequency);
  for (size_t i = 0; i < samples; ++i) mix[i] *= blocks.Weight(static_cast<int64_t>(i), sampling_frequency);
  return mix;
}

double WfdbQrsSignalPower(const std::vector<int16_t>& samples, const std::vector<WfdbAnnotation>& annotations,
                          double sampling_frequency) {
  // 29 samples at 360 Hz, so a full window holds 57.
  const auto reach = static_cast<int64_t>(std::lround(0.08 * sampling_frequency));
  const auto size = static_cast<int64_t>(samples.size());
  const auto amplitudes = [&](bool normal_only) {
    std::vector<double> out;
    for (const WfdbAnnotation& a : annotations) {
      // Annotations outside the signal are skipped, which also keeps the window below from being
      // empty.
      if (!IsWfdbBeat(a.code) || (normal_only && WfdbBeatClass(a.code) != 1) || a.sample < 0 ||
          a.sample >= size)
        continue;
      const auto first = samples.begin() + std::max<int64_t>(0, a.sample - reach);
      const auto last = samples.begin() + std::min(size, a.sample + reach + 1);
      const auto [low, high] = std::minmax_element(first, last);
      out.push_back(static_cast<double>(*high - *low));
    }
    return out;
  };
  std::vector<double> peak_to_peak = amplitudes(true);
  if (peak_to_peak.empty()) peak_to_peak = amplitudes(false);
  if (peak_to_peak.empty())
    throw std::invalid_argument("no beat annotations to measure the QRS amplitude by");
  std::sort(peak_to_peak.begin(), peak_to_peak.end());
  const size_t middle = peak_to_peak.size() / 2;
  const double median = peak_to_peak.size() % 2 == 1
                            ? peak_to_peak[middle]
                            : 0.5 * (peak_to_peak[middle - 1] + peak_to_peak[middle]);
  // A sine of peak-to-peak height A has the mean power A * A / 8; 250 units give 7812.5.
  return median * median / 8.0;
}

WfdbRecord WithWfdbStressNoise(const WfdbRecord& record, const std::vector<WfdbAnnotation>& annotations,
                               double snr_db, uint32_t seed) {
  WfdbRecord out = record;
  const double rate = record.header.sampling_frequency;
  for (size_t s = 0; s < out.samples.size(); ++s) {
    std::vector<int16_t>& signal = out.samples[s];
    // Has to come before the noise is added, since `signal` is changed in place below.
    const double power = WfdbQrsSignalPower(signal, annotations, rate);
    const std::vector<double> noise = StressNoise(signal.size(), rate, seed * 2 + static_cast<uint32_t>(s));
    double noise_power = 0;
    size_t noisy = 0;
    for (size_t i = 0; i < noise.size(); ++i) {
      if (!InStressNoiseBlock(static_cast<int64_t>(i), rate)) continue;
      noise_power += noise[i] * noise[i];
      ++noisy;
    }
    if (noisy == 0 || noise_power <= 0) continue;  // a record that ends before 5:00
    noise_power /= static_cast<double>(noisy);
    // Solves power / (scale² * noise_power) = 10^(snr_db / 10). At 6 dB, a QRS power of 7812.5 and
    // a noise power of 3, the scale is about 25.6.
    const double scale = std::sqrt(power / std::pow(10.0, snr_db / 10.0) / noise_power);
    for (size_t i = 0; i < signal.size(); ++i) signal[i] = ClampedSample(signal[i] + scale * noise[i]);
  }
  return out;
}

double MeasuredStressSnr(const WfdbRecord& clean, const WfdbRecord& noisy,
                         const std::vector<WfdbAnnotation>& annotations, size_t signal) {
  const double rate = clean.header.sampling_frequency;
  const std::vector<int16_t>& a = clean.samples.at(signal);
  const std::vector<int16_t>& b = noisy.samples.at(signal);
  double noise_power = 0;
  size_t count = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (!InStressNoiseBlock(static_cast<int64_t>(i), rate)) continue;
    const double difference = static_cast<double>(b[i]) - a[i];
    noise_power += difference * difference;
    ++count;
  }
  // Records that do not differ in the noisy blocks, or do not reach them, have no noise to divide
  // by.
  if (count == 0 || noise_power <= 0) return std::numeric_limits<double>::infinity();
  return 10.0 *
         std::log10(WfdbQrsSignalPower(a, annotations, rate) / (noise_power / static_cast<double>(count)));
}

}  // namespace testsupport
