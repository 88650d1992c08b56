/*
 * Draws the rows of kind names and turns clicks and key steps on them into the document's
 * navigation flags, or lets a drop-down list set those flags instead. Mouse and key messages enter
 * through OnMessage and end in ToggleRow, while the list's choice arrives as a hint in OnNotify
 * and ends in SelectClass. Whether list_ is set decides which form is drawn and laid out. Attach
 * creates the list and saves the flags that the destructor writes back, so it has to come before
 * the layout that places and announces the list.
 */
#include "layouts/event_legend_area.h"

#include <algorithm>

#include "analysis/example_strips.h"
#include "document/beat_class.h"
#include "document/profile_keys.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/ids.h"
#include "views/area_messages.h"
#include "views/base_view.h"
#include "views/navigation_window.h"
#include "views/window_area.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

constexpr int kListVariant = 2;
constexpr int kArrhythmia = 24;

// Writes one value to a code and to each kind coupled to it, so that they switch together. An
// invalid code leaves the flags untouched.
void SelectWithForms(std::array<int32_t, kClassCount>& flags, int code, int32_t value) {
  if (!IsValidClassCode(code)) return;
  flags[static_cast<size_t>(code)] = value;
  for (const int kind : CoupledKinds(code)) flags[static_cast<size_t>(kind)] = value;
}

}  // namespace

CEventLegendArea::CEventLegendArea(CViewAreaConfig* config, CZK470Doc* document, int variant)
    : CViewArea(config, document), variant_(variant) {
  for (const LegendRow& row : LegendRowsOfVariant(variant))
    items_.push_back(
        std::make_unique<CClassNameItem>(document, row.code, row.blue ? kLegendLightBlue : kLegendWhite));
}

CEventLegendArea::~CEventLegendArea() {
  // Without a list nothing was saved at attach, and writing the zeroed saved_flags_ back would
  // wipe the selection made by clicks.
  if (!list_) return;
  // While the view closes, its window tree has taken the list with it already.
  if (!IsViewClosing()) {
    // The kind is stored before DestroyWindow because SelectedListKind reads it from the control.
    if (document_ != nullptr)
      document_->GetSettings().SetInt(SettingKey::kECGSamplesLast, SelectedListKind());
    list_->DestroyWindow();
  }
  // Happens whether or not the view is closing, so that the list's choice does not stay behind in
  // the document's flags.
  if (document_ != nullptr) document_->GetNavigationFlags() = saved_flags_;
}

// Gives -1 without a list or a chosen entry; otherwise the kind comes from the item data that
// Attach stored with the entry.
int CEventLegendArea::SelectedListKind() const {
  if (!list_ || list_->GetCurSel() < 0) return -1;
  return static_cast<int>(list_->GetItemData(list_->GetCurSel()));
}

void CEventLegendArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (list_) {
    // The list stands in for the boxes.
    dc.MoveTo(rect_.left, rect_.bottom - 1);
    dc.LineTo(rect_.right, rect_.bottom - 1);
    list_->UpdateWindow();
    return;
  }
  for (const auto& item : items_) item->Draw(dc);
  DrawKeyRow(dc);
}

void CEventLegendArea::DrawKeyRow(gfx::Canvas& dc) const {
  if (!keys_shown_ || key_row_ < 0 || key_row_ >= static_cast<int>(items_.size())) return;
  // A frame of the window's key mark inside the row: the name stays readable, selected or not.
  const gfx::Rect row = items_[static_cast<size_t>(key_row_)]->GetRect();
  // A row of 0, 0, 100, 20 gives the frame 1, 1, 98, 19.
  const gfx::Rect r{row.left + 1, row.top + 1, row.right - 2, row.bottom - 1};
  // Two edges of 2 pixels and two inner lines of 1 pixel need 6 pixels in each direction.
  if (r.Width() < 6 || r.Height() < 6) return;
  const gfx::Rect edges[] = {{r.left, r.top, r.right, r.top + 2},
                             {r.left, r.bottom - 2, r.right, r.bottom},
                             {r.left, r.top, r.left + 2, r.bottom},
                             {r.right - 2, r.top, r.right, r.bottom}};
  for (const gfx::Rect& edge : edges) dc.FillSolidRect(edge, kKeyFocusMarkColour);
  // On a chosen row's blue a white line inside the mark keeps it apart.
  const int code = items_[static_cast<size_t>(key_row_)]->GetCode();
  if (document_ == nullptr || !IsValidClassCode(code) ||
      document_->GetNavigationFlags()[static_cast<size_t>(code)] != 1)
    return;
  const gfx::Rect in{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  const gfx::Rect lines[] = {{in.left, in.top, in.right, in.top + 1},
                             {in.left, in.bottom - 1, in.right, in.bottom},
                             {in.left, in.top, in.left + 1, in.bottom},
                             {in.right - 1, in.top, in.right, in.bottom}};
  for (const gfx::Rect& line : lines) dc.FillSolidRect(line, kLegendWhite);
}

int CEventLegendArea::OnKeyMessage(uint32_t msg, win::WParam wparam) {
  if (list_ || items_.empty()) return 0;
  const auto count = static_cast<int>(items_.size());
  const auto invalidate_row = [this] {
    if (key_row_ >= 0 && key_row_ < static_cast<int>(items_.size()))
      InvalidateArea(*this, items_[static_cast<size_t>(key_row_)]->GetRect());
  };
  // Only switches the mark on or off and returns 0, so the message does not count as taken here;
  // the lit row is kept for the next time.
  if (msg == areamsg::kLegendKeysShown) {
    keys_shown_ = wparam != 0;
    invalidate_row();
    return 0;
  }
  if (msg == areamsg::kLegendKeyToggle) {
    if (key_row_ >= 0 && key_row_ < count) ToggleRow(static_cast<size_t>(key_row_));
    return 1;
  }
  // The old row is invalidated before key_row_ changes and the new one after it, so that the mark
  // vanishes from one and appears on the other.
  invalidate_row();
  const bool down = static_cast<int>(wparam) > 0;
  // With no row lit, a step down starts at the first row and a step up at the last. After that the
  // steps stop at the ends: with 5 rows, a step down from row 4 stays on row 4.
  if (key_row_ < 0 || key_row_ >= count) {
    key_row_ = down ? 0 : count - 1;
  } else {
    key_row_ = std::clamp(key_row_ + (down ? 1 : -1), 0, count - 1);
  }
  keys_shown_ = true;
  invalidate_row();
  return 1;
}

int CEventLegendArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  switch (msg) {
    case areamsg::kLeftButtonDown: {
      const auto* point = reinterpret_cast<const gfx::Point*>(lparam);
      if (point == nullptr || !rect_.Contains(*point)) return 0;
      // With the capture the host window also gets the release when the mouse has left it, so
      // pressed_ is not left set.
      if (host_ != nullptr) host_->SetCapture();
      pressed_ = true;
      return 1;
    }
    case areamsg::kLeftButtonUp: {
      if (!pressed_) return 0;
      win::Windows().ReleaseCapture();
      const auto* point = reinterpret_cast<const gfx::Point*>(lparam);
      // The row under the release point is toggled, not the pressed one; a release outside the
      // area changes nothing.
      if (point != nullptr && rect_.Contains(*point)) ToggleAt(*point);
      pressed_ = false;
      return 1;
    }
    // Answers through the int that lparam points to. Without a list the message is not taken.
    case areamsg::kSelectedSampleKind: {
      if (!list_) return 0;
      if (auto* kind = reinterpret_cast<int*>(lparam)) *kind = SelectedListKind();
      return 1;
    }
    case areamsg::kLegendKeyStep:
    case areamsg::kLegendKeyToggle:
    case areamsg::kLegendKeysShown:
      return OnKeyMessage(msg, wparam);
    case cmd::kSelectOccurringKinds:
      if (document_ != nullptr) analysis::MarkOccurringKinds(*document_);
      InvalidateArea(*this, rect_);
      return 1;
    case cmd::kClearKindSelection:
      if (document_ != nullptr) document_->GetNavigationFlags().fill(0);
      InvalidateArea(*this, rect_);
      return 1;
    default:
      return 0;
  }
}

void CEventLegendArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  if (IsLegendRebuildHint(hint, object)) {
    InvalidateArea(*this, rect_);
  } else if (hint == hint::kCountsChanged) {
    const auto* counts = dynamic_cast<const TCountsHint*>(object);
    if (counts == nullptr) {
      InvalidateArea(*this, rect_);
    } else if (host_ != nullptr && host_->IsWindow() && !list_) {
      // Hints with counts redraw just the items they mark, directly on the window; a hint without
      // them repaints the whole area. While the list stands in for the boxes there is nothing to
      // draw.
      win::ClientDc dc(*host_);
      DrawMarkedItems(dc.Canvas(), items_, *counts);
    }
  } else if (hint == hint::kEventKindChosen && list_ && document_ != nullptr) {
    const int kind = SelectedListKind();
    // The flags are set to the new choice before the example strips are checked.
    SelectClass(list_->GetCurSel());
    if (kind == kClassSVES || kind == kClassVES)
      analysis::CheckBeatExampleStrips(*document_, kind);
    else
      analysis::CheckEventExampleStrips(*document_, kind);
  } else if (hint == hint::kExampleTimeChanged && list_) {
    SelectClass(list_->GetCurSel());
  }
}

void CEventLegendArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  host_ = HostWindowOf(*this);
  if (variant_ != kListVariant || host_ == nullptr || document_ == nullptr) return;

  list_ = std::make_unique<win::ComboBox>(win::ControlKind::kComboDropList);
  if (!list_->CreateControl(host_, rect_, kEventKindComboId, {},
                            win::kWsChild | win::kWsVisible | win::kWsVScroll)) {
    // Dropping the list here makes the area behave as one with boxes, since the other methods test
    // list_.
    list_.reset();
    return;
  }
  for (const int kind : kListKinds) {
    // Entries must stay in the order of kListKinds, because SelectClass uses the list index as an
    // index into that array.
    const int index = list_->AddString(document_->GetKindName(kind));
    list_->SetItemData(index, static_cast<uintptr_t>(kind));
  }
  // Has to come before SelectClass, which clears the flags.
  saved_flags_ = document_->GetNavigationFlags();
  const int remembered = document_->GetSettings().Int(SettingKey::kECGSamplesLast);
  const auto found = std::find(kListKinds.begin(), kListKinds.end(), remembered);
  // A remembered kind of 24 gives index 3; a value that is not in the list falls back to the first
  // entry.
  const int index = found == kListKinds.end() ? 0 : static_cast<int>(found - kListKinds.begin());
  list_->SetCurSel(index);
  SelectClass(index);
}

void CEventLegendArea::OnLayout(int left, int top, int right, int bottom) {
  if (!list_) {
    const std::vector<gfx::Rect> rows = LayOutLegendRows(rect_, static_cast<int>(items_.size()), document_);
    // The items need their rectangles before clicks, since ToggleAt finds a row by them.
    for (size_t i = 0; i < rows.size(); ++i) items_[i]->SetRect(rows[i]);
    return;
  }
  // The list drops down as a pop-up of its own, so the box keeps the area's height: a taller box
  // would cover the areas below it.
  list_->MoveWindow(rect_, true);
  // The kind is announced once, at the first layout with a list, so that areas such as the tick
  // strip can take it as their code.
  if (first_layout_) {
    first_layout_ = false;
    if (CViewAreaConfig* root = config_->GetRoot())
      root->BroadcastAll(areamsg::kLegendKind, static_cast<win::WParam>(SelectedListKind()), 0);
  }
}

// Compares only the height, strictly inside the row: for a row from 20 to 40, y from 21 to 39 hits
// and the edges hit nothing. The caller checks that the point is in the area.
void CEventLegendArea::ToggleAt(const gfx::Point& point) {
  if (document_ == nullptr) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    const gfx::Rect& row = items_[i]->GetRect();
    if (!(row.top < point.y && point.y < row.bottom)) continue;
    ToggleRow(i);
    return;
  }
}

void CEventLegendArea::ToggleRow(size_t row) {
  if (document_ == nullptr || row >= items_.size()) return;
  CLegendItem& item = *items_[row];
  const int code = item.GetCode();
  if (!IsValidClassCode(code)) return;
  auto& flags = document_->GetNavigationFlags();
  // The row's own flag decides the new value, and coupled kinds take it even if they differed
  // before.
  SelectWithForms(flags, code, flags[static_cast<size_t>(code)] == 0 ? 1 : 0);
  if (host_ != nullptr) {
    win::ClientDc dc(*host_);
    item.Draw(dc.Canvas());
    // Drawing the item paints over the key mark, so the mark is put back on top.
    if (static_cast<int>(row) == key_row_) DrawKeyRow(dc.Canvas());
  }
}

void CEventLegendArea::SelectClass(int list_index) {
  if (document_ == nullptr) return;
  auto& flags = document_->GetNavigationFlags();
  // Clearing comes first, so an index outside the list, such as -1 for no choice, leaves no kind
  // selected.
  flags.fill(0);
  if (list_index < 0 || list_index >= static_cast<int>(kListKinds.size())) return;
  const int kind = kListKinds[static_cast<size_t>(list_index)];
  flags[static_cast<size_t>(kind)] = 1;
  // Only this kind brings its coupled kinds along here, whereas ToggleRow does so for every row.
  if (kind == kArrhythmia) SelectWithForms(flags, kind, 1);
}

std::unique_ptr<CViewArea> CEventLegendAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CEventLegendArea>(this, doc, variant_);
}
