/*
 * Decides which codes a legend lists, splits an area into one box per row and paints each box with
 * a count or a name. The row list sets the number of rows, the layout gives each row its
 * rectangle, and the items draw into those rectangles. Items keep no count or name of their own
 * but read them from the document at each paint, so a repaint is enough to show new ones. The one
 * value written back by the layout is the row height in the document's view fields.
 */
#include "layouts/legend_items.h"

#include <algorithm>
#include <string>

#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/ecg_strip_painter.h"
#include "views/fit_text.h"
#include "views/layout_tree.h"
#include "views/preset_font.h"
#include "views/view_area.h"
#include "win/dialog_template.h"
#include "win/window.h"

namespace {

constexpr int kNameStringSVBigeminy = 4140;
constexpr platform::TextRow kLegendTexts[] = {
    {kNameStringSVBigeminy, "SV bigem./trigem.", "SV-Bigem./Trigem."}};
constexpr int kTextInset = 5;
constexpr uint32_t kLineCentred = gfx::kDtSingleLine | gfx::kDtVCenter;

// The fallback keeps the row named when the loaded resource text is empty.
std::string SVBigeminyName() {
  std::string text = platform::LoadString(kNameStringSVBigeminy);
  return text.empty() ? std::string("SV bigem./trigem.") : text;
}

gfx::Rect Deflated(const gfx::Rect& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

// The legend's font, lower where the rows are: many rows in a low area (three ST channels on a
// small screen) would cut every text at its foot.
gfx::Font RowFont(const gfx::Rect& row) {
  CPresetFont fonts;
  gfx::Font font = *fonts.Select(3);
  // One pixel less than the row, but at least 1 so that a row of no height still gets a positive
  // font height: a row 12 pixels high limits the font to 11.
  font.height = std::max(1, std::min(font.height, row.bottom - row.top - 1));
  return font;
}

}  // namespace

void AddLegendResources(platform::ResourcePack& pack) { pack.AddTexts(kLegendTexts); }

std::vector<LegendRow> LegendRowsOfVariant(int variant) {
  switch (variant) {
    case 0:
      return {{3, false},  {4, false},  {0, false},  {5, false},  {6, false},  {7, false},
              {8, false},  {24, false}, {9, true},   {10, true},  {11, true},  {12, true},
              {13, true},  {15, false}, {16, false}, {17, false}, {18, false}, {19, false},
              {20, false}, {23, false}, {35, true},  {21, true}};
    case 1: {
      std::vector<LegendRow> rows{{3, false}, {5, false}};
      // Rows follow the order of the recorded channels, and other channel numbers are skipped:
      // channels 0 and 2 give the codes kClassSTEpisode1 and kClassSTEpisode1 + 2.
      for (const int32_t channel : document::Context().g_RecordingChannels.Channels())
        if (channel >= 0 && channel <= 2) rows.push_back({kClassSTEpisode1 + channel, false});
      rows.push_back({21, true});
      return rows;
    }
    case 2:
      return {{6, false}};
    case 3:
      return {{4, false}};
    default:
      return {};
  }
}

// The rectangles come out in the order of the rows, top to bottom, so that index i belongs to row
// i of the variant. A null document is allowed and only skips storing the height.
std::vector<gfx::Rect> LayOutLegendRows(const gfx::Rect& area, int n, CZK470Doc* doc) {
  std::vector<gfx::Rect> rows;
  if (n < 1) return rows;
  const int height = area.bottom - area.top;
  const int h = height / n;
  const int remainder = height - n * h;
  if (doc != nullptr) doc->GetViewFields().legend_row_height = h;
  int top = area.top;
  for (int i = 0; i < n; ++i) {
    // The last `remainder` rows take one extra pixel each: 100 pixels for 22 rows give h = 4 and
    // remainder 12, so rows 0 to 9 are 4 high and rows 10 to 21 are 5 high, which adds up to 40 +
    // 60.
    const int row_height = h + (i > 0 && i + remainder >= n ? 1 : 0);
    rows.push_back({area.left, top, area.right, top + row_height});
    top += row_height;
  }
  // The overlap is added only after all tops are fixed, otherwise it would push the later rows
  // down. Rows 0..10 and 10..20 become 0..11 and 10..20.
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].right += 1;
    if (i + 1 < rows.size()) rows[i].bottom += 1;
  }
  return rows;
}

std::vector<int> CoupledKinds(int code) {
  switch (code) {
    case 13:
      return {14};
    case 24:
      return {30, 31};
    case 4:
      return {32, 34};
    default:
      return {};
  }
}

bool IsBeatCode(int code) {
  return code == kClassNormal || code == kClassArtefact || code == kClassSVES || code == kClassVES ||
         code == kClassExternalType5;
}

// Codes outside the valid range count as 0 before any counter is looked up. Code 24, for example,
// gives the sum of the event counters 24, 30 and 31, while a beat code reads a single counter of
// the QRS list.
int CountOfCode(const CZK470Doc& doc, int code) {
  if (!IsValidClassCode(code)) return 0;
  if (IsBeatCode(code)) return doc.GetQRSList().GetCounter(code);
  int count = doc.GetEventList().GetCounter(code);
  for (const int kind : CoupledKinds(code)) count += doc.GetEventList().GetCounter(kind);
  return count;
}

gfx::Color CodeColour(const CZK470Doc& doc, int code) {
  const int index = doc.GetSettings().Color(code);
  // The index comes from a setting, so it is checked against the table before the lookup.
  if (index < 0 || index >= static_cast<int>(CECGStripPainter::kDisplayColours.size())) return 0x000000;
  return CECGStripPainter::kDisplayColours[static_cast<size_t>(index)];
}

// The inset takes back the extra pixel that LayOutLegendRows adds on the right: the count box
// passes 1, the name box 0. The caller's brush is put back before the inside is filled, as
// FillRect is given its brush directly.
void CLegendItem::DrawBox(gfx::Canvas& dc, gfx::Color back, int right_inset) {
  const gfx::Brush brush{gfx::BrushStyle::kSolid, back};
  const gfx::Brush old_brush = dc.SelectBrush(brush);
  dc.Rectangle(rect_.left, rect_.top, rect_.right - right_inset, rect_.bottom);
  dc.SelectBrush(old_brush);
  dc.FillRect(Deflated(rect_), brush);
}

void CClassLegendItem::Draw(gfx::Canvas& dc) {
  // Colours and font are saved here and put back at the end, since the items of a legend draw one
  // after another on the same canvas.
  const gfx::Color old_text = dc.SetTextColor(text_);
  const gfx::Color old_back = dc.SetBkColor(back_);
  const gfx::Font old_font = dc.GetFont();
  DrawBox(dc, back_, 1);
  dc.SelectFont(RowFont(rect_));
  if (doc_ != nullptr && doc_->GetAnalysisRunning() == 0) {
    gfx::Rect box = Deflated(rect_);
    box.right -= kTextInset;
    dc.DrawText(std::to_string(CountOfCode(*doc_, code_)), box, kLineCentred | gfx::kDtRight);
  }
  dc.SelectFont(old_font);
  dc.SetBkColor(old_back);
  dc.SetTextColor(old_text);
}

void CClassNameItem::Draw(gfx::Canvas& dc) {
  // The code is checked before it serves as an index into the navigation flags; an invalid code or
  // a null document counts as not selected.
  const bool selected = doc_ != nullptr && IsValidClassCode(code_) &&
                        doc_->GetNavigationFlags()[static_cast<size_t>(code_)] == 1;
  const gfx::Color back = selected ? selected_back_ : back_;
  const gfx::Color old_text = dc.SetTextColor(selected ? selected_text_ : text_);
  const gfx::Color old_back = dc.SetBkColor(back);
  const gfx::Font old_font = dc.GetFont();
  DrawBox(dc, back, 0);
  dc.SelectFont(RowFont(rect_));
  // While an analysis runs the name is left out too, but the box still shows the selection by its
  // colour.
  if (doc_ != nullptr && doc_->GetAnalysisRunning() == 0) {
    gfx::Rect box = Deflated(rect_);
    box.left += kTextInset;
    const std::string name = code_ == 13 ? SVBigeminyName() : doc_->GetKindName(code_);
    // Box and font are fixed; the longest names need half the font's width.
    DrawTextFitted(dc, name, box, kLineCentred | gfx::kDtLeft, 0.5);
  }
  dc.SelectFont(old_font);
  dc.SetBkColor(old_back);
  dc.SetTextColor(old_text);
}

void InvalidateArea(const CViewArea& area, const gfx::Rect& rect) {
  win::Window* window = HostWindowOf(area);
  if (window != nullptr) window->InvalidateRect(rect, true);
}

// A window object whose window is gone counts as none, so callers need only test for nullptr.
win::Window* HostWindowOf(const CViewArea& area) {
  win::Window* window = area.GetConfig() != nullptr ? area.GetConfig()->GetParentWindow() : nullptr;
  return window != nullptr && window->IsWindow() ? window : nullptr;
}

bool IsLegendRebuildHint(int hint, const void* object) {
  // A hint that names one example slot concerns that slot's areas only.
  return object == nullptr && (hint == hint::kDocumentChanged || hint == hint::kSpanMoved);
}

void DrawMarkedItems(gfx::Canvas& dc, const LegendItems& items, const TCountsHint& counts) {
  for (const auto& item : items) {
    const int code = item->GetCode();
    // The marks are indexed by code, so the validity test has to come before the lookup.
    if (IsValidClassCode(code) && counts.marks[static_cast<size_t>(code)] != 0) item->Draw(dc);
  }
}

// Works only for a legend of exactly one item. The kind is written through the pointer passed as
// lparam; a negative kind, or one equal to the present code, leaves the item as it is and returns
// false.
bool TakeListedKind(CViewAreaConfig* config, const LegendItems& items) {
  if (config == nullptr || items.size() != 1) return false;
  CViewAreaConfig* root = config->GetRoot();
  int kind = -1;
  if (root == nullptr ||
      !root->BroadcastUntilHandled(areamsg::kSelectedSampleKind, 0, reinterpret_cast<win::LParam>(&kind)) ||
      kind < 0 || items.front()->GetCode() == kind)
    return false;
  items.front()->SetCode(kind);
  return true;
}
