#include "recorder/recording_naming.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "document/recording_files.h"
#include "document/recording_rename.h"
#include "document/zk470_doc.h"
#include "platform/file_system.h"

namespace {

// Stands for the recording number until the document numbers the recording.
constexpr std::string_view kNumberPlaceholder = "-----";
constexpr size_t kNumberLength = kNumberPlaceholder.size();
// Each name stays well inside the 255 bytes a file name may have, with room for the fixed parts.
constexpr size_t kMaxNameBytes = 80;
constexpr size_t kMaxDateTimeBytes = 20;

// Work files of the document's last temporary ".QRS", samples and voice.
constexpr int kWorkQrs = 6;
constexpr int kWorkSamples = 7;
constexpr int kWorkVoice = 8;

bool IsUnsafe(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  // Separators of either system, and what a file pattern or a shell would read as special.
  return std::string_view("/\\*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

// One piece of the base name: "." and ":" become "-" (so no piece can be "." or ".."), anything that
// could leave the folder or match as a pattern becomes "_", cut at a character boundary.
std::string SafePiece(std::string_view text, size_t max_bytes) {
  std::string piece;
  piece.reserve(std::min(text.size(), max_bytes));
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '.' || ch == ':')
      piece += '-';
    else if (IsUnsafe(c))
      piece += '_';
    else
      piece += ch;
  }
  if (piece.size() > max_bytes) {
    size_t cut = max_bytes;
    // Never split a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
    piece.resize(cut);
  }
  return piece;
}

bool HasSuffixNoCase(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         platform::FileNameEqualNoCase(name.substr(name.size() - suffix.size()), suffix);
}

// The first regular file (in name order) named prefix + any five characters + extension, compared
// ignoring case (recordings copied from other workstations differ in it) and literally: no
// character of the prefix has a pattern meaning.
std::optional<std::string> FindNumbered(const std::filesystem::path& folder, std::string_view prefix,
                                        std::string_view extension) {
  std::error_code ec;
  std::vector<std::string> matches;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + kNumberLength + extension.size()) continue;
    if (!platform::FileNameEqualNoCase(std::string_view(name).substr(0, prefix.size()), prefix)) continue;
    if (!HasSuffixNoCase(name, extension)) continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    matches.push_back(it->path().string());
  }
  if (matches.empty()) return std::nullopt;
  return *std::min_element(matches.begin(), matches.end());
}

bool HasDigit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A recorder with empty or erased blocks sends names of control characters and no start: such a
// name, or one without date or time, names nobody.
bool IsUsableName(std::string_view last_name, std::string_view first_name, std::string_view date_text,
                  std::string_view time_text) {
  for (const std::string_view name : {last_name, first_name}) {
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
          const auto u = static_cast<unsigned char>(c);
          return u < 0x20 || u == 0x7F;
        }))
      return false;
  }
  return HasDigit(date_text) && HasDigit(time_text);
}

}  // namespace

std::string NextFreeRecordingNumber(const std::filesystem::path& folder) {
  constexpr int kMaxNumber = 99999;
  std::vector<bool> used(kMaxNumber + 1, false);
  int highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < kNumberLength + 1 || name[kNumberLength] != '.') continue;
    const std::string_view digits = std::string_view(name).substr(0, kNumberLength);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const int number = std::stoi(std::string(digits));
    used[static_cast<size_t>(number)] = true;
    highest = std::max(highest, number);
  }
  int next = highest + 1;
  if (next > kMaxNumber) {
    next = 1;
    while (next <= kMaxNumber && used[static_cast<size_t>(next)]) ++next;
    if (next > kMaxNumber) return {};
  }
  std::string text = std::to_string(next);
  return std::string(kNumberLength - text.size(), '0') + text;
}

namespace {

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

// One work file and its name in the data directory.
struct Move {
  std::string from;
  std::string to;
};

// Deleting forgets the names of work files that moved (nothing is left under them).
void ForgetWorkFiles(CZK470Doc& doc) {
  doc.DeleteWorkFile(kWorkQrs);
  doc.DeleteWorkFile(kWorkSamples);
  doc.DeleteWorkFile(kWorkVoice);
}

// Renames the work files in the data directory under one journal; false when nothing began.
bool PlaceByJournal(CZK470Doc& doc, const std::filesystem::path& folder, const std::string& target_qrs,
                    const std::vector<Move>& planned) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> written;
  for (const Move& move : planned)
    written.emplace_back(fs::path(move.from).filename().string(), fs::path(move.to).filename().string());
  const document::RecordingReplaceResult placed =
      document::ReplaceRecordingFiles(folder, fs::path(target_qrs).filename().string(), written);
  if (!placed.result && !placed.begun) return false;
  if (placed.result) {
    ForgetWorkFiles(doc);
  } else {
    // Opening the recording finishes the journal with the files still under work names.
    doc.ClearWorkFileNames();
  }
  return true;
}

// Moves the work files one by one; on a failure those moved go back.
bool MoveInTurn(const std::vector<Move>& planned) {
  std::vector<const Move*> done;
  for (const Move& move : planned) {
    if (move.from.empty() || !platform::MoveFile(move.from, move.to, /*overwrite=*/false)) {
      for (auto it = done.rbegin(); it != done.rend(); ++it)
        (void)platform::MoveFile((*it)->to, (*it)->from, /*overwrite=*/false);
      return false;
    }
    done.push_back(&move);
  }
  return true;
}

}  // namespace

std::string FreeRecordingBaseName(const std::filesystem::path& folder, const std::string& base) {
  // Any file of the name counts, a companion or a pending step of another recording too: the
  // document would take them for its own.
  return document::RecordingNameIsFree(folder, base) ? base : NextFreeRecordingNumber(folder);
}

std::string NewRecordingBaseName(std::string_view last_name, std::string_view first_name,
                                 std::string_view date_text, std::string_view time_text) {
  std::string base;
  if (!last_name.empty()) base += SafePiece(last_name, kMaxNameBytes) + " ";
  if (!first_name.empty()) base += SafePiece(first_name, kMaxNameBytes) + " ";
  base += SafePiece(date_text, kMaxDateTimeBytes);
  base += ' ';
  base += SafePiece(time_text, kMaxDateTimeBytes);
  base += ' ';
  base += kNumberPlaceholder;
  return base;
}

std::string NameNewRecording(CZK470Doc& doc, std::string_view last_name, std::string_view first_name,
                             std::string_view date_text, std::string_view time_text) {
  namespace fs = std::filesystem;
  const std::string work_qrs = doc.GetWorkFileName(kWorkQrs);
  if (work_qrs.empty()) return {};

  const fs::path folder = doc.GetDataDirectory();
  const bool numbered = !IsUsableName(last_name, first_name, date_text, time_text);
  const std::string base = numbered ? NextFreeRecordingNumber(folder)
                                    : NewRecordingBaseName(last_name, first_name, date_text, time_text);
  if (base.empty()) return work_qrs;
  const std::string target_qrs = CZK470Doc::JoinPath(folder.string(), base + ".QRS");
  // The name is one component by construction; anything else would leave the data directory.
  if (base.find('/') != std::string::npos || fs::path(target_qrs).filename().string() != base + ".QRS")
    return work_qrs;

  // A number is free by choice: no earlier read-out of this recording can be found under it.
  const std::string_view prefix = std::string_view(base).substr(0, base.size() - kNumberLength);
  std::optional<std::string> existing_qrs;
  std::optional<std::string> existing_cmp;
  if (!numbered) {
    existing_qrs = FindNumbered(folder, prefix, ".QRS");
    if (existing_qrs)
      existing_cmp = document::ExistingFile(document::ReplaceLastThree(*existing_qrs, "CMP"));
    else
      existing_cmp = FindNumbered(folder, prefix, ".CMP");
  }

  if (existing_qrs && existing_cmp) {
    ForgetWorkFiles(doc);
    return *existing_qrs;
  }
  // A file of that name alone may be an analysed recording whose samples are kept elsewhere:
  // it stays, and the new recording opens from its work files.
  if (existing_qrs || existing_cmp) return work_qrs;

  std::vector<Move> planned = {
      {doc.GetWorkFileName(kWorkSamples), CZK470Doc::JoinPath(folder.string(), base + ".CMP")}};
  // A recording without voice has no voice file.
  if (const std::string voice = doc.GetWorkFileName(kWorkVoice); FileExists(voice))
    planned.push_back({voice, CZK470Doc::JoinPath(folder.string(), base + ".PID")});
  // The document file last: until it is in place no recording of that name exists.
  planned.push_back({work_qrs, target_qrs});

  // A target name already taken in any case, by a symbolic link too, is never moved over: the
  // journaled step would replace what is there, and a second spelling would hide the recording.
  // Nor is a name that another recording's companions, leftovers or pending steps still hold:
  // the new recording would take them over.
  for (const Move& move : planned)
    if (platform::FindFileNoCase(folder, fs::path(move.to).filename().string())) return work_qrs;
  if (!document::RecordingNameIsFree(folder, base)) return work_qrs;

  // Work files in the data directory itself go in place as one step: a crash leaves either the
  // work files (cleared by the next run) or, once the next run finishes the journal, the whole
  // recording, never a sample file without its document file.
  const bool same_folder = std::all_of(planned.begin(), planned.end(), [&](const Move& move) {
    std::error_code ec;
    return !move.from.empty() && fs::equivalent(fs::path(move.from).parent_path(), folder, ec);
  });
  const bool placed = same_folder ? PlaceByJournal(doc, folder, target_qrs, planned) : MoveInTurn(planned);
  if (!placed) return work_qrs;
  if (!same_folder) ForgetWorkFiles(doc);
  return target_qrs;
}
