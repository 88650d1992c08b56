/*
 * Follows tape data from raw blocks to the finished tape file: single blocks through ConvertBlock,
 * then the file steps one by one, then whole runs of ReadBraemarTape with a shell script in place
 * of the tape program. The expected minutes are worked out here by leaving known frames out of the
 * source block, and are compared byte for byte. A whole run goes through HOLTER.TMP, and through
 * HOLTER.CVT when the rate is halved, to HOLTER.TAP; the tests check which of these names remain
 * as well as what they hold.
 */
#include "tools/tape_conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "support/child_run.h"
#include "support/tape_fixture.h"
#include "support/test_files.h"

namespace {

using tapetest::Block;

// The spans have a fixed extent, so block must hold at least kBlockBytes; a shorter vector would
// be read past its end.
std::vector<uint8_t> Convert(const std::vector<uint8_t>& block) {
  std::vector<uint8_t> minute(tape::kMinuteBytes);
  tape::ConvertBlock(std::span<const uint8_t, tape::kBlockBytes>(block.data(), tape::kBlockBytes),
                     std::span<uint8_t, tape::kMinuteBytes>(minute.data(), tape::kMinuteBytes));
  return minute;
}

// A block whose channel 1 climbs by 10 per frame (never flat within 4) except for a run of
// three equal frames at the given offsets of every second; channel 2 is constant.
std::vector<uint8_t> BlockWithFlatRuns(const std::array<int, 3>& runs, int step = 10) {
  std::vector<uint8_t> block = Block(0, 128);
  for (size_t f = 0; f < tape::kBlockBytes / 3; ++f) {
    const int k = static_cast<int>(f % 128);
    int value = k * step;
    for (const int run : runs) {
      // Run 10 with step 10 makes frames 10, 11 and 12 all 100, and frame 13 goes on at 130. A run
      // above 127 matches no frame and leaves a plain ramp, which is what {200, 200, 200} is for.
      if (k == run + 1 || k == run + 2) value = run * step;
    }
    // The ramp wraps at a byte: frame 26 gives 260 and is stored as 4. After the 250 of frame 25
    // that is a large jump, so wrapping adds no flat place.
    block[f * 3] = static_cast<uint8_t>(value & 0xFF);
  }
  return block;
}

// The 125 frames of each second without the three dropped offsets.
std::vector<uint8_t> Without(const std::vector<uint8_t>& block, const std::array<int, 3>& dropped) {
  std::vector<uint8_t> out;
  for (size_t f = 0; f < tape::kBlockBytes / 3; ++f) {
    const int k = static_cast<int>(f % 128);
    if (k == dropped[0] || k == dropped[1] || k == dropped[2]) continue;
    // Two of a frame's three bytes are kept. A block of 7680 frames keeps 7500, which makes the
    // 15000 bytes of a minute.
    out.push_back(block[f * 3]);
    out.push_back(block[f * 3 + 1]);
  }
  return out;
}

// The frame dropped is the middle one of the three flattest: a run at 10 covers 10 to 12 and loses
// 11. The thirds start at 0, 42 and 84, and among equally flat places the first wins, so a
// constant signal loses 1, 43 and 85. Start 125 is the last one possible, as its three frames end
// at 127.
TEST(TapeConversion, DropsTheFlattestFrameOfEachThird) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    std::array<int, 3> dropped;
  };
  const Case cases[] = {
      {"constant signal", Block(128, 128), {1, 43, 85}},
      {"flat runs inside the thirds", BlockWithFlatRuns({10, 60, 100}), {11, 61, 101}},
      {"a run at the last start of a third", BlockWithFlatRuns({41, 83, 125}), {42, 84, 126}},
      // Steps of 5 pass only when three frames may differ by 10: the first frame of each third.
      {"tolerance widens", BlockWithFlatRuns({200, 200, 200}, 5), {1, 43, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(c.block), Without(c.block, c.dropped));
  }
}

// Writes HOLTER.TMP directly, so that the later steps can be tested without a raw file or a tape
// program.
class TapeFiles : public ::testing::Test, public tapetest::TapeDocFixture {
 protected:
  // Minutes of "HOLTER.TMP": signal minutes then flat ones.
  std::string WriteMinutes(int signal, int flat) {
    std::vector<uint8_t> bytes;
    for (int m = 0; m < signal + flat; ++m) {
      for (size_t i = 0; i < tape::kMinuteBytes; ++i) {
        const bool loud = m < signal && (i % 40) < 2;  // a spike every 20 frames in both channels
        // The first half minute of a signal minute gets 188 spikes per channel, far above the five
        // outliers a flat minute may have. The resting level moves through 128, 129 and 130, so
        // neighbouring minutes differ and a misplaced one shows in the comparison.
        bytes.push_back(loud ? 250 : static_cast<uint8_t>(128 + (m % 3)));
      }
    }
    const std::string tmp = Data("HOLTER.TMP");
    testsupport::WriteBytes(tmp, bytes);
    return tmp;
  }
};

TEST_F(TapeFiles, FlatMinutesAtTheEndAreCut) {
  struct Case {
    const char* name;
    int signal;
    int flat;
    size_t want_minutes;
  };
  const Case cases[] = {
      {"three silent minutes at the end", 4, 3, 4},
      {"no signal at all", 0, 5, 0},
      {"signal to the end", 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tmp = WriteMinutes(c.signal, c.flat);
    // Read before the step runs, because WriteTapeFile removes its input once the tape file is
    // written.
    const std::vector<uint8_t> all = platform::ReadFileBytes(tmp);
    ASSERT_TRUE(tape::WriteTapeFile(tmp, Data("HOLTER.TAP")));
    const std::vector<uint8_t> tap = platform::ReadFileBytes(Data("HOLTER.TAP"));
    ASSERT_EQ(tap.size(), c.want_minutes * tape::kMinuteBytes);
    EXPECT_TRUE(std::equal(tap.begin(), tap.end(), all.begin()));
    EXPECT_FALSE(std::filesystem::exists(tmp));
  }
}

TEST_F(TapeFiles, FiveOutliersPerChannelStillCountAsFlat) {
  for (const int outliers : {5, 6}) {
    SCOPED_TRACE(outliers);
    std::vector<uint8_t> minute(tape::kMinuteBytes, 128);
    // Odd offsets belong to channel 2: five outliers sit at bytes 1, 3, 5, 7 and 9, and the sixth
    // at 11.
    for (int i = 0; i < outliers; ++i) minute[static_cast<size_t>(i) * 2 + 1] = 200;  // channel 2
    // Outside the first half minute nothing counts.
    for (size_t i = 7500; i < tape::kMinuteBytes; ++i) minute[i] = 0;
    testsupport::WriteBytes(Data("HOLTER.TMP"), minute);
    // The zeros from byte 7500 on are far from 128 in both channels. If they counted, the minute
    // with five outliers would not be flat either.
    EXPECT_EQ(tape::CountFlatTailMinutes(Data("HOLTER.TMP")), outliers <= 5 ? 1u : 0u);
  }
}

// The tape program's files lie in folders from outside: a pipe under the name a step reads is
// refused as a file that cannot be opened, never waited on, and nothing is written from it.
TEST_F(TapeFiles, APipeUnderAFileToReadFailsTheStep) {
  const std::string pipe = Data("HOLTER.PIPE");
  // Opening a pipe for reading normally blocks until somebody opens it for writing, and here
  // nobody does.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::function<bool()> step;  // whether it failed
  };
  const Case cases[] = {
      {"conversion", [&] { return !tape::ConvertRawFile(pipe, Data("HOLTER.TMP"), 0); }},
      {"halving", [&] { return !tape::HalveTapeRate(pipe, Data("HOLTER.CVT")); }},
      {"flat tail", [&] { return tape::CountFlatTailMinutes(pipe) == 0; }},
      {"tape file", [&] { return !tape::WriteTapeFile(pipe, Data("HOLTER.TAP")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The step runs in a child process so that a blocked open cannot hang the test itself; a
    // missing answer means that the step waited.
    const std::optional<std::string> failed =
        testsupport::RunInChild([&c] { return std::string(c.step() ? "failed" : "done"); });
    ASSERT_TRUE(failed.has_value()) << "the step waited";
    EXPECT_EQ(*failed, "failed");
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    for (const char* written : {"HOLTER.TMP", "HOLTER.CVT", "HOLTER.TAP"})
      EXPECT_FALSE(std::filesystem::exists(Data(written))) << written;
  }
}

// The halved data ends up under the input's own name, and HOLTER.CVT must be gone afterwards.
TEST_F(TapeFiles, HalvingKeepsTheFirstFrameOfEachPair) {
  std::vector<uint8_t> bytes(30000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i / 2);  // frame number
  testsupport::WriteBytes(Data("HOLTER.TMP"), bytes);
  ASSERT_TRUE(tape::HalveTapeRate(Data("HOLTER.TMP"), Data("HOLTER.CVT")));
  const std::vector<uint8_t> half = platform::ReadFileBytes(Data("HOLTER.TMP"));
  ASSERT_EQ(half.size(), 15000u);
  for (size_t i = 0; i < half.size(); i += 2) {
    // Bytes i and i + 1 form output frame i / 2, which comes from source frame i: output frame 3
    // is at byte 6 and holds 6. Frame numbers wrap at 256, hence the cast.
    ASSERT_EQ(half[i], static_cast<uint8_t>(i)) << i;  // frame i of the pair i, i + 1 of frames
    ASSERT_EQ(half[i + 1], static_cast<uint8_t>(i));
  }
  EXPECT_FALSE(std::filesystem::exists(Data("HOLTER.CVT")));
}

// The whole run through a fake program.
class ReadTape : public TapeFiles {
 protected:
  // The script stores its arguments beside itself and reports success. It produces no raw file, so
  // a test that needs one calls WriteRawFile.
  void SetUp() override { WriteProgram("echo \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 0"); }
  std::vector<uint8_t> Blocks(int n) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < n; ++i) {
      // Block i loses frame i + 1 of each second, which marks the minute made from it. For that, i
      // must stay below 42, where the second third starts.
      const std::vector<uint8_t> block = BlockWithFlatRuns({i, 50, 90});
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
  }
};

TEST_F(ReadTape, SkipsTheCalibrationBlocksAndDropsAShortLastBlock) {
  struct Case {
    const char* name;
    int cal_blocks;
    int blocks;
    size_t tail_bytes;
    int want_minutes;
  };
  const Case cases[] = {
      {"12 blocks after 10 calibration blocks", 10, 12, 0, 2},
      {"10 blocks only", 10, 10, 0, 0},
      {"fewer blocks than calibration", 10, 4, 100, 0},
      {"short last block", 0, 3, 23039, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc().GetSettings().SetInt(SettingKey::kTapeCalDataLen, c.cal_blocks);
    std::vector<uint8_t> dat = Blocks(c.blocks);
    // 23039 bytes is one short of a block, so that tail must add no minute.
    dat.resize(dat.size() + c.tail_bytes, 7);
    WriteRawFile(dat);
    TTapeProcess process;
    // The result is 0 even where no minute is left after the calibration blocks: an empty tape
    // file is not an error.
    EXPECT_EQ(ReadBraemarTape(Doc(), process), 0);
    const std::vector<uint8_t> tap = platform::ReadFileBytes(Data("HOLTER.TAP"));
    ASSERT_EQ(tap.size(), static_cast<size_t>(c.want_minutes) * tape::kMinuteBytes);
    for (int m = 0; m < c.want_minutes; ++m) {
      const int block = c.cal_blocks + m;
      const std::vector<uint8_t> source(dat.begin() + block * static_cast<long>(tape::kBlockBytes),
                                        dat.begin() + (block + 1) * static_cast<long>(tape::kBlockBytes));
      // With 10 calibration blocks, minute 0 comes from block 10 and lacks frames 11, 51 and 91.
      const std::vector<uint8_t> want = Without(source, {block + 1, 51, 91});
      EXPECT_TRUE(
          std::equal(want.begin(), want.end(), tap.begin() + m * static_cast<long>(tape::kMinuteBytes)))
          << "minute " << m;
    }
    EXPECT_FALSE(std::filesystem::exists(tape::RawFilePath(Doc())));
    EXPECT_FALSE(std::filesystem::exists(Data("HOLTER.TMP")));
  }
  // The script overwrites args.txt on each run, so this is the command line of the last case.
  const std::vector<uint8_t> args = platform::ReadFileBytes(Temp().Path() / "main" / "Braemar" / "args.txt");
  EXPECT_EQ(std::string(args.begin(), args.end()), tape::RawFilePath(Doc()) + " 0 0 0 3\n");
}

// Two blocks give two minutes, 30000 bytes; keeping one frame of each pair leaves 15000, a single
// minute.
TEST_F(ReadTape, SpeedSettingHalvesTheRate) {
  Doc().GetSettings().SetInt(SettingKey::kTapeCalDataLen, 0);
  Doc().GetSettings().SetInt(SettingKey::kTapeSpeed, 1);
  WriteRawFile(Blocks(2));
  TTapeProcess process;
  EXPECT_EQ(ReadBraemarTape(Doc(), process), 0);
  EXPECT_EQ(platform::ReadFileBytes(Data("HOLTER.TAP")).size(), tape::kMinuteBytes);
}

// An exit code other than 0 is handed back as it is, while a missing program and one ended by a
// signal both give kNotStarted. In these cases the raw file and the earlier tape file stay
// untouched.
TEST_F(ReadTape, ProgramFailuresConvertNothing) {
  struct Case {
    const char* name;
    std::string body;  // empty: no program at all
    int want;
  };
  const Case cases[] = {
      {"no cassette", "exit 6", 6},
      {"positioning error", "exit 20", 20},
      {"program missing", "", tape::kNotStarted},
      {"killed by a signal", "kill -9 $$", tape::kNotStarted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the script of SetUp or of the case before; otherwise the case without a program
    // would still find one.
    std::filesystem::remove(tape::ProgramPath(Doc()));
    if (!c.body.empty()) WriteProgram(c.body);
    WriteRawFile(Blocks(12));
    testsupport::WriteBytes(Data("HOLTER.TAP"), {1, 2, 3});
    TTapeProcess process;
    EXPECT_EQ(ReadBraemarTape(Doc(), process), c.want);
    EXPECT_TRUE(std::filesystem::exists(tape::RawFilePath(Doc())));
    EXPECT_EQ(platform::ReadFileBytes(Data("HOLTER.TAP")), (std::vector<uint8_t>{1, 2, 3}));
  }
}

// The program reports success here, so the old tape file must go, unlike after a program failure,
// where it is kept.
TEST_F(ReadTape, MissingRawFileLeavesNoTapeFile) {
  // Not even a tape file of an earlier run: it would pass for this tape's data.
  testsupport::WriteBytes(Data("HOLTER.TAP"), {1, 2, 3});
  TTapeProcess process;
  EXPECT_EQ(ReadBraemarTape(Doc(), process), 0);
  EXPECT_FALSE(std::filesystem::exists(Data("HOLTER.TAP")));
}

// The data folder comes from outside: a link planted under any name the conversion writes is
// replaced by the new file, never written through.
TEST_F(ReadTape, ALinkUnderAFileItWritesIsReplacedNotWrittenThrough) {
  struct Case {
    const char* name;
    const char* file;
    bool dangling;
  };
  const Case cases[] = {
      {"converted minutes, to a file elsewhere", "HOLTER.TMP", false},
      {"converted minutes, dangling", "HOLTER.TMP", true},
      {"halved minutes, to a file elsewhere", "HOLTER.CVT", false},
      {"halved minutes, dangling", "HOLTER.CVT", true},
      {"tape file, to a file elsewhere", "HOLTER.TAP", false},
      {"tape file, dangling", "HOLTER.TAP", true},
  };
  Doc().GetSettings().SetInt(SettingKey::kTapeCalDataLen, 0);
  // Halving is switched on so that one run writes HOLTER.CVT as well as the other two names.
  Doc().GetSettings().SetInt(SettingKey::kTapeSpeed, 1);
  const std::filesystem::path elsewhere = Temp().Path() / "elsewhere";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the target left by the case before; the dangling cases need it to be absent.
    std::filesystem::remove_all(elsewhere);
    std::filesystem::create_directories(elsewhere);
    const std::filesystem::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteBytes(outside, {7, 7, 7});
    // create_symlink fails on a name that exists, and the previous case leaves its HOLTER.TAP
    // behind.
    std::filesystem::remove(Data(c.file));
    std::filesystem::create_symlink(outside, Data(c.file));
    WriteRawFile(Blocks(2));
    TTapeProcess process;
    EXPECT_EQ(ReadBraemarTape(Doc(), process), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(Data("HOLTER.TAP")));
    EXPECT_EQ(platform::ReadFileBytes(Data("HOLTER.TAP")).size(), tape::kMinuteBytes);
    // Writing through a dangling link would create its target, so an empty folder shows that the
    // link was not followed.
    if (c.dangling)
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    else
      EXPECT_EQ(platform::ReadFileBytes(outside), (std::vector<uint8_t>{7, 7, 7}));
  }
}

TEST_F(ReadTape, TapeFileThatCannotBeWrittenIsAFileWriteError) {
  Doc().GetSettings().SetInt(SettingKey::kTapeCalDataLen, 0);
  WriteRawFile(Blocks(2));
  // A folder in the tape file's place: it cannot be opened for writing nor removed.
  std::filesystem::create_directories(Data("HOLTER.TAP") + "/kept");
  // The folder inside HOLTER.TAP keeps it from being empty, and a plain remove does not delete a
  // folder with contents.
  TTapeProcess process;
  EXPECT_EQ(ReadBraemarTape(Doc(), process), tape::kFileWriteError);
  EXPECT_FALSE(std::filesystem::is_regular_file(Data("HOLTER.TAP")));
  // The intermediate file is cleaned up even though the last step failed.
  EXPECT_FALSE(std::filesystem::exists(Data("HOLTER.TMP")));
}

}  // namespace
