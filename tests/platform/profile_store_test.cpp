/*
 * Checks a settings store kept in an INI file, and its in-memory variant: what is read from odd
 * files, how names match, and what a save changes. The constructor loads the file. Outside a batch
 * a write is saved at once; within one it stays in memory, marked dirty, until Flush or the end of
 * the batch. Most tests therefore compare the file's text, or open a second store on the same path
 * to see what really reached the disk.
 */
#include "platform/profile_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/io_error.h"
#include "support/scoped_env.h"
#include "test_dir.h"

namespace platform {
namespace {

using testing_support::CountEntries;
using testing_support::MakeTestDir;
using testing_support::ReadText;
using testing_support::WriteText;
using Values = std::map<std::string, std::map<std::string, std::string>>;

TEST(IniProfileStore, RoundTripKeepsEveryValueAndBackslashSections) {
  struct Entry {
    const char* section;
    const char* key;
    std::string value;
  };
  // The reader trims blanks around values, strips quotes and takes one value per line, so line
  // breaks, outer blanks and literal quotes survive only if the writer protects them. Plain
  // Windows paths must still be written as they are, even with a backslash at the end, which the
  // text check below confirms.
  const Entry entries[] = {
      {"Print\\Setup", "Orientation", "1"},
      {"ECG\\AutoScroll", "Left", "-120"},
      {"Directories", "Data", "/home/doc/ZK-470/Data"},
      {"Directories", "Old", "C:\\ZK-470\\Data\\"},
      {"User", "OfficeAddress", "Dr. Müller\nHauptstraße 1\r\n8000 Zürich"},
      {"User", "Edges", "  leading and trailing  "},
      {"User", "Quoted", "\"already quoted\""},
      {"User", "Escapes", "back\\slash \\n tab\t"},
      {"User", "Empty", ""},
      {"User", "Equals", "a=b=c"},
      {"User", "Semicolon", ";not a comment"},
      {"Pacemaker", "PM1A", "PM Template 1A"},
  };
  // The "nested" folder does not exist yet; saving has to create it.
  const auto file = MakeTestDir() / "nested" / "ZK-470.ini";
  {
    // The first store is gone before the second one opens, so the values compared below can only
    // come from the file.
    IniProfileStore store(file);
    store.SetBatching(true);
    for (const Entry& e : entries) store.WriteString(e.section, e.key, e.value);
    store.WriteInt("Colors", "Normal", 7);
    store.Flush();
  }
  IniProfileStore loaded(file);
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(loaded.GetString(e.section, e.key), e.value);
  }
  EXPECT_EQ(loaded.GetInt("Colors", "Normal"), 7);
  const std::string text = ReadText(file);
  EXPECT_NE(text.find("[Print\\Setup]\nOrientation=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Old=C:\\ZK-470\\Data\\\n"), std::string::npos) << text;
}

TEST(IniProfileStore, OddLinesAreIgnoredAndSoundOnesKept) {
  struct Case {
    const char* name;
    std::string text;
    Values want;
  };
  // After a broken header, keys are dropped until the next sound one: X=2 is lost and Y=3 is kept.
  // The case with a nul byte passes the length 10, because a string built from the bare literal
  // would stop at the nul.
  const Case cases[] = {
      {"empty file", "", {}},
      {"key before any section", "Lost=1\n[A]\nKept=2\n", {{"A", {{"Kept", "2"}}}}},
      {"comments and blank lines", "; note\n# note\n\n[A]\n  ; indented\nK=v\n", {{"A", {{"K", "v"}}}}},
      {"line without equals", "[A]\ngarbage line\nK=v\n", {{"A", {{"K", "v"}}}}},
      {"empty key", "[A]\n=orphan\nK=v\n", {{"A", {{"K", "v"}}}}},
      {"broken section drops its keys",
       "[A]\nK=1\n[Broken\nX=2\n[B]\nY=3\n",
       {{"A", {{"K", "1"}}}, {"B", {{"Y", "3"}}}}},
      {"empty section name", "[]\nX=1\n", {}},
      {"blanks around names and values",
       "  [ Print\\Setup ]  \n  Key  =  value  \n",
       {{"Print\\Setup", {{"Key", "value"}}}}},
      {"CRLF and byte-order mark", "\xEF\xBB\xBF[A]\r\nK=v\r\n", {{"A", {{"K", "v"}}}}},
      {"first of two equal keys wins", "[A]\nK=1\nk=2\n", {{"A", {{"K", "1"}}}}},
      {"sections differing in case merge",
       "[Colors]\nA=1\n[COLORS]\nB=2\n",
       {{"Colors", {{"A", "1"}, {"B", "2"}}}}},
      {"cp1252 text is converted", "[A]\nName=M\xFCller\n", {{"A", {{"Name", "Müller"}}}}},
      {"unterminated quote", "[A]\nK=\"abc\n", {{"A", {{"K", "abc"}}}}},
      {"no final newline", "[A]\nK=v", {{"A", {{"K", "v"}}}}},
      {"nul byte inside a value", std::string("[A]\nK=a\0b\n", 10), {{"A", {{"K", std::string("a\0b", 3)}}}}},
  };
  const auto dir = MakeTestDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / "p.ini";
    WriteText(file, c.text);
    IniProfileStore store(file);
    EXPECT_EQ(store.Values(), c.want);
    // This holds even where the values differ from the raw text, as with converted cp1252 or
    // merged sections: the file stays as found until a value is changed.
    EXPECT_EQ(ReadText(file), c.text) << "loading must not rewrite the file";
  }
}

// A save changes the lines of the values it changed and nothing else: what a person wrote into
// the file (comments, notes, keys before the first section, a repeated key) stays as it stands.
TEST(IniProfileStore, SaveKeepsEveryLineThatIsNotAChangedValue) {
  const auto dir = MakeTestDir();
  const auto file = dir / "p.ini";
  WriteText(file,
            "; settings of the ward PC\r\nLoose=1\n[A]\nKeep=1\n# old value was 3\nChange=2\nGone=5\n"
            "note without equals\nkeep=9\n\n[B]\nX=1\n");
  IniProfileStore store(file);
  // Batching gathers the four edits into one save when it is switched off.
  store.SetBatching(true);
  store.WriteInt("a", "change", 7);
  store.RemoveKey("A", "Gone");
  store.WriteString("A", "New", "n");
  store.WriteString("C", "Y", "2");
  store.SetBatching(false);
  // "a" and "change" find [A] and Change, and the file's spelling is kept. New goes after Change,
  // the last line still holding a live value there, ahead of the note and the repeated keep=9. The
  // missing section C is added at the end after a blank line, and the first line keeps its CRLF.
  EXPECT_EQ(ReadText(file),
            "; settings of the ward PC\r\nLoose=1\n[A]\nKeep=1\n# old value was 3\nChange=7\nNew=n\n"
            "note without equals\nkeep=9\n\n[B]\nX=1\n\n[C]\nY=2\n");
  // Loose stands before any section and keep=9 repeats Keep, so both stay in the file without
  // counting as values.
  EXPECT_EQ(IniProfileStore(file).Values(), (Values{{"A", {{"Change", "7"}, {"Keep", "1"}, {"New", "n"}}},
                                                    {"B", {{"X", "1"}}},
                                                    {"C", {{"Y", "2"}}}}));
}

// Many keys whose spelling differs from the first one's only in case: each is found in its own
// section (the reader must not compare every key with every other one).
TEST(IniProfileStore, LargeProfileReadsEveryKey) {
  const auto dir = MakeTestDir();
  const auto file = dir / "p.ini";
  std::string text = "[Keys]\n";
  constexpr int kKeys = 100000;
  for (int i = 0; i < kKeys; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  // KEY7 repeats Key7 in another case and is ignored, so Key7 stays 7. [keys] merges into [Keys],
  // and Late brings the total to 100001.
  text += "KEY7=other\n[keys]\nLate=1\n";
  WriteText(file, text);
  const IniProfileStore store(file);
  ASSERT_EQ(store.Values().size(), 1u);
  EXPECT_EQ(store.Values().at("Keys").size(), size_t{kKeys} + 1);
  EXPECT_EQ(store.GetInt("KEYS", "key99999"), 99999);
  EXPECT_EQ(store.GetString("Keys", "Key7"), "7");
  EXPECT_EQ(store.GetInt("Keys", "late"), 1);
}

TEST(ProfileStore, NamesMatchIgnoringCaseAndKeepTheFirstSpelling) {
  MemoryProfileStore store;
  store.WriteInt("Colors", "Normal", 3);
  EXPECT_EQ(store.GetInt("colors", "NORMAL"), 3);
  // The value is replaced under the names first used: Colors and Normal stay, and no second entry
  // appears.
  store.WriteInt("COLORS", "normal", 5);
  EXPECT_EQ(store.Values(), (Values{{"Colors", {{"Normal", "5"}}}}));
  store.WriteString("colors", "Ventricular", "x");
  EXPECT_EQ(store.Values().at("Colors").size(), 2u);
  store.RemoveKey("COLORS", "NORMAL");
  store.RemoveKey("Colors", "ventricular");
  // Removing a section's last key removes the section as well.
  EXPECT_TRUE(store.Values().empty());
  EXPECT_EQ(store.GetString("Colors", "Normal"), std::nullopt);
}

TEST(ProfileStore, GetIntReadsOnlyWholeDecimalNumbers) {
  struct Case {
    const char* text;
    std::optional<int> want;
  };
  // Blanks around the number and one leading sign are accepted. 2147483648 is one above the
  // largest int and gives no value rather than a clamped one. The smallest int is spelled
  // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  const Case cases[] = {
      {"12", 12},
      {"-1", -1},
      {" 7 ", 7},
      {"+5", 5},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"12abc", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"+-1", std::nullopt},
  };
  MemoryProfileStore store;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    store.WriteString("S", "K", c.text);
    EXPECT_EQ(store.GetInt("S", "K"), c.want);
  }
  // A missing key or section gives the same empty result as text that is no number, so GetInt
  // alone cannot tell them apart.
  EXPECT_EQ(store.GetInt("S", "Missing"), std::nullopt);
  EXPECT_EQ(store.GetInt("Missing", "K"), std::nullopt);
}

TEST(IniProfileStore, MissingFileIsEmptyAndSavesLeaveNoTempFile) {
  const auto dir = MakeTestDir();
  const auto file = dir / "KESTROVA AG" / "ZK-470.ini";
  IniProfileStore store(file);
  EXPECT_TRUE(store.Values().empty());
  // A flush without changes creates neither file nor error.
  store.Flush();
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing written, nothing saved";

  store.WriteInt("Language", "Language", 1);  // saves at once: not batching
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(ReadText(file), "[Language]\nLanguage=1\n");
  store.WriteString("Directories", "Data", "/data");
  // After two saves the profile is the folder's one entry, so no temporary file is left behind.
  EXPECT_EQ(CountEntries(file.parent_path()), 1u);
  EXPECT_EQ(IniProfileStore(file).GetString("Directories", "Data"), "/data");
}

TEST(IniProfileStore, BatchingSavesOnlyAtFlushOrAtTheEndOfTheBatch) {
  const auto file = MakeTestDir() / "p.ini";
  IniProfileStore store(file);
  store.SetBatching(true);
  store.WriteInt("A", "K", 1);
  // Removing a key that is not there is allowed and leaves the pending write in place.
  store.RemoveKey("A", "Missing");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(store.Dirty());
  store.SetBatching(false);
  EXPECT_EQ(ReadText(file), "[A]\nK=1\n");
  store.SetBatching(true);
  store.RemoveKey("A", "K");
  store.Flush();
  // The section header goes with its last key, which leaves an empty file, not a deleted one.
  EXPECT_EQ(ReadText(file), "");
}

TEST(IniProfileStore, UnwritablePathThrowsOnFlushButNotOnWrite) {
  const auto dir = MakeTestDir();
  WriteText(dir / "blocker", "a file where the folder should be");
  IniProfileStore store(dir / "blocker" / "ZK-470.ini");
  // Not batching, so this write tries to save and fails. The failure is not thrown: the value
  // stays readable in memory and the store stays dirty, so a later Flush can try again and report
  // the error.
  EXPECT_NO_THROW(store.WriteInt("A", "K", 1));
  EXPECT_TRUE(store.Dirty());
  EXPECT_EQ(store.GetInt("A", "K"), 1);
  try {
    store.Flush();
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("ZK-470.ini"), std::string::npos) << e.what();
  }
  // Only the blocker itself is left, so the failed saves dropped nothing beside it.
  EXPECT_EQ(CountEntries(dir), 1u);
}

TEST(IniProfileStore, ProfileThatIsNoFileIsAnError) {
  const auto dir = MakeTestDir();
  // A folder under the profile's name makes the constructor throw. Only a missing file counts as
  // an empty profile.
  std::filesystem::create_directory(dir / "ZK-470.ini");
  EXPECT_THROW(IniProfileStore(dir / "ZK-470.ini"), IoError);
}

using testsupport::ScopedEnv;

// ZK470_PROFILE names the file itself, while XDG_CONFIG_HOME and HOME only give the folder it is
// looked for in. An empty profile variable or a relative XDG folder falls through to the next
// choice, so "rel" ends at /home/u/.config.
TEST(IniProfileStore, DefaultPathFollowsTheEnvironment) {
  struct Case {
    const char* name;
    const char* profile;
    const char* xdg;
    std::string want;
  };
  const Case cases[] = {
      {"explicit profile wins", "/tmp/p.ini", "/xdg", "/tmp/p.ini"},
      {"empty profile is unset", "", "/xdg", "/xdg/KESTROVA AG/ZK-470.ini"},
      {"XDG config folder", nullptr, "/xdg", "/xdg/KESTROVA AG/ZK-470.ini"},
      {"relative XDG folder is ignored", nullptr, "rel", "/home/u/.config/KESTROVA AG/ZK-470.ini"},
      {"home folder", nullptr, nullptr, "/home/u/.config/KESTROVA AG/ZK-470.ini"},
  };
  ScopedEnv home("HOME", "/home/u");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are set for every case and scoped to one pass of the loop, so neither the
    // machine's own settings nor the previous case can decide the path.
    ScopedEnv profile("ZK470_PROFILE", c.profile);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(IniProfileStore::DefaultPath(), std::filesystem::path(c.want));
  }
}

}  // namespace
}  // namespace platform
