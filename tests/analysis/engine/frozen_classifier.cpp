// The engine's classification rules as one pure function with their bare numbers, as they were
// first written and as each later rule change wrote them again: a second, independent writing that
// the differential test holds the engine's own rules against, so that restructuring those cannot
// change a decision. A rule changes here only in the commit that changes it in the engine, at the
// same place of the cascade; otherwise only the lines that read the input may follow a renamed
// input field.
#include "frozen_classifier.h"

#include <algorithm>
#include <cmath>

#include "analysis/engine/engine_math.h"

namespace frozen_classifier {

// These functions mirror the rules as they are written; splitting them would hide what they check.
// NOLINTBEGIN(readability-function-cognitive-complexity)

using namespace beat_engine;

namespace {

size_t U(int i) { return static_cast<size_t>(i); }

// The raw sample of a channel at fiducial + offset.
int32_t At(const ClassifierChannel& ch, int offset) { return ch.samples[U(offset - kWindowFirst)]; }

struct Short {
  std::array<int32_t, 2> c{}, cn{}, n{}, a{}, m{}, e{}, g{}, s{}, l{};
  std::array<double, 2> d{}, dd{};
  std::array<bool, 2> marked{};
  double q = 1.0;
  int32_t A = 0, P = 0;
};

bool CleanSimilar(const std::array<int32_t, 2>& noise, const std::array<int32_t, 2>& amplitude,
                  const std::array<bool, 2>& marked, const std::array<int32_t, 2>& corr) {
  auto fine = [&](int c) { return amplitude[U(c)] > 120 && !marked[U(c)]; };
  auto unclean = [&](int c) { return noise[U(c)] > 4 || amplitude[U(c)] <= 120 || marked[U(c)]; };
  if (noise[0] < 7 && noise[1] < 7 && fine(0) && fine(1) && (corr[0] > 7744 || corr[1] > 7744)) return true;
  if (unclean(0) && fine(1) && corr[1] > 7744) return true;
  if (unclean(1) && fine(0) && corr[0] > 7744) return true;
  return false;
}

bool PlateauOnChannel(const ClassifierChannel& ch) {
  if (!ch.baseline_jump_before && !ch.baseline_jump_after) return false;
  auto flat = [&](int from) {
    for (int i = from; i < from + 3; ++i)
      if (Abs32(At(ch, i + 1) - At(ch, i)) >= 21) return false;
    return true;
  };
  return flat(-6) || flat(3);
}

int16_t GroupZeroRules(const Short& f, bool hp, bool hn) {
  const auto& c = f.c;
  const auto& n = f.n;
  const auto& e = f.e;
  const auto& g = f.g;
  const auto& d = f.d;
  const double q = f.q;
  auto clean = [&](int ch) { return n[U(ch)] <= 6 && !f.marked[U(ch)]; };
  auto clean201 = [&](int ch) { return clean(ch) && f.a[U(ch)] >= 201; };

  if (q < 0.7 && (e[0] >= 201 || g[0] >= 301 || e[1] >= 201 || g[1] >= 301) && hp && hn && c[0] <= 9408 &&
      c[1] <= 9408)
    return kResultVentricular;
  if (q < 0.8 && e[0] + e[1] >= 501 && hp && hn && c[0] <= 9408 && c[1] <= 9408) return kResultVentricular;
  if (q < 0.6 && d[0] + d[1] < -5 && e[0] + e[1] >= 121 && g[0] + g[1] >= 121 && hp && hn && c[0] <= 9024 &&
      c[1] <= 9024)
    return kResultVentricular;
  if (q < 0.9 && n[0] <= 2 && n[1] <= 2 && ((g[0] >= 401 && d[0] < 10) || (g[1] >= 401 && d[1] < 10)))
    return kResultVentricular;
  if (q < 0.8 && n[0] <= 2 && n[1] <= 2 && ((g[0] >= 301 && d[0] < 2) || (g[1] >= 301 && d[1] < 2)))
    return kResultVentricular;
  if (q < 0.9 && n[0] <= 2 && n[1] <= 2 && g[0] + g[1] >= 301 &&
      ((d[0] < -9 && d[1] < -4) || (d[1] < -9 && d[0] < -4)))
    return kResultVentricular;
  if (q < 0.65 && hp && hn &&
      ((clean201(0) && clean(1) && d[0] < -15 && c[1] <= 9603) ||
       (clean201(1) && clean(0) && d[1] < -15 && c[0] <= 9603)))
    return kResultVentricular;
  if (q < 1.0 && hp && hn) {
    auto rule = [&](int32_t g_min, double other) {
      return (e[0] >= 251 && g[0] >= g_min && d[0] <= 0 && d[1] < other) ||
             (e[1] >= 251 && g[1] >= g_min && d[1] <= 0 && d[0] < other);
    };
    if (rule(251, -5) || rule(251, -3) || rule(351, -2)) return kResultVentricular;
  }
  if (q < 0.9 && n[0] <= 3 && n[1] <= 3 &&
      ((d[0] <= -3 && g[0] >= 401 && d[1] <= 4) || (d[1] <= -3 && g[1] >= 401 && d[0] <= 4)))
    return kResultVentricular;
  // Early and 1.8 times a learned mean of 0.5 mV or more on a lead.
  if (q < 0.95 &&
      ((f.m[0] >= 100 && f.a[0] * 10 >= f.m[0] * 18) || (f.m[1] >= 100 && f.a[1] * 10 >= f.m[1] * 18)))
    return kResultVentricular;
  return kResultNormal;
}

int16_t GroupOneRules(const Short& f, const ClassifierInput& in, const std::array<bool, 2>& plateau,
                      bool huge) {
  const auto& c = f.c;
  const auto& n = f.n;
  if (plateau[0]) return kResultVentricular;
  if (plateau[1]) return kResultVentricular;
  if (huge) return kResultArtefact;
  if (((n[0] >= 6 && n[1] >= 5) || (n[1] >= 6 && n[0] >= 5)) && c[0] <= 8099 && c[1] <= 8099)
    return kResultArtefact;
  if (((in.channel[1].level_shift && c[0] <= 8099) || (in.channel[0].level_shift && c[1] <= 8099)) &&
      in.samples_since_adaptation <= 624)
    return kResultArtefact;
  return kResultVentricular;
}

int16_t GroupTwoRules(const Short& f, const ClassifierInput& in, bool huge, bool hp, bool hn) {
  const auto& c = f.c;
  const auto& n = f.n;
  const auto& a = f.a;
  const auto& m = f.m;
  const auto& e = f.e;
  const auto& g = f.g;
  const auto& s = f.s;
  const auto& l = f.l;
  const auto& d = f.d;
  const auto& dd = f.dd;
  const auto& marked = f.marked;
  const double q = f.q;
  auto clean = [&](int ch) { return n[U(ch)] <= 6 && !marked[U(ch)]; };
  auto clean_at = [&](int ch, int32_t amp) { return clean(ch) && a[U(ch)] >= amp; };
  const bool both121 = clean_at(0, 121) && clean_at(1, 121);
  const bool no_marks = !marked[0] && !marked[1];

  // Rule 1: close enough to the reference on one lead; ventricular where a lead of a mean of 100 or
  // more is at 1.8 times it or more beside one of r 0.82 or less.
  const bool twice = (m[0] >= 100 && a[0] * 10 >= m[0] * 18 && c[1] <= 6724) ||
                     (m[1] >= 100 && a[1] * 10 >= m[1] * 18 && c[0] <= 6724);
  const int16_t one_lead = twice ? kResultVentricular : kResultNormal;
  for (int ch = 0; ch < 2; ++ch) {
    const size_t k = U(ch);
    const size_t o = U(1 - ch);
    if (clean(ch) && n[k] < 7 && c[k] > 8099 && e[k] < 100 && g[k] < 100 && e[o] < 200 && g[o] < 200 &&
        a[k] < 121)
      return one_lead;
  }
  if ((!clean(0) || !clean(1)) && (c[0] > 8099 || c[1] > 8099)) return one_lead;
  // Rule 2.
  if (!clean(0) || (c[0] <= 8099 && a[0] <= 120)) {
    if ((n[1] > 6 || marked[1] || (c[1] < 8100 && a[1] < 121)) && c[0] < 8100 && c[1] < 8100)
      return kResultArtefact;
    if (marked[0] && c[1] <= 8099) return kResultArtefact;
  }
  // Rule 3.
  if (marked[1] && c[0] <= 8099) return kResultArtefact;
  if (((in.channel[1].level_shift && c[0] <= 8099) || (in.channel[0].level_shift && c[1] <= 8099)) &&
      in.samples_since_adaptation <= 624)
    return kResultArtefact;
  // Rule 4.
  if (huge) return kResultArtefact;
  if (n[0] + n[1] >= 14 && c[0] <= 8099 && c[1] <= 8099) return kResultArtefact;
  if ((n[0] >= 7 && c[1] <= 8099) || (n[1] >= 7 && c[0] <= 8099)) return kResultArtefact;
  if (((n[0] >= 6 && n[1] >= 5) || (n[1] >= 6 && n[0] >= 5)) && c[0] <= 8099 && c[1] <= 8099)
    return kResultArtefact;

  // Rule 5: the ventricular rules; each pair of terms is tried with the leads in both orders.
  auto either = [](auto&& rule) { return rule(0, 1) || rule(1, 0); };
  auto big = [&](size_t k, int32_t limit) { return e[k] >= limit && g[k] >= limit; };

  if (both121 && either([&](size_t k, size_t) { return d[k] <= -10 && big(k, 301); }))
    return kResultVentricular;
  if (n[0] <= 3 && n[1] <= 3 && d[0] + d[1] < -3 && q < 0.7 &&
      (big(0, 401) || big(1, 401) || (big(1, 201) && big(0, 301)) || (big(0, 201) && big(1, 301))))
    return kResultVentricular;
  if (n[0] <= 4 && n[1] <= 4 && q < 0.7 && hp && hn &&
      either([&](size_t k, size_t) { return d[k] <= -15 && big(k, 101); }))
    return kResultVentricular;
  if (n[0] < 3 && n[1] < 3) {
    const bool amp = big(0, 101) || big(1, 101);
    if (d[0] + d[1] < -15 && q < 0.8 && hp && hn && amp) return kResultVentricular;
    if ((d[0] < -15 || d[1] < -15) && q < 0.85 && hp && hn && amp) return kResultVentricular;
  }
  if (n[0] <= 3 && n[1] <= 3 && no_marks && a[0] >= 161 && a[1] >= 161 &&
      ((d[0] <= -10 && d[1] <= -5) || (d[1] <= -10 && d[0] <= -5)) && g[0] + g[1] >= 60 && hp && hn)
    return kResultVentricular;
  if (hp && hn && either([&](size_t k, size_t o) {
        return clean_at(static_cast<int>(k), 121) && d[o] < -5 && q < 0.9 && big(k, 101);
      }))
    return kResultVentricular;
  if (clean(0) && clean(1)) {
    if (either([&](size_t k, size_t o) {
          return s[k] > 40 && d[k] < -20 && d[o] < -5 && a[k] > 160 &&
                 (c[o] < 8281 || (g[o] > 80 && e[o] > 80));
        }))
      return kResultVentricular;
    if (either([&](size_t k, size_t o) {
          return s[k] > 40 && d[k] < -45 && d[o] < -5 && a[k] > 60 &&
                 !(c[o] > 8280 && (g[o] < 81 || e[o] < 81));
        }))
      return kResultVentricular;
  }
  if (n[0] < 7 && no_marks && n[1] <= 6) {
    if (either([&](size_t k, size_t o) {
          return d[k] < -15 && c[o] <= 9024 && e[k] >= 201 && (g[k] >= 201 || l[k] >= 201);
        }))
      return kResultVentricular;
    if (either([&](size_t k, size_t o) {
          return d[k] < -10 && c[o] <= 9408 && e[k] >= 201 && (g[k] >= 301 || l[k] >= 301);
        }))
      return kResultVentricular;
  }
  if (q < 0.75 && hp && hn && either([&](size_t k, size_t o) {
        return clean_at(static_cast<int>(k), 201) && clean(static_cast<int>(o)) && d[k] < -10 && c[o] <= 9215;
      }))
    return kResultVentricular;
  if (q < 0.65 && hp && hn && either([&](size_t k, size_t o) {
        return clean_at(static_cast<int>(k), 201) && clean(static_cast<int>(o)) && d[k] < -15 && c[o] <= 9603;
      }))
    return kResultVentricular;
  if (q < 0.85 && either([&](size_t k, size_t o) {
        return clean_at(static_cast<int>(k), 161) && n[o] <= 6 && a[o] <= 159 && !marked[o] && c[k] <= 7395 &&
               d[k] < -3 && d[o] < -5;
      }))
    return kResultVentricular;
  if (clean_at(0, 161) && clean_at(1, 161) && q < 0.83 &&
      ((d[0] < -5 && d[1] < -15) || (d[1] < -5 && d[0] < -15)))
    return kResultVentricular;
  if (clean_at(0, 201) && clean_at(1, 201) && q < 1.02 &&
      ((d[0] < -5 && d[1] < -30) || (d[1] < -5 && d[0] < -30)))
    return kResultVentricular;
  if (both121) {
    if (q < 0.95 && ((d[0] <= 3 && d[1] < -30) || (d[1] <= 3 && d[0] < -30))) return kResultVentricular;
    if (q < 1.3 && ((d[0] <= 3 && d[1] < -50) || (d[1] <= 3 && d[0] < -50))) return kResultVentricular;
  }
  if (no_marks && n[0] < 4) {
    if (n[1] <= 3 && q < 0.9 &&
        ((d[0] <= -3 && g[0] >= 251 && d[1] <= 7) || (d[1] <= -3 && g[1] >= 251 && d[0] <= 7)))
      return kResultVentricular;
    if (n[1] <= 3 && q < 0.85 &&
        ((d[0] <= 5 && g[0] >= 301 && d[1] <= 11) || (d[1] <= 5 && g[1] >= 301 && d[0] <= 11)))
      return kResultVentricular;
  }
  if (clean_at(0, 201) && clean_at(1, 201)) {
    if (q < 0.9 && ((d[0] < -40 && d[1] <= 0) || (d[1] < -40 && d[0] <= 0))) return kResultVentricular;
    if ((d[0] < -50 && c[1] < 9604 && (d[1] <= 0 || dd[1] <= 0)) ||
        (d[1] < -50 && c[0] < 9604 && (d[0] <= 0 || dd[0] <= 0)))
      return kResultVentricular;
    if ((big(0, 101) && d[1] < -5 && d[0] < -15) || (big(1, 101) && d[0] < -5 && d[1] < -15))
      return kResultVentricular;
  }
  // Rules 17 to 19: one lead small, the other clean.
  const bool all_clean = n[0] < 7 && n[1] < 7 && no_marks;
  if (all_clean) {
    const bool small0 = a[0] <= 120;
    const bool small1 = a[1] <= 120;
    if (small0 && a[1] > 120 && d[1] < -15 && d[0] < -5 && e[1] >= 201 && g[1] >= 201)
      return kResultVentricular;
    if (small1 && a[0] > 120 && d[0] < -15 && d[1] < -5 && e[0] > 200 && g[0] > 200)
      return kResultVentricular;
    if (small0 && a[1] > 120 && c[1] <= 7743 && d[0] < -15 && (n[0] >= 4 || n[1] >= 4) && g[1] >= 1)
      return kResultVentricular;
    if (small1 && a[0] > 120 && c[0] < 7744 && d[1] < -15 && (n[0] >= 4 || n[1] >= 4) && g[0] > 0)
      return kResultVentricular;
    if (small0 && a[1] > 120 && c[1] <= 8280 && d[0] < -20 && (n[0] >= 2 || n[1] >= 2) && g[0] >= 301)
      return kResultVentricular;
    if (small1 && a[0] > 120 && c[0] <= 8280 && d[1] < -20 && (n[0] >= 2 || n[1] >= 2) && g[1] >= 301)
      return kResultVentricular;
  }
  if (clean_at(0, 201) && clean_at(1, 201) && q < 0.85 &&
      ((d[0] < -10 && d[1] < -5) || (d[1] < -10 && d[0] < -5)))
    return kResultVentricular;
  if (both121 && ((d[0] < -20 && a[0] >= 201 && d[1] < -5) || (d[1] < -20 && a[1] >= 201 && d[0] < -5)))
    return kResultVentricular;
  if (both121 && (c[0] <= 8099 || c[1] <= 8099) &&
      ((e[0] >= 201 && g[0] >= 101 && d[1] < -5) || (e[1] >= 201 && g[1] >= 101 && d[0] < -5)))
    return kResultVentricular;
  if (((a[0] <= 120 || n[0] > 6) && n[1] < 7 && c[1] < 4900) ||
      ((a[1] <= 120 || n[1] > 6) && n[0] < 7 && c[0] < 4900))
    return kResultVentricular;
  if (hp && hn &&
      ((clean_at(0, 121) && clean(1) && big(0, 181) && d[0] <= 0 && d[1] < -5) ||
       (clean_at(1, 121) && clean(0) && big(1, 181) && d[1] <= 0 && d[0] < -5)))
    return kResultVentricular;
  return kResultNormal;
}

}  // namespace

ClassifierDecision ClassifyBeat(const ClassifierInput& in) {
  ClassifierDecision out;
  Short f;
  const bool have_normal = in.have_normal;
  for (int ch = 0; ch < 2; ++ch) {
    const size_t k = U(ch);
    const ClassifierChannel& x = in.channel[k];
    f.c[k] = x.correlation;
    f.cn[k] = x.next_correlation;
    f.n[k] = x.noise_score;
    f.a[k] = x.amplitude;
    f.m[k] = x.mean_amplitude;
    f.e[k] = f.m[k] == 0 ? 0 : Abs32(f.m[k] - f.a[k]);
    f.g[k] = have_normal ? Abs32(x.last_normal_amplitude - f.a[k]) : 0;
    f.s[k] = have_normal ? x.last_normal_amplitude - f.a[k] : 0;
    f.l[k] = Abs32(x.normal_amplitude_before - x.last_normal_amplitude);
    f.d[k] = SignedRoot(f.c[k]) - SignedRoot(x.last_normal_correlation);
    f.dd[k] = SignedRoot(x.last_normal_correlation) - SignedRoot(x.clean_normal_correlation);
    f.marked[k] = x.noise_marked;
  }
  f.A = in.coupling_ms;
  f.P = in.following_ms;
  const auto& c = f.c;
  const auto& n = f.n;
  const auto& a = f.a;
  const auto& m = f.m;
  const auto& e = f.e;
  const auto& g = f.g;
  const auto& d = f.d;
  const ClassifierChannel& ch0 = in.channel[0];
  const ClassifierChannel& ch1 = in.channel[1];
  ClassifierMarks& marks = out.marks;

  // Whether the beat after B is clean and alike.
  const bool h_next =
      CleanSimilar({ch0.next_noise_score, ch1.next_noise_score}, {ch0.next_amplitude, ch1.next_amplitude},
                   f.marked, {ch0.next_correlation, ch1.next_correlation});
  const bool h_prev = in.clean_before;

  // A quiet stretch after the complex, and spikes.
  marks.spike = {ch0.previous_spike, ch1.previous_spike};
  {
    const int32_t quiet_limit = in.regular_rhythm ? 300 : 440;
    const bool no_test = f.A > quiet_limit || f.A + f.P < 504 ||
                         (in.preceding_ms < 624 && in.class_history[1] == kResultVentricular) ||
                         (in.last_result != kResultNormal && in.last_result != kResultVentricular &&
                          (c[0] > 8099 || c[1] > 8099 || in.last_result != kResultArtefact));
    if (no_test) {
      marks.quiet_after = false;
    } else {
      int32_t t1 = 100;
      int32_t t2 = 40;
      const int32_t worst = std::max({n[0], n[1], ch0.previous_noise_score, ch1.previous_noise_score});
      if (worst < 5) {
        t1 = 60;
        t2 = 20;
      } else if (worst < 11) {
        t1 = 80;
        t2 = 30;
      }
      bool quiet = true;
      for (int ch = 0; ch < 2; ++ch) {
        const ClassifierChannel& x = in.channel[U(ch)];
        auto at = [&](int i) { return At(x, i); };
        auto spike_against = [&](int before) {
          const int32_t mid = at(2);
          const int32_t p1 = at(7);
          const int32_t p0 = at(before);
          return Abs32(mid - p1) >= t2 && Abs32(mid - p0) >= t2 &&
                 ((mid > p1 && mid > p0) || (mid < p1 && mid < p0));
        };
        marks.spike[U(ch)] = spike_against(-3) || spike_against(-8);
        const int32_t largest = std::max(
            {Abs32(at(1) - at(4)), Abs32(at(7) - at(12)), Abs32(at(7) - at(17)), Abs32(at(7) - at(21))});
        if (largest >= t1) quiet = false;
      }
      marks.quiet_after = quiet;
    }
  }

  // Prematurity: the interval before against the mean of both.
  if (f.A < 1 || f.P < 1 || in.last_result == kResultArtefact || !in.not_taken_back) {
    f.q = kNoIntervals;
  } else {
    f.q = 2.0 * f.A / static_cast<double>(f.A + f.P);
  }
  const double q = f.q;

  // Similarity to the reference, and the group of rules that decides.
  marks.similar = SignedRoot(c[0]) + SignedRoot(c[1]) >= 181.0;
  marks.huge = (a[0] >= 1701 || a[1] >= 1701) && q > 0.85;
  auto clean = [&](int ch) { return n[U(ch)] <= 6 && !f.marked[U(ch)]; };
  auto clean121 = [&](int ch) { return clean(ch) && a[U(ch)] >= 121; };
  const bool both121 = clean121(0) && clean121(1);
  int32_t group = 2;
  if (marks.similar) {
    group = 0;
  } else if (both121 && c[0] <= 6724 && c[1] <= 6724) {
    group = 1;
  }
  const bool plateau0 = PlateauOnChannel(ch0);
  const std::array<bool, 2> plateau{plateau0, !plateau0 && PlateauOnChannel(ch1)};

  int16_t result = kResultNormal;
  if (group == 0) {
    result = GroupZeroRules(f, h_prev, h_next);
  } else if (group == 1) {
    result = GroupOneRules(f, in, plateau, marks.huge);
  } else {
    result = GroupTwoRules(f, in, marks.huge, h_prev, h_next);
  }
  // Plateau marks.
  marks.plateau = plateau;
  // A beat that splits one normal interval in two.
  const int32_t a_prev = in.preceding_ms;
  if (in.class_history[2] != kResultVentricular && in.class_history[1] != kResultVentricular &&
      result != kResultArtefact && a_prev > 0 && f.P > 0) {
    const int64_t percent = int64_t{f.A + f.P} * 100 / a_prev;
    if (percent >= 80 && percent <= 120) {
      auto clean121p = [&](int ch) { return n[U(ch)] <= 7 && a[U(ch)] >= 121 && !f.marked[U(ch)]; };
      if (group == 0) {
        if (both121 && e[0] + e[1] > 200 && g[0] + g[1] > 200 && c[0] < 9216 && c[1] < 9216)
          result = kResultVentricular;
      } else if (group == 2) {
        if (((clean121p(0) && e[0] > 100 && g[0] > 100) || (clean121p(1) && e[1] > 100 && g[1] > 100)) &&
            h_prev && h_next) {
          result = kResultVentricular;
        } else if (clean121p(0) && clean121p(1)) {
          if (e[0] + e[1] >= 201 && g[0] + g[1] >= 201 && h_prev && d[0] + d[1] < -10)
            result = kResultVentricular;
          if (result != kResultVentricular && h_prev && h_next && d[0] + d[1] < -35)
            result = kResultVentricular;
        }
      }
    }
  }

  // Mismatch marks for the relearning supervisor.
  const bool all_ventricular = in.class_history[2] == kResultVentricular &&
                               in.class_history[1] == kResultVentricular && result == kResultVentricular;
  marks.mismatch_first = group == 2 && both121 && !all_ventricular && c[1] > 8099 && c[0] < 7744;
  marks.mismatch_second = group == 2 && both121 && !all_ventricular && c[0] > 8099 && c[1] < 7744;
  marks.mismatch_both = both121 && result == kResultNormal && c[0] <= 8280 && c[1] <= 8280;

  // Noisy ventricular beats become artefacts, and those no earlier than the rhythm, smaller than
  // the learned mean on both leads with noise on them.
  if (result == kResultVentricular) {
    const bool deformed = q >= 1.0 && q != kNoIntervals && m[0] > 0 && m[1] > 0 && a[0] * 10 < m[0] * 7 &&
                          a[1] * 10 < m[1] * 7 && n[0] + n[1] >= 2;
    const bool noisy =
        (q > 0.8 && ((n[0] > 5 && n[1] > 3 && c[1] < 6400) || (n[1] > 5 && n[0] > 3 && c[0] < 6400))) ||
        ch0.baseline_step || ch1.baseline_step;
    const bool restless_without_intervals =
        q == kNoIntervals &&
        (n[0] > 4 || n[1] > 4 || (n[0] == 4 && a[1] <= 120) || (n[1] >= 4 && a[0] <= 120));
    if (deformed || noisy || restless_without_intervals) result = kResultArtefact;
  }

  // A very early beat smaller than the learned mean on both leads, one lead still like the shape.
  if (result == kResultVentricular && group == 2 && q < 0.7 && m[0] > 0 && m[1] > 0 && a[0] * 10 < m[0] * 7 &&
      a[1] * 10 < m[1] * 7)
    result = kResultNormal;
  // A long-short sequence: coupled under 0.6 of the interval before, 40 to 75 % of the mean on both.
  if (result == kResultVentricular && group != 0 && in.preceding_ms > 0 &&
      in.coupling_ms * 100 < in.preceding_ms * 60 && m[0] > 0 && m[1] > 0 && a[0] * 100 < m[0] * 75 &&
      a[1] * 100 < m[1] * 75 && a[0] * 100 >= m[0] * 40 && a[1] * 100 >= m[1] * 40)
    result = kResultNormal;

  // A ventricular beat under 40 % of the learned mean on both leads is an artefact.
  if (result == kResultVentricular && m[0] > 0 && m[1] > 0 && a[0] * 100 < m[0] * 40 &&
      a[1] * 100 < m[1] * 40)
    result = kResultArtefact;
  // Group 2: a lead of 120 or less and under its mean beside one that is clean, like the shape at
  // r 0.9 and no larger than its mean or at r 0.97 and at most 1.5 times its mean, or has noise 5 or
  // more, r under 0.7 and at most 1.5 times its mean: an artefact.
  if (result == kResultVentricular && group == 2) {
    for (int ch = 0; ch < 2; ++ch) {
      const size_t k = U(ch);
      const size_t o = U(1 - ch);
      const bool like = n[o] <= 6 && !f.marked[o] &&
                        ((c[o] >= 8100 && a[o] <= m[o]) || (c[o] >= 9409 && a[o] * 2 <= m[o] * 3));
      const bool noise = n[o] >= 5 && c[o] < 4900 && a[o] * 2 <= m[o] * 3;
      if (a[k] <= 120 && a[k] < m[k] && m[o] > 0 && (like || noise)) result = kResultArtefact;
    }
  }
  // Group 2, under 300 ms after a normal beat and no larger than the mean on both leads: an artefact.
  if (result == kResultVentricular && group == 2 && in.last_result == kResultNormal && f.A > 0 && f.A < 300 &&
      m[0] > 0 && m[1] > 0 && a[0] <= m[0] && a[1] <= m[1])
    result = kResultArtefact;
  // A steep long-short sequence: coupled from 300 ms on under 0.3 of the interval before, not after
  // a ventricular beat's pause, like the shape at r 0.7 on both leads.
  if (result == kResultVentricular && group != 1 && q != kNoIntervals && in.preceding_ms > 0 && f.A >= 300 &&
      f.A * 100 < in.preceding_ms * 30 && in.class_history[1] != kResultVentricular && c[0] >= 4900 &&
      c[1] >= 4900)
    result = kResultNormal;
  // An on-time beat unlike the shape on both leads, under 0.7 of the learned mean on a lead and
  // under the mean on the other.
  if (result == kResultVentricular && group == 1 && q >= 1.0 && q != kNoIntervals && m[0] > 0 && m[1] > 0 &&
      ((a[0] * 10 < m[0] * 7 && a[1] < m[1]) || (a[1] * 10 < m[1] * 7 && a[0] < m[0])))
    result = kResultNormal;

  // Size marks.
  marks.small_beat =
      !((a[0] > 100 && a[1] > 100 && a[0] + a[1] > 240) || (!h_next && f.cn[0] <= 7744 && f.cn[1] <= 7744) ||
        (in.last_result != kResultNormal && in.last_result != kResultArtefact) || a[0] == 0 || a[1] == 0);
  {
    const bool q1 = ((a[0] > 80 || m[0] < 161 || c[1] > 8280) && (a[1] > 80 || m[1] < 161 || c[0] > 8280)) ||
                    q <= 1.1 || q == kNoIntervals;
    const bool q2 = (a[0] > 40 || m[0] < 101 || c[1] > 8280) && (a[1] > 40 || m[1] < 101 || c[0] > 8280);
    marks.diminutive = !(a[0] == 0 || a[1] == 0 || (q1 && q2));
  }
  out.rule_result = result;

  // Normal override of a shape that matches and is on time, unless one lead still matching (group
  // 2), the QRS is two samples or more wider than the learned shape's on a clean lead whose learned
  // mean is above 120.
  bool widened = false;
  for (int ch = 0; ch < 2 && group == 2; ++ch) {
    const ClassifierChannel& x = in.channel[U(ch)];
    if (x.normal_qrs_span > 0 && n[U(ch)] <= 6 && !f.marked[U(ch)] && m[U(ch)] > 120 &&
        x.qrs_span >= x.normal_qrs_span + 2)
      widened = true;
  }
  if ((result == kResultVentricular || result == kResultArtefact) && q > 0.91 && !widened) {
    bool normal = false;
    for (int ch = 0; ch < 2 && !normal; ++ch) {
      const size_t k = U(ch);
      const size_t o = U(1 - ch);
      const ClassifierChannel& x = in.channel[k];
      const int32_t t = m[k] < 701 ? 120 : 250;
      const int32_t u = m[k] < 701 ? 160 : 250;
      const bool near = g[k] < t || e[k] < t;
      const bool steady =
          Abs32(x.maximum - x.previous_maximum) < u && Abs32(x.minimum - x.previous_minimum) < u;
      if (c[k] > 7743 && near && steady && (n[0] > 4 || n[1] > 4 || a[o] == 0)) normal = true;
      if (c[k] > 8648 && near && (n[0] > 3 || n[1] > 3 || a[o] == 0)) normal = true;
      if (q < 1.2 && c[k] > 8099 && g[o] < 251 && e[o] < 301 && (g[k] < 40 || e[k] < 40)) normal = true;
      if (q < 1.2 && c[k] > 8835 && (g[k] < 81 || e[k] < 81)) normal = true;
      if (q < 1.2 && n[k] <= 6 && !f.marked[k] && c[k] > 6083 && f.d[k] >= -2 && e[k] < 100 && g[k] < 150)
        normal = true;
    }
    if (normal) result = kResultNormal;
  }

  // May the learned shape follow B?
  {
    const bool intervals_ok = f.q > 0.9 && f.q != kNoIntervals && !in.reanalysis;
    const bool calm = n[0] < 5 && n[1] < 5 && !f.marked[0] && !f.marked[1];
    const bool close = e[0] < 300 && e[1] < 300 && g[0] < 300 && g[1] < 300;
    out.adapt_reference = intervals_ok && calm && close &&
                          (marks.similar || (result == kResultNormal &&
                                             ((c[0] > 8464 && a[1] < 201) || (c[1] > 8464 && a[0] < 201))));
  }

  // Doubtful: a clean beat follows and a normal one came two before, yet B is noisy where the other
  // channel matches poorly, or noisy on both together.
  marks.doubtful = h_next && in.class_history[2] == kResultNormal &&
                   !((n[0] < 5 || c[1] > 8280) && (n[1] < 5 || c[0] > 8280) && n[0] + n[1] < 14);

  out.result = result;
  out.group = group;
  out.clean_after = h_next;
  ClassifierFeatures& o = out.features;
  o.correlation = f.c;
  o.next_correlation = f.cn;
  o.noise_score = f.n;
  o.amplitude = f.a;
  o.mean_amplitude = f.m;
  o.mean_deviation = f.e;
  o.normal_deviation = f.g;
  o.normal_excess = f.s;
  o.normal_change = f.l;
  o.shape_change = f.d;
  o.normal_shape_trend = f.dd;
  o.noise_marked = f.marked;
  o.prematurity = f.q;
  o.coupling_ms = f.A;
  o.following_ms = f.P;
  return out;
}

// NOLINTEND(readability-function-cognitive-complexity)

}  // namespace frozen_classifier
