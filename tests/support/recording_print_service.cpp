/*
 * Stands in for the printer by giving each job a recording canvas and storing the canvas lines of
 * every finished page. Printing and previewing share MakeJob, which sizes the device from the
 * current printer, adds a Job entry and returns a drawing object tied to that entry. Pages reach
 * the entry only through StartPage, drawing and EndPage, in that order. A scope object swaps the
 * service in for the process and restores the previous one.
 */
#include "support/recording_print_service.h"

#include <utility>

#include "gfx/recording_canvas.h"

namespace testsupport {

// Refers to its entry by index because jobs_ may move its elements when another job is added. The
// service must outlive the job, and Clear must wait until no job is in use, since it removes the
// entries behind the indexes.
class RecordingPrintService::RecordingJob : public win::PrintJob {
 public:
  RecordingJob(RecordingPrintService& service, size_t index, const gfx::DeviceInfo& device,
               win::PrinterInfo printer)
      : service_(service), index_(index), canvas_(device), printer_(std::move(printer)) {}

  gfx::Canvas& Canvas() override { return canvas_; }
  bool StartPage() override {
    // Drops anything drawn outside a page, and also an earlier page that was started but never
    // ended.
    canvas_.Clear();
    in_page_ = true;
    return true;
  }
  bool EndPage() override {
    // Without a matching StartPage nothing is stored, so a second EndPage in a row adds no empty
    // page.
    if (!in_page_) return false;
    in_page_ = false;
    service_.jobs_[index_].pages.push_back(canvas_.Lines());
    canvas_.Clear();
    return true;
  }
  bool EndDoc() override {
    // A page still open at this point is not stored; only EndPage does that.
    service_.jobs_[index_].ended = true;
    return true;
  }
  // Pages that ended before the abort stay in the record.
  void AbortDoc() override { service_.jobs_[index_].aborted = true; }
  win::PrinterInfo Printer() const override { return printer_; }

 private:
  RecordingPrintService& service_;
  size_t index_;
  gfx::RecordingCanvas canvas_;
  win::PrinterInfo printer_;
  bool in_page_ = false;
};

RecordingPrintService::RecordingPrintService() = default;
RecordingPrintService::~RecordingPrintService() = default;

// Passing nullopt removes the printer, after which StartDoc returns nullptr but Preview still
// works.
void RecordingPrintService::SetDefaultPrinter(std::optional<win::PrinterInfo> printer) {
  printer_ = std::move(printer);
}

void RecordingPrintService::SetDefaultPrinter(std::string name, int paper_width_mm, int paper_height_mm) {
  win::PrinterInfo info;
  info.name = std::move(name);
  info.paper_width_mm = paper_width_mm;
  info.paper_height_mm = paper_height_mm;
  printer_ = info;
}

// Job boundaries are lost here, and pages of previews and aborted jobs are included; use Jobs() to
// tell them apart.
std::vector<std::vector<std::string>> RecordingPrintService::AllPages() const {
  std::vector<std::vector<std::string>> pages;
  for (const Job& job : jobs_) pages.insert(pages.end(), job.pages.begin(), job.pages.end());
  return pages;
}

// Forgets records and pending dialog answers, but keeps the printer, resolution, failure switches
// and queued preview papers.
void RecordingPrintService::Clear() {
  answers_.clear();
  print_dialog_count_ = 0;
  preview_count_ = 0;
  dialog_infos_.clear();
  jobs_.clear();
}

std::optional<win::PrinterInfo> RecordingPrintService::DefaultPrinter() { return printer_; }

bool RecordingPrintService::PrintDialog(win::CPrintInfo& info) {
  ++print_dialog_count_;
  // Copied before the answer is applied, so the record shows what the caller passed in, for
  // cancelled dialogs too.
  dialog_infos_.push_back(info);
  if (answers_.empty()) return true;
  const DialogAnswer answer = answers_.front();
  answers_.pop_front();
  if (!answer.ok) return false;
  // Each end of the range is replaced on its own: an answer with only from_page 2 turns 1..5 into
  // 2..5. Cancel leaves info untouched.
  if (answer.from_page) info.from_page = *answer.from_page;
  if (answer.to_page) info.to_page = *answer.to_page;
  return true;
}

std::unique_ptr<win::PrintJob> RecordingPrintService::MakeJob(std::string_view name,
                                                              win::PageOrientation orientation,
                                                              bool preview) {
  // A preview without a printer shows an A4 page.
  win::PrinterInfo printer = printer_.value_or(win::PrinterInfo{"", 210, 297, true});
  int width_mm = printer.paper_width_mm;
  int height_mm = printer.paper_height_mm;
  // Only the device is turned; the job's Printer() still reports the paper as it was set.
  if (orientation == win::PageOrientation::kLandscape) std::swap(width_mm, height_mm);
  gfx::DeviceInfo device;
  device.dpi_x = dpi_;
  device.dpi_y = dpi_;
  device.width_mm = width_mm;
  device.height_mm = height_mm;
  // An inch is 25.4 mm, hence 10/254 in whole numbers. Multiplying first keeps the precision and
  // the division drops the fraction: 210 mm at 300 dpi is 630000 / 254 = 2480 pixels.
  device.width_px = static_cast<int32_t>(width_mm * dpi_ * 10 / 254);
  device.height_px = static_cast<int32_t>(height_mm * dpi_ * 10 / 254);
  // Physical and drawable size are equal, so the page has no unprintable margin.
  device.physical_width_px = device.width_px;
  device.physical_height_px = device.height_px;
  if (!printer.color) {
    device.bits_per_pixel = 1;
    device.num_colors = 2;
  }
  Job job;
  job.name = std::string(name);
  job.orientation = orientation;
  job.preview = preview;
  jobs_.push_back(std::move(job));
  // The entry has to be in jobs_ already, as its index is the last one.
  return std::make_unique<RecordingJob>(*this, jobs_.size() - 1, device, printer);
}

std::unique_ptr<win::PrintJob> RecordingPrintService::StartDoc(std::string_view document_name,
                                                               win::PageOrientation orientation) {
  // Returns before MakeJob, so a refused start leaves no entry in Jobs().
  if (start_doc_fails_ || !printer_) return nullptr;
  return MakeJob(document_name, orientation, false);
}

bool RecordingPrintService::Preview(std::string_view document_name,
                                    const std::function<void(win::PrintJob&)>& print_pages) {
  if (preview_fails_) return false;
  ++preview_count_;
  // Each drawing is a job of its own: two queued papers give three calls of print_pages and three
  // entries, but one preview count. Whether an entry is marked ended is up to print_pages.
  auto job = MakeJob(document_name, win::PageOrientation::kPortrait, true);
  print_pages(*job);
  for (; !preview_papers_.empty(); preview_papers_.pop_front()) {
    // Must come before MakeJob, which reads the paper from printer_.
    printer_ = preview_papers_.front();
    auto again = MakeJob(document_name, win::PageOrientation::kPortrait, true);
    print_pages(*again);
  }
  return true;
}

// The old service is fetched in the initializer, before the body replaces it. Nested scopes must
// end in reverse order, and the given service must outlive its scope.
ScopedPrintService::ScopedPrintService(win::PrintService& service) : previous_(&win::Printing()) {
  win::SetPrintService(&service);
}

ScopedPrintService::~ScopedPrintService() { win::SetPrintService(previous_); }

}  // namespace testsupport
