/*
 * Keeps the string tables of the packs, finds a text by id with a fallback from one pack to the
 * other, and reports lookups to a watching observer. A pack derives its language from its name
 * when constructed, so AddTexts can pick the matching column and pass each row on to AddStrings,
 * which stores a copy. LoadString asks the serving pack through FindString, then the other one;
 * FindString notes the id before it searches, so misses are reported too.
 */
#include "platform/resources.h"

#include <mutex>
#include <string_view>

#include "platform/platform_context.h"
#include "platform/resource_lookups.h"
#include "platform/text_or_english.h"

namespace platform {

namespace {

struct PackLanguage {
  std::string_view name;
  TextLanguage language;
};
constexpr PackLanguage kPackLanguages[] = {{"ZK470Eng", TextLanguage::kEnglish},
                                           {"ZK470Ger", TextLanguage::kGerman}};

TextLanguage LanguageOfPack(std::string_view name) {
  for (const PackLanguage& pack : kPackLanguages) {
    if (pack.name == name) return pack.language;
  }
  return TextLanguage::kEnglish;
}

}  // namespace

ResourcePack::ResourcePack(std::string name) : name_(std::move(name)), language_(LanguageOfPack(name_)) {}

void ResourcePack::AddTexts(std::span<const TextRow> rows) {
  for (const TextRow& row : rows) {
    const char* text = language_ == TextLanguage::kGerman ? row.german : row.english;
    // Remembers the address of the first row that gave an id. The same table added twice meets its
    // own address and passes; a row at another address is a conflict even when its text is equal.
    const auto [given, first] = from_tables_.try_emplace(row.id, &row);
    if (text == nullptr || (!first && given->second != &row)) conflicts_.push_back(row.id);
    const StringEntry entry{row.id, text};
    AddStrings({&entry, 1});
  }
}

void ResourcePack::AddStrings(std::span<const StringEntry> entries) {
  for (const StringEntry& entry : entries) {
    // A null text is stored as an empty one, so FindString reports the id as found and LoadString
    // does not go on to the second pack.
    const std::string text = entry.text ? entry.text : "";
    const auto [it, added] = strings_.try_emplace(entry.id, text);
    if (added || it->second == text) continue;
    conflicts_.push_back(entry.id);
    it->second = text;
  }
}

void WatchResourceLookups(const ResourcePack* pack, ResourceLookupObserver observer) {
  ResourceLookupWatch& watch = Context().lookup_watch;
  const std::lock_guard lock(watch.mutex);
  watch.observer = pack != nullptr ? std::move(observer) : nullptr;
  watch.pack = pack;
}

void NoteResourceLookup(const ResourcePack& pack, ResourceLookup kind, int id) {
  ResourceLookupWatch& watch = Context().lookup_watch;
  if (watch.pack.load() != &pack) return;
  const std::lock_guard lock(watch.mutex);
  // Checked again under the lock, as the watch may have changed since the cheap test above.
  if (watch.pack.load() == &pack && watch.observer) watch.observer(kind, id);
}

std::optional<std::string> ResourcePack::FindString(int id) const {
  NoteResourceLookup(*this, ResourceLookup::kString, id);
  const auto it = strings_.find(id);
  if (it == strings_.end()) return std::nullopt;
  return it->second;
}

std::string ResourceContext::LoadString(int id) const {
  // The switch is read once and the second pack derived from the first, so a flip in between
  // cannot ask one pack twice. Without a language pack the first is the program's own and the
  // second is null.
  const ResourcePack* first = UsingExeResources() ? &exe_ : language_;
  const ResourcePack* second = first == &exe_ ? language_ : &exe_;
  if (std::optional<std::string> text = first->FindString(id)) return std::move(*text);
  if (second) {
    if (std::optional<std::string> text = second->FindString(id)) return std::move(*text);
  }
  return {};
}

void ResourceContext::Reset() {
  exe_ = ResourcePack("ZK470");
  language_ = nullptr;
  using_exe_ = false;
}

ResourceContext& Resources() { return Context().resources; }

const char* ChosenLanguageText(const TextRow& row) {
  const ResourcePack* pack = Resources().LanguagePack();
  return pack != nullptr && pack->Language() == TextLanguage::kGerman ? row.german : row.english;
}

std::string TextOrEnglish(int id, std::span<const TextRow> table) {
  // An empty text counts as missing here, even when a pack holds it.
  std::string text = LoadString(id);
  if (!text.empty()) return text;
  for (const TextRow& row : table)
    if (row.id == id) return row.english;
  return {};
}

}  // namespace platform
