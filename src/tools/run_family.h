#pragma once

#include <string>
#include <vector>

class CZK470Doc;
namespace views {
class ApplicationSession;
}
namespace win {
class Window;
}

namespace tools {

// File kinds of the recording file picker.
enum PickKind : int {
  kPickRecordingsBatch = 0,  // "*.QRS"
  kPickRecordings = 1,       // "*.QRS"
  kPickRecordingsVexa = 2,   // "*.QRS" with the Vexa column
  kPickRaw = 3,              // "*.RAW"
  kPickAha = 4,              // "A*ID.DAT"
  kPickCmp = 5,              // "*.CMP"
  kPickKekg = 6,             // reference signal files
};

// What the picker returns: whether it ended with OK, and the ticked paths in list order.
struct PickResult {
  bool ok = false;
  std::vector<std::string> paths;
};

// The recording file picker, modal.
PickResult PickFiles(win::Window* parent, const std::string& title, const std::string& folder, int kind);
// The result list in the text view dialog, modal.
void ShowResults(win::Window* parent, const std::string& caption, const std::vector<std::string>& lines,
                 bool auto_scroll);

// Sets the application's batch-running flag for its scope.
class BatchRunningScope {
 public:
  explicit BatchRunningScope(views::ApplicationSession& session);
  ~BatchRunningScope();
  BatchRunningScope(const BatchRunningScope&) = delete;
  BatchRunningScope& operator=(const BatchRunningScope&) = delete;

 private:
  views::ApplicationSession& session_;
};

// The result list of a run over several recordings: one line per event, counted successes and
// errors, the summary at the end.
class RunResults {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // label + " - " + subject, counted as a success or as an error.
  void Success(const std::string& label, const std::string& subject);
  void Error(const std::string& label, const std::string& subject);
  void CountSuccess() { ++successes_; }
  void CountError() { ++errors_; }
  // " " and "%s : %d        %s : %d".
  void AddSummary(const std::string& success_label, const std::string& error_label);

  const std::vector<std::string>& Lines() const { return lines_; }
  int Successes() const { return successes_; }
  int Errors() const { return errors_; }

 private:
  std::vector<std::string> lines_;
  int successes_ = 0;
  int errors_ = 0;
};

// "Overwrite ALL .<extension> Files (if any exists already) ?" with Yes and No; true on Yes.
bool AskOverwriteAll(const std::string& extension);
// "File <name> already exists !\n\nOverwrite ?" with Yes and No; true on Yes.
bool AskOverwrite(const std::string& name);

// The document reset of the run family: untitled, display mode 0, sub-mode 0, hint 1005; false
// when the user kept the recording at its save question.
[[nodiscard]] bool ResetDocument(CZK470Doc& doc);

}  // namespace tools
