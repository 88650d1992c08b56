#include "app/desktop_language.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "app/program_runner.h"
#include "document/settings_store.h"
#include "platform/profile_store.h"
#include "recorder/recorder_link.h"

namespace {

using Environment = std::map<std::string, std::string>;

std::optional<std::string> CodeIn(const Environment& environment) {
  return DesktopLanguageCode([&](const char* name) -> const char* {
    const auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  });
}

TEST(DesktopLanguage, ReadsTheMessagesLanguageOfTheDesktop) {
  struct Case {
    const char* name;
    Environment environment;
    std::optional<std::string> want;
  };
  const Case kCases[] = {
      {"German desktop", {{"LANG", "de_DE.UTF-8"}}, "de"},
      {"Austrian, no codeset", {{"LANG", "de_AT"}}, "de"},
      {"modifier", {{"LANG", "de_DE@euro"}}, "de"},
      {"LC_MESSAGES before LANG", {{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "de_CH.UTF-8"}}, "de"},
      {"LC_ALL before all", {{"LANG", "de_DE.UTF-8"}, {"LC_ALL", "fr_FR.UTF-8"}}, "fr"},
      {"empty values are skipped", {{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, "de"},
      {"C locale", {{"LANG", "C.UTF-8"}}, std::nullopt},
      {"POSIX", {{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, std::nullopt},
      {"nothing set", {}, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CodeIn(c.environment), c.want);
  }
}

// The first start takes the desktop's language when there is a pack for it; a choice once stored
// stays whatever the desktop says.
TEST(DesktopLanguage, FirstStartTakesTheDesktopsLanguageWhereAPackExists) {
  const auto english_and_german = [](int language) { return language == 0 || language == 1; };
  struct Case {
    const char* name;
    std::optional<int> stored;
    std::optional<std::string> desktop;
    std::optional<int> want;
  };
  const Case kCases[] = {
      {"German desktop, first start", std::nullopt, "de", 1},
      {"English desktop, first start", std::nullopt, "en", 0},
      {"French desktop: no pack", std::nullopt, "fr", std::nullopt},
      {"no desktop language", std::nullopt, std::nullopt, std::nullopt},
      {"English chosen before", 0, "de", 0},
      {"German chosen before", 1, "en", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::MemoryProfileStore profile;
    if (c.stored) profile.WriteInt("Language", "Language", *c.stored);
    const std::optional<int> written =
        TakeDesktopLanguageAtFirstStart(profile, c.desktop, english_and_german);
    EXPECT_EQ(written.has_value(), !c.stored && c.want.has_value());
    EXPECT_EQ(profile.GetInt("Language", "Language"), c.want);
  }
  EXPECT_EQ(LanguageCodeOf(1), "de");
  EXPECT_EQ(LanguageCodeOf(10), "");
}

// Linux has no recorder interface card: a new profile reads recorders through the USB converter.
TEST(FirstStart, RecorderInterfaceIsTheUsbConverter) {
  platform::MemoryProfileStore profile;
  SettingsStore settings;
  settings.LoadSettings(profile);
  EXPECT_EQ(settings.Int(SettingKey::kIOPortMode), recorder::kInterfaceUsbConverter);
  EXPECT_EQ(profile.GetInt("I/O-Port", "Mode"), recorder::kInterfaceUsbConverter);
}

// The program itself on a desktop: the first start's profile holds the desktop's language where a
// pack exists, English otherwise; a later start keeps what the profile says.
TEST(FirstStart, ProgramTakesTheDesktopsLanguageOnce) {
  struct Case {
    const char* name;
    const char* lang;
    const char* profile;  // the profile before the start, or nullptr for none
    const char* want;
  };
  const Case kCases[] = {
      {"German desktop", "de_DE.UTF-8", nullptr, "Language=1"},
      {"French desktop, no French pack", "fr_FR.UTF-8", nullptr, "Language=0"},
      {"C locale", "C.UTF-8", nullptr, "Language=0"},
      {"English chosen before", "de_DE.UTF-8", "[Language]\nLanguage=0\n", "Language=0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    apptest::ProgramHome home;
    home.SetEnv("LANG", c.lang);
    const std::filesystem::path profile = home.Root() / "config" / "ZK-470.ini";
    if (c.profile != nullptr) std::ofstream(profile) << c.profile;
    // An incomplete automation command: the program starts, reads its profile and ends.
    (void)apptest::RunProgram({"-Export", "a", "b", "c"});
    const std::string written = apptest::ReadFile(profile);
    EXPECT_NE(written.find(c.want), std::string::npos) << written;
  }
}

}  // namespace
