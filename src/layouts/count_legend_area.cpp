/*
 * Shows a legend of beat classes or events and keeps it current as the document changes. The items
 * are built once from the rows of a variant; layout gives them their rectangles and drawing runs
 * through them in order. Notifications either invalidate the whole area or, when a hint says which
 * counts changed, draw the affected items directly on the host window.
 */
#include "layouts/count_legend_area.h"

#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "views/area_messages.h"
#include "win/window.h"

// The row order matters: the first item is the one whose code a kLegendKind message replaces.
CCountLegendArea::CCountLegendArea(CViewAreaConfig* config, CZK470Doc* document, int variant)
    : CViewArea(config, document) {
  for (const LegendRow& row : LegendRowsOfVariant(variant))
    items_.push_back(
        std::make_unique<CClassLegendItem>(document, row.code, row.blue ? kLegendLightBlue : kLegendWhite));
}

void CCountLegendArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  for (const auto& item : items_) item->Draw(dc);
}

int CCountLegendArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg != areamsg::kLegendKind) return 0;
  if (!items_.empty()) items_.front()->SetCode(static_cast<int>(wparam));
  // Reported as handled even when there is no item to change.
  return 1;
}

void CCountLegendArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  if (IsLegendRebuildHint(hint, object)) {
    InvalidateArea(*this, rect_);
  } else if (hint == hint::kEventKindChosen || hint == hint::kExampleTimeChanged) {
    // Repaints only when the listed kind brought a change.
    if (TakeListedKind(config_, items_)) InvalidateArea(*this, rect_);
  } else if (hint == hint::kCountsChanged) {
    const auto* counts = dynamic_cast<const TCountsHint*>(object);
    // A missing hint object, or one of another type, does not tell which counts changed, so
    // everything is repainted.
    if (counts == nullptr) {
      InvalidateArea(*this, rect_);
    } else if (host_ != nullptr && host_->IsWindow()) {
      // Draws at once instead of waiting for a paint message, which needs an existing host window.
      win::ClientDc dc(*host_);
      DrawMarkedItems(dc.Canvas(), items_, *counts);
    }
  }
}

void CCountLegendArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  // Null until this point, hence the test before direct drawing.
  host_ = HostWindowOf(*this);
}

void CCountLegendArea::OnLayout(int left, int top, int right, int bottom) {
  // The legend's list may announce its kind before this area exists; ask it.
  TakeListedKind(config_, items_);
  const std::vector<gfx::Rect> rows = LayOutLegendRows(rect_, static_cast<int>(items_.size()), document_);
  // Relies on getting no more rectangles than there are items.
  for (size_t i = 0; i < rows.size(); ++i) items_[i]->SetRect(rows[i]);
}

std::unique_ptr<CViewArea> CCountLegendAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CCountLegendArea>(this, doc, variant_);
}
