#pragma once

// Recordings on which a Holter analysis is easily wrong over hours: a learned shape pulled away by
// fusion-like beats, normal beats small beside large ventricular ones, a second lead whose normal
// beats are small, noise bursts, bigeminy from the first beat, triplets that begin with a fusion
// beat, noise on the second lead alone. Each comes with its truth, and ScoreHard says what a
// physician would be shown: the first beat, tachycardias and runs, pauses, lost normal beats, the
// ventricular beats found and called, beats lost where one lead stayed clean.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "analysis/engine/engine_beat_list.h"
#include "engine_test_signal.h"

namespace engine_test {

enum class Truth : uint8_t { kNormal, kVentricular, kUnscored };

struct PlacedBeat {
  double centre;
  Truth truth;
};

// A recording with beats that may be unscored (a fusion, a beat lost in noise), and the stretches
// [from, to) in samples where only the second lead is noisy.
struct HardRecording {
  Recording rec;
  std::vector<PlacedBeat> beats;
  std::vector<std::pair<double, double>> second_lead_noise;
};

inline BeatShape Scaled(const BeatShape& s, double k0, double k1) {
  BeatShape out = s;
  for (Wave& w : out.lead[0]) w.mv *= k0;
  for (Wave& w : out.lead[1]) w.mv *= k1;
  return out;
}

inline void Place(HardRecording& h, const BeatShape& shape, double centre, Truth truth) {
  if (centre < 0 || centre >= static_cast<double>(h.rec.lead[0].size())) return;
  AddBeat(h.rec, shape, centre, 1.0);
  h.beats.push_back({centre, truth});
}

inline HardRecording EmptyHard(double minutes) {
  HardRecording h;
  const size_t n = static_cast<size_t>(minutes * kMinute);
  h.rec.lead[0].assign(n, 0);
  h.rec.lead[1].assign(n, 0);
  return h;
}

// Uniform noise of peak_uv on both leads plus a baseline sine of sine_uv and the given period.
inline void AddLeadNoise(HardRecording& h, double peak_uv, double sine_uv, double period_s, uint32_t seed) {
  for (int lead = 0; lead < 2; ++lead) {
    auto& x = h.rec.lead[lead];
    for (size_t i = 0; i < x.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double u = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 2.0;
      const double sine = sine_uv * std::sin(2.0 * M_PI * static_cast<double>(i) / (period_s * kRate));
      x[i] = beat_engine::Sat16(std::lround(x[i] + (u * peak_uv + sine) / 5.0));
    }
  }
}

// Uniform noise of peak_uv over [from, to) samples of both leads.
inline void AddBurst(HardRecording& h, size_t from, size_t to, double peak_uv, uint32_t seed) {
  for (int lead = 0; lead < 2; ++lead) {
    auto& x = h.rec.lead[lead];
    for (size_t i = from; i < std::min(to, x.size()); ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double u = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 2.0;
      x[i] = beat_engine::Sat16(std::lround(x[i] + u * peak_uv / 5.0));
    }
  }
}

// A 30-minute block repeated for `minutes`: sinus with a PVC before every 97th beat, groups of a
// normal beat, a fusion-like beat X (growing more ventricular from minute 11 to 17) and a
// ventricular beat, and four minutes of bigeminy. The normal beat is small on the second lead.
// `shift` delays everything by that many samples; `mix_max` is X's largest ventricular share.
inline HardRecording DriftingFusion(double minutes, int shift = 0, double mix_max = 0.8) {
  HardRecording h = EmptyHard(minutes);
  BeatShape normal = NormalShape();
  normal.lead[1] = {{0.05, -160, 22}, {0.18, -6, 9}, {-0.18, 16, 9}, {0.06, 260, 45}};
  const BeatShape ventricular = VentricularShape();
  const double rr = 60.0 * kRate / 78.0;
  double t = rr * 0.5 + shift;
  int sinus_count = 0;
  for (int k = 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    const double interval = rr * (1.0 + 0.04 * std::sin(0.37 * k) + 0.02 * std::sin(1.3 * k));
    const double minute = std::fmod((t - shift) / kMinute, 30.0);
    if ((minute >= 11 && minute < 17) || (minute >= 24 && minute < 26)) {
      const double r = std::clamp((minute - 11.0) / 6.0, 0.0, 1.0);
      BeatShape x;
      for (Wave w : normal.lead[0])
        x.lead[0].push_back({1.3 * (1 - mix_max * r) * w.mv, w.centre_ms, w.sigma_ms});
      for (Wave w : ventricular.lead[0])
        x.lead[0].push_back({1.3 * mix_max * r * w.mv, w.centre_ms, w.sigma_ms});
      for (Wave w : normal.lead[1]) x.lead[1].push_back({(1 - r) * w.mv, w.centre_ms, w.sigma_ms});
      x.lead[1].push_back({-0.22 * r, 10, 30});
      Place(h, normal, t, Truth::kNormal);
      const double tx = t + 0.95 * interval;
      Place(h, x, tx, Truth::kUnscored);
      const double tv = tx + 0.65 * interval;
      Place(h, ventricular, tv, Truth::kVentricular);
      t = tv + 1.55 * interval;
    } else if (minute >= 17 && minute < 21) {
      Place(h, normal, t, Truth::kNormal);
      const double tv = t + 0.7 * interval;
      Place(h, ventricular, tv, Truth::kVentricular);
      t = tv + 1.3 * interval;
    } else if (++sinus_count % 97 == 0) {
      const double tv = t - 0.3 * interval;  // 0.7 of the interval after the beat before
      Place(h, ventricular, tv, Truth::kVentricular);
      t = tv + 1.6 * interval;
    } else {
      Place(h, normal, t, Truth::kNormal);
      t += interval;
    }
  }
  AddLeadNoise(h, 30, 80, 7.3, 4711);
  return h;
}

// Normal beats at rate_bpm with every n-th beat (0: none) a ventricular one coupled at `coupling`
// of the interval, then uniform noise of noise_uv.
inline HardRecording EctopicRhythm(double minutes, double rate_bpm, int every, const BeatShape& normal,
                                   const BeatShape& ventricular, double coupling, double noise_uv,
                                   uint32_t seed) {
  HardRecording h = EmptyHard(minutes);
  const double rr = 60.0 * kRate / rate_bpm;
  double t = rr * 0.5;
  for (int k = 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    const double interval = rr * (1.0 + 0.03 * std::sin(k * 0.7));
    if (every > 0 && k % every == every - 1) {
      Place(h, ventricular, t - (1.0 - coupling) * interval, Truth::kVentricular);
    } else {
      Place(h, normal, t, Truth::kNormal);
    }
    t += interval;
  }
  AddLeadNoise(h, noise_uv, 0, 1, seed);
  return h;
}

// Every third beat a large ventricular beat at 0.7 of the interval, the normal beats small.
inline HardRecording SmallNormalsBesideLargeVentricular(double minutes, double normal_scale = 0.45,
                                                        double ventricular_scale = 2.5) {
  return EctopicRhythm(minutes, 75, 3, Scaled(NormalShape(), normal_scale, normal_scale),
                       Scaled(VentricularShape(), ventricular_scale, ventricular_scale), 0.7, 15, 99);
}

// Normal beats of at most 0.6 mV on the second lead; every third beat a ventricular beat that is
// large on the second lead and small on the first.
inline HardRecording SmallSecondLeadNormals(double minutes) {
  return EctopicRhythm(minutes, 72, 3, Scaled(NormalShape(), 1.0, 0.45), Scaled(VentricularShape(), 0.2, 1.5),
                       0.75, 20, 5);
}

// Sinus rhythm with 4-s bursts of 0.9 mV noise every 40 s: the beats inside a burst are not scored.
inline HardRecording NoiseThroughSinus(double minutes) {
  HardRecording h = EctopicRhythm(minutes, 72, 0, NormalShape(), VentricularShape(), 1.0, 20, 17);
  const size_t period = 40 * kRate;
  const size_t burst = 4 * kRate;
  for (size_t from = 30 * kRate, k = 0; from < h.rec.lead[0].size(); from += period, ++k) {
    AddBurst(h, from, from + burst, 900, static_cast<uint32_t>(300 + k));
    for (PlacedBeat& b : h.beats)
      if (b.centre > static_cast<double>(from) - 0.3 * kRate &&
          b.centre < static_cast<double>(from + burst) + 0.3 * kRate)
        b.truth = Truth::kUnscored;
  }
  return h;
}

// Bigeminy from the first beat on.
inline HardRecording BigeminyFromStart(double minutes) {
  return EctopicRhythm(minutes, 72, 2, NormalShape(), VentricularShape(), 0.7, 15, 23);
}

// A ventricular complex narrowed to `width` of the standard one, its waves closer in time too.
inline BeatShape Narrowed(const BeatShape& s, double width) {
  BeatShape out = s;
  for (int lead = 0; lead < 2; ++lead)
    for (Wave& w : out.lead[lead]) {
      w.centre_ms *= width;
      w.sigma_ms *= width;
    }
  return out;
}

// How a late-coupled bigeminy varies: its rate, whether it begins on a ventricular beat, whether the
// sinus rhythm is reset by each ventricular beat (no compensatory pause) and the ventricular beats'
// size against the standard.
struct LateBigeminy {
  double rate_bpm = 72;
  bool ectopic_first = false;
  bool sinus_reset = false;
  double ectopic_scale = 1.0;
};

// Bigeminy of late-coupled narrow ventricular beats: every second beat a ventricular complex of 0.7
// the standard width, coupled at 0.9 to 1.0 of the normal interval, with +-15 uV noise.
// `phase` (0..4) moves every beat by a fifth of a sample: where the 125 Hz grid falls on the beats.
inline HardRecording LateNarrowBigeminy(double minutes, int phase = 0, LateBigeminy v = {}) {
  HardRecording h = EmptyHard(minutes);
  const BeatShape normal = NormalShape();
  const BeatShape ventricular = Scaled(Narrowed(VentricularShape(), 0.7), v.ectopic_scale, v.ectopic_scale);
  const double rr = 60.0 * kRate / v.rate_bpm;
  double t = rr * 0.5 + 0.2 * phase;
  for (int k = v.ectopic_first ? 1 : 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    const double interval = rr * (1.0 + 0.03 * std::sin(k * 0.7));
    if (k % 2 == 1) {
      const double coupling = 0.9 + 0.1 * (0.5 + 0.5 * std::sin(k * 1.3));
      const double at = t - (1.0 - coupling) * interval;
      Place(h, ventricular, at, Truth::kVentricular);
      if (v.sinus_reset) t = at;
    } else {
      Place(h, normal, t, Truth::kNormal);
    }
    t += interval;
  }
  AddLeadNoise(h, 15, 0, 1, 4242);
  return h;
}

// Sinus at 72 a minute; every 40 beats a ventricular tachycardia of 16 beats whose complexes
// alternate between the standard ventricular shape and one close to the normal beat on the second
// lead (smaller and wider on the first), coupled early and late in turn (0.7 and 0.95 of the
// interval), as a bidirectional tachycardia. `phase` (0..4) moves every beat by a fifth of a sample.
inline HardRecording AlternatingTachycardia(double minutes, int phase = 0) {
  HardRecording h = EmptyHard(minutes);
  const BeatShape normal = NormalShape();
  const BeatShape wide = VentricularShape();
  BeatShape alternate = normal;
  alternate.lead[0] = {{0.7, 0, 20}, {-0.3, 45, 18}, {-0.3, 260, 50}};
  const double rr = 60.0 * kRate / 72.0;
  double t = rr * 0.5 + 0.2 * phase;
  for (int k = 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    const double interval = rr * (1.0 + 0.03 * std::sin(k * 0.7));
    if (k % 40 != 39) {
      Place(h, normal, t, Truth::kNormal);
      t += interval;
      continue;
    }
    double at = t - 0.3 * interval;
    for (int i = 0; i < 16; ++i) {
      Place(h, i % 2 == 0 ? wide : alternate, at, Truth::kVentricular);
      at += (i % 2 == 0 ? 0.7 : 0.95) * interval;
    }
    t = at + 0.6 * interval;
  }
  AddLeadNoise(h, 15, 0, 1, 2323);
  return h;
}

// Sinus at 75 a minute; every 8 minutes, from minute 4 on, the sinus node stops and an
// idioventricular rhythm of 90 wide beats at 54 a minute takes over (its first beat an escape 1.3
// sinus intervals after the last normal one), then sinus resumes 1.2 idioventricular intervals
// later. Noise of +-15 uV. `phase` (0..4) moves every beat by a fifth of a sample.
inline HardRecording IdioventricularEpisodes(double minutes, int phase = 0) {
  HardRecording h = EmptyHard(minutes);
  const BeatShape normal = NormalShape();
  const BeatShape wide = VentricularShape();
  const double rr = 60.0 * kRate / 75.0;
  const double slow = 60.0 * kRate / 54.0;
  double t = rr * 0.5 + 0.2 * phase;
  double next_episode = 4.0 * kMinute;
  for (int k = 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    const double interval = rr * (1.0 + 0.03 * std::sin(k * 0.7));
    if (t < next_episode) {
      Place(h, normal, t, Truth::kNormal);
      t += interval;
      continue;
    }
    double at = t + 0.3 * interval;
    for (int i = 0; i < 90; ++i) {
      Place(h, wide, at, Truth::kVentricular);
      at += slow * (1.0 + 0.02 * std::sin(i * 0.9));
    }
    t = at + 0.2 * slow;
    next_episode += 8.0 * kMinute;
  }
  AddLeadNoise(h, 15, 0, 1, 5151);
  return h;
}

// Sinus at 75 a minute; from minute 4 on every beat is conducted with a bundle branch block: the
// wide shape at the sinus pace, normal beats all. `phase` (0..4) moves every beat by a fifth of a
// sample.
inline HardRecording BundleBranchBlockOnset(double minutes, int phase = 0) {
  HardRecording h = EmptyHard(minutes);
  const BeatShape normal = NormalShape();
  const BeatShape blocked = VentricularShape();
  const double rr = 60.0 * kRate / 75.0;
  double t = rr * 0.5 + 0.2 * phase;
  for (int k = 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    Place(h, t < 4.0 * kMinute ? normal : blocked, t, Truth::kNormal);
    t += rr * (1.0 + 0.03 * std::sin(k * 0.7));
  }
  AddLeadNoise(h, 15, 0, 1, 6161);
  return h;
}

// The bundle branch block above with a short burst of noise on every `every`-th beat of the block:
// the beats in a burst are not scored.
inline HardRecording BundleBranchBlockOnsetInNoise(double minutes, int every, int phase = 0) {
  HardRecording h = BundleBranchBlockOnset(minutes, phase);
  const double half_burst = 0.15 * kRate;
  int k = 0;
  for (PlacedBeat& b : h.beats) {
    if (b.centre < 4.0 * kMinute || ++k % every != 0) continue;
    const auto from = static_cast<size_t>(b.centre - half_burst);
    AddBurst(h, from, from + static_cast<size_t>(2 * half_burst), 900, static_cast<uint32_t>(700 + k));
    b.truth = Truth::kUnscored;
  }
  return h;
}

// The bundle branch block above setting in right after an artefact: a burst of noise over the last
// conducted beat, which is not scored.
inline HardRecording BundleBranchBlockOnsetAfterAnArtefact(double minutes, int phase = 0) {
  HardRecording h = BundleBranchBlockOnset(minutes, phase);
  const auto last_normal = std::find_if(h.beats.rbegin(), h.beats.rend(),
                                        [](const PlacedBeat& b) { return b.centre < 4.0 * kMinute; });
  const double half_burst = 0.25 * kRate;
  const auto from = static_cast<size_t>(last_normal->centre - half_burst);
  AddBurst(h, from, from + static_cast<size_t>(2 * half_burst), 1500, 4242);
  last_normal->truth = Truth::kUnscored;
  return h;
}

// Beats of three sizes in turn (once, twice and three times the shape) at 72 a minute, every 7th a
// ventricular beat coupled at 0.6 of the interval: every third of them is a small one right after a
// large normal beat, whose window peaks hold the detector's threshold above it.
inline HardRecording AmplitudeCycles(double minutes) {
  HardRecording h = EmptyHard(minutes);
  const double rr = 60.0 * kRate / 72.0;
  double t = rr * 0.5;
  for (int k = 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    const double interval = rr * (1.0 + 0.03 * std::sin(k * 0.7));
    const double scale = 1 + k % 3;
    if (k % 7 == 6) {
      Place(h, Scaled(VentricularShape(), scale, scale), t - 0.4 * interval, Truth::kVentricular);
    } else {
      Place(h, Scaled(NormalShape(), scale, scale), t, Truth::kNormal);
    }
    t += interval;
  }
  AddLeadNoise(h, 20, 0, 1, 12345);
  return h;
}

// Half the normal and half the ventricular shape: a fusion beat.
inline BeatShape Fusion(const BeatShape& normal, const BeatShape& ventricular) {
  BeatShape out;
  for (int lead = 0; lead < 2; ++lead) {
    for (Wave w : normal.lead[lead]) out.lead[lead].push_back({0.5 * w.mv, w.centre_ms, w.sigma_ms});
    for (Wave w : ventricular.lead[lead]) out.lead[lead].push_back({0.5 * w.mv, w.centre_ms, w.sigma_ms});
  }
  return out;
}

// The normal beat with its QRS turned over on the second lead: a normal beat after a pause that
// looks unlike the learned one there.
inline BeatShape TurnedOverOnSecondLead(const BeatShape& normal) {
  BeatShape out = normal;
  for (Wave& w : out.lead[1])
    if (std::abs(w.centre_ms) < 60) w.mv = -w.mv;
  return out;
}

// Muscle-like noise on the second lead alone: bursts of 5 to 30 s, 0.3 to 0.6 mV peak, every 2 to 4
// minutes from 40 s on. The noise is differenced white noise, most of its power above 20 Hz.
inline void AddSecondLeadBursts(HardRecording& h, uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0;
  };
  auto& x = h.rec.lead[1];
  for (double from = 40.0 * kRate; from < static_cast<double>(x.size());
       from += (120 + 120 * next()) * kRate) {
    const double to = std::min(from + (5 + 25 * next()) * kRate, static_cast<double>(x.size()));
    const double peak_uv = 300 + 300 * next();
    double before = next() - 0.5;
    for (auto i = static_cast<size_t>(from); i < static_cast<size_t>(to); ++i) {
      const double u = next() - 0.5;
      x[i] = beat_engine::Sat16(std::lround(x[i] + (u - before) * peak_uv / 5.0));
      before = u;
    }
    h.second_lead_noise.emplace_back(from, to);
  }
}

// Sinus at 75 bpm with frequent ventricular ectopy, in cycles of 40 beats: an isolated ventricular
// beat at 0.65 of the interval, a couplet at 0.6 each, and a triplet that begins with a fusion beat
// (on time or at 0.9 of the interval, turn about) followed by two ventricular beats at 0.6 each;
// after a couplet or triplet the next normal beat comes 1.6 intervals later. Noise of +-20 uV on both
// leads; with noisy_second_lead, bursts of noise on the second lead alone. `shift` delays everything
// by that many samples. The normal beat after a triplet has the shape after_pause (the normal one
// when empty). The fusion beats are not scored; the truth has no run of four ventricular beats.
inline HardRecording FusionTriplets(double minutes, int shift = 0, bool noisy_second_lead = false,
                                    const BeatShape& after_pause = {}) {
  HardRecording h = EmptyHard(minutes);
  const BeatShape normal = NormalShape();
  const BeatShape& after_triplet = after_pause.lead[0].empty() ? normal : after_pause;
  bool triplet_before = false;
  const BeatShape ventricular = VentricularShape();
  const BeatShape fusion = Fusion(normal, ventricular);
  const double rr = 60.0 * kRate / 75.0;
  double t = rr * 0.5 + shift;
  for (int k = 0; t < static_cast<double>(h.rec.lead[0].size()); ++k) {
    const double interval = rr * (1.0 + 0.03 * std::sin(0.7 * k));
    // The ectopic beats from `first` on, each `coupling` intervals after the beat before.
    auto ectopic_run = [&](double first, int count, double coupling) {
      double at = first;
      for (int i = 0; i < count; ++i, at += coupling * interval)
        Place(h, ventricular, at, Truth::kVentricular);
      return at - coupling * interval;
    };
    switch (k % 40) {
      case 12:
        t = ectopic_run(t - 0.35 * interval, 1, 0.6) + 1.35 * interval;
        break;
      case 25:
        t = ectopic_run(t - 0.4 * interval, 2, 0.6) + 1.6 * interval;
        break;
      case 39: {
        const double tf = (k / 40) % 2 == 0 ? t : t - 0.1 * interval;
        Place(h, fusion, tf, Truth::kUnscored);
        t = ectopic_run(tf + 0.6 * interval, 2, 0.6) + 1.6 * interval;
        triplet_before = true;
        break;
      }
      default:
        Place(h, triplet_before ? after_triplet : normal, t, Truth::kNormal);
        triplet_before = false;
        t += interval;
    }
  }
  AddLeadNoise(h, 20, 0, 1, 8191);
  if (noisy_second_lead) AddSecondLeadBursts(h, 65537);
  return h;
}

// What the analysis of a hard recording shows a physician, against its truth, from the recording's
// start to its end (ScoredEnd): a beat lost at the end counts as one lost anywhere else.
struct HardScore {
  int beats = 0;               // beats written
  int32_t first_written = -1;  // position of the first beat written
  int normal_truth = 0;        // scored normal beats of the truth
  int normal_missed = 0;       // ... with no beat written within the match window
  int normal_miscalled = 0;    // ... written with another class
  int ventricular_runs = 0;    // three or more ventricular beats in a row, none in the truth
  int tachycardias = 0;        // four or more: what the program reports as ventricular tachycardia
  int pauses = 0;              // intervals above 1.5 s between beats that are not artefacts
  int32_t longest_gap = 0;     // samples
  int ventricular_truth = 0;   // scored ventricular beats of the truth
  int ventricular_found = 0;   // ... written ventricular
  int ventricular_calls = 0;   // ventricular beats written, but those on unscored beats
  int ventricular_right = 0;   // ... on a ventricular beat of the truth
  int noisy_lead_truth = 0;    // scored beats where only the second lead is noisy
  int noisy_lead_lost = 0;     // ... missed or written with another class
  double MissedPercent() const { return normal_truth ? 100.0 * normal_missed / normal_truth : 100.0; }
  double MiscalledPercent() const { return normal_truth ? 100.0 * normal_miscalled / normal_truth : 100.0; }
  double VentricularSensitivity() const {
    return ventricular_truth ? 100.0 * ventricular_found / ventricular_truth : 100.0;
  }
  double VentricularPredictivity() const {
    return ventricular_calls ? 100.0 * ventricular_right / ventricular_calls : 100.0;
  }
};

// Three or more ventricular beats in a row make a run, four or more a tachycardia; an artefact
// between them does not end it (the program's pattern detector takes single artefacts into a run).
inline void ScoreRhythm(std::span<const EngineBeat> beats, HardScore& s) {
  constexpr int32_t kPause = beat_engine::MsToSamples(1500);
  int run = 0;
  const EngineBeat* last = nullptr;
  for (const EngineBeat& b : beats) {
    if (b.beat_class == EngineBeatList::kClassArtefact) {
      last = nullptr;
      continue;
    }
    if (last != nullptr) {
      const int32_t gap = b.position - last->position;
      s.longest_gap = std::max(s.longest_gap, gap);
      if (gap > kPause) ++s.pauses;
    }
    last = &b;
    run = b.beat_class == EngineBeatList::kClassVentricular ? run + 1 : 0;
    if (run == 3) ++s.ventricular_runs;
    if (run == 4) ++s.tachycardias;
  }
}

constexpr int kHardMatchWindow = beat_engine::MsToSamples(150);

// The beat written nearest to a position, within the match window; null when none is.
inline const EngineBeat* NearestWritten(std::span<const EngineBeat> beats, double centre) {
  auto it = std::lower_bound(beats.begin(), beats.end(), centre - kHardMatchWindow,
                             [](const EngineBeat& b, double at) { return b.position < at; });
  const EngineBeat* best = nullptr;
  for (; it != beats.end() && it->position <= centre + kHardMatchWindow; ++it)
    if (best == nullptr || std::abs(it->position - centre) < std::abs(best->position - centre)) best = &*it;
  return best;
}

// The truth beat nearest to a written position, within the match window; null when none is.
inline const PlacedBeat* NearestTruth(const HardRecording& h, int32_t position) {
  auto it = std::lower_bound(h.beats.begin(), h.beats.end(), position - kHardMatchWindow,
                             [](const PlacedBeat& t, double at) { return t.centre < at; });
  const PlacedBeat* best = nullptr;
  for (; it != h.beats.end() && it->centre <= position + kHardMatchWindow; ++it)
    if (best == nullptr || std::abs(it->centre - position) < std::abs(best->centre - position)) best = &*it;
  return best;
}

inline bool InSecondLeadNoise(const HardRecording& h, double centre) {
  return std::any_of(
      h.second_lead_noise.begin(), h.second_lead_noise.end(),
      [&](const std::pair<double, double>& n) { return centre >= n.first && centre < n.second; });
}

// One scored truth beat against the beat written for it (null when none was).
inline void ScoreTruthBeat(const HardRecording& h, const PlacedBeat& t, const EngineBeat* b, HardScore& s) {
  const bool normal = t.truth == Truth::kNormal;
  const uint8_t wanted = normal ? EngineBeatList::kClassNormal : EngineBeatList::kClassVentricular;
  const bool lost = b == nullptr || b->beat_class != wanted;
  if (normal) {
    ++s.normal_truth;
    if (b == nullptr) ++s.normal_missed;
    if (b != nullptr && lost) ++s.normal_miscalled;
  } else {
    ++s.ventricular_truth;
    if (!lost) ++s.ventricular_found;
  }
  if (InSecondLeadNoise(h, t.centre)) {
    ++s.noisy_lead_truth;
    if (lost) ++s.noisy_lead_lost;
  }
}

// Truth beats are scored up to the end of what the engine analyses (the recording's whole minutes),
// but for one whose QRS the end cuts: the engine cannot measure it and leaves it out.
inline double ScoredEnd(const HardRecording& h) {
  constexpr int kCutQrs = beat_engine::MsToSamples(80);
  const size_t whole_minutes = h.rec.lead[0].size() / kMinute;
  return static_cast<double>(whole_minutes * kMinute) - kCutQrs;
}

inline HardScore ScoreHard(const HardRecording& h, std::span<const EngineBeat> beats) {
  HardScore s;
  s.beats = static_cast<int>(beats.size());
  if (!beats.empty()) s.first_written = beats.front().position;
  ScoreRhythm(beats, s);
  for (const PlacedBeat& t : h.beats) {
    if (t.centre >= ScoredEnd(h)) break;
    if (t.truth != Truth::kUnscored) ScoreTruthBeat(h, t, NearestWritten(beats, t.centre), s);
  }
  // Each ventricular call against the truth beat nearest to it; calls on unscored beats count for
  // neither side.
  for (const EngineBeat& b : beats) {
    if (b.beat_class != EngineBeatList::kClassVentricular) continue;
    const PlacedBeat* t = NearestTruth(h, b.position);
    if (t != nullptr && t->truth == Truth::kUnscored) continue;
    ++s.ventricular_calls;
    if (t != nullptr && t->truth == Truth::kVentricular) ++s.ventricular_right;
  }
  return s;
}

}  // namespace engine_test
