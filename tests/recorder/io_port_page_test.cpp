/*
 * Checks the recorder interface page and two smaller option pages: how they start, how their
 * controls act on one another and what they hold after OK. A test sets values in the document's
 * settings, builds a page, opens it in a property sheet and works its controls through steps that
 * are queued before DoModal blocks. The choices stay in the page object, from where
 * StoreIOPortPage carries them to the settings. The Test button is run once with a search supplied
 * by the test and once against a simulated recorder.
 */
#include "recorder/dialogs/io_port_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_resources.h"
#include "document/context_guard.h"
#include "document/zk470_doc.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "recorder/dialogs/rx3_port_dlg.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_search.h"
#include "recorder/rx3_transfer.h"
#include "support/recorder_sim.h"
#include "support/screen_golden.h"
#include "support/test_files.h"
#include "win/controls.h"
#include "win/property_sheet.h"
#include "win/win_fixture.h"

namespace {

using IoPage = TIOPortPage;

class IOPortPageTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    platform::ResourcePack& own = platform::Resources().ExePack();
    AddDialogResources(own);
    AddIOPortPageResources(own);
    recorder::AddRecorderSearchResources(own);
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    // The page as a card user has it, its four addresses live; USB is chosen where a test says so.
    doc_->GetSettings().SetInt(SettingKey::kIOPortMode, recorder::kInterfaceCard);
  }
  void TearDown() override {
    doc_.reset();
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  // The page alone in a sheet; the steps run on the page, then OK.
  int RunSheet(TIOPortPage& page, std::vector<std::function<void(TIOPortPage&)>> steps) {
    win::PropertySheet sheet(std::string("Options"), &main_);
    sheet.AddPage(page);
    std::vector<std::function<void(win::Window*)>> modal_steps;
    // The wrapper copies the step but refers to the page, which must therefore live until DoModal
    // returns.
    for (auto& step : steps) modal_steps.push_back([&page, step](win::Window*) { step(page); });
    // OK comes last, so the sheet closes even with an empty list of steps.
    modal_steps.push_back([&sheet](win::Window*) { sheet.PressButton(win::kIdOk); });
    DriveModal(std::move(modal_steps));
    return sheet.DoModal();
  }

  // The control ids of the address buttons follow one another, so entry i of the result belongs to
  // kFirstAddressId + i.
  static std::vector<bool> AddressesEnabled(TIOPortPage& page) {
    std::vector<bool> enabled;
    for (int i = 0; i < IoPage::kAddressCount; ++i)
      enabled.push_back(page.GetDlgItem(IoPage::kFirstAddressId + i)->IsWindowEnabled());
    return enabled;
  }
  static void Click(TIOPortPage& page, int id) { page.Item<win::Button>(id)->Click(); }

  ContextGuard context_;
  win::Window main_;
  platform::MemoryProfileStore profile_;
  std::unique_ptr<CZK470Doc> doc_;
};

TEST_F(IOPortPageTest, StartsFromTheSettings) {
  struct Case {
    int base_address;
    int want_index;
    uint32_t want_base;
  };
  // The four addresses lie 8 apart, so 0x318 gives (0x318 - 0x300) / 8 = 3. For 0x320 this would
  // be 4, past the last button, and 0 lies below the first: the index is then -1 and BaseAddress
  // answers 0x300.
  constexpr Case kCases[] = {{0x300, 0, 0x300}, {0x308, 1, 0x308},  {0x310, 2, 0x310},
                             {0x318, 3, 0x318}, {0x320, -1, 0x300}, {0, -1, 0x300}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.base_address);
    doc_->GetSettings().SetInt(SettingKey::kIOPortBaseAdr, c.base_address);
    doc_->GetSettings().SetInt(SettingKey::kIOPortMode, 0);
    doc_->GetSettings().SetInt(SettingKey::kIOPortDoAskPatData, 1);
    // The page is not opened here: its constructor alone reads the settings.
    const TIOPortPage page(*doc_);
    EXPECT_EQ(page.address_index, c.want_index);
    EXPECT_EQ(page.BaseAddress(), c.want_base);
    EXPECT_EQ(page.interface_choice, 0);
    EXPECT_EQ(page.ask_patient_data, 1);
  }
}

TEST_F(IOPortPageTest, UsbGreysTheAddressesAndOkStoresTheChoices) {
  TIOPortPage page(*doc_);
  // Three looks at the address buttons: as opened for the card, after USB and back on the card.
  // The third address, 0x300 + 2 x 8 = 0x310, is clicked before the first switch and must survive
  // being greyed twice.
  std::vector<std::vector<bool>> seen;
  EXPECT_EQ(RunSheet(page, {[&](TIOPortPage& p) {
                       seen.push_back(AddressesEnabled(p));
                       Click(p, IoPage::kFirstAddressId + 2);
                       Click(p, IoPage::kUsbId);
                       seen.push_back(AddressesEnabled(p));
                       Click(p, IoPage::kCardId);
                       seen.push_back(AddressesEnabled(p));
                       Click(p, IoPage::kUsbId);
                       Click(p, IoPage::kAskPatientDataId);
                     }}),
            win::kIdOk);
  const std::vector<bool> on(4, true);
  const std::vector<bool> off(4, false);
  EXPECT_EQ(seen, (std::vector<std::vector<bool>>{on, off, on}));

  StoreIOPortPage(page, *doc_);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kIOPortMode), 0);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kIOPortBaseAdr), 0x310);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kIOPortDoAskPatData), 1);
}

TEST_F(IOPortPageTest, OpensGreyedForTheUsbConverter) {
  // Replaces the card mode that SetUp put in; the buttons must be grey on opening, without a
  // click.
  doc_->GetSettings().SetInt(SettingKey::kIOPortMode, 0);
  TIOPortPage page(*doc_);
  std::vector<bool> seen;
  RunSheet(page, {[&](TIOPortPage& p) { seen = AddressesEnabled(p); }});
  EXPECT_EQ(seen, std::vector<bool>(4, false));
}

TEST_F(IOPortPageTest, AnAddressNoneOfTheFourIsKept) {
  doc_->GetSettings().SetInt(SettingKey::kIOPortBaseAdr, 0x2F8);
  TIOPortPage page(*doc_);
  EXPECT_EQ(RunSheet(page, {}), win::kIdOk);
  StoreIOPortPage(page, *doc_);
  // 0x300 + 8 x (-1) would be stored otherwise.
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kIOPortBaseAdr), 0x2F8);
}

// The result code picks the text: 2 and 3 give one line with the recorder's name, 4 adds version,
// serial and the 72-hour mark (X or -), and 9 and 1 both give the text for no recorder. The serial
// 42 is passed in each row, yet only the rows of code 4 show it.
TEST_F(IOPortPageTest, TestMessageNamesTheRecorder) {
  struct Case {
    int result;
    const char* version;
    bool has_72_hours;
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {2, "", false, "Recorder found: ZK-130 !", "Rekorder gefunden: ZK-130 !"},
      {3, "", false, "Recorder found: ZK-130/3 !", "Rekorder gefunden: ZK-130/3 !"},
      {4, "1.20", true, "Recorder found: ZK-131 !\nVersion: 1.20\nSerial: 42\n72 Hours: X\n",
       "Rekorder gefunden: ZK-131 !\nVersion: 1.20\nSeriennummer: 42\n72 Stunden: X\n"},
      {4, "1.10", false, "Recorder found: ZK-131 !\nVersion: 1.10\nSerial: 42\n72 Hours: -\n",
       "Rekorder gefunden: ZK-131 !\nVersion: 1.10\nSeriennummer: 42\n72 Stunden: -\n"},
      {9, "", false, "No recorder found.\nCheck the cable, the recorder and the interface settings.",
       "Kein Rekorder gefunden.\nBitte Kabel, Rekorder und Schnittstelleneinstellung prüfen."},
      {1, "", false, "No recorder found.\nCheck the cable, the recorder and the interface settings.",
       "Kein Rekorder gefunden.\nBitte Kabel, Rekorder und Schnittstelleneinstellung prüfen."},
  };
  platform::ResourcePack german("ZK470Ger");
  AddIOPortPageResources(german);
  // English comes first, while the test has set no language pack; the second pass installs the
  // German one and expects the same rows translated.
  for (const bool in_german : {false, true}) {
    if (in_german) {
      platform::Resources().SetLanguagePack(&german);
      platform::Resources().UseLanguageResources();
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(in_german ? c.german : c.english);
      EXPECT_EQ(InterfaceTestMessage(c.result, c.version, "42", c.has_72_hours),
                in_german ? c.german : c.english);
    }
  }
  // The German pack is a local object, so the resources let go of it before it is destroyed.
  platform::Resources().SetLanguagePack(nullptr);
}

TEST_F(IOPortPageTest, TestButtonSearchesWithThePagesChoices) {
  TIOPortPage page(*doc_);
  std::vector<std::pair<int, int>> searched;
  // Takes the place of the hardware search: it notes what the page asked for, fills in the
  // recorder data that the message shows and returns 4, the code of the ZK-131.
  page.SetSearch([&](CZK470Doc& doc, int interface_kind, int base) {
    searched.emplace_back(interface_kind, base);
    recorder::CurrentRecorder current(doc);
    current.FirmwareVersion() = "1.20";
    current.SerialNumber() = "13100815";
    current.Set72HourCapability(true);
    return 4;
  });
  win::PropertySheet sheet(std::string("Options"), &main_);
  sheet.AddPage(page);
  // The prompt first: Cancel ends the test, OK runs the search.
  DriveModal({[&](win::Window*) {
                // The click on Test opens a prompt that is itself modal, so the next step runs on
                // the prompt and gets it as its window. The first prompt is cancelled, the second
                // accepted.
                Click(page, IoPage::kFirstAddressId + 3);
                Click(page, IoPage::kTestId);
              },
              [&](win::Window* modal) { modal->SendMessage(win::kWmCommand, win::kIdCancel, 0); },
              [&](win::Window*) { Click(page, IoPage::kTestId); },
              [&](win::Window* modal) { modal->SendMessage(win::kWmCommand, win::kIdOk, 0); },
              [&](win::Window*) { sheet.PressButton(win::kIdOk); }});
  EXPECT_EQ(sheet.DoModal(), win::kIdOk);
  // A single entry, as the cancelled round did not search: the card, 1, and the fourth address,
  // 0x300 + 3 x 8 = 0x318.
  EXPECT_EQ(searched, (std::vector<std::pair<int, int>>{{1, 0x318}}));
  EXPECT_EQ(
      MessagesAsked(),
      (std::vector<std::string>{"Recorder found: ZK-131 !\nVersion: 1.20\nSerial: 13100815\n72 Hours: X\n"}));
}

// The real search against a simulated ZK-131 on a converter's terminal.
TEST_F(IOPortPageTest, TestReportsTheSimulatedRecordersCapability) {
  struct Case {
    const char* version;
    const char* want_last_line;
  };
  // The firmware version the simulator reports decides the last line of the message.
  const Case cases[] = {{"V1.20", "72 Hours: X"}, {"V1.10", "72 Hours: -"}};
  // A copy of the global link environment, put back at the end, since the paths set below would
  // otherwise reach later tests.
  const recorder::LinkEnvironment saved = recorder::Environment();
  recorder::ScaledRecorderClock fast(50);
  recorder::SetClock(&fast);
  // Turns the lookup away from the machine's own device tree; probe_names below then offers the
  // simulator's terminal.
  recorder::Environment().sysfs_root = (testsupport::MakeTestDir("io_port_sysfs") / "none").string();
  doc_->GetSettings().SetInt(SettingKey::kIOPortMode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    prompt_.ClearLog();
    recsim::SimConfig config = recsim::SimConfig::ForKind(4);
    config.version = c.version;
    config.ecg.assign(2000, 0x40);
    recsim::PtyRecorder sim(config);
    recorder::Environment().probe_names = {sim.DevicePath()};
    TIOPortPage page(*doc_);
    win::PropertySheet sheet(std::string("Options"), &main_);
    sheet.AddPage(page);
    DriveModal({[&](win::Window*) { Click(page, IoPage::kTestId); },
                [&](win::Window* modal) { modal->SendMessage(win::kWmCommand, win::kIdOk, 0); },
                [&](win::Window*) { sheet.PressButton(win::kIdOk); }});
    EXPECT_EQ(sheet.DoModal(), win::kIdOk);
    ASSERT_EQ(MessagesAsked().size(), 1u);
    EXPECT_EQ(MessagesAsked()[0], std::string("Recorder found: ZK-131 !\nVersion: ") + c.version +
                                      "\nSerial: 13100815\n" + c.want_last_line + "\n");
  }
  // The clock is a local object, so the global pointer to it is cleared before the test returns.
  recorder::SetClock(nullptr);
  recorder::Environment() = saved;
}

// Two pages in one sheet: the first starts with auto delete set and one click clears it; the
// second starts from the transfer's indices 3 and 2, has its port changed to 0 and keeps its
// speed.
TEST_F(IOPortPageTest, SmallPagesExchangeTheirValues) {
  doc_->GetSettings().SetInt(SettingKey::kZK130AutoDelete, 1);
  AddRX3Resources(platform::Resources().ExePack());
  TZK130Settings zk130(*doc_);
  TRX3Transfer transfer(*doc_);
  transfer.speed_index = 3;
  transfer.port_index = 2;
  TRX3PortDlg rx3(transfer);
  EXPECT_EQ(TRX3PortDlg().speed_index, -1);
  win::PropertySheet sheet(std::string("Options"), &main_);
  sheet.AddPage(zk130);
  sheet.AddPage(rx3);
  std::string speed_text;
  DriveModal({[&](win::Window*) {
                EXPECT_EQ(zk130.Item<win::Button>(TZK130Settings::kAutoDeleteId)->GetCheck(), 1);
                zk130.Item<win::Button>(TZK130Settings::kAutoDeleteId)->Click();
                sheet.SetActivePage(1);
              },
              [&](win::Window*) {
                const auto* speed = rx3.Item<win::ComboBox>(TRX3PortDlg::kSpeedId);
                // The speed is checked by its text as well, so a reordered list would show: index
                // 3 must be 14400.
                speed_text = speed->GetLBText(speed->GetCurSel());
                rx3.Item<win::ComboBox>(TRX3PortDlg::kPortId)->SetCurSel(0);
                sheet.PressButton(win::kIdOk);
              }});
  EXPECT_EQ(sheet.DoModal(), win::kIdOk);
  EXPECT_EQ(zk130.auto_delete, 0);
  EXPECT_EQ(speed_text, "14400");
  EXPECT_EQ(rx3.speed_index, 3);
  EXPECT_EQ(rx3.port_index, 0);
}

TEST_F(IOPortPageTest, GoldenDisplayList) {
  TIOPortPage page(*doc_);
  RunSheet(page, {[&](TIOPortPage& p) {
             // Pending painting is done first, so that the recorded display list holds the
             // finished page.
             win::Windows().RunPending();
             testsupport::ExpectScreenGolden("recorder", "io_port_page", testsupport::RecordedScreen(p));
           }});
}

}  // namespace
