/*
 * Checks how beats become the text cells and label cells of a sample window and how two rows draw
 * them. The fixture stacks an annotation row over a label row; the tests add beats by sample
 * number, call Show to create the areas and move the strip's span with ShowStrip. The annotation
 * row rebuilds both cell lists in the window, and the label row draws from them without
 * rebuilding. Beats therefore have to be in place before the hint that triggers the rebuild.
 */
#include "views/beat_annotation_area.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/view_hints.h"
#include "gfx/recording_canvas.h"
#include "views/beat_label_area.h"
#include "views/sample_window_fixture.h"

namespace gfx {
// GoogleTest finds PrintTo through the argument's namespace, so this one has to sit in gfx, while
// those for the global cell types sit outside it.
inline void PrintTo(const Rect& r, std::ostream* out) {
  *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace gfx

inline void PrintTo(const CTextCell& c, std::ostream* out) {
  *out << "{" << c.rect.left << ".." << c.rect.right << " \"" << c.upper << "\" \"" << c.lower << "\"}";
}
// The mark goes out as an int, so '!' shows as 33 and a prior class as its code.
inline void PrintTo(const CLabelCell& c, std::ostream* out) {
  *out << "{" << c.rect.left << ".." << c.rect.right << " class " << c.code << " index " << c.index
       << " mark " << int{c.mark} << "}";
}

namespace {

using viewstest::SampleWindowFixture;

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  // With start 0, rfind can match at the front of the line and nowhere else, so this is a prefix
  // test.
  for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// At 100 pixels per second one pixel is 10 ms; at 125 samples per second one sample is 8 ms.
// The beats: 9.0 s, 10.2 s, 11.0 s twice (a duplicate, hand-edited), 12.4 s, 14.0 s, 20.0 s.
class BeatAnnotationTest : public SampleWindowFixture {
 protected:
  void SetUp() override {
    SampleWindowFixture::SetUp();
    // Slot -1 gives the window that follows the strip's own span; slots 0 and 1 have spans of
    // their own in the document's view fields.
    window_ = AddSampleWindow(-1);
    annotation_ = AddRow<CBeatAnnotationAreaConfig>(window_, viewstest::TopLeft(), {300, 32});
    labels_ = AddRow<CBeatLabelAreaConfig>(window_, viewstest::Below(0), {300, 20});
  }
  void AddHandMadeBeats() {
    AddBeat(1125, kClassNormal);
    AddBeat(1275, kClassNormal);
    AddBeat(1375, kClassVES);
    AddBeat(1375, kClassSVES, kClassNormal);
    AddBeat(1550, kClassNormal);
    AddBeat(1750, kClassNormal);
    AddBeat(2500, kClassNormal);
  }
  // Both ends are set before the one hint goes out, so the rebuild sees a complete span. A span of
  // 3000 ms fills the 300 pixels of a row.
  void ShowStrip(int start_ms, int end_ms) {
    doc_->SetStripStartMs(Millis{start_ms});
    doc_->SetStripEndMs(Millis{end_ms});
    root_->NotifyAll(nullptr, hint::kPositionMoved, nullptr);
  }
  CECGSampleWnd& Window() { return WindowOf(window_); }
  // Needs Show beforehand, since it uses the node's area at once. The canvas is new on each call,
  // so the lines come from this drawing alone.
  std::vector<std::string> DrawnLines(CViewAreaConfig* node) {
    gfx::RecordingCanvas canvas;
    node->GetArea()->Draw(canvas, node->GetArea()->GetRect());
    return canvas.Lines();
  }

  CECGSampleWindowConfig* window_ = nullptr;
  CBeatAnnotationAreaConfig* annotation_ = nullptr;
  CBeatLabelAreaConfig* labels_ = nullptr;
};

TEST_F(BeatAnnotationTest, CellsOfAHandMadeBeatList) {
  AddHandMadeBeats();
  Show();
  using T = CTextCell;
  using L = CLabelCell;
  struct Case {
    const char* name;
    int start;
    std::vector<T> texts;
    std::vector<L> labels;
  };
  // A beat's column is its distance from the start in ms divided by 10, plus 1: 10200 ms seen from
  // 10000 gives 21, and its label cell reaches 12 px to each side, 9 to 33. A gap at an edge gets
  // the interval that crosses it when wider than 30 px, as 300 - 241 = 59 does with 14.0 - 12.4 s
  // = 1600 ms. The mark is the beat's prior class, here 1 for index 3, or '!' where the beat was
  // added without one.
  const Case kCases[] = {
      {"a duplicate beat has no rate; a gap of 59 px at the right gets the crossing interval",
       10000,
       {T({21, 0, 101, 32}, "800", "75"), T({101, 0, 101, 32}, "0", "--"), T({101, 0, 241, 32}, "1400", "43"),
        T({241, 0, 300, 32}, "1600", "38")},
       {L({9, 0, 33, 32}, 1, 1, '!'), L({89, 0, 113, 32}, 15, 2, '!'), L({89, 0, 113, 32}, 9, 3, 1),
        L({229, 0, 253, 32}, 1, 4, '!')}},
      {"a gap of 36 px at the left gets the crossing interval",
       9850,
       {T({0, 0, 36, 32}, "1200", "50"), T({36, 0, 116, 32}, "800", "75"), T({116, 0, 116, 32}, "0", "--"),
        T({116, 0, 256, 32}, "1400", "43"), T({256, 0, 300, 32}, "1600", "38")},
       {L({24, 0, 48, 32}, 1, 1, '!'), L({104, 0, 128, 32}, 15, 2, '!'), L({104, 0, 128, 32}, 9, 3, 1),
        L({244, 0, 268, 32}, 1, 4, '!')}},
      {"a gap of exactly 30 px gets none",
       9910,
       {T({30, 0, 110, 32}, "800", "75"), T({110, 0, 110, 32}, "0", "--"), T({110, 0, 250, 32}, "1400", "43"),
        T({250, 0, 300, 32}, "1600", "38")},
       {L({18, 0, 42, 32}, 1, 1, '!'), L({98, 0, 122, 32}, 15, 2, '!'), L({98, 0, 122, 32}, 9, 3, 1),
        L({238, 0, 262, 32}, 1, 4, '!')}},
      {"one beat in view: the intervals on both sides",
       13000,
       {T({0, 0, 101, 32}, "1600", "38"), T({101, 0, 300, 32}, "6000", "10")},
       {L({89, 0, 113, 32}, 1, 5, '!')}},
      {"no beat in view: the interval that holds the view", 14100, {T({0, 0, 300, 32}, "6000", "10")}, {}},
      {"past the last beat: nothing", 21000, {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ShowStrip(c.start, c.start + 3000);
    EXPECT_EQ(Window().TextCells(), c.texts);
    EXPECT_EQ(Window().BeatLabelCells(), c.labels);
  }
}

// A beat's rate is its interval's rate rounded half up, as every rate the program shows.
TEST_F(BeatAnnotationTest, RatesRoundTheIntervalHalfUp) {
  AddBeat(1125, kClassNormal);
  AddBeat(1231, kClassNormal);  // 848 ms: 70.75
  AddBeat(1293, kClassNormal);  // 496 ms: 120.97
  AddBeat(1393, kClassNormal);  // 800 ms: 75
  Show();
  ShowStrip(9000, 12000);
  std::vector<std::pair<std::string, std::string>> texts;
  for (const CTextCell& cell : Window().TextCells()) texts.emplace_back(cell.upper, cell.lower);
  // The last beat lies at column 215 and leaves 85 px free at the right, but no later beat exists,
  // so there is no fourth cell.
  EXPECT_EQ(texts,
            (std::vector<std::pair<std::string, std::string>>{{"848", "71"}, {"496", "121"}, {"800", "75"}}));
}

TEST_F(BeatAnnotationTest, AnEmptyBeatListLeavesNoCellsAndNothingDrawn) {
  Show();
  // Cells planted by hand show that the rebuild empties both lists even when there is no beat to
  // put in.
  Window().TextCells().emplace_back(gfx::Rect{0, 0, 5, 5}, "stale", "stale");
  Window().BeatLabelCells().emplace_back();
  ShowStrip(10000, 13000);
  EXPECT_TRUE(Window().TextCells().empty());
  EXPECT_TRUE(Window().BeatLabelCells().empty()) << "so no beat can be hit in this window";
  EXPECT_EQ(Count(DrawnLines(annotation_), "LineTo"), 0);
  EXPECT_EQ(Count(DrawnLines(labels_), "DrawText"), 0);
}

TEST_F(BeatAnnotationTest, TheRRModesChooseTheTextsButTheLineAndTicksStay) {
  AddHandMadeBeats();
  Show();
  ShowStrip(10000, 13000);
  struct Case {
    const char* name;
    int rr_mode;
    int rr_mode_min;
    int texts;
  };
  // Four cells, one of them without width (two beats on one sample): no room for its texts.
  const Case kCases[] = {
      {"both", 1, 1, 6}, {"intervals only", 1, 0, 3}, {"rates only", 0, 1, 3}, {"neither", 0, 0, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kResRRMode, c.rr_mode);
    doc_->GetSettings().SetInt(SettingKey::kResRRModeMin, c.rr_mode_min);
    // No hint is sent between the cases: drawing the same cells again is enough to follow the
    // changed settings.
    const std::vector<std::string> lines = DrawnLines(annotation_);
    EXPECT_EQ(Count(lines, "DrawText"), c.texts);
    // The line, a tick at every cell's left edge right of the area's edge and one at the end.
    EXPECT_EQ(Count(lines, "LineTo"), 1 + 4 + 1);
  }
}

// The beat at 1300 is of a class without a label and must draw nothing. The star appears where a
// beat was added with a prior class. For the beat at 1275, column 21, the text box runs from 9 -
// 20 = -11 to 33 + 20 = 53.
TEST_F(BeatAnnotationTest, LabelsOnlyForBeatClassesAndAStarWhenEditedByHand) {
  AddBeat(1275, kClassNormal);
  AddBeat(1300, kClassATypical);
  AddBeat(1375, kClassVES, kClassNormal);
  AddBeat(1400, kClassPacedBeat, kPriorInserted);
  Show();
  ShowStrip(10000, 13000);
  std::vector<std::string> texts;
  for (const std::string& line : DrawnLines(labels_)) {
    if (line.rfind("DrawText", 0) == 0) texts.push_back(line.substr(0, line.find(" at ")));
  }
  // The cells lie 12 px each side of the beat; the text box 20 px more, from 3 px below the top.
  EXPECT_EQ(texts, (std::vector<std::string>{"DrawText -11,35,53,52 0x125 \"N\"",
                                             "DrawText 69,35,133,52 0x125 \"*V\"",
                                             "DrawText 89,35,153,52 0x125 \"*PB\""}));
}

// Two beats on one sample write one label, not one over the other: an ectopic beat's before a
// normal one's, whichever comes first.
TEST_F(BeatAnnotationTest, BeatsOnOneSampleWriteOneLabelTheEctopicOneFirst) {
  struct Case {
    int first;
    int second;
    const char* shown;
  };
  constexpr Case kCases[] = {{kClassNormal, kClassVES, "\"V\""},
                             {kClassVES, kClassNormal, "\"V\""},
                             {kClassSVES, kClassVES, "\"V\""}};
  Show();
  int start = 10000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    doc_->GetQRSList().RemoveAll();
    AddBeat(1275, kClassNormal);
    AddBeat(1375, c.first);
    AddBeat(1375, c.second);
    // A span of its own, so that the cells are made again from the new beats.
    ShowStrip(start, start + 3000);
    // 8 ms is one sample; the beats at 10200 and 11000 ms stay in view in each of the three spans.
    start += 8;
    std::vector<std::string> texts;
    for (const std::string& line : DrawnLines(labels_)) {
      if (line.rfind("DrawText", 0) == 0)
        texts.push_back(line.substr(line.find('"'), line.rfind('"') - line.find('"') + 1));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"\"N\"", c.shown}));
  }
}

TEST_F(BeatAnnotationTest, ACountsHintRepaintsTheLabelsWithoutRebuildingTheCells) {
  AddHandMadeBeats();
  Show();
  ShowStrip(10000, 13000);
  // Flushes the paints left from showing the window, so that UpdateRect later holds what the hint
  // alone made invalid.
  win::Windows().RunPending();
  const std::vector<CLabelCell> before = Window().BeatLabelCells();
  doc_->GetQRSList().SetClass(2, kClassSVES);
  labels_->NotifyAll(nullptr, hint::kCountsChanged, nullptr);
  EXPECT_EQ(Window().BeatLabelCells(), before);
  EXPECT_EQ(Window().UpdateRect(), labels_->GetArea()->GetRect());
  // The annotation row does rebuild on it: the cells then carry the new class.
  annotation_->NotifyAll(nullptr, hint::kCountsChanged, nullptr);
  // Entry 1 is the beat with index 2, because beat 0 at 9.0 s lies left of the view.
  EXPECT_EQ(Window().BeatLabelCells()[1].code, kClassSVES);
}

TEST_F(BeatAnnotationTest, ARowFollowsOnlyTheHintsOfItsOwnSlot) {
  AddHandMadeBeats();
  CECGSampleWindowConfig* sample = AddSampleWindow(1, 100);
  auto* sample_row = AddRow<CSampleAnnotationAreaConfig>(sample, viewstest::TopLeft(), {300, 32});
  doc_->GetViewFields().sample_start_ms[1] = 10000;
  doc_->GetViewFields().sample_end_ms[1] = 13000;
  Show();
  EXPECT_EQ(WindowOf(sample).TextCells().size(), 4u) << "built at layout from the slot's window";
  struct Case {
    const char* name;
    int slot;  // of the hint object, -1 none
    bool sample_rebuilt;
    bool strip_rebuilt;
  };
  // A window follows a hint with a slot object when the slot is its own; the strip's window has
  // slot -1 and follows neither 0 nor 1. A hint without an object concerns both.
  const Case kCases[] = {
      {"slot 0", 0, false, false}, {"slot 1", 1, true, false}, {"no slot object", -1, true, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both lists are emptied first, so cells found after the hint can only come from a rebuild.
    WindowOf(sample).TextCells().clear();
    Window().TextCells().clear();
    doc_->SetStripStartMs(Millis{10000});
    doc_->SetStripEndMs(Millis{13000});
    TSampleSlotHint slot_hint(c.slot);
    root_->NotifyAll(nullptr, hint::kDocumentChanged, c.slot >= 0 ? &slot_hint : nullptr);
    EXPECT_EQ(!WindowOf(sample).TextCells().empty(), c.sample_rebuilt);
    EXPECT_EQ(!Window().TextCells().empty(), c.strip_rebuilt);
  }
  EXPECT_EQ(dynamic_cast<CSampleAnnotationArea*>(sample_row->GetArea())->GetSampleSlot(), 1);
}

TEST_F(BeatAnnotationTest, AnExampleThatStartsBeforeTheRecordingIsStillAnnotated) {
  AddBeat(100, kClassNormal);
  AddBeat(200, kClassVES);
  CECGSampleWindowConfig* sample = AddSampleWindow(0, 100);
  AddRow<CSampleAnnotationAreaConfig>(sample, viewstest::TopLeft(), {300, 32});
  // Beat 100 is at 800 ms, which is 1300 ms after this start: column 130 + 1 = 131. No beat comes
  // before it, so the wide gap at the left gets no crossing interval and the first text cell
  // starts at the beat itself.
  doc_->GetViewFields().sample_start_ms[0] = -500;
  doc_->GetViewFields().sample_end_ms[0] = 2500;
  Show();
  // 0.8 s and 1.6 s after a start of -0.5 s: columns 131 and 211.
  ASSERT_EQ(WindowOf(sample).BeatLabelCells().size(), 2u);
  EXPECT_EQ(WindowOf(sample).BeatLabelCells()[0].rect.left, 131 - 12);
  ASSERT_FALSE(WindowOf(sample).TextCells().empty());
  EXPECT_EQ(WindowOf(sample).TextCells()[0], CTextCell({131, 0, 211, 32}, "800", "75"));
}

}  // namespace
