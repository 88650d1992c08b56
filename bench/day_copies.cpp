// Where a day of copies of a MIT-BIH record departs from the record analysed alone, beat by beat:
// the built-in engine on what the program decodes of the record from one start, once and as
// copies played back to back. Per copy, against the record alone and away from the joints (10 s
// on either side), the beats lost, added (more than 4 samples from any beat of the other run) and
// written in another class, with the first few named (minute:second of the copy, class alone ->
// class in the copy); of the beats in another class, those the rules called otherwise too (the
// rest only the end-of-run votes and passes wrote otherwise), all and those now ventricular; then
// the learning passes of each run. The first copy that departs and the first beat it departs at
// say where to look for engine state that the copies before left.
// With --after OTHER the day opens with as many copies of another record, from the same start: the
// shape of every beat changes for good at the first copy of RECORD, as when the electrodes are
// placed anew.
// Usage: day_copies RECORD [START] [COPIES] [--after OTHER] (start 0, 48 copies unless given).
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

// The copies of `leads`, after `before` when it is given, analysed as one recording; the positions
// kept are those within the copies of `leads`.
Run AnalyseCopies(const engine_test::Recording& leads, int copies,
                  const engine_test::Recording* before = nullptr) {
  const auto shown = static_cast<int32_t>(leads.lead[0].size());
  engine_test::Recording day = copies == 1 ? leads : engine_test::Repeat(leads, copies);
  int32_t opening = 0;
  if (before != nullptr) {
    const engine_test::Recording first = engine_test::Repeat(*before, copies);
    opening = static_cast<int32_t>(first.lead[0].size());
    day = engine_test::Join(first, day);
  }
  const engine_test::Recording decoded = coretest::MitDecodedLeads(day);
  // The copy of `leads` a position falls in, or -1 outside them.
  const auto copy_of = [&](int32_t position) {
    const int32_t p = position - opening;
    return p >= 0 && p / shown < copies ? p / shown : -1;
  };
  engine_test::MemorySource source(decoded);
  engine_test::CollectingOutput output;
  BeatEngine engine;
  Run run;
  run.copies.resize(static_cast<size_t>(copies));
  run.calls.resize(static_cast<size_t>(copies));
  engine.SetDecisionObserver([&](const BeatEngine::Decision& d) {
    if (const int k = copy_of(d.position); k >= 0)
      run.calls[static_cast<size_t>(k)][(d.position - opening) % shown] = d.result;
  });
  engine.BeatEngineInit(&source, &output);
  engine.BeatEngineRun();
  for (const EngineBeat& b : output.beats)
    if (const int k = copy_of(b.position); k >= 0)
      run.copies[static_cast<size_t>(k)][(b.position - opening) % shown] = b.beat_class;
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
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string other;
  bool after_without_record = false;
  if (const auto after = std::find(args.begin(), args.end(), "--after"); after != args.end()) {
    after_without_record = after + 1 == args.end();
    if (!after_without_record) other = *(after + 1);
    args.erase(after, std::min(after + 2, args.end()));
  }
  if (args.empty() || after_without_record) {
    std::fprintf(stderr, "usage: day_copies RECORD [START] [COPIES] [--after OTHER]\n");
    return 2;
  }
  const std::string name = args[0];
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
  const std::optional<int> start = args.size() > 1 ? whole(args[1].c_str()) : 0;
  const std::optional<int> copies = args.size() > 2 ? whole(args[2].c_str()) : 48;
  if (!start || !copies || *copies < 1) {
    std::fprintf(stderr, "day_copies: START and COPIES are whole numbers, COPIES at least 1\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(ZK_SHARED_DIR) / "data" / "mitdb";
  const auto read = [&](const std::string& record) {
    return coretest::MitRecordingAtStart(testsupport::ReadWfdbRecord(dir / record),
                                         testsupport::ReadWfdbAnnotations(dir / (record + ".atr")), *start);
  };
  try {
    const coretest::MitStartRecording recording = read(name);
    std::optional<coretest::MitStartRecording> before;
    if (!other.empty()) before = read(other);
    const auto shown = static_cast<int32_t>(recording.leads.lead[0].size());
    const Run alone = AnalyseCopies(recording.leads, 1);
    const Run day = AnalyseCopies(recording.leads, *copies, before ? &before->leads : nullptr);
    std::printf("record %s from start %d: %zu beats alone, %d copies%s%s\n", name.c_str(), *start,
                alone.copies[0].size(), *copies, before ? " after as many of " : "", other.c_str());
    for (int k = 0; k < *copies; ++k) PrintCopy(k + 1, alone, day, shown);
    std::printf("learning passes: %d alone, %d in the day\n", alone.learning_passes, day.learning_passes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "record %s: %s\n", name.c_str(), e.what());
    return 1;
  }
  return 0;
}
