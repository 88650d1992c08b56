/*
 * Drives the heart rate navigator with synthetic beats and checks its rate and NN lists, scale,
 * plotted columns, cursors and stored extremes. A test fills the document's beat list first and
 * then calls Show, since the lists are built at the first layout; later edits need a notification.
 * Commands go through the layout root to its areas, and results are read back from the plot, the
 * scale, the document and the logged hints. The strip and the screen host are fakes whose answers
 * and records the tests use.
 */
#include "layouts/hr_navigator_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "dialogs/busy_dlg.h"
#include "dialogs/dialog_resources.h"
#include "document/beat_class.h"
#include "document/navigator_list_cache.h"
#include "document/profile_keys.h"
#include "document/qrs_complex.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "layouts/hr_navigator_window.h"
#include "platform/clock.h"
#include "platform/process_context.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/hit_record.h"
#include "win/window.h"

namespace {

// Samples per second, so a minute holds 7500 samples and an interval of n samples is 7500 / n
// beats per minute: 75 gives 100, 150 gives 50.
constexpr double kRate = 125.0;
constexpr int kLeft = 108;

// Stands in for the ECG strip: answers the cursor's x and the beat under it as told.
class FakeStripArea : public CViewArea {
 public:
  using CViewArea::CViewArea;
  // Results travel back through lparam, which carries a pointer to the caller's variable;
  // returning 1 says the question was answered, 0 that it was not. With answers off the fake stays
  // silent, which the tests use for a layout with no strip.
  int OnMessage(uint32_t msg, win::WParam, win::LParam lparam) override {
    if (!answers) return 0;
    if (msg == areamsg::kStripCursorX) {
      *reinterpret_cast<int*>(lparam) = cursor_x;
      return 1;
    }
    if (msg == areamsg::kBeatAtPoint) {
      auto* hit = reinterpret_cast<CHitRecord*>(lparam);
      asked = {hit->x, hit->y};
      hit->kind = index >= 0 ? CHitRecord::kBeat : CHitRecord::kFreePosition;
      hit->position = SamplePos(position);
      hit->index = index;
      return 1;
    }
    return 0;
  }
  bool answers = true;
  int cursor_x = 321;
  int position = -1;
  int index = -1;
  gfx::Point asked;
};

class FakeStripConfig : public CViewAreaConfig {
 public:
  using CViewAreaConfig::CViewAreaConfig;
  std::unique_ptr<CViewArea> CreateArea(CZK470Doc* doc) override {
    return std::make_unique<FakeStripArea>(this, doc);
  }
};

// Counts the document hints the navigator sends.
class HintLog : public document::DocumentView {
 public:
  void OnUpdate(document::DocumentView*, int hint, THintObject*) override { hints.push_back(hint); }
  std::vector<int> hints;
};

// Sees the busy windows come and go, as the screen would.
class BusyWindowLog : public win::Host {
 public:
  void TopLevelCreated(win::Window& top_level) override {
    const auto* busy = dynamic_cast<const TBusyDlg*>(&top_level);
    if (busy == nullptr) return;
    ++shown;
    EXPECT_EQ(busy->Mode(), 1);
  }
  void TopLevelDestroyed(win::Window& top_level) override {
    // The cast finds a TBusyDlg only if this notice comes before that class's destructor has
    // ended, so the count also depends on when the host is told.
    if (dynamic_cast<const TBusyDlg*>(&top_level) != nullptr) ++gone;
  }
  int shown = 0;
  int gone = 0;
};

// The navigator plot, the min/max scale and a stand-in strip in one small layout without a
// window, over a document whose beats the test sets (rates average four intervals).
class NavigatorArea : public testing::Test {
 protected:
  void SetUp() override {
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 0);
    SetSpan(0, 10);
    auto plot = std::make_unique<CHRNavigatorAreaConfig>(CPosition{}, gfx::Size{100, 80},
                                                         gfx::Size{1000, 1000}, true);
    // The raw node pointers are taken before the nodes are moved into root_, which holds them from
    // then on; the areas do not exist until Show calls CreateAreas.
    plot_node_ = plot.get();
    root_.AddChild(std::move(plot));
    auto scale =
        std::make_unique<CMinMaxScaleAreaConfig>(CPosition{}, gfx::Size{108, 80}, gfx::Size{0, 1000}, true);
    scale_node_ = scale.get();
    root_.AddChild(std::move(scale));
    auto strip = std::make_unique<FakeStripConfig>(CPosition{}, gfx::Size{10, 10}, gfx::Size{0, 0}, true);
    strip_node_ = strip.get();
    root_.AddChild(std::move(strip));
    doc_->AddView(&log_);
  }
  void TearDown() override {
    // log_ is declared after doc_ and so destroyed before it; without this call the document would
    // be left with a pointer to a dead view.
    doc_->RemoveView(&log_);
    root_.DestroyAreas();
    platform::ResetProcessState();
  }

  // The document holds the span twice, in minutes and in milliseconds, and both must agree:
  // SetSpan(0, 10) ends at 600000 ms.
  void SetSpan(int start_minute, int minutes) {
    doc_->SetSpanStartMinute(start_minute);
    doc_->SetSpanLength(minutes);
    doc_->SetSpanStartMs(Millis{start_minute * 60000});
    doc_->SetSpanEndMs(Millis{(start_minute + minutes) * 60000});
  }
  // Beats of class beat_class one after the other with these intervals, from the last beat on.
  void AddBeats(const std::vector<int>& intervals, int beat_class = kClassNormal) {
    TQRSList& beats = doc_->GetQRSList();
    int32_t at = beats.GetSize() == 0 ? 0 : beats.GetAt(beats.GetSize() - 1).GetPosition();
    // The first beat is added at sample 0 and is normal whatever beat_class says, so n intervals
    // on an empty list make n + 1 beats. A later call goes on from the last beat and adds exactly
    // n.
    if (beats.GetSize() == 0) beats.Append(TQRSComplex(at, kClassNormal));
    for (const int interval : intervals) beats.Append(TQRSComplex(at += interval, beat_class));
  }
  void AddBeatsFrom(int32_t start, int32_t end, int interval) {
    // The end is included: 15000 to 30000 by 75 gives 201 beats. Nothing is sorted here, so calls
    // have to go forward in time.
    for (int32_t at = start; at <= end; at += interval)
      doc_->GetQRSList().Append(TQRSComplex(at, kClassNormal));
  }
  // Shows the layout with the plot on (kLeft, 0, kLeft + width, height): the first layout builds.
  void Show(int width = 600, int height = 400) {
    ASSERT_TRUE(root_.CreateAreas(doc_.get()));
    root_.AttachData(nullptr);
    Scale().SetRect({0, 0, kLeft, height});
    Place(width, height);
  }
  void Place(int width, int height = 400) {
    Plot().SetRect({kLeft, 0, kLeft + width, height});
    Plot().OnLayout(kLeft, 0, kLeft + width, height);
  }
  CHRNavigatorArea& Plot() { return *dynamic_cast<CHRNavigatorArea*>(plot_node_->GetArea()); }
  CMinMaxScaleArea& Scale() { return *dynamic_cast<CMinMaxScaleArea*>(scale_node_->GetArea()); }
  FakeStripArea& Strip() { return *dynamic_cast<FakeStripArea*>(strip_node_->GetArea()); }
  // Returns 1 when the command has been taken, even if there was nothing it could do.
  int Command(int id) { return root_.BroadcastAll(static_cast<uint32_t>(id), 0, 0); }
  const TNavigatorEntry& RateEntry() {
    // Valid only while the rate cursor is on an entry: a cursor of -1 would turn into a huge
    // index.
    return Plot().GetRateSorted()[static_cast<size_t>(Plot().GetRateCursor())];
  }
  int32_t MsOf(int32_t samples) { return static_cast<int32_t>(samples / kRate * 1000.0); }

  // Beats 0..5 at 100 bpm, 6 at 80, 7 at 66, 8 at 57, 9..18 at 50; beat 19 and the two artefacts
  // after it have no rate.
  void TiedRates() {
    // Away from the artefacts, a beat's rate comes from the mean of the four intervals that follow
    // it. Beat 6 has 75, 75, 75 and 150, a mean of 93.75 samples and so 80 bpm; beat 7 has a mean
    // of 112.5, which is 66.7 and is cut to 66. The ties at 100 and 50 let the tests see how equal
    // rates are ordered.
    AddBeats({75, 75, 75, 75, 75, 75, 75, 75, 75, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150});
    AddBeats({150, 150}, kClassArtefact);
  }

  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_;
  std::unique_ptr<CZK470Doc> doc_;
  CViewConfiguration root_{1, 1, 1};
  CViewAreaConfig* plot_node_ = nullptr;
  CViewAreaConfig* scale_node_ = nullptr;
  CViewAreaConfig* strip_node_ = nullptr;
  HintLog log_;
};

TEST_F(NavigatorArea, ScaleRoundsTheRateRangeAndTheMinMaxScaleShowsIt) {
  struct Case {
    const char* name;
    std::vector<int> intervals;
    int low, high;
    std::vector<int> labels;
  };
  std::vector<int> fast_then_slow;  // 118 bpm (four intervals of 253 samples), then 57 (131 each)
  // Any four intervals in a row from this pattern add up to 253 samples, so the rate stays at 7500
  // / 63.25, cut to 118, wherever the average starts.
  for (int i = 0; i < 10; ++i) fast_then_slow.insert(fast_then_slow.end(), {63, 63, 63, 64});
  fast_then_slow.insert(fast_then_slow.end(), 40, 131);
  std::vector<int> narrow(40, 100);  // 75 bpm, then 62 (120 each)
  narrow.insert(narrow.end(), 40, 120);
  const Case cases[] = {
      {"57 to 118", fast_then_slow, 50, 120, {60, 80, 100}},
      {"62 to 75 is widened", narrow, 50, 90, {60, 70, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root_.DestroyAreas();
    doc_->GetQRSList().RemoveAll();
    AddBeats(c.intervals);
    Show();
    EXPECT_EQ(Plot().GetScaleMin(), c.low);
    EXPECT_EQ(Plot().GetScaleMax(), c.high);
    EXPECT_EQ(Scale().GetAxisMin(), c.low);
    EXPECT_EQ(Scale().GetAxisMax(), c.high);
    EXPECT_EQ(Scale().TickLabels(), c.labels);
    EXPECT_EQ(Scale().GetStoredMaxRate(), -1);
  }
}

TEST_F(NavigatorArea, WithoutRatesTheScaleKeepsFortyToHundred) {
  // AddBeats puts a normal beat in front, but its only neighbour is an artefact, so no interval
  // has a usable beat at both ends and the rate list stays empty.
  AddBeats({100, 100}, kClassArtefact);
  Show();
  EXPECT_TRUE(Plot().GetRateSorted().empty());
  EXPECT_EQ(Plot().GetScaleMin(), 40);
  EXPECT_EQ(Plot().GetScaleMax(), 100);
  EXPECT_EQ(Scale().GetAxisMin(), 40);
  EXPECT_EQ(Scale().GetAxisMax(), 100);
  EXPECT_EQ(Scale().TickLabels(), (std::vector<int>{50, 70, 90}));
  EXPECT_EQ(Plot().GetColumnCount(), 0);
  // Commands on an empty list are taken and change nothing.
  doc_->SetCurrentPosition(Millis{1234});
  EXPECT_EQ(Command(navcmd::kRateHighest), 1);
  EXPECT_EQ(Command(navcmd::kStoreHRMax), 1);
  EXPECT_EQ(doc_->GetCurrentPosition().value(), 1234);
  EXPECT_TRUE(log_.hints.empty());
}

TEST_F(NavigatorArea, FewEntriesStretchOverTheColumnsAsFlatSteps) {
  // Eight beats give seven entries, as the last beat has no interval after it.
  AddBeats({60, 75, 100, 125, 150, 150, 150});
  Show(100);
  const auto entries = Plot().GetRateByBeat();
  ASSERT_EQ(entries.size(), 7u);
  // Six gaps in 100 columns: entry j ends at column (int)(j * 100 / 6), the last at column 99.
  const int ends[] = {0, 16, 33, 50, 66, 83, 99};
  int first = 0;
  for (size_t j = 0; j < entries.size(); ++j) {
    SCOPED_TRACE(j);
    // An entry fills the columns after the previous end up to its own: entry 2 covers columns 17
    // to 33. With a single entry behind a column, its three stored values agree.
    for (int c = first; c <= ends[j]; ++c) {
      EXPECT_EQ(Plot().GetColumnValue(0, c), entries[j].value);
      EXPECT_EQ(Plot().GetColumnValue(1, c), entries[j].value);
      EXPECT_EQ(Plot().GetColumnValue(2, c), entries[j].value);
    }
    first = ends[j] + 1;
  }
  ASSERT_EQ(Plot().GetColumnCount(), 100);
  const auto envelope = Plot().GetEnvelopePoints();
  // The envelope has four points for each column, so 4 * 20 is the first point of column 20, which
  // lies in entry 2; equal first and last points show the step is flat. Column c is drawn at kLeft
  // + 1 + c.
  EXPECT_EQ(envelope[4 * 20].y, Plot().ValueY(entries[2].value));
  EXPECT_EQ(envelope[4 * 20 + 3].y, envelope[4 * 20].y);
  EXPECT_EQ(envelope[4 * 99].x, kLeft + 100);

  // A single entry in the span is one flat value over every column.
  root_.DestroyAreas();
  doc_->GetQRSList().RemoveAll();
  AddBeats({100});
  Show(100);
  ASSERT_EQ(Plot().GetRateByBeat().size(), 1u);
  ASSERT_EQ(Plot().GetColumnCount(), 100);
  for (const gfx::Point& p : Plot().GetMeanPoints()) EXPECT_EQ(p.y, Plot().ValueY(75));
  EXPECT_EQ(Plot().GetColumnValue(0, 99), 75);
}

TEST_F(NavigatorArea, EmptyColumnsAtTheStartAreLeftOutAtTheEndRemovedInsideAtZero) {
  // 100 bpm from minute 2 to 4 and from minute 5 to 8 of a 10-minute span on 100 columns; each
  // column covers 757.6 samples.
  AddBeatsFrom(2 * 7500, 4 * 7500, 75);
  AddBeatsFrom(5 * 7500, 8 * 7500, 75);
  Show(100);
  const auto envelope = Plot().GetEnvelopePoints();
  ASSERT_GT(Plot().GetColumnCount(), 0);
  // Columns 0..18 end before minute 2; column 79 holds the last entry.
  EXPECT_EQ(envelope.front().x, kLeft + 1 + 19);
  EXPECT_EQ(envelope.back().x, kLeft + 1 + 79);
  EXPECT_EQ(Plot().GetColumnCount(), 61);
  // Columns 40..48 lie in the gap: plotted at 0.
  const int y0 = Plot().ValueY(0);
  // Compares both ways: each gap point must be at zero, and a point at zero outside the gap fails
  // as well.
  for (const gfx::Point& p : envelope) EXPECT_EQ(p.y == y0, p.x >= kLeft + 41 && p.x <= kLeft + 49) << p.x;
  // The index counts from the plot's left edge and not from the first drawn column; 44 places
  // after column 19 would be column 63, which has beats.
  EXPECT_EQ(Plot().GetColumnValue(0, 44), 0);
  EXPECT_EQ(Plot().GetColumnValue(2, 30), 100);
}

TEST_F(NavigatorArea, PlotWiderThanTwentyFiveHundredColumnsUsesEveryColumn) {
  SetSpan(0, 60);
  AddBeatsFrom(0, 60 * 7500, 75);
  Show(3000);
  EXPECT_EQ(Plot().GetPlotWidth(), 3000);
  EXPECT_GT(Plot().GetColumnCount(), 2990);
  EXPECT_LE(Plot().GetEnvelopePoints().back().x, kLeft + 3000);
  EXPECT_EQ(Plot().GetColumnValue(2, 2800), 100);
  EXPECT_EQ(Plot().GetColumnValue(2, 3000), 0.0);
}

TEST_F(NavigatorArea, EqualRatesAreWalkedByBeatLatestHighestFirst) {
  TiedRates();
  Show();
  const auto beat_at_cursor = [&] { return RateEntry().beatIndex; };
  EXPECT_EQ(Command(navcmd::kRateHighest), 1);
  // Among equal rates the later beat ranks higher. Beats 0 to 5 all have 100, so the top is beat
  // 5; beats 9 to 18 all have 50, so the bottom is beat 9.
  EXPECT_EQ(beat_at_cursor(), 5);
  EXPECT_EQ(doc_->GetCurrentPosition().value(), MsOf(RateEntry().position));
  EXPECT_TRUE(CHRNavigatorArea::GetEndFlags().rateAtHighest);
  // Already at the top: the cursor stays, but the command still sends its rebuild hint, which is
  // why ten commands give ten hints below (1 + 1 + 7 + 1).
  Command(navcmd::kRateNextHigher);
  EXPECT_EQ(beat_at_cursor(), 5);
  std::vector<int> walked;
  for (int i = 0; i < 7; ++i) {
    Command(navcmd::kRateNextLower);
    walked.push_back(beat_at_cursor());
  }
  EXPECT_EQ(walked, (std::vector<int>{4, 3, 2, 1, 0, 6, 7}));
  EXPECT_FALSE(CHRNavigatorArea::GetEndFlags().rateAtHighest);
  Command(navcmd::kRateLowest);
  EXPECT_EQ(beat_at_cursor(), 9);
  EXPECT_EQ(RateEntry().value, 50);
  EXPECT_TRUE(CHRNavigatorArea::GetEndFlags().rateAtLowest);
  // The NN cursor follows to the NN entry nearest the rate entry.
  ASSERT_GE(Plot().GetNNCursor(), 0);
  EXPECT_EQ(Plot().GetNNSorted()[static_cast<size_t>(Plot().GetNNCursor())].beatIndex, 9);
  EXPECT_EQ(std::count(log_.hints.begin(), log_.hints.end(), hint::kNavigationRebuild), 10);

  // The NN list walks the same way: the longest intervals are the 150-sample ones, the latest
  // first, up to beat 18 (19 to 20 ends on an artefact).
  Command(navcmd::kNNLongest);
  EXPECT_EQ(Plot().GetNNSorted()[static_cast<size_t>(Plot().GetNNCursor())].beatIndex, 18);
  EXPECT_TRUE(CHRNavigatorArea::GetEndFlags().nnAtLongest);
  Command(navcmd::kNNShortest);
  EXPECT_EQ(Plot().GetNNSorted()[static_cast<size_t>(Plot().GetNNCursor())].beatIndex, 0);
  EXPECT_TRUE(CHRNavigatorArea::GetEndFlags().nnAtShortest);
  EXPECT_EQ(RateEntry().beatIndex, 0);
}

TEST_F(NavigatorArea, StoringTheStripBeatSearchesTheWholeSortedList) {
  TiedRates();
  Show();
  const TQRSList& beats = doc_->GetQRSList();
  struct Case {
    const char* name;
    int command;
    int beat;  // -1: a free position under the strip cursor
    bool answers;
    bool stored;
    int value;
  };
  const Case cases[] = {
      {"slowest beat as maximum", navcmd::kStoreHRMax, 12, true, true, 50},
      {"a beat far from the span as minimum", navcmd::kStoreHRMin, 6, true, true, 80},
      {"NN maximum", navcmd::kStoreNNMax, 3, true, true, 75},
      {"NN minimum", navcmd::kStoreNNMin, 15, true, true, 150},
      {"artefact beat has no rate", navcmd::kStoreHRMax, 20, true, false, 0},
      {"beat before an artefact has no NN interval", navcmd::kStoreNNMin, 19, true, false, 0},
      {"free position", navcmd::kStoreHRMin, -1, true, false, 0},
      {"no strip", navcmd::kStoreHRMax, 4, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->SetHRMax(0, SamplePos{-1}, -1, 0);
    doc_->SetHRMin(0, SamplePos{-1}, -1, 0);
    doc_->SetNNMax(0, SamplePos{-1}, -1, 0);
    doc_->SetNNMin(0, SamplePos{-1}, -1, 0);
    // Cleared after the extremes are reset, so that those writes cannot be taken for the
    // command's.
    doc_->SetModifiedFlag(false);
    doc_->SetCurrentPosition(Millis{4321});
    log_.hints.clear();
    Strip().answers = c.answers;
    Strip().index = c.beat;
    Strip().position = c.beat >= 0 ? beats.GetAt(c.beat).GetPosition() : 777;
    const int beeps = win::Windows().BeepCount();
    // The plot asks the strip for its cursor's x, then which beat lies there, and looks that beat
    // up in its list. A hit goes into the document and marks it modified; a miss beeps once and
    // stores nothing. Neither moves the position or sends a hint.
    EXPECT_EQ(Command(c.command), 1);
    EXPECT_EQ(win::Windows().BeepCount() - beeps, c.stored ? 0 : 1);
    EXPECT_EQ(doc_->IsModified(), c.stored);
    EXPECT_EQ(doc_->GetCurrentPosition().value(), 4321);
    EXPECT_TRUE(log_.hints.empty());
    if (c.answers) EXPECT_EQ(Strip().asked, (gfx::Point{321, 20}));
    const int32_t want_position = c.stored ? beats.GetAt(c.beat).GetPosition() : -1;
    switch (c.command) {
      case navcmd::kStoreHRMax:
        EXPECT_EQ(doc_->GetHRMaxPosition().value(), want_position);
        if (c.stored) EXPECT_EQ(doc_->GetHRMaxValue(), c.value);
        if (c.stored) EXPECT_EQ(Scale().GetStoredMaxRate(), c.value);
        break;
      case navcmd::kStoreHRMin:
        EXPECT_EQ(doc_->GetHRMinPosition().value(), want_position);
        if (c.stored) EXPECT_EQ(Scale().GetStoredMinRate(), c.value);
        break;
      case navcmd::kStoreNNMax:
        EXPECT_EQ(doc_->GetNNMaxPosition().value(), want_position);
        if (c.stored) EXPECT_EQ(doc_->GetNNMaxValue(), c.value);
        break;
      default:
        EXPECT_EQ(doc_->GetNNMinPosition().value(), want_position);
        if (c.stored) EXPECT_EQ(doc_->GetNNMinBeat(), c.beat);
        break;
    }
    if (c.stored && (c.command == navcmd::kStoreHRMax || c.command == navcmd::kStoreHRMin))
      EXPECT_EQ(RateEntry().beatIndex, c.beat);
  }
}

TEST_F(NavigatorArea, GoToStoredExtremeMovesThePositionAndTheCursor) {
  TiedRates();
  Show();
  doc_->SetHRMax(0, SamplePos{-1}, -1, 0);
  doc_->SetCurrentPosition(Millis{99});
  Command(navcmd::kGoToHRMax);
  EXPECT_EQ(doc_->GetCurrentPosition().value(), 99);
  const int32_t p7 = doc_->GetQRSList().GetAt(7).GetPosition();
  doc_->SetHRMax(66, SamplePos{p7}, 7, 3);
  // Beat 7 lies at 7 * 75 = 525 samples, so the document moves to 4200 ms.
  Command(navcmd::kGoToHRMax);
  EXPECT_EQ(doc_->GetCurrentPosition().value(), MsOf(p7));
  EXPECT_EQ(RateEntry().beatIndex, 7);
  doc_->SetNNMin(75, SamplePos{doc_->GetQRSList().GetAt(2).GetPosition()}, 2, 3);
  Command(navcmd::kGoToNNMin);
  EXPECT_EQ(Plot().GetNNSorted()[static_cast<size_t>(Plot().GetNNCursor())].beatIndex, 2);
  EXPECT_EQ(RateEntry().beatIndex, 2);
}

TEST_F(NavigatorArea, ListsAreBuiltUnderTheBusyWindowOnlyWhenTheAnalysisChanged) {
  AddDialogResources(platform::Resources().ExePack());
  BusyWindowLog busy;
  win::Windows().SetWidgetHost(&busy);
  TiedRates();
  Show();
  EXPECT_EQ(busy.shown, 1);
  EXPECT_EQ(busy.gone, 1) << "gone once the lists are built";
  const size_t entries = Plot().GetRateByBeat().size();
  // These beats stay out of the lists until kDocumentChanged arrives: a moved span, new averaging
  // or another width uses the lists as they are and opens no busy window.
  AddBeats({150, 150, 150, 150});
  for (const int h : {hint::kSpanMoved, hint::kHeartRateAveraging}) Plot().OnNotify(nullptr, h, nullptr);
  Place(300);
  EXPECT_EQ(busy.shown, 1);
  EXPECT_EQ(Plot().GetRateByBeat().size(), entries);
  Plot().OnNotify(nullptr, hint::kDocumentChanged, nullptr);
  EXPECT_EQ(busy.shown, 2);
  EXPECT_EQ(busy.gone, 2);
  EXPECT_GT(Plot().GetRateByBeat().size(), entries);
  // busy is a local object, so the window system must drop its pointer to it before the test
  // returns.
  win::Windows().SetWidgetHost(nullptr);
}

TEST_F(NavigatorArea, ShowsTheListsOfTheBeatsAsEditedNeverOlderOnes) {
  struct Case {
    const char* name;
    std::function<void(CZK470Doc&)> edit;
    bool while_another_screen_shows;
  };
  const Case cases[] = {
      {"a beat relabelled artefact", [](CZK470Doc& doc) { doc.GetQRSList().SetClass(8, kClassArtefact); },
       false},
      {"a beat deleted", [](CZK470Doc& doc) { doc.GetQRSList().RemoveAt(10); }, false},
      {"a marker on a beat",
       [](CZK470Doc& doc) {
         doc.GetRecordingData().recorder_markers = {doc.GetQRSList().GetAt(7).GetPosition()};
       },
       false},
      {"a beat relabelled while another screen shows",
       [](CZK470Doc& doc) { doc.GetQRSList().SetClass(18, kClassArtefact); }, true},
  };
  const auto copy = [](auto span) { return std::vector(span.begin(), span.end()); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root_.DestroyAreas();
    doc_->DiscardEdits();
    doc_->GetQRSList().RemoveAll();
    doc_->GetRecordingData().recorder_markers.clear();
    TiedRates();
    Show();
    const std::vector<TNavigatorEntry> shown = copy(Plot().GetRateByBeat());
    if (c.while_another_screen_shows) root_.DestroyAreas();
    // As the beat editor does it: change logs on, the edit, the views told.
    doc_->LogListChanges(true);
    c.edit(*doc_);
    // With no areas at the time of the edit, no notification can reach the plot; the next Show
    // must find out by itself that the lists are out of date.
    if (c.while_another_screen_shows) {
      Show();
    } else {
      doc_->UpdateAllViews(nullptr, hint::kDocumentChanged);
      // HintLog only records what the document sends, so the plot is given the hint by a direct
      // call.
      Plot().OnNotify(nullptr, hint::kDocumentChanged, nullptr);
    }
    const document::NavigatorLists fresh = document::NavigatorLists::Build(*doc_);
    // Makes sure that the edit changed the rates at all; otherwise a stale list would pass the
    // comparisons below.
    ASSERT_NE(fresh.rate_by_beat, shown);
    EXPECT_EQ(copy(Plot().GetRateByBeat()), fresh.rate_by_beat);
    EXPECT_EQ(copy(Plot().GetRateSorted()), fresh.rate_sorted);
    EXPECT_EQ(copy(Plot().GetNNSorted()), fresh.nn_sorted);
    EXPECT_EQ(copy(Plot().GetRateTenMinuteIndex()), fresh.rate_ten_minute_index);
    EXPECT_EQ(copy(Plot().GetNNTenMinuteIndex()), fresh.nn_ten_minute_index);
  }
}

TEST_F(NavigatorArea, MouseHintsFromOtherAreasMoveTheCursorOnce) {
  TiedRates();
  Show();
  const TQRSList& beats = doc_->GetQRSList();
  doc_->SetCurrentPosition(Millis{MsOf(beats.GetAt(12).GetPosition())});
  TMouseHint hint(1, 50, 60);
  Plot().OnNotify(nullptr, hint::kPlotMouseDragged, &hint);
  EXPECT_EQ(RateEntry().beatIndex, 12);
  // The same hint again leaves the cursor where a command put it.
  Command(navcmd::kRateHighest);
  Plot().OnNotify(nullptr, hint::kPlotMouseDragged, &hint);
  EXPECT_EQ(RateEntry().beatIndex, 5);
  TMouseHint moved(1, 51, 60);
  // The command has moved the document to beat 5, so the position goes back to beat 12 before the
  // new hint.
  doc_->SetCurrentPosition(Millis{MsOf(beats.GetAt(12).GetPosition())});
  Plot().OnNotify(nullptr, hint::kPlotMouseDragged, &moved);
  EXPECT_EQ(RateEntry().beatIndex, 12);
  Command(navcmd::kRateHighest);
  doc_->SetCurrentPosition(Millis{MsOf(beats.GetAt(12).GetPosition())});
  // A release acts even at the point of the last drag; the check for repeats does not swallow it.
  Plot().OnNotify(nullptr, hint::kPlotMouseReleased, &moved);
  EXPECT_EQ(RateEntry().beatIndex, 12);
}

TEST_F(NavigatorArea, CursorFollowsThePositionInWholeSecondsAndClicksSetIt) {
  TiedRates();
  // 601 columns put one second of the 600-second span on each step, so column and second are the
  // same number.
  Show(601);
  doc_->SetCurrentPosition(Millis{300'500});
  Plot().UpdateCursorColumn();
  EXPECT_EQ(Plot().GetCursorColumn(), 300);
  doc_->SetCurrentPosition(Millis{9'000'000});
  Plot().UpdateCursorColumn();
  EXPECT_EQ(Plot().GetCursorColumn(), 600);
  gfx::Point inside{kLeft + 100, 50};
  // The point is changed in place to plot coordinates, so kLeft + 100 comes back as 100, which is
  // also the second it selects.
  Plot().MoveCursorTo(inside);
  EXPECT_EQ(inside.x, 100);
  EXPECT_EQ(doc_->GetCurrentPosition().value(), 100'000);
  EXPECT_EQ(Plot().GetCursorColumn(), 100);
  // Both border points are refused and the position stays. edge is a copy because MoveCursorTo may
  // write to its argument.
  for (gfx::Point edge : {gfx::Point{kLeft, 50}, gfx::Point{kLeft + 601, 50}}) {
    Plot().MoveCursorTo(edge);
    EXPECT_EQ(doc_->GetCurrentPosition().value(), 100'000);
  }
}

}  // namespace
