// What the pages of the options sheet and of the analysis settings sheet draw, page by page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/dialogs/options_sheet.h"
#include "core/document_sheets.h"
#include "core/resource_packs.h"
#include "dialogs/analysis_pages.h"
#include "dialogs/options_pages.h"
#include "dialogs/small_value_dlgs.h"
#include "dialogs/st_dlgs.h"
#include "document/doc_test_support.h"
#include "document/zk470_doc.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "recorder/dialogs/io_port_page.h"
#include "recorder/recorder_screen_factories.h"
#include "support/fit_check.h"
#include "support/screen_golden.h"
#include "win/controls.h"
#include "win/property_sheet.h"
#include "win/win_fixture.h"

namespace {

class SettingsSheetsGoldenTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    context_ = std::make_unique<ContextGuard>();
    platform::ResourcePack& own = platform::Resources().ExePack();
    AddOptionsPageResources(own);
    AddIOPortPageResources(own);
    AddRecorderScreenResources(own);
    AddSmallValueDialogResources(own);
    AddAnalysisPageResources(own);
    AddSTDialogResources(own);
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    // A fixed home, and no folders made: the directories page shows the same texts on every run.
    SettingsDefaults defaults;
    defaults.home = "/home/user";
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
  }
  void TearDown() override {
    doc_.reset();
    main_.DestroyWindow();
    context_.reset();
    WinTest::TearDown();
  }

  // Each page of the sheet in turn, compared with tests/golden/dialogs/<prefix>_<index>.txt.
  void ExpectPages(win::PropertySheet& sheet, const std::string& prefix) {
    ASSERT_GT(sheet.GetPageCount(), 0);
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(sheet.SetActivePage(i));
      win::Windows().RunPending();
      testsupport::ExpectScreenGolden("dialogs", prefix + "_" + std::to_string(i),
                                      testsupport::RecordedScreen(sheet));
    }
    sheet.PressButton(win::kIdCancel);
  }

  std::unique_ptr<ContextGuard> context_;
  win::Window main_;
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
};

TEST_F(SettingsSheetsGoldenTest, OptionsSheetPages) {
  TOptionsSheet sheet(TOptionsSheet::kCaptionId, &main_, 0, *doc_);
  sheet.SetApplyButton(false);
  DriveModal({[&](win::Window*) { ExpectPages(sheet, "options_sheet_page"); }});
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  EXPECT_EQ(StepsRun(), 1u);
}

// The options sheet has many pages: its tabs wrap into rows where one row cannot hold them, each
// caption whole, in both languages, and the pages stand below the last row.
TEST_F(SettingsSheetsGoldenTest, OptionsSheetTabsWrapIntoRowsWithWholeCaptions) {
  InstallProgramResources();
  for (const char* language : {"ZK470Eng", "ZK470Ger"}) {
    SCOPED_TRACE(language);
    platform::Resources().SetLanguagePack(FindLanguagePack(language));
    TOptionsSheet sheet(TOptionsSheet::kCaptionId, &main_, 0, *doc_);
    DriveModal({[&](win::Window*) {
      auto* tabs = dynamic_cast<win::TabControl*>(sheet.GetDlgItem(win::kIdSheetTab));
      ASSERT_NE(tabs, nullptr);
      tabs->RedrawWindow();
      const std::vector<std::string> lines = testsupport::RecordedScreen(*tabs);
      testsupport::ExpectTextsFit("dialogs/options_sheet_tabs", lines, testsupport::FitRule::kWholeWidth);
      const gfx::Rect last = tabs->TabRect(tabs->GetItemCount() - 1);
      // The German captions are longer than one row holds.
      if (std::string(language) == "ZK470Ger") EXPECT_NE(last.top, tabs->TabRect(0).top);
      const gfx::Rect page = sheet.GetActivePage()->GetWindowRectInParent();
      EXPECT_GE(page.top,
                tabs->GetWindowRectInParent().top + tabs->HeaderHeightFor(tabs->GetClientRect().Width()));
      sheet.PressButton(win::kIdCancel);
    }});
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  }
  platform::Resources().SetLanguagePack(nullptr);
}

TEST_F(SettingsSheetsGoldenTest, AnalysisSheetPages) {
  DriveModal({[&](win::Window* modal) {
    auto* sheet = dynamic_cast<win::PropertySheet*>(modal);
    ASSERT_NE(sheet, nullptr);
    ExpectPages(*sheet, "analysis_sheet_page");
  }});
  EXPECT_TRUE(
      document_sheets::RunDocumentSheet(*doc_, document_sheets::kAnalysisSheet, &main_, "1.02.03.04"));
  EXPECT_EQ(StepsRun(), 1u);
}

}  // namespace
