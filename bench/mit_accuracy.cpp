// Runs the built-in engine on the MIT-BIH records 100, 100s (its first minute), 800 and 208a (the
// first 15 minutes of 208, frequent ventricular ectopy) and scores its beats against the reference
// labels the usual way (support/mit_scoring.h): 150 ms match window, the first 5 minutes not scored,
// ventricular calls on fusion and unclassifiable beats counted apart. Every run reads what the
// program decodes of the record's compressed file, never the converter's signal before the coding.
// Prints the figures per record, and where the first beat was written against the first reference
// beat. Then the same for a day of copies of the record played back to back as one recording (48
// copies of a 30-minute record, 96 of a 15-minute one), over all copies and over the copies after
// the first alone: a day's analysis must score as one copy.
// What is found at the steps where the copies meet, away from every beat, is counted apart.
// With --starts, then a line per start n = 0..8 of each record, once and as a day of copies: the
// record converted with its first n samples (at its own rate) left out, so that the 125 Hz grid
// falls on another phase of it, all starts cut to the minutes of the first. Each line: the engine's
// beats by class, its ventricular tachycardias (runs of four or more ventricular beats, an artefact
// between them not ending the run: what the program reports, as the hard recordings count them),
// the normal reference beats called ventricular (scored, and from the first beat on), and QRS, ventricular
// and supraventricular Se and +P against the reference. Then the same starts and copies through the program's
// whole analysis (support/mit_whole_analysis.h: the compressed file written and opened as the program does,
// the engine on what it decodes, then the supraventricular detection, the events and the pauses): the beats
// by their final class, whose S only that detection gives, the ventricular tachycardia and pause events of
// the event list (a pause over the joint of two copies apart: it joins the record's two ends, which never
// followed each other), and the same scores, the S columns on the program's class-9 beats. Then the noise
// check: every start once more with seeded noise of +-2 units on every sample before the coding. Usage:
// mit_accuracy
// [--starts] [--record NAME]... [folder of the records]
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_test_signal.h"
#include "analysis/engine/hard_recordings.h"
#include "support/mit_scoring.h"
#include "support/mit_whole_analysis.h"
#include "support/wfdb_converter.h"
#include "support/wfdb_record.h"

namespace {

constexpr int kDayMinutes = 24 * 60;

constexpr int kNoiseUnits = 2;  // of the noise check, either way

// The copies of a record of `minutes` that make a day.
int DayCopies(int32_t minutes) { return minutes > 0 ? std::max(1, kDayMinutes / minutes) : 1; }

constexpr int kLatestStart = 8;  // source samples left out

// The engine's beats on a recording, in position order.
std::vector<EngineBeat> AnalyseBeats(const engine_test::Recording& rec) {
  engine_test::MemorySource source(rec);
  engine_test::CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  engine.BeatEngineRun();
  return std::move(output.beats);
}

std::vector<testsupport::MitDetection> Detections(const std::vector<EngineBeat>& beats) {
  std::vector<testsupport::MitDetection> detections;
  detections.reserve(beats.size());
  for (const EngineBeat& b : beats) detections.push_back({b.position, b.beat_class});
  return detections;
}

std::vector<testsupport::MitDetection> Analyse(const engine_test::Recording& rec) {
  return Detections(AnalyseBeats(rec));
}

std::string Percent(int part, int whole) {
  if (whole <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f %%", 100.0 * part / whole);
  return text;
}

// The score columns of a per-start line: QRS, ventricular and supraventricular Se and +P.
std::string ScoreColumns(const testsupport::MitScore& s, const testsupport::MitSupraventricularScore& sv) {
  char text[256];
  std::snprintf(
      text, sizeof text,
      "QRS Se %s, +P %s; V Se %s, +P %s (TP %d, FN %d, FP %d); S Se %s, +P %s (TP %d, FN %d, FP %d)",
      Percent(s.true_positive, s.reference).c_str(), Percent(s.true_positive, s.Detected()).c_str(),
      Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_negative)
          .c_str(),
      Percent(s.ventricular_true_positive, s.ventricular_true_positive + s.ventricular_false_positive)
          .c_str(),
      s.ventricular_true_positive, s.ventricular_false_negative, s.ventricular_false_positive,
      Percent(sv.true_positive, sv.true_positive + sv.false_negative).c_str(),
      Percent(sv.true_positive, sv.true_positive + sv.false_positive).c_str(), sv.true_positive,
      sv.false_negative, sv.false_positive);
  return text;
}

// Normal reference beats called ventricular, scored and from the record's first beat on.
std::string NormalCalledVentricular(const testsupport::MitScore& scored,
                                    const testsupport::MitScore& from_start) {
  char text[96];
  std::snprintf(text, sizeof text, "N called V %d of %d (from the start %d of %d)",
                scored.normal_called_ventricular, scored.normal_reference,
                from_start.normal_called_ventricular, from_start.normal_reference);
  return text;
}

// One line of the per-start table: the engine's beats as written, the detections as scored.
void PrintStart(const std::string& name, int start, const std::vector<EngineBeat>& beats,
                const std::vector<testsupport::MitReference>& references,
                const std::vector<testsupport::MitDetection>& detections) {
  int counts[4] = {};  // normal, supraventricular, ventricular, other
  for (const EngineBeat& b : beats) {
    const int at = b.beat_class == testsupport::kClassNormal ? 0
                   : b.beat_class == testsupport::kClassSves ? 1
                   : b.beat_class == testsupport::kClassVes  ? 2
                                                             : 3;
    ++counts[at];
  }
  engine_test::HardScore rhythm;
  engine_test::ScoreRhythm(beats, rhythm);
  const testsupport::MitScore s = testsupport::ScoreMitBeats(references, detections);
  const testsupport::MitScore from_start =
      testsupport::ScoreMitBeats(references, detections, testsupport::kMitMatchWindowSamples, 0);
  std::printf("%-9s start %d: N %6d, S %d, V %5d, other %4d; VT %3d; %s; %s\n", name.c_str(), start,
              counts[0], counts[1], counts[2], counts[3], rhythm.tachycardias,
              NormalCalledVentricular(s, from_start).c_str(),
              ScoreColumns(s, testsupport::ScoreMitSupraventricular(references, detections, s)).c_str());
}

// The per-start lines of one record: starts 0..kLatestStart, once, then as a day of copies, the
// engine on what the program decodes of them.
void PrintStarts(const std::filesystem::path& dir, const std::string& name) {
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(dir / name);
  const auto annotations = testsupport::ReadWfdbAnnotations(dir / (name + ".atr"));
  std::vector<coretest::MitStartRecording> starts;
  for (int start = 0; start <= kLatestStart; ++start)
    starts.push_back(coretest::MitRecordingAtStart(record, annotations, start));
  // The engine reads whole minutes: every start gets the minutes of the first, a later start that
  // falls a few samples short repeating its last sample, as the compressed file's last minute does.
  const auto shown = static_cast<int32_t>(starts[0].leads.lead[0].size());
  std::printf("record %s: %d min at 125 Hz from every start, the last %d samples of start %d repeated\n",
              name.c_str(), shown / testsupport::kSamplesPerMinute, starts.back().repeated_samples,
              kLatestStart);
  for (const int copies : {1, DayCopies(shown / testsupport::kSamplesPerMinute)}) {
    const std::string label = copies == 1 ? name : name + " x" + std::to_string(copies);
    for (int start = 0; start <= kLatestStart; ++start) {
      const engine_test::Recording& rec = starts[static_cast<size_t>(start)].leads;
      const std::vector<testsupport::MitReference> references =
          testsupport::RepeatMitReferences(starts[static_cast<size_t>(start)].references, shown, copies);
      const std::vector<EngineBeat> beats =
          AnalyseBeats(coretest::MitDecodedLeads(copies == 1 ? rec : engine_test::Repeat(rec, copies)));
      const std::vector<testsupport::MitDetection> detections =
          testsupport::WithoutJointDetections(Detections(beats), references, shown, copies);
      PrintStart(label, start, beats, references, detections);
    }
  }
}

void PrintWhole(const std::string& label, int start, const coretest::MitWholeAnalysis& w) {
  std::printf(
      "%-9s start %d: N %6d, S %5d, V %5d, other %4d; VT %3d; pauses %3d (at the joints %2d); %s; %s\n",
      label.c_str(), start, w.normal, w.supraventricular, w.ventricular, w.other, w.ventricular_tachycardias,
      w.pauses, w.pauses_at_joints, NormalCalledVentricular(w.score, w.score_from_start).c_str(),
      ScoreColumns(w.score, w.supraventricular_score).c_str());
  std::fflush(stdout);
}

// The same starts and copies through the program's whole analysis: the beats by their final class,
// the ventricular tachycardia and pause events, and the scores; then each start once with noise.
void PrintWholeStarts(const std::filesystem::path& dir, const std::string& name,
                      const std::filesystem::path& folder) {
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(dir / name);
  const auto annotations = testsupport::ReadWfdbAnnotations(dir / (name + ".atr"));
  std::vector<coretest::MitStartRecording> starts;
  for (int start = 0; start <= kLatestStart; ++start)
    starts.push_back(coretest::MitRecordingAtStart(record, annotations, start));
  const auto minutes = static_cast<int32_t>(starts[0].leads.lead[0].size() / testsupport::kSamplesPerMinute);
  for (const int copies : {1, DayCopies(minutes)}) {
    const std::string label = copies == 1 ? name : name + " x" + std::to_string(copies);
    for (int start = 0; start <= kLatestStart; ++start)
      PrintWhole(label, start,
                 coretest::RunMitWholeAnalysis(starts[static_cast<size_t>(start)], copies, folder));
  }
  for (int start = 0; start <= kLatestStart; ++start) {
    const coretest::MitStartRecording noisy = coretest::WithMitNoise(
        starts[static_cast<size_t>(start)], static_cast<uint32_t>(start + 1), kNoiseUnits);
    PrintWhole(name + " noise", start, coretest::RunMitWholeAnalysis(noisy, 1, folder));
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto starts_option = std::find(args.begin(), args.end(), "--starts");
  const bool starts = starts_option != args.end();
  if (starts) args.erase(starts_option);
  std::vector<std::string> names;
  for (auto at = std::find(args.begin(), args.end(), "--record"); at != args.end() && at + 1 != args.end();
       at = std::find(args.begin(), args.end(), "--record")) {
    names.push_back(*(at + 1));
    args.erase(at, at + 2);
  }
  if (names.empty()) names = {"100", "100s", "800", "208a"};
  const std::filesystem::path dir =
      !args.empty() ? std::filesystem::path(args[0]) : std::filesystem::path(ZK_SHARED_DIR "/data/mitdb");
  int status = 0;
  for (const std::string& name : names) {
    try {
      const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(dir / name);
      const auto annotations = testsupport::ReadWfdbAnnotations(dir / (name + ".atr"));
      const testsupport::WfdbConversion conversion = testsupport::ConvertWfdbRecord(record, annotations);
      // The signal as the coding takes it, the minutes the recording shows: references beyond them
      // are not scored.
      const auto shown = static_cast<int32_t>(conversion.cmp_samples.at(0).size());
      engine_test::Recording rec;
      for (size_t lead = 0; lead < 2; ++lead) {
        const std::vector<int16_t>& from =
            conversion.resampled.at(std::min(lead, conversion.resampled.size() - 1));
        rec.lead[lead].assign(from.begin(), from.begin() + std::min<std::ptrdiff_t>(shown, std::ssize(from)));
        rec.lead[lead].resize(static_cast<size_t>(shown), from.back());
      }
      const std::vector<testsupport::MitReference> all =
          testsupport::MitReferencesFromAno(conversion.references);
      const std::vector<testsupport::MitDetection> one = Analyse(coretest::MitDecodedLeads(rec));
      const testsupport::MitScore score =
          testsupport::ScoreMitBeats(testsupport::RepeatMitReferences(all, shown, 1), one);
      std::printf("%s\n", testsupport::FormatMitScore(name, score).c_str());
      const int copy_count = DayCopies(conversion.minutes);
      const auto first_beat = std::find_if(all.begin(), all.end(), [](const testsupport::MitReference& r) {
        return testsupport::GroupOfMitLabel(r.label) != testsupport::MitLabelGroup::kNotABeat;
      });
      if (!one.empty() && first_beat != all.end())
        std::printf("record %s: first beat written at %.3f s, first reference beat at %.3f s\n", name.c_str(),
                    one.front().position / 125.0, first_beat->position / 125.0);

      const std::vector<testsupport::MitReference> references =
          testsupport::RepeatMitReferences(all, shown, copy_count);
      const std::vector<testsupport::MitDetection> found =
          Analyse(coretest::MitDecodedLeads(engine_test::Repeat(rec, copy_count)));
      const std::vector<testsupport::MitDetection> detections =
          testsupport::WithoutJointDetections(found, references, shown, copy_count);
      const std::string copies = name + " x" + std::to_string(copy_count);
      const testsupport::MitScore whole = testsupport::ScoreMitBeats(references, detections);
      const testsupport::MitScore later =
          testsupport::ScoreMitBeats(references, detections, testsupport::kMitMatchWindowSamples, shown);
      const std::string later_name = copies + ", copies 2.." + std::to_string(copy_count);
      std::printf("%s\n", testsupport::FormatMitScore(copies, whole).c_str());
      std::printf("%s\n", testsupport::FormatMitScore(later_name, later).c_str());
      std::printf(
          "record %s: %zu detections at the %d joints of the copies, away from every beat, not scored\n",
          copies.c_str(), found.size() - detections.size(), copy_count - 1);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "record %s: %s\n", name.c_str(), e.what());
      status = 1;
    }
  }
  if (!starts) return status;
  for (const std::string& name : names) {
    try {
      PrintStarts(dir, name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "record %s: %s\n", name.c_str(), e.what());
      status = 1;
    }
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zk470_mit_accuracy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::printf("the program's whole analysis from every start:\n");
  for (const std::string& name : names) {
    try {
      PrintWholeStarts(dir, name, folder);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "record %s: %s\n", name.c_str(), e.what());
      status = 1;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
