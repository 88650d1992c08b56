#include "support/wfdb_variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

constexpr double kStressRate = 360.0;
constexpr int kStressNormal = 1;       // 'N'
constexpr int kStressVentricular = 5;  // 'V'

// A record of 13 minutes at 360 Hz, a beat every 0.8 s, every other one ventricular and taller, on
// a flat baseline at the ADC zero, so that the QRS amplitudes are known: normal beats 250 units
// peak to peak on the first signal, 200 on the second, ventricular 600 on both.
struct StressFixture {
  WfdbRecord record;
  std::vector<WfdbAnnotation> annotations;
};

StressFixture MakeStressFixture() {
  StressFixture f;
  f.record.header.sampling_frequency = kStressRate;
  const auto samples = static_cast<size_t>(13 * 60 * kStressRate);
  const int r_heights[2][2] = {{200, 80}, {450, 300}};  // [ventricular][signal]
  const int s_depths[2][2] = {{50, 120}, {150, 300}};
  for (int s = 0; s < 2; ++s) {
    WfdbSignal signal;
    signal.adc_zero = 1024;
    f.record.header.signals.push_back(signal);
    f.record.samples.emplace_back(samples, static_cast<int16_t>(1024));
  }
  int beat = 0;
  for (size_t at = 200; at + 40 < samples; at += 288, ++beat) {
    const int ventricular = beat % 2;
    WfdbAnnotation annotation;
    annotation.sample = static_cast<int64_t>(at);
    annotation.code = ventricular ? kStressVentricular : kStressNormal;
    f.annotations.push_back(annotation);
    for (int s = 0; s < 2; ++s) {
      std::vector<int16_t>& x = f.record.samples[static_cast<size_t>(s)];
      // A triangular R of 40 ms peaking at the annotation, then a triangular S of 30 ms.
      for (int i = -7; i <= 7; ++i)
        x[at - 7 + static_cast<size_t>(i + 7)] =
            static_cast<int16_t>(1024 + r_heights[ventricular][s] * (7 - std::abs(i)) / 7);
      for (int i = -5; i <= 5; ++i)
        x[at + 13 + static_cast<size_t>(i + 5)] =
            static_cast<int16_t>(1024 - s_depths[ventricular][s] * (5 - std::abs(i)) / 5);
    }
  }
  return f;
}

const StressFixture& Fixture() {
  static const StressFixture fixture = MakeStressFixture();
  return fixture;
}

// The noise's mean power over the noisy blocks, computed here from the two records.
double NoisePowerInBlocks(const std::vector<int16_t>& clean, const std::vector<int16_t>& noisy) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < clean.size(); ++i) {
    const double second = static_cast<double>(i) / kStressRate;
    if (second < 300 || std::fmod(second - 300, 240) >= 120) continue;
    sum += std::pow(noisy[i] - clean[i], 2);
    ++count;
  }
  return sum / static_cast<double>(count);
}

TEST(WfdbStressNoise, QrsPowerIsTheMedianNormalPeakToPeakSquaredOverEight) {
  const StressFixture& f = Fixture();
  EXPECT_DOUBLE_EQ(WfdbQrsSignalPower(f.record.samples[0], f.annotations, kStressRate), 250.0 * 250.0 / 8);
  EXPECT_DOUBLE_EQ(WfdbQrsSignalPower(f.record.samples[1], f.annotations, kStressRate), 200.0 * 200.0 / 8);

  // Without normal beats, the others stand in; without any beat there is nothing to scale by.
  std::vector<WfdbAnnotation> ventricular;
  for (const WfdbAnnotation& a : f.annotations)
    if (a.code == kStressVentricular) ventricular.push_back(a);
  EXPECT_DOUBLE_EQ(WfdbQrsSignalPower(f.record.samples[0], ventricular, kStressRate), 600.0 * 600.0 / 8);
  WfdbAnnotation rhythm;
  rhythm.sample = 10;
  rhythm.code = 28;  // '+', no beat
  const std::vector<WfdbAnnotation> rhythm_only = {rhythm};
  EXPECT_THROW(WfdbQrsSignalPower(f.record.samples[0], rhythm_only, kStressRate), std::invalid_argument);
}

TEST(WfdbStressNoise, ScalesEachSignalToTheAskedRatio) {
  const StressFixture& f = Fixture();
  const double qrs_power[2] = {250.0 * 250.0 / 8, 200.0 * 200.0 / 8};
  for (const double snr_db : {24.0, 18.0, 12.0, 6.0, 0.0}) {
    const WfdbRecord noisy = WithWfdbStressNoise(f.record, f.annotations, snr_db, 11);
    for (size_t s = 0; s < 2; ++s) {
      const double measured =
          10 * std::log10(qrs_power[s] / NoisePowerInBlocks(f.record.samples[s], noisy.samples[s]));
      EXPECT_NEAR(measured, snr_db, 0.5) << "signal " << s;
      EXPECT_NEAR(MeasuredStressSnr(f.record, noisy, f.annotations, s), measured, 1e-9) << "signal " << s;
    }
  }
}

TEST(WfdbStressNoise, NoiseOnlyInAlternateTwoMinuteBlocksFromFiveMinutes) {
  struct BlockCase {
    double rate;
    double second;
    bool noisy;
  };
  for (const BlockCase& c :
       {BlockCase{360, 299.99, false}, BlockCase{360, 300, true}, BlockCase{360, 419.99, true},
        BlockCase{360, 420, false}, BlockCase{360, 539.99, false}, BlockCase{360, 540, true},
        BlockCase{360, 659.99, true}, BlockCase{360, 660, false}, BlockCase{128, 300, true},
        BlockCase{128, 420, false}, BlockCase{128, 1700, false}, BlockCase{128, 1800, true}})
    EXPECT_EQ(InStressNoiseBlock(std::llround(c.second * c.rate), c.rate), c.noisy)
        << c.rate << " Hz, " << c.second << " s";

  // Each ten seconds of the record: untouched outside the noisy blocks, noisy within them.
  const StressFixture& f = Fixture();
  const WfdbRecord noisy = WithWfdbStressNoise(f.record, f.annotations, 12, 3);
  for (size_t s = 0; s < 2; ++s) {
    for (int second = 0; second < 13 * 60; second += 10) {
      const bool in_block = second >= 300 && (second - 300) % 240 < 120;
      int changed = 0;
      for (auto i = static_cast<size_t>(second * kStressRate);
           i < static_cast<size_t>((second + 10) * kStressRate); ++i)
        changed += noisy.samples[s][i] != f.record.samples[s][i] ? 1 : 0;
      if (in_block) {
        EXPECT_GT(changed, 5 * kStressRate) << "signal " << s << " at " << second << " s";
      } else {
        EXPECT_EQ(changed, 0) << "signal " << s << " at " << second << " s";
      }
    }
  }
}

TEST(WfdbStressNoise, SameSeedSameSamples) {
  const StressFixture& f = Fixture();
  const WfdbRecord first = WithWfdbStressNoise(f.record, f.annotations, 6, 42);
  EXPECT_EQ(WithWfdbStressNoise(f.record, f.annotations, 6, 42).samples, first.samples);
  EXPECT_NE(WithWfdbStressNoise(f.record, f.annotations, 6, 43).samples, first.samples);
  // The two signals carry noises of their own, not one noise scaled twice.
  const StressFixture& same = f;
  WfdbRecord twin = same.record;
  twin.samples[1] = twin.samples[0];
  const WfdbRecord twin_noisy = WithWfdbStressNoise(twin, same.annotations, 6, 42);
  EXPECT_NE(twin_noisy.samples[0], twin_noisy.samples[1]);
}

// The share of a signal's power between `low_hz` and `high_hz`, by a plain DFT of its first 4096 samples.
double BandShare(const std::vector<double>& x, double low_hz, double high_hz) {
  constexpr size_t kLength = 4096;
  std::vector<std::complex<double>> turns(kLength);
  for (size_t m = 0; m < kLength; ++m)
    turns[m] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(m) / kLength);
  double band = 0;
  double total = 0;
  for (size_t k = 1; k < kLength / 2; ++k) {
    std::complex<double> sum = 0;
    for (size_t n = 0; n < kLength; ++n) sum += x[n] * turns[k * n % kLength];
    const double power = std::norm(sum);
    const double hz = static_cast<double>(k) * kStressRate / kLength;
    total += power;
    if (hz >= low_hz && hz <= high_hz) band += power;
  }
  return band / total;
}

TEST(WfdbStressNoise, EachKindHasItsCharacter) {
  const auto samples = static_cast<size_t>(120 * kStressRate);
  const std::vector<double> wander =
      StressNoiseOfKind(StressNoiseKind::kBaselineWander, samples, kStressRate, 5);
  const std::vector<double> muscle = StressNoiseOfKind(StressNoiseKind::kMuscle, samples, kStressRate, 5);
  const std::vector<double> motion =
      StressNoiseOfKind(StressNoiseKind::kElectrodeMotion, samples, kStressRate, 5);
  EXPECT_GT(BandShare(wander, 0, 1), 0.9);
  EXPECT_GT(BandShare(muscle, 40, kStressRate / 2), 0.5);
  EXPECT_GT(BandShare(motion, 5, 40), 0.6);
  EXPECT_LT(BandShare(motion, 0, 2), 0.1);

  // Muscle noise comes in bursts: its loud quarter seconds are far louder than its quiet ones.
  const auto quarter = static_cast<size_t>(kStressRate / 4);
  std::vector<double> loudness;
  for (size_t at = 0; at + quarter <= samples; at += quarter) {
    double power = 0;
    for (size_t i = at; i < at + quarter; ++i) power += muscle[i] * muscle[i];
    loudness.push_back(power);
  }
  std::sort(loudness.begin(), loudness.end());
  EXPECT_GT(loudness[loudness.size() * 9 / 10], 10 * loudness[loudness.size() / 10]);
}

}  // namespace
}  // namespace testsupport
