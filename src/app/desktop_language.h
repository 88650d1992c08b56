#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class ProfileStore;
}

// The ISO 639-1 code of each value of the "Language" setting, in its order ("en", "de", ...); empty
// outside the list.
std::string_view LanguageCodeOf(int language);

// The desktop's language for messages, from LC_ALL, LC_MESSAGES or LANG as the C library takes it
// ("de_DE.UTF-8" gives "de"); nullopt for the C and POSIX locales and when none is set.
std::optional<std::string> DesktopLanguageCode(const std::function<const char*(const char*)>& getenv);

// At the first start, before the profile holds a "Language" value, writes the value whose code is
// the desktop's when has_pack says a pack exists for it. Returns the value written, if any. A
// profile that holds a value keeps it: the user has chosen.
std::optional<int> TakeDesktopLanguageAtFirstStart(platform::ProfileStore& profile,
                                                   std::optional<std::string> desktop_code,
                                                   const std::function<bool(int language)>& has_pack);
