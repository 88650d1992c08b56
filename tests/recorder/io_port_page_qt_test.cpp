/*
 * Shows the interface page as real Qt widgets and takes its picture. The fixture builds the
 * document and main window, the test opens a modal sheet with the page, and the steps queued
 * beforehand run inside DoModal: one grabs the widget, the next cancels the sheet.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <string>

#include "document/context_guard.h"
#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "qt/dialog_host_test.h"
#include "recorder/dialogs/io_port_page.h"
#include "support/screen_grab.h"
#include "win/messages.h"
#include "win/property_sheet.h"

namespace qthost {
namespace {

// The recorder interface page in a sheet as real widgets: the card chosen at 0x308.
class IOPortPageQtTest : public testing_support::DialogHostTest {
 protected:
  void SetUp() override {
    DialogHostTest::SetUp();
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
  }
  void AddResources(platform::ResourcePack& pack) override { AddIOPortPageResources(pack); }
  void ReleaseBeforeWindows() override {
    // The document goes before the main window; the profile and clock it was built on are declared
    // before it and outlive it.
    doc_.reset();
    main_.DestroyWindow();
  }

  ContextGuard context_;
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_;
  std::unique_ptr<CZK470Doc> doc_;
  win::Window main_;
};

TEST_F(IOPortPageQtTest, Screenshot) {
  // Set before the page is built, which takes its choices from the settings then.
  doc_->GetSettings().SetInt(SettingKey::kIOPortBaseAdr, 0x308);
  TIOPortPage page(*doc_);
  win::PropertySheet sheet(std::string("Options"), &main_);
  sheet.AddPage(page);
  Steps({[&] {
           // Pending work and Qt events come first, so the grab shows the finished page.
           win::Windows().RunPending();
           QCoreApplication::processEvents();
           QWidget* window = dialogs_->WidgetOf(sheet);
           ASSERT_NE(window, nullptr);
           testsupport::ShootWidget(window, "io_port_page", 50);
         },
         [&] { sheet.PressButton(win::kIdCancel); }});
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
}

}  // namespace
}  // namespace qthost
