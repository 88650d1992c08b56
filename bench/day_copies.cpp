// Where a day of copies of a MIT-BIH record departs from the record analysed alone, beat by beat:
// the built-in engine on what the program decodes of the record from one start, once and as
// copies played back to back. Per copy, against the record alone and away from the joints (10 s
// on either side), the beats lost, added (more than 4 samples from any beat of the other run) and
// written in another class, with the first few named (minute:second of the copy, class alone ->
// class in the copy); of the beats in another class, those the rules called otherwise too (the
// rest only the end-of-run votes and passes wrote otherwise), all and those now ventricular; then
// the learning passes of each run. The first copy that departs and the first beat it departs at
// say where to look for engine state that the copies before left.
// Usage: day_copies RECORD [START] [COPIES] (start 0, 48 copies unless given).
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_test_signal.h"
#include "support/mit_whole_analysis.h"
#include "support/wfdb_record.h"

namespace {

constexpr int32_t kJointMargin = 10 * testsupport::kSampleRateHz;
constexpr int32_t kSameBeat = 4;  // samples
constexpr int kNamed = 6;

using BeatsByPosition = std::map<int32_t, int>;  // position within a copy -> class code

struct Run {
  std::vector<BeatsByPosition> copies;
  // The rules' own call (the engine's result code) of each beat, by position within its copy: the
  // last call made at that position, as a relearning analyses a stretch again.
  std::vector<BeatsByPosition> calls;
  int32_t learning_passes = 0;
};

Run AnalyseCopies(const engine_test::Recording& leads, int copies) {
  const auto shown = static_cast<int32_t>(leads.lead[0].size());
  const engine_test::Recording decoded =
      coretest::MitDecodedLeads(copies == 1 ? leads : engine_test::Repeat(leads, copies));
  engine_test::MemorySource source(decoded);
  engine_test::CollectingOutput output;
  BeatEngine engine;
  Run run;
  run.copies.resize(static_cast<size_t>(copies));
  run.calls.resize(static_cast<size_t>(copies));
  engine.SetDecisionObserver([&](const BeatEngine::Decision& d) {
    if (d.position >= 0 && d.position / shown < copies)
      run.calls[static_cast<size_t>(d.position / shown)][d.position % shown] = d.result;
  });
  engine.BeatEngineInit(&source, &output);
  engine.BeatEngineRun();
  for (const EngineBeat& b : output.beats)
    if (b.position / shown < copies)
      run.copies[static_cast<size_t>(b.position / shown)][b.position % shown] = b.beat_class;
  run.learning_passes = engine.LearningPasses();
  return run;
}

bool Away(int32_t position, int32_t shown) {
  return position >= kJointMargin && position <= shown - kJointMargin;
}

// The beat of `beats` within kSameBeat samples of `position`, or end.
BeatsByPosition::const_iterator Near(const BeatsByPosition& beats, int32_t position) {
  const auto at = beats.lower_bound(position - kSameBeat);
  return at != beats.end() && at->first <= position + kSameBeat ? at : beats.end();
}

// Whether the rules called the beat at `position` alike in both runs (a beat without a call counts
// as called otherwise).
bool CalledAlike(const BeatsByPosition& alone, const BeatsByPosition& in_copy, int32_t alone_position,
                 int32_t copy_position) {
  const auto a = alone.find(alone_position);
  const auto b = in_copy.find(copy_position);
  return a != alone.end() && b != in_copy.end() && a->second == b->second;
}

void PrintCopy(int copy, const Run& alone_run, const Run& day, int32_t shown) {
  const BeatsByPosition& alone = alone_run.copies[0];
  const auto k = static_cast<size_t>(copy - 1);
  const BeatsByPosition& in_copy = day.copies[k];
  int lost = 0;
  int added = 0;
  int changed = 0;
  int called_otherwise = 0;
  int to_ventricular = 0;  // written otherwise, ventricular in the copy
  int to_ventricular_called_otherwise = 0;
  std::string named;
  const auto name = [&](const char* what, int32_t position, int from, int to) {
    if (lost + added + changed > kNamed) return;
    char text[64];
    std::snprintf(text, sizeof text, " %s %d:%05.2f (%d->%d)", what,
                  position / testsupport::kSamplesPerMinute,
                  position % testsupport::kSamplesPerMinute / double{testsupport::kSampleRateHz}, from, to);
    named += text;
  };
  for (const auto& [position, beat_class] : alone) {
    if (!Away(position, shown)) continue;
    const auto match = Near(in_copy, position);
    if (match == in_copy.end()) {
      ++lost;
      name("lost", position, beat_class, 0);
    } else if (match->second != beat_class) {
      ++changed;
      const bool otherwise = !CalledAlike(alone_run.calls[0], day.calls[k], position, match->first);
      const bool ventricular = match->second == EngineBeatList::kClassVentricular;
      called_otherwise += otherwise ? 1 : 0;
      to_ventricular += ventricular ? 1 : 0;
      to_ventricular_called_otherwise += ventricular && otherwise ? 1 : 0;
      name("class", position, beat_class, match->second);
    }
  }
  for (const auto& [position, beat_class] : in_copy) {
    if (!Away(position, shown) || Near(alone, position) != alone.end()) continue;
    ++added;
    name("added", position, 0, beat_class);
  }
  std::printf(
      "copy %2d: %zu beats, lost %d, added %d, class %d (called otherwise %d; to V %d, called otherwise "
      "%d);%s\n",
      copy, in_copy.size(), lost, added, changed, called_otherwise, to_ventricular,
      to_ventricular_called_otherwise, named.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: day_copies RECORD [START] [COPIES]\n");
    return 2;
  }
  const std::string name = argv[1];
  // A whole number, or nullopt.
  const auto whole = [](const char* text) -> std::optional<int> {
    size_t used = 0;
    try {
      const int value = std::stoi(text, &used);
      if (text[used] == '\0') return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  };
  const std::optional<int> start = argc > 2 ? whole(argv[2]) : 0;
  const std::optional<int> copies = argc > 3 ? whole(argv[3]) : 48;
  if (!start || !copies || *copies < 1) {
    std::fprintf(stderr, "day_copies: START and COPIES are whole numbers, COPIES at least 1\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(ZK_SHARED_DIR) / "data" / "mitdb";
  try {
    const coretest::MitStartRecording recording =
        coretest::MitRecordingAtStart(testsupport::ReadWfdbRecord(dir / name),
                                      testsupport::ReadWfdbAnnotations(dir / (name + ".atr")), *start);
    const auto shown = static_cast<int32_t>(recording.leads.lead[0].size());
    const Run alone = AnalyseCopies(recording.leads, 1);
    const Run day = AnalyseCopies(recording.leads, *copies);
    std::printf("record %s from start %d: %zu beats alone, %d copies\n", name.c_str(), *start,
                alone.copies[0].size(), *copies);
    for (int k = 0; k < *copies; ++k) PrintCopy(k + 1, alone, day, shown);
    std::printf("learning passes: %d alone, %d in the day\n", alone.learning_passes, day.learning_passes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record %s: %s\n", name.c_str(), e.what());
    return 1;
  }
  return 0;
}
