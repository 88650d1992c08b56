/*
 * Drives the ST episode table, the ST values dialog and the ST options page through a simulated
 * window system whose screen size, timers and key presses the tests control, then compares what
 * the controls show. Episodes go into the document's record as sample positions. The tests ask the
 * table for a position in milliseconds and read back its grid texts, which are clock times counted
 * from the recording's start. The language pack, the analysis context and the window system are
 * shared by the whole process, so the fixture and the tests set them before a dialog is built and
 * put them back or release them in a fixed order afterwards.
 */
#include "dialogs/st_dlgs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "document/context_guard.h"
#include "document/raw_ecg_data.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/locale.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "support/screen_golden.h"
#include "views/strip_recording.h"
#include "win/messages.h"
#include "win/property_sheet.h"
#include "win/win_fixture.h"

namespace {

using win::testing_support::WinTest;

// Episode positions are sample indexes, so the tests write them as seconds times this rate: at 125
// Hz, second 10 is sample 1250.
constexpr int kRate = CZK470Doc::kDefaultSampleRate;

// The position is a sample index, not a time; level and slope stay unrounded here, so that the
// rounding to one decimal happens in the table.
TSTPoint Point(int32_t position, int32_t rate, double level, double slope) {
  TSTPoint p;
  p.position = position;
  p.heart_rate = rate;
  p.level = level;
  p.slope = slope;
  return p;
}

TSTDetail Episode(int32_t onset, int32_t deepest, int32_t end) {
  TSTDetail e;
  e.points = {Point(onset, 71, -1.04, 0.25), Point(deepest, 88, -2.96, -1.0), Point(end, 74, -0.5, 0.0)};
  return e;
}

// Gives each test a main window, an empty document starting at 09:00:00 and profiles held in
// memory. Expected places rest on two sizes set here: the screen of 1600 x 1000 and the main
// window of 1000 x 800 at its top left corner.
class STDlgsTest : public WinTest {
 protected:
  // The order matters: the base class comes first, the context exists before the document is
  // built, and the dialog resources are registered before a test opens a dialog. The ASSERT stops
  // the setup if the main window can't be created, as the dialogs take it for their parent.
  void SetUp() override {
    WinTest::SetUp();
    context_ = std::make_unique<ContextGuard>();
    AddSTDialogResources(platform::Resources().ExePack());
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, doc_profile_, clock_);
    doc_->GetRecordingData().start_time.days = 0.375;  // 09:00:00
  }
  // Releases in the reverse order of the setup: the document goes while its context still exists,
  // and the base class cleans up last.
  void TearDown() override {
    doc_.reset();
    main_.DestroyWindow();
    context_.reset();
    WinTest::TearDown();
  }

  // Uses the fixture's profile and 24-hour locale, so a place stored with SavePlace beforehand
  // applies to the dialog. The check is an EXPECT because a fatal assertion can't be used in a
  // function that returns a value.
  std::unique_ptr<TSTEpisodeDlg> OpenEpisodeDialog(CZK470Doc& doc) {
    auto dialog = std::make_unique<TSTEpisodeDlg>(&main_, &doc, &profile_, &locale_);
    EXPECT_TRUE(dialog->Open(&main_));
    return dialog;
  }
  // The table's place as the profile keeps it; all 0: nothing saved.
  void SavePlace(const gfx::Rect& place) {
    // These are the entries the dialog itself writes when it closes, so a place set here lasts
    // only until the next episode dialog is destroyed. Tests that loop over places therefore save
    // one at the start of each round.
    profile_.WriteInt("ST-Trend\\Episode", "Left", place.left);
    profile_.WriteInt("ST-Trend\\Episode", "Top", place.top);
    profile_.WriteInt("ST-Trend\\Episode", "Right", place.right);
    profile_.WriteInt("ST-Trend\\Episode", "Bottom", place.bottom);
  }
  // Reads the five columns in order: row name, time, level, slope, heart rate. The texts keep
  // their leading spaces, so expected values must have them too.
  static std::vector<std::string> Row(TSTEpisodeDlg& dialog, int row) {
    std::vector<std::string> texts;
    for (int c = 0; c < 5; ++c) texts.push_back(dialog.Grid().GetItemText(row, c));
    return texts;
  }
  // A missing control, or one that isn't a button, counts as not checked, so an expectation of
  // false can't tell it from an unchecked button.
  static bool Checked(win::Window& dialog, int id) {
    auto* button = dynamic_cast<win::Button*>(dialog.GetDlgItem(id));
    return button != nullptr && button->GetCheck() == win::kBstChecked;
  }
  // The assertion leaves only this helper; the calling test goes on after a missing button, with
  // the failure recorded under the button's id.
  static void Click(win::Window& dialog, int id) {
    auto* button = dynamic_cast<win::Button*>(dialog.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->Click();
  }

  std::unique_ptr<ContextGuard> context_;
  win::Window main_;
  // The episode dialogs keep their window place here, while the document has a store of its own
  // below, so the saved places and the document's entries don't mix.
  platform::MemoryProfileStore profile_;
  platform::MemoryProfileStore doc_profile_;
  // A fixed 24-hour clock makes the expected times independent of the machine's settings; the
  // golden test brings its own 12-hour one.
  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  // Held by pointer so that SetUp can build it after the context and TearDown can drop it before.
  std::unique_ptr<CZK470Doc> doc_;
};

TEST(STEpisodeFormat, DurationIsHoursMinutesSecondsOfTwoDigits) {
  struct Case {
    int32_t seconds;
    const char* want;
  };
  // The hours don't wrap at a day: 360000 s is 100 hours and simply takes a third digit. 3725 s is
  // 1 hour, 2 minutes and 5 seconds.
  const Case cases[] = {{0, "00:00:00"},    {1, "00:00:01"},     {59, "00:00:59"},
                        {3725, "01:02:05"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
  for (const Case& c : cases) EXPECT_EQ(TSTEpisodeDlg::FormatDuration(c.seconds), c.want) << c.seconds;
}

// Which episode of the selected ST channel holds a position, and how its rows read.
// The episode table's times follow the program's language, not the process's locale.
TEST_F(STDlgsTest, EpisodeTimesFollowTheProgramsLanguage) {
  struct Case {
    const char* pack;
    const char* process_locale;
    const char* want;
  };
  const Case cases[] = {{"ZK470Eng", "C.UTF-8", "10:46:30 AM"}, {"ZK470Ger", "C.UTF-8", "10:46:30"}};
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string saved_locale = std::setlocale(LC_TIME, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack);
    platform::ResourcePack pack(c.pack);
    platform::Resources().SetLanguagePack(&pack);
    EXPECT_NE(std::setlocale(LC_TIME, c.process_locale), nullptr);
    // Built without a locale argument, unlike in the other tests, so the clock format has to come
    // from the language pack set above. The dialog is never opened; formatting needs no window.
    const TSTEpisodeDlg dialog(&main_, doc_.get(), &profile_);
    // The argument is seconds since the recording's start: 6390 s is 1:46:30, which added to
    // 09:00:00 gives 10:46:30. The label of day 1 follows the time.
    EXPECT_EQ(dialog.FormatTimeOfDay(3600 + 46 * 60 + 30), c.want + doc_->GetDayLabel(1));
    // The pack is local to this round, so it must be taken out again before it is destroyed.
    platform::Resources().SetLanguagePack(before);
  }
  std::setlocale(LC_TIME, saved_locale.c_str());
}

TEST_F(STDlgsTest, TableShowsTheEpisodeHoldingThePosition) {
  TRecordingData& record = doc_->GetRecordingData();
  // Three episodes on channel index 0, the one selected on opening, and one on index 1 at 100 to
  // 120 s, where index 0 has none. The third runs from 4000 s to 7725 s, which makes its duration
  // 3725 s, or 01:02:05.
  record.st_episodes[0].Add(Episode(10 * kRate, 20 * kRate, 40 * kRate));
  record.st_episodes[0].Add(Episode(3725 * kRate, 3725 * kRate, 3725 * kRate));  // onset = end
  record.st_episodes[0].Add(Episode(4000 * kRate, 4100 * kRate, (4000 + 3725) * kRate));
  record.st_episodes[1].Add(Episode(100 * kRate, 110 * kRate, 120 * kRate));
  auto dialog = OpenEpisodeDialog(*doc_);
  const std::vector<std::string> headers_only[] = {
      {" ", " Time", " ST level", " ST slope", " HR"},
      {" Onset", " ", " ", " ", " "},
  };
  struct Case {
    const char* name;
    int32_t ms;
    int want_episode;
    const char* want_onset_time;
    const char* want_duration;
  };
  // Both ends belong to an episode: 10000 ms and 40000 ms find the first one, 41000 ms finds none.
  // Times are the start plus the onset, so 4000 s, or 1:06:40, reads 10:06:40.
  const Case cases[] = {
      {"at the onset", 10000, 0, "09:00:10", "00:00:30"},
      {"at the end", 40000, 0, "09:00:10", "00:00:30"},
      // 3725 s at 125 Hz rounds half upward onto the sample of the equal onset and end.
      {"equal ends last a second", 3725000, 1, "10:02:05", "00:00:01"},
      {"long episode", 5000000, 2, "10:06:40", "01:02:05"},
      {"between episodes", 41000, -1, nullptr, nullptr},
      {"an episode of the other channel only", 110000, -1, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog->ShowEpisodeAt(c.ms);
    EXPECT_EQ(dialog->ShownEpisode(), c.want_episode);
    EXPECT_EQ(Row(*dialog, 0), headers_only[0]);
    // Without an episode the row names and headers stay and the values become a single space, so
    // nothing of the episode shown in the round before may remain.
    if (c.want_episode < 0) {
      EXPECT_EQ(Row(*dialog, 1), headers_only[1]);
      for (int r = 2; r < 5; ++r) EXPECT_EQ(dialog->Grid().GetItemText(r, 1), " ");
      continue;
    }
    // The duration stands in the time column of the last row, and the three value columns hold
    // dashes because a duration has no level, slope or rate.
    EXPECT_EQ(dialog->Grid().GetItemText(1, 1), std::string(" ") + c.want_onset_time);
    EXPECT_EQ(Row(*dialog, 4), (std::vector<std::string>{" Duration", std::string(" ") + c.want_duration,
                                                         "   ---", "   ---", "   ---"}));
  }
  dialog->ShowEpisodeAt(10000);
  EXPECT_EQ(Row(*dialog, 2), (std::vector<std::string>{" Deepest", " 09:00:20", " -3.0", " -1.0", " 88"}));
  // -1 leaves the table as it is.
  dialog->ShowEpisodeAt(-1);
  EXPECT_EQ(dialog->ShownEpisode(), 0);
}

TEST_F(STDlgsTest, ChannelRadiosFollowTheSTSwitches) {
  struct Case {
    const char* name;
    int switch0;
    bool want_first_enabled;
    int want_selected;
  };
  const Case cases[] = {
      {"both analysed", 1, true, 0},
      {"channel 0 off", 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the dialog is opened, since each round checks the state a newly opened dialog
    // takes from the settings. With channel 0 off the selection falls to channel 1.
    doc_->GetSettings().SetInt(SettingKey::kSTTrendOn0, c.switch0);
    auto dialog = OpenEpisodeDialog(*doc_);
    EXPECT_EQ(dialog->SelectedChannel(), c.want_selected);
    EXPECT_EQ(dialog->GetDlgItem(TSTEpisodeDlg::kChannel0Id)->IsWindowEnabled(), c.want_first_enabled);
    EXPECT_TRUE(dialog->GetDlgItem(TSTEpisodeDlg::kChannel1Id)->IsWindowEnabled());
    EXPECT_EQ(Checked(*dialog, TSTEpisodeDlg::kChannel0Id), c.want_selected == 0);
    EXPECT_EQ(Checked(*dialog, TSTEpisodeDlg::kChannel1Id), c.want_selected == 1);
  }
}

// The radios switch the table to the other ST channel at a third of the strip; the first showing
// waits for the timer.
TEST_F(STDlgsTest, TimerAndRadiosShowTheEpisodeAtTheStrip) {
  doc_->GetRecordingData().st_episodes[1].Add(Episode(100 * kRate, 110 * kRate, 120 * kRate));
  // The position looked up is the strip's start plus a third of its length: 100000 + 30000 / 3 =
  // 110000 ms, inside the episode of channel index 1.
  doc_->SetStripStartMs(Millis{100000});
  doc_->SetStripEndMs(Millis{130000});  // a third: 110 s
  auto dialog = OpenEpisodeDialog(*doc_);
  EXPECT_EQ(dialog->ShownEpisode(), -1);
  // One millisecond short of the second the timer needs: nothing may be filled in yet. The next
  // millisecond fires it, and the timer count of 0 shows that it runs only once.
  clock_.Advance(999);
  win::Windows().FireDueTimers();
  EXPECT_EQ(dialog->Grid().GetItemText(1, 1), " ");
  clock_.Advance(1);
  win::Windows().FireDueTimers();
  EXPECT_EQ(win::Windows().TimerCount(), 0u);
  EXPECT_EQ(dialog->ShownEpisode(), -1);  // channel index 0 has none
  // The click looks up the strip's position again for the newly selected channel, without another
  // timer. Row 3 is the episode's end, 120 s after 09:00:00.
  Click(*dialog, TSTEpisodeDlg::kChannel1Id);
  EXPECT_EQ(dialog->ShownEpisode(), 0);
  EXPECT_TRUE(Checked(*dialog, TSTEpisodeDlg::kChannel1Id));
  EXPECT_FALSE(Checked(*dialog, TSTEpisodeDlg::kChannel0Id));
  EXPECT_EQ(dialog->Grid().GetItemText(3, 1), " 09:02:00");
  Click(*dialog, TSTEpisodeDlg::kChannel0Id);
  EXPECT_EQ(dialog->ShownEpisode(), -1);
  // Enter and Esc leave it open.
  win::Windows().PressKey(win::kVkEscape);
  win::Windows().PressKey(win::kVkReturn);
  EXPECT_TRUE(dialog->IsWindowVisible());
}

TEST_F(STDlgsTest, TheTableFollowsTheStripTheSTTrendPassesOn) {
  doc_->GetRecordingData().st_episodes[0].Add(Episode(100 * kRate, 110 * kRate, 120 * kRate));
  doc_->GetRecordingData().st_episodes[0].Add(Episode(200 * kRate, 205 * kRate, 230 * kRate));
  auto dialog = OpenEpisodeDialog(*doc_);
  struct Case {
    const char* name;
    int32_t third_ms;  // what the ST trend sends: a third into the rebuilt strip
    int want;
    const char* onset;
  };
  // The order of the cases counts: the last one sends -1, which must leave the second episode from
  // the case before it in the table. Its onset of 200 s reads 09:03:20.
  const Case cases[] = {
      {"inside the first episode", 110000, 0, " 09:01:40"},
      {"between the episodes", 150000, -1, " "},
      {"inside the second episode", 229000, 1, " 09:03:20"},
      {"no time", -1, 1, " 09:03:20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The position travels in the message's last parameter, in milliseconds, and the table is
    // updated by the time SendMessage returns.
    dialog->SendMessage(win::kWmUser, 0, c.third_ms);
    EXPECT_EQ(dialog->ShownEpisode(), c.want);
    EXPECT_EQ(dialog->Grid().GetItemText(1, 1), c.onset);
  }
}

TEST_F(STDlgsTest, PlacementComesFromTheProfileWhenOnTheDesktop) {
  struct Case {
    const char* name;
    gfx::Rect saved;  // all 0: nothing saved
    bool want_saved;
  };
  // A saved place is used only if it lies wholly on the desktop. Touching the edges is allowed, as
  // with right = 1600, but 1760 or a top of -20 sends the table to its first place.
  const Case cases[] = {
      {"nothing saved", {0, 0, 0, 0}, false},
      {"on the desktop", {200, 100, 560, 220}, true},
      {"at the desktop's edges", {0, 0, 1600, 1000}, true},
      {"partly right of it", {1400, 100, 1760, 220}, false},
      {"partly above it", {200, -20, 560, 100}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavePlace(c.saved);
    auto dialog = OpenEpisodeDialog(*doc_);
    const gfx::Rect rect = dialog->GetWindowRect();
    if (c.want_saved) {
      EXPECT_EQ(rect, c.saved);
    } else {
      // The first place is measured from the main window's lower right corner, 15 to the left and
      // 35 up, which gives a right edge of 985 and a bottom of 765.
      EXPECT_EQ(rect.right, 1000 - 15);
      EXPECT_EQ(rect.bottom, 800 - 35);
    }
    // Closing keeps where it was.
    const gfx::Rect shown = rect;
    // Destroying the window is what writes the place, so the profile is read only after this.
    dialog->DestroyWindow();
    EXPECT_EQ(profile_.GetInt("ST-Trend\\Episode", "Left"), shown.left);
    EXPECT_EQ(profile_.GetInt("ST-Trend\\Episode", "Bottom"), shown.bottom);
  }
}

// The table, first or saved place, never stands over its trend (curves and legend): it moves below
// the trend, or above where the desktop (1600 x 1000) has no room below; where neither fits it
// stays.
TEST_F(STDlgsTest, TheTableKeepsClearOfItsTrend) {
  struct Case {
    const char* name;
    int trend_top;
    int trend_bottom;
    gfx::Rect saved;  // all 0: nothing saved
    gfx::Point want;  // top left
  };
  // The dialog's size comes from its resources, so it is measured on a real one instead of being
  // written down here. Closing the probe saves its place, which the loop overwrites before each
  // opening.
  auto dialog_size = [this] {
    auto probe = OpenEpisodeDialog(*doc_);
    const gfx::Rect rect = probe->GetWindowRect();
    probe->DestroyWindow();
    return gfx::Size{rect.Width(), rect.Height()};
  };
  // Clears the saved place first, so that the probe is measured at its default size.
  SavePlace({});
  const gfx::Size size = dialog_size();
  const int corner_left = 1000 - 15 - size.cx;
  const int corner_top = 800 - 35 - size.cy;
  // Only the top changes when the table moves; the left edge stays. Below means the top equals the
  // trend's bottom, as 500 or 800, and above means the table's foot touches the trend's top, so
  // its top is 400 minus its height. A table already clear, such as the one at 520, isn't moved.
  const Case cases[] = {
      {"trend over the upper half", 0, 500, {}, {corner_left, corner_top}},
      {"trend reaching the frame's foot", 300, 800, {}, {corner_left, 800}},
      {"trend as high as the desktop", 0, 1000, {}, {corner_left, corner_top}},
      {"saved over the trend", 0, 500, {200, 100, 200 + size.cx, 100 + size.cy}, {200, 500}},
      {"saved over a trend at the desktop's foot",
       400,
       1000,
       {200, 500, 200 + size.cx, 500 + size.cy},
       {200, 400 - size.cy}},
      {"saved beside the trend", 0, 500, {200, 520, 200 + size.cx, 520 + size.cy}, {200, 520}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavePlace(c.saved);
    win::Window trend;
    ASSERT_TRUE(
        trend.Create(&main_, {0, c.trend_top, 1000, c.trend_bottom}, win::kWsChild | win::kWsVisible));
    // The trend is both the parent and the window to keep clear of, so it is declared before the
    // dialog and outlives it.
    auto dialog = std::make_unique<TSTEpisodeDlg>(&trend, doc_.get(), &profile_, &locale_);
    ASSERT_TRUE(dialog->Open(&trend));
    const gfx::Rect rect = dialog->GetWindowRect();
    EXPECT_EQ(rect.left, c.want.x);
    EXPECT_EQ(rect.top, c.want.y);
    EXPECT_EQ(rect.Width(), size.cx);
    EXPECT_EQ(rect.Height(), size.cy);
    dialog->DestroyWindow();
  }
}

// Told what to leave in sight (the trend and its legend, the strip's beats and RR numbers), the
// table keeps a clear place, saved or first, and stands in the top right corner of its home
// otherwise (the top of the screen): also where the first place (the main window's corner, for a
// saved place off the 1600 x 1000 screen too) would cover the strip.
TEST_F(STDlgsTest, TheTableLeavesTheScreensWindowsInSight) {
  const gfx::Rect trend{0, 100, 1000, 300};
  const gfx::Rect home{0, 0, 940, 100};
  const gfx::Rect strip{0, 450, 1000, 800};
  struct Case {
    const char* name;
    gfx::Rect saved;  // all 0: nothing saved, the main window's lower right corner first
    bool want_home;   // else want_left / want_top
    gfx::Point want;
  };
  // The first place ends at 765, inside the strip's 450 to 800, so a case that falls back to it
  // ends up at home. The place at 320 to 420 fits between the trend's bottom at 300 and the
  // strip's top at 450 and is kept.
  const Case cases[] = {
      {"first place, over the strip", {}, true, {}},
      {"saved over the legend", {900, 150, 1248, 250}, true, {}},
      {"saved clear, over the heart-rate trend", {100, 320, 448, 420}, false, {100, 320}},
      {"saved clear, beside the main window", {1100, 200, 1448, 300}, false, {1100, 200}},
      {"saved half off the screen's right", {1400, 200, 1748, 300}, true, {}},
      {"saved off the screen's left", {-200, 500, 148, 600}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavePlace(c.saved);
    auto dialog = OpenEpisodeDialog(*doc_);
    const gfx::Rect opened = dialog->GetWindowRect();
    // Moves the open table but must not resize it, hence the size taken beforehand.
    dialog->KeepClear({trend, strip}, home);
    const gfx::Rect rect = dialog->GetWindowRect();
    EXPECT_EQ(rect.Width(), opened.Width());
    EXPECT_EQ(rect.Height(), opened.Height());
    if (c.want_home) {
      EXPECT_EQ(rect.right, home.right);
      EXPECT_EQ(rect.top, home.top);
    } else {
      EXPECT_EQ(rect.left, c.want.x);
      EXPECT_EQ(rect.top, c.want.y);
    }
    // Rectangles that only touch don't overlap: at home the table may reach down to 100, where the
    // trend begins.
    for (const gfx::Rect& keep : {trend, strip}) EXPECT_TRUE(gfx::Intersect(rect, keep).IsEmpty());
    dialog->DestroyWindow();
  }
}

// The jump buttons move the current position, within the whole minutes of the samples.
TEST_F(STDlgsTest, JumpButtonsMoveTheCurrentPosition) {
  viewstest::StripRecording recording(2);
  CZK470Doc& doc = recording.Doc();
  const double rate = doc.GetSampleRate();
  const int32_t minutes = doc.GetRecordingMinutes();
  ASSERT_GT(minutes, 0);
  // One sample past the end of the whole minutes, so the jump to the episode's end has to be held
  // back to the last millisecond, minutes * 60000 - 1.
  const auto last_sample = static_cast<int32_t>(minutes * 60 * rate);
  // Half a second need not fall on a whole sample. At 125 Hz, for example, 20.5 s is sample
  // 2562.5, cut to 2562, which the jump turns back into 20496 ms and not 20500.
  const auto deepest = static_cast<int32_t>(20.5 * rate);
  doc.GetRecordingData().st_episodes[0].Add(Episode(static_cast<int32_t>(10 * rate), deepest, last_sample));
  auto dialog = OpenEpisodeDialog(doc);
  dialog->ShowEpisodeAt(15000);
  ASSERT_EQ(dialog->ShownEpisode(), 0);
  struct Case {
    int button;
    int32_t want_ms;
  };
  const Case cases[] = {
      {TSTEpisodeDlg::kOnsetId, 10000},
      {TSTEpisodeDlg::kDeepestId, static_cast<int32_t>(deepest / rate * 1000.0)},  // truncated
      {TSTEpisodeDlg::kEndId, minutes * 60000 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Starts each round from position 1 with flag 1, values no jump produces, so that both the
    // move and the flag's return to 0 can be seen.
    doc.SetCurrentPosition(Millis{1}, 1);
    Click(*dialog, c.button);
    EXPECT_EQ(doc.GetCurrentPosition().value(), c.want_ms);
    EXPECT_EQ(doc.GetPositionFlag(), 0);
  }
  doc.SetCurrentPosition(Millis{1}, 1);
  // The duration names no point in time, so its button must leave the position alone.
  Click(*dialog, TSTEpisodeDlg::kDurationId);
  EXPECT_EQ(doc.GetCurrentPosition().value(), 1);
}

TEST_F(STDlgsTest, ValuesDialogLabelsTheSTChannels) {
  // The dialog's second pair of fields, index 1, now belongs to recorder channel index 2. Labels
  // count channels from one, hence "Level1" and "Slope3", and the switch that greys the second
  // pair is the one of channel index 2.
  document::Context().g_AnalysisChannels.Assign(std::vector<int32_t>{0, 2});
  document::Context().g_STChannels.Assign(std::vector<int32_t>{0, 2});
  struct Case {
    const char* name;
    int switch2;
    bool want_second_enabled;
  };
  const Case cases[] = {{"both on", 1, true}, {"recorder channel 3 off", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kSTTrendOn2, c.switch2);
    TSTValuesDlg dialog(&main_, doc_.get());
    ASSERT_TRUE(dialog.IsWindow());
    EXPECT_EQ(dialog.GetDlgItemText(TSTValuesDlg::kLevel0LabelId), "Level1");
    EXPECT_EQ(dialog.GetDlgItemText(TSTValuesDlg::kSlope1LabelId), "Slope3");
    for (const int id : {TSTValuesDlg::kLevel1LabelId, TSTValuesDlg::kSlope1LabelId, TSTValuesDlg::kLevel1Id,
                         TSTValuesDlg::kSlope1Id})
      EXPECT_EQ(dialog.GetDlgItem(id)->IsWindowEnabled(), c.want_second_enabled) << id;
    EXPECT_TRUE(dialog.GetDlgItem(TSTValuesDlg::kSlope0Id)->IsWindowEnabled());
    // With false, UpdateData copies the members into the controls; the untouched level0 shows as
    // empty text.
    dialog.level1 = "-1.5";
    dialog.UpdateData(false);
    EXPECT_EQ(dialog.GetDlgItemText(TSTValuesDlg::kLevel1Id), "-1.5");
    EXPECT_EQ(dialog.GetDlgItemText(TSTValuesDlg::kLevel0Id), "");
  }
}

// Only the analysed recorder channels can be changed, a limit only while its switch is on.
TEST_F(STDlgsTest, OptionsPageEnablesTheAnalysedChannels) {
  struct Case {
    const char* name;
    std::vector<int32_t> analysed;
    std::array<int, 3> switches;
    std::array<bool, 6> want_enabled;  // switch 1, limit 1, switch 2, limit 2, switch 3, limit 3
  };
  // A switch can be used if its channel is analysed, and a limit needs its switch to be on as
  // well. With channels 1 and 3 analysed and switches 0, 1, 1, channel 1 has only its switch free,
  // channel 2 nothing, and channel 3 both. An empty list restricts nothing.
  const std::vector<Case> cases = {
      {"channel 2 only, on", {1}, {1, 1, 1}, {false, false, true, true, false, false}},
      {"channel 2 only, off", {1}, {1, 0, 1}, {false, false, true, false, false, false}},
      {"channels 1 and 3", {0, 2}, {0, 1, 1}, {true, false, false, false, true, true}},
      {"none analysed: the limits follow the switches", {}, {1, 0, 1}, {true, true, true, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    document::Context().g_AnalysisChannels.Assign(c.analysed);
    for (int i = 0; i < 3; ++i) {
      doc_->GetSettings().SetInt(i == 0   ? SettingKey::kSTTrendOn0
                                 : i == 1 ? SettingKey::kSTTrendOn1
                                          : SettingKey::kSTTrendOn2,
                                 c.switches[static_cast<size_t>(i)]);
    }
    // Built after the settings are written, because the page takes its values from them on
    // construction.
    TSTOptionsDlg page(*doc_);
    win::PropertySheet sheet("Analysis settings", &main_);
    sheet.AddPage(page);
    // Handed over before DoModal, which doesn't return until the sheet closes. The checks run
    // while the sheet is up, and the Escape at their end is what makes DoModal return kIdCancel.
    DriveModal({[&](win::Window*) {
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page.GetDlgItem(TSTOptionsDlg::kSwitchIds[i])->IsWindowEnabled(), c.want_enabled[2 * i])
            << i;
        EXPECT_EQ(page.GetDlgItem(TSTOptionsDlg::kLimitIds[i])->IsWindowEnabled(), c.want_enabled[2 * i + 1])
            << i;
        // The check mark shows the stored switch even for a channel that is greyed.
        EXPECT_EQ(Checked(page, TSTOptionsDlg::kSwitchIds[i]), c.switches[i] == 1);
      }
      win::Windows().PressKey(win::kVkEscape);
    }});
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  }
}

// A switch click greys or frees its limit, and OK carries the seven values back.
TEST_F(STDlgsTest, OptionsPageStoresItsValues) {
  document::Context().g_AnalysisChannels.Assign(std::vector<int32_t>{1});
  doc_->GetSettings().SetInt(SettingKey::kSTPoint, 3);
  doc_->GetSettings().SetInt(SettingKey::kSTLimit1, 2);
  TSTOptionsDlg page(*doc_);
  EXPECT_EQ(page.st_point, 3);
  win::PropertySheet sheet("Analysis settings", &main_);
  sheet.AddPage(page);
  DriveModal({[&](win::Window*) {
    auto* point = page.Item<win::ComboBox>(TSTOptionsDlg::kPointId);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetCurSel(), 3);
    EXPECT_EQ(point->GetLBText(9), "100 ms");
    EXPECT_EQ(page.Item<win::ComboBox>(TSTOptionsDlg::kLimitIds[1])->GetLBText(2), "2.0");
    // The switch starts on, so three clicks in all leave it off. The limit is chosen between the
    // second and third click, while its box is enabled, and must survive the switch being turned
    // off again.
    Click(page, TSTOptionsDlg::kSwitchIds[1]);
    EXPECT_FALSE(page.GetDlgItem(TSTOptionsDlg::kLimitIds[1])->IsWindowEnabled());
    Click(page, TSTOptionsDlg::kSwitchIds[1]);
    EXPECT_TRUE(page.GetDlgItem(TSTOptionsDlg::kLimitIds[1])->IsWindowEnabled());
    page.Item<win::ComboBox>(TSTOptionsDlg::kLimitIds[1])->SelectFromUser(4);
    Click(page, TSTOptionsDlg::kSwitchIds[1]);
    point->SelectFromUser(9);
    win::Windows().PressKey(win::kVkReturn);
  }});
  ASSERT_EQ(sheet.DoModal(), win::kIdOk);
  EXPECT_EQ(page.st_point, 9);
  EXPECT_EQ(page.switches[1], 0);
  EXPECT_EQ(page.limits[1], 4);
  // OK fills only the page's members; the settings are written by this separate call.
  page.StoreSettings(doc_->GetSettings());
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kSTPoint), 9);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kSTTrendOn1), 0);
  EXPECT_EQ(doc_->GetSettings().Int(SettingKey::kSTLimit1), 4);
}

TEST_F(STDlgsTest, GoldenDisplayLists) {
  doc_->GetRecordingData().st_episodes[0].Add(Episode(10 * kRate, 20 * kRate, 40 * kRate));
  {
    auto dialog = OpenEpisodeDialog(*doc_);
    dialog->ShowEpisodeAt(15000);
    // Lets outstanding window work finish, so that the recorded screen is complete.
    win::Windows().RunPending();
    testsupport::ExpectScreenGolden("dialogs", "st_episode_dlg", testsupport::RecordedScreen(*dialog));
  }
  {
    // A 12-hour clock on a recording of two days: the time column holds the day after the time.
    doc_->GetRawECGData()->SetWholeMinutes(2 * 1440);
    const int32_t onset_s = 14 * 3600 + 30;  // 11:00:30 PM on day 1
    doc_->GetRecordingData().st_episodes[0].Add(
        Episode(onset_s * kRate, (onset_s + 10) * kRate, (onset_s + 30) * kRate));
    platform::FixedLocale twelve_hours{platform::FixedLocale::Kind::k12Hour};
    // The 12-hour locale is declared before the dialog that points to it, so it is destroyed after
    // it.
    TSTEpisodeDlg dialog(&main_, doc_.get(), &profile_, &twelve_hours);
    ASSERT_TRUE(dialog.Open(&main_));
    // The position lies 15 s into the 30 s episode, so the table shows this one and not the
    // earlier episode of the same channel.
    dialog.ShowEpisodeAt((onset_s + 15) * 1000);
    win::Windows().RunPending();
    testsupport::ExpectScreenGolden("dialogs", "st_episode_dlg_12h_days",
                                    testsupport::RecordedScreen(dialog));
    // Takes the two-day length off the shared document again before the blocks below use it.
    doc_->GetRawECGData()->SetWholeMinutes(0);
  }
  {
    TSTValuesDlg dialog(&main_, doc_.get());
    dialog.level0 = "-1.2";
    dialog.slope0 = "0.4";
    dialog.UpdateData(false);
    win::Windows().RunPending();
    testsupport::ExpectScreenGolden("dialogs", "st_values_dlg", testsupport::RecordedScreen(dialog));
  }
  TSTOptionsDlg page(*doc_);
  win::PropertySheet sheet("Analysis settings", &main_);
  sheet.AddPage(page);
  DriveModal({[&](win::Window* modal) {
    win::Windows().RunPending();
    testsupport::ExpectScreenGolden("dialogs", "st_options_page", testsupport::RecordedScreen(*modal));
    win::Windows().PressKey(win::kVkEscape);
  }});
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
}

TEST_F(STDlgsTest, LimitChoicesTakeTheLanguagesDecimalMark) {
  platform::ResourcePack german("ZK470Ger");
  AddSTDialogResources(german);
  win::AddWindowSystemResources(german);
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    const char* first;
    const char* last;
  };
  // A null pack means the built-in English texts, so both languages pass through the same loop.
  const Case kCases[] = {{"English", nullptr, "1.0", "3.0"}, {"German", &german, "1,0", "3,0"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The pack must be in place before the page is built and its lists are filled.
    platform::Resources().SetLanguagePack(c.pack);
    TSTOptionsDlg page(*doc_);
    win::PropertySheet sheet("Analysis settings", &main_);
    sheet.AddPage(page);
    DriveModal({[&](win::Window*) {
      auto* limit = page.Item<win::ComboBox>(TSTOptionsDlg::kLimitIds[0]);
      ASSERT_NE(limit, nullptr);
      EXPECT_EQ(limit->GetLBText(0), c.first);
      EXPECT_EQ(limit->GetLBText(limit->GetCount() - 1), c.last);
      win::Windows().PressKey(win::kVkEscape);
    }});
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  }
  // The last round leaves the German pack selected, and that pack is a local of this test, so the
  // pointer must be cleared before it goes out of scope.
  platform::Resources().SetLanguagePack(nullptr);
}

TEST_F(STDlgsTest, GermanTextsComeFromTheGermanPack) {
  platform::ResourcePack german("ZK470Ger");
  AddSTDialogResources(german);
  win::AddWindowSystemResources(german);
  platform::Resources().SetLanguagePack(&german);
  auto dialog = OpenEpisodeDialog(*doc_);
  EXPECT_EQ(dialog->GetWindowText(), "ST-Episode");
  EXPECT_EQ(dialog->Grid().GetItemText(4, 0), " Dauer");
  EXPECT_EQ(dialog->GetDlgItemText(TSTEpisodeDlg::kEndId), "Ende");
  // The dialog goes first, while its pack is still selected, then the pack is deselected, and only
  // then does the local pack itself end.
  dialog.reset();
  platform::Resources().SetLanguagePack(nullptr);
}

}  // namespace
