#pragma once

#include <string>
#include <string_view>

class CZK470Doc;

namespace views {

// The application as the windows and commands above the document reach it: its open and recent
// files, its file format, batch and automation state and its analysis run. The
// document itself asks none of this. The application installs one at start-up; until then, and
// after it is gone, these defaults serve: nothing opened, no batch, no analysis, nothing shown.
// User-interface thread only.
class ApplicationSession {
 public:
  virtual ~ApplicationSession() = default;

  // Opens a recording into the program's document (the application's open, with its save
  // question); that document, or nullptr when it could not be opened.
  virtual CZK470Doc* OpenDocumentFile(const std::string& path) { return nullptr; }
  // Takes the file's entry out of the recent-file list, when it has one.
  virtual void RemoveRecentFile(std::string_view path) {}
  // The version every persistent class writes from now on.
  virtual void SetFileFormatVersion(int version) {}
  // The analysis library's version as the status bar shows it; empty: not known here.
  virtual std::string GetAnalysisLibraryVersionText() const { return {}; }

  // 1 while a run works through its recordings: the documents of the run ask nothing.
  virtual void SetBatchRunning(int running) {}
  // 0 go on, 1 stop the batch, 2 this file failed.
  virtual int GetBatchFileResult() const { return 0; }
  // Records the exit code of an automation run and ends a running one.
  virtual void EndAutomation(int exit_code) {}

  // The analysis of the whole recording, as the main frame's start command runs it; false when
  // the user cancelled it or it failed. The analysis-aborted flag is clear again afterwards.
  virtual bool AnalyzeRecording(CZK470Doc& doc, int update_views) { return true; }
  // The ST analysis of the whole recording again, when the user asks for it after a long range
  // relabel in a review window.
  virtual void RunSTAnalysisAfterEdit(CZK470Doc& doc) {}
  // The analysis follows up beat and template edits: the events again when the edits left them
  // stale, then the pending relabels. Without an analysis the relabels stay pending.
  virtual void UpdateAnalysisAfterEdits(CZK470Doc& doc) {}
};

// The installed session, or the defaults.
ApplicationSession& Session();

// Before a command saves, prints, mails or exports the recording, shows what depends on its
// events, or may close it with the save question: the session's analysis follows up the edits,
// then the template rows count what the lists hold. The document writes only what it holds.
void BringAnalysisUpToDate(CZK470Doc& doc);
// Before a command that may close the recording after the save question (open another, new,
// close, reset): what the answer Yes would write is brought up to date. Nothing happens when the
// question will not be asked (no changes, no file).
void PrepareSaveQuestion(CZK470Doc& doc);
// The commands' save of the open recording: the analysis brought up to date, then the document
// writes its file. False when it could not be saved.
bool SaveRecording(CZK470Doc& doc);
// nullptr puts the defaults back. Describes the running program: the process reset keeps it.
void SetApplicationSession(ApplicationSession* session);

// Installs a session for a scope and puts the one before it back.
class ScopedApplicationSession {
 public:
  explicit ScopedApplicationSession(ApplicationSession& session);
  ~ScopedApplicationSession();
  ScopedApplicationSession(const ScopedApplicationSession&) = delete;
  ScopedApplicationSession& operator=(const ScopedApplicationSession&) = delete;

 private:
  ApplicationSession* previous_;
};

}  // namespace views
