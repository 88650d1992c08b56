#include "recorder/work_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

WorkFile::WorkFile(std::string path) : path_(std::move(path)) {
  fd_ = path_.empty() ? -1 : ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  error_ = path_.empty() ? ENOENT : fd_ < 0 ? errno : 0;
}

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool WorkFile::Write(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return false;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

bool WorkFile::Close() {
  if (fd_ < 0) return error_ == 0;
  const bool synced = ::fsync(fd_) == 0;
  if (!synced) error_ = errno;
  const bool closed = ::close(fd_) == 0;
  if (!closed && synced) error_ = errno;
  fd_ = -1;
  return synced && closed;
}

std::string WorkFileErrorText(int error) {
  return error == ELOOP ? "a symbolic link stands in its place" : std::strerror(error);
}
