#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/file_version.h"

class CZK470Doc;

namespace document {

// What the document asks of its surroundings and tells them: the file version to write, whether a
// batch or an automation run means nobody is there to answer a question, the outcomes of its own
// changes (a refused file in a batch; a renamed, finalized or saved recording; a new status or
// length), and, before it writes its records, that pending edits be carried out. The application
// installs one with CZK470Doc::SetHost; until then these defaults serve: no automation, no batch,
// nothing shown. User-interface thread only.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;

  // The version every persistent class writes: the application's, which a save in the old format
  // lowers for its time.
  virtual int GetFileFormatVersion() const { return kCurrentFileVersion; }

  // While a run works through its recordings the document asks nothing when it closes one, and a
  // recording it cannot open fails that file of the run instead of showing a message.
  virtual bool IsBatchRunning() const { return false; }
  // 0 go on, 1 stop the batch, 2 this file failed.
  virtual void SetBatchFileResult(int result) {}
  // An automation command line runs: no finalize question.
  virtual bool IsAutomationCommandComplete() const { return false; }

  // The open recording was renamed: its recent-file entry (the first) follows.
  virtual void RecordingRenamed(std::string_view path) {}
  // The recording was finalized under a new name while an automation command line runs;
  // result_line describes it as the result file lists recordings.
  virtual void RecordingFinalized(const std::string& path, std::string result_line) {}
  // The status bar shows the document's state anew (message 2025, posted to the main frame).
  virtual void PostMainFrameMessage(uint32_t message) {}
  // The time-span toolbar refills its choices for a recording of this length.
  virtual void RecordingLengthChanged(int minutes) {}

  // The recording was written to its file (a save or a rename after the patient); the application
  // tells the user.
  virtual void RecordingSaved() {}
  // Bringing the events and template classes up to date after edits, before the records are
  // written. Without an analysis pending relabels stay pending.
  virtual void UpdateAnalysisAfterEdits(CZK470Doc& doc) {}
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
