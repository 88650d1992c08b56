/*
 * Drives the file picker without a real screen and checks what it lists, how it sorts, filters,
 * scrolls and ticks, and which paths it hands back. A test writes small files with fixed change
 * times into a fresh folder, builds a picker on it and queues a step with DriveModal. DoModal then
 * runs that step on the open dialog. What the rows show has to be copied out inside the step,
 * while Results is read after the dialog has ended. Language, time zone and locale are shared by
 * the whole process, so tests that change them put them back.
 */
#include "tools/dialogs/recording_select_dlg.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "support/scoped_env.h"
#include "support/screen_golden.h"
#include "support/test_files.h"
#include "tools/run_family.h"
#include "win/messages.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;
using D = TRecordingSelectDlg;

// The texts the recording browser's resources give the picker.
constexpr platform::StringEntry kBrowserStrings[] = {
    {D::kIdsNameColumn, "Name"},
    {D::kIdsDateColumn, "Date"},
    {D::kIdsBrowseTitle, "Choose a folder"},
};

// Gives a test an empty folder, a visible main window and the resources the picker needs, and
// helpers that read the list in its display order.
class RecordingSelectTest : public win::testing_support::WinTest {
 protected:
  // The base class comes first because the window system and resources used below are set up for
  // the test there. The fixed screen size keeps layout the same on every machine.
  void SetUp() override {
    WinTest::SetUp();
    platform::Resources().ExePack().AddStrings(kBrowserStrings);
    AddRecordingSelectResources(platform::Resources().ExePack());
    win::Windows().SetScreenSize({1600, 1000});
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    folder_ = testsupport::MakeTestDir("pick").string();
  }
  // The main window goes before the base class takes down what it was built on.
  void TearDown() override {
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  // A file of one byte, last changed at seconds (and nanoseconds) after 1 Jan 2024 00:00 UTC.
  std::string Make(const std::string& name, int seconds = 0, long nanoseconds = 0,
                   const std::string& in = "") const {
    // An empty folder argument stands for the test's own folder.
    const fs::path dir = in.empty() ? fs::path(folder_) : fs::path(in);
    const std::string path = (dir / name).string();
    testsupport::WriteBytes(path, {1});
    // The first entry is the access time, the second the change time. Both get the same value, so
    // 3605 seconds gives 01:00:05 UTC on 1 January 2024.
    const timespec times[2] = {{1704067200 + seconds, nanoseconds}, {1704067200 + seconds, nanoseconds}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    return path;
  }
  std::string In(const std::string& name) const { return (fs::path(folder_) / name).string(); }

  // For use inside a step, while a picker is the open modal window: for another type of window the
  // cast gives null and there is nothing to refer to.
  static D& PickerOf(win::Window* modal) { return *dynamic_cast<D*>(modal); }
  // Reads the cells from the top row down, so comparing the result checks the order of the rows as
  // well as their texts.
  static std::vector<std::string> Column(D& picker, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < picker.List().GetItemCount(); ++i)
      texts.push_back(picker.List().GetItemText(i, column));
    return texts;
  }
  // Joins text and width into one string, such as "Name 280", so a single comparison covers
  // number, order, text and width of the columns.
  static std::vector<std::string> Headers(D& picker) {
    std::vector<std::string> headers;
    for (int c = 0; c < picker.List().GetColumnCount(); ++c)
      headers.push_back(picker.List().GetColumn(c)->text + " " +
                        std::to_string(picker.List().GetColumn(c)->width));
    return headers;
  }
  // One image index per column, with -1 where the header shows no arrow. A list such as {-1, 0,
  // -1} therefore also proves that the arrow left the old column.
  static std::vector<int> Arrows(D& picker) {
    std::vector<int> arrows;
    for (int c = 0; c < picker.List().GetColumnCount(); ++c)
      arrows.push_back(picker.List().GetColumnImage(c));
    return arrows;
  }
  static void Press(win::Window* modal, int id) { modal->SendMessage(win::kWmCommand, id, 0); }

  // Runs the picker with one step on the open dialog, then presses end_id.
  int Run(D& picker, const std::function<void(D&)>& step, int end_id = win::kIdOk) {
    // The step must be queued before DoModal, which does not return until the dialog has ended.
    // Capturing by reference works because both calls happen within this function.
    DriveModal({[&](win::Window* modal) {
      step(PickerOf(modal));
      Press(modal, end_id);
    }});
    return picker.DoModal();
  }

  win::Window main_;
  std::string folder_;
};

// The code is the last five characters before the extension and counts only if it fits the
// pattern. In "V--S-" the V in first place means validated and the S in fourth place Vexa. The
// shown name loses the code but keeps the space before it, while the result keeps the file's full
// path.
TEST_F(RecordingSelectTest, StatusCodesGiveNameMarksAndTheFilesOwnPath) {
  struct Case {
    const char* file;
    const char* name;
    const char* validated;
    const char* vexa;
  };
  const Case cases[] = {
      {"Anna Meier V--S-.QRS", "Anna Meier ", "Validated", "Vexa"},
      {"Bert Baum.QRS", "Bert Baum", "-", "-"},
      {"Carl 12345.QRS", "Carl 12345", "-", "-"},  // a code must end in "-"
      {"Dora 0-0S-.qrs", "Dora ", "-", "Vexa"},    // the extension as it is on disk
      {"Emil V0000-.QRS", "Emil V", "-", "-"},     // the last five characters only
      {"Fay-.QRS", "Fay-", "-", "-"},              // too short for a code
      {"Äöü-.QRS", "Äöü-", "-", "-"},              // four characters, seven bytes
  };
  // The cases stand in the order the picker sorts them, so their index is also the expected row.
  for (const Case& c : cases) Make(c.file);
  // Has the wrong extension and must not turn up as an eighth row.
  Make("notes.txt");
  D picker("Pick", folder_, tools::kPickRecordingsVexa);
  std::vector<std::vector<std::string>> rows;
  std::vector<int> images;
  ASSERT_EQ(Run(picker,
                [&](D& p) {
                  for (int i = 0; i < p.List().GetItemCount(); ++i) {
                    rows.push_back(
                        {p.List().GetItemText(i, 0), p.List().GetItemText(i, 2), p.List().GetItemText(i, 3)});
                    // The exact date depends on the time zone, so here it just has to be there.
                    EXPECT_FALSE(p.List().GetItemText(i, 1).empty()) << "date of row " << i;
                    images.push_back(p.List().GetItemImage(i));
                  }
                  p.OnTickAll();
                }),
            win::kIdOk);
  std::vector<std::vector<std::string>> want;
  std::vector<std::string> paths;
  for (const Case& c : cases) {
    want.push_back({c.name, c.validated, c.vexa});
    paths.push_back(In(c.file));
  }
  // Holds the rows as they were before the ticks, in the order of the cases.
  EXPECT_EQ(rows, want);  // sorted by name on opening
  EXPECT_EQ(images, std::vector<int>(std::size(cases), 0));
  EXPECT_EQ(picker.Results(), paths);
}

// One folder holds files for every kind at once, so a kind that lets in a foreign file fails as
// surely as one that misses its own. "BID.DAT" is such a file: it has the right ending for the AHA
// kind but is not listed.
TEST_F(RecordingSelectTest, EachKindListsItsFilesUnderItsColumns) {
  for (const char* name :
       {"Rec 1.QRS", "card.raw", "AHA01ID.DAT", "a02id.dat", "BID.DAT", "x.CMP", "y 0001-.cmp", "AHA0001.252",
        "aha0002.a53", "MIT100.123", "ST01.992", "XYZ.252", "CU01.2C2"})
    Make(name);
  struct Case {
    int kind;
    std::vector<std::string> headers;
    std::vector<std::string> names;
    std::vector<std::string> paths;  // with everything ticked
    int filter_entries;
  };
  // For kind 4 the folder order ignoring case is a02id, AHA01ID, since "0" sorts before "H";
  // upside down that gives AHA01ID first. Kind 5 returns paths without the extension: "y
  // 0001-.cmp" is shown as "y " and returned as "y 0001-". Kind 6 collects AHA0001.252 and
  // CU01.2C2 from the first patterns, then aha0002.a53 and MIT100.123, and shows these four in
  // reverse.
  const std::vector<Case> cases = {
      {0, {"Name 280", "Date 140", "Validated 90"}, {"Rec 1"}, {In("Rec 1.QRS")}, 3},
      {1, {"Name 280", "Date 140", "Validated 90"}, {"Rec 1"}, {In("Rec 1.QRS")}, 3},
      {2, {"Name 230", "Date 140", "Validated 70", "Vexa 70"}, {"Rec 1"}, {In("Rec 1.QRS")}, 5},
      {3, {"Raw Files 280", "Date 140"}, {"card"}, {In("card.raw")}, 1},
      // Unsorted kinds show the folder's order upside down.
      {4, {"AHA Files 280", "Date 140"}, {"AHA01ID", "a02id"}, {In("AHA01ID.DAT"), In("a02id.dat")}, 1},
      {5, {"CMP Files 280", "Date 140"}, {"y ", "x"}, {In("y 0001-"), In("x")}, 1},
      // Patterns in their order (AHA, ..., CU, ... ??2, then AHA ... MIT ??3); "ST01.992" has no
      // valid extension, "XYZ.252" no known prefix.
      {6,
       {"KEKG Files 280", "Date 140"},
       {"MIT100.123", "aha0002.a53", "CU01.2C2", "AHA0001.252"},
       {In("MIT100.123"), In("aha0002.a53"), In("CU01.2C2"), In("AHA0001.252")},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    D picker("Pick", folder_, c.kind);
    std::vector<std::string> headers, names;
    int filter_entries = 0;
    ASSERT_EQ(Run(picker,
                  [&](D& p) {
                    headers = Headers(p);
                    names = Column(p, 0);
                    // Three entries are all, validated and not validated. Kind 2 adds the two for
                    // Vexa, and the kinds without status codes have just the first.
                    filter_entries = p.Filter().GetCount();
                    EXPECT_EQ(p.Filter().GetLBText(0), "All files");
                    p.OnTickAll();
                  }),
              win::kIdOk);
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(filter_entries, c.filter_entries);
    // Follows the rows from top to bottom, so for the unsorted kinds the paths are in reversed
    // order too.
    EXPECT_EQ(picker.Results(), c.paths);
  }
}

TEST_F(RecordingSelectTest, FiltersListByStatusCode) {
  // The four names cover each mix of the two marks: A is validated, B both, C Vexa, and D has no
  // code at all. D therefore counts as not validated and as not Vexa.
  for (const char* name : {"A V----.QRS", "B V--S-.QRS", "C ---S-.QRS", "D.QRS"}) Make(name);
  D picker("Pick", folder_, tools::kPickRecordingsVexa);
  std::vector<std::vector<std::string>> seen;
  std::vector<std::string> entries;
  Run(
      picker,
      [&](D& p) {
        for (int i = 0; i < p.Filter().GetCount(); ++i) entries.push_back(p.Filter().GetLBText(i));
        for (int filter = 0; filter < p.Filter().GetCount(); ++filter) {
          // Acts as the user's choice, which makes the picker refill its list. The rows are read
          // at once, before the next filter replaces them.
          p.Filter().SelectFromUser(filter);
          seen.push_back(Column(p, 0));
        }
      },
      win::kIdCancel);
  EXPECT_EQ(entries,
            (std::vector<std::string>{"All files", "validated", "not validated", "Vexa", "not Vexa"}));
  // A change of filter refills without sorting: the folder's order upside down.
  const std::vector<std::vector<std::string>> want = {
      {"D", "C ", "B ", "A "}, {"B ", "A "}, {"D", "C "}, {"C ", "B "}, {"D", "A "}};
  EXPECT_EQ(seen, want);
}

// The first click on a new column sorts it in that column's starting direction, and a second click
// turns it round. A turned sort is not simply the reversed list: rows that compare equal keep the
// order they had before the click.
TEST_F(RecordingSelectTest, HeaderClicksSortStablyAndMoveTheArrow) {
  // C and D were changed in the same second; E within it, later.
  Make("A 0001-.QRS", 300);
  Make("b V002-.QRS", 100);
  Make("C 0003-.QRS", 200);
  Make("D V004-.QRS", 200);
  // Half a second later than C and D. The sort must look below whole seconds, or E would stay
  // behind them when the latest come first.
  Make("E 0005-.QRS", 200, 500'000'000);
  D picker("Pick", folder_, tools::kPickRecordings);
  struct Step {
    int column;  // -1: as opened
    std::vector<std::string> names;
    std::vector<int> arrows;  // image per column: 0 bitmap 215, 1 bitmap 216
  };
  // Every step starts from the order the one before left. After the oldest-first step the list is
  // b, C, D, E, A; the validated ones are b and D, so the next click gives b, D and then C, E, A.
  // The click after that puts C, E, A in front, again in their old order.
  const std::vector<Step> steps = {
      {-1, {"A ", "b ", "C ", "D ", "E "}, {0, -1, -1}},
      {1, {"A ", "E ", "C ", "D ", "b "}, {-1, 0, -1}},  // latest first; C and D keep their order
      {1, {"b ", "C ", "D ", "E ", "A "}, {-1, 1, -1}},  // oldest first
      {2, {"b ", "D ", "C ", "E ", "A "}, {-1, -1, 0}},  // validated first, stable within
      {2, {"C ", "E ", "A ", "b ", "D "}, {-1, -1, 1}},
      {0, {"A ", "b ", "C ", "D ", "E "}, {0, -1, -1}},  // name ignoring case
      {0, {"E ", "D ", "C ", "b ", "A "}, {1, -1, -1}},
  };
  std::vector<std::vector<std::string>> names;
  std::vector<std::vector<int>> arrows;
  Run(
      picker,
      [&](D& p) {
        for (const Step& step : steps) {
          if (step.column >= 0) p.List().ColumnClickFromUser(step.column);
          names.push_back(Column(p, 0));
          arrows.push_back(Arrows(p));
        }
      },
      win::kIdCancel);
  // Compared after the dialog has closed, so one wrong step still lets the later ones be recorded
  // and reported.
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(names[i], steps[i].names);
    EXPECT_EQ(arrows[i], steps[i].arrows);
  }
}

// Two times shared by 300 rows put many equal pairs before the comparison, which must treat them
// as equal in both directions to give a valid order. Every third file gets 50 seconds, the others
// 60, which makes 100 and 200 rows. The numbers all have four digits, so order by name is order by
// number.
TEST_F(RecordingSelectTest, ManyEqualTimesSortWithoutHarm) {
  for (int i = 0; i < 300; ++i) Make("R" + std::to_string(1000 + i) + ".QRS", i % 3 == 0 ? 50 : 60);
  D picker("Pick", folder_, tools::kPickRecordings);
  std::vector<std::string> after;
  Run(
      picker,
      [&](D& p) {
        // Three clicks go latest first, oldest first and latest first again, so the equal rows
        // pass through a turn in both directions.
        for (int i = 0; i < 3; ++i) p.List().ColumnClickFromUser(1);
        after = Column(p, 0);
      },
      win::kIdCancel);
  ASSERT_EQ(after.size(), 300u);
  // Latest first; within each time the name order of the opening.
  std::vector<std::string> want;
  // Builds the same order by hand: the 200 names of second 60 in rising order, then the 100 of
  // second 50.
  for (const int seconds : {60, 50})
    for (int i = 0; i < 300; ++i)
      if ((i % 3 == 0 ? 50 : 60) == seconds) want.push_back("R" + std::to_string(1000 + i));
  EXPECT_EQ(after, want);
}

// For raw files a click on a header changes the arrow alone. The change times differ, so a real
// sort by date would have to swap the rows in one of the two directions and be noticed.
TEST_F(RecordingSelectTest, UnsortedKindsOnlyMoveTheArrow) {
  Make("a.RAW", 10);
  Make("b.RAW", 20);
  D picker("Pick", folder_, tools::kPickRaw);
  std::vector<std::string> before, after;
  std::vector<int> arrows;
  Run(
      picker,
      [&](D& p) {
        before = Column(p, 0);
        p.List().ColumnClickFromUser(1);
        p.List().ColumnClickFromUser(1);
        after = Column(p, 0);
        arrows = Arrows(p);
      },
      win::kIdCancel);
  EXPECT_EQ(before, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(after, before);
  // The second click on the date column has turned the arrow from image 0 to image 1, and the name
  // column has none.
  EXPECT_EQ(arrows, (std::vector<int>{-1, 1}));
}

// Results holds the ticked rows in the order of the list when OK is pressed. Cancel leaves it
// empty even with everything ticked.
TEST_F(RecordingSelectTest, TicksAndTheResultList) {
  for (const char* name : {"A.QRS", "B.QRS", "C.QRS", "D.QRS"}) Make(name);
  struct Case {
    const char* name;
    std::function<void(D&)> act;
    int end_id;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"nothing ticked", [](D&) {}, win::kIdOk, {}},
      {"tick all",
       [](D& p) { p.OnTickAll(); },
       win::kIdOk,
       {In("A.QRS"), In("B.QRS"), In("C.QRS"), In("D.QRS")}},
      {"untick all",
       [](D& p) {
         p.OnTickAll();
         p.OnUntickAll();
       },
       win::kIdOk,
       {}},
      {"double clicks toggle; list order, not tick order",
       [](D& p) {
         // Row 2 is hit twice and ends unticked, which leaves rows 0, 1 and 3. The result is A, B,
         // D although D was ticked first.
         for (const int row : {3, 1, 2, 2, 0}) p.List().DoubleClickFromUser(row);
       },
       win::kIdOk,
       {In("A.QRS"), In("B.QRS"), In("D.QRS")}},
      {"order after sorting",
       [](D& p) {
         // The list opens sorted by rising name, so one click on that column turns it to D, C, B,
         // A. Rows 0 and 3 are then D and A.
         p.List().ColumnClickFromUser(0);  // descending
         p.List().SetCheck(0, true);
         p.List().SetCheck(3, true);
       },
       win::kIdOk,
       {In("D.QRS"), In("A.QRS")}},
      {"cancel", [](D& p) { p.OnTickAll(); }, win::kIdCancel, {}},
      {"a refill drops the ticks",
       [](D& p) {
         p.OnTickAll();
         // Entry 0 is already chosen. Choosing it again still refills the list, and a refill
         // starts with no ticks.
         p.Filter().SelectFromUser(0);
       },
       win::kIdOk,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new picker for each case, so no ticks or sort order carry over.
    D picker("Pick", folder_, tools::kPickRecordings);
    EXPECT_EQ(Run(picker, c.act, c.end_id), c.end_id);
    EXPECT_EQ(picker.Results(), c.want);
  }
}

// Sends mouse and keyboard input through the window system, unlike the tests that call the list
// directly. This also checks that a point is routed to the list and to the right part of it.
TEST_F(RecordingSelectTest, MouseOnHeaderBoxAndRow) {
  for (const char* name : {"A.QRS", "B.QRS", "C.QRS"}) Make(name);
  D picker("Pick", folder_, tools::kPickRecordings);
  std::vector<std::string> names;
  std::vector<bool> ticks;
  int selected = -1;
  DriveModal({[&](win::Window* modal) {
    TPickListCtrl& list = PickerOf(modal).List();
    // The list gives its rectangles in its own coordinates, but mouse input is given in those of
    // the dialog. The offset turns one into the other.
    const gfx::Point at = list.OffsetInTopLevel();
    // Aims at the middle of a rectangle and sends the release after the press, so no button stays
    // down for the next click.
    const auto click = [&](const gfx::Rect& r, uint32_t message) {
      const gfx::Point p{at.x + (r.left + r.right) / 2, at.y + (r.top + r.bottom) / 2};
      win::Windows().MouseInput(*modal, message, p);
      win::Windows().MouseInput(*modal, win::kWmLButtonUp, p);
    };
    click(list.HeaderRect(0), win::kWmLButtonDown);  // name descending: C B A
    names = Column(PickerOf(modal), 0);
    click(list.CheckBoxRect(0), win::kWmLButtonDown);  // ticks C
    // The middle of a row lies off its check box, so the click selects without ticking.
    click(list.RowRect(1), win::kWmLButtonDown);       // selects B only
    selected = list.GetNextItem(-1, win::kLvniSelected);
    // The double click also leaves the focus on row 2, which is why the Up key afterwards lands on
    // row 1, that is B.
    click(list.RowRect(2), win::kWmLButtonDblClk);  // ticks A
    win::Windows().PressKey(win::kVkUp);            // B focused
    win::Windows().PressKey(win::kVkSpace);         // ticks B
    win::Windows().PressKey(win::kVkSpace);         // and unticks it
    for (int i = 0; i < list.GetItemCount(); ++i) ticks.push_back(list.GetCheck(i));
    Press(modal, win::kIdOk);
  }});
  EXPECT_EQ(picker.DoModal(), win::kIdOk);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(selected, 1);
  // Row 1 was ticked and unticked by the two space keys, so C and A remain.
  EXPECT_EQ(ticks, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(picker.Results(), (std::vector<std::string>{In("C.QRS"), In("A.QRS")}));
}

// Checks that the drawn place of a row and the row found under the mouse agree at each scroll
// position. If the two used different offsets, a click would tick a row other than the one shown.
TEST_F(RecordingSelectTest, LongListsScrollUnderTheHeader) {
  for (int i = 0; i < 40; ++i) Make("R" + std::to_string(100 + i) + ".QRS");
  D picker("Pick", folder_, tools::kPickRecordings);
  struct Seen {
    bool bar_shown;
    int top;
    int clicked;  // the row a click on the first shown line ticks
  };
  std::vector<Seen> seen;
  int page = 0;
  Run(picker, [&](D& p) {
    TPickListCtrl& list = p.List();
    page = list.VisibleRowCount();
    // Clicks the check box of the first visible row, looks for the row that became ticked and
    // records both. They must be the same number.
    const auto look = [&] {
      const int top = list.GetTopIndex();
      const gfx::Rect box = list.CheckBoxRect(top);
      list.SendMessage(win::kWmLButtonDown, 0,
                       win::MakeLParam((box.left + box.right) / 2, (box.top + box.bottom) / 2));
      int clicked = -1;
      for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetCheck(i)) clicked = i;
      // Clears the tick again, so the next search finds the row of its own click.
      list.SetCheck(clicked, false);
      seen.push_back({(list.ScrollBar().GetStyle() & win::kWsVisible) != 0, top, clicked});
    };
    look();
    // Page down moves by the number of visible rows. If 12 rows fit, the tops recorded are 0, then
    // 12, then 28 at the bottom, and 27 after one line up.
    list.SendMessage(win::kWmVScroll, win::kSbPageDown, static_cast<win::LParam>(list.ScrollBar().Handle()));
    look();
    list.SendMessage(win::kWmVScroll, win::kSbBottom, static_cast<win::LParam>(list.ScrollBar().Handle()));
    look();
    list.SendMessage(win::kWmVScroll, win::kSbLineUp, static_cast<win::LParam>(list.ScrollBar().Handle()));
    look();
    p.Filter().SelectFromUser(1);  // nothing validated: no rows, no bar
    // With an empty list there is no box to click, so the row count takes the third place. The
    // expected 0 means no rows here.
    seen.push_back(
        {(list.ScrollBar().GetStyle() & win::kWsVisible) != 0, list.GetTopIndex(), list.GetItemCount()});
  });
  // Guards the numbers below: the window must show more than a few rows, yet not all 40, or there
  // would be nothing to scroll.
  ASSERT_GT(page, 5);
  ASSERT_LT(page, 40);
  const std::vector<Seen> want = {{true, 0, 0},
                                  {true, page, page},
                                  {true, 40 - page, 40 - page},
                                  {true, 39 - page, 39 - page},
                                  {false, 0, 0}};
  ASSERT_EQ(seen.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Compared field by field, so a failure names the field as well as the step.
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].bar_shown, want[i].bar_shown);
    EXPECT_EQ(seen[i].top, want[i].top);
    EXPECT_EQ(seen[i].clicked, want[i].clicked);
  }
}

// A cancelled folder choice leaves folder and rows alone. An accepted one changes the folder, its
// text on the dialog and the list together.
TEST_F(RecordingSelectTest, BrowseChangesTheFolderAndCancelKeepsTheList) {
  Make("A.QRS");
  const fs::path other = fs::path(folder_) / "other";
  fs::create_directories(other);
  Make("Z 0000-.QRS", 0, 0, other.string());
  // The answers are used in the order they are queued: the first browse is cancelled, the second
  // returns the other folder.
  prompt_.QueueFolder(std::nullopt);
  // The slash at the end must be gone from both the stored folder and the shown text, as the
  // expected values have none.
  prompt_.QueueFolder(other.string() + "/");
  D picker("Pick", folder_, tools::kPickRecordings);
  std::vector<std::vector<std::string>> seen;
  Run(picker, [&](D& p) {
    seen.push_back({p.GetDlgItemText(D::kFolderTextId)});
    p.OnTickAll();
    p.GetDlgItem(D::kBrowseId)->SendMessage(win::kBmClick);  // cancelled
    seen.push_back(Column(p, 0));
    seen.push_back({p.Folder()});
    p.GetDlgItem(D::kBrowseId)->SendMessage(win::kBmClick);
    seen.push_back(Column(p, 0));
    seen.push_back({p.Folder(), p.GetDlgItemText(D::kFolderTextId)});
    // The ticks set before belonged to the old folder's rows. The result must hold just the file
    // of the new folder.
    p.OnTickAll();
  });
  const std::vector<std::vector<std::string>> want = {
      {folder_}, {"A"}, {folder_}, {"Z "}, {other.string(), other.string()}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(picker.Results(), (std::vector<std::string>{(other / "Z 0000-.QRS").string()}));
  // The cancelled question is logged as well, hence two entries.
  ASSERT_EQ(prompt_.Log().size(), 2u);
  EXPECT_EQ(prompt_.Log()[0].kind, "folder");
  EXPECT_EQ(prompt_.Log()[0].caption, "Choose a folder");
  EXPECT_EQ(prompt_.Log()[0].text, folder_);  // it starts where the list is
}

// Tab reaches the list, and the list with the keys shows where they are: on its focused row, on
// its first row when none is focused, and on the first row's place when the folder holds nothing.
TEST_F(RecordingSelectTest, TheListWithTheKeysShowsTheirPlaceEvenEmpty) {
  // Paints what is pending and looks through the list's recorded drawing for a focus rectangle. An
  // empty answer means that none was drawn.
  const auto focus_mark = [](TPickListCtrl& list) {
    win::Windows().PaintPending();
    const win::WindowSystem::Record* record = win::Windows().RecordOf(list);
    std::string mark;
    for (const std::string& line : record != nullptr ? record->paint->Lines() : std::vector<std::string>{})
      if (line.rfind("DrawFocusRect", 0) == 0) mark = line;
    return mark;
  };
  const auto tab_to_list = [](D& picker) {
    // Tab moves through the dialog's controls in turn. The limit of eight presses ends the loop if
    // the list cannot be reached.
    for (int i = 0; i < 8 && !picker.List().HasFocus(); ++i) win::Windows().PressKey(win::kVkTab);
    return picker.List().HasFocus();
  };
  // The empty folder has to come first, because the files made in the second round stay there.
  for (const bool with_files : {false, true}) {
    SCOPED_TRACE(with_files ? "two files" : "an empty folder");
    if (with_files) Make("A.QRS"), Make("B.QRS");
    D picker("Pick", folder_, tools::kPickRecordings);
    std::string before;
    std::string mark;
    std::string expected;
    DriveModal({[&](win::Window* modal) {
      TPickListCtrl& list = PickerOf(modal).List();
      // Taken before any key is pressed, when the focus is on some other control. A mark at this
      // point would be wrong.
      before = focus_mark(list);
      ASSERT_TRUE(tab_to_list(PickerOf(modal))) << "Tab never reached the list";
      mark = focus_mark(list);
      const gfx::Rect row = list.RowRect(0);
      char text[64];
      std::snprintf(text, sizeof text, "DrawFocusRect %d,%d,%d,%d", row.left, row.top, row.right, row.bottom);
      // With files the mark must lie exactly on row 0. In an empty folder it is enough that there
      // is one.
      expected = with_files ? text : "";
      Press(modal, win::kIdCancel);
    }});
    (void)picker.DoModal();
    EXPECT_EQ(before, "") << "a mark without the keys";
    EXPECT_FALSE(mark.empty()) << "the list with the keys shows no mark";
    if (!expected.empty()) EXPECT_EQ(mark, expected);
  }
}

// A folder that does not exist counts as an empty one: the picker opens, OK ends it normally, and
// there are no paths.
TEST_F(RecordingSelectTest, AMissingFolderListsNothing) {
  D picker("Pick", folder_ + "/gone", tools::kPickKekg);
  int rows = -1;
  EXPECT_EQ(Run(picker, [&](D& p) { rows = p.List().GetItemCount(); }), win::kIdOk);
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(picker.Results().empty());
}

// PickFiles builds and runs the dialog itself, so the test reaches it through the modal step
// alone. The title it is given must become the caption.
TEST_F(RecordingSelectTest, PickFilesWithoutAServiceRunsThePicker) {
  Make("A.QRS");
  Make("B.QRS");
  struct Case {
    int end_id;
    bool ok;
    std::vector<std::string> paths;
  };
  // Everything is ticked in both rounds. After Cancel, ok is false and the paths are empty all the
  // same.
  for (const Case& c :
       {Case{win::kIdOk, true, {In("A.QRS"), In("B.QRS")}}, Case{win::kIdCancel, false, {}}}) {
    SCOPED_TRACE(c.end_id);
    std::string caption;
    DriveModal({[&](win::Window* modal) {
      caption = modal->GetWindowText();
      PickerOf(modal).OnTickAll();
      Press(modal, c.end_id);
    }});
    const tools::PickResult result = tools::PickFiles(&main_, "Export", folder_, tools::kPickRecordings);
    EXPECT_EQ(caption, "Export");
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.paths, c.paths);
  }
}

// With a German language pack set, the filter entries, a button, the marks in the rows and the
// headers must all come from that pack and not from the program's own.
TEST_F(RecordingSelectTest, GermanTemplateAndTexts) {
  platform::ResourcePack german("ZK470Ger");
  AddRecordingSelectResources(german);
  // The resources keep a pointer to this local pack, so it must be taken out again before the test
  // ends.
  platform::Resources().SetLanguagePack(&german);
  Make("A V----.QRS");
  D picker("Auswahl", folder_, tools::kPickRecordingsVexa);
  std::vector<std::string> texts;
  Run(
      picker,
      [&](D& p) {
        for (int i = 0; i < p.Filter().GetCount(); ++i) texts.push_back(p.Filter().GetLBText(i));
        texts.insert(texts.end(), {p.GetDlgItemText(D::kTickAllId), p.List().GetItemText(0, 2),
                                   p.List().GetColumn(3)->text});
      },
      win::kIdCancel);
  EXPECT_EQ(texts, (std::vector<std::string>{"Alle Dateien", "Validiert", "Nicht validiert", "Vexa",
                                             "Nicht Vexa", "Alle &markieren", "Validiert", "Vexa"}));
  // The kinds of other files name their files in German too.
  struct Case {
    int kind;
    const char* header;
  };
  // The folder holds no file of these kinds. The header has to be right for an empty list as well.
  const Case kGermanFileHeaders[] = {{tools::kPickRaw, "RAW-Dateien"},
                                     {tools::kPickAha, "AHA-Dateien"},
                                     {tools::kPickCmp, "CMP-Dateien"},
                                     {tools::kPickKekg, "KEKG-Dateien"}};
  for (const Case& c : kGermanFileHeaders) {
    SCOPED_TRACE(c.kind);
    D files("Auswahl", folder_, c.kind);
    std::string header;
    Run(
        files, [&](D& p) { header = p.List().GetColumn(0)->text; }, win::kIdCancel);
    EXPECT_EQ(header, c.header);
  }
  platform::Resources().SetLanguagePack(nullptr);
}

// The file list's dates are written as the program's language writes them, whatever the
// process's locale: the German program lists "01.01.2024 01:00:05", never the C library's
// "01/01/24".
TEST_F(RecordingSelectTest, DatesFollowTheProgramsLanguage) {
  // 3605 seconds after midnight gives 01:00:05, where the zero in front of the hour and the AM
  // tell the two styles apart.
  Make("Anna.QRS", 3605);
  struct Case {
    const char* pack;
    const char* process_locale;
    const char* want;
  };
  // The pairs are crossed on purpose: the English pack runs under a German locale and the German
  // pack under "C". A date taken from the locale would be wrong in both.
  const Case cases[] = {{"ZK470Eng", "de_DE.UTF-8", "01/01/2024 1:00:05 AM"},
                        {"ZK470Ger", "C", "01.01.2024 01:00:05"}};
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  // Copied into a string because later calls of setlocale may overwrite the text behind the
  // returned pointer.
  const std::string saved_locale = std::setlocale(LC_TIME, nullptr);
  {
    // The block ends the change of TZ. The tzset inside makes the C library read the new zone, and
    // the one after the block makes it read the old one again.
    testsupport::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.pack);
      platform::ResourcePack pack(c.pack);
      platform::Resources().SetLanguagePack(&pack);
      // Fails here if the machine lacks the locale, since the case would prove nothing without it.
      EXPECT_NE(std::setlocale(LC_TIME, c.process_locale), nullptr) << c.process_locale;
      D picker("Pick", folder_, tools::kPickRecordingsBatch);
      std::vector<std::string> dates;
      Run(
          picker, [&](D& p) { dates = Column(p, 1); }, win::kIdCancel);
      EXPECT_EQ(dates, std::vector<std::string>{c.want});
      // The pack ends with this round of the loop, so the earlier one is set again first.
      platform::Resources().SetLanguagePack(before);
    }
  }
  ::tzset();
  std::setlocale(LC_TIME, saved_locale.c_str());
}

// Needs no window, so it runs without the fixture. The pictures must have the right size, leave
// the mask colour at the corner and differ from one another.
TEST(RecordingSelectPictures, DistinctPicturesOnTheMask) {
  const int ids[] = {D::kRecordingIconId, D::kPdfIconId, D::kArrowDirection1Id, D::kArrowDirection0Id};
  std::vector<gfx::Bitmap> pictures;
  for (const int id : ids) {
    SCOPED_TRACE(id);
    const gfx::Bitmap picture = LoadRecordingSelectPicture(id);
    // The two file icons are 16 pixels square, the two header arrows 8.
    const int size = id == D::kRecordingIconId || id == D::kPdfIconId ? 16 : 8;
    ASSERT_EQ(picture.Width(), size);
    ASSERT_EQ(picture.Height(), size);
    EXPECT_EQ(picture.GetPixel(0, 0), kPictureMask);
    const auto drawn = std::count_if(picture.Pixels().begin(), picture.Pixels().end(),
                                     [](gfx::Color c) { return c != kPictureMask; });
    // More than a quarter must be drawn: over 64 of 256 pixels for an icon, over 16 of 64 for an
    // arrow.
    EXPECT_GT(drawn, size * size / 4);
    // Compares with all pictures loaded before, so by the end each pair has been checked once.
    for (const gfx::Bitmap& earlier : pictures) EXPECT_NE(picture, earlier);
    pictures.push_back(picture);
  }
  // An unknown id gives an empty bitmap.
  EXPECT_TRUE(LoadRecordingSelectPicture(999).IsEmpty());
}

// Compares everything the dialog draws with a stored text. Whatever changes from run to run or
// machine to machine, here the time zone and the folder name, has to be fixed or replaced first.
TEST_F(RecordingSelectTest, GoldenDisplayList) {
  Make("Anna Meier V--S-.QRS", 3600);
  Make("Bert Baum 0--0-.QRS", 7200);
  Make("Carl Clausen.QRS", 10800);
  D picker("Export multiple recordings", folder_, tools::kPickRecordingsVexa);
  std::vector<std::string> lines;
  {
    // The dates are local times.
    testsupport::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    Run(
        picker,
        [&](D& p) {
          // Row 1 is both ticked and selected, so the stored text covers a marked row next to
          // plain ones.
          p.List().SetCheck(1, true);
          p.List().SelectFromUser({1});
          // Lets waiting messages finish before the recording, so the new tick and selection are
          // in it.
          win::Windows().RunPending();
          lines = testsupport::RecordedScreen(p);
        },
        win::kIdCancel);
  }
  ::tzset();
  // The test folder's name, and so the width of its text, changes from run to run.
  for (std::string& line : lines) {
    // Lines without the folder name stay as they are and are compared in full.
    const size_t at = line.find(folder_);
    if (at == std::string::npos) continue;
    line.replace(at, folder_.size(), "<folder>");
    // Cuts the measured extent at the end of the line, which changes with the name. It is cut only
    // if it stands after the folder name, so a bracket before it is left alone.
    if (const size_t extent = line.rfind(" ["); extent != std::string::npos && extent > at)
      line.erase(extent);
  }
  testsupport::ExpectScreenGolden("tools", "recording_select_dlg", lines);
}

}  // namespace
