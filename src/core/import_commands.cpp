/*
 * Imports ECG recordings in two foreign formats into the document's data directory, each as one
 * command. Both pick files, ask once about overwriting, import file by file and end with a results
 * window, which also appears after a cancel. A file that fails adds an error line and the loop
 * goes on to the next. The AHA import first has the user confirm the fixed sampling rate and
 * resolution.
 */
#include "core/import_commands.h"

#include <string>
#include <vector>

#include "dialogs/items_dlg.h"
#include "document/document_strings.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "tools/foreign_import.h"
#include "tools/run_family.h"
#include "tools/tool_texts.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// The only sampling the database records come in; the two choices confirm it.
constexpr int kAhaRateHz = 250;
// Microvolts per count: 400 counts make 1000 microvolts, or 1 mV.
constexpr double kAhaLsbMicrovolts = 2.5;

// A one-row choice; false when the user cancelled it.
bool Confirm(win::Window* frame, const char* title, const char* column, const char* item) {
  TItemsDlg dialog(frame, title, column, 1);
  dialog.input = {item};
  dialog.DoModal();
  // The chosen row is not read; any end but a cancel means yes.
  return dialog.end_reason != TItemsDlg::kCancelled;
}

}  // namespace

void ImportAhaFiles(win::Window* frame, CZK470Doc* doc) {
  if (doc == nullptr) return;
  tools::RunResults results;
  (void)win::CurrentPrompt().MessageBox(platform::LoadString(tools::kIdsAhaSameRate),
                                        win::Windows().AppTitle(), win::kMbOk);
  const tools::PickResult picked = tools::PickFiles(frame, platform::LoadString(tools::kIdsAhaPickTitle),
                                                    doc->GetDataDirectory(), tools::kPickAha);
  // The questions stop at the first cancel. Their texts are only shown; the importer gets the
  // constants above, so change both together.
  const bool confirmed = picked.ok && Confirm(frame, "Select Frequency", "Hz", "   250 Hz") &&
                         Confirm(frame, "Select Resolution LSB", "microV", "   2.5 uV");
  // Files may already be picked when a confirmation is cancelled; then only the cancel line is
  // added.
  if (!confirmed) {
    results.Add(platform::LoadString(tools::kIdsImportCanceled));
    if (picked.paths.empty()) results.Add(platform::LoadString(tools::kIdsNoFilesSelected));
  } else if (picked.paths.empty()) {
    results.Add(platform::LoadString(tools::kIdsNoFilesSelected));
  } else {
    // Asked before the loop, so one answer covers all picked files.
    const bool overwrite_all = tools::AskOverwriteAll("QRS");
    for (const std::string& path : picked.paths) {
      // Fresh strings for each file keep one record's name or error out of the next one's line.
      std::string record_name;
      std::string error;
      // Only a return of 1 counts as imported.
      if (tools::ImportAhaRecord(*doc, path, overwrite_all, record_name, kAhaRateHz, kAhaLsbMicrovolts, error,
                                 frame) == 1)
        results.Success(record_name, "imported");
      else
        results.Error(record_name, "Error : " + error);
    }
  }
  results.AddSummary("Imported", "Errors");
  tools::ShowResults(frame, platform::LoadString(tools::kIdsAhaResults), results.Lines(), false);
}

void ImportKEKGFiles(win::Window* frame, CZK470Doc* doc) {
  if (doc == nullptr) return;
  std::vector<std::string> lines;
  const tools::PickResult picked = tools::PickFiles(frame, platform::LoadString(tools::kIdsKekgPickTitle),
                                                    doc->GetDataDirectory(), tools::kPickKekg);
  // A cancelled pick without files gives two lines, an accepted pick without files only the
  // second.
  if (!picked.ok) {
    lines.push_back(platform::LoadString(tools::kIdsImportCanceled));
    if (picked.paths.empty()) lines.push_back(platform::LoadString(tools::kIdsNoFilesSelected));
  } else if (picked.paths.empty()) {
    lines.push_back(platform::LoadString(tools::kIdsNoFilesSelected));
  } else {
    const bool overwrite_all = tools::AskOverwriteAll("QRS");
    for (const std::string& path : picked.paths) {
      std::string error;
      // The error line is filled in two passes, first the path, then the error text.
      if (tools::ImportKEKGFile(*doc, path, overwrite_all, error))
        lines.push_back(document::FormatText(platform::LoadString(tools::kIdsFileImported), path));
      else
        lines.push_back(document::FormatText(
            document::FormatText(platform::LoadString(tools::kIdsFileError), path), error));
    }
  }
  tools::ShowResults(frame, platform::LoadString(tools::kIdsKekgResults), lines, false);
}
