/*
 * Builds a dialog window from a template, runs it modally or modelessly, and turns its keyboard
 * input into focus moves and commands. Both ways of starting bind member controls, create the
 * window and its controls, then send kWmInitDialog, and this order matters because creation looks
 * up the bound objects. Enter, Esc and closing the window become kWmCommand messages that reach
 * OnOK or OnCancel, and these record an outcome through EndDialog. The flag ended_ links the two
 * sides: EndDialog sets it and the modal loop polls it. The tree walks at the top treat nested
 * dialogs as pages, so their controls take part in the keys of the dialog around them.
 */
#include "win/dialog.h"

#include <algorithm>
#include <cctype>

#include "win/data_exchange.h"
#include "win/system_metrics.h"

namespace win {
namespace {

// Accepts null, since the cast then gives null. Check boxes and round buttons can be Button
// objects too, so the kind decides and not the class.
bool IsPushButton(const Window* window) {
  const auto* button = dynamic_cast<const Button*>(window);
  return button != nullptr &&
         (button->Kind() == ControlKind::kPushButton || button->Kind() == ControlKind::kDefPushButton);
}

// A dialog that opens on a group of round buttons gives the keys to its checked one: the choice
// in force, not the group's first. Any other control is itself.
Window* CheckedOfGroup(Window* control) {
  auto* radio = dynamic_cast<Button*>(control);
  Window* parent = control->GetParent();
  if (radio == nullptr || radio->Kind() != ControlKind::kRadioButton || radio->GetCheck() == kBstChecked ||
      parent == nullptr)
    return control;
  // A group runs from a sibling with kWsGroup up to the next one that has it. With marks on
  // siblings 2 and 5, a start at 3 walks back to 2 and then looks at 2, 3 and 4. Without a mark
  // before it, the group begins at the first sibling.
  const std::vector<Window*>& siblings = parent->Children();
  auto first = std::find(siblings.begin(), siblings.end(), control);
  if (first == siblings.end()) return control;
  while (first != siblings.begin() && ((*first)->GetStyle() & kWsGroup) == 0) --first;
  for (auto it = first; it != siblings.end(); ++it) {
    // The first sibling usually carries the mark itself, so it must not end the scan.
    if (it != first && ((*it)->GetStyle() & kWsGroup) != 0) break;
    auto* other = dynamic_cast<Button*>(*it);
    if (other != nullptr && other->Kind() == ControlKind::kRadioButton && other->GetCheck() == kBstChecked &&
        (other->GetStyle() & kWsVisible) != 0 && other->IsWindowEnabled())
      return other;
  }
  // With no checked button that is visible and enabled, the focus stays with the control the
  // caller chose.
  return control;
}

// The tab stops of a dialog in z-order, with those of the pages inside it.
void CollectTabStops(const Window& window, std::vector<Window*>& stops) {
  for (Window* child : window.Children()) {
    // Own bits only: the dialog itself is still hidden while it sets its first focus.
    if ((child->GetStyle() & kWsVisible) == 0 || !child->IsWindowEnabled()) continue;
    if (auto* control = dynamic_cast<Control*>(child)) {
      if (control->IsTabStop() && control->AcceptsFocus()) stops.push_back(control);
    } else if (dynamic_cast<Dialog*>(child) != nullptr) {
      // A hidden or disabled page was skipped above, so none of its controls become stops,
      // whatever their own bits say.
      CollectTabStops(*child, stops);
    } else if ((child->GetStyle() & kWsTabStop) != 0) {
      // A window that draws its own rows (an option tree) and asks for a stop.
      stops.push_back(child);
    }
  }
}

// Looks through the direct children before any page, so when an id occurs in both, the outer
// dialog's control wins. A page whose own id matches is not returned, because only a Control
// counts.
Window* FindDescendant(const Window& window, int id) {
  for (Window* child : window.Children()) {
    if (child->GetDlgCtrlID() == id && dynamic_cast<Control*>(child) != nullptr) return child;
  }
  for (Window* child : window.Children()) {
    if (dynamic_cast<Dialog*>(child) != nullptr) {
      if (Window* found = FindDescendant(*child, id)) return found;
    }
  }
  return nullptr;
}

// The shown controls of a dialog in z-order, with those of the pages shown inside it.
void CollectShownControls(const Window& window, std::vector<Control*>& controls) {
  // Disabled controls are kept here, unlike in the tab stop walk; PressAccessKey passes over them
  // itself.
  for (Window* child : window.Children()) {
    if ((child->GetStyle() & kWsVisible) == 0) continue;
    if (auto* control = dynamic_cast<Control*>(child)) {
      controls.push_back(control);
    } else if (dynamic_cast<Dialog*>(child) != nullptr) {
      CollectShownControls(*child, controls);
    }
  }
}

}  // namespace

// With kSsNoPrefix an ampersand is plain text, so such a static has no access key.
bool IsLabel(const Window& window) {
  const auto* control = dynamic_cast<const Control*>(&window);
  return control != nullptr && control->Kind() == ControlKind::kStatic &&
         (control->ControlStyle() & kSsNoPrefix) == 0;
}

Control* LabelBuddy(const Window& label) {
  const Window* parent = label.GetParent();
  if (parent == nullptr || !IsLabel(label)) return nullptr;
  const std::vector<Window*>& siblings = parent->Children();
  auto it = std::find(siblings.begin(), siblings.end(), &label);
  if (it == siblings.end()) return nullptr;
  // Visibility is not tested here; PressAccessKey checks it before it moves the focus.
  for (++it; it != siblings.end(); ++it) {
    auto* control = dynamic_cast<Control*>(*it);
    if (control != nullptr && control->IsTabStop() && control->AcceptsFocus()) return control;
  }
  return nullptr;
}

gfx::Size DialogPixelSize(const DialogTemplate& dialog_template) {
  return {DluToPixelsX(dialog_template.cx), DluToPixelsY(dialog_template.cy)};
}

// The virtual handlers are called when the command arrives, not during construction, so an
// override in a derived class is the one that runs.
Dialog::Dialog(int template_id, Window* parent) : template_id_(template_id), parent_window_(parent) {
  AddCommand(kIdOk, [this] { OnOK(); });
  AddCommand(kIdCancel, [this] { OnCancel(); });
}

Dialog::~Dialog() {
  // The controls are members of this object: end the window while they still exist.
  DestroyWindow();
}

void Dialog::AttachControl(int id, Control& control) { attached_[id] = &control; }

// Must run before CreateDialogWindow, which does not call it: an object attached after the
// controls are made is not used for that window.
void Dialog::BindControls() {
  DataExchange dx(*this, DataExchange::Mode::kBind);
  DoDataExchange(dx);
}

bool Dialog::CreateTemplateControls(const DialogTemplate& dialog_template) {
  // Those of an earlier run of the dialog have lost their windows with it.
  std::erase_if(owned_controls_, [](const std::unique_ptr<Control>& c) { return !c->IsWindow(); });
  for (const ControlTemplate& ct : dialog_template.controls) {
    Control* control = nullptr;
    // An attached object that already has a window is passed over and a new control is made
    // instead, so a repeated id does not create the same object twice.
    if (const auto it = attached_.find(ct.id); it != attached_.end() && !it->second->IsWindow()) {
      control = it->second;
    } else {
      owned_controls_.push_back(MakeControl(ct.kind));
      control = owned_controls_.back().get();
    }
    // The far edges are converted from the sums, not from the width and height alone. A control
    // with x 7 and cx 50 ends at the pixel for 57, exactly where a neighbour with x 57 starts, so
    // rounding opens no gap between them.
    const gfx::Rect rect{DluToPixelsX(ct.x), DluToPixelsY(ct.y), DluToPixelsX(ct.x + ct.cx),
                         DluToPixelsY(ct.y + ct.cy)};
    if (!control->CreateControl(this, rect, ct.id, ct.text != nullptr ? ct.text : "",
                                TemplateControlStyle(ct))) {
      return false;
    }
    // If several buttons have this kind, the last one in the template wins; if none has, def_id_
    // keeps its earlier value.
    if (ct.kind == ControlKind::kDefPushButton) def_id_ = ct.id;
  }
  return true;
}

bool Dialog::CreateDialogWindow(Window* parent, bool child) {
  const DialogTemplate* dialog_template = Templates().Find(template_id_);
  if (dialog_template == nullptr) return false;
  const gfx::Size size = DialogPixelSize(*dialog_template);
  const uint32_t style = child ? kWsChild : (kWsPopup | kWsCaption | kWsSysMenu);
  if (!Create(parent, {0, 0, size.cx, size.cy}, style, 0, dialog_template->caption)) return false;
  SetFont(DialogFont(), false);
  if (!CreateTemplateControls(*dialog_template)) {
    // A half-built window is removed, so after a failure IsWindow is false and the dialog can be
    // started again.
    DestroyWindow();
    return false;
  }
  if (!child) CenterWindow();
  return true;
}

void Dialog::InitDialogWindow() {
  // OnInitDialog may destroy the window or end the dialog. The handle taken beforehand shows
  // whether this object still owns the same window; if not, the focus is left alone.
  const WindowHandle handle = Handle();
  const bool focus_first = SendMessage(kWmInitDialog) != 0;
  if (Windows().FromHandle(handle) != this || ended_) return;
  if (focus_first) GotoFirstDlgCtrl();
}

void Dialog::GotoFirstDlgCtrl() {
  std::vector<Window*> stops;
  CollectTabStops(*this, stops);
  if (!stops.empty()) GotoDlgCtrl(CheckedOfGroup(stops.front()));
}

int Dialog::DoModal() {
  if (IsWindow()) return -1;
  WindowSystem& ws = Windows();
  // A parent that is a page or control stands for its top-level window, so the whole window is
  // disabled and not just that part.
  Window* owner = parent_window_ != nullptr && parent_window_->IsWindow() ? parent_window_->GetTopLevel()
                                                                          : ws.MainWindow();
  // Kept as a handle and not a pointer, because the focused window may be gone when the dialog
  // ends; the lookup at the end then finds nothing.
  const WindowHandle previous_focus = ws.GetFocus() != nullptr ? ws.GetFocus()->Handle() : 0;
  ended_ = false;
  // Clears the result of an earlier run, so a loop that stops without EndDialog returns -1.
  result_ = -1;
  BindControls();
  if (!CreateDialogWindow(owner, false)) return -1;
  // Only an owner disabled here is enabled again. One that was already disabled, say by another
  // dialog, stays so.
  const bool enable_owner = owner != nullptr && owner->IsWindowEnabled();
  if (enable_owner) owner->EnableWindow(false);
  // Set before the init message, so that EndDialog called from OnInitDialog counts as modal: the
  // window is then not shown and the loop's condition is already true.
  running_modal_ = true;
  InitDialogWindow();
  if (IsWindow() && !ended_) ShowWindow(kSwShow);
  const WindowHandle handle = Handle();
  ws.RunModalLoop([this, handle] { return ended_ || Windows().FromHandle(handle) != this; }, this);
  running_modal_ = false;
  // The owner is enabled before the dialog goes away, so it can take the activation again. The
  // focus is restored last, after the activation, to have the final word.
  if (enable_owner && owner->IsWindow()) owner->EnableWindow(true);
  if (IsWindow()) {
    ShowWindow(kSwHide);
    DestroyWindow();
  }
  if (owner != nullptr && owner->IsWindow() && owner->IsWindowVisible()) ws.SetActiveWindow(owner);
  if (Window* focus = ws.FromHandle(previous_focus)) ws.SetFocus(focus);
  return result_;
}

bool Dialog::CreateModeless(Window* parent, bool show) {
  if (IsWindow()) return false;
  if (parent != nullptr) parent_window_ = parent;
  ended_ = false;
  result_ = -1;
  BindControls();
  if (!CreateDialogWindow(parent_window_, false)) return false;
  InitDialogWindow();
  if (show && IsWindow() && !ended_) ShowWindow(kSwShow);
  // A dialog ended during OnInitDialog stays hidden but still has its window, so this returns
  // true.
  return IsWindow();
}

// For a modal dialog this only records the outcome; DoModal hides and destroys the window once its
// loop notices. A modeless window is hidden but continues to exist, and CreateModeless refuses to
// run again until it is destroyed.
void Dialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  if (!running_modal_ && IsWindow()) ShowWindow(kSwHide);
}

bool Dialog::UpdateData(bool save_and_validate) {
  // Each call starts a new pass, so an earlier failure does not carry over. Members written before
  // a failing check keep their new values, as nothing here restores them.
  DataExchange dx(*this, save_and_validate ? DataExchange::Mode::kSave : DataExchange::Mode::kLoad);
  DoDataExchange(dx);
  return !dx.Failed();
}

void Dialog::SetDefID(int id) {
  // The old button must be found before def_id_ is overwritten. An id without a button is still
  // stored, and Enter then sends it as a command.
  if (auto* old = dynamic_cast<Button*>(FindDescendant(*this, def_id_))) old->SetDefault(false);
  def_id_ = id;
  if (auto* button = dynamic_cast<Button*>(FindDescendant(*this, id))) button->SetDefault(true);
}

void Dialog::GotoDlgCtrl(Window* control) {
  if (control == nullptr || !control->IsWindow()) return;
  control->SetFocus();
  if (auto* edit = dynamic_cast<Edit*>(control)) edit->SetSel(0, -1);
}

void Dialog::NextDlgCtrl(bool previous) {
  std::vector<Window*> stops;
  CollectTabStops(*this, stops);
  if (stops.empty()) return;
  Window* focus = Windows().GetFocus();
  // The stop the focus lies in: a drawn control gives it on to a window of its own.
  const auto it = std::find_if(stops.begin(), stops.end(), [focus](const Window* stop) {
    return focus != nullptr && focus->IsSelfOrDescendantOf(stop);
  });
  size_t index = 0;
  if (it == stops.end()) {
    index = previous ? stops.size() - 1 : 0;
  } else {
    const size_t at = static_cast<size_t>(it - stops.begin());
    // Adding the size before subtracting keeps the unsigned value from wrapping below zero: with 3
    // stops, going back from 0 gives (0 + 3 - 1) % 3 = 2, and going forward from 2 gives 0.
    index = previous ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  }
  GotoDlgCtrl(stops[index]);
}

bool Dialog::TakeAccessKey(uint32_t message, WParam wparam) {
  WindowSystem& ws = Windows();
  // Ctrl with Alt is how AltGr arrives on many keyboards, so that pair is left for typing
  // characters.
  if (!ws.IsKeyDown(kVkMenu) || ws.IsKeyDown(kVkControl)) return false;
  if (message == kWmChar) return true;
  if (message != kWmKeyDown && message != kWmSysKeyDown) return false;
  const int key = static_cast<int>(wparam);
  if (!(key >= 'A' && key <= 'Z') && !(key >= '0' && key <= '9')) return false;
  // Letter keys arrive as capitals and are lowered for the comparison, so Alt+S looks for 's'. The
  // key counts as taken even when it only beeps.
  if (!PressAccessKey(static_cast<char>(std::tolower(key)))) ws.MessageBeep();
  return true;
}

bool Dialog::PressAccessKey(char key) {
  std::vector<Control*> controls;
  CollectShownControls(*this, controls);
  for (Control* control : controls) {
    if (AccessKey(control->GetWindowText()) != key || !control->IsWindowEnabled()) continue;
    if (IsLabel(*control)) {
      Control* buddy = LabelBuddy(*control);
      // A matching label without a usable buddy ends the search; later controls with the same key
      // are not tried.
      if (buddy == nullptr || !buddy->IsWindowVisible() || !buddy->IsInputEnabled()) return false;
      GotoDlgCtrl(buddy);
      return true;
    }
    auto* button = dynamic_cast<Button*>(control);
    if (button == nullptr || !button->IsInputEnabled()) continue;
    // A box or round button takes the focus as it changes; a push button only acts.
    if (!IsPushButton(button)) button->SetFocus();
    button->Click();
    return true;
  }
  return false;
}

bool Dialog::PreTranslateMessage(uint32_t message, WParam wparam, LParam lparam) {
  // Pages leave the dialog keys to the sheet around them.
  if (IsChild()) return false;
  if (TakeAccessKey(message, wparam)) return true;
  if (message != kWmKeyDown) return false;
  WindowSystem& ws = Windows();
  switch (static_cast<int>(wparam)) {
    case kVkTab:
      NextDlgCtrl(ws.IsKeyDown(kVkShift));
      return true;
    case kVkReturn: {
      Window* focus = ws.GetFocus();
      // A multi-line field takes Enter as a line break: a half-typed text must not answer the dialog.
      if (auto* edit = dynamic_cast<Edit*>(focus);
          edit != nullptr && edit->IsMultiline() && !edit->IsReadOnly()) {
        return false;
      }
      // A focused push button takes Enter in place of the default one. If no control has the
      // default id, the command is still sent with a zero handle, so OnOK works without an OK
      // button.
      int id = def_id_;
      Window* control = nullptr;
      if (focus != nullptr && IsPushButton(focus) && focus->IsSelfOrDescendantOf(this)) {
        control = focus;
        id = focus->GetDlgCtrlID();
      } else {
        control = FindDescendant(*this, id);
      }
      if (control != nullptr && !control->IsInputEnabled()) {
        ws.MessageBeep();
        return true;
      }
      SendMessage(kWmCommand, MakeWParam(id, kBnClicked),
                  static_cast<LParam>(control ? control->Handle() : 0));
      return true;
    }
    case kVkEscape: {
      // A missing Cancel button does not block Esc, but a disabled one does; OnClose keeps the
      // same rule.
      Window* cancel = FindDescendant(*this, kIdCancel);
      if (cancel != nullptr && !cancel->IsInputEnabled()) {
        ws.MessageBeep();
        return true;
      }
      SendMessage(kWmCommand, MakeWParam(kIdCancel, kBnClicked),
                  static_cast<LParam>(cancel ? cancel->Handle() : 0));
      return true;
    }
    default:
      return false;
  }
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::OnOK() {
  // A failed save leaves ended_ unset, so the dialog stays open for correction.
  if (!UpdateData(true)) return;
  EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

void Dialog::OnClose() {
  Window* cancel = FindDescendant(*this, kIdCancel);
  if (cancel != nullptr && !cancel->IsInputEnabled()) {
    Windows().MessageBeep();
    return;
  }
  SendMessage(kWmCommand, MakeWParam(kIdCancel, kBnClicked),
              static_cast<LParam>(cancel ? cancel->Handle() : 0));
}

LResult Dialog::WindowProc(uint32_t message, WParam wparam, LParam lparam) {
  // InitDialogWindow reads this result: non-zero asks it to focus the first tab stop.
  if (message == kWmInitDialog) return OnInitDialog() ? 1 : 0;
  return Window::WindowProc(message, wparam, lparam);
}

}  // namespace win
