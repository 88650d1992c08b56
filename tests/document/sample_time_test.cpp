#include "document/sample_time.h"

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "document/zk470_doc.h"

namespace {

// Neither unit passes for the other, nor for a bare number.
static_assert(!std::is_convertible_v<int32_t, SamplePos> && !std::is_convertible_v<int32_t, Millis>);
static_assert(!std::is_convertible_v<SamplePos, int32_t> && !std::is_convertible_v<Millis, int32_t>);
static_assert(!std::is_constructible_v<SamplePos, Millis> && !std::is_constructible_v<Millis, SamplePos>);

// Arithmetic only where it means something: a position moves by a count, two positions differ by
// a count; two positions do not add, and the units do not mix.
template <typename A, typename B>
concept Adds = requires(A a, B b) {
  a + b;
};
template <typename A, typename B>
concept Subtracts = requires(A a, B b) {
  a - b;
};
template <typename A, typename B>
concept Compares = requires(A a, B b) {
  a < b;
};
static_assert(requires(SamplePos p, SamplePos q, Millis a, Millis b) {
  { p + 3 } -> std::same_as<SamplePos>;
  { p - q } -> std::same_as<int32_t>;
  { a - 8 } -> std::same_as<Millis>;
  { a - b } -> std::same_as<int32_t>;
});
static_assert(!Adds<SamplePos, SamplePos> && !Adds<Millis, Millis> && !Adds<SamplePos, Millis>);
static_assert(!Subtracts<SamplePos, Millis> && !Subtracts<Millis, SamplePos>);
static_assert(!Compares<SamplePos, Millis> && !Compares<Millis, int32_t> && Compares<Millis, Millis>);

// The document's interface, one concept per function: each takes its own unit and refuses the
// other one and a bare number.
template <typename T>
concept SetsCurrentPosition = requires(CZK470Doc& d, T t) {
  d.SetCurrentPosition(t);
};
template <typename T>
concept SetsStripStart = requires(CZK470Doc& d, T t) {
  d.SetStripStartMs(t);
};
template <typename T>
concept SetsSpanEnd = requires(CZK470Doc& d, T t) {
  d.SetSpanEndMs(t);
};
template <typename T>
concept SetsTimeRangeStart = requires(CZK470Doc& d, T t) {
  d.SetTimeRangeStart(t);
};
template <typename T>
concept LoadsMinutesFrom = requires(CZK470Doc& d, CZK470Doc::MinuteBlockArrays& a, T t) {
  d.LoadChannelMinutesSet0(a, t, 1000, true);
};
template <typename T>
concept StoresHRMinAt = requires(CZK470Doc& d, T t) {
  d.SetHRMin(60, t, 0, 0);
};
template <typename T>
concept StoresNNMaxAt = requires(CZK470Doc& d, T t) {
  d.SetNNMax(900, t, 0, 0);
};
template <typename T>
concept ConvertsToSamples = requires(const CZK470Doc& d, T t) {
  d.MsToSamples(t);
};
template <typename T>
concept ConvertsToMillis = requires(const CZK470Doc& d, T t) {
  d.SamplesToMs(t);
};
static_assert(SetsCurrentPosition<Millis> && !SetsCurrentPosition<SamplePos> &&
              !SetsCurrentPosition<int32_t>);
static_assert(SetsStripStart<Millis> && !SetsStripStart<SamplePos> && !SetsStripStart<int32_t>);
static_assert(SetsSpanEnd<Millis> && !SetsSpanEnd<SamplePos> && !SetsSpanEnd<int32_t>);
static_assert(SetsTimeRangeStart<Millis> && !SetsTimeRangeStart<SamplePos> && !SetsTimeRangeStart<int32_t>);
static_assert(LoadsMinutesFrom<Millis> && !LoadsMinutesFrom<SamplePos> && !LoadsMinutesFrom<int32_t>);
static_assert(StoresHRMinAt<SamplePos> && !StoresHRMinAt<Millis> && !StoresHRMinAt<int32_t>);
static_assert(StoresNNMaxAt<SamplePos> && !StoresNNMaxAt<Millis> && !StoresNNMaxAt<int32_t>);
static_assert(ConvertsToSamples<Millis> && !ConvertsToSamples<SamplePos> && !ConvertsToSamples<int32_t>);
static_assert(ConvertsToMillis<SamplePos> && !ConvertsToMillis<Millis> && !ConvertsToMillis<int32_t>);
static_assert(requires(const CZK470Doc& d) {
  { d.GetCurrentPosition() } -> std::same_as<Millis>;
  { d.GetStripEndMs() } -> std::same_as<Millis>;
  { d.GetSpanStartMs() } -> std::same_as<Millis>;
  { d.GetTimeRangeEnd() } -> std::same_as<Millis>;
  { d.GetRRMaxPosition() } -> std::same_as<SamplePos>;
});

// The one conversion of the program: a time goes to the nearest sample with a half rounding up,
// a sample to the millisecond it starts in; the browsing position and every go-to command rely on
// the round trip landing on the same sample.
TEST(SampleTime, ConvertsBetweenSamplesAndMillisecondsAtTheRate) {
  struct Case {
    const char* name;
    double rate;
    int32_t ms;
    int32_t samples;
  };
  const Case to_samples[] = {{"start", 125.0, 0, 0},
                             {"half a sample rounds up", 125.0, 4, 1},
                             {"under half rounds down", 125.0, 3, 0},
                             {"one second", 125.0, 1000, 125},
                             {"a day", 125.0, 86'400'000, 10'800'000},
                             {"another rate", 200.0, 7, 1},
                             {"before the start", 125.0, -4, 0},
                             {"a sample before", 125.0, -8, -1}};
  for (const Case& c : to_samples) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToSamples(Millis(c.ms), c.rate).value(), c.samples);
  }
  const Case to_millis[] = {{"start", 125.0, 0, 0},
                            {"one sample", 125.0, 8, 1},
                            {"a fraction truncates", 128.0, 23, 3},
                            {"a day", 125.0, 86'400'000, 10'800'000},
                            {"another rate", 200.0, 5, 1},
                            {"before the start", 125.0, -8, -1}};
  for (const Case& c : to_millis) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToMillis(SamplePos(c.samples), c.rate).value(), c.ms);
  }
  for (int32_t s = 0; s < 1000; ++s) {
    for (const double rate : {125.0, 128.0, 200.0, 250.0}) {
      const SamplePos p(s);
      ASSERT_EQ(ToSamples(ToMillis(p, rate), rate), p) << s << " at " << rate;
    }
  }
}

}  // namespace
