#include "document/packed_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<int16_t> Unpacked(const PackedSamples& packed, size_t count) {
  std::vector<int16_t> out(count, 7);
  packed.Unpack(out);
  return out;
}

std::vector<int16_t> Noise(size_t count, int spread, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> step(-spread, spread);
  std::vector<int16_t> x(count);
  for (int16_t& v : x) v = static_cast<int16_t>(step(rng));
  return x;
}

TEST(PackedSamples, EverySequenceComesBackExactly) {
  constexpr int16_t kLow = std::numeric_limits<int16_t>::min();
  constexpr int16_t kHigh = std::numeric_limits<int16_t>::max();
  std::vector<int16_t> extremes(7500);
  for (size_t i = 0; i < extremes.size(); ++i) extremes[i] = i % 3 == 0 ? kLow : kHigh;
  std::vector<int16_t> ramp(7500);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(static_cast<int>(i * 9) - 30000);
  std::vector<int16_t> step_late(7500, 0);
  step_late.back() = -1;
  struct Case {
    const char* name;
    std::vector<int16_t> samples;
  };
  const Case cases[] = {
      {"one sample", {-5}},
      {"a group and one", std::vector<int16_t>(17, 40)},
      {"flat minute off zero", std::vector<int16_t>(7500, -812)},
      {"a minute of zeros but the last sample", step_late},
      {"largest differences both ways", extremes},
      {"ramp through zero", ramp},
      {"quiet noise", Noise(7500, 3, 1)},
      {"full-range noise", Noise(7500, 32767, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PackedSamples packed(c.samples);
    EXPECT_EQ(packed.SampleCount(), c.samples.size());
    EXPECT_EQ(Unpacked(packed, c.samples.size()), c.samples);
  }
}

TEST(PackedSamples, AllZeroSamplesAndAnEmptyObjectUnpackAsZerosAndKeepNothing) {
  const PackedSamples zeros(std::vector<int16_t>(7500, 0));
  EXPECT_EQ(zeros.PackedBytes(), 0U);
  EXPECT_EQ(Unpacked(zeros, 7500), std::vector<int16_t>(7500, 0));
  EXPECT_EQ(Unpacked(PackedSamples(), 7500), std::vector<int16_t>(7500, 0));
}

// What lets a whole recording stay in memory while a run reads it again.
TEST(PackedSamples, AQuietSignalTakesAFewBitsASample) {
  const std::vector<int16_t> quiet = Noise(7500, 3, 3);
  const PackedSamples packed(quiet);
  // Differences within +-6 fit 4 bits, with a 5-bit width per group of 16.
  EXPECT_LE(packed.PackedBytes(), (7500 * 4 + (7500 / 16 + 1) * 5) / 8 + 1);
}

}  // namespace
