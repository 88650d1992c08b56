// The program from the keyboard alone, on its own screen (Xvfb, xcb, input by xdotool, no mouse
// event at all), in English and in German, with and without a window manager: every screen of the
// View menu, every window of each screen (F6, Ctrl+Tab), every entry of the main menu and its
// sub-menus, the context menus of each screen's windows (Shift+F10, the Menu key), and inside the
// windows the samples' event kind, a summary go-to button and stepping through events. Beside it the same
// recording runs offscreen in the same language; its menus, opened the same way, tell what the program's own
// rules enable and which texts it gives, and the screen's menus must look as they do, row for row. In
// Report > Narrative test Tab reaches the option tree, a name typed into a row (its edit menu
// opened by Shift+F10 on the way) stays whole, and a date of birth stepped by Up shows on Return. Each
// finding is printed, and the walk fails on any.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QImage>
#include <QMenu>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "app/user_input_fixture.h"
#include "app/x_display_query.h"
#include "common/progress_window.h"
#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_date_item.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "core/core_command_ids.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/dialogs/analysis_progress_dlg.h"
#include "core/main_frame.h"
#include "core/menu_bar.h"
#include "core/narrative_commands.h"
#include "core/resource_packs.h"
#include "core/view_exports.h"
#include "core/zk470_view.h"
#include "dialogs/auto_close_notice_dlg.h"
#include "dialogs/busy_dlg.h"
#include "dialogs/narrative_test_data_dlg.h"
#include "dialogs/wait_dlgs.h"
#include "document/beat_class.h"
#include "layouts/event_legend_area.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "qt/screenshot.h"
#include "recorder/recorder_area.h"
#include "tools/dialogs/tape_wait_dlg.h"
#include "views/window_area.h"
#include "win/command_target.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/grid_ctrl.h"
#include "win/messages.h"
#include "win/popup_menu.h"
#include "win/prompt.h"
#include "win/system_metrics.h"
#include "win/toolbar_window.h"
#include "win/window.h"

namespace apptest {
namespace {

// Two renderings of one menu row on the same fonts differ by little more than rounding.
constexpr int kWalkChannelTolerance = 40;
constexpr double kWalkRowAlike = 0.97;
// The share of ink two renderings of one text share.
constexpr double kWalkInkAlike = 0.8;
// How long the walk waits for a command's dialog or change before it calls it unseen.
constexpr int kWalkEffectWaitMs = 1200;
// A dialog that shows while the program works (a copy, a save) ignores Esc and goes when the work
// is done, which on a loaded machine can outlast a step's wait.
constexpr int kWalkWorkWaitMs = 300000;
// The narrative test's row the walk types into (the patient's first name), and what it types: a
// capital comes with Shift pressed on its own first.
constexpr int kWalkTypedRow = 3;
constexpr char kWalkTypedName[] = "Zoe Ann";
// The date row the walk steps by Up after the name.
constexpr std::string_view kWalkDateRow = "Patient DOB";
// The status bar at the frame's foot shows the lit entry's prompt and the time: left out of the
// frame's looks.
constexpr int kWalkStatusBarHeight = 30;

struct WalkLanguage {
  const char* pack;
  int setting;  // the "Language" value
  bool window_manager;
};
// By name: the test's name then stays the same from build to build (the test list orders by it).
void PrintTo(const WalkLanguage& language, std::ostream* out) {
  *out << language.pack << (language.window_manager ? " under openbox" : "");
}

// The walk goes in parts, each on a program started for it: the whole walk outlasts a test's time
// on a loaded machine. Together the parts walk every screen and every title of the main menu.
struct WalkPart {
  const char* name;
  size_t first_screen;  // of kWalkScreens, the first of the part's
  size_t end_screen;    // and the one after its last
  size_t first_title;   // of the main menu bar
  size_t end_title;
};
void PrintTo(const WalkPart& part, std::ostream* out) { *out << part.name; }

// Commands the walk does not run, each for its reason; their entries are still looked at.
struct WalkNotRun {
  std::vector<int> ids;
  const char* reason;
};
const WalkNotRun kWalkNotRun[] = {
    {{cmd::kAppExit}, "ends the program"},
    {{cmd::kFileNew, cmd::kReadRecorder, CRecorderArea::kCmdStartMonitor, CRecorderArea::kCmdMonitor,
      CRecorderArea::kCmdStartStream, CRecorderArea::kCmdExitMonitor, CRecorderArea::kCmdReset,
      CRecorderArea::kCmdSetup, CRecorderArea::kCmdExitSetup, CRecorderArea::kCmdRecord,
      CRecorderArea::kCmdReview, CRecorderArea::kCmdExitReview, CRecorderArea::kCmdTest,
      CRecorderArea::kCmdPowerOff, cmd::kRecorderTest, cmd::kZK131Test, cmd::kUsbTest, cmd::kRawDataTest},
     "talks to the recorder"},
    {{cmd::kFilePrint, cmd::kPrintLetters, cmd::kPrintSummary, cmd::kPrintHREvents, cmd::kPrintHourlyTables,
      cmd::kPrintEventChart, cmd::kPrintExtremes, cmd::kPrintSinusExtremes, cmd::kPrintExamples,
      cmd::kPrintSamples, cmd::kPrintMarkerStrips, cmd::kPrintFullDisclosure, cmd::kPrintSTPage,
      cmd::kPrintSTEpisodes, cmd::kPrintTemplates, cmd::kPrintPMTemplates, cmd::kPrintHRV},
     "prints on the printer"},
    {{cmd::kFileClose}, "closes the recording the walk runs on: run once, at the end"},
};

// Commands the program's documents enable whenever a recording is open on one of its screens.
constexpr int kEnabledWithARecording[] = {
    cmd::kReadTape,        cmd::kImportRawFile,        cmd::kImportRawFiles,
    cmd::kExportReportPdf, export_cmd::kRRExport,      cmd::kArchiveCopy,
    cmd::kArchiveCopyAll,  export_cmd::kArchiveCopyTo, export_cmd::kArchiveCopyFrom,
};

// Texts German uses as English does: the beat classes.
const std::set<std::string> kSameInBothLanguages = {"Normal", "SVES", "VES"};

// The screens of the View menu, in an order where each one changes what shows.
constexpr int kWalkScreens[] = {
    cmd::kChannelView,
    cmd::kTrendBelow,
    cmd::kStripBelow,
    cmd::kNavigation,
    cmd::kTrendBelow,
    cmd::kHourlyBarGraphs,
    cmd::kSTTrend,
    cmd::kTemplateBrowser,
    cmd::kSampleWindows,
    cmd::kHeartRateVariability,
    cmd::kPacemakerTemplates,
    cmd::kStatistics,
    cmd::kHeartRateNavigator,
    cmd::kNavigation,
};
constexpr size_t kWalkScreenCount = std::size(kWalkScreens);

// The screens in three parts, the main menu's titles in five (the later titles run longest); the
// first part also walks the screen the program starts on.
constexpr size_t kAllTitles = 1000;
constexpr WalkPart kWalkParts[] = {
    {"Screens1", 0, 5, 0, 0}, {"Screens2", 5, 10, 0, 0},       {"Screens3", 10, kWalkScreenCount, 0, 0},
    {"Menus1", 0, 0, 0, 2},   {"Menus2", 0, 0, 2, 4},          {"Menus3", 0, 0, 4, 5},
    {"Menus4", 0, 0, 5, 6},   {"Menus5", 0, 0, 6, kAllTitles},
};

// One row of a menu as the program's Qt host shows it.
struct WalkRow {
  int id = 0;        // the command; 0 for separators and sub-menus
  std::string text;  // as given: "&" before the key letter, the key after a tab
  bool enabled = true;
  bool separator = false;
  bool popup = false;
  QRect rect;    // in the menu
  int sub = -1;  // the sub-menu's index in WalkMenu::subs; -1 when it was not opened
};

struct WalkMenu {
  QImage image;
  std::vector<WalkRow> rows;
  std::vector<WalkMenu> subs;
};

std::string Plain(const std::string& text) {
  const std::string label = text.substr(0, text.find('\t'));
  return MenuDisplayText(label);
}

// Lets Qt run while a pop-up opens or closes, at most a second.
void RunQtUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 100 && !done(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

WalkMenu ReadShownMenu(QMenu& menu) {
  WalkMenu read;
  read.image = menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (QAction* action : menu.actions()) {
    WalkRow row;
    row.separator = action->isSeparator();
    row.text = action->text().toStdString();
    row.enabled = action->isEnabled();
    row.popup = action->menu() != nullptr;
    row.id = action->data().isValid() ? action->data().toInt() : 0;
    row.rect = menu.actionGeometry(action);
    read.rows.push_back(row);
  }
  // Each sub-menu as the keys open it: lit, Right, its first entry lit.
  const QList<QAction*> actions = menu.actions();
  for (qsizetype i = 0; i < actions.size(); ++i) {
    QMenu* sub = actions[i]->menu();
    if (sub == nullptr || !actions[i]->isEnabled()) continue;
    menu.setActiveAction(actions[i]);
    QTest::keyClick(&menu, Qt::Key_Right);
    RunQtUntil([sub] { return sub->isVisible() && sub->activeAction() != nullptr; });
    if (!sub->isVisible()) continue;
    read.rows[static_cast<size_t>(i)].sub = static_cast<int>(read.subs.size());
    read.subs.push_back(ReadShownMenu(*sub));
    QTest::keyClick(sub, Qt::Key_Escape);
    RunQtUntil([sub] { return !sub->isVisible(); });
  }
  return read;
}

// Runs open, which shows a pop-up menu of the offscreen program and waits until it closes; reads
// the menu and its sub-menus while it is open, then closes it. nullopt when no menu came.
std::optional<WalkMenu> ReadWhileOpen(const std::function<void()>& open, bool first_lit) {
  std::optional<WalkMenu> read;
  QTimer timer;
  timer.setInterval(20);
  int ticks = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (read) {
      // A pop-up under the one read (a sub-menu that opened with it was read in its place)
      // would hold open() for good: it fails the walk and is closed.
      QWidget* left = QApplication::activePopupWidget();
      if (left == nullptr) {
        timer.stop();
        return;
      }
      ADD_FAILURE() << "a pop-up stayed open under the menu read, which was not the menu asked for";
      left->hide();
      return;
    }
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ++ticks;
    if (menu == nullptr || !menu->isVisible()) {
      if (ticks > 250) timer.stop();
      return;
    }
    // A menu opened from the keyboard lights its first entry once shown.
    if (ticks < 50 && (first_lit ? menu->activeAction() == nullptr : ticks < 5)) return;
    timer.stop();  // reading runs Qt: no tick inside it
    read = ReadShownMenu(*menu);
    menu->hide();
    timer.start();
  });
  timer.start();
  open();
  timer.stop();
  return read;
}

// The share of a row's pixels that the screen, with the menu's top-left corner at origin, shows
// as the offscreen menu does. The keys after the entries stand at the menu's right edge: where the
// menu on the screen is wider (a longer recent-file name), they are compared there.
double RowAlike(const QImage& screen, const QRect& window, const QImage& menu, const QRect& row) {
  constexpr int kKeyColumn = 100;
  const int wider = window.width() - menu.width();
  size_t alike = 0;
  size_t all = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left(); x <= row.right(); ++x) {
      ++all;
      const QPoint at = window.topLeft() + QPoint(x >= menu.width() - kKeyColumn ? x + wider : x, y);
      if (!screen.rect().contains(at) || !menu.rect().contains(x, y)) continue;
      const QRgb a = screen.pixel(at);
      const QRgb b = menu.pixel(x, y);
      alike += std::abs(qRed(a) - qRed(b)) <= kWalkChannelTolerance &&
               std::abs(qGreen(a) - qGreen(b)) <= kWalkChannelTolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= kWalkChannelTolerance;
    }
  }
  return all == 0 ? 0.0 : static_cast<double>(alike) / static_cast<double>(all);
}

// The same for the rows' ink alone: what differs from the row's ground, whatever its colour, so
// that a grey entry matches an enabled one of the same text.
double RowInkAlike(const QImage& screen, const QRect& window, const QImage& menu, const QRect& row) {
  const auto ground = [](const QImage& image, const QRect& part) {
    std::map<QRgb, int> counts;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      for (int x = part.left(); x <= part.right(); ++x) {
        if (image.rect().contains(x, y)) ++counts[image.pixel(x, y)];
      }
    }
    QRgb most = 0;
    int seen = -1;
    for (const auto& [colour, count] : counts) {
      if (count > seen) most = colour, seen = count;
    }
    return qGray(most);
  };
  const QRect on_screen = row.translated(window.topLeft());
  const int screen_ground = ground(screen, on_screen);
  const int menu_ground = ground(menu, row);
  constexpr int kInk = 50;
  size_t alike = 0;
  size_t all = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    for (int x = row.left(); x <= row.right(); ++x) {
      const QPoint at = window.topLeft() + QPoint(x, y);
      if (!screen.rect().contains(at) || !menu.rect().contains(x, y)) continue;
      const bool a = std::abs(qGray(screen.pixel(at)) - screen_ground) > kInk;
      const bool b = std::abs(qGray(menu.pixel(x, y)) - menu_ground) > kInk;
      all += a || b;
      alike += a && b;
    }
  }
  return all == 0 ? 1.0 : static_cast<double>(alike) / static_cast<double>(all);
}

// The recent files: their entries are named after the files each program opened.
bool RecentFileEntry(int id) { return id >= cmd::kFileMruFirst && id <= cmd::kFileMruLast; }

const win::MenuItem* FindMenuEntry(const win::Menu& menu, int id) {
  for (size_t i = 0; i < menu.Count(); ++i) {
    const win::MenuItem& item = menu.At(i);
    if (item.popup != nullptr) {
      if (const win::MenuItem* found = FindMenuEntry(*item.popup, id)) return found;
    } else if (!item.separator && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

// The main menu of a language pack.
win::Menu PackMenu(const char* pack) {
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  platform::Resources().SetLanguagePack(FindLanguagePack(pack));
  std::optional<win::Menu> menu = LoadMenuResource(core_ids::kDocumentResource);
  platform::Resources().SetLanguagePack(before);
  return menu ? std::move(*menu) : win::Menu();
}

// Where Qt's keys light a row: the next entry after lit that is no separator and, in this style,
// enabled.
int NextLit(const std::vector<WalkRow>& rows, int lit) {
  const int count = static_cast<int>(rows.size());
  for (int step = 1; step <= count; ++step) {
    const int i = (lit + step) % count;
    if (!rows[static_cast<size_t>(i)].separator && rows[static_cast<size_t>(i)].enabled) return i;
  }
  return lit;
}

// The keys that take an open menu with row lit to the target row and run it (or open its
// sub-menu): its key letter where no other entry has it; the shared letter pressed until it
// lights the row, then Return; without a letter Down until the row, then Return.
std::vector<std::string> KeysTo(const std::vector<WalkRow>& rows, int lit, int target, std::string& how) {
  const char letter = MenuMnemonic(rows[static_cast<size_t>(target)].text);
  std::vector<int> sharing;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (letter != 0 && !rows[i].separator && MenuMnemonic(rows[i].text) == letter)
      sharing.push_back(static_cast<int>(i));
  }
  std::vector<std::string> keys;
  const std::string key(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
  if (sharing.size() == 1) {
    how = "letter " + key;
    return {key};
  }
  if (!sharing.empty()) {
    // Qt lights the first entry with the letter after the lit one, else the first of all.
    int at = lit;
    for (size_t presses = 0; presses <= sharing.size() && at != target; ++presses) {
      const auto after = std::find_if(sharing.begin(), sharing.end(), [at](int i) { return i > at; });
      const bool lit_shares = std::find(sharing.begin(), sharing.end(), at) != sharing.end();
      at = lit_shares && after != sharing.end() ? *after : sharing.front();
      keys.push_back(key);
    }
    how = "letter " + key + " x" + std::to_string(keys.size()) + ", Return";
  } else {
    int at = lit;
    while (at != target && keys.size() < rows.size()) {
      at = NextLit(rows, at);
      keys.emplace_back("Down");
    }
    how = "Down x" + std::to_string(keys.size()) + ", Return";
  }
  keys.emplace_back(rows[static_cast<size_t>(target)].popup ? "Right" : "Return");
  return keys;
}

class KeyboardWalkTest : public UserInputTest,
                         public testing::WithParamInterface<std::tuple<WalkLanguage, WalkPart>> {
 protected:
  void SetUp() override {
    UserInputTest::SetUp();
    if (IsSkipped()) return;
    // The German walk also finds English left in the German program; the English one adds
    // minutes the test run has no room for.
    if (Language().setting == 0 && std::getenv("ZK_KEYBOARD_WALK") == nullptr)
      GTEST_SKIP() << "the English walk takes minutes: run it with ZK_KEYBOARD_WALK=1";
    if (Language().window_manager && !VirtualScreen::HasWindowManager())
      GTEST_SKIP() << "needs openbox on PATH (Debian package openbox)";
    window_manager_ = Language().window_manager;
    keys_only_ = true;
    program_lifetime_ms_ = 900000;
    {
      std::ofstream profile(std::getenv("ZK470_PROFILE"));
      profile << "[Language]\nLanguage=" << Language().setting
              << "\n[Main Frame]\nWidth=1200\nHeight=760\nMaximized=0\n";
    }
    profile_.WriteInt("Language", "Language", Language().setting);
    // As the program's own start gives it: the Report menu enables the narrative test then.
    narrative_test_ = [] { return EditNarrativeTestData(); };
    ASSERT_NO_FATAL_FAILURE(OpenScreen(10));
    base_count_ = VisibleCount();
    english_ = PackMenu("ZK470Eng");
    language_ = PackMenu(Language().pack);
    for (const WalkNotRun& entry : kWalkNotRun) {
      for (const int id : entry.ids) not_run_[id] = entry.reason;
    }
  }

  static const WalkLanguage& Language() { return std::get<0>(GetParam()); }
  static const WalkPart& Part() { return std::get<1>(GetParam()); }

  void Note(const std::string& line) {
    std::cout << "[walk " << Language().pack << "] " << line << std::endl;
  }
  // Each finding keeps the screen as it was then: a later step's grab would overwrite the last one,
  // and a slow paint is told from a lost one only by what the screen showed.
  void Finding(const std::string& line) {
    findings_.push_back(line);
    Note("FINDING " + line);
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const QImage now = screen_->Grab();
    if (!now.isNull()) {
      const std::filesystem::path png = qthost::testing_support::SaveScreenshot(
          now, "keyboard_walk_" + test + "_finding" + std::to_string(findings_.size()));
      Note("  screen kept in " + png.string());
    }
  }

  // The frame without its status bar.
  QRect FrameContent() const {
    return QRect(frame_->rect.left(), frame_->rect.top(), frame_->rect.width(),
                 frame_->rect.height() - kWalkStatusBarHeight);
  }

  // How many windows the screen shows now; -1 when the server could not be asked. Asked in this
  // process: the walk polls it hundreds of times, and a helper program per poll made a busy
  // machine's walk outlast its time-out.
  int VisibleCount() const { return xquery::ViewableCount(screen_->Display()); }

  // Waits until the screen shows count windows.
  bool CountBecomes(int count, int wait_ms = kStepWaitMs) const {
    return WaitFor([&] { return program_->Ended() || VisibleCount() == count; }, wait_ms) &&
           !program_->Ended();
  }

  // The pop-up windows on the screen once count of them show; empty when they did not come.
  std::vector<ScreenWindow> Popups(size_t count) const {
    std::vector<ScreenWindow> popups;
    WaitFor(
        [&] {
          popups.clear();
          for (const ScreenWindow& w : screen_->VisibleWindows()) {
            if (w.override_redirect) popups.push_back(w);
          }
          return program_->Ended() || popups.size() == count;
        },
        kStepWaitMs);
    if (popups.size() != count) popups.clear();
    return popups;
  }

  // The rows of a menu on the screen that look unlike the offscreen one's, each with its share
  // alike; separators and recent files are not compared.
  static std::vector<std::pair<const WalkRow*, double>> UnlikeRows(const QImage& shown, const QRect& window,
                                                                   const WalkMenu& expected, bool ink) {
    std::vector<std::pair<const WalkRow*, double>> unlike;
    for (const WalkRow& row : expected.rows) {
      if (row.separator || RecentFileEntry(row.id)) continue;
      const double alike = ink ? RowInkAlike(shown, window, expected.image, row.rect)
                               : RowAlike(shown, window, expected.image, row.rect);
      if (alike < (ink ? kWalkInkAlike : kWalkRowAlike)) unlike.emplace_back(&row, alike);
    }
    return unlike;
  }

  // The screen once the program has painted the menu in window. A pop-up is listed as soon as it
  // is mapped, and until the program paints it, it shows what lies beneath it (a busy machine
  // leaves it so for longer than any quiet spell): the wait ends when every row looks as the
  // offscreen program's. A menu that never does is judged as it holds still.
  QImage PaintedMenu(const ScreenWindow& window, const WalkMenu& expected, bool ink) const {
    QImage shown;
    const bool painted = WaitFor(
        [&] {
          shown = screen_->Grab();
          return program_->Ended() ||
                 (!shown.isNull() && UnlikeRows(shown, window.rect, expected, ink).empty());
        },
        kStepWaitMs);
    return painted ? shown : Still(window.rect);
  }

  // Compares a menu on the screen with the offscreen one, row for row; the rows that differ
  // become findings.
  void CompareRows(const std::string& where, const ScreenWindow& window, const WalkMenu& expected,
                   bool ink_only = false) {
    const QImage shown = PaintedMenu(window, expected, ink_only);
    if (shown.isNull()) {
      Finding(where + ": the menu never held still");
      return;
    }
    const bool recent = std::any_of(expected.rows.begin(), expected.rows.end(),
                                    [](const WalkRow& row) { return RecentFileEntry(row.id); });
    if (window.rect.size() != expected.image.size() &&
        (!recent || window.rect.height() != expected.image.height())) {
      std::ostringstream text;
      text << where << ": the menu is " << window.rect.width() << "x" << window.rect.height()
           << " on the screen, " << expected.image.width() << "x" << expected.image.height()
           << " as the program's own state has it";
      Finding(text.str());
      qthost::testing_support::SaveScreenshot(shown, "keyboard_walk_menu_size");
    }
    for (const auto& [row, alike] : UnlikeRows(shown, window.rect, expected, ink_only)) {
      std::ostringstream text;
      text << where << " > \"" << Plain(row->text) << "\" (" << row->id << ", "
           << (row->enabled ? "enabled" : "grey") << " in the program's state): the screen shows the row's "
           << (ink_only ? "text " : "") << static_cast<int>(alike * 100) << "% alike";
      Finding(text.str());
      qthost::testing_support::SaveScreenshot(shown.copy(window.rect),
                                              "keyboard_walk_row_shown" + std::to_string(findings_.size()));
      qthost::testing_support::SaveScreenshot(
          expected.image, "keyboard_walk_row_expected" + std::to_string(findings_.size()));
    }
  }

  // The offscreen program's pull-down of a title, as it opens from the keyboard now.
  WalkMenu ReferencePullDown(size_t title) {
    std::optional<WalkMenu> read =
        ReadWhileOpen([&] { Frame().GetMenuBar().OpenPopupFromKeyboard(title); }, true);
    Settle();
    return read ? std::move(*read) : WalkMenu();
  }

  // Checks the texts of a pull-down's rows against the pack: the chosen language's text for each
  // command, in German not the English one (unless both packs have it alike).
  void CheckTexts(const std::string& where, const WalkMenu& menu) {
    for (const WalkRow& row : menu.rows) {
      if (row.separator) continue;
      if (row.sub >= 0) CheckTexts(where + " > " + Plain(row.text), menu.subs[static_cast<size_t>(row.sub)]);
      if (row.id == 0) continue;
      const win::MenuItem* own = FindMenuEntry(language_, row.id);
      const win::MenuItem* english = FindMenuEntry(english_, row.id);
      if (own == nullptr || RecentFileEntry(row.id)) continue;
      const std::string entry = where + " > \"" + Plain(row.text) + "\" (" + std::to_string(row.id) + ")";
      if (row.text != own->text)
        Finding(entry + ": shows \"" + row.text + "\", the pack has \"" + own->text + "\"");
      if (english != nullptr && english != own && Plain(english->text) != Plain(own->text) &&
          Plain(row.text) == Plain(english->text))
        Finding(entry + ": the English text in " + Language().pack);
    }
  }

  void CheckDocumentedStates(const std::string& where, const WalkMenu& menu) {
    for (const WalkRow& row : menu.rows) {
      if (row.sub >= 0) CheckDocumentedStates(where, menu.subs[static_cast<size_t>(row.sub)]);
      const bool documented = std::find(std::begin(kEnabledWithARecording), std::end(kEnabledWithARecording),
                                        row.id) != std::end(kEnabledWithARecording);
      if (documented && !row.enabled)
        Finding(where + " > \"" + Plain(row.text) + "\" (" + std::to_string(row.id) +
                "): grey with a recording open, which always enables it");
    }
  }

  // The command ran on the screen: a dialog opened (closed again by Esc) or the frame changed.
  // What the walk saw; the offscreen program runs the command too.
  std::string Effect(int id) {
    const bool screen =
        std::find(std::begin(kWalkScreens), std::end(kWalkScreens), id) != std::end(kWalkScreens);
    if (screen) {
      // A screen may bring a window of its own beside the frame.
      const std::optional<QImage> changed = Until(before_, FrameContent());
      Mirror(id);
      before_ = Still(FrameContent());
      base_count_ = VisibleCount();
      return changed ? "the frame changed" : "nothing seen";
    }
    bool dialog = false;
    bool changed = false;
    QImage now;
    WaitFor(
        [&] {
          dialog = VisibleCount() > base_count_;
          if (!dialog) {
            now = screen_->Grab();
            changed = !now.isNull() && !before_.isNull() && Changed(before_, now, FrameContent()) > 0;
          }
          return program_->Ended() || dialog || changed;
        },
        kWalkEffectWaitMs);
    // A command may repaint the frame before its message comes up: the offscreen program, run
    // the same way, tells whether one is to come.
    QImage settled;
    if (!dialog) {
      if (changed) settled = Still(FrameContent());
      // A window manager frames a dialog in windows of its own: more than one comes.
      if (!Mirror(id) ||
          !WaitFor([&] { return program_->Ended() || VisibleCount() > base_count_; }, kStepWaitMs) ||
          program_->Ended()) {
        // A window that shows while the command works (a progress) goes before the next keys; on
        // a loaded machine it can come up after the walk's first look.
        if (worked_in_window_)
          (void)WaitFor([&] { return program_->Ended() || VisibleCount() > base_count_; }, kStepWaitMs);
        (void)CountBecomes(base_count_, worked_in_window_ ? kWalkWorkWaitMs : kStepWaitMs);
        if (changed) before_ = settled;
        return changed ? "the frame changed" : "nothing seen";
      }
    } else {
      // What Esc does to the command (a tool may have let the recording go before its picker)
      // must happen to the offscreen program too.
      (void)Mirror(id);
    }
    return "dialog \"" + CloseDialogByEsc() + "\"";
  }

  // Waits until what the program asked of the screen so far is on it. A window manager maps a
  // window in its own time after the program asked (a message that follows a dialog closing by
  // itself showed after the walk had gone on): it answers a question of its own in turn.
  void ScreenCaughtUp() const {
    (void)xquery::Ping(screen_->Display(), std::stoul(frame_->id), kStepWaitMs);
    if (window_manager_) (void)screen_->WindowManagerCaughtUp();
  }

  // The topmost window beside the frame and its pop-ups: the dialog shown last.
  std::optional<ScreenWindow> TopDialog() const {
    std::optional<ScreenWindow> top;
    // A window manager adds windows of its own around each one: its list names the program's.
    for (const ScreenWindow& w : window_manager_ ? screen_->Stacking() : screen_->VisibleWindows()) {
      if (w.id != frame_->id && !w.override_redirect && !w.rect.isEmpty()) top = w;
    }
    return top;
  }

  // Closes the dialog on the screen with Esc (one after the other when a command asks several
  // questions), as the offscreen program's dialogs were ended; the first one's name.
  std::string CloseDialogByEsc() {
    std::string name;
    for (int i = 0; i < 4; ++i) {
      // Between two questions no dialog shows, so the count alone cannot tell the end. The
      // program answers a ping from an event loop only, the next question's or its own, and by
      // then the next question is on the screen and waits for keys.
      ScreenCaughtUp();
      if (VisibleCount() == base_count_) break;
      // Esc sent before the dialog is listed goes to the frame.
      std::optional<ScreenWindow> dialog;
      (void)WaitFor([&] { return program_->Ended() || (dialog = TopDialog()).has_value(); }, kStepWaitMs);
      if (!dialog) break;
      if (name.empty()) name = dialog->name;
      // A dialog that comes up after another one closed by itself must still get the keys, or a
      // user's Esc goes nowhere.
      const std::string id = dialog->id;
      if (!WaitFor([&] { return program_->Ended() || HasTheKeys(id) || !Shows(id); }, kStepWaitMs))
        Finding("\"" + dialog->name + "\" does not get the keys");
      (void)Xdotool({"key", "Escape"});
      if (!WaitFor([&] { return program_->Ended() || !Shows(id); }, kWalkWorkWaitMs)) break;
    }
    if (!CountBecomes(base_count_)) Finding("\"" + name + "\" stays open after Esc");
    before_ = screen_->Grab();
    return name;
  }

  // Runs a command in the offscreen program as the screen's did, ending any modal dialog it opens
  // and answering its questions as Esc would; whether it asked or showed something that waits for
  // the user. Dialogs that come and go by themselves while the program works do not count, nor do
  // the modeless ones a screen keeps beside it (the caliper values, the ST episode table); whether
  // a progress window showed while it worked is kept in worked_in_window_.
  bool Mirror(int id) {
    bool waits = false;
    worked_in_window_ = false;
    QTimer guard;
    guard.setInterval(50);
    QObject::connect(&guard, &QTimer::timeout, [this, &waits] {
      for (win::Window* window : win::Windows().TopLevelWindows()) {
        if (dynamic_cast<CProgressWindow*>(window) != nullptr && window->IsWindowVisible())
          worked_in_window_ = true;
        auto* dialog = dynamic_cast<win::Dialog*>(window);
        if (dialog == nullptr || !dialog->IsModalRunning()) continue;
        waits = waits || !Passing(*dialog);
        dialog->EndDialog(win::kIdCancel);
      }
    });
    win::ScriptedPrompt prompt;
    for (int i = 0; i < 8; ++i) prompt.QueueAnswer(win::kIdCancel);
    win::Prompt& before = win::CurrentPrompt();
    win::SetPrompt(&prompt);
    guard.start();
    (void)win::ExecuteCommand(Frame(), id);
    Settle();
    guard.stop();
    win::SetPrompt(&before);
    return waits || !prompt.Log().empty();
  }

  static bool Passing(const win::Dialog& dialog) {
    return dynamic_cast<const WorkerWaitDialog*>(&dialog) != nullptr ||
           dynamic_cast<const TAnalysisProgressDlg*>(&dialog) != nullptr ||
           dynamic_cast<const TAutoCloseNoticeDlg*>(&dialog) != nullptr ||
           dynamic_cast<const TBusyDlg*>(&dialog) != nullptr ||
           dynamic_cast<const TTapeWaitDlg*>(&dialog) != nullptr;
  }

  // Alt and a title's letter, once the frame has the keys again. A window manager gives them back
  // after a dialog closed in its own time, later than the dialog's windows go: keys sent meanwhile
  // reach no window of the program. A frame that never gets them fails the step that follows.
  bool PressTitleKeys(char title_letter) {
    (void)WaitFor([&] { return program_->Ended() || FrameHasTheKeyboard(); }, kStepWaitMs);
    return Xdotool({"key", std::string("alt+") + title_letter});
  }

  // Opens title's pull-down on the screen by Alt and its letter; the pull-down's window.
  std::optional<ScreenWindow> OpenTitle(const std::string& title_text) {
    const char letter = MenuMnemonic(title_text);
    if (letter == 0) return std::nullopt;
    if (!PressTitleKeys(static_cast<char>(std::tolower(letter)))) return std::nullopt;
    const std::vector<ScreenWindow> popups = Popups(1);
    if (popups.empty()) return std::nullopt;
    return popups.front();
  }

  // Closes what menus are open and leaves the menu bar.
  void CloseMenus() {
    for (int i = 0; i < 4 && !MenuGoneNow(); ++i) (void)Xdotool({"key", "Escape"});
    (void)MenuGone();
    // Esc in a pull-down goes back to its title: one more leaves the menu bar.
    (void)Xdotool({"key", "Escape"});
  }

  bool MenuGoneNow() const {
    const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
    return std::none_of(windows.begin(), windows.end(),
                        [](const ScreenWindow& w) { return w.override_redirect; });
  }

  // Presses the keys of each menu level (a sub-menu opens before its keys count); whether the
  // menu then closed.
  bool PressEntryKeys(const std::vector<std::vector<std::string>>& keys, const std::string& where,
                      const std::string& how) {
    for (size_t level = 0; level < keys.size(); ++level) {
      for (const std::string& key : keys[level]) (void)Xdotool({"key", key});
      if (level + 1 < keys.size() && !CountBecomes(base_count_ + 2)) {
        Finding(where + " (" + how + "): the sub-menu does not open");
        CloseMenus();
        return false;
      }
    }
    if (!MenuGone()) {
      Finding(where + " (" + how + "): the keys left the menu open");
      CloseMenus();
      return false;
    }
    return true;
  }

  // Runs the entry at path (row indexes: the pull-down's, then the sub-menu's) of title from the
  // keyboard alone; reports which keys reached it and what it did.
  void RunEntry(size_t title, const std::string& title_text, const std::vector<int>& path) {
    if (program_->Ended()) return;
    const WalkMenu pull_down = ReferencePullDown(title);
    const WalkMenu* menu = &pull_down;
    std::string where = Plain(title_text);
    std::vector<std::vector<std::string>> keys;  // per menu level
    std::string how;
    // A pull-down lights its first entry; a sub-menu opened by keys its first enabled one.
    int lit = 0;
    while (lit < static_cast<int>(menu->rows.size()) && menu->rows[static_cast<size_t>(lit)].separator) ++lit;
    for (size_t level = 0; level < path.size(); ++level) {
      const int index = path[level];
      if (index >= static_cast<int>(menu->rows.size())) return;
      const WalkRow& row = menu->rows[static_cast<size_t>(index)];
      std::string step;
      keys.push_back(KeysTo(menu->rows, lit, index, step));
      how += (how.empty() ? "" : "; ") + step;
      where += " > " + Plain(row.text);
      if (level + 1 < path.size()) {
        if (row.sub < 0) return;
        menu = &menu->subs[static_cast<size_t>(row.sub)];
        lit = NextLit(menu->rows, -1 + static_cast<int>(menu->rows.size()));
      }
    }
    const WalkRow& target = menu->rows[static_cast<size_t>(path.back())];
    if (!target.enabled) return;
    if (before_.isNull()) before_ = Still(FrameContent());
    const char title_letter = static_cast<char>(std::tolower(MenuMnemonic(title_text)));
    if (!PressTitleKeys(title_letter) || !CountBecomes(base_count_ + 1)) {
      Finding(where + ": Alt+" + std::string(1, title_letter) + " opens no pull-down");
      CloseMenus();
      return;
    }
    if (!PressEntryKeys(keys, where, how)) return;
    if (target.id == cmd::kNarrativeTest) WalkNarrativeTree(where);
    const std::string effect = Effect(target.id);
    Note(where + ": " + how + " -> " + effect);
    if (program_->Ended())
      Finding("the program ended after " + where + " (" + how + "): " + Describe(program_->Stop()));
    if (effect == "nothing seen") unseen_.push_back(where);
  }

  // The narrative test's option tree as the offscreen program shows it: where its rows lie in the
  // dialog, how many rows down from the first the typed row lies, and the rows' looks with the
  // first row lit and with the typed row lit and holding the name; then how many rows down from
  // the typed row the date row lies, and its looks lit and holding the date Up chooses in it.
  struct NarrativeTreeLooks {
    QRect list;  // in the dialog
    int downs = -1;
    QRect first_row;
    QRect typed_row;  // in the list
    QImage first_lit;
    QImage typed;
    int date_downs = -1;
    QRect date_row;  // in the list
    QImage dated;
  };
  NarrativeTreeLooks NarrativeTreeReference() {
    NarrativeTreeLooks looks;
    int waits = 0;
    std::function<void()> look = [&] {
      TNarrativeTestDataDlg* dialog = nullptr;
      for (win::Window* window : win::Windows().TopLevelWindows()) {
        if (auto* d = dynamic_cast<TNarrativeTestDataDlg*>(window); d != nullptr && d->IsModalRunning())
          dialog = d;
      }
      QWidget* widget = dialog != nullptr ? dialog_host_->WidgetOf(*dialog) : nullptr;
      if (widget == nullptr) {
        if (++waits < 1000) QTimer::singleShot(0, look);
        return;
      }
      ReadNarrativeTree(*dialog, *widget, looks);
      dialog->EndDialog(win::kIdCancel);
    };
    QTimer::singleShot(0, look);
    (void)EditNarrativeTestData();
    Settle();
    return looks;
  }

  void ReadNarrativeTree(TNarrativeTestDataDlg& dialog, QWidget& widget, NarrativeTreeLooks& looks) {
    controls::COptionTree& tree = dialog.Tree();
    controls::COptionTreeList& list = tree.GetListWindow();
    const auto grab = [&] {
      list.Invalidate();
      Settle();
      QWidget* shown = dialog_host_->WidgetOf(list);
      return shown != nullptr ? shown->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
    };
    const QWidget* shown = dialog_host_->WidgetOf(list);
    auto* typed = dynamic_cast<controls::COptionTreeEditItem*>(dialog.RowItem(kWalkTypedRow));
    if (shown == nullptr || typed == nullptr || tree.FocusFirst() == nullptr) return;
    looks.list = QRect(shown->mapTo(&widget, QPoint(0, 0)), shown->size());
    looks.first_lit = grab();
    // The rows' width without the scroll bar; each row from the expand column on.
    const int width = list.GetClientRect().Width() - 2;
    const auto row_of = [width](const controls::COptionTreeItem& item) {
      const gfx::Rect value = item.GetValueRect();
      return QRect(QPoint(17, value.top), QPoint(width, value.bottom - 1));
    };
    looks.first_row = row_of(*tree.GetFocusedItem());
    looks.downs = 0;
    for (controls::COptionTreeItem* row = tree.GetFocusedItem(); row != typed; row = row->GetNextShown()) {
      if (row == nullptr) return;
      ++looks.downs;
    }
    tree.SetFocusedItem(typed);
    tree.SelectItems(nullptr, false);
    typed->Select(true);
    typed->GetEdit().SetWindowText(kWalkTypedName);
    looks.typed = grab();
    looks.typed_row = row_of(*typed);
    ReadDateRow(dialog, *typed, row_of(*typed).width(), grab, looks);
  }

  // The date row after the typed one: Up in its picker steps the day of the month, up to the
  // month's last.
  void ReadDateRow(TNarrativeTestDataDlg& dialog, controls::COptionTreeItem& typed, int width,
                   const std::function<QImage()>& grab, NarrativeTreeLooks& looks) {
    controls::COptionTree& tree = dialog.Tree();
    controls::COptionTreeDateItem* date = nullptr;
    for (int r = 0; r < TNarrativeTestDataDlg::kRowCount && date == nullptr; ++r) {
      if (TNarrativeTestDataDlg::RowLabel(r) == kWalkDateRow)
        date = dynamic_cast<controls::COptionTreeDateItem*>(dialog.RowItem(r));
    }
    if (date == nullptr || !date->GetTime()) return;
    int downs = 0;
    for (controls::COptionTreeItem* row = &typed; row != date; row = row->GetNextShown()) {
      if (row == nullptr) return;
      ++downs;
    }
    platform::LocalDateTime stepped = *date->GetTime();
    const QDate day(stepped.year, stepped.month, stepped.day);
    if (day.isValid() && day.day() < day.daysInMonth()) ++stepped.day;
    tree.SetFocusedItem(date);
    tree.SelectItems(nullptr, false);
    date->Select(true);
    date->SetTime(stepped);
    looks.dated = grab();
    const gfx::Rect value = date->GetValueRect();
    looks.date_row = QRect(QPoint(17, value.top), QPoint(17 + width - 1, value.bottom - 1));
    looks.date_downs = downs;
  }

  // Whether a row of the narrative tree on the screen comes to look as the offscreen one.
  bool TreeRowShows(const QRect& list, const QImage& looks, const QRect& row,
                    int wait_ms = kWalkEffectWaitMs) const {
    return WaitFor(
               [&] {
                 const QImage now = screen_->Grab();
                 return program_->Ended() ||
                        (!now.isNull() && RowAlike(now, list, looks, row) >= kWalkRowAlike);
               },
               wait_ms) &&
           !program_->Ended();
  }

  // Report > Narrative test, open on the screen: Tab reaches its option tree, which lights its first
  // row; Down goes to the first name, F2 opens its field, Shift+F10 its edit menu, and a name typed
  // there stays whole on Return.
  void WalkNarrativeTree(const std::string& where) {
    std::optional<ScreenWindow> dialog;
    (void)WaitFor([&] { return program_->Ended() || (dialog = TopDialog()).has_value(); }, kStepWaitMs);
    if (!dialog || !WaitFor([&] { return program_->Ended() || HasTheKeys(dialog->id); }, kStepWaitMs)) {
      Finding(where + ": the dialog does not get the keys");
      return;
    }
    const NarrativeTreeLooks looks = NarrativeTreeReference();
    if (looks.downs < 0 || looks.first_lit.isNull() || looks.typed.isNull()) {
      Finding(where + ": the offscreen program shows no option tree");
      return;
    }
    const QRect list = looks.list.translated(dialog->rect.topLeft());
    // The buttons come first.
    bool reached = false;
    for (int tab = 0; tab < 6 && !reached; ++tab) {
      // A busy program draws a Tab late: judged before it shows, the next Tab would pass the tree.
      const QImage before = Still(dialog->rect);
      (void)Xdotool({"key", "Tab"});
      if (!before.isNull()) (void)Until(before, dialog->rect);
      reached = TreeRowShows(list, looks.first_lit, looks.first_row);
    }
    if (!reached) {
      Finding(where + ": Tab never lights the option tree's first row");
      qthost::testing_support::SaveScreenshot(screen_->Grab(), "keyboard_walk_narrative_tab");
      return;
    }
    for (int i = 0; i < looks.downs; ++i) (void)Xdotool({"key", "Down"});
    (void)Xdotool({"key", "F2"});
    (void)Xdotool({"type", "--delay", "50", kWalkTypedName});
    // Shift+F10 shows the field's edit menu at its caret, and Esc leaves the field open.
    const QRect row = looks.typed_row.translated(list.topLeft());
    (void)Xdotool({"key", "shift+F10"});
    const std::vector<ScreenWindow> menu = Popups(1);
    if (menu.empty() || std::abs(menu.front().rect.top() - row.center().y()) > row.height()) {
      Finding(where + ": Shift+F10 in the option tree's field shows no edit menu at its caret");
      qthost::testing_support::SaveScreenshot(screen_->Grab(), "keyboard_walk_narrative_menu");
    }
    (void)Xdotool({"key", "Escape"});
    (void)MenuGone();
    (void)Xdotool({"key", "Return"});
    if (TreeRowShows(list, looks.typed, looks.typed_row, kStepWaitMs)) {
      Note(where + ": Tab, Down x" + std::to_string(looks.downs) + ", F2, \"" + kWalkTypedName +
           "\", Return -> the option tree's row holds the name");
    } else {
      Finding(where + ": the name typed into the option tree's row does not show whole");
      qthost::testing_support::SaveScreenshot(screen_->Grab(), "keyboard_walk_narrative_typed");
    }
    StepDateRow(where, list, looks);
  }

  // On from the typed row to the date row: F2 opens its picker, Up steps the day and Return ends
  // the edit, the row showing the date chosen.
  void StepDateRow(const std::string& where, const QRect& list, const NarrativeTreeLooks& looks) {
    if (looks.date_downs < 0 || looks.dated.isNull()) {
      Finding(where + ": the offscreen program shows no row \"" + std::string(kWalkDateRow) + "\"");
      return;
    }
    for (int i = 0; i < looks.date_downs; ++i) (void)Xdotool({"key", "Down"});
    (void)Xdotool({"key", "F2"});
    (void)Xdotool({"key", "Up"});
    (void)Xdotool({"key", "Return"});
    if (TreeRowShows(list, looks.dated, looks.date_row, kStepWaitMs)) {
      Note(where + ": Down x" + std::to_string(looks.date_downs) +
           ", F2, Up, Return -> the date row shows the date chosen");
    } else {
      Finding(where + ": the date chosen by F2, Up, Return does not show in its row");
      qthost::testing_support::SaveScreenshot(screen_->Grab(), "keyboard_walk_narrative_date");
    }
  }

  // Each sub-menu of the open pull-down, opened by its keys, against the offscreen program's.
  void CompareSubMenus(const std::string& where, const ScreenWindow& open, const WalkMenu& reference) {
    for (size_t i = 0; i < reference.rows.size(); ++i) {
      const WalkRow& row = reference.rows[i];
      if (row.sub < 0) continue;
      std::string how;
      const std::vector<std::string> keys = KeysTo(reference.rows, 0, static_cast<int>(i), how);
      for (const std::string& key : keys) (void)Xdotool({"key", key});
      const std::vector<ScreenWindow> popups = Popups(2);
      const auto sub =
          std::find_if(popups.begin(), popups.end(), [&](const ScreenWindow& w) { return w.id != open.id; });
      if (sub == popups.end()) {
        Finding(where + " > " + Plain(row.text) + " (" + how + "): no sub-menu opens");
        continue;
      }
      CompareRows(where + " > " + Plain(row.text), *sub, reference.subs[static_cast<size_t>(row.sub)]);
      (void)Xdotool({"key", "Escape"});
      (void)Popups(1);
    }
  }

  // The entries row i of a pull-down stands for: itself, or each row of its sub-menu.
  static std::vector<std::vector<int>> EntryPaths(const WalkMenu& reference, size_t i) {
    const WalkRow& row = reference.rows[i];
    std::vector<std::vector<int>> paths;
    if (row.sub >= 0) {
      for (size_t j = 0; j < reference.subs[static_cast<size_t>(row.sub)].rows.size(); ++j)
        paths.push_back({static_cast<int>(i), static_cast<int>(j)});
    } else if (!row.separator && row.id != 0) {
      paths.push_back({static_cast<int>(i)});
    }
    return paths;
  }

  // Runs the entry at path of a pull-down by its keys, or notes why not; Close waits for the end.
  void RunOrSayWhy(size_t title, const std::string& title_text, const WalkMenu& reference,
                   const std::vector<int>& path,
                   std::vector<std::pair<size_t, std::vector<int>>>& close_last) {
    const WalkRow& row = reference.rows[static_cast<size_t>(path.front())];
    const WalkMenu* menu = path.size() > 1 ? &reference.subs[static_cast<size_t>(row.sub)] : &reference;
    const WalkRow& entry = menu->rows[static_cast<size_t>(path.back())];
    if (entry.separator || entry.id == 0) return;
    const std::string where = Plain(title_text) + " > " + Plain(entry.text);
    if (const auto skip = not_run_.find(entry.id); skip != not_run_.end()) {
      if (entry.id == cmd::kFileClose) close_last.emplace_back(title, path);
      Note(where + ": not run, " + skip->second);
    } else if (!entry.enabled) {
      Note(where + ": grey");
    } else if (std::find(std::begin(kWalkScreens), std::end(kWalkScreens), entry.id) !=
               std::end(kWalkScreens)) {
      Note(where + ": reached by its keys in the walk of the screens");
    } else {
      RunEntry(title, title_text, path);
    }
  }

  // Each entry of the main menu and its sub-menus, from the keyboard alone.
  void WalkMainMenu() {
    const win::Menu* bar = Frame().GetMenu();
    ASSERT_NE(bar, nullptr);
    std::vector<std::pair<size_t, std::vector<int>>> close_last;
    for (size_t title = Part().first_title; title < std::min(Part().end_title, bar->Count()); ++title) {
      const std::string title_text = bar->At(title).text;
      const std::string where = Plain(title_text);
      if (program_->Ended()) return;
      const WalkMenu reference = ReferencePullDown(title);
      ASSERT_FALSE(reference.rows.empty()) << where << ": the offscreen program shows no pull-down";
      CheckTexts(where, reference);
      CheckDocumentedStates(where, reference);
      const std::optional<ScreenWindow> open = OpenTitle(title_text);
      if (!open) {
        Finding(where + ": Alt and its letter open no pull-down");
      } else {
        CompareRows(where, *open, reference);
        CompareSubMenus(where, *open, reference);
      }
      CloseMenus();
      for (size_t i = 0; i < reference.rows.size(); ++i) {
        for (const std::vector<int>& path : EntryPaths(reference, i))
          RunOrSayWhy(title, title_text, reference, path, close_last);
      }
    }
    for (const auto& [title, path] : close_last) RunEntry(title, bar->At(title).text, path);
  }

  // The windows of the screen shown, from the keyboard alone. The screen gave the keys to its
  // first window; F6 and Ctrl+Tab (in turn) walk on through every one (and a table floating beside
  // one), and Shift+F6 comes back round the start. The window with the keys shows its focus frame, and
  // Shift+F10 or the Menu key (in turn) opens its context menu at its corner, reading as the offscreen
  // program's.
  void WalkWindows(const std::string& screen) {
    CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
    const std::vector<CAreaWnd*> stops = KeyStops(layout);
    if (stops.empty()) {
      Note(screen + ": no window to take the keys");
      return;
    }
    for (size_t i = 0; i < stops.size(); ++i) {
      CAreaWnd* window = stops[i];
      if (i > 0) {
        const char* key = i % 2 == 1 ? "F6" : "ctrl+Tab";
        (void)Xdotool({"key", key});
        // A table floating beside the window before (the ST episodes) takes the keys on the way:
        // the same key passes them on.
        if (stops[i - 1]->FloatingKeyStop() != nullptr) (void)Xdotool({"key", key});
        PassBars(*stops[i - 1], key);
      }
      window->TakeKeys();
      Settle();
      const std::string where = screen + ", window " + std::to_string(i + 1) + " of " +
                                std::to_string(stops.size()) + " (" + std::string(window->ClassName()) + ")";
      if (!FocusFrameShows(*window)) {
        Finding(where + ": " + (i == 0 ? "the screen" : "F6 or Ctrl+Tab") +
                " gave it no keys (no focus frame shows)");
        continue;
      }
      OpenContextMenuByKeys(where, *window, i % 2 == 0 ? "shift+F10" : "Menu");
    }
    if (stops.size() > 1) {
      // Round the end: the first, then back to the last.
      (void)Xdotool({"key", "F6"});
      (void)Xdotool({"key", "shift+F6"});
      (void)MoveKeys(layout, false);
      (void)MoveKeys(layout, true);
      Settle();
      if (!FocusFrameShows(*stops.back()))
        Finding(screen + ": F6 and Shift+F6 round the last window do not come back to it");
    }
  }

  // The toolbars of the screen's windows and the main toolbar from the keyboard alone: F6 goes
  // once round the screen from its last window, through each window's bars, the main toolbar and
  // the time-span box, and every bar it reaches lights a button with the key mark; Esc on a bar
  // gives the keys back to the window they came from.
  void WalkBars(const std::string& screen) {
    CViewAreaConfig* layout = GetActiveZK470View()->GetSelector()->GetCurrent();
    const std::vector<win::Window*> round = Frame().ScreenKeyRound();
    const std::vector<CAreaWnd*> stops = KeyStops(layout);
    if (stops.empty()) return;
    const auto last = std::find(round.begin(), round.end(), stops.back());
    if (last == round.end()) return;
    stops.back()->TakeKeys();
    Settle();
    const auto from = static_cast<size_t>(last - round.begin());
    for (size_t step = 1; step <= round.size(); ++step) {
      win::Window* at = round[(from + step) % round.size()];
      (void)Xdotool({"key", "F6"});
      auto* bar = dynamic_cast<win::ToolBarWindow*>(at);
      if (bar == nullptr) {
        if (auto* window = dynamic_cast<CAreaWnd*>(at)) window->TakeKeys();
        Settle();
        continue;
      }
      bar->TakeKeys();
      Settle();
      const std::string where = screen + ", the bar \"" + bar->GetWindowText() + "\" (" +
                                std::to_string(bar->Model().Count()) + " buttons)";
      if (!BarMarkShows(*bar)) {
        Finding(where + ": F6 lit no button of it");
        continue;
      }
      Note(where + ": F6 lights its button");
      // Esc gives the keys back to the window the bar belongs to (the nearest before it), and F6
      // comes back to the bar.
      size_t owner = (from + step) % round.size();
      while (owner > 0 && dynamic_cast<CAreaWnd*>(round[owner]) == nullptr) --owner;
      auto* window = dynamic_cast<CAreaWnd*>(round[owner]);
      if (window == nullptr) continue;
      (void)Xdotool({"key", "Escape"});
      window->TakeKeys();
      Settle();
      if (!FocusFrameShows(*window)) Finding(where + ": Esc left the keys away from its window");
      for (size_t i = owner; i != (from + step) % round.size(); ++i) (void)Xdotool({"key", "F6"});
      bar->TakeKeys();
      Settle();
    }
    // Round to the last window: the bar's tip went with the keys.
    (void)CountBecomes(base_count_);
  }

  // So do the window's toolbars (WalkBars looks at them): the same key passes each on. The tip of a
  // bar's lit button goes a moment after the bar lost the keys.
  void PassBars(CAreaWnd& window, const char* key) {
    const size_t bars = BarsOf(window);
    for (size_t bar = 0; bar < bars; ++bar) (void)Xdotool({"key", key});
    if (bars > 0) (void)CountBecomes(base_count_);
  }

  // How many toolbars of the window the keys visit after it.
  static size_t BarsOf(CAreaWnd& window) {
    CWindowArea* area = window.GetArea();
    CAreaFrameWnd* frame = area != nullptr ? area->GetFrame() : nullptr;
    return frame != nullptr ? frame->KeyBars().size() : 0;
  }

  // Whether the key mark lights the bar's lit button on the screen: its left edge takes the mark's
  // colour.
  bool BarMarkShows(win::ToolBarWindow& bar) {
    if (bar.KeyButton() < 0) return false;
    const gfx::Rect button = bar.ButtonRect(static_cast<size_t>(bar.KeyButton()));
    const QRect place = OnScreen(InFrame(bar, button));
    return MarkShowsAt(QPoint(place.left() + 2, place.top() + place.height() / 2), win::kKeyMarkColour,
                       "keyboard_walk_no_bar_mark");
  }

  // Whether the point on the screen takes the mark's colour before the step's wait ends; a
  // screenshot under the name tells what showed instead.
  bool MarkShowsAt(QPoint point, gfx::Color mark, const char* shot_name) {
    const QRgb want = qRgb(gfx::RedOf(mark), gfx::GreenOf(mark), gfx::BlueOf(mark));
    const bool shown = WaitFor(
        [&] {
          const QImage now = screen_->Grab();
          return program_->Ended() ||
                 (now.rect().contains(point) && (now.pixel(point) & 0xFFFFFF) == (want & 0xFFFFFF));
        },
        kStepWaitMs);
    if (!shown) qthost::testing_support::SaveScreenshot(screen_->Grab(), shot_name);
    return shown && !program_->Ended();
  }

  // Whether the focus frame of the window lights on the screen: the left edge of its frame takes
  // the colour of the key focus mark, high up, where no table floating at a lower corner hides it.
  bool FocusFrameShows(CAreaWnd& window) {
    CWindowArea* area = window.GetArea();
    CAreaFrameWnd* frame = area != nullptr ? area->GetFrame() : nullptr;
    if (frame == nullptr) return false;
    const QRect place = OnScreen(InFrame(*frame, frame->GetClientRect()));
    return MarkShowsAt(QPoint(place.left(), place.top() + place.height() / 4), kKeyFocusMarkColour,
                       "keyboard_walk_no_focus_frame");
  }

  // The context menu of the window with the keys, opened by key: it opens at the window's
  // corner, and the first time a kind of menu shows, its rows are compared with the offscreen
  // program's and its texts checked.
  void OpenContextMenuByKeys(const std::string& where, CAreaWnd& window, const std::string& key) {
    const win::WindowHandle handle = window.Handle();
    const gfx::Point corner =
        window.ClientToScreen(gfx::Point{win::kKeyboardMenuInset, win::kKeyboardMenuInset});
    // As the keys ask: the menu lights its first entry.
    const auto ask = [&] {
      const win::MenuByKeysScope by_keys;
      if (win::Window* w = win::Window::FromHandle(handle))
        w->SendMessage(win::kWmContextMenu, handle, win::MakeLParam(corner.x, corner.y));
    };
    const std::optional<WalkMenu> reference = ReadWhileOpen(ask, true);
    Settle();
    if (!reference || win::Window::FromHandle(handle) != &window) {
      // Its key opens nothing then, neither a menu of another window nor the menu bar.
      (void)Xdotool({"key", key});
      ScreenCaughtUp();
      if (VisibleCount() != base_count_) {
        Finding(where + ": " + key + " opens a window, though it has no context menu");
        CloseMenus();
        (void)CountBecomes(base_count_);
      }
      Note(where + ": no context menu of its own");
      return;
    }
    std::string kind(window.ClassName());
    for (const WalkRow& row : reference->rows) kind += "|" + row.text;
    const bool first_of_its_kind = context_menus_seen_.insert(kind).second;
    if (first_of_its_kind && std::string(Language().pack) != "ZK470Eng") {
      const platform::ResourcePack* own = platform::Resources().LanguagePack();
      platform::Resources().SetLanguagePack(FindLanguagePack("ZK470Eng"));
      const std::optional<WalkMenu> english = ReadWhileOpen(ask, true);
      platform::Resources().SetLanguagePack(own);
      Settle();
      CheckContextTexts(where, *reference, english ? &*english : nullptr);
    } else if (first_of_its_kind) {
      CheckContextTexts(where, *reference, nullptr);
    }
    (void)Xdotool({"key", key});
    const std::vector<ScreenWindow> popups = Popups(1);
    if (popups.empty()) {
      Finding(where + ": " + key + " opens no menu");
      return;
    }
    const QPoint at = OnScreen(InFrame(corner));
    const QRect menu = popups.front().rect;
    // Near the corner, and over the window: from the corner down, or moved up only as far as the
    // screen's foot asks, never turned over onto the windows above.
    constexpr int kNear = 12;
    const bool near = std::abs(menu.left() - at.x()) <= kNear || std::abs(menu.right() - at.x()) <= kNear;
    const bool near_y = menu.top() <= at.y() + kNear && menu.bottom() > at.y() + kNear;
    if (!near || !near_y) {
      std::ostringstream text;
      text << where << ": " << key << " opens a menu at " << menu.left() << "," << menu.top() << " to "
           << menu.right() << "," << menu.bottom() << ", not over the window's corner " << at.x() << ","
           << at.y();
      Finding(text.str());
    }
    Note(where + ": " + key + " opens its context menu");
    // The entries' states follow where each program's cursor stands: their texts are compared.
    if (first_of_its_kind) CompareRows(where, popups.front(), *reference, true);
    (void)Xdotool({"key", "Escape"});
    if (!CountBecomes(base_count_)) {
      (void)Xdotool({"key", "Escape"});
      (void)CountBecomes(base_count_);
    }
    before_ = Still(FrameContent());
  }

  // Whether the keyboard is with the frame.
  bool FrameHasTheKeyboard() const {
    ScreenCaughtUp();
    return HasTheKeys(frame_->id);
  }

  // Whether a top-level window of the program has the keys: the window manager's active window, or
  // without one the window that X gives them to (it or a child of it).
  bool HasTheKeys(const std::string& id) const {
    if (window_manager_) return screen_->ActiveWindow() == id;
    return std::to_string(xquery::KeyWindow(screen_->Display())) == id;
  }

  bool Shows(const std::string& id) const {
    const std::vector<ScreenWindow> windows = screen_->VisibleWindows();
    return std::any_of(windows.begin(), windows.end(), [&](const ScreenWindow& w) { return w.id == id; });
  }

  void CheckContextTexts(const std::string& where, const WalkMenu& menu, const WalkMenu* english) {
    const platform::ResourcePack* own = FindLanguagePack(Language().pack);
    const platform::ResourcePack* english_pack = FindLanguagePack("ZK470Eng");
    for (size_t i = 0; i < menu.rows.size(); ++i) {
      const WalkRow& row = menu.rows[i];
      if (row.separator) continue;
      const std::string entry = where + " > \"" + Plain(row.text) + "\" (" + std::to_string(row.id) + ")";
      if (MenuMnemonic(row.text) == 0) Finding(entry + ": no key letter");
      if (row.sub >= 0 && english != nullptr && english->rows.size() == menu.rows.size() &&
          english->rows[i].sub >= 0) {
        CheckContextTexts(entry, menu.subs[static_cast<size_t>(row.sub)],
                          &english->subs[static_cast<size_t>(english->rows[i].sub)]);
      } else if (row.sub >= 0) {
        CheckContextTexts(entry, menu.subs[static_cast<size_t>(row.sub)], nullptr);
      }
      if (english == nullptr || english->rows.size() != menu.rows.size()) continue;
      const std::string english_text = Plain(english->rows[i].text);
      if (Plain(row.text) != english_text || kSameInBothLanguages.contains(english_text)) continue;
      // Alike in both packs is no fault.
      const std::optional<std::string> a = own != nullptr ? own->FindString(row.id) : std::nullopt;
      const std::optional<std::string> b =
          english_pack != nullptr ? english_pack->FindString(row.id) : std::nullopt;
      if (row.id != 0 && a && b && *a == *b) continue;
      Finding(entry + ": the English text in " + Language().pack);
    }
  }

  // Each screen of the View menu by its keys: the screen changes on the display and the
  // offscreen program, given the same command, shows another layout.
  // The menu bar's title whose pull-down switches the screens; the bar's count when none does.
  static size_t ViewTitle(const win::Menu& bar) {
    for (size_t title = 0; title < bar.Count(); ++title) {
      const win::Menu* popup = bar.At(title).popup.get();
      if (popup != nullptr && FindMenuEntry(*popup, cmd::kNavigation) != nullptr) return title;
    }
    return bar.Count();
  }

  void WalkScreens() {
    const win::Menu* bar = Frame().GetMenu();
    ASSERT_NE(bar, nullptr);
    const size_t view_title = ViewTitle(*bar);
    ASSERT_LT(view_title, bar->Count()) << "no menu switches the screens";
    const std::string title_text = bar->At(view_title).text;
    if (Part().first_screen == 0 && Part().end_screen > 0) WalkWindows("the first screen");
    for (size_t i = Part().first_screen; i < Part().end_screen; ++i)
      ASSERT_NO_FATAL_FAILURE(WalkScreen(view_title, title_text, kWalkScreens[i]));
  }

  // The screen of View menu entry id by its keys.
  void WalkScreen(size_t view_title, const std::string& title_text, int id) {
    const WalkMenu view = ReferencePullDown(view_title);
    const auto row =
        std::find_if(view.rows.begin(), view.rows.end(), [id](const WalkRow& r) { return r.id == id; });
    ASSERT_NE(row, view.rows.end()) << "no entry " << id << " in the View menu";
    const std::string where = Plain(title_text) + " > " + Plain(row->text);
    if (!row->enabled) {
      Note(where + ": grey, by the program's rules for this recording");
      return;
    }
    std::string how;
    const std::vector<std::string> keys =
        KeysTo(view.rows, 0, static_cast<int>(row - view.rows.begin()), how);
    if (before_.isNull()) before_ = Still(FrameContent());
    const int layout_before = GetActiveZK470View()->GetSelector()->GetCurrentIndex();
    const char title_letter = static_cast<char>(std::tolower(MenuMnemonic(title_text)));
    if (!PressTitleKeys(title_letter) || !CountBecomes(base_count_ + 1)) {
      Finding(where + ": the View menu does not open by its keys");
      CloseMenus();
      return;
    }
    for (const std::string& key : keys) (void)Xdotool({"key", key});
    if (!MenuGone()) {
      Finding(where + " (" + how + "): the keys left the menu open");
      CloseMenus();
      return;
    }
    const std::optional<QImage> changed = Until(before_, FrameContent());
    Mirror(id);
    const int layout = GetActiveZK470View()->GetSelector()->GetCurrentIndex();
    std::ostringstream line;
    line << where << ": Alt+" << static_cast<char>(std::tolower(MenuMnemonic(title_text))) << ", " << how
         << " -> layout " << layout_before << " to " << layout;
    Note(line.str());
    if (!changed) Finding(where + ": the screen stayed as it was");
    if (layout == layout_before) Finding(where + ": the program's layout stayed " + std::to_string(layout));
    before_ = Still(FrameContent());
    // Some screens show a window of their own beside the frame (the ST episode table): it never
    // keeps the keyboard from the frame.
    base_count_ = VisibleCount();
    if (!FrameHasTheKeyboard()) Finding(where + ": the keyboard left the frame");
    WalkWindows(Plain(row->text));
    WalkBars(Plain(row->text));
    WalkInside(id, Plain(row->text));
  }

  // What the keys do inside a screen's windows, once per screen: the samples' event kind, the
  // summary's go-to buttons, and stepping from event to event of a kind chosen in the band's
  // legend. Each step's keys go to both programs; the screen must then show the strip or the
  // samples as the offscreen program draws them.
  void WalkInside(int id, const std::string& screen) {
    if (!inside_walked_.insert(id).second) return;
    if (id == cmd::kSampleWindows) WalkEventKind(screen);
    if (id == cmd::kStatistics) WalkSummaryJump(screen);
    if (id == cmd::kNavigation) WalkEventSteps(screen);
    (void)CountBecomes(base_count_);
    before_ = Still(FrameContent());
  }

  // A key to the program on the screen and the same to the offscreen one, a modifier held with it.
  void PressInBoth(const std::string& screen_key, int key, int modifier = 0) {
    (void)Xdotool({"key", screen_key});
    win::WindowSystem& windows = win::Windows();
    if (modifier != 0) windows.SetKeyDown(modifier, true);
    windows.PressKey(key);
    if (modifier != 0) windows.SetKeyDown(modifier, false);
    Settle();
  }

  // F6 in both programs from the window with the keys round to the screen's window of the class;
  // nullptr when the round has none or the screen shows no focus frame on it.
  CAreaWnd* F6ToWindow(std::string_view class_name) {
    const std::vector<win::Window*> round = Frame().ScreenKeyRound();
    const win::Window* focus = win::Windows().GetFocus();
    const auto holds = [focus](const win::Window* w) {
      return focus != nullptr && focus->IsSelfOrDescendantOf(w);
    };
    const auto from = std::find_if(round.begin(), round.end(), holds);
    const auto to = std::find_if(round.begin(), round.end(), [class_name](win::Window* w) {
      const auto* window = dynamic_cast<CAreaWnd*>(w);
      return window != nullptr && window->ClassName() == class_name;
    });
    if (from == round.end() || to == round.end()) return nullptr;
    const auto n = static_cast<long>(round.size());
    for (long step = ((to - from) % n + n) % n; step > 0; --step) PressInBoth("F6", win::kVkF6);
    auto* window = dynamic_cast<CAreaWnd*>(*to);
    return FocusFrameShows(*window) ? window : nullptr;
  }

  // Whether the screen comes to show a part of the frame as the offscreen program draws it; a
  // screenshot of each under the name when it does not.
  bool ShowsAsOffscreen(const QRect& part, const std::string& name) {
    Settle();
    const QImage* store = canvas_host_->BackingStore(Frame());
    if (store == nullptr) return false;
    const QImage expected = store->convertToFormat(QImage::Format_RGB32).copy(part);
    const QRect whole(QPoint(0, 0), part.size());
    QImage shown;
    const bool alike = WaitFor(
        [&] {
          shown = screen_->Grab();
          return program_->Ended() ||
                 (!shown.isNull() && RowAlike(shown, OnScreen(part), expected, whole) >= kWalkRowAlike);
        },
        kStepWaitMs);
    if (!alike || program_->Ended()) {
      qthost::testing_support::SaveScreenshot(shown, name + "_shown");
      qthost::testing_support::SaveScreenshot(expected, name + "_expected");
    }
    return alike && !program_->Ended();
  }

  // The strip of the screen shown, in the frame; empty without one.
  QRect StripInFrame() {
    for (CAreaWnd* stop : KeyStops(GetActiveZK470View()->GetSelector()->GetCurrent())) {
      if (stop->ClassName() == "ECGStripWnd") return InFrame(*stop);
    }
    return {};
  }

  // ECG samples: Tab from the window reaches the event kind, Down chooses VES, and the samples
  // show it.
  void WalkEventKind(const std::string& screen) {
    const std::string where = screen + ", the samples' event kind";
    if (F6ToWindow("NavigationWnd") == nullptr) {
      Finding(where + ": F6 does not reach its window");
      return;
    }
    PressInBoth("Tab", win::kVkTab);
    auto* list = dynamic_cast<win::ComboBox*>(win::Windows().GetFocus());
    if (list == nullptr) {
      Finding(where + ": Tab does not reach the list");
      return;
    }
    const auto& kinds = CEventLegendArea::kListKinds;
    const auto ves = static_cast<int>(std::find(kinds.begin(), kinds.end(), kClassVES) - kinds.begin());
    for (int i = 0; i < 40 && list->GetCurSel() < ves; ++i) PressInBoth("Down", win::kVkDown);
    for (int i = 0; i < 40 && list->GetCurSel() > ves; ++i) PressInBoth("Up", win::kVkUp);
    if (list->GetCurSel() != ves) Finding(where + ": the arrows do not reach VES");
    if (!ShowsAsOffscreen(InFrame(*Frame().GetView()), "keyboard_walk_event_kind"))
      Finding(where + ": VES chosen by the arrows, the screen does not show its samples");
    Note(where + ": Tab and the arrows chose VES");
    PressInBoth("Tab", win::kVkTab);
  }

  // Statistics: Tab reaches the summary, the arrows its longest-bigeminy button (with no
  // bigeminy in the recording, Min. 1/min), Space presses it and the strip goes there.
  void WalkSummaryJump(const std::string& screen) {
    const std::string where = screen + ", the summary's go-to button";
    if (F6ToWindow("StatisticsWnd") == nullptr) {
      Finding(where + ": F6 does not reach the summary");
      return;
    }
    PressInBoth("Tab", win::kVkTab);
    auto* grid = dynamic_cast<win::GridCtrl*>(win::Windows().GetFocus());
    if (grid == nullptr) {
      Finding(where + ": Tab does not reach the table");
      return;
    }
    const TEventList& events = Doc().GetEventList();
    bool bigeminy = false;
    for (int i = 0; i < events.GetSize() && !bigeminy; ++i)
      bigeminy = events.GetAt(i).GetClass() == kClassVBigeminy;
    // The cells of the longest bigeminy's button and of the lowest rate's.
    const win::GridCell cell = bigeminy ? win::GridCell{9, 6} : win::GridCell{8, 1};
    PressInBoth("Home", win::kVkHome);
    for (int i = 0; i < 40 && grid->GetFocusCell().row < cell.row; ++i) PressInBoth("Down", win::kVkDown);
    for (int i = 0; i < 40 && grid->GetFocusCell().column < cell.column; ++i)
      PressInBoth("Right", win::kVkRight);
    if (grid->GetFocusCell() != cell) {
      Finding(where + ": the arrows do not reach the button");
      return;
    }
    const Millis from = Doc().GetCurrentPosition();
    PressInBoth("space", win::kVkSpace);
    if (Doc().GetCurrentPosition() == from) Note(where + ": the button's place is where the strip stood");
    if (!ShowsAsOffscreen(StripInFrame(), "keyboard_walk_summary_jump"))
      Finding(where + ": Space pressed it, the strip does not show its place");
    Note(where + ": Space pressed " + (bigeminy ? "Longest bigeminy" : "Min. 1/min"));
  }

  // Navigation: the legend's VES row lit by the arrows and chosen by Space (as Space left it: the
  // other kinds stay as they were), then F3 to the next event of the chosen kinds and Shift+F3
  // back, the strip following.
  void WalkEventSteps(const std::string& screen) {
    const std::string where = screen + ", stepping through events";
    if (F6ToWindow("NavigationWnd") == nullptr) {
      Finding(where + ": F6 does not reach the band");
      return;
    }
    std::vector<CEventLegendArea*> legends;
    AreasOf<CEventLegendArea>(GetActiveZK470View()->GetSelector()->GetCurrent(), legends);
    if (legends.empty()) return;
    CEventLegendArea& legend = *legends.front();
    const LegendItems& rows = legend.Items();
    const auto ves = static_cast<int>(
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row->GetCode() == kClassVES; }) -
        rows.begin());
    if (ves >= static_cast<int>(rows.size())) return;
    PressInBoth("Down", win::kVkDown);
    for (int i = 0; i < 40 && legend.KeyRow() < ves; ++i) PressInBoth("Down", win::kVkDown);
    for (int i = 0; i < 40 && legend.KeyRow() > ves; ++i) PressInBoth("Up", win::kVkUp);
    if (legend.KeyRow() != ves) {
      Finding(where + ": the arrows do not light the VES row");
      return;
    }
    if (Doc().GetNavigationFlags()[kClassVES] == 0) PressInBoth("space", win::kVkSpace);
    if (Doc().GetNavigationFlags()[kClassVES] == 0) Finding(where + ": Space does not choose VES");
    for (const auto& [keys, key, modifier] :
         {std::tuple{"F3", win::kVkF1 + 2, 0}, std::tuple{"F3", win::kVkF1 + 2, 0},
          std::tuple{"shift+F3", win::kVkF1 + 2, win::kVkShift}}) {
      const Millis from = Doc().GetCurrentPosition();
      PressInBoth(keys, key, modifier);
      if (Doc().GetCurrentPosition() == from) Finding(where + ": " + keys + " stays where it was");
      if (!ShowsAsOffscreen(StripInFrame(), "keyboard_walk_event_step"))
        Finding(where + ": " + keys + " moved, the strip on the screen does not show the event");
    }
    Note(where + ": the legend's VES row, F3, F3 and Shift+F3");
  }

  win::Menu english_;
  win::Menu language_;
  std::map<int, const char*> not_run_;
  std::vector<std::string> findings_;
  std::vector<std::string> unseen_;
  bool worked_in_window_ = false;
  std::set<std::string> context_menus_seen_;
  std::set<int> inside_walked_;
  // The windows the screen shows with the frame alone, and the frame's last still look.
  int base_count_ = 0;
  QImage before_;
};

TEST_P(KeyboardWalkTest, ReachesByKeys) {
  ASSERT_NO_FATAL_FAILURE(WalkScreens());
  ASSERT_NO_FATAL_FAILURE(WalkMainMenu());
  for (const std::string& entry : unseen_) Note("ran without a sign on the screen: " + entry);
  ASSERT_FALSE(program_->Ended()) << "the program ended during the walk";
  std::string all;
  for (const std::string& finding : findings_) all += "\n  " + finding;
  EXPECT_TRUE(findings_.empty()) << findings_.size() << " finding(s):" << all;
}

// The parts' screens follow on from each other and, with the titles, leave nothing out.
TEST(KeyboardWalkParts, CoverEveryScreenAndTitleOnce) {
  size_t screen = 0;
  size_t title = 0;
  for (const WalkPart& part : kWalkParts) {
    if (part.end_screen > part.first_screen) {
      EXPECT_EQ(part.first_screen, screen) << part.name;
      screen = part.end_screen;
    }
    if (part.end_title > part.first_title) {
      EXPECT_EQ(part.first_title, title) << part.name;
      title = part.end_title;
    }
  }
  EXPECT_EQ(screen, kWalkScreenCount);
  EXPECT_EQ(title, kAllTitles);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, KeyboardWalkTest,
    testing::Combine(testing::Values(WalkLanguage{"ZK470Eng", 0, false}, WalkLanguage{"ZK470Ger", 1, false},
                                     WalkLanguage{"ZK470Eng", 0, true}, WalkLanguage{"ZK470Ger", 1, true}),
                     testing::ValuesIn(kWalkParts)),
    // Short: the recent-file entry names the test's folder, and a wider
    // menu than the offscreen screen would be cut in the program beside.
    [](const testing::TestParamInfo<std::tuple<WalkLanguage, WalkPart>>& info) {
      const WalkLanguage& language = std::get<0>(info.param);
      return std::string(language.setting == 0 ? "English" : "German") +
             (language.window_manager ? "Openbox" : "") + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace apptest
