/*
 * Gives a layout node a window of its own: an outer frame that draws the border and docks the
 * toolbars, and a hosted window in which the nested areas paint. CreateAreas makes the area with
 * its frame, then the hosted window, whose creation builds the nested nodes, and last the bars.
 * Sizes run from SetRect through the frame's RecalcLayout to the hosted window's OnSize and on to
 * the nested nodes. The focus flag of the area is shared by both windows, which paint the key mark
 * together. The rest moves the keys between windows and registers the navigation commands.
 */
#include "views/window_area.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "document/display_mode.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "gfx/recording_canvas.h"
#include "platform/ids.h"
#include "views/area_messages.h"
#include "views/base_view.h"
#include "views/navigation_window.h"
#include "views/view_command_ids.h"
#include "win/command_target.h"
#include "win/controls.h"
#include "win/drawn_check_box.h"
#include "win/frame_window.h"
#include "win/system_metrics.h"

namespace {

constexpr uint32_t kChildStyle = win::kWsChild | win::kWsVisible | win::kWsClipChildren;

// A null node or one that is no window node answers false, since the cast then gives null.
bool IsFocusableWindowNode(const CViewAreaConfig* node) {
  const auto* window_node = dynamic_cast<const CWindowAreaConfig*>(node);
  return window_node != nullptr && window_node->IsFocusable();
}

}  // namespace

// CWindowAreaConfig

CWindowAreaConfig::CWindowAreaConfig() { SetClip(true); }

CWindowAreaConfig::CWindowAreaConfig(const CPosition& position, gfx::Size min_size, gfx::Size per_mille,
                                     bool focusable)
    : CViewAreaConfig(position, min_size, per_mille, true), focusable_(focusable) {}

CWindowAreaConfig::~CWindowAreaConfig() {
  // The bars of the last creation may still live in a frame that outlasts the tree; end them
  // before the objects go.
  if (tool_bar_ && tool_bar_->IsWindow()) tool_bar_->DestroyWindow();
  if (second_tool_bar_ && second_tool_bar_->IsWindow()) second_tool_bar_->DestroyWindow();
}

bool CWindowAreaConfig::CreateAreas(CZK470Doc* doc) {
  // A node without a parent makes no window and counts as created.
  if (GetParent() == nullptr) return true;
  std::unique_ptr<CViewArea> created = CreateArea(doc);
  if (!created) return false;
  SetArea(std::move(created));
  auto* area = dynamic_cast<CWindowArea*>(GetArea());
  // The CWindowArea constructor drops a frame it could not create, which shows here as null. The
  // area stays with the node although the answer is false.
  if (area == nullptr || area->GetFrame() == nullptr) return false;
  CAreaFrameWnd& frame = *area->GetFrame();

  std::unique_ptr<CAreaWnd> window = CreateWindow(doc);
  if (!window) return false;
  // Recorded before its creation, so that window nodes nested below this one find the hosted
  // window, and not the frame, as their parent while its creation makes them.
  CAreaWnd* hosted = window.get();
  area->SetHostedWindow(std::move(window));
  // Creation runs the window's OnCreate, which builds the nested nodes, so the subtree below
  // exists when this succeeds. On failure the window object is let go, and the area is left with
  // its frame alone.
  if (!hosted->CreateAreaWindow()) {
    area->SetHostedWindow(nullptr);
    return false;
  }

  uint32_t style = kDockAlignAny;
  // Both calls get this same variable, so the second bar starts from the side the first one left
  // in it, not from the top.
  int dock_bar = kDockBarTop;
  tool_bar_ = hosted->CreateToolBar(frame, &style, &dock_bar);
  if (tool_bar_) frame.DockControlBar(tool_bar_.get(), dock_bar);
  second_tool_bar_ = hosted->CreateSecondToolBar(frame, &style, &dock_bar);
  if (second_tool_bar_) frame.DockControlBar(second_tool_bar_.get(), dock_bar);
  // Esc on a bar gives the keys back to its window.
  for (win::Window* bar : {tool_bar_.get(), second_tool_bar_.get()}) {
    if (auto* tools = dynamic_cast<win::ToolBarWindow*>(bar)) {
      // The callback holds the handle instead of the pointer, so that it looks the window up at
      // the moment of the key press and does nothing when the lookup or the cast fails.
      tools->SetKeysBack([handle = hosted->Handle()] {
        if (auto* back = dynamic_cast<CAreaWnd*>(win::Window::FromHandle(handle))) back->TakeKeys();
      });
    }
  }
  // The frame may keep its size through the first layout; place the window inside its border now.
  frame.RecalcLayout();
  return true;
}

win::Window* CWindowAreaConfig::GetParentWindow() const {
  // Nested nodes take their parent window from here. GetWindow answers the hosted window as soon
  // as it is recorded and the frame before that; without an area the question goes up the tree.
  if (GetArea() != nullptr) return GetArea()->GetWindow();
  return CViewAreaConfig::GetParentWindow();
}

std::unique_ptr<CViewArea> CWindowAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CWindowArea>(this, doc);
}

// Overridden to host a special window, as CHRTrendWindowConfig does. The node's area has to be
// stored before this call, because the CAreaWnd constructor picks it up from the node.
std::unique_ptr<CAreaWnd> CWindowAreaConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CAreaWnd>(this, document);
}

// CWindowArea

CWindowArea::CWindowArea(CWindowAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {
  // The node's own override would answer this area, which is not yet stored: ask the tree above.
  win::Window* parent = config->CViewAreaConfig::GetParentWindow();
  frame_ = std::make_unique<CAreaFrameWnd>(config, this);
  // Without a parent window, or when creation fails, frame_ ends up null; the methods below test
  // for that before they use it.
  if (parent == nullptr || !frame_->Create(parent, rect_, kChildStyle, 0)) frame_.reset();
}

CWindowArea::~CWindowArea() {
  // While the view goes, its window has taken these windows with it already.
  if (!IsViewClosing() && frame_ && frame_->IsWindow()) frame_->DestroyWindow();
  // The hosted window's object goes before that of the frame, which is its parent window.
  window_.reset();
  frame_.reset();
}

int CWindowArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  // Until a hosted window is set, messages count as not handled.
  return window_ ? window_->OnAreaMessage(msg, wparam, lparam) : 0;
}

void CWindowArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  if (window_) window_->OnAreaNotify(sender, hint, object);
}

bool CWindowArea::HasWindow() const { return frame_ && frame_->IsWindow() && window_ && window_->IsWindow(); }

win::Window* CWindowArea::GetWindow() const {
  // The hosted window comes first, so nested nodes become its children and not the frame's.
  if (window_) return window_.get();
  return frame_.get();
}

void CWindowArea::SetRect(const gfx::Rect& rect) {
  rect_ = rect;
  if (!frame_ || !frame_->IsWindow()) return;
  // Measured before the move, because afterwards the old size is lost. A changed size reaches the
  // areas by way of the frame's OnSize and RecalcLayout; the test below covers the unchanged one.
  const gfx::Rect before = frame_->GetWindowRectInParent();
  frame_->MoveWindow(rect, true);
  // Without a size change the frame sends no size message, yet a window made at its final size
  // must still lay out its areas once they are attached.
  if (before.Width() == rect.Width() && before.Height() == rect.Height() && window_ && window_->IsWindow())
    window_->LayOutAreas();
}

// Nested areas draw in the hosted window's own coordinates, so the place in the parent is dropped:
// a stored (40, 10, 240, 110) answers (0, 0, 200, 100). StoredRect still gives the former.
gfx::Rect CWindowArea::GetRect() const { return {0, 0, rect_.Width(), rect_.Height()}; }

void CWindowArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  if (window_) window_->Attach(view);
}

void CWindowArea::SetHostedWindow(std::unique_ptr<CAreaWnd> window) { window_ = std::move(window); }

// CAreaFrameWnd

CAreaFrameWnd::CAreaFrameWnd(CWindowAreaConfig* config, CWindowArea* area) : config_(config), area_(area) {
  // The frame class's window-coloured background: the 1-pixel border of a window that cannot
  // take the focus stays plain.
  SetBackground(win::GetSysColor(win::SysColor::kWindow));
}

CAreaFrameWnd::~CAreaFrameWnd() { DestroyWindow(); }

void CAreaFrameWnd::DockControlBar(win::Window* bar, int dock_bar) {
  if (bar == nullptr) return;
  // Any side but the left counts as the top. The handle is kept beside the pointer because the
  // node owns the bars and may end them while the frame lives; later uses look the handle up.
  bars_.push_back({bar, dock_bar == kDockBarLeft ? kDockBarLeft : kDockBarTop, bar->Handle()});
  RecalcLayout();
}

// Lists the docked bars at which the key round can stop, in the order of docking. Left out are
// bars that are gone, moved to another parent, hidden, squeezed to nothing or without an enabled
// button.
std::vector<win::ToolBarWindow*> CAreaFrameWnd::KeyBars() const {
  std::vector<win::ToolBarWindow*> bars;
  for (const DockedBar& docked : bars_) {
    auto* bar = dynamic_cast<win::ToolBarWindow*>(win::Window::FromHandle(docked.handle));
    if (bar != nullptr && bar->GetParent() == this && bar->IsWindowVisible() &&
        !bar->GetClientRect().IsEmpty() && bar->HasEnabledButton())
      bars.push_back(bar);
  }
  return bars;
}

// Places the bars and gives the hosted window what remains. For a focusable node with a 200 by 100
// client, the free space starts as (3, 3, 197, 97). A top bar 24 high takes rows 3 to 27, a left
// bar 30 wide then columns 3 to 33 below it, and the hosted window gets (33, 27, 197, 97).
void CAreaFrameWnd::RecalcLayout() {
  if (!IsWindow()) return;
  const int border = config_->IsFocusable() ? 3 : 1;
  const gfx::Rect client = GetClientRect();
  gfx::Rect free{client.left + border, client.top + border, client.right - border, client.bottom - border};
  // Top bars take the whole width first, then left bars the height that is left.
  for (const int dock : {kDockBarTop, kDockBarLeft}) {
    for (const DockedBar& docked : bars_) {
      win::Window* bar = win::Window::FromHandle(docked.handle);
      // Visibility is read from the style bit and not from IsWindowVisible, which is also false
      // while a parent is hidden; bars are thus placed before the screen shows.
      if (docked.dock_bar != dock || bar == nullptr || bar->GetParent() != this ||
          (bar->GetStyle() & win::kWsVisible) == 0) {
        continue;
      }
      const gfx::Rect place = bar->GetWindowRectInParent();
      if (dock == kDockBarTop) {
        const int height = std::min(place.Height(), std::max(free.bottom - free.top, 0));
        bar->MoveWindow({free.left, free.top, std::max(free.right, free.left), free.top + height});
        free.top += height;
      } else {
        const int width = std::min(place.Width(), std::max(free.right - free.left, 0));
        bar->MoveWindow({free.left, free.top, free.left + width, std::max(free.bottom, free.top)});
        free.left += width;
      }
    }
  }
  // A client smaller than its borders and bars ends in an empty rectangle instead of an inverted
  // one.
  free.right = std::max(free.right, free.left);
  free.bottom = std::max(free.bottom, free.top);
  // Looked up by id: while there is no hosted window yet, just the bars are placed.
  if (win::Window* hosted = GetDlgItem(kHostedWindowId)) {
    hosted->MoveWindow(free, true);
    hosted->Invalidate(true);
  }
}

gfx::Rect CAreaFrameWnd::GetHostedRect() const {
  if (const win::Window* hosted = GetDlgItem(kHostedWindowId)) return hosted->GetWindowRectInParent();
  return {};
}

bool CAreaFrameWnd::OnCmdMsg(win::CommandMessage& message) {
  // The children are asked before the frame's own handlers, so a command that reaches the frame
  // can be taken by the hosted window.
  if (win::OfferToChildren(*this, message)) return true;
  return win::Window::OnCmdMsg(message);
}

namespace {

// An area window erases all of its client with its background whenever its parent's erase
// invalidates it: it is painted, has a background, and no scroll bar takes part of it.
bool ErasesItselfAfterParent(const win::Window& child) {
  const bool area_window = dynamic_cast<const CAreaFrameWnd*>(&child) != nullptr ||
                           dynamic_cast<const CAreaWnd*>(&child) != nullptr;
  return area_window && child.IsWindow() && child.IsWindowVisible() && !child.IsMinimized() &&
         child.RedrawEnabled() && child.Background().has_value() &&
         (child.GetStyle() & (win::kWsVScroll | win::kWsHScroll)) == 0;
}

// The client rectangle less the covered rectangles, as bands of rows cut into column spans.
std::vector<gfx::Rect> Uncovered(const gfx::Rect& client, const std::vector<gfx::Rect>& covered) {
  // The edges of the covered rectangles cut the client into bands. A client (0, 0, 100, 100) with
  // (20, 30, 60, 70) covered gives the rows 0, 30, 70 and 100: the first and last bands stay
  // whole, the middle one leaves (0, 30, 20, 70) and (60, 30, 100, 70). The covered rectangles
  // must lie inside the client, or bands outside it would appear; the caller intersects them
  // first.
  std::vector<int32_t> rows = {client.top, client.bottom};
  for (const gfx::Rect& r : covered) {
    rows.push_back(r.top);
    rows.push_back(r.bottom);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<gfx::Rect> parts;
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    const int32_t top = rows[i], bottom = rows[i + 1];
    std::vector<std::pair<int32_t, int32_t>> spans;
    // Since each top and bottom is a band edge, a rectangle either covers a band's full height or
    // does not touch it.
    for (const gfx::Rect& r : covered)
      if (r.top <= top && r.bottom >= bottom) spans.emplace_back(r.left, r.right);
    std::sort(spans.begin(), spans.end());
    int32_t x = client.left;
    for (const auto& [left, right] : spans) {
      if (left > x) parts.push_back({x, top, left, bottom});
      // The maximum keeps x from going back when a span lies within an earlier, wider one: after
      // 10 to 80, a span of 20 to 40 leaves x at 80.
      x = std::max(x, right);
    }
    if (x < client.right) parts.push_back({x, top, client.right, bottom});
  }
  return parts;
}

}  // namespace

// Fills the client with the window's background except where child windows erase themselves, so
// those places are not painted twice. Answers false, with nothing painted, for a window without a
// background.
bool EraseAroundAreaWindows(const win::Window& window, gfx::Canvas& canvas) {
  const std::optional<uint32_t>& background = window.Background();
  if (!background) return false;
  const gfx::Rect client = window.GetClientRect();
  std::vector<gfx::Rect> covered;
  // A recording canvas gets the background as one fill of the whole client, whatever child windows
  // there are.
  if (dynamic_cast<const gfx::RecordingCanvas*>(&canvas) == nullptr) {
    for (const win::Window* child : window.Children()) {
      if (!ErasesItselfAfterParent(*child)) continue;
      // Cut to the client, as Uncovered requires; a child lying wholly outside drops out.
      const gfx::Rect r = gfx::Intersect(child->GetWindowRectInParent(), client);
      if (!r.IsEmpty()) covered.push_back(r);
    }
  }
  if (covered.empty()) {
    canvas.FillSolidRect(client, *background);
    return true;
  }
  for (const gfx::Rect& part : Uncovered(client, covered)) canvas.FillSolidRect(part, *background);
  return true;
}

void CAreaFrameWnd::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  // A window that takes no focus on clicks shows its 1-pixel border lit while the keys are there
  // (the window adds the rest of the mark along its own edge).
  if (!config_->IsFocusable() && !area_->HasFocus()) return;
  // A focusable node's frame gets here without the keys as well and then shows its border in the
  // inactive caption colour.
  const gfx::Color color =
      area_->HasFocus() ? kKeyFocusMarkColour : win::GetSysColor(win::SysColor::kInactiveCaption);
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 1, color});
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, color});
  // The rectangle is filled as well as outlined. The frame's kWsClipChildren style keeps the fill
  // off the hosted window and the bars, which leaves the border.
  canvas.Rectangle(GetClientRect());
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
}

void CAreaFrameWnd::OnSize(int type, int cx, int cy) { RecalcLayout(); }

// CAreaWnd

CAreaWnd::CAreaWnd(CWindowAreaConfig* config, CZK470Doc* document)
    : area_(dynamic_cast<CWindowArea*>(config->GetArea())), config_(config), document_(document) {
  SetBackground(win::GetSysColor(win::SysColor::kWindow));
}

CAreaWnd::~CAreaWnd() { DestroyWindow(); }

bool CAreaWnd::CreateAreaWindow() {
  win::Window* parent = area_ != nullptr ? area_->GetFrame() : nullptr;
  if (parent == nullptr) return false;
  // The area's stored rectangle is just a starting place; the frame's RecalcLayout moves the
  // window inside the border afterwards.
  return Create(parent, area_->StoredRect(), kChildStyle, kHostedWindowId);
}

int CAreaWnd::OnCreate() {
  if (config_->IsFocusable()) SetFocus();
  // By the Win32 convention -1 makes the creation fail, so a nested node that cannot be built ends
  // this window too, and CreateAreas of the node answers false.
  return config_->CreateChildAreas(document_) ? 0 : -1;
}

void CAreaWnd::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  // The order matters: the window's own drawing lies under the nested areas, and the key mark goes
  // over both.
  Draw(canvas, update);
  config_->PaintChildren(canvas, update);
  DrawKeyFocusMark(canvas);
}

void CAreaWnd::DrawKeyFocusMark(gfx::Canvas& canvas) const {
  // The frame of a window that takes no focus on clicks has a 1-pixel border: the mark goes on
  // inside, over the window's edge, to its full width.
  if (config_->IsFocusable() || area_ == nullptr || !area_->HasFocus()) return;
  const gfx::Rect client = GetClientRect();
  // The frame's border supplies one pixel of the mark's width and this window the rest.
  const int inside = kKeyFocusMarkWidth - 1;
  // Too small a window gets no edges, as opposite ones would meet: a mark width of 3 makes inside
  // 2, and the client must then be more than 4 pixels both ways.
  if (client.Width() <= 2 * inside || client.Height() <= 2 * inside) return;
  const gfx::Rect edges[] = {{client.left, client.top, client.right, client.top + inside},
                             {client.left, client.bottom - inside, client.right, client.bottom},
                             {client.left, client.top, client.left + inside, client.bottom},
                             {client.right - inside, client.top, client.right, client.bottom}};
  for (const gfx::Rect& edge : edges) canvas.FillSolidRect(edge, kKeyFocusMarkColour);
}

void CAreaWnd::LayOutAreas() {
  const gfx::Rect client = GetClientRect();
  // Runs the size handler by hand with the present size, for the case in SetRect where no size
  // message comes.
  OnSize(0, client.Width(), client.Height());
}

void CAreaWnd::OnSize(int type, int cx, int cy) {
  // The window's own OnLayout waits until the node is attached, while the nested nodes are laid
  // out in either case.
  if (config_->IsAttached()) OnLayout(0, 0, cx, cy);
  config_->LayoutChildren({0, 0, cx, cy});
}

void CAreaWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  if (config_->IsFocusable() || keys_on_click_) SetFocus();
}

void CAreaWnd::OnRButtonDown(unsigned flags, gfx::Point point) {
  if (config_->IsFocusable() || keys_on_click_) SetFocus();
  OnRightButtonDown(point);
}

void CAreaWnd::TakeKeys() {
  if (!IsWindow()) return;
  // Set before SetFocus, because OnSetFocus runs within that call and would hand the focus back
  // from a window that does not take it on clicks. When the focus did not arrive, the flag is
  // withdrawn below.
  keys_given_ = true;
  if (HasFocus()) return;
  SetFocus();
  if (!HasFocus()) keys_given_ = false;
}

void CAreaWnd::OnSetFocus(win::Window* old_focus) {
  win::Window::OnSetFocus(old_focus);
  if (!config_->IsFocusable() && !keys_on_click_ && !keys_given_) {
    // Focus that comes unasked to a window that is not meant to have it returns to its former
    // holder. Without one, or when that is gone, the focus stays here but the area is not marked.
    if (old_focus != nullptr && old_focus != this && old_focus->IsWindow()) old_focus->SetFocus();
    return;
  }
  if (area_ == nullptr) return;
  area_->SetHasFocus(true);
  // The frame repaints its border from the flag just set, so the flag has to change first.
  if (CAreaFrameWnd* frame = area_->GetFrame()) frame->Invalidate(true);
  // Drawn at once over what the window shows: a repaint of the whole window is not needed for it.
  if (!config_->IsFocusable() && IsWindowVisible()) {
    win::ClientDc dc(*this);
    DrawKeyFocusMark(dc.Canvas());
  }
}

bool CAreaWnd::HoldsKeysOf(const win::Window* focus) const {
  // The window itself, or a box or list of it, not a window of a node nested inside it.
  for (const win::Window* at = focus; at != nullptr; at = at->GetParent()) {
    // This test precedes the next one, since this window is an area window as well. A null focus
    // skips the loop and answers false.
    if (at == this) return true;
    if (dynamic_cast<const CAreaWnd*>(at) != nullptr) return false;
  }
  return false;
}

void CAreaWnd::OnKillFocus(win::Window* new_focus) {
  // The keys went on to a box or list of the window: it still holds them, and shows it.
  if (HoldsKeysOf(new_focus) || KeysLentToDialog(new_focus)) return;
  LoseKeyMark();
}

bool CAreaWnd::KeysLentToDialog(win::Window* new_focus) {
  // A modal dialog disables the screen's window and gives the keys back where they were when it
  // closes: the window keeps them given, and its mark, meanwhile.
  const win::Window* top = GetTopLevel();
  // Two things must hold: the screen's top window is disabled, and the focus went to no window or
  // to one under a different top window. A move within the same top window is a real loss of the
  // keys.
  return top != nullptr && !top->IsWindowEnabled() &&
         (new_focus == nullptr || new_focus->GetTopLevel() != top);
}

void CAreaWnd::OnFocusLeftInside(win::Window* new_focus) {
  // The same rule as in OnKillFocus, for the focus leaving a control inside the window. An area no
  // longer marked is passed over, so a repeated report changes nothing.
  if (area_ == nullptr || !area_->HasFocus() || HoldsKeysOf(new_focus) || KeysLentToDialog(new_focus)) return;
  LoseKeyMark();
}

void CAreaWnd::LoseKeyMark() {
  keys_given_ = false;
  if (area_ == nullptr) return;
  // Cleared before the repaints are asked for, because the frame and this window both decide by
  // this flag whether to draw the mark.
  area_->SetHasFocus(false);
  if (CAreaFrameWnd* frame = area_->GetFrame()) frame->Invalidate(true);
  InvalidateKeyFocusMark();
}

void CAreaWnd::InvalidateKeyFocusMark() {
  // The window's edges repaint without the mark.
  if (config_->IsFocusable() || !IsWindow()) return;
  const gfx::Rect client = GetClientRect();
  const int inside = kKeyFocusMarkWidth - 1;
  // These four strips are the ones DrawKeyFocusMark fills, and the two have to stay alike, or
  // parts of the mark would remain. The inside of the window is not repainted.
  InvalidateRect({client.left, client.top, client.right, client.top + inside});
  InvalidateRect({client.left, client.bottom - inside, client.right, client.bottom});
  InvalidateRect({client.left, client.top, client.left + inside, client.bottom});
  InvalidateRect({client.right - inside, client.top, client.right, client.bottom});
}

int CAreaWnd::PageKeyCommand(int virtual_key) {
  // The next-page command alone decides for both directions, so a window that handles it must
  // handle the previous-page one too. Windows without it page by the general commands.
  const bool own_pages = win::HasCommandHandler(*this, cmd::kNextPageOfPage);
  switch (virtual_key) {
    case win::kVkNext:
      return own_pages ? cmd::kNextPageOfPage : cmd::kNextPage;
    case win::kVkPrior:
      return own_pages ? cmd::kPreviousPageOfPage : cmd::kPreviousPage;
    default:
      return 0;
  }
}

void CAreaWnd::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  const win::WindowSystem& windows = win::Windows();
  // With Ctrl or Alt held the key is not taken as a paging key.
  if (windows.IsKeyDown(win::kVkControl) || windows.IsKeyDown(win::kVkMenu)) return;
  const int command = PageKeyCommand(virtual_key);
  if (command == 0) return;
  // The window's own button, else the main toolbar's, which travels the frame's route.
  win::Window* target = win::HasCommandHandler(*this, command) ? this : GetTopLevel();
  // A command whose update sets no enabled state counts as enabled; just an explicit false stops
  // it here.
  if (target == nullptr || !win::UpdateCommand(*target, command).Enabled().value_or(true)) return;
  // Posted and not sent, so the command runs after the handling of this key has ended.
  target->PostMessage(win::kWmCommand, static_cast<win::WParam>(command), 0);
}

std::vector<win::Window*> CAreaWnd::BoxRound() {
  std::vector<win::Window*> boxes;
  const gfx::Rect client = GetClientRect();
  for (win::Window* child : Children()) {
    // A drawn list box (the samples' event kind) is walked as the boxes are: Up and Down choose
    // in it once it has the keys.
    const bool keyed =
        dynamic_cast<win::DrawnCheckBox*>(child) != nullptr || dynamic_cast<win::ComboBox*>(child) != nullptr;
    // Boxes that are hidden, disabled or wholly outside the client are left out, so Tab does not
    // lead to a place the user cannot see or use.
    if (keyed && child->IsWindowVisible() && child->IsWindowEnabled() &&
        !gfx::Intersect(child->GetWindowRectInParent(), client).IsEmpty())
      boxes.push_back(child);
  }
  // As they read: down, then across.
  std::stable_sort(boxes.begin(), boxes.end(), [](const win::Window* a, const win::Window* b) {
    const gfx::Rect ra = a->GetWindowRectInParent();
    const gfx::Rect rb = b->GetWindowRectInParent();
    // Boxes share a row when their tops are equal; one that lies a pixel lower comes after the
    // whole row.
    return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
  });
  // The window itself opens the round, so the list has at least one entry, and a size of 1 means
  // there are no boxes.
  boxes.insert(boxes.begin(), this);
  return boxes;
}

bool CAreaWnd::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  // A Tab press brings a key-down and then a character message. The key-down has moved the keys
  // already, so the character is swallowed once; otherwise OnChar would take it for a step to the
  // next window.
  if (message == win::kWmChar && wparam == '\t' && box_tab_char_pending_) {
    box_tab_char_pending_ = false;
    return true;
  }
  const win::WindowSystem& windows = win::Windows();
  if (message != win::kWmKeyDown || static_cast<int>(wparam) != win::kVkTab ||
      windows.IsKeyDown(win::kVkControl) || windows.IsKeyDown(win::kVkMenu))
    return win::Window::PreTranslateMessage(message, wparam, lparam);
  const std::vector<win::Window*> round = BoxRound();
  const auto at = std::find(round.begin(), round.end(), windows.GetFocus());
  // Without boxes, or with the focus elsewhere, the Tab is left alone, and its character then
  // reaches OnChar, which goes to a sibling node.
  if (round.size() < 2 || at == round.end()) return false;
  const auto count = static_cast<int>(round.size());
  const auto here = static_cast<int>(at - round.begin());
  // Adding count - 1 steps back without a negative value: of three stops, index 0 with Shift gives
  // (0 + 2) % 3 = 2, and without Shift 1.
  win::Window* next =
      round[static_cast<size_t>((here + (windows.IsKeyDown(win::kVkShift) ? count - 1 : 1)) % count)];
  if (next == this) {
    // TakeKeys and not SetFocus, because OnSetFocus would otherwise send the focus back from a
    // window that takes none on clicks.
    TakeKeys();
  } else {
    next->SetFocus();
  }
  box_tab_char_pending_ = true;
  return true;
}

// Moves the focus to the next focusable sibling node on Tab and to the previous one with Shift.
// PreTranslateMessage has used up the Tabs that walk the boxes inside the window.
void CAreaWnd::OnChar(int character, unsigned repeat, unsigned flags) {
  if (character != '\t') return;
  const bool backward = win::Windows().IsKeyDown(win::kVkShift);
  const auto step = [backward](const CViewAreaConfig* node) {
    return backward ? node->PrevFocusable() : node->NextFocusable();
  };
  // Every sibling is visited at most once before the search comes back to this node.
  CViewAreaConfig* node = step(config_);
  for (int guard = config_->GetParent() != nullptr ? config_->GetParent()->GetChildCount() : 0;
       node != nullptr && node != config_ && !IsFocusableWindowNode(node) && guard > 0; --guard) {
    node = step(node);
  }
  if (node == nullptr || node->GetArea() == nullptr) return;
  auto* area = dynamic_cast<CWindowArea*>(node->GetArea());
  // A window area leads to its hosted window, not to the frame that GetWindow may answer; another
  // kind of area is asked for its own window.
  win::Window* target = area != nullptr ? area->GetHostedWindow() : node->GetArea()->GetWindow();
  if (target != nullptr && target->IsWindow()) target->SetFocus();
}

namespace {

// Walks the tree with a node before its children, so an outer window stands ahead of those nested
// in it. The children are visited even when the node's own window is hidden, empty or missing.
void CollectKeyStops(CViewAreaConfig* node, std::vector<CAreaWnd*>& stops) {
  if (node == nullptr) return;
  if (auto* area = dynamic_cast<CWindowArea*>(node->GetArea())) {
    CAreaWnd* window = area->GetHostedWindow();
    if (window != nullptr && window->IsWindow() && window->IsWindowVisible() &&
        !window->GetClientRect().IsEmpty())
      stops.push_back(window);
  }
  for (int i = 0; i < node->GetChildCount(); ++i) CollectKeyStops(node->GetChild(i), stops);
}

}  // namespace

std::vector<CAreaWnd*> KeyStops(CViewAreaConfig* root) {
  std::vector<CAreaWnd*> stops;
  CollectKeyStops(root, stops);
  return stops;
}

CAreaWnd* KeyStopWithKeys(CViewAreaConfig* root) {
  const win::Window* focus = win::Windows().GetFocus();
  if (focus == nullptr) return nullptr;
  CAreaWnd* holder = nullptr;
  for (CAreaWnd* stop : KeyStops(root)) {
    // The search goes on after a match: outer windows come first in the list, so the last match is
    // the innermost window around the focus.
    if (focus->IsSelfOrDescendantOf(stop)) holder = stop;
  }
  return holder;
}

std::vector<win::Window*> KeyRound(CViewAreaConfig* root) {
  std::vector<win::Window*> round;
  for (CAreaWnd* stop : KeyStops(root)) {
    // Each window is followed by its floating stop, if that is visible, and then by the bars
    // docked in its frame, so the keys visit what belongs together before the next window.
    round.push_back(stop);
    win::Window* floating = stop->FloatingKeyStop();
    if (floating != nullptr && floating->IsWindow() && floating->IsWindowVisible()) round.push_back(floating);
    CAreaFrameWnd* frame = stop->GetArea() != nullptr ? stop->GetArea()->GetFrame() : nullptr;
    if (frame == nullptr) continue;
    for (win::ToolBarWindow* bar : frame->KeyBars()) round.push_back(bar);
  }
  return round;
}

win::Window* MoveKeys(CViewAreaConfig* root, bool backward) {
  const std::vector<win::Window*> round = KeyRound(root);
  return MoveKeys(round, backward);
}

// Steps to the next or previous stop and answers the window chosen; an empty round gives nullptr.
// When the focus lies in none of the stops, the step starts at the first one, or at the last when
// going backward.
win::Window* MoveKeys(std::span<win::Window* const> round, bool backward) {
  if (round.empty()) return nullptr;
  const win::Window* focus = win::Windows().GetFocus();
  // The deepest window of the round that the focus lies in.
  auto at = round.end();
  for (auto it = round.begin(); focus != nullptr && it != round.end(); ++it) {
    if (focus->IsSelfOrDescendantOf(*it)) at = it;
  }
  const auto count = static_cast<int>(round.size());
  int next = 0;
  if (at != round.end()) {
    const auto here = static_cast<int>(at - round.begin());
    // The round wraps at both ends: with five stops, forward from 4 gives 0 and backward from 0
    // gives 4.
    next = (here + (backward ? count - 1 : 1)) % count;
  } else if (backward) {
    next = count - 1;
  }
  win::Window* target = round[static_cast<size_t>(next)];
  if (auto* stop = dynamic_cast<CAreaWnd*>(target)) {
    // TakeKeys marks the keys as given on purpose, which lets a window that takes none on clicks
    // hold them.
    stop->TakeKeys();
  } else if (auto* bar = dynamic_cast<win::ToolBarWindow*>(target)) {
    bar->TakeKeys();
  } else {
    target->SetFocus();
  }
  return target;
}

namespace {

// One row for each jump to an extreme: its command, the document's functions for going there, for
// the position and for the beat, then three flags. By the rows, the first flag is set for the
// heart-rate jumps, the second for the NN ones and the third for the shortest RR and NN.
// AddPositionJumpCommands uses the command and the position.
constexpr ExtremeJump kExtremeJumps[] = {
    {cmd::kGoToHRMin, &CZK470Doc::GoToHRMin, &CZK470Doc::GetHRMinPosition, &CZK470Doc::GetHRMinBeat, true,
     false, false},
    {cmd::kGoToHRMax, &CZK470Doc::GoToHRMax, &CZK470Doc::GetHRMaxPosition, &CZK470Doc::GetHRMaxBeat, true,
     false, false},
    {cmd::kGoToSinusHRMin, &CZK470Doc::GoToSinusHRMin, &CZK470Doc::GetSinusHRMinPosition,
     &CZK470Doc::GetSinusHRMinBeat, true, false, false},
    {cmd::kGoToSinusHRMax, &CZK470Doc::GoToSinusHRMax, &CZK470Doc::GetSinusHRMaxPosition,
     &CZK470Doc::GetSinusHRMaxBeat, true, false, false},
    {cmd::kGoToRRMin, &CZK470Doc::GoToRRMin, &CZK470Doc::GetRRMinPosition, &CZK470Doc::GetRRMinBeat, false,
     false, true},
    {cmd::kGoToRRMax, &CZK470Doc::GoToRRMax, &CZK470Doc::GetRRMaxPosition, &CZK470Doc::GetRRMaxBeat, false,
     false, false},
    {cmd::kGoToNNMin, &CZK470Doc::GoToNNMin, &CZK470Doc::GetNNMinPosition, &CZK470Doc::GetNNMinBeat, false,
     true, true},
    {cmd::kGoToNNMax, &CZK470Doc::GoToNNMax, &CZK470Doc::GetNNMaxPosition, &CZK470Doc::GetNNMaxBeat, false,
     true, false},
};

}  // namespace

std::span<const ExtremeJump> ExtremeJumps() { return kExtremeJumps; }

// Answers nullptr for a command that is not in the table, so callers have to test the result.
const ExtremeJump* FindExtremeJump(int command) {
  for (const ExtremeJump& jump : kExtremeJumps)
    if (jump.command == command) return &jump;
  return nullptr;
}

// The heart-rate trend window

std::unique_ptr<CAreaWnd> CHRTrendWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CHRTrendWnd>(this, document);
}

void CHRTrendWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  // The areas get the address of this call's own parameter, so the point may not be kept beyond
  // the broadcast. They hear of the press before the base class moves the focus.
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CAreaWnd::OnLButtonDown(flags, point);
}

void CHRTrendWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  // A move ends at the first area that handles it, whereas presses and releases are broadcast to
  // all areas.
  GetConfig()->BroadcastUntilHandled(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CHRTrendWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

// Registers the navigation commands, most of them with an update that enables or checks their
// buttons. The handlers largely pass the request to the window's areas instead of moving the
// position themselves.
void CAreaWnd::AddPositionJumpCommands() {
  for (const int id : {cmd::kSelectOccurringKinds, cmd::kClearKindSelection}) {
    // The command's number doubles as the area message, so the areas below need no translation.
    AddCommand(id, [this, id] { GetConfig()->BroadcastAll(static_cast<uint32_t>(id), 0, 0); });
    AddUpdate(id, [this](win::CmdUI& ui) {
      ui.Enable(GetDocument() != nullptr && GetDocument()->GetDisplayMode() != DisplayMode::kNone);
    });
  }
  for (const ExtremeJump& jump : ExtremeJumps()) AddExtremeJump(jump.command, jump.position);
  // The second argument is the channel counted from 0, one less than the number in the command's
  // name.
  AddSTJump(cmd::kGoToST1, 0);
  AddSTJump(cmd::kGoToST2, 1);
  AddSTJump(cmd::kGoToST3, 2);
  AddCommand(cmd::kSetMark, [this] {
    // The mark is a plain number of milliseconds in the document's view fields, so setting it in
    // one window serves any other window of the same document.
    if (CZK470Doc* doc = GetDocument())
      doc->GetViewFields().position_mark = doc->GetCurrentPosition().value();
  });
  // Enabled by the document's own rule (display mode and a mark set).
  AddCommand(cmd::kReturnToMark, [this] {
    CZK470Doc* doc = GetDocument();
    if (doc == nullptr) return;
    doc->SetCurrentPosition(Millis{doc->GetViewFields().position_mark}, 0);
    // Told from the root and not from this node, so that areas in the screen's other windows can
    // follow the new position as well.
    if (CViewAreaConfig* root = GetConfig()->GetRoot())
      root->BroadcastUntilHandled(areamsg::kPositionPaged, 0, 0);
  });
}

bool CAreaWnd::IsAtStoredPosition(SamplePos stored) const {
  const CZK470Doc* doc = GetDocument();
  // A stored position of -1 stands for none. The samples are converted to milliseconds because the
  // current position is kept in that unit.
  return doc != nullptr && stored != SamplePos(-1) && doc->SamplesToMs(stored) == doc->GetCurrentPosition();
}

void CAreaWnd::AddExtremeJump(int id, SamplePos (CZK470Doc::*position)() const) {
  AddCommand(id, [this, id] {
    CZK470Doc* doc = GetDocument();
    if (doc == nullptr) return;
    // Extremes marked as not valid are recalculated before the areas are told to go there, so the
    // jump does not lead to an outdated place.
    if (doc->GetExtremesValid() == 0) doc->RecalcHeartRateExtremes(0, 0, 1);
    GetConfig()->BroadcastAll(static_cast<uint32_t>(id), 0, 0);
  });
  AddUpdate(id, [this, position](win::CmdUI& ui) {
    const CZK470Doc* doc = GetDocument();
    const SamplePos stored = doc != nullptr ? (doc->*position)() : SamplePos(-1);
    // A stored position is enough to enable the button, even an outdated one, because the command
    // recalculates first. The check mark also needs valid extremes, since it claims that the
    // current position is the extreme.
    ui.Enable(stored != SamplePos(-1));
    ui.SetCheck(doc != nullptr && doc->GetExtremesValid() != 0 && IsAtStoredPosition(stored) ? 1 : 0);
  });
}

void CAreaWnd::AddSTJump(int id, int channel) {
  AddCommand(id, [this, channel] {
    // All ST jumps share one message and carry the ST channel index in its parameter, unlike the
    // extremes, which send their command's number.
    GetConfig()->BroadcastAll(kAreaGoToSTPosition,
                              static_cast<win::WParam>(CZK470Doc::GetSTChannelIndex(channel)), 0);
  });
  AddUpdate(id, [this, channel](win::CmdUI& ui) {
    const CZK470Doc* doc = GetDocument();
    const int index = CZK470Doc::GetSTChannelIndex(channel);
    // The record keeps ST positions for the first ST indices only; a channel beyond them has none.
    if (doc == nullptr || !CZK470Doc::IsSTChannel(channel) || index < 0 ||
        index >= TRecordingData::kStChannels) {
      ui.Enable(false);
      ui.SetCheck(0);
      // Leaves before the record is read: the index is used on its per-channel arrays below, and
      // one outside them must not get that far.
      return;
    }
    const TRecordingData& record = doc->GetRecordingData();
    // A channel that was not analysed is disabled and unchecked, whatever position the record
    // holds for it.
    const bool flag = record.st_channel_analysed[static_cast<size_t>(index)] != 0;
    ui.Enable(flag);
    ui.SetCheck(flag && IsAtStoredPosition(SamplePos(record.deepest_st_position[static_cast<size_t>(index)]))
                    ? 1
                    : 0);
  });
}
