/*
 * Checks the statistics screen's summary, rhythm and ventricular grids over planted recordings,
 * from their texts to what their buttons and day commands do. A test plants a recording first and
 * shows layout 17 afterwards, because planting closes the view and the grids take their contents
 * from the document. It then sends commands, picks tabs or clicks cells, and compares the cell
 * texts, the window's chosen day or the document's current position. Expected values mostly come
 * from the document itself or from a separate TReportValues on it, so both sides describe the same
 * beats and events.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis/editing/beat_editor.h"
#include "document/profile_keys.h"
#include "document/view_hints.h"
#include "platform/resources.h"
#include "statistics_fixture.h"
#include "support/screen_golden.h"
#include "trends/statistics_factories.h"

namespace statstest {
namespace {

using trendtest::HintSpy;

class StatisticsTable : public StatisticsScreen {};

TEST_F(StatisticsTable, GoldenGridsOfA72HourRecordingForEachDay) {
  Plant(72 * 60, 72);
  Show(17, 1280, 800);
  CStatisticsTableArea* area = Area();
  ASSERT_NE(area, nullptr);
  testsupport::ExpectScreenGolden("trends", "statistics_summary_72h", DumpGrid(*area->GetSummaryGrid()));
  struct Case {
    int command;
    int day;
    const char* name;
  };
  // Days count from 0, and 99 stands for all days together. The summary is dumped once, before
  // this loop, and the two hourly grids once per command.
  constexpr Case kCases[] = {{33318, 0, "statistics_day0_72h"},
                             {33319, 1, "statistics_day1_72h"},
                             {33320, 2, "statistics_day2_72h"},
                             {33321, 99, "statistics_day99_72h"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Command(c.command);
    EXPECT_EQ(Window()->GetSelectedDay(), c.day);
    // Both hourly grids go into one golden, so a marker line before each dump shows which grid a
    // difference belongs to.
    std::vector<std::string> lines = {"-- rhythm"};
    for (std::string& line : DumpGrid(*area->GetRhythmGrid())) lines.push_back(std::move(line));
    lines.push_back("-- ventricular");
    for (std::string& line : DumpGrid(*area->GetVentricularGrid())) lines.push_back(std::move(line));
    testsupport::ExpectScreenGolden("trends", c.name, lines);
  }
}

// The grids are filled with the program's own resources switched in, yet their captions are
// those of the chosen language.
TEST_F(StatisticsTable, CaptionsAreInTheChosenLanguage) {
  platform::ResourcePack german("ZK470Ger");
  // The same resources are added to a second pack, which is then made the language pack before the
  // screen is built, so the grids are filled with it in force.
  AddStatisticsResources(german);
  platform::Resources().SetLanguagePack(&german);
  platform::Resources().UseLanguageResources();
  Plant(30 * 60, 30);
  Show(17, 1280, 800);
  std::vector<std::string> captions;
  for (const win::GridCtrl* grid : std::initializer_list<const win::GridCtrl*>{
           Area()->GetSummaryGrid(), Area()->GetRhythmGrid(), Area()->GetVentricularGrid()}) {
    for (int row = 0; row <= grid->GetRowCount(); ++row)
      for (int column = 0; column <= grid->GetColumnCount(); ++column)
        captions.push_back(grid->GetItemText(row, column));
  }
  // The captions are already copied as strings, so the view can close. The pack is a local object,
  // so its registration is cleared before it goes out of scope.
  CloseView();
  platform::Resources().SetLanguagePack(nullptr);
  const auto shown = [&](const char* text) {
    return std::find(captions.begin(), captions.end(), text) != captions.end();
  };
  for (const char* german_text :
       {"Aufzeichnung", "Herzfrequenz", "Schläge", "Max./Stunde", "Längste", "Anzahl"})
    EXPECT_TRUE(shown(german_text)) << german_text;
  // Finding the German captions would not rule out a mix of languages, so the English ones must be
  // absent from all three grids too.
  for (const char* english_text : {"Recording", "Heart rate", "Beats", "Max./hour", "Longest", "Count"})
    EXPECT_FALSE(shown(english_text)) << english_text;
}

TEST_F(StatisticsTable, ATwentyHourRecordingShowsEmptyHoursOnItsFirstDay) {
  Plant(20 * 60, 20);
  Show(17, 1280, 800);
  const CStatisticsRhythmGrid& rhythm = *Area()->GetRhythmGrid();
  const CStatisticsVentricularGrid& ventricular = *Area()->GetVentricularGrid();
  ASSERT_EQ(rhythm.GetTotalRow(), 26);
  // Hour h of the day stands in row h + 2, so rows 22 to 25 are hours 20 to 23, past the end of
  // the 20 hours. They keep their label in column 0 and show dashes. The columns left out below
  // are not counts: column 9 of the rhythm grid repeats the hour label.
  for (int row = 22; row <= 25; ++row) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(rhythm.GetItemText(row, 0).empty());
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(rhythm.GetItemText(row, c), "-") << c;
    for (int c = 5; c <= 15; ++c) {
      if (c != 9) EXPECT_EQ(rhythm.GetItemText(row, c), "-") << c;
    }
    for (int c = 1; c <= 11; ++c) {
      if (c != 8) EXPECT_EQ(ventricular.GetItemText(row, c), "-") << c;
    }
  }
  // The total row holds the day's totals, which here are the recording's.
  TReportValues values(Doc());
  EXPECT_EQ(rhythm.GetItemText(26, 1), values.GetBeatCountText());
  EXPECT_EQ(rhythm.GetItemText(26, 5), values.GetBradycardiaCountText());
  EXPECT_EQ(ventricular.GetItemText(26, 1), values.GetVesCountText());
  EXPECT_EQ(rhythm.GetItemText(26, 2).back(), '*');
}

TEST_F(StatisticsTable, SupraventricularAnalysisOffHidesOnlyTheRecordingTotals) {
  Plant(30 * 60, 30);
  // The switch is set after planting and before the screen is shown, so the first filling of the
  // grids already sees it.
  Doc().GetRecordingData().sves_analysis_on = 0;
  Show(17, 1280, 800);
  const CStatisticsSummaryGrid& summary = *Area()->GetSummaryGrid();
  for (int row : {16, 17}) {
    EXPECT_EQ(summary.GetItemText(row, 7), "-") << row;
    EXPECT_EQ(summary.GetItemText(row, 8), "-") << row;
  }
  const CStatisticsRhythmGrid& rhythm = *Area()->GetRhythmGrid();
  // Hour 1 holds supraventricular beats; the day total still counts them.
  EXPECT_NE(rhythm.GetItemText(3, 10), "-");
  EXPECT_NE(rhythm.GetItemText(26, 10), "-");
  Command(CStatisticsWnd::kCmdAllDays);
  const int total = rhythm.GetTotalRow();
  // The all-days grid has its full 72 hour rows even for a 30-hour recording: 2 + 72 puts the
  // total in row 74. That row stands for the recording and shows dashes, while the total of a
  // single day above still shows a count.
  ASSERT_EQ(total, 74);
  EXPECT_NE(rhythm.GetItemText(3, 10), "-");
  for (int c = 10; c <= 15; ++c) EXPECT_EQ(rhythm.GetItemText(total, c), "-") << c;
}

TEST_F(StatisticsTable, WithoutVtTheVtEpisodeRowsShowDashes) {
  Plant(30 * 60, 30, {.with_vt = false});
  Show(17, 1280, 800);
  const CStatisticsSummaryGrid& summary = *Area()->GetSummaryGrid();
  // No episodes is still a known count, so it reads 0. The longest and the fastest episode in the
  // next two rows do not exist, so their cells read as dashes.
  EXPECT_EQ(summary.GetItemText(5, 7), "0");
  for (int row : {6, 7}) {
    for (int column : {7, 9, 10}) EXPECT_EQ(summary.GetItemText(row, column), "-") << row << "," << column;
  }
}

TEST_F(StatisticsTable, SummaryButtonsMoveToTheirEpisodeOrExtreme) {
  Plant(30 * 60, 30);
  // The window is larger than in the tests that just read texts, because ClickCell fails on a cell
  // with an empty rectangle and the buttons reach down to row 23.
  Show(17, 1300, 1100);
  CStatisticsSummaryGrid& summary = *Area()->GetSummaryGrid();
  TReportValues values(Doc());
  values.ComputeEpisodes();
  // At 125 samples a second each sample is 8 ms. The bradycardia planted 1000 samples into hour 2
  // starts at sample 2 * 450000 + 1000 = 901000, which is 7,208,000 ms.
  const auto ms = [](int32_t samples) { return static_cast<int32_t>(samples / 125.0 * 1000.0); };
  const auto start = [&](TReportValues::EpisodeStart slot) {
    return ms(values.GetEpisodeStartPosition(slot));
  };
  struct Case {
    int row;
    int column;
    int32_t want_ms;
  };
  // Within 30 hours one ventricular tachycardia, bigeminy and trigeminy and one supraventricular
  // tachycardia are planted, so for these the longest and the fastest button lead to the same
  // start.
  const Case cases[] = {
      {12, 1, start(TReportValues::kStartLongestBradycardia)},
      {14, 1, start(TReportValues::kStartLongestTachycardia)},
      {6, 6, start(TReportValues::kStartLongestVt)},
      {7, 6, start(TReportValues::kStartFastestVt)},
      {9, 6, start(TReportValues::kStartLongestVBigeminy)},
      {10, 6, start(TReportValues::kStartFastestVBigeminy)},
      {12, 6, start(TReportValues::kStartLongestVTrigeminy)},
      {13, 6, start(TReportValues::kStartFastestVTrigeminy)},
      {18, 6, start(TReportValues::kStartLongestSvt)},
      {19, 6, start(TReportValues::kStartFastestSvt)},
      {8, 1, ms(Doc().GetHRMinPosition().value())},
      {10, 1, ms(Doc().GetHRMaxPosition().value())},
      {21, 1, ms(Doc().GetSinusHRMaxPosition().value())},
      {23, 1, ms(Doc().GetNNMaxPosition().value())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    // A target of 0 or less would mean a missing episode or extreme. The start position of 1 ms is
    // no multiple of 8 ms, so no sample lies there and a click that does nothing cannot pass for a
    // hit.
    ASSERT_GT(c.want_ms, 0);
    Doc().SetCurrentPosition(Millis{1});
    HintSpy spy;
    Doc().AddView(&spy);
    ClickCell(summary, c.row, c.column);
    // The spy lives for one round, so it leaves the document's views before it is destroyed.
    Doc().RemoveView(&spy);
    EXPECT_EQ(Doc().GetCurrentPosition().value(), c.want_ms);
    EXPECT_NE(std::find(spy.hints.begin(), spy.hints.end(), hint::kNavigationRebuild), spy.hints.end());
  }
  // A caption is no button.
  Doc().SetCurrentPosition(Millis{1});
  ClickCell(summary, 11, 1);
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 1);
}

TEST_F(StatisticsTable, GoToButtonsWithoutTheirTargetChangeNothing) {
  Plant(30 * 60, 30, {.with_vt = false});
  Show(17, 1300, 1100);
  // Any position other than a possible default such as 0 or 1 would do; it must survive both
  // clicks, and the spy must not receive a single hint.
  Doc().SetCurrentPosition(Millis{5000});
  HintSpy spy;
  Doc().AddView(&spy);
  ClickCell(*Area()->GetSummaryGrid(), 6, 6);  // longest VT
  ClickCell(*Area()->GetSummaryGrid(), 7, 6);  // fastest VT
  Doc().RemoveView(&spy);
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 5000);
  EXPECT_TRUE(spy.hints.empty());
}

TEST_F(StatisticsTable, AnEpisodeStartingAtTheFirstSampleIsFound) {
  // Position 0 is a real target here and must not be taken for "no episode". The planted
  // bradycardia lasts 3 * 60 * 125 = 22500 samples, or three minutes, and so beats the one in hour
  // 2, whose 4000 samples are 32 seconds.
  Plant(30 * 60, 30, {.bradycardia_at_start = true});
  Show(17, 1300, 1100);
  {
    TReportValues values(Doc());
    values.ComputeEpisodes();
    ASSERT_EQ(values.GetEpisodeStartPosition(TReportValues::kStartLongestBradycardia), 0);
    ASSERT_EQ(values.GetLongestBradycardiaDurationText(), "00:03:00");
  }
  Doc().SetCurrentPosition(Millis{777000});
  HintSpy spy;
  Doc().AddView(&spy);
  ClickCell(*Area()->GetSummaryGrid(), 12, 1);
  Doc().RemoveView(&spy);
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 0);
  EXPECT_EQ(spy.hints, (std::vector<int>{hint::kNavigationRebuild}));
}

TEST_F(StatisticsTable, HeartRateButtonsRecomputeInvalidExtremesFirst) {
  Plant(30 * 60, 30);
  Show(17, 1300, 1100);
  // Kept from the valid extremes, because the next lines wipe the stored position. Recomputing
  // over unchanged beats has to find the same minimum again.
  const int32_t minimum = Doc().GetHRMinPosition().value();
  // Extremes never computed: nothing stored until the button has them recomputed.
  Doc().SetHRMin(0, SamplePos{-1}, -1, 0);
  Doc().SetExtremesValid(0);
  Doc().SetCurrentPosition(Millis{1});
  ClickCell(*Area()->GetSummaryGrid(), 8, 1);
  EXPECT_NE(Doc().GetExtremesValid(), 0);
  EXPECT_EQ(Doc().GetCurrentPosition().value(), static_cast<int32_t>(minimum / 125.0 * 1000.0));

  // The rhythm grid's total row is a button only for all days; the command path checks as well.
  CTableTabWnd& tabs = *Area()->GetTabWindow();
  tabs.SelectTabFromUser(1);
  win::Windows().RunPending();
  EXPECT_EQ(Window()->GetCurrentTab(), 1);
  Command(CStatisticsWnd::kCmdAllDays);
  CStatisticsRhythmGrid& rhythm = *Area()->GetRhythmGrid();
  // In the all-days grid the total is row 74, far below the first screenful; it is scrolled into
  // view so that ClickCell finds a cell to hit.
  rhythm.EnsureVisible({rhythm.GetTotalRow(), 4});
  const int32_t maximum = Doc().GetHRMaxPosition().value();
  Doc().SetHRMax(0, SamplePos{-1}, -1, 0);
  Doc().SetExtremesValid(0);
  Doc().SetCurrentPosition(Millis{1});
  ClickCell(rhythm, rhythm.GetTotalRow(), 4);
  EXPECT_NE(Doc().GetExtremesValid(), 0);
  EXPECT_EQ(Doc().GetCurrentPosition().value(), static_cast<int32_t>(maximum / 125.0 * 1000.0));
}

// A beat deleted while the screen is shown (in its strip, by the beat editor): the summary shows
// the beats, pauses and RR extremes of the list as it is now, not as it was at the layout pass.
TEST_F(StatisticsTable, TheSummaryFollowsAnEditWhileShown) {
  Plant(30 * 60, 30);
  // Planted neighbours are at most 200 samples, or 1.6 s, apart, even across an hour boundary, so
  // a threshold of 2 s lies between the ordinary intervals and the 3.12 s gap made below.
  Doc().GetSettings().SetInt(SettingKey::kAnalyzePauseA, 2);  // pauses over 2.0 s
  Show(17, 1300, 1100);
  const CStatisticsSummaryGrid& summary = *Area()->GetSummaryGrid();
  // The four cells are the beat count, the pause count, the longest RR interval in ms and the time
  // of day at which that interval starts.
  const auto shown = [&] {
    return std::vector<std::string>{summary.GetItemText(7, 2), summary.GetItemText(15, 2),
                                    summary.GetItemText(17, 2), summary.GetItemText(17, 3)};
  };
  const std::vector<std::string> before = shown();
  ASSERT_EQ(before[0], std::to_string(Doc().GetQRSList().GetSize()));

  // Two normal beats of hour 3 (130 samples apart) go: one interval of 390 samples, 3120 ms.
  const int beat = Doc().GetQRSList().FindNearest(TQRSComplex(3 * kHourSamples + 100000, kClassNormal));
  // Hour 3 also holds ventricular ectopic beats, one in 97, so both beats to be deleted are
  // checked to be normal.
  ASSERT_EQ(Doc().GetQRSList().GetAt(beat).GetClass(), kClassNormal);
  ASSERT_EQ(Doc().GetQRSList().GetAt(beat + 1).GetClass(), kClassNormal);
  // The beat before the gap is read now; deleting at a higher index leaves it in place, and it
  // becomes the start of the long interval.
  const int32_t gap_start = Doc().GetQRSList().GetAt(beat - 1).GetPosition();
  for (int edit = 0; edit < 2; ++edit) {
    analysis::TBeatEditRequest request;
    request.off_beat = 0;
    // The index stays the same for both edits: once the first beat is gone, the next one moves
    // down into its place. Its position differs, so it is read again each time.
    request.beat_index = beat;
    request.position = SamplePos(Doc().GetQRSList().GetAt(beat).GetPosition());
    request.command = analysis::beatcmd::kDeleteBeat;
    TBeatEditor(Doc(), 1).ExecuteCommand(request);
    win::Windows().RunPending();
  }
  TReportValues values(Doc());
  values.ComputeEpisodes();
  const std::vector<std::string> after = shown();
  EXPECT_EQ(after[0], std::to_string(Doc().GetQRSList().GetSize()));
  EXPECT_EQ(after[0], std::to_string(std::stoi(before[0]) - 2));
  EXPECT_EQ(after[1], std::to_string(std::stoi(before[1]) + 1));
  EXPECT_EQ(after[2], "3120");
  // The time is asked for in whole seconds, so the division drops the fraction of a second.
  EXPECT_EQ(after[3], values.GetTimeOfDayText(gap_start / kRate));
}

// The update rule of a command as the toolbar would ask it.
win::CmdUI Update(win::Window& window, int id) {
  win::CmdUI ui(id);
  win::CommandMessage message;
  message.id = id;
  message.kind = win::CommandMessage::Kind::kUpdate;
  // The message carries just a pointer to the local object, so the handler's answer is read from
  // it after the call. An answer never given stays empty, which is why callers use value_or.
  message.ui = &ui;
  window.OnCmdMsg(message);
  return ui;
}

TEST_F(StatisticsTable, DayCommandsFollowTheTabAndTheRecordingLength) {
  struct Case {
    int minutes;
    int tab;
    bool want[4];  // day 1, 2, 3, all enabled
  };
  // On the hourly tabs a day is offered once the recording reaches into it: 1440 minutes fill day
  // 1 exactly, and minute 1441 opens day 2. Likewise 2880 gives two days and 2881 three. On the
  // summary tab all four commands are disabled.
  constexpr Case kCases[] = {
      {1440, 0, {false, false, false, false}}, {1440, 1, {true, false, false, true}},
      {1441, 2, {true, true, false, true}},    {2880, 1, {true, true, false, true}},
      {2881, 1, {true, true, true, true}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.minutes) + " min, tab " + std::to_string(c.tab));
    // One hour of beats is enough, since the length in minutes decides here. Planting closes the
    // last round's view, so each case starts on the summary tab.
    Plant(c.minutes, 1);
    Show(17, 1280, 800);
    if (c.tab != 0) Area()->GetTabWindow()->SelectTabFromUser(c.tab);
    EXPECT_EQ(Window()->GetCurrentTab(), c.tab);
    for (int i = 0; i < 4; ++i) {
      const win::CmdUI ui = Update(*Window(), CStatisticsWnd::kCmdDay1 + i);
      EXPECT_EQ(ui.Enabled().value_or(false), c.want[i]) << i;
      // Day 1 is chosen; a disabled button reads as set.
      if (c.want[i])
        EXPECT_EQ(ui.Radio().value_or(false), i == 0) << i;
      else
        EXPECT_EQ(ui.Check().value_or(0), 2) << i;
    }
  }
}

TEST_F(StatisticsTable, ALayoutPassReturnsToTheSummaryAndTheFirstDay) {
  Plant(72 * 60, 72);
  Show(17, 1280, 800);
  Area()->GetTabWindow()->SelectTabFromUser(2);
  Command(CStatisticsWnd::kCmdAllDays);
  ASSERT_EQ(Window()->GetSelectedDay(), 99);
  ASSERT_EQ(Area()->GetRhythmGrid()->GetRowCount(), 75);
  // The new size forces a layout pass, which resets the day and the tab. The row counts drop with
  // them, from 72 hours to 24: the rhythm total moves from row 74 to row 26.
  view_->MoveWindow({0, 0, 1200, 760});
  win::Windows().RunPending();
  EXPECT_EQ(Window()->GetSelectedDay(), 0);
  EXPECT_EQ(Window()->GetCurrentTab(), 0);
  EXPECT_EQ(Area()->GetTabWindow()->CurrentTab(), 0);
  EXPECT_EQ(Area()->GetRhythmGrid()->GetTotalRow(), 26);
  EXPECT_EQ(Area()->GetVentricularGrid()->GetRowCount(), 27);
  // The default of true makes the check fail if nobody answers; the command has to be disabled
  // outright.
  EXPECT_FALSE(Update(*Window(), CStatisticsWnd::kCmdDay1).Enabled().value_or(true));
  // An analysis hint brings the hourly grids back to day 1 whatever the bar shows.
  Area()->GetTabWindow()->SelectTabFromUser(1);
  EXPECT_TRUE(Update(*Window(), CStatisticsWnd::kCmdDay1).Radio().value_or(false));
  Command(CStatisticsWnd::kCmdDay1 + 2);
  ASSERT_EQ(Area()->GetRhythmGrid()->GetItemText(2, 0), Area()->GetRhythmGrid()->GetItemText(2, 9));
  const std::string day3_first_label = Area()->GetRhythmGrid()->GetItemText(2, 0);
  Doc().UpdateAllViews(nullptr, hint::kDocumentChanged);
  win::Windows().RunPending();
  // The grid's first label must change from that of day 3, yet the window still reports day index
  // 2: the day the grids show and the day the window holds are separate states.
  EXPECT_NE(Area()->GetRhythmGrid()->GetItemText(2, 0), day3_first_label);
  EXPECT_EQ(Window()->GetSelectedDay(), 2);
}

}  // namespace
}  // namespace statstest
