// The pacemaker class names on the pacemaker page and its print: the default names in the
// program's language, a name the user gave as it stands, and a profile that keeps the English
// defaults whatever the language, so that a later English run finds no German names in it.
#include <gtest/gtest.h>

#include <string>

#include "core/app_fixture.h"
#include "core/dialogs/pm_text_dlg.h"
#include "core/resource_packs.h"
#include "document/profile_keys.h"
#include "layouts/pm_template_window.h"
#include "reports/parts/print_pm_templates.h"

namespace coretest {
namespace {

struct NamesLanguage {
  int number;
  const char* pack;
  const char* class_1a;  // the default name of class 0 as shown
  const char* class_6;   // the default name of class 12 as shown
};

class PacemakerNamesTest : public AppTest, public testing::WithParamInterface<NamesLanguage> {};

TEST_P(PacemakerNamesTest, DefaultsShowInTheLanguageAndStayEnglishInTheProfile) {
  profile_.WriteInt("Language", "Language", GetParam().number);
  profile_.WriteString("Pacemaker", "PM2A", "VVI paced");
  InstallProgramResources();
  pack_source_ = FindLanguagePack;
  ASSERT_TRUE(Start({}));
  Pump();

  struct Case {
    const char* what;
    int pm_class;
    std::string want;
  };
  const Case kCases[] = {
      {"first default", 0, GetParam().class_1a},
      {"last default", 12, GetParam().class_6},
      {"named by the user", 2, "VVI paced"},
      {"beyond the named classes", 15, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CPMTemplateWnd::PacemakerClassName(Doc(), c.pm_class), c.want);
    EXPECT_EQ(TPrintPMTemplates::ClassName(Doc(), c.pm_class), c.want);
  }

  // The names page shows them so too, and what it shows of a default is stored as the default.
  const TPMTextDlg page(Doc());
  EXPECT_EQ(page.texts[0], GetParam().class_1a);
  EXPECT_EQ(page.texts[2], "VVI paced");
  EXPECT_EQ(StoredPacemakerName(0, page.texts[0]), "PM Template 1A");
  EXPECT_EQ(StoredPacemakerName(2, page.texts[2]), "VVI paced");
  EXPECT_EQ(StoredPacemakerName(12, "Mine"), "Mine");

  // The settings are saved as the program closes.
  app_.reset();
  EXPECT_EQ(profile_.GetString("Pacemaker", "PM1A"), "PM Template 1A");
  EXPECT_EQ(profile_.GetString("Pacemaker", "PM6"), "PM Template 6");
  EXPECT_EQ(profile_.GetString("Pacemaker", "PM2A"), "VVI paced");
}

INSTANTIATE_TEST_SUITE_P(Languages, PacemakerNamesTest,
                         testing::Values(NamesLanguage{0, "ZK470Eng", "PM Template 1A", "PM Template 6"},
                                         NamesLanguage{1, "ZK470Ger", "SM-Klasse 1A", "SM-Klasse 6"}),
                         [](const testing::TestParamInfo<NamesLanguage>& info) {
                           return std::string(info.param.pack);
                         });

}  // namespace
}  // namespace coretest
