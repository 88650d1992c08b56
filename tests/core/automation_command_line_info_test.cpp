/*
 * Checks how an automation command line turns into a command with its parameters, how the
 * parameter texts become dates, numbers and paths, and how a run ends with a result file and an
 * exit code. Parsing comes first: the queries answer, and paths are resolved, on a command that is
 * complete. Result lines then gather in the object until they are written, and ending the
 * automation combines the run mode, the recorded code and the outcome of the last write into the
 * end request. The tests work on local objects, except the last one, which uses the process-wide
 * instance and the flags beside it.
 */
#include "core/automation_command_line_info.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/automation_exit_codes.h"
#include "support/comma_decimal_locale.h"

namespace {

using State = CAutomationCommandLineInfo::ParserState;

// The parser is a state machine, so each case states where it stops as well as what it gathered. A
// line can leave a command number and parameters behind and still be invalid.
TEST(CAutomationCommandLineInfo, ParsesCommandLines) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int state;
    int command;
    std::vector<std::string> parameters;
    std::string file_name;
  };
  // Five of the ten parameters an update needs. With the path in front that makes six, so a tail
  // of four completes the command and a tail of three leaves it collecting.
  const std::vector<std::string> kPatient = {"Anna", "Muster", "4711", "24.12.1960", "2"};
  auto update = [&](std::vector<std::string> tail) {
    std::vector<std::string> args = {"/UpdateRecording", "/data/00012/00012.QRS"};
    args.insert(args.end(), kPatient.begin(), kPatient.end());
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  // The expected parameters of update(): the same list without the command word, which is not a
  // parameter.
  auto update_params = [&](std::vector<std::string> tail) {
    std::vector<std::string> params = {"/data/00012/00012.QRS"};
    params.insert(params.end(), kPatient.begin(), kPatient.end());
    params.insert(params.end(), tail.begin(), tail.end());
    return params;
  };
  // A word that starts with a slash or a minus is read as a flag, so the height "-170" is dropped
  // and not stored. As the last argument it leaves the state kFlagWhileCollecting. With "80", "1"
  // and the result path after it, collecting goes on, but the values move up one place and end at
  // nine of ten: 1 path, 5 patient fields, 3 from the tail.
  const Case kCases[] = {
      {"empty", {}, State::kNoCommand, 0, {}, ""},
      {"plain file name", {"/home/anna/00012.QRS"}, State::kNoCommand, 0, {}, "/home/anna/00012.QRS"},
      {"word in any case after slash",
       {"/openrecording", "/data/1/00001.QRS", "/tmp/r.txt"},
       State::kComplete,
       2,
       {"/data/1/00001.QRS", "/tmp/r.txt"},
       ""},
      {"word after minus", {"-OPENRECORDING", "a.QRS", "r.txt"}, State::kComplete, 2, {"a.QRS", "r.txt"}, ""},
      {"word without prefix is a file name", {"Export", "a", "b"}, State::kNoCommand, 0, {}, "Export"},
      {"file name before the command",
       {"x.QRS", "/DeleteRecording", "/data/1/00001.QRS"},
       State::kComplete,
       14,
       {"/data/1/00001.QRS"},
       "x.QRS"},
      {"export missing a parameter", {"/Export", "*.QRS"}, State::kCollecting, 6, {"*.QRS"}, ""},
      {"export with an extra argument",
       {"/Export", "*.QRS", "r.txt", "extra"},
       State::kArgumentAfterComplete,
       6,
       {"*.QRS", "r.txt"},
       ""},
      {"second command word", {"/Export", "a", "/Export", "b", "c"}, State::kSecondCommand, 6, {"a"}, ""},
      {"unknown flag while collecting is dropped",
       {"/Export", "-x", "a", "b"},
       State::kComplete,
       6,
       {"a", "b"},
       ""},
      {"unknown flag after completion", {"/AnalyzeRecording", "a", "-z"}, State::kComplete, 3, {"a"}, ""},
      {"negative height as last argument", update({"-170"}), State::kFlagWhileCollecting, 5,
       update_params({}), ""},
      {"negative height dropped, rest shifts", update({"-170", "80", "1", "/tmp/r.txt"}), State::kCollecting,
       5, update_params({"80", "1", "/tmp/r.txt"}), ""},
      {"update with nine parameters", update({"170", "80", "1"}), State::kCollecting, 5,
       update_params({"170", "80", "1"}), ""},
      {"update complete", update({"170", "80", "1", "/tmp/r.txt"}), State::kComplete, 5,
       update_params({"170", "80", "1", "/tmp/r.txt"}), ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CAutomationCommandLineInfo info;
    info.ParseCommandLine(c.args);
    EXPECT_EQ(info.GetParserState(), c.state);
    EXPECT_EQ(info.GetCommand(), c.command);
    EXPECT_EQ(info.IsCommandComplete(), c.state == State::kComplete && c.command != 0);
    // Two states pass as valid: no command at all, which is a plain start with or without a file
    // name, and a complete command. An extra argument or a second command word makes the line
    // invalid even though the command number stays set.
    EXPECT_EQ(info.IsParseValid(), c.state == State::kNoCommand || c.state == State::kComplete);
    // The count has to match before the loop, because a missing parameter would read as an empty
    // text there and look like a passed one.
    ASSERT_EQ(info.GetParameterCount(), static_cast<int>(c.parameters.size()));
    for (size_t i = 0; i < c.parameters.size(); ++i)
      EXPECT_EQ(info.GetParameter(static_cast<int>(i)), c.parameters[i]);
    // An index below zero or one past the last parameter gives an empty text, so a caller cannot
    // tell it from an empty argument without the count.
    EXPECT_EQ(info.GetParameter(-1), "");
    EXPECT_EQ(info.GetParameter(info.GetParameterCount()), "");
    EXPECT_EQ(info.GetFileName(), c.file_name);
  }
}

TEST(CAutomationCommandLineInfo, EachWordAnswersOnlyItsOwnQuery) {
  using Query = bool (CAutomationCommandLineInfo::*)() const;
  // The order must follow kAutomationCommandWords, since the test pairs query and word by index.
  // It also follows the command numbers less one: IsOpenRecording is at index 1 for command 2,
  // IsDeleteRecording at index 13 for command 14. A new word needs its query at the same position.
  constexpr Query kQueries[] = {
      &CAutomationCommandLineInfo::IsNewRecording,
      &CAutomationCommandLineInfo::IsOpenRecording,
      &CAutomationCommandLineInfo::IsAnalyzeRecording,
      &CAutomationCommandLineInfo::IsReqZK130Recording,
      &CAutomationCommandLineInfo::IsUpdateRecording,
      &CAutomationCommandLineInfo::IsExport,
      &CAutomationCommandLineInfo::IsReqZK130OPTRecording,
      &CAutomationCommandLineInfo::IsReqZK130USBRecording,
      &CAutomationCommandLineInfo::IsReqSDCARDRecording,
      &CAutomationCommandLineInfo::IsReqZK131USBRecording,
      &CAutomationCommandLineInfo::IsNewZK130OPTRecording,
      &CAutomationCommandLineInfo::IsNewZK130USBRecording,
      &CAutomationCommandLineInfo::IsNewZK131USBRecording,
      &CAutomationCommandLineInfo::IsDeleteRecording,
  };
  for (size_t word = 0; word < kAutomationCommandWords.size(); ++word) {
    SCOPED_TRACE(kAutomationCommandWords[word].word);
    std::vector<std::string> args = {"/" + std::string(kAutomationCommandWords[word].word)};
    // The fillers "p0", "p1" and so on carry no prefix, so the parser takes each as a parameter
    // and not as a flag.
    for (int i = 0; i < kAutomationCommandWords[word].parameters; ++i)
      args.push_back("p" + std::to_string(i));
    CAutomationCommandLineInfo info;
    // Incomplete: no query answers yet.
    info.ParseCommandLine(std::span(args).first(args.size() - 1));
    for (const Query q : kQueries) EXPECT_FALSE((info.*q)());
    // The first parse left a command that is still collecting. Reset drops it, so the full line is
    // parsed from the start and not as a continuation.
    info.Reset();
    info.ParseCommandLine(args);
    ASSERT_TRUE(info.IsCommandComplete());
    // Exactly the query at the word's own index answers true; two words sharing a query, or a
    // query answering for two words, would show here.
    for (size_t q = 0; q < std::size(kQueries); ++q) EXPECT_EQ((info.*kQueries[q])(), q == word);
  }
}

TEST(CAutomationCommandLineInfo, ParseDateRejectsImpossibleDates) {
  // The time of day is not midnight on purpose: a parsed date has zero hours, minutes and seconds,
  // so a result of 10:11:12 can only be the fallback to the clock.
  const platform::LocalDateTime now{2026, 5, 17, 10, 11, 12, 0};
  const platform::ManualClock clock(now);
  struct Case {
    const char* text;
    platform::LocalDateTime want;
  };
  // The date must exist in the calendar: 29.02.2024 is accepted as a leap day, while 29.02.2023
  // falls back to now. Spaces before a number and text after the year are tolerated; a two-digit
  // year, a missing year and a day too large for an int are not.
  const Case kCases[] = {
      {"24.12.1960", {1960, 12, 24, 0, 0, 0, 0}},
      {"1.2.1985", {1985, 2, 1, 0, 0, 0, 0}},
      {"29.02.2024", {2024, 2, 29, 0, 0, 0, 0}},
      {" 7. 4.2001", {2001, 4, 7, 0, 0, 0, 0}},
      {"12.3.1999 extra", {1999, 3, 12, 0, 0, 0, 0}},
      {"31.02.2020", now},
      {"29.02.2023", now},
      {"0.1.2000", now},
      {"5.13.2000", now},
      {"1.2.85", now},
      {"15.03", now},
      {"", now},
      {"99999999999.1.2000", now},
      {"-1.1.2000", now},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CAutomationCommandLineInfo::ParseDate(c.text, clock), c.want);
  }
}

// Numbers come from other programs with a point, whatever locale this process runs in.
TEST(CAutomationCommandLineInfo, ParsesNumberParametersLikeAtofInTheCLocale) {
  const testsupport::ScopedCommaDecimalLocale comma;
  // Without the comma locale in force the cases would pass whatever conversion is used, and the
  // test would prove nothing.
  ASSERT_TRUE(comma.Active());
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // There are three outcomes. A leading number is taken and the rest ignored, so "180,6" gives 180
  // because the comma ends it. A text with no number gives 0. A value that is not finite or does
  // not fit single precision gives nullopt: 3.4e38 is just below that limit of about 3.403e38,
  // 4e38 is above it, and 1e-400 is too small even for a double.
  const Case kCases[] = {
      {"180.6", 180.6},
      {" \t72.4kg", 72.4},
      {"+5", 5.0},
      {"-0.5", -0.5},
      {"1e2", 100.0},
      {"180,6", 180.0},
      {"", 0.0},
      {"abc", 0.0},
      {"+-5", 0.0},
      {".5", 0.5},
      {"3.4e38", 3.4e38},
      {"4e38", std::nullopt},
      {"1e300", std::nullopt},
      {"1e400", std::nullopt},
      {"1e-400", std::nullopt},
      {"inf", std::nullopt},
      {"-INF", std::nullopt},
      {"Infinity", std::nullopt},
      {"nan", std::nullopt},
      {"NaN(1)", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CAutomationCommandLineInfo::ParseNumberParameter(c.text), c.want);
  }
}

TEST(CAutomationCommandLineInfo, ParsesIntegerParametersLikeAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    std::optional<int> want;
  };
  // The limit is on the value, not on the number of digits: eighteen characters of zeros and a 1
  // still give 1. The smallest int is written as -2147483647 - 1 because 2147483648 is no int
  // literal.
  const Case kCases[] = {
      {"2", 2},
      {" 12abc", 12},
      {"", 0},
      {"x", 0},
      {"-7", -7},
      {"000000000000000001", 1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999", std::nullopt},
      // atoi of glibc would give 1 here, a pacemaker.
      {"4294967297", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CAutomationCommandLineInfo::ParseIntParameter(c.text), c.want);
  }
}

// Parameters that name files count from the caller's folder; texts, numbers and the export
// pattern stay as passed, and so does what GetParameter gives.
TEST(CAutomationCommandLineInfo, ResolvesParametersThatNameFiles) {
  // Nothing creates this folder, so the paths have to be worked out from their text, without a
  // look at the disk.
  const std::filesystem::path caller = "/home/anna/work";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> want;  // GetPathParameter of each parameter
  };
  // Which places name files depends on the command, not on how a value looks. An update resolves
  // its first and tenth parameters and leaves the surname "x/y" alone; an export resolves its
  // second only. Relative paths lose their dot segments, as "./a/../sub" becomes "sub" under the
  // folder, but an absolute path is not even tidied.
  const Case kCases[] = {
      {"open",
       {"/OpenRecording", "sub/00001.QRS", "r.txt"},
       {"/home/anna/work/sub/00001.QRS", "/home/anna/work/r.txt"}},
      {"dot segments",
       {"/OpenRecording", "./a/../sub/00001.QRS", "../r.txt"},
       {"/home/anna/work/sub/00001.QRS", "/home/anna/r.txt"}},
      {"absolute and empty stay",
       {"/OpenRecording", "/data/x/../00001.QRS", ""},
       {"/data/x/../00001.QRS", ""}},
      {"update",
       {"/UpdateRecording", "sub/00001.QRS", "Anna", "x/y", "4711", "1.1.1950", "2", "170", "60", "0",
        "r.txt"},
       {"/home/anna/work/sub/00001.QRS", "Anna", "x/y", "4711", "1.1.1950", "2", "170", "60", "0",
        "/home/anna/work/r.txt"}},
      {"export pattern stays in the data directory",
       {"/Export", "sub/*.QRS", "e.txt"},
       {"sub/*.QRS", "/home/anna/work/e.txt"}},
      {"read-out", {"/ReqSDCARDRecording", "r.txt"}, {"/home/anna/work/r.txt"}},
      {"delete", {"/DeleteRecording", "sub/00001.QRS"}, {"/home/anna/work/sub/00001.QRS"}},
      {"new recording names no file",
       {"/NewZK130OPTRecording", "a/b", "Muster", "1", "1.1.1950", "2", "170", "60", "0"},
       {"a/b", "Muster", "1", "1.1.1950", "2", "170", "60", "0"}},
      {"analyze", {"/AnalyzeRecording", "x.QRS"}, {"x.QRS"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CAutomationCommandLineInfo info;
    info.ParseCommandLine(c.args);
    ASSERT_TRUE(info.IsCommandComplete());
    info.ResolvePathParameters(caller);
    ASSERT_EQ(info.GetParameterCount(), static_cast<int>(c.want.size()));
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(info.GetPathParameter(static_cast<int>(i)), c.want[i]) << i;
      // The offset of one skips the command word in args. GetParameter still gives the text as
      // passed, so resolving adds a second view and does not overwrite the first.
      EXPECT_EQ(info.GetParameter(static_cast<int>(i)), c.args[i + 1]) << i;
    }
    EXPECT_EQ(info.GetPathParameter(-1), "");
    EXPECT_EQ(info.GetPathParameter(info.GetParameterCount()), "");
  }
  // A working folder that could not be read leaves the paths as they are.
  EXPECT_EQ(ResolveAgainstFolder({}, "sub/00001.QRS"), "sub/00001.QRS");
}

// Gives each test an empty folder of its own for result files and removes it afterwards.
class ResultFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run at the same time out of each
    // other's folder. Process ids are reused, so a leftover folder of that name is removed before
    // the new one is made.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("zk_result_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode, so that the comparison sees the line ends as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

// A file name alone is not enough: with no lines gathered nothing is created, and the result says
// so instead of reporting a write.
TEST_F(ResultFileTest, NoLinesWritesNoFile) {
  CAutomationCommandLineInfo info;
  info.SetResultFileName((dir_ / "result.txt").string());
  EXPECT_EQ(info.WriteResultFile(), CAutomationCommandLineInfo::kNothingToWrite);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "result.txt"));
}

TEST_F(ResultFileTest, LinesAreWrittenAsUtf8WithCrLf) {
  const std::filesystem::path path = dir_ / "result.txt";
  {
    std::ofstream old(path, std::ios::binary);
    old << std::string(500, 'x');  // an older, longer file is replaced as a whole
  }
  CAutomationCommandLineInfo info;
  info.SetResultFileName(path.string());
  info.AddResultLine("replaced", false);
  // The true discards what was gathered before, which is why "replaced" is missing from the
  // expected file. The false in the other calls appends.
  info.AddResultLine(
      "/data/1/00001.QRS\tJ\xC3\xBCrgen\tM\xC3\xBCller\n"
      "SOUND=0",
      true);
  // A line break that is already CR LF stays one break, while the lone line feed of the entry
  // before becomes CR LF. Each entry, the last one included, is closed by CR LF.
  info.AddResultLine("second\r\nSOUND=1", false);
  // A path keeps the bytes of the name on disk; the names after it share its encoding.
  info.AddResultLine("/data/J\xC3\xBCrgen.QRS\tJ\xC3\xBCrgen", false);
  info.AddResultLine("/data/J\xC3\xBCrgen.PDF", false);
  EXPECT_EQ(info.WriteResultFile(), CAutomationCommandLineInfo::kWritten);
  EXPECT_EQ(ReadAll(path),
            "/data/1/00001.QRS\tJ\xC3\xBCrgen\tM\xC3\xBCller\r\nSOUND=0\r\nsecond\r\nSOUND=1\r\n"
            "/data/J\xC3\xBCrgen.QRS\tJ\xC3\xBCrgen\r\n/data/J\xC3\xBCrgen.PDF\r\n");
}

TEST_F(ResultFileTest, UnwritableFileIsLoggedAndExitCodeKept) {
  CAutomationCommandLineInfo info;
  info.SetResultFileName((dir_ / "missing" / "result.txt").string());
  info.AddResultLine("line", false);
  // The code is recorded before the write fails, so the check below shows that the failed write
  // does not replace it.
  info.SetExitCode(kExitOpenFailed);
  testing::internal::CaptureStderr();
  EXPECT_EQ(info.WriteResultFile(), CAutomationCommandLineInfo::kWriteFailed);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("result.txt"), std::string::npos) << log;
  EXPECT_EQ(info.GetExitCode(), kExitOpenFailed);
  EXPECT_TRUE(info.IsExitCodeSet());
  // A missing parent folder is not created for the caller; the write just fails.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

// A caller that reads "done" opens the result file: a run that was done without writing it ends
// with the code of a failed write; a command that failed for its own reason keeps its code, and a
// later write that succeeds makes the run done again.
TEST_F(ResultFileTest, ARunDoneWithoutItsResultFileEndsWithTheWriteFailure) {
  const std::filesystem::path good = dir_ / "result.txt";
  const std::filesystem::path folder = dir_ / "a folder";
  // A folder under the result file's name cannot be opened for writing, which makes the write fail
  // whatever rights the test runs with.
  std::filesystem::create_directory(folder);
  struct Case {
    const char* name;
    std::optional<int> recorded;  // the command's own code; nullopt: none recorded
    std::vector<std::filesystem::path> writes;
    int want;
  };
  // The last write decides: folder then good ends as done, good then folder ends with the write
  // failure. A recorded failure code wins over both, while a recorded kExitDone gives way just as
  // no code does. The device of zeros accepts bytes and keeps none, so it counts as a failed write
  // too.
  const Case kCases[] = {
      {"done without a code", std::nullopt, {folder}, kExitFileWriteFailed},
      {"done with code 0", kExitDone, {folder}, kExitFileWriteFailed},
      {"a folder that does not exist", kExitDone, {dir_ / "missing" / "r.txt"}, kExitFileWriteFailed},
      {"the device of zeros", std::nullopt, {"/dev/zero"}, kExitFileWriteFailed},
      {"the update failed as well", kExitUpdateOpenFailed, {folder}, kExitUpdateOpenFailed},
      {"the read-out did not start", kExitActionCancelled, {folder}, kExitActionCancelled},
      {"written after all", std::nullopt, {folder, good}, kExitDone},
      {"written, then not", std::nullopt, {good, folder}, kExitFileWriteFailed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CAutomationCommandLineInfo info;
    // Only run mode 1 leaves an end request; in another mode there would be no code to compare.
    info.SetQuitMode(1);
    info.AddResultLine("line", false);
    if (c.recorded) info.SetExitCode(*c.recorded);
    testing::internal::CaptureStderr();
    // The gathered lines outlive a write, so the same line goes to each target in turn.
    for (const std::filesystem::path& file : c.writes) {
      info.SetResultFileName(file.string());
      (void)info.WriteResultFile();
    }
    (void)testing::internal::GetCapturedStderr();
    EXPECT_EQ(info.EndAutomation(), 0);
    EXPECT_EQ(info.GetEndRequest(), c.want);
  }
  // The failed attempts must not leave anything behind in the folder, such as a temp file.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The return value alone does not tell whether the run ended: mode 2 gives 2, but mode 0 and mode
// 1 both give 0. The handler and GetEndRequest show the difference.
TEST(CAutomationCommandLineInfo, EndAutomationEndsOnlyInRunModeOne) {
  CAutomationCommandLineInfo info;
  std::vector<int> requests;
  info.SetEndRequestHandler([&](int code) { requests.push_back(code); });

  info.SetExitCode(kExitOpenNoRecording);  // recording a code ends nothing
  EXPECT_EQ(info.EndAutomation(), 0);
  info.SetQuitMode(2);
  EXPECT_EQ(info.EndAutomation(), 2);
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(info.GetEndRequest());

  info.SetQuitMode(1);
  EXPECT_EQ(info.EndAutomation(), 0);
  EXPECT_EQ(requests, std::vector<int>{kExitOpenNoRecording});
  EXPECT_EQ(info.GetEndRequest(), kExitOpenNoRecording);

  // With no code recorded the request carries 0, and it is kept even though no handler is set
  // here.
  CAutomationCommandLineInfo no_code;
  no_code.SetQuitMode(1);
  EXPECT_EQ(no_code.EndAutomation(), 0);
  EXPECT_EQ(no_code.GetEndRequest(), 0);
}

TEST(CAutomationCommandLineInfo, ResetRestoresProcessStateForTheNextRun) {
  const std::vector<std::string> args = {"/Export", "*.QRS", "/tmp/r.txt"};
  AutomationInfo().ParseCommandLine(args);
  AutomationInfo().SetQuitMode(1);
  AutomationInfo().SetExitCode(24);
  AutomationInfo().AddResultLine("x", false);
  // These four flags live outside the object, yet its Reset has to restore them as well. Each is
  // set to something other than its start value, which is 1 for the first instance and 0 for the
  // other three, so a flag that Reset forgets shows up below.
  SetFirstInstance(0);
  SetBatchRunning(1);
  SetBatchFileResult(2);
  SetAnalysisAborted(1);
  AutomationInfo().Reset();
  EXPECT_EQ(AutomationInfo().GetParserState(), State::kNoCommand);
  EXPECT_EQ(AutomationInfo().GetParameterCount(), 0);
  EXPECT_EQ(AutomationInfo().GetQuitMode(), 0);
  EXPECT_FALSE(AutomationInfo().IsExitCodeSet());
  EXPECT_TRUE(AutomationInfo().GetResultLines().empty());
  EXPECT_EQ(IsFirstInstance(), 1);
  EXPECT_EQ(IsBatchRunning(), 0);
  EXPECT_EQ(GetBatchFileResult(), 0);
  EXPECT_EQ(IsAnalysisAborted(), 0);
}

}  // namespace
