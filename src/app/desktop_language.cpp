/*
 * Maps between the desktop's locale, two-letter language codes and the numbers of the language
 * setting. DesktopLanguageCode reduces the environment to a code, and
 * TakeDesktopLanguageAtFirstStart looks for it in the table and stores its index. Entries must
 * keep their places, because the index is what the profile holds.
 */
#include "app/desktop_language.h"

#include <array>
#include <cctype>

#include "platform/profile_store.h"

namespace {

// In the order of the language packs of the "Language" setting.
constexpr std::array<std::string_view, 10> kLanguageCodes = {"en", "de", "es", "fr", "it",
                                                             "pt", "ru", "cs", "pl", "sv"};

}  // namespace

std::string_view LanguageCodeOf(int language) {
  if (language < 0 || language >= static_cast<int>(kLanguageCodes.size())) return {};
  return kLanguageCodes[static_cast<size_t>(language)];
}

std::optional<std::string> DesktopLanguageCode(const std::function<const char*(const char*)>& getenv) {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    // The first variable that is set and not empty decides, even when it names the C locale:
    // LC_ALL=C with LANG=de_DE gives no language.
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return std::nullopt;
    std::string code;
    for (const char c : locale) {
      if (c == '_' || c == '.' || c == '@') break;
      code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.empty()) return std::nullopt;
    return code;
  }
  return std::nullopt;
}

std::optional<int> TakeDesktopLanguageAtFirstStart(platform::ProfileStore& profile,
                                                   std::optional<std::string> desktop_code,
                                                   const std::function<bool(int language)>& has_pack) {
  if (!desktop_code || profile.GetInt("Language", "Language")) return std::nullopt;
  for (int language = 0; language < static_cast<int>(kLanguageCodes.size()); ++language) {
    // With "de" and a pack for it, 1 is written; without the pack nothing is written.
    if (kLanguageCodes[static_cast<size_t>(language)] != *desktop_code || !has_pack(language)) continue;
    profile.WriteInt("Language", "Language", language);
    return language;
  }
  return std::nullopt;
}
