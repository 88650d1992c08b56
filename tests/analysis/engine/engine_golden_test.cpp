// The engine pinned beat by beat: every beat of a set of recordings (MIT-BIH records and synthetic
// ones made to reach the classifier's rules) with its class, its template class after the
// consolidation and the features the classifier decided on, compared with tests/golden/engine/.
// Beats the classifier decided but the output refused or took back are kept too, marked "x".
//
// The rules alone are pinned on a million beats placed on their thresholds' edges (a recording
// rarely puts a value exactly on a threshold), so that moving any threshold by one shows.
//
// A recording longer than a few hours keeps one digest line per hour. To see the beats behind a
// differing digest, scripts/engine_trace_diff runs this test in two builds with
// ENGINE_GOLDEN_DUMP=<folder>, which writes every recording's full trace, and prints the
// differing beats.
// UPDATE_GOLDEN=1 rewrites the goldens; review their diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "classifier_beats.h"
#include "engine_test_signal.h"
#include "support/ecg_synthesizer.h"
#include "support/wfdb_converter.h"
#include "support/wfdb_record.h"

using namespace engine_test;

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenDir = fs::path(ZK_SOURCE_DIR) / "tests/golden/engine";
const fs::path kMitDir = fs::path(ZK_SHARED_DIR) / "data/mitdb";

// The recordings.

Recording FromSynth(const testsupport::SynthOptions& o) {
  const testsupport::SyntheticEcg ecg = testsupport::GenerateSyntheticEcg(o);
  Recording rec;
  rec.lead[0] = ecg.samples.at(0);
  rec.lead[1] = ecg.samples.size() > 1 ? ecg.samples[1] : ecg.samples[0];
  return rec;
}

testsupport::SynthOptions Synth(uint64_t seed, int minutes) {
  testsupport::SynthOptions o;
  o.seed = seed;
  o.duration_s = minutes * 60;
  o.heart_rate_bpm = 75;
  return o;
}

Recording Empty(int minutes) {
  Recording rec;
  for (auto& lead : rec.lead) lead.assign(static_cast<size_t>(minutes) * kMinute, 0);
  return rec;
}

// Beats on a clean baseline: pattern[k % size] tells whether beat k is ventricular, each
// ventricular beat coupled at `coupling` of the normal interval.
Recording Patterned(int minutes, double rate_bpm, const std::string& pattern, double coupling,
                    int normal_first) {
  Recording rec = Empty(minutes);
  const double rr = 60.0 * kRate / rate_bpm;
  const double end = static_cast<double>(rec.lead[0].size()) - rr;
  double t = rr * 0.5;
  for (int k = 0; t < end; ++k) {
    const bool ventricular =
        k >= normal_first && pattern[static_cast<size_t>(k - normal_first) % pattern.size()] == 'V';
    const double interval = rr * (1.0 + 0.03 * std::sin(k * 0.7));
    AddBeat(rec, ventricular ? VentricularShape() : NormalShape(),
            ventricular ? t - interval * (1.0 - coupling) : t, 1.0);
    t += interval;
  }
  return rec;
}

// Deterministic uniform noise of the given peak (mV) over [from_s, from_s + length_s) of one lead.
void AddNoise(Recording& rec, int lead, double from_s, double length_s, double peak_mv, uint32_t seed) {
  auto& x = rec.lead[lead];
  const size_t from = static_cast<size_t>(from_s * kRate);
  const size_t to = std::min(x.size(), static_cast<size_t>((from_s + length_s) * kRate));
  for (size_t i = from; i < to; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double u = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 2.0;
    x[i] = beat_engine::Sat16(static_cast<int64_t>(std::lround(x[i] + u * peak_mv * kUnitsPerMv)));
  }
}

// A step of the baseline by `mv` from from_s on.
void AddStep(Recording& rec, int lead, double from_s, double mv) {
  auto& x = rec.lead[lead];
  for (size_t i = static_cast<size_t>(from_s * kRate); i < x.size(); ++i)
    x[i] = beat_engine::Sat16(static_cast<int64_t>(std::lround(x[i] + mv * kUnitsPerMv)));
}

void Flatten(Recording& rec, int lead, double from_s, double to_s) {
  auto& x = rec.lead[lead];
  const size_t to = std::min(x.size(), static_cast<size_t>(to_s * kRate));
  for (size_t i = static_cast<size_t>(from_s * kRate); i < to; ++i) x[i] = 0;
}

// Every fourth beat a fusion of the normal and the ventricular shape, in changing proportions and
// at changing prematurity: beats between "like the learned shape" and "clearly different".
Recording FusionBeats() {
  Recording rec = Empty(10);
  const double rr = 60.0 * kRate / 72.0;
  const double end = static_cast<double>(rec.lead[0].size()) - rr;
  double t = rr * 0.5;
  for (int k = 0; t < end; ++k) {
    const double interval = rr * (1.0 + 0.03 * std::sin(k * 0.7));
    if (k >= 30 && k % 4 == 3) {
      const double mix = 0.1 + 0.06 * (k / 4 % 10);
      const double centre = t - interval * (0.05 + 0.04 * (k / 4 % 8));
      AddBeat(rec, NormalShape(), centre, 1.0 - mix);
      AddBeat(rec, VentricularShape(), centre, mix);
    } else {
      AddBeat(rec, NormalShape(), t, 1.0);
    }
    t += interval;
  }
  AddNoise(rec, 0, 0, 600, 0.03, 7);
  AddNoise(rec, 1, 0, 600, 0.03, 8);
  return rec;
}

// The second lead at a quarter of its size: the rules for one small lead.
Recording SmallSecondLead() {
  testsupport::SynthOptions o = Synth(59, 10);
  o.ves_fraction = 0.1;
  Recording rec = FromSynth(o);
  for (int16_t& x : rec.lead[1]) x = static_cast<int16_t>(x / 4);
  return rec;
}

Recording NoiseBursts() {
  Recording rec = FromSynth(Synth(41, 10));
  for (int k = 0; k < 10; ++k) {
    AddNoise(rec, 0, 20.0 + 55.0 * k, 2.5, 0.6, 100u + k);
    AddNoise(rec, 1, 45.0 + 70.0 * k, 3.0, 0.5, 200u + k);
    if (k % 3 == 0) {
      AddNoise(rec, 0, 35.0 + 60.0 * k, 1.5, 1.2, 300u + k);
      AddNoise(rec, 1, 35.0 + 60.0 * k, 1.5, 1.2, 400u + k);
    }
  }
  return rec;
}

Recording BaselineShifts() {
  Recording rec = FromSynth(Synth(43, 10));
  const struct {
    int lead;
    double at_s;
    double mv;
  } steps[] = {{0, 70, 2.0},  {1, 130, -1.5}, {0, 200, -3.0}, {1, 260, 2.5}, {0, 330, 1.0},
               {1, 331, 1.0}, {0, 420, 0.7},  {1, 480, -0.8}, {0, 540, -1.7}};
  for (const auto& s : steps) AddStep(rec, s.lead, s.at_s, s.mv);
  return rec;
}

Recording LeadLoss() {
  Recording rec = FromSynth(Synth(47, 10));
  Flatten(rec, 1, 180, 390);
  Flatten(rec, 0, 450, 470);
  return rec;
}

Recording Paced(double spike_uv, double fraction, uint64_t seed) {
  testsupport::SynthOptions o = Synth(seed, 10);
  o.paced_fraction = fraction;
  o.spike_uv = spike_uv;
  return FromSynth(o);
}

Recording AmplitudeChanges() {
  RhythmOptions o;
  o.minutes = 10;
  o.ventricular_every = 7;
  o.amplitude_cycle = 3;
  o.noise_mv = 0.02;
  return MakeRhythm(o);
}

Recording OneChannel() {
  testsupport::SynthOptions o = Synth(53, 10);
  o.ves_fraction = 0.05;
  o.channels = 1;
  Recording rec = FromSynth(o);
  rec.analysed_channels = 1;
  return rec;
}

Recording TwoDays() {
  testsupport::SynthOptions o = Synth(2024, 48 * 60);
  o.ves_fraction = 0.05;
  o.sves_fraction = 0.02;
  o.pauses_per_hour = 2;
  return FromSynth(o);
}

Recording Mit(const std::string& name) {
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(kMitDir / name);
  const auto annotations = testsupport::ReadWfdbAnnotations(kMitDir / (name + ".atr"));
  const testsupport::WfdbConversion conversion = testsupport::ConvertWfdbRecord(record, annotations);
  Recording rec;
  rec.lead[0] = conversion.cmp_samples.at(0);
  rec.lead[1] = conversion.cmp_samples.size() > 1 ? conversion.cmp_samples[1] : conversion.cmp_samples[0];
  rec.analysed_channels = conversion.cmp_samples.size() > 1 ? 2 : 1;
  return rec;
}

struct GoldenCase {
  const char* name;
  std::function<Recording()> make;
  bool hourly = false;  // digest lines per hour instead of every beat
  bool mit = false;     // needs the MIT-BIH records
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

std::vector<GoldenCase> Cases() {
  auto synth = [](uint64_t seed, auto tweak) {
    return [seed, tweak] {
      testsupport::SynthOptions o = Synth(seed, 10);
      tweak(o);
      return FromSynth(o);
    };
  };
  return {
      {"mit_100", [] { return Mit("100"); }, false, true},
      {"mit_100s", [] { return Mit("100s"); }, false, true},
      {"mit_800", [] { return Mit("800"); }, false, true},
      {"normal", synth(7, [](auto&) {})},
      {"ventricular", synth(11, [](auto& o) { o.ves_fraction = 0.1; })},
      {"supraventricular", synth(23, [](auto& o) { o.sves_fraction = 0.15; })},
      {"pauses", synth(31, [](auto& o) { o.pauses_per_hour = 60; })},
      {"ventricular_runs",
       [] { return Patterned(10, 70, std::string(30, 'N') + "VVVNNNNVVVVVNNNNNVVVVVVV", 0.6, 20); }},
      {"bigeminy", [] { return Patterned(10, 72, "NV", 0.6, 60); }},
      {"bigeminy_from_start", [] { return Patterned(5, 72, "NV", 0.6, 0); }},
      {"fusion_beats", FusionBeats},
      {"small_second_lead", SmallSecondLead},
      {"noise_bursts", NoiseBursts},
      {"baseline_shifts", BaselineShifts},
      {"lead_loss", LeadLoss},
      {"paced_450uv", [] { return Paced(450, 1.0, 18); }},
      {"paced_1350uv", [] { return Paced(1350, 1.0, 19); }},
      {"paced_mixed_2500uv", [] { return Paced(2500, 0.4, 20); }},
      {"amplitude_changes", AmplitudeChanges},
      {"one_channel", OneChannel},
      {"two_days", TwoDays, true},
  };
}

// The trace: one line per beat in position order.

std::string DecisionText(const BeatEngine::Decision& d) {
  const BeatEngine::Features& f = d.features;
  char text[400];
  std::snprintf(
      text, sizeof text,
      "%d %d %d%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %.2f %.2f %.2f %.2f %d%d %.4f %d %d",
      d.group, d.result, d.clean_before, d.clean_after, f.correlation[0], f.correlation[1],
      f.next_correlation[0], f.next_correlation[1], f.noise_score[0], f.noise_score[1], f.amplitude[0],
      f.amplitude[1], f.mean_amplitude[0], f.mean_amplitude[1], f.mean_deviation[0], f.mean_deviation[1],
      f.normal_deviation[0], f.normal_deviation[1], f.normal_excess[0], f.normal_excess[1],
      f.normal_change[0], f.normal_change[1], f.shape_change[0], f.shape_change[1], f.normal_shape_trend[0],
      f.normal_shape_trend[1], f.noise_marked[0], f.noise_marked[1], f.prematurity, f.coupling_ms,
      f.following_ms);
  return text;
}

struct TraceLine {
  int32_t position;
  std::string text;
};

std::vector<TraceLine> Trace(const Recording& rec) {
  std::vector<BeatEngine::Decision> decisions;
  MemorySource source(rec);
  CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  engine.SetDecisionObserver([&](const BeatEngine::Decision& d) { decisions.push_back(d); });
  EXPECT_TRUE(engine.BeatEngineRun());

  // Template class of every beat after the consolidation.
  std::vector<std::string> tmpl(output.beats.size(), "-");
  const std::pair<TemplateFamily, char> families[] = {
      {TemplateFamily::kNormal, 'N'}, {TemplateFamily::kVentricular, 'V'}, {TemplateFamily::kArtefact, 'A'}};
  for (const auto& [family, letter] : families) {
    const auto& lists = output.lists[static_cast<int>(family)];
    for (size_t cls = 0; cls < lists.size(); ++cls)
      for (const int32_t index : lists[cls])
        if (index >= 0 && static_cast<size_t>(index) < tmpl.size())
          tmpl[static_cast<size_t>(index)] =
              letter + std::to_string(cls) + (static_cast<int32_t>(cls) == output.special ? "*" : "");
  }

  std::map<int32_t, const BeatEngine::Decision*> by_position;
  for (const BeatEngine::Decision& d : decisions) {
    if (d.position >= 0) by_position[d.position] = &d;
  }
  std::vector<TraceLine> lines;
  size_t next_decision = 0;
  auto flush_unmatched_before = [&](int32_t position) {
    // Decisions whose beat is not in the final list, in the order they were made.
    for (; next_decision < decisions.size(); ++next_decision) {
      const BeatEngine::Decision& d = decisions[next_decision];
      if (d.position >= position) break;
      const bool kept = d.position >= 0 &&
                        std::binary_search(
                            output.beats.begin(), output.beats.end(), EngineBeat{d.position, 0},
                            [](const EngineBeat& a, const EngineBeat& b) { return a.position < b.position; });
      if (!kept)
        lines.push_back({d.position, (d.position >= 0 ? std::to_string(d.position) : std::string("-")) +
                                         " x - " + DecisionText(d)});
    }
  };
  for (size_t i = 0; i < output.beats.size(); ++i) {
    const EngineBeat& b = output.beats[i];
    flush_unmatched_before(b.position);
    std::string text = std::to_string(b.position) + " " + std::to_string(b.beat_class) + " " + tmpl[i];
    if (auto it = by_position.find(b.position); it != by_position.end())
      text += " " + DecisionText(*it->second);
    lines.push_back({b.position, text});
  }
  flush_unmatched_before(INT32_MAX);
  return lines;
}

constexpr const char* kHeader =
    "# position class template | group result clean-before/after c0 c1 cn0 cn1 n0 n1 a0 a1 m0 m1 e0 e1 g0 g1 "
    "s0 s1 l0 l1 d0 d1 dd0 dd1 marked q A P";

uint64_t Fnv1a(uint64_t hash, std::string_view text) {
  for (const char ch : text) {
    hash ^= static_cast<uint8_t>(ch);
    hash *= 1099511628211ull;
  }
  return hash ^ '\n';
}

// Digest lines of a long recording: one per hour of positions (an unwritten decision counts with
// the beat before it).
std::vector<std::string> HourlyDigests(const std::vector<TraceLine>& lines) {
  std::vector<std::string> out;
  constexpr int32_t kHour = 60 * kMinute;
  size_t i = 0;
  int32_t hour = 0;
  while (i < lines.size()) {
    uint64_t hash = 1469598103934665603ull;
    int count = 0;
    int x = 0;
    for (; i < lines.size() && (lines[i].position < 0 || lines[i].position / kHour <= hour); ++i) {
      hash = Fnv1a(hash, lines[i].text);
      ++count;
      if (lines[i].text.find(" x ") != std::string::npos) ++x;
    }
    char text[120];
    std::snprintf(text, sizeof text, "hour %d: %d lines, %d unwritten, digest %016" PRIx64, hour, count, x,
                  hash);
    out.emplace_back(text);
    ++hour;
  }
  return out;
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
}

// The first few differing lines, golden against now.
std::string FirstDifferences(const std::vector<std::string>& golden, const std::vector<std::string>& now) {
  std::ostringstream out;
  int shown = 0;
  const size_t n = std::max(golden.size(), now.size());
  for (size_t i = 0; i < n && shown < 8; ++i) {
    const std::string g = i < golden.size() ? golden[i] : "(none)";
    const std::string w = i < now.size() ? now[i] : "(none)";
    if (g == w) continue;
    out << "  line " << i + 1 << "\n    golden: " << g << "\n    now:    " << w << "\n";
    ++shown;
  }
  return out.str();
}

void CheckAgainstGolden(const GoldenCase& c) {
  const std::vector<TraceLine> trace = Trace(c.make());
  std::vector<std::string> full{kHeader};
  for (const TraceLine& line : trace) full.push_back(line.text);
  if (const char* dump = std::getenv("ENGINE_GOLDEN_DUMP"))
    WriteLines(fs::path(dump) / (std::string(c.name) + ".txt"), full);

  std::vector<std::string> now = full;
  if (c.hourly) {
    now = {"# one digest per hour of the full trace; see the test for how to see its beats"};
    for (std::string& line : HourlyDigests(trace)) now.push_back(std::move(line));
  }
  const fs::path path = kGoldenDir / (std::string(c.name) + ".txt");
  if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
    WriteLines(path, now);
    return;
  }
  const std::vector<std::string> golden = ReadLines(path);
  ASSERT_FALSE(golden.empty()) << path << " is missing; UPDATE_GOLDEN=1 writes it";
  if (golden == now) return;
  std::string hint;
  if (c.hourly) {
    // The beats of the first differing hour, as they are now.
    for (size_t i = 1; i < now.size(); ++i) {
      if (i < golden.size() && golden[i] == now[i]) continue;
      hint = "beats now in the first differing hour:\n";
      constexpr int32_t kHour = 60 * kMinute;
      int shown = 0;
      for (const TraceLine& line : trace)
        if (line.position / kHour == static_cast<int32_t>(i - 1) && shown++ < 10)
          hint += "    " + line.text + "\n";
      break;
    }
  }
  ADD_FAILURE() << c.name << ": the engine's output differs from " << path << " (" << golden.size() - 1
                << " golden lines, " << now.size() - 1 << " now)\n"
                << FirstDifferences(golden, now) << hint;
}

class EngineGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(EngineGolden, EveryBeatAndDecisionAsPinned) {
  const GoldenCase& c = GetParam();
  if (c.mit && !fs::exists(kMitDir / "100.hea")) GTEST_SKIP() << "MIT-BIH records not found in " << kMitDir;
  CheckAgainstGolden(c);
}

INSTANTIATE_TEST_SUITE_P(Recordings, EngineGolden, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

// Every output of the rules, folded into a digest.
uint64_t FoldDecision(uint64_t hash, const beat_engine::ClassifierDecision& d) {
  char bytes[160];
  size_t size = 0;
  auto add = [&](const auto& value) {
    std::memcpy(bytes + size, &value, sizeof value);
    size += sizeof value;
  };
  const beat_engine::ClassifierMarks& m = d.marks;
  const beat_engine::ClassifierFeatures& f = d.features;
  add(d.result);
  add(d.rule_result);
  add(d.group);
  add(d.clean_after);
  add(d.adapt_reference);
  for (const bool mark :
       {m.quiet_after, m.spike[0], m.spike[1], m.plateau[0], m.plateau[1], m.small_beat, m.diminutive,
        m.doubtful, m.mismatch_first, m.mismatch_second, m.mismatch_both, m.similar, m.huge})
    add(mark);
  for (size_t k = 0; k < 2; ++k) {
    for (const int32_t v :
         {f.mean_deviation[k], f.normal_deviation[k], f.normal_excess[k], f.normal_change[k]})
      add(v);
    add(f.shape_change[k]);
    add(f.normal_shape_trend[k]);
  }
  add(f.prematurity);
  return Fnv1a(hash, std::string_view(bytes, size));
}

// The engine rewinds to learn again (at the start and where a lead is lost); the first beats read
// after a rewind have no interval to the beat processed before it, which lies further on. Such an
// interval is unknown (0), never the negative jump back: it became the rhythm rules' reference
// interval and put off the search-back for the next beat by more than 10 s.
TEST(EngineIntervals, NoBeatIsGivenANegativeIntervalAcrossARewind) {
  for (const GoldenCase& c : Cases()) {
    if (std::string(c.name) != "lead_loss" && std::string(c.name) != "normal" &&
        std::string(c.name) != "paced_1350uv")
      continue;
    const Recording rec = c.make();
    MemorySource source(rec);
    CollectingOutput output;
    BeatEngine engine;
    engine.BeatEngineInit(&source, &output);
    int negative = 0;
    engine.SetDecisionObserver([&](const BeatEngine::Decision& d) {
      if (d.features.coupling_ms < 0 || d.features.following_ms < 0) {
        ADD_FAILURE() << c.name << ": beat at " << d.position << " given intervals " << d.features.coupling_ms
                      << " / " << d.features.following_ms << " ms";
        ++negative;
      }
    });
    EXPECT_TRUE(engine.BeatEngineRun());
    EXPECT_EQ(negative, 0) << c.name;
  }
}

TEST(EngineGolden, ClassifierDecisionsOnThresholdEdges) {
  constexpr int kBeats = 1000000;
  constexpr int kPerLine = 100000;
  classifier_beats::Generator generator(48);
  std::vector<std::string> now = {"# digest of the rules' outputs per 100000 beats on thresholds' edges"};
  uint64_t hash = 1469598103934665603ull;
  for (int i = 1; i <= kBeats; ++i) {
    hash = FoldDecision(hash, beat_engine::ClassifyBeat(generator.Beat(i % 2 == 0 ? 1.0 : 0.6)));
    if (i % kPerLine != 0) continue;
    char line[80];
    std::snprintf(line, sizeof line, "beats %d: %016" PRIx64, i, hash);
    now.emplace_back(line);
  }
  const fs::path path = kGoldenDir / "classifier_edges.txt";
  if (const char* update = std::getenv("UPDATE_GOLDEN"); update && std::string(update) == "1") {
    WriteLines(path, now);
    return;
  }
  const std::vector<std::string> golden = ReadLines(path);
  EXPECT_EQ(golden, now)
      << "the rules decide differently from " << path
      << " on beats at their thresholds; the differential test of the rules names the beats";
}

}  // namespace
