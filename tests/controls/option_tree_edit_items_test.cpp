/*
 * Exercises the text, spinner and address items of the option tree: how their editors open, take
 * keys, step, commit and paint. A click on a value opens the editor, typing goes to the window
 * with the focus, and moving the focus elsewhere within the tree commits the value, hides the
 * editor and sends one NotifyItemChanged to the sink. Focus that leaves the tree altogether
 * commits nothing. The fixture supplies a manual clock, which governs the button repeat, and a
 * second child window to send the focus to; clock, clipboard and language are shared settings that
 * must be put back after use.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/optiontree/option_tree.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "controls/optiontree/option_tree_ip_address_item.h"
#include "controls/optiontree/option_tree_spinner_item.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "support/screen_golden.h"
#include "win/menu.h"
#include "win/window.h"

namespace controls {
namespace {

// The dialog around the tree: counts the commits the items report.
class NotifySink : public win::Window {
 public:
  std::vector<int> changed;  // item ids of -1105, in order

 protected:
  win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override {
    if (message == win::kWmNotify) {
      const auto* n = reinterpret_cast<const COptionTreeNotify*>(lparam);
      // Other notifications are ignored, and each one is answered with 0, so nothing is vetoed in
      // these tests.
      if (n->header.code == NotifyItemChanged && n->item != nullptr) changed.push_back(n->item->GetItemID());
      return 0;
    }
    return win::Window::WindowProc(message, wparam, lparam);
  }
};

// Stands in for the system clipboard, so the tests neither read nor change the real one.
class FakeClipboard : public TextClipboard {
 public:
  // No value means that the clipboard holds no text, which is different from holding an empty one.
  std::optional<std::string> text;
  std::optional<std::string> GetText() const override { return text; }
  void SetText(std::string_view value) override { text = std::string(value); }
};

// All painted text of a window and its children, one string.
std::string ScreenText(const win::Window& window) {
  std::string all;
  for (const std::string& line : testsupport::RecordedScreen(window)) all += line + "\n";
  return all;
}

class OptionTreeItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The editors take texts from the resources, so these are registered before any item is
    // created.
    AddOptionTreeEditResources(platform::Resources().ExePack());
    // Set before the windows exist, so that time passes only when a test advances the clock.
    win::Windows().SetClock(&clock_);
    ASSERT_TRUE(sink_.Create(nullptr, {0, 0, 400, 400}, win::kWsPopup | win::kWsVisible));
    // A sibling of the tree. Giving it the focus imitates the user leaving the control, in
    // contrast to moving on to another row.
    ASSERT_TRUE(outside_.Create(&sink_, {0, 380, 50, 400}, win::kWsChild | win::kWsVisible));
    ASSERT_TRUE(tree_.Create(win::kWsChild | win::kWsVisible, {0, 0, 300, 300}, &sink_,
                             OptionShadeExpandColumn | OptionShadeCategories, 100));
    tree_.SetNotifyWindow(1, &sink_);
    category_ = tree_.InsertItem(Plain("Values"));
    category_->Expand(true);
  }
  // The clipboard pointer is static, and the object a test installed was local to it and is gone
  // by now, so it is dropped first. The clock is taken away last, after the windows that may hold
  // timers and before clock_ itself is destroyed.
  void TearDown() override {
    COptionTreeSpinnerEdit::SetClipboard(nullptr);
    tree_.DestroyWindow();
    sink_.DestroyWindow();
    win::Windows().SetClock(nullptr);
  }

  static COptionTreeItem* Plain(std::string_view label) {
    auto* item = new COptionTreeItem;
    item->SetLabelText(label);
    return item;
  }

  // Puts the item below the expanded category, so its row is shown at once. Id 1 belongs to the
  // category; the items of a test follow from 2.
  template <typename Item>
  Item* Insert(std::string_view label) {
    auto* item = new Item;
    item->SetLabelText(label);
    tree_.InsertItem(item, category_);
    return item;
  }

  COptionTreeEditItem* Edit(uint32_t options, std::string_view text = {}) {
    auto* item = Insert<COptionTreeEditItem>("Edit");
    // The window is created after the insertion. Until then the item has no field, and a value
    // written to it is lost.
    EXPECT_TRUE(item->CreateEditWindow(options));
    item->GetEdit().SetWindowText(text);
    return item;
  }

  COptionTreeSpinnerItem* Spinner(uint32_t options, double value, double minimum, double maximum) {
    auto* item = Insert<COptionTreeSpinnerItem>("Spinner");
    EXPECT_TRUE(item->CreateSpinnerWindow(options, value, minimum, maximum));
    return item;
  }

  // UpdateList comes first so that new rows, heights and columns are taken in before the list is
  // painted.
  void Paint() {
    tree_.UpdateList();
    tree_.GetListWindow().Invalidate();
    win::Windows().RunPending();
  }

  // A click in the value column of the row.
  void ClickValue(COptionTreeItem* item) {
    // Painting first brings the value rectangle up to date; a row inserted just before has no
    // usable one yet.
    Paint();
    const gfx::Rect r = item->GetValueRect();
    tree_.GetListWindow().SendMessage(win::kWmLButtonDown, 0, win::MakeLParam(r.left + 20, r.top + 5));
    // Lets the opened editor paint and handle what the click left pending.
    win::Windows().RunPending();
  }

  // Sends characters only, without key-down messages, to whichever window has the focus. The cast
  // keeps bytes above 127 from turning into negative codes.
  void Type(std::string_view text) {
    for (const char c : text) win::Windows().KeyInput(win::kWmChar, static_cast<unsigned char>(c));
  }

  platform::ManualClock clock_;
  NotifySink sink_;
  win::Window outside_;
  COptionTree tree_;
  COptionTreeItem* category_ = nullptr;
};

TEST_F(OptionTreeItemsTest, EditGettersReadOnlyWholeValidNumbers) {
  enum Getter { kDouble, kInt, kLong, kUInt };
  struct Case {
    const char* text;
    uint32_t options;
    Getter getter;
    bool ok;
    double want;
  };
  // 400 digits are beyond the largest double, about 1.8e308, so reading must report a failure and
  // not infinity.
  const std::string huge(400, '9');
  // The decimal getters accept either mark, leading blanks and trailing text such as "12.5 kg".
  // The integer getters accept digits with blanks around them and nothing else, not even a minus
  // sign. Limits are tested on both sides: 2147483648 is one too many for an int but fits a long,
  // and 4294967296 is one too many for uint32_t. A getter also fails when the field's option is
  // for the other kind of number.
  const Case kCases[] = {
      {"1,5", kEditOptionDecimal, kDouble, true, 1.5},
      {"12.5 kg", kEditOptionDecimal, kDouble, true, 12.5},
      {" -2.25", kEditOptionDecimal, kDouble, true, -2.25},
      {"kg", kEditOptionDecimal, kDouble, false, 0},
      {".", kEditOptionDecimal, kDouble, false, 0},
      {"", kEditOptionDecimal, kDouble, false, 0},
      {huge.c_str(), kEditOptionDecimal, kDouble, false, 0},
      {"42", kEditOptionInteger, kInt, true, 42},
      {"  42 ", kEditOptionInteger, kInt, true, 42},
      {"-5", kEditOptionInteger, kInt, false, 0},
      {"4 2", kEditOptionInteger, kInt, false, 0},
      {"1.5", kEditOptionInteger, kInt, false, 0},
      {"2147483648", kEditOptionInteger, kInt, false, 0},
      {"2147483648", kEditOptionInteger, kLong, true, 2147483648.0},
      {"4294967295", kEditOptionInteger, kUInt, true, 4294967295.0},
      {"4294967296", kEditOptionInteger, kUInt, false, 0},
      {"99999999999999999999999", kEditOptionInteger, kLong, false, 0},
      {"42", kEditOptionDecimal, kInt, false, 0},
      {"1.5", kEditOptionInteger, kDouble, false, 0},
  };
  for (const Case& c : kCases) {
    // Cut to 30 characters, or the text of 400 digits would fill the trace.
    SCOPED_TRACE(std::string(c.text).substr(0, 30) + " getter " + std::to_string(c.getter));
    COptionTreeEditItem* item = Edit(c.options, c.text);
    bool ok = false;
    double got = -1;
    switch (c.getter) {
      case kDouble: {
        // Starts at a value no failing case expects. The 0 wanted there shows that a failed getter
        // clears its output and does not leave it untouched.
        double v = -1;
        ok = item->GetDoubleValue(v);
        got = v;
        float f = -1;
        // The float getter must succeed and fail together with the double getter and return the
        // same number at lower precision.
        EXPECT_EQ(item->GetFloatValue(f), ok);
        EXPECT_FLOAT_EQ(f, static_cast<float>(v));
        break;
      }
      case kInt: {
        int v = -1;
        ok = item->GetIntValue(v);
        got = v;
        break;
      }
      case kLong: {
        long v = -1;
        ok = item->GetLongValue(v);
        got = static_cast<double>(v);
        break;
      }
      case kUInt: {
        // Unsigned, so it starts at 7 instead of -1; a failure must still bring it to 0.
        uint32_t v = 7;
        ok = item->GetUIntValue(v);
        got = v;
        break;
      }
    }
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(got, c.want);
  }
}

// A German user sees the comma and may type either mark; both read as the same number.
TEST_F(OptionTreeItemsTest, DecimalEditShowsTheLanguagesMarkAndReadsBoth) {
  platform::ResourcePack german("ZK470Ger");
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    const char* shown;
  };
  const Case kCases[] = {{"English", nullptr, "-1.250"}, {"German", &german, "-1,250"}};
  // The language is a setting of the whole process. It is noted here and put back at the end, also
  // because the German pack is local to this test.
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  COptionTreeEditItem* decimal = Edit(kEditOptionDecimal);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    // Written again for each language, since the mark is chosen when the value is written. Three
    // decimals are shown, so -1.25 becomes -1.250 or -1,250.
    decimal->SetDoubleValue(-1.25);
    EXPECT_EQ(decimal->GetEdit().GetWindowText(), c.shown);
    // The shown text comes first, so whatever the setter writes can be read back in the same
    // language.
    for (const char* typed : {c.shown, "-1.25", "-1,25"}) {
      SCOPED_TRACE(typed);
      decimal->GetEdit().SetWindowText(typed);
      double value = 0;
      EXPECT_TRUE(decimal->GetDoubleValue(value));
      EXPECT_DOUBLE_EQ(value, -1.25);
    }
  }
  platform::Resources().SetLanguagePack(before);
}

TEST_F(OptionTreeItemsTest, EditSettersWriteWhatTheGettersReadBack) {
  auto* before_window = Insert<COptionTreeEditItem>("No field yet");
  // There is no field to hold the number, so it is dropped, and the getter below fails and returns
  // 0.
  before_window->SetDoubleValue(3);
  double d = -1;
  EXPECT_FALSE(before_window->GetDoubleValue(d));
  EXPECT_EQ(d, 0);

  COptionTreeEditItem* decimal = Edit(kEditOptionDecimal);
  decimal->SetDoubleValue(2.5);
  EXPECT_EQ(decimal->GetEdit().GetWindowText(), "2.500");
  decimal->SetFloatValue(0.1f);
  EXPECT_EQ(decimal->GetEdit().GetWindowText(), "0.100");
  // Rounded to three decimals, not cut: .5678 becomes .568.
  decimal->SetDoubleValue(-1234.5678);
  EXPECT_EQ(decimal->GetEdit().GetWindowText(), "-1234.568");

  COptionTreeEditItem* integer = Edit(kEditOptionInteger);
  // Values around 2147483648, where a detour through a signed int would turn them negative.
  for (const uint32_t value : {0u, 2147483647u, 2147483648u, 4000000000u, 4294967295u}) {
    SCOPED_TRACE(value);
    integer->SetUIntValue(value);
    EXPECT_EQ(integer->GetEdit().GetWindowText(), std::to_string(value));
    uint32_t back = 0;
    EXPECT_TRUE(integer->GetUIntValue(back));
    EXPECT_EQ(back, value);
  }
  // Checked by its text alone, because the integer getters refuse a minus sign.
  integer->SetIntValue(-7);
  EXPECT_EQ(integer->GetEdit().GetWindowText(), "-7");
  // Needs more than 32 bits, so it shows that the long is not narrowed on the way in or out.
  integer->SetLongValue(123456789012L);
  long l = 0;
  EXPECT_TRUE(integer->GetLongValue(l));
  EXPECT_EQ(l, 123456789012L);
}

TEST_F(OptionTreeItemsTest, EditOptionsShapeTheRowAndTheShownValue) {
  COptionTreeEditItem* secret = Edit(kEditOptionPassword, "abc");
  COptionTreeEditItem* notes = Edit(0, "first line");
  // Switching the option on an existing field must change the row height, the label's place and
  // the kind of field together.
  notes->SetOption(kEditOptionMultiline, true);
  EXPECT_EQ(notes->GetHeight(), kEditItemMultilineHeight);
  EXPECT_TRUE(notes->IsLabelAtTop());
  EXPECT_TRUE(notes->GetEdit().IsMultiline());
  Paint();
  const std::string screen = ScreenText(tree_);
  // A closed password row is painted by the tree, one star for each of the three characters. The
  // plain text must not occur anywhere in the painted output, hence the second check.
  EXPECT_NE(screen.find("\"***\""), std::string::npos);
  EXPECT_EQ(screen.find("abc"), std::string::npos);
  // The value is one pixel lower than its row, which leaves the separating line free.
  EXPECT_EQ(notes->GetValueRect().Height(), kEditItemMultilineHeight - 1);
  notes->SetOption(kEditOptionMultiline, false);
  EXPECT_EQ(notes->GetHeight(), 21);
  EXPECT_FALSE(notes->GetEdit().IsMultiline());
  // The row was not clicked, so its field stays hidden and the stars above came from the tree.
  EXPECT_FALSE(secret->GetEdit().IsWindowVisible());
}

TEST_F(OptionTreeItemsTest, EditOpensOnAClickAndEnterCommitsAndShowsTheValue) {
  COptionTreeEditItem* item = Edit(kEditOptionInteger, "12");
  COptionTreeEditItem* other = Edit(kEditOptionInteger, "5");
  ClickValue(item);
  EXPECT_TRUE(item->GetEdit().IsWindowVisible());
  EXPECT_EQ(item->GetEdit().GetWindowRectInParent(), item->GetValueRect());
  EXPECT_TRUE(item->GetEdit().HasFocus());
  EXPECT_TRUE(item->IsInUse());
  EXPECT_EQ(item->GetEdit().GetSel(), (std::pair<int, int>{0, 0}));
  // The click leaves the caret at the start with nothing selected. Without selecting all, the
  // digits would be put in front and give 34512.
  item->GetEdit().SetSel(0, -1);
  Type("345");

  // The focus leaving the control commits nothing; the field stays open.
  outside_.SetFocus();
  EXPECT_TRUE(sink_.changed.empty());
  EXPECT_TRUE(item->GetEdit().IsWindowVisible());
  // The field was left open, so the entry can go on where it stopped.
  item->GetEdit().SetFocus();

  // Enter commits once, hides the field and hands the focus to the list, so that the arrow keys
  // work on rows again.
  win::Windows().PressKey(win::kVkReturn);
  EXPECT_EQ(sink_.changed, (std::vector<int>{item->GetItemID()}));
  EXPECT_FALSE(item->GetEdit().IsWindowVisible());
  EXPECT_FALSE(item->IsInUse());
  EXPECT_EQ(win::Windows().GetFocus(), &tree_.GetListWindow());
  Paint();
  EXPECT_NE(ScreenText(tree_).find("\"345\""), std::string::npos);

  // Moving on to another row's field commits that one only when it is left.
  ClickValue(other);
  EXPECT_TRUE(other->GetEdit().HasFocus());
  // Clicking the first row takes the focus from the second, which commits it. Its text was not
  // changed, yet it is reported: the notice marks the end of an edit, not a difference in value.
  ClickValue(item);
  EXPECT_EQ(sink_.changed, (std::vector<int>{item->GetItemID(), other->GetItemID()}));
  int value = 0;
  EXPECT_TRUE(item->GetIntValue(value));
  EXPECT_EQ(value, 345);
}

// A step adds or subtracts 1 and then looks at the limits. At a limit the value stays, or jumps to
// the opposite end when wrapping is on. "2.5" becomes 3.5 and is written as 4, an empty field
// counts as 0, and 30 in a range of 0 to 10 goes down to 29 and is not pulled back to 10.
TEST_F(OptionTreeItemsTest, SpinnerStepsWithinTheRangeOrWrapsRound) {
  struct Case {
    const char* name;
    uint32_t options;
    const char* start;
    bool up;
    const char* want;
  };
  constexpr Case kCases[] = {
      {"up at the maximum", 0, "10", true, "10"},
      {"down at the minimum", 0, "0", false, "0"},
      {"up inside", 0, "4", true, "5"},
      {"wrap up past the maximum", kSpinnerOptionWrapAround, "10", true, "0"},
      {"wrap down past the minimum", kSpinnerOptionWrapAround, "0", false, "10"},
      {"a fraction is rounded on writing", 0, "2.5", true, "4"},
      {"empty steps from 0", 0, "", true, "1"},
      {"beyond the range steps on", 0, "30", false, "29"},
  };
  COptionTreeSpinnerItem* item = Spinner(0, 0, 0, 10);
  COptionTreeSpinnerButton& spinner = item->GetSpinner();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    spinner.SetOption(kSpinnerOptionWrapAround, c.options != 0);
    // WriteValueText gets past the block on typing, which is in force here because direct editing
    // is off; SetWindowText would be refused.
    spinner.GetEdit().WriteValueText(c.start);
    if (c.up)
      spinner.StepUp();
    else
      spinner.StepDown();
    EXPECT_EQ(spinner.GetText(), c.want);
  }
}

TEST_F(OptionTreeItemsTest, SpinnerGettersReadTheFieldStrictly) {
  // The range of -100 to 100 limits steps only. Writing and reading ignore it, as the 4000000000
  // below shows.
  COptionTreeSpinnerItem* item = Spinner(0, 7, -100, 100);
  COptionTreeSpinnerButton& spinner = item->GetSpinner();
  struct Case {
    const char* text;
    bool int_ok;
    int int_value;
    bool double_ok;
  };
  // The int getter wants one whole number that fits: "4 2" and 3000000000 fail. The double getter
  // is more lenient, takes the leading number and so accepts both. A failed int is set to 0, which
  // the start value of -1 makes visible.
  constexpr Case kCases[] = {{"-5", true, -5, true},  {" 12 ", true, 12, true},
                             {"1.5", false, 0, true}, {"4 2", false, 0, true},
                             {"", false, 0, false},   {"3000000000", false, 0, true},
                             {"abc", false, 0, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    spinner.GetEdit().WriteValueText(c.text);
    int i = -1;
    EXPECT_EQ(spinner.GetIntValue(i), c.int_ok);
    EXPECT_EQ(i, c.int_value);
    double d = -1;
    EXPECT_EQ(spinner.GetDoubleValue(d), c.double_ok);
  }
  spinner.SetUIntValue(4000000000u);
  uint32_t u = 0;
  EXPECT_TRUE(spinner.GetUIntValue(u));
  EXPECT_EQ(u, 4000000000u);
  // Written without decimals. Rounding gives zero but keeps the sign.
  spinner.SetDoubleValue(-0.4);
  EXPECT_EQ(spinner.GetText(), "-0");
  COptionTreeSpinnerButton loose;  // no window, so no field
  double none = -1;
  EXPECT_FALSE(loose.GetDoubleValue(none));
  EXPECT_EQ(none, 0);
  EXPECT_EQ(loose.GetText(), "");
}

TEST_F(OptionTreeItemsTest, HeldButtonRepeatsAfterTheDelayThenAtTheInterval) {
  COptionTreeSpinnerItem* item = Spinner(0, 0, 0, 100);
  // The buttons exist on screen only while the editor is open, so the row is clicked before their
  // rectangles are asked for.
  ClickValue(item);
  COptionTreeSpinnerButton& spinner = item->GetSpinner();
  ASSERT_TRUE(spinner.IsWindowVisible());
  win::Windows().RunPending();
  const gfx::Rect up = spinner.GetUpButtonRect();
  ASSERT_FALSE(up.IsEmpty());
  EXPECT_EQ(up.left, spinner.GetClientRect().right - kSpinnerButtonWidth);
  EXPECT_EQ(spinner.GetRepeatTiming().delay_ms, 500);
  EXPECT_EQ(spinner.GetRepeatTiming().interval_ms, 200);
  // The press itself makes the first step at once; the repeat comes on top of it.
  spinner.SendMessage(win::kWmLButtonDown, 0, win::MakeLParam(up.left + 3, up.top + 2));
  EXPECT_TRUE(spinner.IsUpPressed());
  // With the mouse captured the spinner receives the release even when it happens outside the
  // button.
  EXPECT_EQ(win::Windows().GetCapture(), &spinner);
  struct Step {
    int advance_ms;
    const char* want;
  };
  // The advances add up: at 499 ms still 1, at 500 the first repeat gives 2, at 699 still 2, at
  // 700 it is 3 and at 900 it is 4. One millisecond before each limit proves that no step comes
  // early.
  constexpr Step kSteps[] = {{0, "1"}, {499, "1"}, {1, "2"}, {199, "2"}, {1, "3"}, {200, "4"}};
  for (const Step& s : kSteps) {
    clock_.Advance(s.advance_ms);
    win::Windows().RunPending();
    EXPECT_EQ(spinner.GetText(), s.want) << "after " << s.advance_ms;
  }
  // Released far away: the repeat ends.
  spinner.SendMessage(win::kWmLButtonUp, 0, win::MakeLParam(-50, 200));
  EXPECT_FALSE(spinner.IsUpPressed());
  EXPECT_EQ(win::Windows().GetCapture(), nullptr);
  // Enough time for ten more steps at 200 ms, had the timer not been stopped.
  clock_.Advance(2000);
  win::Windows().RunPending();
  EXPECT_EQ(spinner.GetText(), "4");

  struct Timing {
    std::optional<int> delay;
    std::optional<int> speed;
    int want_delay;
    int want_interval;
  };
  // Delay settings 0, 1 and 3 give 250, 500 and 1000 ms, so each step adds 250. Speed runs the
  // other way: 0 is the slowest at 400 ms and 31 the fastest at 28. A missing speed falls back to
  // 200 ms.
  const Timing kTimings[] = {{0, 0, 250, 400}, {3, 31, 1000, 28}, {1, std::nullopt, 500, 200}};
  for (const Timing& t : kTimings) {
    const auto timing = COptionTreeSpinnerButton::KeyboardRepeatTiming(t.delay, t.speed);
    EXPECT_EQ(timing.delay_ms, t.want_delay);
    EXPECT_EQ(timing.interval_ms, t.want_interval);
  }
}

TEST_F(OptionTreeItemsTest, SpinnerButtonsAtTheLimitsAreGreyedAndDoNothing) {
  COptionTreeSpinnerItem* item = Spinner(0, 10, 0, 10);
  ClickValue(item);
  COptionTreeSpinnerButton& spinner = item->GetSpinner();
  win::Windows().RunPending();
  // Counts the drawing commands in grey after a fresh paint. The number for one arrow depends on
  // how it is drawn, so it is compared and not fixed.
  const auto grey_arrows = [&spinner] {
    spinner.Invalidate();
    win::Windows().RunPending();
    int count = 0;
    for (const std::string& line : win::Windows().RecordOf(spinner)->paint->Lines())
      if (line.find("0x6D6D6D") != std::string::npos) ++count;
    return count;
  };
  const int at_max = grey_arrows();
  EXPECT_GT(at_max, 0);
  const gfx::Rect up = spinner.GetUpButtonRect();
  // A press on the greyed button must not step, so the value remains 10.
  spinner.SendMessage(win::kWmLButtonDown, 0, win::MakeLParam(up.left + 3, up.top + 2));
  spinner.SendMessage(win::kWmLButtonUp, 0, win::MakeLParam(up.left + 3, up.top + 2));
  EXPECT_EQ(spinner.GetText(), "10");
  spinner.SetIntValue(5);
  // Away from both limits neither arrow is grey.
  EXPECT_EQ(grey_arrows(), 0);
  spinner.SetIntValue(0);
  // The same count as at the maximum: again just one arrow is grey, this time the other one.
  EXPECT_EQ(grey_arrows(), at_max);
}

TEST_F(OptionTreeItemsTest, SpinnerFieldTakesNoTypingWithoutDirectEditing) {
  COptionTreeSpinnerItem* item = Spinner(0, 5, 0, 10);
  ClickValue(item);
  COptionTreeSpinnerEdit& field = item->GetSpinner().GetEdit();
  field.SetFocus();
  // Both the digit and the Backspace after it are refused; either of them getting through would
  // change the 5.
  Type("7");
  win::Windows().PressKey(win::kVkBack);
  field.SetWindowText("9");  // what a widget host hands in as the user's typing
  EXPECT_EQ(field.GetWindowText(), "5");
  // Up steps the spinner and still moves the caret.
  field.SetSel(1, 1);
  win::Windows().PressKey(win::kVkUp);
  // The key reaches the spinner, which steps from 5 to 6, and the field, where Up moves the caret
  // from 1 to 0.
  EXPECT_EQ(field.GetWindowText(), "6");
  EXPECT_EQ(field.GetSel().first, 0);
  // Two steps down from 6 give 4.
  win::Windows().PressKey(win::kVkDown);
  win::Windows().PressKey(win::kVkDown);
  EXPECT_EQ(field.GetWindowText(), "4");
  // Delete is no typed character: it still removes text.
  field.SetSel(0, 0);
  win::Windows().PressKey(win::kVkDelete);
  EXPECT_EQ(field.GetWindowText(), "");

  item->GetSpinner().SetOption(kSpinnerOptionDirectEdit, true);
  // The field is empty after the Delete, so just the typed digits remain. 37 lies above the
  // maximum of 10: typing is not held to the range.
  Type("37");
  EXPECT_EQ(field.GetWindowText(), "37");
}

TEST_F(OptionTreeItemsTest, SpinnerContextMenuOffersOnlyCopyWithoutDirectEditing) {
  FakeClipboard clipboard;
  clipboard.text = "8";
  // Installs a pointer to a local object; TearDown removes it again before another test can use
  // it.
  COptionTreeSpinnerEdit::SetClipboard(&clipboard);
  COptionTreeSpinnerItem* item = Spinner(0, 42, 0, 100);
  ClickValue(item);
  COptionTreeSpinnerEdit& field = item->GetSpinner().GetEdit();
  field.SetFocus();

  using Entries = std::vector<std::pair<std::string, bool>>;
  Entries shown;
  // Builds the reply to a popup: it notes each entry with its enabled state and then returns the
  // command as if the user had chosen it. The command is captured by value because the reply runs
  // later, once the menu opens.
  const auto answer = [&shown](int command) {
    return [&shown, command](const win::PopupRequest& request) {
      shown.clear();
      for (size_t i = 0; i < request.menu->Count(); ++i) {
        const win::MenuItem& entry = request.menu->At(i);
        // Separators are noted as "-" and not enabled, whatever the menu item itself holds.
        shown.emplace_back(entry.separator ? "-" : entry.text, !entry.separator && entry.enabled);
      }
      return command;
    };
  };
  const auto right_click = [&field] {
    field.SendMessage(win::kWmRButtonUp, 0, win::MakeLParam(4, 4));
    // The menu appears while pending work runs, not during the message itself.
    win::Windows().RunPending();
  };
  struct Case {
    const char* name;
    bool direct;
    std::pair<int, int> selection;
    int command;
    Entries want;
    const char* want_text;
    const char* want_clipboard;
  };
  // The cases build on one another and must stay in this order. With the caret at 1, pasting 8
  // into 42 gives 482; cutting the first two characters leaves 2 and puts 48 on the clipboard;
  // undo brings 482 back but leaves the clipboard alone. The pasting is also what enables Undo in
  // the third case.
  const Case kCases[] = {
      {"no direct editing",
       false,
       {0, 2},
       kEditCommandCopy,
       {{"&Undo", false},
        {"-", false},
        {"Cu&t", false},
        {"&Copy", true},
        {"&Paste", false},
        {"&Delete", false},
        {"-", false},
        {"Select &All", false}},
       "42",
       "8"},
      {"direct editing, nothing selected",
       true,
       {1, 1},
       kEditCommandPaste,
       {{"&Undo", false},
        {"-", false},
        {"Cu&t", false},
        {"&Copy", false},
        {"&Paste", true},
        {"&Delete", false},
        {"-", false},
        {"Select &All", true}},
       "482",
       "8"},
      {"direct editing, a selection to cut",
       true,
       {0, 2},
       kEditCommandCut,
       {{"&Undo", true},
        {"-", false},
        {"Cu&t", true},
        {"&Copy", true},
        {"&Paste", true},
        {"&Delete", true},
        {"-", false},
        {"Select &All", true}},
       "2",
       "48"},
      {"undo the cut", true, {0, 0}, kEditCommandUndo, {}, "482", "48"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    item->GetSpinner().SetOption(kSpinnerOptionDirectEdit, c.direct);
    field.SetSel(c.selection.first, c.selection.second);
    // The reply has to be queued before the click, since the menu asks for it as soon as it opens.
    win::Windows().QueuePopupAnswer(answer(c.command));
    right_click();
    // An empty list means that the entries are not compared; that case is about the effect of the
    // command alone.
    if (!c.want.empty()) {
      EXPECT_EQ(shown, c.want);
    }
    EXPECT_EQ(field.GetWindowText(), c.want_text);
    EXPECT_EQ(clipboard.text, c.want_clipboard);
  }
}

// Shift+F10 opens the field's menu in the language shown.
TEST_F(OptionTreeItemsTest, SpinnerMenuByKeysSpeaksTheLanguageShown) {
  platform::ResourcePack german("ZK470Ger");
  // The fixture filled only the program's own pack, so the German one needs the menu texts as
  // well.
  AddOptionTreeEditResources(german);
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  platform::Resources().SetLanguagePack(&german);
  COptionTreeSpinnerItem* item = Spinner(0, 42, 0, 100);
  ClickValue(item);
  COptionTreeSpinnerEdit& field = item->GetSpinner().GetEdit();
  field.SetFocus();
  std::vector<std::string> shown;
  win::Windows().QueuePopupAnswer([&shown](const win::PopupRequest& request) {
    // Separators have no text and show up as empty strings in the expected list.
    for (size_t i = 0; i < request.menu->Count(); ++i) shown.push_back(request.menu->At(i).text);
    return 0;
  });
  // Shift is set as a held key, because the F10 press carries no modifier of its own. It is
  // released again so that it does not affect later input.
  win::Windows().SetKeyDown(win::kVkShift, true);
  win::Windows().PressKey(win::kVkF10);
  win::Windows().SetKeyDown(win::kVkShift, false);
  win::Windows().RunPending();
  // Put back before the local pack goes out of scope, since the resources hold just a pointer to
  // it.
  platform::Resources().SetLanguagePack(before);
  EXPECT_EQ(shown, (std::vector<std::string>{"&Rückgängig", "", "&Ausschneiden", "&Kopieren", "&Einfügen",
                                             "&Löschen", "", "Alles &markieren"}));
}

TEST_F(OptionTreeItemsTest, SpinnerCommitsWhenTheFocusLeavesItsWindowAndField) {
  COptionTreeSpinnerItem* item = Spinner(0, 3, 0, 10);
  ClickValue(item);
  COptionTreeSpinnerButton& spinner = item->GetSpinner();
  // The click puts the focus on the spinner window itself, not on the field inside it.
  EXPECT_EQ(win::Windows().GetFocus(), &spinner);
  EXPECT_TRUE(item->IsInUse());
  // Spinner window and field form one group: the focus may go back and forth without a commit. The
  // pending work is run after each move, so a delayed commit would show up too.
  spinner.GetEdit().SetFocus();
  win::Windows().RunPending();
  spinner.SetFocus();
  win::Windows().RunPending();
  EXPECT_TRUE(sink_.changed.empty());
  EXPECT_TRUE(spinner.IsWindowVisible());

  spinner.GetEdit().SetFocus();
  // The list lies outside this group but within the tree, so this move ends the edit.
  tree_.GetListWindow().SetFocus();
  win::Windows().RunPending();
  EXPECT_EQ(sink_.changed, (std::vector<int>{item->GetItemID()}));
  EXPECT_FALSE(spinner.IsWindowVisible());
  EXPECT_FALSE(item->IsInUse());
  Paint();
  EXPECT_NE(ScreenText(tree_.GetListWindow()).find("\"3\""), std::string::npos);
}

TEST_F(OptionTreeItemsTest, IPAddressFieldsSplitTheValueColumn) {
  auto* item = Insert<COptionTreeIPAddressItem>("Server");
  ASSERT_TRUE(item->CreateIPAddressWindow());
  // The list is 300 wide and the value starts 5 after the divider: 300 - 170 - 5 leaves 125.
  tree_.SetColumn(170);
  Paint();
  EXPECT_EQ(item->GetValueRect().Width(), 125);
  EXPECT_NE(ScreenText(tree_.GetListWindow()).find("\"0.0.0.0\""), std::string::npos);
  COptionTreeIPAddressWindow& window = item->GetAddressWindow();
  // Four fields of 25 with gaps of 5 between them for the dots, so each starts 30 after the one
  // before. The last ends at 120, which leaves 5 of the 125 free.
  const int want_x[] = {5, 35, 65, 95};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const gfx::Rect r = window.Field(k).GetWindowRectInParent();
    EXPECT_EQ(r.left, want_x[k]);
    EXPECT_EQ(r.Width(), 25);
    EXPECT_EQ(r.Height(), item->GetValueRect().Height());
  }
  // Window order runs from the fourth field to the first.
  EXPECT_EQ(window.Children().front(), &window.Field(3));

  ClickValue(item);
  EXPECT_TRUE(window.IsWindowVisible());
  win::Windows().RunPending();
  std::vector<int> dots;
  for (const std::string& line : win::Windows().RecordOf(window)->paint->Lines())
    if (line.find("\".\"") != std::string::npos) dots.push_back(1);
  // One dot in each gap between the four fields, and none after the last.
  EXPECT_EQ(dots.size(), 3u);
}

TEST_F(OptionTreeItemsTest, IPAddressCaretMovesOnAndLeavingTheGroupCommits) {
  auto* item = Insert<COptionTreeIPAddressItem>("Server");
  ASSERT_TRUE(item->CreateIPAddressWindow());
  COptionTreeIPAddressWindow& window = item->GetAddressWindow();
  ClickValue(item);
  EXPECT_TRUE(item->IsInUse());
  EXPECT_EQ(win::Windows().GetFocus(), &window.Field(0));
  Type("1921");  // the fourth digit does not fit: the caret moves on and it is not typed
  EXPECT_EQ(win::Windows().GetFocus(), &window.Field(1));
  Type("168");
  // Delete with nothing behind the caret moves on to the next field, just as a digit that does not
  // fit does.
  win::Windows().PressKey(win::kVkDelete);
  EXPECT_EQ(win::Windows().GetFocus(), &window.Field(2));
  Type("1");
  window.Field(3).SetFocus();
  Type("20");
  // The field holds 20, so the first 9 completes 209 and the other two find no room. There is no
  // further field to go to, so they are dropped.
  Type("999");  // the last field keeps the caret
  EXPECT_EQ(win::Windows().GetFocus(), &window.Field(3));
  EXPECT_TRUE(sink_.changed.empty());

  // Moving between the four fields caused no notice; leaving the group for the list sends exactly
  // one.
  tree_.GetListWindow().SetFocus();
  EXPECT_EQ(sink_.changed, (std::vector<int>{item->GetItemID()}));
  EXPECT_FALSE(window.IsWindowVisible());
  EXPECT_EQ(window.GetAddress(), (std::array<uint8_t, 4>{192, 168, 1, 209}));
  Paint();
  EXPECT_NE(ScreenText(tree_.GetListWindow()).find("\"192.168.1.209\""), std::string::npos);

  // Focus leaving the control altogether commits nothing.
  ClickValue(item);
  // The editor stays open and nothing is added to the notice from before.
  outside_.SetFocus();
  EXPECT_EQ(sink_.changed.size(), 1u);
  EXPECT_TRUE(item->IsInUse());
}

TEST_F(OptionTreeItemsTest, GoldenTreeOfEditSpinnerAndAddressRows) {
  COptionTreeEditItem* name = Edit(0, "Holter room 2");
  name->SetLabelText("Station");
  COptionTreeEditItem* gain = Edit(kEditOptionDecimal);
  gain->SetLabelText("Gain");
  gain->SetDoubleValue(2.5);
  COptionTreeEditItem* secret = Edit(kEditOptionPassword, "1234");
  secret->SetLabelText("Password");
  COptionTreeEditItem* notes = Edit(kEditOptionMultiline, "Night recording.\r\nCheck lead V5.");
  notes->SetLabelText("Notes");
  notes->SetOption(kEditOptionMultiline, true);
  COptionTreeSpinnerItem* beats = Spinner(0, 12, 0, 100);
  beats->SetLabelText("Beats");
  auto* address = Insert<COptionTreeIPAddressItem>("Server");
  ASSERT_TRUE(address->CreateIPAddressWindow());
  address->GetAddressWindow().SetAddress({10, 0, 0, 47});
  COptionTreeEditItem* fixed = Edit(kEditOptionInteger, "125");
  fixed->SetLabelText("Sample rate");
  fixed->SetReadOnly(true);
  // Opening the first row and then the spinner leaves the first one committed and closed. The
  // picture thus shows one open editor among closed rows that the tree paints itself.
  ClickValue(name);
  ClickValue(beats);
  Paint();
  testsupport::ExpectScreenGolden("dialogs", "optiontree_d_tree", testsupport::RecordedScreen(tree_));
}

}  // namespace
}  // namespace controls
