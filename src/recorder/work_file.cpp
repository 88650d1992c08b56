#include "recorder/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "recorder/recorder_texts.h"

WorkFile::WorkFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) {
    error_ = ENOENT;
    return;
  }
  // Without waiting: a pipe put in the file's place would block the open until a reader came.
  // Only a regular file is truncated and written; the writes then wait as usual.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // ENXIO: a pipe without a reader, or a device that is not there.
    error_ = errno == ENXIO ? EINVAL : errno;
    return;
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && ::ftruncate(fd, 0) == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
    fd_ = fd;
    return;
  }
  error_ = regular ? errno : EINVAL;
  ::close(fd);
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
  if (error == ELOOP) return recorder::RecorderText(recorder::texts::kLinkInPlace);
  if (error == EINVAL) return recorder::RecorderText(recorder::texts::kNoFileInPlace);
  return std::strerror(error);
}
