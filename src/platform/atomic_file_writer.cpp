#include "platform/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/platform_texts.h"

namespace platform {

namespace {

// The file helpers' texts begin with the file's name, which the error names already.
std::string WithoutName(const std::string& text, const std::filesystem::path& file) {
  const std::string prefix = file.string() + ": ";
  return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path path) : path_(std::move(path)) {
  // A link at path is replaced by the commit, never written through; a caller that wants the
  // link's target passes SaveTarget(path).
  if (const FileOpResult allowed = CheckReplaceable(path_); !allowed)
    throw IoError(path_.string(), WithoutName(allowed.error, path_));
  struct stat old {};
  const bool replacing = ::stat(path_.c_str(), &old) == 0;

  // Beside the target, so the rename stays on one file system.
  const std::filesystem::path folder =
      path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
  int error = 0;
  const std::optional<std::filesystem::path> temp =
      CreateUniqueFile(folder, path_.filename().string() + ".~", "", &error);
  if (!temp) Fail(texts::kCannotCreateTempFile, error);
  temp_ = *temp;
  fd_ = ::open(temp_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) Fail(texts::kCannotCreateTempFile, errno);
  // A private file must not show its new content to others while it is written.
  if (replacing && ::fchmod(fd_, old.st_mode & 0700) != 0) Fail(texts::kWriteFailed, errno);
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::RequireOpen() const {
  if (fd_ < 0) throw IoError(path_.string(), PlatformText(texts::kAlreadyClosed));
}

void AtomicFileWriter::Fail(int what, int error) {
  Abandon();
  throw IoError(path_.string(), PlatformText(what) + ": " + std::strerror(error));
}

void AtomicFileWriter::Write(std::span<const uint8_t> bytes) { WriteAt(size_, bytes); }

void AtomicFileWriter::WriteAt(uint64_t offset, std::span<const uint8_t> bytes) {
  RequireOpen();
  size_t done = 0;
  while (done < bytes.size()) {
    FileStep();
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(texts::kWriteFailed, errno);
    }
    done += static_cast<size_t>(n);
  }
  if (offset + done > size_) size_ = offset + done;
}

size_t AtomicFileWriter::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
  RequireOpen();
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError(path_.string(), PlatformText(texts::kReadFailed) + ": " + std::strerror(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void AtomicFileWriter::Commit() {
  RequireOpen();
  if (::fsync(fd_) != 0) Fail(texts::kWriteFailed, errno);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp_.c_str());
    temp_.clear();
    throw IoError(path_.string(), PlatformText(texts::kWriteFailed) + ": " + std::strerror(error));
  }
  // ReplaceWithFile removes the temp file when it fails.
  const std::filesystem::path temp = std::exchange(temp_, {});
  if (const FileOpResult replaced = ReplaceWithFile(temp, path_); !replaced)
    throw IoError(path_.string(), WithoutName(replaced.error, path_));
}

void AtomicFileWriter::Abandon() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temp_.empty()) ::unlink(std::exchange(temp_, {}).c_str());
}

}  // namespace platform
