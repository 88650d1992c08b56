#pragma once

#include <cstdint>
#include <span>
#include <string>

// A work file of a read-out or conversion, made empty a moment before and written with every write
// checked. The work folder may be the data folder, which comes from outside: a symbolic link found
// under the name instead is refused (ELOOP), never written through, and so is anything else that
// is no regular file (EINVAL), a pipe without waiting for a reader.
class WorkFile {
 public:
  explicit WorkFile(std::string path);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  int Error() const { return error_; }

  bool Write(std::span<const uint8_t> bytes);
  // Flushed to disk: the data must be there before the file is named as a recording.
  bool Close();

 private:
  std::string path_;
  int fd_ = -1;
  int error_ = 0;
};

// The reason a work file could not be opened or written, for a message.
std::string WorkFileErrorText(int error);
