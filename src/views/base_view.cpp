/*
 * Ties a document, a list of layouts and a window together. The constructor joins the document's
 * views, OnCreate builds the selector and picks the first layout, and from then on size, paint and
 * update calls are passed to the current layout. Each of these checks for a missing selector and a
 * missing layout, since calls can come before creation is complete.
 */
#include "views/base_view.h"

#include "document/zk470_doc.h"
#include "platform/ids.h"
#include "views/layout_tree.h"
#include "views/views_context.h"
#include "views/window_area.h"
#include "win/messages.h"
#include "win/system_metrics.h"
#include "win/window.h"

void SetViewClosing(bool closing) { views::Context().view_closing = closing; }

bool IsViewClosing() { return views::Context().view_closing; }

CBaseView::CBaseView(CZK470Doc* document) : document_(document) {
  // The view class's window-coloured background: where no area of a layout paints (the seams
  // between windows), a screen shown before must not stay visible.
  SetBackground(win::GetSysColor(win::SysColor::kWindow));
  if (document_ != nullptr) document_->AddView(this);
  AddCommand(cmd::kFilePrint, [this] { OnFilePrint(); });
  AddCommand(cmd::kFilePrintPreview, [this] { OnFilePrintPreview(); });
}

CBaseView::~CBaseView() {
  // Leaves the document first, so that no update reaches a view whose selector is already gone.
  if (document_ != nullptr) document_->RemoveView(this);
  // The layouts and their areas belong to the list, not to the view.
  selector_.reset();
}

bool CBaseView::SelectInitialConfiguration() { return selector_ != nullptr && selector_->Select(0); }

int CBaseView::OnCreate() {
  if (win::View::OnCreate() == -1) return -1;
  // Built here and not in the constructor, because GetConfigurations is virtual and a derived
  // class's list can only be reached once the object is complete. A layout that can't be selected
  // makes the creation fail with -1.
  selector_ = std::make_unique<CViewConfigSelector>(GetConfigurations(), this);
  return SelectInitialConfiguration() ? 0 : -1;
}

void CBaseView::OnSize(int type, int cx, int cy) {
  win::View::OnSize(type, cx, cy);
  // A minimized window keeps its last layout instead of being laid out to an empty size.
  if (type == win::kSizeMinimized || selector_ == nullptr) return;
  if (CViewConfiguration* layout = selector_->GetCurrent()) layout->Layout({0, 0, cx, cy});
}

bool CBaseView::OnEraseBackground(gfx::Canvas& canvas) { return EraseAroundAreaWindows(*this, canvas); }

void CBaseView::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  if (selector_ == nullptr) return;
  if (CViewConfiguration* layout = selector_->GetCurrent()) layout->Paint(canvas, GetClientRect());
}

void CBaseView::OnUpdate(document::DocumentView* sender, int hint, THintObject* object) {
  if (selector_ == nullptr) return;
  if (CViewConfiguration* layout = selector_->GetCurrent()) layout->NotifyAll(sender, hint, object);
}

bool CBaseView::OnCmdMsg(win::CommandMessage& message) {
  // The focused child gets the command first; the view's own handlers, print and preview among
  // them, run only when the child leaves it.
  if (win::OfferToFocusedChild(*this, message)) return true;
  return win::View::OnCmdMsg(message);
}

void CBaseView::OnFilePrint() { win::RunPrintJob(*this, win::Windows().AppTitle(), false); }

void CBaseView::OnFilePrintPreview() { win::RunPrintJob(*this, win::Windows().AppTitle(), true); }
