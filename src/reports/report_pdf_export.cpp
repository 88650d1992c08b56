/*
 * Turns a prepared print job into one PDF by running its pages through the print hooks. For each
 * page in range, Write opens a recording canvas, lets the hooks draw on it, closes it and has the
 * converter turn the recording into a PDF page. The file is saved only after the loop ends without
 * a failure or a stop. Messages and save fault describe the latest call.
 */
#include "reports/report_pdf_export.h"

#include <algorithm>
#include <cstdio>

#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf2pdf.h"
#include "reports/pdf/pdf_writer.h"
#include "win/printing.h"

namespace {

// The writer keeps output names up to this length; a longer one would be saved cut short.
constexpr size_t kMaxOutputName = 1022;

constexpr platform::TextRow kReportPdfExportTexts[] = {
    {kIdsReportPdfSubject, "Holter ECG report", "Langzeit-EKG-Befund"},
    {kIdsReportPdfOverwrite, "File %s already exists !\n\nOverwrite ?",
     "Die Datei %s existiert bereits.\n\nÜberschreiben?"},
};

}  // namespace

// The last three characters are cut unseen, so the path has to end in a three-letter extension:
// "rec.dat" gives "rec.PDF". The min keeps a shorter path from wrapping the unsigned subtraction:
// "ab" gives "PDF".
std::string ReportPdfPath(std::string_view recording_path) {
  const size_t keep = recording_path.size() - std::min<size_t>(3, recording_path.size());
  return std::string(recording_path.substr(0, keep)) + "PDF";
}

std::string ReportPdfBookmarkTitle(std::string_view page_label, int page) {
  char number[16];
  std::snprintf(number, sizeof number, " %2d", page);
  return std::string(page_label) + number;
}

bool ReportPdfWriter::Write(win::PrintHooks& hooks, win::CPrintInfo& info, const ReportPdfTexts& texts,
                            const std::string& pdf_path, const std::function<bool()>& stop_requested) {
  // Cleared before the first early return, so a refused path doesn't show the results of an
  // earlier call.
  messages_.clear();
  save_fault_.clear();
  save_bytes_ = 0;
  if (pdf_path.empty() || pdf_path.size() > kMaxOutputName) return false;
  CEmf2Pdf converter(clock_);
  // Pages stay in memory until the whole document is saved in one piece.
  if (converter.OpenPdf({}, texts.creator, texts.title, texts.subject, "") == 0) {
    tvk_release();
    return false;
  }
  const int first = std::max(info.from_page, info.min_page);
  const int last = std::min(info.to_page, info.max_page);
  bool complete = true;
  bool begun = false;
  for (int page = first; page <= last && complete; ++page) {
    if (stop_requested && stop_requested()) {
      complete = false;
      break;
    }
    info.current_page = page;
    if (converter.OpenEmfDC(nullptr) == 0) {
      messages_.push_back("Internal error: emf2pdf.OpenEmfDC");
      complete = false;
      break;
    }
    gfx::Canvas& dc = *converter.GetEmfDC();
    const gfx::DeviceInfo& device = dc.Device();
    info.draw_rect = {0, 0, device.width_px, device.height_px};
    // The colour decision sees a recording page, so the PDF is in colour whatever printer was
    // used last.
    if (!begun) {
      hooks.OnBeginPrinting(dc, info);
      begun = true;
    }
    hooks.OnPrepareDC(dc, info);
    // A hook ends the job early by clearing this flag. The page just opened is dropped
    // unconverted, but complete stays true, so the pages before it are still saved.
    if (!info.continue_printing) {
      converter.CloseEmfDC();
      converter.DeleteEmf();
      break;
    }
    hooks.OnPrint(dc, info);
    converter.CloseEmfDC();
    // A failed page ends the loop through its condition, after DeleteEmf has run for it.
    if (converter.ConvertPage(page, ReportPdfBookmarkTitle(texts.page_label, page), stop_requested) == 0)
      complete = false;
    converter.DeleteEmf();
  }
  // Copied ahead of both exits, because the converter and its messages end with this call.
  for (const std::string& message : converter.Messages()) messages_.push_back(message);
  if (!complete) {
    tvk_release();
    return false;
  }
  CEmf2Pdf::SaveReport report;
  const bool saved = converter.ClosePdf(pdf_path, false, &report) != 0;
  if (!saved) {
    save_fault_ = report.fault;
    save_bytes_ = report.bytes;
  }
  return saved;
}

void AddReportPdfExportResources(platform::ResourcePack& pack) { pack.AddTexts(kReportPdfExportTexts); }
