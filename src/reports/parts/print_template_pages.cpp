/*
 * Prints the beat template classes as a grid of cells, each with its texts and an ECG strip of one
 * representative beat. Paginate filters the class rows by the print switches and stores the row at
 * which each page starts; PrintPage filters again from that row. Class list and switches therefore
 * have to stay the same between the two calls, or cells and grids no longer match. PrintCell takes
 * the beat from the class's current member and leaves out the strip when there is none.
 */
#include "reports/parts/print_template_pages.h"

#include <algorithm>
#include <utility>

#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/settings_store.h"
#include "document/template_class_entry.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_ecg_strip.h"
#include "reports/parts/print_grids.h"
#include "reports/parts/print_pm_templates.h"
#include "reports/parts/template_cell_pages.h"

namespace {

// The print switch of each family, by family number.
constexpr std::array<SettingKey, 4> kFamilySwitches = {
    SettingKey::kPrintTemplatesVES, SettingKey::kPrintTemplatesNormal, SettingKey::kPrintTemplatesArtefact,
    SettingKey::kPrintTemplatesSVES};

// Each row holds the string id, the English text and the German text. The pacemaker templates'
// page title is registered here too.
constexpr platform::TextRow kTemplatePagesTexts[] = {
    {TPrintTemplatePages::kPageTitleString, "Beat templates", "Schlagklassen"},
    {TPrintPMTemplates::kPageTitleString, "Pacemaker templates", "Schrittmacherklassen"},
};

}  // namespace

TPrintTemplatePages::TPrintTemplatePages(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values) {}

// The old results are cleared before the document check, so without a document there are no pages
// and PrintPage turns down every page number.
void TPrintTemplatePages::Paginate(const win::CPrintInfo&) {
  page_count_ = 0;
  printable_count_ = 0;
  page_starts_.clear();
  CZK470Doc* doc = Document();
  if (doc == nullptr) return;
  const std::vector<TTemplateClassEntry>& rows = doc->GetTemplateClassList();
  // The callback gets row indexes, and the page starts are row indexes as well, not counts of
  // printed cells.
  TemplateCellPages pages = CountTemplateCellPages(static_cast<int>(rows.size()), kCellsPerPage, [&](int j) {
    return PrintsFamily(rows[static_cast<size_t>(j)].family);
  });
  page_starts_ = std::move(pages.starts);
  printable_count_ = pages.cells;
  // Counted on page_starts_, since pages.starts has been moved from by now.
  page_count_ = static_cast<int>(page_starts_.size());
}

void TPrintTemplatePages::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  CZK470Doc* doc = Document();
  if (doc == nullptr || page < 1 || page > static_cast<int>(page_starts_.size())) return;
  TPrinter::PrintPage(dc, info, page);
  SetOffset(0, 0);
  title_ = platform::LoadString(kPageTitleString);
  if (IsPdfExport()) WritePageTitleMarker(dc, title_);
  {
    DrawStep step(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 8, 1);
    TextBox(dc, title_ + ":", 0, 18000, 1400, 2100, kLeftText);
  }
  // Moves the origin to the top of the cells; the XToPage and YToPage calls for grids and strips
  // depend on it.
  SetOffset(0, kCellsTop);
  const int no_grid = doc->GetSettings().Int(SettingKey::kPrintNoGrid);
  const int first_of_page = (page - 1) * kCellsPerPage;
  // The grids go first so that the strips are drawn over them. Only occupied slots get one: if a
  // page held 12 cells and 17 were printable, page 2 would draw 5 grids.
  for (int n = 0; n < kCellsPerPage && first_of_page + n < printable_count_; ++n) {
    const int x = kColumnPitch * (n % kColumns);
    const int y = kRowPitch * (n / kColumns);
    TPrintECGGrid grid(XToPage(x), YToPage(y), XToPage(x + kCellWidth), YToPage(y + kCellHeight), no_grid);
    grid.Draw(dc, info);
  }

  const std::vector<TTemplateClassEntry>& rows = doc->GetTemplateClassList();
  int slot = 0;
  for (auto j = static_cast<size_t>(page_starts_[static_cast<size_t>(page - 1)]);
       j < rows.size() && slot < kCellsPerPage; ++j) {
    // A skipped row uses up no slot, so the cells close up without gaps while j still follows the
    // class list.
    if (!PrintsFamily(rows[j].family)) continue;
    PrintCell(dc, info, rows[j], static_cast<int>(j), kColumnPitch * (slot % kColumns),
              kRowPitch * (slot / kColumns));
    ++slot;
  }
}

SamplePos TPrintTemplatePages::StripStart(SamplePos position) const {
  const CZK470Doc* doc = Document();
  return doc == nullptr ? SamplePos(0) : TemplateStripStart(*doc, kCellWidth, Speed(), position);
}

bool TPrintTemplatePages::PrintsFamily(int family) const {
  // Rows of emptied classes carry family -1 and never print.
  if (family < 0 || family >= static_cast<int>(kFamilySwitches.size())) return false;
  // The family number is the index into the table, so the table's order has to follow the family
  // constants. The document is not checked here; Paginate and PrintPage have done that.
  return Document()->GetSettings().Int(kFamilySwitches[static_cast<size_t>(family)]) != 0;
}

// Uses the document unchecked, as Gain does, so callers must have tested it.
double TPrintTemplatePages::Speed() const {
  return TemplateScaleEntry(kSpeeds, Document()->GetSettings().Int(SettingKey::kResTemplatesSpeed));
}

double TPrintTemplatePages::Gain() const {
  return TemplateScaleEntry(kGains, Document()->GetSettings().Int(SettingKey::kResTemplatesAmplitude));
}

// The texts are printed even for a class without a usable beat; only the strip depends on one. The
// family must have passed PrintsFamily, because it indexes the name table directly.
void TPrintTemplatePages::PrintCell(gfx::Canvas& dc, win::CPrintInfo& info, const TTemplateClassEntry& row,
                                    int row_index, int x, int y) {
  CZK470Doc* doc = Document();
  const int family = row.family;
  int member = 0;
  // Has to run before the texts, because it also sets the member number they show.
  const int beat = row.count != 0 ? RepresentativeBeat(family, row.class_index, member) : -1;
  {
    DrawStep step(dc);
    dc.SetMapMode(gfx::MapMode::kTwips);
    SelectPresetFont(dc, 7, 0);
    // The number is the row's place in the whole class list, so it jumps where families are
    // switched off: rows 0, 2 and 3 print as 1, 3 and 4.
    TextBox(dc, platform::LoadString(kNumberString) + " " + std::to_string(row_index + 1), x, x + kCellWidth,
            y - 500, y, kCentredText);
    ResTextBox(dc, kFamilyNameStrings[static_cast<size_t>(family)], x, x + kCellWidth, y, y + 500,
               kCentredText);
    if (const int special = SpecialString(family, row.class_index); special != 0)
      ResTextBox(dc, special, x, x + kCellWidth, y + 500, y + 1000, kCentredText);
    // The member counts from 0 internally and from 1 on paper: member 2 of 40 prints as "3 / 40".
    if (row.count != 0)
      TextBox(dc, std::to_string(member + 1) + " / " + std::to_string(row.count), x, x + kCellWidth, y + 4500,
              y + 5000, kCentredText);
  }
  if (beat < 0) return;
  const int32_t position = doc->GetQRSList().GetAt(beat).GetPosition();
  // The strip fills the band from y + 500 to y + 4500, between the family name above and the
  // member count below.
  TPrintECGStrip strip(
      doc, StripStart(SamplePos(position)),
      {.page_rect = {XToPage(x), YToPage(y + 500), XToPage(x + kCellWidth), YToPage(y + 4500)},
       .speed_mm_s = Speed(),
       .gain_mm_mv = Gain(),
       .spread = kChannelSpread});
  strip.Draw(dc, info);
}

// Returns the string id of a class that holds one of its family's two special places, or 0 for
// none. Families outside the three cases, artefacts among them, have no such places.
int TPrintTemplatePages::SpecialString(int family, int class_index) const {
  const TRecordingData& recording = Document()->GetRecordingData();
  const std::array<int32_t, 2>* special = nullptr;
  const std::array<int, 2>* names = nullptr;
  switch (family) {
    case TTemplateClassEntry::kFamilyVES:
      special = &recording.ves_special;
      names = &kVESSpecialStrings;
      break;
    case TTemplateClassEntry::kFamilyNormal:
      special = &recording.normal_special;
      names = &kNormalSpecialStrings;
      break;
    case TTemplateClassEntry::kFamilySVES:
      special = &recording.sves_special;
      names = &kSVESSpecialStrings;
      break;
    default:
      return 0;
  }
  for (size_t i = 0; i < special->size(); ++i)
    if ((*special)[i] >= 0 && (*special)[i] == class_index) return (*names)[i];
  return 0;
}

// Returns an index into the QRS list, or -1 when the class index is out of range, the class is
// empty or its entry points outside the list. The family is not checked.
int TPrintTemplatePages::RepresentativeBeat(int family, int class_index, int& member) const {
  member = 0;
  if (class_index < 0 || class_index >= TRecordingData::kTemplateClasses) return -1;
  TRecordingData& recording = Document()->GetRecordingData();
  const TTemplateList& members = recording.TemplateClasses(family)[static_cast<size_t>(class_index)];
  member = recording.CurrentMembers(family)[static_cast<size_t>(class_index)];
  if (members.GetSize() == 0) return -1;
  // A stored member beyond the class (the class shrank since) shows its nearest member.
  member = std::clamp(member, 0, members.GetSize() - 1);
  const int beat = members.GetAt(member).GetBeatIndex();
  return beat >= 0 && beat < Document()->GetQRSList().GetSize() ? beat : -1;
}

void AddTemplatePagesResources(platform::ResourcePack& pack) { pack.AddTexts(kTemplatePagesTexts); }
