/*
 * Gives a test its own folder tree and environment, and runs the built program in them either to
 * its end or on a background thread. The program takes its surroundings from this process's
 * environment, so a ProgramHome must exist, with its variables set, before a run starts, and must
 * outlive it. Both ways of running put the program's path ahead of its arguments and go through
 * platform::RunProcess. A background run shares a stop flag, an ended flag and a result between
 * its thread and the test.
 */
#include "app/program_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace apptest {

namespace {

// Returns a copy, so a later setenv cannot change it; nullopt means unset, which is kept apart
// from an empty value.
std::optional<std::string> GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void PutEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ProgramHome::ProgramHome() {
  static std::atomic<int> counter{0};
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("app_") + (info ? info->test_suite_name() : "x") + "_" +
                     (info ? info->name() : "x") + "_" + std::to_string(::getpid()) + "_" +
                     std::to_string(counter++);
  // Names of parameterized tests contain slashes, which would turn the one folder into nested
  // ones: "All/Suite" becomes "All_Suite".
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  root_ = std::filesystem::path(testing::TempDir()) / name;
  std::filesystem::remove_all(root_);
  for (const char* sub : {"home", "config", "tmp", "runtime"})
    std::filesystem::create_directories(root_ / sub);
  ::chmod((root_ / "runtime").c_str(), 0700);
  SetEnv("HOME", (root_ / "home").string());
  SetEnv("XDG_CONFIG_HOME", (root_ / "config").string());
  SetEnv("ZK470_PROFILE", (root_ / "config" / "ZK-470.ini").string());
  SetEnv("TMPDIR", (root_ / "tmp").string());
  SetEnv("XDG_RUNTIME_DIR", (root_ / "runtime").string());
  SetEnv("DISPLAY", std::nullopt);
  SetEnv("WAYLAND_DISPLAY", std::nullopt);
  SetEnv("QT_QPA_PLATFORM", std::nullopt);
  // A first start takes the desktop's language: the program speaks English unless a test says
  // otherwise.
  SetEnv("LC_ALL", std::nullopt);
  SetEnv("LC_MESSAGES", std::nullopt);
  SetEnv("LANG", "C.UTF-8");
}

ProgramHome::~ProgramHome() {
  // Variables that were unset before come back as nullopt and are removed again.
  for (const auto& [name, value] : saved_) PutEnv(name, value);
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path ProgramHome::Folder(const std::string& name) const {
  const std::filesystem::path folder = root_ / name;
  std::filesystem::create_directories(folder);
  return folder;
}

void ProgramHome::SetEnv(const std::string& name, const std::optional<std::string>& value) {
  // Only the first change saves the old value: DISPLAY, removed by the constructor and then set by
  // a test, still returns to what it was before the home.
  if (!saved_.contains(name)) saved_[name] = GetEnv(name);
  PutEnv(name, value);
}

std::filesystem::path ProgramPath() { return std::filesystem::path(ZK_BINARY_DIR) / "src" / "app" / "zk470"; }

platform::ProcessResult RunProgram(const std::vector<std::string>& args, int timeout_ms) {
  std::vector<std::string> argv = {ProgramPath().string()};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::ProcessOptions options;
  options.timeout_ms = timeout_ms;
  return platform::RunProcess(argv, options);
}

BackgroundProgram::BackgroundProgram(std::vector<std::string> args, std::vector<std::string> launcher,
                                     int lifetime_ms) {
  std::vector<std::string> argv = std::move(launcher);
  argv.push_back(ProgramPath().string());
  argv.insert(argv.end(), args.begin(), args.end());
  thread_ = std::thread([this, argv, lifetime_ms] {
    platform::ProcessOptions options;
    options.timeout_ms = lifetime_ms;
    options.stop_requested = [this] { return stop_.load(); };
    result_ = platform::RunProcess(argv, options);
    // Set after result_ is written; Stop reads result_ only after the join, so it needs no lock.
    ended_.store(true);
  });
}

BackgroundProgram::~BackgroundProgram() { Stop(); }

platform::ProcessResult BackgroundProgram::Stop() {
  stop_.store(true);
  // A second call, such as the destructor's after a test's own Stop, skips the join and returns
  // the same result.
  if (thread_.joinable()) thread_.join();
  return result_;
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    // Checked after done(), so the condition is tried at least once even with a timeout of 0.
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Waiting for another process: there is nothing to drive from here.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string ReadFile(const std::filesystem::path& file) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace apptest
