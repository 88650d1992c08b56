/*
 * Implements the standard controls: windows that hold their own state, paint themselves and report
 * to their parent. Setters typically change the state, call NotifyChanged and ask for a repaint;
 * the FromUser methods and the mouse and key handlers go through them and then send the parent
 * kWmCommand, kWmNotify or kWmHScroll. The parent's handler runs before the send returns and may
 * destroy the control, so several methods keep the handle and go on only while
 * Windows().FromHandle(handle) is still this. Lists also log row changes in RowChangeLog, from
 * which a reader catches up by revision. MakeControl and TemplateControlStyle turn template
 * entries into controls.
 */
#include "win/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "gfx/canvas.h"
#include "gfx/font_metrics.h"
#include "win/control_drawing.h"
#include "win/system_metrics.h"

namespace win {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char is required: tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The pieces are views into text, which must outlive them. There is one more piece than there are
// '\n' characters, so empty text gives one empty line; Edit counts line_count_ by the same rule.
// "a\r\nb" gives "a" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      size_t end = i;
      // The check against start keeps the '\r' search inside the current line.
      if (end > start && text[end - 1] == '\r') --end;
      lines.push_back(text.substr(start, end - start));
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Shared by painting and hit testing in the list controls; the two must use the same height or
// clicks land on the wrong row.
constexpr int kRowHeight = 17;

}  // namespace

// Drops each single '&' and turns "&&" into one '&': "Save && E&xit" becomes "Save & Exit". An '&'
// at the very end is dropped too.
std::string WithoutMnemonic(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

// Finds the first '&' that is not doubled and returns the character after it in lower case. "Save
// && E&xit" skips the pair and gives 'x'. The result is '\0' when there is no mark or when the
// marked character is not an ASCII letter or digit; the search does not go on to a later mark.
char AccessKey(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    const auto c = static_cast<unsigned char>(text[i + 1]);
    if (c == '&') {
      // Steps over the second '&' so that it is not taken for the start of a mark.
      ++i;
      continue;
    }
    return std::isalnum(c) != 0 && c < 0x80 ? static_cast<char>(std::tolower(c)) : '\0';
  }
  return '\0';
}

// Control

std::string_view Control::ClassName() const {
  // Several kinds share one platform class; a group box counts as "Button" here although
  // MakeControl builds it as a StaticControl.
  switch (kind_) {
    case ControlKind::kStatic:
    case ControlKind::kPicture:
      return "Static";
    case ControlKind::kGroupBox:
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return "Button";
    case ControlKind::kEdit:
      return "Edit";
    case ControlKind::kComboBox:
    case ControlKind::kComboDropList:
      return "ComboBox";
    case ControlKind::kListBox:
      return "ListBox";
    case ControlKind::kListView:
      return "SysListView32";
    case ControlKind::kProgressBar:
      return "msctls_progress32";
    case ControlKind::kSlider:
      return "msctls_trackbar32";
    case ControlKind::kAnimation:
      return "SysAnimate32";
    case ControlKind::kDateTimePicker:
      return "SysDateTimePick32";
    case ControlKind::kSpin:
      return "msctls_updown32";
    case ControlKind::kTab:
      return "SysTabControl32";
  }
  return "Control";
}

bool Control::CreateControl(Window* parent, const gfx::Rect& rect, int id, std::string_view text,
                            uint32_t style) {
  // kWsChild is added whatever the caller passes, so a control is created as a child window.
  return Create(parent, rect, style | kWsChild, id, text);
}

// Sends kWmCommand with the control's id and the code in wparam and its handle in lparam. Without
// a parent nothing is sent. The parent's handler has finished when this returns, so the caller
// must not assume that the control or its contents are unchanged.
void Control::NotifyParent(int code) {
  if (Window* parent = GetParent()) {
    parent->SendMessage(kWmCommand, MakeWParam(GetDlgCtrlID(), code), static_cast<LParam>(Handle()));
  }
}

// Fills in the sender's part of the header and passes its address to the parent. The header
// usually lives on the caller's stack, so a receiver may use it only during the call. The parent's
// answer comes back as the result, and 0 stands for no parent, which TabControl reads as no
// objection.
LResult Control::NotifyParent(NotifyHeader& header, int code) {
  header.from = Handle();
  header.id_from = GetDlgCtrlID();
  header.code = code;
  Window* parent = GetParent();
  return parent != nullptr ? parent->SendMessage(kWmNotify, static_cast<WParam>(GetDlgCtrlID()),
                                                 reinterpret_cast<LParam>(&header))
                           : 0;
}

gfx::Color Control::TextColor() const {
  return IsWindowEnabled() ? GetSysColor(SysColor::kWindowText) : GetSysColor(SysColor::kGrayText);
}

// Empty default for controls that draw nothing of their own.
void Control::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {}

// StaticControl

void StaticControl::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  if (Kind() == ControlKind::kGroupBox) {
    // The frame starts 6 pixels down so that its top line runs behind the caption instead of above
    // it.
    const gfx::Rect frame{client.left, client.top + 6, client.right, client.bottom};
    Draw3dFrame(canvas, frame, GetSysColor(SysColor::kBtnShadow), GetSysColor(SysColor::kBtnShadow));
    const std::string text = WithoutMnemonic(GetWindowText());
    if (!text.empty()) {
      // The font must be selected before measuring, because the extent depends on it.
      canvas.SelectFont(GetFont());
      const gfx::Size extent = canvas.GetTextExtent(text);
      // Blanks the stretch of frame line behind the caption; it reaches 2 pixels past the text on
      // either side, which starts at left + 8.
      canvas.FillSolidRect(
          {client.left + 6, client.top, client.left + 10 + extent.cx, client.top + extent.cy},
          GetSysColor(SysColor::kBtnFace));
      WriteText(canvas, *this, text, {client.left + 8, client.top, client.right, client.top + extent.cy},
                gfx::kDtSingleLine | gfx::kDtNoPrefix, TextColor());
    }
    return;
  }
  if (Kind() == ControlKind::kPicture) {
    Draw3dFrame(canvas, client, GetSysColor(SysColor::kBtnShadow), GetSysColor(SysColor::kBtnShadow));
    return;
  }
  // The text is wrapped, and '&' is drawn as it stands because mnemonics have been taken out below
  // unless kSsNoPrefix keeps the text whole.
  uint32_t format = gfx::kDtWordBreak | gfx::kDtNoPrefix;
  if ((ControlStyle() & kSsCenter) != 0) format |= gfx::kDtCenter;
  if ((ControlStyle() & kSsRight) != 0) format |= gfx::kDtRight;
  const std::string text =
      (ControlStyle() & kSsNoPrefix) != 0 ? GetWindowText() : WithoutMnemonic(GetWindowText());
  WriteText(canvas, *this, text, client, format, TextColor());
}

// Button

void Button::SetCheck(int check) {
  // Setting the same state again stays silent, so Click can clear a whole radio group without
  // needless repaints.
  if (check == check_) return;
  check_ = check;
  NotifyChanged(kChangedState);
  Invalidate(true);
}

void Button::SetDefault(bool is_default) {
  if (default_ == is_default) return;
  default_ = is_default;
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// The one path for mouse, space key and kBmClick. It updates the check state first and notifies
// the parent last, so a kBnClicked handler reads the new state. A disabled button does nothing.
void Button::Click() {
  if (!IsInputEnabled()) return;
  const WindowHandle handle = Handle();
  if (Kind() == ControlKind::kCheckBox) {
    // A box in any state other than kBstChecked becomes checked.
    SetCheck(check_ == kBstChecked ? kBstUnchecked : kBstChecked);
  } else if (Kind() == ControlKind::kRadioButton) {
    // Clear the other radio buttons of the group: from the group start to the next group start.
    if (Window* parent = GetParent()) {
      // With siblings A, B, C and D, where A and D carry kWsGroup, a click on C walks back to A,
      // clears A and B, and stops at D. Without any kWsGroup before the button the group begins at
      // the first child.
      const std::vector<Window*>& siblings = parent->Children();
      const auto self = std::find(siblings.begin(), siblings.end(), this);
      auto first = self;
      while (first != siblings.begin() && ((*first)->GetStyle() & kWsGroup) == 0) --first;
      for (auto it = first; it != siblings.end(); ++it) {
        // The group's own first window carries kWsGroup as well, so it must not end the loop.
        if (it != first && ((*it)->GetStyle() & kWsGroup) != 0) break;
        // Siblings of other classes within the group are passed over.
        auto* radio = dynamic_cast<Button*>(*it);
        if (radio != nullptr && radio != this && radio->Kind() == ControlKind::kRadioButton) {
          radio->SetCheck(kBstUnchecked);
        }
      }
    }
    SetCheck(kBstChecked);
  }
  // The state changes above call out of this class, so the button is checked to be alive before it
  // speaks to its parent.
  if (Windows().FromHandle(handle) == this) NotifyParent(kBnClicked);
}

// Lets other windows read and drive the button by message; everything else goes to the base class.
// kBmSetCheck changes the state without telling the parent, while kBmClick acts like a user's
// click.
LResult Button::WindowProc(uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case kBmGetCheck:
      return check_;
    case kBmSetCheck:
      SetCheck(static_cast<int>(wparam));
      return 0;
    case kBmClick:
      Click();
      return 0;
    default:
      return Control::WindowProc(message, wparam, lparam);
  }
}

// Changes only the look of the button; no click follows from it.
void Button::SetPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  Invalidate(true);
}

void Button::OnLButtonDown(unsigned flags, gfx::Point point) {
  if (IsTabStop() || Kind() != ControlKind::kGroupBox) SetFocus();
  pressed_ = true;
  // With the capture the button also gets the release when the pointer has left it, and can drop
  // its pressed look.
  SetCapture();
  Invalidate(true);
}

void Button::OnLButtonUp(unsigned flags, gfx::Point point) {
  if (Windows().GetCapture() == this) Windows().ReleaseCapture();
  // The press is remembered before it is cleared, because a release counts only when the button
  // went down here. Releasing outside the client area cancels the click.
  const bool was_pressed = pressed_;
  pressed_ = false;
  Invalidate(true);
  // Comes last, as the click handler may destroy the button.
  if (was_pressed && GetClientRect().Contains(point)) Click();
}

void Button::OnKeyUp(int virtual_key, unsigned repeat, unsigned flags) {
  // Acts on release rather than on press, so holding the key down does not repeat the click.
  if (virtual_key == kVkSpace) Click();
}

void Button::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  const std::string text = WithoutMnemonic(GetWindowText());
  if (Kind() == ControlKind::kCheckBox || Kind() == ControlKind::kRadioButton) {
    const int box = 13;
    // Centres the 13-pixel mark vertically: a client height of 21 puts it at top 4.
    const int top = (client.Height() - box) / 2;
    const gfx::Rect mark{0, top, box, top + box};
    if (Kind() == ControlKind::kCheckBox) {
      DrawSunken(canvas, mark, GetSysColor(SysColor::kWindow));
      // Any state but kBstUnchecked gets the same tick, so an indeterminate box looks like a
      // checked one.
      if (check_ != kBstUnchecked) {
        const gfx::Pen old = canvas.SelectPen({gfx::PenStyle::kSolid, 2, TextColor()});
        canvas.MoveTo(3, top + 6);
        canvas.LineTo(5, top + 9);
        canvas.LineTo(10, top + 3);
        canvas.SelectPen(old);
      }
    } else {
      const gfx::Pen old_pen =
          canvas.SelectPen({gfx::PenStyle::kSolid, 0, GetSysColor(SysColor::kBtnShadow)});
      const gfx::Brush old_brush =
          canvas.SelectBrush({gfx::BrushStyle::kSolid, GetSysColor(SysColor::kWindow)});
      canvas.Ellipse(mark);
      if (check_ != kBstUnchecked) {
        canvas.SelectBrush({gfx::BrushStyle::kSolid, TextColor()});
        // The dot is inset by 4 on each side of the 13-pixel circle, which leaves it 5 pixels
        // wide.
        canvas.Ellipse({4, top + 4, box - 4, top + box - 4});
      }
      canvas.SelectBrush(old_brush);
      canvas.SelectPen(old_pen);
    }
    WriteText(canvas, *this, text, {box + 4, client.top, client.right, client.bottom},
              gfx::kDtSingleLine | gfx::kDtVCenter, TextColor());
    if (HasFocus()) canvas.DrawFocusRect({box + 2, client.top, client.right, client.bottom});
    return;
  }
  canvas.FillSolidRect(client, GetSysColor(SysColor::kBtnFace));
  if (pressed_) {
    Draw3dFrame(canvas, client, GetSysColor(SysColor::k3dDkShadow), GetSysColor(SysColor::kBtnHighlight));
  } else {
    Draw3dFrame(canvas, client, GetSysColor(SysColor::kBtnHighlight), GetSysColor(SysColor::k3dDkShadow));
  }
  if (IsDefault()) {
    // Drawn over the 3-D frame just painted, so the default mark must stay after it.
    canvas.FrameRect(client, {gfx::BrushStyle::kSolid, GetSysColor(SysColor::kWindowFrame)});
  }
  gfx::Rect text_rect = client;
  // Moves the caption one pixel down and right so that it follows the pressed face.
  if (pressed_) text_rect = text_rect.Offset(1, 1);
  WriteText(canvas, *this, text, text_rect, gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtCenter,
            TextColor());
  if (HasFocus())
    canvas.DrawFocusRect({client.left + 3, client.top + 3, client.right - 3, client.bottom - 3});
}

// Edit

void Edit::SetLimitText(int max_chars) {
  // Zero or less selects the limit of 30000, so limit_ is positive after this call.
  limit_ = max_chars <= 0 ? 30000 : max_chars;
  NotifyChanged(kChangedState);
}

void Edit::SetReadOnly(bool read_only) {
  // The first argument is the style to remove and the second the style to add.
  ModifyStyle(read_only ? 0 : kEsReadOnly, read_only ? kEsReadOnly : 0);
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// Offsets are bytes into the text. A negative or too large end means the end of the text, and the
// ends may come in either order: on five bytes, 0 and -1 select 0 to 5, while 4 and 1 select 1 to
// 4. Afterwards 0 <= sel_start_ <= sel_end_ <= size holds.
void Edit::SetSel(int start, int end) {
  const int size = static_cast<int>(GetWindowText().size());
  if (start < 0) start = size;  // the platform's -1 start removes the selection
  if (end < 0 || end > size) end = size;
  start = std::min(start, size);
  sel_start_ = std::min(start, end);
  sel_end_ = std::max(start, end);
  // Counts every call, even one that sets the range already selected, so such a call can still be
  // noticed.
  ++selection_sets_;
  NotifyChanged(kChangedState);
}

// Replaces the selected bytes and leaves the caret behind the new text; with nothing selected it
// inserts. Selecting 1 to 3 in "abcd" and passing "X" gives "aXd" with the caret at 2.
void Edit::ReplaceSel(std::string_view text) {
  std::string value = GetWindowText();
  const int size = static_cast<int>(value.size());
  // Clamped again so that std::string::replace cannot be given a position past the end, which
  // would throw.
  const int start = std::clamp(sel_start_, 0, size);
  const int end = std::clamp(sel_end_, start, size);
  value.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
  SetWindowText(value);
  // Set after the text, since the kWmSetText handling cuts the selection down to the new length
  // but does not move it.
  sel_start_ = sel_end_ = start + static_cast<int>(text.size());
}

void Edit::AppendText(std::string_view text) {
  if (text.empty()) return;
  // The silent append does not pass through the kWmSetText handling that recounts lines. Only the
  // added text is counted, which keeps adding to a long log cheap.
  line_count_ += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  AppendTextSilently(text);
  sel_start_ = sel_end_ = static_cast<int>(GetWindowText().size());
  // The same rule as for a whole new text: only single-line fields report a change made by the
  // program.
  if (!IsMultiline()) NotifyParent(kEnChange);
}

int Edit::VisibleLineCount() const {
  // A font height of -13 gives lines of 16 pixels. OnPaint computes the same line height and must
  // keep doing so, or scrolling and drawing would disagree about what fits.
  const int line_height = std::max(1, -GetFont().height + 3);
  // The 4 pixels are the inset of 2 at the top and bottom used in OnPaint. A client height of 100
  // with 16-pixel lines holds 96 / 16 = 6 lines.
  return std::max(1, (GetClientRect().Height() - 4) / line_height);
}

void Edit::LineScroll(int lines) {
  // The furthest first line still fills the view: 20 lines with 6 visible stop at 14. Text shorter
  // than the view gives 0, so it cannot scroll.
  const int last = std::max(0, GetLineCount() - VisibleLineCount());
  const int first = std::clamp(first_visible_line_ + lines, 0, last);
  if (first == first_visible_line_) return;
  first_visible_line_ = first;
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// Takes over a whole text typed at the host. It keeps at most limit_ characters, then drops the
// non-digits of a number field, and puts the caret at the end. A read-only or disabled field
// ignores it.
void Edit::SetTextFromUser(std::string_view text) {
  if (IsReadOnly() || !IsInputEnabled()) return;
  std::string value(Utf8Prefix(text, static_cast<size_t>(limit_)));
  if ((ControlStyle() & kEsNumber) != 0) std::erase_if(value, [](char c) { return c < '0' || c > '9'; });
  SetWindowText(value);
  sel_start_ = sel_end_ = static_cast<int>(value.size());
  // Single-line fields have told the parent already through the text change.
  if (IsMultiline()) NotifyParent(kEnChange);
}

LResult Edit::WindowProc(uint32_t message, WParam wparam, LParam lparam) {
  if (message == kWmSetText) {
    // A copy is needed, because the base class replaces the text during the next call.
    const std::string before = GetWindowText();
    const LResult result = Control::WindowProc(message, wparam, lparam);
    const std::string& text = GetWindowText();
    // Recounted here because this is where a whole new text arrives; AppendText and OnCreate keep
    // the count in the other cases.
    line_count_ = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const int size = static_cast<int>(text.size());
    // A shorter text must not leave the selection pointing past its end.
    sel_start_ = std::min(sel_start_, size);
    sel_end_ = std::min(sel_end_, size);
    if (first_visible_line_ >= GetLineCount()) first_visible_line_ = std::max(0, GetLineCount() - 1);
    // The platform tells the parent of a new text of a single-line field, not of a multi-line one.
    if (!IsMultiline() && before != GetWindowText()) NotifyParent(kEnChange);
    return result;
  }
  return Control::WindowProc(message, wparam, lparam);
}

// Edits the text as one typed character would. Backspace removes the selection or what stands just
// before the caret, Enter adds a line break in multi-line fields only, and other control
// characters are ignored. A refused character beeps and leaves the text alone.
void Edit::OnChar(int character, unsigned repeat, unsigned flags) {
  if (IsReadOnly()) return;
  std::string value = GetWindowText();
  if (character == 8) {
    if (sel_end_ > sel_start_) {
      ReplaceSel("");
    } else if (sel_start_ > 0) {
      // Selects what is to be deleted, so that ReplaceSel does the removal and sets the caret.
      SetSel(sel_start_ - 1, sel_start_);
      ReplaceSel("");
    }
  } else if (character == '\r') {
    if (!IsMultiline()) return;
    ReplaceSel("\r\n");
  } else if (character >= 32 && character < 256) {
    if ((ControlStyle() & kEsNumber) != 0 && (character < '0' || character > '9')) {
      Windows().MessageBeep();
      return;
    }
    // The selection is about to be replaced, so it does not count against the limit. In ASCII text
    // with limit 5, five characters and two selected, 5 - 2 = 3 lets the key through; with nothing
    // selected it is refused.
    if (static_cast<int>(Utf8Length(value)) - (sel_end_ - sel_start_) >= limit_) {
      Windows().MessageBeep();
      return;
    }
    ReplaceSel(std::string(1, static_cast<char>(character)));
  } else {
    return;
  }
  // A single-line field has already reported the change from its kWmSetText handling, so a second
  // notice here would double it.
  if (IsMultiline()) NotifyParent(kEnChange);
}

void Edit::OnLButtonDown(unsigned flags, gfx::Point point) { SetFocus(); }

int Edit::OnCreate() {
  const std::string& text = GetWindowText();
  // Counts the lines of the text the field was created with; empty text counts as one line.
  line_count_ = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return Control::OnCreate();
}

void Edit::OnSetFocus(Window* old_focus) {
  Control::OnSetFocus(old_focus);
  // The base handling may have passed the focus on; the parent is told only if it stayed.
  if (HasFocus()) NotifyParent(kEnSetFocus);
}

void Edit::OnKillFocus(Window* new_focus) { NotifyParent(kEnKillFocus); }

void Edit::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  const bool gray = IsReadOnly() || !IsWindowEnabled();
  DrawSunken(canvas, client, gray ? GetSysColor(SysColor::kBtnFace) : GetSysColor(SysColor::kWindow));
  std::string shown = GetWindowText();
  if ((ControlStyle() & kEsPassword) != 0) shown.assign(shown.size(), '*');
  const gfx::Rect inner{client.left + 3, client.top + 2, client.right - 3, client.bottom - 2};
  // The clip added next would otherwise stay on the canvas for whatever is drawn after this
  // control.
  canvas.SaveDC();
  canvas.IntersectClipRect(inner);
  if (IsMultiline()) {
    const std::vector<std::string_view> lines = SplitLines(shown);
    const int line_height = std::max(1, -GetFont().height + 3);
    int y = inner.top;
    // Begins at the scrolled line and stops at the first line that would start below the field;
    // the clip cuts a line that only partly fits.
    for (size_t i = static_cast<size_t>(first_visible_line_); i < lines.size() && y < inner.bottom; ++i) {
      WriteText(canvas, *this, lines[i], {inner.left, y, inner.right, y + line_height},
                gfx::kDtSingleLine | gfx::kDtNoPrefix | gfx::kDtExpandTabs, TextColor());
      y += line_height;
    }
  } else {
    WriteText(canvas, *this, shown, inner, gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix,
              TextColor());
  }
  // By GDI convention -1 restores the state saved last.
  canvas.RestoreDC(-1);
}

// RowChangeLog

void RowChangeLog::Add(Kind kind, int row) {
  ++revision_;
  // A full log is emptied in the same way as for a reset, which bounds its memory. With revision_
  // going from 3 to 4, first_ becomes 3: a reader at 3 still gets the new entry, one at 2 must
  // rebuild.
  if (kind == Kind::kReset || changes_.size() >= kCapacity) {
    // What came before a reset no longer matters; a reader behind it rebuilds anyway.
    changes_.clear();
    first_ = revision_ - 1;
  }
  // A reset concerns no single row, so its row is stored as -1 whatever was passed.
  changes_.push_back({kind, kind == Kind::kReset ? -1 : row});
}

// Copies the changes made after revision since, oldest first. False means the log no longer
// reaches back that far, or since lies ahead of it, and the reader must rebuild from the full
// list. A reader that is up to date gets true and an empty list.
bool RowChangeLog::Since(uint64_t since, std::vector<Change>& out) const {
  out.clear();
  if (since < first_ || since > revision_) return false;
  // With first_ 3, revision_ 6 and since 5, two entries are skipped and the last one is copied.
  out.assign(changes_.begin() + static_cast<std::ptrdiff_t>(since - first_), changes_.end());
  return true;
}

// ListControl

int ListControl::AddString(std::string_view text) { return InsertString(-1, text); }

// Any index outside the list appends. The return value is the row where the entry ended up, which
// can therefore differ from the argument.
int ListControl::InsertString(int index, std::string_view text) {
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, ListEntry{std::string(text), 0, false});
  // Logged before NotifyChanged, so that whoever reacts to that call already finds the change in
  // the log.
  row_changes_.Add(RowChangeLog::Kind::kInserted, index);
  // Keeps the same entry chosen when its row moves: with row 2 chosen, inserting at 1 makes it row
  // 3.
  if (cur_sel_ >= index) {
    ++cur_sel_;
    SelectionChanged();
  }
  NotifyChanged(kChangedState);
  Invalidate(true);
  return index;
}

// Returns the number of entries left, or -1 for a row that does not exist. A chosen entry that is
// deleted leaves no choice, and one further down moves up by one.
int ListControl::DeleteString(int index) {
  if (!IsIndex(index)) return -1;
  // Has to be read before the erase, after which this index names another entry.
  const bool selected = items_[static_cast<size_t>(index)].selected;
  items_.erase(items_.begin() + index);
  row_changes_.Add(RowChangeLog::Kind::kDeleted, index);
  if (selected || cur_sel_ >= index) SelectionChanged();
  if (cur_sel_ == index)
    cur_sel_ = -1;
  else if (cur_sel_ > index)
    --cur_sel_;
  NotifyChanged(kChangedState);
  Invalidate(true);
  return GetCount();
}

// Clears the choice along with the entries, so cur_sel_ never names a row that is gone.
void ListControl::ResetContent() {
  items_.clear();
  cur_sel_ = -1;
  row_changes_.Add(RowChangeLog::Kind::kReset, -1);
  SelectionChanged();
  NotifyChanged(kChangedState);
  Invalidate(true);
}

std::string ListControl::EntryText(int index) const {
  return IsIndex(index) ? items_[static_cast<size_t>(index)].text : std::string();
}

uintptr_t ListControl::GetItemData(int index) const {
  return IsIndex(index) ? items_[static_cast<size_t>(index)].data : 0;
}

int ListControl::SetItemData(int index, uintptr_t data) {
  if (!IsIndex(index)) return -1;
  // The data is not shown, so there is neither a repaint nor a logged change.
  items_[static_cast<size_t>(index)].data = data;
  return 0;
}

// ComboBox

int ComboBox::SetCurSel(int index) {
  // An index that names no entry clears the choice, and the result is then -1. The parent is not
  // told; the methods for user input send kCbnSelChange themselves.
  cur_sel_ = IsIndex(index) ? index : -1;
  SelectionChanged();
  if (Kind() == ControlKind::kComboBox && cur_sel_ >= 0) {
    // The edit part takes the entry's text without telling the parent.
    SetTextSilently(items_[static_cast<size_t>(cur_sel_)].text);
  }
  NotifyChanged(kChangedState);
  Invalidate(true);
  return cur_sel_;
}

// Looks for a whole entry regardless of ASCII case, beginning after start_after and wrapping round
// so that start_after itself is tried last. With 4 entries and start_after 2 the order is 3, 0, 1,
// 2; -1 starts at the top. An empty list never enters the loop, so there is no division by zero.
int ComboBox::FindStringExact(int start_after, std::string_view text) const {
  const int count = GetCount();
  for (int n = 0; n < count; ++n) {
    const int i = (start_after + 1 + n) % count;
    if (EqualNoCase(items_[static_cast<size_t>(i)].text, text)) return i;
  }
  return -1;
}

// Matches the beginning of an entry and chooses the first hit, while FindStringExact needs the
// whole text and chooses nothing.
int ComboBox::SelectString(int start_after, std::string_view text) {
  const int count = GetCount();
  for (int n = 0; n < count; ++n) {
    // Any negative start is treated as -1, so the search begins with entry 0 and the remainder
    // stays in range.
    const int i = ((start_after < 0 ? -1 : start_after) + 1 + n) % count;
    if (StartsWithNoCase(items_[static_cast<size_t>(i)].text, text)) return SetCurSel(i);
  }
  return -1;
}

void ComboBox::SetEditTextFromUser(std::string_view text) {
  // Typed text is not taken as the choice of an entry, even where it equals one.
  SetCurSel(-1);
  SetTextSilently(std::string(text));
  // The update notice goes before the change notice, and the new text is already in place for
  // both.
  NotifyParent(kCbnEditUpdate);
  NotifyParent(kCbnEditChange);
}

void ComboBox::SelectFromUser(int index) {
  if (!IsInputEnabled() || !IsIndex(index)) return;
  SetCurSel(index);
  NotifyParent(kCbnSelChange);
}

// Opens the list, waits for a choice and returns its index, or -1 when nothing was chosen, the box
// was already open, or it is disabled or gone. Opening and closing go through the two methods a
// host can also call directly, so the parent gets the same notices either way.
int ComboBox::DropDown() {
  if (dropped_ || !IsInputEnabled()) return -1;
  const WindowHandle handle = Handle();
  DroppedDownFromUser();
  // The kCbnDropDown handler may have destroyed the box or prevented it from opening.
  if (Windows().FromHandle(handle) != this || !dropped_) return -1;
  const gfx::Rect box = GetWindowRect();
  PopupRequest request;
  request.owner = this;
  request.screen_rect = box;
  request.screen_point = {box.left, box.bottom};
  // Filled only now, so that entries the parent added while handling kCbnDropDown are included.
  request.items.reserve(items_.size());
  for (const ListEntry& entry : items_) request.items.push_back(entry.text);
  request.current = cur_sel_;
  int chosen = Windows().ShowDropDownList(request);
  // The box can vanish while the list is up; nothing in it may be touched then.
  if (Windows().FromHandle(handle) != this) return -1;
  // The entries can have changed while the list was up, so the answer is checked against the
  // present count.
  if (!IsIndex(chosen)) chosen = -1;
  ClosedUpFromUser(chosen);
  return chosen;
}

// Marks the list as open without showing one; DropDown relies on dropped_ to see that it worked.
void ComboBox::DroppedDownFromUser() {
  if (dropped_ || !IsInputEnabled()) return;
  const WindowHandle handle = Handle();
  // The parent hears of it while the list is still up to be filled.
  NotifyParent(kCbnDropDown);
  // dropped_ is set only after this check, as writing to a destroyed box would corrupt memory.
  if (Windows().FromHandle(handle) != this) return;
  dropped_ = true;
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// Ends the open state and reports it in a fixed order: kCbnSelEndOk or kCbnSelEndCancel, then
// kCbnCloseUp, and kCbnSelChange last if an entry was chosen. An index that names no entry is a
// cancel and keeps the old choice. Does nothing unless the list is open.
void ComboBox::ClosedUpFromUser(int index) {
  if (!dropped_) return;
  const WindowHandle handle = Handle();
  const bool chosen = IsIndex(index);
  // The choice is set before the first notice, so the parent's handlers already read the new one.
  if (chosen) SetCurSel(index);
  NotifyParent(chosen ? kCbnSelEndOk : kCbnSelEndCancel);
  if (Windows().FromHandle(handle) != this) return;
  dropped_ = false;
  NotifyChanged(kChangedState);
  Invalidate(true);
  NotifyParent(kCbnCloseUp);
  // The parent may destroy the box on kCbnCloseUp, hence one more check before the last notice.
  if (chosen && Windows().FromHandle(handle) == this) NotifyParent(kCbnSelChange);
}

void ComboBox::StepSelection(int index) {
  // Needs at least one entry, since std::clamp must not get an upper bound below the lower;
  // OnKeyDown returns early for an empty list. Up on row 0 asks for -1, is held at 0, and ends
  // below without a notice.
  index = std::clamp(index, 0, GetCount() - 1);
  if (index == cur_sel_) return;
  SetCurSel(index);
  NotifyParent(kCbnSelChange);
}

// The window a click at point (client coordinates of window) lands on when skip is not there: the
// first visible, enabled child in z-order that holds it, or window itself.
static Window* WindowBelow(Window& window, gfx::Point& point, const Window* skip) {
  for (Window* child : window.Children()) {
    if (child == skip || (child->GetStyle() & kWsVisible) == 0 || (child->GetStyle() & kWsDisabled) != 0)
      continue;
    const gfx::Rect r = child->GetWindowRectInParent();
    if (!r.Contains(point)) continue;
    // Translates the point into the child's coordinates. The caller's point is changed in place,
    // so in the end it belongs to the window returned.
    point = {point.x - r.left, point.y - r.top};
    // The skipped window is a child of the first window searched, so deeper levels have nothing to
    // skip.
    return WindowBelow(*child, point, nullptr);
  }
  return &window;
}

void ComboBox::OnLButtonDown(unsigned flags, gfx::Point point) {
  const gfx::Rect closed = GetClientRect();
  if (Window* parent = GetParent();
      parent != nullptr && point.y >= std::min(closed.Height(), kClosedHeight)) {
    // The rectangle reaches down over the list's height, but only the closed box is the box: a
    // click below it belongs to what lies there.
    const gfx::Rect r = GetWindowRectInParent();
    // Brings the point into the parent's coordinates, in which WindowBelow starts.
    gfx::Point at{point.x + r.left, point.y + r.top};
    Window* below = WindowBelow(*parent, at, this);
    // Passes the click on in the coordinates of the window found, which is the parent itself when
    // no child lies there.
    below->SendMessage(kWmLButtonDown, flags, MakeLParam(at.x, at.y));
    return;
  }
  const WindowHandle handle = Handle();
  SetFocus();
  // Moving the focus runs other windows' handlers, which may destroy this box.
  if (Windows().FromHandle(handle) != this) return;
  const gfx::Rect client = GetClientRect();
  const gfx::Rect button{client.right - kButtonWidth, client.top, client.right,
                         client.top + std::min(client.Height(), 21)};
  // A box with an edit field drops down from its button only; a click in the field edits.
  if (Kind() == ControlKind::kComboBox && !button.Contains(point)) return;
  DropDown();
}

void ComboBox::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  const bool alt = Windows().IsKeyDown(kVkMenu);
  // F4, and Alt with Up or Down, open the list. This comes before the check for an empty list,
  // because the parent may fill it on kCbnDropDown.
  if (virtual_key == kVkF4 || (alt && (virtual_key == kVkDown || virtual_key == kVkUp))) {
    DropDown();
    return;
  }
  if (GetCount() == 0 || alt) return;
  // In a box with an edit field Left and Right move the caret, not the choice.
  const bool edit = Kind() == ControlKind::kComboBox;
  switch (virtual_key) {
    case kVkLeft:
      if (edit) return;
      [[fallthrough]];
    case kVkUp:
      // Without a choice both Up and Down pick the first entry.
      StepSelection(cur_sel_ < 0 ? 0 : cur_sel_ - 1);
      return;
    case kVkRight:
      if (edit) return;
      [[fallthrough]];
    case kVkDown:
      StepSelection(cur_sel_ < 0 ? 0 : cur_sel_ + 1);
      return;
    case kVkHome:
      // With an edit field Home and End are left alone, like Left and Right.
      if (!edit) StepSelection(0);
      return;
    case kVkEnd:
      if (!edit) StepSelection(GetCount() - 1);
      return;
    default:
      return;
  }
}

void ComboBox::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  const int height = std::min(client.Height(), 21);
  // Only the closed box at the top is painted; the rest of the rectangle belongs to what lies
  // below.
  const gfx::Rect box{client.left, client.top, client.right, client.top + height};
  DrawSunken(canvas, box,
             IsWindowEnabled() ? GetSysColor(SysColor::kWindow) : GetSysColor(SysColor::kBtnFace));
  const gfx::Rect arrow{box.right - 17, box.top + 2, box.right - 2, box.bottom - 2};
  canvas.FillSolidRect(arrow, GetSysColor(SysColor::kBtnFace));
  const gfx::Point tri[] = {{arrow.left + 4, arrow.top + 7},
                            {arrow.right - 4, arrow.top + 7},
                            {(arrow.left + arrow.right) / 2, arrow.top + 11}};
  const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kNull, 0, 0});
  const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, TextColor()});
  canvas.Polygon(tri);
  canvas.SelectBrush(old_brush);
  canvas.SelectPen(old_pen);
  // With an edit field the window text may be something typed that matches no entry; without one
  // the chosen entry is shown.
  const std::string text = Kind() == ControlKind::kComboBox ? GetWindowText() : GetLBText(cur_sel_);
  const gfx::Rect text_box{box.left + 3, box.top, arrow.left - 2, box.bottom};
  // The choice of a list box with the keys is lit, as in a dialog, so that a keyboard user sees
  // where Up and Down act.
  const bool lit = HasFocus() && Kind() != ControlKind::kComboBox && IsWindowEnabled();
  if (lit)
    canvas.FillSolidRect({box.left + 2, box.top + 2, arrow.left - 1, box.bottom - 2},
                         GetSysColor(SysColor::kHighlight));
  WriteText(canvas, *this, text, text_box, gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix,
            lit ? GetSysColor(SysColor::kHighlightText) : TextColor());
}

void ComboBox::OnSetFocus(Window* old_focus) {
  ListControl::OnSetFocus(old_focus);
  // The highlight of the choice depends on the focus, so both gaining and losing it need a
  // repaint.
  if (HasFocus()) Invalidate(true);
}

void ComboBox::OnKillFocus(Window* new_focus) {
  ListControl::OnKillFocus(new_focus);
  Invalidate(true);
}

// ListBox

int ListBox::SetCurSel(int index) {
  cur_sel_ = IsIndex(index) ? index : -1;
  SelectionChanged();
  if (!IsMultiSelect()) {
    // With single selection the flags mirror cur_sel_, so GetSel and painting need to look only at
    // the flags. With multiple selection they stay as they are and only cur_sel_ moves.
    for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == cur_sel_;
  }
  NotifyChanged(kChangedState);
  Invalidate(true);
  return cur_sel_;
}

// For multiple selection only; otherwise the answer is -1. Index -1 sets or clears every entry,
// and another index that names no entry fails without changing anything.
int ListBox::SetSel(int index, bool select) {
  if (!IsMultiSelect()) return -1;
  if (index == -1) {
    for (ListEntry& e : items_) e.selected = select;
  } else if (IsIndex(index)) {
    items_[static_cast<size_t>(index)].selected = select;
  } else {
    return -1;
  }
  SelectionChanged();
  NotifyChanged(kChangedState);
  Invalidate(true);
  return 0;
}

// 1 for selected, 0 for not selected, -1 for a row that does not exist.
int ListBox::GetSel(int index) const {
  if (!IsIndex(index)) return -1;
  return items_[static_cast<size_t>(index)].selected ? 1 : 0;
}

std::vector<int> ListBox::GetSelItems() const {
  std::vector<int> rows;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].selected) rows.push_back(static_cast<int>(i));
  }
  return rows;
}

// With multiple selection a click flips the row and makes it current; otherwise it chooses the row
// alone. The parent is told after the state is set, even when the same row is chosen again.
void ListBox::SelectFromUser(int index) {
  if (!IsInputEnabled() || !IsIndex(index)) return;
  if (IsMultiSelect()) {
    items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
    cur_sel_ = index;
    SelectionChanged();
    NotifyChanged(kChangedState);
  } else {
    SetCurSel(index);
  }
  NotifyParent(kLbnSelChange);
}

void ListBox::DoubleClickFromUser(int index) {
  if (!IsInputEnabled() || !IsIndex(index)) return;
  // The selection change is reported first, so that the parent knows the row when kLbnDblClk
  // arrives.
  SelectFromUser(index);
  NotifyParent(kLbnDblClk);
}

void ListBox::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  DrawSunken(canvas, client, GetSysColor(SysColor::kWindow));
  int y = client.top + 2;
  for (const ListEntry& entry : items_) {
    // Rows that would start below the box are not drawn.
    if (y >= client.bottom) break;
    const gfx::Rect row{client.left + 2, y, client.right - 2, y + kRowHeight};
    if (entry.selected) canvas.FillSolidRect(row, GetSysColor(SysColor::kHighlight));
    WriteText(canvas, *this, entry.text, {row.left + 2, row.top, row.right, row.bottom},
              gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix,
              entry.selected ? GetSysColor(SysColor::kHighlightText) : TextColor());
    y += kRowHeight;
  }
}

// ListView

int ListView::InsertColumn(int index, std::string_view text, int format, int width) {
  // An index outside the columns appends, and a negative width falls back to 100.
  if (index < 0 || index > GetColumnCount()) index = GetColumnCount();
  columns_.insert(columns_.begin() + index, Column{std::string(text), format, width < 0 ? 100 : width});
  for (Item& item : items_) {
    // A row stores only the texts it was given. With texts a and b, a column inserted at 1 shifts
    // b to 2, while one inserted at 2 needs no entry, as a missing text reads as empty.
    if (static_cast<int>(item.texts.size()) > index)
      item.texts.insert(item.texts.begin() + index, std::string());
  }
  ++column_revision_;
  // Every row's cells may have moved, so readers are sent back to the full list instead of getting
  // one change per row.
  row_changes_.Add(RowChangeLog::Kind::kReset, -1);
  NotifyChanged(kChangedState);
  Invalidate(true);
  return index;
}

// The pointer leads into columns_ and is good only until a column is inserted; nullptr stands for
// an unknown index.
const ListView::Column* ListView::GetColumn(int index) const {
  return index >= 0 && index < GetColumnCount() ? &columns_[static_cast<size_t>(index)] : nullptr;
}

bool ListView::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= GetColumnCount()) return false;
  columns_[static_cast<size_t>(index)].width = width;
  ++column_revision_;
  NotifyChanged(kChangedState);
  Invalidate(true);
  return true;
}

// Only the first column's text is given here; the others read as empty until SetItemText fills
// them. An index outside the list appends, and the actual row is returned.
int ListView::InsertItem(int index, std::string_view text, int image) {
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  Item item;
  item.texts.emplace_back(text);
  item.image = image;
  items_.insert(items_.begin() + index, std::move(item));
  row_changes_.Add(RowChangeLog::Kind::kInserted, index);
  NotifyChanged(kChangedState);
  Invalidate(true);
  return index;
}

bool ListView::SetItemText(int item, int sub_item, std::string_view text) {
  if (item < 0 || item >= GetItemCount() || sub_item < 0) return false;
  std::vector<std::string>& texts = items_[static_cast<size_t>(item)].texts;
  // Grows the row up to the column asked for, with empty texts between. Writing column 3 of a row
  // that has one text makes it four long.
  if (static_cast<int>(texts.size()) <= sub_item) texts.resize(static_cast<size_t>(sub_item) + 1);
  texts[static_cast<size_t>(sub_item)] = std::string(text);
  row_changes_.Add(RowChangeLog::Kind::kChanged, item);
  NotifyChanged(kChangedState);
  Invalidate(true);
  return true;
}

std::string ListView::GetItemText(int item, int sub_item) const {
  if (item < 0 || item >= GetItemCount() || sub_item < 0) return {};
  const std::vector<std::string>& texts = items_[static_cast<size_t>(item)].texts;
  return sub_item < static_cast<int>(texts.size()) ? texts[static_cast<size_t>(sub_item)] : std::string();
}

bool ListView::SetItemData(int item, uintptr_t data) {
  if (item < 0 || item >= GetItemCount()) return false;
  items_[static_cast<size_t>(item)].data = data;
  return true;
}

uintptr_t ListView::GetItemData(int item) const {
  return item >= 0 && item < GetItemCount() ? items_[static_cast<size_t>(item)].data : 0;
}

int ListView::GetItemImage(int item) const {
  return item >= 0 && item < GetItemCount() ? items_[static_cast<size_t>(item)].image : -1;
}

// Changes the state bits named by mask in one row and tells the parent. The caller must pass a
// valid row, as there is no check here. Nothing is sent when no bit changes, so the parent hears
// only of real changes.
void ListView::SetStateNotify(int item, unsigned state, unsigned mask) {
  Item& it = items_[static_cast<size_t>(item)];
  const unsigned old_state = it.state;
  // With old bits 01, state 10 and mask 11 the result is 10; with mask 10 the low bit is left
  // alone and the result is 11.
  const unsigned new_state = (old_state & ~mask) | (state & mask);
  if (new_state == old_state) return;
  it.state = new_state;
  if (((new_state ^ old_state) & (kLvisSelected | kLvisFocused)) != 0) row_changes_.SelectionChanged();
  NmListView nm;
  nm.item = item;
  nm.new_state = new_state;
  nm.old_state = old_state;
  nm.data = it.data;
  // Everything the notice needs was copied into nm beforehand, and the row is not touched after
  // the call, since the handler may change the list.
  NotifyParent(nm.header, kLvnItemChanged);
}

bool ListView::SetItemState(int item, unsigned state, unsigned mask) {
  // Item -1 addresses all rows at once.
  if (item == -1) {
    for (int i = 0; i < GetItemCount(); ++i) SetStateNotify(i, state, mask);
  } else if (item >= 0 && item < GetItemCount()) {
    // One focused row and, with single selection, one selected row at a time.
    if ((mask & state & kLvisFocused) != 0) {
      for (int i = 0; i < GetItemCount(); ++i) {
        // The other rows lose the focus first, so the parent never sees two focused rows on the
        // way. The single selection below works the same way.
        if (i != item) SetStateNotify(i, 0, kLvisFocused);
      }
    }
    if (IsSingleSelection() && (mask & state & kLvisSelected) != 0) {
      for (int i = 0; i < GetItemCount(); ++i) {
        if (i != item) SetStateNotify(i, 0, kLvisSelected);
      }
    }
    SetStateNotify(item, state, mask);
  } else {
    return false;
  }
  NotifyChanged(kChangedState);
  Invalidate(true);
  return true;
}

unsigned ListView::GetItemState(int item, unsigned mask) const {
  return item >= 0 && item < GetItemCount() ? items_[static_cast<size_t>(item)].state & mask : 0;
}

int ListView::GetSelectedCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                        [](const Item& i) { return (i.state & kLvisSelected) != 0; }));
}

// Finds the next row after start that has all the wanted bits; -1 starts at the top and also means
// that none was found. Without wanted bits the very next row matches.
int ListView::GetNextItem(int start, unsigned flags) const {
  const unsigned wanted = flags & (kLvniFocused | kLvniSelected);
  for (int i = std::max(0, start + 1); i < GetItemCount(); ++i) {
    if ((items_[static_cast<size_t>(i)].state & wanted) == wanted) return i;
  }
  return -1;
}

bool ListView::DeleteItem(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  // Checked before the erase, while the row's state can still be read.
  if ((items_[static_cast<size_t>(item)].state & (kLvisSelected | kLvisFocused)) != 0)
    row_changes_.SelectionChanged();
  items_.erase(items_.begin() + item);
  row_changes_.Add(RowChangeLog::Kind::kDeleted, item);
  NotifyChanged(kChangedState);
  Invalidate(true);
  return true;
}

bool ListView::DeleteAllItems() {
  items_.clear();
  row_changes_.Add(RowChangeLog::Kind::kReset, -1);
  row_changes_.SelectionChanged();
  NotifyChanged(kChangedState);
  Invalidate(true);
  return true;
}

// Orders the rows by calling compare on their item data, not on their texts; a negative result
// puts the first one ahead. Rows that compare equal keep their order. State and texts travel with
// each row.
void ListView::SortItems(const std::function<int(uintptr_t, uintptr_t)>& compare) {
  std::stable_sort(items_.begin(), items_.end(),
                   [&](const Item& a, const Item& b) { return compare(a.data, b.data) < 0; });
  row_changes_.Add(RowChangeLog::Kind::kReset, -1);
  // The same rows are selected as before, but under other indices.
  row_changes_.SelectionChanged();
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// Makes rows the new selection, as a click or a host's list would. Rows that do not exist are
// dropped, single selection keeps only the first, and an empty list clears the selection.
void ListView::SelectFromUser(const std::vector<int>& rows) {
  if (!IsInputEnabled()) return;
  std::vector<int> chosen;
  for (int row : rows) {
    if (row >= 0 && row < GetItemCount()) chosen.push_back(row);
  }
  if (IsSingleSelection() && chosen.size() > 1) chosen.resize(1);
  for (int i = 0; i < GetItemCount(); ++i) {
    // Rows that stay selected are left out, so the parent gets no pair of notices for them.
    if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) SetStateNotify(i, 0, kLvisSelected);
  }
  for (size_t n = 0; n < chosen.size(); ++n) {
    // The first row given takes the focus: for 4 and 2, both are selected and 4 is focused.
    const unsigned state = kLvisSelected | (n == 0 ? kLvisFocused : 0);
    SetItemState(chosen[n], state, state);
  }
  NotifyChanged(kChangedState);
  Invalidate(true);
}

void ListView::DoubleClickFromUser(int row) {
  if (!IsInputEnabled()) return;
  // A double click below the last row comes with row -1: the selection stays, but the parent is
  // still told, with item -1.
  if (row >= 0 && row < GetItemCount()) SelectFromUser({row});
  NmListView nm;
  nm.item = row;
  NotifyParent(nm.header, kNmDblClk);
}

// Keeps only the pointer, so the list must live as long as it is set here. Returns the one it
// replaces; an unknown which stores nothing and returns nullptr.
const ImageList* ListView::SetImageList(const ImageList* list, int which) {
  const ImageList* old = GetImageList(which);
  if (which == kLvsilSmall)
    small_images_ = list;
  else if (which == kLvsilState)
    state_images_ = list;
  else if (which == kLvsilNormal)
    normal_images_ = list;
  // Rows are read again only when the small images really changed.
  if (which == kLvsilSmall && old != list) row_changes_.Add(RowChangeLog::Kind::kReset, -1);
  NotifyChanged(kChangedState);
  Invalidate(true);
  return old;
}

const ImageList* ListView::GetImageList(int which) const {
  if (which == kLvsilSmall) return small_images_;
  if (which == kLvsilState) return state_images_;
  if (which == kLvsilNormal) return normal_images_;
  return nullptr;
}

gfx::Rect ListView::ItemBounds(int item) const {
  int width = 0;
  for (const Column& column : columns_) width += column.width;
  // Below the 2-pixel frame comes a header as high as a row: row 0 starts at 2 + 17 = 19 and row 3
  // at 70. The row is not checked against the count.
  const int top = 2 + kRowHeight + item * kRowHeight;
  return {2, top, 2 + width, top + kRowHeight};
}

gfx::Rect ListView::ItemIconRect(int item) const {
  const gfx::Rect bounds = ItemBounds(item);
  int left = bounds.left;
  // State images stand left of the icon, so they push it to the right. Without a small image list
  // the icon rectangle is empty but still marks where the label starts.
  if (state_images_ != nullptr) left += state_images_->ImageSize().cx;
  const int icon = small_images_ != nullptr ? small_images_->ImageSize().cx : 0;
  return {left, bounds.top, left + icon, bounds.bottom};
}

gfx::Rect ListView::ItemLabelRect(int item) const {
  const gfx::Rect bounds = ItemBounds(item);
  const int first = columns_.empty() ? bounds.Width() : columns_.front().width;
  const int left = ItemIconRect(item).right;
  // The label takes what the icons leave of the first column; the maximum keeps the width from
  // going negative in a column narrower than its icons.
  return {left, bounds.top, std::max(left, bounds.left + first), bounds.bottom};
}

int ListView::RowAt(gfx::Point point) const {
  const int row = (point.y - 2 - kRowHeight) / kRowHeight;
  // The test on y is needed because integer division rounds towards zero: y 18 lies in the header,
  // yet (18 - 19) / 17 is 0 and would name row 0.
  return point.y >= 2 + kRowHeight && row < GetItemCount() ? row : -1;
}

void ListView::OnLButtonDown(unsigned flags, gfx::Point point) {
  SetFocus();
  const int row = RowAt(point);
  // A click beside the rows leaves the selection as it is.
  if (row >= 0) SelectFromUser({row});
}

void ListView::OnLButtonDblClk(unsigned flags, gfx::Point point) { DoubleClickFromUser(RowAt(point)); }

void ListView::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  DrawSunken(canvas, client, GetSysColor(SysColor::kWindow));
  int x = client.left + 2;
  const int header_bottom = client.top + 2 + kRowHeight;
  for (const Column& column : columns_) {
    const gfx::Rect cell{x, client.top + 2, x + column.width, header_bottom};
    canvas.FillSolidRect(cell, GetSysColor(SysColor::kBtnFace));
    Draw3dFrame(canvas, cell, GetSysColor(SysColor::kBtnHighlight), GetSysColor(SysColor::kBtnShadow));
    WriteText(canvas, *this, column.text, {cell.left + 4, cell.top, cell.right - 4, cell.bottom},
              gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix | gfx::kDtEndEllipsis, TextColor());
    x += column.width;
  }
  int y = header_bottom;
  for (const Item& item : items_) {
    if (y >= client.bottom) break;
    // Without the focus the selection is hidden unless kLvsShowSelAlways asks for it; the state
    // itself is unaffected.
    const bool selected =
        (item.state & kLvisSelected) != 0 && (HasFocus() || (ControlStyle() & kLvsShowSelAlways) != 0);
    const gfx::Rect row{client.left + 2, y, client.right - 2, y + kRowHeight};
    if (selected) canvas.FillSolidRect(row, GetSysColor(SysColor::kHighlight));
    int cx = client.left + 2;
    // A view without columns still shows each row's first text, over the full width.
    for (size_t c = 0; c < std::max<size_t>(1, columns_.size()); ++c) {
      const int width = columns_.empty() ? row.Width() : columns_[c].width;
      const std::string text = c < item.texts.size() ? item.texts[c] : std::string();
      WriteText(canvas, *this, text, {cx + 4, y, cx + width - 4, y + kRowHeight},
                gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix | gfx::kDtEndEllipsis,
                selected ? GetSysColor(SysColor::kHighlightText) : TextColor());
      cx += width;
    }
    y += kRowHeight;
  }
}

// ProgressBar

int ProgressBar::Clamp(int pos) const {
  // std::clamp needs its bounds in order, so a range given the wrong way round is swapped here.
  return lower_ <= upper_ ? std::clamp(pos, lower_, upper_) : std::clamp(pos, upper_, lower_);
}

void ProgressBar::SetRange32(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  // A smaller range pulls the position back inside.
  pos_ = Clamp(pos_);
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// Returns the position before the call, as do OffsetPos and StepIt. A position outside the range
// ends at its nearest end, and an unchanged one causes no repaint.
int ProgressBar::SetPos(int pos) {
  const int previous = pos_;
  pos_ = Clamp(pos);
  if (pos_ != previous) {
    NotifyChanged(kChangedState);
    Invalidate(false);
  }
  return previous;
}

int ProgressBar::OffsetPos(int delta) { return SetPos(pos_ + delta); }

int ProgressBar::SetStep(int step) {
  const int previous = step_;
  step_ = step;
  return previous;
}

int ProgressBar::StepIt() {
  const int previous = pos_;
  int next = pos_ + step_;
  // Stepping past the top starts again from the bottom with the overshoot: in 0 to 100, position
  // 95 with step 10 reaches 105 and becomes 5.
  if (next > std::max(lower_, upper_)) next = std::min(lower_, upper_) + (next - std::max(lower_, upper_));
  SetPos(next);
  return previous;
}

void ProgressBar::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  DrawSunken(canvas, client, GetSysColor(SysColor::kBtnFace));
  const int64_t span = static_cast<int64_t>(upper_) - lower_;
  // An empty or reversed range shows an empty bar and avoids dividing by zero.
  if (span <= 0) return;
  const gfx::Rect inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  // Multiplied in 64 bits, since width times position can exceed an int. A width of 200 at
  // position 20 of 0 to 50 fills 80 pixels.
  const int filled = static_cast<int>(static_cast<int64_t>(inner.Width()) * (pos_ - lower_) / span);
  if (IsSmooth()) {
    canvas.FillSolidRect({inner.left, inner.top, inner.left + filled, inner.bottom},
                         GetSysColor(SysColor::kHighlight));
    return;
  }
  const int block = std::max(2, inner.Height() * 2 / 3);
  // Only whole blocks are drawn. An inner height of 18 gives blocks of 12 every 14 pixels, so 80
  // filled pixels show five; the sixth would end at 82.
  for (int x = inner.left; x + block <= inner.left + filled; x += block + 2) {
    canvas.FillSolidRect({x, inner.top + 1, x + block, inner.bottom - 1}, GetSysColor(SysColor::kHighlight));
  }
}

// Slider

void Slider::SetRange(int min, int max, bool redraw) {
  min_ = min;
  max_ = max;
  // Keeps the position inside the new range, whichever way round min and max are given.
  pos_ = std::clamp(pos_, std::min(min_, max_), std::max(min_, max_));
  NotifyChanged(kChangedState);
  if (redraw) Invalidate(true);
}

void Slider::SetPos(int pos) {
  pos_ = std::clamp(pos, std::min(min_, max_), std::max(min_, max_));
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// Moves the thumb as the user would and reports it to the parent as kWmHScroll with the position
// after clamping. SetPos alone does not tell the parent.
void Slider::SetPosFromUser(int pos) {
  if (!IsInputEnabled()) return;
  SetPos(pos);
  constexpr int kTbThumbPosition = 4;
  if (Window* parent = GetParent()) {
    parent->SendMessage(kWmHScroll, MakeWParam(kTbThumbPosition, pos_), static_cast<LParam>(Handle()));
  }
}

void Slider::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  const int mid = client.Height() / 2;
  DrawSunken(canvas, {client.left + 8, mid - 2, client.right - 8, mid + 2}, GetSysColor(SysColor::kWindow));
  // At least 1, so that a range with min equal to max does not divide by zero.
  const int span = std::max(1, max_ - min_);
  // The thumb's centre travels over the width less 8 pixels at each end. With a width of 116 and a
  // range of 0 to 10, position 3 lies at 8 + 100 * 3 / 10 = 38.
  const int x = client.left + 8 + (client.Width() - 16) * (pos_ - min_) / span;
  const gfx::Rect thumb{x - 5, mid - 9, x + 6, mid + 9};
  canvas.FillSolidRect(thumb, GetSysColor(SysColor::kBtnFace));
  Draw3dFrame(canvas, thumb, GetSysColor(SysColor::kBtnHighlight), GetSysColor(SysColor::k3dDkShadow));
}

// Animation

bool Animation::Open(std::string_view path) {
  // With an error code is_regular_file reports failure by its result instead of throwing.
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::path(path), error)) {
    // A failed open also drops the clip that was open before.
    Close();
    return false;
  }
  // Only the path is kept; the file's contents are not read here. A new clip waits for Play.
  clip_ = std::string(path);
  playing_ = false;
  NotifyChanged(kChangedState);
  return true;
}

void Animation::Close() {
  clip_.clear();
  playing_ = false;
  NotifyChanged(kChangedState);
}

bool Animation::Play() {
  if (!IsOpen()) return false;
  playing_ = true;
  NotifyChanged(kChangedState);
  return true;
}

// DateTimePicker

void DateTimePicker::SetTime(std::optional<platform::LocalDateTime> value) {
  value_ = value;
  NotifyChanged(kChangedState);
  Invalidate(true);
}

void DateTimePicker::SetTimeFromUser(std::optional<platform::LocalDateTime> value) {
  if (!IsInputEnabled()) return;
  // Stored before the notice, which carries only the header; the parent has to ask the control for
  // the value.
  SetTime(value);
  NotifyHeader header;
  NotifyParent(header, kDtnDateTimeChange);
}

namespace {

// 0 for Sunday (Sakamoto's rule, proleptic Gregorian calendar).
int DayOfWeek(int year, int month, int day) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // The rule counts January and February as part of the year before, so that a leap day falls at
  // that year's end.
  if (month < 3) year -= 1;
  // The clamp keeps a month outside 1 to 12 from reading past the table.
  const int index = std::clamp(month, 1, 12) - 1;
  // The second remainder keeps the result at 0 to 6 even where the sum is negative.
  return ((year + year / 4 - year / 100 + year / 400 + kOffsets[index] + day) % 7 + 7) % 7;
}

std::string Padded(int value, int digits) {
  char text[16];
  // Fills up with zeros but does not cut: 7 becomes "07", while 123 with two digits stays "123".
  std::snprintf(text, sizeof text, "%0*d", digits, value);
  return text;
}

// One letter: the number as it stands; two: two digits.
std::string NumberField(int value, size_t run) { return run == 1 ? std::to_string(value) : Padded(value, 2); }

// Three letters: the name's first three letters; four or more: the whole name.
std::string NamedField(int value, const std::string& name, size_t run) {
  // One or two letters ask for the number, so "d" and "dd" give 5 and 05.
  if (run <= 2) return NumberField(value, run);
  return run == 3 ? name.substr(0, 3) : name;
}

// The text of a run of one field letter; a letter that names no field stands as it is.
std::string PickerField(char letter, size_t run, const platform::LocalDateTime& t) {
  static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  switch (letter) {
    case 'd':
      return NamedField(t.day, kDays[DayOfWeek(t.year, t.month, t.day)], run);
    case 'M':
      return NamedField(t.month, kMonths[std::clamp(t.month, 1, 12) - 1], run);
    case 'y':
      // A single y gives only the year's last digit, two give the last two, and three or more the
      // whole year.
      if (run == 1) return std::to_string(t.year % 10);
      return run == 2 ? Padded(t.year % 100, 2) : std::to_string(t.year);
    case 'h':
      // On the 12-hour clock 0 and 12 both read 12, and 13 reads 1.
      return NumberField(t.hour % 12 == 0 ? 12 : t.hour % 12, run);
    case 'H':
      return NumberField(t.hour, run);
    case 'm':
      return NumberField(t.minute, run);
    case 's':
      return NumberField(t.second, run);
    case 't': {
      const std::string designator = t.hour < 12 ? "AM" : "PM";
      return run == 1 ? designator.substr(0, 1) : designator;
    }
    default:
      // Separators such as ':' or a space come through here unchanged, as many as there were.
      return std::string(run, letter);
  }
}

// Appends the quoted text that starts at the quote format[i] and returns the index past it; ''
// inside or outside quotes is one quote.
size_t AppendQuoted(std::string_view format, size_t i, std::string& out) {
  ++i;
  // A quote directly after the opening one makes a literal quote and opens no quoted text.
  if (i < format.size() && format[i] == '\'') {
    out += '\'';
    return i + 1;
  }
  while (i < format.size()) {
    if (format[i] != '\'') {
      out += format[i++];
    } else if (i + 1 < format.size() && format[i + 1] == '\'') {
      out += '\'';
      i += 2;
    } else {
      return i + 1;
    }
  }
  // Without a closing quote the rest of the format has been taken as text, and the index is the
  // format's length.
  return i;
}

// Splits the format into runs of one repeated character and lets PickerField turn each into text.
// "HH:mm" at five past nine is the runs HH, : and mm, and gives "09:05". Quoted parts are copied
// without being read as fields.
std::string FormatPickerTime(std::string_view format, const platform::LocalDateTime& t) {
  std::string out;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '\'') {
      i = AppendQuoted(format, i, out);
      continue;
    }
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    i += run;
    out += PickerField(c, run, t);
  }
  return out;
}

}  // namespace

void DateTimePicker::SetFormat(std::string_view format) {
  format_ = format;
  NotifyChanged(kChangedState);
  Invalidate(true);
}

// Empty while no time is set. Without a format the text is day.month.year and the time to the
// second.
std::string DateTimePicker::Text() const {
  if (!value_) return {};
  if (!format_.empty()) return FormatPickerTime(format_, *value_);
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", value_->day, value_->month, value_->year,
                value_->hour, value_->minute, value_->second);
  return text;
}

void DateTimePicker::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  DrawSunken(canvas, client,
             IsWindowEnabled() ? GetSysColor(SysColor::kWindow) : GetSysColor(SysColor::kBtnFace));
  WriteText(canvas, *this, Text(), {client.left + 3, client.top, client.right - 3, client.bottom},
            gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtNoPrefix, TextColor());
}

// SpinButton

void SpinButton::SetRange32(int lower, int upper) {
  // The position is left alone here; SetPos32 applies the range at the next call.
  lower_ = lower;
  upper_ = upper;
  NotifyChanged(kChangedState);
}

int SpinButton::SetPos32(int pos) {
  const int previous = pos_;
  // Bounds may come in either order, which std::clamp itself would not accept.
  pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
  NotifyChanged(kChangedState);
  return previous;
}

// TabControl

int TabControl::InsertItem(int index, std::string_view text) {
  if (index < 0 || index > GetItemCount()) index = GetItemCount();
  items_.insert(items_.begin() + index, std::string(text));
  // The first tab inserted becomes the current one, without a notice to the parent. Later ones in
  // front of the current tab move its index along, so the same tab stays current.
  if (cur_sel_ < 0)
    cur_sel_ = 0;
  else if (cur_sel_ >= index && GetItemCount() > 1)
    ++cur_sel_;
  NotifyChanged(kChangedState);
  Invalidate(true);
  return index;
}

std::string TabControl::GetItemText(int index) const {
  return index >= 0 && index < GetItemCount() ? items_[static_cast<size_t>(index)] : std::string();
}

// Returns the tab that was current before, or -1 for an index that does not exist. The parent is
// not asked or told; SelectFromUser does that.
int TabControl::SetCurSel(int index) {
  const int previous = cur_sel_;
  if (index < 0 || index >= GetItemCount()) return -1;
  cur_sel_ = index;
  if (previous != index) {
    NotifyChanged(kChangedState);
    Invalidate(true);
  }
  return previous;
}

// Asks the parent first with kTcnSelChanging, which refuses by a non-zero answer, then switches
// and sends kTcnSelChange. True means that the tab asked for is current, or was when the notice
// went out; choosing the current tab again sends nothing.
bool TabControl::SelectFromUser(int index) {
  if (!IsInputEnabled() || index < 0 || index >= GetItemCount()) return false;
  if (index == cur_sel_) return true;
  const WindowHandle handle = Handle();
  NotifyHeader changing;
  if (NotifyParent(changing, kTcnSelChanging) != 0) {
    // Refused: the host shows the old tab again.
    NotifyChanged(kChangedState);
    return false;
  }
  // The parent may have destroyed the control while it was being asked.
  if (Windows().FromHandle(handle) != this) return false;
  SetCurSel(index);
  NotifyHeader change;
  NotifyParent(change, kTcnSelChange);
  return true;
}

// Lays out the tabs for a control of this width and returns one rectangle per tab, in tab order.
// It measures the captions, breaks them into rows, turns the rows so that the current one is
// lowest, and then places them. Painting, hit testing and the header height all use it, so they
// agree. No tabs give an empty result.
std::vector<gfx::Rect> TabControl::TabRects(int width) const {
  // A margin each side of the text; captions measured in the control's font.
  constexpr int kTextMargin = 9;
  constexpr int kEdge = 2;
  const int room = std::max(1, width - 2 * kEdge);
  std::vector<int> widths;
  for (const std::string& item : items_) {
    const double text = gfx::StandardTextWidth(GetFont(), WithoutMnemonic(item));
    // A caption wider than the control is held to the room there is.
    widths.push_back(std::min(room, static_cast<int>(std::ceil(text)) + 2 * kTextMargin));
  }
  // Rows filled in order; a row's first tab always stands in it.
  std::vector<std::pair<size_t, size_t>> rows;
  // At width 200 the room is 196: tabs of 80, 80 and 60 fill one row with the first two, since 220
  // would not fit, and the third starts another. Taking a row's first tab without the test ensures
  // that the loop moves on.
  for (size_t i = 0; i < widths.size();) {
    size_t end = i;
    int used = 0;
    while (end < widths.size() && (end == i || used + widths[end] <= room)) used += widths[end++];
    rows.emplace_back(i, end);
    i = end;
  }
  // The row of the current tab stands next to the page, so that the two join; the rows keep
  // their turn, the ones after it moving to the top.
  size_t current_row = rows.size() - 1;
  for (size_t r = 0; r < rows.size(); ++r)
    if (cur_sel_ >= 0 && static_cast<size_t>(cur_sel_) >= rows[r].first &&
        static_cast<size_t>(cur_sel_) < rows[r].second)
      current_row = r;
  std::vector<gfx::Rect> rects(widths.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto [first, end] = rows[r];
    int used = 0;
    for (size_t i = first; i < end; ++i) used += widths[i];
    // Wrapped rows share out the room left over, so that their edges line up.
    const int spare = rows.size() > 1 ? room - used : 0;
    // The current row gets the highest number and so stands lowest. With two rows and the first
    // one current, row 0 maps to (0 + 2 - 1 - 0) % 2 = 1 and row 1 to 0.
    const size_t shown_row = (r + rows.size() - 1 - current_row) % rows.size();
    const int top = static_cast<int>(shown_row) * kHeaderHeight;
    int left = kEdge;
    for (size_t i = first; i < end; ++i) {
      const int k = static_cast<int>(i - first);
      const int n = static_cast<int>(end - first);
      // Differences of running shares add up to exactly spare, with no pixel lost to rounding: 10
      // pixels over three tabs give 3, 3 and 4.
      const int extra = spare * (k + 1) / n - spare * k / n;
      rects[i] = {left, top, left + widths[i] + extra, top + kHeaderHeight};
      left = rects[i].right;
    }
  }
  return rects;
}

int TabControl::HeaderHeightFor(int width) const {
  const std::vector<gfx::Rect> rects = TabRects(width);
  // One row is the minimum, so the page keeps its place when there are no tabs.
  int bottom = kHeaderHeight;
  for (const gfx::Rect& rect : rects) bottom = std::max(bottom, rect.bottom);
  return bottom;
}

gfx::Rect TabControl::TabRect(int index) const {
  const std::vector<gfx::Rect> rects = TabRects(GetClientRect().Width());
  return index >= 0 && index < static_cast<int>(rects.size()) ? rects[static_cast<size_t>(index)]
                                                              : gfx::Rect{};
}

void TabControl::OnLButtonDown(unsigned flags, gfx::Point point) {
  const std::vector<gfx::Rect> rects = TabRects(GetClientRect().Width());
  for (int i = 0; i < GetItemCount(); ++i) {
    if (rects[static_cast<size_t>(i)].Contains(point)) {
      SelectFromUser(i);
      // Returns at once, because selecting runs the parent's handlers and the control may be gone.
      return;
    }
  }
}

void TabControl::OnKeyDown(int virtual_key, unsigned, unsigned) {
  if (virtual_key != kVkLeft && virtual_key != kVkRight) return;
  // Arrows with Ctrl or Alt held are not meant for the tabs.
  if (Windows().IsKeyDown(kVkControl) || Windows().IsKeyDown(kVkMenu)) return;
  const int next = cur_sel_ + (virtual_key == kVkLeft ? -1 : 1);
  // The choice stops at the first and last tab and does not wrap round.
  if (next < 0 || next >= GetItemCount()) return;
  const WindowHandle handle = Handle();
  SelectFromUser(next);
  // A page shown for the first time puts the focus on its first field.
  if (Windows().FromHandle(handle) == this && !HasFocus()) SetFocus();
}

void TabControl::OnSetFocus(Window* old_focus) {
  Control::OnSetFocus(old_focus);
  // The key mark on the current tab appears and disappears with the focus.
  Invalidate(false);
}

void TabControl::OnKillFocus(Window* new_focus) {
  Control::OnKillFocus(new_focus);
  Invalidate(false);
}

void TabControl::OnPaint(gfx::Canvas& canvas, const gfx::Rect& update) {
  const gfx::Rect client = GetClientRect();
  const std::vector<gfx::Rect> rects = TabRects(client.Width());
  const int header = HeaderHeightFor(client.Width());
  canvas.FillSolidRect(client, GetSysColor(SysColor::kBtnFace));
  // The page's frame begins one pixel above the header's end, so that the lowest tabs overlap its
  // top line.
  Draw3dFrame(canvas, {client.left, client.top + header - 1, client.right, client.bottom},
              GetSysColor(SysColor::kBtnHighlight), GetSysColor(SysColor::k3dDkShadow));
  for (int i = 0; i < GetItemCount(); ++i) {
    gfx::Rect tab = rects[static_cast<size_t>(i)];
    // The other tabs start 2 pixels lower, which makes the current one stand out.
    if (i != cur_sel_) tab.top += 2;
    canvas.FillSolidRect(tab, GetSysColor(SysColor::kBtnFace));
    Draw3dFrame(canvas, tab, GetSysColor(SysColor::kBtnHighlight), GetSysColor(SysColor::k3dDkShadow));
    WriteText(canvas, *this, WithoutMnemonic(items_[static_cast<size_t>(i)]), tab,
              gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtCenter, TextColor());
    if (i == cur_sel_ && HasFocus())
      DrawKeyMark(canvas, {tab.left + 2, tab.top + 2, tab.right - 2, tab.bottom - 1});
  }
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted. An 'a'
    // followed by a two-byte letter is three bytes but counts 2.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string_view Utf8Prefix(std::string_view text, size_t max_chars) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts just before the first byte of the character that is too many, so no character is
      // split. Of an 'a' and a two-byte letter, a maximum of 1 keeps one byte and 2 keeps all
      // three.
      if (count == max_chars) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

// Makes the object only; its window comes from CreateControl. The caller owns the result, which is
// nullptr for a value outside the enumeration.
std::unique_ptr<Control> MakeControl(ControlKind kind) {
  switch (kind) {
    case ControlKind::kStatic:
    case ControlKind::kPicture:
    case ControlKind::kGroupBox:
      return std::make_unique<StaticControl>(kind);
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return std::make_unique<Button>(kind);
    case ControlKind::kEdit:
      return std::make_unique<Edit>();
    case ControlKind::kComboBox:
    case ControlKind::kComboDropList:
      return std::make_unique<ComboBox>(kind);
    case ControlKind::kListBox:
      return std::make_unique<ListBox>();
    case ControlKind::kListView:
      return std::make_unique<ListView>();
    case ControlKind::kProgressBar:
      return std::make_unique<ProgressBar>();
    case ControlKind::kSlider:
      return std::make_unique<Slider>();
    case ControlKind::kAnimation:
      return std::make_unique<Animation>();
    case ControlKind::kDateTimePicker:
      return std::make_unique<DateTimePicker>();
    case ControlKind::kSpin:
      return std::make_unique<SpinButton>();
    case ControlKind::kTab:
      return std::make_unique<TabControl>();
  }
  return nullptr;
}

uint32_t TemplateControlStyle(const ControlTemplate& control) {
  // Only the low 16 bits, the control's own style, come from the template; the window bits are
  // worked out from its flags.
  uint32_t style = kWsChild | (control.style & 0xFFFF);
  // Visible and tab stop are the defaults, which flags take away, while disabled and group have to
  // be asked for.
  if ((control.flags & kCtlHidden) == 0) style |= kWsVisible;
  if ((control.flags & kCtlDisabled) != 0) style |= kWsDisabled;
  if ((control.flags & kCtlGroup) != 0) style |= kWsGroup;
  switch (control.kind) {
    case ControlKind::kStatic:
    case ControlKind::kPicture:
    case ControlKind::kGroupBox:
    case ControlKind::kAnimation:
    case ControlKind::kProgressBar:
      // These kinds take no input and never become a tab stop, whatever their flags say.
      break;
    default:
      if ((control.flags & kCtlNoTabStop) == 0) style |= kWsTabStop;
  }
  return style;
}

}  // namespace win
