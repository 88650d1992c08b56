/*
 * Builds recordings on disk for tests, from synthetic signal files to a saved ".QRS" document. The
 * Make functions first run the synth command for the base path, and the Write functions then read
 * the setup found for that base, fill a document without a user interface and save it. An analysed
 * recording also gets the beats and events of the truth list, so its analysis results are known in
 * advance rather than computed.
 */
#include "support/test_recordings.h"

#include <sstream>

#include "document/event.h"
#include "document/event_list.h"
#include "document/qrs_complex.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/template_class_entry.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "platform/profile_store.h"
#include "support/recording_setup.h"
#include "support/testdata_cli.h"
#include "support/truth_list.h"

namespace coretest {

namespace {

// Needs the setup file of base to exist already. Without analysed, no beats, events or template
// classes are added to the new document. Returns the path of the saved file.
std::filesystem::path WriteRecording(const std::filesystem::path& base, const PatientNames& patient,
                                     bool analysed) {
  const testsupport::RecordingSetup setup = testsupport::ReadRecordingSetup(testsupport::SetupPathFor(base));
  // Declared ahead of doc, so the profile and the clock are still alive when doc is destroyed.
  platform::MemoryProfileStore profile;
  const platform::SystemClock clock;
  CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock);
  doc.GetPatientData().first_name = patient.first_name;
  doc.GetPatientData().surname = patient.surname;
  doc.GetPatientData().patient_id = patient.patient_id;
  const platform::LocalDateTime start{setup.start.year,
                                      setup.start.month,
                                      setup.start.day,
                                      setup.start.hour,
                                      setup.start.minute,
                                      setup.start.second,
                                      0};
  doc.GetRecordingData().start_date = document::OleDateOnly(start);
  doc.GetRecordingData().start_time = document::OleTimeOnly(start);
  // As the recorder's read-out records them: spikes become pacemaker events only in a recording
  // made with pacemaker detection.
  doc.GetRecordingData().pacemaker_recording = setup.pacemaker ? 1 : 0;
  doc.GetPatientData().pacemaker = setup.pacemaker ? 1 : 0;
  if (analysed) {
    // The setup's truth file is looked up next to base, not in the working directory.
    const testsupport::TruthList truth = testsupport::ReadTruthList(base.parent_path() / setup.truth_file);
    for (const testsupport::TruthBeat& beat : truth.beats)
      doc.GetQRSList().Append(TQRSComplex(beat.position, beat.beat_class, '!'));
    for (const testsupport::TruthEvent& event : truth.events)
      doc.GetEventList().Append(TEvent(event.start, event.end, event.kind));
    // Has to follow the beat loop, because the template classes refer to beats by their index in
    // the finished list.
    AddTemplateClasses(doc);
    // The first entry of each analysis setting: what a run with the default settings records.
    TRecordingData& record = doc.GetRecordingData();
    record.tachycardia_threshold = 0;
    record.sves_prematurity = 0;
    record.pause_threshold = 0;
    record.bradycardia_threshold = 0;
    record.arrhythmia_deviation = 0;
    record.arrhythmia_min_duration = 0;
  }
  const std::filesystem::path qrs = testsupport::WithExtension(base, "QRS");
  // A failed save throws, so a caller never gets the path of a recording that was not saved.
  if (!doc.OnSaveDocument(qrs.string()))
    throw platform::IoError(qrs.string(), "the recording could not be saved");
  return qrs;
}

}  // namespace

// Sorts the document's beats into template classes by their beat class, without comparing
// waveforms. It only appends, so a second call on the same document would append every index
// again.
void AddTemplateClasses(CZK470Doc& doc) {
  TRecordingData& record = doc.GetRecordingData();
  const TQRSList& beats = doc.GetQRSList();
  for (int32_t i = 0; i < beats.GetSize(); ++i) {
    int family = 0;
    switch (beats.GetAt(i).GetClass()) {
      case kClassNormal:
        family = TTemplateClassEntry::kFamilyNormal;
        break;
      case kClassVES:
        family = TTemplateClassEntry::kFamilyVES;
        break;
      case kClassSVES:
        family = TTemplateClassEntry::kFamilySVES;
        break;
      case kClassArtefact:
        family = TTemplateClassEntry::kFamilyArtefact;
        break;
      default:
        // Beats of other classes join no family, though they still use up an index in the split
        // below.
        continue;
    }
    // Spreads the beats unevenly over three classes of a family. Of every 25 consecutive indices,
    // one goes to entry 2, four to entry 1 and twenty to entry 0: beat 50 goes to 2, beat 55 to 1
    // and beat 56 to 0. The index runs over all beats, so a family with few beats may leave an
    // entry without any.
    const size_t index = i % 25 == 0 ? 2 : i % 5 == 0 ? 1 : 0;
    record.TemplateClasses(family)[index].Append(i);
  }
}

std::filesystem::path WriteRecordingFile(const std::filesystem::path& base, const PatientNames& patient) {
  return WriteRecording(base, patient, false);
}

std::filesystem::path WriteAnalysedRecordingFile(const std::filesystem::path& base,
                                                 const PatientNames& patient) {
  return WriteRecording(base, patient, true);
}

// Gives a recording that has a signal but no analysis results; the truth list is not read.
std::filesystem::path MakeSyntheticRecording(const std::filesystem::path& base, int minutes,
                                             const PatientNames& patient) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = testsupport::RunSynthShared(
      {"synth", "--minutes", std::to_string(minutes), "--ves", "0.05", base.string()}, out, err);
  // Checked before the document is written, which relies on the setup that synth leaves; the
  // command's error text goes into the exception.
  if (code != 0) throw platform::IoError(base.string(), "zk470-testdata synth failed: " + err.str());
  return WriteRecordingFile(base, patient);
}

// Like MakeSyntheticRecording, but with a chosen channel count, a fixed seed, and SVES beats and
// pauses requested too, and saved with its truth list as the analysis.
std::filesystem::path MakeAnalysedRecording(const std::filesystem::path& base, int minutes, int channels,
                                            const PatientNames& patient) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = testsupport::RunSynthShared(
      {"synth", "--minutes", std::to_string(minutes), "--channels", std::to_string(channels), "--seed", "11",
       "--ves", "0.05", "--sves", "0.03", "--pauses", "2", base.string()},
      out, err);
  if (code != 0) throw platform::IoError(base.string(), "zk470-testdata synth failed: " + err.str());
  return WriteAnalysedRecordingFile(base, patient);
}

}  // namespace coretest
