/*
 * Runs a number field with an up and a down arrow, where the value exists only as the text of the
 * child edit. Setters write that text, getters parse it, and a step reads it, adds or subtracts
 * one, checks the range and writes it back. Steps come from mouse presses, from the repeat timer
 * while a button is held, and from messages the edit sends for its arrow keys. Setters and getters
 * have an effect only once OnCreate has made the edit. Painting reads the value again to grey the
 * arrow that has reached its limit.
 */
#include "controls/optiontree/option_tree_spinner_button.h"

#include <climits>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_edit_number.h"
#include "gfx/canvas.h"
#include "win/control_drawing.h"
#include "win/system_metrics.h"

namespace controls {

namespace {

using win::GetSysColor;
using win::SysColor;

// A pushed button shifts its arrow by one pixel right and down. The inactive state changes only
// the arrow's colour.
void DrawArrowButton(gfx::Canvas& canvas, const gfx::Rect& rect, win::ArrowDirection direction, bool pushed,
                     bool inactive) {
  win::DrawButtonFace(canvas, rect, pushed);
  const gfx::Rect glyph = pushed ? rect.Offset(1, 1) : rect;
  win::DrawArrowGlyph(canvas, glyph, direction,
                      GetSysColor(inactive ? SysColor::kGrayText : SysColor::kBtnText));
}

}  // namespace

// One missing setting discards the other as well. Delay 1 and speed 31 give 250 * 2 = 500 ms and
// 400 - 372 = 28 ms. The values are not checked here, so callers must keep to the stated ranges
// for the interval to stay positive.
COptionTreeSpinnerButton::RepeatTiming COptionTreeSpinnerButton::KeyboardRepeatTiming(
    std::optional<int> delay_setting, std::optional<int> speed_setting) {
  if (!delay_setting || !speed_setting) return {500, 200};
  return {250 * (*delay_setting + 1), 400 - 12 * *speed_setting};
}

COptionTreeSpinnerButton::COptionTreeSpinnerButton() = default;

// The window must be destroyed here, while edit_ is still alive, because OnDestroy uses it.
COptionTreeSpinnerButton::~COptionTreeSpinnerButton() { DestroyWindow(); }

// Leaves the text untouched. The repaint is needed because the greying of the arrows depends on
// the range.
void COptionTreeSpinnerButton::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  Invalidate();
}

void COptionTreeSpinnerButton::GetRange(double& minimum, double& maximum) const {
  minimum = minimum_;
  maximum = maximum_;
}

// Several bits may be passed at once; bits outside the mask keep their state.
void COptionTreeSpinnerButton::SetOption(uint32_t bits, bool on) {
  options_ = on ? (options_ | bits) : (options_ & ~bits);
  Invalidate();
}

// Without the edit window the value is dropped, not kept for later. WriteValueText marks the write
// as the program's own, so it succeeds even when the user may not type.
void COptionTreeSpinnerButton::SetDoubleValue(double value) {
  if (edit_.IsWindow()) edit_.WriteValueText(FormatFixed(value, 0));
}

void COptionTreeSpinnerButton::SetFloatValue(float value) { SetDoubleValue(static_cast<double>(value)); }

void COptionTreeSpinnerButton::SetLongValue(long value) {
  if (edit_.IsWindow()) edit_.WriteValueText(std::to_string(value));
}

void COptionTreeSpinnerButton::SetIntValue(int value) {
  if (edit_.IsWindow()) edit_.WriteValueText(std::to_string(value));
}

void COptionTreeSpinnerButton::SetUIntValue(uint32_t value) {
  if (edit_.IsWindow()) edit_.WriteValueText(std::to_string(value));
}

// The output is valid only when the result is true; on failure it stays 0, which is also a
// possible value.
bool COptionTreeSpinnerButton::GetDoubleValue(double& value) const {
  value = 0;
  if (!edit_.IsWindow()) return false;
  const std::optional<double> read = ReadLeadingDouble(edit_.GetWindowText());
  if (!read) return false;
  value = *read;
  return true;
}

// Reads through the double getter and then narrows, so digits beyond float precision are lost:
// 16777217 comes back as 16777216.
bool COptionTreeSpinnerButton::GetFloatValue(float& value) const {
  value = 0;
  double wide = 0;
  if (!GetDoubleValue(wide)) return false;
  value = static_cast<float>(wide);
  return true;
}

// The limits are those of the platform's long, so the accepted range follows its width.
bool COptionTreeSpinnerButton::GetLongValue(long& value) const {
  value = 0;
  if (!edit_.IsWindow()) return false;
  const std::optional<int64_t> read = ReadIntegerText(edit_.GetWindowText(), LONG_MIN, LONG_MAX, true);
  if (!read) return false;
  value = static_cast<long>(*read);
  return true;
}

bool COptionTreeSpinnerButton::GetIntValue(int& value) const {
  value = 0;
  if (!edit_.IsWindow()) return false;
  const std::optional<int64_t> read = ReadIntegerText(edit_.GetWindowText(), INT_MIN, INT_MAX, true);
  if (!read) return false;
  value = static_cast<int>(*read);
  return true;
}

bool COptionTreeSpinnerButton::GetUIntValue(uint32_t& value) const {
  value = 0;
  if (!edit_.IsWindow()) return false;
  // The 64-bit result can hold all of the unsigned 32-bit range, so the cast below loses nothing.
  const std::optional<int64_t> read = ReadIntegerText(edit_.GetWindowText(), 0, UINT32_MAX, false);
  if (!read) return false;
  value = static_cast<uint32_t>(*read);
  return true;
}

std::string COptionTreeSpinnerButton::GetText() const {
  return edit_.IsWindow() ? edit_.GetWindowText() : std::string();
}

double COptionTreeSpinnerButton::StepValue() const { return ReadLeadingDouble(GetText()).value_or(0.0); }

void COptionTreeSpinnerButton::WriteStep(double value) {
  SetDoubleValue(value);
  Invalidate();
}

// With the default range of 0 to 100, a step from 99 writes 100. From 100 the next value is 101,
// so wrapping writes 0 and otherwise the text stays as it is.
void COptionTreeSpinnerButton::StepUp() {
  const double next = StepValue() + 1;
  if (GetOption(kSpinnerOptionWrapAround))
    WriteStep(next > maximum_ ? minimum_ : next);
  else if (next <= maximum_)
    WriteStep(next);
}

// Mirrors StepUp: from 0 with the default range the next value is -1, so wrapping writes 100 and
// otherwise nothing is written.
void COptionTreeSpinnerButton::StepDown() {
  const double next = StepValue() - 1;
  if (GetOption(kSpinnerOptionWrapAround))
    WriteStep(next >= minimum_ ? next : maximum_);
  else if (next >= minimum_)
    WriteStep(next);
}

// The edit reaches the spinner through these messages. The step messages are sent and finish
// before the edit carries on, while the text change is posted and only repaints the arrows.
// Anything else, kSpinnerMsgCommit included, goes to the base class.
win::LResult COptionTreeSpinnerButton::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  switch (message) {
    case kSpinnerMsgTextChanged:
      Invalidate();
      return 0;
    case kSpinnerMsgStepUp:
      StepUp();
      return 0;
    case kSpinnerMsgStepDown:
      StepDown();
      return 0;
    default:
      return win::Window::WindowProc(message, wparam, lparam);
  }
}

// Returning -1 makes the creation of the spinner window fail when the edit cannot be made.
int COptionTreeSpinnerButton::OnCreate() {
  const gfx::Rect client = GetClientRect();
  if (!edit_.CreateControl(this, {0, 0, client.right - kSpinnerButtonWidth, client.bottom}, kSpinnerEditId,
                           {}, win::kWsChild | win::kWsVisible | win::kEsNumber)) {
    return -1;
  }
  edit_.SetSel(0, 0);
  edit_.SetFont(COptionTree::GetNormalFont(), false);
  // Linked only after creation. Until then the edit has no spinner to notify and DirectEditing
  // answers true.
  edit_.SetSpinner(this);
  // This system offers no keyboard settings to read.
  timing_ = KeyboardRepeatTiming(std::nullopt, std::nullopt);
  return 0;
}

// Stops a repeat still running, so no tick arrives for a destroyed field.
void COptionTreeSpinnerButton::OnDestroy() {
  KillTimer(kSpinnerRepeatTimer);
  edit_.DestroyWindow();
}

// The check matters because size and move notifications can arrive before the edit exists.
void COptionTreeSpinnerButton::LayoutEdit() {
  if (!edit_.IsWindow()) return;
  const gfx::Rect client = GetClientRect();
  edit_.MoveWindow({0, 0, client.right - kSpinnerButtonWidth, client.bottom});
  edit_.ShowWindow(win::kSwShow);
}

void COptionTreeSpinnerButton::OnSize(int type, int cx, int cy) { LayoutEdit(); }

void COptionTreeSpinnerButton::OnMove(int x, int y) { LayoutEdit(); }

// A client area of 100 by 21 gives an up button from 83 to 98 across and 0 to 10 down, and a down
// button from 10 to 21. The lower one takes the odd pixel, two pixels stay free at the right, and
// the edit ends at 83 where the buttons begin.
void COptionTreeSpinnerButton::ComputeButtonRects() {
  const gfx::Rect client = GetClientRect();
  const int w = client.Width();
  const int h = client.Height();
  up_rect_ = {w - kSpinnerButtonWidth, 0, w - 2, h / 2};
  down_rect_ = {w - kSpinnerButtonWidth, h / 2, w - 2, h};
}

void COptionTreeSpinnerButton::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  // Computed before the tree check, so the rectangle getters are current even when nothing is
  // painted.
  ComputeButtonRects();
  if (tree_ == nullptr) return;
  canvas.FillSolidRect(GetClientRect(), GetSysColor(SysColor::kBtnFace));
  // When wrapping, both arrows can always step, so neither is greyed and the value is not read.
  if (GetOption(kSpinnerOptionWrapAround)) {
    DrawArrowButton(canvas, up_rect_, win::ArrowDirection::kUp, up_pressed_, false);
    DrawArrowButton(canvas, down_rect_, win::ArrowDirection::kDown, down_pressed_, false);
    return;
  }
  // Empty or non-numeric text counts as 0 here, as it does for stepping. At 100 in a range of 0 to
  // 100 the up arrow is grey and is not drawn pushed, even while it is held.
  const double value = StepValue();
  const bool up_inactive = value >= maximum_;
  const bool down_inactive = !(value > minimum_);
  DrawArrowButton(canvas, up_rect_, win::ArrowDirection::kUp, up_pressed_ && !up_inactive, up_inactive);
  DrawArrowButton(canvas, down_rect_, win::ArrowDirection::kDown, down_pressed_ && !down_inactive,
                  down_inactive);
}

// Recomputes the rectangles so that a press after a resize does not test old positions. The
// pressed flag is set even if the step is refused at a limit; OnPaint hides that case.
void COptionTreeSpinnerButton::PressAt(gfx::Point point) {
  ComputeButtonRects();
  if (up_rect_.Contains(point)) {
    up_pressed_ = true;
    StepUp();
  } else if (down_rect_.Contains(point)) {
    down_pressed_ = true;
    StepDown();
  }
}

// Takes the first step at once, then waits the longer delay before repeating. Capturing the mouse
// makes the release arrive here even when the pointer has left the window, which is what stops the
// timer.
void COptionTreeSpinnerButton::OnLButtonDown(unsigned flags, gfx::Point point) {
  up_pressed_ = false;
  down_pressed_ = false;
  press_point_ = point;
  PressAt(point);
  Invalidate();
  SetCapture();
  SetTimer(kSpinnerRepeatTimer, timing_.delay_ms);
  first_repeat_ = true;
}

void COptionTreeSpinnerButton::OnLButtonUp(unsigned flags, gfx::Point point) {
  KillTimer(kSpinnerRepeatTimer);
  win::Windows().ReleaseCapture();
  up_pressed_ = false;
  down_pressed_ = false;
  Invalidate();
}

// The first tick replaces the delay with the shorter interval under the same timer id. With the
// default timing, steps fall at 0, 500, 700 and 900 ms after the press.
void COptionTreeSpinnerButton::OnTimer(uintptr_t id) {
  if (id != kSpinnerRepeatTimer) return;
  if (first_repeat_) {
    SetTimer(kSpinnerRepeatTimer, timing_.interval_ms);
    first_repeat_ = false;
  }
  // The press point, not the pointer: the repeat goes on wherever the pointer has moved.
  PressAt(press_point_);
  Invalidate();
}

}  // namespace controls
