#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "document/file_version.h"

class CZK470Doc;

namespace document {

// The application session as the document sees it: what the document, and the windows and tools
// that work on it (through CZK470Doc::GetHost), ask of the application object, the main frame, the
// dialogs and the subsystems above it (which the document cannot link). The application installs
// one with CZK470Doc::SetHost; until then these defaults serve: no automation, no batch, nothing
// shown, nothing opened. User-interface thread only.
class DocumentHost {
 public:
  virtual ~DocumentHost() = default;

  // Application object.
  virtual int GetFileFormatVersion() const { return kCurrentFileVersion; }
  // The version every persistent class writes from now on.
  virtual void SetFileFormatVersion(int version) {}
  // Opens a recording into the program's document (the application's open); that document, or
  // nullptr when it could not be opened.
  virtual CZK470Doc* OpenDocumentFile(const std::string& path) { return nullptr; }
  // A file the document opened; the framework makes it the newest recent-file entry.
  virtual void AddToRecentFileList(std::string_view path) {}
  // The open recording was renamed: its recent-file entry (the first) follows.
  virtual void ReplaceFirstRecentFile(std::string_view path) {}
  // Takes the file's entry out of the recent-file list, when it has one.
  virtual void RemoveRecentFile(std::string_view path) {}
  // The analysis library's version as the status bar shows it; empty: not known here, the
  // analysis reads the library itself.
  virtual std::string GetAnalysisLibraryVersionText() const { return {}; }

  // Automation and batch state.
  virtual bool IsBatchRunning() const { return false; }
  // 1 while a run works through its recordings: the document then asks nothing when it closes one.
  virtual void SetBatchRunning(int running) {}
  // 0 go on, 1 stop the batch, 2 this file failed.
  virtual int GetBatchFileResult() const { return 0; }
  virtual void SetBatchFileResult(int result) {}
  // The process-wide analysis-aborted flag.
  virtual int IsAnalysisAborted() const { return 0; }
  virtual void SetAnalysisAborted(int aborted) {}
  virtual bool IsAutomationCommandComplete() const { return false; }
  virtual std::string GetAutomationFileName() const { return {}; }
  virtual void ReplaceLastResultLine(std::string line) {}
  virtual void WriteResultFile() {}
  // Records the exit code of an automation run and ends a running one.
  virtual void EndAutomation(int exit_code) {}

  // Main frame: a private message posted to it (2025 refreshes the status bar).
  virtual void PostMainFrameMessage(uint32_t message) {}
  // The time-span toolbar refills its choices for a recording of this length.
  virtual void RecordingLengthChanged(int minutes) {}

  // Dialogs: the busy dialog around reading a ".QRS" file, the notice after every save, the text
  // view of failed deletions, and the modal wait dialog that runs work on a worker thread (the
  // default runs it on the caller's thread).
  virtual void BeginBusy(std::string_view text) {}
  virtual void EndBusy() {}
  virtual void ShowSaveNotice() {}
  virtual void ShowTextView(std::string_view title, std::span<const std::string> lines) {}
  virtual void RunUnderWaitDialog(const std::function<void()>& work) { work(); }

  // Import of a "KZT" exchange file into the ".QRS" of the same base name; false when it failed
  // (the converter has shown its own message).
  virtual bool ImportKztFile(CZK470Doc& doc, const std::string& path) { return false; }
  // The recorder read-out part of a new document (automation or the interactive dialogs);
  // nonzero on success. The default has no recorder and leaves the empty document.
  virtual int RunNewRecordingReadOut(CZK470Doc& doc) { return 1; }

  // The analysis, which lies above the document: the main frame's start command, and bringing
  // the events and template classes up to date after edits (before a save). Without an analysis
  // nothing runs and pending relabels stay pending.
  virtual void AnalyzeRecording(CZK470Doc& doc, int update_views) {}
  virtual void UpdateAnalysisAfterEdits(CZK470Doc& doc) {}
  // The ST analysis of the whole recording again, when the user asks for it after a long range
  // relabel in a review window.
  virtual void RunSTAnalysisAfterEdit(CZK470Doc& doc) {}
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
