/*
 * Tests the print option pages, the monitor record dialog and the narrative test data dialog by
 * running them on an emulated window system and reading their controls, their fields and the
 * document afterwards. The usual path is to fill the document or record, build the page or dialog
 * from it, queue a callback for the modal loop, act as the user would inside that callback, and
 * check what came back. Values must be in the document before a page is built, and controls are
 * read while the modal loop runs. The two later fixtures derive from the print fixture and so
 * share its main window, document and resources. Golden tests compare recorded screens under
 * stored names.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/monitor_log.h"
#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_date_item.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "controls/optiontree/option_tree_radio.h"
#include "dialogs/monitor_record_dlg.h"
#include "dialogs/narrative_test_data_dlg.h"
#include "document/context_guard.h"
#include "document/document_context.h"
#include "document/document_strings.h"
#include "document/raw_ecg_data.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/locale.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "reports/dialogs/print_option_pages.h"
#include "reports/print_composer.h"
#include "reports/print_part_table.h"
#include "support/screen_golden.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/property_sheet.h"
#include "win/win_fixture.h"

namespace {

using win::testing_support::WinTest;

// The text ends in a colon, while the captions expected further down read "Full disclosure" or
// "Full disclosure Day 1", so the pages drop the colon when they build their captions.
constexpr platform::StringEntry kTitleStrings[] = {
    {TPrintOptionPages::kFullDisclosureTitleId, "Full disclosure:"}};

// Yields null both when the id has no control and when the control is not a button, so callers
// must test the result before using it.
win::Button* ButtonOf(win::Window& dialog, int id) {
  return dynamic_cast<win::Button*>(dialog.GetDlgItem(id));
}

// Returns void because ASSERT_NE needs it. A missing button ends only this helper: the failure is
// recorded and the calling test carries on with its next statement.
void Click(win::Window& dialog, int id) {
  win::Button* button = ButtonOf(dialog, id);
  ASSERT_NE(button, nullptr) << id;
  button->Click();
}

// The half hours whose boxes can be chosen.
std::set<int> EnabledHalfHours(win::Window& page) {
  // Indices count from the start of the page's own day, not of the recording: the second day of a
  // 30 hour recording yields 0 to 11. A box that is missing counts as not enabled.
  std::set<int> enabled;
  for (int i = 0; i < TPrintFullDlg::kHalfHours; ++i) {
    win::Window* box = page.GetDlgItem(TPrintFullDlg::kFirstHalfHourId + i);
    if (box != nullptr && box->IsWindowEnabled()) enabled.insert(i);
  }
  return enabled;
}

// Both ends are inclusive and step must be positive. Range(0, 18, 2) gives the ten even numbers 0,
// 2, up to 18; a first above last gives an empty set.
std::set<int> Range(int first, int last, int step = 1) {
  std::set<int> values;
  for (int i = first; i <= last; i += step) values.insert(i);
  return values;
}

// Holds the main window, the document and what they borrow. The locale is handed to pages by
// address, so it is a member that outlives the pages a test builds.
class PrintDialogsTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // The guard is made before the shared document context is changed below, and TearDown releases
    // it after the document and the main window are gone.
    context_ = std::make_unique<ContextGuard>();
    platform::ResourcePack& pack = platform::Resources().ExePack();
    // The dialogs find their templates and texts in this pack, so the resources go in before any
    // page or dialog is created.
    AddPrintOptionPageResources(pack);
    AddMonitorRecordDlgResources(pack);
    AddNarrativeTestDataResources(pack);
    pack.AddStrings(kTitleStrings);
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, doc_profile_, clock_);
    // Days are fractions of 24 hours: 0.375 is 09:00 and 15 of 1440 minutes add the quarter. The
    // odd quarter makes half hour texts such as 09:45 differ from plain clock half hours.
    doc_->GetRecordingData().start_time.days = 0.375 + 15.0 / 1440;  // 09:15
    // Channel numbers are zero-based here and shown plus one, so {0, 2} appears in the channel
    // list as 1, 3 and 1+3.
    document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{0, 2});
  }
  // Undoes SetUp in reverse order: the document goes first, then the window, then the context
  // guard, and the base fixture last.
  void TearDown() override {
    doc_.reset();
    main_.DestroyWindow();
    context_.reset();
    WinTest::TearDown();
  }

  // The length decides how many day pages there are and which half hours have ECG, so call this
  // before building the pages that depend on it.
  void SetMinutes(int minutes) { doc_->GetRawECGData()->SetWholeMinutes(minutes); }

  // Runs a sheet of the given pages, first showing `active`, runs check on the modal sheet and
  // ends it with button.
  int RunSheet(const std::vector<win::PropertyPage*>& pages, int active,
               const std::function<void(win::PropertySheet&)>& check, int button = win::kIdOk) {
    // The result is DoModal's, so a caller can tell OK from Cancel. The pages are only borrowed
    // and must outlive the call; their member values can be read after it returns.
    win::PropertySheet sheet("Print options", &main_);
    sheet.SetApplyButton(false);
    for (win::PropertyPage* page : pages) sheet.AddPage(*page);
    sheet.SetActivePage(active);
    // The callback is queued before DoModal because DoModal blocks until the sheet ends. Pending
    // messages run first so that check sees settled controls. A failed ASSERT inside check leaves
    // only check, and the button press below still ends the sheet.
    DriveModal({[&](win::Window*) {
      win::Windows().RunPending();
      check(sheet);
      sheet.PressButton(button);
    }});
    return sheet.DoModal();
  }

  std::unique_ptr<ContextGuard> context_;
  win::Window main_;
  platform::MemoryProfileStore doc_profile_;
  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  std::unique_ptr<CZK470Doc> doc_;
};

// Full disclosure

TEST_F(PrintDialogsTest, HalfHoursCanBeChosenWhereTheDayHasECG) {
  // A day of -1 stands for a recording that fits on a single page; otherwise it is the zero-based
  // day. Mode 1 means chosen half hours and mode 0 means everything is printed. Channels is the
  // index in the channel list, where 2 is both channels.
  struct Case {
    const char* name;
    int minutes;
    int day;
    int mode;
    int channels;
    std::set<int> want;
  };
  // The expected counts follow from the minutes. 600 minutes make 20 half hours, 0 to 19; 601
  // start one more, so 20 is enabled too. Day 1 of 1800 minutes has 360 left, which is 12 half
  // hours, and day 2 of 3000 has 120 left, which is 4. A single channel leaves just the even
  // indices, where full hours begin.
  const Case kCases[] = {
      {"10 hours, both channels", 600, -1, 1, 2, Range(0, 19)},
      {"10 hours, first channel: full hours only", 600, -1, 1, 0, Range(0, 18, 2)},
      {"10 hours, second channel: full hours only", 600, -1, 1, 1, Range(0, 18, 2)},
      {"second day of 30 hours", 1800, 1, 1, 2, Range(0, 11)},
      {"first day of 30 hours", 1800, 0, 1, 2, Range(0, 47)},
      {"third day of 50 hours", 3000, 2, 1, 2, Range(0, 3)},
      {"every half hour printed", 600, -1, 0, 2, {}},
      {"10 hours and a minute", 601, -1, 1, 2, Range(0, 20)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetMinutes(c.minutes);
    // All three days get the same mode, so the case holds whichever day the page shows.
    doc_->GetRecordingData().fd_day_switches = {c.mode, c.mode, c.mode};
    doc_->GetSettings().SetInt(SettingKey::kFullDisclosureChannels, c.channels);
    // A new page is built per case, after the document has the case's values, so no state carries
    // over from the case before.
    TPrintFullDlg page(*doc_, c.day, &locale_);
    RunSheet({&page}, 0, [&](win::PropertySheet&) { EXPECT_EQ(EnabledHalfHours(page), c.want); });
  }
}

// Follows the enabling rule while the sheet is open, then the way of the choices: controls to page
// members when the sheet ends with OK, and page members to the document on StoreValues.
TEST_F(PrintDialogsTest, ModeButtonsAndChannelListSwitchTheHalfHours) {
  SetMinutes(600);
  doc_->GetRecordingData().fd_day_switches = {0, 0, 0};
  doc_->GetSettings().SetInt(SettingKey::kFullDisclosureChannels, 2);
  TPrintFullDlg page(*doc_, -1, &locale_);
  RunSheet({&page}, 0, [&](win::PropertySheet&) {
    EXPECT_EQ(EnabledHalfHours(page), std::set<int>{});
    Click(page, TPrintFullDlg::kChosenId);
    EXPECT_EQ(EnabledHalfHours(page), Range(0, 19));
    // A channel change applies whatever the mode is.
    Click(page, TPrintFullDlg::kAllId);
    EXPECT_EQ(EnabledHalfHours(page), std::set<int>{});
    // The list is changed while the whole day mode is on and no box is enabled. Picking the first
    // channel alone enables the even boxes even so.
    page.Item<win::ComboBox>(TPrintFullDlg::kChannelsId)->SelectFromUser(0);
    EXPECT_EQ(EnabledHalfHours(page), Range(0, 18, 2));
    Click(page, TPrintFullDlg::kChosenId);
    // Box 4 is even, so it is one of those still enabled with a single channel.
    Click(page, TPrintFullDlg::kFirstHalfHourId + 4);
  });
  EXPECT_EQ(page.mode, 1);
  EXPECT_EQ(page.channels, 0);
  EXPECT_EQ(page.half_hours[4], 1);
  page.StoreValues(*doc_);
  // The page was built with day -1, and its choices land in the slot of day 0.
  EXPECT_EQ(doc_->GetRecordingData().fd_day_switches[0], 1);
  EXPECT_EQ(doc_->GetRecordingData().fd_half_hours[0][4], 1);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kFullDisclosureChannels), 0);
}

TEST_F(PrintDialogsTest, HalfHourTextsAreClockTimesFromTheStart) {
  SetMinutes(600);
  // Pages receive this by address, so it has to outlive each page built in the loop.
  const platform::FixedLocale twelve{platform::FixedLocale::Kind::k12Hour};
  struct Case {
    const platform::Locale* locale;
    int index;
    const char* want;
  };
  // Each index adds 30 minutes to 09:15. Index 29 is 14.5 hours later, 23:45, and index 30 wraps
  // past midnight to 00:15. With a 12 hour clock the same index 30 must read 12:15 AM rather than
  // 00:15, and index 6 is 12:15 PM.
  const Case kCases[] = {
      {&locale_, 0, "09:15"},   {&locale_, 1, "09:45"},   {&locale_, 29, "23:45"},  {&locale_, 30, "00:15"},
      {&twelve, 0, "09:15 AM"}, {&twelve, 6, "12:15 PM"}, {&twelve, 8, "01:15 PM"}, {&twelve, 30, "12:15 AM"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    TPrintFullDlg page(*doc_, -1, c.locale);
    RunSheet({&page}, 0, [&](win::PropertySheet&) {
      EXPECT_EQ(page.GetDlgItem(TPrintFullDlg::kFirstHalfHourId + c.index)->GetWindowText(), c.want);
    });
  }
}

TEST_F(PrintDialogsTest, OneFullDisclosurePagePerRecordingDay) {
  struct Case {
    int minutes;
    std::vector<std::string> titles;
  };
  // The edges matter: exactly 1440 minutes is still a single page without a day number, while 2881
  // is one minute past two days and needs a third page. 4320 minutes are exactly three days and
  // need no fourth.
  const Case kCases[] = {
      {600, {"Full disclosure"}},
      {1440, {"Full disclosure"}},
      {1800, {"Full disclosure Day 1", "Full disclosure Day 2"}},
      {2881, {"Full disclosure Day 1", "Full disclosure Day 2", "Full disclosure Day 3"}},
      {4320, {"Full disclosure Day 1", "Full disclosure Day 2", "Full disclosure Day 3"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.minutes);
    SetMinutes(c.minutes);
    TPrintOptionPages pages(*doc_);
    std::vector<std::string> titles;
    for (win::PropertyPage* page : pages.FullDisclosurePages()) titles.push_back(page->Caption());
    EXPECT_EQ(titles, c.titles);
    for (size_t i = 0; i < titles.size(); ++i)
      EXPECT_EQ(pages.FullDisclosure(i).Day(), titles.size() == 1 ? -1 : static_cast<int>(i));
  }
}

// Amplitude and channels hold for the whole recording, so the first day's page alone offers and
// stores them. The test opens the second page first, then turns to the first.
TEST_F(PrintDialogsTest, LaterDaysChooseNeitherAmplitudeNorChannels) {
  SetMinutes(1800);
  TPrintFullDlg first(*doc_, 0, &locale_);
  TPrintFullDlg second(*doc_, 1, &locale_);
  RunSheet({&first, &second}, 1, [&](win::PropertySheet& sheet) {
    for (const int id : {TPrintFullDlg::kAmplitudeId, TPrintFullDlg::kChannelsId,
                         TPrintFullDlg::kAmplitudeLabelId, TPrintFullDlg::kChannelsLabelId}) {
      EXPECT_FALSE(second.GetDlgItem(id)->IsWindowVisible()) << id;
      EXPECT_FALSE(second.GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    // The day is zero-based in the constructor and one-based in texts: page 1 reads Day 2.
    EXPECT_EQ(second.GetDlgItem(TPrintFullDlg::kAllId)->GetWindowText(), "Print the &whole day  Day 2");
    // The first page is turned to before its controls are looked up, because the sheet was opened
    // on the second one.
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_TRUE(first.GetDlgItem(TPrintFullDlg::kChannelsId)->IsWindowVisible());
    EXPECT_EQ(first.Item<win::ComboBox>(TPrintFullDlg::kChannelsId)->GetLBText(2), "Channel 1+3");
    first.Item<win::ComboBox>(TPrintFullDlg::kAmplitudeId)->SelectFromUser(2);
  });
  // The setting is 1 and the second page holds 0, so a store from that page would show. The first
  // page then writes 2, the entry picked in its list above.
  doc_->GetSettings().SetInt(SettingKey::kFullDisclosureAmplitude, 1);
  second.amplitude = 0;
  second.StoreValues(*doc_);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kFullDisclosureAmplitude), 1)
      << "only the first day's page stores";
  first.StoreValues(*doc_);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kFullDisclosureAmplitude), 2);
}

// The channel list names channels as the printed pages do, in the program's language.
TEST_F(PrintDialogsTest, ChannelListSpeaksTheProgramsLanguage) {
  // The pack is a local whose address is given to the resources, so it must stay alive for as long
  // as it is the language pack.
  platform::ResourcePack german("ZK470Ger");
  document::AddDocumentTexts(german);
  for (const bool in_german : {false, true}) {
    SCOPED_TRACE(in_german ? "German" : "English");
    platform::Resources().SetLanguagePack(in_german ? &german : nullptr);
    TPrintFullDlg page(*doc_, 0, &locale_);
    RunSheet({&page}, 0, [&](win::PropertySheet&) {
      auto* channels = page.Item<win::ComboBox>(TPrintFullDlg::kChannelsId);
      const std::string word = in_german ? "Kanal " : "Channel ";
      EXPECT_EQ(channels->GetLBText(0), word + "1");
      EXPECT_EQ(channels->GetLBText(1), word + "3");
      EXPECT_EQ(channels->GetLBText(2), word + "1+3");
    });
  }
  // Takes the German pack out again before the local it points to is destroyed, and so that later
  // tests read English texts.
  platform::Resources().SetLanguagePack(nullptr);
}

// Samples and report contents

TEST_F(PrintDialogsTest, AutomaticAmplitudeLocksTheAmplitudeList) {
  // Starts once from each state. Two clicks on the check box lead back to the start, so the list
  // must be unlocked, locked, unlocked from 0 and the opposite from 1, and the page ends with the
  // value it began with.
  for (const int automatic : {0, 1}) {
    SCOPED_TRACE(automatic);
    doc_->GetSettings().SetInt(SettingKey::kSamplesAutoAmplitude, automatic);
    TPrintSamplesDlg page(*doc_);
    RunSheet({&page}, 0, [&](win::PropertySheet&) {
      win::Window* amplitude = page.GetDlgItem(TPrintSamplesDlg::kAmplitudeId);
      EXPECT_EQ(amplitude->IsWindowEnabled(), automatic == 0);
      Click(page, TPrintSamplesDlg::kAutoAmplitudeId);
      EXPECT_EQ(amplitude->IsWindowEnabled(), automatic == 1);
      Click(page, TPrintSamplesDlg::kAutoAmplitudeId);
      EXPECT_EQ(amplitude->IsWindowEnabled(), automatic == 0);
      EXPECT_EQ(page.Item<win::ComboBox>(TPrintSamplesDlg::kSpeedId)->GetLBText(1), "25 mm/s");
    });
    EXPECT_EQ(page.auto_amplitude, automatic);
  }
}

TEST_F(PrintDialogsTest, AllAndNoneLeaveTheGridBoxAlone) {
  struct Case {
    int button;
    int no_grid;
    int want_parts;
  };
  // Each button runs with the grid flag at both values. A button that set or cleared the grid box
  // as well would be caught by one of its two rows.
  const Case kCases[] = {{TPrintUserDlg::kAllId, 0, 1},
                         {TPrintUserDlg::kAllId, 1, 1},
                         {TPrintUserDlg::kNoneId, 0, 0},
                         {TPrintUserDlg::kNoneId, 1, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.button << " grid " << c.no_grid);
    std::vector<int> flags(TPrintUserDlg::Options().size());
    // Alternating flags give both buttons something to change: All has to raise the even entries
    // and None has to clear the odd ones.
    for (size_t i = 0; i < flags.size(); ++i) flags[i] = static_cast<int>(i % 2);
    flags.back() = c.no_grid;
    TPrintUserDlg page(flags);
    RunSheet({&page}, 0, [&](win::PropertySheet&) { Click(page, c.button); });
    // The grid flag is the last entry, so the loop stops one short of it and the line after checks
    // it by itself.
    for (size_t i = 0; i + 1 < flags.size(); ++i) EXPECT_EQ(page.flags[i], c.want_parts) << i;
    EXPECT_EQ(page.flags.back(), c.no_grid);
  }
}

// Every part of the part table with a switch has its box on the page, showing the row's text and
// reading and writing the row's setting, and no other.
TEST_F(PrintDialogsTest, ReportContentsHasABoxPerPartSwitchThatKeepsTheRowsSetting) {
  SetMinutes(600);
  SettingsStore& settings = doc_->GetSettings();
  std::vector<const TPrintPartRow*> switches;
  // The pointers refer to rows inside the part table. Rows without a user switch have no box on
  // this page and are left out.
  for (const TPrintPartRow& row : PrintPartTable())
    if (row.user_switch) switches.push_back(&row);
  ASSERT_FALSE(switches.empty());
  const auto set_all = [&](int value) {
    for (const TPrintPartRow* row : switches) settings.SetInt(*row->user_switch, value);
  };
  const auto switches_on = [&] {
    std::vector<std::string> on;
    for (const TPrintPartRow* row : switches)
      if (settings.Int(*row->user_switch) != 0) on.emplace_back(row->class_name);
    return on;
  };
  // Compares the texts along the way and returns the class names of the checked boxes, in table
  // order, so the result can be compared directly with a list holding one name.
  const auto boxes_checked = [&](TPrintUserDlg& page) {
    std::vector<std::string> checked;
    for (const TPrintPartRow* row : switches) {
      win::Button* box = ButtonOf(page, row->box.id);
      if (box == nullptr) {
        ADD_FAILURE() << row->class_name << ": no box " << row->box.id;
        continue;
      }
      EXPECT_EQ(box->GetWindowText(), row->box.english) << row->class_name;
      if (box->GetCheck() == win::kBstChecked) checked.emplace_back(row->class_name);
    }
    return checked;
  };
  // Takes one switch at a time in both directions. With the others at 0, a box tied to the wrong
  // setting shows up as a different name in the list.
  for (const TPrintPartRow* row : switches) {
    SCOPED_TRACE(row->class_name);
    const std::vector<std::string> only_this = {row->class_name};
    set_all(0);
    settings.SetInt(*row->user_switch, 1);
    TPrintOptionPages reading(*doc_);
    RunSheet({&reading.UserPage()}, 0,
             [&](win::PropertySheet&) { EXPECT_EQ(boxes_checked(reading.User()), only_this); });

    // Clears the switch set for the reading half, so the second page starts with its boxes off and
    // a single click turns on exactly one.
    set_all(0);
    TPrintOptionPages writing(*doc_);
    RunSheet({&writing.UserPage()}, 0, [&](win::PropertySheet&) { Click(writing.User(), row->box.id); });
    // OK moves the boxes into the page's flags; the settings change only with this call, so it has
    // to come before switches_on is asked.
    writing.StoreValues();
    EXPECT_EQ(switches_on(), only_this);
    EXPECT_EQ(settings.Int(SettingKey::kPrintNoGrid), 0);
  }
}

// The boxes read and write the profile entries they always had: stored choices keep their meaning.
TEST_F(PrintDialogsTest, ReportContentsBoxesKeepTheirProfileKeys) {
  // The order is that of the page's flags, so entry i here is the key of flag i. These strings are
  // stored in profiles: changing one would orphan the choices saved under it.
  const std::vector<std::string> kKeysInBoxOrder = {
      "Letter",           "Report",    "Summary",      "Samples",       "Full",        "MinMaxHR_RR",
      "MinMaxSinusHR_RR", "HR-Events", "Event-Chart",  "User-Sections", "ST-Episodes", "ST-Trends",
      "Marker",           "Templates", "PM Templates", "HRV",           "NoGrid"};
  constexpr char kSection[] = "Print\\User";
  // Values no default has, one per box, so that each shows where it went.
  const auto value_of = [](size_t box) { return 10 + static_cast<int>(box); };

  TPrintUserDlg writing(*doc_);
  ASSERT_EQ(writing.flags.size(), kKeysInBoxOrder.size());
  for (size_t i = 0; i < writing.flags.size(); ++i) writing.flags[i] = value_of(i);
  // A fresh store takes the page's values, so the document's settings are not touched by the
  // writing half.
  SettingsStore written;
  writing.StoreSettings(written);
  platform::MemoryProfileStore saved;
  written.SaveSettings(saved);
  std::map<std::string, std::string> want;
  for (size_t i = 0; i < kKeysInBoxOrder.size(); ++i) want[kKeysInBoxOrder[i]] = std::to_string(value_of(i));
  // The whole section is compared as a map, so an additional key fails as much as a missing or
  // swapped one.
  EXPECT_EQ(saved.Values().at(kSection), want);

  platform::MemoryProfileStore stored;
  // Adding 5 keeps the reading half apart from the writing half: box 0 was written as 10 and is
  // read as 15, so a value left over from before cannot pass for the same box.
  for (size_t i = 0; i < kKeysInBoxOrder.size(); ++i)
    stored.WriteInt(kSection, kKeysInBoxOrder[i], value_of(i) + 5);
  doc_->GetSettings().LoadSettings(stored);
  const TPrintUserDlg reading(*doc_);
  for (size_t i = 0; i < reading.flags.size(); ++i)
    EXPECT_EQ(reading.flags[i], value_of(i) + 5) << kKeysInBoxOrder[i];
}

// The sheet's pages together

TEST_F(PrintDialogsTest, OkStoresEveryPageAndUnopenedPagesKeepTheirValues) {
  // 1800 minutes make two day pages, which gives the sheet five: templates, samples, day 1, day 2
  // and report contents, at positions 0 to 4.
  SetMinutes(1800);
  SettingsStore& settings = doc_->GetSettings();
  // Values are set for pages that will stay closed, the templates and the second day, so that a
  // page which stored empty fields without having been opened would be noticed.
  settings.SetInt(SettingKey::kPrintTemplatesSVES, 0);
  settings.SetInt(SettingKey::kSamplesSpeed, 0);
  doc_->GetRecordingData().fd_half_hours[1][3] = 1;
  std::unique_ptr<PrintOptionPages> made = MakePrintOptionPages(*doc_);
  auto* pages = dynamic_cast<TPrintOptionPages*>(made.get());
  ASSERT_NE(pages, nullptr);
  std::vector<win::PropertyPage*> order = {&pages->TemplatesPage(), &pages->SamplesPage()};
  for (win::PropertyPage* day : pages->FullDisclosurePages()) order.push_back(day);
  order.push_back(&pages->UserPage());
  ASSERT_EQ(order.size(), 5u);
  // Opens position 4, then 1, then 2. Positions 0 and 3 are never shown, so their values have to
  // come through StoreValues unchanged.
  RunSheet(order, 4, [&](win::PropertySheet& sheet) {
    Click(pages->User(), TPrintUserDlg::kNoneId);
    ASSERT_TRUE(sheet.SetActivePage(1));
    Click(pages->Samples(), TPrintSamplesDlg::EventBoxes().back().control.id);  // R on T off
    pages->Samples().Item<win::ComboBox>(TPrintSamplesDlg::kSpeedId)->SelectFromUser(1);
    ASSERT_TRUE(sheet.SetActivePage(2));
    Click(pages->FullDisclosure(0), TPrintFullDlg::kFirstHalfHourId);
  });
  pages->StoreValues();
  EXPECT_EQ(settings.Int(SettingKey::kPrintLetter), 0);
  EXPECT_EQ(settings.Int(SettingKey::kPrintHRV), 0);
  EXPECT_EQ(settings.Int(SettingKey::kSamplesRonT), 0);
  EXPECT_EQ(settings.Int(SettingKey::kSamplesSpeed), 1);
  EXPECT_EQ(settings.Int(SettingKey::kSamplesVES), 1);
  EXPECT_EQ(settings.Int(SettingKey::kPrintTemplatesSVES), 0) << "the templates page was never opened";
  EXPECT_EQ(settings.Int(SettingKey::kPrintTemplatesVES), 1);
  // The first index is the day and the second the half hour within it, so the click on the first
  // day's first box lands in [0][0].
  EXPECT_EQ(doc_->GetRecordingData().fd_half_hours[0][0], 1);
  EXPECT_EQ(doc_->GetRecordingData().fd_half_hours[1][3], 1) << "the second day's page was never opened";
}

TEST_F(PrintDialogsTest, AChangedFullDisclosureChoiceMarksTheRecordingModified) {
  struct Case {
    const char* name;
    int mode_before;
    int click;  // 0: none
    bool modified;
  };
  const Case cases[] = {
      {"whole day chosen", 1, TPrintFullDlg::kAllId, true},
      {"a half hour chosen", 1, TPrintFullDlg::kFirstHalfHourId + 2, true},
      {"chosen half hours switched on", 0, TPrintFullDlg::kChosenId, true},
      {"nothing changed", 1, 0, false},
  };
  SetMinutes(600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->GetRecordingData().fd_day_switches = {c.mode_before, 0, 0};
    // An earlier case may have stored a half hour, and the flag may still be set from it. Both are
    // reset so that each case measures its own change alone.
    doc_->GetRecordingData().fd_half_hours[0].fill(0);
    doc_->SetModifiedFlag(false);
    TPrintOptionPages pages(*doc_, &locale_);
    ASSERT_EQ(pages.FullDisclosurePages().size(), 1u);
    RunSheet({&pages.FullDisclosure(0)}, 0, [&](win::PropertySheet&) {
      if (c.click != 0) Click(pages.FullDisclosure(0), c.click);
    });
    // Runs for the unchanged case too: storing equal values must leave the flag down.
    pages.StoreValues();
    EXPECT_EQ(doc_->IsModified(), c.modified);
  }
}

TEST_F(PrintDialogsTest, CancelStoresNothing) {
  SetMinutes(600);
  TPrintOptionPages pages(*doc_);
  const int result = RunSheet(
      {&pages.TemplatesPage(), &pages.UserPage()}, 1,
      [&](win::PropertySheet&) { Click(pages.User(), TPrintUserDlg::kNoneId); }, win::kIdCancel);
  EXPECT_EQ(result, win::kIdCancel);
  // None cleared the boxes on screen, but Cancel does not carry them into the page, so the first
  // flag still has the 1 it was loaded with.
  EXPECT_EQ(pages.User().flags[0], 1);
}

TEST_F(PrintDialogsTest, GoldenPages) {
  // Two days are needed because the second day's page looks different and has its own golden
  // screen.
  SetMinutes(1800);
  TPrintOptionPages pages(*doc_, &locale_);
  const std::vector<std::pair<win::PropertyPage*, const char*>> kPages = {
      {&pages.TemplatesPage(), "print_templates_page"},
      {&pages.SamplesPage(), "print_samples_page"},
      {&pages.FullDisclosure(0), "print_full_page_day1"},
      {&pages.FullDisclosure(1), "print_full_page_day2"},
      {&pages.UserPage(), "print_user_page"},
  };
  for (const auto& [page, name] : kPages) {
    RunSheet(
        {page}, 0,
        [&, name = name](win::PropertySheet& sheet) {
          win::Windows().RunPending();
          testsupport::ExpectScreenGolden("dialogs", name, testsupport::RecordedScreen(sheet));
        },
        win::kIdCancel);
  }
}

// Monitor record

class MonitorRecordTest : public PrintDialogsTest {
 protected:
  // The test's name is part of the directory, so two tests of this fixture in one run do not meet
  // in the same rec.QRS.
  void SetUp() override {
    PrintDialogsTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("zk470_monitor_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The logs a test opened are locals of its body and are closed by now, so their files can be
    // removed.
    std::filesystem::remove_all(dir_);
    PrintDialogsTest::TearDown();
  }

  // Returns the field texts in the order of kFieldIds. They are read inside the modal loop, while
  // the controls exist, and EndDialog is what lets DoModal return.
  std::vector<std::string> Show(TMonitorLog* log, int record) {
    TMonitorRecordDlg dialog(&main_, log, record);
    std::vector<std::string> shown;
    DriveModal({[&](win::Window*) {
      for (const int id : TMonitorRecordDlg::kFieldIds)
        shown.push_back(dialog.GetDlgItem(id)->GetWindowText());
      dialog.EndDialog(win::kIdOk);
    }});
    EXPECT_EQ(dialog.DoModal(), win::kIdOk);
    return shown;
  }

  std::filesystem::path dir_;
};

TEST_F(MonitorRecordTest, FieldsShowTheRecordsValues) {
  // The first record stays at its defaults and the second holds the test values. Showing index 1
  // therefore also proves that records count from 0 and that the right one is read.
  TMonitorRecord first;
  TMonitorRecord second;
  second.first = {1, -2, 3, 4, 5, 6, 7, 32767};
  second.value_a = -2;
  second.value_b = 32767;
  second.value_c = 0.05;
  second.second = {12, 13, 14, 15, 16, 17, 18, 19};
  second.last = -32768;
  {
    // The inner scope closes the log that writes before the same file is opened for reading.
    TMonitorLog log(dir_ / "rec.QRS", true);
    log.AddRecord(first);
    log.AddRecord(second);
  }
  TMonitorLog log(dir_ / "rec.QRS", false);
  ASSERT_TRUE(log.IsOpen());
  // Fields 8 and 9 show value_a and value_b times five: -2 becomes -10 and 32767 becomes 163835,
  // which no longer fits 16 bits. The other integers appear as stored, including the limits 32767
  // and -32768.
  const std::vector<std::string> want = {"1",     "-2",  "3",      "4",      "5",  "6",     "7",
                                         "32767", "-10", "163835", ".05000", "12", "13",    "14",
                                         "15",    "16",  "17",     "18",     "19", "-32768"};
  EXPECT_EQ(Show(&log, 1), want);

  // A log that could not be opened still gives a dialog, with zeros in its fields. Field 10 is the
  // one decimal, hence .00000 there.
  TMonitorLog missing(dir_ / "none.QRS", false);
  ASSERT_FALSE(missing.IsOpen());
  const std::vector<std::string> zeros = Show(&missing, 0);
  for (size_t i = 0; i < zeros.size(); ++i) EXPECT_EQ(zeros[i], i == 10 ? ".00000" : "0") << i;
}

TEST(MonitorRecordFormat, FiveDecimalsWithoutLeadingZero) {
  struct Case {
    double value;
    const char* want;
  };
  // A zero before the point is dropped, with the sign kept: -0.5 gives -.50000. Rounding comes
  // first, so -0.000001 loses its sign along with its digits, and 99999.999999 carries over to
  // 100000.00000.
  const Case kCases[] = {
      {1.5, "1.50000"},        {0.5, ".50000"},   {0.05, ".05000"},      {0, ".00000"},
      {12.345678, "12.34568"}, {-0.5, "-.50000"}, {-0.000001, ".00000"}, {99999.999999, "100000.00000"}};
  for (const Case& c : kCases) EXPECT_EQ(TMonitorRecordDlg::FormatDecimal(c.value), c.want) << c.value;
}

// Narrative test data

class NarrativeTestDataTest : public PrintDialogsTest {
 protected:
  // The values are picked to tell rows apart and to reach edge cases: 7 and 9 for the two maximum
  // hours, a height with a fraction, a weight that is no number, and a weight unit that is none of
  // the choices.
  static TNarrativeTestData Sample() {
    TNarrativeTestData r;
    r.channel_count = 2;
    r.language = 1;
    r.office_address = "Praxis\r\nHauptstr. 1";
    r.first_name = "Anna";
    r.birth_date = {0, 25000.0};  // 11 June 1968
    r.sex = 1;
    r.height = "172.6";
    r.weight = "kg";
    r.age = "56";
    r.pacemaker = 1;
    r.height_unit = "inches";
    r.weight_unit = "stone";
    r.recording_date = {0, 45356.0};              // 5 March 2024
    r.recording_time = {0, 0.375 + 30.0 / 1440};  // 09:30
    r.address_position = 2;
    r.length_minutes = 1440;
    r.pause_limit = 5;
    r.longest_pause_s = 2.25;
    r.ves_max_hour = 7;
    r.sves_max_hour = 9;
    r.deviation_limit = 7;
    r.st1_limit = 4;
    r.st2_limit = 0;
    r.st2_max_level = 1.5;
    r.diagnosis_text = "ok";
    return r;
  }

  // Opens the dialog on the record, runs step on it, then presses button.
  int Run(TNarrativeTestDataDlg& dialog, const std::function<void()>& step, int button) {
    // Returns DoModal's result, which is 2 for the cancel button. The button is clicked even after
    // a failed ASSERT in step, so the dialog does not stay open.
    DriveModal({[&](win::Window*) {
      step();
      Click(dialog, button);
    }});
    return dialog.DoModal();
  }

  // The row must be an edit row, since the result of the cast is used directly. Rows with choices
  // or check boxes are reached through their own item types.
  static controls::COptionTreeEditItem& Edit(TNarrativeTestDataDlg& dialog, int r) {
    return *dynamic_cast<controls::COptionTreeEditItem*>(dialog.RowItem(r));
  }
};

TEST_F(NarrativeTestDataTest, RowsShowTheRecordAndReadBackAsTheTableSays) {
  struct Case {
    int row;  // 0-based, record order
    const char* label;
    const char* shown;
  };
  // Limits are stored as list positions, not as values: pause_limit 5 shows 3.5 sec. and st1_limit
  // 4 shows 3.0 mm. The height 172.6 is cut to 172 rather than rounded, "kg" turns into 0, and the
  // unit "stone" matches no choice and shows nothing.
  const Case kCases[] = {
      {0, "Anzahl Analyse Kanäle", "2"},
      {1, "Sprache", "Deutsch"},
      {2, "Office address", "Praxis\r\nHauptstr. 1"},
      {3, "Patient Vorname", "Anna"},
      {7, "Patient DOB", "Tue, Jun 11, 1968"},
      {8, "Patient Geschlecht", "Frau"},
      {9, "Patient Groesse", "172"},
      {10, "Patient Gewicht", "0"},
      {12, "Patient Pacemaker", "Checked"},
      {13, "Patient Groesse Einheit", "inches"},
      {14, "Patient Gewicht Einheit", ""},
      {15, "Recording Date", "Tue, Mar 5, 2024"},
      {16, "Recording Time", "09:30 AM"},
      {17, "Patient Letter", "UnChecked"},
      {24, "Address Position", "American block"},
      {26, "Length of Recording", "1440"},
      {36, "Pause value", " > 3.5 sec."},
      {39, "Duration of longest Pause", "2.250"},
      {70, "Deviation", " > 50 %%"},
      {80, "Ch1 ST Level Limit", " > 3.0 mm"},
      {81, "Ch2 ST Level Limit", " > 1.0 mm"},
      {87, "Ch2 Level of Max ST", "1.500"},
      {91, "Diagnosis", "ok"},
  };
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record = Sample();
  Run(
      dialog,
      [&] {
        for (const Case& c : kCases) {
          SCOPED_TRACE(c.label);
          EXPECT_STREQ(TNarrativeTestDataDlg::RowLabel(c.row), c.label);
          EXPECT_EQ(dialog.RowText(c.row), c.shown);
        }
      },
      TNarrativeTestDataDlg::kGenerateId);
  // Generate ends the dialog with 1, and with that the rows have been read back into the record,
  // which the checks below rely on.
  EXPECT_EQ(dialog.Result(), 1);
  // What the rows read back: the same record, but for the texts kept as typed and the unit rows.
  TNarrativeTestData want = Sample();
  want.height = "172";
  want.weight = "0";
  want.weight_unit = "lbs";  // no choice matched: any index but 0 is the second unit
  EXPECT_EQ(dialog.record.height, want.height);
  EXPECT_EQ(dialog.record.weight, want.weight);
  EXPECT_EQ(dialog.record.height_unit, "inches");
  EXPECT_EQ(dialog.record.weight_unit, "lbs");
  EXPECT_EQ(dialog.record.channel_count, 2);
  EXPECT_EQ(dialog.record.language, 1);
  EXPECT_EQ(dialog.record.office_address, want.office_address);
  EXPECT_EQ(dialog.record.birth_date, want.birth_date);
  EXPECT_EQ(dialog.record.recording_date, want.recording_date);
  // The time passes through a clock text and back, so the fraction of a day is compared with a
  // tolerance instead of exactly.
  EXPECT_NEAR(dialog.record.recording_time.days, want.recording_time.days, 1e-9);
  EXPECT_EQ(dialog.record.address_position, 2);
  EXPECT_EQ(dialog.record.pause_limit, 5);
  EXPECT_DOUBLE_EQ(dialog.record.longest_pause_s, 2.25);
  EXPECT_EQ(dialog.record.ves_max_hour, 7);
  EXPECT_EQ(dialog.record.sves_max_hour, 9);
  EXPECT_EQ(dialog.record.st1_limit, 4);
  EXPECT_DOUBLE_EQ(dialog.record.st2_max_level, 1.5);
  EXPECT_EQ(dialog.record.pacemaker, 1);
  EXPECT_EQ(dialog.record.diagnosis_text, "ok");
}

// The rows by the keys alone: Tab reaches the tree, the arrows walk its rows, Space switches a
// check box and moves a choice on, Return opens a field with its value chosen, and what is typed
// there stays on Return.
TEST_F(NarrativeTestDataTest, TheRowsTakeTheKeys) {
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record = Sample();
  win::WindowSystem& windows = win::Windows();
  // Results are collected in locals during the modal loop and checked once it has ended, so a
  // failed check cannot keep the dialog open.
  std::string pacemaker;
  std::string sex;
  std::string height;
  bool reached = false;
  bool field_opened = false;
  bool rows_keep_keys = false;
  DriveModal({[&](win::Window*) {
    controls::COptionTree& tree = dialog.Tree();
    const auto in_tree = [&] {
      return windows.GetFocus() != nullptr && windows.GetFocus()->IsSelfOrDescendantOf(&tree);
    };
    // The count is bounded so that a tree which never takes the focus fails the test instead of
    // looping forever; the row search below has a bound for the same reason.
    for (int i = 0; i < 10 && !in_tree(); ++i) windows.PressKey(win::kVkTab);
    reached = in_tree();
    const auto go_to = [&](int row) {
      // Starting from the top each time allows a move back up, as from row 12 to row 8.
      windows.PressKey(win::kVkHome);
      for (int i = 0; i < 200 && tree.GetFocusedItem() != dialog.RowItem(row); ++i)
        windows.PressKey(win::kVkDown);
    };
    go_to(12);
    windows.PressKey(win::kVkSpace);
    pacemaker = dialog.RowText(12);
    go_to(8);
    windows.PressKey(win::kVkSpace);
    sex = dialog.RowText(8);
    go_to(9);
    windows.PressKey(win::kVkReturn);
    field_opened = dynamic_cast<win::Edit*>(windows.GetFocus()) != nullptr;
    // The digits replace the old value because it is selected when the field opens. Without the
    // selection the row would not read 180 but a mix with 172.
    for (const int key : {int{'1'}, int{'8'}, int{'0'}}) windows.PressKey(key);
    windows.PressKey(win::kVkReturn);
    height = dialog.RowText(9);
    rows_keep_keys = windows.GetFocus() == &tree.GetListWindow();
    // Pressed while the rows have the focus, Escape cancels the dialog. This is what ends DoModal
    // here.
    windows.PressKey(win::kVkEscape);
  }});
  EXPECT_EQ(dialog.DoModal(), win::kIdCancel);
  EXPECT_TRUE(reached) << "Tab never reached the rows";
  EXPECT_EQ(pacemaker, "UnChecked") << "Space did not switch the check box";
  EXPECT_NE(sex, "Frau") << "Space did not move the choice on";
  EXPECT_TRUE(field_opened) << "Return opened no field";
  EXPECT_EQ(height, "180");
  EXPECT_TRUE(rows_keep_keys) << "Return in the field did not give the keys back to the rows";
}

TEST_F(NarrativeTestDataTest, RowsWithoutANumberStoreTheirDefault) {
  struct Case {
    int row;
    double want;
  };
  // Every integer and decimal row, by its default.
  const Case kCases[] = {
      {26, 1}, {27, 1}, {29, 1},   {31, 1},    {33, 1},    {35, 0},      {37, 0},      {38, 1}, {39, 1.5},
      {41, 0}, {42, 1}, {43, 1.6}, {44, 0},    {45, 1},    {46, 1.7},    {48, 0},      {49, 1}, {50, 1},
      {51, 0}, {52, 0}, {53, 0},   {54, 1},    {55, 1.8},  {56, 1},      {59, 0},      {60, 1}, {61, 1},
      {62, 0}, {63, 0}, {64, 0},   {65, 1},    {66, 1.9},  {67, 1},      {71, 0},      {72, 1}, {73, 1},
      {74, 1}, {78, 0}, {79, 0},   {84, 1000}, {85, 1000}, {86, 1000.0}, {87, 1000.0},
  };
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record = Sample();
  Run(
      dialog,
      [&] {
        // Even rows are emptied and odd rows get a word, so both kinds of non-number are covered.
        // Row 39 is odd: it begins with 2.25 from the sample, receives "Default" and must read
        // back as 1.5.
        for (const Case& c : kCases)
          Edit(dialog, c.row).GetEdit().SetWindowText(c.row % 2 == 0 ? "" : "Default");
      },
      TNarrativeTestDataDlg::kGenerateId);
  const TNarrativeTestData& r = dialog.record;
  // Converted to double so that integer and decimal fields share one comparison. The entries must
  // follow the order of kCases, since they are paired by position; a new row needs an entry in
  // both.
  const double read[] = {
      double(r.length_minutes),
      double(r.beat_count),
      double(r.min_hr_time_s),
      double(r.max_hr_time_s),
      double(r.artefact_count),
      double(r.marker_count),
      double(r.pause_count),
      double(r.longest_pause_time_s),
      r.longest_pause_s,
      double(r.tachy_count),
      double(r.longest_tachy_time_s),
      r.longest_tachy_s,
      double(r.brady_count),
      double(r.longest_brady_time_s),
      r.longest_brady_s,
      double(r.ves_count),
      double(r.ves_max_per_hour),
      double(r.ves_max_hour),
      double(r.v_couplets),
      double(r.v_triplets),
      double(r.v_tachys),
      double(r.longest_vtach_time_s),
      r.longest_vtach_s,
      double(r.longest_vtach_hr),
      double(r.sves_count),
      double(r.sves_max_per_hour),
      double(r.sves_max_hour),
      double(r.sv_couplets),
      double(r.sv_triplets),
      double(r.sv_tachys),
      double(r.longest_svtach_time_s),
      r.longest_svtach_s,
      double(r.longest_svtach_hr),
      double(r.arrhythmia_count),
      double(r.arrhythmia_max_per_hour),
      double(r.arrhythmia_max_hour),
      double(r.longest_arrhythmia_s),
      double(r.st1_hours),
      double(r.st2_hours),
      double(r.st1_max_time_s),
      double(r.st2_max_time_s),
      r.st1_max_level,
      r.st2_max_level,
  };
  // Checks the lengths before the loop indexes both arrays. It does not notice two entries that
  // changed places.
  ASSERT_EQ(std::size(read), std::size(kCases));
  for (size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_DOUBLE_EQ(read[i], kCases[i].want) << TNarrativeTestDataDlg::RowLabel(kCases[i].row);
}

TEST_F(NarrativeTestDataTest, EditedRowsAndEmptyChoicesReadBack) {
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record = Sample();
  Run(
      dialog,
      [&] {
        Edit(dialog, 39).GetEdit().SetWindowText("1,5");  // a decimal comma reads as a point
        Edit(dialog, 43).GetEdit().SetWindowText("2.75");
        Edit(dialog, 50).GetEdit().SetWindowText("3");  // VES and SVES hours are apart
        Edit(dialog, 61).GetEdit().SetWindowText("12");
        Edit(dialog, 11).GetEdit().SetWindowText("abc");  // kept as typed
        // These rows are left with no choice at all. The limits and the language then read back as
        // -1, but the channel count, being a number of channels, reads back as 0.
        for (const int r : {0, 1, 36, 80})
          dynamic_cast<controls::COptionTreeRadioItem*>(dialog.RowItem(r))->UncheckAll();
        dynamic_cast<controls::COptionTreeCheckItem*>(dialog.RowItem(12))->SetCheck(0);
      },
      TNarrativeTestDataDlg::kGenerateId);
  const TNarrativeTestData& r = dialog.record;
  EXPECT_DOUBLE_EQ(r.longest_pause_s, 1.5);
  EXPECT_DOUBLE_EQ(r.longest_tachy_s, 2.75);
  EXPECT_EQ(r.ves_max_hour, 3);
  EXPECT_EQ(r.sves_max_hour, 12);
  EXPECT_EQ(r.age, "abc");
  EXPECT_EQ(r.channel_count, 0);
  EXPECT_EQ(r.language, -1);
  EXPECT_EQ(r.pause_limit, -1);
  EXPECT_EQ(r.st1_limit, -1);
  EXPECT_EQ(r.pacemaker, 0);
}

TEST_F(NarrativeTestDataTest, CancelLeavesTheRecordAsItWas) {
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record = Sample();
  EXPECT_EQ(
      Run(
          dialog, [&] { Edit(dialog, 26).GetEdit().SetWindowText(""); }, TNarrativeTestDataDlg::kCancelId),
      2);
  // Under Generate the emptied row would have given its default of 1. The untouched 1440 shows
  // that Cancel reads nothing back.
  EXPECT_EQ(dialog.record.length_minutes, 1440);
}

TEST_F(NarrativeTestDataTest, TreeSpansTheDialogAboveTheButtons) {
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record = Sample();
  Run(
      dialog,
      [&] {
        controls::COptionTree& tree = dialog.Tree();
        // Masking first means that the wanted options must all be set, while further ones may be.
        EXPECT_EQ(tree.GetOptions() & TNarrativeTestDataDlg::kTreeOptions,
                  TNarrativeTestDataDlg::kTreeOptions);
        // The strip the tree leaves free for the buttons: the frame's height plus 20. It keeps its
        // height when the dialog is resized, so it is subtracted again after the size message.
        const int band = dialog.GetDlgItem(TNarrativeTestDataDlg::kFrameId)->GetWindowRect().Height() + 20;
        EXPECT_EQ(tree.GetClientRect().Height(), dialog.GetClientRect().Height() - band);
        // The channel rows stand under their channel, in the order analysed, limit, hours, found, time,
        // level.
        controls::COptionTreeItem* channel = dialog.RowItem(76)->GetParentItem();
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->GetLabelText(), "Channel 1");
        EXPECT_EQ(channel->GetParentItem()->GetLabelText(), "ST-Episodes");
        std::vector<std::string> labels;
        for (controls::COptionTreeItem* item = channel->GetChild(); item != nullptr;
             item = item->GetSibling())
          labels.push_back(item->GetLabelText());
        EXPECT_EQ(labels, (std::vector<std::string>{"Ch1 analyzed", "Ch1 ST Level Limit",
                                                    "Ch1  Hours with ST-Episodes", "Ch1 Max ST found",
                                                    "Ch1 Time of Max ST", "Ch1 Level of Max ST"}));
        // The message is handled before SendMessage returns, so the tree's new size can be read at
        // once. Width is the low half of the parameter and height the high half.
        dialog.SendMessage(win::kWmSize, 0, win::MakeLParam(500, 400));
        EXPECT_EQ(tree.GetClientRect().Width(), 500);
        EXPECT_EQ(tree.GetClientRect().Height(), 400 - band);
      },
      TNarrativeTestDataDlg::kCancelId);
}

TEST_F(NarrativeTestDataTest, GoldenDialog) {
  TNarrativeTestDataDlg dialog(&main_);
  dialog.record = Sample();
  Run(
      dialog,
      [&] {
        // Lets outstanding messages run first, so that the recorded screen shows the finished
        // dialog.
        win::Windows().RunPending();
        testsupport::ExpectScreenGolden("dialogs", "print_narrative_test_data",
                                        testsupport::RecordedScreen(dialog));
      },
      TNarrativeTestDataDlg::kCancelId);
}

}  // namespace
