/*
 * Runs the HRV screens' window: it turns toolbar, menu and mouse input into document changes or
 * messages to the areas inside it. The constructor registers the window in the trends context and
 * adds the commands; Attach then selects the whole recording and prepares range and trend. Day,
 * zoom and scale commands write to the document, bring the visible range up to date where it
 * depends on them, and then send a hint to all views. Jump commands change nothing here but go
 * through Forward to the charts, which share the handled flag.
 */
#include "trends/hrv_trend_window.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "dialogs/busy_dlg.h"
#include "document/display_mode.h"
#include "document/heart_rate_trend.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "trends/trends_context.h"
#include "views/area_messages.h"
#include "views/text_toolbar.h"
#include "win/menu.h"
#include "win/popup_menu.h"
#include "win/toolbar_window.h"

namespace {

// The review windows' bars have no bitmaps: each button shows a short text. A row with id 0 is a
// separator.
constexpr platform::TextRow kMainRows[] = {
    {CHRVTrendWnd::kCmdScreen0, "RR", "RR"},
    {CHRVTrendWnd::kCmdScreen0 + 1, "Seg", "Abs"},
    {CHRVTrendWnd::kCmdScreen0 + 2, "Hist", "Hist"},
    {0, "", ""},
    {CHRVTrendWnd::kCmdRecalculate, "Calc", "Ber."},
    {0, "", ""},
    {CHRVTrendWnd::kCmdZoomOut, "-", "-"},
    {CHRVTrendWnd::kCmdZoomIn, "+", "+"},
    {0, "", ""},
    {CHRVTrendWnd::kCmdScaleDown, "y-", "y-"},
    {CHRVTrendWnd::kCmdScaleUp, "y+", "y+"},
    {0, "", ""},
    {cmd::kGoToNNMin, "NN<", "NN<"},
    {CHRVTrendWnd::kCmdNextLongerNN, ">", ">"},
    {0, "", ""},
    {cmd::kGoToNNMax, "NN>", "NN>"},
    {CHRVTrendWnd::kCmdNextShorterNN, "<", "<"},
};

// The button texts count days from 1, the command ids from 0.
constexpr platform::TextRow kHrvDayRows[] = {
    {CHRVTrendWnd::kCmdDay0, "1", "1"},
    {CHRVTrendWnd::kCmdDay0 + 1, "2", "2"},
    {CHRVTrendWnd::kCmdDay0 + 2, "3", "3"},
    {0, "", ""},
    {CHRVTrendWnd::kCmdWholeRecording, "All", "Alle"},
};

// The bars' texts are drawn, not loaded: they follow the chosen pack here.
std::vector<win::TextToolBarWindow::ButtonText> InChosenLanguage(std::span<const platform::TextRow> rows) {
  std::vector<win::TextToolBarWindow::ButtonText> bar;
  for (const platform::TextRow& row : rows) bar.push_back({row.id, platform::ChosenLanguageText(row)});
  return bar;
}

// The commands with a tip of their own, in the order of their strings from kFirstTipString.
constexpr std::array<int, 18> kTipCommands = {CHRVTrendWnd::kCmdScreen0,
                                              CHRVTrendWnd::kCmdScreen0 + 1,
                                              CHRVTrendWnd::kCmdScreen0 + 2,
                                              CHRVTrendWnd::kCmdRecalculate,
                                              CHRVTrendWnd::kCmdZoomOut,
                                              CHRVTrendWnd::kCmdZoomIn,
                                              CHRVTrendWnd::kCmdScaleDown,
                                              CHRVTrendWnd::kCmdScaleUp,
                                              cmd::kGoToNNMin,
                                              CHRVTrendWnd::kCmdNextLongerNN,
                                              cmd::kGoToNNMax,
                                              CHRVTrendWnd::kCmdNextShorterNN,
                                              CHRVTrendWnd::kCmdDay0,
                                              CHRVTrendWnd::kCmdDay0 + 1,
                                              CHRVTrendWnd::kCmdDay0 + 2,
                                              CHRVTrendWnd::kCmdWholeRecording,
                                              cmd::kSetMark,
                                              cmd::kReturnToMark};

// The place of a command in kTipCommands is its offset from the first string: zoom in stands at
// index 5 and gets string 24045. A command not in the list gets an empty text.
std::string TipOf(int command) {
  const auto it = std::find(kTipCommands.begin(), kTipCommands.end(), command);
  if (it == kTipCommands.end()) return {};
  return platform::LoadString(CHRVTrendWnd::kFirstTipString + static_cast<int>(it - kTipCommands.begin()));
}

// Minutes a recording needs before day 1 and day 2 can be chosen.
constexpr std::array<int, 3> kDayMinutes = {0, 1441, 2881};

}  // namespace

std::unique_ptr<CAreaWnd> CHRVTrendWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CHRVTrendWnd>(this, document);
}

// The window registers itself at once, so Current finds it even before Attach.
CHRVTrendWnd::CHRVTrendWnd(CWindowAreaConfig* config, CZK470Doc* document) : CAreaWnd(config, document) {
  trends::Context().hrv_trend_window = this;
  AddCommands();
  TakeKeysOnClick();
}

CHRVTrendWnd::~CHRVTrendWnd() {
  // Another window may have registered before this one is destroyed; its entry must then stay.
  if (trends::Context().hrv_trend_window == this) trends::Context().hrv_trend_window = nullptr;
}

CHRVTrendWnd* CHRVTrendWnd::Current() { return trends::Context().hrv_trend_window; }

void CHRVTrendWnd::Attach(CBaseView* view) {
  CAreaWnd::Attach(view);
  // Registers again, because another window may have taken the entry since construction.
  trends::Context().hrv_trend_window = this;
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // The day has to be in the document before the range is computed, because DayStartMs and
  // DayEndMs read it from there.
  doc->SetHRVSelectedDay(kWholeRecording);
  ComputeVisibleRange();
  // An existing trend is kept when the window is attached again.
  if (!trend_) trend_ = std::make_unique<THeartRateTrend>(*doc);
  // The update handlers of the extreme jumps read these positions, so they are found before the
  // buttons are first used.
  if (doc->GetExtremesValid() == 0) doc->RecalcHeartRateExtremes(0, 0, 1);
}

int64_t CHRVTrendWnd::DayStartMs() const {
  const CZK470Doc* doc = GetDocument();
  if (doc == nullptr || doc->GetHRVSelectedDay() == kWholeRecording) return 0;
  // The day counts from 0, so day 1 starts at 86,400,000 ms. A negative day would give 0.
  return std::max<int64_t>(0, doc->GetHRVSelectedDay() * kDayMs);
}

int64_t CHRVTrendWnd::DayEndMs() const {
  const CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return 0;
  // The widening comes before the multiplication: in 32 bits the product would overflow from
  // 35,792 minutes on.
  const int64_t length = int64_t{doc->GetRecordingMinutes()} * 60'000;
  const int day = doc->GetHRVSelectedDay();
  if (day == kWholeRecording) return length;
  // The last day usually ends early: with 1,500 minutes recorded, day 1 ends at 90,000,000 ms and
  // not at 172,800,000.
  return std::min(length, (int64_t{day} + 1) * kDayMs);
}

void CHRVTrendWnd::ComputeVisibleRange() {
  const CZK470Doc* doc = GetDocument();
  const int64_t start = DayStartMs();
  const int64_t end = DayEndMs();
  // The clamp keeps the shift below within 0 to 4. A missing document gives zoom 0, which returns
  // before the document is read again.
  const int zoom = doc != nullptr ? std::clamp(doc->GetHRVZoomLevel(), 0, kMaxZoom) : 0;
  if (zoom == 0) {
    visible_start_ = start;
    visible_end_ = end;
    return;
  }
  // Each zoom level halves the width, centred on the current position. In a full day 0 at zoom 2
  // the width is 21,600,000 ms; position 80,000,000 would give 69,200,000 to 90,800,000, so the
  // window slides back to 64,800,000 to 86,400,000.
  const int64_t width = (end - start) >> zoom;
  visible_start_ = std::max(start, int64_t{doc->GetCurrentPosition().value()} - width / 2);
  visible_end_ = visible_start_ + width;
  if (visible_end_ > end) {
    visible_end_ = end;
    // The full width is kept at the day's end. It is no larger than the day, so the start cannot
    // slip before the day's start.
    visible_start_ = end - width;
  }
}

// The document and the visible range are complete before the hint goes out, because the views that
// answer it read both. The day is not checked here; the day buttons are enabled by recording
// length instead.
void CHRVTrendWnd::SelectDay(int day) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  doc->SetHRVSelectedDay(static_cast<int16_t>(day));
  doc->SetHRVZoomLevel(0);
  doc->SetHRVScaleStep(0);
  ComputeVisibleRange();
  doc->UpdateAllViews(nullptr, hint::kHrvDayChanged);
}

void CHRVTrendWnd::Forward(int id) {
  // The flag still holds the outcome of the previous jump. Left set, it would make the charts take
  // the new command as already carried out.
  handled_ = false;
  GetConfig()->BroadcastAll(static_cast<uint32_t>(id), 0, 0);
}

void CHRVTrendWnd::ShowScreen(int kind) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  TBusyDlg busy(1);
  busy.ShowBusy();
  doc->SetHRVSubMode(static_cast<int16_t>(kind));
  // The kind, 0 to 2, is added to the first HRV mode, so the three display modes must stay
  // consecutive and in the order of the screen buttons.
  doc->SetDisplayMode(static_cast<DisplayMode>(static_cast<int>(DisplayMode::kHrvIntervals) + kind));
  doc->UpdateAllViews(nullptr, hint::kDocumentChanged);
}

void CHRVTrendWnd::AddDayCommands() {
  for (int day = 0; day < 3; ++day) {
    // The day is captured by value, because the handler runs long after the loop has ended.
    AddCommand(kCmdDay0 + day, [this, day] { SelectDay(day); });
    AddUpdate(kCmdDay0 + day, [this, day](win::CmdUI& ui) {
      const CZK470Doc* doc = GetDocument();
      // The limits are one minute above whole days: a recording of exactly 1,440 minutes has
      // nothing in its second day, so that button stays disabled.
      ui.Enable(doc != nullptr && doc->GetRecordingMinutes() >= kDayMinutes[static_cast<size_t>(day)]);
      ui.SetCheck(doc != nullptr && doc->GetHRVSelectedDay() == day ? 1 : 0);
    });
  }
  AddCommand(kCmdWholeRecording, [this] { SelectDay(kWholeRecording); });
  AddUpdate(kCmdWholeRecording, [this](win::CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(GetDocument() != nullptr && GetDocument()->GetHRVSelectedDay() == kWholeRecording ? 1 : 0);
  });
}

void CHRVTrendWnd::AddZoomAndScaleCommands() {
  // One pair of lambdas serves all four commands: the first changes the value, the second enables
  // the button. They are copied into the handlers, since the local ones are gone when this method
  // returns.
  const auto step = [this](bool zoom, int delta) {
    CZK470Doc* doc = GetDocument();
    if (doc == nullptr) return;
    const int value = zoom ? doc->GetHRVZoomLevel() : doc->GetHRVScaleStep();
    const int limit = zoom ? kMaxZoom : kMaxScaleStep;
    // A step past a limit is ignored, so a command that arrives while its button is disabled
    // changes nothing, not even the views.
    if (value + delta < 0 || value + delta > limit) return;
    if (zoom) {
      doc->SetHRVZoomLevel(value + delta);
      // Only the zoom affects the time range; the scale step leaves it as it is.
      ComputeVisibleRange();
    } else {
      doc->SetHRVScaleStep(value + delta);
    }
    doc->UpdateAllViews(nullptr, hint::kHrvZoomOrScaleChanged);
  };
  const auto can_step = [this](bool zoom, int delta, win::CmdUI& ui) {
    const CZK470Doc* doc = GetDocument();
    const int value = doc == nullptr ? 0 : zoom ? doc->GetHRVZoomLevel() : doc->GetHRVScaleStep();
    // Stepping up needs a value below the limit and stepping down one above 0: at zoom 4 only
    // zooming out is enabled, at zoom 0 only zooming in.
    ui.Enable(doc != nullptr && (delta > 0 ? value < (zoom ? kMaxZoom : kMaxScaleStep) : value > 0));
  };
  AddCommand(kCmdZoomIn, [step] { step(true, 1); });
  AddUpdate(kCmdZoomIn, [can_step](win::CmdUI& ui) { can_step(true, 1, ui); });
  AddCommand(kCmdZoomOut, [step] { step(true, -1); });
  AddUpdate(kCmdZoomOut, [can_step](win::CmdUI& ui) { can_step(true, -1, ui); });
  AddCommand(kCmdScaleUp, [step] { step(false, 1); });
  AddUpdate(kCmdScaleUp, [can_step](win::CmdUI& ui) { can_step(false, 1, ui); });
  AddCommand(kCmdScaleDown, [step] { step(false, -1); });
  AddUpdate(kCmdScaleDown, [can_step](win::CmdUI& ui) { can_step(false, -1, ui); });
}

void CHRVTrendWnd::AddScreenCommands() {
  // Recalculation is just the document-changed hint without an object, the same hint that makes
  // CHRVTableArea compute its statistics anew.
  AddCommand(kCmdRecalculate, [this] {
    CZK470Doc* doc = GetDocument();
    if (doc == nullptr) return;
    TBusyDlg busy(1);
    busy.ShowBusy();
    doc->UpdateAllViews(nullptr, hint::kDocumentChanged);
  });
  AddUpdate(kCmdRecalculate, [](win::CmdUI& ui) { ui.Enable(true); });
  for (int kind = 0; kind < 3; ++kind) {
    AddCommand(kCmdScreen0 + kind, [this, kind] { ShowScreen(kind); });
    AddUpdate(kCmdScreen0 + kind, [this, kind](win::CmdUI& ui) {
      const CZK470Doc* doc = GetDocument();
      ui.Enable(true);
      // The tick follows the document's display mode, so it is right even when the screen was
      // changed from elsewhere.
      ui.SetCheck(doc != nullptr && static_cast<int>(doc->GetDisplayMode()) ==
                                        static_cast<int>(DisplayMode::kHrvIntervals) + kind
                      ? 1
                      : 0);
    });
  }
}

// The extreme jumps: the extremes are found first when they are not valid.
void CHRVTrendWnd::AddExtremeCommands() {
  // Ties a jump command to the document method that gives its target, so that one loop can add all
  // four.
  struct Extreme {
    int id;
    SamplePos (CZK470Doc::*position)() const;
  };
  constexpr std::array<Extreme, 4> kExtremes = {{{cmd::kGoToSinusHRMin, &CZK470Doc::GetSinusHRMinPosition},
                                                 {cmd::kGoToSinusHRMax, &CZK470Doc::GetSinusHRMaxPosition},
                                                 {cmd::kGoToNNMin, &CZK470Doc::GetNNMinPosition},
                                                 {cmd::kGoToNNMax, &CZK470Doc::GetNNMaxPosition}}};
  for (const Extreme& extreme : kExtremes) {
    AddCommand(extreme.id, [this, id = extreme.id] {
      CZK470Doc* doc = GetDocument();
      if (doc == nullptr) return;
      // This has to happen before the command is forwarded, so that the charts do not jump to
      // outdated positions.
      if (doc->GetExtremesValid() == 0) doc->RecalcHeartRateExtremes(0, 0, 1);
      Forward(id);
    });
    AddUpdate(extreme.id, [this, extreme](win::CmdUI& ui) {
      const CZK470Doc* doc = GetDocument();
      // A missing document gives -1 just like an extreme that was not found. The test for -1 below
      // therefore also guards the use of doc.
      const SamplePos position = doc != nullptr ? (doc->*extreme.position)() : SamplePos(-1);
      ui.Enable(position != SamplePos(-1));
      // The extreme is in samples and the current position in ms, hence the conversion: at 125
      // samples a second, sample 1,000 is 8,000 ms. The tick shows only while the position stands
      // exactly on a valid extreme.
      ui.SetCheck(position != SamplePos(-1) && doc->GetExtremesValid() != 0 &&
                          doc->GetCurrentPosition() == doc->SamplesToMs(position)
                      ? 1
                      : 0);
    });
  }
}

void CHRVTrendWnd::AddCommands() {
  AddDayCommands();
  AddZoomAndScaleCommands();
  AddScreenCommands();
  AddExtremeCommands();
  // The other jumps the charts answer take the same path, so that one chart carries each out.
  for (const int id : {kCmdNextLongerNN, kCmdNextShorterNN, cmd::kGoToHRMin, cmd::kGoToHRMax, cmd::kGoToRRMin,
                       cmd::kGoToRRMax})
    AddCommand(id, [this, id] { Forward(id); });

  // The mark is a time in ms kept in the document's view fields, so it does not depend on this
  // window's life.
  AddCommand(cmd::kSetMark, [this] {
    if (CZK470Doc* doc = GetDocument())
      doc->GetViewFields().position_mark = doc->GetCurrentPosition().value();
  });
  AddCommand(cmd::kReturnToMark, [this] {
    CZK470Doc* doc = GetDocument();
    if (doc == nullptr) return;
    // The position is set before the broadcast, so the areas that answer find the new one.
    doc->SetCurrentPosition(Millis{doc->GetViewFields().position_mark}, 0);
    GetConfig()->BroadcastAll(areamsg::kPositionPaged, 0, 0);
  });
}

// The texts are chosen when the bar is made, so the bar shows the language in force at that
// moment. The style argument is left untouched.
std::unique_ptr<win::Window> CHRVTrendWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t*, int* dock_bar) {
  const auto rows = InChosenLanguage(kMainRows);
  return CreateTextToolBar(frame, *this, {.rows = rows, .bar_id = kMainToolBarId, .tip_of = TipOf}, dock_bar);
}

std::unique_ptr<win::Window> CHRVTrendWnd::CreateSecondToolBar(CAreaFrameWnd& frame, uint32_t*,
                                                               int* dock_bar) {
  const auto rows = InChosenLanguage(kHrvDayRows);
  return CreateTextToolBar(frame, *this, {.rows = rows, .bar_id = kDayToolBarId, .tip_of = TipOf}, dock_bar);
}

// The areas receive the address of a local point, valid only during the broadcast, so they must
// copy it if they need it later. The base class gets the click afterwards; the move and release
// handlers below do not pass theirs on.
void CHRVTrendWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CAreaWnd::OnLButtonDown(flags, point);
}

void CHRVTrendWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CHRVTrendWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CHRVTrendWnd::OnRButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kRightButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

// A menu request from the keyboard has no mouse point, so the menu opens 5 pixels inside the
// window's corner. The scope object stays alive while the menu is built and shown, and the message
// goes no further.
bool CHRVTrendWnd::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (win::IsContextMenuRequest(message, wparam)) {
    const win::MenuByKeysScope by_keys;
    OnContextMenu(this, ClientToScreen(gfx::Point{5, 5}));
    return true;
  }
  return CAreaWnd::PreTranslateMessage(message, wparam, lparam);
}

void CHRVTrendWnd::OnContextMenu(win::Window*, gfx::Point screen_point) {
  // The window's own commands; the update pass enables and ticks them before the menu shows.
  win::Menu menu;
  // A 0 stands for a separator. Every other id must also be in kTipCommands, or its entry would
  // have no text.
  for (const int id : {cmd::kGoToNNMin, cmd::kGoToNNMax, kCmdNextLongerNN, kCmdNextShorterNN, 0, kCmdZoomIn,
                       kCmdZoomOut, kCmdScaleUp, kCmdScaleDown, 0, cmd::kSetMark, cmd::kReturnToMark}) {
    if (id == 0)
      menu.AppendSeparator();
    else
      menu.AppendItem(id, TipOf(id));
  }
  // Its entries are the toolbar's tips, which carry no key letters.
  win::GiveKeyLetters(menu);
  // The menu's owner is the first window up the parent chain that is not a child, while this
  // window is passed along separately as the last argument.
  win::Window* owner = this;
  while (owner->IsChild() && owner->GetParent() != nullptr) owner = owner->GetParent();
  win::TrackPopupMenu(menu, win::kTpmLeftAlign | win::kTpmRightButton, screen_point.x, screen_point.y, *owner,
                      this);
}
