/*
 * Opens the recorder dialogs as real Qt widgets and saves a picture of each, first in English and
 * then in German. The fixture adds the resources and creates a main window, which serves as parent
 * for the prompts and the length dialog. Modal dialogs are pictured by steps queued before their
 * loop starts, while the modeless status window is pictured directly between Show and Close.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "dialogs/recording_prompt_dlgs.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "recorder/dialogs/search_status_dlg.h"
#include "recorder/recorder_search.h"
#include "support/screen_grab.h"
#include "win/messages.h"
#include "win/win_strings.h"

namespace qthost {
namespace {

// The new-recording prompts, the length dialog and the search's status window as real widgets.
class RecorderSearchQtTest : public testing_support::DialogHostTest {
 protected:
  // The base fixture is set up before main_ is created. The ASSERT ends SetUp early, so a window
  // that failed to open is never registered as the main window.
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }
  void AddResources(platform::ResourcePack& pack) override {
    AddRecordingPromptResources(pack);
    recorder::AddRecorderSearchResources(pack);
  }
  void ReleaseBeforeWindows() override {
    platform::Resources().SetLanguagePack(nullptr);
    main_.DestroyWindow();
  }

  // Saves the window's picture and checks that its texts reached it.
  void Shoot(win::Window& dialog, const std::string& name) {
    // Pending work of the window layer and then Qt's own events are run first, so that the widget
    // is up to date when it is grabbed.
    win::Windows().RunPending();
    QCoreApplication::processEvents();
    QWidget* window = dialogs_->WidgetOf(dialog);
    ASSERT_NE(window, nullptr) << name;
    testsupport::ShootWidget(window, name, 50);
  }

  // DoModal blocks until the dialog ends, so the picture and the closing are queued beforehand and
  // run inside its loop.
  void ShootModal(win::Dialog& dialog, const std::string& name) {
    Steps({[&] { Shoot(dialog, name); }, [&] { dialog.EndDialog(win::kIdCancel); }});
    EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  }

  win::Window main_;
};

TEST_F(RecorderSearchQtTest, ScreenshotsInBothLanguages) {
  platform::ResourcePack german("ZK470Ger");
  AddRecordingPromptResources(german);
  recorder::AddRecorderSearchResources(german);
  win::AddWindowSystemResources(german);
  struct Case {
    const char* name;
    int template_id;
  };
  const Case cases[] = {
      {"prompt_zk130", TRecordingPromptDlg::kZK130TemplateId},
      {"prompt_zk133", TRecordingPromptDlg::kZK133TemplateId},
      {"prompt_zk131", TRecordingPromptDlg::kZK131TemplateId},
      {"prompt_zk131_units", TRecordingPromptDlg::kZK131UnitsTemplateId},
  };
  // English has to come first: once the German pack is set, nothing in the loop takes it away
  // again.
  for (const bool in_german : {false, true}) {
    SCOPED_TRACE(in_german ? "German" : "English");
    const std::string suffix = in_german ? "_de" : "";
    if (in_german) {
      platform::Resources().SetLanguagePack(&german);
      platform::Resources().UseLanguageResources();
    }
    for (const Case& c : cases) {
      TRecordingPromptDlg prompt(c.template_id, &main_);
      ShootModal(prompt, c.name + suffix);
    }
    TRecordingLengthDlg length(&main_);
    length.choice = 2;
    ShootModal(length, "recording_length" + suffix);

    TSearchStatusDlg status;
    status.Show("Holter", platform::LoadString(33248) + " USB ....");
    Shoot(status, "search_status" + suffix);
    status.Close();
  }
}

}  // namespace
}  // namespace qthost
