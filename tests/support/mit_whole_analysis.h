#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/engine/engine_test_signal.h"
#include "analysis/engine/rule_steps.h"
#include "support/mit_ec57.h"
#include "support/mit_scoring.h"
#include "support/wfdb_record.h"

namespace coretest {

// A MIT-BIH record from one start, as the per-start comparisons take it: the converter's 125 Hz
// signal as a recorder hands it to the compressed file's coding, with the record's first `start`
// samples (at its own rate) left out, cut to the whole minutes the record shows from its first
// sample, so that two starts differ only in the phase of the 125 Hz grid. A later start that falls a
// few samples short repeats its last sample, as the compressed file's last minute does. The program
// analyses what it decodes of these samples (MitDecodedLeads), which differs by a few units.
struct MitStartRecording {
  std::string name;              // the record's
  engine_test::Recording leads;  // the first two channels, whole minutes, before the coding
  int32_t repeated_samples = 0;  // at the end, in place of those the start left out
  // Every reference from this start, also those beyond the minutes kept.
  std::vector<testsupport::MitReference> references;
  std::vector<testsupport::ReferenceRhythm> rhythms;  // likewise
};

// Throws platform::FormatError for a record the converter refuses, std::invalid_argument for a
// start outside it.
MitStartRecording MitRecordingAtStart(const testsupport::WfdbRecord& record,
                                      const std::vector<testsupport::WfdbAnnotation>& annotations,
                                      int64_t start);

// The same record with seeded noise of -`units`..`units` on every sample before the coding: a
// recorder's few units of difference, which no call may hang on.
MitStartRecording WithMitNoise(const MitStartRecording& recording, uint32_t seed, int units);

// What a reader decodes of `leads` written as the program's compressed file, minute by minute: the
// samples the program's engine analyses.
engine_test::Recording MitDecodedLeads(const engine_test::Recording& leads);

// What the program's whole analysis made of a record: the beats by their final class, its events,
// and the scores against the references (detections at the joints of copies left out, as
// testsupport::WithoutJointDetections says).
struct MitWholeAnalysis {
  int normal = 0;
  int supraventricular = 0;  // class 9, which only the supraventricular detection gives
  int ventricular = 0;
  int other = 0;
  int ventricular_tachycardias = 0;  // events of the event list
  int pauses = 0;                    // events of the event list, those at the joints left out
  // Pauses over the joint of two copies (testsupport::SpansACopyJoint), counted apart.
  int pauses_at_joints = 0;
  // The position of the final beat list's last beat (-1 without beats), at 125 Hz from the start of
  // the recording analysed: a list that ends early lost the analysis of the recording's end.
  int32_t last_beat = -1;
  testsupport::MitScore score;  // QRS detection and ventricular calls
  // The same from the first beat on: the usual scoring leaves out the first 5 minutes, where a
  // short record holds a third of its normal beats.
  testsupport::MitScore score_from_start;
  testsupport::MitSupraventricularScore supraventricular_score;
  // The beats as scored, and the ventricular pattern events (couplets to trigeminy) of the event list.
  std::vector<testsupport::MitDetection> detections;
  std::vector<testsupport::MitEvent> ventricular_events;
  std::vector<testsupport::MitEvent> pause_events;  // those at the joints left out
  // What the run told the user in message boxes, in order (the run has a prompt of its own).
  std::vector<std::string> messages;
};

// Writes the recording, played `copies` times back to back, into `folder` as an unanalysed
// recording (MIT<name>.CMP and .QRS, replacing earlier ones), opens it as the program does and
// runs the program's analysis on it: the built-in engine on what the program decodes of the
// compressed file, then the take-over, the rhythm detectors with the
// supraventricular detection, events and pauses, the template classes and the example strips.
// The ST step is left out: it changes no beat and none of the events counted here. Throws platform::IoError
// when the recording cannot be written, opened or analysed. The run has a document context and a
// prompt of its own: runs in different folders may go on at once on several threads. The engine
// runs without the rule steps in steps_off.
MitWholeAnalysis RunMitWholeAnalysis(const MitStartRecording& recording, int copies,
                                     const std::filesystem::path& folder,
                                     const beat_engine::RuleSteps& steps_off = {});

// The record from `start` (MitRecordingAtStart) through RunMitWholeAnalysis.
MitWholeAnalysis RunMitWholeAnalysis(const testsupport::WfdbRecord& record,
                                     const std::vector<testsupport::WfdbAnnotation>& annotations,
                                     int64_t start, int copies, const std::filesystem::path& folder);

// One copy of the recording through RunMitWholeAnalysis, scored as testsupport::ScoreMitEc57 does.
testsupport::MitEc57Score ScoreMitWholeAnalysisEc57(const MitStartRecording& recording,
                                                    const std::filesystem::path& folder,
                                                    const beat_engine::RuleSteps& steps_off = {});

// The noise check of the benchmarks: seed start + 1, -2..2 units.
inline constexpr int kMitNoiseUnits = 2;
// The record from `start` (MitRecordingAtStart), with the noise check when `noisy`, through
// ScoreMitWholeAnalysisEc57: one line of bench/mit_ec57's table. Throws as those do.
testsupport::MitEc57Score ScoreMitRecordEc57(const testsupport::WfdbRecord& record,
                                             const std::vector<testsupport::WfdbAnnotation>& annotations,
                                             int64_t start, bool noisy, const std::filesystem::path& folder,
                                             const beat_engine::RuleSteps& steps_off = {});

}  // namespace coretest
