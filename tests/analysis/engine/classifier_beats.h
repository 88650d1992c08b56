#pragma once

// Random beats for the classification rules: every input either on, one below or one above one of
// the values the rules compare it with, or drawn from its plausible range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/engine/beat_classifier.h"
#include "analysis/engine/engine_math.h"

namespace classifier_beats {

using beat_engine::ClassifierChannel;
using beat_engine::ClassifierInput;
using beat_engine::kResultArtefact;
using beat_engine::kResultNormal;
using beat_engine::kResultVentricular;
using beat_engine::kTakenBack;
using beat_engine::SignedRoot;

// The values the rules compare each input with. A generator picks one of them and adds -1, 0 or
// +1, so that every comparison is tried on both sides and on its edge.
inline const std::vector<int32_t> kCorrelations = {-10000, -1,   0,    3600, 4900, 6400, 6724, 7395,
                                                   7743,   7744, 8099, 8100, 8280, 8281, 8464, 8648,
                                                   8835,   9024, 9215, 9216, 9408, 9603, 9604, 10000};
inline const std::vector<int32_t> kNoiseScores = {0, 2, 3, 4, 5, 6, 7, 8, 10, 11, 14};
inline const std::vector<int32_t> kAmplitudes = {0,   40,  50,  60,  80,  100, 120, 121, 140, 159, 160,
                                                 161, 200, 201, 240, 300, 400, 600, 701, 800, 1701};
inline const std::vector<int32_t> kSmallAmplitudes = {0, 40, 100, 120};
inline const std::vector<int32_t> kMeans = {0, 101, 161, 701};
// Differences between two amplitudes (mean or last normal against the beat's own).
inline const std::vector<int32_t> kDeviations = {0,   20,  30,  40,  60,  80,  81,  100, 101, 120, 121,
                                                 160, 181, 200, 201, 250, 251, 300, 301, 351, 401, 501};
// Differences of the correlations' roots (coefficient x 100).
inline const std::vector<double> kShapeChanges = {-50, -45, -40, -35, -30, -20, -15, -10, -9, -5, -4,
                                                  -3,  -2,  0,   2,   3,   4,   5,   7,   10, 11};
inline const std::vector<double> kPrematurities = {0.6,  0.65, 0.7, 0.75, 0.8, 0.83, 0.85, 0.9,
                                                   0.91, 0.95, 1.0, 1.02, 1.1, 1.2,  1.3};
inline const std::vector<int32_t> kIntervals = {0, 1, 250, 300, 393, 440, 504, 512, 624, 650, 800};
inline const std::vector<int32_t> kSampleSteps = {0, 20, 21, 30, 40, 60, 80, 100};
inline const std::vector<int16_t> kClasses = {kResultNormal, kResultVentricular, kResultArtefact, kTakenBack,
                                              0};

class Generator {
 public:
  explicit Generator(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  // A beat whose every input sits on, below or above one of its thresholds with probability
  // `edge`, and is drawn from its plausible range otherwise.
  ClassifierInput Beat(double edge) {
    edge_ = edge;
    ClassifierInput in = Loose();
    if (Coin(edge_ * 0.6)) Focus(in);
    return in;
  }

 private:
  // Every input drawn on its own.
  ClassifierInput Loose() {
    ClassifierInput in;
    for (ClassifierChannel& ch : in.channel) {
      ch.amplitude = Pick(kAmplitudes, 0, 2500);
      ch.next_amplitude = Pick(kAmplitudes, 0, 2500);
      ch.mean_amplitude = Coin(0.5) ? Near(kMeans) : Deviate(ch.amplitude);
      ch.last_normal_amplitude = Deviate(ch.amplitude);
      ch.normal_amplitude_before = Deviate(ch.last_normal_amplitude);
      ch.correlation = Pick(kCorrelations, -10000, 10000);
      ch.next_correlation = Pick(kCorrelations, -10000, 10000);
      ch.last_normal_correlation = RootShifted(ch.correlation);
      ch.clean_normal_correlation = RootShifted(ch.last_normal_correlation);
      ch.noise_score = Pick(kNoiseScores, 0, 20);
      ch.next_noise_score = Pick(kNoiseScores, 0, 20);
      ch.previous_noise_score = Pick(kNoiseScores, 0, 20);
      ch.maximum = Uniform(-1500, 2500);
      ch.minimum = ch.maximum - ch.amplitude;
      ch.previous_maximum = ch.maximum + Signed(Pick({0, 160, 250}, 0, 400));
      ch.previous_minimum = ch.minimum + Signed(Pick({0, 160, 250}, 0, 400));
      ch.noise_marked = Coin(0.15);
      ch.level_shift = Coin(0.15);
      ch.baseline_step = Coin(0.05);
      ch.baseline_jump_before = Coin(0.2);
      ch.baseline_jump_after = Coin(0.2);
      ch.previous_spike = Coin(0.3);
      // A wandering trace, or a flat one with a few steps of the sizes the rules test.
      const bool flat = Coin(edge_ * 0.5);
      int32_t level = Uniform(-1000, 1000);
      for (int16_t& s : ch.samples) {
        if (!flat)
          level += Signed(Pick(kSampleSteps, 0, 200));
        else if (Coin(0.15))
          level += Signed(Near(kSampleSteps));
        s = static_cast<int16_t>(std::clamp(level, -32768, 32767));
      }
    }
    // Both correlations' roots summing near 181 decide "similar".
    if (Coin(edge_ * 0.3)) {
      const int r0 = Uniform(81, 100);
      in.channel[0].correlation = r0 * r0 + Uniform(-1, 1);
      in.channel[1].correlation = (181 - r0) * (181 - r0) + Uniform(-1, 1);
    }
    in.have_normal = Coin(0.8);
    in.coupling_ms = Pick(kIntervals, 0, 2000);
    in.following_ms = Pick(kIntervals, 0, 2000);
    if (Coin(edge_)) {
      // A prematurity on or beside one of the rules' limits.
      const double q = kPrematurities[Index(kPrematurities.size())];
      in.coupling_ms = Uniform(150, 1500);
      in.following_ms = static_cast<int32_t>(std::lround(in.coupling_ms * (2.0 - q) / q)) + Uniform(-1, 1);
    }
    in.preceding_ms = Pick(kIntervals, 0, 2000);
    if (Coin(edge_ * 0.5)) {
      // The two intervals around the beat at 80 % or 120 % of the one before.
      const int32_t sum = in.coupling_ms + in.following_ms;
      in.preceding_ms = std::max(1, sum * 100 / (Coin(0.5) ? 80 : 120) + Uniform(-1, 1));
    }
    in.regular_rhythm = Coin(0.3);
    for (int16_t& c : in.class_history) c = Weighted();
    in.last_result = Weighted();
    if (in.last_result == kTakenBack || in.last_result == 0) in.last_result = kResultNormal;
    in.not_taken_back = Coin(0.9);
    in.clean_before = Coin(0.7);
    in.samples_since_adaptation = Pick({0, 624}, 0, 3000);
    in.reanalysis = Coin(0.1);
    return in;
  }

  // Inputs drawn together so that rules deep in a cascade are reached: clean leads between clean
  // neighbours, the correlations of one group, and amplitudes and shapes that move little unless
  // placed on an edge, so that the earlier rules of a cascade let the beat through.
  void Focus(ClassifierInput& in) {
    for (ClassifierChannel& ch : in.channel) {
      ch.noise_score = Coin(0.85) ? Uniform(0, 6) : Uniform(7, 14);
      ch.noise_marked = Coin(0.05);
      ch.level_shift = Coin(0.05);
      ch.baseline_step = Coin(0.02);
      ch.amplitude = Coin(0.2) ? Near(kSmallAmplitudes) : Pick(kAmplitudes, 121, 600);
      if (Coin(0.4)) {
        // Resized against the learned mean and the last normal beat alike: the rules often ask
        // for both.
        const int32_t by = Coin(edge_) ? Near(kDeviations) : Uniform(0, 30);
        ch.mean_amplitude = std::max(0, ch.amplitude + Signed(by));
        ch.last_normal_amplitude = std::max(0, ch.amplitude + Signed(by));
      } else {
        ch.mean_amplitude = Coin(0.2) ? Near(kMeans) : Nudge(ch.amplitude);
        ch.last_normal_amplitude = Nudge(ch.amplitude);
      }
      ch.normal_amplitude_before = Nudge(ch.last_normal_amplitude);
      if (Coin(0.7)) {
        ch.next_noise_score = Uniform(0, 4);
        ch.next_amplitude = Pick(kAmplitudes, 121, 600);
        ch.next_correlation = Pick(kCorrelations, 7745, 10000);
      }
    }
    const int group = Uniform(0, 9);
    for (int tries = 0; tries < 8; ++tries) {
      int32_t& c0 = in.channel[0].correlation;
      int32_t& c1 = in.channel[1].correlation;
      c0 = Pick(kCorrelations, -10000, 10000);
      c1 = Pick(kCorrelations, -10000, 10000);
      const double roots = SignedRoot(c0) + SignedRoot(c1);
      if (group < 3 && roots >= 181) break;
      if (group == 3 && c0 <= 6724 && c1 <= 6724) break;
      if (group > 3 && roots < 181 && (c0 > 6724 || c1 > 6724)) break;
    }
    for (ClassifierChannel& ch : in.channel) {
      ch.last_normal_correlation = Reshape(ch.correlation);
      ch.clean_normal_correlation = Reshape(ch.last_normal_correlation);
    }
    if (Coin(0.3)) {
      // One lead as the last normal beat was: the rules then hang on the other lead alone.
      ClassifierChannel& ch = in.channel[Index(2)];
      ch.mean_amplitude = ch.last_normal_amplitude = ch.normal_amplitude_before = ch.amplitude;
      ch.last_normal_correlation = ch.clean_normal_correlation = ch.correlation;
    }
    if (Coin(0.7)) {
      const double q = kPrematurities[Index(kPrematurities.size())];
      in.coupling_ms = Uniform(150, 1500);
      in.following_ms = static_cast<int32_t>(std::lround(in.coupling_ms * (2.0 - q) / q)) + Uniform(-1, 1);
    } else {
      in.coupling_ms = Uniform(600, 1000);
      in.following_ms = in.coupling_ms * Uniform(13, 20) / 10;
    }
    in.have_normal = Coin(0.95);
    in.clean_before = Coin(0.85);
    in.not_taken_back = Coin(0.97);
    if (Coin(0.2)) in.class_history = {kResultVentricular, kResultVentricular, kResultVentricular};
    if (Coin(0.3)) in.last_result = Coin(0.5) ? kResultNormal : kResultVentricular;
    if (Coin(0.05)) {
      in.last_result = kResultArtefact;
      in.coupling_ms = 393 + Uniform(-1, 1);
    }
    if (Coin(0.5)) in.samples_since_adaptation = Uniform(625, 3000);
  }

  // xorshift64*: the million beats need speed more than statistical finesse.
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  bool Coin(double p) { return static_cast<double>(Next() >> 11) * 0x1.0p-53 < p; }
  int32_t Uniform(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>((Next() >> 32) % static_cast<uint64_t>(int64_t{hi} - lo + 1));
  }
  size_t Index(size_t n) { return static_cast<size_t>(Uniform(0, static_cast<int32_t>(n) - 1)); }
  int32_t Signed(int32_t v) { return Coin(0.5) ? v : -v; }
  int32_t Near(const std::vector<int32_t>& values) { return values[Index(values.size())] + Uniform(-1, 1); }
  int32_t Pick(const std::vector<int32_t>& values, int32_t lo, int32_t hi) {
    return Coin(edge_) ? Near(values) : Uniform(lo, hi);
  }
  int16_t Weighted() { return Coin(0.5) ? kResultNormal : kClasses[Index(kClasses.size())]; }
  // An amplitude that differs from `amplitude` by one of the rules' deviations, or by chance.
  int32_t Deviate(int32_t amplitude) {
    const int32_t by = Pick(kDeviations, 0, 1200);
    return std::max(0, amplitude + Signed(by));
  }
  // An amplitude near `amplitude`: one of the rules' deviations, none, or a little.
  int32_t Nudge(int32_t amplitude) {
    if (Coin(edge_)) return Deviate(amplitude);
    return std::max(0, amplitude + (Coin(0.5) ? 0 : Signed(Uniform(1, 30))));
  }
  // A correlation whose root lies one of the rules' shape changes from `correlation`'s root, or
  // a little off it.
  int32_t Reshape(int32_t correlation) {
    if (Coin(edge_)) return RootShifted(correlation);
    const double root = std::clamp(SignedRoot(correlation) - Uniform(-3, 12), -100.0, 100.0);
    return static_cast<int32_t>(std::lround(root * std::fabs(root)));
  }
  // A correlation whose root lies one of the rules' shape changes from `correlation`'s root.
  int32_t RootShifted(int32_t correlation) {
    if (!Coin(edge_)) return Uniform(-10000, 10000);
    const double root = SignedRoot(correlation) - kShapeChanges[Index(kShapeChanges.size())];
    const int32_t squared = static_cast<int32_t>(std::lround(root * std::fabs(root)));
    return std::clamp(squared + Uniform(-2, 2), -10000, 10000);
  }

  uint64_t state_;
  double edge_ = 0.5;
};

}  // namespace classifier_beats
