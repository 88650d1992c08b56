#include "document/recording_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "document/document_strings.h"
#include "document/recording_rename.h"

namespace document {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Lines(const std::vector<std::string>& files) {
  std::string text;
  for (const std::string& file : files) text += (text.empty() ? "" : "\n") + file;
  return text;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool IsRegularReadable(const std::string& path) {
  // Without waiting: a pipe in place of the file would block the open until a writer came.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

// The members after a rename of the recording was finished: those named after its old document
// now carry the new document's base name.
std::vector<std::string> FollowRename(const std::vector<std::string>& members, const std::string& old_qrs,
                                      const std::string& new_qrs) {
  const std::string_view old_base = std::string_view(old_qrs).substr(0, old_qrs.size() - 3);
  const std::string new_base = new_qrs.substr(0, new_qrs.size() - 3);
  std::vector<std::string> moved;
  for (const std::string& member : members) {
    const bool renamed =
        member.size() == old_qrs.size() &&
        platform::FileNameEqualNoCase(std::string_view(member).substr(0, old_base.size()), old_base);
    moved.push_back(renamed ? new_base + member.substr(old_base.size()) : member);
  }
  return moved;
}

// The files of the members, each found whatever the case of its name, each once. Two files of one
// member that differ only in case: the user's text naming them.
std::optional<std::string> FindMemberFiles(const std::vector<std::string>& members,
                                           std::vector<std::string>& files) {
  for (const std::string& member : members) {
    const std::vector<std::string> found = CaseVariants(member);
    if (found.size() > 1) return CaseTwinsText(found);
    if (!found.empty() && std::find(files.begin(), files.end(), found.front()) == files.end())
      files.push_back(found.front());
  }
  return std::nullopt;
}

// Whether another instance showing the recording holds its document (the first file); otherwise
// lock holds it now. A link is not followed to lock what it names.
bool DocumentHeldElsewhere(const std::string& file, platform::FileLock& lock) {
  struct stat info {};
  return LastThreeUpper(file) == "QRS" && ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         lock.Lock(file) == platform::FileLock::Status::kInUse;
}

// A replacement or rename of the recording that a crash cut short is finished before it is deleted:
// its journal would otherwise outlive the recording and put its files beside the next recording
// of the name. Finishing, not discarding: the journal stays until the recording is whole again, so
// a crash at any point leaves a journal that can finish it or a recording without one, and a
// rename that had moved the document brings the files it had not moved yet under the name that
// is deleted. Returns the members under the names they then have.
std::vector<std::string> FinishPendingChanges(const std::vector<std::string>& members,
                                              RenameFinishReport& report) {
  const auto document = std::find_if(members.begin(), members.end(), [](const std::string& member) {
    return LastThreeUpper(member) == "QRS";
  });
  if (document == members.end() || document->size() < 4) return members;
  const std::string qrs = ExistingFile(*document).value_or(*document);
  const std::string now = FinishInterruptedRename(qrs, &report);
  if (now == qrs || now.size() < 4) return members;
  return FollowRename(members, qrs, now);
}

// The members' files followed by the other companions of the document among them (the first file,
// when it is a ".QRS"), each once.
void AddCompanions(std::vector<std::string>& files) {
  if (files.empty() || LastThreeUpper(files.front()) != "QRS") return;
  for (const std::string& companion : RecordingCompanions(files.front())) {
    const bool listed = std::any_of(files.begin(), files.end(), [&](const std::string& file) {
      std::error_code ec;
      return file == companion || std::filesystem::equivalent(file, companion, ec);
    });
    if (!listed) files.push_back(companion);
  }
}

}  // namespace

std::string LastThreeUpper(std::string_view path) {
  std::string tail(path.size() < 3 ? path : path.substr(path.size() - 3));
  for (char& c : tail) c = UpperAscii(c);
  return tail;
}

std::string ReplaceLastThree(std::string_view path, std::string_view extension) {
  std::string result(path.substr(0, path.size() < 3 ? 0 : path.size() - 3));
  result += extension;
  return result;
}

std::optional<std::string> ExistingFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  const std::filesystem::path p(path);
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
  const std::optional<std::filesystem::path> found = platform::FindFileNoCase(folder, p.filename().string());
  if (!found) return std::nullopt;
  return p.has_parent_path() ? found->string() : found->filename().string();
}

bool CanOpenForReading(const std::string& path) {
  const std::optional<std::string> file = ExistingFile(path);
  return file && IsRegularReadable(*file);
}

platform::FileOpResult ReplacingMove(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = ExistingFile(from);
  if (!source)
    return platform::FileOpResult::Failure(FormatText(DocString(strings::kMoveSourceMissing), from));
  std::string target = to;
  if (source->size() >= 3 && to.size() >= 3 && LastThreeUpper(*source) == LastThreeUpper(to))
    target = ReplaceLastThree(to, std::string_view(*source).substr(source->size() - 3));
  if (*source == target) return {};
  return platform::MoveFile(*source, target, /*overwrite=*/true);
}

// The files (or links) in path's folder whose names `wanted` takes, as paths beside path, sorted.
template <typename Wanted>
std::vector<std::string> FilesBeside(const std::filesystem::path& p, Wanted wanted) {
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(FolderOf(p), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!wanted(std::string_view(entry))) continue;
    std::error_code type_ec;
    const std::filesystem::file_status status = it->symlink_status(type_ec);
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status)) continue;
    found.push_back(p.has_parent_path() ? (p.parent_path() / entry).string() : entry);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> CaseVariants(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string name = p.filename().string();
  return FilesBeside(p, [&](std::string_view entry) { return platform::FileNameEqualNoCase(entry, name); });
}

std::vector<std::string> RecordingCompanions(const std::string& qrs_path) {
  const std::filesystem::path p(qrs_path);
  const std::string name = p.filename().string();
  if (name.size() < 5) return {};
  const std::string_view stem = std::string_view(name).substr(0, name.size() - 3);  // with its point
  return FilesBeside(p, [&](std::string_view entry) {
    if (entry.size() <= stem.size() || !platform::FileNameEqualNoCase(entry.substr(0, stem.size()), stem))
      return false;
    const std::string_view extension = entry.substr(stem.size());
    return extension.find_first_of(".~") == std::string_view::npos &&
           !(extension.size() == 3 && LastThreeUpper(extension) == "PDF");
  });
}

std::string CaseTwinsText(const std::vector<std::string>& files) {
  return FormatText(DocString(strings::kCaseTwins), Lines(files));
}

RecordingDeleteResult DeleteRecordingFiles(const std::vector<std::string>& requested) {
  RecordingDeleteResult outcome;
  RenameFinishReport finished;
  const std::vector<std::string> members = FinishPendingChanges(requested, finished);
  // What finishing left unmade stays, and is said whatever the delete does.
  const auto fail = [&](std::string text) {
    if (!finished.abandoned.empty()) {
      text += (text.empty() ? "" : "\n\n") + AbandonedStepsText(finished.abandoned);
      for (const AbandonedRenameStep& step : finished.abandoned) outcome.left.push_back(step.file);
    }
    outcome.result = platform::FileOpResult::Failure(std::move(text));
    return outcome;
  };
  const auto refuse = [&](const std::string& why) {
    return fail(FormatText(DocString(strings::kDeleteRefused), why));
  };
  std::vector<std::string> files;
  if (const std::optional<std::string> twins = FindMemberFiles(members, files)) return refuse(*twins);
  AddCompanions(files);
  if (files.empty()) return finished.abandoned.empty() ? outcome : fail({});

  // The lock stays until the document is gone, so that no one opens it meanwhile.
  platform::FileLock lock;
  if (DocumentHeldElsewhere(files.front(), lock))
    return refuse(FormatText(DocString(strings::kRecordingInUse), files.front()));
  if (!finished.pending.empty())
    return refuse(FormatText(DocString(strings::kRenamePending), Lines(finished.pending)));

  // Every file sits in the document's folder: the members are named after it, the companions
  // found beside it.
  const std::filesystem::path folder = FolderOf(files.front()).lexically_normal();
  std::vector<std::string> names;
  for (const std::string& file : files) {
    if (FolderOf(file).lexically_normal() != folder) return refuse(file);
    names.push_back(std::filesystem::path(file).filename().string());
  }
  const std::string qrs_name =
      LastThreeUpper(names.front()) == "QRS" ? names.front() : ReplaceLastThree(names.front(), "QRS");
  RecordingRemoveResult removed = RemoveRecordingFiles(folder, qrs_name, names);
  outcome.left = std::move(removed.left);
  if (!removed.refused.empty() && outcome.left.empty()) return refuse(removed.refused);
  for (size_t i = 0; i < files.size(); ++i)
    if (std::find(removed.removed.begin(), removed.removed.end(), names[i]) != removed.removed.end())
      outcome.deleted.push_back(files[i]);
  if (!outcome.left.empty())
    return fail(FormatText(DocString(strings::kDeleteIncomplete), Lines(outcome.left)));
  if (!finished.abandoned.empty()) return fail({});
  return outcome;
}

}  // namespace document
