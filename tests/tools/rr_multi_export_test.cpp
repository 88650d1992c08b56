/*
 * Checks the export of beat distances as text, from the file name and the text of one recording up
 * to a run over several picked files. A run asks about overwriting, handles the recordings in the
 * order picked and ends with one result line for each, a blank line and the totals. The fixture
 * supplies the picker's choice, queues the answers to the prompts and keeps the result lines for
 * comparison. Failures of one recording must not stop those after it.
 */
#include "tools/rr_multi_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/beat_class.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/recording_data.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "support/child_run.h"
#include "tools/bin_export.h"
#include "tools/bin_export_fixture.h"

namespace toolstest {
namespace {

namespace fs = std::filesystem;

// Labels of the classes that have one, as a language pack would give them.
constexpr platform::StringEntry kClassLabels[] = {
    {kFirstClassLabelString + kClassPaceMaker, "P"},
    {kFirstClassLabelString + kClassNormal, "N"},
    {kFirstClassLabelString + kClassArtefact, "X"},
    {kFirstClassLabelString + kClassSVES, "S"},
    {kFirstClassLabelString + kClassVES, "V"},
    {kFirstClassLabelString + kClassPacedBeat, "PB"},
    // Classes without a label in the file still have a name elsewhere.
    {kFirstClassLabelString + kClassLeadOff, "LO"},
    {kFirstClassLabelString + kClassRonT, "RonT"},
};

// Adds the class labels and the export's own strings to the resources before each test, on top of
// the base fixture's set-up.
class RRMultiExport : public ToolDocTest {
 protected:
  void SetUp() override {
    ToolDocTest::SetUp();
    platform::Resources().ExePack().AddStrings(kClassLabels);
    tools::AddRRMultiExportResources(platform::Resources().ExePack());
  }

  // A ".QRS" with these beats (no sample file: the export does not need one).
  std::string Recording(const std::string& base, const std::vector<Beat>& beats) {
    return WriteQrs(base, {"Eva", "Roth"}, {2004, 5, 3, 8, 30, 5, 0}, beats);
  }
};

// The path keeps its directory, while the shown name used in prompts and result lines drops it.
TEST(RRFileNames, LastThreeCharactersBecomeRR) {
  EXPECT_EQ(tools::RRFilePath("/data/00017.QRS"), "/data/00017.RR");
  EXPECT_EQ(tools::RRShownName("/data/00017.QRS"), "00017.RR");
}

TEST(RRIntervalText, StartLineThenOneLinePerBeatPair) {
  platform::Resources().ExePack().AddStrings(kClassLabels);
  const platform::ManualClock clock;
  const platform::LocalDateTime start{2004, 5, 3, 8, 30, 5, 0};
  const TRecordingData recording(0, document::OleDateOnly(start), document::OleTimeOnly(start), 0);
  struct Case {
    const char* name;
    std::vector<Beat> beats;
    std::string text;
  };
  // Positions count in steps of 8 ms, and a line holds the time of a pair's first beat, the
  // distance to the next and the first beat's label. Beats at 100 and 225 give 100 * 8 = 800 and
  // 125 * 8 = 1000. The last beat starts no pair, so three beats give two lines, and with fewer
  // than two beats even the start time is left out.
  const Case kCases[] = {
      {"normal and VES", {{100, 1}, {225, 15}, {350, 1}}, "08:30:05\n800\t1000\tN\n1800\t1000\tV\n"},
      {"labelled classes",
       {{0, 0}, {125, 5}, {250, 9}, {375, 29}, {500, 1}},
       "08:30:05\n0\t1000\tP\n1000\t1000\tX\n2000\t1000\tS\n3000\t1000\tPB\n"},
      {"classes without a label get a blank",
       {{10, 4}, {20, 23}, {30, 2}, {40, 1}},
       "08:30:05\n80\t80\t \n160\t80\t \n240\t80\t \n"},
      {"one beat", {{100, 1}}, ""},
      {"no beat", {}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TQRSList beats;
    for (const Beat& beat : c.beats) beats.Append(TQRSComplex(beat.position, beat.beat_class, '!'));
    // The progress callback is left empty here, so the text must come out without one.
    EXPECT_EQ(tools::RRIntervalText(recording, beats, {}), c.text);
  }
}

TEST(RRIntervalText, ProgressMovesByFifthsOfTheList) {
  const platform::ManualClock clock;
  const TRecordingData recording(clock);
  TQRSList beats;
  for (int i = 0; i < 100; ++i) beats.Append(TQRSComplex(i * 100, 1, '!'));
  std::vector<int> marks;
  (void)tools::RRIntervalText(recording, beats, [&marks](int percent) { marks.push_back(percent); });
  // With 100 beats a mark is due every 20; neither 0 nor 100 is reported.
  EXPECT_EQ(marks, (std::vector<int>{20, 40, 60, 80}));
}

TEST_F(RRMultiExport, EachRecordingGetsItsFileOrAnErrorLine) {
  const std::string first = Recording("00021", {{100, 1}, {225, 15}, {350, 1}});
  const std::string single = Recording("00022", {{100, 1}});
  const std::string kept = Recording("00023", {{100, 1}, {200, 1}});
  const std::string damaged = (data_ / "00024.QRS").string();
  // This file can be opened but holds no recording, which must give the reading error and not the
  // opening one.
  testsupport::WriteText(damaged, "no recording at all");
  const std::string missing = (data_ / "00025.QRS").string();
  testsupport::WriteText(missing, "gone before the export");
  testsupport::WriteText(data_ / "00023.RR", "old");
  pick_ = {true, {first, single, kept, damaged, missing}};
  // The file vanishes while the picker is up, so its path is still in the chosen list when the
  // export comes to open it.
  answers_.while_picking = [&missing] { fs::remove(missing); };
  // No to the first question does not end the run: it makes the export ask again for each RR file
  // that exists, here only 00023.RR.
  prompt_.QueueAnswer(win::kIdNo);  // overwrite all
  prompt_.QueueAnswer(win::kIdNo);  // 00023.RR
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{2, 1, 0});
  // A mode other than kNone is set so that the check after the run can see the export change it.
  doc_->SetDisplayMode(DisplayMode::kEcgPage);

  tools::ExportRRMultiple(&main_, doc_.get());

  EXPECT_EQ(picker_title_, "Select Files to export RR distances");
  EXPECT_EQ(picker_kind_, tools::kPickRecordings);
  EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{"Overwrite ALL .RR Files (if any exists already) ?",
                                                       "File 00023.RR already exists !\n\nOverwrite ?"}));
  EXPECT_EQ(result_caption_, "Results - Export multiple RR distances");
  // A file the user chose not to overwrite counts as an error in the totals, so 00023, 00024 and
  // 00025 make three.
  EXPECT_EQ(result_lines_, (std::vector<std::string>{
                               "Exported - 00021.RR",
                               "Exported - 00022.RR",
                               "Did not overwrite file - 00023.RR",
                               "Error reading file - 00024.RR",
                               "Error opening file - 00025.RR",
                               " ",
                               "Exported : 2        Errors : 3",
                           }));
  EXPECT_EQ(ReadText(data_ / "00021.RR"), "08:30:05\n800\t1000\tN\n1800\t1000\tV\n");
  EXPECT_TRUE(fs::exists(data_ / "00022.RR"));
  // A recording with a single beat has no distance to list, yet it counts as exported and leaves
  // an empty file.
  EXPECT_EQ(fs::file_size(data_ / "00022.RR"), 0u);
  EXPECT_EQ(ReadText(data_ / "00023.RR"), "old");
  EXPECT_FALSE(fs::exists(data_ / "00024.RR"));
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);
  EXPECT_TRUE(main_.IsWindowEnabled());
}

TEST_F(RRMultiExport, ReadingARecordingLeavesTheChannelSetsAlone) {
  // The recording's patient record stores channels 0 and 1.
  const std::string qrs = Recording("00026", {{100, 1}, {200, 1}});
  pick_ = {true, {qrs}};
  prompt_.QueueAnswer(win::kIdYes);
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{2});
  // The copy is taken before the run. The set {2} differs from the stored channels 0 and 1, so
  // loading them over it would be noticed.
  const document::ChannelSet chosen = document::Context().g_DisplayChannels;
  tools::ExportRRMultiple(&main_, doc_.get());
  // The recording must really have been read, or unchanged channels would prove nothing.
  ASSERT_EQ(result_lines_.front(), "Exported - 00026.RR");
  EXPECT_EQ(document::Context().g_DisplayChannels, chosen);
}

// A link planted under an RR file's name is replaced by the file; what it names is never written,
// and nothing is made where a dangling one points.
TEST_F(RRMultiExport, ALinkUnderTheRRNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* name;
    bool dangling;
  };
  constexpr Case kCases[] = {{"to a file elsewhere", false}, {"dangling", true}};
  const std::string qrs = Recording("00027", {{100, 1}, {225, 15}, {350, 1}});
  const fs::path rr = data_ / "00027.RR";
  const fs::path elsewhere = data_.parent_path() / "elsewhere";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    // Removing the path takes away the link or file itself, not what a link points to, so each
    // case starts with the name free.
    fs::remove(rr);
    const fs::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteText(outside, "old");
    fs::create_symlink(outside, rr);
    pick_ = {true, {qrs}};
    prompt_.ClearLog();
    prompt_.QueueAnswer(win::kIdYes);  // overwrite all
    tools::ExportRRMultiple(&main_, doc_.get());
    // Yes to the first question covers the link as well: no second question about 00027.RR may
    // follow.
    EXPECT_EQ(MessagesAsked(),
              (std::vector<std::string>{"Overwrite ALL .RR Files (if any exists already) ?"}));
    ASSERT_FALSE(result_lines_.empty());
    EXPECT_EQ(result_lines_.front(), "Exported - 00027.RR");
    EXPECT_FALSE(fs::is_symlink(rr));
    EXPECT_EQ(ReadText(rr), "08:30:05\n800\t1000\tN\n1800\t1000\tV\n");
    // In the dangling case the target was never created, so an empty folder shows that the export
    // did not make it through the link.
    if (c.dangling)
      EXPECT_TRUE(fs::is_empty(elsewhere));
    else
      EXPECT_EQ(ReadText(outside), "old");
  }
}

// A pipe put in place of a picked recording is not read: the run says it cannot open it and goes
// on. Run in a child process, so that a wait on the pipe fails the test instead of hanging it.
TEST_F(RRMultiExport, APipeInPlaceOfARecordingIsAnErrorLine) {
  const std::string piped = Recording("00028", {{100, 1}, {200, 1}});
  const std::string next = Recording("00029", {{100, 1}, {200, 1}});
  pick_ = {true, {piped, next}};
  // Nobody writes into the pipe: an open to read it would wait for ever.
  answers_.while_picking = [&piped] {
    // The recording has to go first, because mkfifo fails on a name that exists.
    fs::remove(piped);
    (void)::mkfifo(piped.c_str(), 0600);
  };
  // The answer is queued inside the child, where the export uses it, and the result lines return
  // as one string because the parent cannot see the child's memory.
  const std::optional<std::string> lines = testsupport::RunInChild([this] {
    prompt_.QueueAnswer(win::kIdYes);  // overwrite all
    tools::ExportRRMultiple(&main_, doc_.get());
    std::string text;
    for (const std::string& line : result_lines_) text += line + "|";
    return text;
  });
  ASSERT_TRUE(lines.has_value()) << "the run waited";
  // The second recording is still exported after the first fails; the lone space between two bars
  // is the blank line before the totals.
  EXPECT_EQ(*lines, "Error opening file - 00028.RR|Exported - 00029.RR| |Exported : 1        Errors : 1|");
  // Files made by the child are visible here, so the parent can check that the pipe was left in
  // place.
  EXPECT_TRUE(fs::is_fifo(piped));
  EXPECT_FALSE(fs::exists(data_ / "00028.RR"));
}

TEST_F(RRMultiExport, NothingChosenOrCancelledGivesTheFixedLines) {
  // The shared helper gets the export as a callable and makes the checks itself, so no expected
  // lines are listed here.
  ExpectFixedLinesWhenNothingIsPicked([this] { tools::ExportRRMultiple(&main_, doc_.get()); });
}

}  // namespace
}  // namespace toolstest
