#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// Runs action in a child process that an alarm ends after safety_seconds, so that a test of code
// which must never wait on a pipe fails instead of hanging when the code does wait. Returns the
// text the action returned; nullopt when the child did not end by itself (the alarm or a crash
// ended it). The action reports through its text, not through gtest's assertions, whose failures
// in the child would not count in the test. Header only, for the tests of every folder.
inline std::optional<std::string> RunInChild(const std::function<std::string()>& action,
                                             unsigned safety_seconds = 30) {
  std::array<int, 2> fds{};
  // Close-on-exec: a program the action starts must not hold the pipe open past the child.
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return std::nullopt;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(safety_seconds);
    std::string text;
    try {
      text = action();
    } catch (...) {
      ::_exit(2);
    }
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(3);
      done += static_cast<size_t>(n);
    }
    // No destructors, no leak check: the child's state is a copy the parent still owns.
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  std::array<char, 4096> buffer{};
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace testsupport
