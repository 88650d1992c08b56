/*
 * Draws a toolbar from its model and turns pointer and key input into commands posted to the
 * command window. No button position is stored: ButtonRect adds up the widths at each call, and
 * painting, hit tests and tip placement all build on it. Mouse messages pass through
 * PreTranslateMessage to TrackTool, which starts the waits for tip and prompt, while pressed_
 * links a button press to its release. The keys enter through TakeKeys and share the check rules,
 * the tip state and the message pane with the pointer. CreateToolBar comes first, as it sets the
 * command window the rest relies on.
 */
#include "win/toolbar_window.h"

#include <algorithm>
#include <optional>

#include "gfx/canvas.h"
#include "win/command_target.h"
#include "win/control_drawing.h"
#include "win/image_list.h"
#include "win/system_metrics.h"

namespace win {
namespace {

// The first two timers are the waits before a prompt and before a tip, the third is the life of a
// shown tip. OnTimer kills the one that fired, so each runs once per SetTimer.
constexpr uintptr_t kFlyByTimer = 1;
constexpr uintptr_t kToolTipTimer = 2;
constexpr uintptr_t kToolTipShowTimer = 3;
// The lit button's mark: wide enough to see at a glance, inside the button's edge.
constexpr int kKeyMarkWidth = 2;

// Relies on the Windows numbering, where the messages from mouse move to middle button up follow
// each other without a gap.
bool IsToolBarMouseMessage(uint32_t message) { return message >= kWmMouseMove && message <= kWmMButtonUp; }

// The second press of a quick pair arrives as a double click instead of a button down, so the left
// one counts as a press too.
bool IsButtonDown(uint32_t message) {
  return message == kWmLButtonDown || message == kWmRButtonDown || message == kWmMButtonDown ||
         message == kWmLButtonDblClk;
}

// Says nothing about enabled: a grey button passes, and callers that need a usable one test that
// as well.
bool IsPushable(const ToolButton& button) {
  return !button.hidden && button.style != ToolButtonStyle::kSeparator;
}

}  // namespace

bool ToolBarWindow::CreateToolBar(Window& parent, const gfx::Rect& rect, int id, uint32_t style,
                                  Window* command_window) {
  // Set before Create, so it is already in place for whatever runs during the creation.
  command_window_ = command_window != nullptr ? command_window : &parent;
  if (!Create(&parent, rect, kWsChild | kWsVisible | style, id)) return false;
  SetBackground(GetSysColor(SysColor::kBtnFace));
  SetAcceptsFocus(false);
  return true;
}

void ToolBarWindow::SetDropDownArrow(int id, bool on) {
  if (on) {
    drop_down_.insert(id);
  } else {
    drop_down_.erase(id);
  }
  // An arrow makes its button kArrowWidth wider and moves all buttons to its right, so the whole
  // bar is repainted.
  Invalidate();
}

void ToolBarWindow::SetSeparatorWidth(int id, int width) {
  separator_widths_.emplace_back(id, width);
  Invalidate();
}

// A hidden button has no width, so the ones after it close up. A plain button of the default width
// takes 24 pixels, with an arrow 24 + 12 = 36.
int ToolBarWindow::ButtonWidth(const ToolButton& button) const {
  if (button.hidden) return 0;
  for (const auto& [id, width] : separator_widths_) {
    if (id == button.id && button.style == ToolButtonStyle::kSeparator) return width;
  }
  if (button.style == ToolButtonStyle::kSeparator) return kSeparatorWidth;
  return button_width_ + (drop_down_.contains(button.id) ? kArrowWidth : 0);
}

// Walks from the left margin of 4 pixels. With a button, a plain separator and a button of default
// width the left edges are 4, 28 and 36, so index 2 gives {36, 3, 60, 25}. An index past the end
// gives an empty rectangle.
gfx::Rect ToolBarWindow::ButtonRect(size_t index) const {
  int x = 4;
  for (size_t i = 0; i < model_.Count(); ++i) {
    const int width = ButtonWidth(model_.At(i));
    if (i == index) return {x, 3, x + width, 3 + kButtonHeight};
    x += width;
  }
  return {};
}

int ToolBarWindow::NeededWidth() const {
  // The 4 pixels ButtonRect leaves on the left and as many on the right.
  int width = 8;
  for (size_t i = 0; i < model_.Count(); ++i) width += ButtonWidth(model_.At(i));
  return width;
}

// Compares with what OnPaint last recorded, so a change of enabled, of checked or of the number of
// buttons brings a repaint, and an unchanged bar does not flicker at each update pass.
void ToolBarWindow::Refresh() {
  std::vector<std::pair<bool, bool>> states;
  for (size_t i = 0; i < model_.Count(); ++i) states.emplace_back(model_.At(i).enabled, model_.At(i).checked);
  if (states != painted_states_) Invalidate();
}

void ToolBarWindow::UpdateButtons() {
  if (command_window_ != nullptr && command_window_->IsWindow()) model_.Update(*command_window_);
  // The update may have greyed the hot button, or the model may have lost buttons since the index
  // was taken; in both cases it must not stay raised.
  if (hot_index_ >= 0 && (static_cast<size_t>(hot_index_) >= model_.Count() ||
                          !model_.At(static_cast<size_t>(hot_index_)).enabled)) {
    SetHot(-1);
  }
  Refresh();
}

void ToolBarWindow::DrawButtonImage(gfx::Canvas& canvas, const ToolButton& button, const gfx::Rect& box,
                                    bool enabled) {
  if (images_ == nullptr || button.image < 0) return;
  const gfx::Size size = images_->ImageSize();
  // Centred by halving the spare room: a 16 by 15 picture in a box of 24 by 22 starts 4 pixels in
  // and 3 down.
  images_->Draw(canvas, button.image,
                {box.left + (box.Width() - size.cx) / 2, box.top + (box.Height() - size.cy) / 2}, !enabled,
                GetSysColor(SysColor::kBtnFace));
}

std::string ToolBarWindow::ToolTipText(int id) const {
  const std::optional<size_t> index = model_.CommandToIndex(id);
  return index ? model_.At(*index).tooltip : std::string();
}

void ToolBarWindow::OnPaint(gfx::Canvas& canvas, const gfx::Rect&) {
  const gfx::Rect client = GetClientRect();
  canvas.FillSolidRect(client, GetSysColor(SysColor::kBtnFace));
  DrawEdge3d(canvas, client, false);
  // The gripper of a docked bar.
  canvas.FillSolidRect({2, 4, 3, client.bottom - 4}, GetSysColor(SysColor::kBtnShadow));
  painted_states_.clear();
  for (size_t i = 0; i < model_.Count(); ++i) {
    const ToolButton& button = model_.At(i);
    // Recorded before hidden buttons and separators are skipped, so the list has one entry per
    // model index, as Refresh builds it.
    painted_states_.emplace_back(button.enabled, button.checked);
    if (!IsPushable(button)) {
      // Only a separator without an id gets the two-coloured groove; one with an id is a gap,
      // which SetSeparatorWidth can size for a control.
      if (!button.hidden && button.id == 0) {
        const gfx::Rect r = ButtonRect(i);
        const int mid = (r.left + r.right) / 2;
        canvas.FillSolidRect({mid - 1, r.top + 2, mid, r.bottom - 2}, GetSysColor(SysColor::kBtnShadow));
        canvas.FillSolidRect({mid, r.top + 2, mid + 1, r.bottom - 2}, GetSysColor(SysColor::kBtnHighlight));
      }
      continue;
    }
    const gfx::Rect r = ButtonRect(i);
    // A checked button and one held by the mouse look the same.
    const bool pressed = static_cast<int>(i) == pressed_ || button.checked;
    if (pressed) {
      DrawEdge3d(canvas, r, true);
    } else if (IsFlat() && static_cast<int>(i) == hot_index_) {
      DrawEdge3d(canvas, r, false);
    }
    // The picture keeps to the button's own width and leaves out the arrow part; it moves by one
    // pixel when pressed, with the sunken edge.
    gfx::Rect image{r.left, r.top, r.left + button_width_, r.bottom};
    if (pressed) image = image.Offset(1, 1);
    DrawButtonImage(canvas, button, image, button.enabled);
    if (has_keys_ && static_cast<int>(i) == key_index_) {
      const int in = 1;
      canvas.FillSolidRect({r.left + in, r.top + in, r.right - in, r.top + in + kKeyMarkWidth},
                           kKeyMarkColour);
      canvas.FillSolidRect({r.left + in, r.bottom - in - kKeyMarkWidth, r.right - in, r.bottom - in},
                           kKeyMarkColour);
      canvas.FillSolidRect({r.left + in, r.top + in, r.left + in + kKeyMarkWidth, r.bottom - in},
                           kKeyMarkColour);
      canvas.FillSolidRect({r.right - in - kKeyMarkWidth, r.top + in, r.right - in, r.bottom - in},
                           kKeyMarkColour);
    }
    if (drop_down_.contains(button.id)) {
      const int ax = r.right - kArrowWidth / 2 - 1;
      const int ay = (r.top + r.bottom) / 2;
      const gfx::Color color =
          button.enabled ? GetSysColor(SysColor::kBtnText) : GetSysColor(SysColor::kGrayText);
      // Three rows, each a pixel shorter at both ends, make a triangle pointing down. With r.right
      // at 64, ax is 57 and the rows cover 55 to 60, 56 to 59 and 57 to 58, the right ends not
      // included.
      for (int row = 0; row < 3; ++row) {
        canvas.FillSolidRect({ax - 2 + row, ay - 1 + row, ax + 3 - row, ay + row}, color);
      }
    }
  }
}

// Leaves out grey buttons, as they must not light up; ToolHitTest includes them, so that they
// still show a tip and a prompt.
int ToolBarWindow::ButtonAt(gfx::Point point) const {
  for (size_t i = 0; i < model_.Count(); ++i) {
    const ToolButton& button = model_.At(i);
    if (IsPushable(button) && button.enabled && ButtonRect(i).Contains(point)) return static_cast<int>(i);
  }
  return -1;
}

void ToolBarWindow::SetHot(int index) {
  if (index == hot_index_) return;
  hot_index_ = index;
  // Only the flat style draws the hot button differently, so other bars are spared the repaint.
  if (IsFlat()) Invalidate();
}

void ToolBarWindow::OnLButtonDown(unsigned, gfx::Point point) {
  for (size_t i = 0; i < model_.Count(); ++i) {
    const gfx::Rect r = ButtonRect(i);
    if (!r.Contains(point) || !IsPushable(model_.At(i))) continue;
    ToolButton& button = model_.At(i);
    // The bar learns what its commands can do at the frame's idle update, a timer: a command
    // just run (">>" of a page) may have made this one possible ("<<") before the bar shows it.
    // A click on a grey button asks its command's update handler now instead of getting lost.
    if (!button.enabled && command_window_ != nullptr && command_window_->IsWindow()) {
      // Without an answer from the handler the button stays grey and the click ends below.
      if (const std::optional<bool> enabled = UpdateCommand(*command_window_, button.id).Enabled()) {
        button.enabled = *enabled;
        Refresh();
      }
    }
    if (!button.enabled) return;
    // The arrow opens its list on the press. pressed_ stays unset, so the release that follows
    // posts no command. For a button from 4 to 40 the arrow part begins at x = 28.
    if (drop_down_.contains(button.id) && point.x >= r.right - kArrowWidth) {
      if (drop_down_handler_) drop_down_handler_(button.id, ClientToScreen(r));
      return;
    }
    pressed_ = static_cast<int>(i);
    // With the capture the release arrives here even when the pointer has left the bar, so
    // pressed_ cannot stay set because of that.
    SetCapture();
    Invalidate();
    return;
  }
}

// Runs before the command is posted, so its handler already finds the new checked state in the
// model.
void ToolBarWindow::ApplyCheckStyle(size_t index) {
  ToolButton& button = model_.At(index);
  if (button.style == ToolButtonStyle::kCheck) {
    button.checked = !button.checked;
  } else if (button.style == ToolButtonStyle::kCheckGroup) {
    // Goes back to the start of the unbroken run of group buttons, then sets the run so that only
    // index is down. With group, group, separator, group and index 1 it touches 0 and 1 and leaves
    // 3 alone. Pressing the button that is already down keeps it down.
    size_t first = index;
    while (first > 0 && model_.At(first - 1).style == ToolButtonStyle::kCheckGroup) --first;
    for (size_t i = first; i < model_.Count() && model_.At(i).style == ToolButtonStyle::kCheckGroup; ++i) {
      model_.At(i).checked = i == index;
    }
  }
}

void ToolBarWindow::OnLButtonUp(unsigned, gfx::Point point) {
  if (pressed_ < 0) return;
  const size_t index = static_cast<size_t>(pressed_);
  pressed_ = -1;
  // Another window may have taken the capture since the press; that one is left alone.
  if (Windows().GetCapture() == this) Windows().ReleaseCapture();
  Invalidate();
  // Letting go outside the button cancels the click. Range and enabled are tested again because
  // the model can change between press and release.
  if (index >= model_.Count() || !ButtonRect(index).Contains(point) || !model_.At(index).enabled) return;
  ApplyCheckStyle(index);
  if (command_window_ != nullptr && command_window_->IsWindow()) {
    // Posted rather than sent: the command runs after this method has returned, so it may change
    // the buttons freely.
    command_window_->PostMessage(kWmCommand, static_cast<WParam>(model_.At(index).id), 0);
  }
}

// Controls are asked before buttons. Zero stands for no tool, so children and buttons with id 0
// are passed over.
int ToolBarWindow::ToolHitTest(gfx::Point point) const {
  for (const Window* child : Children()) {
    if (child->GetDlgCtrlID() != 0 && child->IsWindowVisible() &&
        child->GetWindowRectInParent().Contains(point)) {
      return child->GetDlgCtrlID();
    }
  }
  for (size_t i = 0; i < model_.Count(); ++i) {
    const ToolButton& button = model_.At(i);
    if (!IsPushable(button) || button.id == 0) continue;
    if (ButtonRect(i).Contains(point)) return button.id;
  }
  return 0;
}

bool ToolBarWindow::PreTranslateMessage(uint32_t message, WParam, LParam) {
  if (IsToolBarMouseMessage(message)) TrackTool(message);
  // The message is only watched; false lets it go on to the window it was meant for.
  return false;
}

void ToolBarWindow::TrackTool(uint32_t message) {
  // The cursor position is asked for because the message may belong to a control on the bar, whose
  // coordinates are not the bar's.
  const gfx::Point point = ScreenToClient(Windows().CursorPos());
  SetHot(ButtonAt(point));
  const int hit = ToolHitTest(point);
  if (IsButtonDown(message)) {
    // A click puts the tip away; it comes back only on another tool.
    HideToolTip();
    // Ends a wait still running as well, or the tip would appear just after the click.
    KillTimer(kToolTipTimer);
    tip_suppressed_ = hit;
  }
  // Only a change of tool gets in here, so small moves over one button do not start the waits
  // again.
  if (hit != hover_tool_) {
    hover_tool_ = hit;
    // Reaching another tool lifts the block. If the press itself is the first message over a tool,
    // hit was stored just above and the block stays.
    if (hit != tip_suppressed_) tip_suppressed_ = 0;
    if (hit == 0) {
      HideToolTip();
      KillTimer(kToolTipTimer);
      KillTimer(kFlyByTimer);
      SetStatusText(0);
    } else {
      // Once a tip or a prompt shows, the next tool's follow without the wait.
      if (tip_shown_) {
        ShowToolTip();
      } else if (hit != tip_suppressed_) {
        SetTimer(kToolTipTimer, kToolTipDelayMs);
      }
      if (status_set_) {
        SetStatusText(hit);
      } else {
        SetTimer(kFlyByTimer, kFlyByDelayMs);
      }
    }
  }
  // hover_tool_ stays as it is, so resting on the clicked tool does not bring its prompt back; the
  // pointer has to reach another tool first.
  if (message == kWmLButtonUp && hit != 0) {
    KillTimer(kFlyByTimer);
    SetStatusText(0);
  }
}

void ToolBarWindow::OnMouseLeave() {
  SetHot(-1);
  // Cleared so that coming back to the same tool counts as a change and starts the waits afresh,
  // even after a click there.
  hover_tool_ = 0;
  tip_suppressed_ = 0;
  HideToolTip();
  KillTimer(kToolTipTimer);
  KillTimer(kFlyByTimer);
  SetStatusText(0);
}

void ToolBarWindow::OnTimer(uintptr_t id) {
  if (id != kFlyByTimer && id != kToolTipTimer && id != kToolTipShowTimer) return;
  // Window timers repeat until they are killed.
  KillTimer(id);
  // Nothing pops up over a window that a modal dialog holds.
  const Window* top = GetTopLevel();
  // The pointer may have left all tools, or a dialog may have opened, while the wait was running.
  const bool usable = top != nullptr && top->IsInputEnabled() && hover_tool_ != 0;
  if (id == kFlyByTimer) {
    if (usable) SetStatusText(hover_tool_);
  } else if (id == kToolTipTimer) {
    if (usable && hover_tool_ != tip_suppressed_) ShowToolTip();
  } else {
    HideToolTip();
    // The tip's time is up: the tool counts as clicked, so its tip stays away while the pointer
    // rests there.
    tip_suppressed_ = hover_tool_;
  }
}

void ToolBarWindow::OnDestroy() {
  HideToolTip();
  hover_tool_ = 0;
  hot_index_ = -1;
  pressed_ = -1;
  // Only the flag is dropped; no idle message goes to the command window from here.
  status_set_ = false;
}

void ToolBarWindow::SetStatusText(int id) {
  if (command_window_ == nullptr || !command_window_->IsWindow()) return;
  if (id == 0) {
    // The idle message is sent only to replace a prompt of this bar, so text that others put in
    // the pane is not overwritten.
    if (!status_set_) return;
    status_set_ = false;
    command_window_->SendMessage(kWmSetMessageString, static_cast<WParam>(idle_message_));
    return;
  }
  status_set_ = true;
  command_window_->SendMessage(kWmSetMessageString, static_cast<WParam>(id));
}

void ToolBarWindow::ShowToolTip() {
  if (hover_tool_ == 0) return;
  const std::string text = ToolTipText(hover_tool_);
  // A tool without a text must also take away the tip left by the tool before it.
  if (text.empty()) {
    HideToolTip();
    return;
  }
  Windows().ShowToolTip(*this, Windows().CursorPos(), text);
  tip_shown_ = true;
  // Setting a running timer again restarts it, so a tip that follows from the next tool has its
  // full time too.
  SetTimer(kToolTipShowTimer, kToolTipShowMs);
}

void ToolBarWindow::HideToolTip() {
  if (!tip_shown_) return;
  tip_shown_ = false;
  KillTimer(kToolTipShowTimer);
  const auto& tip = Windows().CurrentToolTip();
  // The host's current tip may belong to another window by now; only the bar's own is taken away.
  if (tip && tip->owner == Handle()) Windows().HideToolTip();
}

bool ToolBarWindow::OnCommand(WParam wparam, LParam lparam) {
  // The controls on the bar talk to the command window, as docked control bars pass them on.
  if (command_window_ != nullptr && command_window_->IsWindow()) {
    return command_window_->SendMessage(kWmCommand, wparam, lparam) != 0;
  }
  return false;
}

bool ToolBarWindow::HasEnabledButton() const { return EnabledButtonFrom(-1, 1) >= 0; }

// Tries each position once, index itself last, so a sole enabled button finds itself. The second
// remainder brings negative values back into range: from 0 with step -1 and 5 buttons, -1 becomes
// 4. An empty bar never enters the loop, so nothing is divided by zero.
int ToolBarWindow::EnabledButtonFrom(int index, int step) const {
  const auto count = static_cast<int>(model_.Count());
  for (int n = 1; n <= count; ++n) {
    const int i = ((index + step * n) % count + count) % count;
    const ToolButton& button = model_.At(static_cast<size_t>(i));
    if (IsPushable(button) && button.id != 0 && button.enabled) return i;
  }
  return -1;
}

void ToolBarWindow::TakeKeys() {
  if (!IsWindow()) return;
  // The states may date from the last update pass; the choice of the lit button needs current
  // ones.
  if (command_window_ != nullptr && command_window_->IsWindow()) model_.Update(*command_window_);
  const bool lit_usable = key_index_ >= 0 && static_cast<size_t>(key_index_) < model_.Count() &&
                          model_.At(static_cast<size_t>(key_index_)).enabled;
  if (!lit_usable) key_index_ = EnabledButtonFrom(-1, 1);
  // OnSetFocus runs inside SetFocus and reads this flag to tell keys given on purpose from focus
  // that came another way.
  taking_keys_ = true;
  SetFocus();
  taking_keys_ = false;
}

void ToolBarWindow::OnSetFocus(Window* old_focus) {
  if (!taking_keys_) {
    Window::OnSetFocus(old_focus);
    return;
  }
  has_keys_ = true;
  // Kept as a handle, not a pointer, as that window may be destroyed before Esc is pressed.
  keys_came_from_ = old_focus != nullptr && old_focus != this ? old_focus->Handle() : 0;
  ShowKeyTip();
  Invalidate();
}

// key_index_ is kept, so the next TakeKeys lights the same button if it is still enabled.
void ToolBarWindow::OnKillFocus(Window*) {
  if (!has_keys_) return;
  has_keys_ = false;
  HideToolTip();
  SetStatusText(0);
  Invalidate();
}

void ToolBarWindow::LightKeyButton(int index) {
  // The search gives -1 when nothing is enabled, and the lit index itself when no other button is.
  if (index < 0 || index == key_index_) return;
  key_index_ = index;
  ShowKeyTip();
  Invalidate();
}

std::optional<int> ToolBarWindow::RoomBesideInParent() const {
  const Window* parent = GetParent();
  if (parent == nullptr || !IsChild()) return std::nullopt;
  const gfx::Rect place = GetWindowRectInParent();
  int left = place.right;
  for (const Window* sibling : parent->Children()) {
    if (sibling == this || !sibling->IsWindowVisible()) continue;
    const gfx::Rect r = sibling->GetWindowRectInParent();
    // Only windows that share the bar's band of height and reach beyond its left edge push the
    // free room to the right. If the last of them ends at 300, a parent 520 wide leaves 220, which
    // is enough; one 480 wide leaves 180, which is not.
    if (r.top < place.bottom && r.bottom > place.top && r.right > place.left) left = std::max(left, r.right);
  }
  if (parent->GetClientRect().right - left < kKeyTipRoom) return std::nullopt;
  return left;
}

gfx::Point ToolBarWindow::KeyTipPoint() const {
  const gfx::Rect button = ButtonRect(static_cast<size_t>(key_index_));
  // Beside the buttons in the bar's own free room, where it covers nothing of the window below
  // (a sample's time and rate, a chart's neighbour). A bar as wide as its buttons (the main bar)
  // has none: the tip stands in the parent's free room of the bar's band, right of the bars
  // there; under the button, over the window below, only where neither has room.
  int end = 0;
  // Takes the largest right edge of the buttons, where the free room inside the bar begins.
  for (size_t i = 0; i < model_.Count(); ++i) end = std::max(end, ButtonRect(i).right);
  if (GetClientRect().right - end >= kKeyTipRoom) return {end + kSeparatorWidth, button.top + 2};
  // The room is given in the parent's coordinates, so the bar's own left is taken off. For a bar
  // at 100 and room from 300 the tip starts at 300 + 8 - 100 = 208.
  if (const std::optional<int> left = RoomBesideInParent())
    return {*left + kSeparatorWidth - GetWindowRectInParent().left, button.top + 2};
  return {button.left, button.bottom + 2};
}

void ToolBarWindow::ShowKeyTip() {
  if (key_index_ < 0) return;
  // What the pointer would show: a short button text ("Ch") says little by itself.
  const int id = model_.At(static_cast<size_t>(key_index_)).id;
  SetStatusText(id);
  const std::string text = ToolTipText(id);
  if (text.empty()) {
    HideToolTip();
    return;
  }
  // Placed at the computed point instead of the pointer. It sets the same flag and timer as a
  // pointer tip, so HideToolTip and the time limit serve both.
  Windows().ShowToolTip(*this, ClientToScreen(KeyTipPoint()), text, WindowSystem::TipPlace::kAtPoint);
  tip_shown_ = true;
  SetTimer(kToolTipShowTimer, kToolTipShowMs);
}

// Unlike a click, this asks the update handler even when the button looks enabled, so a state that
// is out of date cannot let the command through.
void ToolBarWindow::PressKeyButton() {
  if (key_index_ < 0 || static_cast<size_t>(key_index_) >= model_.Count()) return;
  const auto index = static_cast<size_t>(key_index_);
  if (command_window_ == nullptr || !command_window_->IsWindow()) return;
  // As a click: the command's own rule decides, asked now.
  if (const std::optional<bool> enabled = UpdateCommand(*command_window_, model_.At(index).id).Enabled())
    model_.At(index).enabled = *enabled;
  if (!model_.At(index).enabled) {
    Windows().MessageBeep();
    return;
  }
  ApplyCheckStyle(index);
  Invalidate();
  command_window_->PostMessage(kWmCommand, static_cast<WParam>(model_.At(index).id), 0);
}

void ToolBarWindow::OnKeyDown(int virtual_key, unsigned, unsigned) {
  // Combinations with Ctrl or Alt are not the bar's keys and do nothing here.
  if (!has_keys_ || Windows().IsKeyDown(kVkControl) || Windows().IsKeyDown(kVkMenu)) return;
  switch (virtual_key) {
    case kVkLeft:
      LightKeyButton(EnabledButtonFrom(key_index_, -1));
      break;
    case kVkRight:
      LightKeyButton(EnabledButtonFrom(key_index_, 1));
      break;
    case kVkHome:
      // Starting at -1 makes index 0 the first one tried.
      LightKeyButton(EnabledButtonFrom(-1, 1));
      break;
    case kVkEnd:
      // One step back from 0 wraps round to the last button.
      LightKeyButton(EnabledButtonFrom(0, -1));
      break;
    case kVkSpace:
    case kVkReturn:
      PressKeyButton();
      break;
    case kVkDown:
      // Passes the handler the same id and screen rectangle as a click on the arrow does.
      if (key_index_ >= 0 && drop_down_.contains(model_.At(static_cast<size_t>(key_index_)).id) &&
          drop_down_handler_) {
        drop_down_handler_(model_.At(static_cast<size_t>(key_index_)).id,
                           ClientToScreen(ButtonRect(static_cast<size_t>(key_index_))));
      }
      break;
    case kVkEscape:
      // A handler set by SetKeysBack takes the place of the default way back. Without one, nothing
      // happens if the earlier window no longer exists.
      if (keys_back_) {
        keys_back_();
      } else if (Window* back = Window::FromHandle(keys_came_from_); back != nullptr && back->IsWindow()) {
        back->SetFocus();
      }
      break;
    default:
      break;
  }
}

// Replaces only the picture: edges, key mark and arrow still come from OnPaint. The text is looked
// up by command id, and the button's image index plays no part.
void TextToolBarWindow::DrawButtonImage(gfx::Canvas& canvas, const ToolButton& button, const gfx::Rect& box,
                                        bool enabled) {
  const auto found = std::find_if(texts_.begin(), texts_.end(),
                                  [&](const ButtonText& entry) { return entry.id == button.id; });
  if (found == texts_.end()) return;
  gfx::Font font;
  font.height = 13;
  const gfx::Font old_font = canvas.SelectFont(font);
  canvas.SetBkMode(gfx::BkMode::kTransparent);
  canvas.SetTextColor(GetSysColor(enabled ? SysColor::kBtnText : SysColor::kGrayText));
  gfx::Rect r = box;
  canvas.DrawText(found->text, r, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
  // The canvas goes on to the next button, so its earlier font is put back.
  canvas.SelectFont(old_font);
}

}  // namespace win
