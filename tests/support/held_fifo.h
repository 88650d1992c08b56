#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <utility>

namespace testsupport {

// A named pipe at a file's name, held open for reading by the test without waiting. A writer that
// wrongly opens it for writing then neither blocks in that open nor loses what it writes: Drain
// tells how many bytes went in. Only a small write fits (a full pipe blocks its writer). Header
// only, for the tests of every folder.
class HeldFifo {
 public:
  explicit HeldFifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) == 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~HeldFifo() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  bool Ready() const { return fd_ >= 0; }
  // The bytes written into the pipe since the last call.
  size_t Drain() {
    size_t total = 0;
    std::array<char, 4096> buffer{};
    for (;;) {
      const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return total;
      total += static_cast<size_t>(n);
    }
  }
  // Whether the name still holds this pipe.
  bool StillThere() const {
    struct stat info {};
    return ::lstat(path_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace testsupport
