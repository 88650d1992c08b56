/*
 * Exercises the strip area of the main strip and of sample windows: paging, hit tests, the
 * position cursor, trace colours, example strips, caliper mode and painting. The fixture builds a
 * recording, a layout root in a plain top-level window and one strip window, with a logging area
 * beside it that records what the root passes down. Most tests show the layout, change the
 * document or the label cells, send messages straight to the area and read the answers from the
 * area, the document or a recording canvas. Data an example strip needs while it is being shown
 * has to be in the document before Show runs.
 */
#include "views/ecg_strip_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "document/document_context.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/recording_canvas.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "support/screen_golden.h"
#include "views/area_messages.h"
#include "views/beat_annotation_area.h"
#include "views/beat_label_area.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_edit_window.h"
#include "views/ecg_strip_painter.h"
#include "views/hit_record.h"
#include "views/sample_slot_hint.h"
#include "views/strip_recording.h"
#include "views/strip_samples.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

using viewstest::StripRecording;

// Samples per second, so one sample lasts 8 ms; used to turn a cursor time into the sample a hit
// test should answer.
constexpr int kEcgStripAreaRate = 125;
// The first three ids are sent to the area as the message itself; kUserMarker travels as the
// wparam of a beat query and widens that query to events.
constexpr uint32_t kNextPage = 32783;
constexpr uint32_t kPreviousPage = 32784;
constexpr uint32_t kTakeCursor = 32823;
constexpr uint32_t kUserMarker = 32872;

// A layout root shown in a test's top-level window instead of a view.
class HostRoot : public CViewConfiguration {
 public:
  // The host is not owned; TearDown resets the root before it destroys the host window.
  explicit HostRoot(win::Window* host) : CViewConfiguration(1, 1, 1), host_(host) {}
  win::Window* GetParentWindow() const override { return host_; }

 private:
  win::Window* host_;
};

// Stands in for the rest of a layout: writes down the messages the root passes down, and answers
// the selected-kind query when given a kind.
class LogArea : public CViewArea {
 public:
  LogArea(CViewAreaConfig* config, std::vector<uint32_t>* log, const int* kind)
      : CViewArea(config, nullptr), log_(log), kind_(kind) {}
  int OnMessage(uint32_t msg, win::WParam, win::LParam lparam) override {
    log_->push_back(msg);
    // The kind is read through the pointer at the time of the query, so a test can set it before
    // or after the layout is built. With a negative kind the query counts as unanswered: the
    // result is 0 and the caller's variable is left untouched.
    if (msg == areamsg::kSelectedSampleKind && *kind_ >= 0) {
      *reinterpret_cast<int*>(lparam) = *kind_;
      return 1;
    }
    return 0;
  }

 private:
  std::vector<uint32_t>* log_;
  const int* kind_;
};

class LogNode : public CViewAreaConfig {
 public:
  // Both pointers lead to members of the fixture and are handed on to the area; they have to stay
  // valid as long as the area lives.
  LogNode(std::vector<uint32_t>* log, const int* kind)
      : CViewAreaConfig({}, {1, 1}, {0, 0}, false), log_(log), kind_(kind) {}
  std::unique_ptr<CViewArea> CreateArea(CZK470Doc*) override {
    return std::make_unique<LogArea>(this, log_, kind_);
  }

 private:
  std::vector<uint32_t>* log_;
  const int* kind_;
};

CPosition TopLeft() { return {CXPosition{-1, 0, 0}, CYPosition{-1, 0, 0}}; }
CPosition AtBottom() { return {CXPosition{-1, 0, 0}, CYPosition{-1, 1, 0}}; }

// A recording in a document, a top-level window standing in for the view, and in it one strip
// window (the main strip, slot -1, or a sample window of a slot) whose strip area fills it. The
// strip may carry the beat-annotation and beat-label rows as the layouts place them.
class StripAreaTest : public testing::Test {
 protected:
  struct Options {
    int channels = 2;
    int slot = -1;  // -1: the main strip window
    // Takes effect for the main strip only: Show adds no rows when a sample slot is given.
    bool rows = false;
    int width = 900;
    int height = 260;
  };

  // Takes things down from the inside out: areas, nodes, host window, then the recording whose
  // document the areas use. Each step copes with something that was never built or is already
  // gone, since one test calls this in the middle of its run and the framework calls it again at
  // the end.
  void TearDown() override {
    if (root_) root_->DestroyAreas();
    root_.reset();
    if (host_.IsWindow()) host_.DestroyWindow();
    recording_.reset();
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
  }

  // Called ahead of Show by tests that have to change the recording before any area reads it.
  void Open(int channels) { recording_ = std::make_unique<StripRecording>(2, channels); }

  // Builds the layout in the order it needs: resources, host window, node tree, areas, data,
  // layout. A failed ASSERT leaves this function only, so the calling test carries on after it.
  void Show(const Options& options) {
    // A recording opened earlier is kept, and options.channels then has no effect.
    if (!recording_) Open(options.channels);
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
    // The class labels of the rows and the units of the calibration bars.
    platform::Resources().ExePack().AddTexts(SampleWindowTexts());
    static constexpr platform::StringEntry kUnits[] = {{16003, " s"}, {16004, " mV"}};
    platform::Resources().ExePack().AddStrings(kUnits);
    ASSERT_TRUE(host_.Create(nullptr, {0, 0, options.width, options.height}, win::kWsVisible));
    root_ = std::make_unique<HostRoot>(&host_);
    root_->AddChild(std::make_unique<LogNode>(&root_log_, &legend_kind_));
    std::unique_ptr<CECGSampleWindowConfig> window;
    const gfx::Size min_size{options.width / 2, options.height - 40};
    if (options.slot < 0) {
      window = std::make_unique<CECGStripWindowConfig>(TopLeft(), min_size, gfx::Size{1000, 1000}, false);
    } else {
      window = std::make_unique<CECGSampleWindowConfig>(TopLeft(), min_size, gfx::Size{1000, 1000}, false,
                                                        options.slot);
    }
    std::unique_ptr<CSampleStripAreaConfig> strip;
    if (options.slot < 0) {
      strip =
          std::make_unique<CECGStripAreaConfig>(TopLeft(), gfx::Size{255, 90}, gfx::Size{1000, 1000}, true);
    } else {
      strip = std::make_unique<CSampleStripAreaConfig>(TopLeft(), gfx::Size{255, 90}, gfx::Size{1000, 1000},
                                                       true);
    }
    if (options.rows && options.slot < 0) {
      strip->AddChild(std::make_unique<CBeatAnnotationAreaConfig>(AtBottom(), gfx::Size{255, 32},
                                                                  gfx::Size{1000, 0}, true));
      strip->AddChild(
          std::make_unique<CBeatLabelAreaConfig>(TopLeft(), gfx::Size{255, 20}, gfx::Size{1000, 0}, true));
    }
    // The plain pointers are taken before ownership moves into the tree; they are how the
    // accessors below find the areas.
    strip_node_ = strip.get();
    window->AddChild(std::move(strip));
    window_node_ = window.get();
    root_->AddChild(std::move(window));
    ASSERT_TRUE(root_->CreateAreas(&Doc()));
    root_->AttachData(nullptr);
    ASSERT_TRUE(root_->Layout({0, 0, options.width, options.height}));
    // Work queued while the layout was built runs first and the log is emptied afterwards, so a
    // test finds only the messages it caused itself.
    win::Windows().RunPending();
    root_log_.clear();
  }

  CZK470Doc& Doc() { return recording_->Doc(); }
  CSampleStripArea& Area() { return *dynamic_cast<CSampleStripArea*>(strip_node_->GetArea()); }
  // Valid for slot -1 only. A sample window's area is not a CECGStripArea, so the cast would give
  // null and the dereference would be undefined; tests of sample slots use Area().
  CECGStripArea& Main() { return *dynamic_cast<CECGStripArea*>(strip_node_->GetArea()); }
  CECGSampleWnd& Window() {
    auto* area = dynamic_cast<CWindowArea*>(window_node_->GetArea());
    return *dynamic_cast<CECGSampleWnd*>(area->GetHostedWindow());
  }
  int Message(uint32_t msg, win::WParam wparam = 0, win::LParam lparam = 0) {
    // Calls the area directly, without passing through its window, so the result is the area's own
    // answer.
    return Area().OnMessage(msg, wparam, lparam);
  }
  bool RootGot(uint32_t msg) const { return std::count(root_log_.begin(), root_log_.end(), msg) > 0; }
  // Lays the whole recording open to navigation: range and displayed span are all of it.
  void WholeRecordingNavigable() {
    Doc().SetTimeRangeStart(Millis{0});
    Doc().SetTimeRangeEnd(Millis{120000});
    Doc().SetSpanStartMs(Millis{0});
    Doc().SetSpanEndMs(Millis{120000});
  }
  // Beats of the working list at these samples, all normal.
  void PlaceBeats(const std::vector<int>& positions) {
    // Replaces the recording's beats, so the index of a position in the argument is also its index
    // in the list, as the hit tests expect.
    Doc().GetQRSList().RemoveAll();
    for (const int position : positions) Doc().GetQRSList().Append(TQRSComplex(position, kClassNormal, '!'));
  }

  std::unique_ptr<StripRecording> recording_;
  win::Window host_;
  std::unique_ptr<HostRoot> root_;
  CViewAreaConfig* window_node_ = nullptr;
  CViewAreaConfig* strip_node_ = nullptr;
  std::vector<uint32_t> root_log_;
  int legend_kind_ = -1;
};

TEST_F(StripAreaTest, PagesTheCurrentPositionThroughTheRecording) {
  Show({});
  WholeRecordingNavigable();
  const int d = Main().GetWindowMs();
  ASSERT_GT(d, 6000);
  struct Case {
    const char* name;
    uint32_t command;
    int range_start;
    int from;
    int want;
  };
  // With d = 9000 the targets are 13500 from 0, 39000 from 30000, and 119999 from 119900 because
  // 128900 lies past the end. Going back from d + d / 3 = 12000 leaves 3000, within a third of a
  // strip, so the start is taken; from 10500 it leaves 1500, which lies before the range start of
  // 2000.
  const Case cases[] = {
      {"forward from 0: one and a half strips", kNextPage, 0, 0, d * 3 / 2},
      {"forward: one strip", kNextPage, 0, 30000, 30000 + d},
      {"forward past the range end: 1 ms before it", kNextPage, 0, 120000 - 100, 120000 - 1},
      {"back: one strip", kPreviousPage, 0, 60000, 60000 - d},
      {"back to within a third of a strip: the range start", kPreviousPage, 0, d + d / 3, 0},
      {"back before a later range start: that start", kPreviousPage, 2000, d + 1500, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc().SetTimeRangeStart(Millis{c.range_start});
    Doc().SetCurrentPosition(Millis{c.from});
    root_log_.clear();
    EXPECT_EQ(Message(c.command), 1);
    EXPECT_EQ(Doc().GetCurrentPosition().value(), c.want);
    // The current position sits a third of the way into the strip: for d = 9000 and position 39000
    // the strip runs from 36000 to 45000. Near the beginning the start is held at 0, and the end
    // follows from the held start, so the strip keeps its full length.
    EXPECT_EQ(Doc().GetStripStartMs().value(), std::max(0, c.want - d / 3));
    EXPECT_EQ(Doc().GetStripEndMs().value(), Doc().GetStripStartMs().value() + d);
    EXPECT_TRUE(RootGot(areamsg::kPositionPaged));
    EXPECT_TRUE(RootGot(areamsg::kStripRecomputed));
  }
}

TEST_F(StripAreaTest, AnswersWhatLiesAtAPoint) {
  Show({});
  const gfx::Rect r = Main().GetRect();
  // Half a sample past sample 7500: the free position rounds up to 7501.
  Doc().SetCurrentPosition(Millis{60004});
  Main().Refresh(true);
  PlaceBeats({7000, 7100, 7200});
  Doc().GetEventList().RemoveAll();
  Doc().GetEventList().Append(TEvent(7050, 7050, kClassPaceMaker));
  Doc().GetEventList().Append(TEvent(7300, 7400, 6));
  // Two overlapping beat cells (the nearer centre wins) and two event cells.
  Window().BeatLabelCells() = {CLabelCell({100, 0, 130, 10}, 1, 0, '!'),
                               CLabelCell({120, 0, 150, 10}, 15, 1, '!'),
                               CLabelCell({300, 0, 320, 10}, 9, 2, '!')};
  Window().EventLabelCells() = {CLabelCell({400, 0, 420, 10}, kClassPaceMaker, 0, '!'),
                                CLabelCell({500, 0, 520, 10}, 6, 1, '!')};
  // With no cell there, a click lands on the sample nearest the time the position cursor names,
  // the sample a beat inserted there gets: rounded, as every time becomes a sample.
  int cursor_ms = 0;
  Message(areamsg::kStripCursorTimeMs, 0, reinterpret_cast<win::LParam>(&cursor_ms));
  const SamplePos cursor_sample = ToSamples(Millis(cursor_ms), kEcgStripAreaRate);
  struct Case {
    const char* name;
    uint32_t msg;
    win::WParam wparam;
    gfx::Point point;
    CHitRecord want;
  };
  const int y = r.top + 20;
  // A kind of 0 in the expected record means a cell was hit, 1 that none was. The overlapping
  // cells have their centres at 115 and 135: x = 126 is 11 from the first and 9 from the second,
  // so beat 1 wins, while x = 121 is 6 and 14 away, so beat 0 does. An event spanning samples,
  // such as 7300 to 7400, answers with its start.
  const Case cases[] = {
      {"below the strip", areamsg::kBeatAtPoint, 0, {310, r.bottom}, {310, r.bottom, 1, SamplePos(-1), -1}},
      {"a beat cell", areamsg::kBeatAtPoint, 0, {305, y}, {305, y, 0, SamplePos(7200), 2}},
      {"overlapping cells: the nearer centre",
       areamsg::kBeatAtPoint,
       0,
       {126, y},
       {126, y, 0, SamplePos(7100), 1}},
      {"overlapping cells: the other one",
       areamsg::kBeatAtPoint,
       0,
       {121, y},
       {121, y, 0, SamplePos(7000), 0}},
      {"no cell: the sample under the cursor, not the mouse",
       areamsg::kBeatAtPoint,
       0,
       {700, y},
       {700, y, 1, cursor_sample, -1}},
      {"events do not count for a beat", areamsg::kBeatAtPoint, 0, {405, y}, {405, y, 1, cursor_sample, -1}},
      {"they do for the user marker",
       areamsg::kBeatAtPoint,
       kUserMarker,
       {405, y},
       {405, y, 0, SamplePos(7050), 0}},
      {"an event label", areamsg::kEventAtPoint, 0, {505, y}, {505, y, 0, SamplePos(7300), 1}},
      {"a pacemaker label", areamsg::kPacemakerEventAtPoint, 0, {405, y}, {405, y, 0, SamplePos(7050), 0}},
      {"another event is no pacemaker",
       areamsg::kPacemakerEventAtPoint,
       0,
       {505, y},
       {505, y, 1, cursor_sample, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHitRecord hit;
    hit.x = c.point.x;
    hit.y = c.point.y;
    // The query returns 1 even when it hits nothing; the caller has to look at the record to tell
    // a hit from a miss.
    EXPECT_EQ(Message(c.msg, c.wparam, reinterpret_cast<win::LParam>(&hit)), 1);
    EXPECT_EQ(hit.kind, c.want.kind);
    EXPECT_EQ(hit.position, c.want.position);
    EXPECT_EQ(hit.index, c.want.index);
  }
}

TEST_F(StripAreaTest, TheCursorFollowsTheLeftButtonAndAnswersItsPlaceAndTime) {
  Show({});
  Doc().SetCurrentPosition(Millis{30000});
  Main().Refresh(true);
  const gfx::Rect r = Main().GetRect();
  const double pps = Main().GetPixelsPerSecond();
  int x = 0;
  Message(areamsg::kStripCursorX, 0, reinterpret_cast<win::LParam>(&x));
  // After a refresh the cursor rests a third of the way across, where the current position is
  // drawn.
  EXPECT_EQ(x, r.left + r.Width() / 3);
  int ms = 0;
  Message(areamsg::kStripCursorTimeMs, 0, reinterpret_cast<win::LParam>(&ms));
  // The time under the cursor is the strip's start plus the distance from the left edge, cut to
  // whole milliseconds. At 100 pixels per second, 300 pixels would be 3000 ms. Column and time are
  // both cut, hence the tolerance in the next check.
  EXPECT_EQ(ms, Doc().GetStripStartMs().value() + static_cast<int>((x - r.left) * 1000 / pps));
  EXPECT_NEAR(ms, 30000, 10) << "the reference sits under the cursor";

  gfx::Point outside{r.right + 5, r.top + 10};
  // A press outside the strip is answered with 0, which leaves it to others, and must not move the
  // cursor.
  EXPECT_EQ(Message(areamsg::kLeftButtonDown, win::kMkLButton, reinterpret_cast<win::LParam>(&outside)), 0);
  gfx::Point press{200, r.top + 10};
  EXPECT_EQ(Message(areamsg::kLeftButtonDown, win::kMkLButton, reinterpret_cast<win::LParam>(&press)), 1);
  EXPECT_EQ(Main().GetCursorX(), 200);
  // The press captures the mouse for the hosting window, so a drag keeps arriving there after it
  // has left the window; the release has to give the capture back.
  EXPECT_EQ(win::Windows().GetCapture(), &Window());
  gfx::Point drag{260, r.top + 40};
  EXPECT_EQ(Message(areamsg::kMouseMove, win::kMkLButton, reinterpret_cast<win::LParam>(&drag)), 1);
  EXPECT_EQ(Main().GetCursorX(), 260);
  // The right edge itself already counts as outside, so the cursor keeps the last place it was
  // given.
  gfx::Point edge{r.right, r.top + 40};
  Message(areamsg::kMouseMove, win::kMkLButton, reinterpret_cast<win::LParam>(&edge));
  EXPECT_EQ(Main().GetCursorX(), 260) << "the cursor stays strictly inside the strip";
  EXPECT_EQ(Message(areamsg::kLeftButtonUp, 0, reinterpret_cast<win::LParam>(&drag)), 1);
  EXPECT_EQ(win::Windows().GetCapture(), nullptr);
  gfx::Point free_move{300, r.top + 40};
  // Without the button held a move is not handled, so the cursor stays where the drag left it.
  EXPECT_EQ(Message(areamsg::kMouseMove, 0, reinterpret_cast<win::LParam>(&free_move)), 0);
  EXPECT_EQ(Main().GetCursorX(), 260);

  // Taking the cursor makes its time the current position, again at one third.
  Message(areamsg::kStripCursorTimeMs, 0, reinterpret_cast<win::LParam>(&ms));
  // The strip is laid out anew around the time taken, which puts the cursor back at one third
  // although the time it names is the same to within a millisecond.
  EXPECT_EQ(Message(kTakeCursor), 1);
  EXPECT_NEAR(Doc().GetCurrentPosition().value(), ms, 1);
  EXPECT_EQ(Main().GetCursorX(), r.left + r.Width() / 3);
  EXPECT_TRUE(RootGot(areamsg::kPositionFromCursor));
}

TEST_F(StripAreaTest, TheCursorIsDrawnInsideTheStripAndASecondDrawingErasesIt) {
  Show({});
  const gfx::Rect r = Main().GetRect();
  const int d = Main().GetCursorHalfWidth();
  // 250 * 75 * 0.0005 is 9.375, cut to 9, plus 1 gives 10, so each bar is 20 pixels wide.
  ASSERT_EQ(d, 1 + static_cast<int>(250 * 75.0 * 0.0005));
  struct Case {
    const char* name;
    int x;
    gfx::Rect top_bar;
  };
  // Around x = 400 the bar covers 390 to 410. Two pixels from the left edge it would start
  // outside, so it is moved to begin at r.left + 1; near the right edge it is moved to end at
  // r.right. Its width stays the same in both cases.
  const Case cases[] = {
      {"in the middle", 400, {400 - d, r.top + 1, 400 + d, r.top + 6}},
      {"near the left edge: clamped", r.left + 2, {r.left + 1, r.top + 1, r.left + 2 * d + 1, r.top + 6}},
      {"near the right edge: clamped", r.right - 2, {r.right - 2 * d, r.top + 1, r.right, r.top + 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Main().MoveCursor(c.x);
    // Only the drawing is clamped: the cursor keeps the x it was given, and so do the times and
    // hit tests derived from it.
    ASSERT_EQ(Main().GetCursorX(), c.x);
    gfx::RecordingCanvas canvas;
    Main().DrawCursor(canvas);
    std::vector<gfx::Rect> bars;
    for (const gfx::DisplayItem& item : canvas.Items())
      if (const auto* rect = std::get_if<gfx::rec::Rectangle>(&item)) bars.push_back(rect->rect);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0], c.top_bar);
    EXPECT_EQ(bars[1], (gfx::Rect{c.top_bar.left, r.bottom - 5, c.top_bar.right, r.bottom}));
    EXPECT_EQ(bars[0].Width(), 2 * d);
    // A mode left on the canvas would also apply to whatever is drawn there next.
    EXPECT_EQ(canvas.GetROP2(), gfx::Rop2::kCopyPen) << "the drawing mode is restored";
  }
}

// The colours of the pens that draw polylines, in order.
std::vector<gfx::Color> TracePens(const gfx::RecordingCanvas& canvas) {
  std::vector<gfx::Color> pens;
  gfx::Color current = 0;
  // A polyline item carries no colour of its own, so the pen selected last is remembered and noted
  // for each polyline that follows it.
  for (const gfx::DisplayItem& item : canvas.Items()) {
    if (const auto* pen = std::get_if<gfx::rec::SelectPen>(&item)) current = pen->pen.color;
    if (std::holds_alternative<gfx::rec::PolylineTo>(item)) pens.push_back(current);
  }
  return pens;
}

TEST_F(StripAreaTest, ColoursTheTraceByTheBeatCellsOfItsWindow) {
  Show({});
  const gfx::Rect r = Main().GetRect();
  const gfx::Color normal = CECGStripPainter::kDisplayColours[Doc().GetSettings().Color(kClassNormal)];
  const gfx::Color ves = CECGStripPainter::kDisplayColours[Doc().GetSettings().Color(kClassVES)];
  ASSERT_NE(normal, ves);

  // Without cells nothing divides the trace, so each of the two channels is drawn as a single
  // piece in the normal colour.
  Window().BeatLabelCells().clear();
  gfx::RecordingCanvas plain;
  Main().Draw(plain, r);
  EXPECT_EQ(TracePens(plain), std::vector<gfx::Color>(2, normal)) << "one piece per channel, all class 1";

  Window().BeatLabelCells() = {CLabelCell({200, 0, 220, 10}, kClassVES, 0, '!')};
  gfx::RecordingCanvas coloured;
  Main().Draw(coloured, r);
  // The cell at 200..220 cuts each trace into the part before it, the part inside it and the part
  // after it; two channels make six pieces, drawn channel by channel.
  const std::vector<gfx::Color> want = {normal, ves, normal, normal, ves, normal};
  EXPECT_EQ(TracePens(coloured), want);
  int columns = 0;
  for (const gfx::DisplayItem& item : coloured.Items())
    if (const auto* run = std::get_if<gfx::rec::PolylineTo>(&item))
      columns += static_cast<int>(run->points.size());
  // The first column of a trace is where the pen starts and is not a point of the run, so a strip
  // 600 pixels wide gives 599 points per channel, however many pieces it is cut into. A gap would
  // lower the sum, a shared column would raise it.
  EXPECT_EQ(columns, 2 * (r.Width() - 1)) << "pieces join without a gap or an overlap";
}

TEST_F(StripAreaTest, AnExampleBeforeTheRecordingStartShowsZeroThere) {
  Open(2);
  // A constant 0.5 mV from the first sample on.
  viewstest::ReplaceSamples(Doc(), {std::vector<int16_t>(7500, 100), std::vector<int16_t>(7500, 100)});
  constexpr int kKind = 6;
  Doc().GetRecordingData().example_strips[kKind][0] = 1000;
  // Set before Show, because the strip asks for the selected kind while the layout is being built.
  legend_kind_ = kKind;
  Show({.slot = 0});
  CSampleStripArea& area = Area();
  ASSERT_EQ(area.GetEventClass(), kKind);
  const int start = Doc().GetViewFields().sample_start_ms[0];
  // The example is placed a third of the way in, like the current position of the main strip, but
  // the start is not held at 0: with a strip of 9000 ms it is 1000 - 3000 = -2000.
  EXPECT_EQ(start, 1000 - area.GetWindowMs() / 3);
  ASSERT_LT(start, 0);
  EXPECT_EQ(Doc().GetViewFields().sample_end_ms[0], start + area.GetWindowMs());

  const std::vector<int32_t>& uv = area.Microvolts(0);
  ASSERT_EQ(uv.size(), static_cast<size_t>(area.GetRect().Width()));
  // The raw value 100 reads as 500 microvolts. Columns before sample 0 have to be exactly 0 and
  // the rest exactly 500, so a value blended across the start would fail one of the two checks.
  const auto first_signal = std::find(uv.begin(), uv.end(), 500);
  ASSERT_NE(first_signal, uv.end());
  EXPECT_TRUE(std::all_of(uv.begin(), first_signal, [](int32_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(first_signal, uv.end(), [](int32_t v) { return v == 500; }));
  // The recording starts -start ms into the strip.
  const int start_column = static_cast<int>(-start * area.GetStripPixelsPerSecond() / 1000);
  EXPECT_NEAR(first_signal - uv.begin(), start_column, 2);
}

// The header reads the rate as the summary rounds it: 51.77 per minute reads 52, not 51.
TEST_F(StripAreaTest, TheHeaderRateIsTheRoundedRateAtTheReferenceBeat) {
  constexpr int kKind = 6;
  Open(2);
  Doc().GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 1);
  // The trend setting 1 stands for an average over eight beats, which is why exactly eight
  // intervals follow the reference beat below.
  ASSERT_EQ(Doc().GetHRAverageBeats(), 8);
  // The reference at 1000 ms is the beat at sample 125; its eight intervals sum to 1159 samples.
  std::vector<int> positions = {125};
  // Seven intervals of 145 and one of 144 sum to 1159 samples. Eight beats in that time are 8 * 60
  // * 125 / 1159 = 51.77 per minute, which separates rounding (52) from cutting off (51).
  for (const int interval : {145, 145, 145, 145, 145, 145, 145, 144})
    positions.push_back(positions.back() + interval);
  PlaceBeats(positions);
  Doc().GetRecordingData().example_strips[kKind][0] = 1000;
  legend_kind_ = kKind;
  Show({.slot = 0});
  ASSERT_EQ(Area().GetEventClass(), kKind);
  EXPECT_EQ(Window().GetHeartRate(), 52);
}

TEST_F(StripAreaTest, AHintForAnotherSlotLeavesTheExampleAlone) {
  constexpr int kKind = 6;
  Open(2);
  Doc().GetRecordingData().example_strips[kKind][1] = 30000;
  legend_kind_ = kKind;
  Show({.slot = 1});
  const int before = Doc().GetViewFields().sample_start_ms[1];
  EXPECT_EQ(before, 30000 - Area().GetWindowMs() / 3);
  // The new time is written without telling the layout, so the strip goes on showing the old
  // example until a hint addressed to its slot arrives.
  Doc().GetRecordingData().example_strips[kKind][1] = 50000;
  struct Case {
    const char* name;
    int slot;  // -1: no slot object
    int want;
  };
  // The strip's own slot has to come last: it moves the stored start, after which the expected
  // value of the other cases would no longer hold.
  const Case cases[] = {
      {"slot 0", 0, before},
      {"slot 2", 2, before},
      {"its own slot", 1, 50000 - Area().GetWindowMs() / 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSampleSlotHint hint(c.slot);
    root_->NotifyAll(nullptr, hint::kDocumentChanged, &hint);
    EXPECT_EQ(Doc().GetViewFields().sample_start_ms[1], c.want);
  }
}

TEST_F(StripAreaTest, TheMainStripKeepsItsWindowWhenTheExampleKindChanges) {
  Show({});
  Doc().SetCurrentPosition(Millis{60000});
  root_->NotifyAll(nullptr, hint::kPositionMoved, nullptr);
  const int start = Doc().GetStripStartMs().value();
  // The start the two hints below must leave alone, again a third of a strip before the position.
  ASSERT_EQ(start, 60000 - Main().GetWindowMs() / 3);
  // Its reference is the current position, not an example: writing it as the start would move
  // every later cursor time and hit test by a third of a strip.
  for (const int hint : {hint::kEventKindChosen, hint::kExampleTimeChanged}) {
    root_->NotifyAll(nullptr, hint, nullptr);
    EXPECT_EQ(Doc().GetStripStartMs().value(), start) << hint;
  }
}

TEST_F(StripAreaTest, AnswersTheStripLengthAndSizesItsColumnsFromTheArea) {
  for (const int width : {600, 3747}) {
    SCOPED_TRACE(width);
    // Show expects a fixture without a layout, so the previous one is taken down first, together
    // with its recording.
    TearDown();
    Show({.width = width + 2});
    const gfx::Rect r = Main().GetRect();
    // This query writes a double through the lparam, unlike the cursor queries, which write an
    // int; a variable of the wrong type would be overwritten or misread.
    double length = 0;
    EXPECT_EQ(Message(areamsg::kStripLengthMs, 0, reinterpret_cast<win::LParam>(&length)), 1);
    EXPECT_DOUBLE_EQ(length, r.Width() * 1000 / Main().GetPixelsPerSecond());
    for (int channel = 0; channel < 2; ++channel) {
      // The buffers hold one entry per pixel column of the area and have to grow with it; the wide
      // case would overrun any buffer sized for a narrow strip. The last point lies on the right
      // edge, so the trace fills the area at both widths.
      EXPECT_EQ(Main().Points(channel).size(), static_cast<size_t>(r.Width()));
      EXPECT_EQ(Main().Microvolts(channel).size(), static_cast<size_t>(r.Width()));
      EXPECT_EQ(Main().Points(channel).back().x, r.right);
    }
  }
}

TEST_F(StripAreaTest, CaliperModeReplacesTheCursorAndGivesItBack) {
  Show({});
  Main().MoveCursor(333);
  // The wparam switches the mode on with 1 and off with 0, and the document's caliper field has to
  // follow each time.
  EXPECT_EQ(Message(areamsg::kCaliper, 1), 1);
  EXPECT_EQ(Doc().GetViewFields().caliper, 1);
  ASSERT_NE(Main().GetCaliper(), nullptr);
  EXPECT_EQ(Main().GetCaliper()->GetState(), CCaliper::kStateOn);
  gfx::RecordingCanvas with_caliper;
  Main().Draw(with_caliper, Main().GetRect());
  // The cursor's two bars are the only rectangles a drawing of the strip records, so finding none
  // means no cursor, and the count of two further down means it is back.
  for (const gfx::DisplayItem& item : with_caliper.Items())
    EXPECT_FALSE(std::holds_alternative<gfx::rec::Rectangle>(item)) << "no position cursor";

  EXPECT_EQ(Message(areamsg::kCaliper, 0), 1);
  EXPECT_EQ(Doc().GetViewFields().caliper, 0);
  EXPECT_EQ(Main().GetCursorX(), 333) << "the cursor comes back where it stood";
  gfx::RecordingCanvas without;
  Main().Draw(without, Main().GetRect());
  int bars = 0;
  for (const gfx::DisplayItem& item : without.Items())
    bars += std::holds_alternative<gfx::rec::Rectangle>(item) ? 1 : 0;
  EXPECT_EQ(bars, 2);
}

// The calibration labels stay beside the 1 mV bar and above the 1 s bar (which lies two pixels
// under the label's box), clear of the bars and of the interval row below, each in the strip's
// own font: a narrowed one reads as "1m" on the screen.
TEST_F(StripAreaTest, CalibrationLabelsStayClearOfTheirBars) {
  Show({.rows = true});
  win::Windows().RunPending();
  const std::vector<std::string> lines = testsupport::RecordedScreen(Window());
  int found = 0;
  std::string font;
  for (const std::string& line : lines) {
    // A text line does not name its font, so the latest font selection is kept for the check at
    // the end of the loop.
    if (line.rfind("SelectFont ", 0) == 0) font = line;
    const bool volts = line.find("\"1 mV\"") != std::string::npos;
    const bool seconds = line.find("\"1 s\"") != std::string::npos;
    if (line.rfind("DrawText ", 0) != 0 || (!volts && !seconds)) continue;
    ++found;
    int left = 0, top = 0, right = 0, bottom = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The first four numbers are the box the label was given; the last bracket on the line holds
    // the extent the text really takes up. It is searched from the end so that a bracket inside
    // the text is not mistaken for it.
    ASSERT_EQ(std::sscanf(line.c_str(), "DrawText %d,%d,%d,%d", &left, &top, &right, &bottom), 4);
    ASSERT_EQ(std::sscanf(line.c_str() + line.rfind(" ["), " [%d,%d,%d,%d]", &x0, &y0, &x1, &y1), 4);
    EXPECT_GE(x0, left) << line;
    EXPECT_LE(x1, right) << line;
    if (seconds) EXPECT_LE(y1, bottom + 2) << line;
    // The word "width" in a font line marks a font with a forced width, which is how a narrowed
    // one shows up here.
    EXPECT_EQ(font.find(" width "), std::string::npos) << font << " for " << line;
  }
  // Without this the test would pass when neither label was painted, since the loop would then
  // check nothing.
  EXPECT_GE(found, 2);
}

TEST_F(StripAreaTest, PaintingEqualsTheGoldenDisplayList) {
  Show({.rows = true});
  // A fixed position, the notification and the emptied queue come before the recording, so the
  // list compared with the stored one is that of a settled screen at 45 s.
  Doc().SetCurrentPosition(Millis{45000});
  root_->NotifyAll(nullptr, hint::kPositionMoved, nullptr);
  win::Windows().RunPending();
  testsupport::ExpectScreenGolden("views", "ecg_strip_area", testsupport::RecordedScreen(Window()));
}

}  // namespace
