#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace testsupport {

// Marks files immutable, so that the system refuses to remove or rename them (EPERM) whoever asks,
// as it does for a file a clinic's administrator protected; the marks go with the object, before
// the test's folder is removed. Setting the mark needs the superuser on a file system that keeps
// it: Mark says whether it took, and a test without it says so and skips that case.
class UndeletableFiles {
 public:
  UndeletableFiles() = default;
  ~UndeletableFiles() { Clear(); }
  UndeletableFiles(const UndeletableFiles&) = delete;
  UndeletableFiles& operator=(const UndeletableFiles&) = delete;

  [[nodiscard]] bool Mark(const std::filesystem::path& file) {
    if (!SetImmutable(file, true)) return false;
    marked_.push_back(file);
    return true;
  }
  void Clear() {
    for (const std::filesystem::path& file : marked_) (void)SetImmutable(file, false);
    marked_.clear();
  }

 private:
  static bool SetImmutable(const std::filesystem::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::vector<std::filesystem::path> marked_;
};

}  // namespace testsupport
