/*
 * Checks the page that shows the beats of one template class as strips in a grid of 20 columns and
 * 5 rows. A test adds classes to the document, opens the page and then drives it with clicks,
 * broadcast messages or document hints. The outcome is read from the area (strips, selection,
 * cursor), the page (first row), the document (position, selected row, display mode) and the log
 * of hints sent. Cells are numbered row by row from the top left of the visible page, while rows
 * count from the start of the class, so the cell in column c of row r there shows beat 20 * (first
 * row + r) + c. In the test data, beat i of the first class lies at sample 100 * (i + 1).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "beat_page_fixture.h"
#include "document/display_mode.h"
#include "document/view_hints.h"
#include "gfx/recording_canvas.h"
#include "views/area_messages.h"
#include "views/ecg_strip_painter.h"
#include "views/hit_record.h"

namespace {

using beatpagetest::BeatPageTest;

// Both ends are included, hence the + 1 in the size: Range(3, 45) has 43 cells. It expects from
// not to exceed to.
std::vector<int> Range(int from, int to) {
  std::vector<int> cells(static_cast<size_t>(to - from + 1));
  std::iota(cells.begin(), cells.end(), from);
  return cells;
}

// The area keeps selected cells in the order they were picked. Sorting a copy lets a test compare
// which cells are selected without depending on that order.
std::vector<int> Sorted(std::vector<int> cells) {
  std::sort(cells.begin(), cells.end());
  return cells;
}

std::string Drawn(CBeatPageArea& area) {
  gfx::RecordingCanvas canvas;
  area.Draw(canvas, area.StoredRect());
  return canvas.Dump();
}

// 250 beats: three pages, the last one filled to 50 cells and without a further page.
TEST_F(BeatPageTest, AClassOf250BeatsShowsThreePages) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 250);
  Open();
  struct Case {
    int first_row;
    int strips;
    const char* text;
    int has_next;
  };
  // A page moves on by 5 rows, or 100 beats: row 10 starts at beat 200, which leaves 50 strips for
  // the last page.
  const Case cases[] = {{0, 100, "Page 1 / 3", 1}, {5, 100, "Page 2 / 3", 1}, {10, 50, "Page 3 / 3", 0}};
  AddBeatPageResources(platform::Resources().ExePack());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WindowNode()->BroadcastAll(areamsg::kBeatPageOpenAt, static_cast<win::WParam>(c.first_row), 0);
    EXPECT_EQ(Page().GetFirstRow(), c.first_row);
    EXPECT_EQ(Area().StripCount(), c.strips);
    EXPECT_EQ(AskInt(areamsg::kBeatPageHasNext), c.has_next);
    EXPECT_NE(Drawn(Area()).find(c.text), std::string::npos);
  }
  // The empty cells of the last page take no click.
  Click(60);
  // Cell 60 lies past the 50 strips, so the selection stays on cell 0, where opening the page put
  // it.
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{0});
}

TEST_F(BeatPageTest, CtrlClicksToggleCellsAndKeepTheLastOne) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 120);
  Open();
  struct Click {
    int cell;
    unsigned flags;
  };
  struct Case {
    const char* name;
    std::vector<Click> before;
    int ctrl_click;
    std::vector<int> after;
    int cursor;
  };
  const unsigned ctrl = win::kMkControl;
  // In each case the first click is a plain one, which replaces the former selection, so the cases
  // can share one page without a reset.
  const Case cases[] = {
      {"the only cell stays", {{7, 0}}, 7, {7}, 7},
      {"a new cell becomes current", {{7, 0}, {9, ctrl}}, 12, {7, 9, 12}, 12},
      // 9, then the range back to 7: entries 9, 7, 8 with 7 current.
      {"the current cell of three: the following entry", {{9, 0}, {7, win::kMkShift}}, 7, {8, 9}, 8},
      {"the current cell as the last entry: the one before", {{7, 0}, {9, ctrl}, {12, ctrl}}, 12, {7, 9}, 9},
      {"another selected cell goes, the current stays", {{7, 0}, {9, ctrl}, {12, ctrl}}, 7, {9, 12}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The local struct Click hides the fixture's method of the same name, so the call has to name
    // the class.
    for (const Click& click : c.before) BeatPageTest::Click(click.cell, click.flags);
    BeatPageTest::Click(c.ctrl_click, ctrl);
    EXPECT_EQ(Sorted(Area().SelectedCells()), c.after);
    EXPECT_EQ(CursorCell(), c.cursor);
    // CurrentEntry is an index into the unsorted selection, not a cell number. It has to move when
    // an earlier entry goes: with 7, 9, 12 selected and 12 current, removing 7 takes it from 2 to
    // 1.
    EXPECT_EQ(Area().SelectedCells()[static_cast<size_t>(Area().CurrentEntry())], c.cursor);
  }
}

TEST_F(BeatPageTest, ShiftClickSelectsTheRangeInRowMajorOrderEitherWay) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 120);
  Open();
  struct Case {
    int from;
    int to;
  };
  for (const Case c : {Case{3, 45}, Case{45, 3}}) {
    SCOPED_TRACE(c.from);
    Click(c.from);
    const int32_t position = Doc().GetCurrentPosition().value();
    Click(c.to, win::kMkShift);
    // The range runs through the cells in reading order and is not a rectangle: from 3 to 45 it
    // takes the rest of row 0, all of row 1 and the first six cells of row 2.
    EXPECT_EQ(Sorted(Area().SelectedCells()), Range(3, 45));
    EXPECT_EQ(CursorCell(), c.to);
    EXPECT_EQ(Area().SelectedCells()[static_cast<size_t>(Area().CurrentEntry())], c.to);
    EXPECT_EQ(Doc().GetCurrentPosition().value(), position) << "a range leaves the position";
  }
  // A range onto a cell already selected makes it current.
  Click(50, win::kMkShift);
  // The cursor stood on 3 after the loop, so the range to 50 selected 3 to 50. Cell 47 is among
  // them already: the cursor moves there and no cell is dropped.
  Click(47, win::kMkShift);
  EXPECT_EQ(CursorCell(), 47);
  EXPECT_EQ(Sorted(Area().SelectedCells()), Range(3, 50));
}

TEST_F(BeatPageTest, PlainAndRightClicks) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 120);
  Open();
  Click(4);
  Click(6, win::kMkControl);
  // A plain click sets the position to its beat (beat 21 lies at sample 2200, 125 Hz).
  Click(21);
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{21});
  // The position is in milliseconds: 2200 samples at 125 Hz are 17600 ms.
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 2200 * 1000 / 125);

  Click(25, win::kMkControl);
  RightClick(21);
  EXPECT_EQ(Area().SelectedCells(), (std::vector<int>{21, 25})) << "inside the selection: kept for the menu";
  // A right click outside the selection acts like a plain click and replaces it.
  RightClick(30);
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{30});
  // Outside the grid (the pixels right of the 20 columns) nothing changes.
  const gfx::Rect r = Area().StoredRect();
  // The area need not be a multiple of 20 pixels wide, and what is left over at the right belongs
  // to no cell. Press and release are both sent there, so a selection begun by mistake would be
  // completed and seen.
  Mouse(win::kWmLButtonDown, {r.left + 20 * Area().CellWidth() + 2, r.top + 5});
  Mouse(win::kWmLButtonUp, {r.left + 20 * Area().CellWidth() + 2, r.top + 5});
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{30});
}

// A button release without a running selection is not taken; a press outside the area neither.
TEST_F(BeatPageTest, ReleaseWithoutSelectionIsNotHandled) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  Open();
  gfx::Point p = CellCentre(2);
  // Mouse messages carry a pointer to the point in the LParam, so the point has to live until the
  // call returns. A result of 0 means the area did not take the message.
  EXPECT_EQ(Area().OnMessage(areamsg::kLeftButtonUp, 0, reinterpret_cast<win::LParam>(&p)), 0);
  gfx::Point outside{-10, -10};
  EXPECT_EQ(Area().OnMessage(areamsg::kLeftButtonDown, 0, reinterpret_cast<win::LParam>(&outside)), 0);
  // Drops the hints logged so far, so the check below sees just what one click sends.
  log_.hints.clear();
  Click(2);
  EXPECT_EQ(log_.hints, std::vector<int>{hint::kNavigationRebuild});
}

TEST_F(BeatPageTest, AResizeKeepsTheCellsAndTheCursorBeat) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 120);
  Open();
  Click(3);
  Click(25, win::kMkControl);
  Click(47, win::kMkControl);
  const int32_t position = Doc().GetCurrentPosition().value();
  for (const gfx::Size size : {gfx::Size{1400, 900}, gfx::Size{700, 500}}) {
    SCOPED_TRACE(size.cx);
    Resize(size.cx, size.cy);
    // The selection is kept as cell numbers, so a change of the cell size must not alter it, in
    // either direction.
    EXPECT_EQ(Area().SelectedCells(), (std::vector<int>{3, 25, 47}));
    EXPECT_EQ(CursorCell(), 47);
    EXPECT_EQ(Doc().GetCurrentPosition().value(), position);
    // The cursor is a pixel offset and has to be worked out again for the new cell width: its x
    // must fall on the left edge of a column.
    EXPECT_EQ(Area().Cursor().x % Area().CellWidth(), 0);
  }
}

TEST_F(BeatPageTest, KeyboardStepsCrossPagesAndStopAtTheEnds) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 120);
  Open();
  const auto step = [&](uint32_t message) { WindowNode()->BroadcastAll(message, 0, 0); };
  Click(99);
  step(CBeatPageWnd::kMsgNextBeat);
  // Stepping on from cell 99 opens the next page at row 5 with the cursor on its first cell. That
  // is beat 100, at sample 10100, and 20 of the 120 beats remain for this page.
  EXPECT_EQ(Page().GetFirstRow(), 5);
  EXPECT_EQ(CursorCell(), 0);
  EXPECT_EQ(Area().StripCount(), 20);
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 10100 * 1000 / 125);

  step(CBeatPageWnd::kMsgPreviousBeat);
  EXPECT_EQ(Page().GetFirstRow(), 0);
  // Stepping back from the first cell lands on the last cell of the page before, not on its first.
  EXPECT_EQ(CursorCell(), 99);
  EXPECT_EQ(Area().StripCount(), 100);

  // The last beat of the class (entry 119): the step only redraws the cursor frame.
  WindowNode()->BroadcastAll(areamsg::kBeatPageOpenAt, 5, 0);
  // Selects two cells with 5 as the current one. The step starts from the current cell, so it
  // leads to 6 and not past the end of the class.
  Click(19);
  Click(5, win::kMkControl);
  step(CBeatPageWnd::kMsgNextBeat);
  EXPECT_EQ(CursorCell(), 6);
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{6}) << "the selection shrinks to the cursor";
  Click(19);
  log_.hints.clear();
  step(CBeatPageWnd::kMsgNextBeat);
  EXPECT_EQ(CursorCell(), 19);
  EXPECT_EQ(Page().GetFirstRow(), 5);
  // At the end of the class a step must not move the document or rebuild the page, so no hint is
  // sent.
  EXPECT_TRUE(log_.hints.empty());
  // The first beat: back does nothing.
  WindowNode()->BroadcastAll(areamsg::kBeatPageOpenAt, 0, 0);
  step(CBeatPageWnd::kMsgPreviousBeat);
  EXPECT_EQ(CursorCell(), 0);
  EXPECT_EQ(Page().GetFirstRow(), 0);
}

// The frames are drawn on the page window's client DC with XOR: a cell and the cell inset by 3.
TEST_F(BeatPageTest, FramesAreTwoXorRectanglesInTheStyleOfTheirEntry) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  Open();
  Click(2);
  Click(4, win::kMkControl);
  const std::string drawn = Drawn(Area());
  const int w = Area().CellWidth();
  const int h = Area().CellHeight();
  const gfx::Rect r = Area().StoredRect();
  // Builds a rectangle in the form the canvas dump uses, so it can be searched for as plain text.
  const auto rect_text = [](int l, int t, int rt, int b) {
    return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(rt) + "," + std::to_string(b);
  };
  EXPECT_NE(drawn.find(rect_text(r.left + 4 * w, r.top, r.left + 5 * w, r.top + h)), std::string::npos)
      << drawn;
  // The inner rectangle is 3 pixels smaller on each side. Both rectangles must be there, as
  // together they make the frame of one cell.
  EXPECT_NE(drawn.find(rect_text(r.left + 4 * w + 3, r.top + 3, r.left + 5 * w - 3, r.top + h - 3)),
            std::string::npos);

  gfx::RecordingCanvas true_colour;
  gfx::DeviceInfo palette_device;
  // 256 colours stand for a palette device, which gets darker values. Its current frame has the
  // same value as the frame of the other cells in true colour.
  palette_device.num_colors = 256;
  gfx::RecordingCanvas palette(palette_device);
  const auto colours = CBeatPageArea::FrameColoursFor(true_colour);
  const auto palette_colours = CBeatPageArea::FrameColoursFor(palette);
  EXPECT_EQ(colours.current, 0x00FFFFu);
  EXPECT_EQ(colours.other, 0x008080u);
  EXPECT_EQ(palette_colours.current, 0x008080u);
  EXPECT_EQ(palette_colours.other, 0x004040u);
}

TEST_F(BeatPageTest, AnswersTheCursorBeatAndTheSelection) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  Open();
  Click(2);
  Click(5, win::kMkControl);
  // The record is filled in place through its pointer. The given x of 11 must survive, so the
  // answer may set kind, index and position but not the point.
  CHitRecord hit{11, 12};
  WindowNode()->BroadcastUntilHandled(areamsg::kBeatAtPoint, 0, reinterpret_cast<win::LParam>(&hit));
  EXPECT_EQ(hit.x, 11);
  EXPECT_EQ(hit.kind, CHitRecord::kBeat);
  EXPECT_EQ(hit.index, 5);
  EXPECT_EQ(hit.position, SamplePos(600));
  EXPECT_EQ(AskInt(areamsg::kBeatPageCursorClass), kClassNormal);
  EXPECT_EQ(AskInt(areamsg::kBeatPageSelectionCount), 2);
  std::vector<CHitRecord> records;
  WindowNode()->BroadcastUntilHandled(CBeatPageWnd::kMsgSelectionRecords, 0,
                                      reinterpret_cast<win::LParam>(&records));
  ASSERT_EQ(records.size(), 2u);
  // The records follow the order of the clicks: beat 2 first, then beat 5 at sample 600.
  EXPECT_EQ(records[0].index, 2);
  EXPECT_EQ(records[1].position, SamplePos(600));
  gfx::Rect rect;
  WindowNode()->BroadcastUntilHandled(areamsg::kBeatPageRect, 0, reinterpret_cast<win::LParam>(&rect));
  EXPECT_EQ(rect, Area().StoredRect());

  // A cell without a beat answers -1.
  COffsetParam empty(Area().CellWidth() * 15, Area().CellHeight());
  // The LParam can carry an offset that places the cursor. Column 15 of row 1 is cell 20 + 15 =
  // 35, beyond the 30 beats, which a click could not reach.
  WindowNode()->BroadcastAll(areamsg::kBeatPageOpenAt, 0, reinterpret_cast<win::LParam>(&empty));
  EXPECT_EQ(CursorCell(), 35);
  EXPECT_EQ(AskInt(areamsg::kBeatPageCursorClass), -1);
  // A fresh record, so that index 5 and sample 600 from the first answer cannot be mistaken for
  // the new one.
  hit = CHitRecord{};
  WindowNode()->BroadcastUntilHandled(areamsg::kBeatAtPoint, 0, reinterpret_cast<win::LParam>(&hit));
  EXPECT_EQ(hit.position, SamplePos(-1));
  EXPECT_EQ(hit.index, -1);
}

// Deleting the last beat of a class: the next class with beats, else the previous, else the
// template classes screen.
TEST_F(BeatPageTest, EmptyingTheClassMovesToAnotherClassOrLeaves) {
  struct Case {
    const char* name;
    std::vector<int> counts;  // rows of normal classes 0, 1, ...
    int shown;
    int row_after;  // -1: back to the template classes screen
  };
  // In the first case row 1 is emptied and row 2 holds an entry without beats, so the search must
  // pass over it to row 3. In the second nothing follows, and row 0 is taken.
  const Case cases[] = {
      {"next", {4, 1, 0, 6}, 1, 3},
      {"previous", {4, 1}, 1, 0},
      {"none left", {1}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A count of 0 still adds a row, marked as emptied, so that row numbers and class numbers stay
    // equal.
    for (size_t k = 0; k < c.counts.size(); ++k) {
      if (c.counts[k] > 0)
        AddClass(TTemplateClassEntry::kFamilyNormal, static_cast<int>(k), c.counts[k]);
      else
        Doc().GetTemplateClassList().push_back({TTemplateClassEntry::kEmptied, -1, 0});
    }
    Doc().SetSelectedTemplateRow(c.shown);
    Open();
    WindowNode()->BroadcastAll(areamsg::kBeatPageRefresh, 0, 0);
    // The beats are removed behind the page's back; it learns of the change from the hint sent
    // below.
    Doc()
        .GetRecordingData()
        .TemplateClasses(TTemplateClassEntry::kFamilyNormal)[static_cast<size_t>(c.shown)]
        .RemoveAll();
    log_.hints.clear();
    Doc().UpdateAllViews(nullptr, hint::kBeatsEdited);
    if (c.row_after < 0) {
      EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kTemplateClasses);
      // The page sends its own hint while it handles kBeatsEdited, so that hint is logged before
      // the one that caused it.
      EXPECT_EQ(log_.hints, (std::vector<int>{hint::kDisplayModeChanged, hint::kBeatsEdited}));
    } else {
      EXPECT_EQ(Doc().GetSelectedTemplateRow(), c.row_after);
      EXPECT_EQ(Doc().GetTemplateCursorRow(), c.row_after);
      EXPECT_EQ(Page().GetFirstRow(), 0);
      EXPECT_EQ(CursorCell(), 0);
      EXPECT_EQ(Area().StripCount(), c.counts[static_cast<size_t>(c.row_after)]);
      EXPECT_EQ(log_.hints, (std::vector<int>{hint::kNavigationRebuild, hint::kBeatPageClassChanged,
                                              hint::kBeatsEdited}));
    }
    // Gives the next case a new document. SetUp after the last case leaves a complete fixture for
    // the TearDown that the framework calls itself.
    TearDown();
    SetUp();
  }
}

// A deleted beat at the end of the class pulls the cursor back onto the last beat.
TEST_F(BeatPageTest, ADeletedLastBeatPullsTheCursorBack) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 101);
  Open();
  WindowNode()->BroadcastAll(areamsg::kBeatPageOpenAt, 5, 0);
  EXPECT_EQ(Area().StripCount(), 1);
  // Beat 100 was alone on the second page. Without it row 5 no longer exists, so the page has to
  // go back to row 0 and the cursor to beat 99, the new last one.
  Doc().GetRecordingData().TemplateClasses(TTemplateClassEntry::kFamilyNormal)[0].RemoveAt(100);
  Doc().UpdateAllViews(nullptr, hint::kBeatsEdited);
  EXPECT_EQ(Page().GetFirstRow(), 0);
  EXPECT_EQ(CursorCell(), 99);
  EXPECT_EQ(Area().StripCount(), 100);
}

TEST_F(BeatPageTest, UndoDropsTheNewestPendingRelabelAndReturnsToTheFirstPage) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 150);
  Open();
  WindowNode()->BroadcastAll(areamsg::kBeatPageOpenAt, 5, 0);
  // Changes the class in the beat list, while the template class still holds both beats. The
  // pending entries below stand for the moves not yet made.
  Doc().GetQRSList().SetClass(1, kClassVES);
  Doc().GetQRSList().SetClass(2, kClassVES);
  // Newer entries are at the end, so the undo drops the one for beat 2 and leaves the one for beat
  // 1 to be carried out.
  Doc().GetPendingRelabels() = {{TQRSComplex(200, kClassNormal, '!'), 1, document::kUndoChanged},
                                {TQRSComplex(300, kClassNormal, '!'), 2, document::kUndoChanged}};
  Doc().UpdateAllViews(nullptr, hint::kEditsUndone);
  // The editor carries out the rest: beat 1 leaves its class; beat 2's relabel was dropped.
  EXPECT_TRUE(Doc().GetPendingRelabels().empty());
  const auto normal =
      Doc().GetRecordingData().TemplateClasses(TTemplateClassEntry::kFamilyNormal)[0].Elements();
  // Elements are looked up by beat index, because their place in the class shifts once a beat has
  // left.
  const auto in_normal = [&](int beat) {
    return std::any_of(normal.begin(), normal.end(),
                       [&](const TTemplate& t) { return t.GetBeatIndex() == beat; });
  };
  EXPECT_FALSE(in_normal(1));
  EXPECT_TRUE(in_normal(2));
  EXPECT_EQ(Page().GetFirstRow(), 0);
  EXPECT_EQ(CursorCell(), 0);
  // One of the 150 beats is gone, and 149 still fill the first page.
  EXPECT_EQ(Area().StripCount(), 100);
}

// The strip of an edited beat is made again in place; a beat without a strip changes nothing.
TEST_F(BeatPageTest, RenewsTheStripOfAnEditedBeat) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  Open();
  Click(4);
  // The pointers serve to tell strips apart by address. After the renewal, before is compared but
  // must not be followed, as its strip has been replaced.
  const CECGStripPainter* before = Area().StripOf(4);
  const CECGStripPainter* other = Area().StripOf(5);
  WindowNode()->BroadcastUntilHandled(areamsg::kBeatPageRenewBeat, 4, 0);
  EXPECT_NE(Area().StripOf(4), before);
  EXPECT_EQ(Area().StripOf(5), other);
  EXPECT_EQ(Area().StripCount(), 30);
  // The WParam is the number of the beat. Beat 77 has no strip among 30, and the message must not
  // add one.
  WindowNode()->BroadcastUntilHandled(areamsg::kBeatPageRenewBeat, 77, 0);
  EXPECT_EQ(Area().StripCount(), 30);
}

// A selected row of no family shows an empty page that takes no click.
TEST_F(BeatPageTest, ARowWithoutFamilyLeavesThePageEmpty) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  // The row is changed before Open, because the page reads the family of the selected row when it
  // is built.
  Doc().GetTemplateClassList()[0].family = TTemplateClassEntry::kEmptied;
  Open();
  EXPECT_EQ(Area().StripCount(), 0);
  Click(3);
  // The selection keeps its one entry, cell 0, even when no strip exists, so code that reads the
  // current entry still finds one.
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{0});
  EXPECT_EQ(AskInt(areamsg::kBeatPageHasNext), 0);
}

}  // namespace
