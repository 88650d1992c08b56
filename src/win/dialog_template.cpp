/*
 * Keeps, for each pack name, a map from dialog id to a template pointer. Plain tables are stored
 * as pointers into the caller's array. Two-language tables are first turned into one-language
 * templates that localized_ owns, and then take the same path. Find() asks the packs in the order
 * the resource switch gives, so a caller needs only an id. Pointers handed out for localized
 * dialogs last until Reset().
 */
#include "win/dialog_template.h"

#include <cassert>

#include "platform/resource_lookups.h"
#include "platform/resources.h"
#include "win/win_context.h"

namespace win {

void DialogTemplates::Add(std::string_view pack_name, std::span<const DialogTemplate> templates) {
  auto it = packs_.find(pack_name);
  if (it == packs_.end())
    it = packs_.emplace(std::string(pack_name), std::map<int, const DialogTemplate*>{}).first;
  for (const DialogTemplate& t : templates) {
    // try_emplace never overwrites, so where asserts are compiled out the template added first
    // stays in force.
    const auto [at, added] = it->second.try_emplace(t.id, &t);
    // A second template under one id would hide the first: each dialog id is given once. The same
    // table added again (a pack filled anew) is no second template.
    assert((added || at->second == &t) && "a dialog template id is registered twice");
  }
}

void DialogTemplates::Add(const platform::ResourcePack& pack, std::span<const DialogTemplate> templates) {
  Add(pack.Name(), templates);
}

namespace {

// A null German text counts as lacking even beside an empty English one; an empty German text
// counts only when there is English to translate.
bool LacksGerman(const char* english, const char* german) {
  return german == nullptr || (*german == '\0' && english != nullptr && *english != '\0');
}

const char* Column(const char* english, const char* german, bool in_german) {
  const char* text = in_german ? german : english;
  return text != nullptr ? text : "";
}

}  // namespace

void DialogTemplates::Add(const platform::ResourcePack& pack, std::span<const DialogEntry> dialogs) {
  const bool in_german = pack.Language() == platform::TextLanguage::kGerman;
  for (const DialogEntry& entry : dialogs) {
    // The key holds the entry's address, so the table must stay where it is for as long as the
    // registry holds it.
    auto& slot = localized_[{pack.Name(), &entry}];
    if (!slot) {
      slot = std::make_unique<Localized>();
      const DialogRow& row = entry.dialog;
      bool lacks = LacksGerman(row.english, row.german);
      for (const ControlRow& c : entry.controls) {
        lacks = lacks || LacksGerman(c.english, c.german);
        slot->controls.push_back(ControlTemplate{c.id, c.kind, Column(c.english, c.german, in_german), c.x,
                                                 c.y, c.cx, c.cy, c.style, c.flags});
      }
      if (lacks && in_german) missing_german_.push_back(row.id);
      // The span points into slot->controls, so it is taken only after the last push_back; a later
      // one could move the storage.
      slot->dialog = DialogTemplate{
          row.id, Column(row.english, row.german, in_german), row.cx, row.cy, slot->controls, row.child};
    }
    // Runs for a known entry too: the slot gives the same pointer again, which the assertion in
    // Add accepts.
    Add(pack.Name(), std::span<const DialogTemplate>(&slot->dialog, 1));
  }
}

void DialogTemplates::Reset() {
  packs_.clear();
  localized_.clear();
  missing_german_.clear();
}

const DialogTemplate* DialogTemplates::FindIn(std::string_view pack_name, int id) const {
  const auto pack = packs_.find(pack_name);
  if (pack == packs_.end()) return nullptr;
  const auto it = pack->second.find(id);
  return it == pack->second.end() ? nullptr : it->second;
}

std::vector<int> DialogTemplates::IdsIn(std::string_view pack_name) const {
  std::vector<int> ids;
  const auto pack = packs_.find(pack_name);
  if (pack == packs_.end()) return ids;
  for (const auto& entry : pack->second) ids.push_back(entry.first);
  return ids;
}

const DialogTemplate* DialogTemplates::Find(int id) const {
  platform::ResourceContext& resources = platform::Resources();
  const std::string& exe = resources.ExePack().Name();
  const platform::ResourcePack* language = resources.LanguagePack();
  const bool exe_first = resources.UsingExeResources();
  if (exe_first) {
    if (const DialogTemplate* t = FindIn(exe, id)) return t;
    if (language == nullptr) return nullptr;
    platform::NoteResourceLookup(*language, platform::ResourceLookup::kDialog, id);
    return FindIn(language->Name(), id);
  }
  // Noted before the search, so a dialog that only the program's own pack has is noted as well.
  platform::NoteResourceLookup(*language, platform::ResourceLookup::kDialog, id);
  if (const DialogTemplate* t = FindIn(language->Name(), id)) return t;
  return FindIn(exe, id);
}

DialogTemplates& Templates() { return Context().templates; }

// Compares addresses, not names: a copy of the pack would not match.
bool IsExePack(const platform::ResourcePack& pack) { return &pack == &platform::Resources().ExePack(); }

}  // namespace win
