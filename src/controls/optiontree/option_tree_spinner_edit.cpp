/*
 * Controls how the text of a spinner's number field may change. Typed characters, menu commands
 * and text set from outside are refused unless the spinner allows direct editing, while the
 * program's own writes pass under the writing_ flag. User edits keep the former text for a single
 * undo step, and a changed text makes WindowProc post a message so the spinner repaints. The up
 * and down keys are sent on to the spinner as steps. A right click leads through the context menu
 * to OnCommand, which carries out the chosen edit.
 */
#include "controls/optiontree/option_tree_spinner_edit.h"

#include <algorithm>
#include <iterator>

#include "controls/optiontree/option_tree_spinner_button.h"
#include "platform/resources.h"
#include "win/menu.h"
#include "win/popup_menu.h"

namespace controls {
namespace {

// The context menu's texts, in its order.
constexpr platform::TextRow kEditMenuTexts[] = {
    {65054, "&Undo", "&Rückgängig"}, {65055, "Cu&t", "&Ausschneiden"},
    {65056, "&Copy", "&Kopieren"},   {65057, "&Paste", "&Einfügen"},
    {65058, "&Delete", "&Löschen"},  {65059, "Select &All", "Alles &markieren"},
};

// The command of each text; a separator follows Undo and Delete.
constexpr int kEditMenuCommands[] = {kEditCommandUndo,  kEditCommandCut,   kEditCommandCopy,
                                     kEditCommandPaste, kEditCommandClear, kEditCommandSelectAll};

}  // namespace

// A field with no spinner is freely editable; otherwise the spinner's option bit decides.
bool COptionTreeSpinnerEdit::DirectEditing() const {
  return spinner_ == nullptr || spinner_->GetOption(kSpinnerOptionDirectEdit);
}

win::Menu COptionTreeSpinnerEdit::EditMenu() {
  win::Menu menu;
  // Texts and commands are paired by index, so both tables must keep the same order and length.
  for (size_t i = 0; i < std::size(kEditMenuCommands); ++i) {
    menu.AppendItem(kEditMenuCommands[i], platform::LoadString(kEditMenuTexts[i].id));
    if (kEditMenuCommands[i] == kEditCommandUndo || kEditMenuCommands[i] == kEditCommandClear)
      menu.AppendSeparator();
  }
  return menu;
}

// Registers the same table from which EditMenu takes its ids, so a text added there is covered
// here too.
void AddOptionTreeEditResources(platform::ResourcePack& pack) { pack.AddTexts(kEditMenuTexts); }

bool COptionTreeSpinnerEdit::HasSelection() const {
  const auto [start, end] = ClampedSel();
  return start != end;
}

// Guarantees 0 <= start <= end <= size, which the substr and erase calls on these positions depend
// on. For the text "42", a selection of 1 to 5 becomes 1 to 2, and one of 5 to 1 becomes 2 to 2.
std::pair<int, int> COptionTreeSpinnerEdit::ClampedSel() const {
  const int size = static_cast<int>(GetWindowText().size());
  const auto [start, end] = GetSel();
  return {std::clamp(start, 0, size), std::clamp(end, std::clamp(start, 0, size), size)};
}

// The flag lets the write through WindowProc, which would otherwise refuse it when direct editing
// is off, and spinner steps could not change the text. The undo text is not touched; callers that
// want undo must save it.
void COptionTreeSpinnerEdit::WriteValueText(std::string_view text) {
  writing_ = true;
  SetWindowText(text);
  writing_ = false;
}

// Takes the complete new text and the caret position within it. An unchanged text returns early,
// so it neither overwrites the undo text nor moves the caret. The caret is set last because it
// refers to the new text.
void COptionTreeSpinnerEdit::UserEdit(const std::string& text, int caret) {
  const std::string before = GetWindowText();
  if (text == before) return;
  undo_text_ = before;
  WriteValueText(text);
  SetSel(caret, caret);
}

win::LResult COptionTreeSpinnerEdit::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == win::kWmSetText) {
    // A host that shows the field as a widget hands typed text in as a new text: refused unless
    // the spinner lets the user type.
    if (!writing_ && !DirectEditing()) {
      // The text was not changed, but the notification still goes out so that a host showing its
      // own copy can read the kept text again.
      NotifyChanged(win::kChangedText);
      return 0;
    }
    // Compared with the text after the base class has run, so writing the same value again posts
    // nothing. The message is posted, not sent, so the spinner reacts after this write has
    // finished.
    const std::string before = GetWindowText();
    const win::LResult result = win::Edit::WindowProc(message, wparam, lparam);
    if (spinner_ != nullptr && spinner_->IsWindow() && before != GetWindowText())
      spinner_->PostMessage(kSpinnerMsgTextChanged);
    return result;
  }
  return win::Edit::WindowProc(message, wparam, lparam);
}

// The step is sent first and completes before the text is read below, so the caret code works on
// the new value. Up and down therefore also move the caret, like left and right.
void COptionTreeSpinnerEdit::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  if (spinner_ != nullptr && virtual_key == win::kVkUp) spinner_->SendMessage(kSpinnerMsgStepUp);
  if (spinner_ != nullptr && virtual_key == win::kVkDown) spinner_->SendMessage(kSpinnerMsgStepDown);
  if (!IsWindow() || IsReadOnly()) return;
  // The field's own keys: the caret keys and Delete, which is no typed character.
  const std::string text = GetWindowText();
  const int size = static_cast<int>(text.size());
  const auto [start, end] = ClampedSel();
  switch (virtual_key) {
    case win::kVkLeft:
    case win::kVkUp:
      // A selection collapses to its left edge, while a plain caret moves one place: a selection
      // of 1 to 4 gives 1, and a caret at 3 gives 2.
      SetSel(std::max(0, start - (start == end ? 1 : 0)), std::max(0, start - (start == end ? 1 : 0)));
      break;
    case win::kVkRight:
    case win::kVkDown:
      // The mirror case: a selection of 1 to 4 collapses to 4, and a plain caret moves right but
      // not past the end.
      SetSel(std::min(size, end + (start == end ? 1 : 0)), std::min(size, end + (start == end ? 1 : 0)));
      break;
    case win::kVkHome:
      SetSel(0, 0);
      break;
    case win::kVkEnd:
      SetSel(size, size);
      break;
    case win::kVkDelete: {
      // With no selection and the caret at the end there is nothing to delete.
      if (start == end && start >= size) break;
      std::string edited = text;
      // An empty selection still removes one character, the one after the caret: "1234" with the
      // caret at 1 becomes "134".
      edited.erase(static_cast<size_t>(start), static_cast<size_t>(std::max(end - start, 1)));
      UserEdit(edited, start);
      break;
    }
    default:
      break;
  }
}

// The undo text is replaced only if the character changed the text, so a rejected key does not
// cost the user the previous undo step.
void COptionTreeSpinnerEdit::OnChar(int character, unsigned repeat, unsigned flags) {
  if (!DirectEditing()) return;
  const std::string before = GetWindowText();
  writing_ = true;
  win::Edit::OnChar(character, repeat, flags);
  writing_ = false;
  if (GetWindowText() != before) undo_text_ = before;
}

// Focus moving to the spinner itself, for instance while its arrows are in use, does not commit.
// Any other target does, including none. Posting lets the focus change finish first.
void COptionTreeSpinnerEdit::OnKillFocus(win::Window* new_focus) {
  if (spinner_ != nullptr && spinner_->IsWindow() && new_focus != spinner_)
    spinner_->PostMessage(kSpinnerMsgCommit);
  win::Edit::OnKillFocus(new_focus);
}

// The context menu message carries screen coordinates, so the client point is converted before it
// is packed.
void COptionTreeSpinnerEdit::OnRButtonUp(unsigned flags, gfx::Point point) {
  const gfx::Point screen = ClientToScreen(point);
  SendMessage(win::kWmContextMenu, static_cast<win::WParam>(Handle()), win::MakeLParam(screen.x, screen.y));
}

void COptionTreeSpinnerEdit::OnContextMenu(win::Window* window, gfx::Point screen_point) {
  if (spinner_ == nullptr) return;
  const bool direct = DirectEditing();
  const bool writable = direct && !IsReadOnly();
  const bool selection = HasSelection();
  // There may be no clipboard, or one without text; either case disables Paste.
  const TextClipboard* clipboard = win::CurrentClipboard();
  const bool clipboard_text = clipboard != nullptr && clipboard->GetText().has_value();
  win::Menu menu = EditMenu();
  const std::pair<int, bool> enabled[] = {
      {kEditCommandUndo, writable && CanUndo()},
      {kEditCommandCut, writable && selection},
      {kEditCommandCopy, selection},
      {kEditCommandPaste, writable && clipboard_text},
      {kEditCommandClear, writable && selection},
      // Select All follows Paste, as the menu always did.
      {kEditCommandSelectAll, writable && clipboard_text},
  };
  // The states are set on the menu before it is shown, and an id missing from the menu is skipped.
  for (const auto& [id, on] : enabled) {
    if (win::MenuItem* item = menu.FindItem(id)) item->enabled = on;
  }
  // This window is passed as the menu's owner, so the chosen command arrives in OnCommand.
  win::TrackPopupMenu(menu, win::kTpmLeftAlign | win::kTpmRightButton, screen_point.x, screen_point.y, *this);
}

// Returning true marks the command as handled. Without a spinner or direct editing every command
// is swallowed here and does nothing.
bool COptionTreeSpinnerEdit::OnCommand(win::WParam wparam, win::LParam lparam) {
  if (spinner_ == nullptr || !DirectEditing()) return true;
  TextClipboard* clipboard = win::CurrentClipboard();
  const std::string text = GetWindowText();
  const auto [start, end] = ClampedSel();
  const std::string selected = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  // Builds a new string and leaves the original as it was; with an empty selection the result
  // equals the current text.
  const auto without_selection = [&, start = start, end = end] {
    std::string edited = text;
    edited.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    return edited;
  };
  switch (win::LoWord(wparam)) {
    case kEditCommandUndo:
      if (undo_text_ && !IsReadOnly()) {
        // Copied first because the next line overwrites the stored text. Undo swaps the two, so a
        // second undo brings the edit back: "12" with "1" stored becomes "1" with "12" stored.
        const std::string previous = *undo_text_;
        undo_text_ = text;
        WriteValueText(previous);
      }
      return true;
    case kEditCommandCut:
      if (start == end || IsReadOnly()) return true;
      if (clipboard != nullptr) clipboard->SetText(selected);
      UserEdit(without_selection(), start);
      return true;
    // Copy changes nothing in the field, so it also works when the field is read-only.
    case kEditCommandCopy:
      if (start != end && clipboard != nullptr) clipboard->SetText(selected);
      return true;
    case kEditCommandPaste: {
      if (clipboard == nullptr || IsReadOnly()) return true;
      const std::optional<std::string> pasted = clipboard->GetText();
      if (!pasted) return true;
      std::string edited = without_selection();
      std::string digits = *pasted;
      // The field takes digits only, as typing does.
      if ((ControlStyle() & win::kEsNumber) != 0)
        std::erase_if(digits, [](char c) { return c < '0' || c > '9'; });
      // The digits take the place of the selection, and the caret lands behind them. Pasting "1a2"
      // over the middle digit of "500" inserts "12", giving "5120" with the caret at 3.
      edited.insert(static_cast<size_t>(start), digits);
      UserEdit(edited, start + static_cast<int>(digits.size()));
      return true;
    }
    case kEditCommandClear:
      if (start != end && !IsReadOnly()) UserEdit(without_selection(), start);
      return true;
    case kEditCommandSelectAll:
      // An end of -1 stands for the end of the text in the platform's edit control.
      SetSel(0, -1);
      return true;
    default:
      return win::Edit::OnCommand(wparam, lparam);
  }
}

}  // namespace controls
