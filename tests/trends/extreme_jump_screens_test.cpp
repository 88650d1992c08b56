/*
 * Checks that the commands which jump to a stored extreme, such as the lowest heart rate or the
 * longest RR interval, move the document there. One table pairs each command with the document's
 * accessors for its extreme, and two tests walk through it: one clicks the statistics summary's
 * buttons, the other sends the commands to the HRV trend window. Both note the stored position
 * first, park the document elsewhere, and attach a spy view only around the jump to count the
 * hints it sends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "layouts/trend_screen_fixture.h"
#include "platform/ids.h"
#include "statistics_fixture.h"
#include "trends/hrv_screen_factories.h"
#include "trends/hrv_table_factories.h"
#include "trends/hrv_trend_window.h"
#include "win/command_target.h"

namespace statstest {
namespace {

using PositionGetter = SamplePos (CZK470Doc::*)() const;
using Getter = int32_t (CZK470Doc::*)() const;
using Setter = void (CZK470Doc::*)(int32_t, SamplePos, int32_t, int);

// The go-to-extreme commands: the statistics summary's button row, the stored extreme each must
// reach, and whether its beat is marked afterwards.
struct ExtremeCase {
  const char* name;
  int command;
  int summary_row;
  PositionGetter position;
  Getter beat;
  Setter store;
  // True for the four RR and NN extremes. Only these hand their beat to the trend window's search.
  bool interval;
  // True for the two shortest intervals only; the jump must then send one kExtremeShown hint,
  // otherwise none.
  bool marks_beat;
};
constexpr ExtremeCase kExtremeCases[] = {
    {"lowest heart rate", cmd::kGoToHRMin, 8, &CZK470Doc::GetHRMinPosition, &CZK470Doc::GetHRMinBeat,
     &CZK470Doc::SetHRMin, false, false},
    {"highest heart rate", cmd::kGoToHRMax, 10, &CZK470Doc::GetHRMaxPosition, &CZK470Doc::GetHRMaxBeat,
     &CZK470Doc::SetHRMax, false, false},
    {"lowest sinus rate", cmd::kGoToSinusHRMin, 20, &CZK470Doc::GetSinusHRMinPosition,
     &CZK470Doc::GetSinusHRMinBeat, &CZK470Doc::SetSinusHRMin, false, false},
    {"highest sinus rate", cmd::kGoToSinusHRMax, 21, &CZK470Doc::GetSinusHRMaxPosition,
     &CZK470Doc::GetSinusHRMaxBeat, &CZK470Doc::SetSinusHRMax, false, false},
    {"shortest RR", cmd::kGoToRRMin, 16, &CZK470Doc::GetRRMinPosition, &CZK470Doc::GetRRMinBeat,
     &CZK470Doc::SetRRMin, true, true},
    {"longest RR", cmd::kGoToRRMax, 17, &CZK470Doc::GetRRMaxPosition, &CZK470Doc::GetRRMaxBeat,
     &CZK470Doc::SetRRMax, true, false},
    {"shortest NN", cmd::kGoToNNMin, 22, &CZK470Doc::GetNNMinPosition, &CZK470Doc::GetNNMinBeat,
     &CZK470Doc::SetNNMin, true, true},
    {"longest NN", cmd::kGoToNNMax, 23, &CZK470Doc::GetNNMaxPosition, &CZK470Doc::GetNNMaxBeat,
     &CZK470Doc::SetNNMax, true, false},
};

// The longest RR interval is shown from the start of its second.
int32_t TargetMs(const CZK470Doc& doc, const ExtremeCase& c, SamplePos stored) {
  const int32_t ms = doc.SamplesToMs(stored).value();
  // Integer division drops the milliseconds: 83456 becomes 83000.
  return c.command == cmd::kGoToRRMax ? ms / 1000 * 1000 : ms;
}

int Count(const std::vector<int>& hints, int hint) {
  return static_cast<int>(std::count(hints.begin(), hints.end(), hint));
}

class StatisticsExtremes : public StatisticsScreen {};

// Each extreme button of the summary has stale extremes found first and then moves to its own.
TEST_F(StatisticsExtremes, EveryExtremeButtonRecomputesAndMovesToItsExtreme) {
  Plant(30 * 60, 30);
  Show(17, 1300, 1100);
  CStatisticsSummaryGrid& summary = *Area()->GetSummaryGrid();
  for (const ExtremeCase& c : kExtremeCases) {
    SCOPED_TRACE(c.name);
    // Read before the next lines overwrite it, as this is the value the button has to bring back.
    const SamplePos stored = (Doc().*c.position)();
    ASSERT_NE(stored, SamplePos(-1));
    (Doc().*c.store)(0, SamplePos(-1), -1, 0);
    // Together with the store of -1 above, this makes the extreme both wrong and marked as stale.
    // The old position can return only if the button has it computed again.
    Doc().SetExtremesValid(0);
    // Parks the document at 1 ms, so a button that moves nothing is caught by the comparison with
    // the target. It happens before the spy is attached, which keeps its hints out of the counts.
    Doc().SetCurrentPosition(Millis{1});
    trendtest::HintSpy spy;
    Doc().AddView(&spy);
    ClickCell(summary, c.summary_row, 1);
    // The document was given a pointer to a local object, so the spy has to be taken off before it
    // goes out of scope.
    Doc().RemoveView(&spy);
    EXPECT_NE(Doc().GetExtremesValid(), 0);
    EXPECT_EQ((Doc().*c.position)(), stored);
    EXPECT_EQ(Doc().GetCurrentPosition().value(), TargetMs(Doc(), c, stored));
    EXPECT_EQ(Count(spy.hints, hint::kNavigationRebuild), 1);
    EXPECT_EQ(Count(spy.hints, hint::kExtremeShown), c.marks_beat ? 1 : 0);
  }
}

class HRVExtremes : public trendtest::TrendScreen {
 protected:
  void SetUp() override {
    TrendScreen::SetUp();
    AddHRVScreenResources(platform::Resources().ExePack());
    AddHRVTableResources(platform::Resources().ExePack());
    AddFactories(HRVScreenFactories());
    AddFactories(HRVTableFactories());
  }
};

// One chart carries each jump out; an interval extreme is where the next-longer/shorter search
// goes on from, a rate extreme leaves that search alone.
TEST_F(HRVExtremes, EveryExtremeCommandMovesToItsExtremeAndSeedsTheSearch) {
  Record(30);
  Show(13);
  auto& window = WindowOf<CHRVTrendWnd>("CHRVTrendWindowConfig");
  // Fills in the extremes once for all cases; here the commands start from valid values, unlike in
  // the test above.
  Doc().RecalcHeartRateExtremes(0, 0, 1);
  for (const ExtremeCase& c : kExtremeCases) {
    SCOPED_TRACE(c.name);
    const SamplePos stored = (Doc().*c.position)();
    ASSERT_NE(stored, SamplePos(-1));
    Doc().SetCurrentPosition(Millis{1});
    // -7 cannot be a beat's index, so finding it again afterwards proves that the command left the
    // search alone.
    window.SetSearch(0, -7);
    trendtest::HintSpy spy;
    Doc().AddView(&spy);
    win::ExecuteCommand(window, c.command);
    // Lets pending window work finish while the spy is still attached, so that late hints are
    // counted too.
    win::Windows().RunPending();
    Doc().RemoveView(&spy);
    EXPECT_EQ(Doc().GetCurrentPosition().value(), TargetMs(Doc(), c, stored));
    // An interval command replaces the -7 with the beat of its extreme; a rate command must leave
    // it.
    EXPECT_EQ(window.GetSearchBeat(), c.interval ? (Doc().*c.beat)() : -7);
    EXPECT_EQ(Count(spy.hints, hint::kNavigationRebuild), 1);
    EXPECT_EQ(Count(spy.hints, hint::kExtremeShown), c.marks_beat ? 1 : 0);
  }
}

}  // namespace
}  // namespace statstest
