#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

// What the command line does with the recording document, which this library does not link: the
// document's test support fills it in (coretest::DocumentTestdataHooks).
struct TestdataHooks {
  // Writes base.QRS, an unanalysed recording, beside the files written at base; returns its path.
  // Throws platform::IoError when it cannot.
  std::function<std::filesystem::path(const std::filesystem::path& base)> write_recording_file;
};

// The zk470-testdata command line: "synth [options] OUT", "from-wfdb RECORD OUT [--skip N]" and
// "hard NAME OUT [--minutes M]" (UsageText). from-wfdb and hard also write OUT.QRS when the hooks
// can. Returns the exit code: 0 done, 1 a file could not be read or written, 2 a bad command line.
int RunTestdataCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const TestdataHooks& hooks = {});

std::string UsageText();

// RunTestdataCli for "synth ... OUT" with OUT last: the files are made once per build of the
// calling program, kept beside it, and copied to OUT. ctest starts a program once a test, and a
// day of ECG takes seconds to make.
int RunSynthShared(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace testsupport
