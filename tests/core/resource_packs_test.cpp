/*
 * Checks the texts of the language packs ZK470Eng and ZK470Ger, from single strings through
 * dialogs and menus to what the screens show. The fixture gives each test a freshly reset process
 * with the program's resources installed. A test then either reads a pack directly by name or
 * makes it the served one with ServeLanguage, after which the loading functions answer in that
 * language. The served language is process-wide state, so whatever depends on it has to be loaded
 * after the switch and before the next one. The collecting helpers append readable lines to a
 * vector passed down to them, so that one run can report many faults together.
 */
#include "core/resource_packs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/progress_window.h"
#include "controls/optiontree/option_tree_spinner_edit.h"
#include "core/core_ids.h"
#include "core/core_resources.h"
#include "core/read_tape_command.h"
#include "core/splash_window.h"
#include "core/zk470_view_letter_export.h"
#include "dialogs/comm_error_dlg.h"
#include "dialogs/record_property_page.h"
#include "dialogs/recording_prompt_dlgs.h"
#include "document/beat_class.h"
#include "document/document_strings.h"
#include "document/profile_keys.h"
#include "gfx/recording_canvas.h"
#include "layouts/beat_page_window.h"
#include "layouts/pm_template_window.h"
#include "layouts/strip_header_area.h"
#include "layouts/template_classes_window.h"
#include "platform/ids.h"
#include "platform/process_context.h"
#include "platform/resources.h"
#include "recorder/dialogs/read_recorder_dlg.h"
#include "recorder/dialogs/recorder_search_dialogs.h"
#include "recorder/service/dialogs/raw_data_test_dlg.h"
#include "recorder/service/dialogs/zk131_test_dlg.h"
#include "recorder/service/service_resources.h"
#include "recorder/work_file.h"
#include "reports/dialogs/print_option_pages.h"
#include "reports/export_resources.h"
#include "reports/parts/print_pm_templates.h"
#include "reports/parts/print_template_pages.h"
#include "reports/print_part_table.h"
#include "tools/tool_texts.h"
#include "views/caption_areas.h"
#include "views/dialogs/auto_scroll_dlg.h"
#include "views/ecg_page_window.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_edit_window.h"
#include "views/st_scale_area.h"
#include "views/view_command_ids.h"
#include "views/view_resources.h"
#include "win/dialog_template.h"
#include "win/menu.h"
#include "win/prompt.h"

namespace {

constexpr int kSVBigeminyName = 4140;

// The last text the splash picture writes: the line under the product name.
std::string SplashSubtitle() {
  // The canvas turns the drawing calls into text lines, which makes the picture's wording
  // searchable without a screen.
  gfx::RecordingCanvas canvas;
  DrawPicture(canvas, core_ids::kSplashBitmap);
  std::string text;
  for (const std::string& line : canvas.Lines()) {
    const size_t open = line.find('"');
    // Lines of other drawing calls, and text calls without a quoted text, are passed over.
    if (!line.starts_with("DrawText") || open == std::string::npos) continue;
    // Takes what stands between the first two quotes: with quotes at 9 and 13 it is substr(10, 3).
    // Each later match overwrites the earlier one, so the last text drawn is left at the end, or
    // an empty string when none was drawn.
    text = line.substr(open + 1, line.find('"', open + 1) - open - 1);
  }
  return text;
}

// The title a service dialog opens with: they run on the program's own resources.
std::string ServiceDialogTitle(int template_id) {
  // Both guards must still be alive during the lookup below. The caption is copied into the
  // returned string before they are destroyed.
  const platform::ScopedExeResources own;
  const ScopedLanguageTemplates language;
  const win::DialogTemplate* found = win::Templates().Find(template_id);
  return found != nullptr ? found->caption : "";
}

// The caption (control -1) or a control's text of the template the program finds for id.
std::string DialogText(int template_id, int control) {
  // The control argument is an index into the template's control list, not a control id, so
  // inserting or reordering controls in a template shifts the indices the test cases below use. An
  // unknown template or an index past the end gives an empty string, which shows up as a failed
  // comparison instead of a read out of range.
  const win::DialogTemplate* found = win::Templates().Find(template_id);
  if (found == nullptr) return "";
  if (control < 0) return found->caption;
  return control < static_cast<int>(found->controls.size())
             ? found->controls[static_cast<size_t>(control)].text
             : "";
}

// What a run with nobody at the screen asks when the recorder is silent, as "caption: text".
std::string UnattendedCommErrorQuestion() {
  // The prompt is declared before the guard that installs it, so it outlives the guard. The answer
  // to the question is of no interest here; only the last logged entry is used, joined as in
  // "Communication error !: The recorder does not answer."
  win::ScriptedPrompt prompt;
  const win::ScopedPrompt scoped(prompt);
  (void)AskRetryUnattended();
  return prompt.Log().empty() ? "" : prompt.Log().back().caption + ": " + prompt.Log().back().text;
}

// State is reset both before and after each test: before, so that nothing left by earlier code
// counts, and after, so that the pack a test served does not carry over to tests of other
// fixtures.
class ResourcePacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first, because it would also undo an installation made before it.
    platform::ResetProcessState();
    InstallProgramResources();
  }
  void TearDown() override { platform::ResetProcessState(); }

  // Can be called repeatedly within one test; texts and menus loaded earlier have to be kept by
  // the caller if they are to be compared with those of the next language.
  static void ServeLanguage(const char* name) {
    platform::Resources().SetLanguagePack(FindLanguagePack(name));
    platform::Resources().UseLanguageResources();
  }
};

// One string to look up. The name serves only to identify it in a failure message, while the id
// and the prompt flag decide what is checked.
struct Id {
  std::string name;
  int id;
  bool prompt;  // a command prompt: status text, a line end, a tool tip
};

// Every string the ECG screens load: their captions, labels and menu texts, and the prompts of
// the commands of their toolbars, context menu and navigation.
std::vector<Id> ScreenStringIds() {
  // The list is put together from fixed ids, the sample window's label table, the context menu and
  // the toolbar and navigation commands. An id that arrives from two sources is merely checked
  // twice.
  std::vector<Id> ids = {
      {"time-axis caption", kCaptionStringId, false},
      {"SV bigeminy row", kSVBigeminyName, false},
      {"strip toolbar title", CECGStripWnd::kToolBarTitleString, false},
      {"RR box", CSampleHeaderArea::kRRModeString, false},
      {"caliper box", CSampleHeaderArea::kCaliperString, false},
      {"per minute", 16001, false},
      {"seconds unit", 16003, false},
      {"millivolt unit", 16004, false},
      {"channels caption", ecgpage::kChannelsCaption, false},
      {"analysed channels caption", ecgpage::kAnalysedChannelsCaption, false},
      {"reanalysis question", ecgpage::kConfirmReanalysis, false},
      {"reanalysis aborted", ecgpage::kReanalysisAborted, false},
      {"auto-scroll start", TAutoScrollDlg::kStartText, false},
      {"auto-scroll stop", TAutoScrollDlg::kStopText, false},
      {"ST scale trend", CSTScaleArea::kTrendCaption, false},
      {"ST scale ST", CSTScaleArea::kSTCaption, false},
      {"ST scale level", CSTScaleArea::kLevelCaption, false},
      {"ST scale slope", CSTScaleArea::kSlopeCaption, false},
  };
  // Read from the window's own table, so a label added there is checked without a change here.
  for (const platform::TextRow& label : SampleWindowTexts())
    ids.push_back({"label " + std::string(label.english), label.id, false});

  const win::Menu menu = CECGStripWnd::BuildContextMenu();
  // The menu texts have consecutive ids in the order of the menu's lines, and separators take
  // none. For a first line, a separator and a second line, the ids are kMenuTextFirst and
  // kMenuTextFirst + 1. The counter therefore moves only when a line with a text is added.
  int text_id = CECGStripWnd::kMenuTextFirst;
  for (size_t i = 0; i < menu.Count(); ++i) {
    const win::MenuItem& item = menu.At(i);
    if (item.separator) continue;
    ids.push_back({"menu text " + item.text, text_id++, false});
    // Each line stands for two strings: its menu text under the running id, and its prompt under
    // the id of the command itself.
    ids.push_back({"menu prompt " + item.text, item.id, true});
  }

  const int commands[] = {
      // strip toolbar
      CECGStripWnd::kCmdTakeCursor, CECGStripWnd::kCmdUserMarker, CECGStripWnd::kCmdSlower,
      CECGStripWnd::kCmdFaster, CECGStripWnd::kCmdLarger, CECGStripWnd::kCmdSmaller,
      // page toolbar
      cmd::kCentrePage, cmd::kPrintEventStrips, cmd::kPreviousPageOfPage, cmd::kNextPageOfPage,
      cmd::kPageSlower, cmd::kPageFaster, cmd::kPageLarger, cmd::kPageSmaller, cmd::kChannels,
      cmd::kAnalysedChannels, cmd::kAutoScroll,
      // sample toolbar
      CECGSampleWnd::kCmdTakeExample, CECGSampleWnd::kCmdNextExample,
      // navigation
      cmd::kPreviousEvent, cmd::kNextEvent, cmd::kSelectOccurringKinds, cmd::kClearKindSelection,
      cmd::kSetMark, cmd::kReturnToMark, cmd::kGoToHRMin, cmd::kGoToHRMax, cmd::kGoToSinusHRMin,
      cmd::kGoToSinusHRMax, cmd::kGoToRRMin, cmd::kGoToRRMax, cmd::kGoToNNMin, cmd::kGoToNNMax, cmd::kGoToST1,
      cmd::kGoToST2, cmd::kGoToST3};
  // A command's prompt is stored under the command's own id, so no separate table of string ids is
  // needed.
  for (const int id : commands) ids.push_back({"command " + std::to_string(id), id, true});
  return ids;
}

// The screens fill each pack in turn; one that reused another's id would change its texts.
TEST_F(ResourcePacksTest, NoScreenTakesAnotherScreensStringIds) {
  // Comparing with an empty vector rather than asking whether the list is empty makes a failure
  // print the conflicting ids.
  EXPECT_EQ(platform::Resources().ExePack().Conflicts(), std::vector<int>{});
  for (const char* name : {"ZK470Eng", "ZK470Ger"}) {
    const platform::ResourcePack* pack = FindLanguagePack(name);
    // Stops the test here, since the pack is dereferenced on the next line.
    ASSERT_NE(pack, nullptr) << name;
    EXPECT_EQ(pack->Conflicts(), std::vector<int>{}) << name;
  }
}

// Each line of a menu shows a text in German where it shows one in English, down every pop-up; a
// line other than a separator names a text its pack has.
void CollectUntranslated(const win::Menu& english, const win::Menu& german, const std::string& where,
                         std::vector<std::string>& faults) {
  // The loop reads both menus by the same index, so their lengths must agree. A failed assertion
  // leaves only this call: the caller goes on with its next line or menu, and the test is still
  // marked as failed. The googletest ASSERT macros also require the function to return void.
  ASSERT_EQ(english.Count(), german.Count()) << where;
  for (size_t i = 0; i < english.Count(); ++i) {
    const win::MenuItem& e = english.At(i);
    const win::MenuItem& g = german.At(i);
    if (!e.text.empty() && g.text.empty()) faults.push_back(where + ": \"" + e.text + "\"");
    // Catches a line empty in both languages, which the comparison above lets through because it
    // starts from a non-empty English text.
    if (!e.separator && e.text.empty())
      faults.push_back(where + ": line " + std::to_string(i) + " has no text");
    // The path grows with each level and uses the English texts, so a fault deep in a pop-up can
    // be found from its message.
    if (e.popup && g.popup) CollectUntranslated(*e.popup, *g.popup, where + " > " + e.text, faults);
  }
}

// Dialogs and menus keep their texts in rows with both languages: none may lack its German.
TEST_F(ResourcePacksTest, EveryDialogAndMenuLineHasItsGermanText) {
  EXPECT_EQ(win::Templates().MissingGerman(), std::vector<int>{});
  const std::vector<int> ids = MenuIdsIn("ZK470Ger");
  // Without this check an empty list would let the loop below run zero times and the test pass.
  ASSERT_FALSE(ids.empty());
  std::vector<std::string> faults;
  for (const int id : ids) {
    // LoadMenuResource takes only an id and answers in the served language, so each load has to
    // follow its own switch. The English menu is kept in a local while the German one is loaded.
    ServeLanguage("ZK470Eng");
    const std::optional<win::Menu> english = LoadMenuResource(id);
    ServeLanguage("ZK470Ger");
    const std::optional<win::Menu> german = LoadMenuResource(id);
    // Both menus are dereferenced next, so a menu missing in either language ends the test with
    // its id.
    ASSERT_TRUE(english && german) << id;
    CollectUntranslated(*english, *german, "menu " + std::to_string(id), faults);
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// The pop-up of a menu whose lines run the command; nullptr when none does.
const win::Menu* PopupRunning(const win::Menu& menu, int command) {
  // Searches depth first: the direct lines of a pop-up are compared before the pop-ups below it. A
  // command on the top level of the given menu is not found, as it belongs to no pop-up. The
  // returned pointer refers into the menu passed in and is valid only as long as that menu lives.
  for (size_t i = 0; i < menu.Count(); ++i) {
    const win::MenuItem& item = menu.At(i);
    if (!item.popup) continue;
    for (size_t k = 0; k < item.popup->Count(); ++k)
      if (item.popup->At(k).id == command) return item.popup.get();
    if (const win::Menu* deeper = PopupRunning(*item.popup, command)) return deeper;
  }
  return nullptr;
}

// The main menu's "Print part" lines are the part table's: a line for each part that has one, in
// the table's order, running the part's first command with the part's menu text and prompt in the
// language shown; the part printed at a position has no line.
TEST_F(ResourcePacksTest, PrintPartLinesFollowThePartTable) {
  // The first part's command serves to locate the pop-up in the main menu. The first row must
  // therefore be one with a menu line, or the search below finds nothing.
  const TPrintPartRow& first = PrintPartTable().front();
  for (const bool german : {false, true}) {
    ServeLanguage(german ? "ZK470Ger" : "ZK470Eng");
    const std::optional<win::Menu> menu = LoadMenuResource(core_ids::kDocumentResource);
    ASSERT_TRUE(menu.has_value());
    const win::Menu* print_part = PopupRunning(*menu, first.commands[0]);
    ASSERT_NE(print_part, nullptr) << german;
    // Command and text are compared as pairs and in sequence, so a missing, extra or swapped line
    // fails just as a wrong text does. Every line of the pop-up counts, separators included.
    std::vector<std::pair<int, std::string>> shown;
    for (size_t i = 0; i < print_part->Count(); ++i)
      shown.emplace_back(print_part->At(i).id, print_part->At(i).text);
    std::vector<std::pair<int, std::string>> wanted;
    for (const TPrintPartRow& row : PrintPartTable()) {
      // A null English text marks a part without a line of its own in the menu.
      if (row.menu.english == nullptr) continue;
      wanted.emplace_back(row.commands[0], german ? row.menu.german : row.menu.english);
      // The prompt is looked up under the command's id, and in the language served at the top of
      // this loop.
      EXPECT_EQ(platform::LoadString(row.commands[0]),
                german ? row.menu.prompt_german : row.menu.prompt_english);
    }
    EXPECT_EQ(shown, wanted) << german;
    // This command prints strips at a position, so it must not turn up in any pop-up of the main
    // menu.
    EXPECT_EQ(PopupRunning(*menu, cmd::kPrintEventStrips), nullptr);
  }
}

// The access key of a text (the character after a single "&"), folded to lower case, Umlauts
// too; empty for none.
std::string AccessKeyOf(std::string_view text) {
  // Two ampersands stand for a literal one and are skipped together: in "Save && &Exit" the search
  // passes the pair and returns "e". The loop ends one character early, so an ampersand at the
  // very end is no key and the character after it is never read out of range.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[i + 1]);
    // Folding the case makes "&Delete" and "&draw" count as the same key, "d".
    if (lead < 0x80) return std::string(1, static_cast<char>(std::tolower(lead)));
    // The texts are UTF-8, so a key outside ASCII takes several bytes: two when the first byte has
    // the form 110xxxxx, otherwise three are taken. For the capital Umlauts, setting bit 0x20 of
    // the second byte gives the small letter: Ö is C3 96 and becomes C3 B6, which is ö.
    std::string key(text.substr(i + 1, (lead & 0xE0) == 0xC0 ? 2 : 3));
    // Ä Ö Ü as ä ö ü.
    if (key.size() == 2 && static_cast<unsigned char>(key[0]) == 0xC3 && (key[1] & 0xE0) == 0x80)
      key[1] |= 0x20;
    return key;
  }
  return {};
}

// A label with a word in it; a code such as "1A:" has no letter to spare for a key.
bool HasWord(std::string_view text) {
  // A byte with the high bit set belongs to a multi-byte UTF-8 character such as an Umlaut and
  // counts as a letter. The cast is needed because std::isalpha is undefined for negative values.
  const auto letter = [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || (c & 0x80) != 0;
  };
  // Two neighbouring letters make a word: "Ch 3" has one, while "1A:" has only a single letter
  // between a digit and a colon. Writing the bound as i + 1 also keeps an empty text from wrapping
  // the unsigned size.
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (letter(text[i]) && letter(text[i + 1])) return true;
  return false;
}

void CollectRepeatedKeys(const std::vector<std::string>& texts, const std::string& where,
                         std::vector<std::string>& faults) {
  // Groups the texts by key, leaving out those without one. The map is sorted, so the faults come
  // out in the same order on each run.
  std::map<std::string, std::vector<std::string>> by_key;
  for (const std::string& text : texts) {
    const std::string key = AccessKeyOf(text);
    if (!key.empty()) by_key[key].push_back(text);
  }
  for (const auto& [key, shown] : by_key) {
    // A key used once is in order; a repeated one gives a single fault line that names all the
    // texts sharing it, rather than one line per pair.
    if (shown.size() < 2) continue;
    std::string line = where + ": " + key + " on";
    for (const std::string& text : shown) line += " \"" + text + "\"";
    faults.push_back(line);
  }
}

// One menu and each of its pop-ups: a key once per level.
void CollectMenuKeys(const win::Menu& menu, const std::string& where, std::vector<std::string>& faults) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < menu.Count(); ++i) {
    const win::MenuItem& item = menu.At(i);
    if (item.separator) continue;
    // Drops the shortcut column after the tab, so "&Copy\tCtrl+C" is kept as "&Copy". Without a
    // tab, find returns npos and the whole text stays.
    texts.push_back(item.text.substr(0, item.text.find('\t')));
    // The pop-up collects into a list of its own, so the same letter may appear again on another
    // level.
    if (item.popup) CollectMenuKeys(*item.popup, where + " > " + item.text, faults);
  }
  CollectRepeatedKeys(texts, where, faults);
}

// A field a user types a value into or chooses one in. Push buttons give commands, and the arrows
// choose within a group of radio buttons.
bool TakesInput(const win::ControlTemplate& control) {
  switch (control.kind) {
    case win::ControlKind::kEdit:
      // A read-only edit field only shows a value, so it needs no key.
      return (control.style & win::kEsReadOnly) == 0;
    case win::ControlKind::kCheckBox:
    case win::ControlKind::kComboBox:
    case win::ControlKind::kComboDropList:
    case win::ControlKind::kListBox:
    case win::ControlKind::kListView:
    case win::ControlKind::kSlider:
    case win::ControlKind::kDateTimePicker:
      // A control taken out of the tab order is not asked to have a key.
      return (control.flags & win::kCtlNoTabStop) == 0;
    default:
      return false;
  }
}

// A dialog's keys: each once, and one on every labelled field. A button or box names itself; a
// field is named by the text just before it.
void CollectDialogKeys(const win::DialogTemplate& dialog, const std::string& where,
                       std::vector<std::string>& faults) {
  // The twelve ectopic kinds of the ECG samples page share the few letters of "SV" and "V" and
  // their pattern names: not every one of them can have a key of its own.
  const bool all_fields = dialog.id != TPrintSamplesDlg::kTemplateId;
  // Gathers the texts in which an ampersand marks a key: buttons, boxes, labels and group frames.
  // The text of an edit field or list is left out, since an ampersand there would be content.
  std::vector<std::string> texts;
  const win::ControlTemplate* before = nullptr;
  for (const win::ControlTemplate& control : dialog.controls) {
    const std::string text = control.text != nullptr ? control.text : "";
    const bool names_itself =
        control.kind == win::ControlKind::kPushButton || control.kind == win::ControlKind::kDefPushButton ||
        control.kind == win::ControlKind::kCheckBox || control.kind == win::ControlKind::kRadioButton;
    if (names_itself || control.kind == win::ControlKind::kStatic ||
        control.kind == win::ControlKind::kGroupBox)
      texts.push_back(text);
    // Worked out anew for each control. A label "&Name:" followed by an edit field gives that
    // field the key "n"; if a combo box follows the edit field, its predecessor is no label, so
    // its own label stays empty and no key is demanded of it.
    std::string label;
    if (names_itself) {
      label = text;
    } else if (before != nullptr && before->kind == win::ControlKind::kStatic && before->text != nullptr) {
      label = before->text;
    }
    // The exempt page is excused only from having a key on each field; its repeated keys are still
    // reported at the end of this function. A label without a word is excused on any page.
    if (all_fields && TakesInput(control) && HasWord(label) && AccessKeyOf(label).empty())
      faults.push_back(where + ": no key for \"" + label + "\"");
    // Moves on for every kind of control, so only the immediate predecessor in the template's
    // order can act as a label.
    before = &control;
  }
  CollectRepeatedKeys(texts, where, faults);
}

// Alt with a letter must reach one control or entry: every dialog, menu and context menu, in
// both languages.
TEST_F(ResourcePacksTest, AccessKeysAreUniqueAndEveryLabelledFieldHasOne) {
  // Faults of both languages are gathered first and reported at the end, so a collision in one
  // dialog does not hide those in the next.
  std::vector<std::string> faults;
  for (const char* pack : {"ZK470Eng", "ZK470Ger"}) {
    // Needed for the menus, which come in the served language. The dialogs are fetched by pack
    // name.
    ServeLanguage(pack);
    const std::vector<int> dialogs = win::Templates().IdsIn(pack);
    // A lower bound on the count keeps the test from passing because hardly any dialogs were
    // registered.
    EXPECT_GT(dialogs.size(), 50u) << pack;
    for (const int id : dialogs) {
      const win::DialogTemplate* dialog = win::Templates().FindIn(pack, id);
      CollectDialogKeys(*dialog,
                        std::string(pack) + " dialog " + std::to_string(id) + " \"" +
                            (dialog->caption != nullptr ? dialog->caption : "") + "\"",
                        faults);
    }
    for (const int id : MenuIdsIn(pack)) {
      const std::optional<win::Menu> menu = LoadMenuResource(id);
      if (menu) CollectMenuKeys(*menu, std::string(pack) + " menu " + std::to_string(id), faults);
    }
    // The menus from here on come from functions rather than from menu ids, so the loop over
    // MenuIdsIn does not reach them and they have to be named one by one.
    CollectMenuKeys(CECGStripWnd::BuildContextMenu(), std::string(pack) + " ECG strip menu", faults);
    CollectMenuKeys(CBeatPageWnd::BuildContextMenu(), std::string(pack) + " beat page menu", faults);
    CollectMenuKeys(TemplateClassMenu(), std::string(pack) + " template class menu", faults);
    CollectMenuKeys(controls::COptionTreeSpinnerEdit::EditMenu(), std::string(pack) + " spinner field menu",
                    faults);
  }
  // Each fault becomes a failure of its own, and ADD_FAILURE does not end the test, so the
  // complete list is printed.
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(ResourcePacksTest, EveryStringOfTheECGScreensIsInBothLanguages) {
  const std::vector<Id> ids = ScreenStringIds();
  // Guards against a list that shrank because one of its sources came back empty.
  ASSERT_GT(ids.size(), 100u);
  for (const char* pack_name : {"ZK470Eng", "ZK470Ger"}) {
    const platform::ResourcePack* pack = FindLanguagePack(pack_name);
    ASSERT_NE(pack, nullptr) << pack_name;
    for (const Id& c : ids) {
      SCOPED_TRACE(std::string(pack_name) + ": " + c.name);
      // Asks the pack itself rather than platform::LoadString, so the result does not depend on
      // which language is being served.
      const std::optional<std::string> text = pack->FindString(c.id);
      ASSERT_TRUE(text.has_value()) << c.id;
      EXPECT_FALSE(text->empty());
      if (c.prompt) {
        // A prompt holds the status text, a line end and the tool tip, and both parts must have
        // content. "Stop\n" has its line end at 4 and size 5, so 5 < 5 fails for want of a tool
        // tip; "\nStop" has it at 0 and fails for want of a status text.
        const size_t line_end = text->find('\n');
        ASSERT_NE(line_end, std::string::npos) << *text;
        EXPECT_GT(line_end, 0u) << "no status text: " << *text;
        EXPECT_LT(line_end + 1, text->size()) << "no tool tip: " << *text;
      }
    }
  }
}

// What the screens show once a language is chosen: the German texts, and among them the channel
// names, which the English sample-window table used to overwrite in the German pack.
TEST_F(ResourcePacksTest, ScreensShowTheTextsOfTheChosenLanguage) {
  // The text is held as a function, not a value, because it must be loaded once per language. A
  // plain function pointer is enough as long as the lambdas capture nothing.
  struct Case {
    const char* what;
    std::string (*load)();
    const char* english;
    const char* german;
  };
  // Building this table loads nothing; the lambdas run in the loop at the end, after a language is
  // served. Offsets count from zero, so kChannelLabelString + 2 is "Ch 3". In the DialogText cases
  // the second argument is the control's position in its template, with -1 for the caption.
  const Case kCases[] = {
      {"menu entry",
       [] { return CECGStripWnd::BuildContextMenu().FindItem(CECGStripWnd::kCmdDeleteBeat)->text; },
       "&Delete beat", "Schlag &löschen"},
      {"strip tool tip", [] { return ToolTipOfCommand(CECGStripWnd::kCmdSlower); }, "Slower paper",
       "Langsamer"},
      {"page tool tip", [] { return ToolTipOfCommand(cmd::kAutoScroll); }, "Auto-scroll",
       "Automatisch blättern"},
      {"sample tool tip", [] { return ToolTipOfCommand(CECGSampleWnd::kCmdNextExample); }, "Next example",
       "Nächstes Beispiel"},
      {"channel label", [] { return platform::LoadString(CECGSampleWnd::kChannelLabelString + 2); }, "Ch 3",
       "Kanal 3"},
      {"caption", [] { return platform::LoadString(kCaptionStringId); }, "Time of day", "Uhrzeit"},
      {"SV bigeminy row", [] { return platform::LoadString(kSVBigeminyName); }, "SV bigem./trigem.",
       "SV-Bigem./Trigem."},
      {"atrial fibrillation label",
       [] { return platform::LoadString(kFirstClassLabelString + kClassAtrialFibrillation); }, "AFib", "VHF"},
      {"letter export folder picker", [] { return platform::LoadString(export_cmd::kLetterFolderTitle); },
       "Export To", "Exportieren nach"},
      {"RR export folder picker", [] { return platform::LoadString(kIdsRRFolderTitle); },
       "Export RR distance To", "RR-Abstände exportieren nach"},
      {"RR export without beats", [] { return platform::LoadString(kIdsNoRRDistances); },
       "No RR distances found", "Keine RR-Abstände gefunden"},
      {"pacemaker menu move", [] { return platform::LoadString(CPMTemplateWnd::kMoveMenuString); },
       "Move member to", "Element verschieben nach"},
      {"pacemaker menu merge", [] { return platform::LoadString(CPMTemplateWnd::kMergeMenuString); },
       "Merge class into", "Klasse zusammenführen mit"},
      {"damaged recording",
       [] {
         // A file name is filled in so that the whole sentence is compared, including the place
         // where each language puts the name.
         return document::FormatText(document::DocString(document::strings::kRecordingDamaged), "a.QRS");
       },
       "The recording a.QRS cannot be read: the file is damaged or not a recording.",
       "Die Aufzeichnung a.QRS kann nicht gelesen werden: Die Datei ist beschädigt oder keine Aufzeichnung."},
      {"missing data file", [] { return document::DocString(document::strings::kDataFileMissing); },
       "ECG datafile not found! ", "EKG-Datei nicht gefunden! "},
      {"arrhythmia duration unit", [] { return CRecordPropertyPage(nullptr).arrhythmia_duration_unit; },
       "[sec]", "[s]"},
      {"splash subtitle", SplashSubtitle, "Holter ECG workstation", "Holter-EKG-Arbeitsplatz"},
      {"command tester title", [] { return ServiceDialogTitle(TZK131TestDlg::kTemplateId); }, "ZK-131 Test",
       "ZK-131-Test"},
      {"raw data test title", [] { return ServiceDialogTitle(TRawDataTestDlg::kTemplateId); },
       "Raw Data Test", "Rohdatentest"},
      {"read-out title", [] { return DialogText(TReadRecorderDlg::kTemplateId, -1); }, "Read ZK-131 SD-Card",
       "SD-Karte des ZK-131 lesen"},
      {"read-out label", [] { return DialogText(TReadRecorderDlg::kTemplateId, 0); }, "Read ECG-data...",
       "EKG-Daten lesen..."},
      {"communication error title", [] { return DialogText(TCommErrorDlg::kTemplateId, -1); },
       "Communication error !", "Kommunikationsfehler !"},
      {"communication error hint", [] { return DialogText(TCommErrorDlg::kTemplateId, 3); },
       "Possible causes:", "Mögliche Ursachen:"},
      {"unattended communication error", UnattendedCommErrorQuestion,
       "Communication error !: The recorder does not answer.",
       "Kommunikationsfehler !: Der Rekorder antwortet nicht."},
      {"two-channel recorder prompt", [] { return DialogText(TRecordingPromptDlg::kZK130TemplateId, 4); },
       "Attach the electrodes of the two channels, then press OK to program the recorder.",
       "Legen Sie die Elektroden der zwei Kanäle an und drücken Sie OK, um den Rekorder zu programmieren."},
      {"three-channel recorder prompt", [] { return DialogText(TRecordingPromptDlg::kZK133TemplateId, 0); },
       "Prepare the ZK-130/3 for the new recording:", "Bereiten Sie den ZK-130/3 für die neue Aufnahme vor:"},
      {"card recorder prompt", [] { return DialogText(TRecordingPromptDlg::kZK131TemplateId, 1); },
       "1. Insert a new battery and the SD card.", "1. Legen Sie eine neue Batterie und die SD-Karte ein."},
      {"card recorder cable", [] { return DialogText(TRecordingPromptDlg::kZK131TemplateId, 2); },
       "2. Connect the recorder and the PC with the USB cable.",
       "2. Verbinden Sie Rekorder und PC mit dem USB-Kabel."},
      {"card recorder colours", [] { return DialogText(TRecordingPromptDlg::kZK131UnitsTemplateId, 4); },
       "Attach the electrodes of the three channels (AHA colours), then press OK to program the recorder.",
       "Legen Sie die Elektroden der drei Kanäle an (AHA-Farben) und drücken Sie OK, um den Rekorder zu "
       "programmieren."},
      {"template print options tab", [] { return DialogText(TPrintCfgTemplates::kTemplateId, -1); },
       "Templates", "Klassen"},
      {"template print options", [] { return DialogText(TPrintCfgTemplates::kTemplateId, 0); },
       "Print the templates of", "Klassen drucken von"},
      {"report contents template switch", [] { return DialogText(TPrintUserDlg::kTemplateId, 14); },
       "Te&mplates", "Kla&ssen"},
      {"report contents pacemaker switch", [] { return DialogText(TPrintUserDlg::kTemplateId, 15); },
       "Pa&cemaker templates", "S&chrittmacherklassen"},
      {"printed template title", [] { return platform::LoadString(TPrintTemplatePages::kPageTitleString); },
       "Beat templates", "Schlagklassen"},
      {"printed pacemaker title", [] { return platform::LoadString(TPrintPMTemplates::kPageTitleString); },
       "Pacemaker templates", "Schrittmacherklassen"},
      {"pacemaker class default name", [] { return ShownPacemakerName(0, "PM Template 1A"); },
       "PM Template 1A", "SM-Klasse 1A"},
      {"SD-card import picker", [] { return platform::LoadString(tools::kIdsRawPickTitle); },
       "Import multiple RAW SDCard files", "Mehrere RAW-SD-Karten importieren"},
      {"imported file line",
       [] { return document::FormatText(platform::LoadString(tools::kIdsFileImported), "a.RAW"); },
       "File: a.RAW - imported", "Datei: a.RAW - importiert"},
      {"KEKG import picker", [] { return platform::LoadString(tools::kIdsKekgPickTitle); },
       "Import multiple Kestrova EKG files", "Mehrere Kestrova-EKG-Dateien importieren"},
      {"BIN export picker", [] { return platform::LoadString(tools::kIdsBinPickTitle); },
       "Select Files to export to BIN Format", "Dateien für den BIN-Export auswählen"},
      {"CMP repair picker", [] { return platform::LoadString(tools::kIdsRepairPickTitle); },
       "Repair Files - Select CMP", "Dateien reparieren - CMP-Datei wählen"},
      {"progress window before its caption", [] { return CProgressWindow().Caption(); }, "Progress",
       "Fortschritt"},
      {"tape program message", [] { return TapeResultMessage(6).value_or(""); }, "No cassette inserted",
       "Keine Kassette eingelegt."},
      {"read-out work file in the way", [] { return WorkFileErrorText(ELOOP); },
       "a symbolic link stands in its place", "an ihrer Stelle steht eine symbolische Verknüpfung"},
  };
  for (const auto& [pack_name, german] : {std::pair{"ZK470Eng", false}, std::pair{"ZK470Ger", true}}) {
    // Has to come before the cases are run, as they all read whatever language is being served at
    // that moment.
    ServeLanguage(pack_name);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(pack_name) + ": " + c.what);
      // A mismatch does not stop the loop, and the trace names the pack and the case, so one run
      // shows all wrong texts in both languages.
      EXPECT_EQ(c.load(), german ? c.german : c.english);
    }
  }
}

// Without any pack the context menu still has its English texts; tool tips are simply absent.
TEST_F(ResourcePacksTest, ContextMenuKeepsItsTextsWithoutPacks) {
  // The fixture has already installed the resources, so they are removed again here before the
  // menu is built.
  platform::ResetProcessState();
  const win::Menu menu = CECGStripWnd::BuildContextMenu();
  // The item is dereferenced on the next line, so a missing one has to end the test here.
  ASSERT_NE(menu.FindItem(CECGStripWnd::kCmdCaliper), nullptr);
  EXPECT_EQ(menu.FindItem(CECGStripWnd::kCmdCaliper)->text, "Ca&liper");
  EXPECT_EQ(ToolTipOfCommand(CECGStripWnd::kCmdCaliper), "");
}

}  // namespace
