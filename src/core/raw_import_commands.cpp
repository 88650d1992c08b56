/*
 * Turns RAW images from an SD card into recordings and, in the other direction, writes the open
 * recording out as an image. Both import commands go through one routine that converts the image
 * first, then empties the document, and then opens what was written. They differ in how they find
 * files and report: one takes a single file after checking free space, the other works through a
 * chosen list and shows the outcomes together. Failures reach the commands as a message text,
 * while the automation exit code is set along the way in shared state, so the last value set is
 * the one that counts.
 */
#include "core/raw_import_commands.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/dialogs/text_view_dlg.h"
#include "core/automation_command_line_info.h"
#include "core/automation_exit_codes.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/zk470_app.h"
#include "core/zk470_view.h"
#include "dialogs/auto_delete.h"
#include "dialogs/patient_property_sheet.h"
#include "document/display_mode.h"
#include "document/document_strings.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"
#include "platform/file_system.h"
#include "platform/resources.h"
#include "recorder/raw/raw_image_writer.h"
#include "tools/tool_texts.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// The converter's exit code is handed to the automation state unchanged, so the two sets of
// numbers must agree; a change on one side alone stops the build here.
static_assert(recorder::kRawExitCancelled == kExitActionCancelled &&
              recorder::kRawExitUnreadable == kExitRawFileUnreadable &&
              recorder::kRawExitLayoutInvalid == kExitRawFileLayoutInvalid &&
              recorder::kRawExitNoMemory == kExitOutOfMemory &&
              recorder::kRawExitWriteFailed == kExitFileWriteFailed);

void Say(const std::string& text) {
  (void)win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(),
                                        win::kMbOk | win::kMbIconExclamation);
}

// The case is ignored: "card.raw" yields ".raw", which becomes ".RAW" and matches, while
// "card.raw.bak" yields ".bak" and does not.
bool IsRawName(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // The characters pass through unsigned char because toupper is undefined for negative values,
  // which plain char can hold for letters beyond ASCII.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return extension == ".RAW";
}

// The first "*.RAW" in the order the file system lists the folder.
std::optional<std::filesystem::path> FirstRawFile(const std::string& folder) {
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing; the loop ends and the
  // caller gets the same empty result as for a folder without images. A directory named like an
  // image is passed over.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsRawName(it->path()) && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> ChooseRawFiles(const std::string& title, const std::string& folder) {
  win::FileDialogRequest request;
  request.title = title;
  request.initial_folder = folder;
  request.filter = CoreText(core_ids::kIdsRawFilesToRead);
  request.default_extension = "RAW";
  return win::CurrentPrompt().ChooseFiles(request);
}

bool OpenImportedRecording(CZK470Doc& doc, const std::string& path) {
  CZK470App* app = App();
  return app != nullptr ? app->OpenDocumentFile(path) : doc.OnOpenDocument(path);
}

}  // namespace

bool ConvertRawFileAndOpen(CZK470View& view, const std::string& raw_path, std::string& result,
                           const RawImportServices& services) {
  CZK470Doc& doc = *view.GetDocument();
  // A copy, so that the local progress window can be filled in without touching the caller's
  // services. Progress supplied by the caller takes precedence.
  recorder::RawConvertOptions options = services.convert;
  recorder::RawProgressWindow window(CoreText(core_ids::kIdsRawReadingCaption), win::Windows().MainWindow());
  if (options.progress == nullptr) options.progress = &window;
  const recorder::RawConvertResult converted = recorder::ConvertRawFile(doc, raw_path, options);
  AutomationInfo().SetExitCode(converted.exit_code);
  // A failed conversion leaves before the document is reset, with the converter's own exit code
  // already set.
  if (!converted.ok()) {
    result = converted.message;
    return false;
  }

  views::PrepareSaveQuestion(doc);
  // When the reset is refused, the converted files stay on disk and the message names the
  // recording's path, so it can be opened later. The exit code set after the conversion is
  // replaced by the cancelled one.
  if (!doc.ResetToUntitled()) {
    result = document::FormatText(platform::LoadString(tools::kIdsRecordingKept), converted.recording_path);
    AutomationInfo().SetExitCode(kExitActionCancelled);
    return false;
  }
  RunAutoDelete(doc, win::Windows().MainWindow());
  // The files were written, but without an open recording the caller must not hear success.
  if (!OpenImportedRecording(doc, converted.recording_path)) {
    // A recording nobody can open is no import: what this conversion wrote goes again.
    for (const std::string& file : converted.made_files) {
      // A failed removal is ignored, so the remaining files are still tried and the open failure
      // stays the reported result.
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    result = document::FormatText(CoreText(core_ids::kIdsImportedNotOpened), converted.recording_path);
    AutomationInfo().SetExitCode(kExitOpenFailed);
    return false;
  }

  if (doc.GetSettings().Int(SettingKey::kIOPortDoAskPatData) != 0 && !AutomationInfo().IsCommandComplete() &&
      recorder::IsPatientDataIncomplete(doc.GetPatientData())) {
    const int answer =
        win::CurrentPrompt().MessageBox(platform::LoadString(core_ids::kIdsAskPatientData),
                                        win::Windows().AppTitle(), win::kMbYesNo | win::kMbIconQuestion);
    // The import counts as done whether the user declines, cancels the sheet or completes it.
    if (answer == win::kIdYes) (void)EditPatientData(doc, false);
  }
  AutomationInfo().SetExitCode(kExitDone);
  return true;
}

void RunImportRawFileCommand(CZK470View& view, const RawImportServices& services) {
  CZK470Doc& doc = *view.GetDocument();
  const std::string sd_folder = doc.GetSDCardDirectory();
  const std::optional<std::filesystem::path> raw = FirstRawFile(sd_folder);
  if (!raw) {
    Say(document::FormatText(CoreText(core_ids::kIdsNoRawFileIn), sd_folder));
    AutomationInfo().SetExitCode(kExitActionCancelled);
    return;
  }

  // The whole image becomes the recording's sample file; sizes past 4 GB stay exact.
  std::error_code ec;
  const uint64_t needed = std::filesystem::file_size(*raw, ec);
  const std::string data_folder = doc.GetDataDirectory();
  // A folder text of at most two characters, such as "C:", counts as having no known free space.
  const std::optional<uint64_t> free_bytes =
      data_folder.size() <= 2
          ? std::nullopt
          : (services.free_space ? services.free_space(data_folder) : platform::FreeSpaceBytes(data_folder));
  // Unknown free space refuses the import, but an unreadable file size does not: file_size then
  // returns the largest value, which would fail every comparison, so ec is tested first. Exactly
  // enough space passes.
  if (!free_bytes || (!ec && *free_bytes < needed)) {
    Say(document::FormatText(CoreText(core_ids::kIdsInsufficientSpaceIn), data_folder));
    AutomationInfo().SetExitCode(kExitActionCancelled);
    return;
  }

  std::string result;
  if (!ConvertRawFileAndOpen(view, raw->string(), result, services)) Say(result);
}

void RunImportRawFilesCommand(CZK470View& view, const RawImportServices& services) {
  CZK470Doc& doc = *view.GetDocument();
  const std::string title = platform::LoadString(tools::kIdsRawPickTitle);
  const std::optional<std::vector<std::string>> files =
      services.choose_files ? services.choose_files(title, doc.GetSDCardDirectory())
                            : ChooseRawFiles(title, doc.GetSDCardDirectory());
  if (!files || files->empty()) return;

  std::vector<std::string> lines;
  // One failure does not stop the rest. Each converted file resets the document before opening, so
  // an earlier import gives way to the next, and the exit code left is that of the last file.
  for (const std::string& file : *files) {
    std::string result;
    if (ConvertRawFileAndOpen(view, file, result, services))
      lines.push_back(document::FormatText(platform::LoadString(tools::kIdsFileImported), file));
    else
      lines.push_back(document::FormatText(
          document::FormatText(platform::LoadString(tools::kIdsFileError), file), result));
  }
  const std::string caption = platform::LoadString(tools::kIdsRawResults);
  if (services.show_lines) {
    services.show_lines(lines, caption);
  } else {
    TTextViewDlg view(lines, caption, false, win::Windows().MainWindow());
    (void)view.DoModal();
  }
}

bool IsRawImportEnabled(const CZK470Doc& doc) { return doc.GetDisplayMode() != DisplayMode::kOnlineEcg; }

void RunWriteRecordingRawFileCommand(CZK470View& view) {
  const platform::ScopedExeResources own_resources;
  CZK470Doc& doc = *view.GetDocument();
  // Only a card recorder's sample file can become the ECG area of a card image.
  if (doc.GetRawECGData()->GetCompressedFormat() != 2) {
    (void)win::CurrentPrompt().MessageBox(CoreText(core_ids::kIdsRawNeedsCardRecording),
                                          win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
    return;
  }
  win::FileDialogRequest request;
  request.open = false;
  request.file_name = "ZK131ECG";
  request.filter = CoreText(core_ids::kIdsRawFileFilter);
  request.default_extension = "RAW";
  const std::optional<std::string> raw_path = win::CurrentPrompt().ChooseFile(request);
  // Cancelling the file choice ends the command without a message.
  if (!raw_path) return;
  // The sample file the recording was opened with: its extension's case is the file system's.
  const std::string source = doc.GetRawECGData()->GetFileName();
  std::string result;
  // A nonzero return means the image was written; on zero, result carries the text shown instead.
  const int written = recorder::CreateRawFileOfRecording(doc.GetPatientData(), doc.GetRecordingData(),
                                                         doc.GetClock(), source, *raw_path, result);
  (void)win::CurrentPrompt().MessageBox(written != 0 ? CoreText(core_ids::kIdsFinished) : result,
                                        win::Windows().AppTitle(), win::kMbOk);
}

// The path is tested first, so the sample data is not consulted for a document without a file.
bool IsRecordingRawFileEnabled(const CZK470Doc& doc) {
  return !doc.GetPathName().empty() && doc.GetRawECGData()->GetCompressedFormat() == 2;
}
