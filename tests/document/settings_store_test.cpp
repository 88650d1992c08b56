/*
 * Checks how settings pass between the key table, a SettingsStore and a profile. A store starts
 * with defaults built from SettingsDefaults; LoadSettings takes over what the profile holds and,
 * unless the store is read-only, writes defaults back for what is missing, and SaveSettings writes
 * the values out. Profiles are held in memory except in one test, which goes through an INI file.
 * The helpers walk ProfileKeys(), so a new key is covered once its row exists, but a text default
 * that depends on home or user also needs a row in ResolvedTextDefaults().
 */
#include "document/settings_store.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/profile_keys.h"
#include "platform/io_error.h"
#include "platform/profile_store.h"
#include "support/scoped_env.h"
#include "support/test_files.h"

namespace {

using K = SettingKey;

// Fixed values keep the expected paths independent of the machine and account that run the tests.
SettingsDefaults TestDefaults() { return {.home = "/home/tester", .user_name = "Dr. Test"}; }

// Texts whose default depends on the home folder and the language pack, written out by hand.
const std::map<SettingKey, std::string>& ResolvedTextDefaults() {
  static const std::map<SettingKey, std::string> kDefaults = {
      {K::kDirData, "/home/tester/ZK-470/Data"},
      {K::kDirMain, "/home/tester/ZK-470"},
      {K::kDirExport, "/home/tester/"},
      {K::kDirExport24H, "/home/tester/ZK-490/24HData"},
      {K::kDirGDT, "/home/tester/"},
      {K::kDirSDCard, "/home/tester/"},
      {K::kUserName, "Dr. Test"},
  };
  return kDefaults;
}

// The default as the profile holds it under TestDefaults().
std::string ExpectedStored(const ProfileKey& key) {
  if (key.kind == SettingKind::kInt) return std::to_string(key.default_int);
  if (key.text_default == TextDefault::kAsWritten) return key.default_text;
  const auto it = ResolvedTextDefaults().find(key.key);
  // A key without a row fails here, and the empty string returned below lets the remaining keys
  // still be checked.
  EXPECT_NE(it, ResolvedTextDefaults().end()) << key.section << "/" << key.name;
  return it == ResolvedTextDefaults().end() ? std::string() : it->second;
}

std::string Stored(const platform::ProfileStore& profile, const ProfileKey& key) {
  // The marker tells an absent key from one stored as an empty text.
  return profile.GetString(key.section, key.name).value_or("<missing>");
}

std::size_t CountValues(const platform::MemoryProfileStore& profile) {
  std::size_t count = 0;
  for (const auto& [section, keys] : profile.Values()) count += keys.size();
  return count;
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative, hence the inner cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Every key in the profile holds its default, and nothing else is there.
void ExpectProfileHoldsEveryDefault(const platform::MemoryProfileStore& profile) {
  for (const ProfileKey& key : ProfileKeys()) {
    SCOPED_TRACE(std::string(key.section) + "/" + key.name);
    EXPECT_EQ(Stored(profile, key), ExpectedStored(key));
  }
  // The loop finds missing or wrong values; the count finds a key that no row names.
  EXPECT_EQ(CountValues(profile), kSettingKeyCount);
}

void ExpectStoreHoldsEveryDefault(const SettingsStore& store) {
  for (const ProfileKey& key : ProfileKeys()) {
    SCOPED_TRACE(std::string(key.section) + "/" + key.name);
    if (key.key == K::kAnalyzePauseA) continue;  // holds the pause index, checked on its own
    if (key.kind == SettingKind::kInt) {
      EXPECT_EQ(std::to_string(store.Int(key.key)), ExpectedStored(key));
    } else {
      EXPECT_EQ(store.Text(key.key), ExpectedStored(key));
    }
  }
}

TEST(ProfileKeys, TableHasOneRowPerKeyWithoutClashes) {
  ASSERT_EQ(ProfileKeys().size(), kSettingKeyCount);
  // The profile compares names ignoring case, so two rows must differ in more than case.
  std::set<std::pair<std::string, std::string>> seen;
  for (const ProfileKey& key : ProfileKeys()) {
    SCOPED_TRACE(std::string(key.section) + "/" + key.name);
    EXPECT_TRUE(seen.insert({Lower(key.section), Lower(key.name)}).second) << "duplicate";
    EXPECT_NE(std::string(key.meaning), "");
    if (key.kind == SettingKind::kText) {
      // Stops before the next line builds a string from a null pointer.
      ASSERT_NE(key.default_text, nullptr);
      // Holds in both directions: a kUnderHome default starts with ~/, and a default of another
      // sort does not.
      EXPECT_EQ(key.text_default == TextDefault::kUnderHome, std::string(key.default_text).starts_with("~/"));
    } else {
      EXPECT_EQ(key.default_text, nullptr);
      // A default of -1 written to the profile would count as missing at the next load.
      EXPECT_NE(key.default_int, -1) << "-1 marks a missing value";
    }
  }
}

TEST(ProfileKeys, HistoricSpellingsAreKept) {
  struct Case {
    SettingKey key;
    const char* section;
    const char* name;
  };
  // Profiles already stored use these spellings, so changing one would leave the value under it
  // unread. The first two rows look crossed but are meant so: the SV analysis switch is kept under
  // the arrhythmia name and the arrhythmia switch under SVES ON.
  const Case kCases[] = {
      {K::kAnalyzeSVAnalysisOn, "Analyze", "Abs.-Arrhythmia ON"},
      {K::kAnalyzeAbsArrhythmiaOn, "Analyze", "SVES ON"},
      {K::kSTUnit, "Analyze\\ST", "Unit"},
      {K::kFullDisclosureChannels, "Print\\Full_Dislcosure", "Channels"},
      {K::kSetupMarginsLeft, "Print\\Setup", "MarginsLeft"},
      {K::kColorArtefakt, "Colors", "Artefakt"},
      {K::kZK130AutoDelete, "ZK-130", "Auto Delete"},
      {K::kIOPortBaseAdr, "I/O-Port", "BaseAdr"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(GetProfileKey(c.key).section, c.section);
    EXPECT_STREQ(GetProfileKey(c.key).name, c.name);
  }
}

TEST(ProfileKeys, ColourKeysFollowTheBeatAndEventCodes) {
  // Codes 32, 33, 35 and 37 have no colour key though they lie between codes that do, so a plain
  // range check is not enough.
  const std::pair<int, std::optional<SettingKey>> kCases[] = {
      {0, K::kColorPaceMaker}, {1, K::kColorNormal},  {24, K::kColorArrhythmia}, {31, K::kColorAtrialFlutter},
      {32, std::nullopt},      {33, std::nullopt},    {34, K::kColorBattOff},    {35, std::nullopt},
      {37, std::nullopt},      {38, K::kColorDebugS}, {39, std::nullopt},        {40, std::nullopt},
      {-1, std::nullopt},
  };
  for (const auto& [code, want] : kCases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(ColorKey(code), want);
  }
  const SettingsStore store(TestDefaults());
  EXPECT_EQ(store.Color(0), 5);
  EXPECT_EQ(store.Color(34), 9);
  // A code without a key, in a gap or far beyond the last one, gives colour 3.
  EXPECT_EQ(store.Color(32), 3);
  EXPECT_EQ(store.Color(1000), 3);
}

TEST(SettingsStore, FreshProfileGetsEveryKeyWithItsDefault) {
  platform::MemoryProfileStore profile;
  SettingsStore store(TestDefaults());
  store.LoadSettings(profile);

  ExpectProfileHoldsEveryDefault(profile);
  ExpectStoreHoldsEveryDefault(store);
  EXPECT_EQ(store.Int(K::kAnalyzePauseA), 1);
  EXPECT_DOUBLE_EQ(store.GetPauseLimit(), 1.5);
  EXPECT_EQ(store.WorkDirectory(), "/home/tester/ZK-470/Data");

  // A second load finds every key and changes nothing.
  const auto before = profile.Values();
  SettingsStore again(TestDefaults());
  again.LoadSettings(profile);
  EXPECT_EQ(profile.Values(), before);
}

TEST(SettingsStore, MissingMarkersAndUnreadableValuesGetTheDefault) {
  struct Fill {
    const char* name;
    const char* int_text;
    const char* text;
  };
  // -1 and NULL are the stored marks for a missing value. An integer key whose text is no number
  // is treated the same way, and in both rows the defaults must replace the text in the profile as
  // well as fill the store.
  const Fill kFills[] = {
      {"markers", "-1", "NULL"},
      {"no number in an integer key", "twelve", "NULL"},
  };
  for (const Fill& fill : kFills) {
    SCOPED_TRACE(fill.name);
    platform::MemoryProfileStore profile;
    for (const ProfileKey& key : ProfileKeys()) {
      profile.WriteString(key.section, key.name, key.kind == SettingKind::kInt ? fill.int_text : fill.text);
    }
    SettingsStore store(TestDefaults());
    store.LoadSettings(profile);
    ExpectProfileHoldsEveryDefault(profile);
    ExpectStoreHoldsEveryDefault(store);
    EXPECT_EQ(store.Int(K::kAnalyzePauseA), 1);
  }
}

// Gives every saved key a value other than its default, of every shape the profile must keep.
SettingsStore StoreWithEveryValueChanged() {
  // -1 and "NULL" cannot round-trip: they mean "missing".
  const int kInts[] = {0, 7, -5, 300, INT_MAX, INT_MIN, 1};
  // The texts try what an INI line could lose: an empty value, a line break, blanks at the edges,
  // non-ASCII letters, and characters such as the equals sign, semicolon, brackets, backslash and
  // quotes.
  const std::string kTexts[] = {"", "Praxis Dr. Müller\nHauptstraße 1", " blanks at the edges ",
                                "/srv/holter/Daten", "x=y;[z] \\server\\share \"q\""};
  SettingsStore store(TestDefaults());
  // One counter runs over both kinds, so keys that follow each other directly within one kind get
  // different values and a mix-up of the two shows.
  std::size_t n = 0;
  for (const ProfileKey& key : ProfileKeys()) {
    if (key.kind == SettingKind::kInt) {
      // 99 is not among the integers, because the load takes it as not set for PauseA and would
      // put another index in its place.
      store.SetInt(key.key, kInts[n++ % std::size(kInts)]);
    } else {
      store.SetText(key.key, kTexts[n++ % std::size(kTexts)]);
    }
  }
  return store;
}

void ExpectSameSavedValues(const SettingsStore& read, const SettingsStore& written) {
  for (const ProfileKey& key : ProfileKeys()) {
    // Its changed value stays in the written store, so there is nothing to compare it with.
    if (key.key == K::kAnalyzePause) continue;  // never saved
    SCOPED_TRACE(std::string(key.section) + "/" + key.name);
    if (key.kind == SettingKind::kInt) {
      EXPECT_EQ(read.Int(key.key), written.Int(key.key));
    } else {
      EXPECT_EQ(read.Text(key.key), written.Text(key.key));
    }
  }
}

TEST(SettingsStore, EveryValueRoundTripsThroughTheProfile) {
  const SettingsStore written = StoreWithEveryValueChanged();
  platform::MemoryProfileStore profile;
  written.SaveSettings(profile);

  SettingsStore read(TestDefaults());
  read.LoadSettings(profile);
  ExpectSameSavedValues(read, written);
  // The load also sets the work directory from the data folder just read.
  EXPECT_EQ(read.WorkDirectory(), read.Text(K::kDirData));
}

TEST(SettingsStore, EveryValueRoundTripsThroughTheProfileFile) {
  const testsupport::TempFolder dir("settings_store_ini");
  const std::filesystem::path path = dir.Path() / "ZK-470.ini";

  const SettingsStore written = StoreWithEveryValueChanged();
  {
    // The block ends this object's life before the second one opens the same path, so the values
    // read back come from the file.
    platform::IniProfileStore profile(path);
    profile.SetBatching(true);
    written.SaveSettings(profile);
  }
  platform::IniProfileStore profile(path);
  SettingsStore read(TestDefaults());
  read.LoadSettings(profile);
  ExpectSameSavedValues(read, written);
}

TEST(SettingsStore, PauseIndexComesFromTheOlderKeyWhenTheNewOneIsNotSet) {
  struct Case {
    const char* name;
    std::optional<int> pause_a;  // stored before the load
    std::optional<int> pause;
    int want_index;
    std::optional<int> want_pause_after_load;
  };
  // 99 means not set. An older value n becomes index n + 2, so 2 gives 4 and a limit of 1.0 + 0.5
  // * 4 = 3.0. The older key counts when PauseA is absent, -1 or 99; with neither set the index is
  // 1. The load writes 99 to an absent Pause on a fresh profile but leaves it absent when PauseA
  // has a value.
  const Case kCases[] = {
      {"fresh profile", std::nullopt, std::nullopt, 1, 99},
      {"only the older key", std::nullopt, 2, 4, 2},
      {"older key 0", 99, 0, 2, 0},
      {"new key wins", 3, 7, 3, 7},
      {"new key alone", 3, std::nullopt, 3, std::nullopt},
      {"new key marked missing", -1, 5, 7, 5},
      {"both not set", 99, 99, 1, 99},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::MemoryProfileStore profile;
    // An empty optional leaves the key out, which is a different case from storing -1 or 99.
    if (c.pause_a) profile.WriteInt("Analyze", "PauseA", *c.pause_a);
    if (c.pause) profile.WriteInt("Analyze", "Pause", *c.pause);
    SettingsStore store(TestDefaults());
    store.LoadSettings(profile);
    EXPECT_EQ(store.Int(K::kAnalyzePauseA), c.want_index);
    EXPECT_DOUBLE_EQ(store.GetPauseLimit(), 1.0 + 0.5 * c.want_index);
    EXPECT_EQ(profile.GetInt("Analyze", "Pause"), c.want_pause_after_load);

    // Saving moves the index to the new key and leaves the older key as it was.
    store.SaveSettings(profile);
    EXPECT_EQ(profile.GetInt("Analyze", "PauseA"), c.want_index);
    EXPECT_EQ(profile.GetInt("Analyze", "Pause"), c.want_pause_after_load);
  }
}

TEST(SettingsStore, STUnitSurvivesSaveAndRestart) {
  platform::MemoryProfileStore profile;
  {
    SettingsStore store(TestDefaults());
    store.LoadSettings(profile);
    store.SetInt(K::kSTUnit, 2);
    store.SaveSettings(profile);
  }
  SettingsStore restarted(TestDefaults());
  restarted.LoadSettings(profile);
  EXPECT_EQ(restarted.Int(K::kSTUnit), 2);
  // Index 2 stands for 25, while the default index 0 stands for 15.
  EXPECT_EQ(restarted.GetSTUnitValue(), 25);
  EXPECT_EQ(profile.GetInt("Analyze\\ST", "Unit"), 2);
  // The save must use the same name as the load and create no second key for the unit.
  EXPECT_EQ(profile.GetInt("Analyze\\ST", "Beats Per Unit"), std::nullopt);
}

TEST(SettingsStore, LeftoverSaveKeyOfTheSTUnitIsIgnoredAndKept) {
  platform::MemoryProfileStore profile;
  profile.WriteInt("Analyze\\ST", "Unit", 1);
  profile.WriteInt("Analyze\\ST", "Beats Per Unit", 3);
  SettingsStore store(TestDefaults());
  store.LoadSettings(profile);
  EXPECT_EQ(store.Int(K::kSTUnit), 1);
  store.SaveSettings(profile);
  EXPECT_EQ(profile.GetInt("Analyze\\ST", "Unit"), 1);
  EXPECT_EQ(profile.GetInt("Analyze\\ST", "Beats Per Unit"), 3);
}

TEST(SettingsStore, SwappedAnalysisSwitchesKeepTheirKeys) {
  platform::MemoryProfileStore profile;
  SettingsStore store(TestDefaults());
  store.LoadSettings(profile);
  // Different values for the two switches make an exchange of their keys visible.
  store.SetInt(K::kAnalyzeSVAnalysisOn, 0);
  store.SetInt(K::kAnalyzeAbsArrhythmiaOn, 1);
  store.SaveSettings(profile);
  EXPECT_EQ(profile.GetInt("Analyze", "Abs.-Arrhythmia ON"), 0);
  EXPECT_EQ(profile.GetInt("Analyze", "SVES ON"), 1);
}

TEST(SettingsStore, ReadOnlyStoreLeavesTheProfileAlone) {
  platform::MemoryProfileStore profile;
  profile.WriteInt("Analyze", "Bradycardia", 4);
  // The marks for a missing value must give defaults in the store, yet stay in the profile as they
  // are.
  profile.WriteInt("Analyze", "Tachycardia", -1);
  profile.WriteString("Directories", "Data", "NULL");
  profile.WriteString("User", "OfficeAddress", "Klinik Nord");
  const auto before = profile.Values();

  SettingsStore store(TestDefaults(), ProfileAccess::kReadOnly);
  store.LoadSettings(profile);
  EXPECT_EQ(store.Int(K::kAnalyzeBradycardia), 4);
  EXPECT_EQ(store.Int(K::kAnalyzeTachycardia), 2);
  EXPECT_EQ(store.Int(K::kAnalyzePauseA), 1);
  EXPECT_EQ(store.Text(K::kDirData), "/home/tester/ZK-470/Data");
  EXPECT_EQ(store.Text(K::kUserOfficeAddress), "Klinik Nord");

  // A change in memory followed by a save is the second chance to write; the comparison below
  // covers both the load and the save.
  store.SetInt(K::kAnalyzeBradycardia, 0);
  store.SaveSettings(profile);
  EXPECT_EQ(profile.Values(), before);
}

TEST(SettingsStore, DefaultFoldersLieUnderTheHomeFolder) {
  // A home folder with and without the final slash must give the same paths.
  for (const char* home : {"/home/tester", "/home/tester/"}) {
    SCOPED_TRACE(home);
    const SettingsStore store({.home = home, .user_name = "Dr. Test"});
    for (const auto& [key, want] : ResolvedTextDefaults()) {
      SCOPED_TRACE(GetProfileKey(key).name);
      EXPECT_EQ(store.Text(key), want);
      EXPECT_EQ(store.DefaultText(key), want);
    }
  }
  // With the root as home, joining must not produce a double slash.
  const SettingsStore root({.home = "/", .user_name = ""});
  EXPECT_EQ(root.Text(K::kDirData), "/ZK-470/Data");
  EXPECT_EQ(root.Text(K::kDirExport), "/");
}

TEST(SettingsStore, WorkDirectoryIsTheLoadedDataDirectory) {
  platform::MemoryProfileStore profile;
  profile.WriteString("Directories", "Data", "/srv/holter/data");
  SettingsStore store(TestDefaults());
  store.LoadSettings(profile);
  EXPECT_EQ(store.WorkDirectory(), "/srv/holter/data");
  // The work directory is state of its own: changing it leaves the data folder that is saved
  // untouched.
  store.SetWorkDirectory("/tmp/run");
  store.SaveSettings(profile);
  EXPECT_EQ(profile.GetString("Directories", "Data"), "/srv/holter/data");
}

using testsupport::ScopedEnv;

TEST(SettingsDefaults, HomeComesFromTheEnvironmentElseTheAccount) {
  {
    const ScopedEnv env("HOME", "/home/from-env");
    EXPECT_EQ(SettingsDefaults::DefaultHome(), "/home/from-env");
    EXPECT_EQ(SettingsDefaults().home, "/home/from-env");
  }
  // An empty HOME counts as unset. The cast gives both list elements the type const char*, without
  // which the loop's list has no common type to deduce.
  for (const char* unset : {"", static_cast<const char*>(nullptr)}) {
    const ScopedEnv env("HOME", unset);
    const std::string home = SettingsDefaults::DefaultHome();
    EXPECT_FALSE(home.empty());
    EXPECT_EQ(home.front(), '/');
  }
}

TEST(SettingsStore, IndexConversions) {
  struct Case {
    const char* name;
    SettingKey key;
    int stored;
    // Returning double lets int and double results share one column; a 32-bit int is exact in a
    // double, INT_MAX included.
    std::function<double(const SettingsStore&)> get;
    double want;
  };
  const auto brady = [](const SettingsStore& s) { return s.GetBradycardiaLimit(); };
  const auto tachy = [](const SettingsStore& s) { return s.GetTachycardiaLimit(); };
  const auto sves = [](const SettingsStore& s) { return s.GetSVESPrematurityPercent(); };
  const auto arrhy = [](const SettingsStore& s) { return s.GetArrhythmiaPrematurityPercent(); };
  const auto pause = [](const SettingsStore& s) { return s.GetPauseLimit(); };
  const auto unit = [](const SettingsStore& s) { return s.GetSTUnitValue(); };
  const auto point = [](const SettingsStore& s) { return s.GetSTPointOffset(); };
  const auto point_value = [](const SettingsStore& s) { return s.GetSTPointValue(); };
  const auto average = [](const SettingsStore& s) { return s.GetHRAverageBeats(); };
  const auto trend = [](const SettingsStore& s) { return s.GetHRTrendAverage(); };
  // Two kinds of conversion meet here. Computed limits stop at INT_MAX or INT_MIN when the index
  // is extreme, so they do not overflow. Table lookups answer an index outside the table with the
  // entry of the default index: ST point 10 or -3 gives the 0.064 of index 5, average 7 gives the
  // 8 of index 1, and trend 4 gives the 300 of index 2.
  const Case kCases[] = {
      {"bradycardia default", K::kAnalyzeBradycardia, 2, brady, 40},
      {"bradycardia huge", K::kAnalyzeBradycardia, INT_MAX, brady, INT_MAX},
      {"tachycardia default", K::kAnalyzeTachycardia, 2, tachy, 100},
      {"tachycardia very negative", K::kAnalyzeTachycardia, INT_MIN, tachy, INT_MIN},
      {"SVES prematurity default", K::kAnalyzeSVESPrematurity, 1, sves, 20},
      {"arrhythmia prematurity 0", K::kAnalyzeArrhyPrematurity, 0, arrhy, 15},
      {"pause 0", K::kAnalyzePauseA, 0, pause, 1.0},
      {"pause 4", K::kAnalyzePauseA, 4, pause, 3.0},
      {"ST unit default", K::kSTUnit, 0, unit, 15},
      {"ST unit 2", K::kSTUnit, 2, unit, 25},
      {"ST point first", K::kSTPoint, 0, point, 0.008},
      {"ST point default", K::kSTPoint, 5, point, 0.064},
      {"ST point last", K::kSTPoint, 9, point, 0.104},
      {"ST point past the list", K::kSTPoint, 10, point, 0.064},
      {"ST point negative", K::kSTPoint, -3, point, 0.064},
      {"ST point value default", K::kSTPoint, 5, point_value, 60},
      {"ST point value huge", K::kSTPoint, INT_MAX, point_value, INT_MAX},
      {"average first", K::kHeartrateTrendAverage, 0, average, 4},
      {"average default", K::kHeartrateTrendAverage, 1, average, 8},
      {"average last", K::kHeartrateTrendAverage, 6, average, 600},
      {"average past the table", K::kHeartrateTrendAverage, 7, average, 8},
      {"average negative", K::kHeartrateTrendAverage, -2, average, 8},
      {"trend 0", K::kHeartrateTrendMiddleAverage, 0, trend, 60},
      {"trend default", K::kHeartrateTrendMiddleAverage, 2, trend, 300},
      {"trend 3", K::kHeartrateTrendMiddleAverage, 3, trend, 600},
      {"trend past the table", K::kHeartrateTrendMiddleAverage, 4, trend, 300},
      {"trend huge", K::kHeartrateTrendMiddleAverage, INT_MAX, trend, 300},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SettingsStore store(TestDefaults());
    store.SetInt(c.key, c.stored);
    EXPECT_DOUBLE_EQ(c.get(store), c.want);
  }
}

TEST(SettingsStore, STLimitTakesTheKeyOfItsChannel) {
  SettingsStore store(TestDefaults());
  EXPECT_EQ(store.GetSTLimit(0), 20);
  store.SetInt(K::kSTLimit0, 0);
  store.SetInt(K::kSTLimit1, 1);
  store.SetInt(K::kSTLimit2, 3);
  // An index n gives 10 + 5 * n, so 3 gives 25. Three different indexes show which key was read,
  // and the channels tried outside 0 to 2 use the key of channel 0.
  const std::pair<int, int> kCases[] = {{0, 10}, {1, 15}, {2, 25}, {3, 10}, {-1, 10}};
  for (const auto& [channel, want] : kCases) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(store.GetSTLimit(channel), want);
  }
}

// A profile whose disk is full: the write-back and the save must report it, not pass silently.
class FailingProfileStore : public platform::MemoryProfileStore {
 public:
  // Values can still be written to memory; the failure comes at the flush, as with a store that
  // defers its disk work.
  void Flush() override { throw platform::IoError("ZK-470.ini", "disk full"); }
};

TEST(SettingsStore, ProfileWriteFailuresReachTheCaller) {
  FailingProfileStore profile;
  SettingsStore store(TestDefaults());
  // The profile is empty, so the load has defaults to write back and reaches the flush.
  EXPECT_THROW(store.LoadSettings(profile), platform::IoError);
  EXPECT_THROW(store.SaveSettings(profile), platform::IoError);

  SettingsStore read_only(TestDefaults(), ProfileAccess::kReadOnly);
  // Read-only access must not reach Flush at all, or it would throw here too.
  EXPECT_NO_THROW(read_only.LoadSettings(profile));
  EXPECT_NO_THROW(read_only.SaveSettings(profile));
}

}  // namespace
