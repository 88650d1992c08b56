/*
 * Runs the two commands for CMP files, a check of one file and a pass over several ticked ones.
 * Both reset the document first and stop if the user refuses, then ask for files in the data
 * directory and hand them to SampleFileChecker. Cancelling the file choice ends the command, but
 * the document stays reset.
 */
#include "tools/sample_file_commands.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "document/sample_file_checker.h"
#include "document/zk470_doc.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "tools/run_family.h"
#include "tools/tool_texts.h"
#include "win/prompt.h"
#include "win/window.h"

namespace tools {
namespace {

// A lone "/" is kept, since removing it would turn the root folder into an empty path: "/data//"
// becomes "/data".
std::string SampleWithoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The picker lists CMP files without their extension; the file on disk has it in either case.
std::string CmpFileOf(const std::string& picked) {
  std::error_code error;
  // A name that already fits a file is taken as it is. The error_code overload makes an unreadable
  // path count as no match instead of throwing.
  if (std::filesystem::is_regular_file(picked, error)) return picked;
  for (const char* extension : {".CMP", ".cmp"})
    if (std::filesystem::is_regular_file(picked + extension, error)) return picked + extension;
  // With no file found the upper-case name is still returned, so the entry stays in the list and
  // gets its result line.
  return picked + ".CMP";
}

}  // namespace

void CheckCmpFile(win::Window* /*frame*/, CZK470Doc* doc) {
  if (doc == nullptr || !ResetDocument(*doc)) return;
  win::FileDialogRequest request;
  request.open = true;
  request.filter = ToolText(kIdsCmpFilter);
  request.default_extension = "CMP";
  request.initial_folder = SampleWithoutTrailingSlashes(doc->GetDataDirectory());
  const std::optional<std::string> path = win::CurrentPrompt().ChooseFile(request);
  if (!path) return;
  const std::string title(win::Windows().AppTitle());
  std::string name;
  try {
    // The name stays empty when this throws, which is why the handler asks ReportName for the one
    // to show.
    name = SampleFileChecker::RunCmpCheck(*path);
  } catch (const platform::IoError&) {
    (void)win::CurrentPrompt().MessageBox(
        ToolText(kIdsCmpReportNotCreated, SampleFileChecker::ReportName(*path)), title,
        win::kMbOk | win::kMbIconExclamation);
    return;
  }
  (void)win::CurrentPrompt().MessageBox(ToolText(kIdsCmpReportWritten, name), title, win::kMbOk);
}

void RepairFiles(win::Window* frame, CZK470Doc* doc) {
  if (doc == nullptr || !ResetDocument(*doc)) return;
  const PickResult picked = PickFiles(frame, platform::LoadString(kIdsRepairPickTitle),
                                      SampleWithoutTrailingSlashes(doc->GetDataDirectory()), kPickCmp);
  if (!picked.ok || picked.paths.empty()) return;
  std::vector<SampleFileChecker::RepairItem> items;
  items.reserve(picked.paths.size());
  // Each item pairs the path on disk with the name as the picker gave it, without the extension
  // added here.
  for (const std::string& path : picked.paths)
    items.push_back({CmpFileOf(path), std::filesystem::path(path).filename().string()});
  ShowResults(frame, ToolText(kIdsRepairResults), SampleFileChecker::RepairFiles(items), false);
}

}  // namespace tools
