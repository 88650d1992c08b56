/*
 * Keeps the user settings in two arrays, integers and texts, both indexed by SettingKey, and moves
 * them to and from a profile by walking the ProfileKeys table. The constructor fills in the
 * defaults, LoadSettings replaces them with stored values, and SaveSettings writes them back. Most
 * integers are list indexes; the Get functions turn these into limits, percentages and beat counts
 * when asked, so a changed index takes effect at the next call.
 */
#include "document/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "common/profile_defaults.h"
#include "platform/profile_store.h"

namespace {

// Marks a missing key, so a setting saved as -1 comes back as its default at the next load.
constexpr int kIntNotFound = -1;
constexpr std::string_view kTextNotFound = "NULL";
// "PauseA" holds this until a save writes the pause index; "Pause" held the index minus 2.
constexpr int kPauseNotSet = 99;
// Index 1 makes GetPauseLimit return 1.5 seconds.
constexpr int kPauseIndexWhenNeverSet = 1;
constexpr int kPauseKeyOffset = 2;

// Both arrays have a slot for each key whatever its kind, so a key needs no second mapping; the
// slot of the other kind stays unused.
std::size_t Index(SettingKey key) {
  assert(key < SettingKey::kCount);
  return static_cast<std::size_t>(key);
}

// (index + offset) x step, kept inside int for any stored index.
int Scaled(int index, int offset, int step) {
  // The sum and product are taken in 64 bits because a stored index near the int limit would
  // overflow before the clamp could act.
  const int64_t value = (static_cast<int64_t>(index) + offset) * step;
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

std::string SettingsDefaults::DefaultHome() {
  // An empty HOME counts as unset; otherwise the default folders would be built without a home.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid());
      entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0') {
    // Copied into the returned string at once, since getpwuid's record may be overwritten by a
    // later call.
    return entry->pw_dir;
  }
  return "/";
}

SettingsStore::SettingsStore(SettingsDefaults defaults, ProfileAccess access)
    : defaults_(std::move(defaults)), access_(access) {
  for (const ProfileKey& key : ProfileKeys()) {
    if (key.kind == SettingKind::kInt) {
      ints_[Index(key.key)] = key.default_int;
    } else {
      // DefaultText reads defaults_, which the initializer list has already set.
      texts_[Index(key.key)] = DefaultText(key.key);
    }
  }
  work_directory_ = Text(SettingKey::kDirData);
}

std::string SettingsStore::DefaultText(SettingKey key) const {
  const ProfileKey& row = GetProfileKey(key);
  assert(row.kind == SettingKind::kText);
  switch (row.text_default) {
    case TextDefault::kAsWritten:
      return row.default_text;
    case TextDefault::kUserNameString:
      return defaults_.user_name;
    case TextDefault::kUnderHome: {
      std::string_view under_home = row.default_text;
      assert(under_home.starts_with("~/"));
      // Drops the "~/" so that exactly one slash joins the parts: "~/Data" under "/home/u" or
      // "/home/u/" gives "/home/u/Data", and under "/" gives "/Data".
      under_home.remove_prefix(2);
      std::string folder = defaults_.home;
      if (folder.empty() || folder.back() != '/') folder += '/';
      folder += under_home;
      return folder;
    }
  }
  return {};
}

// Read-write access goes through the helper that also stores a missing default; read-only access
// repeats its rules with a plain GetInt, which leaves the profile alone.
int SettingsStore::ReadInt(platform::ProfileStore& profile, const ProfileKey& key, int default_value) const {
  if (access_ == ProfileAccess::kReadWrite) {
    return GetProfileIntDefault(profile, key.section, key.name, default_value);
  }
  const std::optional<int> stored = profile.GetInt(key.section, key.name);
  return stored && *stored != kIntNotFound ? *stored : default_value;
}

std::string SettingsStore::ReadText(platform::ProfileStore& profile, const ProfileKey& key,
                                    std::string_view default_value) const {
  if (access_ == ProfileAccess::kReadWrite) {
    return GetProfileStringDefault(profile, key.section, key.name, default_value);
  }
  // Same split as ReadInt, with the text "NULL" in the place of -1.
  std::optional<std::string> stored = profile.GetString(key.section, key.name);
  return stored && *stored != kTextNotFound ? std::move(*stored) : std::string(default_value);
}

void SettingsStore::LoadSettings(platform::ProfileStore& profile) {
  for (const ProfileKey& key : ProfileKeys()) {
    const std::size_t i = Index(key.key);
    if (key.key == SettingKey::kAnalyzePause) continue;  // read only through "PauseA" below
    if (key.kind == SettingKind::kText) {
      texts_[i] = ReadText(profile, key, DefaultText(key.key));
      continue;
    }
    ints_[i] = ReadInt(profile, key, key.default_int);
    // The value 99 means no pause index was saved under the newer key, so the older one decides.
    // An old 0 becomes (0 + 2) x 1 = index 2, a limit of 2.0 seconds; if the old key also gives
    // 99, the index is 1.
    if (key.key == SettingKey::kAnalyzePauseA && ints_[i] == kPauseNotSet) {
      // A profile from before "PauseA" existed keeps its pause limit.
      const int old = ReadInt(profile, GetProfileKey(SettingKey::kAnalyzePause), kPauseNotSet);
      ints_[Index(SettingKey::kAnalyzePause)] = old;
      ints_[i] = old == kPauseNotSet ? kPauseIndexWhenNeverSet : Scaled(old, kPauseKeyOffset, 1);
    }
  }
  // A default stored by a start in another language shows in this one.
  std::string& user_name = texts_[Index(SettingKey::kUserName)];
  // Changes the value in memory only; the profile gets the new text at the next save.
  if (IsDefaultUserName(user_name)) user_name = defaults_.user_name;
  work_directory_ = Text(SettingKey::kDirData);
  // Comes last so that a failed write throws only after every value is in place.
  if (access_ == ProfileAccess::kReadWrite) profile.Flush();
}

void SettingsStore::SetDefaultUserName(std::string text) {
  // Must be asked before defaults_.user_name is replaced: the test compares with that text, and an
  // old default absent from the language list would otherwise pass for a name the user gave.
  const bool at_default = IsDefaultUserName(Text(SettingKey::kUserName));
  defaults_.user_name = std::move(text);
  if (at_default) texts_[Index(SettingKey::kUserName)] = defaults_.user_name;
}

bool SettingsStore::IsDefaultUserName(std::string_view text) const {
  // A name the user cleared stays empty, even when defaults_.user_name is empty too.
  if (text.empty()) return false;
  return text == defaults_.user_name ||
         std::ranges::find(defaults_.user_name_in_languages, text) != defaults_.user_name_in_languages.end();
}

void SettingsStore::SaveSettings(platform::ProfileStore& profile) const {
  if (access_ == ProfileAccess::kReadOnly) return;
  // One file write for all keys, not one per changed key.
  auto* ini = dynamic_cast<platform::IniProfileStore*>(&profile);
  // Turns batching off again on every way out, including an exception from a write. If the caller
  // was already batching, it stays on for the caller to end.
  struct Batch {
    platform::IniProfileStore* ini;
    bool was_batching;
    ~Batch() {
      if (ini != nullptr && !was_batching) ini->SetBatching(false);
    }
  } batch{ini, ini != nullptr && ini->Batching()};
  // Other kinds of ProfileStore leave ini null and take the writes below one by one.
  if (ini != nullptr) ini->SetBatching(true);
  for (const ProfileKey& key : ProfileKeys()) {
    // Left out so that the old key keeps its own scale; the converted index is saved under
    // "PauseA".
    if (key.key == SettingKey::kAnalyzePause) continue;
    if (key.kind == SettingKind::kInt) {
      profile.WriteInt(key.section, key.name, ints_[Index(key.key)]);
    } else {
      profile.WriteString(key.section, key.name, texts_[Index(key.key)]);
    }
  }
  profile.Flush();
}

int SettingsStore::Int(SettingKey key) const {
  assert(GetProfileKey(key).kind == SettingKind::kInt);
  return ints_[Index(key)];
}

const std::string& SettingsStore::Text(SettingKey key) const {
  assert(GetProfileKey(key).kind == SettingKind::kText);
  return texts_[Index(key)];
}

void SettingsStore::SetInt(SettingKey key, int value) {
  assert(GetProfileKey(key).kind == SettingKind::kInt);
  ints_[Index(key)] = value;
}

void SettingsStore::SetText(SettingKey key, std::string value) {
  assert(GetProfileKey(key).kind == SettingKind::kText);
  texts_[Index(key)] = std::move(value);
}

// Goes through Int, so a colour changed with SetInt shows at the next call.
int SettingsStore::Color(int code) const {
  const std::optional<SettingKey> key = ColorKey(code);
  return key ? Int(*key) : kColorWithoutKey;
}

// (index + 6) x 5: index 0 gives 30, index 4 gives 50.
int SettingsStore::GetBradycardiaLimit() const { return Scaled(Int(SettingKey::kAnalyzeBradycardia), 6, 5); }

// (index + 8) x 10: index 0 gives 80, index 4 gives 120.
int SettingsStore::GetTachycardiaLimit() const { return Scaled(Int(SettingKey::kAnalyzeTachycardia), 8, 10); }

// (index + 3) x 5: index 0 gives 15 percent, index 2 gives 25.
int SettingsStore::GetSVESPrematurityPercent() const {
  return Scaled(Int(SettingKey::kAnalyzeSVESPrematurity), 3, 5);
}

int SettingsStore::GetArrhythmiaPrematurityPercent() const {
  return Scaled(Int(SettingKey::kAnalyzeArrhyPrematurity), 3, 5);
}

// Computed in double, so no stored index can overflow it: index 0 gives 1.0, index 3 gives 2.5.
double SettingsStore::GetPauseLimit() const { return 1.0 + 0.5 * Int(SettingKey::kAnalyzePauseA); }

int SettingsStore::GetSTUnitValue() const { return Scaled(Int(SettingKey::kSTUnit), 3, 5); }

int SettingsStore::GetSTLimit(int channel) const {
  const SettingKey key = channel == 1   ? SettingKey::kSTLimit1
                         : channel == 2 ? SettingKey::kSTLimit2
                                        : SettingKey::kSTLimit0;
  // (index + 2) x 5: index 0 gives 10, index 3 gives 25.
  return Scaled(Int(key), 2, 5);
}

double SettingsStore::GetSTPointOffset() const {
  // The steps are uneven, so the offsets are listed rather than computed. An index outside the
  // list takes 0.064, the entry at index 5.
  static constexpr double kOffsets_s[] = {0.008, 0.024, 0.032, 0.04, 0.048, 0.064, 0.072, 0.08, 0.088, 0.104};
  constexpr double kOtherIndex_s = 0.064;
  const int index = Int(SettingKey::kSTPoint);
  return index >= 0 && index < static_cast<int>(std::size(kOffsets_s)) ? kOffsets_s[index] : kOtherIndex_s;
}

int SettingsStore::GetSTPointValue() const { return Scaled(Int(SettingKey::kSTPoint), 1, 10); }

namespace {

// An index outside the table (only a hand-edited profile holds one) falls back to the default's entry.
int AveragingEntry(int64_t index, int default_index) {
  // Only index is checked; default_index must itself lie inside the table.
  const auto& beats = SettingsStore::kAveragingBeats;
  const bool inside = index >= 0 && index < static_cast<int64_t>(beats.size());
  return beats[static_cast<std::size_t>(inside ? index : default_index)];
}

// "Trend-Middle-Average" 0 selects the fourth entry (60 beats).
constexpr int kTrendAverageFirstEntry = 3;

}  // namespace

int SettingsStore::GetHRAverageBeats() const {
  const ProfileKey& key = GetProfileKey(SettingKey::kHeartrateTrendAverage);
  return AveragingEntry(Int(key.key), key.default_int);
}

int SettingsStore::GetHRTrendAverage() const {
  const ProfileKey& key = GetProfileKey(SettingKey::kHeartrateTrendMiddleAverage);
  // Widened before the 3 is added, so the largest int cannot overflow. Index 0 picks entry 3 (60
  // beats) and index 3 picks entry 6 (600); index 4 lies past the end and takes the default's
  // entry.
  return AveragingEntry(static_cast<int64_t>(Int(key.key)) + kTrendAverageFirstEntry,
                        kTrendAverageFirstEntry + key.default_int);
}
