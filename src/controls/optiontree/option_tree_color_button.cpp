/*
 * Draws a colour button and stands between the colour picker and the button's parent. A click
 * marks the picker as open and creates it with the button as its target; the picker's messages
 * then arrive in WindowProc, which updates the stored colour and passes the news on. The open mark
 * keeps the button looking pressed until an end or cancel message clears it. Painting reads only
 * this stored state, so a change has to be followed by a redraw.
 */
#include "controls/optiontree/option_tree_color_button.h"

#include "controls/optiontree/option_tree_color_picker.h"
#include "gfx/canvas.h"
#include "win/control_drawing.h"
#include "win/data_exchange.h"
#include "win/dialog.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

// The platform's application-workspace colour: what an automatic colour shows.
constexpr gfx::Color kAppWorkspace = gfx::Rgb(171, 171, 171);

// A filled triangle pointing down with its apex below the middle of the top edge.
void DrawDownTriangle(gfx::Canvas& canvas, int left, int top, gfx::Color color) {
  // With left 10 and top 20 the corners are (10,20), (14,20) and (12,22).
  const gfx::Point points[] = {{left, top}, {left + 4, top}, {left + 2, top + 2}};
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 1, color});
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, color});
  canvas.Polygon(points);
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
}

}  // namespace

// The colour itself starts as kAutomaticColor, so a new button shows this default grey.
COptionTreeFontSelColorButton::COptionTreeFontSelColorButton()
    : win::Button(), default_color_(kAppWorkspace) {}

void COptionTreeFontSelColorButton::SetColor(gfx::Color color) {
  color_ = color;
  // Before the window exists the value is only stored, and the first paint picks it up. The parent
  // is not told, so setting a colour from code raises no change message.
  if (!IsWindow()) return;
  RedrawWindow();
}

void COptionTreeFontSelColorButton::Click() {
  if (!IsInputEnabled()) return;
  // Set before the picker is created, since the picker's end or cancel message is what clears it.
  picker_open_ = true;
  Invalidate(true);
  const gfx::Rect rect = GetWindowRect();
  // The picker owns itself: it deletes itself when its window ends.
  new COptionTreeColorPicker(rect.left, rect.bottom, color_, default_color_, this, default_text_,
                             custom_text_);
  TellParent(kWmColorButtonPickerOpened, color_);
}

// SendMessage returns only after the parent has handled the message, so the order of calls below
// is the order the parent sees. Without a parent the message is dropped.
void COptionTreeFontSelColorButton::TellParent(uint32_t message, gfx::Color color) {
  if (win::Window* parent = GetParent()) parent->SendMessage(message, color, GetDlgCtrlID());
}

win::LResult COptionTreeFontSelColorButton::WindowProc(uint32_t message, win::WParam wparam,
                                                       win::LParam lparam) {
  // Meaningful only for the picker messages; the default branch passes the untouched wparam on.
  const auto color = static_cast<gfx::Color>(wparam);
  switch (message) {
    case kWmColorPickerSelEnd: {
      picker_open_ = false;
      // Read before SetColor overwrites it, for the comparison below. With tracking on, a preview
      // may already have stored the chosen colour; the two are then equal and no further change
      // message follows, the parent having had it with the preview.
      const gfx::Color old = color_;
      SetColor(color);
      TellParent(kWmColorButtonPickerEnded, color);
      TellParent(kWmColorPickerSelEnd, color);
      if (color != old) TellParent(kWmColorPickerSelChange, color);
      return 0;
    }
    case kWmColorPickerSelCancel:
      picker_open_ = false;
      // The button keeps no copy of the colour from before the previews; it takes whatever colour
      // the cancel message carries.
      SetColor(color);
      TellParent(kWmColorButtonPickerEnded, color);
      TellParent(kWmColorPickerSelCancel, color);
      return 0;
    case kWmColorPickerSelChange:
      // Without tracking the preview reaches only the parent, and the swatch keeps its colour.
      if (track_) color_ = color;
      RedrawWindow();
      TellParent(kWmColorPickerSelChange, color);
      return 0;
    default:
      return win::Button::WindowProc(message, wparam, lparam);
  }
}

void COptionTreeFontSelColorButton::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  // An open picker counts as pressed and focused, even while the focus is elsewhere.
  const bool selected = picker_open_ || IsPressed();
  const bool focused = picker_open_ || HasFocus();
  const bool disabled = !IsWindowEnabled();
  const gfx::Rect client = GetClientRect();
  win::DrawButtonFace(canvas, client, selected);
  gfx::Rect content{client.left + win::kEdgeWidth, client.top + win::kEdgeHeight,
                    client.right - win::kEdgeWidth, client.bottom - win::kEdgeHeight};
  // The arrow, separator and swatch are all placed from content, so this one shift moves them
  // together.
  if (selected) content = content.Offset(1, 1);
  if (focused) canvas.DrawFocusRect({content.left, content.top, content.right - 1, content.bottom});
  content = {content.left + win::kEdgeWidth, content.top + win::kEdgeHeight, content.right - win::kEdgeWidth,
             content.bottom - win::kEdgeHeight};

  // Laid out from the right edge inwards. With an edge width of 2 and content.right at 96, arrow_x
  // is 95, the arrow spans 91 to 95, the separator fills columns 88 and 89, and the swatch ends at
  // 85.
  const int arrow_x = content.right - win::kEdgeWidth / 2;
  const int mid = (content.top + content.bottom) / 2;
  DrawDownTriangle(canvas, arrow_x - 4, mid - 1,
                   disabled ? GetSysColor(SysColor::kGrayText) : gfx::Rgb(0, 0, 0));

  // The etched separator left of the arrow.
  content.right = arrow_x - 4 - win::kEdgeWidth / 2;
  canvas.FillSolidRect({content.right - 2, content.top, content.right - 1, content.bottom},
                       GetSysColor(SysColor::kBtnShadow));
  canvas.FillSolidRect({content.right - 1, content.top, content.right, content.bottom},
                       GetSysColor(SysColor::kBtnHighlight));
  content.right -= 2 * win::kEdgeWidth + 1;
  // A disabled button shows no swatch, only its face, separator and grey arrow.
  if (disabled) return;

  // The default is substituted only for drawing; GetColor still returns kAutomaticColor.
  canvas.FillSolidRect(content, color_ == kAutomaticColor ? default_color_ : color_);
  canvas.FrameRect(content, {gfx::BrushStyle::kSolid, gfx::Rgb(0, 0, 0)});
}

void ExchangeColorButton(win::DataExchange& dx, int id, gfx::Color& value) {
  if (!dx.Active()) return;
  auto* button = dx.Dlg().Item<COptionTreeFontSelColorButton>(id);
  if (button == nullptr) return;
  // A saved value can be kAutomaticColor, so code that reads it must expect that as well as real
  // colours. When the exchange is inactive or the button is not found, value keeps what it had.
  if (dx.Saving())
    value = button->GetColor();
  else
    button->SetColor(value);
}

}  // namespace controls
