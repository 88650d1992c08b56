/*
 * Runs the read dialog modally against a simulated recorder, once with the English and once with
 * the German resources, and saves a screenshot of each run. The simulator stays silent at one
 * command, so the dialog's worker ends up asking its search interface whether to retry. That
 * callback takes the picture while DoModal is still running and declines the retry, after which
 * the dialog returns as cancelled. The fixture registers its main window and recorder clock
 * globally, and the clock is unregistered again before the fixture goes.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "qt/screenshot.h"
#include "recorder/dialogs/read_recorder_dlg.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_search.h"
#include "support/recorder_sim.h"
#include "support/screen_grab.h"
#include "support/test_files.h"

namespace qthost {
namespace {

// Takes the picture when the worker, stopped by a recorder that does not answer, asks about the
// communication error: nothing has been transferred then, so the dialog shows its start state.
class PictureAtCommError : public recorder::ScriptedRecorderSearchUi {
 public:
  explicit PictureAtCommError(std::function<void()> shoot) : shoot_(std::move(shoot)) {}
  bool AskRetryAfterCommError() override {
    // The count rises before the picture is taken and on every question, so the test's check for
    // exactly one also proves that the worker did not ask again after the refusal.
    if (shots++ == 0) shoot_();
    return false;
  }
  int shots = 0;

 private:
  std::function<void()> shoot_;
};

class ReadRecorderQtTest : public testing_support::DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    // The global keeps a pointer to a fixture member, so ReleaseBeforeWindows has to clear it.
    recorder::SetClock(&recorder_clock_);
    root_ = testsupport::MakeTestDir("read_recorder_qt");
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    doc_->SetDataDirectory((root_ / "data").string());
    doc_->SetWorkDirectory(root_.string());
    doc_->GetSettings().SetInt(SettingKey::kIOPortMode, recorder::kInterfaceUsbConverter);
  }
  void AddResources(platform::ResourcePack& pack) override { AddReadRecorderResources(pack); }
  void ReleaseBeforeWindows() override {
    recorder::SetClock(nullptr);
    platform::Resources().SetLanguagePack(nullptr);
    doc_.reset();
    main_.DestroyWindow();
  }

  recorder::ScaledRecorderClock recorder_clock_{100};
  std::filesystem::path root_;
  platform::MemoryProfileStore profile_;
  // The document is constructed from the profile store and this clock. Both are declared before it
  // and so are destroyed after it.
  platform::ManualClock clock_{{2026, 3, 5, 10, 0, 0, 0}};
  std::unique_ptr<CZK470Doc> doc_;
  win::Window main_;
};

TEST_F(ReadRecorderQtTest, ScreenshotsInBothLanguages) {
  platform::ResourcePack german("ZK470Ger");
  AddReadRecorderResources(german);
  win::AddWindowSystemResources(german);
  // English has to come first: the German pass installs the language pack and nothing in the loop
  // takes it out again.
  for (const bool in_german : {false, true}) {
    SCOPED_TRACE(in_german ? "German" : "English");
    const std::string name = in_german ? "read_recorder_de" : "read_recorder";
    if (in_german) {
      platform::Resources().SetLanguagePack(&german);
      platform::Resources().UseLanguageResources();
    }
    recsim::SimConfig config = recsim::SimConfig::ForKind(TRecorderProtocol::kKindZK131);
    config.faults.silent_word = "GetPatDat";
    recsim::PtyRecorder sim(config);
    // The callback makes the simulator's device path the current recorder, so the dialog talks to
    // this simulator and no real port is needed.
    TReadRecorderDlg dialog(&main_, *doc_, [&sim](CZK470Doc& doc) {
      recorder::CurrentRecorder current(doc);
      current.SetKind(TRecorderProtocol::kKindZK131);
      current.DeviceName() = sim.DevicePath();
      return TRecorderProtocol::kKindZK131;
    });
    PictureAtCommError picture([&] {
      // Both queues are drained, the window layer's and Qt's, so that outstanding updates reach
      // the widget before it is grabbed.
      win::Windows().RunPending();
      QCoreApplication::processEvents();
      QWidget* window = dialogs_->WidgetOf(dialog);
      // A failed assertion leaves only this lambda. The retry question is still answered, so
      // DoModal can return.
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->windowTitle().toStdString(),
                in_german ? "SD-Karte des ZK-131 lesen" : "Read ZK-131 SD-Card");
      testsupport::ShootWidget(window, name, 50);
    });
    dialog.SetSearchUi(&picture);

    EXPECT_EQ(dialog.DoModal(), TReadRecorderDlg::kResultCancelled);

    EXPECT_EQ(picture.shots, 1);
    EXPECT_TRUE(std::filesystem::exists(testing_support::ScreenshotDir() / (name + ".png")));
  }
}

}  // namespace
}  // namespace qthost
