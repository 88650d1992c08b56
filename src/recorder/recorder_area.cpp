/*
 * Runs a live ECG session between a recorder link and the sweeps on the screen. Attach finds the
 * sweeps and opens the link, and a one-time start timer then begins the monitor. From there each
 * poll moves bytes from the link into the ring, decodes them into samples per channel and hands
 * these to the sweeps. Failures go through StopWithError, while programming and leaving stop the
 * monitor themselves. These routes meet in CommonEnd, where ended_ lets only the first one post
 * the closing work. A link object can exist without being open, so sending depends on link_open_
 * as well.
 */
#include "recorder/recorder_area.h"

#include <string>

#include "document/display_mode.h"
#include "document/document_host.h"
#include "document/profile_keys.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "recorder/dialogs/recorder_search_dialogs.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_programmer.h"
#include "recorder/recorder_protocol.h"
#include "recorder/recorder_search.h"
#include "views/application_session.h"
#include "views/area_messages.h"
#include "views/online_ecg_area.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

constexpr int kAreaResetPauseMs = 500;
constexpr int kWakePauseMs = 1000;
constexpr int kStreamPauseMs = 100;

void Warn(int string_id) {
  (void)win::CurrentPrompt().MessageBox(platform::LoadString(string_id), win::Windows().AppTitle(),
                                        win::kMbOk | win::kMbIconExclamation);
}

}  // namespace

std::unique_ptr<CViewArea> CRecorderAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CRecorderArea>(this, doc);
}

CRecorderArea::CRecorderArea(CViewAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {
  ring_.Clear();
}

CRecorderArea::~CRecorderArea() {
  KillTimers();
  // The texts go straight to the link and not through Send, whose closed-link path would show a
  // message and post an end from an object being destroyed.
  if (monitoring_ && link_ && link_open_) {
    link_->SendText("ExMON\r", false, 0);
    link_->EnableTransfer(false);
  }
}

win::Window* CRecorderArea::ParentWindow() const {
  return parent_ != 0 ? win::Window::FromHandle(parent_) : nullptr;
}

void CRecorderArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  win::Window* parent = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  parent_ = parent != nullptr ? parent->Handle() : 0;
  const int kind = document_ != nullptr ? document_->GetRecorderIdentification().recorder_kind : 0;
  // Kinds other than ZK130 get three channels, and so does a missing document, whose kind counts
  // as 0.
  channels_ = kind == TRecorderProtocol::kKindZK130 ? 2 : 3;
  sweeps_.fill(nullptr);
  if (config_ != nullptr) {
    for (int i = 0; i < channels_; ++i) {
      // The address of found travels in lparam for the answering area to fill in. Without an
      // answer, or with an area of another type, the cast yields null and the feed skips that
      // channel.
      CViewArea* found = nullptr;
      config_->GetRoot()->BroadcastUntilHandled(areamsg::kFindSweepArea, static_cast<win::WParam>(i),
                                                reinterpret_cast<win::LParam>(&found));
      sweeps_[static_cast<size_t>(i)] = dynamic_cast<COnlineECGArea*>(found);
    }
  }
  // A link that fails to open is not reported here. The start timer is set regardless, and
  // OnStartTimer then sees link_open_ false and shows the message.
  OpenLink();
  if (win::Window* parent = ParentWindow()) start_timer_ = parent->SetTimer(kStartTimer, kStartDelayMs);
}

void CRecorderArea::OpenLink() {
  link_open_ = false;
  if (document_ == nullptr) return;
  const SettingsStore& settings = document_->GetSettings();
  link_ = recorder::MakeRecorderLink(settings.Int(SettingKey::kIOPortMode));
  if (!link_) return;
  const uint32_t mode_word = static_cast<uint32_t>(settings.Int(SettingKey::kIOPortBaseAdr));
  if (!link_->Open(mode_word, document_->GetRecorderIdentification().texts[0])) return;
  // Set only after Open has succeeded; the earlier returns leave it false even where link_ already
  // holds an object.
  link_open_ = true;
  // The pauses of 500 and 1000 ms run on the calling thread, so opening adds 1.5 s to Attach. The
  // result of the confirmed "Reset" is dropped; a silent recorder shows up later, in StartMonitor
  // or by empty polls.
  link_->Reset();
  recorder::Clock().SleepMs(kAreaResetPauseMs);
  (void)link_->SendText("Reset\r", true, 0);
  recorder::Clock().SleepMs(kWakePauseMs);
}

// False has two meanings: with a closed link the screen has already been ended by StopWithError,
// while after a failed transmission the reaction is left to the caller.
bool CRecorderArea::Send(std::string_view text, bool confirm) {
  if (!link_ || !link_open_) {
    StopWithError(1);
    return false;
  }
  return link_->SendText(text, confirm, 0) > 0;
}

bool CRecorderArea::SendBytes(std::span<const uint8_t> bytes, bool confirm) {
  if (!link_ || !link_open_) {
    StopWithError(1);
    return false;
  }
  return link_->SendText(bytes, confirm, 0) > 0;
}

// Needs a non-null link_, which StartMonitor checks before its first call.
bool CRecorderArea::SwitchTransferOn() {
  link_->Reset();
  recorder::Clock().SleepMs(kAreaResetPauseMs);
  return link_->EnableTransfer(true) != 0;
}

void CRecorderArea::StartMonitor() {
  if (!link_ || !link_open_) {
    StopWithError(1);
    return;
  }
  if (!SwitchTransferOn()) {
    StopWithError(1);
    return;
  }
  // StopMonitor switches the transfer off after a failed "MON", so each retry must switch it on
  // again before the next attempt. A retry therefore waits 500 ms in SwitchTransferOn and another
  // 1000 ms here.
  while (!Send("MON\r", false)) {
    StopMonitor();
    win::Windows().MessageBeep();
    // The search's communication-error question: the same dialog wherever the recorder is silent.
    if (!GivenOrSearchDialogs(search_ui_)->AskRetryAfterCommError()) {
      // Kind -1 matches no case of StopWithError: the user has just answered a question about the
      // failure, so the screen ends without a second message.
      StopWithError(-1);
      return;
    }
    if (!SwitchTransferOn()) {
      StopWithError(1);
      return;
    }
    recorder::Clock().SleepMs(kWakePauseMs);
  }
  recorder::Clock().SleepMs(kStreamPauseMs);
  const uint8_t start = TRecorderProtocol::kStartStream;
  if (!SendBytes(std::span(&start, 1), false)) return;
  // Leftovers of an earlier run must not count in this one. With 24 old empty polls, for example,
  // the first new one would already reach the limit of 25.
  ring_.Clear();
  empty_polls_ = 0;
  if (win::Window* parent = ParentWindow()) poll_timer_ = parent->SetTimer(kPollTimer, kPollMs);
  monitoring_ = true;
}

// Can be called when no monitor runs. The link stays open, so a retry or the programmer can go on
// using it.
void CRecorderArea::StopMonitor() {
  if (link_ && link_open_) {
    (void)link_->SendText("ExMON\r", false, 0);
    monitoring_ = false;
  }
  if (poll_timer_ != 0) {
    if (win::Window* parent = ParentWindow()) parent->KillTimer(kPollTimer);
    poll_timer_ = 0;
  }
  if (link_) link_->EnableTransfer(false);
}

void CRecorderArea::KillTimers() {
  win::Window* parent = ParentWindow();
  if (poll_timer_ != 0 && parent != nullptr) parent->KillTimer(kPollTimer);
  if (start_timer_ != 0 && parent != nullptr) parent->KillTimer(kStartTimer);
  // The ids are cleared even when the window is gone, since its timers went with it.
  poll_timer_ = 0;
  start_timer_ = 0;
}

void CRecorderArea::StopWithError(int kind) {
  if (ended_) return;
  // The timers stop before a message appears, because a message box dispatches messages and would
  // let further polls run behind it.
  KillTimers();
  switch (kind) {
    case 1: {
      StopMonitor();
      win::Windows().MessageBeep();
      const bool card = document_ != nullptr &&
                        document_->GetSettings().Int(SettingKey::kIOPortMode) == recorder::kInterfaceCard;
      Warn(card ? kCardDriverString : kConverterDriverString);
      break;
    }
    case 2:
      StopMonitor();
      win::Windows().MessageBeep();
      Warn(kCommFailureString);
      break;
    // Raised by the timer handlers when the link is not open, so there is no monitor to stop over
    // it.
    case 3:
      win::Windows().MessageBeep();
      Warn(kCommFailureString);
      break;
    default:
      break;
  }
  CommonEnd(kExitFailed);
}

void CRecorderArea::CommonEnd(int exit_code) {
  if (ended_) return;
  ended_ = true;
  CZK470Doc* doc = document_;
  // The task holds the document and the exit code by value and does not touch the area. Automation
  // is ended even without a document.
  platform::UiThreadQueue().PostTask([doc, exit_code] {
    if (doc != nullptr) {
      doc->SetDisplayMode(DisplayMode::kNone);
      doc->SetDisplaySubMode(0);
      doc->UpdateAllViews(nullptr, hint::kDocumentChanged);
    }
    views::Session().EndAutomation(exit_code);
  });
}

void CRecorderArea::OnStartTimer() {
  // A window timer repeats until it is killed; removing it here makes the start happen once.
  if (start_timer_ != 0) {
    if (win::Window* parent = ParentWindow()) parent->KillTimer(kStartTimer);
    start_timer_ = 0;
  }
  if (!link_open_) {
    StopWithError(3);
    return;
  }
  StartMonitor();
}

void CRecorderArea::OnPollTimer() {
  if (!link_ || !link_open_) {
    StopWithError(3);
    return;
  }
  const int n = link_->ReadBlock();
  if (n > 0) {
    ring_.Append(link_->Received().first(static_cast<size_t>(n)));
    DecodeAndFeed();
    empty_polls_ = 0;
    return;
  }
  // A negative read counts as empty too, and one block with data sets the count back to 0, so only
  // an unbroken run of 25 ends the screen.
  if (++empty_polls_ >= kMaxEmptyPolls) StopWithError(2);
}

void CRecorderArea::DecodeAndFeed() {
  frames_ = ring_.Decode(channels_, samples_);
  if (frames_ == 0) return;
  for (int c = 0; c < channels_; ++c) {
    if (COnlineECGArea* sweep = sweeps_[static_cast<size_t>(c)]) sweep->EraseAhead(frames_);
  }
  // The count of the last sweep present decides for all channels, which keeps them in step. With
  // 12 frames decoded and 8 taken, 4 go back to the ring; a count of 0 gives nothing back.
  int used = frames_;
  for (int c = 0; c < channels_; ++c) {
    if (COnlineECGArea* sweep = sweeps_[static_cast<size_t>(c)])
      used = sweep->AddSamples(
          std::span(samples_[static_cast<size_t>(c)].data(), static_cast<size_t>(frames_)), c);
  }
  if (used > 0 && used < frames_) ring_.GiveBack(frames_ - used, channels_);
}

COnlineECGArea* CRecorderArea::GetSweepArea(int channel) const {
  return channel >= 0 && channel < TOnlineMonitorRing::kMaxChannels ? sweeps_[static_cast<size_t>(channel)]
                                                                    : nullptr;
}

void CRecorderArea::ProgramAndStart() {
  if (ended_) return;
  // The programmer talks over the same link, so the live stream has to end first.
  StopMonitor();
  TRecorderProgrammer programmer(*document_, link_open_ ? link_.get() : nullptr);
  if (programmer.Run()) {
    win::Windows().MessageBeep();
    (void)win::CurrentPrompt().MessageBox(platform::LoadString(kProgrammedString), win::Windows().AppTitle(),
                                          win::kMbOk | win::kMbIconInformation);
    document_->ResetContents();
    CommonEnd(kExitDone);
    return;
  }
  // After a failed run, ZK130 and ZK133 get the communication message, while other kinds end
  // without one here. The exit code is 10 either way.
  const int kind = document_->GetRecorderIdentification().recorder_kind;
  if (kind == TRecorderProtocol::kKindZK130 || kind == TRecorderProtocol::kKindZK133)
    StopWithError(2);
  else
    CommonEnd(kExitFailed);
}

void CRecorderArea::Leave() {
  if (ended_) return;
  StopMonitor();
  CommonEnd(kExitLeft);
}

void CRecorderArea::OnNotify(document::DocumentView*, int hint, THintObject*) {
  if (document_ == nullptr) return;
  if (hint == hint::kProgramAndStartChosen)
    ProgramAndStart();
  else if (hint == hint::kLeaveMonitorChosen)
    Leave();
}

// Returns 1 for a message handled here and 0 for others. The menu commands are sent unconfirmed
// and their result is dropped, but with a closed link Send still ends the screen with the driver
// message.
int CRecorderArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam) {
  switch (msg) {
    case kMsgTimer:
      if (wparam == kPollTimer) {
        OnPollTimer();
        return 1;
      }
      if (wparam == kStartTimer) {
        OnStartTimer();
        return 1;
      }
      return 0;
    case kCmdMonitor:
      (void)Send("MON\r", false);
      return 1;
    case kCmdExitMonitor:
      (void)Send("ExMON\r", false);
      if (poll_timer_ != 0) {
        if (win::Window* parent = ParentWindow()) parent->KillTimer(kPollTimer);
        poll_timer_ = 0;
      }
      if (link_) link_->EnableTransfer(false);
      monitoring_ = false;
      return 1;
    case kCmdStartStream: {
      const uint8_t start = TRecorderProtocol::kStartStream;
      (void)SendBytes(std::span(&start, 1), false);
      return 1;
    }
    case kCmdReset:
      (void)Send("Reset\r", false);
      return 1;
    case kCmdSetup:
      (void)Send("SET\r", false);
      return 1;
    case kCmdRecord:
      (void)Send("REC\r", false);
      return 1;
    case kCmdReview:
      (void)Send("REV\r", false);
      return 1;
    case kCmdTest:
      (void)Send("TST\r", false);
      return 1;
    case kCmdPowerOff:
      (void)Send("POff\r", false);
      return 1;
    case kCmdExitSetup:
      (void)Send("ExSET\r", false);
      return 1;
    case kCmdExitReview:
      (void)Send("ExREV\r", false);
      return 1;
    case kCmdStartMonitor:
      StartMonitor();
      return 1;
    default:
      return 0;
  }
}
