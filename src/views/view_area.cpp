/*
 * Switches a view between the layouts of a list by taking down the areas of one and building those
 * of another. Select and Rebuild follow the same order: destroy, set the view, create, attach the
 * data, lay out, and then hand out the keys. The flag building_ is up from the first of these
 * steps to the last but one, which turns away nested switches. The searches for a layout of the
 * same kind walk the list as a ring and go through Select.
 */
#include "views/view_area.h"

#include "views/base_view.h"
#include "views/layout_tree.h"
#include "views/window_area.h"
#include "win/window.h"

// CViewArea

CViewArea::CViewArea(CViewAreaConfig* config, CZK470Doc* document)
    : rect_{0, 0, config != nullptr ? config->GetMinWidth() : 0,
            config != nullptr ? config->GetMinHeight() : 0},
      config_(config),
      document_(document) {}

// CViewConfigSelector

CViewConfiguration* CViewConfigSelector::GetConfiguration() const {
  return list_ == nullptr ? nullptr : list_->GetAt(current_index_);
}

bool CViewConfigSelector::Select(int index) {
  if (view_ == nullptr || list_ == nullptr) return false;
  CViewConfiguration* layout = list_->GetAt(index);
  if (layout == nullptr) return false;
  // Reselecting keeps every area and hosted window with its state.
  if (layout == current_) return true;
  // Tested after the comparison with the current layout, so a nested request for the layout
  // already current still answers true.
  if (building_) return false;
  building_ = true;
  if (current_ != nullptr) current_->DestroyAreas();
  current_ = layout;
  current_index_ = index;
  current_->SetView(view_);
  // A partly created layout stays current: painting, layout and messages skip nodes without areas.
  current_->CreateAreas(view_->GetDocument());
  current_->AttachData(view_);
  current_->Layout(view_->GetClientRect());
  building_ = false;
  GiveKeysToScreen();
  return true;
}

void CViewConfigSelector::GiveKeysToScreen() {
  // Not while a modal dialog holds the frame disabled: the dialog keeps its keys.
  const win::Window* frame = view_->GetTopLevel();
  if (frame == nullptr || !frame->IsWindowEnabled()) return;
  if (KeyStopWithKeys(current_) != nullptr) return;
  const std::vector<CAreaWnd*> stops = KeyStops(current_);
  if (!stops.empty()) stops.front()->TakeKeys();
}

bool CViewConfigSelector::Rebuild() {
  if (view_ == nullptr || current_ == nullptr || building_) return false;
  building_ = true;
  current_->DestroyAreas();
  current_->SetView(view_);
  current_->CreateAreas(view_->GetDocument());
  current_->AttachData(view_);
  current_->Layout(view_->GetClientRect());
  building_ = false;
  GiveKeysToScreen();
  return true;
}

namespace {

bool SameKind(const CViewConfiguration& a, const CViewConfiguration& b) {
  return a.GetKind() == b.GetKind() && a.GetSubKind() == b.GetSubKind();
}

}  // namespace

CViewConfiguration* CViewConfigSelector::NextOfSameKind() {
  if (list_ == nullptr || current_ == nullptr) return nullptr;
  const int count = list_->GetCount();
  const int from = current_index_;
  // The layouts after the current one, then from the first round to the current one itself.
  for (int step = 1; step <= count; ++step) {
    // With 4 layouts and from at 2 the steps visit 3, 0, 1 and last 2 itself, where Select answers
    // true without rebuilding.
    const int index = (from + step) % count;
    CViewConfiguration* candidate = list_->GetAt(index);
    if (candidate == nullptr || !SameKind(*candidate, *current_)) continue;
    if (Select(index)) return candidate;
    Select(from);
    return nullptr;
  }
  return nullptr;
}

CViewConfiguration* CViewConfigSelector::PrevOfSameKind() {
  if (list_ == nullptr || current_ == nullptr) return nullptr;
  const int count = list_->GetCount();
  const int from = current_index_;
  for (int step = 1; step <= count; ++step) {
    // The added count lifts a negative remainder back into range: from 0, step 1 and count 4 give
    // -1, then 3.
    const int index = ((from - step) % count + count) % count;
    CViewConfiguration* candidate = list_->GetAt(index);
    if (candidate == nullptr || !SameKind(*candidate, *current_)) continue;
    if (Select(index)) return candidate;
    Select(from);
    return nullptr;
  }
  return nullptr;
}
