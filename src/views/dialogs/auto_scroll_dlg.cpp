/*
 * Pages the ECG forward on a timer while a small modeless dialog offers a speed slider and a
 * start/stop button. Three timers drive it: one turns pages through the owner, one polls the
 * slider for a new speed, one moves the focus off the slider. The speed position lives in the
 * document's settings, the window's place in the profile. Closing runs through the owner, which
 * calls Close back, so the place is written before the window goes. Texts the ECG page uses
 * outside the dialog are registered here as well.
 */
#include "views/dialogs/auto_scroll_dlg.h"

#include <algorithm>

#include "document/zk470_doc.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "views/st_scale_area.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

constexpr const char* kPlaceSection = "ECG\\AutoScroll";

constexpr win::DialogRow kAutoScrollLayout{TAutoScrollDlg::kTemplateId, "Auto-scroll", "Automatisch blättern",
                                           150, 46};
constexpr win::ControlRow kAutoScrollControls[] = {
    {-1, ControlKind::kStatic, "&Slow", "&Langsam", 7, 5, 30, 8},
    {TAutoScrollDlg::kSliderId, ControlKind::kSlider, "", "", 7, 15, 136, 14},
    {-1, ControlKind::kStatic, "Fast", "Schnell", 113, 5, 30, 8, win::kSsRight},
    {TAutoScrollDlg::kStartStopId, ControlKind::kPushButton, "Stop", "Stopp", 50, 30, 50, 14},
};

constexpr win::DialogEntry kAutoScrollDialogs[] = {
    {kAutoScrollLayout, kAutoScrollControls},
};

constexpr platform::TextRow kAutoScrollTexts[] = {
    {TAutoScrollDlg::kStartText, "Start", "Start"},
    {TAutoScrollDlg::kStopText, "Stop", "Stopp"},
    {ecgpage::kAnalysedChannelsCaption, "Analysed channels", "Ausgewertete Kanäle"},
    {ecgpage::kChannelsCaption, "Channels shown", "Angezeigte Kanäle"},
    {ecgpage::kConfirmReanalysis,
     "The recording is saved and analysed again with the new channels; all edits of the analysis are "
     "lost. Continue?",
     "Die Aufzeichnung wird gespeichert und mit den neuen Kanälen neu ausgewertet; alle Änderungen der "
     "Auswertung gehen verloren. Fortfahren?"},
    {ecgpage::kReanalysisAborted,
     "The analysis was cancelled. The recording is opened again as it was saved.",
     "Die Auswertung wurde abgebrochen. Die Aufzeichnung wird so geöffnet, wie sie gespeichert wurde."},
    {CSTScaleArea::kTrendCaption, "Trend", "Trend"},
    {CSTScaleArea::kSTCaption, "ST", "ST"},
    {CSTScaleArea::kLevelCaption, "Level", "Niveau"},
    {CSTScaleArea::kSlopeCaption, "Slope", "Steigung"},
};

// Shared edges count as inside, so a window that touches the screen border passes.
bool Inside(const gfx::Rect& inner, const gfx::Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

TAutoScrollDlg::TAutoScrollDlg(CZK470Doc& document, CAutoScrollOwner& owner, platform::ProfileStore& profile)
    : win::Dialog(kTemplateId, owner.GetOwnerWindow()),
      document_(document),
      owner_(owner),
      profile_(profile) {
  // A hand-edited profile may hold any speed; the interval table has eleven entries.
  position_ = std::clamp(document_.GetSettings().Int(SettingKey::kECGViewScrollSpeed), 0,
                         static_cast<int>(kIntervalsMs.size()) - 1);
  AttachControl(kStartStopId, start_stop_);
  AttachControl(kSliderId, slider_);
  AddCommand(kStartStopId, [this] { StartStop(); });
}

// Inside a destructor the virtual call reaches this class's own Close, so a window still open has
// its place saved and its timers stopped.
TAutoScrollDlg::~TAutoScrollDlg() {
  if (IsWindow()) Close();
}

bool TAutoScrollDlg::Open() { return CreateModeless(owner_.GetOwnerWindow()); }

void TAutoScrollDlg::PlaceWindow() {
  // A missing key reads as 0, so a profile without a place gives four zeros, which counts as
  // nothing saved.
  const auto read = [this](const char* key) { return profile_.GetInt(kPlaceSection, key).value_or(0); };
  const gfx::Rect saved{read("Left"), read("Top"), read("Right"), read("Bottom")};
  const gfx::Size screen = win::Windows().ScreenSize();
  const gfx::Rect desktop{0, 0, screen.cx, screen.cy};
  const bool any = saved.left != 0 || saved.top != 0 || saved.right != 0 || saved.bottom != 0;
  // A place that no longer fits the screen, for instance after a change to a lower resolution, is
  // dropped for the default one.
  if (any && Inside(saved, desktop)) {
    MoveWindow(saved);
    return;
  }
  const gfx::Rect own = GetWindowRect();
  const win::Window* main = win::Windows().MainWindow();
  const gfx::Rect frame = main != nullptr && main->IsWindow() ? main->GetWindowRect() : desktop;
  // Default place near the lower right corner: a frame ending at 1000, 700 and a dialog of 300 by
  // 90 give x = 685 and y = 575.
  const int x = frame.right - own.Width() - 15;
  const int y = frame.bottom - own.Height() - 35;
  MoveWindow({x, y, x + own.Width(), y + own.Height()});
}

bool TAutoScrollDlg::OnInitDialog() {
  win::Dialog::OnInitDialog();
  PlaceWindow();
  ShowWindow(win::kSwShow);
  slider_.SetRange(0, static_cast<int>(kIntervalsMs.size()) - 1);
  // Interval() indexes its table unchecked, so position_ must stay within 0..10; the constructor
  // and the slider poll both clamp it.
  slider_.SetPos(position_);
  SetTimer(kPageTimer, Interval());
  state_ = kRunning;
  SetTimer(kSliderTimer, kSliderPollMs);
  SetTimer(kFocusTimer, kFocusPollMs);
  return true;
}

// The button names the next action, so its text changes together with state_. When KillTimer
// fails, text and state stay as they were.
void TAutoScrollDlg::StartStop() {
  if (!IsWindow()) return;
  if (state_ != kRunning) {
    start_stop_.SetWindowText(platform::LoadString(kStopText));
    SetTimer(kPageTimer, Interval());
    state_ = kRunning;
  } else if (KillTimer(kPageTimer)) {
    start_stop_.SetWindowText(platform::LoadString(kStartText));
    state_ = kStopped;
  }
}

void TAutoScrollDlg::OnTimer(uintptr_t id) {
  switch (id) {
    // With a page end of 59,999 and a span end of 60,000 the test is 60,000 < 60,000, and no
    // further page is turned.
    case kPageTimer:
      // The page stops at the end of the displayed span; the timer keeps running.
      if (document_.GetViewFields().page_end_ms + 1 < document_.GetSpanEndMs().value())
        owner_.ScrollOnePage();
      break;
    case kSliderTimer: {
      const int chosen = std::clamp(slider_.GetPos(), 0, static_cast<int>(kIntervalsMs.size()) - 1);
      // Without this exit each poll would set the page timer again, and an interval longer than
      // the poll's 500 ms might never run out.
      if (chosen == position_) break;
      position_ = chosen;
      // While stopped, the new speed is only stored; StartStop reads it through Interval() at the
      // next start.
      if (state_ == kRunning) SetTimer(kPageTimer, Interval());
      document_.GetSettings().SetInt(SettingKey::kECGViewScrollSpeed, position_);
      break;
    }
    case kFocusTimer:
      // Takes the keyboard focus off the slider soon after it was used, so that keys go to the
      // start/stop button.
      if (win::Windows().GetFocus() == &slider_) start_stop_.SetFocus();
      break;
    default:
      break;
  }
}

void TAutoScrollDlg::OnClose() {
  // The owner ends auto-scroll as its toggle does, so that its place is kept and the page window
  // no longer counts it as running.
  owner_.RequestClose();
}

void TAutoScrollDlg::Close() {
  if (!IsWindow()) return;
  // The rectangle must be read while the window still exists. The early return above makes a
  // second Close harmless to the stored place.
  const gfx::Rect place = GetWindowRect();
  profile_.WriteInt(kPlaceSection, "Left", place.left);
  profile_.WriteInt(kPlaceSection, "Top", place.top);
  profile_.WriteInt(kPlaceSection, "Right", place.right);
  profile_.WriteInt(kPlaceSection, "Bottom", place.bottom);
  KillTimer(kPageTimer);
  KillTimer(kSliderTimer);
  KillTimer(kFocusTimer);
  state_ = kStopped;
  DestroyWindow();
}

void AddECGPageResources(platform::ResourcePack& pack) {
  pack.AddTexts(kAutoScrollTexts);
  win::Templates().Add(pack, kAutoScrollDialogs);
}
