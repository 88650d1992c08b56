// Runs the built-in engine on the MIT-BIH records 100, 100s (its first minute) and 800 and scores
// its beats against the reference labels the usual way (support/mit_scoring.h): 150 ms match window,
// the first 5 minutes not scored, ventricular calls on fusion and unclassifiable beats counted
// apart. Prints the figures per record, and where the first beat was written against the first
// reference beat. Then the same for 48 copies of the record played back to back as one recording
// (24 hours of a 30-minute record), over all copies and over copies 2..48 alone: a day's analysis
// must score as one copy.
// What is found at the steps where the copies meet, away from every beat, is counted apart.
// Usage: mit_accuracy [folder of the records]
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_test_signal.h"
#include "support/mit_scoring.h"
#include "support/wfdb_converter.h"
#include "support/wfdb_record.h"

namespace {

constexpr int kCopies = 48;  // of a 30-minute record: 24 hours

// The engine's beats on a recording, in position order.
std::vector<testsupport::MitDetection> Analyse(const engine_test::Recording& rec) {
  engine_test::MemorySource source(rec);
  engine_test::CollectingOutput output;
  BeatEngine engine;
  engine.BeatEngineInit(&source, &output);
  engine.BeatEngineRun();
  std::vector<testsupport::MitDetection> detections;
  detections.reserve(output.beats.size());
  for (const EngineBeat& b : output.beats) detections.push_back({b.position, b.beat_class});
  return detections;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(ZK_SHARED_DIR "/data/mitdb");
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
  return status;
}
