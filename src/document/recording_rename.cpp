#include "document/recording_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "document/document_strings.h"
#include "document/recording_files.h"
#include "platform/file_system.h"
#include "platform/platform_texts.h"

namespace document {
namespace {

constexpr std::string_view kJournalSuffix = ".~RN";
// Journals of earlier versions name the files only; they are still finished as they were.
constexpr std::string_view kJournalMagic = "ZK470 RENAME 1";
constexpr std::string_view kCheckedJournalMagic = "ZK470 RENAME 2";
constexpr std::string_view kJournalEnd = "END";
// A journal names a few dozen files at most; anything longer is not ours.
constexpr off_t kMaxJournalBytes = 256 * 1024;
// An abandoned temp file takes this after its name: no clean-up takes it for a leftover.
constexpr std::string_view kKeptSuffix = ".KEPT";
// A file of a replaced recording moved out of the new one's way takes this after its name.
constexpr std::string_view kSetAsideSuffix = ".OLD";

// A file as a journal saw it: absent, or its inode, length and modification time, which a rename
// keeps and a file put in its place does not share.
struct FileIdentity {
  bool exists = false;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// One change of a rename: 'R' moves from to to; 'W' puts a written temp file in place of to; 'D'
// removes from (to is empty). from_id and to_id: the files at both names when the step comes.
struct Step {
  char kind;
  std::string from;
  std::string to;
  FileIdentity from_id;
  FileIdentity to_id;
};

struct Journal {
  bool checked = false;  // it notes the identities of its files
  std::vector<Step> steps;
};

std::string Reason(int error) { return std::strerror(error); }

// "00001.ANO.OLD": a name SetAsideName gives, with the file's own extension before the suffix.
bool IsSetAsideName(std::string_view name) {
  if (!name.ends_with(kSetAsideSuffix)) return false;
  name.remove_suffix(kSetAsideSuffix.size());
  return name.find('.') != std::string_view::npos;
}

// "path: reason" with a reason of the platform's table, and the system's text when there is one.
std::string Faulted(const std::filesystem::path& path, int reason, int error = 0) {
  std::string text = path.string() + ": " + platform::PlatformText(reason);
  if (error != 0) text += ": " + Reason(error);
  return text;
}

bool Exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool IsRegularEntry(const std::filesystem::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ".qrs" -> ".QRS"; the rest of the name keeps its spelling.
std::string UpperExtension(std::string extension) {
  for (char& c : extension)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return extension;
}

// The name without its last four characters (".QRS").
std::string StemOf(const std::string& file_name) {
  return file_name.size() < 4 ? std::string() : file_name.substr(0, file_name.size() - 4);
}

// Flushes the folder's entries to disk: 0, or the system's error code. A file system that cannot
// flush a folder (EINVAL) keeps its entries by other means, so that is no error.
[[nodiscard]] int SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
  ::close(fd);
  return error;
}

// A folder whose entries cannot be flushed would let a crash undo the journal written before
// the renames: nothing is renamed there.
std::string NotFlushedText(const std::filesystem::path& folder, int error) {
  return FormatText(DocString(strings::kFolderNotFlushed),
                    folder.empty() ? std::string(".") : folder.string(), Reason(error));
}

// Writes bytes to a new file, flushed to disk; the file is removed again on failure.
platform::FileOpResult WriteNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  // A link planted at the name is refused, never written through; a pipe is refused without
  // waiting for a reader of it (ENXIO when there is none).
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0 && errno == ELOOP)
    return platform::FileOpResult::Failure(Faulted(path, platform::texts::kSymbolicLink));
  if (fd < 0 && errno == ENXIO)
    return platform::FileOpResult::Failure(Faulted(path, platform::texts::kNotRegularFile));
  if (fd < 0) return platform::FileOpResult::Failure(Faulted(path, platform::texts::kCannotCreate, errno));
  if (struct stat info{}; ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return platform::FileOpResult::Failure(Faulted(path, platform::texts::kNotRegularFile));
  }
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return platform::FileOpResult::Failure(Faulted(path, platform::texts::kWriteFailed, error));
  }
  return {};
}

FileIdentity Identify(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return {true, static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// "-" for an absent file, else "inode:length:mtime_ns".
std::string IdentityText(const FileIdentity& id) {
  if (!id.exists) return "-";
  return std::to_string(id.inode) + ':' + std::to_string(id.size) + ':' + std::to_string(id.mtime_ns);
}

// The decimal number at the front of text, which then loses it and the separator after it.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& number, bool last) {
  const char* const end = text.data() + text.size();
  const auto [p, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || (last ? p != end : p == end || *p != ':')) return false;
  text.remove_prefix(static_cast<size_t>(p - text.data()) + (last ? 0 : 1));
  return true;
}

std::optional<FileIdentity> ParseIdentity(std::string_view text) {
  if (text == "-") return FileIdentity{};
  FileIdentity id;
  id.exists = true;
  if (!TakeNumber(text, id.inode, false) || !TakeNumber(text, id.size, false) ||
      !TakeNumber(text, id.mtime_ns, true))
    return std::nullopt;
  return id;
}

// Notes in each step the files at its names as they will be when the step comes: a later step may
// move or replace what an earlier one moved there.
void NoteIdentities(const std::filesystem::path& folder, std::vector<Step>& steps) {
  std::map<std::string, FileIdentity> expected;
  const auto at = [&](const std::string& name) {
    const auto it = expected.find(name);
    return it != expected.end() ? it->second : Identify(folder / name);
  };
  for (Step& step : steps) {
    step.from_id = at(step.from);
    if (step.kind != 'D') {
      step.to_id = at(step.to);
      expected[step.to] = step.from_id;
    }
    expected[step.from] = FileIdentity{};
  }
}

std::string JournalText(const std::vector<Step>& steps) {
  std::string text(kCheckedJournalMagic);
  text += '\0';
  for (const Step& step : steps) {
    for (const std::string& field : {std::string(1, step.kind), step.from, step.to,
                                     IdentityText(step.from_id), IdentityText(step.to_id)}) {
      text += field;
      text += '\0';
    }
  }
  text += kJournalEnd;
  text += '\0';
  return text;
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// One step from its fields: kind, from, to and, in a checked journal, the two identities.
std::optional<Step> ParseStep(std::span<const std::string_view> fields, bool checked) {
  const std::string_view kind = fields[0];
  const bool known = kind == "R" || kind == "W" || (checked && kind == "D");
  const bool target_ok = kind == "D" ? fields[2].empty() : IsPlainName(fields[2]);
  if (!known || !IsPlainName(fields[1]) || !target_ok) return std::nullopt;
  Step step{kind[0], std::string(fields[1]), std::string(fields[2]), {}, {}};
  if (!checked) return step;
  const std::optional<FileIdentity> from_id = ParseIdentity(fields[3]);
  const std::optional<FileIdentity> to_id = ParseIdentity(fields[4]);
  if (!from_id || !to_id) return std::nullopt;
  step.from_id = *from_id;
  step.to_id = *to_id;
  return step;
}

// A whole journal; nullopt when it is not one or was cut short while being written.
std::optional<Journal> ReadJournal(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxJournalBytes) {
    text.resize(static_cast<size_t>(info.st_size));
    const ssize_t n = ::read(fd, text.data(), text.size());
    text.resize(n < 0 ? 0 : static_cast<size_t>(n));
  }
  ::close(fd);
  std::vector<std::string_view> fields;
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    fields.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (fields.size() < 2 || fields.back() != kJournalEnd) return std::nullopt;
  Journal journal;
  journal.checked = fields.front() == kCheckedJournalMagic;
  if (!journal.checked && fields.front() != kJournalMagic) return std::nullopt;
  const size_t width = journal.checked ? 5 : 3;
  if ((fields.size() - 2) % width != 0) return std::nullopt;
  for (size_t i = 1; i + 1 < fields.size(); i += width) {
    std::optional<Step> step = ParseStep(std::span(fields).subspan(i, width), journal.checked);
    if (!step) return std::nullopt;
    journal.steps.push_back(std::move(*step));
  }
  return journal;
}

// Moves the files of the done steps back, last first. False when one could not be moved.
bool MoveBack(const std::filesystem::path& folder, const std::vector<Step>& steps, size_t done) {
  bool all = true;
  for (size_t i = done; i-- > 0;) {
    if (steps[i].kind != 'R') continue;
    if (::rename((folder / steps[i].to).c_str(), (folder / steps[i].from).c_str()) != 0) all = false;
  }
  return all;
}

void RemoveTemps(const std::filesystem::path& folder, const std::vector<Step>& steps) {
  for (const Step& step : steps)
    if (step.kind == 'W') ::unlink((folder / step.from).c_str());
}

bool IsHex8(std::string_view text) {
  return text.size() == 8 && std::all_of(text.begin(), text.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c)) != 0;
         });
}

// The name before ".~" + 8 hex digits (a temp file of a save, a copy or a replacement) when it is a
// file of a recording or a report, else empty.
std::string TempOwner(const std::string& name) {
  if (name.size() <= 10 || name.compare(name.size() - 10, 2, ".~") != 0 ||
      !IsHex8(name.substr(name.size() - 8)))
    return {};
  std::string owner = name.substr(0, name.size() - 10);
  constexpr std::string_view kRecordingExtensions[] = {"QRS", "BAK", "CMP", "TAP", "RX3", "KZC", "KHI",
                                                       "PID", "VQN", "KZT", "PDF", "ANO", "152"};
  const std::string extension = LastThreeUpper(owner);
  if (owner.size() < 4 || owner[owner.size() - 4] != '.' ||
      std::find(std::begin(kRecordingExtensions), std::end(kRecordingExtensions), extension) ==
          std::end(kRecordingExtensions))
    return {};
  return owner;
}

// A work file of the SD-card import: "QRS", "CMP", "PID" or "SC1" + 8 hex digits + ".TMP".
bool IsImportWorkFile(const std::string& name) {
  if (name.size() != 15 || !name.ends_with(".TMP") || !IsHex8(name.substr(3, 8))) return false;
  const std::string_view kind = std::string_view(name).substr(0, 3);
  return kind == "QRS" || kind == "CMP" || kind == "PID" || kind == "SC1";
}

// Whether another open file description holds the file locked (a save, copy or import under way).
bool HeldElsewhere(const std::filesystem::path& file) {
  platform::FileLock lock;
  return Exists(file) && lock.Lock(file) == platform::FileLock::Status::kInUse;
}

// Why the moves cannot be made without replacing a file, or nullopt. Two files whose names differ
// only in case would take one new name, and the second would replace the first; which of them is
// the recording's cannot be told, so neither moves. A file whose name equals a new one ignoring
// case would be replaced, or have a twin beside it that the lookup takes for the recording's.
std::optional<std::string> TargetConflict(const std::filesystem::path& folder,
                                          const std::vector<std::string>& names,
                                          const std::vector<Step>& steps) {
  std::set<std::string> sources;
  for (const Step& step : steps) sources.insert(step.from);
  for (const Step& step : steps) {
    std::vector<std::string> twins;
    for (const Step& other : steps)
      if (other.to == step.to) twins.push_back((folder / other.from).string());
    if (twins.size() > 1) {
      std::sort(twins.begin(), twins.end());
      return CaseTwinsText(twins);
    }
    for (const std::string& name : names)
      if (!sources.contains(name) && platform::FileNameEqualNoCase(name, step.to))
        return FormatText(DocString(strings::kRenameNameTaken), (folder / name).string());
  }
  return std::nullopt;
}

// The names in the folder ("" for the current one); nothing when it cannot be read (error says why).
std::optional<std::vector<std::string>> FolderNames(const std::filesystem::path& folder,
                                                    std::error_code& ec) {
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) return std::nullopt;
  return names;
}

// The moves of a recording's files from old_stem to new_stem, the document file (old_name) first.
// Every file leaves with its extension upper-cased: a recording read on another system
// ("0001.qrs") is never split from a save under ".QRS". Its files are those the lookup finds,
// which ignores the case of the whole name.
std::vector<Step> PlanMoves(const std::filesystem::path& folder, const std::vector<std::string>& names,
                            const std::string& old_name, const std::string& old_stem,
                            const std::string& new_stem) {
  std::vector<Step> steps;
  for (const std::string& name : names) {
    if (name.size() <= old_stem.size() + 1 || name[old_stem.size()] != '.' ||
        !platform::FileNameEqualNoCase(std::string_view(name).substr(0, old_stem.size()), old_stem))
      continue;
    const std::string extension = name.substr(old_stem.size());
    if (extension.find('.', 1) != std::string::npos || extension.find('~') != std::string::npos) continue;
    // A folder, a pipe or a device at a member's name holds none of the recording: it stays, and
    // the file written under the new name (the backup) takes its place there.
    if (struct stat info{};
        ::lstat((folder / name).c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
      continue;
    std::string to = new_stem + UpperExtension(extension);
    if (to == name) continue;
    // A folder split by an older version: the spelling already in place stays.
    if (old_stem == new_stem && Exists(folder / to)) continue;
    steps.push_back({'R', name, std::move(to), {}, {}});
  }
  // The document file first: until it moves, the recording is found under its old name.
  std::stable_partition(steps.begin(), steps.end(), [&](const Step& s) { return s.from == old_name; });
  return steps;
}

// The new content of the document file and of its backup, each into a temp file beside the old
// one, with a step that puts it in place. Why not, with the temps removed again; nothing when done.
std::optional<std::string> WriteContentTemps(const std::filesystem::path& folder, const std::string& old_qrs,
                                             const std::string& old_name, const std::string& new_name,
                                             const std::vector<uint8_t>& content, mode_t mode,
                                             std::vector<Step>& steps) {
  const std::string_view bytes(reinterpret_cast<const char*>(content.data()), content.size());
  const std::string backup_name = ReplaceLastThree(new_name, "BAK");
  for (const std::string& target : {new_name, backup_name}) {
    const std::optional<std::filesystem::path> temp =
        platform::CreateUniqueFile(folder.empty() ? "." : folder, old_name + ".~", "");
    if (!temp) {
      RemoveTemps(folder, steps);
      return FormatText(DocString(strings::kRenameNoTempFile), old_qrs);
    }
    steps.push_back({'W', temp->filename().string(), target, {}, {}});
    platform::FileStep();
    if (const platform::FileOpResult written = WriteNewFile(*temp, bytes, mode); !written) {
      RemoveTemps(folder, steps);
      return written.error;
    }
  }
  return std::nullopt;
}

// The journal of the steps, flushed with its folder before anything moves. Why not, with the
// temps removed again; nothing when done.
std::optional<std::string> WriteJournal(const std::filesystem::path& folder,
                                        const std::filesystem::path& journal,
                                        const std::vector<Step>& steps) {
  platform::FileStep();
  if (const platform::FileOpResult written = WriteNewFile(journal, JournalText(steps), 0644); !written) {
    RemoveTemps(folder, steps);
    return written.error;
  }
  if (const int error = SyncFolder(folder); error != 0) {
    RemoveTemps(folder, steps);
    ::unlink(journal.c_str());
    return NotFlushedText(folder, error);
  }
  return std::nullopt;
}

// Makes the steps in order. On a failure before the new document file is in place, the done
// moves go back (and the journal goes with them); returns why.
std::optional<std::string> MakeSteps(const std::filesystem::path& folder,
                                     const std::filesystem::path& journal, const std::vector<Step>& steps,
                                     const std::string& new_name) {
  for (size_t i = 0; i < steps.size(); ++i) {
    platform::FileStep();
    if (::rename((folder / steps[i].from).c_str(), (folder / steps[i].to).c_str()) == 0) continue;
    const int error = errno;
    // The new ".QRS" is in place: what follows is the backup, which the next save refreshes.
    if (steps[i].kind == 'W' && steps[i].to != new_name) break;
    RemoveTemps(folder, steps);
    if (MoveBack(folder, steps, i)) ::unlink(journal.c_str());
    (void)SyncFolder(folder);
    return FormatText(DocString(strings::kRenameStepFailed), (folder / steps[i].from).string(),
                      Reason(error));
  }
  return std::nullopt;
}

}  // namespace

bool IsRenameJournalName(const std::string& file_name) {
  return file_name.size() > kJournalSuffix.size() && file_name.ends_with(kJournalSuffix);
}

RecordingRenameResult RenameRecording(const std::string& old_qrs, const std::string& new_qrs,
                                      const std::vector<uint8_t>* content) {
  RecordingRenameResult outcome;
  const auto fail = [&](std::string text) {
    outcome.result = platform::FileOpResult::Failure(std::move(text));
    outcome.moved.clear();
    return outcome;
  };
  const std::filesystem::path old_path(old_qrs);
  const std::filesystem::path folder = old_path.parent_path();
  const std::string old_name = old_path.filename().string();
  const std::string new_name = std::filesystem::path(new_qrs).filename().string();
  const std::string old_stem = StemOf(old_name);
  const std::string new_stem = StemOf(new_name);
  if (old_stem.empty() || new_stem.empty() || std::filesystem::path(new_qrs).parent_path() != folder)
    return fail(FormatText(DocString(strings::kRenameNotInFolder), new_qrs, old_qrs));

  struct stat old_info {};
  if (::stat(old_qrs.c_str(), &old_info) != 0) return fail(old_qrs + ": " + Reason(errno));

  std::error_code ec;
  const std::optional<std::vector<std::string>> names = FolderNames(folder, ec);
  if (!names) return fail(FormatText(DocString(strings::kFolderUnreadable), folder.string(), ec.message()));
  std::vector<Step> steps = PlanMoves(folder, *names, old_name, old_stem, new_stem);
  if (const std::optional<std::string> refused = TargetConflict(folder, *names, steps)) return fail(*refused);

  if (content != nullptr) {
    if (std::optional<std::string> failed =
            WriteContentTemps(folder, old_qrs, old_name, new_name, *content, old_info.st_mode & 07777, steps))
      return fail(std::move(*failed));
  }
  if (steps.empty()) return outcome;

  NoteIdentities(folder, steps);
  const std::filesystem::path journal = folder / (old_name + std::string(kJournalSuffix));
  if (std::optional<std::string> failed = WriteJournal(folder, journal, steps))
    return fail(std::move(*failed));
  if (std::optional<std::string> failed = MakeSteps(folder, journal, steps, new_name))
    return fail(std::move(*failed));
  RemoveTemps(folder, steps);
  (void)SyncFolder(folder);
  platform::FileStep();
  ::unlink(journal.c_str());
  for (const Step& step : steps)
    if (step.kind == 'R')
      outcome.moved.emplace_back((folder / step.from).string(), (folder / step.to).string());
  return outcome;
}

namespace {

// The journals in the folder ("" for the current one).
std::vector<std::filesystem::path> FindJournals(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> journals;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec))
    if (IsRenameJournalName(it->path().filename().string())) journals.push_back(it->path());
  return journals;
}

// The last move of the steps from or to the document file's name; null when none.
const Step* DocumentStep(const std::vector<Step>& steps, const std::string& name) {
  const Step* document_step = nullptr;
  for (const Step& step : steps)
    if (step.kind == 'R' && (step.from == name || step.to == name)) document_step = &step;
  return document_step;
}

// Makes the steps of a journal without identities that are not made yet; a move whose target
// exists is left. Whether all are made.
bool CompleteSteps(const std::filesystem::path& folder, const std::vector<Step>& steps) {
  bool complete = true;
  for (const Step& step : steps) {
    const std::filesystem::path from = folder / step.from;
    const std::filesystem::path to = folder / step.to;
    if (!Exists(from)) continue;
    if (step.kind == 'R' && Exists(to)) {
      complete = false;
      continue;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) complete = false;
  }
  return complete;
}

// The name of the document file a journal brings its files to: where the journal's own document
// file moves (a rename), else that name itself (a replacement). Every step that puts a file in
// place puts it beside that one.
std::string Destination(const std::vector<Step>& steps, const std::string& owner) {
  for (const Step& step : steps)
    if (step.kind == 'R' && step.from == owner) return step.to;
  return owner;
}

// Whether the document file at destination is the one the journal put or found there. When
// another recording took the name meanwhile, no file of the set may join it.
bool DestinationIsOurs(const std::filesystem::path& folder, const std::vector<Step>& steps,
                       const std::string& destination) {
  const FileIdentity now = Identify(folder / destination);
  bool any = false;
  for (const Step& step : steps) {
    if (step.kind == 'D' || step.to != destination) continue;
    // What the first step found there, or what any step put there.
    if ((!any && now == step.to_id) || now == step.from_id) return true;
    any = true;
  }
  return !any;
}

// Whether the move of step index was made, though its source's name holds another file now: its
// target holds what it moved, or what a later move to the same name that was made put there.
bool MadeAlready(const std::filesystem::path& folder, const std::vector<Step>& steps, size_t index) {
  const FileIdentity target = Identify(folder / steps[index].to);
  if (target == steps[index].from_id) return true;
  return std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(index) + 1, steps.end(),
                     [&](const Step& later) {
                       return later.kind != 'D' && later.to == steps[index].to && target == later.from_id &&
                              !Exists(folder / later.from);
                     });
}

AbandonedRenameStep::Kind AbandonedKind(char kind) {
  if (kind == 'W') return AbandonedRenameStep::Kind::kPutInPlace;
  return kind == 'D' ? AbandonedRenameStep::Kind::kRemove : AbandonedRenameStep::Kind::kRename;
}

// Leaves a step unmade and notes it. A temp file of ours that stays takes its kept name, as the
// clean-up would take it once no journal names it. False when it cannot: the journal then stays.
bool Abandon(const std::filesystem::path& folder, const Step& step, const FileIdentity& from_now,
             std::vector<AbandonedRenameStep>& abandoned) {
  std::string file = step.from;
  if (step.kind == 'W' && from_now == step.from_id) {
    file += kKeptSuffix;
    platform::FileStep();
    if (!platform::MoveFile(folder / step.from, folder / file, /*overwrite=*/false)) return false;
  }
  abandoned.push_back({AbandonedKind(step.kind), (folder / file).string(),
                       step.to.empty() ? std::string() : (folder / step.to).string()});
  return true;
}

// Moves a file of the set out of the way of the recording that took its name: to its kept name,
// which no clean-up takes and no lookup finds. False when it cannot: the journal then stays.
bool SetAside(const std::filesystem::path& folder, const std::string& name, const std::string& kept,
              std::vector<AbandonedRenameStep>& abandoned) {
  platform::FileStep();
  if (!platform::MoveFile(folder / name, folder / kept, /*overwrite=*/false)) return false;
  abandoned.push_back(
      {AbandonedRenameStep::Kind::kSetAside, (folder / kept).string(), (folder / name).string()});
  return true;
}

// One step of a journal whose destination another recording took: nothing of the set joins it.
// What is still under its own name stays there, a temp file under its kept name; what was put in
// place already, what it was to replace and what was to be removed are set aside, all but the
// destination's document, which is the other recording's now. Whether the step is dealt with.
bool KeepApart(const std::filesystem::path& folder, const Step& step, const std::string& destination,
               std::vector<AbandonedRenameStep>& abandoned) {
  const std::string kept_target = step.to + std::string(kKeptSuffix);
  const FileIdentity from_now = Identify(folder / step.from);
  if (step.kind == 'D') {
    if (!from_now.exists) return true;
    if (from_now != step.from_id) return Abandon(folder, step, from_now, abandoned);
    return SetAside(folder, step.from, step.from + std::string(kKeptSuffix), abandoned);
  }
  // A file of the replaced recording on its way out of the name goes all the same: left, it would
  // join the recording that took the name. Its new name is one no lookup finds.
  if (step.kind == 'R' && IsSetAsideName(step.to) && from_now.exists && from_now == step.from_id &&
      !Exists(folder / step.to)) {
    platform::FileStep();
    return ::rename((folder / step.from).c_str(), (folder / step.to).c_str()) == 0;
  }
  if (from_now.exists) {
    const bool replaced_is_old = step.kind == 'W' && step.to != destination && step.to_id.exists &&
                                 Identify(folder / step.to) == step.to_id;
    if (replaced_is_old && !SetAside(folder, step.to, kept_target, abandoned)) return false;
    return Abandon(folder, step, from_now, abandoned);
  }
  // Made: the file it put in place goes aside unless it was replaced since.
  if (Identify(folder / step.to) != step.from_id) return true;
  return SetAside(folder, step.to, step.kind == 'W' ? step.from + std::string(kKeptSuffix) : kept_target,
                  abandoned);
}

// Makes the step at index where both its files are the ones the journal saw (or what an
// abandoned step left in its target, as left_as_was holds), else abandons it. Whether the step is
// dealt with.
bool CompleteCheckedStep(const std::filesystem::path& folder, const std::vector<Step>& steps, size_t index,
                         std::map<std::string, FileIdentity>& left_as_was,
                         std::vector<AbandonedRenameStep>& abandoned) {
  const Step& step = steps[index];
  const bool moves = step.kind != 'D';
  const FileIdentity from_now = Identify(folder / step.from);
  if (!from_now.exists) return true;
  // Made, and another file took the source's name since.
  if (moves && from_now != step.from_id && MadeAlready(folder, steps, index)) return true;
  const auto was = left_as_was.find(step.to);
  const FileIdentity& expected = was != left_as_was.end() ? was->second : step.to_id;
  if (from_now != step.from_id || (moves && Identify(folder / step.to) != expected)) {
    if (moves) left_as_was.emplace(step.to, expected);
    return Abandon(folder, step, from_now, abandoned);
  }
  if (moves) left_as_was.erase(step.to);
  const std::filesystem::path from = folder / step.from;
  const int made = moves ? ::rename(from.c_str(), (folder / step.to).c_str()) : ::unlink(from.c_str());
  return made == 0;
}

// Makes the steps of a journal with identities that are not made yet, each only where both its
// files are the ones the journal saw: a step whose files changed is abandoned alone, and the
// other files of the set still go where the journal sends them. Only when the destination's
// document file is no longer the set's does nothing join it: the set is kept apart. Whether every
// step is made, abandoned or set aside.
bool CompleteCheckedSteps(const std::filesystem::path& folder, const std::vector<Step>& steps,
                          const std::string& owner, std::vector<AbandonedRenameStep>& abandoned) {
  bool complete = true;
  if (const std::string destination = Destination(steps, owner);
      !DestinationIsOurs(folder, steps, destination)) {
    for (const Step& step : steps)
      if (!KeepApart(folder, step, destination, abandoned)) complete = false;
    return complete;
  }
  // What a target is to hold when its step comes, where an abandoned step left it unchanged.
  std::map<std::string, FileIdentity> left_as_was;
  for (size_t i = 0; i < steps.size(); ++i)
    if (!CompleteCheckedStep(folder, steps, i, left_as_was, abandoned)) complete = false;
  return complete;
}

// "<from>.~" + 8 hex digits: the temp name a delete moves a file to.
bool IsTempNameOf(const std::string& temp, const std::string& from) {
  return temp.size() == from.size() + 10 && temp.starts_with(from) &&
         temp.compare(from.size(), 2, ".~") == 0 && IsHex8(std::string_view(temp).substr(from.size() + 2));
}

// Whether the steps are those of a delete: each file moved to a temp name beside it, the document
// file last, then each temp file removed.
bool IsDeleteJournal(const std::vector<Step>& steps) {
  const size_t moves = steps.size() / 2;
  if (moves == 0 || steps.size() != 2 * moves) return false;
  std::set<std::string> temps;
  for (size_t i = 0; i < moves; ++i) {
    if (steps[i].kind != 'R' || !IsTempNameOf(steps[i].to, steps[i].from)) return false;
    temps.insert(steps[i].to);
  }
  return std::all_of(steps.begin() + static_cast<std::ptrdiff_t>(moves), steps.end(),
                     [&](const Step& step) { return step.kind == 'D' && temps.contains(step.from); });
}

// Puts back the files a delete cut short had moved, last first. A name taken since keeps its new
// file; ours then takes its kept name. Whether every file is dealt with.
bool UndoDelete(const std::filesystem::path& folder, const std::vector<Step>& moves,
                std::vector<AbandonedRenameStep>& abandoned) {
  bool complete = true;
  for (auto step = moves.rbegin(); step != moves.rend(); ++step) {
    const std::filesystem::path temp = folder / step->to;
    if (Identify(temp) != step->from_id) continue;  // not moved, or not ours
    if (Exists(folder / step->from)) {
      if (!SetAside(folder, step->to, step->to + std::string(kKeptSuffix), abandoned)) complete = false;
    } else if (::rename(temp.c_str(), (folder / step->from).c_str()) != 0) {
      complete = false;
    }
  }
  return complete;
}

// Finishes a delete cut short. Until its document file (moved last) has left its name the delete
// had not taken place, and every file goes back; once it has, every file goes. Only files the
// journal saw are touched. Whether every step is dealt with.
bool FinishDelete(const std::filesystem::path& folder, const std::vector<Step>& steps,
                  std::vector<AbandonedRenameStep>& abandoned) {
  const std::vector<Step> moves(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2));
  const Step& document_move = moves.back();
  if (Identify(folder / document_move.from) == document_move.from_id)
    return UndoDelete(folder, moves, abandoned);
  bool complete = true;
  for (const Step& step : steps) {
    const FileIdentity now = Identify(folder / step.from);
    if (!now.exists || (step.kind == 'R' && now != step.from_id)) continue;
    if (now != step.from_id) {
      if (!Abandon(folder, step, now, abandoned)) complete = false;
    } else if (::unlink((folder / step.from).c_str()) != 0) {
      complete = false;
    }
  }
  return complete;
}

// Finishes one journal in the folder where it concerns the document file `name`, and is held by
// no one; a journal whose steps are all made or abandoned is removed. Sets result to where the
// document file went.
void FinishJournal(const std::filesystem::path& folder, const std::filesystem::path& journal,
                   const std::string& name, std::string& result, RenameFinishReport& report) {
  const std::string journal_name = journal.filename().string();
  const std::string journal_owner = journal_name.substr(0, journal_name.size() - kJournalSuffix.size());
  const std::optional<Journal> read = ReadJournal(journal);
  if (!read) {
    // Cut short while it was written: nothing was renamed yet. Only a regular file is a journal;
    // a pipe or device at its name is not ours to remove.
    if (journal_owner == name && IsRegularEntry(journal)) ::unlink(journal.c_str());
    return;
  }
  const std::vector<Step>& steps = read->steps;
  const Step* document_step = DocumentStep(steps, name);
  if (journal_owner != name && document_step == nullptr) return;

  // A rename that is still under way belongs to whoever holds the recording.
  const std::filesystem::path held = Exists(folder / journal_owner) || document_step == nullptr
                                         ? folder / journal_owner
                                         : folder / document_step->to;
  platform::FileLock lock;
  if (Exists(held) && lock.Lock(held) == platform::FileLock::Status::kInUse) {
    report.pending.push_back(journal.string());
    return;
  }

  const bool deletes = read->checked && IsDeleteJournal(steps);
  bool complete = false;
  if (deletes) {
    complete = FinishDelete(folder, steps, report.abandoned);
  } else {
    complete = read->checked ? CompleteCheckedSteps(folder, steps, journal_owner, report.abandoned)
                             : CompleteSteps(folder, steps);
  }
  (void)SyncFolder(folder);
  if (complete) {
    ::unlink(journal.c_str());
    report.finished.push_back(journal.string());
  } else {
    report.pending.push_back(journal.string());
  }
  // The document file went only when its move was made, not when a file of the new name was
  // there already. A delete's temp name is no place of the recording.
  if (!deletes && document_step != nullptr && document_step->from == name &&
      !Exists(folder / document_step->from) && Exists(folder / document_step->to))
    result = (folder / document_step->to).string();
}

}  // namespace

std::string FinishInterruptedRename(const std::string& qrs_path, RenameFinishReport* report) {
  const std::filesystem::path path(qrs_path);
  const std::filesystem::path folder = path.parent_path();
  const std::string name = path.filename().string();
  std::string result = qrs_path;
  RenameFinishReport found;
  for (const std::filesystem::path& journal : FindJournals(folder))
    FinishJournal(folder, journal, name, result, found);
  if (report != nullptr) {
    report->abandoned.insert(report->abandoned.end(), found.abandoned.begin(), found.abandoned.end());
    report->pending.insert(report->pending.end(), found.pending.begin(), found.pending.end());
    report->finished.insert(report->finished.end(), found.finished.begin(), found.finished.end());
  }
  return result;
}

std::string PendingRenameOtherName(const std::string& journal, const std::string& qrs_path) {
  const std::filesystem::path journal_path(journal);
  const std::string journal_name = journal_path.filename().string();
  if (!IsRenameJournalName(journal_name)) return {};
  const std::string owner = journal_name.substr(0, journal_name.size() - kJournalSuffix.size());
  const std::string name = std::filesystem::path(qrs_path).filename().string();
  std::string other = owner;
  if (owner == name) {
    const std::optional<Journal> read = ReadJournal(journal_path);
    if (!read) return {};
    other = Destination(read->steps, owner);
  }
  if (other == name) return {};
  return (journal_path.parent_path() / other).string();
}

bool RecordingNameIsFree(const std::filesystem::path& folder, const std::string& stem) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  (void)FinishInterruptedRename((dir / (stem + ".QRS")).string());
  const auto of_stem = [&](std::string_view name) {
    return name.size() > stem.size() && name[stem.size()] == '.' &&
           platform::FileNameEqualNoCase(name.substr(0, stem.size()), stem);
  };
  std::error_code ec;
  const std::optional<std::vector<std::string>> names = FolderNames(dir, ec);
  if (!names) return false;
  for (const std::string& name : *names) {
    if (of_stem(name)) return false;
    if (!IsRenameJournalName(name)) continue;
    if (const std::optional<Journal> journal = ReadJournal(dir / name))
      for (const Step& step : journal->steps)
        if (of_stem(step.to)) return false;
  }
  return true;
}

std::string AbandonedStepsText(const std::vector<AbandonedRenameStep>& abandoned) {
  std::string lines;
  for (const AbandonedRenameStep& step : abandoned) {
    if (!lines.empty()) lines += '\n';
    switch (step.kind) {
      case AbandonedRenameStep::Kind::kPutInPlace:
        lines += FormatText(DocString(strings::kAbandonedReplace), step.file, step.target);
        break;
      case AbandonedRenameStep::Kind::kRename:
        lines += FormatText(DocString(strings::kAbandonedRename), step.file, step.target);
        break;
      case AbandonedRenameStep::Kind::kRemove:
        lines += FormatText(DocString(strings::kAbandonedRemove), step.file);
        break;
      case AbandonedRenameStep::Kind::kSetAside:
        lines += FormatText(DocString(strings::kAbandonedSetAside), step.file, step.target);
        break;
    }
  }
  return FormatText(DocString(strings::kStepsAbandoned), lines);
}

RecordingReplaceResult ReplaceRecordingFiles(
    const std::filesystem::path& folder, const std::string& qrs_name,
    const std::vector<std::pair<std::string, std::string>>& written, const std::vector<std::string>& removed,
    const std::vector<std::pair<std::string, std::string>>& set_aside) {
  RecordingReplaceResult outcome;
  std::vector<Step> steps;
  for (const auto& [temp, target] : written) steps.push_back({'W', temp, target, {}, {}});
  if (steps.empty()) return outcome;
  for (const auto& [name, kept] : set_aside) steps.push_back({'R', name, kept, {}, {}});
  for (const std::string& name : removed) steps.push_back({'D', name, {}, {}, {}});
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  const std::filesystem::path journal = dir / (qrs_name + std::string(kJournalSuffix));
  // A journal left by a crash is finished by the next open; until then nothing replaces its files.
  if (Exists(journal)) {
    outcome.result =
        platform::FileOpResult::Failure(FormatText(DocString(strings::kReplacePending), journal.string()));
    return outcome;
  }
  NoteIdentities(dir, steps);
  platform::FileStep();
  if (platform::FileOpResult made = WriteNewFile(journal, JournalText(steps), 0644); !made) {
    outcome.result = std::move(made);
    return outcome;
  }
  // Until the journal is on disk the temp files stay the caller's.
  if (const int error = SyncFolder(dir); error != 0) {
    ::unlink(journal.c_str());
    outcome.result = platform::FileOpResult::Failure(NotFlushedText(dir, error));
    return outcome;
  }
  outcome.begun = true;

  std::string error;
  for (const Step& step : steps) {
    platform::FileStep();
    const std::filesystem::path from = dir / step.from;
    if (step.kind == 'D') {
      if (::unlink(from.c_str()) != 0 && errno != ENOENT && error.empty())
        error = FormatText(DocString(strings::kRemoveStepFailed), from.string(), Reason(errno));
    } else if (::rename(from.c_str(), (dir / step.to).c_str()) != 0 && error.empty()) {
      error = FormatText(DocString(strings::kRenameStepFailed), from.string(), Reason(errno));
    }
  }
  (void)SyncFolder(dir);
  // What could not be renamed stays named in the journal for the next open to finish.
  if (!error.empty()) {
    outcome.result = platform::FileOpResult::Failure(std::move(error));
    return outcome;
  }
  platform::FileStep();
  ::unlink(journal.c_str());
  return outcome;
}

namespace {

// A free temp name beside the file for a delete to move it to: "<name>.~" + 8 hex digits, which
// only the journal names. Nothing is left under it.
std::optional<std::string> DeleteTempName(const std::filesystem::path& dir, const std::string& name) {
  int error = 0;
  const std::optional<std::filesystem::path> temp = platform::CreateUniqueFile(dir, name + ".~", "", &error);
  if (!temp) {
    errno = error != 0 ? error : EACCES;
    return std::nullopt;
  }
  ::unlink(temp->c_str());
  return temp->filename().string();
}

// Moves the done moves back, last first; the temp names of those that stay. The journal goes when
// all are back, else it stays for the next open to put them back.
std::vector<std::string> PutBack(const std::filesystem::path& dir, const std::filesystem::path& journal,
                                 const std::vector<Step>& steps, size_t done) {
  std::vector<std::string> stranded;
  for (size_t i = done; i-- > 0;) {
    platform::FileStep();
    if (::rename((dir / steps[i].to).c_str(), (dir / steps[i].from).c_str()) != 0)
      stranded.push_back((dir / steps[i].to).string());
  }
  if (!stranded.empty()) return stranded;
  (void)SyncFolder(dir);
  platform::FileStep();
  ::unlink(journal.c_str());
  return stranded;
}

}  // namespace

RecordingRemoveResult RemoveRecordingFiles(const std::filesystem::path& folder, const std::string& qrs_name,
                                           const std::vector<std::string>& names) {
  RecordingRemoveResult outcome;
  if (names.empty()) return outcome;
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  const std::filesystem::path journal = dir / (qrs_name + std::string(kJournalSuffix));
  if (Exists(journal)) {
    outcome.refused = FormatText(DocString(strings::kRenamePending), journal.string());
    return outcome;
  }
  // The document file moves last: until it has left its name, a crash puts every file back.
  std::vector<std::string> order(names.begin() + 1, names.end());
  order.push_back(names.front());
  std::vector<Step> steps;
  for (const std::string& name : order) {
    const std::optional<std::string> temp = DeleteTempName(dir, name);
    if (!temp) {
      outcome.refused = (dir / name).string() + ": " + Reason(errno);
      return outcome;
    }
    steps.push_back({'R', name, *temp, {}, {}});
  }
  const size_t moves = steps.size();
  for (const std::string& name : names) {
    const auto move = std::find_if(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(moves),
                                   [&](const Step& step) { return step.from == name; });
    steps.push_back({'D', move->to, {}, {}, {}});
  }
  NoteIdentities(dir, steps);
  if (std::optional<std::string> failed = WriteJournal(dir, journal, steps)) {
    outcome.refused = std::move(*failed);
    return outcome;
  }
  // Whether a file may go is known only by trying, and a rename asks what a removal asks.
  for (size_t i = 0; i < moves; ++i) {
    platform::FileStep();
    if (::rename((dir / steps[i].from).c_str(), (dir / steps[i].to).c_str()) == 0) continue;
    outcome.refused = (dir / steps[i].from).string() + ": " + Reason(errno);
    outcome.left = PutBack(dir, journal, steps, i);
    return outcome;
  }
  (void)SyncFolder(dir);
  for (size_t i = moves; i < steps.size(); ++i) {
    platform::FileStep();
    if (::unlink((dir / steps[i].from).c_str()) == 0) {
      outcome.removed.push_back(names[i - moves]);
    } else {
      outcome.left.push_back((dir / steps[i].from).string());
    }
  }
  (void)SyncFolder(dir);
  // A file that could not be removed stays named in the journal for the next open to remove.
  if (!outcome.left.empty()) return outcome;
  platform::FileStep();
  ::unlink(journal.c_str());
  return outcome;
}

std::string SetAsideName(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  constexpr int kMostTries = 1000;
  for (int n = 1; n < kMostTries; ++n) {
    const std::string kept =
        name + (n == 1 ? std::string() : "." + std::to_string(n)) + std::string(kSetAsideSuffix);
    if (!Exists(dir / kept)) return kept;
  }
  return name + std::string(kSetAsideSuffix);
}

namespace {

// The regular files in dir, links left out.
std::vector<std::string> RegularFileNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec) && !it->is_symlink(type_ec))
      names.push_back(it->path().filename().string());
  }
  return names;
}

// The files the journals among names still need: the sources of their steps.
std::set<std::string> JournalSources(const std::filesystem::path& dir,
                                     const std::vector<std::string>& names) {
  std::set<std::string> needed;
  for (const std::string& name : names) {
    if (!IsRenameJournalName(name)) continue;
    if (const std::optional<Journal> journal = ReadJournal(dir / name))
      for (const Step& step : journal->steps) needed.insert(step.from);
  }
  return needed;
}

bool IsInUse(const std::vector<std::string>& in_use, const std::filesystem::path& path) {
  std::error_code same_ec;
  return std::any_of(in_use.begin(), in_use.end(), [&](const std::string& file) {
    return !file.empty() && std::filesystem::equivalent(file, path, same_ec);
  });
}

// Whether the file `name` in dir is a work file no one needs any more; held_base is the name of
// the recording this process holds without its last three characters ("" for none).
bool IsStaleWorkFile(const std::filesystem::path& dir, const std::string& name,
                     const std::set<std::string>& needed, const std::string& held_base) {
  const std::filesystem::path path = dir / name;
  if (IsImportWorkFile(name)) return !HeldElsewhere(path);
  const std::string owner = TempOwner(name);
  if (owner.empty() || needed.contains(name)) return false;
  // The temp file of a save or copy of any file of a recording: free when neither it nor the
  // recording's ".QRS" is held, or when the recording is the one this process holds.
  const std::string base = owner.size() < 3 ? owner : owner.substr(0, owner.size() - 3);
  const bool ours = !held_base.empty() && platform::FileNameEqualNoCase(base, held_base);
  const std::optional<std::string> qrs = ExistingFile((dir / (base + "QRS")).string());
  return !HeldElsewhere(path) && (ours || !qrs || !HeldElsewhere(*qrs));
}

}  // namespace

int RemoveLeftoverWorkFiles(const std::filesystem::path& folder, const std::string& held_qrs,
                            const std::vector<std::string>& in_use) {
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  const std::string held_name = std::filesystem::path(held_qrs).filename().string();
  const std::string held_base =
      held_name.size() < 3 ? std::string() : held_name.substr(0, held_name.size() - 3);
  // A journal of the recording this process holds was dealt with when it was opened.
  for (const std::string& name : RegularFileNames(dir))
    if (IsRenameJournalName(name) && (held_name.empty() || !name.starts_with(held_name + ".~")))
      (void)FinishInterruptedRename((dir / name.substr(0, name.size() - kJournalSuffix.size())).string());

  const std::vector<std::string> names = RegularFileNames(dir);
  const std::set<std::string> needed = JournalSources(dir, names);
  int removed = 0;
  for (const std::string& name : names) {
    const std::filesystem::path path = dir / name;
    if (IsInUse(in_use, path)) continue;
    if (IsStaleWorkFile(dir, name, needed, held_base) && ::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace document
