#include "tools/archive_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "document/document_strings.h"
#include "document/file_version.h"
#include "document/patient_data.h"
#include "document/record_format.h"
#include "document/recording_files.h"
#include "document/recording_rename.h"
#include "document/ref_signal_file.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/archive_attribute.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "tools/dialogs/archive_copy_dlg.h"
#include "tools/run_family.h"
#include "win/dialog_template.h"
#include "win/prompt.h"
#include "win/window.h"

namespace fs = std::filesystem;

namespace {

using win::ControlKind;
using win::DialogTemplate;

// Resources

constexpr win::DialogRow kCopyLayout{TArchiveCopyDlg::kTemplateId, "Archive copy", "Archivkopie", 220, 82};
constexpr win::ControlRow kCopyControls[] = {
    {TArchiveCopyDlg::kAnimationId, ControlKind::kAnimation, "", "", 10, 8, 200, 30},
    {TArchiveCopyDlg::kProgressId, ControlKind::kProgressBar, "", "", 10, 44, 200, 10},
    {TArchiveCopyDlg::kCancelId, ControlKind::kPushButton, "Cancel", "Abbrechen", 85, 62, 50, 14},
};

constexpr win::DialogEntry kDialogs[] = {
    {kCopyLayout, kCopyControls},
};

constexpr platform::TextRow kArchiveCopyTexts[] = {
    {archive_ids::kNoSpaceRetry,
     "There is not enough free space in the archive for this recording.\n\n"
     "Insert another medium or make room, then choose Retry.",
     "Im Archiv ist nicht genug Platz für diese Aufzeichnung.\n\n"
     "Legen Sie einen anderen Datenträger ein oder schaffen Sie Platz und wählen Sie dann Wiederholen."},
    {archive_ids::kNoSpaceInData,
     "There is not enough free space in the data directory for this recording.\n\nThe copy stops.",
     "Im Datenverzeichnis ist nicht genug Platz für diese Aufzeichnung.\n\nDas Kopieren wird beendet."},
    {archive_ids::kCopyBackTitle, "Copy from the archive", "Aus dem Archiv kopieren"},
    {archive_ids::kCopiedTo, "The archive copy is complete. The files are in the folder\n\n%s",
     "Die Archivkopie ist abgeschlossen. Die Dateien liegen im Ordner\n\n%s"},
    {archive_ids::kNothingChanged,
     "There was nothing to copy: no recording has changed since its last archive copy.",
     "Es gab nichts zu kopieren: Seit der letzten Archivkopie hat sich keine Aufzeichnung geändert."},
    {archive_ids::kNothingOpen, "There was nothing to copy: the recording is not saved in a file.",
     "Es gab nichts zu kopieren: Die Aufzeichnung ist nicht in einer Datei gespeichert."},
    {archive_ids::kFileNotCopied, "A file could not be copied, and the copy stopped there:\n\n%s",
     "Eine Datei konnte nicht kopiert werden, und das Kopieren endete dort:\n\n%s"},
    {archive_ids::kNoSpaceLeft, "There was not enough free space in the folder\n\n%s",
     "Im Ordner war nicht genug Platz frei:\n\n%s"},
    {archive_ids::kCancelled, "The copy was cancelled.", "Das Kopieren wurde abgebrochen."},
    {archive_ids::kNoRecordingFile, "is no recording file", "ist keine Aufzeichnungsdatei"},
    {archive_ids::kNoSampleFile, "has no ECG data file", "hat keine EKG-Datendatei"},
    {archive_ids::kCannotOpen, "cannot be opened", "lässt sich nicht öffnen"},
    {archive_ids::kCannotRead, "cannot be read", "lässt sich nicht lesen"},
    {archive_ids::kCannotWrite, "cannot be written", "lässt sich nicht schreiben"},
    {archive_ids::kNoTempFile, "no temporary file can be made beside it",
     "daneben lässt sich keine temporäre Datei anlegen"},
    {archive_ids::kNotRegularFile, "is not a regular file", "ist keine gewöhnliche Datei"},
    {archive_ids::kIsTheSource, "is the source file itself", "ist die Quelldatei selbst"},
    {archive_ids::kDiffersAfterCopy, "differs from its source after copying",
     "weicht nach dem Kopieren von der Quelle ab"},
    {archive_ids::kInUse, "is in use", "wird gerade benutzt"},
    {archive_ids::kNotPutInPlace, "cannot take the place of the old copy",
     "kann die alte Kopie nicht ersetzen"},
    {archive_ids::kNoPermission, "permission denied", "keine Berechtigung"},
    {archive_ids::kMediumFull, "no space left on the medium", "kein Platz mehr auf dem Datenträger"},
    {archive_ids::kReadOnlyMedium, "the medium is read-only", "der Datenträger ist schreibgeschützt"},
    {archive_ids::kNoSuchFile, "no such file or folder", "Datei oder Ordner nicht vorhanden"},
    {archive_ids::kSystemError, "system error %s", "Systemfehler %s"},
    {archive_ids::kOldFilesSetAside,
     "The recording in %s was replaced. Files of the old recording that the copy does not bring were "
     "renamed, so that they are not taken for the new recording's:\n\n%s",
     "Die Aufzeichnung in %s wurde ersetzt. Dateien der alten Aufzeichnung, die die Kopie nicht mitbringt, "
     "wurden umbenannt, damit sie nicht für Dateien der neuen Aufzeichnung gehalten werden:\n\n%s"},
    {archive_ids::kRenamedTo, "%s is now %s", "%s heißt jetzt %s"},
    {archive_ids::kOtherPatientThere,
     "%s is the recording of another patient:\n\n%s\n\nThe copy is the recording of\n\n%s\n\n"
     "Replace the other patient's recording with the copy?",
     "%s ist die Aufzeichnung eines anderen Patienten:\n\n%s\n\nDie Kopie ist die Aufzeichnung von\n\n%s\n\n"
     "Die Aufzeichnung des anderen Patienten durch die Kopie ersetzen?"},
    {archive_ids::kPatientBorn, "%s, born %s", "%s, geboren %s"},
    {archive_ids::kPatientNumber, ", patient ID %s", ", Patienten-ID %s"},
    {archive_ids::kNoPatientData, "no patient data", "keine Patientendaten"},
    {archive_ids::kPatientUnreadable, "its patient data cannot be read",
     "ihre Patientendaten sind nicht lesbar"},
};

// Files

constexpr std::array<std::string_view, 5> kSampleExtensions = {"CMP", "TAP", "RX3", "KZC", "KHI"};
constexpr std::array<const char*, 2> kCompanionExtensions = {"PID", "VQN"};
constexpr size_t kCopyBufferBytes = size_t{1} << 20;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // 0, or the errno of a failed close (which may be a failed write-back).
  int Close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The system's answer in the program's language: the C library's texts are English whatever the
// message around them is.
std::string SystemErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return platform::LoadString(archive_ids::kNoPermission);
    case ENOSPC:
    case EDQUOT:
      return platform::LoadString(archive_ids::kMediumFull);
    case EROFS:
      return platform::LoadString(archive_ids::kReadOnlyMedium);
    case ENOENT:
    case ENOTDIR:
      return platform::LoadString(archive_ids::kNoSuchFile);
    default:
      return document::FormatText(platform::LoadString(archive_ids::kSystemError), std::to_string(error));
  }
}

// "file: reason (what the system said)". Loaded on the copy's worker: the language stays during a
// run.
std::string Describe(const fs::path& path, int reason_id, int error) {
  std::string text = path.string() + ": " + platform::LoadString(reason_id);
  if (error != 0) text += " (" + SystemErrorText(error) + ")";
  return text;
}

// Reads until the buffer is full or the file ends; -1 on a read error.
ssize_t ReadFull(int fd, char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads both files again and compares them byte for byte: what reached the disk is what the
// source holds.
platform::FileOpResult SameBytes(const fs::path& source, const fs::path& copy) {
  Fd a(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (a.get() < 0) return platform::FileOpResult::Failure(Describe(source, archive_ids::kCannotOpen, errno));
  Fd b(::open(copy.c_str(), O_RDONLY | O_CLOEXEC));
  if (b.get() < 0) return platform::FileOpResult::Failure(Describe(copy, archive_ids::kCannotOpen, errno));
  std::vector<char> left(kCopyBufferBytes);
  std::vector<char> right(kCopyBufferBytes);
  while (true) {
    const ssize_t n = ReadFull(a.get(), left.data(), left.size());
    const ssize_t m = ReadFull(b.get(), right.data(), right.size());
    if (n < 0) return platform::FileOpResult::Failure(Describe(source, archive_ids::kCannotRead, errno));
    if (m < 0) return platform::FileOpResult::Failure(Describe(copy, archive_ids::kCannotRead, errno));
    if (n != m || std::memcmp(left.data(), right.data(), static_cast<size_t>(n)) != 0)
      return platform::FileOpResult::Failure(Describe(copy, archive_ids::kDiffersAfterCopy, 0));
    if (n == 0) return {};
  }
}

// A file copied to a temp name beside its target and compared with its source, not yet in place.
// The temp file stays locked until it is renamed, so that a clean-up never takes it for a leftover.
struct StagedFile {
  fs::path temp;
  fs::path target;  // where it goes: the end of the target's chain of links
  platform::FileLock lock;
};

// Writes the open source into the temp file and gives it the source's times and the target's
// (else the source's) permission bits; existing: the target being replaced, null when there is none.
platform::FileOpResult WriteStagedCopy(int in, const fs::path& from, const fs::path& to, const fs::path& temp,
                                       const struct stat& source, const struct stat* existing,
                                       bool writable) {
  platform::FileStep();
  Fd out(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (out.get() < 0) return platform::FileOpResult::Failure(Describe(temp, archive_ids::kCannotOpen, errno));
  std::vector<char> buffer(kCopyBufferBytes);
  while (true) {
    const ssize_t n = ReadFull(in, buffer.data(), buffer.size());
    if (n < 0) return platform::FileOpResult::Failure(Describe(from, archive_ids::kCannotRead, errno));
    if (n == 0) break;
    if (!WriteAll(out.get(), buffer.data(), static_cast<size_t>(n)))
      return platform::FileOpResult::Failure(Describe(to, archive_ids::kCannotWrite, errno));
  }
  const timespec times[2] = {source.st_atim, source.st_mtim};
  ::futimens(out.get(), times);
  mode_t mode = existing != nullptr ? existing->st_mode & 07777 : source.st_mode & 07777;
  if (existing != nullptr) (void)::fchown(out.get(), existing->st_uid, existing->st_gid);
  if (writable) mode |= S_IWUSR;
  (void)::fchmod(out.get(), mode);
  if (::fsync(out.get()) != 0)
    return platform::FileOpResult::Failure(Describe(to, archive_ids::kCannotWrite, errno));
  if (const int error = out.Close(); error != 0)
    return platform::FileOpResult::Failure(Describe(to, archive_ids::kCannotWrite, error));
  return {};
}

// Copies a file to a temp name beside target and compares the copy with the source. The copy
// keeps the source's modification time, takes an existing target's permission bits, owner and
// group, and writable makes it writable to its owner. On failure no temp file stays.
platform::FileOpResult StageVerified(const fs::path& from, const fs::path& to, bool writable,
                                     const ArchiveCopyHooks& hooks, StagedFile& staged) {
  // Without waiting: a pipe in place of the source would block the open until a writer came.
  Fd in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return platform::FileOpResult::Failure(Describe(from, archive_ids::kCannotOpen, errno));
  struct stat source {};
  if (::fstat(in.get(), &source) != 0)
    return platform::FileOpResult::Failure(Describe(from, archive_ids::kCannotRead, errno));
  if (!S_ISREG(source.st_mode))
    return platform::FileOpResult::Failure(Describe(from, archive_ids::kNotRegularFile, 0));

  // A link in the archive folder is replaced by the copy, never written through.
  const fs::path& target = to;
  struct stat existing {};
  const bool target_exists = ::lstat(target.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode);
  if (target_exists) {
    if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
      return platform::FileOpResult::Failure(Describe(to, archive_ids::kIsTheSource, 0));
    if (!S_ISREG(existing.st_mode))
      return platform::FileOpResult::Failure(Describe(to, archive_ids::kNotRegularFile, 0));
  }

  // Named as the other temp files of a save, so that a crash leaves nothing the program does not
  // clean up.
  const std::optional<fs::path> temp =
      platform::CreateUniqueFile(target.parent_path(), target.filename().string() + ".~", "");
  if (!temp) return platform::FileOpResult::Failure(Describe(to, archive_ids::kNoTempFile, errno));
  const auto fail = [&temp](std::string text) {
    ::unlink(temp->c_str());
    return platform::FileOpResult::Failure(std::move(text));
  };
  platform::FileLock lock;
  if (lock.Lock(*temp) != platform::FileLock::Status::kLocked)
    return fail(Describe(*temp, archive_ids::kInUse, 0));

  if (platform::FileOpResult written =
          WriteStagedCopy(in.get(), from, to, *temp, source, target_exists ? &existing : nullptr, writable);
      !written)
    return fail(written.error);
  if (hooks.after_write && !hooks.after_write(from, *temp))
    return fail(Describe(to, archive_ids::kCannotWrite, 0));
  if (platform::FileOpResult same = SameBytes(from, *temp); !same) return fail(same.error);
  staged.temp = *temp;
  staged.target = target;
  staged.lock = std::move(lock);
  return {};
}

// The extensions of a recording's members beside its sample file, upper-cased: its document
// (".QRS", or ".KZT" before conversion), backup, voice file and voice index.
constexpr std::array<std::string_view, 5> kOtherMemberExtensions = {"QRS", "KZT", "BAK", "PID", "VQN"};

bool IsOwnSampleExtension(std::string_view upper) {
  return std::find(kSampleExtensions.begin(), kSampleExtensions.end(), upper) != kSampleExtensions.end();
}

// Whether a reference signal file would be read in place of another: the search beside a
// document takes names ending in "2" before those ending in "3", and then the first in name order.
bool ReadBefore(const std::string& reference, const std::string& other) {
  const auto key = [](const std::string& name) { return std::pair(name.back() != '2', name); };
  return key(reference) < key(other);
}

// Whether a file of the recording's base name that the new set did not bring is an old member
// that could pass for one of the new set's, and so goes. The members are the document, backup,
// sample file of any kind, voice file and voice index; every other file of the name (notes,
// letters, annotations, RR exports) belongs to the user and is set aside (SetAsideName) rather than
// left beside a recording that is not its own. A reference signal file is how the reference
// databases keep their records beside their annotations: it goes only when it would be read in
// place of the reference signal file the set brought, and is set aside otherwise. A converted
// ".KZT" recording keeps its document and backup, which the copy does not replace.
bool IsOldMember(const std::string& name, size_t base_size, const std::string& new_sample,
                 bool keep_document) {
  if (name.size() != base_size + 3) return false;
  const std::string upper = document::LastThreeUpper(name);
  if (keep_document && (upper == "QRS" || upper == "BAK")) return false;
  if (IsOwnSampleExtension(upper)) return true;
  if (std::find(kOtherMemberExtensions.begin(), kOtherMemberExtensions.end(), upper) !=
      kOtherMemberExtensions.end())
    return true;
  return IsRefSignalFileName(name) && IsRefSignalFileName(new_sample) &&
         !IsOwnSampleExtension(document::LastThreeUpper(new_sample)) && ReadBefore(name, new_sample);
}

// What a copy over an older copy of the recording does with the old one's files that the new set
// does not replace: members that could pass for its own go, the user's files are set aside under
// the names they take.
struct OldFiles {
  std::vector<fs::path> doomed;
  std::vector<std::pair<std::string, std::string>> set_aside;
};

// The old files of the recording in the target folder, whatever the case of their extensions:
// after the copy the folder holds the new set beside nothing of the old one. new_sample: the name
// of the sample file the set brings.
OldFiles FindOldFiles(const fs::path& folder, const std::string& base, const std::vector<StagedFile>& staged,
                      const std::string& new_sample, bool keep_document) {
  OldFiles old;
  // The companions of the document's name, as a delete would take them.
  for (const std::string& file : document::RecordingCompanions((folder / (base + "QRS")).string())) {
    const fs::path path(file);
    const std::string name = path.filename().string();
    // On a medium that ignores case, or through a link, the entry may be a file the set replaces.
    const bool replaced = std::any_of(staged.begin(), staged.end(), [&](const StagedFile& staged_file) {
      std::error_code same_error;
      return staged_file.target.filename() == name || fs::equivalent(path, staged_file.target, same_error);
    });
    if (replaced) continue;
    const std::string upper = document::LastThreeUpper(name);
    if (IsOldMember(name, base.size(), new_sample, keep_document)) {
      old.doomed.push_back(path);
    } else if (!(keep_document && (upper == "QRS" || upper == "BAK"))) {
      old.set_aside.emplace_back(name, document::SetAsideName(folder, name));
    }
  }
  return old;
}

// Puts the staged files in place and removes the old members. In one folder they go as one step
// (ReplaceRecordingFiles), the removals with them: a crash leaves the old set or, once the next
// open finishes it, exactly the new one. Targets in other folders are renamed one by one. On
// failure before anything changed no temp file stays; after that the journal keeps them for the
// next open.
platform::FileOpResult PutInPlace(std::vector<StagedFile>& staged, const fs::path& document_target,
                                  const OldFiles& old) {
  const std::vector<fs::path>& old_members = old.doomed;
  if (staged.empty()) return {};
  const fs::path folder = staged.front().target.parent_path();
  const bool one_folder = std::all_of(staged.begin(), staged.end(), [&](const StagedFile& file) {
    return file.target.parent_path() == folder;
  });
  if (!one_folder) {
    platform::FileOpResult result;
    for (StagedFile& file : staged) {
      if (!platform::ReplaceWithFile(file.temp, file.target) && result)
        result = platform::FileOpResult::Failure(Describe(file.target, archive_ids::kNotPutInPlace, 0));
    }
    if (result) {
      for (const fs::path& file : old_members) ::unlink(file.c_str());
      for (const auto& [name, kept] : old.set_aside)
        (void)platform::MoveFile(folder / name, folder / kept, false);
    }
    return result;
  }
  // The old document file stays locked until the new one, locked as a staged file, takes its name:
  // nobody finishes this replacement as an interrupted one, or opens the recording, meanwhile.
  const fs::path& qrs_target = document_target;
  platform::FileLock old_in_use;
  if (::access(qrs_target.c_str(), F_OK) == 0 &&
      old_in_use.Lock(qrs_target) == platform::FileLock::Status::kInUse) {
    for (const StagedFile& file : staged) ::unlink(file.temp.c_str());
    return platform::FileOpResult::Failure(Describe(qrs_target, archive_ids::kInUse, 0));
  }
  std::vector<std::pair<std::string, std::string>> written;
  for (const StagedFile& file : staged)
    written.emplace_back(file.temp.filename().string(), file.target.filename().string());
  std::vector<std::string> removed;
  for (const fs::path& file : old_members) removed.push_back(file.filename().string());
  const document::RecordingReplaceResult replaced = document::ReplaceRecordingFiles(
      folder, document_target.filename().string(), written, removed, old.set_aside);
  if (replaced.result) return {};
  if (!replaced.begun)
    for (const StagedFile& file : staged) ::unlink(file.temp.c_str());
  // The lower layer's reason is in English; the message around it is in the program's language.
  return platform::FileOpResult::Failure(Describe(document_target, archive_ids::kNotPutInPlace, 0));
}

uint64_t FileLength(const std::string& path) {
  std::error_code error;
  const uintmax_t length = fs::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(length);
}

// The last three characters of a path as they are spelled.
std::string LastThree(const std::string& path) {
  return path.size() < 3 ? path : path.substr(path.size() - 3);
}

// The extension a recording's document takes in the archive: a PDF keeps its own as spelled, a
// ".KZT" stays one, every other document is a ".QRS".
std::string DocumentExtension(const std::string& name) {
  const std::string extension = document::LastThreeUpper(name);
  if (extension == "PDF") return LastThree(name);
  return extension == "KZT" ? "KZT" : "QRS";
}

bool HasExtension(const std::string& name, std::string_view extension) {
  return name.size() > 4 && name[name.size() - 4] == '.' && document::LastThreeUpper(name) == extension;
}

// Who a recording's document says its patient is, as its patient record begins.
struct PatientIdentity {
  std::string surname;
  std::string first_name;
  std::string patient_id;
  platform::OleDateTime birth_date;

  bool operator==(const PatientIdentity&) const = default;
  bool NamesSomeone() const { return !surname.empty() || !first_name.empty() || !patient_id.empty(); }
};

// nullopt when the document is no readable recording document (damaged, unknown version, KZT).
std::optional<PatientIdentity> PatientOf(const std::string& document) {
  Fd in(::open(document.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status {};
  if (in.get() < 0 || ::fstat(in.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // The record comes first and is a few hundred bytes.
  std::vector<uint8_t> head(kCopyBufferBytes);
  const ssize_t got = ReadFull(in.get(), reinterpret_cast<char*>(head.data()), head.size());
  if (got < 0) return std::nullopt;
  head.resize(static_cast<size_t>(got));
  try {
    platform::ArchiveReader ar(head, document);
    const int32_t version = document::ReadMemberVersion(ar);
    if (!document::IsKnownFileVersion(version)) return std::nullopt;
    TPatientIdentity read = ReadPatientIdentity(ar, version);
    return PatientIdentity{std::move(read.surname), std::move(read.first_name), std::move(read.patient_id),
                           read.birth_date};
  } catch (const platform::IoError&) {
    return std::nullopt;
  }
}

// The patient as the record holds them: name, birth date and ID where given.
std::string PatientText(const std::optional<PatientIdentity>& patient) {
  if (!patient) return platform::LoadString(archive_ids::kPatientUnreadable);
  if (!patient->NamesSomeone()) return platform::LoadString(archive_ids::kNoPatientData);
  std::string name = patient->surname;
  if (!patient->first_name.empty()) name += (name.empty() ? "" : ", ") + patient->first_name;
  std::string text = name;
  if (patient->birth_date.status == 0)
    text = document::FormatText(platform::LoadString(archive_ids::kPatientBorn), name,
                                document::FormatOleDateTime(patient->birth_date, "%d.%m.%Y"));
  if (!patient->patient_id.empty())
    text += document::FormatText(platform::LoadString(archive_ids::kPatientNumber), patient->patient_id);
  return text;
}

// Only records that name the same patient alike are taken for one patient: one that cannot be
// read or names nobody could be anyone's.
bool SamePatient(const std::optional<PatientIdentity>& a, const std::optional<PatientIdentity>& b) {
  return a && b && a->NamesSomeone() && *a == *b;
}

int SayOnUi(const std::string& text, unsigned style) {
  return win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), style);
}

}  // namespace

// TArchiveCopier

TArchiveCopier::TArchiveCopier(CZK470Doc& doc, int mode, std::vector<std::string> paths, Services services)
    : doc_(doc),
      mode_(mode),
      paths_(mode == kArchiveCopyChosen || mode == kArchiveCopyBack ? std::move(paths)
                                                                    : std::vector<std::string>{}),
      services_(std::move(services)),
      doc_path_(doc.GetPathName()),
      held_path_(doc.GetHeldFilePath()),
      export_dir_(doc.GetExportDirectory()),
      data_dir_(doc.GetDataDirectory()) {
  for (int kind = CZK470Doc::kWorkFileKinds; kind < 2 * CZK470Doc::kWorkFileKinds; ++kind)
    if (std::string file = doc.GetWorkFileName(kind); !file.empty()) work_files_.push_back(std::move(file));
}

int TArchiveCopier::OnUi(std::function<int()> call) {
  if (services_.on_ui) return services_.on_ui(std::move(call));
  return call();
}

int TArchiveCopier::Ask(const std::string& text, unsigned style) {
  return OnUi([text, style] { return SayOnUi(text, style); });
}

void TArchiveCopier::Step() {
  if (services_.step) services_.step();
}

bool TArchiveCopier::Cancelled() const { return services_.cancel != nullptr && services_.cancel->load(); }

bool TArchiveCopier::IsOpenDocument(const std::string& path) const {
  if (doc_path_.empty()) return false;
  std::error_code error;
  return fs::equivalent(path, doc_path_, error);
}

int TArchiveCopier::End(ArchiveCopyOutcome outcome) {
  outcome_ = outcome;
  return outcome == ArchiveCopyOutcome::kCopied ? 0 : -1;
}

int TArchiveCopier::Run() {
  last_error_.clear();
  full_folder_.clear();
  outcome_ = ArchiveCopyOutcome::kCopied;
  // What an earlier copy into the same folder left when it was cut short goes first.
  const std::string& target_folder = mode_ == kArchiveCopyBack ? data_dir_ : export_dir_;
  if (!target_folder.empty()) (void)document::RemoveLeftoverWorkFiles(target_folder, held_path_, work_files_);
  if (mode_ == kArchiveCopyOpen) return RunOpenDocument();
  if (mode_ == kArchiveCopyChanged) {
    ListChangedRecordings();
    if (paths_.empty()) return End(ArchiveCopyOutcome::kNothingToCopy);
    if (services_.set_range) services_.set_range(static_cast<int>(std::min<size_t>(paths_.size(), 1 << 28)));
  }

  ArchiveCopyOutcome outcome = CopyEach();
  if (outcome == ArchiveCopyOutcome::kCopied && Cancelled()) outcome = ArchiveCopyOutcome::kCancelled;
  return End(outcome);
}

int TArchiveCopier::RunOpenDocument() {
  if (doc_path_.empty()) return End(ArchiveCopyOutcome::kNothingToCopy);
  paths_ = {doc_path_};
  // Refused, nothing was copied: the run ends as one the user cancelled.
  if (MayReplace(doc_path_, export_dir_) == Replace::kSkip) return End(ArchiveCopyOutcome::kCancelled);
  size_ = GetRecordingSize(doc_path_);
  if (!CheckFreeSpace(export_dir_, size_, true)) return End(ArchiveCopyOutcome::kNoSpace);
  Step();
  if (!CopyRecording(doc_path_, export_dir_)) return End(ArchiveCopyOutcome::kCopyFailed);
  Step();
  return End(ArchiveCopyOutcome::kCopied);
}

ArchiveCopyOutcome TArchiveCopier::CopyEach() {
  const bool back = mode_ == kArchiveCopyBack;
  const std::string& target = back ? data_dir_ : export_dir_;
  ArchiveCopyOutcome outcome = ArchiveCopyOutcome::kCopied;
  for (const std::string& path : paths_) {
    if (Cancelled()) break;
    // Held while the recording is copied: another instance cannot open it for writing meanwhile.
    platform::FileLock in_use;
    if (!IsOpenDocument(path) && in_use.Lock(path) != platform::FileLock::Status::kLocked) {
      OnUi([path] {
        return SayOnUi(document::FormatText(document::DocString(document::strings::kCannotOpenFile), path),
                       win::kMbOk | win::kMbIconExclamation);
      });
      Step();
      continue;
    }
    if (MayReplace(path, target) == Replace::kSkip) {
      Step();
      Step();
      continue;
    }
    size_ = GetRecordingSize(path);
    if (!CheckFreeSpace(target, size_, !back)) {
      outcome = ArchiveCopyOutcome::kNoSpace;
      break;
    }
    Step();
    if (!CopyRecording(path, target)) {
      outcome = ArchiveCopyOutcome::kCopyFailed;
      break;
    }
    Step();
  }
  return outcome;
}

void TArchiveCopier::ListChangedRecordings() {
  paths_.clear();
  std::vector<std::string> recordings;
  std::vector<std::string> reports;
  std::error_code error;
  for (fs::directory_iterator it(data_dir_, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error)) continue;
    const std::string name = it->path().filename().string();
    if (HasExtension(name, "QRS")) recordings.push_back(name);
    if (HasExtension(name, "PDF")) reports.push_back(name);
  }
  std::sort(recordings.begin(), recordings.end());
  std::sort(reports.begin(), reports.end());
  for (const std::vector<std::string>* names : {&recordings, &reports}) {
    for (const std::string& name : *names) {
      std::string path = CZK470Doc::JoinPath(data_dir_, name);
      if (platform::HasArchiveAttribute(path)) paths_.push_back(std::move(path));
    }
  }
}

uint64_t TArchiveCopier::GetRecordingSize(const std::string& path) const {
  if (document::LastThreeUpper(path) == "PDF") return FileLength(path);
  uint64_t total = FileLength(path);
  bool sample_found = false;
  for (const std::string_view extension : kSampleExtensions) {
    const std::optional<std::string> sample =
        document::ExistingFile(document::ReplaceLastThree(path, extension));
    if (sample && document::CanOpenForReading(*sample)) {
      total += FileLength(*sample);
      sample_found = true;
      break;
    }
  }
  if (!sample_found) {
    const std::string reference = FindRefSignalFile(path);
    if (!reference.empty()) total += FileLength(reference);
  }
  // The voice diary and the ".VQN" file travel with the recording, so they need room too.
  for (const char* extension : kCompanionExtensions) {
    if (const std::optional<std::string> file =
            document::ExistingFile(document::ReplaceLastThree(path, extension)))
      total += FileLength(*file);
  }
  return total;
}

bool TArchiveCopier::CheckFreeSpace(const std::string& target, uint64_t bytes_needed, bool retry_allowed) {
  full_folder_ = target;
  if (target.empty()) return false;
  while (true) {
    // An unreachable folder (an archive medium that is not mounted) has no room.
    const std::optional<uint64_t> free_bytes =
        services_.hooks.free_space ? services_.hooks.free_space(target) : platform::FreeSpaceBytes(target);
    if (free_bytes.value_or(0) > bytes_needed) {
      full_folder_.clear();
      return true;
    }
    if (!retry_allowed) {
      OnUi([] {
        return SayOnUi(platform::LoadString(archive_ids::kNoSpaceInData),
                       win::kMbOk | win::kMbIconExclamation);
      });
      return false;
    }
    const int answer = OnUi([] {
      return SayOnUi(platform::LoadString(archive_ids::kNoSpaceRetry),
                     win::kMbRetryCancel | win::kMbIconInformation);
    });
    if (answer != win::kIdRetry) return false;
  }
}

TArchiveCopier::Replace TArchiveCopier::MayReplace(const std::string& source,
                                                   const std::string& target_folder) {
  const std::string name = fs::path(source).filename().string();
  if (name.size() < 4) return Replace::kYes;
  const std::string extension = document::LastThreeUpper(name);
  const std::string document_name = name.substr(0, name.size() - 3) + DocumentExtension(name);
  const std::string document_target = CZK470Doc::JoinPath(target_folder, document_name);
  // Asked about the recording that is there once a step a crash cut short has been finished.
  FinishCutShortRename(document_target);
  const std::optional<std::string> existing = document::ExistingFile(document_target);
  if (!existing) return Replace::kYes;
  const bool back = mode_ == kArchiveCopyBack;
  if (back) {
    // The open recording, or one another instance holds, is not replaced under its user.
    platform::FileLock in_use;
    if (IsOpenDocument(*existing) || in_use.Lock(*existing) != platform::FileLock::Status::kLocked) {
      OnUi([shown = *existing] {
        return SayOnUi(document::FormatText(document::DocString(document::strings::kCannotOpenFile), shown),
                       win::kMbOk | win::kMbIconExclamation);
      });
      return Replace::kSkip;
    }
  }
  const std::string shown = *existing;
  const std::optional<PatientIdentity> there = extension == "PDF" ? std::nullopt : PatientOf(*existing);
  const std::optional<PatientIdentity> copy = extension == "PDF" ? std::nullopt : PatientOf(source);
  if (extension == "PDF" || SamePatient(copy, there)) {
    if (!back) return Replace::kYes;
    const int answer = OnUi([shown] { return tools::AskOverwrite(shown) ? win::kIdYes : win::kIdNo; });
    return answer == win::kIdYes ? Replace::kYes : Replace::kSkip;
  }
  const std::string text = document::FormatTexts(platform::LoadString(archive_ids::kOtherPatientThere),
                                                 {shown, PatientText(there), PatientText(copy)});
  const int answer =
      OnUi([text] { return SayOnUi(text, win::kMbYesNo | win::kMbIconExclamation | win::kMbDefButton2); });
  return answer == win::kIdYes ? Replace::kYes : Replace::kSkip;
}

void TArchiveCopier::SaySetAside(const std::string& folder,
                                 const std::vector<std::pair<std::string, std::string>>& set_aside) {
  std::string lines;
  for (const auto& [name, kept] : set_aside)
    lines += (lines.empty() ? "" : "\n") +
             document::FormatText(platform::LoadString(archive_ids::kRenamedTo), name, kept);
  const std::string text =
      document::FormatText(platform::LoadString(archive_ids::kOldFilesSetAside), folder, lines);
  OnUi([text] { return SayOnUi(text, win::kMbOk | win::kMbIconInformation); });
}

// A replacement or rename a crash cut short is finished before this one begins, and what it had
// to leave or set aside is said.
void TArchiveCopier::FinishCutShortRename(const fs::path& document_target) {
  document::RenameFinishReport finished;
  (void)document::FinishInterruptedRename(document_target.string(), &finished);
  if (finished.abandoned.empty()) return;
  const std::string text = document::AbandonedStepsText(finished.abandoned);
  OnUi([text] { return SayOnUi(text, win::kMbOk | win::kMbIconExclamation); });
}

bool TArchiveCopier::CopyRecording(const std::string& source, const std::string& target_folder) {
  last_error_.clear();
  const std::string name = fs::path(source).filename().string();
  if (name.size() < 4) {
    last_error_ = Describe(source, archive_ids::kNoRecordingFile, 0);
    return false;
  }
  const std::string base = name.substr(0, name.size() - 3);  // with its dot
  const auto target = [&](const std::string& extension) {
    return fs::path(CZK470Doc::JoinPath(target_folder, base + extension));
  };
  // Every file goes to a temp name first; only when all of them arrived whole does the set
  // replace the old one, so the archive never pairs one recording's analysis with another's ECG.
  std::vector<StagedFile> staged;
  std::vector<fs::path> copied;
  const auto give_up = [&](std::string error) {
    last_error_ = std::move(error);
    for (const StagedFile& file : staged) ::unlink(file.temp.c_str());
    return false;
  };
  const auto copy = [&](const fs::path& from, const fs::path& to, bool writable) {
    StagedFile file;
    const platform::FileOpResult result = StageVerified(from, to, writable, services_.hooks, file);
    if (!result) return give_up(result.error);
    staged.push_back(std::move(file));
    copied.push_back(from);
    return true;
  };

  const std::string extension = document::LastThreeUpper(name);
  const fs::path document_target = target(DocumentExtension(name));
  fs::path sample_target;
  FinishCutShortRename(document_target);
  if (!copy(source, document_target, extension != "PDF")) return false;
  if (extension != "PDF") {
    const std::optional<std::string> sample = CZK470Doc::FindDataFile(source);
    if (!sample) return give_up(Describe(source, archive_ids::kNoSampleFile, 0));
    sample_target = target(document::LastThreeUpper(*sample));
    if (!copy(*sample, sample_target, true)) return false;
    // A voice diary that exists but did not arrive would be lost with the next clean-up of the data
    // directory, so it fails the recording as the sample file does.
    for (const char* companion : kCompanionExtensions) {
      if (const std::optional<std::string> file =
              document::ExistingFile(document::ReplaceLastThree(source, companion))) {
        if (!copy(*file, target(companion), true)) return false;
      }
    }
  }
  const OldFiles old =
      extension == "PDF"
          ? OldFiles{}
          : FindOldFiles(target_folder, base, staged, sample_target.filename().string(), extension == "KZT");
  if (const platform::FileOpResult placed = PutInPlace(staged, document_target, old); !placed) {
    last_error_ = placed.error;
    return false;
  }
  MarkArchived(copied);
  if (!old.set_aside.empty()) SaySetAside(target_folder, old.set_aside);
  return true;
}

void TArchiveCopier::MarkArchived(const std::vector<fs::path>& sources) {
  const auto mark = [sources] {
    for (const fs::path& file : sources) (void)platform::SetArchiveAttribute(file, false);
  };
  std::error_code error;
  const bool holds_one =
      !held_path_.empty() && std::any_of(sources.begin(), sources.end(), [&](const fs::path& file) {
        return fs::equivalent(file, held_path_, error);
      });
  if (!holds_one) {
    mark();
    return;
  }
  // The document's held file is released around the change and taken again on the
  // user-interface thread, which owns the document.
  OnUi([this, mark] {
    doc_.CloseRecordingFile(0);
    mark();
    doc_.OpenRecordingFile(held_path_);
    return 0;
  });
}

int RunArchiveCopy(CZK470Doc& doc, int mode, const std::vector<std::string>* chosen, win::Window* parent,
                   std::string* why, ArchiveCopyOutcome* outcome) {
  TArchiveCopyDlg dialog(doc, mode, chosen, parent);
  const int result = dialog.DoModal();
  if (why != nullptr) *why = dialog.OutcomeText();
  if (outcome != nullptr) *outcome = dialog.Outcome();
  // The archive is whatever folder the settings name (the home folder until one is chosen): say
  // where the copies went. A failed run is said by the command that started it.
  if (result == 0) {
    const std::string folder = mode == kArchiveCopyBack ? doc.GetDataDirectory() : doc.GetExportDirectory();
    SayOnUi(document::FormatText(platform::LoadString(archive_ids::kCopiedTo), folder),
            win::kMbOk | win::kMbIconInformation);
  }
  return result;
}

void AddArchiveCopyResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kDialogs);
  pack.AddTexts(kArchiveCopyTexts);
}
