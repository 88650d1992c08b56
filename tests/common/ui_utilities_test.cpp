/*
 * Tests a log field, a text viewer dialog, a full-row list, a tab window and a binary record log.
 * The window fixtures build on each other: UiUtilitiesTest creates a visible parent with a log
 * field, and ListTest puts a list with two columns and two rows below it. MonitorLogTest needs no
 * windows; it works in a directory that is removed after each test. Its records are computed from
 * their index, so what is read back can be compared with a freshly built record.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/dialogs/text_view_dlg.h"
#include "common/full_row_list_ctrl.h"
#include "common/log_edit.h"
#include "common/monitor_log.h"
#include "common/table_tab_wnd.h"
#include "common/utility_resources.h"
#include "gfx/recording_canvas.h"
#include "support/child_run.h"
#include "support/test_files.h"
#include "win/win_fixture.h"

namespace {

using win::testing_support::WinTest;

// Searches for the next CR LF from just behind the last one and appends whatever follows the final
// pair. "a\r\nb" gives "a" and "b"; a text without a line end gives one element, and an empty text
// gives one empty element, so index 0 of the result is valid for every input.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  lines.push_back(text.substr(start));
  return lines;
}

class UiUtilitiesTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    ASSERT_TRUE(parent_.Create(nullptr, {0, 0, 600, 400}, win::kWsPopup | win::kWsVisible));
    // The field covers (10, 10) to (400, 110) of the parent, so the clicks at (20, 20) in the
    // focus test land on it.
    ASSERT_TRUE(log_.CreateControl(&parent_, {10, 10, 400, 110}, 1383, "",
                                   win::kWsChild | win::kWsVisible | win::kEsMultiline | win::kEsReadOnly));
  }
  win::Window parent_;
  CLogEdit log_;
};

TEST_F(UiUtilitiesTest, HexDumpWritesSixteenBytesALineWithOffsetsAndDots) {
  struct Case {
    size_t count;
    std::vector<std::string> offsets;  // of the data lines
  };
  // The counts sit around the 16-byte line: 0 leaves the heading alone, 16 fills a line without
  // starting another, 20 and 31 leave the second line partly filled, and 33 starts a third with a
  // single byte.
  const Case cases[] = {{0, {}},
                        {16, {"0000"}},
                        {20, {"0000", "0010"}},
                        {31, {"0000", "0010"}},
                        {33, {"0000", "0010", "0020"}}};
  std::vector<uint8_t> bytes(40);
  // The cast keeps the low eight bits: index 39 gives 273 + 59 = 332, stored as 76. Because 7 is
  // odd, the values do not repeat within the 40 bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 0x3B);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    log_.Clear();
    log_.AddHexDump("Block", std::span<const uint8_t>(bytes.data(), c.count));
    const std::vector<std::string> lines = SplitCrLf(log_.GetWindowText());
    ASSERT_EQ(lines.size(), c.offsets.size() + 1);
    EXPECT_EQ(lines[0], "Block");
    for (size_t i = 0; i < c.offsets.size(); ++i) EXPECT_EQ(lines[i + 1].substr(0, 6), c.offsets[i] + ": ");
  }
  // One line exactly: hex padded to 48, a blank, the characters padded to 16.
  const uint8_t sample[] = {'A', 'b', 0x00, 0x7F, 0x80, 0xFF, ' ', '~'};
  log_.Clear();
  log_.AddHexDump("X", sample);
  EXPECT_EQ(SplitCrLf(log_.GetWindowText())[1],
            "0000: 41 62 00 7f 80 ff 20 7e                          Ab.... ~        ");
}

TEST_F(UiUtilitiesTest, AddLineSeparatesLinesAndScrollsToTheLast) {
  log_.AddLine("first");
  EXPECT_EQ(log_.GetWindowText(), "first");  // no leading line end into an empty field
  log_.AddLine("second");
  EXPECT_EQ(log_.GetWindowText(), "first\r\nsecond");
  for (int i = 0; i < 100; ++i) log_.AddLine("line " + std::to_string(i));
  EXPECT_EQ(log_.GetLineCount(), 102);
  // Line indexes start at zero, so the first visible index plus the number of visible lines equals
  // the line count exactly when the last line is at the bottom of the field.
  EXPECT_EQ(log_.GetFirstVisibleLine() + log_.VisibleLineCount(), 102);
  log_.SetAutoScroll(false);
  log_.Clear();
  EXPECT_EQ(log_.GetWindowText(), "");
  // An empty field still counts as one line.
  EXPECT_EQ(log_.GetLineCount(), 1);
}

TEST_F(UiUtilitiesTest, TheLogGivesTheFocusBackUnlessAllowedToTakeIt) {
  win::Window other;
  ASSERT_TRUE(other.Create(&parent_, {450, 10, 500, 40}, win::kWsChild | win::kWsVisible));
  // The other window has to hold the focus beforehand, because the check is that a click on the
  // log leaves it there.
  other.SetFocus();
  win::Windows().MouseInput(parent_, win::kWmLButtonDown, {20, 20});
  EXPECT_EQ(win::Windows().GetFocus(), &other);
  log_.SetMayTakeFocus(true);
  win::Windows().MouseInput(parent_, win::kWmLButtonDown, {20, 20});
  EXPECT_EQ(win::Windows().GetFocus(), &log_);
}

TEST_F(UiUtilitiesTest, TheTextViewerShowsItsLinesInAFixedPitchFont) {
  AddUtilityResources(platform::Resources().ExePack());
  TTextViewDlg dialog({"00012.QRS: ok", "00013.QRS: sample file missing"}, "Check results", true);
  // DoModal does not return before the dialog ends, so the checks are handed over first and run
  // while it is open. The Return key at their end closes the dialog and leads to the kIdOk
  // expected below.
  DriveModal({[&](win::Window*) {
    EXPECT_EQ(dialog.GetWindowText(), "Check results");
    EXPECT_EQ(dialog.GetDlgItem(TTextViewDlg::kLogEditId), &dialog.LogEdit());
    EXPECT_EQ(dialog.LogEdit().GetWindowText(), "00012.QRS: ok\r\n00013.QRS: sample file missing");
    EXPECT_EQ(dialog.LogEdit().GetFont().face, "Courier new");
    EXPECT_EQ(dialog.LogEdit().GetFont().height, -11);
    EXPECT_TRUE(dialog.LogEdit().IsReadOnly());
    win::Windows().PressKey(win::kVkReturn);
  }});
  EXPECT_EQ(dialog.DoModal(), win::kIdOk);
}

class ListTest : public UiUtilitiesTest {
 protected:
  void SetUp() override {
    UiUtilitiesTest::SetUp();
    ASSERT_TRUE(
        list_.CreateControl(&parent_, {0, 150, 500, 350}, 1600, "",
                            win::kWsChild | win::kWsVisible | win::kLvsReport | win::kLvsShowSelAlways));
    list_.InsertColumn(0, "Name", win::kLvcfmtLeft, 100);
    list_.InsertColumn(1, "Size", win::kLvcfmtRight, 60);
    list_.InsertItem(0, "00012.QRS");
    list_.SetItemText(0, 1, "12");
    list_.InsertItem(1, "00013.QRS");
    // Row 0 is selected so that drawing it paints the highlight the next test searches for.
    list_.SetItemState(0, win::kLvisSelected, win::kLvisSelected);
  }
  CFullRowListCtrl list_;
};

TEST_F(ListTest, HighlightModesCoverLabelItemRowOrTheRestOfTheRow) {
  gfx::RecordingCanvas canvas;
  canvas.SelectFont(list_.GetFont());
  const gfx::Rect label = list_.ItemLabelRect(0);
  const int text = canvas.GetTextExtent("00012.QRS").cx + 2 * canvas.GetTextExtent(" ").cx;
  struct Case {
    int mode;
    gfx::Rect want;
  };
  // The right edge tells the modes apart. Mode 0 ends behind the text and two blanks, mode 1
  // behind both columns (100 + 60, shifted by 2), and mode 2 at the list's full width of 500. Mode
  // 3 also ends at 500 but starts at 102, behind the first column.
  const Case cases[] = {
      {0, {label.left, label.top, label.left + text, label.bottom}},
      {1, {label.left, label.top, 2 + 160, label.bottom}},
      {2, {label.left, label.top, 500, label.bottom}},
      {3, {2 + 100, label.top, 500, label.bottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    list_.SetHighlightMode(c.mode);
    EXPECT_EQ(list_.HighlightRect(canvas, 0), c.want);
    gfx::RecordingCanvas drawn;
    list_.DrawItem(drawn, 0);
    const std::vector<std::string> lines = drawn.Lines();
    // The recorded drawing is searched as well, so the computed rectangle and the area really
    // filled cannot drift apart unnoticed.
    const std::string fill = "FillRect " + std::to_string(c.want.left) + "," + std::to_string(c.want.top) +
                             "," + std::to_string(c.want.right) + "," + std::to_string(c.want.bottom) +
                             " solid 0xD77800";
    EXPECT_NE(std::find(lines.begin(), lines.end(), fill), lines.end()) << drawn.Dump();
  }
  // A mode above 3 is refused; the old one is still returned.
  list_.SetHighlightMode(1);
  EXPECT_EQ(list_.SetHighlightMode(4), 1);
  EXPECT_EQ(list_.GetHighlightMode(), 1);
}

TEST_F(ListTest, RedrawLocksNestAndOnlyTheOutermostSwitches) {
  // The lock depth runs 1, 2, 1, 0 through the balanced calls, and drawing comes back only at 0.
  list_.SetRedraw(false);
  EXPECT_FALSE(list_.RedrawEnabled());
  list_.SetRedraw(false);
  list_.SetRedraw(true);
  EXPECT_FALSE(list_.RedrawEnabled());
  EXPECT_EQ(list_.RedrawLockDepth(), 1);
  list_.SetRedraw(true);
  EXPECT_TRUE(list_.RedrawEnabled());
  // The surplus unlock leaves the depth at 0 and not at -1; a negative depth would swallow a later
  // lock.
  list_.SetRedraw(true);  // unbalanced
  EXPECT_EQ(list_.RedrawLockDepth(), 0);
  // The list has two rows, so both 5 and -1 lie outside it and give -1 instead of an image index.
  EXPECT_EQ(list_.GetItemImage(5), -1);
  EXPECT_EQ(list_.GetItemImage(-1), -1);
}

TEST_F(UiUtilitiesTest, TheTableTabWindowTellsItsParentTheChosenTabFirst) {
  class Parent : public win::Window {
   public:
    std::vector<std::string> log;
    CTableTabWnd* tabs = nullptr;

   protected:
    win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override {
      if (message == CTableTabWnd::kTabChosenMessage) {
        // Notes the current tab as it stands when the message arrives. "tab 1, current 0"
        // therefore proves that the parent hears of the choice before the switch takes place.
        log.push_back("2026 tab " + std::to_string(wparam) + ", current " +
                      std::to_string(tabs->CurrentTab()));
      }
      return win::Window::WindowProc(message, wparam, lparam);
    }
  };
  Parent parent;
  ASSERT_TRUE(parent.Create(&parent_, {0, 0, 300, 200}, win::kWsChild | win::kWsVisible));
  CTableTabWnd tabs;
  // Must be set before a tab is chosen, because the message handler uses this pointer without
  // checking it.
  parent.tabs = &tabs;
  ASSERT_TRUE(tabs.Create(&parent, {0, 0, 300, 200}, 7));
  win::Window sheet1, sheet2;
  ASSERT_TRUE(sheet1.Create(&tabs, {}, win::kWsChild | win::kWsVisible));
  ASSERT_TRUE(sheet2.Create(&tabs, {}, win::kWsChild | win::kWsVisible));
  tabs.AddTab(sheet1, "Hours");
  tabs.AddTab(sheet2, "Events");
  // The sheet was created with an empty rectangle; adding it as a tab gave it the whole area
  // except the strip for the tabs.
  EXPECT_EQ(sheet1.GetWindowRectInParent(), (gfx::Rect{0, 0, 300, 200 - win::TabWindow::kBeamHeight}));
  tabs.SelectTabFromUser(1);
  // A single entry also shows that adding the two tabs sent no such message.
  EXPECT_EQ(parent.log, std::vector<std::string>{"2026 tab 1, current 0"});
  EXPECT_EQ(tabs.CurrentTab(), 1);
  EXPECT_FALSE(sheet1.IsWindowVisible());
  EXPECT_TRUE(sheet2.IsWindowVisible());
}

class MonitorLogTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::MakeTestDir("common_monitor"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Every field depends on n: for n = 1, first holds 10 to 17, second -1 to -8, and last is
  // 0x7001. Even n = 0 differs from an empty record, since first then holds 0 to 7, so a failed
  // read cannot pass for Record(0).
  static TMonitorRecord Record(int n) {
    TMonitorRecord r;
    for (int i = 0; i < 8; ++i) {
      r.first[static_cast<size_t>(i)] = static_cast<int16_t>(n * 10 + i);
      r.second[static_cast<size_t>(i)] = static_cast<int16_t>(-n - i);
    }
    r.value_a = static_cast<int16_t>(n);
    r.value_b = static_cast<int16_t>(-n);
    r.value_c = n * 0.5;
    r.last = static_cast<int16_t>(0x7000 + n);
    return r;
  }
  std::filesystem::path dir_;
};

TEST_F(MonitorLogTest, RecordsAre46BytesLittleEndianAtTheirIndex) {
  // The checked offsets give the layout: first from 0, value_a at 16, value_b at 18, value_c from
  // 20 to 27 and last at 44, which leaves 28 to 43 for second. That is 16 + 2 + 2 + 8 + 16 + 2 =
  // 46 bytes without padding.
  const std::array<uint8_t, 46> bytes = TMonitorLog::Encode(Record(1));
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(bytes[18], 0xFF);  // -1
  EXPECT_EQ(bytes[19], 0xFF);
  EXPECT_EQ(bytes[27], 0x3F);  // 0.5 = 0x3FE0000000000000
  EXPECT_EQ(bytes[26], 0xE0);
  EXPECT_EQ(bytes[44], 0x01);
  EXPECT_EQ(bytes[45], 0x70);
  EXPECT_EQ(TMonitorLog::Decode(bytes), Record(1));
}

TEST_F(MonitorLogTest, TheFileLags49RecordsAndHoldsAllOfThemWhenClosed) {
  const std::filesystem::path path = dir_ / "00012.QRS";
  {
    // The inner scope destroys the writer before the file is measured, and that is when the
    // records still waiting reach the file.
    TMonitorLog log(path, true);
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(log.FileName(), dir_ / "00012.MON");
    size_t waiting = 0;
    for (int i = 0; i < 60; ++i) waiting = log.AddRecord(Record(i));
    // Of 60 records 49 are held back, so 11 are in the file: index 10 can be read, index 11 cannot
    // yet.
    EXPECT_EQ(waiting, 49u);
    EXPECT_EQ(log.ReadRecord(10), Record(10));
    EXPECT_EQ(log.ReadRecord(11), TMonitorRecord{});  // still in the buffer
  }
  EXPECT_EQ(std::filesystem::file_size(dir_ / "00012.MON"), 60u * 46);
  TMonitorLog read(path, false);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(read.ReadRecord(i), Record(i)) << i;
  EXPECT_EQ(read.ReadRecord(60), TMonitorRecord{});
  EXPECT_EQ(read.ReadRecord(-1), TMonitorRecord{});
  // A log opened for reading takes no records and reports none waiting.
  EXPECT_EQ(read.AddRecord(Record(1)), 0u);
}

TEST_F(MonitorLogTest, TenAdditionsGiveTenRecordsAndAnOldLogStaysUntilTheNewOneIsClosed) {
  const std::filesystem::path path = dir_ / "00012.QRS";
  {
    std::ofstream old(dir_ / "00012.MON", std::ios::binary);
    // The old log is as long as one record, so the file size alone tells it from the new one with
    // its 460 bytes.
    old << std::string(46, 'x');
  }
  {
    TMonitorLog log(path, true);
    for (int i = 0; i < 10; ++i) log.AddRecord(Record(i));
    EXPECT_EQ(std::filesystem::file_size(dir_ / "00012.MON"), 46u);
  }
  TMonitorLog read(path, false);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "00012.MON"), 10u * 46);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(read.ReadRecord(i), Record(i));
  // The recording itself is never created here, so the finished log is the only entry expected.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no temporary left
}

TEST_F(MonitorLogTest, ALogThatCannotBeOpenedIgnoresAdditionsAndReadsZeros) {
  TMonitorLog missing(dir_ / "none" / "00001.QRS", false);
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.ReadRecord(0), TMonitorRecord{});
  // A pipe or a folder under the log's name is no log; the reader never waits for the pipe's writer.
  ASSERT_EQ(::mkfifo((dir_ / "00002.MON").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ / "00003.MON");
  for (const char* recording : {"00002.QRS", "00003.QRS"}) {
    // Opening a pipe for reading can block until a writer appears. In a child process such a wait
    // ends in an empty result instead of hanging the test run.
    const std::optional<std::string> opened = testsupport::RunInChild([&] {
      const TMonitorLog log(dir_ / recording, false);
      return std::string(log.IsOpen() ? "open" : "not open");
    });
    ASSERT_TRUE(opened.has_value()) << recording << ": the reader waited";
    EXPECT_EQ(*opened, "not open") << recording;
  }
  TMonitorLog unwritable(dir_ / "none" / "00001.QRS", true);
  EXPECT_FALSE(unwritable.IsOpen());
  EXPECT_EQ(unwritable.AddRecord(Record(1)), 0u);
}

}  // namespace
