#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/display_mode.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "layouts/default_layouts.h"
#include "layouts/panel_factories.h"
#include "layouts/screen_factories.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "recorder/recorder_area.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_protocol.h"
#include "recorder/recorder_screen_factories.h"
#include "recorder/recorder_search.h"
#include "recorder/recorder_window.h"
#include "recorder/usb_converter.h"
#include "support/recorder_sim.h"
#include "views/application_session.h"
#include "views/base_view.h"
#include "views/layout_tree.h"
#include "views/online_panel.h"
#include "win/prompt.h"
#include "win/win_fixture.h"

namespace recordertest {

// A headless view of one layout of the default list.
class LayoutView : public CBaseView {
 public:
  LayoutView(CZK470Doc* doc, int index) : CBaseView(doc), index_(index) {}
  CViewConfigurations* GetConfigurations() override { return GetDefaultLayouts(); }
  bool SelectInitialConfiguration() override { return GetSelector()->Select(index_); }

 private:
  int index_;
};

// The online screens over a simulated recorder on a pseudo-terminal: the USB converter setting,
// the device search's values for the simulated recorder, the recorder clock 20 times faster, the
// window timers on the manual clock, a scripted prompt, a scripted communication-error question
// and a host that counts the automation ends.
class RecorderScreenTest : public win::testing_support::WinTest {
 protected:
  static constexpr int kClockFactor = 20;

  void SetUp() override {
    WinTest::SetUp();
    clock_.Set({2026, 12, 8, 10, 30, 0, 0});
    recorder::SetClock(&fast_);
    saved_probe_names_ = recorder::Environment().probe_names;
    AddRecorderScreenResources(platform::Resources().ExePack());
    AddPanelResources(platform::Resources().ExePack());
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    doc_->GetSettings().SetInt(SettingKey::kIOPortMode, recorder::kInterfaceUsbConverter);
  }
  void TearDown() override {
    Close();
    sim_.reset();
    doc_.reset();
    recorder::Environment().probe_names = saved_probe_names_;
    recorder::SetClock(nullptr);
    WinTest::TearDown();
  }

  // The device search's values for a recorder of this configuration.
  void StartRecorder(recsim::SimConfig config) {
    sim_ = std::make_unique<recsim::PtyRecorder>(std::move(config));
    const recsim::SimConfig& sim = sim_->Model().Config();
    recorder::Environment().probe_names = {sim_->DevicePath()};
    CZK470Doc::RecorderIdentification& id = doc_->GetRecorderIdentification();
    id.recorder_kind = sim.kind;
    id.texts = {sim_->DevicePath(), sim.TypeText(), sim.version, sim.serial};
    TRecorderIdent ident{sim.TypeText(), sim.version, sim.serial};
    id.flag = sim.kind == TRecorderProtocol::kKindZK131 && ident.HasFirmware120() ? 1 : 0;
    SetOnlineRecorder({sim.ChannelCount(), sim.kind});
  }

  // The online screen of the recorder's channel count, as the new-recording procedure leaves it.
  void Show(int width = 1000, int height = 700) {
    Close();
    doc_->SetDisplayMode(DisplayMode::kOnlineEcg);
    ASSERT_TRUE(CreateDefaultLayouts(factories_));
    const int layout = sim_ != nullptr && sim_->Model().Config().ChannelCount() == 2 ? 6 : 19;
    view_ = std::make_unique<LayoutView>(doc_.get(), layout);
    ASSERT_TRUE(view_->Create(nullptr, {0, 0, width, height}, win::kWsVisible));
    if (CRecorderArea* area = Area()) area->SetSearchUi(&comm_error_ui_);
    win::Windows().RunPending();
  }
  void Close() {
    if (view_ != nullptr) view_->DestroyWindow();
    view_.reset();
    DeleteDefaultLayouts();
  }

  CViewAreaConfig* WindowNode() const { return view_->GetSelector()->GetCurrent()->GetChild(0); }
  CRecorderArea* Area() const {
    CViewAreaConfig* node = WindowNode()->GetChild(1);
    return node != nullptr ? dynamic_cast<CRecorderArea*>(node->GetArea()) : nullptr;
  }
  CRecorderWnd* Window() const {
    return WindowNode()->GetArea() != nullptr
               ? dynamic_cast<CRecorderWnd*>(WindowNode()->GetArea()->GetWindow())
               : nullptr;
  }

  // One window-timer period; the recorder's own time passes alongside. While the monitor runs, the
  // poll comes once the link's reader thread has taken what the recorder sent: a busy machine may
  // not run that thread for many polls, and the screen would take the recorder for silent.
  void Tick(int ms = CRecorderArea::kPollMs) {
    recorder::Clock().SleepMs(ms);
    clock_.Advance(ms);
    CRecorderArea* area = view_ != nullptr ? Area() : nullptr;
    const auto* link = area != nullptr && area->IsMonitoring()
                           ? dynamic_cast<recorder::TUsbConverter*>(area->GetLink())
                           : nullptr;
    if (link != nullptr && sim_ != nullptr)
      EXPECT_TRUE(sim_->WaitUntilTaken(*link, written_before_monitor_)) << "the link's reader stopped";
    win::Windows().RunPending();
  }
  // The start timer and the monitor's start. The link's reader starts with nothing that the
  // recorder sent before.
  void StartMonitor() {
    written_before_monitor_ = sim_ != nullptr ? sim_->BytesWritten() : 0;
    Tick(CRecorderArea::kStartDelayMs);
  }

  std::vector<std::string> Words() const { return sim_->CommandWords(); }

  const std::vector<layouts::NodeFactoryEntry> factories_ =
      layouts::JoinNodeFactories({ScreenFactories(), RecorderScreenFactories()});
  recorder::ScaledRecorderClock fast_{kClockFactor};
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
  std::unique_ptr<recsim::PtyRecorder> sim_;
  std::unique_ptr<LayoutView> view_;
  std::vector<std::string> saved_probe_names_;
  int64_t written_before_monitor_ = 0;
  bool comm_answer_retry_ = false;
  int comm_questions_ = 0;
  // The search's dialogs with nobody there, except the communication-error question, which the
  // test answers and counts.
  class CommErrorUi : public recorder::RecorderSearchUi {
   public:
    CommErrorUi(bool& retry, int& questions) : retry_(retry), questions_(questions) {}
    void ShowMessage(std::string_view text, unsigned icon) override {
      win::CurrentPrompt().MessageBox(text, "ZK-470", win::kMbOk | icon);
    }
    bool AskRetry(std::string_view) override { return false; }
    bool AskRetryAfterCommError() override {
      ++questions_;
      return retry_;
    }
    Choice ChooseRecorder(const std::vector<std::string>&) override { return {}; }
    void ShowStatus(std::string_view, std::string_view) override {}
    void CloseStatus() override {}

   private:
    bool& retry_;
    int& questions_;
  };
  CommErrorUi comm_error_ui_{comm_answer_retry_, comm_questions_};
  std::vector<int> exit_codes_;

 private:
  // The automation run the screen ends, as the application would.
  class AutomationSession : public views::ApplicationSession {
   public:
    explicit AutomationSession(std::vector<int>& exit_codes) : exit_codes_(exit_codes) {}
    void EndAutomation(int exit_code) override { exit_codes_.push_back(exit_code); }

   private:
    std::vector<int>& exit_codes_;
  };
  AutomationSession session_{exit_codes_};
  views::ScopedApplicationSession installed_{session_};
};

}  // namespace recordertest
