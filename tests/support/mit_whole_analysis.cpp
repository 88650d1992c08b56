/*
 * Runs the program's whole analysis on an MIT record and scores the beats and events it finds.
 * MitRecordingAtStart turns a record into two leads with references, optionally roughened by
 * WithMitNoise; RunMitWholeAnalysis writes them to a folder as a recording, opens that as a
 * document, analyses it and reads the beat and event lists back. The scores come from the
 * mit_scoring functions, or from ScoreMitEc57 for the functions that return a MitEc57Score.
 * MitDecodedLeads stands apart and gives the leads as they are after coding and decoding.
 */
#include "support/mit_whole_analysis.h"

#include <algorithm>
#include <array>
#include <random>
#include <span>
#include <utility>

#include "analysis/analysis_dialogs.h"
#include "analysis/analysis_run.h"
#include "analysis/engine/beat_engine.h"
#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "platform/profile_store.h"
#include "platform/worker.h"
#include "support/analysis_services.h"
#include "support/cmp_writer.h"
#include "support/recording_setup.h"
#include "support/resampler.h"
#include "support/test_recordings.h"
#include "support/wfdb_converter.h"
#include "win/prompt.h"

namespace coretest {

namespace {

// The unanalysed recording of `leads` at base: its sample file (one minute more than it shows,
// which the reader drops) and its ".QRS". Returns the ".QRS" path.
std::filesystem::path WriteStartRecording(const engine_test::Recording& leads,
                                          const std::filesystem::path& base, const std::string& source) {
  std::vector<std::vector<int16_t>> channels;
  for (const std::vector<int16_t>& lead : leads.lead) {
    channels.push_back(lead);
    // Pads with a minute of the lead's last value, which avoids a step in the signal at the end. A
    // lead must hold at least one sample for back() to be valid.
    channels.back().resize(lead.size() + testsupport::kSamplesPerMinute, lead.back());
  }
  platform::WriteFileAtomic(testsupport::WithExtension(base, "CMP"),
                            testsupport::EncodeCmp(testsupport::CmpFormat::kNew, channels));
  testsupport::RecordingSetup setup;
  setup.sample_file = base.filename().string() + ".CMP";
  setup.channels = 2;
  // Taken from the unpadded lead, so the extra minute in the sample file is not announced.
  setup.minutes = static_cast<int>(leads.lead[0].size() / testsupport::kSamplesPerMinute);
  setup.format = "new";
  setup.source = source;
  testsupport::WriteRecordingSetup(testsupport::SetupPathFor(base), setup);
  return WriteRecordingFile(base);
}

}  // namespace

MitStartRecording MitRecordingAtStart(const testsupport::WfdbRecord& record,
                                      const std::vector<testsupport::WfdbAnnotation>& annotations,
                                      int64_t start) {
  const testsupport::WfdbConversion conversion = testsupport::ConvertWfdbRecord(record, annotations, start);
  // The whole minutes from the first sample, which bound every start.
  const testsupport::Resampler resampler(static_cast<int>(record.header.sampling_frequency),
                                         testsupport::kSampleRateHz);
  // Rounds down to whole minutes: at 7500 samples a minute, 20000 samples give 15000. It is
  // computed from the full record and not from `start`, so recordings of one record made at
  // different starts have the same length.
  const size_t shown = resampler.OutputLength(record.samples.at(0).size()) / testsupport::kSamplesPerMinute *
                       testsupport::kSamplesPerMinute;
  MitStartRecording out;
  out.name = conversion.record_name;
  for (size_t lead = 0; lead < 2; ++lead) {
    const std::vector<int16_t>& from = conversion.resampled.at(lead);
    // Cuts a conversion that is too long; the resize below fills one that is too short with its
    // last sample.
    out.leads.lead[lead].assign(from.begin(),
                                from.begin() + static_cast<std::ptrdiff_t>(std::min(from.size(), shown)));
    out.leads.lead[lead].resize(shown, from.back());
  }
  // How many samples at the end are such filling, measured on the first lead. The min() keeps the
  // unsigned subtraction from wrapping when the conversion is longer than what is shown.
  out.repeated_samples = static_cast<int32_t>(shown - std::min(conversion.resampled[0].size(), shown));
  out.references = testsupport::MitReferencesFromAno(conversion.references);
  out.rhythms = conversion.rhythms;
  return out;
}

// The same seed gives the same noise, because the standard fixes the output of mt19937. One
// generator runs through both leads in turn, so the second lead continues the sequence instead of
// repeating the first one's noise. References and rhythms are copied unchanged.
MitStartRecording WithMitNoise(const MitStartRecording& recording, uint32_t seed, int units) {
  MitStartRecording out = recording;
  std::mt19937 random(seed);
  // The number of values from -units to +units: for units = 3 it is 7, the remainder runs from 0
  // to 6, and taking off 3 gives -3 to 3.
  const auto span = static_cast<uint32_t>(2 * units + 1);
  for (std::vector<int16_t>& lead : out.leads.lead) {
    for (int16_t& sample : lead) {
      // The generator's own numbers rather than a distribution's, which differ between libraries.
      const int noise = static_cast<int>(random() % span) - units;
      // The sum is formed as an int and limited to the signed 12-bit range before it is narrowed,
      // so a sample near the edge sticks there and does not wrap.
      sample = static_cast<int16_t>(std::clamp(sample + noise, -2048, 2047));
    }
  }
  return out;
}

engine_test::Recording MitDecodedLeads(const engine_test::Recording& leads) {
  engine_test::Recording out;
  out.analysed_channels = leads.analysed_channels;
  const size_t length = leads.lead[0].size();
  testsupport::CmpWriter writer(testsupport::CmpFormat::kNew, 2);
  // Sized before the loop because AddMinute gets spans over these buffers, not the vectors
  // themselves. They are reused, so each minute has to be appended to `out` before the next one is
  // coded.
  std::array<std::vector<int16_t>, 2> decoded{std::vector<int16_t>(testsupport::kSamplesPerMinute),
                                              std::vector<int16_t>(testsupport::kSamplesPerMinute)};
  // Takes whole minutes only: a remainder at the end is left out of the result. The length is the
  // first lead's, so the second must be at least as long.
  for (size_t begin = 0; begin + testsupport::kSamplesPerMinute <= length;
       begin += testsupport::kSamplesPerMinute) {
    std::array<std::span<const int16_t>, 2> in;
    std::array<std::span<int16_t>, 2> into;
    for (size_t lead = 0; lead < 2; ++lead) {
      in[lead] = std::span<const int16_t>(leads.lead[lead]).subspan(begin, testsupport::kSamplesPerMinute);
      into[lead] = decoded[lead];
    }
    writer.AddMinute(in, testsupport::CmpMode::kCodedFull, {}, into);
    for (size_t lead = 0; lead < 2; ++lead)
      out.lead[lead].insert(out.lead[lead].end(), decoded[lead].begin(), decoded[lead].end());
  }
  return out;
}

MitWholeAnalysis RunMitWholeAnalysis(const MitStartRecording& recording, int copies,
                                     const std::filesystem::path& folder,
                                     const beat_engine::RuleSteps& steps_off) {
  const engine_test::Recording leads =
      copies == 1 ? recording.leads : engine_test::Repeat(recording.leads, copies);
  // A document context and a prompt of its own, for this thread and the analysis threads it
  // starts, as a batch worker has them: runs on other threads keep theirs. Set before the first
  // document, the one that writes the recording, which resets the context's channel sets.
  document::DocumentContext context;
  // Declared after `context`, as `scoped_prompt` is after `prompt`, so that on leaving the
  // function the thread lets go of each object before it is destroyed.
  const document::ScopedThreadContext scoped_context(context);
  win::ScriptedPrompt prompt;
  const platform::ScopedThreadSlot scoped_prompt(platform::ThreadSlot::kPrompt,
                                                 static_cast<win::Prompt*>(&prompt));

  // The file names depend on the record name alone, so runs of the same record at the same time
  // need folders of their own.
  const std::filesystem::path base = folder / ("MIT" + recording.name);
  const std::string qrs = WriteStartRecording(leads, base, "MIT-BIH record " + recording.name).string();
  platform::MemoryProfileStore profile;
  // A fixed time, so that nothing taken from the clock varies from run to run.
  const platform::ManualClock clock(platform::LocalDateTime{2024, 1, 15, 12, 0, 0, 0});
  SettingsDefaults defaults;
  defaults.home = folder.string();
  CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock, defaults);
  doc.SetDataDirectory(folder.string());
  if (!doc.OnOpenDocument(qrs)) throw platform::IoError(qrs, "the recording cannot be opened");

  analysis::HeadlessAnalysisDialogs dialogs;
  BeatEngine engine;
  engine.SetOptions({steps_off});
  analysis::AnalysisRun::Services services = ProgramAnalysisServices(dialogs);
  // Puts the engine that carries `steps_off` in place of the program's. It is passed by address
  // and has to outlive the Run call.
  services.engine = &engine;
  services.st_analysis = nullptr;
  // An unfinished analysis throws, since its partial beat list would otherwise be scored as if the
  // rest had been missed.
  if (analysis::AnalysisRun(std::move(services)).Run(doc, 0) != analysis::kResultFinished)
    throw platform::IoError(qrs, "the analysis did not finish");

  MitWholeAnalysis out;
  std::vector<testsupport::MitDetection> detections;
  for (const TQRSComplex& beat : doc.GetQRSList().Elements()) {
    const int beat_class = beat.GetClass();
    // These tallies cover the whole beat list, including detections at joints that are removed
    // further down, so with several copies their sum can exceed the size of `out.detections`.
    ++(beat_class == kClassNormal ? out.normal
       : beat_class == kClassSVES ? out.supraventricular
       : beat_class == kClassVES  ? out.ventricular
                                  : out.other);
    detections.push_back({beat.GetPosition(), static_cast<uint8_t>(beat_class)});
    out.last_beat = std::max(out.last_beat, beat.GetPosition());
  }
  // The length of one copy, not of the repeated leads: the joints lie at its multiples.
  const auto copy_samples = static_cast<int32_t>(recording.leads.lead[0].size());
  for (const TEvent& event : doc.GetEventList().Elements()) {
    out.ventricular_tachycardias += event.GetClass() == kClassVTachycardia ? 1 : 0;
    // A range test on the class codes, so it depends on how the event classes are numbered between
    // these two.
    if (event.GetClass() >= kClassVCouplet && event.GetClass() <= kClassVTrigeminy)
      out.ventricular_events.push_back(
          {event.GetPosition(), event.GetEnd(), static_cast<uint8_t>(event.GetClass())});
    if (event.GetClass() != kClassPause) continue;
    // With repeated copies a pause across a joint comes from the repetition; it is counted apart
    // and not listed among the pauses.
    if (testsupport::SpansACopyJoint(event.GetPosition(), event.GetEnd(), copy_samples, copies)) {
      ++out.pauses_at_joints;
      continue;
    }
    ++out.pauses;
    out.pause_events.push_back({event.GetPosition(), event.GetEnd(), static_cast<uint8_t>(event.GetClass())});
  }
  const std::vector<testsupport::MitReference> references =
      testsupport::RepeatMitReferences(recording.references, copy_samples, copies);
  // Must come before scoring, or the steps at the joints would count as false beats. It uses the
  // same default window as the scores below, which is why no match is lost.
  detections = testsupport::WithoutJointDetections(detections, references, copy_samples, copies);
  out.score = testsupport::ScoreMitBeats(references, detections);
  out.score_from_start =
      testsupport::ScoreMitBeats(references, detections, testsupport::kMitMatchWindowSamples, 0);
  // Reuses the matches in `out.score`. Those in `score_from_start` are the same, as the start
  // affects only what is counted.
  out.supraventricular_score = testsupport::ScoreMitSupraventricular(references, detections, out.score);
  out.detections = std::move(detections);
  for (const win::ScriptedPrompt::Asked& asked : prompt.Log()) out.messages.push_back(asked.text);
  return out;
}

MitWholeAnalysis RunMitWholeAnalysis(const testsupport::WfdbRecord& record,
                                     const std::vector<testsupport::WfdbAnnotation>& annotations,
                                     int64_t start, int copies, const std::filesystem::path& folder) {
  return RunMitWholeAnalysis(MitRecordingAtStart(record, annotations, start), copies, folder);
}

testsupport::MitEc57Score ScoreMitWholeAnalysisEc57(const MitStartRecording& recording,
                                                    const std::filesystem::path& folder,
                                                    const beat_engine::RuleSteps& steps_off) {
  // With a single copy there are no joints, so no detection is removed and the positions line up
  // directly with the recording's own references and rhythms.
  const MitWholeAnalysis analysis = RunMitWholeAnalysis(recording, 1, folder, steps_off);
  return testsupport::ScoreMitEc57(recording.references, recording.rhythms, analysis.detections,
                                   analysis.ventricular_events,
                                   static_cast<int32_t>(recording.leads.lead[0].size()));
}

testsupport::MitEc57Score ScoreMitRecordEc57(const testsupport::WfdbRecord& record,
                                             const std::vector<testsupport::WfdbAnnotation>& annotations,
                                             int64_t start, bool noisy, const std::filesystem::path& folder,
                                             const beat_engine::RuleSteps& steps_off) {
  MitStartRecording recording = MitRecordingAtStart(record, annotations, start);
  // The seed follows from the start, so a repeated run gets identical noise and another start gets
  // a different seed: start 0 uses 1.
  if (noisy) recording = WithMitNoise(recording, static_cast<uint32_t>(start + 1), kMitNoiseUnits);
  return ScoreMitWholeAnalysisEc57(recording, folder, steps_off);
}

}  // namespace coretest
