/*
 * Checks which string a load returns when the program's own pack and a language pack both hold
 * texts. The packs hang on one global, Resources(), so the fixture resets it around each test and
 * fills the packs with overlapping ids. Tests then choose a language pack, flip the switch between
 * the packs and read through LoadString, or query a pack directly for its strings and conflicts.
 */
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

class ResourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    Resources().Reset();
    constexpr StringEntry kExe[] = {{1, "exe one"}, {2, "exe two"}};
    // Id 2 stands in both packs, 1 only in the own pack and 3 only here, so an id tells which pack
    // served and whether the fallback ran.
    constexpr StringEntry kGerman[] = {{2, "Sprache zwei"}, {3, "Sprache drei"}};
    Resources().ExePack().AddStrings(kExe);
    german_.AddStrings(kGerman);
  }
  // Runs before german_ is destroyed, so the global does not keep a pointer to a pack that is
  // gone.
  void TearDown() override { Resources().Reset(); }

  ResourcePack german_{"ZK470Ger"};
};

TEST_F(ResourcesTest, LoadsFromTheServingPackThenTheOther) {
  struct Case {
    const char* name;
    bool language_pack;
    bool exe_switch;
    int id;
    const char* want;
  };
  const Case cases[] = {
      {"language pack has it", true, false, 2, "Sprache zwei"},
      {"language pack lacks it: own pack", true, false, 1, "exe one"},
      {"switch on: own pack first", true, true, 2, "exe two"},
      {"switch on, own pack lacks it", true, true, 3, "Sprache drei"},
      {"no language pack", false, false, 2, "exe two"},
      {"nowhere", true, false, 99, ""},
      {"nowhere, no language pack", false, false, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pack and switch are both set in each round, because the global carries the previous case's
    // state over.
    Resources().SetLanguagePack(c.language_pack ? &german_ : nullptr);
    c.exe_switch ? Resources().UseExeResources() : Resources().UseLanguageResources();
    EXPECT_EQ(LoadString(c.id), c.want);
  }
}

TEST_F(ResourcesTest, LaterStringsReplaceEarlierOnes) {
  constexpr StringEntry kMore[] = {{1, "replaced"}, {4, "four"}};
  Resources().ExePack().AddStrings(kMore);
  EXPECT_EQ(LoadString(1), "replaced");
  EXPECT_EQ(LoadString(4), "four");
  // A pack tells a missing id apart with nullopt; LoadString turns the same miss into an empty
  // string.
  EXPECT_EQ(Resources().ExePack().FindString(5), std::nullopt);
}

// Each pack takes its own language's column; a row one pack cannot serve, or a second row for
// an id, is a conflict the pack checks report, while one table added twice is not.
TEST_F(ResourcesTest, TextTablesFillEachPackWithItsColumn) {
  static constexpr TextRow kTable[] = {{10, "ten", "zehn"}, {11, "eleven", nullptr}};
  static constexpr TextRow kOther[] = {{10, "ten", "zehn"}};
  ResourcePack english("ZK470Eng");
  ResourcePack german("ZK470Ger");
  // This pack takes the English column, so id 11 is found here although its row has no German.
  ResourcePack own("ZK470");
  for (ResourcePack* pack : {&english, &german, &own}) {
    pack->AddTexts(kTable);
    pack->AddTexts(kTable);
  }
  EXPECT_EQ(english.FindString(10), "ten");
  EXPECT_EQ(own.FindString(11), "eleven");
  EXPECT_EQ(german.FindString(10), "zehn");
  EXPECT_EQ(english.Conflicts(), std::vector<int>{});
  EXPECT_EQ(german.Conflicts(), (std::vector<int>{11, 11})) << "the row without German, each time";
  // The row's texts equal those of kTable, but it sits in another array: conflicts go by the row,
  // not by differing text.
  english.AddTexts(kOther);
  EXPECT_EQ(english.Conflicts(), std::vector<int>{10}) << "a second row for one id";
}

TEST_F(ResourcesTest, ExeGuardRestoresTheRawSwitch) {
  // No language pack yet: loads serve the own pack, but the switch itself is off. A guard must
  // not leave it on, or a language pack chosen later would never serve.
  {
    ScopedExeResources guard;
    EXPECT_TRUE(Resources().UsingExeResources());
  }
  EXPECT_FALSE(Resources().ExeResourcesChosen());
  Resources().SetLanguagePack(&german_);
  EXPECT_EQ(LoadString(2), "Sprache zwei");

  {
    ScopedExeResources outer;
    EXPECT_EQ(LoadString(2), "exe two");
    {
      ScopedExeResources inner;
      EXPECT_EQ(LoadString(2), "exe two");
    }
    EXPECT_EQ(LoadString(2), "exe two") << "the inner guard must not end the outer bracket";
  }
  EXPECT_EQ(LoadString(2), "Sprache zwei");

  Resources().UseExeResources();
  { ScopedExeResources guard; }
  EXPECT_TRUE(Resources().ExeResourcesChosen()) << "a switch that was on stays on";
}

TEST_F(ResourcesTest, ResetReturnsToTheStartState) {
  Resources().SetLanguagePack(&german_);
  Resources().UseExeResources();
  Resources().Reset();
  EXPECT_EQ(Resources().LanguagePack(), nullptr);
  EXPECT_FALSE(Resources().ExeResourcesChosen());
  // SetUp had put "exe one" under id 1, so the empty result shows that Reset also clears the own
  // pack's strings.
  EXPECT_EQ(LoadString(1), "");
  EXPECT_EQ(Resources().ExePack().Name(), "ZK470");
}

}  // namespace
}  // namespace platform
