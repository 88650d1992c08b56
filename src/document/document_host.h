#pragma once

#include <string>
#include <string_view>

#include "document/file_version.h"

namespace document {

// Whether a recording's backup copy holds what its file holds.
enum class BackupState { kRefreshed, kNotRefreshed };

// What the document must ask of the application, which alone knows it, and the outcomes it reports
// there. It asks the file version to write (the application's, lowered by a save in the old format)
// and whether a batch or an automation run means nobody is there to answer a question. It reports
// what the application's lists and bars follow: a renamed, finalized or saved recording, a changed
// status or length. It starts nothing and shows nothing: bringing the analysis up to date, running
// it, asking and waiting are the command layer's (core/, views/), which calls the analysis and the
// document in turn. The application installs one with CZK470Doc::SetHost; until then these
// defaults serve: no automation, no batch, nothing shown. User-interface thread only.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;

  // The version every persistent class writes: the application's, which a save in the old format
  // lowers for its time.
  virtual int GetFileFormatVersion() const { return kCurrentFileVersion; }

  // While a run works through its recordings the document asks nothing when it closes one, and a
  // recording it cannot open is refused without a message (the opening reports it to the run).
  virtual bool IsBatchRunning() const { return false; }
  // An automation command line runs: no finalize question.
  virtual bool IsAutomationCommandComplete() const { return false; }

  // The open recording was renamed: its recent-file entry (the first) follows.
  virtual void RecordingRenamed(std::string_view path) {}
  // The recording was finalized under a new name while an automation command line runs;
  // result_line describes it as the result file lists recordings.
  virtual void RecordingFinalized(const std::string& path, std::string result_line) {}
  // The document's state changed (its recording, analysis or channels): the status bar shows it anew.
  virtual void StatusChanged() {}
  // The time-span toolbar refills its choices for a recording of this length.
  virtual void RecordingLengthChanged(int minutes) {}

  // The recording was written to its file (a save or a rename after the patient); the application
  // tells the user.
  virtual void RecordingSaved() {}
  // An opening, a save or a rename wrote the recording's backup copy anew (kRefreshed: a failure to
  // refresh a backup before no longer describes the recording) or could not (kNotRefreshed: the
  // recording itself is as read or written; the document has told the user where it shows
  // messages, an automation run tells its caller).
  virtual void BackupStateChanged(const std::string& backup, BackupState state) {}
};

// The R-on-T and absolute-arrhythmia detectors that one heart-rate extremes pass drives beat by
// beat. The analysis creates them for the pass and hands them in.
class HeartRatePassDetectors {
 public:
  virtual ~HeartRatePassDetectors() = default;
  // heart_rate: the rate at the beat, -1 when none could be formed.
  virtual void CheckROnT(int beat, int heart_rate) = 0;
  // forced closes an episode still open.
  virtual void CheckArrhythmia(int beat, bool forced) = 0;
};

}  // namespace document
