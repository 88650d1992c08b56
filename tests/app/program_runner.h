#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace apptest {

// A home of its own for the program under test: profile, default folders, the temp folder and the
// runtime folder (where the single-instance lock and socket lie; the temp folder holds them when
// the runtime folder is unusable), under a fresh folder per test. While
// the object lives, the environment of this process (which the program inherits) points there,
// has no display, speaks no desktop language and leaves the platform choice to the program; the
// destructor restores it.
class ProgramHome {
 public:
  ProgramHome();
  ~ProgramHome();
  ProgramHome(const ProgramHome&) = delete;
  ProgramHome& operator=(const ProgramHome&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // A folder of its own for recordings.
  std::filesystem::path Folder(const std::string& name) const;
  // The program's data directory (its current directory while it runs).
  std::filesystem::path DataDirectory() const { return root_ / "home" / "ZK-470" / "Data"; }
  // Sets (or, with nullopt, removes) a variable for the program until the home goes.
  void SetEnv(const std::string& name, const std::optional<std::string>& value);

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// The program built beside the tests.
std::filesystem::path ProgramPath();

// How a run ended, for a failure message.
inline std::string Describe(const platform::ProcessResult& run) {
  return "exit " + std::to_string(run.exit_code) + ", signal " + std::to_string(run.signal) +
         (run.timed_out ? ", timed out" : "") + "\nstderr:\n" + run.err;
}

// Runs the program to its end (at most timeout_ms).
platform::ProcessResult RunProgram(const std::vector<std::string>& args, int timeout_ms = 60000);

// The program running in the background until Stop (or the destructor) kills it, at the latest
// after lifetime_ms. A launcher, when given, runs it: the launcher's words, then the program's
// path and its arguments. The lifetime only ends a program its test left behind, so by default it
// is ctest's limit for a test: a shorter one ended the program in the middle of a slow step on a
// busy machine, while the test's own wait for that step still had minutes to go.
class BackgroundProgram {
 public:
  explicit BackgroundProgram(std::vector<std::string> args, std::vector<std::string> launcher = {},
                             int lifetime_ms = 900000);
  ~BackgroundProgram();
  // Kills the program (when still running) and returns how it ended.
  platform::ProcessResult Stop();
  bool Ended() const { return ended_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  platform::ProcessResult result_;
  std::thread thread_;
};

// Waits until done() holds or timeout_ms passed, checking every few milliseconds; whether it held.
bool WaitFor(const std::function<bool()>& done, int timeout_ms = 30000);

std::string ReadFile(const std::filesystem::path& file);

}  // namespace apptest
