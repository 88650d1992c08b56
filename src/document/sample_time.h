#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

// A sample index from the start of the recording, at the recording's rate (125 per second unless
// its sample store says otherwise). Beats, events and the extremes are placed this way. Moving it
// takes a count of samples; two of them differ by a count.
class SamplePos {
 public:
  constexpr SamplePos() = default;
  constexpr explicit SamplePos(int32_t samples) : samples_(samples) {}
  constexpr int32_t value() const { return samples_; }

  constexpr auto operator<=>(const SamplePos&) const = default;
  constexpr SamplePos operator+(int32_t samples) const { return SamplePos(samples_ + samples); }
  constexpr SamplePos operator-(int32_t samples) const { return SamplePos(samples_ - samples); }
  constexpr int32_t operator-(SamplePos other) const { return samples_ - other.samples_; }

 private:
  int32_t samples_ = 0;
};

// A time in milliseconds from the start of the recording: the browsing position, the strip, span
// and range limits. Moving it takes a duration in ms; two of them differ by a duration in ms.
class Millis {
 public:
  constexpr Millis() = default;
  constexpr explicit Millis(int32_t ms) : ms_(ms) {}
  constexpr int32_t value() const { return ms_; }

  constexpr auto operator<=>(const Millis&) const = default;
  constexpr Millis operator+(int32_t duration_ms) const { return Millis(ms_ + duration_ms); }
  constexpr Millis operator-(int32_t duration_ms) const { return Millis(ms_ - duration_ms); }
  constexpr int32_t operator-(Millis other) const { return ms_ - other.ms_; }

 private:
  int32_t ms_ = 0;
};

// The one pair of conversions between the two, at a given sample rate (samples per second): a
// time goes to the nearest sample (a half rounds up), a sample to the millisecond it starts in.
// Both keep the stored program's floating-point order (ms x 0.001 x rate, samples / rate x 1000),
// so that positions land where its files and the goldens have them (1001 samples: 8007 ms).
inline SamplePos ToSamples(Millis time, double rate) {
  const double x = time.value() * 0.001 * rate;
  const double whole = std::trunc(x);
  return SamplePos(static_cast<int32_t>(whole) + (x - whole >= 0.5 ? 1 : 0));
}

inline Millis ToMillis(SamplePos position, double rate) {
  return Millis(static_cast<int32_t>(std::trunc(position.value() / rate * 1000.0)));
}

// A duration (or a sum, mean or limit) in the other unit, unrounded: no position, so no rounding
// rule; the caller truncates or rounds as its figure needs.
constexpr double DurationSamples(double duration_ms, double rate) { return duration_ms * rate / 1000.0; }
constexpr double DurationMs(double samples, double rate) { return samples * 1000.0 / rate; }
