/*
 * Checks the application object without running the program: the GDT mode taken from the command
 * line, the choice of language pack, the recent file list and the analysis library's version text.
 * Every test gives the application an in-memory profile store, which serves both to set up stored
 * values and to see what was written back. The language tests also change the process-wide
 * resources, so their fixture resets that state around each test.
 */
#include "core/zk470_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/io_error.h"
#include "platform/process_context.h"

namespace {

// The switch is matched in either case and only at the very start: a leading blank makes it
// ordinary text with mode 0. A recognised switch stays in the command line, while a text that
// begins with /G: but names no known mode is cleared.
TEST(CZK470App, GDTModeFromWholeCommandLine) {
  struct Case {
    const char* command_line;
    int want;
    const char* left;
  };
  constexpr Case kCases[] = {
      {"/G:GDT/ZK470S", 1, "/G:GDT/ZK470S"},
      {"/g:gdt/zk470s", 1, "/g:gdt/zk470s"},
      {"/G:GDT/ZK470C", 2, "/G:GDT/ZK470C"},
      {"/G:GDT/ZK470X", 0, ""},
      {"/G:", 0, ""},
      {"/home/anna/00012.QRS", 0, "/home/anna/00012.QRS"},
      {" /G:S", 0, " /G:S"},
      {"", 0, ""},
  };
  platform::MemoryProfileStore profile;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command_line);
    CZK470App app(profile);
    app.SetCommandLine(std::string(c.command_line));
    EXPECT_EQ(app.GetGDTMode(), c.want);
    EXPECT_EQ(app.GetCommandLine(), c.left);
  }
}

class LanguageTest : public testing::Test {
 protected:
  void SetUp() override { platform::ResetProcessState(); }
  // The current pack is held outside the application as a plain pointer into packs_. TearDown runs
  // before the members are destroyed, so the reset happens while the packs still exist.
  void TearDown() override { platform::ResetProcessState(); }

  // Every pack but the Swedish one is built in, so a chosen pack that is missing is covered too.
  CZK470App::LanguagePackSource Source() {
    return [this](std::string_view name) -> const platform::ResourcePack* {
      if (name == "ZK470Se") return nullptr;
      // A pack is made at the first request for its name and the same object is returned
      // afterwards, so a test can add strings to a pack that is already loaded. The lambda
      // captures the fixture and must not outlive it.
      auto it = packs_.find(std::string(name));
      if (it == packs_.end())
        it = packs_.emplace(std::string(name), std::make_unique<platform::ResourcePack>(std::string(name)))
                 .first;
      return it->second.get();
    };
  }

  std::map<std::string, std::unique_ptr<platform::ResourcePack>> packs_;
};

TEST_F(LanguageTest, PackChosenByProfileValue) {
  struct Case {
    const char* name;
    const char* stored;  // nullptr: no value
    const char* pack;    // nullptr: no pack
    const char* runtime_locale;
  };
  constexpr Case kCases[] = {
      {"missing value means English", nullptr, "ZK470Eng", ""},
      {"stored -1 counts as missing", "-1", "ZK470Eng", ""},
      {"German", "1", "ZK470Ger", ""},
      {"Spanish", "2", "ZK470Esp", ""},
      {"French", "3", "ZK470Fra", ""},
      {"Italian", "4", "ZK470Ita", ""},
      {"Portuguese", "5", "ZK470Por", ""},
      {"Russian switches the C locale", "6", "ZK470Rus", "rus"},
      {"Czech", "7", "ZK470Cz", ""},
      {"Polish", "8", "ZK470Pl", ""},
      {"Swedish pack not built in", "9", nullptr, ""},
      {"value outside the table", "12", nullptr, ""},
      {"negative value", "-2", nullptr, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::MemoryProfileStore profile;
    if (c.stored) profile.WriteString("Language", "Language", c.stored);
    CZK470App app(profile);
    app.SetLanguagePackSource(Source());
    EXPECT_EQ(app.LoadLanguageDll(), c.pack != nullptr);
    EXPECT_EQ(app.GetLanguagePackName(), c.pack ? c.pack : "");
    const platform::ResourcePack* loaded = platform::Resources().LanguagePack();
    EXPECT_EQ(loaded ? loaded->Name() : "", c.pack ? c.pack : "");
    EXPECT_EQ(app.SelectRuntimeLocale(), c.runtime_locale);
    // Only a missing value or -1 is replaced by 0, the value for English, in the profile. Other
    // values without a pack, such as -2 or 12, make the load fail instead of falling back to
    // English.
    if (!c.stored || std::string(c.stored) == "-1") {
      EXPECT_EQ(profile.GetInt("Language", "Language"), 0);
    }
  }
}

TEST_F(LanguageTest, ReloadReplacesPackAndSwitchFollowsIt) {
  platform::MemoryProfileStore profile;
  profile.WriteInt("Language", "Language", 1);
  CZK470App app(profile);
  app.SetLanguagePackSource(Source());
  ASSERT_TRUE(app.LoadLanguageDll());
  // C3 A4 is the UTF-8 form of the umlaut. The escape ends before the g because that is no hex
  // digit; a letter from a to f there would be read as part of it.
  const platform::StringEntry german[] = {{16001, " Schl\xC3\xA4ge"}};
  // The pack is in the map only because LoadLanguageDll has asked for it; before that call at()
  // would throw.
  packs_.at("ZK470Ger")->AddStrings(german);
  const platform::StringEntry own[] = {{16001, " beats"}};
  // The same id as in the German pack, so the text that comes back tells which resources are
  // current.
  platform::Resources().ExePack().AddStrings(own);

  EXPECT_TRUE(app.UseLanguageResources());
  EXPECT_TRUE(app.IsUsingLanguageResources());
  EXPECT_EQ(platform::LoadString(16001), " Schl\xC3\xA4ge");
  EXPECT_TRUE(app.UseExeResources());
  EXPECT_FALSE(app.IsUsingLanguageResources());
  EXPECT_EQ(platform::LoadString(16001), " beats");

  // A value that names no pack frees the one loaded before.
  profile.WriteInt("Language", "Language", 12);
  EXPECT_FALSE(app.LoadLanguageDll());
  EXPECT_EQ(platform::Resources().LanguagePack(), nullptr);
  EXPECT_FALSE(app.UseLanguageResources());
  EXPECT_FALSE(app.IsUsingLanguageResources());
}

TEST(CZK470App, RecentFileListKeepsFourNewestInProfile) {
  platform::MemoryProfileStore profile;
  profile.WriteString("Recent File List", "File1", "/d/1.QRS");
  profile.WriteString("Recent File List", "File2", "");
  profile.WriteString("Recent File List", "File3", "/d/3.QRS");
  profile.WriteString("Recent File List", "File4", "/d/4.QRS");
  profile.WriteString("Recent File List", "File5", "/d/5.QRS");
  CZK470App app(profile);

  // Before the list exists nothing is kept.
  app.AddToRecentFileList("/d/x.QRS");
  EXPECT_EQ(app.GetRecentFileName(0), "");

  // Loading skips the empty File2, so File3 moves up to index 1. Only four keys are read: File5
  // does not fill the free place.
  app.LoadStdProfileSettings();
  EXPECT_EQ(app.GetRecentFileName(0), "/d/1.QRS");
  EXPECT_EQ(app.GetRecentFileName(1), "/d/3.QRS");
  EXPECT_EQ(app.GetRecentFileName(2), "/d/4.QRS");
  EXPECT_EQ(app.GetRecentFileName(3), "");
  EXPECT_EQ(app.GetRecentFileName(-1), "");

  // From 1, 3, 4 the list becomes a, 1, 3, 4, then b, a, 1, 3, and finally 3, b, a, 1.
  app.AddToRecentFileList("/d/a.QRS");
  app.AddToRecentFileList("/d/b.QRS");  // the list is full: the oldest, 4, drops out
  app.AddToRecentFileList("/d/3.QRS");  // already there: moves to the top, no second entry
  // Reads the store itself, which shows that each change is written at once. The fallback text
  // tells an absent key from an empty one.
  auto stored = [&](const char* key) {
    return profile.GetString("Recent File List", key).value_or("<none>");
  };
  EXPECT_EQ(stored("File1"), "/d/3.QRS");
  EXPECT_EQ(stored("File2"), "/d/b.QRS");
  EXPECT_EQ(stored("File3"), "/d/a.QRS");
  EXPECT_EQ(stored("File4"), "/d/1.QRS");

  app.ReplaceFirstRecentFile("/e/renamed.QRS");
  EXPECT_EQ(app.GetRecentFileName(0), "/e/renamed.QRS");
  EXPECT_EQ(app.GetRecentFileName(1), "/d/b.QRS");

  app.RemoveRecentFile(1);
  // An index outside the list changes nothing.
  app.RemoveRecentFile(7);
  EXPECT_EQ(stored("File2"), "/d/a.QRS");
  EXPECT_EQ(stored("File3"), "/d/1.QRS");
  EXPECT_EQ(stored("File4"), "<none>");  // a removed entry must not come back at the next start

  // A relative path is made absolute before it is kept, so the entry does not depend on the
  // directory of a later start.
  app.AddToRecentFileList("relative.QRS");
  EXPECT_EQ(app.GetRecentFileName(0), (std::filesystem::current_path() / "relative.QRS").string());

  CZK470App next_start(profile);
  next_start.LoadStdProfileSettings();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(next_start.GetRecentFileName(i), app.GetRecentFileName(i));
}

TEST(CZK470App, AnalysisLibraryVersionText) {
  struct Case {
    uint32_t version;
    const char* want;
  };
  constexpr Case kCases[] = {
      {0x01020304, "1.02.03.04"},
      {0xABCDEF01, "a.bc.de.f01"},
      {0x123456, "1.23.45.6"},
      // Short numbers get no point after their last digit.
      {0x1234, "1.23.4"},
      {0x12345, "1.23.45"},
      {0x5, "5"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(CZK470App::FormatLibraryVersion(c.version), c.want);
  }

  platform::MemoryProfileStore profile;
  CZK470App app(profile);
  EXPECT_EQ(app.GetAnalysisLibraryVersionText(), "-         ");
  app.ReadAnalysisLibraryVersion([] { return 0x01020304u; });
  EXPECT_EQ(app.GetAnalysisLibraryVersionText(), "1.02.03.04");
  // A reader that throws does not pass its error on; the dash replaces the version read before, so
  // no outdated number stays on show.
  app.ReadAnalysisLibraryVersion([]() -> uint32_t { throw platform::IoError("libVRA.so", "cannot load"); });
  EXPECT_EQ(app.GetAnalysisLibraryVersionText(), "-         ");
  app.ReadAnalysisLibraryVersion(nullptr);
  EXPECT_EQ(app.GetAnalysisLibraryVersionText(), "-         ");
}

}  // namespace
