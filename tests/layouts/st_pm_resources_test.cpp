/*
 * Checks the string resources of the ST and pacemaker views: the listed ids must resolve to
 * non-empty text in an English and a German pack, and platform::LoadString must answer from the
 * pack that is set as the language pack. The packs are locals filled by
 * AddSTAndPacemakerViewResources, so the second test puts the previous pack back before its own is
 * destroyed.
 */
#include "layouts/st_pm_resources.h"

#include <gtest/gtest.h>

#include <string>

#include "layouts/pm_template_area.h"
#include "layouts/pm_template_window.h"
#include "layouts/st_trend_area.h"
#include "platform/resources.h"

namespace {

// The loop below covers just these ids; a new string needs an entry here to be checked.
constexpr int kIds[] = {kSTLevelString,
                        kSTSlopeString,
                        CPMTemplateWnd::kToolBarTitleString,
                        CPMTemplateWnd::kClassName13String,
                        CPMTemplateWnd::kClassName14String,
                        CPMTemplateArea::kTipNext,
                        CPMTemplateArea::kTipPrevious};

TEST(STAndPacemakerViewResources, EveryIdHasATextInBothLanguages) {
  platform::ResourcePack english("ZK470Eng");
  platform::ResourcePack german("ZK470Ger");
  AddSTAndPacemakerViewResources(english);
  AddSTAndPacemakerViewResources(german);
  for (const int id : kIds) {
    SCOPED_TRACE(id);
    const auto en = english.FindString(id);
    const auto de = german.FindString(id);
    // ASSERT rather than EXPECT, because the texts are dereferenced below.
    ASSERT_TRUE(en.has_value());
    ASSERT_TRUE(de.has_value());
    EXPECT_FALSE(en->empty());
    EXPECT_FALSE(de->empty());
  }
  // Each pack gets its own language, not the other's.
  EXPECT_EQ(english.FindString(kSTLevelString), "Level");
  EXPECT_EQ(german.FindString(kSTLevelString), "Niv.");
}

TEST(STAndPacemakerViewResources, LoadsFollowTheChosenLanguagePack) {
  platform::ResourcePack german("ZK470Ger");
  AddSTAndPacemakerViewResources(german);
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  platform::Resources().SetLanguagePack(&german);
  EXPECT_EQ(platform::LoadString(kSTSlopeString), "Steig.");
  EXPECT_EQ(platform::LoadString(CPMTemplateWnd::kClassName13String), "Artefakte");
  platform::Resources().SetLanguagePack(before);
}

}  // namespace
