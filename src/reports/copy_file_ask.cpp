#include "reports/copy_file_ask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "document/document_strings.h"
#include "platform/resources.h"
#include "reports/export_resources.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

namespace fs = std::filesystem;

std::string Formatted(int id, const std::string& name) {
  return document::FormatText(platform::LoadString(id), name);
}

std::error_code CopyErrno() { return {errno, std::generic_category()}; }

// Everything in `in` from where it stands, written to `out`.
std::error_code CopyContents(int in, int out) {
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return CopyErrno();
    if (got == 0) return {};
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return CopyErrno();
      done += put;
    }
  }
}

// The copy is a new document of this user, made with the mode every new file gets (0666 less the
// umask): the source may be a private work file whose mode must not pass to what the user keeps.
// An existing target is file_exists and stays untouched.
std::error_code CopyAsNewFile(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return CopyErrno();
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    return std::make_error_code(std::errc::invalid_argument);
  }
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    const std::error_code error = CopyErrno();
    ::close(in);
    return error;
  }
  std::error_code error = CopyContents(in, out);
  if (!error && ::fsync(out) != 0) error = CopyErrno();
  if (::close(out) != 0 && !error) error = CopyErrno();
  ::close(in);
  if (error) ::unlink(target.c_str());
  return error;
}

std::error_code CopyWithWaitCursor(const std::string& source, const std::string& target) {
  win::Windows().BeginWaitCursor();
  const std::error_code error = CopyAsNewFile(source, target);
  win::Windows().EndWaitCursor();
  return error;
}

}  // namespace

int CopyFileAsk(const std::string& source, const std::string& target) {
  const std::string caption = win::Windows().AppTitle();
  const auto write_error = [&] {
    win::CurrentPrompt().MessageBox(Formatted(kIdsCopyWriteFailed, target), caption,
                                    win::kMbOk | win::kMbIconExclamation);
    return 0;
  };
  std::error_code error = CopyWithWaitCursor(source, target);
  if (!error) return 1;
  // An existing target is reported as file_exists only when the source itself is readable.
  if (error != std::errc::file_exists) return write_error();
  const int answer = win::CurrentPrompt().MessageBox(Formatted(kIdsCopyOverwrite, target), caption,
                                                     win::kMbYesNoCancel | win::kMbIconQuestion);
  if (answer == win::kIdCancel) return 0;
  if (answer != win::kIdYes) return write_error();
  // Only a file takes the place of a file or of a link; a folder, a pipe or a device stays.
  struct stat in_the_way {};
  if (::lstat(target.c_str(), &in_the_way) == 0 && !S_ISREG(in_the_way.st_mode) &&
      !S_ISLNK(in_the_way.st_mode))
    return write_error();
  // An overwrite that fails is an error like any other, not a copied file; the copy goes beside the
  // target first so that a failure leaves the old file as it was.
  const std::string temp = target + ".part~";
  std::error_code stale;
  fs::remove(temp, stale);
  error = CopyWithWaitCursor(source, temp);
  if (!error) fs::rename(temp, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return write_error();
  }
  return 1;
}
