// The main view's exports to files outside the program: the RR intervals as text and the archive
// copies of recordings chosen in the recording browser.
#include <cstdio>
#include <string>

#include "common/progress_window.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/view_exports.h"
#include "core/view_services.h"
#include "core/zk470_view.h"
#include "dialogs/patient_dialog_ids.h"
#include "dialogs/recording_browser_dlg.h"
#include "dialogs/select_folder_dialog.h"
#include "document/display_mode.h"
#include "document/zk470_doc.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "reports/export_resources.h"
#include "reports/rr_export.h"
#include "win/dialog.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// Measures first, then writes: "No %s" with "a.txt" gives 8, so the string gets 8 characters and
// the second call may use 9 bytes, the last for the terminator. A formatting error gives a
// negative count, which becomes an empty text. The format may take just one string, since only one
// argument is passed.
std::string FormatPath(const std::string& format, const std::string& value) {
  const int n = std::snprintf(nullptr, 0, format.c_str(), value.c_str());
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format.c_str(), value.c_str());
  return text;
}

// Returns the button pressed, which the overwrite question compares with Yes; the plain notices
// ignore it.
int Say(const std::string& text, unsigned style) {
  return win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), style);
}

}  // namespace

// Everything that can stop the export is asked before the progress window opens: no beats, a
// cancelled folder dialog, then a refused overwrite.
void RunRRExport(win::Window* owner, CZK470Doc& doc) {
  const int beats = doc.GetQRSList().GetSize();
  if (beats == 0) {
    Say(platform::LoadString(kIdsNoRRDistances), win::kMbOk | win::kMbIconExclamation);
    return;
  }
  const std::string filter = platform::LoadString(kIdsRRFolderFilter);
  CSelectFolderDialog folder_dialog(platform::LoadString(kIdsRRFolderTitle), doc.GetExportDirectory(), filter,
                                    owner, platform::LoadString(kIdsRRFolderButton));
  if (folder_dialog.DoModal() != win::kIdOk) return;
  const std::string path =
      folder_dialog.GetFolder() +
      RRExportBaseName(doc.GetPatientData(), doc.GetRecordingData(), doc.GetRecordingNumber()) + " RR.txt";
  // A link counts as there whatever it names: the export replaces it.
  if (platform::ProbeEntry(path) != platform::EntryKind::kNone &&
      Say(FormatPath(CoreText(core_ids::kIdsFileExistsOverwrite), path),
          win::kMbYesNoCancel | win::kMbIconQuestion) != win::kIdYes) {
    return;
  }

  // An interval needs two beats, so a single beat gets no progress window and the pointer stays
  // null.
  std::unique_ptr<CProgressWindow> progress;
  if (beats >= 2) {
    const std::string caption = CoreText(core_ids::kIdsExportingRR);
    progress = std::make_unique<CProgressWindow>(owner, caption, false);
    progress->BeginModal(caption, false);
    // One step stands for 100 lines, in keeping with after_line: 2550 beats give a range of 0 to
    // 25.
    progress->SetRange(0, beats / 100, 1);
    progress->SetText("%s", CoreText(core_ids::kIdsExporting).c_str());
  }
  // Messages are pumped on each call but the bar moves only at multiples of 100. A nonzero result
  // from the pump turns into false for the writer.
  const auto after_line = [&progress](int index) {
    if (index % 100 == 0) progress->StepIt();
    return progress->PumpMessages(true) == 0;
  };
  try {
    (void)WriteRRFile(doc, path, after_line);
  } catch (const RRFileOpenError&) {
    // The modal progress window has to go before the message box comes up; after a normal end it
    // goes when the function returns.
    progress.reset();
    // Only the kind of entry in the way tells the user what to do about it.
    const bool not_a_file = platform::ProbeEntry(path) == platform::EntryKind::kOther;
    Say(not_a_file ? FormatPath(platform::LoadString(kIdsRRNotAFile), path)
                   : CoreText(core_ids::kIdsRROpenFailed),
        win::kMbOk | win::kMbIconExclamation);
  } catch (const platform::IoError&) {
    progress.reset();
    Say(FormatPath(platform::LoadString(kIdsRRWriteFailed), path), win::kMbOk | win::kMbIconExclamation);
  }
}

// Any command other than kArchiveCopyTo is taken as the copy back from the archive.
void RunArchiveCopyOfChosen(CZK470Doc& doc, int command) {
  const auto& copy = GetViewServices().archive_copy_chosen;
  if (!copy) return;
  const bool to_archive = command == export_cmd::kArchiveCopyTo;
  TRecordingBrowserDlg browser(
      &doc, to_archive ? dialogs::ids::kArchiveCopyToCaption : dialogs::ids::kArchiveCopyFromCaption,
      to_archive ? 1 : 2);
  if (browser.DoModal() != win::kIdOk || browser.Results().empty()) return;
  // The direction is numbered differently here than for the browser: to the archive is 1 there and
  // 2 here, back from it is 2 there and 3 here.
  const ArchiveCopyResult copied = copy(doc, to_archive ? 2 : 3, browser.Results());
  // A result of 0 ends without any message.
  if (copied.result == 0) return;
  SayArchiveCopyEnd(copied, to_archive ? core_ids::kIdsArchiveCopyFailed : kIdsArchiveCopyBackFailed,
                    win::Windows().AppTitle());
}

void CZK470View::AddExportCommands() {
  AddCommand(export_cmd::kRRExport, [this] { RunRRExport(this, Doc()); });
  AddUpdate(export_cmd::kRRExport, [this](win::CmdUI& ui) { ui.Enable(UsualRule()); });
  for (const int id : {export_cmd::kArchiveCopyTo, export_cmd::kArchiveCopyFrom}) {
    // The id is captured by value, so each of the two commands keeps its own direction after the
    // loop ends.
    AddCommand(id, [this, id] { RunArchiveCopyOfChosen(Doc(), id); });
    AddUpdate(id, [this](win::CmdUI& ui) {
      // The display mode is tested only here, while RunArchiveCopyOfChosen tests for the service
      // again itself.
      ui.Enable(static_cast<bool>(GetViewServices().archive_copy_chosen) &&
                Doc().GetDisplayMode() != DisplayMode::kOnlineEcg);
    });
  }
}
