#include "document/beat_sample_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kMinute = TECGBlock::kSamples;

// Channel c of minute m holds, at sample i of the recording, c * 10000 + i % 10000 (minus 10000 for
// channel 0, so that no channel reads like another).
int16_t SampleAt(int channel, int32_t position) {
  return static_cast<int16_t>(channel * 10000 + position % 10000 - (channel == 0 ? 10000 : 0));
}

struct Minutes {
  // The store's three channel blocks for minute m.
  std::array<TECGBlock, 3>& Of(int m) {
    for (int c = 0; c < 3; ++c)
      for (int32_t i = 0; i < kMinute; ++i)
        blocks[static_cast<size_t>(c)].samples[static_cast<size_t>(i)] = SampleAt(c, m * kMinute + i);
    return blocks;
  }
  std::array<TECGBlock, 3> blocks;
};

// Channels 2 and 0, points 8 before to 30 after the beat.
const BeatSampleCache::Plan kPlan{{2, 0}, {-8, -7, -6, 7, 15, 30}};

std::vector<int16_t> Expected(const BeatSampleCache::Plan& plan, int32_t position, int whole_minutes) {
  std::vector<int16_t> out;
  for (const int32_t channel : plan.channels)
    for (const int32_t offset : plan.offsets) {
      const int32_t p = position + offset;
      const bool readable = channel >= 0 && channel <= 2 && p / kMinute < whole_minutes;
      out.push_back(readable ? SampleAt(channel, p) : int16_t{0});
    }
  return out;
}

std::vector<int16_t> Kept(const BeatSampleCache& cache, int32_t position) {
  const int16_t* samples = cache.Find(position);
  if (samples == nullptr) return {};
  return {samples, samples + BeatSampleCache::kChannels * BeatSampleCache::kPoints};
}

// Steps of a run as the store sees them: a minute decoded, or a beat written.
struct Step {
  enum Kind { kMinuteDecoded, kBeatWritten } kind;
  int32_t value;
};

TEST(BeatSampleCache, KeepsTheSamplesOfEveryBeatWhoseMinutesWereDecodedAroundIt) {
  constexpr int kWhole = 10;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int32_t> kept;     // beats found, with the samples of the file
    std::vector<int32_t> missing;  // beats not kept
  };
  using S = Step;
  const Case cases[] = {
      {"a beat inside the minute decoded", {{S::kMinuteDecoded, 0}, {S::kBeatWritten, 1000}}, {1000}, {}},
      {"a beat whose points reach into the minute decoded after it",
       {{S::kMinuteDecoded, 0}, {S::kBeatWritten, kMinute - 10}, {S::kMinuteDecoded, 1}},
       {kMinute - 10},
       {}},
      {"a beat whose points reach back into the minute before",
       {{S::kMinuteDecoded, 0}, {S::kMinuteDecoded, 1}, {S::kBeatWritten, kMinute + 3}},
       {kMinute + 3},
       {}},
      {"points past the last whole minute read 0",
       {{S::kMinuteDecoded, kWhole - 1}, {S::kBeatWritten, kWhole * kMinute - 10}},
       {kWhole * kMinute - 10},
       {}},
      {"a beat too close to the start for its first point",
       {{S::kMinuteDecoded, 0}, {S::kBeatWritten, 7}},
       {},
       {7}},
      {"a beat on the first sample its points allow",
       {{S::kMinuteDecoded, 0}, {S::kBeatWritten, 8}},
       {8},
       {}},
      {"the next minute never decoded",
       {{S::kMinuteDecoded, 0}, {S::kBeatWritten, kMinute - 10}},
       {},
       {kMinute - 10}},
      {"a minute no longer kept when the beat comes",
       {{S::kMinuteDecoded, 0},
        {S::kMinuteDecoded, 1},
        {S::kMinuteDecoded, 2},
        {S::kMinuteDecoded, 3},
        {S::kBeatWritten, 500}},
       {},
       {500}},
      {"a pass again from an earlier beat replaces the beats from there",
       {{S::kMinuteDecoded, 0},
        {S::kBeatWritten, 1000},
        {S::kBeatWritten, 2000},
        {S::kBeatWritten, 3000},
        {S::kBeatWritten, 2000},
        {S::kBeatWritten, 2500}},
       {1000, 2000, 2500},
       {3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeatSampleCache cache(kPlan);
    Minutes minutes;
    for (const Step& step : c.steps) {
      if (step.kind == Step::kMinuteDecoded)
        cache.TakeMinute(step.value, minutes.Of(step.value), kWhole);
      else
        cache.AddBeat(step.value, kWhole);
    }
    cache.Seal();
    EXPECT_EQ(cache.GetSize(), static_cast<int>(c.kept.size()));
    for (const int32_t position : c.kept) EXPECT_EQ(Kept(cache, position), Expected(kPlan, position, kWhole));
    for (const int32_t position : c.missing) EXPECT_EQ(cache.Find(position), nullptr);
  }
}

TEST(BeatSampleCache, NothingIsFoundBeforeItsSamplesAreAllTakenOrAfterARestart) {
  BeatSampleCache cache(kPlan);
  Minutes minutes;
  cache.TakeMinute(0, minutes.Of(0), 10);
  cache.AddBeat(kMinute - 10, 10);
  EXPECT_EQ(cache.Find(kMinute - 10), nullptr);
  cache.TakeMinute(1, minutes.Of(1), 10);
  EXPECT_EQ(Kept(cache, kMinute - 10), Expected(kPlan, kMinute - 10, 10));

  cache.Restart();
  EXPECT_EQ(cache.GetSize(), 0);
  cache.AddBeat(kMinute + 100, 10);  // minute 1 was decoded before the new index
  cache.Seal();
  EXPECT_EQ(cache.Find(kMinute + 100), nullptr);
  // Sealed: nothing more is taken.
  cache.TakeMinute(1, minutes.Of(1), 10);
  cache.AddBeat(kMinute + 200, 10);
  EXPECT_EQ(cache.GetSize(), 0);
}

TEST(BeatSampleCache, AChannelOutsideTheStoresReadsZero) {
  const BeatSampleCache::Plan plan{{1, 3}, {0, 1, 2, 3, 4, 5}};
  BeatSampleCache cache(plan);
  Minutes minutes;
  cache.TakeMinute(0, minutes.Of(0), 10);
  cache.AddBeat(100, 10);
  cache.Seal();
  EXPECT_EQ(Kept(cache, 100), Expected(plan, 100, 10));
}

// The step asks beat after beat, but any order must answer alike: forward by one or by many, the
// same beat again, back, and positions between the beats; also while beats still miss samples and
// after a new pass dropped some.
TEST(BeatSampleCache, FindAnswersInEveryOrderOfAsking) {
  BeatSampleCache cache(kPlan);
  Minutes minutes;
  cache.TakeMinute(0, minutes.Of(0), 10);
  std::vector<int32_t> beats;
  for (int32_t k = 0; k < 40; ++k) beats.push_back(100 + 150 * k);
  beats.push_back(kMinute - 10);  // waits for minute 1
  for (const int32_t position : beats) cache.AddBeat(position, 10);
  const std::vector<int32_t> asked = {100, 100,  175,  250,  400,  4600, 4450,  5950, kMinute - 10,
                                      50,  2350, 2350, 3000, 3100, 250,  99999, 700,  1000};
  const auto check = [&](const std::vector<int32_t>& kept) {
    for (const int32_t position : asked) {
      SCOPED_TRACE(position);
      const bool is_kept = std::find(kept.begin(), kept.end(), position) != kept.end();
      EXPECT_EQ(Kept(cache, position), is_kept ? Expected(kPlan, position, 10) : std::vector<int16_t>{});
    }
  };
  check(std::vector<int32_t>(beats.begin(), beats.end() - 1));
  cache.AddBeat(2400, 10);  // a new pass from 2400 drops 2500 and after
  const std::vector<int32_t> before_pass(beats.begin(), beats.begin() + 16);  // up to 2350
  check(before_pass);
  cache.AddBeat(kMinute - 10, 10);
  cache.TakeMinute(1, minutes.Of(1), 10);
  cache.Seal();
  std::vector<int32_t> sealed = before_pass;
  sealed.insert(sealed.end(), {2400, kMinute - 10});
  check(sealed);
}

}  // namespace
