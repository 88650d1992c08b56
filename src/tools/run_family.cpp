/*
 * Gives commands that work on recordings their common steps: picking files, asking before files
 * are replaced, collecting and showing result lines, and emptying the document beforehand. A run
 * adds its lines to RunResults first and calls AddSummary last, since the totals are formatted
 * from the counts as they stand at that moment.
 */
#include "tools/run_family.h"

#include <cstdio>
#include <utility>

#include "common/dialogs/text_view_dlg.h"
#include "document/display_mode.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "tools/dialogs/recording_select_dlg.h"
#include "tools/tool_texts.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/window.h"

namespace tools {
namespace {

int AskYesNo(const std::string& text) {
  return win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(),
                                         win::kMbYesNo | win::kMbIconQuestion);
}

}  // namespace

PickResult PickFiles(win::Window* parent, const std::string& title, const std::string& folder, int kind) {
  return RunRecordingSelectDlg(parent, title, folder, kind);
}

void ShowResults(win::Window* parent, const std::string& caption, const std::vector<std::string>& lines,
                 bool auto_scroll) {
  TTextViewDlg dialog(lines, caption, auto_scroll, parent);
  (void)dialog.DoModal();
}

// The destructor writes 0 rather than the earlier value, so scopes on one session must not be
// nested: the inner one would clear the flag for the outer.
BatchRunningScope::BatchRunningScope(views::ApplicationSession& session) : session_(session) {
  session_.SetBatchRunning(1);
}

BatchRunningScope::~BatchRunningScope() { session_.SetBatchRunning(0); }

void RunResults::Success(const std::string& label, const std::string& subject) {
  Add(label + " - " + subject);
  ++successes_;
}

void RunResults::Error(const std::string& label, const std::string& subject) {
  Add(label + " - " + subject);
  ++errors_;
}

void RunResults::AddSummary(const std::string& success_label, const std::string& error_label) {
  Add(" ");
  char text[512];
  // Labels too long for the 512 bytes are cut off, not written past the end.
  std::snprintf(text, sizeof text, "%s : %d        %s : %d", success_label.c_str(), successes_,
                error_label.c_str(), errors_);
  Add(text);
}

bool AskOverwriteAll(const std::string& extension) {
  return AskYesNo(ToolText(kIdsOverwriteAll, extension)) == win::kIdYes;
}

bool AskOverwrite(const std::string& name) {
  return AskYesNo(ToolText(kIdsOverwriteFile, name)) == win::kIdYes;
}

bool ResetDocument(CZK470Doc& doc) {
  views::PrepareSaveQuestion(doc);
  // A refusal returns before the display mode or the views are touched. The views are told last,
  // so that they find both modes already reset.
  if (!doc.ResetToUntitled()) return false;
  doc.SetDisplayMode(DisplayMode::kNone);
  doc.SetDisplaySubMode(0);
  doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
  return true;
}

}  // namespace tools
