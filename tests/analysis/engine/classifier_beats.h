#pragma once

// Random beats for the classification rules: every input either on, one below or one above one of
// the values the rules compare it with, or drawn from its plausible range; and beats made for one
// rule each, on that rule's edges where its cascade reaches it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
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
inline const std::vector<int32_t> kCorrelations = {-10000, -1,   0,    3600, 4900, 6083, 6084, 6400, 6724,
                                                   7395,   7743, 7744, 8099, 8100, 8280, 8281, 8464, 8648,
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
    if (Coin(edge_ * 0.15)) return Recipe();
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
      // QRS spans around the learned shape's, two samples wider being the limit; none before learning.
      ch.normal_qrs_span = Coin(0.2) ? 0 : Uniform(3, 14);
      ch.qrs_span = ch.normal_qrs_span + (Coin(edge_) ? 2 + Uniform(-1, 1) : Uniform(-4, 8));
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
      const int32_t scaled = sum * 100 / (Coin(0.5) ? 80 : 120);
      in.preceding_ms = std::max(1, scaled + Uniform(-1, 1));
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

  // Beats made for one rule each: the rule's own inputs on or beside its thresholds, the rest set so
  // that every earlier rule of its cascade lets the beat through and no later rule decides the same,
  // so that moving any threshold of the rule by one step changes the outcome. Amplitudes are in the
  // engine's units (5 uV), shape changes in roots (coefficient x 100), prematurities in thousandths.
  ClassifierInput Recipe() {
    using Fill = void (Generator::*)(ClassifierInput&);
    static constexpr Fill kRecipes[] = {&Generator::SimilarVeryEarlyResizedOnBoth,
                                        &Generator::SimilarEarlyResizedWorseOnBoth,
                                        &Generator::SimilarEarlyOffNormalFitUnchanged,
                                        &Generator::SimilarVeryEarlyTallLeadWorse,
                                        &Generator::SimilarEarlyFarFromNormal,
                                        &Generator::VeryEarlyResizedWorseOverall,
                                        &Generator::VeryEarlyResizedLeadMuchWorse,
                                        &Generator::QuietEarlyResizedWorse,
                                        &Generator::QuietWorseOnBothOffNormal,
                                        &Generator::SmallerAndMuchWorse,
                                        &Generator::WorseAndFarFromMean,
                                        &Generator::VeryEarlyTallLeadWorseOtherClose,
                                        &Generator::EarlyWorseOnBoth,
                                        &Generator::LateWorseOnBoth,
                                        &Generator::MuchWorseOtherNoBetter,
                                        &Generator::SmallLeadWorseOtherResized,
                                        &Generator::SmallLeadMuchWorseOtherSmallish,
                                        &Generator::QuietFarFromNormalOtherBetter,
                                        &Generator::ResizedNoBetterOtherWorse,
                                        &Generator::SplitIntervalWorseOverall,
                                        &Generator::NoisyAfterArtefactInRun,
                                        &Generator::VeryEarlySmallerOnBoth,
                                        &Generator::OnTimeMatchingOneLeadWidened,
                                        &Generator::LongShortSmallerOnBoth,
                                        &Generator::SteepLongShortLooselyLike,
                                        &Generator::SimilarButNearlyTwiceTheMean,
                                        &Generator::OnTimeUnlikeSmallerOnOneLead,
                                        &Generator::SmallLeadBesideOneShowingNoVentricularBeat,
                                        &Generator::OnTheTWaveNoLargerOnBoth};
    ClassifierInput in = Calm();
    (this->*kRecipes[Index(std::size(kRecipes))])(in);
    // The rules read both leads alike; the mirrored beat tries the other lead's comparisons.
    if (Coin(0.5)) std::swap(in.channel[0], in.channel[1]);
    return in;
  }

  // Clean, calm, on time and as the last normal beat on both leads, between clean neighbours, with
  // the split-interval rule off: no rule finds anything here.
  ClassifierInput Calm() {
    ClassifierInput in;
    for (ClassifierChannel& ch : in.channel) {
      ch.noise_score = Uniform(0, 2);
      ch.next_noise_score = Uniform(0, 2);
      ch.previous_noise_score = Uniform(0, 2);
      ch.next_amplitude = Uniform(200, 400);
      ch.next_correlation = Uniform(8300, 10000);
      Size(ch, Uniform(220, 400), 0, 0);
      Shape(ch, 90, 0);
    }
    in.have_normal = true;
    Early(in, 1000);
    in.preceding_ms = 0;
    in.class_history = {kResultNormal, kResultNormal, kResultNormal};
    in.last_result = kResultNormal;
    in.samples_since_adaptation = 3000;
    return in;
  }

  // The amplitude, the learned mean and the last normal amplitude; a positive `by` is a beat smaller
  // than that reference.
  static void Size(ClassifierChannel& ch, int32_t amplitude, int32_t mean_by, int32_t normal_by) {
    ch.amplitude = amplitude;
    ch.mean_amplitude = amplitude + mean_by;
    ch.last_normal_amplitude = ch.normal_amplitude_before = amplitude + normal_by;
    ch.maximum = amplitude / 2;
    ch.minimum = ch.maximum - amplitude;
    ch.previous_maximum = ch.maximum;
    ch.previous_minimum = ch.minimum;
  }
  // Whole roots make the shape changes exact, so that they sit on the rules' edges.
  static void Shape(ClassifierChannel& ch, int32_t root, int32_t change, int32_t trend = 0) {
    ch.correlation = root * root;
    const int32_t normal = root - change;
    ch.last_normal_correlation = normal * normal;
    ch.clean_normal_correlation = (normal - trend) * (normal - trend);
  }
  // Intervals adding up to 2 s give the prematurity in thousandths exactly.
  static void Early(ClassifierInput& in, int32_t thousandths) {
    in.coupling_ms = thousandths;
    in.following_ms = 2000 - thousandths;
  }
  int32_t Edge(int32_t threshold) { return threshold + Uniform(-1, 1); }
  int32_t EdgeOr(bool on_edge, int32_t threshold, int32_t lo, int32_t hi) {
    return on_edge ? Edge(threshold) : Uniform(lo, hi);
  }
  // A prematurity within a hundredth of a limit, on it or in half steps around it.
  int32_t NearQ(bool on_edge, int32_t limit, int32_t lo, int32_t hi) {
    return on_edge ? limit + 5 * Uniform(-2, 2) : Uniform(lo, hi);
  }
  void Split(int32_t sum, int32_t most, int32_t& a, int32_t& b) {
    a = Uniform(std::max(0, sum - most), std::min(sum, most));
    b = sum - a;
  }
  int32_t Sign() { return Coin(0.5) ? 1 : -1; }
  // One draw per statement wherever a call takes several: the order of a call's arguments and of
  // an operator's operands is the compiler's choice, and the committed digests were drawn with the
  // last argument first and the sign before the size.
  int32_t SignedUniform(int32_t lo, int32_t hi) {
    const int32_t sign = Sign();
    return sign * Uniform(lo, hi);
  }

  // Similar beats (group 0).

  // Very early, fitting the learned shape a little worse than the last normal beat, resized on
  // both leads together but on neither alone by as much as the earlier rules ask.
  void SimilarVeryEarlyResizedOnBoth(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    Early(in, Uniform(500, 595));
    const int32_t change = EdgeOr(at == 0, -5, -14, -6);
    const int32_t mean = EdgeOr(at == 1, 120, 121, 200);
    const int32_t normal = EdgeOr(at == 2, 120, 121, 200);
    int32_t m0, m1, n0, n1;
    Split(mean, 200, m0, m1);
    Split(normal, 200, n0, n1);
    {
      const int32_t normal_by = Sign() * n0;
      const int32_t mean_by = Sign() * m0;
      Size(in.channel[0], Uniform(250, 400), mean_by, normal_by);
    }
    {
      const int32_t normal_by = Sign() * n1;
      const int32_t mean_by = Sign() * m1;
      Size(in.channel[1], Uniform(250, 400), mean_by, normal_by);
    }
    if (at == 3) {
      // A lead on the coefficient limit of the rule.
      const int32_t first = std::max(-5, change / 2);
      Shape(in.channel[0], 95, first);
      in.channel[0].correlation = Edge(9025);
      Shape(in.channel[1], 91, change - first);
      return;
    }
    Shape(in.channel[0], Uniform(91, 93), change / 2);
    Shape(in.channel[1], Uniform(91, 93), change - change / 2);
  }

  // Early and clean, far from the last normal amplitude on a lead whose fit barely changed.
  void SimilarEarlyOffNormalFitUnchanged(ClassifierInput& in) {
    Early(in, Uniform(700, 790));
    const int32_t normal_by = Uniform(301, 400);
    Size(in.channel[0], Uniform(220, 400), 0, normal_by);
    const int32_t root = Uniform(88, 100);
    Shape(in.channel[0], root, Edge(2));
    const int32_t other = Uniform(-3, 3);
    Shape(in.channel[1], Uniform(std::max(181 - root, other + 1), std::min(100, 100 + other)), other);
  }

  // Early and clean, resized against the last normal beat over both leads, fitting worse on both.
  void SimilarEarlyResizedWorseOnBoth(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    Early(in, NearQ(at == 0, 900, 700, 890));
    int32_t n0, n1;
    Split(EdgeOr(at == 1, 300, 301, 400), 300, n0, n1);
    {
      const int32_t normal_by = Sign() * n0;
      Size(in.channel[0], Uniform(320, 400), 0, normal_by);
    }
    {
      const int32_t normal_by = Sign() * n1;
      Size(in.channel[1], Uniform(320, 400), 0, normal_by);
    }
    const int32_t worse = EdgeOr(at == 2, -9, -12, -10);
    const int32_t other = EdgeOr(at == 3, -4, -7, -5);
    // Whole roots under 100 whose sum still makes the beat similar.
    const int32_t slack = Uniform(0, 19 + worse + other);
    Shape(in.channel[0], 100 + worse - slack / 2, worse);
    Shape(in.channel[1], 100 + other - (slack - slack / 2), other);
  }

  // Very early with a clean tall lead fitting clearly worse and the other not quite matching.
  void SimilarVeryEarlyTallLeadWorse(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    Early(in, NearQ(at == 0, 650, 500, 640));
    Size(in.channel[0], EdgeOr(at == 1, 200, 201, 400), 0, 0);
    Shape(in.channel[0], 84, at == 2 ? Edge(-15) : -16);
    Shape(in.channel[1], 97, 0);
    if (at == 3) in.channel[1].correlation = Edge(9604);
  }

  // Early and nearly clean (or clean, for the rule before), far from the last normal amplitude and
  // fitting worse on that lead, the other lead fitting better by up to the rule's limit.
  void SimilarEarlyFarFromNormal(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    Early(in, NearQ(at == 2, 900, 700, 890));
    in.channel[0].noise_score = Coin(0.5) ? 3 : Uniform(0, 2);
    in.channel[1].noise_score = Uniform(0, 3);
    const int32_t normal_by = Uniform(401, 450);
    Size(in.channel[0], Uniform(220, 400), 0, normal_by);
    const int32_t worse = EdgeOr(at == 1, -3, -8, -4);
    const int32_t better = EdgeOr(at == 0, 4, 1, 3);
    const int32_t root = Uniform(86, 100 + worse);
    Shape(in.channel[0], root, worse);
    Shape(in.channel[1], Uniform(std::max(181 - root, better + 1), 100), better);
  }

  // Undecided beats (group 2).

  // Very early and resized on one lead, or on both by less, fitting worse overall; the resized lead
  // fits better and the other worse, so that no other rule takes the beat.
  void VeryEarlyResizedWorseOverall(ClassifierInput& in) {
    const int at = Uniform(0, 4);
    in.clean_before = false;
    Early(in, NearQ(at == 0, 700, 500, 690));
    for (ClassifierChannel& ch : in.channel) ch.noise_score = Uniform(0, 3);
    const bool pair = Coin(0.5);
    const int32_t big = pair ? 300 : 400;
    const int32_t a_mean = EdgeOr(at == 1, big, big + 1, big + 99);
    const int32_t a_normal = EdgeOr(at == 2, big, big + 1, big + 99);
    const int32_t b_mean = pair ? EdgeOr(at == 3, 200, 201, 250) : Uniform(0, 150);
    const int32_t b_normal = pair ? EdgeOr(at == 4, 200, 201, 250) : Uniform(0, 150);
    {
      const int32_t normal_by = Sign() * a_normal;
      const int32_t mean_by = Sign() * a_mean;
      Size(in.channel[0], Uniform(610, 1000), mean_by, normal_by);
    }
    {
      const int32_t normal_by = Sign() * b_normal;
      const int32_t mean_by = Sign() * b_mean;
      Size(in.channel[1], Uniform(610, 1000), mean_by, normal_by);
    }
    // Both at r = 0.9: undecided, yet neither lead counts as unlike the learned shape.
    Shape(in.channel[0], 90, 6);
    Shape(in.channel[1], 90, Edge(-3) - 6);
  }

  // Very early between clean neighbours, one lead resized and fitting clearly worse.
  void VeryEarlyResizedLeadMuchWorse(ClassifierInput& in) {
    const int at = Uniform(0, 1);
    Early(in, NearQ(at == 0, 700, 500, 690));
    const int32_t by = Uniform(101, 200);
    Size(in.channel[0], Uniform(160, 200), by, by);
    const int32_t worse = at == 1 ? Edge(-15) : -15;
    Shape(in.channel[0], Uniform(70, 100 + worse), worse);
    Size(in.channel[1], Uniform(160, 400), 0, 0);
    const int32_t change = Uniform(0, 3);
    Shape(in.channel[1], Uniform(83, 89), change);
  }

  // Quiet leads between clean neighbours, early, resized on one lead, fitting worse overall or on
  // that lead alone.
  void QuietEarlyResizedWorse(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    const int32_t by = EdgeOr(at == 2, 100, 101, 150);
    Size(in.channel[0], Uniform(160, 200), -by, -by);
    Size(in.channel[1], Uniform(121, 400), 0, 0);
    int32_t worse, other;
    if (Coin(0.5)) {
      // Worse overall: each lead no worse than the second test asks.
      const int32_t sum = EdgeOr(at == 0, -15, -19, -16);
      worse = Uniform(std::max(-15, sum + 1), std::min(-12, sum + 4));
      other = sum - worse;
      Early(in, NearQ(at == 1, 800, 700, 790));
    } else {
      worse = EdgeOr(at == 0, -15, -19, -16);
      other = std::max(Uniform(-4, 2), -15 - worse);
      Early(in, NearQ(at == 1, 850, 800, 840));
    }
    Shape(in.channel[0], Uniform(60, 100 + worse), worse);
    Shape(in.channel[1], Uniform(std::max(83, other + 1), 95), other);
  }

  // Quiet, unmarked, both leads of fair size between clean neighbours, fitting worse on both, a
  // little off the last normal amplitude.
  void QuietWorseOnBothOffNormal(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    Early(in, Uniform(860, 1000));
    for (ClassifierChannel& ch : in.channel) ch.noise_score = Uniform(0, 3);
    int32_t n0, n1;
    Split(EdgeOr(at == 2, 60, 61, 120), 120, n0, n1);
    Size(in.channel[0], Uniform(161, 400), 0, -n0);
    Size(in.channel[1], Uniform(161, 400), 0, -n1);
    const int32_t worse = EdgeOr(at == 0, -10, -15, -11);
    const int32_t other = EdgeOr(at == 1, -5, -9, -6);
    Shape(in.channel[0], Uniform(60, 100 + worse), worse);
    Shape(in.channel[1], Uniform(83, 100 + other), other);
  }

  // Clean leads, smaller than the last normal beat and fitting much worse on a lead, the other lead
  // fitting worse and either unlike the shape or off both amplitudes.
  void SmallerAndMuchWorse(ClassifierInput& in) {
    const int at = Uniform(0, 6);
    in.clean_before = false;
    Early(in, Uniform(1030, 1250));
    for (ClassifierChannel& ch : in.channel) ch.noise_score = Uniform(0, 3);
    ClassifierChannel& k = in.channel[0];
    ClassifierChannel& o = in.channel[1];
    const bool much = Coin(0.5);
    const int32_t excess = EdgeOr(at == 0, 40, 41, 100);
    const int32_t amplitude = much ? EdgeOr(at == 2, 60, 61, 160) : EdgeOr(at == 2, 160, 161, 200);
    const int32_t worse = much ? EdgeOr(at == 1, -45, -50, -46) : EdgeOr(at == 1, -20, -44, -21);
    Size(k, amplitude, 0, excess);
    Shape(k, Uniform(20, 100 + worse), worse);
    const int32_t other = EdgeOr(at == 3, -5, -8, -6);
    if (at == 4) {
      // The other lead's coefficient on the close-shape limit, its amplitude near the normal one.
      const int32_t normal_by = SignedUniform(0, 80);
      const int32_t mean_by = SignedUniform(0, 100);
      Size(o, Uniform(121, 400), mean_by, normal_by);
      Shape(o, 91, other);
      o.correlation = Edge(8281);
    } else {
      const int32_t mean = EdgeOr(at == 5, 80, 81, 100);
      const int32_t normal = EdgeOr(at == 6, 80, 81, 100);
      {
        const int32_t normal_by = Sign() * normal;
        const int32_t mean_by = Sign() * mean;
        Size(o, Uniform(121, 400), mean_by, normal_by);
      }
      Shape(o, at >= 5 ? Uniform(92, 100 + other) : Uniform(83, 100 + other), other);
    }
  }

  // Clean, fitting worse and far from the learned mean on a lead, less far from the last normal
  // amplitude than the second test asks.
  void WorseAndFarFromMean(ClassifierInput& in) {
    in.clean_before = false;
    Early(in, Uniform(1030, 1250));
    for (ClassifierChannel& ch : in.channel) ch.noise_score = Uniform(0, 3);
    const int32_t worse = EdgeOr(Coin(0.7), -15, -19, -16);
    const int32_t normal_by = SignedUniform(201, 300);
    const int32_t mean_by = SignedUniform(201, 300);
    Size(in.channel[0], Uniform(320, 600), mean_by, normal_by);
    Shape(in.channel[0], Uniform(60, 100 + worse), worse);
    Size(in.channel[1], Uniform(121, 400), 0, 0);
    const int32_t other = Uniform(-5, 3);
    Shape(in.channel[1], Uniform(std::max(83, other + 1), 94), other);
  }

  // Very early between clean neighbours, a clean tall lead fitting clearly worse while the other
  // matches too closely for the rule before.
  void VeryEarlyTallLeadWorseOtherClose(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    Early(in, NearQ(at == 0, 650, 500, 640));
    Size(in.channel[0], EdgeOr(at == 1, 200, 201, 400), 0, 0);
    const int32_t worse = EdgeOr(at == 2, -15, -30, -16);
    Shape(in.channel[0], Uniform(50, std::min(84, 100 + worse)), worse);
    Size(in.channel[1], Uniform(160, 400), 0, 0);
    const int32_t root = Uniform(96, 97);
    Shape(in.channel[1], root, Uniform(0, 3));
  }

  // Both leads clean and of fair size, early, fitting worse on both, one clearly; or as early as
  // the next rule asks while tall.
  void EarlyWorseOnBoth(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    const bool tall = Coin(0.5);
    Early(in, tall ? NearQ(at == 0, 850, 830, 840) : NearQ(at == 0, 830, 760, 820));
    Size(in.channel[0], tall ? Uniform(201, 400) : Uniform(161, 400), 0, 0);
    Size(in.channel[1], tall ? Uniform(201, 400) : Uniform(161, 200), 0, 0);
    const int32_t worse = tall ? Uniform(-14, -11) : EdgeOr(at == 1, -5, -14, -6);
    const int32_t other = tall ? Uniform(-20, -6) : EdgeOr(at == 2, -15, -20, -16);
    Shape(in.channel[0], Uniform(83, std::min(86, 100 + worse)), worse);
    Shape(in.channel[1], Uniform(40, 100 + other), other);
  }

  // Both clean and nearly tall, a little late, one lead fitting much worse, the other a little.
  void LateWorseOnBoth(ClassifierInput& in) {
    const int at = Uniform(0, 1);
    Early(in, Uniform(950, 1015));
    ClassifierChannel& k = in.channel[0];
    ClassifierChannel& o = in.channel[1];
    Size(k, Uniform(201, 400), 0, 0);
    Size(o, Uniform(201, 400), 0, 0);
    if (at == 0) {
      const int32_t amplitude = Edge(200);
      Size(Coin(0.5) ? k : o, amplitude, 0, 0);
    }
    const int32_t worse = EdgeOr(at == 1, -5, -15, -6);
    Shape(k, Uniform(83, 100 + worse), worse);
    const int32_t much = Uniform(-50, -31);
    Shape(o, Uniform(30, 100 + much), much);
  }

  // Both clean and tall: one lead fitting much worse, the other no better (too late for the rules
  // before), or resized and fitting worse while the other fits worse.
  void MuchWorseOtherNoBetter(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    ClassifierChannel& k = in.channel[0];
    ClassifierChannel& o = in.channel[1];
    Size(o, Uniform(201, 400), 0, 0);
    if (Coin(0.5)) {
      Early(in, Uniform(1300, 1500));
      Size(k, Uniform(201, 400), 0, 0);
      const int32_t worse = Uniform(-60, -51);
      Shape(k, Uniform(20, 100 + worse), worse);
      const int32_t change = at == 0 ? Edge(0) : Uniform(1, 3);
      const int32_t trend = at == 0 ? Uniform(1, 3) : Edge(0);
      Shape(o, Uniform(83, 95), change, trend);
      return;
    }
    in.clean_before = false;
    Early(in, Uniform(950, 1290));
    int32_t mean = Uniform(101, 200), normal = Uniform(101, 200);
    if (at == 0) (Coin(0.5) ? mean : normal) = Edge(100);
    Size(k, Uniform(201, 400), -mean, -normal);
    const int32_t worse = EdgeOr(at == 2, -15, -20, -16);
    Shape(k, Uniform(50, 100 + worse), worse);
    const int32_t other = EdgeOr(at == 1, -5, -17, -6);
    Shape(o, Uniform(83, 100 + other), other);
  }

  // One lead small and nearly matching, the other clean, resized and fitting clearly worse, on time.
  void SmallLeadWorseOtherResized(ClassifierInput& in) {
    in.clean_before = false;
    Early(in, Uniform(900, 1250));
    for (ClassifierChannel& ch : in.channel) ch.noise_score = Uniform(0, 3);
    ClassifierChannel& small = in.channel[0];
    ClassifierChannel& o = in.channel[1];
    Size(small, Coin(0.3) ? Edge(120) : Uniform(1, 119), 0, 0);
    const int32_t root = Uniform(94, 95);
    Shape(small, root, std::max(root - 100, Edge(-5)));
    int32_t mean = Uniform(201, 300), normal = Uniform(201, 300);
    if (Coin(0.3)) (Coin(0.5) ? mean : normal) = Edge(200);
    Size(o, Uniform(301, 600), -mean, -normal);
    const int32_t worse = EdgeOr(Coin(0.6), -15, -20, -16);
    Shape(o, Uniform(70, 100 + worse), worse);
  }

  // A small restless lead fitting much worse and far from its normal amplitude; the other lead on
  // the small-lead limit, matching the shape loosely.
  void SmallLeadMuchWorseOtherSmallish(ClassifierInput& in) {
    Early(in, Uniform(1030, 1250));
    ClassifierChannel& small = in.channel[0];
    ClassifierChannel& o = in.channel[1];
    small.noise_score = Uniform(2, 3);
    o.noise_score = Uniform(0, 3);
    const int32_t normal_by = Uniform(301, 400);
    const int32_t mean_by = Uniform(0, 200);
    Size(small, Uniform(1, 120), mean_by, normal_by);
    const int32_t worse = Uniform(-30, -21);
    Shape(small, Uniform(70, 100 + worse), worse);
    Size(o, Edge(120), 0, 0);
    Shape(o, 90, Uniform(0, 3));
    o.correlation = Uniform(8100, 8280);
  }

  // Quiet and unmarked, early but not quite as early as the second test asks, fitting worse and far
  // from the last normal amplitude on a lead while the other fits better.
  void QuietFarFromNormalOtherBetter(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    Early(in, Uniform(850, 895));
    for (ClassifierChannel& ch : in.channel) ch.noise_score = Uniform(0, 3);
    const int32_t normal_by = -EdgeOr(at == 2, 250, 251, 400);
    Size(in.channel[0], Uniform(410, 600), 0, normal_by);
    const int32_t worse = EdgeOr(at == 1, -3, -19, -4);
    const int32_t root = Uniform(60, std::min(97, 100 + worse));
    Shape(in.channel[0], root, worse);
    const int32_t better = EdgeOr(at == 0, 7, 1, 6);
    Shape(in.channel[1], Uniform(83, std::min(93, 180 - root)), better);
  }

  // Between clean neighbours, on time: a clean lead resized that fits no better, the other worse.
  // Both at r = 0.9, so that the rule before, for beats unlike the shape, stays out.
  void ResizedNoBetterOtherWorse(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    Early(in, Uniform(1030, 1250));
    const int32_t mean = EdgeOr(at == 2, 180, 181, 200);
    const int32_t normal = EdgeOr(at == 3, 180, 181, 400);
    {
      const int32_t normal_by = Sign() * normal;
      const int32_t mean_by = Sign() * mean;
      Size(in.channel[0], Uniform(410, 600), mean_by, normal_by);
    }
    Shape(in.channel[0], 90, EdgeOr(at == 0, 0, -3, -1));
    Shape(in.channel[1], 90, EdgeOr(at == 1, -5, -9, -6));
  }

  // A beat that splits the interval before it and that no group rule takes: ventricular when
  // resized on both leads together after a clean beat and fitting worse overall, or between clean
  // neighbours when fitting much worse overall.
  void SplitIntervalWorseOverall(ClassifierInput& in) {
    Early(in, Uniform(950, 1150));
    in.preceding_ms = in.coupling_ms + in.following_ms;
    int32_t a, b;
    if (Coin(0.5)) {
      for (ClassifierChannel& ch : in.channel) {
        ch.next_noise_score = 10;
        ch.next_correlation = 0;
        const int32_t normal_by = SignedUniform(101, 200);
        const int32_t mean_by = SignedUniform(101, 200);
        Size(ch, Uniform(320, 600), mean_by, normal_by);
      }
      const int32_t sum = Edge(-10);
      a = Uniform(std::max(-9, sum + 1), -1);
      b = sum - a;
      Shape(in.channel[0], Uniform(83, 90), a);
      Shape(in.channel[1], Uniform(70, 90), b);
      return;
    }
    for (ClassifierChannel& ch : in.channel) Size(ch, Uniform(121, 200), 0, 0);
    const int32_t sum = Edge(-35);
    a = Uniform(-17, -15);
    b = sum - a;
    Shape(in.channel[0], Uniform(83, 100 + a), a);
    Shape(in.channel[1], Uniform(60, 100 + b), b);
  }

  // Ventricular by the first undecided rule right after an artefact, a lead on the noise limit, in
  // a run of ventricular beats: the marks tell whether it stayed ventricular.
  void NoisyAfterArtefactInRun(ClassifierInput& in) {
    in.last_result = kResultArtefact;
    in.coupling_ms = Uniform(250, 392);
    in.following_ms = Uniform(300, 1000);
    in.class_history = {kResultNormal, kResultVentricular, kResultVentricular};
    ClassifierChannel& b = in.channel[0];
    ClassifierChannel& a = in.channel[1];
    const int32_t worse = Uniform(-15, -10);
    const int32_t normal_by = SignedUniform(301, 400);
    const int32_t mean_by = SignedUniform(301, 400);
    Size(b, Uniform(500, 800), mean_by, normal_by);
    Shape(b, Uniform(60, 85), worse);
    Shape(a, Uniform(90, 95), 0);
    const bool first = Coin(0.5);
    in.channel[first ? 0 : 1].noise_score = Edge(5);
    in.channel[first ? 1 : 0].noise_score = Uniform(0, 3);
  }
  // Group 2, called ventricular by a small lead beside a quiet one unlike the shape, very early and
  // below 0.7 of the learned mean on both leads, or on one of those limits: the early small beat
  // is given back as normal.
  void VeryEarlySmallerOnBoth(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    Early(in, NearQ(at == 0, 700, 550, 690));
    ClassifierChannel& small = in.channel[0];
    ClassifierChannel& o = in.channel[1];
    const int32_t small_mean = 10 * Uniform(14, 17);
    const int32_t small_amplitude =
        at == 1 ? small_mean * 7 / 10 + Uniform(-1, 1) : Uniform(60, small_mean * 7 / 10 - 2);
    Size(small, small_amplitude, small_mean - small_amplitude, 0);
    const int32_t small_change = Uniform(-10, 0);
    Shape(small, Uniform(40, 80), small_change);
    const int32_t mean = 10 * Uniform(30, 60);
    const int32_t amplitude = at == 2 ? mean * 7 / 10 + Uniform(-1, 1) : Uniform(121, mean * 7 / 10 - 2);
    Size(o, amplitude, mean - amplitude, 0);
    const int32_t change = Uniform(-10, 0);
    Shape(o, Uniform(40, 69), change);
  }

  // Group 1, unlike the shape on both clean leads, its prematurity near 1, below 0.7 of the learned
  // mean on one lead and below the mean on the other, or on one of those limits: a beat on time,
  // smaller on a lead and no larger on the other is given back as normal.
  void OnTimeUnlikeSmallerOnOneLead(ClassifierInput& in) {
    const int at = Uniform(0, 2);
    Early(in, NearQ(at == 0, 1000, 1010, 1300));
    ClassifierChannel& small = in.channel[0];
    ClassifierChannel& other = in.channel[1];
    const int32_t small_mean = 10 * Uniform(30, 60);
    const int32_t small_amplitude =
        at == 1 ? small_mean * 7 / 10 + Uniform(-1, 1) : Uniform(121, small_mean * 7 / 10 - 2);
    Size(small, small_amplitude, small_mean - small_amplitude, small_mean - small_amplitude);
    const int32_t mean = 10 * Uniform(30, 60);
    const int32_t amplitude = at == 2 ? mean + Uniform(-1, 1) : Uniform(121, mean - 2);
    Size(other, amplitude, mean - amplitude, mean - amplitude);
    for (ClassifierChannel& ch : in.channel) {
      const int32_t change = Uniform(-20, -3);
      Shape(ch, Uniform(30, 77), change);
    }
  }

  // Group 2, called ventricular beside a lead of 0.6 mV or less under its learned mean, the other
  // lead either quiet, like the shape at r 0.9 and at most its learned size, or restless (noise 5),
  // unlike it (r under 0.7) and at most 1.5 times its learned size; or on one of those limits: the
  // call rests on the small lead's noise and the beat is an artefact.
  void SmallLeadBesideOneShowingNoVentricularBeat(ClassifierInput& in) {
    const int at = Uniform(0, 4);
    Early(in, Uniform(700, 790));
    ClassifierChannel& small = in.channel[0];
    ClassifierChannel& other = in.channel[1];
    const int32_t small_amplitude = at == 0 ? Edge(120) : Uniform(60, 119);
    const int32_t small_by = at == 1 ? Uniform(-1, 1) : Uniform(101, 200);
    Size(small, small_amplitude, small_by, small_by);
    {
      const int32_t change = Uniform(-25, -16);
      Shape(small, Uniform(20, 60), change);
    }
    const int32_t mean = 10 * Uniform(25, 50);
    if (Coin(0.5)) {
      // Quiet and like the shape; resized where the small lead is not.
      const int32_t amplitude = at == 3 ? mean + Uniform(-1, 1) : mean - Uniform(101, 200);
      Size(other, amplitude, mean - amplitude, mean - amplitude);
      const int32_t change = Uniform(-6, -1);
      Shape(other, Uniform(90, 94), change);
      if (at == 2) other.correlation = Edge(8100);
      return;
    }
    // Restless and unlike the shape.
    other.noise_score = at == 4 ? Uniform(4, 6) : Uniform(5, 6);
    const int32_t amplitude = at == 3 ? mean * 3 / 2 + Uniform(-1, 1) : Uniform(mean / 2, mean * 3 / 2 - 2);
    Size(other, amplitude, mean - amplitude, mean - amplitude);
    const int32_t change = Uniform(-10, 0);
    Shape(other, Uniform(30, 69), change);
    if (at == 2) other.correlation = Edge(4900);
  }

  // Group 2, called ventricular by a small lead beside a quiet one unlike the shape, under 300 ms
  // after a normal beat and no larger than the learned mean on both leads (over 0.7 of it, where
  // the very early small beat is given back as normal), or on one of those limits: a T wave or
  // noise detected as a beat, an artefact.
  void OnTheTWaveNoLargerOnBoth(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    Early(in, at == 0 ? Edge(300) : Uniform(150, 298));
    if (at == 1) in.last_result = kResultVentricular;
    const auto size = [&](ClassifierChannel& ch, int32_t mean, bool on_limit) {
      const int32_t amplitude = on_limit ? mean + Uniform(-1, 1) : Uniform(mean * 7 / 10 + 1, mean - 1);
      Size(ch, amplitude, mean - amplitude, mean - amplitude);
      const int32_t change = Uniform(-10, 0);
      Shape(ch, Uniform(40, 69), change);
    };
    size(in.channel[0], Uniform(100, 118), at == 2);
    size(in.channel[1], 10 * Uniform(30, 60), at == 3);
  }

  // Group 2, called ventricular by a quiet lead unlike the shape beside a small one that matches it
  // on time; the quiet lead's QRS one sample less, as much as or one more than two samples wider than
  // the learned shape's, its learned mean sometimes on the small lead's limit: the on-time override
  // gives the beat back as normal unless it widened on a lead of telling size.
  void OnTimeMatchingOneLeadWidened(ClassifierInput& in) {
    ClassifierChannel& unlike = in.channel[0];
    ClassifierChannel& small = in.channel[1];
    if (Coin(0.3)) {
      // The learned mean of the widened lead on the limit of a lead too small to measure.
      const int32_t larger = Uniform(201, 300);
      const int32_t mean = Edge(121);
      Size(unlike, mean + larger, -larger, -larger);
    } else {
      const int32_t by = SignedUniform(201, 300);
      Size(unlike, Uniform(450, 600), by, by);
    }
    // Two draws in one call's arguments would come in the order each compiler picks.
    const int32_t unlike_root = Uniform(30, 69);
    Shape(unlike, unlike_root, Uniform(-10, 0));
    Size(small, Uniform(60, 120), 0, 0);
    Shape(small, Uniform(94, 99), 0);
    for (ClassifierChannel& ch : in.channel) ch.normal_qrs_span = Uniform(4, 12);
    small.qrs_span = small.normal_qrs_span + Uniform(-2, 1);
    unlike.qrs_span = unlike.normal_qrs_span + Edge(2);
    Early(in, Uniform(920, 1150));
  }

  // Unlike the shape on both leads, coupled under 0.6 of the interval before it and between 40 and
  // 75 % of the learned mean on both leads, or on one of those limits: a long-short sequence's
  // aberrated beat is given back as normal.
  void LongShortSmallerOnBoth(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    in.preceding_ms = Uniform(900, 1500);
    const int32_t limit = in.preceding_ms * 60 / 100;
    in.coupling_ms = at == 0 ? limit + Uniform(-1, 1) : Uniform(300, limit - 2);
    in.following_ms = Uniform(in.coupling_ms, 1800);
    for (size_t k = 0; k < 2; ++k) {
      ClassifierChannel& ch = in.channel[k];
      const int32_t mean = 10 * Uniform(35, 60);
      int32_t amplitude = Uniform(mean * 41 / 100, mean * 74 / 100);
      if (at == 1 && k == 0) amplitude = mean * 75 / 100 + Uniform(-1, 1);
      if (at == 2 && k == 1) amplitude = mean * 40 / 100 + Uniform(-1, 1);
      Size(ch, amplitude, mean - amplitude, 0);
      const int32_t change = Uniform(-10, 0);
      Shape(ch, Uniform(30, 69), change);
    }
  }

  // Loosely like the shape on both leads, one lead tall and fitting worse, the other small, coupled
  // from 300 ms on under 0.3 of the interval before it; or on one of those limits (a lead at r 0.7),
  // or after the pause of a ventricular beat: the steep long-short sequence gives the beat back as
  // normal but after a ventricular beat.
  void SteepLongShortLooselyLike(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    in.preceding_ms = Uniform(1200, 2400);
    const int32_t limit = in.preceding_ms * 30 / 100;
    if (at == 0) {
      in.coupling_ms = Edge(limit);
    } else if (at == 1) {
      in.coupling_ms = Edge(300);
    } else {
      in.coupling_ms = Uniform(301, limit - 2);
    }
    in.following_ms = Uniform(in.coupling_ms * 3 / 2, 2000);
    if (at == 3 && Coin(0.5)) in.class_history[1] = kResultVentricular;
    ClassifierChannel& tall = in.channel[0];
    ClassifierChannel& small = in.channel[1];
    const int32_t mean = Uniform(170, 300);
    const int32_t amplitude = Uniform(mean, 2 * mean);
    Size(tall, amplitude, mean - amplitude, mean - amplitude);
    {
      const int32_t change = Uniform(-10, -4);
      Shape(tall, Uniform(71, 80), change);
    }
    if (at == 3) tall.correlation = Edge(4900);
    Size(small, Uniform(100, 150), 0, 0);
    const int32_t change = Uniform(-10, -6);
    Shape(small, Uniform(83, 88), change);
  }

  // Like the learned shape on both leads, early, one lead 1.8 times a learned mean of 0.5 mV, or on
  // one of those limits: the size calls it ventricular.
  void SimilarButNearlyTwiceTheMean(ClassifierInput& in) {
    const int at = Uniform(0, 3);
    Early(in, NearQ(at == 0, 950, 700, 940));
    ClassifierChannel& tall = in.channel[0];
    const int32_t mean = EdgeOr(at == 1, 100, 102, 300);
    const int32_t amplitude =
        at == 2 ? mean * 18 / 10 + Uniform(-1, 1) : Uniform(mean * 18 / 10 + 2, mean * 5 / 2);
    Size(tall, amplitude, mean - amplitude, 0);
    Shape(tall, Uniform(95, 99), 0);
    Shape(in.channel[1], Uniform(95, 99), 0);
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
  int32_t Near(const std::vector<int32_t>& values) {
    const int32_t value = values[Index(values.size())];
    return value + Uniform(-1, 1);
  }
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
