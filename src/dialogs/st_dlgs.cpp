/*
 * Implements the floating ST episode table, a small read-out of ST levels and slopes, and the ST
 * options page. The episode table takes a position in milliseconds, finds the episode of the
 * selected channel that spans it and fills its grid; the buttons then move the document to the
 * points of that episode. The window keeps out of the trend's way until the user places it, and
 * its place is saved when it is destroyed. The options page works on copies of the settings, which
 * StoreSettings writes back. All three read channel selections from the shared document context.
 */
#include "dialogs/st_dlgs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "common/number_formatter.h"
#include "document/document_context.h"
#include "document/settings_store.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/language_locale.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Episode = TSTEpisodeDlg;
using Values = TSTValuesDlg;
using Options = TSTOptionsDlg;

// PlaceWindow reads the four window edges from this section and OnDestroy writes them, so both
// have to use the same names.
constexpr char kPlacementSection[] = "ST-Trend\\Episode";
// Row 0 holds the column headings, rows 1 to 3 the onset, deepest point and end, and row 4 the
// duration. The tables below are indexed by row - 1 or column - 1, so a new row or column needs an
// entry in each of them.
constexpr int kEpisodeRows = 5;
constexpr int kEpisodeColumns = 5;
// The time column holds a 12-hour time with the day of a multi-day recording ("11:00:30 PM Day 2").
constexpr int kWidthsTwips[kEpisodeColumns] = {900, 1700, 900, 1000, 900};
// An inch has 1440 twips, so this counts 100 pixels to the inch: the time column's 1700 twips
// become 118 pixels after the fraction is cut.
constexpr double kPixelsPerTwip = 1.0 / 14.4;
// Rows 1..4 of the header column: the jump button over it and its header string.
constexpr int kRowButtons[] = {Episode::kOnsetId, Episode::kDeepestId, Episode::kEndId, Episode::kDurationId};
constexpr int kRowStrings[] = {23000, 23001, 23002, 23006};
// The ids follow the columns, not their own order: 23007 (slope) stands before 23005 (heart rate)
// because ShowEpisodeAt writes the slope to column 3 and the heart rate to column 4.
constexpr int kColumnStrings[] = {23003, 23004, 23007, 23005};

// The episode dialog's controls are made at run time over the grid; the template is the frame.
constexpr win::DialogRow kEpisodeLayout{Episode::kTemplateId, "ST episode", "ST-Episode", 251, 62};

constexpr win::DialogRow kSTValuesLayout{Values::kTemplateId, "ST values", "ST-Werte", 150, 44};
// The label texts are formats. TSTValuesDlg::OnInitDialog reads them back from the controls and
// puts in the channel number, so every translation must keep exactly one %d.
constexpr win::ControlRow kSTValuesControls[] = {
    {Values::kLevel0LabelId, ControlKind::kStatic, "Level%d", "Niveau%d", 6, 6, 34, 10},
    {Values::kLevel0Id, ControlKind::kStatic, "", "", 42, 6, 28, 10, win::kSsRight},
    {Values::kSlope0LabelId, ControlKind::kStatic, "Slope%d", "Steigung%d", 78, 6, 34, 10},
    {Values::kSlope0Id, ControlKind::kStatic, "", "", 114, 6, 28, 10, win::kSsRight},
    {Values::kLevel1LabelId, ControlKind::kStatic, "Level%d", "Niveau%d", 6, 24, 34, 10},
    {Values::kLevel1Id, ControlKind::kStatic, "", "", 42, 24, 28, 10, win::kSsRight},
    {Values::kSlope1LabelId, ControlKind::kStatic, "Slope%d", "Steigung%d", 78, 24, 34, 10},
    {Values::kSlope1Id, ControlKind::kStatic, "", "", 114, 24, 28, 10, win::kSsRight},
};

constexpr win::DialogRow kSTOptionsLayout{Options::kTemplateId, "ST", "ST", 220, 120, true};
constexpr win::ControlRow kSTOptionsControls[] = {
    {-1, ControlKind::kGroupBox, "ST analysis", "ST-Analyse", 7, 4, 206, 70},
    {-1, ControlKind::kStatic, "Depression limit (mm)", "Senkungsgrenze (mm)", 110, 14, 96, 8},
    {Options::kSwitchIds[0], ControlKind::kCheckBox, "Channel &1", "Kanal &1", 14, 26, 90, 10, 0,
     win::kCtlGroup},
    {Options::kLimitIds[0], ControlKind::kComboDropList, "", "", 110, 24, 60, 80},
    {Options::kSwitchIds[1], ControlKind::kCheckBox, "Channel &2", "Kanal &2", 14, 42, 90, 10},
    {Options::kLimitIds[1], ControlKind::kComboDropList, "", "", 110, 40, 60, 80},
    {Options::kSwitchIds[2], ControlKind::kCheckBox, "Channel &3", "Kanal &3", 14, 58, 90, 10},
    {Options::kLimitIds[2], ControlKind::kComboDropList, "", "", 110, 56, 60, 80},
    {-1, ControlKind::kStatic, "ST &point after J", "ST-&Punkt nach J", 14, 86, 90, 8},
    {Options::kPointId, ControlKind::kComboDropList, "", "", 110, 84, 60, 120},
};

constexpr win::DialogEntry kStDlgsDialogs[] = {
    {kEpisodeLayout, {}},
    {kSTValuesLayout, kSTValuesControls},
    {kSTOptionsLayout, kSTOptionsControls},
};

constexpr platform::TextRow kStDlgsTexts[] = {
    {23000, "Onset", "Beginn"},   {23001, "Deepest", "Tiefster"},     {23002, "End", "Ende"},
    {23003, "Time", "Zeit"},      {23004, "ST level", "ST-Niveau"},   {23005, "HR", "HF"},
    {23006, "Duration", "Dauer"}, {23007, "ST slope", "ST-Steigung"},
};

// Turns a position in the dialogs (0 or 1) into a channel number. Where the set has no entry for
// it, the position itself serves as the channel: with only channel 2 in the set, index 0 gives 2
// and index 1 gives 1.
int32_t STChannel(int index) {
  const document::ChannelSet& set = document::Context().g_STChannels;
  return index < set.count ? set.channels[static_cast<size_t>(index)] : index;
}

// The format must take exactly one int. Channels are shown from 1, so "Level%d" with channel 2
// gives "Level3"; snprintf cuts longer texts to 31 characters.
std::string ChannelText(const char* format, int index) {
  char text[32];
  std::snprintf(text, sizeof text, format, STChannel(index) + 1);
  return text;
}

// place moved up or down out of keep, staying within bounds; unchanged where it does not overlap
// keep or neither way out fits.
gfx::Rect ClearOf(const gfx::Rect& place, const gfx::Rect& keep, const gfx::Rect& bounds) {
  // Down is tried before up. A place from 100 to 200 over a keep from 150 to 400 moves down by
  // 300, to 400..500; if the bounds end at 450, it moves up by 50 instead, to 50..150.
  if (gfx::Intersect(place, keep).IsEmpty()) return place;
  const gfx::Rect below = place.Offset(0, keep.bottom - place.top);
  if (below.bottom <= bounds.bottom) return below;
  const gfx::Rect above = place.Offset(0, keep.top - place.bottom);
  if (above.top >= bounds.top) return above;
  return place;
}

// Pads to two digits and never cuts: 5 gives "05", 120 stays "120".
std::string TwoDigits(int32_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// The episode dialog

TSTEpisodeDlg::TSTEpisodeDlg(win::Window* parent, CZK470Doc* document, platform::ProfileStore* profile,
                             const platform::Locale* locale)
    : win::Dialog(kTemplateId, parent), document_(document), profile_(profile), locale_(locale) {
  AddCommand(kChannel0Id, [this] { SelectChannel(0); });
  AddCommand(kChannel1Id, [this] { SelectChannel(1); });
  AddCommand(kOnsetId, [this] { JumpTo(TSTDetail::kOnset); });
  AddCommand(kDeepestId, [this] { JumpTo(TSTDetail::kExtreme); });
  AddCommand(kEndId, [this] { JumpTo(TSTDetail::kEnd); });
  // A duration is not a position in the recording, so this button only hands the keys to the
  // selected channel's radio.
  AddCommand(kDurationId, [this] { FocusSelectedRadio(); });
}

TSTEpisodeDlg::TSTEpisodeDlg(win::Window* parent) : TSTEpisodeDlg(parent, nullptr) {}

// The window has to go while this class is still whole: OnDestroy saves the place, and from the
// base class's destructor this override would no longer be reached.
TSTEpisodeDlg::~TSTEpisodeDlg() {
  if (IsWindow()) DestroyWindow();
}

bool TSTEpisodeDlg::Open(win::Window* parent) { return CreateModeless(parent, false); }

// The order of steps matters. The grid needs its rows, columns and widths before FitToRows can
// measure it, the radios and buttons are laid over the grid's cell rectangles, and PlaceWindow
// needs the final window size.
bool TSTEpisodeDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  const gfx::Rect client = GetClientRect();
  grid_.CreateGrid(*this, client, kGridId, win::kWsVisible);
  grid_.SetRowCount(kEpisodeRows);
  grid_.SetColumnCount(kEpisodeColumns);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  for (int c = 0; c < kEpisodeColumns; ++c)
    grid_.SetColumnWidth(c, static_cast<int>(kWidthsTwips[c] * kPixelsPerTwip));
  ClearTable();
  FitToRows();

  // The channel radios share the corner cell; a channel without ST analysis cannot be chosen.
  const gfx::Rect corner = grid_.CellRect({0, 0});
  const int half = corner.left + corner.Width() / 2;
  const gfx::Rect radio_rects[] = {{corner.left, corner.top, half, corner.bottom},
                                   {half, corner.top, corner.right, corner.bottom}};
  bool enabled[2] = {true, true};
  for (int i = 0; i < 2; ++i) {
    // Without a document nothing says that a channel is off, so both can be chosen.
    enabled[i] = document_ == nullptr || document_->IsSTTrendOn(STChannel(i));
  }
  // With both channels off the selection is still 1, shown as a checked but disabled radio.
  if (!enabled[0]) selected_ = 1;
  for (int i = 0; i < 2; ++i) {
    auto radio = std::make_unique<win::Button>(ControlKind::kRadioButton);
    radio->CreateControl(this, radio_rects[i], i == 0 ? kChannel0Id : kChannel1Id, ChannelText("%d", i),
                         win::kWsVisible | win::kWsChild | win::kWsTabStop);
    radio->EnableWindow(enabled[i]);
    radio->SetCheck(i == selected_ ? win::kBstChecked : win::kBstUnchecked);
    grid_.buttons[static_cast<size_t>(i)] = std::move(radio);
  }
  for (int row = 1; row < kEpisodeRows; ++row) {
    auto button = std::make_unique<win::Button>(ControlKind::kPushButton);
    // The duration's button jumps nowhere: Tab passes it by.
    const uint32_t stop = kRowButtons[row - 1] == kDurationId ? 0 : win::kWsTabStop;
    button->CreateControl(this, grid_.CellRect({row, 0}), kRowButtons[row - 1],
                          platform::Resources().LoadString(kRowStrings[row - 1]),
                          win::kWsVisible | win::kWsChild | stop);
    // The grid owns these controls. Slots 0 and 1 belong to the radios, so rows 1 to 4 take slots
    // 2 to 5.
    grid_.buttons[static_cast<size_t>(row + 1)] = std::move(button);
  }

  PlaceWindow();
  // The table floats beside the screen: the keys stay with the screen's windows.
  ShowWindow(win::kSwShowNoActivate);
  // The table is first filled by this timer, not during creation. OnTimer stops it at the first
  // tick, so it runs once for each window.
  timer_ = SetTimer(kTimerId, kTimerMs);
  // False keeps the focus from being set to the first control, in line with showing the window
  // without activating it.
  return false;
}

void TSTEpisodeDlg::FitToRows() {
  // The window ends with the table's last row: a margin below it would hide what the table
  // stands over, the episode rows of the band at its top-right place.
  const gfx::Rect last = grid_.CellRect({kEpisodeRows - 1, 0});
  // The part of the grid's height that its own border takes; without it the last row would be cut
  // off by that much.
  const int border = grid_.GetWindowRect().Height() - grid_.GetClientRect().Height();
  const gfx::Rect client = GetClientRect();
  const int height = last.bottom + border;
  // The window is only ever made smaller. When the last row has no rectangle, or the table needs
  // the whole client area or more, everything stays as it is.
  if (last.IsEmpty() || height >= client.Height()) return;
  const gfx::Rect own = GetWindowRect();
  // The bottom edge moves up by the unused height: if the last row ends at 100 with a border of 2
  // in a client area of 130, the window loses 28 pixels and the grid becomes 102 high.
  MoveWindow({own.left, own.top, own.right, own.bottom - (client.Height() - height)});
  grid_.MoveWindow({0, 0, client.Width(), height});
}

// Chooses the starting place: the saved one if it lies wholly on the screen, else the lower right
// of the main window, else where the window stands now. A saved place that the user chose is taken
// as it is; in the other cases the window is moved off the areas to be kept clear.
void TSTEpisodeDlg::PlaceWindow() {
  const gfx::Rect own = GetWindowRect();
  gfx::Rect saved{};
  if (profile_ != nullptr) {
    saved = {profile_->GetInt(kPlacementSection, "Left").value_or(0),
             profile_->GetInt(kPlacementSection, "Top").value_or(0),
             profile_->GetInt(kPlacementSection, "Right").value_or(0),
             profile_->GetInt(kPlacementSection, "Bottom").value_or(0)};
  }
  const gfx::Size desktop = win::Windows().ScreenSize();
  // Missing entries read as 0, so four zeros count as nothing saved.
  const bool any = saved.left != 0 || saved.top != 0 || saved.right != 0 || saved.bottom != 0;
  // A saved place can lie outside when the screen has become smaller since; it is then dropped,
  // not clipped.
  const bool inside =
      saved.left >= 0 && saved.top >= 0 && saved.right <= desktop.cx && saved.bottom <= desktop.cy;
  gfx::Rect place = own;
  if (any && inside) {
    place = saved;
  } else if (const win::Window* main = win::Windows().MainWindow()) {
    const gfx::Rect frame = main->GetWindowRect();
    const int left = frame.right - own.Width() - 15;
    const int top = frame.bottom - own.Height() - 35;
    // With a main window ending at 1200 and 800, a table of 360 by 120 goes to left 825 and top
    // 645.
    place = {left, top, left + own.Width(), top + own.Height()};
  }
  if (placed_by_user_ && any && inside) {
    MoveWindow(place);
    return;
  }
  // Without listed areas ClearPlace returns the place unchanged, and KeepClearOfTrend then steers
  // clear of the parent window instead.
  MoveWindow(ClearPlace(place));
  KeepClearOfTrend();
}

// Touching one kept area is enough to send the window, at its own size, to the top-right corner of
// home_: with home_ ending at 900 on the right and starting at 50, a window 360 wide goes to left
// 540, top 50. An empty home_ offers no such corner, so the place stays. The corner is not
// compared with the areas again.
gfx::Rect TSTEpisodeDlg::ClearPlace(const gfx::Rect& place) const {
  const bool covers = std::any_of(keep_.begin(), keep_.end(), [&place](const gfx::Rect& keep) {
    return !gfx::Intersect(place, keep).IsEmpty();
  });
  if (!covers || home_.IsEmpty()) return place;
  return {home_.right - place.Width(), home_.top, home_.right, home_.top + place.Height()};
}

// The new areas replace the old ones as a whole. An empty list makes KeepClearOfTrend go by the
// parent window's rectangle again.
void TSTEpisodeDlg::KeepClear(std::vector<gfx::Rect> keep, const gfx::Rect& home) {
  keep_ = std::move(keep);
  home_ = home;
  KeepClearOfTrend();
}

void TSTEpisodeDlg::KeepClearOfTrend() {
  // A window that the user has placed, or is moving at this moment, is not pushed aside.
  if (!IsWindow() || placed_by_user_ || moving_) return;
  const gfx::Rect place = GetWindowRect();
  // Listed areas count instead of the parent's whole rectangle, so the table may stand over parts
  // of the trend that are not listed.
  if (!keep_.empty()) {
    const gfx::Rect clear = ClearPlace(place);
    if (clear != place) MoveWindow(clear);
    return;
  }
  const win::Window* trend = ParentWindow();
  // Made over a top-level window (no trend), it has nothing to keep clear of.
  if (trend == nullptr || !trend->IsWindow() || !trend->IsChild()) return;
  const gfx::Size desktop = win::Windows().ScreenSize();
  const gfx::Rect clear = ClearOf(place, trend->GetWindowRect(), {0, 0, desktop.cx, desktop.cy});
  if (clear != place) MoveWindow(clear);
}

void TSTEpisodeDlg::OnTimer(uintptr_t id) {
  if (id != kTimerId) return;
  KillTimer(kTimerId);
  timer_ = 0;
  ShowEpisodeAt(StripThirdMs());
  // Keys the table holds go back to the program's frame, unless the user brought them here;
  // keys elsewhere stay where they are.
  const win::Window* focus = win::Windows().GetFocus();
  // When no window has the focus at all, the main window gets the keys too.
  if (keys_given_ || (focus != nullptr && !focus->IsSelfOrDescendantOf(this))) return;
  if (win::Window* main = win::Windows().MainWindow()) main->SetFocus();
}

// The dialog does not keep the focus for itself. It passes it to the control remembered by
// TakeOver if that can take it, otherwise to the selected radio. keys_given_ tells OnTimer not to
// send the keys away again.
void TSTEpisodeDlg::OnSetFocus(win::Window* old_focus) {
  win::Dialog::OnSetFocus(old_focus);
  keys_given_ = true;
  // The control that held the keys in the table this one replaced takes them again.
  win::Window* control = keys_at_ != 0 ? GetDlgItem(keys_at_) : nullptr;
  // Cleared at once so that the remembered control is tried a single time; later the focus goes to
  // the radio.
  keys_at_ = 0;
  if (control != nullptr && control->IsWindowEnabled() && control->IsWindowVisible()) {
    control->SetFocus();
    return;
  }
  FocusSelectedRadio();
}

// Carries over the channel and the focused control of the table that this one replaces. The
// channel changes only if its radio exists and is enabled, so the window has to be open first; a
// value other than 0 or 1 leaves the selection alone. The control id is just stored, with 0 for
// none, until OnSetFocus uses it.
void TSTEpisodeDlg::TakeOver(int channel, int control_id) {
  if ((channel == 0 || channel == 1) && channel != selected_) {
    const win::Window* radio = GetDlgItem(channel == 0 ? kChannel0Id : kChannel1Id);
    if (radio != nullptr && radio->IsWindowEnabled()) SelectChannel(channel);
  }
  keys_at_ = control_id;
}

// Returns true for an arrow key on a radio even if the other channel cannot be chosen. The key is
// then used up, and the base class does not move the focus with it.
bool TSTEpisodeDlg::StepChannel(int key) {
  const win::Window* focus = win::Windows().GetFocus();
  // The id alone is not enough, since another window may hold a control with the same number; the
  // focus must also lie inside this dialog.
  const bool on_radio = focus != nullptr &&
                        (focus->GetDlgCtrlID() == kChannel0Id || focus->GetDlgCtrlID() == kChannel1Id) &&
                        focus->IsSelfOrDescendantOf(this);
  if (!on_radio || (key != win::kVkLeft && key != win::kVkRight && key != win::kVkUp && key != win::kVkDown))
    return false;
  // Two channels: every arrow goes to the other one, where it can be chosen.
  const int other = selected_ == 0 ? 1 : 0;
  const win::Window* radio = GetDlgItem(other == 0 ? kChannel0Id : kChannel1Id);
  if (radio != nullptr && radio->IsWindowEnabled()) {
    SelectChannel(other);
    FocusSelectedRadio();
  }
  return true;
}

// Starts a move by keyboard, which MoveByKey carries out and EndKeyMove finishes. While moving_ is
// set, PreTranslateMessage offers key presses to MoveByKey first and KeepClearOfTrend leaves the
// window alone.
void TSTEpisodeDlg::BeginKeyMove() {
  if (!IsWindow() || !grid_.IsWindow()) return;
  moving_ = true;
  place_before_move_ = GetWindowRect();
  // The table itself takes the keys while it moves: a button's widget would keep the arrows.
  const win::Window* focus = win::Windows().GetFocus();
  // A handle is kept, not a pointer, because the window may be gone when the move ends; EndKeyMove
  // looks it up again and checks for null. If the grid already had the focus, the handle stays
  // empty and the selected radio gets the keys afterwards.
  keys_before_move_ = focus != nullptr && focus != &grid_ ? focus->Handle() : win::WindowHandle{};
  grid_.SetFocus();
}

void TSTEpisodeDlg::EndKeyMove(bool keep) {
  moving_ = false;
  if (!keep) MoveWindow(place_before_move_);
  // Compared after a cancelled move has been taken back, so that such a move does not count as the
  // user's choice. An earlier choice stays in force.
  placed_by_user_ = placed_by_user_ || GetWindowRect() != place_before_move_;
  // The keys go back where they were, in the table or on the screen.
  win::Window* before = win::Window::FromHandle(keys_before_move_);
  if (before != nullptr && before->IsWindowEnabled() && before->IsWindowVisible()) {
    before->SetFocus();
  } else {
    FocusSelectedRadio();
  }
}

// Handles one key of the move and returns true when the key is used up. Arrows shift the window by
// kKeyStep, or by one pixel with Ctrl; Enter keeps the new place and Esc returns to the old one.
bool TSTEpisodeDlg::MoveByKey(int key) {
  const int step = win::Windows().IsKeyDown(win::kVkControl) ? 1 : kKeyStep;
  gfx::Point by{0, 0};
  switch (key) {
    case win::kVkLeft:
      by.x = -step;
      break;
    case win::kVkRight:
      by.x = step;
      break;
    case win::kVkUp:
      by.y = -step;
      break;
    case win::kVkDown:
      by.y = step;
      break;
    case win::kVkEscape:
    case win::kVkReturn:
      EndKeyMove(key == win::kVkReturn);
      return true;
    default:
      // Any other key ends the move where the table stands and does what it does.
      EndKeyMove(true);
      return false;
  }
  // Within the screen, so that no step puts it out of reach.
  const gfx::Size screen = win::Windows().ScreenSize();
  const gfx::Rect now = GetWindowRect();
  // On a screen 1920 wide, a window of 360 stops at 1560. For a window larger than the screen,
  // std::max keeps the upper limit at 0, because std::clamp must not get an upper limit below the
  // lower one.
  const int x = std::clamp(now.left + by.x, 0, std::max(0, screen.cx - now.Width()));
  const int y = std::clamp(now.top + by.y, 0, std::max(0, screen.cy - now.Height()));
  MoveWindow({x, y, x + now.Width(), y + now.Height()});
  return true;
}

// Offers a key in a fixed order, and the first taker ends the search: a move in progress, the
// table's access keys, the main window, the arrows on the radios, Esc, and last the base class.
bool TSTEpisodeDlg::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  // The range also contains key-up and character messages, so this window's own steps below each
  // check for the message they need.
  if (message < win::kWmKeyDown || message > win::kWmSysKeyUp)
    return win::Dialog::PreTranslateMessage(message, wparam, lparam);
  const int key = static_cast<int>(wparam);
  const win::WindowSystem& windows = win::Windows();
  // A modifier pressed alone must not reach MoveByKey, which ends the move at a key it does not
  // know; Ctrl is needed there for the small steps.
  const bool modifier = key == win::kVkControl || key == win::kVkShift || key == win::kVkMenu;
  if (moving_ && message == win::kWmKeyDown && !modifier && MoveByKey(key)) return true;
  // An Alt key of the table's own controls stays here; any other goes to the menu bar.
  if (message == win::kWmSysKeyDown && !windows.IsKeyDown(win::kVkControl) &&
      ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) &&
      PressAccessKey(static_cast<char>(std::tolower(key))))
    return true;
  // The main window takes what it takes from any window of the screen: the menu bar's keys,
  // F6 and Ctrl+Tab, its shortcuts; the rest (Tab, arrows, Space, Enter) is the table's.
  win::Window* main = windows.MainWindow();
  if (main != nullptr && main != this && main->IsWindow() &&
      main->PreTranslateMessage(message, wparam, lparam))
    return true;
  if (message == win::kWmKeyDown && !windows.IsKeyDown(win::kVkMenu) && StepChannel(key)) return true;
  // Esc hands the keys back to the parent by message and leaves the table open. Without a parent
  // window the key goes on to the base class.
  if (message == win::kWmKeyDown && key == win::kVkEscape && ParentWindow() != nullptr &&
      ParentWindow()->IsWindow()) {
    ParentWindow()->SendMessage(kMsgKeysBack, 0, 0);
    return true;
  }
  return win::Dialog::PreTranslateMessage(message, wparam, lparam);
}

// The rectangle is read before the base class handles the destruction, while the window still has
// one.
void TSTEpisodeDlg::OnDestroy() {
  if (profile_ != nullptr) {
    const gfx::Rect rect = GetWindowRect();
    profile_->WriteInt(kPlacementSection, "Left", rect.left);
    profile_->WriteInt(kPlacementSection, "Top", rect.top);
    profile_->WriteInt(kPlacementSection, "Right", rect.right);
    profile_->WriteInt(kPlacementSection, "Bottom", rect.bottom);
  }
  win::Dialog::OnDestroy();
}

// The position comes in lparam, in milliseconds; a value of -1 leaves the table unchanged.
win::LResult TSTEpisodeDlg::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kMsgShowEpisodeAt) {
    ShowEpisodeAt(static_cast<int32_t>(lparam));
    return 0;
  }
  return win::Dialog::WindowProc(message, wparam, lparam);
}

// Gives the point one third into the strip: for a strip from 60000 to 66000 ms that is 62000.
// Without a document the result is -1, which ShowEpisodeAt takes as no position.
int32_t TSTEpisodeDlg::StripThirdMs() const {
  if (document_ == nullptr) return -1;
  const int32_t start = document_->GetStripStartMs().value();
  return start + (document_->GetStripEndMs().value() - start) / 3;
}

// Empties the cells and writes the headings anew. Both heading loops start at 1, because the
// corner cell belongs to the channel radios.
void TSTEpisodeDlg::ClearTable() {
  if (!grid_.IsWindow()) return;
  for (int r = 0; r < kEpisodeRows; ++r) {
    for (int c = 0; c < kEpisodeColumns; ++c) grid_.SetCellText(r, c, "");
  }
  for (int c = 1; c < kEpisodeColumns; ++c)
    grid_.SetCellText(0, c, platform::Resources().LoadString(kColumnStrings[c - 1]));
  for (int r = 1; r < kEpisodeRows; ++r)
    grid_.SetCellText(r, 0, platform::Resources().LoadString(kRowStrings[r - 1]));
}

// Looks for the first episode of the selected channel that encloses ms, with onset and end
// included, and fills the grid from it. shown_ keeps its index for JumpTo, or -1 when there is
// none, and then only the headings remain. For ms -1 or without a document the table keeps what it
// shows.
void TSTEpisodeDlg::ShowEpisodeAt(int32_t ms) {
  if (ms == -1 || document_ == nullptr) return;
  const double rate = document_->GetSampleRate();
  // Episode points are positions in samples, so the time is converted before the comparison.
  const int64_t sample = ToSamples(Millis(ms), rate).value();
  const TSTDetails& episodes = document_->GetRecordingData().st_episodes[static_cast<size_t>(selected_)];
  shown_ = -1;
  for (int i = 0; i < episodes.GetSize(); ++i) {
    const TSTDetail& e = episodes.Elements()[static_cast<size_t>(i)];
    if (e.points[TSTDetail::kOnset].position <= sample && sample <= e.points[TSTDetail::kEnd].position) {
      shown_ = i;
      break;
    }
  }
  ClearTable();
  if (shown_ < 0) return;
  const TSTDetail& e = episodes.Elements()[static_cast<size_t>(shown_)];
  const TNumberFormatter numbers;
  const TNumberFormatter::Separators separators = TNumberFormatter::ForCurrentLanguage();
  // Row - 1 is the index of the point, so the points have to be stored in the order of the row
  // headings.
  for (int row = 1; row <= 3; ++row) {
    const TSTPoint& p = e.points[static_cast<size_t>(row - 1)];
    grid_.SetCellText(row, 1, FormatTimeOfDay(static_cast<int32_t>(p.position / rate)));
    grid_.SetCellText(row, 2, numbers.FormatFixed(p.level, 1, separators));
    grid_.SetCellText(row, 3, numbers.FormatFixed(p.slope, 1, separators));
    grid_.SetCellText(row, 4, std::to_string(p.heart_rate));
  }
  // An episode lasts at least a second.
  const int64_t d =
      std::max<int64_t>(int64_t{e.points[TSTDetail::kEnd].position} - e.points[TSTDetail::kOnset].position,
                        static_cast<int64_t>(std::ceil(rate)));
  // At 250 samples a second, an episode from 1000 to 1100 has 100 samples; it is raised to 250 and
  // shown as 00:00:01. Rounding a fractional rate up keeps the quotient from falling below 1.
  grid_.SetCellText(4, 1, FormatDuration(static_cast<int32_t>(static_cast<double>(d) / rate)));
  for (int c = 2; c < kEpisodeColumns; ++c) grid_.SetCellText(4, c, "  ---");
}

// Counts seconds from the start of the recording. A start at day fraction 0.75 is second 64800, or
// 18:00; 25200 seconds later the total is 90000, which gives hour 1 and the label of day 2.
std::string TSTEpisodeDlg::FormatTimeOfDay(int32_t seconds) const {
  int64_t start = 0;
  if (document_ != nullptr) {
    const double days = document_->GetRecordingData().start_time.days;
    // Rounding a fraction just below 1 can give 86400; the remainder turns that into 0, midnight.
    start = std::llround((days - std::floor(days)) * 86400.0) % 86400;
  }
  const int64_t total = start + seconds;
  const int64_t hours = total / 3600;
  const int day = static_cast<int>(hours / 24);
  const platform::Locale& locale = locale_ != nullptr ? *locale_ : platform::LanguageLocale();
  std::string text = locale.FormatTime(static_cast<int>(hours % 24), static_cast<int>(total % 3600 / 60),
                                       static_cast<int>(total % 60));
  if (document_ != nullptr) text += document_->GetDayLabel(day + 1);
  return text;
}

// 3725 seconds give "01:02:05". Hours are not turned into days, so they can pass 24.
std::string TSTEpisodeDlg::FormatDuration(int32_t seconds) {
  return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds % 3600 / 60) + ":" + TwoDigits(seconds % 60);
}

void TSTEpisodeDlg::FocusSelectedRadio() {
  if (win::Window* radio = GetDlgItem(selected_ == 0 ? kChannel0Id : kChannel1Id)) radio->SetFocus();
}

// Sets both radios itself, because it is also called without a click, from TakeOver and
// StepChannel. The table is then filled from the new channel's episodes at the same strip
// position.
void TSTEpisodeDlg::SelectChannel(int index) {
  selected_ = index;
  for (int i = 0; i < 2; ++i) {
    if (auto* radio = Item<win::Button>(i == 0 ? kChannel0Id : kChannel1Id))
      radio->SetCheck(i == index ? win::kBstChecked : win::kBstUnchecked);
  }
  ShowEpisodeAt(StripThirdMs());
}

void TSTEpisodeDlg::JumpTo(int point) {
  // The keys stay on the button pressed, so that the next press is one key away.
  if (shown_ < 0 || document_ == nullptr) return;
  const TSTDetails& episodes = document_->GetRecordingData().st_episodes[static_cast<size_t>(selected_)];
  // The episode list may have become shorter since shown_ was set, so the index is checked again.
  if (shown_ >= episodes.GetSize()) return;
  const TSTPoint& p = episodes.Elements()[static_cast<size_t>(shown_)].points[static_cast<size_t>(point)];
  int64_t ms = document_->SamplesToMs(SamplePos(p.position)).value();
  // The position stays inside the whole minutes of the samples.
  const int64_t limit = int64_t{document_->GetRecordingMinutes()} * 60000;
  // With 10 whole minutes the limit is 600000, and a point at 600500 goes to 599999. An end
  // exactly at the limit is pulled back as well, while another point may stand there. A limit of 0
  // turns the check off.
  if (limit > 0 && (ms > limit || (point == TSTDetail::kEnd && ms >= limit))) ms = limit - 1;
  document_->SetCurrentPosition(Millis{static_cast<int32_t>(ms)}, 0);
  // The views are told only after the position is set, so that those reading it from the document
  // get the new one.
  document_->UpdateAllViews(nullptr, hint::kEditsChanged);
  document_->UpdateAllViews(nullptr, hint::kNavigationRebuild);
}

// The values readout

TSTValuesDlg::TSTValuesDlg(win::Window* parent, const CZK470Doc* document)
    : win::Dialog(kTemplateId, parent), document_(document) {
  // A readout: it shows without taking the keys from the window that holds them (the caliper is
  // made anew on every span move, while the episode table may hold the keys).
  if (CreateModeless(parent, false)) ShowWindow(win::kSwShowNoActivate);
}

bool TSTValuesDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  // Each row lists its two labels before its two value fields; the loop below writes the first two
  // and enables or disables all four.
  const int rows[2][4] = {{kLevel0LabelId, kSlope0LabelId, kLevel0Id, kSlope0Id},
                          {kLevel1LabelId, kSlope1LabelId, kLevel1Id, kSlope1Id}};
  for (int i = 0; i < 2; ++i) {
    // The label's present text is the format: "Level%d" becomes "Level2" for channel 1. This works
    // once for each window, as the %d is gone afterwards.
    SetDlgItemText(rows[i][0], ChannelText(GetDlgItemText(rows[i][0]).c_str(), i));
    SetDlgItemText(rows[i][1], ChannelText(GetDlgItemText(rows[i][1]).c_str(), i));
    const bool on = document_ == nullptr || document_->IsSTTrendOn(STChannel(i));
    for (const int id : rows[i]) {
      if (win::Window* control = GetDlgItem(id)) control->EnableWindow(on);
    }
  }
  return false;
}

void TSTValuesDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kLevel0Id, level0);
  win::DdxText(dx, kSlope0Id, slope0);
  win::DdxText(dx, kLevel1Id, level1);
  win::DdxText(dx, kSlope1Id, slope1);
}

// The options page

TSTOptionsDlg::TSTOptionsDlg() : win::PropertyPage(kTemplateId) {
  for (int c = 0; c < 3; ++c) {
    // c is captured by value; a reference would point to a loop variable that no longer exists
    // when the command runs.
    AddCommand(kSwitchIds[static_cast<size_t>(c)], [this, c] { OnSwitchClicked(c); });
  }
}

// Delegates so that the switch commands are registered, then copies the settings. Changes stay in
// the members until StoreSettings is called.
TSTOptionsDlg::TSTOptionsDlg(const CZK470Doc& document) : TSTOptionsDlg() {
  const SettingsStore& settings = document.GetSettings();
  st_point = settings.Int(SettingKey::kSTPoint);
  switches = {settings.Int(SettingKey::kSTTrendOn0), settings.Int(SettingKey::kSTTrendOn1),
              settings.Int(SettingKey::kSTTrendOn2)};
  limits = {settings.Int(SettingKey::kSTLimit0), settings.Int(SettingKey::kSTLimit1),
            settings.Int(SettingKey::kSTLimit2)};
}

// Writes the same seven settings that the constructor reads; one added there has to be added here
// too. Choices made in the combos reach the members only through DoDataExchange, so that has to
// have run before.
void TSTOptionsDlg::StoreSettings(SettingsStore& settings) const {
  settings.SetInt(SettingKey::kSTPoint, st_point);
  settings.SetInt(SettingKey::kSTTrendOn0, switches[0]);
  settings.SetInt(SettingKey::kSTTrendOn1, switches[1]);
  settings.SetInt(SettingKey::kSTTrendOn2, switches[2]);
  settings.SetInt(SettingKey::kSTLimit0, limits[0]);
  settings.SetInt(SettingKey::kSTLimit1, limits[1]);
  settings.SetInt(SettingKey::kSTLimit2, limits[2]);
}

bool TSTOptionsDlg::OnInitDialog() {
  // The choices must exist before the base loads the members into them.
  const TNumberFormatter numbers;
  // limits holds the index of a choice, not millimetres: index 0 is 1.0 mm, index 1 is 1.5 mm, and
  // each further one adds 0.5.
  for (const int id : kLimitIds) {
    if (auto* combo = Item<win::ComboBox>(id)) {
      for (int i = 0; i < kLimitChoices; ++i)
        combo->AddString(numbers.FormatFixed((i + 2) * 0.5, 1, TNumberFormatter::ForCurrentLanguage()));
    }
  }
  if (auto* combo = Item<win::ComboBox>(kPointId)) {
    // st_point is an index as well: 0 stands for 10 ms and 1 for 20 ms.
    for (int i = 1; i <= kPointChoices; ++i) combo->AddString(std::to_string(i * 10) + " ms");
  }
  return win::PropertyPage::OnInitDialog();
}

void TSTOptionsDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxCBIndex(dx, kPointId, st_point);
  for (size_t c = 0; c < 3; ++c) {
    win::DdxCheck(dx, kSwitchIds[c], switches[c]);
    win::DdxCBIndex(dx, kLimitIds[c], limits[c]);
  }
}

// If channels are selected for the analysis, all three rows are disabled first and then only those
// of the selected channels are opened. With no selection the switches keep their state and just
// the limits are set by them.
bool TSTOptionsDlg::OnSetActive() {
  const bool shown = win::PropertyPage::OnSetActive();
  const document::ChannelSet& analysed = document::Context().g_AnalysisChannels;
  if (analysed.count > 0) {
    for (size_t c = 0; c < 3; ++c) {
      for (const int id : {kSwitchIds[c], kLimitIds[c]}) {
        if (win::Window* control = GetDlgItem(id)) control->EnableWindow(false);
      }
    }
    for (const int32_t channel : analysed.Channels()) {
      // The page has rows for channels 0 to 2 only; another number would index past the id arrays.
      if (channel < 0 || channel > 2) continue;
      if (win::Window* box = GetDlgItem(kSwitchIds[static_cast<size_t>(channel)])) box->EnableWindow(true);
      EnableLimit(channel);
    }
    UpdateData(false);
  } else {
    for (int c = 0; c < 3; ++c) EnableLimit(c);
  }
  return shown;
}

// The limit can be changed only while its switch is exactly 1.
void TSTOptionsDlg::EnableLimit(int channel) {
  if (win::Window* combo = GetDlgItem(kLimitIds[static_cast<size_t>(channel)]))
    combo->EnableWindow(switches[static_cast<size_t>(channel)] == 1);
}

// Works out the new state from the member: 1 becomes 0 and any other value becomes 1. The limit
// follows at once.
void TSTOptionsDlg::OnSwitchClicked(int channel) {
  int& value = switches[static_cast<size_t>(channel)];
  value = value == 1 ? 0 : 1;
  EnableLimit(channel);
}

// Both parts belong in the same pack, because the episode table loads its headings by id from
// these texts.
void AddSTDialogResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kStDlgsDialogs);
  pack.AddTexts(kStDlgsTexts);
}
