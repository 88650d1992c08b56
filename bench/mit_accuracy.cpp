// Runs the built-in engine on the MIT-BIH records 100, 100s (its first minute) and 800 and scores
// its beats against the reference labels the usual way (support/mit_scoring.h): 150 ms match window,
// the first 5 minutes not scored, ventricular calls on fusion and unclassifiable beats counted
// apart. Prints the figures per record, and where the first beat was written against the first
// reference beat. Then the same for 48 copies of the record played back to back as one recording
// (24 hours of a 30-minute record), over all copies and over copies 2..48 alone: a day's analysis
// must score as one copy.
// What is found at the steps where the copies meet, away from every beat, is counted apart.
// With --starts, then a line per start n = 0..8 of each record, once and as 48 copies: the record
// converted with its first n samples (at its own rate) left out, so that the 125 Hz grid falls on
// another phase of it. These runs take the converter's 125 Hz signal before the compressed file's
// coding, all starts cut to the length of the latest, so that only the phase differs. Each line: the
// engine's beats by class, its ventricular tachycardias (runs of four or more ventricular beats, an
// artefact between them not ending the run: what the program reports, as the hard recordings count
// them), and QRS, ventricular and supraventricular Se and +P against the reference. Then the same
// starts and copies through the program's whole analysis (support/mit_whole_analysis.h: the engine
// on the same samples, then the supraventricular detection, the events and the pauses): the beats
// by their final class, whose S only that detection gives, the ventricular tachycardia and pause
// events of the event list, and the same scores, the S columns on the program's class-9 beats.
// Usage: mit_accuracy [--starts] [folder of the records]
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

constexpr int kCopies = 48;  // of a 30-minute record: 24 hours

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
  std::printf("%-9s start %d: N %6d, S %d, V %5d, other %4d; VT %3d; %s\n", name.c_str(), start, counts[0],
              counts[1], counts[2], counts[3], rhythm.tachycardias,
              ScoreColumns(s, testsupport::ScoreMitSupraventricular(references, detections, s)).c_str());
}

// The per-start lines of one record: starts 0..kLatestStart, once, then as kCopies copies.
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
  for (const int copies : {1, kCopies}) {
    const std::string label = copies == 1 ? name : name + " x" + std::to_string(copies);
    for (int start = 0; start <= kLatestStart; ++start) {
      const engine_test::Recording& rec = starts[static_cast<size_t>(start)].leads;
      const std::vector<testsupport::MitReference> references =
          testsupport::RepeatMitReferences(starts[static_cast<size_t>(start)].references, shown, copies);
      const std::vector<EngineBeat> beats =
          AnalyseBeats(copies == 1 ? rec : engine_test::Repeat(rec, copies));
      const std::vector<testsupport::MitDetection> detections =
          testsupport::WithoutJointDetections(Detections(beats), references, shown, copies);
      PrintStart(label, start, beats, references, detections);
    }
  }
}

// The same starts and copies through the program's whole analysis: the beats by their final class,
// the ventricular tachycardia and pause events, and the scores.
void PrintWholeStarts(const std::filesystem::path& dir, const std::string& name,
                      const std::filesystem::path& folder) {
  const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(dir / name);
  const auto annotations = testsupport::ReadWfdbAnnotations(dir / (name + ".atr"));
  std::vector<coretest::MitStartRecording> starts;
  for (int start = 0; start <= kLatestStart; ++start)
    starts.push_back(coretest::MitRecordingAtStart(record, annotations, start));
  for (const int copies : {1, kCopies}) {
    const std::string label = copies == 1 ? name : name + " x" + std::to_string(copies);
    for (int start = 0; start <= kLatestStart; ++start) {
      const coretest::MitWholeAnalysis w =
          coretest::RunMitWholeAnalysis(starts[static_cast<size_t>(start)], copies, folder);
      std::printf("%-9s start %d: N %6d, S %5d, V %5d, other %4d; VT %3d; pauses %3d; %s\n", label.c_str(),
                  start, w.normal, w.supraventricular, w.ventricular, w.other, w.ventricular_tachycardias,
                  w.pauses, ScoreColumns(w.score, w.supraventricular_score).c_str());
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto starts_option = std::find(args.begin(), args.end(), "--starts");
  const bool starts = starts_option != args.end();
  if (starts) args.erase(starts_option);
  const std::filesystem::path dir =
      !args.empty() ? std::filesystem::path(args[0]) : std::filesystem::path(ZK_SHARED_DIR "/data/mitdb");
  int status = 0;
  for (const char* name : {"100", "100s", "800"}) {
    try {
      const testsupport::WfdbRecord record = testsupport::ReadWfdbRecord(dir / name);
      const auto annotations = testsupport::ReadWfdbAnnotations(dir / (std::string(name) + ".atr"));
      const testsupport::WfdbConversion conversion = testsupport::ConvertWfdbRecord(record, annotations);
      engine_test::Recording rec;
      rec.lead[0] = conversion.cmp_samples.at(0);
      rec.lead[1] = conversion.cmp_samples.size() > 1 ? conversion.cmp_samples[1] : conversion.cmp_samples[0];

      // Only the minutes the recording shows are analysed: references beyond them are not scored.
      const int32_t shown = static_cast<int32_t>(rec.lead[0].size());
      const std::vector<testsupport::MitReference> all =
          testsupport::MitReferencesFromAno(conversion.references);
      const std::vector<testsupport::MitDetection> one = Analyse(rec);
      const testsupport::MitScore score =
          testsupport::ScoreMitBeats(testsupport::RepeatMitReferences(all, shown, 1), one);
      std::printf("%s\n", testsupport::FormatMitScore(name, score).c_str());
      const auto first_beat = std::find_if(all.begin(), all.end(), [](const testsupport::MitReference& r) {
        return testsupport::GroupOfMitLabel(r.label) != testsupport::MitLabelGroup::kNotABeat;
      });
      if (!one.empty() && first_beat != all.end())
        std::printf("record %s: first beat written at %.3f s, first reference beat at %.3f s\n", name,
                    one.front().position / 125.0, first_beat->position / 125.0);

      const std::vector<testsupport::MitReference> references =
          testsupport::RepeatMitReferences(all, shown, kCopies);
      const std::vector<testsupport::MitDetection> found = Analyse(engine_test::Repeat(rec, kCopies));
      const std::vector<testsupport::MitDetection> detections =
          testsupport::WithoutJointDetections(found, references, shown, kCopies);
      const std::string copies = std::string(name) + " x" + std::to_string(kCopies);
      const testsupport::MitScore whole = testsupport::ScoreMitBeats(references, detections);
      const testsupport::MitScore later =
          testsupport::ScoreMitBeats(references, detections, testsupport::kMitMatchWindowSamples, shown);
      const std::string later_name = copies + ", copies 2.." + std::to_string(kCopies);
      std::printf("%s\n", testsupport::FormatMitScore(copies, whole).c_str());
      std::printf("%s\n", testsupport::FormatMitScore(later_name, later).c_str());
      std::printf(
          "record %s: %zu detections at the %d joints of the copies, away from every beat, not scored\n",
          copies.c_str(), found.size() - detections.size(), kCopies - 1);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "record %s: %s\n", name, e.what());
      status = 1;
    }
  }
  if (!starts) return status;
  for (const char* name : {"100", "100s", "800"}) {
    try {
      PrintStarts(dir, name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "record %s: %s\n", name, e.what());
      status = 1;
    }
  }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zk470_mit_accuracy_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::printf("the program's whole analysis from every start:\n");
  for (const char* name : {"100", "100s", "800"}) {
    try {
      PrintWholeStarts(dir, name, folder);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "record %s: %s\n", name, e.what());
      status = 1;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
