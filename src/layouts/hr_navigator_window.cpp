/*
 * Runs the navigator's window, its column of command buttons and the scale beside the plot. A
 * click or Space posts a command to the window, whose handler broadcasts it to the areas and then
 * lets the bar query its enabled states again; for the list-walking buttons these follow the end
 * flags of CHRNavigatorArea. The window reaches its bar through a stored handle, so bar calls do
 * nothing until CreateToolBar has succeeded. The scale stands apart and redraws from the numbers
 * that a range message brings.
 */
#include "layouts/hr_navigator_window.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/number_formatter.h"
#include "gfx/canvas.h"
#include "layouts/hr_navigator_area.h"
#include "layouts/legend_items.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/preset_font.h"
#include "win/command_target.h"
#include "win/control_drawing.h"
#include "win/messages.h"
#include "win/system_metrics.h"

namespace {

constexpr uint32_t kBarStyle = win::kWsChild | win::kWsVisible;
constexpr int kBarPadding = 2;

}  // namespace

// CHRNavigatorBar

CHRNavigatorBar::CHRNavigatorBar(std::vector<Button> buttons) : buttons_(std::move(buttons)) {
  font_.height = 13;
  font_.face = "Arial";
  // Gaps enter the model as separators, so a model index counts them too. pressed_ and key_button_
  // are such indices, not command ids.
  for (const Button& button : buttons_) {
    if (button.id == 0) {
      model_.AddSeparator();
    } else {
      model_.AddButton(button.id, -1, win::ToolButtonStyle::kButton, button.text);
    }
  }
  SetBackground(win::GetSysColor(win::SysColor::kBtnFace));
}

bool CHRNavigatorBar::CreateBar(win::Window& parent, win::Window& measure_on, win::Window& command_window) {
  // Must be set before UpdateButtons below, which returns at once without a command window.
  command_window_ = &command_window;
  // Every button takes the widest text's width; the first of equally wide texts decides.
  int widest = 0;
  {
    win::ClientDc dc(measure_on);
    const gfx::Font old = dc->SelectFont(font_);
    for (const Button& button : buttons_) widest = std::max(widest, dc->GetTextExtent(button.text).cx);
    dc->SelectFont(old);
  }
  // A widest text of 100 pixels gives buttons of 100 + 2 * 6 = 112 and a bar of 112 + 2 * 2 = 116.
  button_width_ = widest + 2 * kTextMargin;
  int height = 2 * kBarPadding;
  // Sixteen buttons and one gap need 2 * 2 + 16 * 22 + 8 = 364 pixels.
  for (const Button& button : buttons_) height += button.id == 0 ? kGap : kButtonHeight;
  if (!Create(&parent, {0, 0, button_width_ + 2 * kBarPadding, height}, kBarStyle, kBarId)) return false;
  UpdateButtons();
  return true;
}

// Only the buttons shrink; the gaps keep their height. With sixteen buttons and one gap in 300
// pixels, the room is 300 - 4 - 8 = 288 and each button gets 288 / 16 = 18. Below kMinButtonHeight
// the clamp wins, and the last buttons run past the bar's lower edge.
int CHRNavigatorBar::ButtonHeight() const {
  if (!IsWindow()) return kButtonHeight;
  // A low window (the screen at 700 pixels) must still reach the last buttons.
  int room = GetClientRect().Height() - 2 * kBarPadding;
  int count = 0;
  for (const Button& button : buttons_) {
    if (button.id == 0) {
      room -= kGap;
    } else {
      ++count;
    }
  }
  if (count == 0) return kButtonHeight;
  return std::clamp(room / count, kMinButtonHeight, kButtonHeight);
}

// Adds up the heights from the top until the id turns up. Painting and hit testing both use this
// rectangle, so what is drawn and what reacts to the mouse agree at any bar height.
gfx::Rect CHRNavigatorBar::ButtonRect(int id) const {
  const int row = ButtonHeight();
  int y = kBarPadding;
  for (const Button& button : buttons_) {
    const int h = button.id == 0 ? kGap : row;
    if (button.id != 0 && button.id == id) return {kBarPadding, y, kBarPadding + button_width_, y + h};
    y += h;
  }
  return {};
}

// Returns a model index, or -1 over a gap or the padding.
int CHRNavigatorBar::ButtonAt(gfx::Point point) const {
  for (size_t i = 0; i < model_.Count(); ++i) {
    const win::ToolButton& button = model_.At(i);
    if (button.id != 0 && ButtonRect(button.id).Contains(point)) return static_cast<int>(i);
  }
  return -1;
}

void CHRNavigatorBar::UpdateButtons() {
  if (command_window_ == nullptr || !command_window_->IsWindow()) return;
  // The model's update overwrites the states, so they are copied first; the bar repaints only if
  // at least one has changed.
  std::vector<bool> before;
  for (size_t i = 0; i < model_.Count(); ++i) before.push_back(model_.At(i).enabled);
  model_.Update(*command_window_);
  for (size_t i = 0; i < model_.Count(); ++i) {
    if (model_.At(i).enabled != before[i]) {
      if (IsWindow()) Invalidate();
      break;
    }
  }
}

void CHRNavigatorBar::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Font old_font = canvas.SelectFont(font_);
  for (size_t i = 0; i < model_.Count(); ++i) {
    const win::ToolButton& button = model_.At(i);
    if (button.id == 0) continue;
    const gfx::Rect r = ButtonRect(button.id);
    win::DrawButtonFace(canvas, r, pressed_ == static_cast<int>(i));
    canvas.SetBkMode(gfx::BkMode::kTransparent);
    canvas.SetTextColor(
        win::GetSysColor(button.enabled ? win::SysColor::kBtnText : win::SysColor::kGrayText));
    gfx::Rect text = r;
    // The constructor handed the label to the model with AddButton; it is read back here as the
    // tooltip.
    canvas.DrawText(button.tooltip, text, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
    if (show_keys_ && key_button_ == static_cast<int>(i))
      win::DrawKeyMark(canvas, {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2});
  }
  canvas.SelectFont(old_font);
}

// Moves to the next real button and wraps at both ends. The search covers count steps, so a lone
// button finds itself again, and a model without buttons leaves key_button_ as it was.
void CHRNavigatorBar::StepKeyButton(bool backward) {
  const auto count = static_cast<int>(model_.Count());
  for (int step = 1; step <= count; ++step) {
    // With no button chosen yet, forward starts at -1 and tries index 0 first, while backward
    // starts at count and tries the last index first.
    const int start = key_button_ < 0 ? (backward ? count : -1) : key_button_;
    // Adding count before the second remainder keeps the index from going negative: with 17
    // entries, one step back from 0 gives -1 % 17 = -1, then 16.
    const int i = ((start + (backward ? -step : step)) % count + count) % count;
    if (model_.At(static_cast<size_t>(i)).id == 0) continue;
    key_button_ = i;
    break;
  }
  if (IsWindow()) Invalidate();
}

void CHRNavigatorBar::PressKeyButton() {
  // Space before any Tab takes the first button; the second test covers a bar that has none.
  if (key_button_ < 0) StepKeyButton(false);
  if (key_button_ < 0) return;
  // The stored states may be older than the last cursor move, so they are refreshed before the
  // test.
  UpdateButtons();
  const win::ToolButton& button = model_.At(static_cast<size_t>(key_button_));
  if (!button.enabled) {
    win::Windows().MessageBeep();
    return;
  }
  // Posted, not sent, so the command runs from the message loop after this method has returned.
  if (command_window_ != nullptr && command_window_->IsWindow())
    command_window_->PostMessage(win::kWmCommand, static_cast<win::WParam>(button.id), 0);
}

void CHRNavigatorBar::ShowKeyButton(bool show) {
  if (show_keys_ == show) return;
  show_keys_ = show;
  if (IsWindow()) Invalidate();
}

int CHRNavigatorBar::KeyButton() const {
  return key_button_ < 0 ? 0 : model_.At(static_cast<size_t>(key_button_)).id;
}

void CHRNavigatorBar::OnLButtonDown(unsigned, gfx::Point point) {
  const int index = ButtonAt(point);
  if (index < 0 || !model_.At(static_cast<size_t>(index)).enabled) return;
  pressed_ = index;
  // The capture brings the release to the bar even when the mouse has left it, so pressed_ gets
  // reset.
  SetCapture();
  Invalidate();
}

void CHRNavigatorBar::OnLButtonUp(unsigned, gfx::Point point) {
  if (pressed_ < 0) return;
  const auto index = static_cast<size_t>(pressed_);
  pressed_ = -1;
  // Another window may have taken the capture meanwhile; only the bar's own is released.
  if (win::Windows().GetCapture() == this) win::Windows().ReleaseCapture();
  Invalidate();
  const win::ToolButton& button = model_.At(index);
  // Letting go outside the pressed button cancels the click, as does a button that was disabled
  // while held down.
  if (!ButtonRect(button.id).Contains(point) || !button.enabled) return;
  if (command_window_ != nullptr && command_window_->IsWindow())
    command_window_->PostMessage(win::kWmCommand, static_cast<win::WParam>(button.id), 0);
}

// CHRNavigatorWnd

CHRNavigatorWnd::CHRNavigatorWnd(CWindowAreaConfig* config, CZK470Doc* document)
    : CAreaWnd(config, document) {
  // The areas handle the command first, because it can change the end flags that the bar then
  // reads.
  AddCommandRange(navcmd::kFirst, navcmd::kLast, [this](int id) {
    GetConfig()->BroadcastAll(static_cast<uint32_t>(id), 0, 0);
    if (CHRNavigatorBar* bar = GetBar()) bar->UpdateButtons();
  });
  // Makes an update handler from a flag member. The flag is read each time the handler runs, not
  // when it is registered.
  const auto enable_unless = [](bool NavigatorEndFlags::*flag) {
    return [flag](win::CmdUI& ui) { ui.Enable(!(CHRNavigatorArea::GetEndFlags().*flag)); };
  };
  // The ranges rely on neighbouring command numbers: highest with next higher, next lower with
  // lowest.
  AddUpdateRange(navcmd::kRateHighest, navcmd::kRateNextHigher,
                 enable_unless(&NavigatorEndFlags::rateAtHighest));
  AddUpdateRange(navcmd::kRateNextLower, navcmd::kRateLowest,
                 enable_unless(&NavigatorEndFlags::rateAtLowest));
  AddUpdateRange(navcmd::kNNLongest, navcmd::kNNNextLonger, enable_unless(&NavigatorEndFlags::nnAtLongest));
  AddUpdateRange(navcmd::kNNNextShorter, navcmd::kNNShortest,
                 enable_unless(&NavigatorEndFlags::nnAtShortest));
  // The store and go-to buttons are never disabled.
  const auto always = [](win::CmdUI& ui) { ui.Enable(true); };
  AddUpdateRange(navcmd::kStoreHRMax, navcmd::kGoToHRMin, always);
  AddUpdateRange(navcmd::kStoreNNMax, navcmd::kGoToNNMin, always);
}

CHRNavigatorWnd::~CHRNavigatorWnd() = default;

// The caller of CreateToolBar owns the bar, so it is looked up by handle each time. The result is
// null if the handle does not lead to a bar, and callers must test for that.
CHRNavigatorBar* CHRNavigatorWnd::GetBar() const {
  return dynamic_cast<CHRNavigatorBar*>(win::Window::FromHandle(bar_handle_));
}

std::unique_ptr<win::Window> CHRNavigatorWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                            int* dock_bar) {
  std::vector<CHRNavigatorBar::Button> buttons;
  for (int id = navcmd::kFirst; id <= navcmd::kLast; ++id) {
    // The fifth command has offset 4 and so string 33294 + 4 = 33298.
    int string_id = kFirstButtonString + (id - navcmd::kFirst);
    // Counting on would give 33308 for the NN maximum and 33309 for the NN minimum, but these two
    // strings are numbered the other way round.
    if (id == navcmd::kGoToNNMax) string_id = kGoToNNMaxString;
    if (id == navcmd::kGoToNNMin) string_id = kGoToNNMinString;
    buttons.push_back({id, platform::LoadString(string_id)});
    // The gap follows the last heart-rate command and sets the NN group apart.
    if (id == navcmd::kGoToHRMin) buttons.push_back({0, {}});
  }
  auto bar = std::make_unique<CHRNavigatorBar>(std::move(buttons));
  win::Window* measure_on = GetConfig()->GetParentWindow();
  if (measure_on == nullptr || !measure_on->IsWindow()) measure_on = &frame;
  if (!bar->CreateBar(frame, *measure_on, *this)) return nullptr;
  // The handle is noted before ownership passes to the caller; GetBar depends on it.
  bar_handle_ = bar->Handle();
  *dock_bar = kDockBarLeft;
  return bar;
}

void CHRNavigatorWnd::OnAreaNotify(document::DocumentView* sender, int hint, THintObject* object) {
  // Mouse hints and rebuilds move the navigator's cursors; its end flags decide the buttons.
  if (CHRNavigatorBar* bar = GetBar()) bar->UpdateButtons();
}

void CHRNavigatorWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  // The message carries the address of a local point, so receivers may use it only during the
  // call.
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CAreaWnd::OnLButtonDown(flags, point);
}

void CHRNavigatorWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  // A move stops at the first area that handles it, whereas press and release go to all areas.
  GetConfig()->BroadcastUntilHandled(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CHRNavigatorWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
  if (CHRNavigatorBar* bar = GetBar()) bar->UpdateButtons();
}

void CHRNavigatorWnd::OnChar(int character, unsigned repeat, unsigned flags) {
  CHRNavigatorBar* bar = GetBar();
  if (bar == nullptr || (character != '\t' && character != ' ')) {
    CAreaWnd::OnChar(character, repeat, flags);
    return;
  }
  if (character == '\t') {
    bar->StepKeyButton(win::Windows().IsKeyDown(win::kVkShift));
  } else {
    bar->PressKeyButton();
  }
}

void CHRNavigatorWnd::OnSetFocus(win::Window* old_focus) {
  CAreaWnd::OnSetFocus(old_focus);
  // The base handler has run already and may have passed the focus on, so the mark appears only if
  // the focus is still here.
  if (CHRNavigatorBar* bar = GetBar(); bar != nullptr && HasFocus()) {
    // Only the first focus picks a button; later ones return to the button last chosen.
    if (bar->KeyButton() == 0) bar->StepKeyButton(false);
    bar->ShowKeyButton(true);
  }
}

void CHRNavigatorWnd::OnKillFocus(win::Window* new_focus) {
  CAreaWnd::OnKillFocus(new_focus);
  if (CHRNavigatorBar* bar = GetBar()) bar->ShowKeyButton(false);
}

std::unique_ptr<CAreaWnd> CHRNavigatorWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CHRNavigatorWnd>(this, document);
}

// CMinMaxScaleArea

CMinMaxScaleArea::CMinMaxScaleArea(CViewAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {}

CMinMaxScaleArea::~CMinMaxScaleArea() = default;

// For the axis 40 to 100 the span of 60 gives step 2, so i runs 1, 3, 5 and the labels are 50, 70
// and 90. Draw repeats this loop, so the two must change together.
std::vector<int> CMinMaxScaleArea::TickLabels() const {
  std::vector<int> labels;
  const int step = axis_span_ > 50 ? 2 : 1;
  for (int i = 1; i < axis_span_ / 10; i += step) labels.push_back(axis_min_ + 10 * i);
  return labels;
}

void CMinMaxScaleArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  const int h = rect_.bottom - rect_.top;
  const int tens = axis_span_ / 10;
  // A span under ten gives 0 instead of a division by zero.
  const double per_ten = tens > 0 ? static_cast<double>(h) / tens : 0.0;
  dc.Rectangle(rect_.left, rect_.top, rect_.right + 1, rect_.bottom);

  CPresetFont fonts(1);
  const gfx::Font old_font = dc.SelectFont(*fonts.Select(2));
  for (int i = 1; i < tens; ++i) {
    const int y = static_cast<int>(rect_.bottom - i * per_ten);
    dc.MoveTo(rect_.right, y);
    dc.LineTo(rect_.right - 8, y);
  }
  const TNumberFormatter numbers;
  const int step = axis_span_ > 50 ? 2 : 1;
  for (int i = 1; i < tens; i += step) {
    const double y = rect_.bottom - i * per_ten;
    // The box is 20 pixels high around the tick and ends 2 pixels short of its 8-pixel line.
    gfx::Rect r{rect_.right - 40, static_cast<int>(y - 10.0) + 1, rect_.right - 10,
                static_cast<int>(y + 10.0) + 1};
    dc.DrawText(numbers.FormatInt(axis_min_ + 10 * i), r,
                gfx::kDtRight | gfx::kDtVCenter | gfx::kDtSingleLine);
  }
  constexpr uint32_t kCentred = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine;
  gfx::Rect title{rect_.left, rect_.top, rect_.right, rect_.top + 20};
  dc.DrawText(platform::LoadString(kTitleString), title, kCentred);

  dc.SelectFont(*fonts.Select(4));
  // The three large texts are centred at the half, quarter and three-quarter heights: with h = 400
  // the boxes span 100 to 300, 50 to 150 and 250 to 350.
  gfx::Rect caption{rect_.left, rect_.top + h / 4, rect_.right - 20, rect_.bottom - h / 4};
  dc.DrawText(platform::LoadString(kHeartRateString), caption, kCentred);
  char text[32];
  std::snprintf(text, sizeof text, "Max: %3d", stored_max_rate_);
  gfx::Rect max_box{rect_.left, rect_.top + h / 8, rect_.right - 20, rect_.bottom - 5 * h / 8};
  dc.DrawText(text, max_box, kCentred);
  std::snprintf(text, sizeof text, "Min: %3d", stored_min_rate_);
  gfx::Rect min_box{rect_.left, rect_.top + 5 * h / 8, rect_.right - 20, rect_.bottom - h / 8};
  dc.DrawText(text, min_box, kCentred);
  dc.SelectFont(old_font);
}

int CMinMaxScaleArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg != areamsg::kHeartRateRange || lparam == 0) return 0;
  // The sender must supply four ints: axis minimum, axis maximum, stored minimum, stored maximum.
  // They are copied here, so its block need not outlive the call.
  const auto* block = reinterpret_cast<const int*>(lparam);
  axis_min_ = block[0];
  axis_max_ = block[1];
  // Drawing and labels work from the span, so it must be renewed whenever the limits change.
  axis_span_ = axis_max_ - axis_min_;
  stored_min_rate_ = block[2];
  stored_max_rate_ = block[3];
  InvalidateArea(*this, rect_);
  return 1;
}

std::unique_ptr<CViewArea> CMinMaxScaleAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CMinMaxScaleArea>(this, doc);
}
