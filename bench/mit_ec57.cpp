// The program's whole analysis on MIT-BIH records, scored the way the arrhythmia standard for such
// databases does it (support/mit_ec57.h): every record at every start of the 125 Hz grid, once
// clean and once with seeded noise of +-2 units on every sample before the coding, each through
// what the program decodes of its compressed file (support/mit_whole_analysis.h). Per record and
// start: QRS and ventricular Se and +P with their counts, the reference ventricular runs (three
// beats a triplet, four or more a tachycardia) found and missed with their times and what the
// program reported over a missed one, the tachycardia events outside every reference run and
// flutter span, and how far before the record's end its last beat lies. Then the gross figures
// (counts summed over the records) per start, and a table of them. Records run in parallel, one
// analysis per thread. Usage:
// mit_ec57 [--starts A..B | --starts A,B,...] [--jobs N] [--record NAME]... [--gain F] [--gauss MV]
//          [--stress DB] [--clean-only] [--day] [--without STEP[,STEP]...] [--ablate] [folder of the records]
// --gain scales every record around its ADC zero, --gauss adds seeded Gaussian noise of that many
// millivolts to every sample of every signal before the conversion, --stress the noise stress test's
// noise (support/wfdb_variants.h) at that signal-to-noise ratio; --clean-only leaves out the runs
// with the noise check. After the gross table, the same for each fixed half of the records, and per
// start the records that ended with under half their reference beats. --day analyses each record
// as a day of 48 copies beside its single 30 minutes instead, and prints per record and start the
// day's VT events, pauses (those at the copies' joints apart), V calls and false V calls (on no V
// reference beat, the first five minutes too) against 48 times those of the 30 minutes, marking
// where the day has more, and those of them the 30 minutes have not at the same place of a copy
// (testsupport::CompareMitDay);
// then a gross table per start (its Se and +P as support/mit_scoring.h scores them, flutter counted).
// --without runs the engine with those rule steps switched off (beat_engine::kRuleStepNames).
// --ablate runs everything once more per rule step with that step off as well, and prints per step
// the records where the step changed the errors, VEB TP/FN/FP, QRS FN/FP, missed reference runs and
// false VT (with --day: the day's beats and its false VT events that the single record has not),
// as mended (fewer errors with the step on) or harmed (more), and a line and a table row per step.
// Without --record: every record of the folder with a ".hea" and an ".atr", but for the excerpts of
// another one there (100s of 100, 208a of 208). Starts 0..8 by default; jobs, the processors.
#include "support/mit_ec57.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/engine/rule_steps.h"
#include "document/beat_class.h"
#include "support/mit_whole_analysis.h"
#include "support/wfdb_record.h"
#include "support/wfdb_variants.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MitEc57Score;

constexpr int kEc57LatestStart = 8;
constexpr int kEc57DayCopies = 48;  // of a 30-minute record

// The fixed halves of the records that a rule of the engine must gain on both of.
struct Half {
  const char* name;
  std::vector<std::string_view> records;
};
const Half kEc57Halves[] = {
    {"A", {"101", "106", "108", "112", "115", "118", "122", "201", "205", "208", "215"}},
    {"B", {"109", "114", "116", "119", "124", "203", "207", "209", "220", "223", "230"}},
};

struct Options {
  std::vector<std::string> records;
  std::vector<int> starts;
  int jobs = 0;
  double gain = 1.0;                // every record scaled around its ADC zero
  double gauss_mv = 0.0;            // seeded Gaussian noise of this standard deviation, before the conversion
  std::optional<double> stress_db;  // the noise stress test's noise at this signal-to-noise ratio
  bool clean_only = false;          // without the runs with the +-2 unit noise check
  bool day = false;                 // a day of copies beside the single record
  beat_engine::RuleSteps steps_off;  // --without
  bool ablate = false;               // every run again per rule step, that step off as well
  fs::path folder = fs::path(ZK_SHARED_DIR) / "data" / "mitdb";
};

// What --day compares between a day of copies and its single record.
struct DayCounts {
  int tachycardias = 0;
  int pauses = 0;  // those at the copies' joints left out
  int pauses_at_joints = 0;
  int ventricular = 0;        // beats called V, those at the joints left out
  int false_ventricular = 0;  // of them on no ventricular reference beat, from the first beat on
  testsupport::MitScore score;
};

// One analysis: a record at a start, clean or with the seeded noise; or with --day, the record
// once and as a day.
struct Job {
  size_t record = 0;
  int step = -1;  // the rule step switched off besides --without; -1 none
  int start = 0;
  bool noisy = false;
  MitEc57Score score;
  DayCounts single;
  DayCounts day;
  testsupport::MitDayNew day_new;
  std::string error;
};

// The whole text as a number of type T (std::stoi or std::stod).
template <typename T, T (*Parse)(const std::string&, size_t*)>
T Parsed(const std::string& text) {
  size_t used = 0;
  T value = 0;
  try {
    value = Parse(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size()) throw std::invalid_argument("not a number: '" + text + "'");
  return value;
}

int StoiWhole(const std::string& text, size_t* used) { return std::stoi(text, used); }
double StodWhole(const std::string& text, size_t* used) { return std::stod(text, used); }
int Number(const std::string& text) { return Parsed<int, StoiWhole>(text); }
double Decimal(const std::string& text) { return Parsed<double, StodWhole>(text); }

// "name,name": unknown names throw std::invalid_argument.
beat_engine::RuleSteps ParseSteps(const std::string& text) {
  beat_engine::RuleSteps steps;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string name = text.substr(at, comma - at);
    const std::optional<beat_engine::RuleStep> step = beat_engine::RuleStepNamed(name);
    if (!step) {
      std::string known;
      for (const std::string_view n : beat_engine::kRuleStepNames) {
        known += ' ';
        known += n;
      }
      throw std::invalid_argument("no rule step '" + name + "'; the steps:" + known);
    }
    steps.set(static_cast<size_t>(*step));
    at = comma + 1;
  }
  return steps;
}

std::vector<int> ParseStarts(const std::string& text) {
  std::vector<int> starts;
  const size_t dots = text.find("..");
  if (dots != std::string::npos) {
    const int first = Number(text.substr(0, dots));
    const int last = Number(text.substr(dots + 2));
    for (int start = first; start <= last; ++start) starts.push_back(start);
    return starts;
  }
  size_t at = 0;
  while (at <= text.size()) {
    const size_t comma = std::min(text.find(',', at), text.size());
    starts.push_back(Number(text.substr(at, comma - at)));
    at = comma + 1;
  }
  return starts;
}

// Records with a header and annotations, without the excerpts of another record in the folder.
std::vector<std::string> RecordsIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".hea" && fs::exists(fs::path(path).replace_extension(".atr")))
      names.insert(path.stem().string());
  }
  std::vector<std::string> out;
  for (const std::string& name : names) {
    const bool excerpt = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
      return name.size() > other.size() && name.starts_with(other);
    });
    if (!excerpt) out.push_back(name);
  }
  return out;
}

// Throws std::invalid_argument on a malformed number, std::filesystem::filesystem_error on a
// folder that cannot be listed.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--record" && has_value) {
      o.records.push_back(args[++i]);
    } else if (args[i] == "--starts" && has_value) {
      o.starts = ParseStarts(args[++i]);
    } else if (args[i] == "--jobs" && has_value) {
      o.jobs = Number(args[++i]);
    } else if (args[i] == "--gain" && has_value) {
      o.gain = Decimal(args[++i]);
    } else if (args[i] == "--gauss" && has_value) {
      o.gauss_mv = Decimal(args[++i]);
    } else if (args[i] == "--stress" && has_value) {
      o.stress_db = Decimal(args[++i]);
    } else if (args[i] == "--clean-only") {
      o.clean_only = true;
    } else if (args[i] == "--day") {
      o.day = true;
    } else if (args[i] == "--without" && has_value) {
      o.steps_off |= ParseSteps(args[++i]);
    } else if (args[i] == "--ablate") {
      o.ablate = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (!rest.empty()) o.folder = rest[0];
  if (o.records.empty()) o.records = RecordsIn(o.folder);
  if (o.starts.empty())
    for (int start = 0; start <= kEc57LatestStart; ++start) o.starts.push_back(start);
  if (o.jobs <= 0) o.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return o;
}

// What the run is, for telling the tables of several runs apart.
std::string VariantText(const Options& o) {
  std::string out;
  char text[64];
  const auto add = [&](const char* part) { out += (out.empty() ? "" : ", ") + std::string(part); };
  if (o.gain != 1.0) {
    std::snprintf(text, sizeof text, "gain %g", o.gain);
    add(text);
  }
  if (o.gauss_mv > 0) {
    std::snprintf(text, sizeof text, "gauss %g mV", o.gauss_mv);
    add(text);
  }
  if (o.stress_db) {
    std::snprintf(text, sizeof text, "stress %g dB", *o.stress_db);
    add(text);
  }
  if (o.day) add("day");
  for (size_t step = 0; step < beat_engine::kRuleStepCount; ++step)
    if (o.steps_off[step]) add(("without " + std::string(beat_engine::kRuleStepNames[step])).c_str());
  return out.empty() ? "clean" : out;
}

// The record as the options make it, before any conversion.
testsupport::WfdbRecord VariantRecord(const Options& o, const std::string& name, int start,
                                      const std::vector<testsupport::WfdbAnnotation>& annotations) {
  testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(o.folder / name);
  if (o.gain != 1.0) record = testsupport::WithWfdbGain(record, o.gain);
  // Seeded by the start, so that each start meets other noise.
  if (o.gauss_mv > 0)
    record = testsupport::WithWfdbGaussianNoise(record, o.gauss_mv, static_cast<uint32_t>(1000 + start));
  if (o.stress_db)
    record = testsupport::WithWfdbStressNoise(record, annotations, *o.stress_db,
                                              static_cast<uint32_t>(2000 + start));
  return record;
}

// V calls as the beats are scored: a detection on the step where one copy joins the next, with no
// beat there, is the copies' doing, as a pause over a joint is.
DayCounts CountsOf(const coretest::MitWholeAnalysis& w) {
  const auto ventricular = static_cast<int>(
      std::count_if(w.detections.begin(), w.detections.end(),
                    [](const testsupport::MitDetection& d) { return d.beat_class == kClassVES; }));
  return {w.ventricular_tachycardias,
          w.pauses,
          w.pauses_at_joints,
          ventricular,
          w.score_from_start.ventricular_false_positive,
          w.score};
}

// The day against its single record, as testsupport::CompareMitDay has them.
testsupport::MitDayNew NewInTheDay(const coretest::MitStartRecording& recording,
                                   const coretest::MitWholeAnalysis& single,
                                   const coretest::MitWholeAnalysis& day) {
  return testsupport::CompareMitDay(recording.references, recording.rhythms,
                                    static_cast<int32_t>(recording.leads.lead[0].size()),
                                    {single.ventricular_events, single.pause_events, single.detections},
                                    {day.ventricular_events, day.pause_events, day.detections});
}

void RunJob(const Options& o, Job& job, const fs::path& folder) {
  const std::string& name = o.records[job.record];
  fs::create_directories(folder);
  const std::vector<testsupport::WfdbAnnotation> annotations =
      testsupport::ReadWfdbAnnotations(o.folder / (name + ".atr"));
  const testsupport::WfdbRecord record = VariantRecord(o, name, job.start, annotations);
  beat_engine::RuleSteps off = o.steps_off;
  if (job.step >= 0) off.set(static_cast<size_t>(job.step));
  if (!o.day) {
    job.score = coretest::ScoreMitRecordEc57(record, annotations, job.start, job.noisy, folder, off);
    return;
  }
  const coretest::MitStartRecording recording = coretest::MitRecordingAtStart(record, annotations, job.start);
  const coretest::MitWholeAnalysis single = coretest::RunMitWholeAnalysis(recording, 1, folder, off);
  const coretest::MitWholeAnalysis day =
      coretest::RunMitWholeAnalysis(recording, kEc57DayCopies, folder, off);
  job.single = CountsOf(single);
  job.day = CountsOf(day);
  job.day_new = NewInTheDay(recording, single, day);
}

// Every job on `o.jobs` threads, each in a folder of its own under `base`.
void RunJobs(const Options& o, std::vector<Job>& jobs, const fs::path& base) {
  std::atomic<size_t> next{0};
  std::atomic<size_t> done{0};
  std::mutex progress;
  const auto work = [&](int worker) {
    const fs::path folder = base / std::to_string(worker);
    for (size_t at = next++; at < jobs.size(); at = next++) {
      Job& job = jobs[at];
      try {
        RunJob(o, job, folder);
      } catch (const std::exception& e) {
        job.error = e.what();
      }
      const std::lock_guard<std::mutex> lock(progress);
      std::fprintf(stderr, "[%zu/%zu] %s %s %d%s%s\n", ++done, jobs.size(), o.records[job.record].c_str(),
                   o.day       ? "day"
                   : job.noisy ? "noise"
                               : "start",
                   job.start, job.step >= 0 ? " without " : "",
                   job.step >= 0 ? beat_engine::kRuleStepNames[static_cast<size_t>(job.step)].data() : "");
    }
  };
  std::vector<std::thread> threads;
  for (int worker = 0; worker < std::min<int>(o.jobs, static_cast<int>(jobs.size())); ++worker)
    threads.emplace_back(work, worker);
  for (std::thread& t : threads) t.join();
}

std::string Percent(int part, int whole) {
  if (whole <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", 100.0 * part / whole);
  return text;
}

// m:ss.s from the record's start.
std::string Time(int32_t position) {
  char text[32];
  const double seconds = static_cast<double>(position) / testsupport::kSampleRateHz;
  const int minutes = static_cast<int>(seconds / 60);
  std::snprintf(text, sizeof text, "%d:%04.1f", minutes, seconds - 60.0 * minutes);
  return text;
}

std::string EventName(uint8_t kind) {
  switch (kind) {
    case testsupport::kMitEventCouplet:
      return "couplet";
    case testsupport::kMitEventTriplet:
      return "triplet";
    case testsupport::kMitEventTachycardia:
      return "VT";
    case testsupport::kMitEventTachycardia + 1:
      return "bigeminy";
    default:
      return "trigeminy";
  }
}

// QRS and ventricular Se, +P and counts.
std::string ScoreText(const testsupport::MitScore& s) {
  char text[256];
  std::snprintf(
      text, sizeof text, "QRS Se %s +P %s (TP %d FN %d FP %d); VEB Se %s +P %s (TP %d FN %d FP %d)",
      Percent(s.true_positive, s.reference).c_str(), Percent(s.true_positive, s.Detected()).c_str(),
      s.true_positive, s.false_negative, s.false_positive,
      Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_negative)
          .c_str(),
      Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_positive)
          .c_str(),
      s.ventricular_true_positive, s.ventricular_false_negative, s.ventricular_false_positive);
  return text;
}

// What the program reported over a missed run, or "nothing".
std::string ReportedOver(const testsupport::MitRun& run, const std::vector<testsupport::MitEvent>& events) {
  std::string out;
  for (const testsupport::MitEvent& e : events) {
    if (e.begin > run.last + testsupport::kMitMatchWindowSamples ||
        e.end < run.first - testsupport::kMitMatchWindowSamples)
      continue;
    out += (out.empty() ? "" : ", ") + EventName(e.kind) + " " + Time(e.begin);
  }
  return out.empty() ? "nothing" : out;
}

void PrintJob(const Options& o, const Job& job) {
  const std::string label =
      o.records[job.record] + (job.noisy ? " noise " : " start ") + std::to_string(job.start);
  if (!job.error.empty()) {
    std::printf("%s: %s\n", label.c_str(), job.error.c_str());
    return;
  }
  const MitEc57Score& s = job.score;
  std::printf("%s: %s; V on F %d; runs %d of %zu; false VT %zu; end gap %.1f s\n", label.c_str(),
              ScoreText(s.beats).c_str(), s.beats.ventricular_on_fusion, s.RunsFound(), s.runs.size(),
              s.false_tachycardias.size(), s.end_gap_seconds);
  for (const testsupport::MitRun& run : s.runs) {
    // The rate tells a tachycardia from an idioventricular rhythm's escape beats.
    const double per_minute =
        60.0 * testsupport::kSampleRateHz * (run.beats - 1) / std::max(1, run.last - run.first);
    std::printf("    run %s-%s (%d beats, %.0f/min): %s\n", Time(run.first).c_str(), Time(run.last).c_str(),
                run.beats, per_minute,
                run.found ? "found" : ("missed, reported: " + ReportedOver(run, s.events)).c_str());
  }
  for (const testsupport::MitFalseTachycardia& e : s.false_tachycardias)
    std::printf("    false VT %s-%s (%s)\n", Time(e.begin).c_str(), Time(e.end).c_str(), e.beats.c_str());
  for (const testsupport::MitRun& run : s.early_runs)
    if (!run.found)
      std::printf("    before 5:00: run %s-%s (%d beats) missed\n", Time(run.first).c_str(),
                  Time(run.last).c_str(), run.beats);
  for (const testsupport::MitFalseTachycardia& e : s.early_false_tachycardias)
    std::printf("    before 5:00: false VT %s-%s (%s)\n", Time(e.begin).c_str(), Time(e.end).c_str(),
                e.beats.c_str());
}

// Counts of one start over the records.
struct Gross {
  testsupport::MitScore beats;
  int runs = 0;
  int runs_found = 0;
  int false_tachycardias = 0;
  // Before 5:00, where beats are not scored but a report shows the events.
  int early_runs = 0;
  int early_runs_found = 0;
  int early_false_tachycardias = 0;
  double worst_gap = -1;
  std::string worst_gap_record;
  int failed = 0;
};
using GrossByStart = std::map<std::pair<bool, int>, Gross>;  // by noise check and start

// The gross figures of the jobs of the records in `names`.
GrossByStart GrossOf(const Options& o, const std::vector<Job>& jobs, const std::set<std::string>& names) {
  GrossByStart by_start;
  for (const Job& job : jobs) {
    if (!names.contains(o.records[job.record])) continue;
    Gross& g = by_start[{job.noisy, job.start}];
    if (!job.error.empty()) {
      ++g.failed;
      continue;
    }
    testsupport::AddMitScore(g.beats, job.score.beats);
    g.runs += static_cast<int>(job.score.runs.size());
    g.runs_found += job.score.RunsFound();
    g.false_tachycardias += static_cast<int>(job.score.false_tachycardias.size());
    g.early_runs += static_cast<int>(job.score.early_runs.size());
    g.early_runs_found += job.score.EarlyRunsFound();
    g.early_false_tachycardias += static_cast<int>(job.score.early_false_tachycardias.size());
    if (job.score.end_gap_seconds > g.worst_gap) {
      g.worst_gap = job.score.end_gap_seconds;
      g.worst_gap_record = o.records[job.record];
    }
  }
  return by_start;
}

// A line per start, then the table.
void PrintGrossTable(const GrossByStart& by_start) {
  for (const auto& [key, g] : by_start)
    std::printf(
        "%s %d: %s; V on F %d; runs %d of %d; false VT %d; before 5:00 runs %d of %d, false VT %d%s\n",
        key.first ? "noise" : "start", key.second, ScoreText(g.beats).c_str(), g.beats.ventricular_on_fusion,
        g.runs_found, g.runs, g.false_tachycardias, g.early_runs_found, g.early_runs,
        g.early_false_tachycardias, g.failed > 0 ? "; records failed!" : "");
  std::printf("\n| start | QRS Se / +P | VEB Se / +P | runs found | false VT | worst end gap |\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const auto& [key, g] : by_start) {
    const testsupport::MitScore& s = g.beats;
    std::printf(
        "| %d%s | %s / %s | %s / %s | %d of %d | %d | %.1f s (%s) |\n", key.second, key.first ? " noise" : "",
        Percent(s.true_positive, s.reference).c_str(), Percent(s.true_positive, s.Detected()).c_str(),
        Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_negative)
            .c_str(),
        Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_positive)
            .c_str(),
        g.runs_found, g.runs, g.false_tachycardias, g.worst_gap, g.worst_gap_record.c_str());
  }
}

std::string Joined(const std::vector<std::string>& names, const char* separator = " ") {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : separator) + name;
  return out;
}

// The records of the run that belong to `half`, in its order.
std::vector<std::string> RecordsOfHalf(const Options& o, const Half& half) {
  std::vector<std::string> out;
  for (const std::string_view name : half.records)
    if (std::find(o.records.begin(), o.records.end(), name) != o.records.end()) out.emplace_back(name);
  return out;
}

// The gross figures over every record, then over each half of those the run has.
template <typename Print>
void PrintGrossAndHalves(const Options& o, const Print& print) {
  std::printf("\ngross over %zu records:\n", o.records.size());
  print(std::set<std::string>(o.records.begin(), o.records.end()));
  for (const Half& half : kEc57Halves) {
    const std::vector<std::string> names = RecordsOfHalf(o, half);
    std::printf("\nhalf %s over %zu of its %zu records%s%s\n", half.name, names.size(), half.records.size(),
                names.empty() ? "" : ": ", Joined(names).c_str());
    if (!names.empty()) print(std::set<std::string>(names.begin(), names.end()));
  }
}

// Per start, the records whose analysis ended with no beat or under half their reference beats.
void PrintRecordsWithoutBeats(const Options& o, const std::vector<Job>& jobs) {
  std::map<std::pair<bool, int>, std::vector<std::string>> by_start;
  for (const Job& job : jobs) {
    std::vector<std::string>& names = by_start[{job.noisy, job.start}];
    const testsupport::MitScore& s = job.score.beats;
    if (job.error.empty() && 2 * s.Detected() < s.reference) names.push_back(o.records[job.record]);
  }
  std::printf("\n");
  for (const auto& [key, names] : by_start)
    std::printf("%s %d: records without beats: %s\n", key.first ? "noise" : "start", key.second,
                names.empty() ? "none" : Joined(names, ", ").c_str());
}

void PrintGross(const Options& o, const std::vector<Job>& jobs) {
  PrintGrossAndHalves(o,
                      [&](const std::set<std::string>& names) { PrintGrossTable(GrossOf(o, jobs, names)); });
  PrintRecordsWithoutBeats(o, jobs);
}

// What of the day exceeds 48 times the single record: "VT, V", or empty.
std::string DayExcess(const DayCounts& single, const DayCounts& day) {
  std::string out;
  const auto check = [&](const char* what, int of_day, int of_single) {
    if (of_day > kEc57DayCopies * of_single) out += (out.empty() ? "" : ", ") + std::string(what);
  };
  check("VT", day.tachycardias, single.tachycardias);
  check("pauses", day.pauses, single.pauses);
  check("V", day.ventricular, single.ventricular);
  check("false V", day.false_ventricular, single.false_ventricular);
  return out;
}

// QRS and VEB Se / +P.
std::string DayScoreText(const testsupport::MitScore& s) {
  return "QRS Se " + Percent(s.true_positive, s.reference) + " +P " + Percent(s.true_positive, s.Detected()) +
         ", VEB Se " +
         Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_negative) +
         " +P " +
         Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_positive);
}

void PrintDayJob(const Options& o, const Job& job) {
  const std::string label = o.records[job.record] + " day " + std::to_string(job.start);
  if (!job.error.empty()) {
    std::printf("%s: %s\n", label.c_str(), job.error.c_str());
    return;
  }
  const DayCounts& one = job.single;
  const DayCounts& day = job.day;
  const std::string excess = DayExcess(one, day);
  std::printf(
      "%s: VT %d (%d x %d = %d); pauses %d, at the joints %d (%d x %d = %d); V %d (%d x %d = %d), false %d "
      "(%d x %d = %d); day %s; "
      "once %s; new in the day: VT %d (false %d), pauses %d (false %d), V %d, false V %d%s\n",
      label.c_str(), day.tachycardias, kEc57DayCopies, one.tachycardias, kEc57DayCopies * one.tachycardias,
      day.pauses, day.pauses_at_joints, kEc57DayCopies, one.pauses, kEc57DayCopies * one.pauses,
      day.ventricular, kEc57DayCopies, one.ventricular, kEc57DayCopies * one.ventricular,
      day.false_ventricular, kEc57DayCopies, one.false_ventricular, kEc57DayCopies * one.false_ventricular,
      DayScoreText(day.score).c_str(), DayScoreText(one.score).c_str(), job.day_new.tachycardias,
      job.day_new.false_tachycardias, job.day_new.pauses, job.day_new.false_pauses, job.day_new.ventricular,
      job.day_new.false_ventricular, excess.empty() ? "" : ("; more than 48 x: " + excess).c_str());
  for (const testsupport::MitDayEvent& e : job.day_new.false_events)
    std::printf("    copy %d: false %s %s-%s%s\n", e.copy, e.pause ? "pause" : "VT",
                Time(e.span.begin).c_str(), Time(e.span.end).c_str(),
                e.pause ? "" : (" (" + e.beats + ")").c_str());
}

// Sums of one start over the records, for --day.
struct DayGross {
  DayCounts single;
  DayCounts day;
  testsupport::MitDayNew day_new;
  std::vector<std::string> over;  // records whose day exceeds 48 x
  int failed = 0;
};

void AddDayCounts(DayCounts& into, const DayCounts& add) {
  into.tachycardias += add.tachycardias;
  into.pauses += add.pauses;
  into.pauses_at_joints += add.pauses_at_joints;
  into.ventricular += add.ventricular;
  into.false_ventricular += add.false_ventricular;
  testsupport::AddMitScore(into.score, add.score);
}

void PrintDayTable(const Options& o, const std::vector<Job>& jobs, const std::set<std::string>& names) {
  std::map<int, DayGross> by_start;
  for (const Job& job : jobs) {
    if (!names.contains(o.records[job.record])) continue;
    DayGross& g = by_start[job.start];
    if (!job.error.empty()) {
      ++g.failed;
      continue;
    }
    AddDayCounts(g.single, job.single);
    AddDayCounts(g.day, job.day);
    testsupport::AddMitDayNew(g.day_new, job.day_new);
    if (!DayExcess(job.single, job.day).empty()) g.over.push_back(o.records[job.record]);
  }
  std::printf(
      "\n| start | day QRS Se / +P | day VEB Se / +P | VT day (48 x once) | pauses day (48 x once; at "
      "the joints) | V day (48 x once) | false V day (48 x once) | more than 48 x | new in the day: VT "
      "(false), pauses (false), V (false) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const auto& [start, g] : by_start) {
    const testsupport::MitScore& s = g.day.score;
    std::printf(
        "| %d | %s / %s | %s / %s | %d (%d) | %d (%d; %d) | %d (%d) | %d (%d) | %s%s | "
        "%d (%d), %d (%d), %d (%d) |\n",
        start, Percent(s.true_positive, s.reference).c_str(), Percent(s.true_positive, s.Detected()).c_str(),
        Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_negative)
            .c_str(),
        Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_positive)
            .c_str(),
        g.day.tachycardias, kEc57DayCopies * g.single.tachycardias, g.day.pauses,
        kEc57DayCopies * g.single.pauses, g.day.pauses_at_joints, g.day.ventricular,
        kEc57DayCopies * g.single.ventricular, g.day.false_ventricular,
        kEc57DayCopies * g.single.false_ventricular, g.over.empty() ? "none" : Joined(g.over).c_str(),
        g.failed > 0 ? "; records failed!" : "", g.day_new.tachycardias, g.day_new.false_tachycardias,
        g.day_new.pauses, g.day_new.false_pauses, g.day_new.ventricular, g.day_new.false_ventricular);
  }
}

// The errors of one record summed over its jobs of one rule step, for --ablate.
struct Errors {
  int veb_tp = 0;
  int veb_fn = 0;
  int veb_fp = 0;
  int qrs_fn = 0;
  int qrs_fp = 0;
  // Over the whole record, the first five minutes too; with --day the day's false VT events that
  // the single record has not (testsupport::CompareMitDay).
  int runs_missed = 0;
  int false_vt = 0;
  bool failed = false;

  [[nodiscard]] int Beats() const { return veb_fn + veb_fp + qrs_fn + qrs_fp; }
  [[nodiscard]] int Runs() const { return runs_missed + false_vt; }
  bool operator==(const Errors&) const = default;
};

void AddErrors(const Options& o, const Job& job, Errors& e) {
  if (!job.error.empty()) {
    e.failed = true;
    return;
  }
  const testsupport::MitScore& s = o.day ? job.day.score : job.score.beats;
  e.veb_tp += s.ventricular_true_positive;
  e.veb_fn += s.ventricular_false_negative;
  e.veb_fp += s.ventricular_false_positive;
  e.qrs_fn += s.false_negative;
  e.qrs_fp += s.false_positive;
  if (o.day) {
    e.false_vt += job.day_new.false_tachycardias;
  } else {
    const testsupport::MitEc57Score& r = job.score;
    e.runs_missed +=
        static_cast<int>(r.runs.size() + r.early_runs.size()) - r.RunsFound() - r.EarlyRunsFound();
    e.false_vt += static_cast<int>(r.false_tachycardias.size() + r.early_false_tachycardias.size());
  }
}

// Per record, the errors of the jobs with rule step `step` off (-1: the run as asked).
std::vector<Errors> ErrorsByRecord(const Options& o, const std::vector<Job>& jobs, int step) {
  std::vector<Errors> out(o.records.size());
  for (const Job& job : jobs)
    if (job.step == step) AddErrors(o, job, out[job.record]);
  return out;
}

// What one rule step earns: records where it lowers the errors (mended) or raises them (harmed),
// and the errors it saves, beats and runs, over all records and per half.
struct StepEarnings {
  int mended = 0;
  int harmed = 0;
  int beats = 0;
  int runs = 0;
  std::vector<int> half_beats = std::vector<int>(std::size(kEc57Halves), 0);
  int failed = 0;
};

// Beats decide whether a record was mended or harmed; where they are even, the runs.
int Verdict(const Errors& on, const Errors& off) {
  const int beats = off.Beats() - on.Beats();
  return beats != 0 ? beats : off.Runs() - on.Runs();
}

StepEarnings PrintStep(const Options& o, const std::vector<Errors>& on, const std::vector<Errors>& off,
                       std::string_view name) {
  StepEarnings earned;
  std::printf("\n%.*s:\n", static_cast<int>(name.size()), name.data());
  for (size_t r = 0; r < o.records.size(); ++r) {
    const Errors& a = on[r];
    const Errors& b = off[r];
    if (a.failed || b.failed) {
      ++earned.failed;
      std::printf("  %s: failed\n", o.records[r].c_str());
      continue;
    }
    if (a == b) continue;
    const int verdict = Verdict(a, b);
    earned.mended += verdict > 0 ? 1 : 0;
    earned.harmed += verdict < 0 ? 1 : 0;
    earned.beats += b.Beats() - a.Beats();
    earned.runs += b.Runs() - a.Runs();
    for (size_t h = 0; h < std::size(kEc57Halves); ++h) {
      const std::vector<std::string_view>& half = kEc57Halves[h].records;
      if (std::find(half.begin(), half.end(), o.records[r]) != half.end())
        earned.half_beats[h] += b.Beats() - a.Beats();
    }
    std::printf(
        "  %s: %s, beats %+d, runs %+d; on/off VEB TP %d/%d FN %d/%d FP %d/%d, QRS FN %d/%d FP %d/%d, runs "
        "missed %d/%d, false VT %d/%d\n",
        o.records[r].c_str(),
        verdict > 0   ? "mended"
        : verdict < 0 ? "harmed"
                      : "changed",
        b.Beats() - a.Beats(), b.Runs() - a.Runs(), a.veb_tp, b.veb_tp, a.veb_fn, b.veb_fn, a.veb_fp,
        b.veb_fp, a.qrs_fn, b.qrs_fn, a.qrs_fp, b.qrs_fp, a.runs_missed, b.runs_missed, a.false_vt,
        b.false_vt);
  }
  std::printf("  %.*s: records mended %d, harmed %d; beats %+d, runs %+d (errors saved with the step on)%s\n",
              static_cast<int>(name.size()), name.data(), earned.mended, earned.harmed, earned.beats,
              earned.runs, earned.failed > 0 ? "; records failed!" : "");
  return earned;
}

// Per rule step, what it changed against the run with every step on as asked.
void PrintAblation(const Options& o, const std::vector<Job>& jobs) {
  std::printf("\nablation (%s): each step off in turn against the run as asked\n", VariantText(o).c_str());
  const std::vector<Errors> on = ErrorsByRecord(o, jobs, -1);
  std::vector<std::pair<std::string_view, StepEarnings>> rows;
  for (size_t step = 0; step < beat_engine::kRuleStepCount; ++step) {
    if (o.steps_off[step]) continue;
    const std::string_view name = beat_engine::kRuleStepNames[step];
    rows.emplace_back(name, PrintStep(o, on, ErrorsByRecord(o, jobs, static_cast<int>(step)), name));
  }
  std::printf("\n| step | records mended | records harmed | beats | runs |");
  for (const Half& half : kEc57Halves) std::printf(" beats %s |", half.name);
  std::printf("\n|---|---|---|---|---|");
  for (size_t h = 0; h < std::size(kEc57Halves); ++h) std::printf("---|");
  std::printf("\n");
  for (const auto& [name, e] : rows) {
    std::printf("| %.*s | %d | %d | %+d | %+d |", static_cast<int>(name.size()), name.data(), e.mended,
                e.harmed, e.beats, e.runs);
    for (const int beats : e.half_beats) std::printf(" %+d |", beats);
    std::printf("%s\n", e.failed > 0 ? " failed" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  fs::path base;
  try {
    o = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    base = fs::temp_directory_path() / ("zk470_mit_ec57_" + std::to_string(::getpid()));
  } catch (const std::exception& e) {
    std::fprintf(
        stderr,
        "mit_ec57: %s\nusage: mit_ec57 [--starts A..B | --starts A,B,...] [--jobs N] [--record NAME]... "
        "[--gain F] [--gauss MV] [--stress DB] [--clean-only] [--day] [--without STEP[,STEP]...] [--ablate] "
        "[folder]\n",
        e.what());
    return 2;
  }
  std::vector<Job> jobs;
  for (size_t record = 0; record < o.records.size(); ++record)
    for (const bool noisy : {false, true})
      if (!noisy || (!o.clean_only && !o.day))
        for (const int start : o.starts) {
          Job& job = jobs.emplace_back();
          job.record = record;
          job.start = start;
          job.noisy = noisy;
        }
  // With --ablate the same runs again per rule step, after the run as asked.
  const size_t asked = jobs.size();
  if (o.ablate)
    for (size_t step = 0; step < beat_engine::kRuleStepCount; ++step)
      if (!o.steps_off[step])
        for (size_t at = 0; at < asked; ++at) {
          Job& job = jobs.emplace_back(jobs[at]);
          job.step = static_cast<int>(step);
        }
  RunJobs(o, jobs, base);
  std::error_code ignored;
  fs::remove_all(base, ignored);

  int status = 0;
  for (const Job& job : jobs) {
    if (!job.error.empty()) status = 1;
    if (job.step >= 0) continue;
    if (o.day) {
      PrintDayJob(o, job);
    } else {
      PrintJob(o, job);
    }
  }
  std::printf("variant: %s\n", VariantText(o).c_str());
  const std::vector<Job> as_asked(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(asked));
  if (o.day) {
    PrintGrossAndHalves(o, [&](const std::set<std::string>& names) { PrintDayTable(o, as_asked, names); });
  } else {
    PrintGross(o, as_asked);
  }
  if (o.ablate) PrintAblation(o, jobs);
  return status;
}
