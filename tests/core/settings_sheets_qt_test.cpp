#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/core_resources.h"
#include "core/dialogs/options_sheet.h"
#include "core/dialogs/user_id_page.h"
#include "core/document_sheets.h"
#include "dialogs/analysis_pages.h"
#include "dialogs/colour_page.h"
#include "dialogs/display_pages.h"
#include "dialogs/gdt_page.h"
#include "dialogs/options_pages.h"
#include "dialogs/qx99_extra_dlg.h"
#include "dialogs/small_value_dlgs.h"
#include "dialogs/st_dlgs.h"
#include "document/document_context.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "recorder/dialogs/io_port_page.h"
#include "recorder/recorder_screen_factories.h"
#include "support/screen_grab.h"
#include "support/sheet_shots.h"
#include "win/controls.h"
#include "win/property_sheet.h"
#include "win/win_strings.h"

namespace qthost {
namespace {

// The options sheet and the analysis settings sheet as real widgets, every page, for a reviewer.
class SettingsSheetsQtTest : public testing_support::DialogHostTest {
 protected:
  void SetUp() override {
    document::Context().Reset();
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    SettingsDefaults defaults;
    defaults.home = "/home/user";
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_, defaults);
  }
  void AddResources(platform::ResourcePack& pack) override {
    AddOptionsPageResources(pack);
    AddIOPortPageResources(pack);
    AddRecorderScreenResources(pack);
    AddSmallValueDialogResources(pack);
    AddAnalysisPageResources(pack);
    AddSTDialogResources(pack);
    AddDisplayPageResources(pack);
    AddColourPageResources(pack);
    AddCoreResources(pack);
  }
  void ReleaseBeforeWindows() override {
    platform::Resources().SetLanguagePack(nullptr);
    doc_.reset();
    main_.DestroyWindow();
  }
  void ReleaseAfterHosts() override { document::Context().Reset(); }

  // Saves the window's picture and checks that texts reached it.
  void Shoot(win::Window& dialog, const std::string& name) {
    testsupport::ShootWidget(dialogs_->WidgetOf(dialog), name, 50);
  }

  // The timer of the last step's successor is still pending when the dialog has ended; it must
  // fire before the next dialog's steps begin, or two chains of steps would run into each other.
  void EndStepChain() { QCoreApplication::processEvents(); }

  // One step per page of the sheet that is shown modally, then Cancel.
  std::vector<std::function<void()>> ShootEveryPage(const std::string& prefix, int pages) {
    return testsupport::ShootEveryPage(
        prefix, pages, [this](win::Window& sheet, const std::string& name) { Shoot(sheet, name); });
  }

  win::Window main_;
  platform::ManualClock clock_{platform::LocalDateTime{2024, 3, 5, 10, 0, 0, 0}};
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
};

TEST_F(SettingsSheetsQtTest, ScreenshotsOfTheOptionsSheetInBothLanguages) {
  platform::ResourcePack german("ZK470Ger");
  AddOptionsPageResources(german);
  AddIOPortPageResources(german);
  AddSmallValueDialogResources(german);
  win::AddWindowSystemResources(german);
  for (const bool in_german : {false, true}) {
    SCOPED_TRACE(in_german ? "German" : "English");
    if (in_german) {
      platform::Resources().SetLanguagePack(&german);
      platform::Resources().UseLanguageResources();
    }
    TOptionsSheet sheet(TOptionsSheet::kCaptionId, &main_, 0, *doc_);
    sheet.SetApplyButton(false);
    Steps(ShootEveryPage(in_german ? "options_sheet_de" : "options_sheet", sheet.GetPageCount()));
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
    EndStepChain();
  }
}

// Ctrl+Tab, sent to the widget with the focus, turns to the next page and puts the keys on that
// page's first field, in the window tree and in Qt alike; Ctrl+Shift+Tab turns back.
TEST_F(SettingsSheetsQtTest, CtrlTabPutsTheKeysOnTheNewPagesFirstField) {
  TOptionsSheet sheet(TOptionsSheet::kCaptionId, &main_, 0, *doc_);
  sheet.SetApplyButton(false);
  const auto first_field = [](win::Window& page) -> win::Window* {
    for (win::Window* child : page.Children()) {
      const auto* control = dynamic_cast<const win::Control*>(child);
      if (control != nullptr && control->IsTabStop() && child->IsWindowVisible() && child->IsWindowEnabled())
        return child;
    }
    return nullptr;
  };
  const auto press = [this, &sheet](Qt::KeyboardModifiers modifiers) {
    QWidget* focus = dialogs_->WidgetOf(sheet)->focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Tab, modifiers);
    QCoreApplication::processEvents();
  };
  std::vector<std::function<void()>> steps;
  const int pages = sheet.GetPageCount();
  for (int turn = 0; turn < pages + 1; ++turn) {
    const bool back = turn == pages;
    steps.push_back([&, back] {
      press(back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
      win::PropertyPage* page = sheet.GetActivePage();
      ASSERT_NE(page, nullptr);
      SCOPED_TRACE(page->GetWindowText());
      win::Window* first = first_field(*page);
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(win::Windows().GetFocus(), first);
      EXPECT_EQ(dialogs_->WidgetOf(sheet)->focusWidget(), dialogs_->WidgetOf(*first));
    });
  }
  steps.push_back([&sheet] { sheet.PressButton(win::kIdCancel); });
  Steps(steps);
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
}

TEST_F(SettingsSheetsQtTest, ScreenshotsOfTheAnalysisSettingsSheet) {
  Steps(ShootEveryPage("analysis_sheet", 4));
  EXPECT_TRUE(
      document_sheets::RunDocumentSheet(*doc_, document_sheets::kAnalysisSheet, &main_, "1.02.03.04"));
}

TEST_F(SettingsSheetsQtTest, ScreenshotsOfTheDocumentSettingsSheets) {
  struct Sheet {
    int command;
    const char* name;
    int pages;
  };
  const Sheet sheets[] = {
      {document_sheets::kDisplaySpeedSheet, "display_speed_sheet", 3},
      {document_sheets::kChannelsSheet, "channels_sheet", 1},
      {document_sheets::kHeartRateSheet, "heart_rate_sheet", 1},
  };
  for (const Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    Steps(ShootEveryPage(sheet.name, sheet.pages));
    EXPECT_TRUE(document_sheets::RunDocumentSheet(*doc_, sheet.command, &main_, ""));
    EndStepChain();
  }
}

// Pages that no sheet of the documents shows: each in a sheet of its own, as the user-id command
// shows its page.
TEST_F(SettingsSheetsQtTest, ScreenshotsOfTheUserAndColourPages) {
  TUserIDPage user("Dr. Example");
  win::PropertySheet user_sheet(cmd::kUserId, &main_);
  user_sheet.AddPage(user);
  TColoursPage colours(*doc_);
  win::PropertySheet colour_sheet(std::string("Colors"), &main_);
  colour_sheet.AddPage(colours);
  for (auto [sheet, name] : {std::pair{&user_sheet, "user_page"}, std::pair{&colour_sheet, "colours_page"}}) {
    sheet->SetApplyButton(false);
    sheet->SetHelpButton(false);
    Steps(ShootEveryPage(name, 1));
    EXPECT_EQ(sheet->DoModal(), win::kIdCancel);
    EndStepChain();
  }
}

// The GDT page with the link on, so that its fields show enabled, and after the switch was
// cleared, with its fields greyed on the screen.
TEST_F(SettingsSheetsQtTest, ScreenshotOfTheGdtPageWithTheLinkOn) {
  doc_->GetSettings().SetInt(SettingKey::kGDTOn, 1);
  TOptionsSheet sheet(TOptionsSheet::kCaptionId, &main_, 5, *doc_);
  sheet.SetApplyButton(false);
  const auto folder_enabled = [&] {
    QWidget* folder = dialogs_->WidgetOf(*sheet.GDT().GetDlgItem(TGDTPage::kFolderId));
    return folder != nullptr && folder->isEnabled();
  };
  Steps({[&] {
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           EXPECT_TRUE(folder_enabled());
           Shoot(sheet, "gdt_page");
         },
         [&] {
           sheet.GDT().Item<win::Button>(TGDTPage::kSwitchId)->Click();
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           EXPECT_FALSE(folder_enabled());
           Shoot(sheet, "gdt_page_off");
         },
         [&] { sheet.PressButton(win::kIdCancel); }});
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
}

TEST_F(SettingsSheetsQtTest, ScreenshotOfTheExtrasDialog) {
  AddQX99ExtraDlgResources(platform::Resources().ExePack());
  doc_->GetSettings().SetInt(SettingKey::kUserAnalyzeModus, 1);
  TQX99ExtraDlg dialog(*doc_, &main_);
  Steps({[&] {
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           Shoot(dialog, "extras_dialog");
         },
         [&] { dialog.SendMessage(win::kWmCommand, win::kIdCancel); }});
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
}

}  // namespace
}  // namespace qthost
