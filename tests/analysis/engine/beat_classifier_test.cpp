// The classification rules held against the frozen reference copy of them (frozen_classifier.cpp):
// on every threshold of every rule, one below, on it and one above, and on about a million random
// beats, both must decide the same class, group and marks and compute the same features.
#include "analysis/engine/beat_classifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/engine/engine_math.h"
#include "classifier_beats.h"
#include "frozen_classifier.h"

using namespace beat_engine;

namespace {

using classifier_beats::Generator;

std::string Describe(const ClassifierDecision& d) {
  const ClassifierMarks& m = d.marks;
  const ClassifierFeatures& f = d.features;
  std::ostringstream out;
  out << "result " << d.result << " rule " << d.rule_result << " group " << d.group << " after "
      << d.clean_after << " adapt " << d.adapt_reference << " marks " << m.quiet_after << m.spike[0]
      << m.spike[1] << m.plateau[0] << m.plateau[1] << m.small_beat << m.diminutive << m.doubtful
      << m.mismatch_first << m.mismatch_second << m.mismatch_both << m.similar << m.huge << " q "
      << f.prematurity;
  for (int k = 0; k < 2; ++k) {
    out << " | c" << f.correlation[k] << " cn" << f.next_correlation[k] << " n" << f.noise_score[k] << " a"
        << f.amplitude[k] << " m" << f.mean_amplitude[k] << " e" << f.mean_deviation[k] << " g"
        << f.normal_deviation[k] << " s" << f.normal_excess[k] << " l" << f.normal_change[k] << " d"
        << f.shape_change[k] << " dd" << f.normal_shape_trend[k] << " k" << f.noise_marked[k];
  }
  out << " A" << f.coupling_ms << " P" << f.following_ms;
  return out.str();
}

bool Same(const ClassifierDecision& a, const ClassifierDecision& b) {
  const ClassifierMarks& m = a.marks;
  const ClassifierMarks& n = b.marks;
  const ClassifierFeatures& f = a.features;
  const ClassifierFeatures& g = b.features;
  return a.result == b.result && a.rule_result == b.rule_result && a.group == b.group &&
         a.clean_after == b.clean_after && a.adapt_reference == b.adapt_reference &&
         m.quiet_after == n.quiet_after && m.spike == n.spike && m.plateau == n.plateau &&
         m.small_beat == n.small_beat && m.diminutive == n.diminutive && m.doubtful == n.doubtful &&
         m.mismatch_first == n.mismatch_first && m.mismatch_second == n.mismatch_second &&
         m.mismatch_both == n.mismatch_both && m.similar == n.similar && m.huge == n.huge &&
         f.correlation == g.correlation && f.next_correlation == g.next_correlation &&
         f.noise_score == g.noise_score && f.amplitude == g.amplitude &&
         f.mean_amplitude == g.mean_amplitude && f.mean_deviation == g.mean_deviation &&
         f.normal_deviation == g.normal_deviation && f.normal_excess == g.normal_excess &&
         f.normal_change == g.normal_change && f.shape_change == g.shape_change &&
         f.normal_shape_trend == g.normal_shape_trend && f.noise_marked == g.noise_marked &&
         f.prematurity == g.prematurity && f.coupling_ms == g.coupling_ms && f.following_ms == g.following_ms;
}

// Counts the beats on which the two disagree and keeps the first few for the failure message.
struct Disagreements {
  int count = 0;
  std::string first;

  void Check(const ClassifierInput& in, int index) {
    const ClassifierDecision engine = ClassifyBeat(in);
    const ClassifierDecision frozen = frozen_classifier::ClassifyBeat(in);
    if (Same(engine, frozen)) return;
    if (++count <= 3)
      first += "  beat " + std::to_string(index) + "\n    engine: " + Describe(engine) +
               "\n    frozen: " + Describe(frozen) + "\n";
  }
};

TEST(BeatClassifier, DecidesAsTheFrozenRulesOnEveryThresholdAndOnAMillionRandomBeats) {
  struct Case {
    const char* name;
    double edge;  // share of inputs placed on a threshold's edge
    int beats;
  };
  constexpr Case kCases[] = {{"every input on an edge", 1.0, 300000},
                             {"most inputs on an edge", 0.7, 300000},
                             {"mixed", 0.4, 300000},
                             {"plain random", 0.0, 100000}};
  Generator generator(46);
  int total = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Disagreements seen;
    for (int i = 0; i < c.beats; ++i) seen.Check(generator.Beat(c.edge), i);
    total += c.beats;
    EXPECT_EQ(seen.count, 0) << seen.first;
  }
  EXPECT_EQ(total, 1000000);
}

// The random beats are only worth their number if they reach every branch: each class, each
// group and each mark must occur.
TEST(BeatClassifier, TheRandomBeatsReachEveryResultGroupAndMark) {
  Generator generator(47);
  std::array<int, 3> groups{};
  int normal = 0, ventricular = 0, artefact = 0, overridden = 0, adapted = 0, widened = 0, steep = 0;
  int beside_small = 0;
  std::array<int, 11> marks{};
  for (int i = 0; i < 100000; ++i) {
    const ClassifierInput in = generator.Beat(0.7);
    const ClassifierDecision d = ClassifyBeat(in);
    // A widened QRS that kept the on-time override from giving the beat back as normal.
    ClassifierInput unmeasured = in;
    for (ClassifierChannel& ch : unmeasured.channel) ch.qrs_span = ch.normal_qrs_span = 0;
    widened += d.result == kResultVentricular && ClassifyBeat(unmeasured).result == kResultNormal;
    // A steep long-short sequence that gave a ventricular call back as normal: the same beat after
    // an interval before it only three times its coupling stays ventricular.
    ClassifierInput less_steep = in;
    less_steep.preceding_ms = 3 * in.coupling_ms;
    steep += d.result == kResultNormal && ClassifyBeat(less_steep).result == kResultVentricular;
    // An artefact beside a small lead: the same beat with that lead as large as its own normal beats
    // is ventricular.
    ClassifierInput telling = in;
    for (ClassifierChannel& ch : telling.channel)
      if (ch.amplitude <= 120) ch.mean_amplitude = ch.amplitude;
    beside_small += d.result == kResultArtefact && ClassifyBeat(telling).result == kResultVentricular;
    ++groups[static_cast<size_t>(d.group)];
    normal += d.result == kResultNormal;
    ventricular += d.result == kResultVentricular;
    artefact += d.result == kResultArtefact;
    overridden += d.result != d.rule_result;
    adapted += d.adapt_reference;
    const ClassifierMarks& m = d.marks;
    const bool each[] = {m.quiet_after,
                         m.spike[0] || m.spike[1],
                         m.plateau[0],
                         m.plateau[1],
                         m.small_beat,
                         m.diminutive,
                         m.doubtful,
                         m.mismatch_first,
                         m.mismatch_second,
                         m.mismatch_both,
                         m.huge};
    for (size_t k = 0; k < marks.size(); ++k) marks[k] += each[k];
  }
  for (const int g : groups) EXPECT_GT(g, 100);
  EXPECT_GT(normal, 100);
  EXPECT_GT(ventricular, 100);
  EXPECT_GT(artefact, 100);
  EXPECT_GT(overridden, 100);
  EXPECT_GT(adapted, 100);
  EXPECT_GT(widened, 100);
  EXPECT_GT(steep, 100);
  EXPECT_GT(beside_small, 100);
  for (size_t k = 0; k < marks.size(); ++k) EXPECT_GT(marks[k], 10) << "mark " << k;
}

// A beat measured when a relearning or the recording's end cut the interval after it splits no
// interval: the rule would read the interval before it alone as the two around it.
TEST(BeatClassifier, ABeatWithoutTheIntervalAfterItSplitsNothing) {
  Generator generator(48);
  RuleSteps split_off;
  split_off.set(static_cast<size_t>(RuleStep::kSplitInterval));
  int split = 0;
  for (int i = 0; i < 100000; ++i) {
    ClassifierInput in = generator.Beat(0.7);
    ClassifierInput without_split = in;
    without_split.steps_off = split_off;
    if (ClassifyBeat(in).result == ClassifyBeat(without_split).result) continue;
    ++split;
    for (ClassifierInput* beat : {&in, &without_split}) {
      beat->preceding_ms = beat->coupling_ms;
      beat->following_ms = 0;
    }
    EXPECT_EQ(ClassifyBeat(in).result, ClassifyBeat(without_split).result) << "beat " << i;
  }
  EXPECT_GT(split, 100);
}

// A channel of a beat of `amplitude` beside learned beats of `mean`: fitting the learned shape at
// r = root / 100 and the last normal beat at normal_root / 100, the beat after it clean and alike.
void SetChannel(ClassifierChannel& ch, int32_t amplitude, int32_t mean, int32_t root, int32_t normal_root) {
  ch.amplitude = amplitude;
  ch.mean_amplitude = ch.last_normal_amplitude = ch.normal_amplitude_before = mean;
  ch.maximum = ch.previous_maximum = amplitude / 2;
  ch.minimum = ch.previous_minimum = amplitude / 2 - amplitude;
  ch.correlation = root * root;
  ch.last_normal_correlation = ch.clean_normal_correlation = normal_root * normal_root;
  ch.next_amplitude = 300;
  ch.next_correlation = 9000;
}

// A beat after a learned normal shape, coupled at coupling_ms within 2 s to the beat after it.
ClassifierInput BeatCoupledAt(int32_t coupling_ms) {
  ClassifierInput in;
  in.have_normal = true;
  in.coupling_ms = coupling_ms;
  in.following_ms = 2000 - coupling_ms;
  in.samples_since_adaptation = 3000;
  return in;
}

// The beat as it stands and with its leads swapped falls in the undecided group with the same result.
void ExpectUndecidedGroupResultEitherWay(const ClassifierInput& in, int16_t expected) {
  for (const bool mirrored : {false, true}) {
    ClassifierInput beat = in;
    if (mirrored) std::swap(beat.channel[0], beat.channel[1]);
    const ClassifierDecision d = ClassifyBeat(beat);
    EXPECT_EQ(d.group, 2) << "mirrored " << mirrored;
    EXPECT_EQ(d.result, expected) << "mirrored " << mirrored;
  }
}

// Early, between clean neighbours, with a lead of 0.4 mV unlike the learned shape beside another: the
// rules call it ventricular, but where the small lead is under its own normal beats' size only the
// other lead tells, and a lead that follows the shape at no more than its size (at up to 1.5 times it
// where it fits as closely as normal beats do), or whose unlike shape is its noise at no more than 1.5
// times its size, shows no ventricular beat.
TEST(BeatClassifier, AVentricularCallOnlyOnASmallLeadsNoiseIsAnArtefact) {
  struct Case {
    const char* name;
    int32_t small_mean;  // the small lead's amplitude is 80
    int32_t other_noise;
    int32_t other_root;  // r x 100 against the learned shape; the last normal beat fitted a little better
    int32_t other_amplitude;
    int32_t other_mean;
    int16_t expected;
  };
  constexpr Case kCases[] = {
      {"like the shape, smaller than learned", 200, 0, 92, 250, 400, kResultArtefact},
      {"like the shape, at the learned size", 200, 0, 92, 250, 250, kResultArtefact},
      {"like the shape, the small lead as large as its own beats", 80, 0, 92, 250, 400, kResultVentricular},
      {"as close as normal beats come, 1.3 times learned", 200, 0, 98, 325, 250, kResultArtefact},
      {"as close as normal beats come, 1.6 times learned", 200, 0, 98, 400, 250, kResultVentricular},
      {"like the shape, 1.3 times learned", 200, 0, 92, 325, 250, kResultVentricular},
      {"restless and unlike, 1.2 times learned", 200, 5, 50, 300, 250, kResultArtefact},
      {"restless and unlike, 1.5 times learned", 200, 5, 50, 375, 250, kResultArtefact},
      {"restless and unlike, 1.6 times learned", 200, 5, 50, 400, 250, kResultVentricular},
      {"quiet and unlike", 200, 4, 50, 300, 250, kResultVentricular},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClassifierInput in = BeatCoupledAt(750);
    SetChannel(in.channel[0], 80, c.small_mean, 40, 60);
    SetChannel(in.channel[1], c.other_amplitude, c.other_mean, c.other_root, c.other_root + 3);
    in.channel[1].noise_score = c.other_noise;
    ExpectUndecidedGroupResultEitherWay(in, c.expected);
  }
}

// Noise on a lead gives a beat that follows the learned shape loosely on the other its normal call;
// at nearly twice the learned size on that lead, beside a lead unlike the shape, it is ventricular.
TEST(BeatClassifier, TwiceTheSizeBesideAnUnlikeLeadIsVentricularInNoise) {
  struct Case {
    const char* name;
    int32_t similar_amplitude;  // r 0.92 against the learned shape
    int32_t similar_mean;
    int32_t other_root;  // the noisy lead, r x 100
    int16_t expected;
  };
  constexpr Case kCases[] = {
      {"twice the learned size, the other lead unlike", 800, 400, 60, kResultVentricular},
      {"1.5 times the learned size", 600, 400, 60, kResultNormal},
      {"twice the size, the other lead loosely like the shape", 800, 400, 85, kResultNormal},
      {"twice the size of a small learned beat", 180, 90, 60, kResultNormal},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClassifierInput in = BeatCoupledAt(800);
    SetChannel(in.channel[0], c.similar_amplitude, c.similar_mean, 92, 93);
    SetChannel(in.channel[1], 300, 300, c.other_root, 95);
    in.channel[1].noise_score = 8;
    ExpectUndecidedGroupResultEitherWay(in, c.expected);
  }
}

// Unlike the learned shape on both leads and smaller than it on both, with noise on both: no earlier
// than the rhythm, the complex is a conducted beat the noise deformed, an artefact; early, or at the
// learned size on a lead, the ventricular call stands.
TEST(BeatClassifier, ALateSmallComplexInNoiseIsAnArtefactNotAVentricularBeat) {
  struct Case {
    const char* name;
    int32_t coupling_ms;    // of 2000 ms to the beat after it
    int32_t first_percent;  // of the learned size; the second lead is at 60 %
    int16_t expected;
  };
  constexpr Case kCases[] = {
      {"on time, smaller on both", 1000, 60, kResultArtefact},
      {"late, smaller on both", 1100, 60, kResultArtefact},
      {"early, smaller on both", 800, 60, kResultVentricular},
      {"on time, the first lead at the learned size", 1000, 100, kResultVentricular},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClassifierInput in = BeatCoupledAt(c.coupling_ms);
    in.preceding_ms = 1000;
    SetChannel(in.channel[0], 400 * c.first_percent / 100, 400, 30, 97);
    SetChannel(in.channel[1], 300 * 60 / 100, 300, 30, 97);
    for (ClassifierChannel& ch : in.channel) {
      ch.noise_score = 1;
      ch.next_amplitude = ch.mean_amplitude;
      ch.next_correlation = 9500;
    }
    EXPECT_EQ(ClassifyBeat(in).result, c.expected);
  }
}

// Called ventricular beside a lead of 0.5 mV, unlike the learned shape on both: within 300 ms of a
// normal beat, no larger than the learned beat on either lead, the complex is that beat's T wave or
// noise; taller on a lead, later, or after a ventricular beat, the call stands.
TEST(BeatClassifier, AComplexOnANormalBeatsTWaveNoLargerThanABeatIsAnArtefact) {
  struct Case {
    const char* name;
    int32_t coupling_ms;
    int16_t last_result;
    int32_t small_amplitude;  // learned mean 110
    int32_t other_amplitude;  // learned mean 400
    int16_t expected;
  };
  constexpr Case kCases[] = {
      {"250 ms, smaller on both", 250, kResultNormal, 90, 320, kResultArtefact},
      {"299 ms, at the learned size on both", 299, kResultNormal, 110, 400, kResultArtefact},
      {"300 ms", 300, kResultNormal, 90, 320, kResultVentricular},
      {"taller on the small lead", 250, kResultNormal, 111, 320, kResultVentricular},
      {"taller on the other lead", 250, kResultNormal, 90, 401, kResultVentricular},
      {"after a ventricular beat", 250, kResultVentricular, 90, 320, kResultVentricular},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClassifierInput in = BeatCoupledAt(c.coupling_ms);
    in.last_result = c.last_result;
    SetChannel(in.channel[0], c.small_amplitude, 110, 50, 55);
    SetChannel(in.channel[1], c.other_amplitude, 400, 50, 55);
    ExpectUndecidedGroupResultEitherWay(in, c.expected);
  }
}

}  // namespace

namespace {

// The QRS span written out plainly: every slot within 96 ms of the extreme whose slope reaches a
// third of the peak there widens it.
int32_t PlainQrsSpan(const Shape& deriv, int32_t extreme) {
  const int32_t from = std::max(extreme - 12, 0);
  const int32_t to = std::min(extreme + 12, kRingSlots - 1);
  int32_t peak = 0;
  for (int32_t s = from; s <= to; ++s)
    peak = std::max(peak, std::abs(int32_t{deriv[static_cast<size_t>(s)]}));
  int32_t first = extreme;
  int32_t last = extreme;
  for (int32_t s = from; s <= to; ++s)
    if (3 * std::abs(int32_t{deriv[static_cast<size_t>(s)]}) >= peak) {
      first = std::min(first, s);
      last = std::max(last, s);
    }
  return last - first;
}

}  // namespace

// Shapes of noise, of few values (ties with the third of the peak) and full scale, the extreme
// anywhere in the ring and near or past either end of it.
TEST(QrsSpanAround, EqualsThePlainSpanAnywhereInTheRing) {
  std::mt19937 rng(96);
  std::uniform_int_distribution<int> full(-32768, 32767), few(-3, 3), extreme(-20, kRingSlots + 20);
  for (int trial = 0; trial < 20000; ++trial) {
    Shape deriv{};
    for (int16_t& v : deriv) v = static_cast<int16_t>(trial % 2 == 0 ? full(rng) : few(rng));
    const int32_t at = extreme(rng);
    ASSERT_EQ(QrsSpanAround(deriv, at), PlainQrsSpan(deriv, at)) << "trial " << trial << " extreme " << at;
  }
  EXPECT_EQ(QrsSpanAround(Shape{}, 60), 24);  // flat: every slot reaches the peak of 0
}
