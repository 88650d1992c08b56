/*
 * Lays the images of a borrowed list out as a grid, lets the user choose one and sends its index
 * to the owner window. Create computes cells_ once, and painting, hit tests and tool tips then use
 * the same index for a cell, its image and its text. Mouse and keys change selected_, and Report
 * sends whatever it holds at that moment. Destroying the window reports once more through
 * OnDestroy, after which PostNcDestroy frees the object. A report runs the owner's code at once
 * and may end this window, so the handlers that close afterwards first check by handle that it
 * still exists.
 */
#include "controls/optiontree/option_tree_image_picker.h"

#include "controls/optiontree/option_tree.h"
#include "gfx/canvas.h"
#include "win/image_list.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

gfx::Rect Grown(const gfx::Rect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The mouse and key messages at which WindowProc makes sure that the capture has not gone to
// another window.
bool IsPickerInputMessage(uint32_t message) {
  return (message >= win::kWmMouseMove && message <= win::kWmMouseWheel) || message == win::kWmKeyDown ||
         message == win::kWmKeyUp || message == win::kWmChar;
}

}  // namespace

// The owner is kept as a handle, so that a report sent after the owner's window has ended is
// dropped instead of following a dead pointer.
COptionTreeImagePicker::COptionTreeImagePicker(COptionTreeImagePickerArgs args)
    : texts_(std::move(args.texts)),
      pointer_{args.x, args.y},
      tree_(args.tree),
      images_(args.images),
      owner_(args.owner != nullptr ? args.owner->Handle() : 0),
      image_width_(args.image_width),
      image_height_(args.image_height),
      columns_(args.columns > 0 ? args.columns : 3),
      selected_(args.selected) {
  Create(args.x, args.y);
}

int COptionTreeImagePicker::ImageCount() const { return images_ != nullptr ? images_->Count() : 0; }

bool COptionTreeImagePicker::Create(int x, int y) {
  win::Window* owner = win::Windows().FromHandle(owner_);
  // The 100 by 100 size is provisional; the real one is set below from the grid.
  if (!win::Window::Create(owner, {x, y, x + 100, y + 100}, win::kWsPopup)) return false;
  SetBackground(GetSysColor(SysColor::kBtnFace));
  const int count = ImageCount();
  // Rounds up, so a part-filled last row counts: 7 images in 3 columns give (7 + 2) / 3 = 3 rows.
  // An empty list gets as many rows as columns, which leaves room for its message.
  rows_ = count == 0 ? columns_ : (count + columns_ - 1) / columns_;
  // A gap on each side and one between neighbours: 3 columns of 32 pixels give 10 + 96 + 20 + 10 =
  // 136.
  const int width = kSpacing + columns_ * image_width_ + (columns_ - 1) * kSpacing + kSpacing;
  const int height = kSpacing + rows_ * image_height_ + (rows_ - 1) * kSpacing + kSpacing;
  MoveWindow({x, y, x + width, y + height}, true);
  cells_.clear();
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const int left = kSpacing + c * (image_width_ + kSpacing);
      const int top = kSpacing + r * (image_height_ + kSpacing);
      cells_.push_back({left, top, left + image_width_, top + image_height_});
    }
  }
  // Cells past the last image get no tip, and an image without a text gets an empty one.
  for (int i = 0; i < count && i < static_cast<int>(cells_.size()); ++i) {
    tips_.AddTool(cells_[static_cast<size_t>(i)],
                  i < static_cast<int>(texts_.size()) ? texts_[static_cast<size_t>(i)] : "");
  }
  tips_.Activate(true);
  ShowWindow(win::kSwShowNoActivate);
  // Keys come to the pop-up while it is open.
  SetFocus();
  // With the capture, clicks outside the pop-up arrive here too, and OnLButtonUp uses them to
  // close it.
  SetCapture();
  return IsWindow();
}

win::LResult COptionTreeImagePicker::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (tips_.Relay(*this, message, wparam, lparam)) return 0;
  if (IsPickerInputMessage(message) && !closing_) {
    win::Window* capture = win::Windows().GetCapture();
    // Taken back just from another window; when nobody holds the capture it is left that way.
    if (capture != nullptr && capture != this) SetCapture();
  }
  if (message == win::kWmActivate) {
    if (wparam == 0 && win::Windows().GetCapture() == this) win::Windows().ReleaseCapture();
    return 0;
  }
  return win::Window::WindowProc(message, wparam, lparam);
}

int COptionTreeImagePicker::ImageAt(gfx::Point point) const {
  const int count = ImageCount();
  for (int i = 0; i < count && i < static_cast<int>(cells_.size()); ++i) {
    if (cells_[static_cast<size_t>(i)].Contains(point)) return i;
  }
  // Not -1, because OnMouseMove compares the result with selected_: with nothing selected, a
  // pointer between the cells would seem to be over the selection and the old highlight would
  // stay.
  return count;
}

void COptionTreeImagePicker::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  if (tree_ == nullptr) return;
  const gfx::Rect client = GetClientRect();
  const int saved = canvas.SaveDC();
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetTextColor(GetSysColor(SysColor::kWindowText));
  canvas.SelectFont(COptionTree::GetNormalFont());
  canvas.FillSolidRect(client, GetSysColor(SysColor::kBtnFace));
  const int count = ImageCount();
  for (int i = 0; i < count && i < static_cast<int>(cells_.size()); ++i) {
    const gfx::Rect cell = cells_[static_cast<size_t>(i)];
    // Tested before the selection, so a selected image reached with the arrow keys under the
    // pointer shows raised. Frames reach 3 pixels into the 10-pixel gaps, which leaves 4 between
    // neighbours.
    if (cell.Contains(pointer_)) {
      DrawRaisedInnerEdge(canvas, Grown(cell, 3));
    } else if (i == selected_) {
      FillHalftone(canvas, Grown(cell, 3));
      DrawSunkenOuterEdge(canvas, Grown(cell, 3));
    }
    images_->Draw(canvas, i, {cell.left, cell.top});
  }
  if (count == 0) {
    gfx::Rect text_rect = client;
    canvas.DrawText("No Images.", text_rect, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
  }
  DrawRaisedEdge(canvas, client);
  canvas.RestoreDC(saved);
}

void COptionTreeImagePicker::OnMouseMove(unsigned flags, gfx::Point point) {
  // The highlight follows the pointer, except over the selected image, which shows pressed.
  if (ImageAt(point) == selected_) return;
  pointer_ = point;
  Invalidate(false);
}

void COptionTreeImagePicker::OnLButtonUp(unsigned flags, gfx::Point point) {
  // A release outside the window skips the search and closes with the index unchanged.
  if (GetClientRect().Contains(point)) {
    int hit = -1;
    for (int i = 0; i < ImageCount() && i < static_cast<int>(cells_.size()); ++i) {
      const gfx::Rect cell = cells_[static_cast<size_t>(i)];
      // The selected image also accepts clicks on its frame: a cell starting at 10 reacts from 7.
      if ((i == selected_ ? Grown(cell, 3) : cell).Contains(point)) {
        hit = i;
        break;
      }
    }
    if (hit < 0) return;  // between the images: stays open
    selected_ = hit;
  }
  // Taken before Report, because afterwards this object may already be deleted and its members
  // must not be read.
  const win::WindowHandle self = Handle();
  Report();
  if (win::Windows().FromHandle(self) == this) Close();
}

void COptionTreeImagePicker::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  if (selected_ == -1) return;
  const int count = ImageCount();
  switch (virtual_key) {
    case win::kVkReturn: {
      const win::WindowHandle self = Handle();
      Report();
      if (win::Windows().FromHandle(self) == this) Close();
      return;
    }
    case win::kVkEscape:
      Close();
      return;
    case win::kVkLeft:
      if (selected_ > 0) --selected_;
      break;
    case win::kVkUp:
      if (selected_ >= columns_) selected_ -= columns_;
      break;
    case win::kVkRight:
      if (selected_ + 1 < count) ++selected_;
      break;
    case win::kVkDown:
      // Up and Down stay put when the target row has no image there: with 7 images in 3 columns,
      // Down from 5 would give 8 and is refused. Left and Right run on from one row to the next.
      if (selected_ + columns_ < count) selected_ += columns_;
      break;
    default:
      return;
  }
  Invalidate(false);
}

void COptionTreeImagePicker::OnKillFocus(win::Window* new_focus) {
  Report();
  if (IsWindow() && win::Windows().GetCapture() == this) win::Windows().ReleaseCapture();
}

void COptionTreeImagePicker::Report() {
  if (win::Window* owner = win::Windows().FromHandle(owner_))
    owner->SendMessage(kWmImagePickerSelection, 0, selected_);
}

void COptionTreeImagePicker::Close() {
  // Set first, so that messages arriving during the teardown do not make WindowProc take the
  // capture again.
  closing_ = true;
  if (win::Windows().GetCapture() == this) win::Windows().ReleaseCapture();
  // The object may be gone when this returns, so nothing may follow it here or in the callers.
  DestroyWindow();
}

void COptionTreeImagePicker::OnDestroy() {
  // Set here as well, since the window can be destroyed from outside without passing through
  // Close.
  closing_ = true;
  Report();
}

void COptionTreeImagePicker::PostNcDestroy() { delete this; }

}  // namespace controls
