/*
 * Runs a print job as one sequence of pages made up of the selected parts' pages. The constructor
 * creates what the parts share and then the parts, keeping rows, parts and page counts under the
 * same index. CountPages has to come first: LayOutForDevice starts from its counts, and PrepareDC
 * and PrintPage use the resulting numbers to find the part that owns the current page.
 */
#include "reports/print_composer_impl.h"

#include <algorithm>
#include <memory>

#include "dialogs/findings_dlg.h"
#include "document/profile_keys.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "reports/print_auto_gain.h"
#include "reports/reports_context.h"
#include "trends/report_values.h"

namespace {

constexpr int kBothChannels = 2;

}  // namespace

void CheckMonochromePrinter(gfx::Canvas& dc) {
  SetMonochromePrinting(!IsEmfRecording() && dc.GetDeviceCaps(gfx::DeviceCap::kNumColors) == 2);
}

TFindingsDlgPtr MakeHiddenFindingsDialog(CZK470Doc& doc) {
  auto dialog = std::make_unique<TFindingsDlg>(&doc);
  dialog->CreateModeless(nullptr, false);
  // The window has to go before its object, which a default deleter would not see to.
  return TFindingsDlgPtr(dialog.release(), [](TFindingsDlg* findings) {
    findings->DestroyWindow();
    std::default_delete<TFindingsDlg>()(findings);
  });
}

std::unique_ptr<PrintComposer> MakePrintComposer(CZK470Doc& doc) {
  return std::make_unique<TPrintComposer>(doc, MakeHiddenFindingsDialog);
}

// The gain and the report values must exist before the loop, as the factories receive plain
// pointers to them.
TPrintComposer::TPrintComposer(CZK470Doc& doc, const TFindingsDlgMaker& make_findings,
                               const std::vector<TPrintPartRow>& parts)
    : TPrinter(0, &doc, -1, nullptr), rows_(parts) {
  const SettingsStore& settings = doc.GetSettings();
  auto_gain_ = std::make_unique<TPrintAutoGain>(doc);
  // With automatic gain off the measuring is skipped; the gain then comes from the chosen
  // amplitude setting.
  if (settings.Int(SettingKey::kSamplesAutoAmplitude) != 0) auto_gain_->Compute(kAutoGainLimit);
  report_values_ = std::make_unique<TReportValues>(doc);

  const bool both_channels = settings.Int(SettingKey::kFullDisclosureChannels) == kBothChannels;
  for (const TPrintPartRow& row : rows_) {
    const TPrintPartArgs args{row.full_header, &doc, report_values_.get(),
                              row.gets_auto_gain ? auto_gain_.get() : nullptr};
    // A row without a single-channel factory uses its normal one whatever the setting.
    const TPrintPartFactory& factory =
        row.single_channel_factory && !both_channels ? row.single_channel_factory : row.factory;
    parts_.push_back(factory(args));
  }
  part_pages_.assign(parts_.size(), 0);
  counted_pages_.assign(parts_.size(), 0);

  if (make_findings) findings_ = make_findings(doc);
  SetDialog(findings_.get());
  for (const auto& part : parts_) part->SetDialog(findings_.get());
}

// Defined here because the header only forward-declares TPrintAutoGain, and unique_ptr needs the
// complete type to delete it.
TPrintComposer::~TPrintComposer() = default;

int TPrintComposer::GetPartPages(int index) const { return part_pages_.at(static_cast<size_t>(index)); }

void TPrintComposer::CountPages(win::CPrintInfo& info, int command) {
  SetCommand(command);
  for (const auto& part : parts_) part->SetCommand(command);
  const SettingsStore& settings = Document()->GetSettings();
  total_pages_ = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    // An unselected part is not asked: it would prepare its content for nothing.
    const int pages =
        IsPrintPartSelected(rows_[i], command, settings) ? std::max(parts_[i]->GetPageCount(info), 0) : 0;
    part_pages_[i] = pages;
    counted_pages_[i] = pages;
    total_pages_ += pages;
  }
  page_count_ = total_pages_;
  info.max_page = total_pages_;
}

void TPrintComposer::DecideColour(gfx::Canvas& dc) { CheckMonochromePrinter(dc); }

// Starts from counted_pages_ and not from part_pages_, so laying out again for another device does
// not build on the previous device's result. A part without pages stays without.
void TPrintComposer::LayOutForDevice(gfx::Canvas& dc, win::CPrintInfo& info) {
  total_pages_ = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    const int pages = counted_pages_[i];
    part_pages_[i] = pages > 0 ? std::max(parts_[i]->PagesOnDevice(dc, pages), 0) : 0;
    total_pages_ += part_pages_[i];
  }
  page_count_ = total_pages_;
  info.max_page = total_pages_;
}

void TPrintComposer::PrepareDC(gfx::Canvas& dc, win::CPrintInfo& info) {
  dc.SetMapMode(gfx::MapMode::kHiMetric);
  dc.SetBkMode(gfx::BkMode::kTransparent);
  for (const auto& part : parts_) part->PrepareDC(dc, info);
  // Each part fitted the device to its own pages; the page's own part has the last word.
  int page_in_part = 0;
  if (const TPrinter* part = PartOfPage(info.current_page, page_in_part)) part->FitPage(dc);
}

// Takes off the pages of the parts passed until the rest fits. With parts of 3, 0 and 2 pages, job
// page 4 becomes 1 after the first part, skips the empty one and is page 1 of the third.
// page_in_part is left untouched when nullptr is returned.
TPrinter* TPrintComposer::PartOfPage(int page, int& page_in_part) const {
  // Page 0 or below would otherwise reach the first part as its page 0.
  if (page < 1) return nullptr;
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (page <= part_pages_[i]) {
      page_in_part = page;
      return parts_[i].get();
    }
    page -= part_pages_[i];
  }
  return nullptr;
}

void TPrintComposer::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int) {
  int page_in_part = 0;
  if (TPrinter* part = PartOfPage(info.current_page, page_in_part)) part->PrintPage(dc, info, page_in_part);
}

void TPrintComposer::Cleanup(gfx::Canvas* dc, win::CPrintInfo& info) {
  for (const auto& part : parts_) part->Cleanup(dc, info);
}
