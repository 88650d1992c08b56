/*
 * Opens the ST episode and ST values dialogs and the ST options and pacemaker names pages on a
 * recording built in memory, and saves a picture of each. The fixture gives each test its own
 * document and main window and fills the shared document context with two channels. The modeless
 * dialogs are opened directly, and pending window work is run before they are pictured. The pages
 * sit in a modal property sheet that blocks the test, so their pictures are taken by steps queued
 * beforehand.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/core_resources.h"
#include "core/dialogs/pm_text_dlg.h"
#include "dialogs/st_dlgs.h"
#include "document/document_context.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/profile_store.h"
#include "qt/dialog_host_test.h"
#include "support/screen_grab.h"
#include "win/property_sheet.h"

namespace qthost {
namespace {

constexpr int kRate = CZK470Doc::kDefaultSampleRate;

// The ST dialogs and the pacemaker names page as real widgets, for a reviewer's screenshots.
class STAndPacemakerDlgsQtTest : public testing_support::DialogHostTest {
 protected:
  void SetUp() override {
    document::Context().Reset();
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, doc_profile_, clock_);
    TRecordingData& r = doc_->GetRecordingData();
    r.start_time.days = 0.375;  // 09:00:00
    r.st_channel_analysed = {1, 1};
    document::Context().g_AnalysisChannels.Assign(std::vector<int32_t>{0, 1});
    document::Context().g_STChannels.Assign(std::vector<int32_t>{0, 1});
  }
  void AddResources(platform::ResourcePack& pack) override {
    AddSTDialogResources(pack);
    AddCoreResources(pack);
  }
  void ReleaseBeforeWindows() override {
    doc_.reset();
    main_.DestroyWindow();
  }
  void ReleaseAfterHosts() override { document::Context().Reset(); }

  // Saves the window's picture and checks that texts reached it.
  void Shoot(win::Window& dialog, const char* name) {
    QWidget* window = dialogs_->WidgetOf(dialog);
    // A fatal assertion leaves only this helper; the calling test goes on to its next window.
    ASSERT_NE(window, nullptr) << name;
    // The templates give a combo box the height of its dropped-down list; closed it is one line.
    for (const QComboBox* combo : window->findChildren<QComboBox*>())
      EXPECT_EQ(combo->height(), combo->sizeHint().height()) << name;
    testsupport::ShootWidget(window, name, 50);
  }

  win::Window main_;
  platform::ManualClock clock_{platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0}};
  platform::MemoryProfileStore doc_profile_;
  platform::MemoryProfileStore profile_;
  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  // Declared last, so if it is still set when the fixture goes, it is destroyed before the clock
  // and profile store it was built with.
  std::unique_ptr<CZK470Doc> doc_;
};

TEST_F(STAndPacemakerDlgsQtTest, ScreenshotsOfTheModelessSTDialogs) {
  TSTDetail episode;
  const std::pair<int, double> points[] = {{10, -1.04}, {20, -2.96}, {40, -0.5}};
  // The episode's own size bounds the loop, so the table above needs at least that many entries.
  // Positions are in samples: the first point, at 10 s, lies at 10 * kRate.
  for (size_t i = 0; i < episode.points.size(); ++i) {
    episode.points[i].position = points[i].first * kRate;
    episode.points[i].heart_rate = 80;
    episode.points[i].level = points[i].second;
  }
  doc_->GetRecordingData().st_episodes[0].Add(episode);
  TSTEpisodeDlg episodes(&main_, doc_.get(), &profile_, &locale_);
  ASSERT_TRUE(episodes.Open(&main_));
  episodes.ShowEpisodeAt(15000);
  TSTValuesDlg values(&main_, doc_.get());
  values.level0 = "-1.2";
  values.slope0 = "0.4";
  values.level1 = "-0.3";
  values.slope1 = "0.1";
  // False copies the members into the controls; without it the four texts would not show in the
  // picture.
  values.UpdateData(false);
  win::Windows().RunPending();
  QCoreApplication::processEvents();
  Shoot(episodes, "st_episode_dlg_243");
  Shoot(values, "st_values_dlg_270");
  episodes.DestroyWindow();
  values.DestroyWindow();
}

TEST_F(STAndPacemakerDlgsQtTest, ScreenshotsOfTheSTOptionsAndPacemakerNamesPages) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<win::PropertyPage>()> make;
  };
  const Case cases[] = {
      {"st_options_page_237", [&] { return std::make_unique<TSTOptionsDlg>(*doc_); }},
      {"pacemaker_names_page_280", [&] { return std::make_unique<TPMTextDlg>(*doc_); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the sheet, which is handed a reference to it, so the page outlives the
    // sheet.
    std::unique_ptr<win::PropertyPage> page = c.make();
    win::PropertySheet sheet("Settings", &main_);
    sheet.AddPage(*page);
    // DoModal returns only once the sheet is closed, so both steps must be queued first: the
    // picture while it is open, then Cancel to end it.
    Steps({[&] { Shoot(sheet, c.name); }, [&] { sheet.PressButton(win::kIdCancel); }});
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  }
}

}  // namespace
}  // namespace qthost
