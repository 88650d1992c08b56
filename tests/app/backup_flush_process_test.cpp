// The real program on a disk that reports an error when the recording's backup copy is flushed:
// the command is done and the recording saved, and the caller is told the backup is not current.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "core/automation_exit_codes.h"
#include "document/patient_data.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/test_recordings.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(BackupFlushProcess, ABackupThatCannotBeWrittenIsSaidAndTheRecordingIsSaved) {
  ProgramHome home;
  home.SetEnv("LD_PRELOAD", std::string(ZK_FILE_FSYNC_FAULT));
  // The preloaded library comes before the sanitizer's runtime; it replaces no allocator.
  const char* asan = std::getenv("ASAN_OPTIONS");
  home.SetEnv("ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  struct Case {
    const char* name;
    std::vector<std::string> args;  // the recording's path and the result file follow
    const char* want_patient_id;
  };
  const Case kCases[] = {
      {"open", {"-OpenRecording"}, "1"},
      {"update", {"-UpdateRecording"}, "U-9"},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = fs::canonical(home.Folder("rec" + std::to_string(++number)));
    const fs::path qrs = coretest::MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
    const fs::path backup = folder / "00001.BAK";
    std::ofstream(backup, std::ios::binary | std::ios::trunc) << "an older backup";
    // The backup is written to a temp file beside it, flushed and renamed over it.
    home.SetEnv("ZK470_FAIL_FSYNC_FILES", backup.string() + ".~");
    const fs::path result = home.Root() / ("result" + std::to_string(number) + ".txt");
    std::vector<std::string> args = c.args;
    args.push_back(qrs.string());
    if (std::string_view(c.name) == "update")
      args.insert(args.end(), {"Anna", "Demo", "U-9", "1.1.1950", "2", "170", "60", "0"});
    args.push_back(result.string());

    const platform::ProcessResult run = RunProgram(args);
    EXPECT_EQ(run.exit_code, kExitBackupNotRefreshed) << Describe(run);
    EXPECT_NE(run.err.find("The backup copy " + backup.string() + " could not be updated."),
              std::string::npos)
        << Describe(run);
    EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << Describe(run);
    const std::string text = ReadFile(result);
    EXPECT_TRUE(text.starts_with(qrs.string() + "\t")) << text;
    EXPECT_TRUE(text.ends_with("\r\nSOUND=0\r\nBACKUP=FAILED\r\n")) << text;
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(qrs);
    platform::ArchiveReader ar(bytes, qrs.string());
    const platform::SystemClock clock;
    TPatientData patient(clock);
    patient.Load(ar);
    EXPECT_EQ(patient.patient_id, c.want_patient_id);
    EXPECT_EQ(ReadFile(backup), "an older backup");
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace apptest
