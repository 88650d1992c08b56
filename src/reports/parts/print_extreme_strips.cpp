/*
 * Turns four stored beat indexes into one page item of sample positions and prints it as labelled
 * ECG strips. A derived class supplies only the indexes, labels and title through ExtremeRows.
 * Paginate looks the beats up and stores their positions; PrintPage lets the strip page base draw
 * the strips, then adds title and labels. Paginate has to run first, and ExtremeRows has to keep
 * the same row order in both calls.
 */
#include "reports/parts/print_extreme_strips.h"

#include <string>
#include <vector>

#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"

namespace {

constexpr platform::TextRow kPrintExtremeStripsTexts[] = {
    {kIdsRRMinLabel, "Shortest RR interval", "Kürzestes RR-Intervall"},
    {kIdsRRMaxLabel, "Longest RR interval", "Längstes RR-Intervall"},
    {kIdsHRExtremesTitle, "Heart rate and RR extremes:", "Herzfrequenz- und RR-Extremwerte:"},
    {kIdsSinusExtremesTitle, "Sinus rate and NN extremes:", "Sinusfrequenz- und NN-Extremwerte:"},
    {kIdsSinusMinLabel, "Sinus rate min.", "Sinusfrequenz min."},
    {kIdsSinusMaxLabel, "Sinus rate max.", "Sinusfrequenz max."},
    {kIdsNNMinLabel, "Shortest NN interval", "Kürzestes NN-Intervall"},
    {kIdsNNMaxLabel, "Longest NN interval", "Längstes NN-Intervall"},
};

}  // namespace

void AddExtremeStripResources(platform::ResourcePack& pack) { pack.AddTexts(kPrintExtremeStripsTexts); }

TPrintExtremeStrips::TPrintExtremeStrips(int full_header, CZK470Doc* doc, TReportValues* report_values,
                                         TPrintAutoGain* auto_gain, int own_command)
    : TPrintStripPage(full_header, doc, report_values, auto_gain, own_command) {}

// Clears the old item and count first, so that a missing document, an empty beat list or four
// unusable rows all end with no page.
void TPrintExtremeStrips::Paginate(const win::CPrintInfo&) {
  items_.clear();
  page_count_ = 0;
  const CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  const TQRSList& beats = doc->GetQRSList();
  if (beats.GetSize() == 0) return;
  const Rows rows = ExtremeRows();
  TPrintStripPageItem item;
  bool filled = false;
  for (size_t row = 0; row < rows.beats.size(); ++row) {
    // An index the working list no longer holds (the list was edited since) is no extreme.
    const int32_t beat = rows.beats[row];
    if (beat < 0 || beat >= beats.GetSize()) continue;
    item.positions[row] = beats.ElementAt(beat)->GetPosition();
    filled = true;
  }
  // One usable row is enough for a page; the others keep the item's default of -1.
  if (!filled) return;
  items_.push_back(item);
  page_count_ = 1;
}

void TPrintExtremeStrips::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  const std::vector<Slot> slots = SlotsOfPage(page);
  if (Document() == nullptr || slots.empty()) return;
  TPrintStripPage::PrintPage(dc, info, page);
  const Rows rows = ExtremeRows();
  const std::string title = platform::LoadString(rows.title);
  if (IsPdfExport()) WritePageTitleMarker(dc, BookmarkTitle(title));
  DrawStep step(dc);
  dc.SetMapMode(gfx::MapMode::kTwips);
  SetOffset(0, kTitleTop);
  SelectPresetFont(dc, 8, 1);
  TextBox(dc, title, 0, 12000, 0, 600, kLeftText);

  SetOffset(0, kLabelTop);
  SelectPresetFont(dc, 7, 1);
  // n is the place on this page, row the extreme shown there. They differ when a page holds fewer
  // than four strips: with three per page and four filled rows, page 2 has n = 0 but row = 3. The
  // label is therefore chosen by row and placed by n.
  for (size_t n = 0; n < slots.size(); ++n) {
    const auto row = static_cast<size_t>(slots[n].row);
    if (items_[slots[n].item].positions[row] < 0) continue;
    // The offset kLabelTop equals kFirstStripTop, so each label box ends 100 units above its
    // strip: for n = 1 it spans 8200 to 8500 and the strip starts at 8600.
    const int top = kStripPitch * static_cast<int>(n);
    ResTextBox(dc, rows.labels[row], strip_left_ + 7000, strip_left_ + 15000, top - 400, top - 100,
               kLeftText);
  }
  SetOffset(0, 0);
}

TPrintHRExtremeStrips::TPrintHRExtremeStrips(int full_header, CZK470Doc* doc, TReportValues* report_values,
                                             TPrintAutoGain* auto_gain)
    : TPrintExtremeStrips(full_header, doc, report_values, auto_gain, kOwnCommand) {}

// The document is used unchecked because Paginate and PrintPage return before this call when there
// is none. Beats and labels pair up by position in the two lists.
TPrintExtremeStrips::Rows TPrintHRExtremeStrips::ExtremeRows() const {
  const CZK470Doc* doc = Document();
  return {{doc->GetHRMinBeat(), doc->GetHRMaxBeat(), doc->GetRRMinBeat(), doc->GetRRMaxBeat()},
          {kIdsHRMinLabel, kIdsHRMaxLabel, kIdsRRMinLabel, kIdsRRMaxLabel},
          kIdsHRExtremesTitle};
}

TPrintSinusExtremeStrips::TPrintSinusExtremeStrips(int full_header, CZK470Doc* doc,
                                                   TReportValues* report_values, TPrintAutoGain* auto_gain)
    : TPrintExtremeStrips(full_header, doc, report_values, auto_gain, kOwnCommand) {}

TPrintExtremeStrips::Rows TPrintSinusExtremeStrips::ExtremeRows() const {
  const CZK470Doc* doc = Document();
  return {{doc->GetSinusHRMinBeat(), doc->GetSinusHRMaxBeat(), doc->GetNNMinBeat(), doc->GetNNMaxBeat()},
          {kIdsSinusMinLabel, kIdsSinusMaxLabel, kIdsNNMinLabel, kIdsNNMaxLabel},
          kIdsSinusExtremesTitle};
}
