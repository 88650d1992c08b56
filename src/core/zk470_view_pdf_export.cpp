// The main view's report export: the whole report as a PDF file beside the recording.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "analysis/editing/template_class_edits.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/dialogs/pdf_convert_wait_dlg.h"
#include "core/zk470_app.h"
#include "core/zk470_view.h"
#include "document/display_mode.h"
#include "document/document_strings.h"
#include "document/raw_ecg_data.h"
#include "document/recording_files.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "layouts/beat_page_area.h"
#include "platform/file_system.h"
#include "platform/resources.h"
#include "reports/parts/print_narrative_letter.h"
#include "reports/report_pdf_export.h"
#include "views/application_session.h"
#include "views/document_display.h"
#include "win/printing.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// The application's edit mode for the time of the export: a beat-class change made meanwhile
// is not the user's edit.
class ExportEditMode {
 public:
  ExportEditMode() {
    if (CZK470App* app = App()) app->SetEditMode(2);
  }
  ~ExportEditMode() {
    if (CZK470App* app = App()) app->SetEditMode(0);
  }
  ExportEditMode(const ExportEditMode&) = delete;
  ExportEditMode& operator=(const ExportEditMode&) = delete;
};

ReportPdfTexts ExportTexts(const CZK470Doc& doc) {
  ReportPdfTexts texts;
  texts.creator = TPrinter::ProgramText();
  // The name the recording will have: it is marked finalized once its report is written.
  const std::string title = doc.FinalizedTitle();
  texts.title = title.substr(0, title.size() - std::min<size_t>(4, title.size()));
  texts.subject = platform::LoadString(kIdsReportPdfSubject);
  // The word "Page" of the beat page; the language string the bookmarks once used shares its
  // number with the AHA statistic command's prompt.
  texts.page_label = platform::LoadString(CBeatPageArea::kPageString);
  return texts;
}

std::string KiloBytes(uint64_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KB"; }

// Why nothing can be made in the folder, in the user's words; nullopt when files may be made there.
std::optional<std::string> FolderWriteReason(const std::filesystem::path& folder) {
  if (::access(folder.c_str(), W_OK) == 0) return std::nullopt;
  if (errno == EROFS) return CoreText(core_ids::kIdsPdfReasonReadOnly);
  if (errno == EACCES || errno == EPERM) return CoreText(core_ids::kIdsPdfReasonNoPermission);
  return std::nullopt;
}

std::filesystem::path FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Why the PDF could not be saved: what is at its name, the folder, the disk, else the system's
// word.
std::string PdfSaveReason(const std::string& pdf_path, const std::string& fault, uint64_t bytes) {
  if (platform::ProbeEntry(pdf_path) == platform::EntryKind::kOther)
    return CoreText(core_ids::kIdsPdfReasonNotAFile);
  const std::filesystem::path folder = FolderOf(pdf_path);
  if (std::optional<std::string> reason = FolderWriteReason(folder)) return *reason;
  if (const std::optional<uint64_t> free_bytes = platform::FreeSpaceBytes(folder);
      free_bytes && bytes > 0 && *free_bytes < bytes)
    return document::FormatText(CoreText(core_ids::kIdsPdfReasonDiskFull), KiloBytes(*free_bytes),
                                KiloBytes(bytes));
  if (fault.empty()) return CoreText(core_ids::kIdsPdfLibraryError);
  return document::FormatText(CoreText(core_ids::kIdsPdfReasonSystem), fault);
}

}  // namespace

void CZK470View::AddReportPdfCommands() {
  AddCommand(kExportReportPdf, [this] { OnExportReportPdf(); });
  AddUpdate(kExportReportPdf, [this](win::CmdUI& ui) { ui.Enable(CanPrint()); });
}

void CZK470View::PrepareDocumentForReportPdf() {
  CZK470Doc& doc = Doc();
  if (doc.GetExtremesValid() == 0) doc.RecalcHeartRateExtremes(0, 0, 1);
  if (doc.GetDisplayMode() == DisplayMode::kTemplateClasses) {
    doc.UpdateAllViews(nullptr, hint::kPrintPreparation);
  } else if (doc.GetDisplayMode() == DisplayMode::kTemplateBeats) {
    analysis::CommitPendingRelabels(doc);
    doc.ScrollTemplateClassIntoView();
    doc.SetDisplayMode(DisplayMode::kTemplateClasses);
    doc.UpdateAllViews(nullptr, hint::kPrintPreparation);
  }
  finalize_failure_.clear();
  if (doc.IsModified()) (void)views::SaveRecording(doc);
}

void CZK470View::FinishReportPdf(bool written) {
  // Marked only once its report exists; the PDF beside it takes the new name with its files. A
  // recording that cannot be finalized is said with the export's outcome, in one message.
  if (written) Doc().MarkRecordingNumber(1, &finalize_failure_);
  SayReportPdfOutcome(written);
}

void CZK470View::SayReportPdfOutcome(bool written) const {
  if (written && finalize_failure_.empty()) return;
  const std::string pdf_path = ReportPdfPath(Doc().GetPathName());
  std::string text;
  if (written) {
    // The PDF went beside the recording, so its folder took files; a refusal is said in the
    // folder's words where it has them rather than the renaming's own about its temporary files.
    const std::optional<std::string> folder_reason = FolderWriteReason(FolderOf(Doc().GetPathName()));
    const std::string finalize = document::FormatText(CoreText(core_ids::kIdsReportPdfNotFinalized),
                                                      folder_reason.value_or(finalize_failure_));
    text = document::FormatText(CoreText(core_ids::kIdsReportPdfWrittenOnly), pdf_path, finalize);
  } else {
    // Nothing is marked without its report: the files keep their names.
    text = document::FormatText(CoreText(core_ids::kIdsReportPdfNotWritten), pdf_path,
                                PdfSaveReason(pdf_path, pdf_save_fault_, pdf_save_bytes_));
  }
  win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
}

void CZK470View::OnExportReportPdf() {
  CZK470Doc& doc = Doc();
  views::BringAnalysisUpToDate(doc);
  {
    ExportEditMode edit_mode;
    if (DoPrintOptions(cmd::kPrintWholeReport) != 0) return;
  }
  PrepareDocumentForReportPdf();
  // Asked only now: a save on the way may have tidied the earlier report's name.
  const std::string pdf_path = ReportPdfPath(doc.GetPathName());
  // An earlier report made on another system may say ".pdf": it is the one replaced.
  const std::optional<std::string> earlier = document::ExistingFile(pdf_path);
  // A folder, pipe or device at the name is no report to replace: its cause is said at once.
  if (earlier && platform::ProbeEntry(*earlier) == platform::EntryKind::kOther) {
    SayReportPdfOutcome(false);
    return;
  }
  if (earlier && win::CurrentPrompt().MessageBox(
                     document::FormatText(platform::LoadString(kIdsReportPdfOverwrite), *earlier),
                     win::Windows().AppTitle(), win::kMbYesNoCancel | win::kMbIconQuestion) != win::kIdYes) {
    return;
  }

  print_kind_ = kDefaultPrintKind;
  bool saved = false;
  {
    ExportEditMode edit_mode;
    saved = CreateReportPdf();
  }
  // Gone before the recording is renamed, which would otherwise find two reports for one name.
  if (saved && earlier && *earlier != pdf_path) {
    std::error_code error;
    std::filesystem::remove(*earlier, error);
  }
  FinishReportPdf(saved);
  if (!saved) return;
  // The PDF's window offers to delete the recording's files on its first paint; marking may have
  // renamed it with them. A recording that could not be marked is asked about again as it closes,
  // and the report opens under the name that gives it.
  auto& fields = doc.GetViewFields().report_values;
  fields[CDocumentBrowserWnd::kDeleteOfferField] = 1;
  const TRawECGData* samples = doc.GetRawECGData();
  fields[CDocumentBrowserWnd::kSampleKindField] = samples != nullptr ? samples->GetReaderKind() : -1;
  CZK470App* app = App();
  if (app != nullptr && app->OpenDocumentFile(ReportPdfPath(doc.GetPathName()))) return;
  // Not shown: no later view of another file may take up the offer.
  fields[CDocumentBrowserWnd::kDeleteOfferField] = 0;
  fields[CDocumentBrowserWnd::kSampleKindField] = -1;
}

bool CZK470View::CreateReportPdf() {
  CZK470Doc& doc = Doc();
  const std::string pdf_path = ReportPdfPath(doc.GetPathName());
  const ReportPdfTexts texts = ExportTexts(doc);

  // Preparing the job makes the composer and its windows: here, not on the worker.
  exporting_pdf_ = true;
  SetReportPdfExportUnderWay(true);
  win::CPrintInfo info;
  info.preview = true;
  if (!OnPreparePrinting(info)) {
    exporting_pdf_ = false;
    SetReportPdfExportUnderWay(false);
    return false;
  }
  pdf_save_fault_.clear();
  pdf_save_bytes_ = 0;
  ReportPdfWriter writer(doc.GetClock());
  TPdfConvertWaitDlg dialog([this, &writer, &info, &texts,
                             &pdf_path] { return writer.Write(*this, info, texts, pdf_path) ? 1 : 0; },
                            this);
  const bool saved = dialog.DoModal() == 1;
  pdf_save_fault_ = writer.SaveFault();
  pdf_save_bytes_ = writer.SaveBytes();
  // Always ended: the composer's clean-up removes temporary files that hold patient data.
  OnEndPrinting(nullptr, info);
  exporting_pdf_ = false;
  SetReportPdfExportUnderWay(false);
  for (const std::string& message : writer.Messages())
    win::CurrentPrompt().MessageBox(message, win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
  return saved;
}
