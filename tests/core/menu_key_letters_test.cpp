// The key letters ("&" mnemonics) of every menu in both languages: within one level of a menu no
// two entries share a letter, or the letter only lights them in turn; and a German entry has a
// letter wherever its English one has, so that a German user reaches as much from the keyboard.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/app_fixture.h"
#include "core/core_resources.h"
#include "core/menu_bar.h"
#include "core/resource_packs.h"
#include "platform/resources.h"
#include "support/screen_tour.h"
#include "win/messages.h"
#include "win/window.h"

namespace coretest {
namespace {

// A menu as one language shows it, named for the messages.
struct NamedMenu {
  std::string name;
  win::Menu menu;
};

std::string Shown(const win::MenuItem& item) { return MenuDisplayText(item.text); }

// Every level of menu: entries of one level that share a letter.
void CollectClashes(const win::Menu& menu, const std::string& where, std::vector<std::string>& faults) {
  std::map<char, std::string> taken;
  for (size_t i = 0; i < menu.Count(); ++i) {
    const win::MenuItem& item = menu.At(i);
    if (item.separator) continue;
    if (const char letter = MenuMnemonic(item.text); letter != 0) {
      const auto [at, fresh] = taken.emplace(letter, Shown(item));
      if (!fresh)
        faults.push_back(where + ": '" + std::string(1, letter) + "' in \"" + at->second + "\" and \"" +
                         Shown(item) + "\"");
    }
    if (item.popup) CollectClashes(*item.popup, where + " > " + Shown(item), faults);
  }
}

// German entries without a letter where the English entry in the same place has one.
void CollectMissing(const win::Menu& english, const win::Menu& german, const std::string& where,
                    std::vector<std::string>& faults) {
  if (english.Count() != german.Count()) {
    faults.push_back(where + ": " + std::to_string(english.Count()) + " English entries, " +
                     std::to_string(german.Count()) + " German");
    return;
  }
  for (size_t i = 0; i < english.Count(); ++i) {
    const win::MenuItem& e = english.At(i);
    const win::MenuItem& g = german.At(i);
    if (e.separator || g.separator) continue;
    if (MenuMnemonic(e.text) != 0 && MenuMnemonic(g.text) == 0)
      faults.push_back(where + ": \"" + Shown(g) + "\" (English \"" + Shown(e) + "\")");
    if (e.popup && g.popup) CollectMissing(*e.popup, *g.popup, where + " > " + Shown(e), faults);
  }
}

// Entries of a context menu the keyboard cannot choose: a context menu opens from the keyboard
// (Shift+F10, the Menu key) and is worked from it, each entry by its letter. Sub-menus that list
// names (the classes of a page) show the names as they stand.
void CollectUnlettered(const win::Menu& menu, const std::string& where, std::vector<std::string>& faults) {
  for (size_t i = 0; i < menu.Count(); ++i) {
    const win::MenuItem& item = menu.At(i);
    if (!item.separator && MenuMnemonic(item.text) == 0)
      faults.push_back(where + ": \"" + Shown(item) + "\"");
  }
}

std::vector<std::string> Clashes(const std::vector<NamedMenu>& menus) {
  std::vector<std::string> faults;
  for (const NamedMenu& m : menus) CollectClashes(m.menu, m.name, faults);
  return faults;
}

// The packs' menu resources, each loaded as the program loads it with that language chosen.
std::vector<NamedMenu> MenuResources(const char* pack_name) {
  const platform::ResourcePack* pack = FindLanguagePack(pack_name);
  EXPECT_NE(pack, nullptr) << pack_name;
  platform::Resources().SetLanguagePack(pack);
  platform::Resources().UseLanguageResources();
  std::vector<NamedMenu> menus;
  for (const int id : MenuIdsIn(pack_name)) {
    std::optional<win::Menu> menu = LoadMenuResource(id);
    EXPECT_TRUE(menu.has_value()) << id;
    if (menu) menus.push_back({"menu " + std::to_string(id), std::move(*menu)});
  }
  return menus;
}

TEST(MenuKeyLetters, MenuResourcesOfBothPacks) {
  platform::ResetProcessState();
  InstallProgramResources();
  const std::vector<NamedMenu> english = MenuResources("ZK470Eng");
  const std::vector<NamedMenu> german = MenuResources("ZK470Ger");
  ASSERT_EQ(english.size(), german.size());
  ASSERT_GE(english.size(), 7u) << "the main menu and the toolbar's drop-down menus";
  EXPECT_EQ(Clashes(english), std::vector<std::string>{}) << "English";
  EXPECT_EQ(Clashes(german), std::vector<std::string>{}) << "German";
  std::vector<std::string> missing;
  for (size_t i = 0; i < english.size(); ++i) {
    ASSERT_EQ(english[i].name, german[i].name);
    CollectMissing(english[i].menu, german[i].menu, english[i].name, missing);
  }
  EXPECT_EQ(missing, std::vector<std::string>{}) << "German entries without a key letter";
  platform::ResetProcessState();
}

// The context menus: the program started in one language on an analysed recording, every screen
// shown, and every window on it asked for its context menu.
class ContextMenuLetters : public AppTest {
 protected:
  std::vector<NamedMenu> ContextMenus(int language, const char* pack) {
    profile_.WriteInt("Language", "Language", language);
    const std::filesystem::path qrs = CopyOfAnalysedRecording(Folder(pack));
    InstallProgramResources();
    pack_source_ = FindLanguagePack;
    EXPECT_TRUE(Start({qrs.string()}));
    Pump();
    EXPECT_EQ(platform::Resources().LanguagePack(), FindLanguagePack(pack));
    std::vector<NamedMenu> menus;
    std::set<std::string> seen;
    std::string owner;
    for (const ScreenChoice& screen : kEveryScreen) {
      ShowScreen(Doc(), screen);
      Pump();
      std::vector<win::WindowHandle> windows;
      CollectWindows(Frame(), windows);
      for (const win::WindowHandle handle : windows) {
        win::Window* window = win::Window::FromHandle(handle);
        if (window == nullptr) continue;
        owner = window->ClassName();
        // A window without a menu leaves the answer for the next one.
        if (win::Windows().PendingPopupAnswers() == 0) {
          win::Windows().QueuePopupAnswer([&](const win::PopupRequest& request) {
            if (request.menu != nullptr && seen.insert(Key(*request.menu)).second)
              menus.push_back({owner, *request.menu});
            return 0;
          });
        }
        window->SendMessage(win::kWmContextMenu, handle, win::MakeLParam(10, 10));
        Pump();
      }
    }
    return menus;
  }

  // Back to a fresh start for the other language.
  void Restart() {
    app_.reset();
    std::filesystem::current_path(cwd_);
    AppTest::SetUp();
  }

  static void CollectWindows(const win::Window& window, std::vector<win::WindowHandle>& out) {
    for (const win::Window* child : window.Children()) {
      out.push_back(child->Handle());
      CollectWindows(*child, out);
    }
  }

  // The entries' texts, to tell one menu from another.
  static std::string Key(const win::Menu& menu) {
    std::string key;
    for (size_t i = 0; i < menu.Count(); ++i) {
      const win::MenuItem& item = menu.At(i);
      key += item.separator ? "-" : item.text;
      if (item.popup) key += "{" + Key(*item.popup) + "}";
      key += "|";
    }
    return key;
  }
};

TEST_F(ContextMenuLetters, EveryScreensContextMenusInBothLanguages) {
  const std::vector<NamedMenu> english = ContextMenus(0, "ZK470Eng");
  Restart();
  const std::vector<NamedMenu> german = ContextMenus(1, "ZK470Ger");
  std::vector<std::string> owners;
  for (const NamedMenu& m : english) owners.push_back(m.name);
  // The menus of the beat pages, the ECG strips, the template classes and the trends at least.
  EXPECT_GE(english.size(), 5u) << testing::PrintToString(owners);
  EXPECT_EQ(Clashes(english), std::vector<std::string>{}) << "English";
  EXPECT_EQ(Clashes(german), std::vector<std::string>{}) << "German";
  ASSERT_EQ(english.size(), german.size()) << testing::PrintToString(owners);
  std::vector<std::string> missing;
  for (size_t i = 0; i < english.size(); ++i) {
    ASSERT_EQ(english[i].name, german[i].name);
    CollectMissing(english[i].menu, german[i].menu, english[i].name, missing);
  }
  EXPECT_EQ(missing, std::vector<std::string>{}) << "German entries without a key letter";
  std::vector<std::string> unlettered;
  for (const std::vector<NamedMenu>* menus : {&english, &german})
    for (const NamedMenu& m : *menus) CollectUnlettered(m.menu, m.name, unlettered);
  EXPECT_EQ(unlettered, std::vector<std::string>{}) << "context menu entries without a key letter";
}

}  // namespace
}  // namespace coretest
