/*
 * Runs the zk470-testdata command line inside the test process and checks exit codes, messages and
 * the files it leaves. Cli collects both output streams, so a test can look at the texts and then
 * read the files back with the project's own readers. The tests cover a synthetic recording, a
 * WFDB conversion with and without a skip, the hard recordings compared with their generators, and
 * a table of bad command lines.
 */
#include "support/testdata_cli.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/engine/hard_recordings.h"
#include "platform/archive.h"
#include "support/cmp_reference_decoder.h"
#include "support/recording_setup.h"
#include "support/test_files.h"
#include "support/truth_list.h"
#include "support/wfdb_converter.h"
#include "support/wfdb_test_files.h"

namespace testsupport {
namespace {

std::filesystem::path CliTestDir() { return MakeTestDir("cli"); }

struct CliResult {
  int code;
  std::string out;
  std::string err;
};

// Fresh streams for every call keep one run's messages out of the next one's checks. Without hooks
// the program behaves as it does when built without the document.
CliResult Cli(const std::vector<std::string>& args, const TestdataHooks& hooks = {}) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunTestdataCli(args, out, err, hooks);
  return {code, out.str(), err.str()};
}

TEST(TestdataCli, SynthWritesARecordingWithTheGivenOptions) {
  const std::filesystem::path dir = CliTestDir();
  const std::string base = (dir / "00001").string();
  // Ninety seconds is chosen to end inside a minute, so the expected length of 2 min shows the
  // rounding up. The ST episode has mask 1, which is the first channel alone.
  const CliResult run = Cli({"synth", "--seconds", "90", "--channels", "3", "--seed", "7", "--hr", "90",
                             "--ves", "0.1", "--st", "10-50:-150:1", "--start", "2023-02-03 04:05:06", base});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("00001.CMP (2 min, 3 channels)"), std::string::npos) << run.out;
  const RecordingSetup setup = ReadRecordingSetup(dir / "00001.setup.txt");
  EXPECT_EQ(setup.channels, 3);
  EXPECT_EQ(setup.minutes, 2);
  EXPECT_EQ(setup.start, (RecordingStart{2023, 2, 3, 4, 5, 6}));
  const TruthList truth = ReadTruthList(dir / "00001.truth.txt");
  // Two minutes at 90 bpm are about 180 beats, which leaves room for variability and premature
  // beats. Ninety seconds would give only about 135, so the bound also shows that the beats go on
  // to the end of the second minute.
  EXPECT_GT(truth.beats.size(), 150u) << "90 bpm for 2 minutes";
  // Positions are in samples at 125 per second: 10 s is 1250 and 50 s is 6250.
  EXPECT_NE(std::find(truth.events.begin(), truth.events.end(), TruthEvent{kKindStEpisode1, 1250, 6250}),
            truth.events.end());
  EXPECT_TRUE(std::filesystem::exists(dir / "00001.CMP"));
}

TEST(TestdataCli, FromWfdbConvertsARecord) {
  const std::filesystem::path dir = CliTestDir();
  // Seventy seconds of a flat signal at 360 samples per second, with one annotation at sample 360,
  // one second in.
  std::vector<std::vector<int16_t>> signals(2, std::vector<int16_t>(360 * 70, 1024));
  const std::filesystem::path record = WriteTestRecord(dir, "rec", 360, signals, {{360, 1}});
  const CliResult run = Cli({"from-wfdb", record.string(), (dir / "out").string()});
  ASSERT_EQ(run.code, 0) << run.err;
  // The 2 at the end of "out.152" is the channel count.
  for (const char* file : {"out.CMP", "out.152", "out.ANO", "out.truth.txt", "out.setup.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
  }
  // The skip moves the annotation on the new first sample to the start.
  const CliResult skipped = Cli({"from-wfdb", "--skip", "360", record.string(), (dir / "later").string()});
  ASSERT_EQ(skipped.code, 0) << skipped.err;
  EXPECT_EQ(ReadAnoFile(dir / "later.ANO"), (std::vector<ReferenceBeat>{{0, '.'}}));
  // 69 s remain after the skip. The 9 s past the first minute are too short to be filled up to a
  // second one.
  EXPECT_EQ(ReadRecordingSetup(dir / "later.setup.txt").minutes, 1);
  // The command line is well formed and the file is not there, so the code is 1, and the message
  // has to name the header file.
  const CliResult missing = Cli({"from-wfdb", (dir / "nothing").string(), (dir / "x").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("nothing.hea"), std::string::npos) << missing.err;
}

// Compares each sample file with what the generator returns, so a name tied to the wrong
// generator, a swapped lead or a shifted minute shows up. The table repeats the program's names
// and generators on purpose: taken from the program, it could not reveal a wrong pairing.
TEST(TestdataCli, HardWritesTheGeneratorsLeadsAsARecording) {
  const std::filesystem::path dir = CliTestDir();
  struct Case {
    const char* name;
    engine_test::HardRecording (*make)(double minutes);
  };
  const Case cases[] = {
      {"drift", [](double minutes) { return engine_test::DriftingFusion(minutes); }},
      {"small-normals",
       [](double minutes) { return engine_test::SmallNormalsBesideLargeVentricular(minutes); }},
      {"small-second-lead", engine_test::SmallSecondLeadNormals},
      {"noise-bursts", engine_test::NoiseThroughSinus},
      {"bigeminy", engine_test::BigeminyFromStart},
      {"amplitude-cycles", engine_test::AmplitudeCycles},
      {"triplets", [](double minutes) { return engine_test::FusionTriplets(minutes); }},
      {"triplets-noisy-lead", [](double minutes) { return engine_test::FusionTriplets(minutes, 0, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path base = dir / c.name;
    std::vector<std::filesystem::path> recordings;
    TestdataHooks hooks;
    // Writes nothing and just notes the path it was called with. Comparing the whole list
    // afterwards proves one call, with the output path as given.
    hooks.write_recording_file = [&](const std::filesystem::path& at) {
      recordings.push_back(at);
      return WithExtension(at, "QRS");
    };
    const CliResult run = Cli({"hard", c.name, base.string(), "--minutes", "1"}, hooks);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(recordings, std::vector<std::filesystem::path>{base});
    const RecordingSetup setup = ReadRecordingSetup(SetupPathFor(base));
    EXPECT_EQ(setup.channels, 2);
    EXPECT_EQ(setup.minutes, 1);

    const ReferenceDecoding file = DecodeCmpReference(platform::ReadFileBytes(WithExtension(base, "CMP")));
    // Stops the test here on a wrong length, because the loops below index the decoded samples.
    ASSERT_EQ(file.whole_minutes, 1);
    // The program generated two minutes for this file, and one is asked for here. The comparison
    // therefore relies on a generator giving the same first minute whatever length it is asked
    // for.
    const engine_test::HardRecording want = c.make(1);
    // Noise that turns at every sample comes back a few accumulator steps off; a wrong lead, minute
    // or recording is off by whole beats (hundreds of units).
    constexpr int kTolerance = 16;
    for (size_t lead = 0; lead < 2; ++lead) {
      int off = 0;
      // Counts the samples beyond the tolerance, so a wrong lead gives one failure with a number
      // instead of thousands.
      for (size_t i = 0; i < want.rec.lead[lead].size(); ++i)
        off += std::abs(file.samples[lead][i] - want.rec.lead[lead][i]) > kTolerance;
      EXPECT_EQ(off, 0) << "lead " << lead;
    }
    const TruthList truth = ReadTruthList(WithExtension(base, "truth.txt"));
    // Equal counts show that the beats of the extra stored minute were left out of the truth list.
    EXPECT_EQ(truth.beats.size(), want.beats.size());
  }
}

// Every case must end in code 2 with its own message and the usage text.
TEST(TestdataCli, BadCommandLinesShowTheUsage) {
  const std::filesystem::path dir = CliTestDir();
  const std::string out = (dir / "x").string();
  // A real record of 720 samples, so that the case skipping all of them gets as far as the
  // converter's length check. With no such record the run would end in code 1 for a missing file.
  const std::string record =
      WriteTestRecord(dir, "rec", 360, std::vector<std::vector<int16_t>>(2, std::vector<int16_t>(720, 1024)),
                      {})
          .string();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // The messages are parts of the expected text. The lengths fail at different places:
  // 999999999999 minutes and "nan" hours when the option is read, 73 hours in the check of the
  // finished options.
  const Case cases[] = {
      {"nothing", {}, "no command"},
      {"unknown command", {"make"}, "unknown command make"},
      {"no output", {"synth", "--minutes", "2"}, "needs an output path"},
      {"unknown option", {"synth", "--colour", out}, "unknown option --colour"},
      {"missing value", {"synth", out, "--hr"}, "--hr needs a value"},
      {"not a number", {"synth", "--hr", "fast", out}, "\"fast\" is not a number"},
      {"out of range", {"synth", "--channels", "5", out}, "channels must be 1 to 3"},
      {"old with 3 channels", {"synth", "--old", "--channels", "3", out}, "exactly 2 channels"},
      {"huge length", {"synth", "--minutes", "999999999999", out}, "--minutes: length out of range"},
      {"length not a number", {"synth", "--hours", "nan", out}, "--hours: length out of range"},
      {"beyond 72 h", {"synth", "--hours", "73", out}, "duration must be 1 s to 72 h"},
      {"bad ST", {"synth", "--st", "10:5", out}, "--st"},
      {"ST beyond 72 h", {"synth", "--st", "10-1e300:-100", out}, "--st: span outside"},
      {"bad start", {"synth", "--start", "yesterday", out}, "--start"},
      {"from-wfdb without output", {"from-wfdb", "rec"}, "needs RECORD and OUT"},
      {"skip without a value", {"from-wfdb", record, out, "--skip"}, "--skip needs a value"},
      {"skip not a number",
       {"from-wfdb", record, out, "--skip", "1.5"},
       "--skip: \"1.5\" is not a whole number"},
      {"negative skip", {"from-wfdb", "--skip", "-1", record, out}, "--skip must not be negative"},
      {"skip of the whole record",
       {"from-wfdb", record, out, "--skip", "720"},
       "--skip: cannot leave out 720 samples of a record of 720"},
      {"unknown from-wfdb option", {"from-wfdb", record, out, "--start", "1"}, "unknown option --start"},
      {"unknown hard recording", {"hard", "flutter", out}, "unknown recording flutter (drift, small-normals"},
      {"hard without output", {"hard", "drift"}, "hard needs NAME and OUT"},
      {"hard of no length", {"hard", "bigeminy", out, "--minutes", "0"}, "--minutes: must be 1 to 4320"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliResult run = Cli(c.args);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
  }
  // The cases that give an output path all use x, so one look afterwards shows that none of them
  // wrote a sample file before being refused.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.CMP"));
  EXPECT_EQ(Cli({"--help"}).code, 0);
}

}  // namespace
}  // namespace testsupport
