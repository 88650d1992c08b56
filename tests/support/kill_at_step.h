#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_system.h"

namespace testsupport {

namespace detail {
inline int g_steps = 0;
inline int g_kill_at = 0;

inline void CountOrKill() {
  if (++g_steps == g_kill_at) std::raise(SIGKILL);
}
}  // namespace detail

// Runs action in a child process that counts the file steps (each write and rename of the
// platform's file helpers) and is killed at step kill_at (0: never); prepare runs in the child
// first, uncounted, and false from it fails the run. Returns the child's steps when it ran to its
// end, -1 when it was killed. The count comes back as the exit status, so it stays below 250.
inline int RunKilledAtStep(const std::string& name, const std::function<bool()>& prepare,
                           const std::function<bool()>& action, int kill_at) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (prepare && !prepare()) ::_exit(250);
    detail::g_steps = 0;
    detail::g_kill_at = kill_at;
    platform::SetFileStepHook(detail::CountOrKill);
    const bool done = action();
    platform::SetFileStepHook(nullptr);
    ::_exit(done ? detail::g_steps : 251);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 250) << name << " status " << status;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

// A file's name up to its first point: what a recording and its companions share.
inline std::string Stem(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace testsupport
