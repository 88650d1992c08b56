/*
 * Carries the ECG page and its strip of row times. UpdateScale turns the settings for speed, gain
 * and channel mode into pixel scales and a row height, from which one routine cuts both page rows
 * and label rows. Commands are checked here, many against page range, scale limits or a running
 * auto-scroll, then go to the areas as broadcasts or to the document as view hints. A command may
 * end this window together with its layout, so the toolbar refresh is posted, and the reanalysis
 * finishes with only the document and the session.
 */
#include "views/ecg_page_window.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "common/time_formatter.h"
#include "dialogs/channel_combo_dlg.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/ids.h"
#include "platform/language_locale.h"
#include "platform/resources.h"
#include "views/application_session.h"
#include "views/area_messages.h"
#include "views/dialogs/auto_scroll_dlg.h"
#include "views/fit_text.h"
#include "views/preset_font.h"
#include "views/text_toolbar.h"
#include "views/view_command_ids.h"
#include "views/view_resources.h"
#include "views/views_context.h"
#include "win/prompt.h"
#include "win/system_metrics.h"
#include "win/toolbar_window.h"

namespace {

constexpr int kToolBarId = 0xE800;
// Posted to itself after a command, so that the toolbar shows the new states once the command
// is over (the command may have replaced the whole layout, this window with it).
constexpr uint32_t kRefreshBarMessage = win::kWmUser + 1;
constexpr uint32_t kEcgPageCentredLine = gfx::kDtSingleLine | gfx::kDtVCenter | gfx::kDtCenter;
constexpr int kMsPerDay = 86'400'000;
constexpr int64_t kMsPerMinute = 60'000;

// The channel choice (channel codes 0..6); nullopt when cancelled.
std::optional<int> ChooseChannelCode(win::Window* parent, int code, int channel_count, bool allow_all,
                                     const std::string& caption) {
  TChannelComboDlg dialog(code, channel_count, allow_all, caption);
  dialog.SetParentWindow(parent);
  if (dialog.DoModal() != win::kIdOk) return std::nullopt;
  return dialog.channel_code;
}

// A locale installed through SetECGPageLocale wins; without one the program's language decides.
const platform::Locale& PageLocale() {
  // Row times follow the program's language, as every other time the program shows.
  const platform::Locale* locale = views::Context().ecg_page_locale;
  return locale != nullptr ? *locale : platform::LanguageLocale();
}

// A profile may hold any index; the tables have four entries.
int ClampIndex(int index) { return std::clamp(index, 0, 3); }

// One entry per value of the channel setting. Entries 3 to 6 show channel index 2, so they need a
// recording with three channels; UpdateScale relies on that order.
struct ChannelMode {
  std::array<int32_t, 3> channels;
  int count;
  double row_mv;  // row height in millivolts
};
constexpr ChannelMode kChannelModes[] = {
    {{0}, 1, 3.7},    {{1}, 1, 3.7},    {{0, 1}, 2, 6.0},     {{2}, 1, 3.7},
    {{1, 2}, 2, 6.0}, {{0, 2}, 2, 6.0}, {{0, 1, 2}, 3, 12.0},
};

// The analysed-channel codes of the channel choice: the set and the ST pair each code stands for.
struct AnalysedCode {
  // Only the first count entries are meaningful; the rest are zero-filled and must not be read as
  // channel 0.
  std::array<int32_t, 2> channels;
  int count;
  // A full pair even for a single channel: code 3 analyses channel 2 alone and still has the ST
  // pair 0 and 2.
  std::array<int32_t, 2> st_pair;
};
// The codes follow the first six entries of kChannelModes, so the same dialog serves both choices.
constexpr AnalysedCode kAnalysedCodes[] = {
    {{0}, 1, {0, 1}}, {{1}, 1, {0, 1}},    {{0, 1}, 2, {0, 1}},
    {{2}, 1, {0, 2}}, {{1, 2}, 2, {1, 2}}, {{0, 2}, 2, {0, 2}},
};

// The channels are compared in order and only up to count. A set that matches no entry, such as
// one of three channels, is shown as code 2.
int CodeOfAnalysedSet(const document::ChannelSet& set) {
  for (int code = 0; code < static_cast<int>(std::size(kAnalysedCodes)); ++code) {
    const AnalysedCode& c = kAnalysedCodes[code];
    if (set.count != c.count) continue;
    if (std::equal(c.channels.begin(), c.channels.begin() + c.count, set.channels.begin())) return code;
  }
  return 2;
}

// The ECG toolbar's buttons have no pictures of their own: each shows a short text; 0 is a
// separator.
constexpr win::TextToolBarWindow::ButtonText kEcgPageToolBarRows[] = {
    {cmd::kCentrePage, "C"},         {cmd::kPrintEventStrips, "P"},  {0, ""},
    {cmd::kPreviousPageOfPage, "<"}, {cmd::kNextPageOfPage, ">"},    {0, ""},
    {cmd::kPageSlower, "S-"},        {cmd::kPageFaster, "S+"},       {0, ""},
    {cmd::kPageLarger, "A+"},        {cmd::kPageSmaller, "A-"},      {0, ""},
    {cmd::kChannels, "Ch"},          {cmd::kAnalysedChannels, "An"}, {0, ""},
    {cmd::kAutoScroll, "Au"},
};

}  // namespace

// Only the pointer is kept, so the locale must outlive its use here; nullptr goes back to the
// program's language.
void SetECGPageLocale(const platform::Locale* locale) { views::Context().ecg_page_locale = locale; }

// CECGWindowConfig

std::unique_ptr<CAreaWnd> CECGWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CECGWnd>(this, document);
}

// A recording of 90 minutes ends at 90 * 60,000 = 5,400,000 ms.
int64_t RecordingEndMs(const CZK470Doc& doc) { return doc.GetRecordingMinutes() * kMsPerMinute; }

// Climbs from the node through its parents to the nearest ECG window node. The result is nullptr
// when there is none on the way, or when its area hosts no ECG window.
CECGWnd* FindECGPageWindow(const CViewAreaConfig* node) {
  for (const CViewAreaConfig* n = node; n != nullptr; n = n->GetParent()) {
    if (dynamic_cast<const CECGWindowConfig*>(n) == nullptr) continue;
    const auto* area = dynamic_cast<const CWindowArea*>(n->GetArea());
    return area != nullptr ? dynamic_cast<CECGWnd*>(area->GetHostedWindow()) : nullptr;
  }
  return nullptr;
}

// CECGWnd

CECGWnd::CECGWnd(CWindowAreaConfig* config, CZK470Doc* document) : CAreaWnd(config, document) {
  // Only the two scales are set here; row height and display channels wait for UpdateScale. A
  // screen scale of 40 and a table speed of 25, for example, would give 40 * 25 * 0.1 = 100 pixels
  // per second.
  if (document != nullptr) {
    const double scale = document->GetViewFields().screen_scale;
    pixels_per_second_ = scale * kPageSpeeds[SpeedIndex()] * 0.1;
    pixels_per_mv_ = scale * kPageGains[AmplitudeIndex()] * 0.1;
  }
  AddCommands();
}

CECGWnd::~CECGWnd() {
  if (CZK470Doc* doc = GetDocument()) doc->AdjustTimeSpanToPosition(false);
  page_rows_.clear();
  label_rows_.clear();
  row_texts_.clear();
  // The dialog holds a reference to this window as its owner, so it has to go while the window is
  // still whole. The host is told afterwards, when auto-scroll has ended.
  CloseAutoScroll();
  if (CZK470Doc* doc = GetDocument()) doc->GetHost().StatusChanged();
}

int CECGWnd::SpeedIndex() const {
  return GetDocument() != nullptr ? ClampIndex(GetDocument()->GetSettings().Int(SettingKey::kResECGSpeed))
                                  : 2;
}

int CECGWnd::AmplitudeIndex() const {
  return GetDocument() != nullptr ? ClampIndex(GetDocument()->GetSettings().Int(SettingKey::kResECGAmplitude))
                                  : 2;
}

// Run before each row layout and on Attach, so a changed setting takes effect with the next
// layout. Besides this window's scale it writes the display channels in the document context,
// which are shared beyond this window.
void CECGWnd::UpdateScale() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const double scale = doc->GetViewFields().screen_scale;
  pixels_per_second_ = scale * kPageSpeeds[SpeedIndex()] * 0.1;
  pixels_per_mv_ = scale * kPageGains[AmplitudeIndex()] * 0.1;
  SettingsStore& settings = doc->GetSettings();
  int mode = settings.Int(SettingKey::kECGViewChannel);
  // With fewer than three channels, a mode that needs the third falls back to channels 0 and 1,
  // and the corrected mode is stored in the settings.
  if (doc->GetChannelCount() < 3 && mode > 2) {
    mode = 2;
    settings.SetInt(SettingKey::kECGViewChannel, mode);
  }
  // Any other value leaves the display channels and row height as they were.
  if (mode < 0 || mode >= static_cast<int>(std::size(kChannelModes))) return;
  const ChannelMode& m = kChannelModes[mode];
  document::Context().g_DisplayChannels.Assign({m.channels.data(), static_cast<size_t>(m.count)});
  // Mode 2 at 40 pixels per millivolt gives 6.0 * 40 = 240 pixels.
  row_height_ = static_cast<int>(m.row_mv * pixels_per_mv_);
}

// Cuts r into as many whole rows as fit, each followed by its gap; the rest at the bottom stays
// empty. At 40 pixels per millivolt and a row height of 148, a rectangle 700 high holds 700 / 188
// = 3 rows, with tops at 0, 188 and 376 below its upper edge.
std::vector<gfx::Rect> CECGWnd::ComputeRows(const gfx::Rect& r) const {
  std::vector<gfx::Rect> rows;
  const double p = pixels_per_mv_;
  const double h = row_height_;
  // Keeps the division below from a zero divisor, as when no scale has been set yet.
  if (h + p <= 0.0) return rows;
  // Rows are separated by a gap of one millivolt.
  const int n = static_cast<int>((r.bottom - r.top) / (h + p));
  for (int i = 0; i < n; ++i) {
    const int top = r.top + static_cast<int>(i * p + i * h);
    rows.push_back({r.left, top, r.right, top + row_height_});
  }
  return rows;
}

void CECGWnd::ComputePageRows(const gfx::Rect& r) {
  UpdateScale();
  page_rows_ = ComputeRows(r);
}

void CECGWnd::ComputeLabelRows(const gfx::Rect& r) {
  UpdateScale();
  label_rows_ = ComputeRows(r);
  // Rows and texts share their index, so the texts are resized with the rows and stay blank until
  // UpdateTexts.
  row_texts_.assign(label_rows_.size(), std::string());
}

void CECGWnd::UpdateTexts() {
  CZK470Doc* doc = GetDocument();
  const int n = static_cast<int>(label_rows_.size());
  // n = 0 must leave here, since the page's duration is divided by it.
  if (doc == nullptr || n == 0) return;
  // Clears the old labels first; rows the loop does not reach then stay blank.
  row_texts_.assign(label_rows_.size(), std::string());
  const int64_t start = doc->GetViewFields().page_start_ms;
  const int64_t end = doc->GetViewFields().page_end_ms;
  // A difference of 60,000 ms over four rows gives 15,000 ms each, so the third row starts 30,000
  // ms after the page start. Any remainder is dropped.
  const int64_t row_ms = (end - start) / n;
  const int64_t start_of_day_ms = int64_t{doc->StartSecondOfDay()} * 1000;
  const TTimeFormatter formatter(PageLocale());
  // A row past the recording's end shows no ECG and so no time.
  const int64_t recording_end = RecordingEndMs(*doc);
  for (int i = 0; i < n; ++i) {
    const int64_t t = start + i * row_ms;
    if (t >= recording_end) break;
    // Wraps into one day, also for a negative sum. A start at 23:00 is 82,800,000 ms; two hours
    // later the sum is 90,000,000, which leaves 3,600,000, or 01:00.
    const int64_t clock = ((t + start_of_day_ms) % kMsPerDay + kMsPerDay) % kMsPerDay;
    row_texts_[static_cast<size_t>(i)] = formatter.FormatHourLabel(static_cast<int>(clock), 0) +
                                         doc->GetDayLabelAt(static_cast<int>(t / 1000));
  }
}

void CECGWnd::Attach(CBaseView* view) {
  CAreaWnd::Attach(view);
  // Ends a dialog left from an earlier attachment before the request below may open a new one.
  CloseAutoScroll();
  UpdateScale();
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // Set by ToggleAutoScroll in the window that was there before the layout changed. It is cleared
  // before the dialog opens, so one request opens one dialog.
  if (doc->GetViewFields().auto_scroll_request != 0) {
    doc->GetViewFields().auto_scroll_request = 0;
    OpenAutoScroll();
  }
  doc->GetHost().StatusChanged();
}

// Whatever the hint, it may have changed what the buttons allow, so the toolbar is refreshed.
void CECGWnd::OnAreaNotify(document::DocumentView*, int, THintObject*) { PostMessage(kRefreshBarMessage); }

std::unique_ptr<win::Window> CECGWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style, int* dock_bar) {
  return CreateTextToolBar(frame, *this, {kEcgPageToolBarRows, kToolBarId, "ECG Window", true}, dock_bar);
}

// Offers the message to the areas until one handles it and returns whether one did. The lparam may
// point to a local of the caller, so a receiver must use it during the call.
bool CECGWnd::Send(uint32_t n, win::LParam lparam) {
  return GetConfig()->BroadcastUntilHandled(n, 0, lparam);
}

// Reaches all areas, even after one has reacted.
void CECGWnd::Tell(uint32_t n) { GetConfig()->BroadcastAll(n, 0, 0); }

// The test runs when the command arrives, not when it is registered, so one handler serves both
// states.
std::function<void()> CECGWnd::UnlessScrolling(std::function<void()> action) {
  return [this, action = std::move(action)] {
    if (!IsAutoScrollOn()) action();
  };
}

// Pairs command handlers with update handlers that enable or check the button. Many of them
// dereference GetDocument(), so they need a window with a document.
void CECGWnd::AddCommands() {
  AddPagingCommands();
  AddScaleCommands();
  AddStripCommands();
  AddMarkCommands();

  AddCommand(cmd::kAutoScroll, [this] { ToggleAutoScroll(); });
  AddUpdate(cmd::kAutoScroll, [this](win::CmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(IsAutoScrollOn() ? 1 : 0);
  });
  // Does nothing while no dialog exists; it pauses or resumes paging without closing the dialog.
  AddCommand(cmd::kStartStopAutoScroll, [this] {
    if (auto_scroll_) auto_scroll_->StartStop();
  });
}

void CECGWnd::AddPagingCommands() {
  // Both read the view fields on each call, so the handlers that copy these lambdas see the page
  // as it is then.
  const auto page_end = [this] { return GetDocument()->GetViewFields().page_end_ms; };
  const auto page_start = [this] { return GetDocument()->GetViewFields().page_start_ms; };

  // A page end of 59,999 with a range end of 60,000 means the last page is in view: 60,000 <
  // 60,000 is false, and nothing is sent.
  AddCommand(cmd::kNextPageOfPage, [this, page_end] {
    if (page_end() + 1 < GetDocument()->GetTimeRangeEnd().value()) Send(cmd::kNextPageOfPage);
  });
  AddUpdate(cmd::kNextPageOfPage, [this, page_end](win::CmdUI& ui) {
    ui.Enable(page_end() + 1 < GetDocument()->GetTimeRangeEnd().value());
  });
  AddCommand(cmd::kPreviousPageOfPage, [this, page_start] {
    if (GetDocument()->GetTimeRangeStart().value() < page_start()) Send(cmd::kPreviousPageOfPage);
  });
  AddUpdate(cmd::kPreviousPageOfPage, [this, page_start](win::CmdUI& ui) {
    ui.Enable(GetDocument()->GetTimeRangeStart().value() < page_start());
  });
  // The handlers outlive the loop, so id and query are copied into them under their own names.
  for (const auto& [id, query] : {std::pair{cmd::kNextRow, areamsg::kCanRowForward},
                                  std::pair{cmd::kPreviousRow, areamsg::kCanRowBack}}) {
    AddCommand(id, [this, id = id] { Send(static_cast<uint32_t>(id)); });
    AddUpdate(id, [this, query = query](win::CmdUI& ui) {
      // Starts as possible: a query that no area answers leaves the button enabled.
      int possible = 1;
      Send(query, reinterpret_cast<win::LParam>(&possible));
      ui.Enable(possible != 0 && !IsAutoScrollOn());
    });
  }
  AddCommand(cmd::kNextPage, [this] { Send(cmd::kNextPage); });
  AddCommand(cmd::kPreviousPage, [this] { Send(cmd::kPreviousPage); });
  // Events are told to all areas, whereas the page and row steps stop at the first area that
  // handles them.
  AddCommand(cmd::kPreviousEvent, [this] { Tell(cmd::kPreviousEvent); });
  AddCommand(cmd::kNextEvent, [this] { Tell(cmd::kNextEvent); });
}

void CECGWnd::AddScaleCommands() {
  // The amplitude may rise up to index m: the two larger gains only at the two faster speeds.
  const auto amplitude_limit = [this] { return SpeedIndex() > 1 ? 3 : 1; };
  // The handlers test their limits themselves, since a command can arrive while its button still
  // shows an older state.
  AddCommand(cmd::kPageFaster, UnlessScrolling([this] {
               if (SpeedIndex() < 3) Send(cmd::kPageFaster);
             }));
  AddUpdate(cmd::kPageFaster, [this](win::CmdUI& ui) { ui.Enable(SpeedIndex() <= 2 && !IsAutoScrollOn()); });
  AddCommand(cmd::kPageSlower, UnlessScrolling([this] {
               if (SpeedIndex() > 0) Send(cmd::kPageSlower);
             }));
  AddUpdate(cmd::kPageSlower, [this](win::CmdUI& ui) { ui.Enable(SpeedIndex() > 0 && !IsAutoScrollOn()); });
  // At speed index 1 the limit is 1, so gain index 1 cannot rise; at speed index 2 the gain may go
  // on to index 3.
  AddCommand(cmd::kPageLarger, UnlessScrolling([this, amplitude_limit] {
               if (AmplitudeIndex() < amplitude_limit()) Send(cmd::kPageLarger);
             }));
  AddUpdate(cmd::kPageLarger, [this, amplitude_limit](win::CmdUI& ui) {
    ui.Enable(AmplitudeIndex() < amplitude_limit() && !IsAutoScrollOn());
  });
  AddCommand(cmd::kPageSmaller, UnlessScrolling([this, amplitude_limit] {
               if (AmplitudeIndex() >= amplitude_limit()) Send(cmd::kPageSmaller);
             }));
  AddUpdate(cmd::kPageSmaller, [this, amplitude_limit](win::CmdUI& ui) {
    ui.Enable(AmplitudeIndex() >= amplitude_limit() && !IsAutoScrollOn());
  });
}

void CECGWnd::AddStripCommands() {
  const auto no_auto_scroll = [this](win::CmdUI& ui) { ui.Enable(!IsAutoScrollOn()); };
  AddCommand(cmd::kCentrePage, [this] { Send(areamsg::kCentrePage); });
  AddUpdate(cmd::kCentrePage, no_auto_scroll);
  // The window only announces the print by a hint to the document's views.
  AddCommand(cmd::kPrintEventStrips,
             UnlessScrolling([this] { GetDocument()->UpdateAllViews(nullptr, hint::kPrintEventStrips); }));
  AddUpdate(cmd::kPrintEventStrips, no_auto_scroll);
  AddCommand(cmd::kChannels, UnlessScrolling([this] { ChooseChannels(); }));
  AddUpdate(cmd::kChannels, no_auto_scroll);
  AddCommand(cmd::kAnalysedChannels, UnlessScrolling([this] { ChooseAnalysedChannels(); }));
  AddUpdate(cmd::kAnalysedChannels, no_auto_scroll);
}

void CECGWnd::AddMarkCommands() {
  // The mark is a position in milliseconds, kept in the view fields and so not lost with this
  // window; -1 stands for no mark.
  AddCommand(cmd::kSetMark, [this] {
    GetDocument()->GetViewFields().position_mark = GetDocument()->GetCurrentPosition().value();
  });
  AddCommand(cmd::kReturnToMark, UnlessScrolling([this] { GoToMark(); }));
  AddUpdate(cmd::kReturnToMark, [this](win::CmdUI& ui) {
    const CZK470Doc& doc = *GetDocument();
    const DisplayMode mode = doc.GetDisplayMode();
    ui.Enable(mode != DisplayMode::kNone && mode != DisplayMode::kPdf &&
              doc.GetViewFields().position_mark != -1 && !IsAutoScrollOn());
  });
  // The page marks the beat after the longest NN interval too.
  for (const ExtremeJump& jump : ExtremeJumps())
    AddGoTo(jump.command, jump.go, jump.position,
            jump.heart_rate ? hint::kPositionMoved : hint::kNavigationRebuild,
            jump.marks_beat || jump.command == cmd::kGoToNNMax);
  AddGoToST(cmd::kGoToST1, 0);
  AddGoToST(cmd::kGoToST2, 1);
}

// Registers one jump. go moves the document's position and reports success, position names the
// stored place for the button's state, moved_hint goes out when the page can stay, and
// extreme_shown adds a further hint once the move is done.
void CECGWnd::AddGoTo(int id, bool (CZK470Doc::*go)(), SamplePos (CZK470Doc::*position)() const,
                      int moved_hint, bool extreme_shown) {
  AddCommand(id, [this, go, moved_hint, extreme_shown] {
    if (IsAutoScrollOn()) return;
    CZK470Doc& doc = *GetDocument();
    // The jump uses the stored extremes, so outdated ones are computed again before it.
    if (doc.GetExtremesValid() == 0) doc.RecalcHeartRateExtremes(0, 0, 1);
    // A failed jump sends neither message nor hint.
    if (!(doc.*go)()) return;
    AfterGoTo(moved_hint);
    if (extreme_shown) doc.UpdateAllViews(nullptr, hint::kExtremeShown);
  });
  AddUpdate(id, [this, position](win::CmdUI& ui) {
    const CZK470Doc& doc = *GetDocument();
    const SamplePos stored = (doc.*position)();
    ui.Enable(stored != SamplePos(-1) && !IsAutoScrollOn());
    // The stored place is in samples and the current position in milliseconds, so it is converted
    // before the comparison; -1 is ruled out first because it is no real sample.
    const bool here = stored != SamplePos(-1) && doc.SamplesToMs(stored) == doc.GetCurrentPosition();
    // Outdated extremes leave the button enabled but unchecked, as the command computes them anew.
    ui.SetCheck(here && doc.GetExtremesValid() != 0 ? 1 : 0);
  });
}

void CECGWnd::AddGoToST(int id, int channel) {
  // A channel outside the analysed set has no ST data: the command stays disabled and does
  // nothing, instead of asking for ST index -1.
  AddCommand(id, [this, channel] {
    if (IsAutoScrollOn()) return;
    CZK470Doc& doc = *GetDocument();
    const int index = CZK470Doc::GetSTChannelIndex(channel);
    // Covers both a channel without ST data and a jump that fails; the views hear of neither.
    if (index < 0 || !doc.GoToSTPosition(index)) return;
    AfterGoTo(hint::kNavigationRebuild);
  });
  AddUpdate(id, [this, channel](win::CmdUI& ui) {
    const CZK470Doc& doc = *GetDocument();
    const int index = CZK470Doc::IsSTChannel(channel) ? CZK470Doc::GetSTChannelIndex(channel) : -1;
    // The index goes straight into the array of deepest ST positions below, so it is held within
    // kStChannels.
    if (index < 0 || index >= TRecordingData::kStChannels) {
      ui.Enable(false);
      return;
    }
    const SamplePos stored(doc.GetRecordingData().deepest_st_position[static_cast<size_t>(index)]);
    ui.Enable(stored != SamplePos(-1) && !IsAutoScrollOn());
    const bool here = stored != SamplePos(-1) && doc.SamplesToMs(stored) == doc.GetCurrentPosition();
    ui.SetCheck(here ? 1 : 0);
  });
}

void CECGWnd::GoToMark() {
  CZK470Doc& doc = *GetDocument();
  doc.SetCurrentPosition(Millis{doc.GetViewFields().position_mark}, 0);
  AfterGoTo(hint::kPositionMoved);
}

// Brings page and views in line with a new position. If an area handles kPositionOffPage, the
// views get the document-changed hint. If none does, the page is only repainted and the caller's
// narrower hint goes out.
void CECGWnd::AfterGoTo(int moved_hint) {
  CZK470Doc& doc = *GetDocument();
  int hint_number = hint::kDocumentChanged;
  if (!Send(areamsg::kPositionOffPage)) {
    Send(areamsg::kRepaintPage);
    hint_number = moved_hint;
  }
  doc.UpdateAllViews(nullptr, hint_number);
}

void CECGWnd::ChooseChannels() {
  CZK470Doc& doc = *GetDocument();
  SettingsStore& settings = doc.GetSettings();
  const int current = settings.Int(SettingKey::kECGViewChannel);
  // The code for all three channels is allowed here, unlike in the choice of the analysed
  // channels.
  const std::optional<int> chosen = ChooseChannelCode(this, current, doc.GetChannelCount(), true,
                                                      platform::LoadString(ecgpage::kChannelsCaption));
  if (!chosen) return;
  settings.SetInt(SettingKey::kECGViewChannel, *chosen);
  // The areas hear only of a real change; choosing the same mode again sends them nothing.
  if (*chosen != current) Send(areamsg::kChannelModeChanged);
  doc.GetHost().StatusChanged();
}

void CECGWnd::ChooseAnalysedChannels() {
  CZK470Doc& doc = *GetDocument();
  document::DocumentContext& context = document::Context();
  const int current = CodeOfAnalysedSet(context.g_AnalysisChannels);
  const std::optional<int> chosen = ChooseChannelCode(
      this, current, doc.GetChannelCount(), false, platform::LoadString(ecgpage::kAnalysedChannelsCaption));
  // Stops on cancel, on an unchanged choice and on a code outside the table, whose codes run from
  // 0 to 5.
  if (!chosen || *chosen == current || *chosen < 0 || *chosen >= static_cast<int>(std::size(kAnalysedCodes)))
    return;
  if (win::CurrentPrompt().MessageBox(platform::LoadString(ecgpage::kConfirmReanalysis),
                                      win::Windows().AppTitle(),
                                      win::kMbYesNo | win::kMbIconQuestion) != win::kIdYes)
    return;
  (void)views::SaveRecording(doc);
  // The new sets are in place before the old results are reset and before the analysis starts.
  const AnalysedCode& code = kAnalysedCodes[*chosen];
  context.g_AnalysisChannels.Assign({code.channels.data(), static_cast<size_t>(code.count)});
  context.g_STChannels.Assign({code.st_pair.data(), code.st_pair.size()});
  doc.ResetAnalysisResults();
  doc.SetModifiedFlag(true);
  doc.GetHost().StatusChanged();
  // The analysis and what follows it may replace this window with the layout: from here on only
  // the document and the application's session are used.
  views::ApplicationSession& session = views::Session();
  doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
  if (session.AnalyzeRecording(doc, 1)) return;
  win::CurrentPrompt().MessageBox(platform::LoadString(ecgpage::kReanalysisAborted),
                                  win::Windows().AppTitle(), win::kMbIconExclamation);
  // Clearing the mark first lets the reset below go through without a question about unsaved
  // changes.
  doc.SetModifiedFlag(false);
  // Copied before the reset to an untitled document; an empty path means there is no file to open
  // again.
  const std::string path = doc.GetPathName();
  (void)doc.ResetToUntitled();  // nothing left to ask: the modified mark is cleared
  if (!path.empty()) (void)session.OpenDocumentFile(path);
}

// Takes one of three ways: an existing dialog is closed, in sub mode 0 one is opened at once, and
// in another sub mode the layout is switched first.
void CECGWnd::ToggleAutoScroll() {
  if (auto_scroll_) {
    CloseAutoScroll();
    return;
  }
  CZK470Doc& doc = *GetDocument();
  if (doc.GetDisplaySubMode() == 0) {
    OpenAutoScroll();
    return;
  }
  // The page alone (layout 11) scrolls: its page window opens the dialog when it is attached.
  doc.GetViewFields().auto_scroll_request = 1;
  // The request is already set at this point: the update below may replace this window, and the
  // new one looks for the request in Attach.
  doc.SetDisplaySubMode(0);
  doc.UpdateAllViews(nullptr, hint::kPositionMoved);
}

void CECGWnd::OpenAutoScroll() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  auto dialog = std::make_unique<TAutoScrollDlg>(*doc, *this, doc->GetProfile());
  // A dialog that could not be opened is dropped at once, so auto_scroll_ holds only one that did
  // open.
  if (dialog->Open()) auto_scroll_ = std::move(dialog);
}

void CECGWnd::CloseAutoScroll() {
  if (!auto_scroll_) return;
  // Close comes before the release, so the dialog writes its place while its window exists.
  if (auto_scroll_->IsOpen()) auto_scroll_->Close();
  auto_scroll_.reset();
}

// Skips the range check of the command handler; the dialog's page timer has already compared the
// page end with the displayed span.
void CECGWnd::ScrollOnePage() { Send(cmd::kNextPageOfPage); }

// The posted command runs ToggleAutoScroll, which closes the dialog because auto_scroll_ is still
// set.
void CECGWnd::RequestClose() {
  // The dialog is inside its own message handling: end it once that is over.
  PostMessage(win::kWmCommand, static_cast<win::WParam>(cmd::kAutoScroll), 0);
}

void CECGWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  // The areas get a pointer to this call's own point, valid only until the broadcast returns.
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CAreaWnd::OnLButtonDown(flags, point);
}

void CECGWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CECGWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  // A move stops at the first area that handles it, while button presses and releases go to all.
  GetConfig()->BroadcastUntilHandled(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

win::LResult CECGWnd::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kRefreshBarMessage) {
    // The layout may have no toolbar, or one whose window is already gone.
    if (auto* bar = dynamic_cast<win::ToolBarWindow*>(GetConfig()->GetToolBar());
        bar != nullptr && bar->IsWindow())
      bar->UpdateButtons();
    return 0;
  }
  // Queued first: the command may end this window, and then the refresh is dropped.
  if (message == win::kWmCommand) PostMessage(kRefreshBarMessage);
  return CAreaWnd::WindowProc(message, wparam, lparam);
}

// CECGRowTimeArea

std::unique_ptr<CViewArea> CECGRowTimeAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CECGRowTimeArea>(this, doc);
}

// Looks up the host once per attachment. Without one the strip lays out no rows and paints only
// its background.
void CECGRowTimeArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  host_ = FindECGPageWindow(config_);
}

void CECGRowTimeArea::OnLayout(int left, int top, int right, int bottom) {
  // Label rows come from the strip's own rectangle, with the same scale and routine as the page
  // rows. Their texts stay blank until the next Refresh.
  if (host_ != nullptr) host_->ComputeLabelRows({left, top, right, bottom});
}

void CECGRowTimeArea::Refresh() {
  if (host_ == nullptr) return;
  // The texts are renewed before the repaint is asked for, so Draw finds the new ones.
  host_->UpdateTexts();
  host_->InvalidateRect(rect_, true);
}

int CECGRowTimeArea::OnMessage(uint32_t msg, win::WParam, win::LParam) {
  // Returning 0 marks other messages as not handled, so a broadcast that looks for a handler goes
  // on.
  if (msg != areamsg::kRowGeometryChanged) return 0;
  Refresh();
  return 1;
}

void CECGRowTimeArea::OnNotify(document::DocumentView*, int hint_number, THintObject*) {
  if (hint_number == hint::kPatientData) Refresh();
}

void CECGRowTimeArea::Draw(gfx::Canvas& dc, const gfx::Rect&) {
  const gfx::Color face = win::GetSysColor(win::SysColor::kBtnFace);
  dc.FillSolidRect(rect_, face);
  if (host_ == nullptr) return;
  CPresetFont preset;
  const gfx::Font* font = preset.Select(3);
  // Without the preset font the canvas keeps the one it has, and the restore at the end works
  // either way.
  const gfx::Font old_font = dc.SelectFont(font != nullptr ? *font : dc.GetFont());
  const gfx::Color old_text = dc.SetTextColor(0x000000);
  const gfx::Color old_bk = dc.SetBkColor(face);
  const std::vector<gfx::Rect>& rows = host_->GetLabelRows();
  const std::vector<std::string>& texts = host_->GetRowTexts();
  // Stops at the shorter list, so a row without a text or a text without a row is never read.
  for (size_t i = 0; i < rows.size() && i < texts.size(); ++i) {
    // The height comes from the row and the width from the strip, which centres each time in its
    // column.
    gfx::Rect r{rect_.left, rows[i].top, rect_.right, rows[i].bottom};
    // A time with its day stands wider than the column at this font: a narrower copy then.
    DrawTextFitted(dc, texts[i], r, kEcgPageCentredLine);
  }
  dc.SetBkColor(old_bk);
  dc.SetTextColor(old_text);
  dc.SelectFont(old_font);
}
