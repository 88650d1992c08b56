/*
 * Runs dialogs and property sheets through their whole life: building controls from templates,
 * loading members into them, keyboard input, validation, saving and closing. Modal tests queue
 * steps with DriveModal before DoModal, which blocks while the steps act as the user; expectations
 * inside a step see the open dialog, those after it the saved members. The fixture registers the
 * template tables and creates the main window that serves as owner. Further tests cover the choice
 * of a template by language pack, dialogs ended by a worker thread or a timer, and sheets whose
 * pages are created when first shown.
 */
#include "win/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/worker.h"
#include "win/data_exchange.h"
#include "win/property_sheet.h"
#include "win/win_fixture.h"

namespace win {
namespace {

using testing_support::WinTest;

constexpr int kTemplate = 500;
constexpr int kEditLength = 1226;
constexpr int kEditName = 1227;
constexpr int kCheck = 1064;
// The three round buttons use consecutive ids, 1100 to 1102; the tests reach the others as kRadio1
// + 1 and kRadio1 + 2.
constexpr int kRadio1 = 1100;
constexpr int kCombo = 1200;

// Positions and sizes are in dialog units. The order of the rows is also the tab order, and
// kCtlGroup on the first round button and on the combo box marks where the radio group starts and
// ends.
constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::kStatic, "Length (0..30):", 7, 7, 60, 8},
    {kEditLength, ControlKind::kEdit, "", 70, 5, 40, 12},
    {kEditName, ControlKind::kEdit, "", 70, 20, 80, 12},
    {kCheck, ControlKind::kCheckBox, "Enabled", 7, 35, 60, 10},
    {kRadio1, ControlKind::kRadioButton, "One", 7, 50, 40, 10, 0, kCtlGroup},
    {kRadio1 + 1, ControlKind::kRadioButton, "Two", 50, 50, 40, 10},
    {kRadio1 + 2, ControlKind::kRadioButton, "Three", 93, 50, 40, 10},
    {kCombo, ControlKind::kComboDropList, "", 7, 65, 80, 60, 0, kCtlGroup},
    {kIdOk, ControlKind::kDefPushButton, "OK", 100, 90, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 155, 90, 50, 14},
};
// Labels with keys before the fields they name; the unit after the length is a label without one.
constexpr int kKeysTemplate = 501;
constexpr ControlTemplate kKeyControls[] = {
    {-1, ControlKind::kStatic, "&Length:", 7, 7, 40, 8},
    {kEditLength, ControlKind::kEdit, "", 50, 5, 40, 12},
    {-1, ControlKind::kStatic, "[min]", 95, 7, 20, 8},
    {-1, ControlKind::kStatic, "&Name:", 7, 22, 40, 8},
    {kEditName, ControlKind::kEdit, "", 50, 20, 80, 12},
    {kCheck, ControlKind::kCheckBox, "&Enabled", 7, 35, 60, 10},
    {-1, ControlKind::kStatic, "&Kind:", 7, 52, 40, 8},
    {kCombo, ControlKind::kComboDropList, "", 50, 50, 80, 60},
    {kIdOk, ControlKind::kDefPushButton, "OK", 100, 90, 50, 14},
    {kIdCancel, ControlKind::kPushButton, "Cancel", 155, 90, 50, 14},
};
constexpr DialogTemplate kDialogs[] = {{kTemplate, "Settings", 212, 110, kControls},
                                       {kKeysTemplate, "Keys", 212, 110, kKeyControls}};

// Page templates of a sheet: a length page and a name page.
constexpr ControlTemplate kLengthPage[] = {{kEditLength, ControlKind::kEdit, "", 70, 5, 40, 12}};
constexpr ControlTemplate kNamePage[] = {{kEditName, ControlKind::kEdit, "", 70, 5, 80, 12}};
// One page is wider and the other higher, so a sheet that fits both must take its width from the
// first and its height from the second.
constexpr DialogTemplate kPages[] = {{600, "Tape", 200, 100, kLengthPage, true},
                                     {601, "User", 180, 120, kNamePage, true}};

class SettingsDialog : public Dialog {
 public:
  SettingsDialog() : Dialog(kTemplate) {}
  int length = 10;
  std::string name = "Smith";
  int enabled = 1;
  // An index within the group, not a control id: 2 stands for the third button, and -1 for none
  // checked.
  int radio = 2;
  int combo = 1;
  Edit name_edit;

 protected:
  bool OnInitDialog() override {
    // The entries go in before the base call, so that index 1 has something to select when the
    // members are loaded.
    auto* combo_box = Item<ComboBox>(kCombo);
    combo_box->AddString("A");
    combo_box->AddString("B");
    return Dialog::OnInitDialog();
  }
  // One function serves both directions, loading the controls and saving from them. Each check
  // stands right after the exchange of its value, so a refusal points at the control exchanged
  // last.
  void DoDataExchange(DataExchange& dx) override {
    // Binds the member to the control before the text exchange for the same id, which then works
    // on name_edit.
    DdxControl(dx, kEditName, name_edit);
    DdxText(dx, kEditLength, length);
    DdvMinMaxInt(dx, length, 0, 30);
    DdxText(dx, kEditName, name);
    // While loading this also gives the edit its limit of 8; while saving it checks the text.
    DdvMaxChars(dx, name, 8);
    DdxCheck(dx, kCheck, enabled);
    DdxRadio(dx, kRadio1, radio);
    DdxCBIndex(dx, kCombo, combo);
  }
};

class DialogTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    // Both tables must be registered before a dialog is run, since a dialog knows its template by
    // number alone.
    Templates().Add(platform::Resources().ExePack(), kDialogs);
    Templates().Add(platform::Resources().ExePack(), kPages);
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 800, 600}, kWsPopup | kWsVisible));
    Windows().SetMainWindow(&main_);
  }

  // Expects a Dialog that has an Edit under this id; both lookups are dereferenced directly.
  static Edit& EditOf(Window* dialog, int id) { return *dynamic_cast<Dialog*>(dialog)->Item<Edit>(id); }

  Window main_;
};

TEST_F(DialogTest, ATemplateBuildsTheControlsAndTheDialogRunsModallyOverItsDisabledOwner) {
  SettingsDialog dialog;
  // Set inside the step and tested after DoModal, so the test cannot pass with the step left out.
  bool checked = false;
  DriveModal({[&](Window* modal) {
    checked = true;
    ASSERT_EQ(modal, &dialog);
    EXPECT_EQ(dialog.GetWindowText(), "Settings");
    // A horizontal unit is 1.5 pixels and a vertical one 1.625: 212 x 1.5 = 318, and 110 x 1.625 =
    // 178.75, cut to 178.
    EXPECT_EQ(dialog.GetClientRect(), (gfx::Rect{0, 0, 318, 178}));  // 212 x 110 dialog units
    auto* edit = dialog.Item<Edit>(kEditLength);
    ASSERT_NE(edit, nullptr);
    // By the same factors 70 becomes 105, 5 becomes 8, the right edge 110 becomes 165 and the
    // bottom edge 17 becomes 27.
    EXPECT_EQ(edit->GetWindowRectInParent(), (gfx::Rect{105, 8, 165, 27}));
    EXPECT_EQ(dialog.GetDlgItem(kEditName), &dialog.name_edit);  // the member took the template's place
    EXPECT_FALSE(main_.IsWindowEnabled());
    // Loaded from the members; the focus on the first tab stop, its text selected.
    EXPECT_EQ(edit->GetWindowText(), "10");
    EXPECT_EQ(dialog.name_edit.GetWindowText(), "Smith");
    EXPECT_EQ(dialog.name_edit.GetLimitText(), 8);
    EXPECT_EQ(dialog.IsDlgButtonChecked(kCheck), 1);
    EXPECT_EQ(dialog.IsDlgButtonChecked(kRadio1 + 2), 1);
    EXPECT_EQ(dialog.Item<ComboBox>(kCombo)->GetCurSel(), 1);
    EXPECT_EQ(Windows().GetFocus(), edit);
    EXPECT_EQ(edit->GetSel(), (std::pair<int, int>{0, 2}));
    // The user changes everything and presses Enter.
    edit->SetTextFromUser("25");
    dialog.name_edit.SetTextFromUser("Miller");
    // The box was loaded as checked, so one click clears it and enabled is saved as 0.
    dialog.Item<Button>(kCheck)->Click();
    dialog.Item<Button>(kRadio1)->Click();
    dialog.Item<ComboBox>(kCombo)->SelectFromUser(0);
    Windows().PressKey(kVkReturn);
  }});
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_TRUE(checked);
  // The window is gone after DoModal, but the members of the C++ object remain and carry the
  // results.
  EXPECT_FALSE(dialog.IsWindow());
  EXPECT_TRUE(main_.IsWindowEnabled());
  EXPECT_EQ(dialog.length, 25);
  EXPECT_EQ(dialog.name, "Miller");
  EXPECT_EQ(dialog.enabled, 0);
  EXPECT_EQ(dialog.radio, 0);
  EXPECT_EQ(dialog.combo, 0);
}

TEST_F(DialogTest, ValidationRefusesWithTheStandardMessageAndKeepsTheDialogOpen) {
  struct Case {
    const char* typed;
    const char* message;
  };
  // Two kinds of refusal: a whole number outside 0 to 30 gets the range message, and text that is
  // no number gets the other. The last case does not fit an int, so it counts as no integer
  // instead of one out of range.
  const Case refused[] = {
      {"31", "Please enter an integer between 0 and 30."},
      {"-1", "Please enter an integer between 0 and 30."},
      {"abc", "Please enter an integer."},
      {"", "Please enter an integer."},
      {"12x", "Please enter an integer."},
      {"99999999999", "Please enter an integer."},
  };
  SettingsDialog dialog;
  std::vector<std::function<void(Window*)>> steps;
  for (const Case& c : refused) {
    // The case is copied into the step because the step runs later, inside DoModal, when this loop
    // is over.
    steps.push_back([&, c](Window* modal) {
      SCOPED_TRACE(c.typed);
      // Emptied for each case, so that exactly one message can be expected below.
      prompt_.ClearLog();
      Edit& edit = EditOf(modal, kEditLength);
      edit.SetTextFromUser(c.typed);
      // Moves the focus away first; finding it on the length field afterwards shows that the
      // refusal brought it back.
      dialog.name_edit.SetFocus();
      Windows().PressKey(kVkReturn);
      EXPECT_FALSE(dialog.Ended());
      ASSERT_EQ(prompt_.Log().size(), 1u);
      EXPECT_EQ(prompt_.Log()[0].text, c.message);
      EXPECT_EQ(prompt_.Log()[0].style, kMbOk | kMbIconExclamation);
      EXPECT_EQ(Windows().GetFocus(), &edit);
      // The whole refused text is selected, ready to be typed over: 0 to 2 for "31", 0 to 0 for
      // the empty text.
      EXPECT_EQ(edit.GetSel(), (std::pair<int, int>{0, static_cast<int>(std::string(c.typed).size())}));
    });
  }
  steps.push_back([&](Window* modal) {
    // Blanks around the number are accepted, and 30 itself is still within the range.
    EditOf(modal, kEditLength).SetTextFromUser(" 30 ");
    prompt_.ClearLog();
    Windows().PressKey(kVkReturn);
    EXPECT_TRUE(prompt_.Log().empty());
  });
  DriveModal(steps);
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  // Six refusals and the final accepted entry make seven steps. The count shows that none was
  // skipped.
  EXPECT_EQ(StepsRun(), steps.size());
  EXPECT_EQ(dialog.length, 30);
}

TEST_F(DialogTest, TheMessagesFollowTheLanguagePack) {
  platform::ResourcePack german("ZK470Ger");
  AddWindowSystemResources(german);
  platform::Resources().SetLanguagePack(&german);
  SettingsDialog dialog;
  DriveModal({[&](Window* modal) {
                EditOf(modal, kEditLength).SetTextFromUser("31");
                Windows().PressKey(kVkReturn);
              },
              [&](Window* modal) {
                // The length must be valid now, or its check would refuse first and the name would
                // not be reached.
                EditOf(modal, kEditLength).SetTextFromUser("3");
                // Setting the text from code gets past the limit of 8 in the edit, which leaves
                // the check on saving something to refuse.
                dialog.name_edit.SetWindowText("Müllerstraße");  // 12 characters, 14 bytes
                Windows().PressKey(kVkReturn);
              },
              [&](Window*) { Windows().PressKey(kVkEscape); }});
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  // Two messages for three steps: the closing Escape cancels without checking the fields.
  EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{"Geben Sie eine ganze Zahl zwischen 0 und 30 ein.",
                                                       "Geben Sie höchstens 8 Zeichen ein."}));
  // The pack is a local object, so it is taken out of use before it is destroyed.
  platform::Resources().SetLanguagePack(nullptr);
}

TEST_F(DialogTest, EscCancelsWithoutSavingUnlessCancelIsDisabled) {
  SettingsDialog dialog;
  DriveModal({[&](Window* modal) {
                EditOf(modal, kEditLength).SetTextFromUser("5");
                // Escape and the close message both act through the Cancel button. While it is
                // disabled each of them beeps and the dialog stays, hence two more beeps.
                dialog.GetDlgItem(kIdCancel)->EnableWindow(false);
                const int beeps = Windows().BeepCount();
                Windows().PressKey(kVkEscape);
                modal->SendMessage(kWmClose);
                EXPECT_FALSE(dialog.Ended());
                EXPECT_EQ(Windows().BeepCount(), beeps + 2);
              },
              [&](Window*) {
                dialog.GetDlgItem(kIdCancel)->EnableWindow(true);
                Windows().PressKey(kVkEscape);
              }});
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  // The 5 typed in the first step was not carried into the member.
  EXPECT_EQ(dialog.length, 10);
}

TEST_F(DialogTest, EnterClicksTheFocusedPushButtonOrElseTheDefaultOneAndTabWraps) {
  SettingsDialog dialog;
  std::vector<std::string> clicked;
  DriveModal({[&](Window* modal) {
    // Tab order: the two edits, the check box, the radio buttons, the combo box, OK, Cancel.
    std::vector<int> order;
    // Notes the focus before each Tab, so nine rounds record nine stops and the ninth Tab leads
    // back to the first.
    for (int i = 0; i < 9; ++i) {
      order.push_back(Windows().GetFocus()->GetDlgCtrlID());
      Windows().PressKey(kVkTab);
    }
    EXPECT_EQ(order, (std::vector<int>{kEditLength, kEditName, kCheck, kRadio1, kRadio1 + 1, kRadio1 + 2,
                                       kCombo, kIdOk, kIdCancel}));
    EXPECT_EQ(Windows().GetFocus()->GetDlgCtrlID(), kEditLength);  // wrapped
    // Shift is held as a key state around the Tab press and released at once, so that it does not
    // affect the later Enter.
    Windows().SetKeyDown(kVkShift, true);
    Windows().PressKey(kVkTab);
    Windows().SetKeyDown(kVkShift, false);
    EXPECT_EQ(Windows().GetFocus()->GetDlgCtrlID(), kIdCancel);
    // Enter on the focused Cancel button cancels.
    Windows().PressKey(kVkReturn);
  }});
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
}

// One Alt key and what it leaves: the control with the focus and the beeps since the first key.
struct AltKeyCase {
  int key;
  int want_focus;
  int want_beeps;
};

// The keys build on each other: each case starts with the focus and the beep count that the one
// before left behind.
void PressAltKeys(const std::vector<AltKeyCase>& cases) {
  const int beeps = Windows().BeepCount();
  for (const AltKeyCase& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    Windows().SetKeyDown(kVkMenu, true);
    Windows().PressKey(c.key);
    Windows().SetKeyDown(kVkMenu, false);
    const Window* focus = Windows().GetFocus();
    // 0 stands for no focus window at all.
    EXPECT_EQ(focus != nullptr ? focus->GetDlgCtrlID() : 0, c.want_focus);
    EXPECT_EQ(Windows().BeepCount() - beeps, c.want_beeps);
  }
}

// Alt with a label's key gives its field the focus, a check box's key ticks it, and a key no
// control has only beeps: none of them types into the field that has the focus.
TEST_F(DialogTest, AltWithALabelsKeyGoesToItsFieldAndNoAltKeyTypes) {
  Dialog dialog(kKeysTemplate);
  DriveModal({[&](Window* modal) {
    // A plain Dialog has no members to load here, so the texts are put in by hand.
    EditOf(modal, kEditLength).SetWindowText("10");
    EditOf(modal, kEditName).SetWindowText("Anna");
    // Q, 2 and M belong to no control: the focus stays and the count rises to 1, 2 and 3. E moves
    // the focus to the check box and ticks it. M comes while the name field has the focus, where a
    // typed letter would show.
    PressAltKeys({{'N', kEditName, 0},
                  {'K', kCombo, 0},
                  {'L', kEditLength, 0},
                  {'Q', kEditLength, 1},
                  {'E', kCheck, 1},
                  {'2', kCheck, 2},
                  {'N', kEditName, 2},
                  {'M', kEditName, 3}});
    EXPECT_EQ(dialog.Item<Button>(kCheck)->GetCheck(), kBstChecked);
    EXPECT_EQ(EditOf(modal, kEditLength).GetWindowText(), "10");
    EXPECT_EQ(EditOf(modal, kEditName).GetWindowText(), "Anna");
    // Plain letters still type.
    Windows().PressKey('X');
    // The letter replaces "Anna" instead of following it, so the field's text was selected when
    // the Alt key brought the focus.
    EXPECT_EQ(EditOf(modal, kEditName).GetWindowText(), "X");
    Windows().PressKey(kVkEscape);
  }});
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
}

// The buddy is the next control that takes the focus; a label at the end has none.
TEST_F(DialogTest, ALabelsBuddyIsTheNextTabStop) {
  Dialog dialog(kKeysTemplate);
  ASSERT_TRUE(dialog.CreateModeless(&main_));
  std::vector<std::pair<std::string, int>> buddies;
  for (Window* child : dialog.Children()) {
    if (!IsLabel(*child)) continue;
    const Control* buddy = LabelBuddy(*child);
    buddies.emplace_back(child->GetWindowText(), buddy != nullptr ? buddy->GetDlgCtrlID() : 0);
  }
  // "[min]" passes over the label "&Name:" to the name field, so two labels share one buddy.
  EXPECT_EQ(buddies,
            (std::vector<std::pair<std::string, int>>{
                {"&Length:", kEditLength}, {"[min]", kEditName}, {"&Name:", kEditName}, {"&Kind:", kCombo}}));
  dialog.DestroyWindow();
}

// A read-only log that takes no focus, first in its dialog, over a main window whose own focus window
// takes none either: the dialog starts on the next control, and Tab passes the log by.
class LogFirstDialog : public SettingsDialog {
 protected:
  bool OnInitDialog() override {
    // Done before the base class goes on, so that it already holds when the first focus is chosen.
    Item<Edit>(kEditLength)->SetAcceptsFocus(false);
    return SettingsDialog::OnInitDialog();
  }
};

TEST_F(DialogTest, TheFirstFocusAndTabPassOverAControlThatTakesNoFocus) {
  Window area;
  ASSERT_TRUE(area.Create(&main_, {0, 0, 100, 100}, kWsChild | kWsVisible));
  area.SetAcceptsFocus(false);
  area.SetFocus();
  LogFirstDialog dialog;
  DriveModal({[&](Window*) {
    std::vector<int> order;
    // Eight rounds: the nine stops of the settings dialog without the length field.
    for (int i = 0; i < 8; ++i) {
      order.push_back(Windows().GetFocus()->GetDlgCtrlID());
      Windows().PressKey(kVkTab);
    }
    EXPECT_EQ(order, (std::vector<int>{kEditName, kCheck, kRadio1, kRadio1 + 1, kRadio1 + 2, kCombo, kIdOk,
                                       kIdCancel}));
    Windows().PressKey(kVkEscape);
  }});
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
}

// A dialog that opens on a group of round buttons gives the keys to the checked one, not to the
// group's first; with none checked, to the first. Tab still visits every button of the group.
class RadiosFirstDialog : public SettingsDialog {
 protected:
  bool OnInitDialog() override {
    // With the three controls ahead of the group refusing the focus, the first candidate is a
    // round button.
    for (const int id : {kEditLength, kEditName, kCheck}) Item<Control>(id)->SetAcceptsFocus(false);
    return SettingsDialog::OnInitDialog();
  }
};

TEST_F(DialogTest, TheFirstFocusOfARadioGroupIsItsCheckedButton) {
  const struct {
    const char* name;
    int radio;
    int want_focus;
  } kCases[] = {{"third checked", 2, kRadio1 + 2}, {"second checked", 1, kRadio1 + 1}, {"none", -1, kRadio1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new dialog for each case, because the focus under test is the one chosen on opening.
    RadiosFirstDialog dialog;
    dialog.radio = c.radio;
    // The ids are stored outside the step and compared after DoModal returns.
    int first = 0;
    int after_tab = 0;
    DriveModal({[&](Window*) {
      first = Windows().GetFocus() != nullptr ? Windows().GetFocus()->GetDlgCtrlID() : 0;
      Windows().PressKey(kVkTab);
      after_tab = Windows().GetFocus() != nullptr ? Windows().GetFocus()->GetDlgCtrlID() : 0;
      Windows().PressKey(kVkEscape);
    }});
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(first, c.want_focus);
    // From the last button, 1102, Tab leaves the group for the combo box. From the others it goes
    // to the next id: 1101 to 1102, and 1100 to 1101.
    EXPECT_EQ(after_tab, c.want_focus == kRadio1 + 2 ? kCombo : c.want_focus + 1);
  }
}

TEST_F(DialogTest, AMissingTemplateRunsNothing) {
  Dialog dialog(4711);
  // The failure is reported as -1, which is neither kIdOk nor kIdCancel, and the owner must not be
  // left disabled by it.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(dialog.CreateModeless());
  EXPECT_TRUE(main_.IsWindowEnabled());
}

TEST_F(DialogTest, TheProgramsOwnPackServesBetweenTheResourceSwitches) {
  static constexpr ControlTemplate kGermanControls[] = {
      {kIdOk, ControlKind::kDefPushButton, "OK", 10, 10, 50, 14}};
  static constexpr DialogTemplate kGerman[] = {{kTemplate, "Einstellungen", 100, 50, kGermanControls}};
  platform::ResourcePack german("ZK470Ger");
  Templates().Add(german, kGerman);
  platform::Resources().SetLanguagePack(&german);
  // Both packs hold template 500; the language pack is asked before the program's own.
  EXPECT_STREQ(Templates().Find(kTemplate)->caption, "Einstellungen");
  {
    // While this object lives, lookups go to the program's own pack; the end of the block restores
    // the language pack.
    platform::ScopedExeResources own;
    EXPECT_STREQ(Templates().Find(kTemplate)->caption, "Settings");
  }
  // The German pack has no template 600, so the lookup falls back to the program's own.
  EXPECT_STREQ(Templates().Find(600)->caption, "Tape");  // only in the program's own pack
  platform::Resources().SetLanguagePack(nullptr);
}

// A dialog table holds each text in both languages: a pack gets its own language's column, the
// program's own pack the English one; a text without German is noted, once per dialog.
TEST_F(DialogTest, ADialogTableGivesEachPackItsLanguagesColumn) {
  static constexpr ControlRow kRows[] = {
      {-1, ControlKind::kStatic, "Speed:", "Geschwindigkeit:", 5, 5, 60, 8},
      {kEditLength, ControlKind::kEdit, "", "", 70, 5, 40, 12},
      {kIdOk, ControlKind::kDefPushButton, "OK", "OK", 10, 30, 50, 14},
  };
  static constexpr ControlRow kUntranslated[] = {{-1, ControlKind::kStatic, "Slow", "", 5, 5, 60, 8}};
  // The first entry is complete, the second lacks the German text of a label, and the third has a
  // null German caption and no controls.
  static constexpr DialogEntry kTable[] = {
      {{4800, "Auto-scroll", "Automatisch blättern", 150, 46}, kRows},
      {{4801, "Speed", "Tempo", 150, 46}, kUntranslated},
      {{4802, "Pace", nullptr, 150, 46}, {}},
  };
  platform::ResourcePack german("ZK470Ger");
  platform::ResourcePack english("ZK470Eng");
  Templates().Add(german, kTable);
  Templates().Add(english, kTable);
  Templates().Add(platform::Resources().ExePack(), kTable);
  // Repeating the German table must neither count as a clash nor list its missing texts twice.
  Templates().Add(german, kTable);  // a pack filled anew holds the same templates

  struct Case {
    const char* pack;
    const char* caption;
    const char* label;
  };
  // Kept in a string of its own because the case below stores just a pointer to its characters.
  const std::string own = platform::Resources().ExePack().Name();
  const Case kCases[] = {{"ZK470Ger", "Automatisch blättern", "Geschwindigkeit:"},
                         {"ZK470Eng", "Auto-scroll", "Speed:"},
                         {own.c_str(), "Auto-scroll", "Speed:"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pack);
    const DialogTemplate* found = Templates().FindIn(c.pack, 4800);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->caption, c.caption);
    ASSERT_EQ(found->controls.size(), 3u);
    EXPECT_STREQ(found->controls[0].text, c.label);
    EXPECT_EQ(found->controls[1].id, kEditLength);
    EXPECT_EQ(found->controls[2].y, 30);
    EXPECT_EQ(found->cx, 150);
  }
  // 4801 is listed for its label and 4802 for its caption. 4800 is not, although its edit has an
  // empty German text, because the English one is empty too.
  EXPECT_EQ(Templates().MissingGerman(), (std::vector<int>{4801, 4802}));
  // A missing caption reads as an empty string, not as a null pointer.
  EXPECT_STREQ(Templates().FindIn("ZK470Ger", 4802)->caption, "");
}

// Two subsystems giving one dialog id two templates would show one in place of the other.
TEST_F(DialogTest, ASecondTemplateUnderOneIdIsABug) {
#ifdef NDEBUG
  // NDEBUG compiles assertions away, so there would be no death to observe.
  GTEST_SKIP() << "an assertion refuses it";
#else
  // This style starts the test program anew for the dying statement instead of only forking, which
  // matters when threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static constexpr DialogTemplate kOther[] = {{kTemplate, "Other", 100, 50, {}}};
  Templates().Add(platform::Resources().ExePack(), kDialogs);  // the same table again is no second one
  EXPECT_STREQ(Templates().Find(kTemplate)->caption, "Settings");
  EXPECT_DEATH(Templates().Add(platform::Resources().ExePack(), kOther), "registered twice");
  // The dying call ran in a child process, so the registry here still holds the first template.
  EXPECT_STREQ(Templates().Find(kTemplate)->caption, "Settings");
#endif
}

// A wait dialog: its worker posts the end message; the dialog ends when it arrives.
class WaitDialog : public Dialog {
 public:
  static constexpr uint32_t kDone = 0x401;
  // The flag is held by reference and read by the worker, so it must outlive the dialog.
  explicit WaitDialog(std::atomic<bool>& release) : Dialog(kTemplate), release_(release) {
    // Empty handlers take the place of the usual OK and Cancel actions, so Enter, Escape and
    // closing do nothing.
    AddCommand(kIdOk, [] {});
    AddCommand(kIdCancel, [] {});
  }

 protected:
  bool OnInitDialog() override {
    // The handle is copied before the thread starts; the worker uses it as the address of its
    // message and does not ask the dialog for it.
    const WindowHandle handle = Handle();
    worker_.Start([this, handle](const platform::WorkerThread&) {
      while (!release_.load()) std::this_thread::yield();
      // The worker posts instead of ending the dialog itself, so EndDialog runs in WindowProc, on
      // the thread that handles the dialog's messages.
      platform::UiThreadQueue().PostMessage(handle, kDone);
    });
    return Dialog::OnInitDialog();
  }
  LResult WindowProc(uint32_t message, WParam wparam, LParam lparam) override {
    if (message == kDone) {
      EndDialog(1);
      return 0;
    }
    return Dialog::WindowProc(message, wparam, lparam);
  }

 private:
  std::atomic<bool>& release_;
  platform::WorkerThread worker_;
};

TEST_F(DialogTest, AWaitDialogEndsWhenItsWorkerPostsAndIgnoresEnterAndEsc) {
  std::atomic<bool> release{false};
  // Declared after the flag, so the dialog and its worker are destroyed first.
  WaitDialog dialog(release);
  DriveModal({[&](Window*) {
    Windows().PressKey(kVkReturn);
    Windows().PressKey(kVkEscape);
    dialog.SendMessage(kWmClose);
    EXPECT_FALSE(dialog.Ended());
    // Set last in the step. Earlier, the worker's message could end the dialog before the keys
    // have been tried.
    release = true;
  }});
  EXPECT_EQ(dialog.DoModal(), 1);
}

TEST_F(DialogTest, ATimerEndsADialogOnTheManualClock) {
  class Notice : public Dialog {
   public:
    Notice() : Dialog(kTemplate) {}

   protected:
    bool OnInitDialog() override {
      // The interval counts on the test's manual clock, so the test does not wait in real time.
      SetTimer(1, 1000);
      return Dialog::OnInitDialog();
    }
    void OnTimer(uintptr_t) override {
      // Stopped first, because a timer keeps firing until it is killed.
      KillTimer(1);
      EndDialog(kIdOk);
    }
  };
  Notice notice;
  int advanced = 0;
  // Takes the place of DriveModal: each time the modal loop is idle the clock moves on by 250.
  Windows().SetModalIdleHandler([&](Window*) {
    clock_.Advance(250);
    ++advanced;
    return true;
  });
  EXPECT_EQ(notice.DoModal(), kIdOk);
  // Four steps of 250 reach the timer's 1000.
  EXPECT_EQ(advanced, 4);
}

TEST_F(DialogTest, AModelessDialogHidesOnEndDialog) {
  SettingsDialog dialog;
  ASSERT_TRUE(dialog.CreateModeless(&main_));
  EXPECT_TRUE(dialog.IsWindowVisible());
  // A modal dialog would have disabled its owner here.
  EXPECT_TRUE(main_.IsWindowEnabled());
  dialog.Item<Edit>(kEditLength)->SetTextFromUser("7");
  dialog.SendMessage(kWmCommand, MakeWParam(kIdOk, 0));
  // The command saves the fields and sets the result as in a modal run, but the window is just
  // hidden.
  EXPECT_FALSE(dialog.IsWindowVisible());
  EXPECT_EQ(dialog.Result(), kIdOk);
  EXPECT_EQ(dialog.length, 7);
}

class LengthPage : public PropertyPage {
 public:
  LengthPage() : PropertyPage(600) {}
  int length = 12;
  // The three counters record activation, OK and Cancel, so the tests can tell which pages the
  // sheet called and how often.
  int set_active = 0;
  int applied = 0;
  int reset = 0;
  bool OnSetActive() override {
    ++set_active;
    return PropertyPage::OnSetActive();
  }
  void OnOK() override {
    ++applied;
    // The base call stays in place, so that counting does not change what OK does on the page.
    PropertyPage::OnOK();
  }
  void OnCancel() override { ++reset; }

 protected:
  void DoDataExchange(DataExchange& dx) override {
    DdxText(dx, kEditLength, length);
    DdvMinMaxInt(dx, length, 0, 30);
  }
};

class NamePage : public PropertyPage {
 public:
  NamePage() : PropertyPage(601) {}
  // A recognizable start value: finding it later shows that nothing was saved over it.
  std::string name = "from the constructor";
  int applied = 0;
  void OnOK() override {
    ++applied;
    PropertyPage::OnOK();
  }

 protected:
  void DoDataExchange(DataExchange& dx) override {
    DdxText(dx, kEditName, name);
    DdvMaxChars(dx, name, 40);
  }
};

class PropertySheetTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The order of adding gives the tab indexes, 0 for the length page and 1 for the name page.
    sheet_.AddPage(length_);
    sheet_.AddPage(name_);
  }
  LengthPage length_;
  NamePage name_;
  // Declared after the pages it refers to, so it is destroyed before them.
  PropertySheet sheet_{"Options"};
};

TEST_F(PropertySheetTest, APageRefuses31WithTheStandardMessageAndStaysActive) {
  DriveModal({[&](Window*) {
                ASSERT_TRUE(length_.IsWindow());
                EXPECT_FALSE(name_.IsWindow());  // pages are made when first shown
                length_.Item<Edit>(kEditLength)->SetTextFromUser("31");
                // Another tab: refused, the tab row keeps the page.
                EXPECT_FALSE(sheet_.Tabs().SelectFromUser(1));
                // The refused change must leave the tab row and the active page in agreement, both
                // at 0.
                EXPECT_EQ(sheet_.Tabs().GetCurSel(), 0);
                EXPECT_EQ(sheet_.GetActiveIndex(), 0);
                EXPECT_FALSE(name_.IsWindow());
                // OK: refused, the sheet stays open on the page.
                sheet_.PressButton(kIdOk);
                EXPECT_FALSE(sheet_.Ended());
                EXPECT_EQ(sheet_.GetActivePage(), &length_);
                EXPECT_EQ(Windows().GetFocus(), length_.GetDlgItem(kEditLength));
              },
              [&](Window*) {
                length_.Item<Edit>(kEditLength)->SetTextFromUser("30");
                // Enter in a page's field presses the sheet's OK button.
                Windows().PressKey(kVkReturn);
              }});
  EXPECT_EQ(sheet_.DoModal(), kIdOk);
  // One message comes from the refused tab change and one from the refused OK.
  EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{"Please enter an integer between 0 and 30.",
                                                       "Please enter an integer between 0 and 30."}));
  EXPECT_EQ(length_.length, 30);
}

TEST_F(PropertySheetTest, APageNeverShownKeepsItsConstructorValuesAndIsNotApplied) {
  DriveModal({[&](Window*) { sheet_.PressButton(kIdOk); }});
  EXPECT_EQ(sheet_.DoModal(), kIdOk);
  EXPECT_EQ(name_.name, "from the constructor");
  // The name page never got a window, so OK does not call it, while the length page was shown and
  // is applied once.
  EXPECT_EQ(name_.applied, 0);
  EXPECT_EQ(length_.applied, 1);
  EXPECT_FALSE(name_.IsWindow());
  EXPECT_FALSE(length_.IsWindow());
}

TEST_F(PropertySheetTest, PagesShownAreAppliedOnOkAndResetOnCancel) {
  DriveModal({[&](Window*) {
                // Leaving the length page saves it first; its 12 lies within the range, so the
                // change is allowed.
                EXPECT_TRUE(sheet_.Tabs().SelectFromUser(1));
                ASSERT_TRUE(name_.IsWindow());
                // A page once shown is hidden on a tab change, not destroyed.
                EXPECT_FALSE(length_.IsWindowVisible());
                EXPECT_EQ(name_.Item<Edit>(kEditName)->GetWindowText(), "from the constructor");
                name_.Item<Edit>(kEditName)->SetTextFromUser("Miller");
                EXPECT_TRUE(sheet_.SetActivePage(0));  // back: the name page's values were saved
                EXPECT_EQ(name_.name, "Miller");
              },
              [&](Window*) { sheet_.PressButton(kIdOk); }});
  EXPECT_EQ(sheet_.DoModal(), kIdOk);
  // Active twice: when the sheet opened and on the way back from the name page.
  EXPECT_EQ(length_.set_active, 2);
  EXPECT_EQ(length_.applied, 1);
  // Still one, although leaving the page had saved it already: a tab change does not count as OK.
  EXPECT_EQ(name_.applied, 1);

  // New pages and a new sheet, so that the counters start from zero for the Cancel half.
  LengthPage length;
  NamePage name;
  PropertySheet sheet("Options");
  sheet.AddPage(length);
  sheet.AddPage(name);
  sheet.SetActivePage(1);  // before the window exists: the page shown first
  DriveModal({[&](Window*) {
    EXPECT_EQ(sheet.GetActivePage(), &name);
    EXPECT_FALSE(length.IsWindow());
    name.Item<Edit>(kEditName)->SetTextFromUser("ignored");
    Windows().PressKey(kVkEscape);
  }});
  EXPECT_EQ(sheet.DoModal(), kIdCancel);
  EXPECT_EQ(name.name, "from the constructor");
  // The length page was never shown in this sheet, so Cancel does not reach it.
  EXPECT_EQ(length.reset, 0);
}

TEST_F(PropertySheetTest, TheSheetHoldsItsLargestPageAndShowsOnlyTheButtonsAskedFor) {
  sheet_.SetApplyButton(false);
  DriveModal({[&](Window*) {
    // Pages of 200 x 100 and 180 x 120 dialog units: room for 300 x 195 pixels.
    EXPECT_EQ(sheet_.PageRect().Width(), 300);
    EXPECT_EQ(sheet_.PageRect().Height(), 195);
    // The smaller page is stretched to the common area instead of keeping its own height.
    EXPECT_EQ(length_.GetWindowRectInParent(), sheet_.PageRect());
    EXPECT_TRUE(sheet_.GetDlgItem(kIdOk)->IsWindowVisible());
    // The button still exists when switched off; it is only invisible.
    EXPECT_FALSE(sheet_.GetDlgItem(kIdApplyNow)->IsWindowVisible());
    EXPECT_FALSE(sheet_.GetDlgItem(kIdHelp)->IsWindowVisible());
    // The tab takes its text from the caption of the page's template, although that page has not
    // been shown.
    EXPECT_EQ(sheet_.Tabs().GetItemText(1), "User");
    sheet_.PressButton(kIdCancel);
  }});
  EXPECT_EQ(sheet_.DoModal(), kIdCancel);
  // Cancel does reach a page that was shown.
  EXPECT_EQ(length_.reset, 1);
}

}  // namespace
}  // namespace win
