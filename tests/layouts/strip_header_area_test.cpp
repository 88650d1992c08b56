/*
 * Tests the header beside the main ECG strip: its time, heart rate and ST texts, its three check
 * boxes and its place in the layout tables. The fixture builds a small layout by hand, creates a
 * view over it and keeps plain pointers to the strip window and the header. Tests then change the
 * document, its settings or the window and look at the header's texts, at its recorded drawing or
 * at the hints the document sends out. Process state, window list and UI queue are shared between
 * tests, so they are reset before and after.
 */
#include "layouts/strip_header_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/recording_canvas.h"
#include "layouts/editing_factories.h"
#include "layouts/layout_harness.h"
#include "layouts/layout_table.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/process_context.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "views/ecg_strip_edit_window.h"
#include "views/view_test_fixture.h"
#include "win/messages.h"

namespace {

using Lines = std::vector<std::string>;

// Hangs on the document as one more view and keeps the hints in the order they arrive, which shows
// what a click sends to the views.
class HintRecorder : public document::DocumentView {
 public:
  void OnUpdate(document::DocumentView*, int hint, THintObject*) override { hints.push_back(hint); }
  std::vector<int> hints;
};

bool Contains(const Lines& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The main strip window of a 1000 x 300 view with its header (90 pixels wide) as the layout
// tables place it, over a document without a recording that started at 22:30.
class StripHeaderTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetProcessState();
    platform::UiThreadQueue().Reset();
    win::Windows().Reset();
    AddEditingResources(platform::Resources().ExePack());
    // A fixed 24-hour format keeps the expected times independent of the language pack. The
    // pointer refers to a member of the fixture, so TearDown has to take it away again.
    SetStripHeaderLocale(&locale_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    // The start is a fraction of a day: 22.5 / 24 = 0.9375 stands for 22:30.
    doc_->GetRecordingData().start_time.days = 22.5 / 24.0;
    doc_->AddView(&hints_);

    auto layout = std::make_unique<viewstest::TestLayout>(&events_);
    auto window_node = std::make_unique<CECGStripWindowConfig>(CPosition{}, gfx::Size{300, 100},
                                                               gfx::Size{1000, 1000}, false);
    auto header =
        std::make_unique<CStripHeaderAreaConfig>(CPosition{}, gfx::Size{90, 100}, gfx::Size{0, 1000}, true);
    // The plain pointers are taken before ownership moves into the layout and then into list_;
    // they hold as long as list_ does.
    header_node_ = header.get();
    window_node->AddChild(std::move(header));
    window_node_ = window_node.get();
    layout->AddChild(std::move(window_node));
    list_.Add(std::move(layout));
    view_ = std::make_unique<viewstest::TestView>(doc_.get(), &list_, &events_);
    ASSERT_TRUE(view_->Create(nullptr, {0, 0, 1000, 300}, win::kWsVisible));
    // The check boxes appear only once the header has been painted, so the waiting work is run
    // before a test looks at them.
    win::Windows().RunPending();
    window_ =
        dynamic_cast<CECGStripWnd*>(dynamic_cast<CWindowArea*>(window_node_->GetArea())->GetHostedWindow());
    header_ = dynamic_cast<CStripHeaderArea*>(header_node_->GetArea());
    ASSERT_NE(window_, nullptr);
    ASSERT_NE(header_, nullptr);
    // Drops the hints that came in while the view was built, so a test sees just those it causes
    // itself.
    hints_.hints.clear();
  }

  void TearDown() override {
    // The recorder is declared after doc_ and so destroyed before it; without this the document
    // would be left with a pointer to a dead view. The test view goes next, while its document and
    // layout list still exist.
    doc_->RemoveView(&hints_);
    view_.reset();
    SetStripHeaderLocale(nullptr);
    win::Windows().Reset();
    platform::UiThreadQueue().Reset();
    platform::ResetProcessState();
  }

  // Paints the whole header onto a recording canvas and returns the drawing calls as text lines.
  Lines Drawn() {
    gfx::RecordingCanvas canvas;
    header_->Draw(canvas, header_->StoredRect());
    return canvas.Lines();
  }

  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  platform::MemoryProfileStore profile_;
  platform::ManualClock clock_{{2024, 1, 15, 9, 0, 0, 0}};
  std::unique_ptr<CZK470Doc> doc_;
  HintRecorder hints_;
  viewstest::EventLog events_;
  CViewConfigurations list_;
  CECGStripWindowConfig* window_node_ = nullptr;
  CStripHeaderAreaConfig* header_node_ = nullptr;
  std::unique_ptr<viewstest::TestView> view_;
  CECGStripWnd* window_ = nullptr;
  CStripHeaderArea* header_ = nullptr;
};

// The header's times follow the program's language, not the process's locale: beside the
// statistics' "8:53:30 AM" the English header reads "10:46:30 AM", the German one "10:46:30".
TEST(StripHeaderLocale, FollowsTheProgramsLanguage) {
  struct Case {
    const char* pack;
    const char* process_locale;
    const char* want;
  };
  const Case cases[] = {{"ZK470Eng", "C.UTF-8", "10:46:30 AM"},
                        {"ZK470Eng", "de_DE.UTF-8", "10:46:30 AM"},
                        {"ZK470Ger", "C.UTF-8", "10:46:30"}};
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  // Copied into a string, because a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string saved_locale = std::setlocale(LC_TIME, nullptr);
  // With no locale set from outside, the header falls back on the one that follows the language
  // pack, which is what this test is about.
  SetStripHeaderLocale(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pack) + " " + c.process_locale);
    platform::ResourcePack pack(c.pack);
    platform::Resources().SetLanguagePack(&pack);
    // setlocale returns null for a locale that is not installed, so the test needs de_DE.UTF-8 on
    // the machine.
    EXPECT_NE(std::setlocale(LC_TIME, c.process_locale), nullptr);
    EXPECT_EQ(StripHeaderLocale().FormatTime(10, 46, 30), c.want);
    // The pack lives for one turn of the loop and has to be replaced before it is destroyed.
    platform::Resources().SetLanguagePack(before);
  }
  std::setlocale(LC_TIME, saved_locale.c_str());
}

TEST_F(StripHeaderTest, ShowsTheTimeOfDayAndTheHeartRateAtTheStripStart) {
  struct Case {
    const char* name;
    int strip_start_ms;
    int heart_rate;
    const char* want_time;
    const char* want_rate;
  };
  // The time is the 22:30 start plus the strip start, wrapped at midnight: two hours on is 24:30,
  // shown as 00:30:00, and 30 seconds before the start is 22:29:30. A heart rate of -1 means that
  // there is none and shows as dashes.
  constexpr Case kCases[] = {
      {"two hours in, past midnight", 2 * 3600 * 1000, 72, "00:30:00", "72 /min"},
      {"at the start", 0, -1, "22:30:00", "-- /min"},
      {"milliseconds are dropped", 59'999, 60, "22:30:59", "60 /min"},
      {"before the recording", -30'000, 60, "22:29:30", "60 /min"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    doc_->SetStripStartMs(Millis{c.strip_start_ms});
    window_->SetHeartRate(c.heart_rate);
    EXPECT_EQ(header_->TimeText(), c.want_time);
    EXPECT_EQ(header_->HeartRateText(), c.want_rate);
    const Lines lines = Drawn();
    // The quotes belong to the recorded call, so the whole drawn text has to match and not just a
    // part of it.
    EXPECT_TRUE(Contains(lines, std::string("\"") + c.want_time + "\"")) << testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, std::string("\"") + c.want_rate + "\""));
  }
}

TEST_F(StripHeaderTest, STValuesCarryTheirSignPlace) {
  // The channel is counted from 0 but shown from 1. A value that is not negative gets a space
  // where the minus would stand, so the digits stay in line.
  EXPECT_EQ(CStripHeaderArea::STText(0, 0.5), "ST 1 :  0.5");
  EXPECT_EQ(CStripHeaderArea::STText(0, -0.5), "ST 1 : -0.5");
  EXPECT_EQ(CStripHeaderArea::STText(2, 0.0), "ST 3 :  0.0");
  // 1.25 is an exact tie in binary; the text must go up to 1.3 and not to the even 1.2.
  EXPECT_EQ(CStripHeaderArea::STText(1, 1.25), "ST 2 :  1.3");
}

TEST_F(StripHeaderTest, STValuesTakeTheLanguagesDecimalMark) {
  platform::ResourcePack german("ZK470Ger");
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    int channel;
    double value;
    const char* want;
  };
  // A null pack takes the language pack away, and the decimal mark is then a point.
  const Case kCases[] = {{"English", nullptr, 1, -0.1, "ST 2 : -0.1"},
                         {"German", &german, 1, -0.1, "ST 2 : -0,1"},
                         {"German positive", &german, 0, 1.25, "ST 1 :  1,3"}};
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    EXPECT_EQ(CStripHeaderArea::STText(c.channel, c.value), c.want);
  }
  platform::Resources().SetLanguagePack(before);
}

TEST_F(StripHeaderTest, STLinesSitAroundTheMiddleOnTheSTScreen) {
  // The header is 270 pixels high (300 less the frame and the toolbar): its middle is 135.
  ASSERT_EQ(header_->StoredRect().Height(), 270);
  struct Case {
    const char* name;
    int recording_channels;
    std::vector<int32_t> st_channels;
    std::vector<int> analysed;
    Lines want;
  };
  // The lines meet at the middle, 135, and are 20 pixels high with two recording channels and 50
  // with three: 135 - 20 = 115, 135 - 50 = 85. The label follows the channel number, the value the
  // place in the ST channel list, so {1, 2} shows st_levels[0] as "ST 2" and st_levels[1] as "ST
  // 3".
  const Case kCases[] = {
      {"two channels: 20 pixels above and below",
       2,
       {0, 1},
       {1, 1},
       {"DrawText 0,115,90,135 0x26 \"ST 1 :  0.5\"", "DrawText 0,135,90,155 0x26 \"ST 2 : -0.5\""}},
      {"three channels: 50 pixels",
       3,
       {0, 2},
       {1, 1},
       {"DrawText 0,85,90,135 0x26 \"ST 1 :  0.5\"", "DrawText 0,135,90,185 0x26 \"ST 3 : -0.5\""}},
      {"channel 1 alone takes the upper place",
       3,
       {1, 2},
       {1, 1},
       {"DrawText 0,85,90,135 0x26 \"ST 2 :  0.5\"", "DrawText 0,135,90,185 0x26 \"ST 3 : -0.5\""}},
      {"an ST channel without its flag has no line",
       2,
       {0, 1},
       {0, 1},
       {"DrawText 0,135,90,155 0x26 \"ST 2 : -0.5\""}},
  };
  TRecordingData& record = doc_->GetRecordingData();
  record.st_interval = 15;
  // At one third of the strip (0..90 s): 30 s, the third segment.
  doc_->SetStripStartMs(Millis{0});
  doc_->SetStripEndMs(Millis{90'000});
  // 30 s divided by the 15 s segment length is index 2. The 9.0 entries around it are there to
  // show up if a neighbouring segment were read.
  for (const double v : {9.0, 9.0, 0.5}) record.st_levels[0].Add(v);
  for (const double v : {9.0, 9.0, -0.5, 9.0}) record.st_levels[1].Add(v);
  doc_->SetDisplayMode(DisplayMode::kStTrend);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    document::Context().g_RecordingChannels.count = c.recording_channels;
    document::Context().g_STChannels.Assign(c.st_channels);
    record.st_channel_analysed = {c.analysed[0], c.analysed[1]};
    Lines st;
    // The part from " at " onwards is cut off, so the cases compare rectangle, format and text
    // alone.
    for (const std::string& line : Drawn())
      if (line.find("\"ST ") != std::string::npos) st.push_back(line.substr(0, line.find(" at ")));
    EXPECT_EQ(st, c.want);
  }
  // Elsewhere than on the ST screen, and without a segment length, there are none.
  doc_->SetDisplayMode(DisplayMode::kNavigation);
  EXPECT_FALSE(Contains(Drawn(), "\"ST "));
  doc_->SetDisplayMode(DisplayMode::kStTrend);
  // With a length of 0 there is no segment to work out from the strip's time, so the lines must be
  // left out even on the ST screen.
  record.st_interval = 0;
  EXPECT_FALSE(Contains(Drawn(), "\"ST "));
}

TEST_F(StripHeaderTest, TheFirstBoxInvertsRRModeAndRedrawsEveryView) {
  SettingsStore& settings = doc_->GetSettings();
  ASSERT_EQ(settings.Int(SettingKey::kResRRMode), 1);
  ASSERT_EQ(header_->RRModeBox()->GetCheck(), win::kBstChecked);
  header_->RRModeBox()->Click();
  EXPECT_EQ(settings.Int(SettingKey::kResRRMode), 0);
  // The other box's setting must stay as it was, since the two boxes switch independently.
  EXPECT_EQ(settings.Int(SettingKey::kResRRModeMin), 1);
  EXPECT_EQ(header_->RRModeBox()->GetCheck(), win::kBstUnchecked);
  // Exactly one hint for one click; the recorder is not part of the layout, so it gets the hint
  // through the document like other views.
  EXPECT_EQ(hints_.hints, std::vector<int>{hint::kPositionMoved});
  header_->RRModeBox()->Click();
  EXPECT_EQ(settings.Int(SettingKey::kResRRMode), 1);

  header_->RRModeMinBox()->Click();
  EXPECT_EQ(settings.Int(SettingKey::kResRRModeMin), 0);
  EXPECT_EQ(header_->RRModeMinBox()->GetCheck(), win::kBstUnchecked);
}

TEST_F(StripHeaderTest, CaliperBoxFollowsTheCaliperSwitch) {
  ASSERT_EQ(header_->CaliperBox()->GetCheck(), win::kBstUnchecked);
  // The box announces the state the strip area is about to switch to.
  header_->CaliperBox()->Click();
  EXPECT_EQ(header_->CaliperBox()->GetCheck(), win::kBstChecked);
  // A rebuild takes the document's flag again.
  doc_->UpdateAllViews(nullptr, hint::kDocumentChanged);
  // This layout has no strip area that could store the new state, so the document's flag is still
  // 0 when the rebuild reads it.
  EXPECT_EQ(header_->CaliperBox()->GetCheck(), win::kBstUnchecked);
  doc_->GetViewFields().caliper = 1;
  // A moved span is enough for the box to take up the flag; it does not need a full rebuild.
  doc_->UpdateAllViews(nullptr, hint::kSpanMoved);
  EXPECT_EQ(header_->CaliperBox()->GetCheck(), win::kBstChecked);
}

TEST_F(StripHeaderTest, BoxesHideDuringLayoutAndShowAtTheFootAfterPainting) {
  // The boxes are 15 pixels high and stacked upwards from the foot at 270, which gives the tops
  // 255, 240 and 225. They keep 4 pixels clear on both sides of the 90-pixel header, so they run
  // from 4 to 86. The pointers are used again after the resize, so layout has to move the boxes
  // and not make new ones.
  const struct {
    win::DrawnCheckBox* box;
    gfx::Rect want;
  } kBoxes[] = {
      {header_->CaliperBox(), {4, 225, 86, 240}},
      {header_->RRModeBox(), {4, 240, 86, 255}},
      {header_->RRModeMinBox(), {4, 255, 86, 270}},
  };
  for (const auto& b : kBoxes) {
    EXPECT_EQ(b.box->GetWindowRectInParent(), b.want);
    EXPECT_TRUE(b.box->IsWindowVisible());
  }
  view_->MoveWindow({0, 0, 1000, 400});
  for (const auto& b : kBoxes) EXPECT_FALSE(b.box->IsWindowVisible());
  // The view grew by 100 pixels and the boxes follow the foot down by as much, but they come back
  // only with the painting that runs here.
  win::Windows().RunPending();
  for (const auto& b : kBoxes) {
    EXPECT_TRUE(b.box->IsWindowVisible());
    EXPECT_EQ(b.box->GetWindowRectInParent(), b.want.Offset(0, 100));
  }
}

TEST_F(StripHeaderTest, RegisteredForTheLayoutTables) {
  for (const char* name : {"CECGStripWindowConfig", "CStripHeaderAreaConfig", "CSampleHeaderAreaConfig"}) {
    SCOPED_TRACE(name);
    // The class name in the row is the key by which a factory is found, and the sizes 90 and 100
    // come back as the node's minimum size.
    layouts::LayoutRow row{1, 0, name, layouts::P(0), layouts::P(0), 90, 100, 0, 1000, 1};
    const std::unique_ptr<CViewAreaConfig> node = layouts::CreateNode(row, EditingFactories());
    EXPECT_EQ(node->GetClassName(), name);
    EXPECT_EQ(node->GetMinSize(), (gfx::Size{90, 100}));
  }
  // In the navigation screen the strip window carries its toolbar and the header its boxes.
  const layouttest::LayoutHarness screen(EditingFactories(), 0, 1000, 700);
  auto* window_node = dynamic_cast<CECGStripWindowConfig*>(screen.Node(11));
  ASSERT_NE(window_node, nullptr);
  ASSERT_NE(window_node->GetToolBar(), nullptr);
  EXPECT_EQ(window_node->GetToolBar()->GetDlgCtrlID(), CECGStripWnd::kToolBarId);
  auto* header = dynamic_cast<CStripHeaderArea*>(screen.Node(12)->GetArea());
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->StoredRect().Width(), 90);
  ASSERT_NE(header->RRModeMinBox(), nullptr);
  // The last box must end level with the header's foot at this window size as well.
  EXPECT_EQ(header->RRModeMinBox()->GetWindowRectInParent().bottom, header->StoredRect().bottom);
}

}  // namespace
