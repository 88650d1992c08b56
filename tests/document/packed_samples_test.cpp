/*
 * Checks that packing 16-bit samples loses nothing and saves room. Sequences chosen for their
 * edges go through Add into one shared store and come back through Unpack; two further tests bound
 * the bytes used by silence and by a quiet signal.
 */
#include "document/packed_samples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<int16_t> Unpacked(const PackedSamples::Entry& entry, size_t count) {
  // Filled with 7 first, so a sample that Unpack leaves unwritten shows, above all for an entry of
  // zero bytes.
  std::vector<int16_t> out(count, 7);
  PackedSamples::Unpack(entry, out);
  return out;
}

std::vector<int16_t> Noise(size_t count, int spread, uint32_t seed) {
  std::mt19937 rng(seed);
  // Both ends are included: a spread of 3 gives -3 to 3, so neighbours differ by at most 6.
  std::uniform_int_distribution<int> step(-spread, spread);
  std::vector<int16_t> x(count);
  for (int16_t& v : x) v = static_cast<int16_t>(step(rng));
  return x;
}

TEST(PackedSamples, EverySequenceComesBackExactly) {
  constexpr int16_t kLow = std::numeric_limits<int16_t>::min();
  constexpr int16_t kHigh = std::numeric_limits<int16_t>::max();
  std::vector<int16_t> extremes(7500);
  // Steps between low and high are 65535 either way, more than 16 bits can hold as a signed
  // difference.
  for (size_t i = 0; i < extremes.size(); ++i) extremes[i] = i % 3 == 0 ? kLow : kHigh;
  std::vector<int16_t> ramp(7500);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(static_cast<int>(i * 9) - 30000);
  std::vector<int16_t> step_late(7500, 0);
  // A scan for silence that stops before the last sample would lose this -1.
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
  // All in one store: an entry must not see the bytes of those packed after it.
  PackedSamples store;
  std::vector<PackedSamples::Entry> entries;
  for (const Case& c : cases) entries.push_back(store.Add(c.samples));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(entries[i].sample_count, cases[i].samples.size());
    EXPECT_EQ(Unpacked(entries[i], cases[i].samples.size()), cases[i].samples);
  }
}

TEST(PackedSamples, AllZeroSamplesTakeNoRoomAndUnpackAsZeros) {
  PackedSamples store;
  const PackedSamples::Entry zeros = store.Add(std::vector<int16_t>(7500, 0));
  EXPECT_EQ(zeros.byte_count, 0U);
  EXPECT_EQ(store.ChunkBytes(), 0U);
  EXPECT_EQ(Unpacked(zeros, 7500), std::vector<int16_t>(7500, 0));
}

// What lets a whole recording stay in memory while a run reads it again.
TEST(PackedSamples, AQuietSignalTakesAFewBitsASample) {
  PackedSamples store;
  const PackedSamples::Entry quiet = store.Add(Noise(7500, 3, 3));
  // Differences within +-6 fit 4 bits, with a 5-bit width per group of 16.
  EXPECT_LE(quiet.byte_count, (7500 * 4 + (7500 / 16 + 1) * 5) / 8 + 1);
}

}  // namespace
