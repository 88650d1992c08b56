/*
 * Checks what the beat page window does with its commands and keys: paging, scale steps,
 * relabelling, deleting, going back to the template classes and opening the menu. Most tests add
 * one class of normal beats, open the page, send clicks and commands, and then read the page, the
 * settings or the document. Because beat n lies at sample (n + 1) x 100, the expected positions
 * can be worked out by hand. The last test uses a synthetic recording instead and compares the
 * painted page with a stored display list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beat_page_fixture.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "support/screen_golden.h"
#include "views/area_messages.h"
#include "views/beat_edit_target.h"
#include "views/ecg_strip_painter.h"
#include "views/strip_recording.h"

namespace {

using beatpagetest::BeatPageTest;

// Keeps each request with the manual-edit flag at that moment, then hands it to the analysis
// target that the page starts with.
class RecordingTarget : public CAnalysisBeatEditTarget {
 public:
  void ExecuteCommand(CZK470Doc& document, const TBeatEditRequest& request) override {
    requests.push_back(request);
    // Read before the base class runs, so it shows the state in which the page made the request.
    manual_flags.push_back(document::Context().edit_mode);
    CAnalysisBeatEditTarget::ExecuteCommand(document, request);
  }

  std::vector<TBeatEditRequest> requests;
  std::vector<int> manual_flags;
};

class BeatPageWindowTest : public BeatPageTest {
 protected:
  // The page gets a plain pointer to this target. TearDown() destroys the window before this
  // member goes.
  RecordingTarget recorded_;
};

// A page shows 5 rows of 20, so 120 beats make a second page that starts at row 5 and holds beats
// 100 to 119.
TEST_F(BeatPageWindowTest, PagingThroughAClassOf120Beats) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 120);
  Open();
  EXPECT_TRUE(Enabled(CBeatPageWnd::kCmdPageForward));
  EXPECT_FALSE(Enabled(CBeatPageWnd::kCmdPageBack));
  // Sent although it is disabled: at the first page it must change nothing.
  Command(CBeatPageWnd::kCmdPageBack);
  EXPECT_EQ(Page().GetFirstRow(), 0);

  Click(7);
  Command(CBeatPageWnd::kCmdPageForward);
  EXPECT_EQ(Page().GetFirstRow(), 5);
  EXPECT_EQ(Area().StripCount(), 20);
  EXPECT_FALSE(Enabled(CBeatPageWnd::kCmdPageForward));
  EXPECT_TRUE(Enabled(CBeatPageWnd::kCmdPageBack));
  Command(CBeatPageWnd::kCmdPageForward);
  EXPECT_EQ(Page().GetFirstRow(), 5);

  // Cell 9 is beat 109 here. Turning back puts the cursor on the first cell of the page, so the
  // position becomes that of beat 0: sample 100 at 125 samples per second, or 800 ms.
  Click(9);
  Command(CBeatPageWnd::kCmdPageBack);
  EXPECT_EQ(Page().GetFirstRow(), 0);
  EXPECT_EQ(CursorCell(), 0);
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{0});
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 100 * 1000 / 125);
}

// PageDown and PageUp run the page's own ">>" and "<<", where they are enabled.
TEST_F(BeatPageWindowTest, PageKeysTurnThePagesAsItsButtonsDo) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 120);
  Open();
  // The key presses below reach the page only while it has the focus.
  Page().TakeKeys();
  ASSERT_TRUE(Page().HasFocus());
  struct Case {
    int key;
    int want_first_row;
  };
  // The first and the third press meet an end of the class and must leave the page where it is.
  const Case kCases[] = {{win::kVkPrior, 0}, {win::kVkNext, 5}, {win::kVkNext, 5}, {win::kVkPrior, 0}};
  for (const Case& c : kCases) {
    win::Windows().PressKey(c.key);
    win::Windows().RunPending();
    EXPECT_EQ(Page().GetFirstRow(), c.want_first_row) << c.key;
  }
}

// The page opens at the pending beat: member 230 lies on the third page, cell 30.
TEST_F(BeatPageWindowTest, OpensOnThePageOfThePendingBeat) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 250);
  // Set before Open(), because the page uses it up while opening and leaves -1. Member 230 is on
  // the page that starts at row 10, that is at member 200, which leaves cell 30.
  Doc().GetViewFields().pending_beat_in_class = 230;
  Open();
  EXPECT_EQ(Page().GetFirstRow(), 10);
  EXPECT_EQ(CursorCell(), 30);
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{30});
  EXPECT_EQ(Doc().GetViewFields().pending_beat_in_class, -1);
  // Beat 230 lies at sample 23100, which is 184800 ms.
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 23100 * 1000 / 125);
}

TEST_F(BeatPageWindowTest, ScaleCommandsStepTheDetailSettingsWithinTheirEnds) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 10);
  Open();
  struct Case {
    int up;
    int down;
    SettingKey key;
    int high;
  };
  const Case cases[] = {
      {CBeatPageWnd::kCmdSpeedUp, CBeatPageWnd::kCmdSpeedDown, SettingKey::kResDetailsSpeed, 3},
      {CBeatPageWnd::kCmdAmplitudeUp, CBeatPageWnd::kCmdAmplitudeDown, SettingKey::kResDetailsAmplitude, 3},
      {CBeatPageWnd::kCmdDistanceUp, CBeatPageWnd::kCmdDistanceDown, SettingKey::kTemplatesDetailsDistance,
       4},
  };
  SettingsStore& settings = Doc().GetSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.up);
    // One step below the top, so the first command reaches the end and the second one meets it.
    // The way down starts at 1 for the same reason, as the lower end is 0 for each setting.
    settings.SetInt(c.key, c.high - 1);
    EXPECT_TRUE(Enabled(c.up));
    Command(c.up);
    EXPECT_EQ(settings.Int(c.key), c.high);
    EXPECT_FALSE(Enabled(c.up));
    Command(c.up);
    EXPECT_EQ(settings.Int(c.key), c.high);
    settings.SetInt(c.key, 1);
    Command(c.down);
    EXPECT_EQ(settings.Int(c.key), 0);
    EXPECT_FALSE(Enabled(c.down));
    Command(c.down);
    EXPECT_EQ(settings.Int(c.key), 0);
  }
  // The strips follow: speed index 3 is 50 mm/s at 30 pixels per cm.
  settings.SetInt(SettingKey::kResDetailsSpeed, 2);
  Command(CBeatPageWnd::kCmdSpeedUp);
  // 50 mm/s is 5 cm/s, and 5 x 30 pixels gives 150.
  EXPECT_DOUBLE_EQ(Area().StripOf(0)->PixelsPerSecond(), 150.0);
}

TEST_F(BeatPageWindowTest, RelabelsTheSelectionAndKeepsItOnThePage) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  Open();
  Page().SetEditTarget(&recorded_);
  // The plain click starts a new selection and the Ctrl clicks extend it. Cell 6 comes last and so
  // is the current entry.
  for (const int cell : {2, 3, 4, 5, 6}) Click(cell, cell == 2 ? 0u : win::kMkControl);
  // Kept for their addresses only: a different address after the command shows that a strip was
  // made again.
  std::vector<const CECGStripPainter*> before;
  for (int beat = 0; beat < 30; ++beat) before.push_back(Area().StripOf(beat));
  // The fallback is the opposite of the expected value here and in the next check, so a command
  // that gives no radio state fails the test.
  EXPECT_FALSE(win::UpdateCommand(Page(), CBeatPageWnd::kCmdVES).Radio().value_or(true));
  EXPECT_TRUE(win::UpdateCommand(Page(), CBeatPageWnd::kCmdNormal).Radio().value_or(false));

  Command(CBeatPageWnd::kCmdVES);
  // Stops the test on a wrong count, since the loop below indexes both vectors up to 4.
  ASSERT_EQ(recorded_.requests.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TBeatEditRequest& r = recorded_.requests[i];
    EXPECT_EQ(r.beat_index, static_cast<int>(i) + 2);
    EXPECT_EQ(r.position, SamplePos((r.beat_index + 1) * 100));
    EXPECT_EQ(r.off_beat, 0);
    EXPECT_EQ(r.command, 32846);
    EXPECT_EQ(r.direct, 1);
    EXPECT_EQ(r.not_in_selected_class, 0);
    EXPECT_EQ(r.window, static_cast<int32_t>(Page().Handle()));
    EXPECT_EQ(recorded_.manual_flags[i], 0) << "not marked as edited by hand";
    EXPECT_EQ(Doc().GetQRSList().ElementAt(r.beat_index)->GetClass(), kClassVES);
  }
  // The five strips were made again; the beats stay on the page until the relabels are committed.
  for (int beat = 0; beat < 30; ++beat) {
    SCOPED_TRACE(beat);
    EXPECT_EQ(Area().StripOf(beat) != before[static_cast<size_t>(beat)], beat >= 2 && beat <= 6);
  }
  EXPECT_EQ(Doc().GetRecordingData().TemplateClasses(TTemplateClassEntry::kFamilyNormal)[0].GetSize(), 30);
  EXPECT_EQ(Doc().GetPendingRelabels().size(), 5u);
  EXPECT_EQ(Area().SelectedCells(), std::vector<int>{6}) << "the selection shrinks to its current entry";
  // Beat 6 lies at sample 700, which is 5600 ms.
  EXPECT_EQ(Doc().GetCurrentPosition().value(), 700 * 1000 / 125);
  EXPECT_TRUE(win::UpdateCommand(Page(), CBeatPageWnd::kCmdVES).Radio().value_or(false));

  // Relabelling to the cursor beat's class does nothing, whatever the other cells hold.
  Click(5, win::kMkControl);
  // Takes cell 6 out, and the last click puts it back after cell 8. The cursor thus ends on a VES
  // beat, while the selection also holds cell 8, which is still normal.
  Click(6, win::kMkControl);
  Click(8, win::kMkControl);
  Click(6, win::kMkControl);
  ASSERT_EQ(CursorCell(), 6);
  Command(CBeatPageWnd::kCmdVES);
  EXPECT_EQ(recorded_.requests.size(), 5u);
}

// Delete passes to the strip of the layout (root broadcast 32950), only with one cell selected.
TEST_F(BeatPageWindowTest, DeleteTakesExactlyOneSelectedCell) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  SpyOnRoot();
  Open();
  Click(3);
  EXPECT_TRUE(Enabled(CBeatPageWnd::kCmdDeleteBeat));
  Click(4, win::kMkControl);
  EXPECT_FALSE(Enabled(CBeatPageWnd::kCmdDeleteBeat));
  // A plain click drops the other cells, so exactly one is selected again.
  Click(4);
  // Opening the page and clicking may have broadcast messages too, and the comparison below allows
  // just the one from the command.
  root_messages_.clear();
  Command(CBeatPageWnd::kCmdDeleteBeat);
  EXPECT_EQ(root_messages_, std::vector<uint32_t>{areamsg::kDeleteBeatAtCursor});
}

TEST_F(BeatPageWindowTest, BackToTheTemplateClassesCommitsThePendingRelabels) {
  const int shown = AddClass(TTemplateClassEntry::kFamilyNormal, 0, 30);
  Doc().SetTemplateCursorRow(shown);
  Open();
  // Sample 200 is where AddClass() put beat 1, the index given here.
  Doc().GetPendingRelabels().push_back({TQRSComplex(200, kClassVES, '!'), 1, document::kUndoChanged});
  // Drops the hints sent so far, so the check below proves that the command sends a single hint
  // even with a relabel pending.
  log_.hints.clear();
  EXPECT_TRUE(Enabled(CBeatPageWnd::kCmdTemplateClasses));
  Command(CBeatPageWnd::kCmdTemplateClasses);
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kTemplateClasses);
  EXPECT_EQ(log_.hints, std::vector<int>{hint::kDisplayModeChanged});
}

TEST_F(BeatPageWindowTest, ShiftF10OpensTheMenuAtTheTopLeftCorner) {
  AddClass(TTemplateClassEntry::kFamilyNormal, 0, 10);
  Open();
  std::vector<gfx::Point> shown;
  // Queued before any key is pressed. F10 alone must leave the answer unused, so that it is still
  // there for Shift+F10.
  win::Windows().QueuePopupAnswer([&](const win::PopupRequest& request) {
    shown.push_back(request.screen_point);
    return 0;
  });
  Page().SetFocus();
  win::Windows().PressKey(win::kVkF10);
  EXPECT_TRUE(shown.empty()) << "F10 alone";
  win::Windows().SetKeyDown(win::kVkShift, true);
  win::Windows().PressKey(win::kVkF10);
  // Released at once, so the held key does not affect later input.
  win::Windows().SetKeyDown(win::kVkShift, false);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], Page().ClientToScreen(gfx::Point{5, 5}));
}

// Layout 9 over a synthetic recording: the class of the normal beats, three cells selected.
TEST(BeatPageGolden, PaintingEqualsTheGoldenDisplayList) {
  // This test does not use the fixture, whose document has no samples to draw, so it does its own
  // set-up and clean-up.
  AddBeatPageResources(platform::Resources().ExePack());
  platform::Resources().ExePack().AddStrings(std::vector<platform::StringEntry>{
      {CBeatPageArea::kSecondString, " s"}, {CBeatPageArea::kMillivoltString, " mV"}});
  auto recording = std::make_unique<viewstest::StripRecording>(2, 2);
  CZK470Doc& doc = recording->Doc();
  doc.SetDisplayMode(DisplayMode::kTemplateBeats);
  TTemplateList& normal = doc.GetRecordingData().TemplateClasses(TTemplateClassEntry::kFamilyNormal)[0];
  // Only normal beats enter the class, and cells count its members: cell 3 shows the fourth normal
  // beat, whatever that beat's index in the recording is.
  for (int i = 0; i < doc.GetQRSList().GetSize(); ++i)
    if (doc.GetQRSList().ElementAt(i)->GetClass() == kClassNormal) normal.Append(i);
  doc.BuildTemplateClassList();
  ASSERT_TRUE(CreateDefaultLayouts(BeatPageFactories()));
  auto view = std::make_unique<beatpagetest::BeatPageView>(&doc);
  ASSERT_TRUE(view->Create(nullptr, {0, 0, 1000, 700}, win::kWsVisible));
  win::Windows().RunPending();
  CViewAreaConfig* node = view->GetSelector()->GetCurrent()->GetChild(0);
  auto* page = dynamic_cast<CBeatPageWnd*>(dynamic_cast<CWindowArea*>(node->GetArea())->GetHostedWindow());
  ASSERT_NE(page, nullptr);
  auto* area = dynamic_cast<CBeatPageArea*>(node->GetChild(1)->GetArea());
  gfx::Rect r = area->StoredRect();
  // The clicks go straight to the area. Cell 27 is row 1, column 7, and the offset of 10 pixels
  // keeps each point inside its cell.
  for (const auto& [cell, flags] :
       {std::pair{3, 0u}, std::pair{4, win::kMkControl}, std::pair{27, win::kMkControl}}) {
    gfx::Point p{r.left + cell % 20 * area->CellWidth() + 10, r.top + cell / 20 * area->CellHeight() + 10};
    area->OnMessage(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&p));
    area->OnMessage(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&p));
  }
  // Paints the page with the selection in place before its display list is taken.
  page->RedrawWindow();
  win::Windows().RunPending();
  const std::vector<std::string> lines = testsupport::RecordedScreen(*page);
  // Makes sure that traces were drawn, so a page of empty cells fails here whatever the stored
  // list holds.
  EXPECT_GT(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("Polyline") != std::string::npos; }),
            50);
  testsupport::ExpectScreenGolden("layouts", "beat_page_window", lines);
  // The window goes first, then the layouts, then the recording whose document they used; the
  // process-wide state is reset last, for the tests that follow.
  view->DestroyWindow();
  view.reset();
  DeleteDefaultLayouts();
  recording.reset();
  win::Windows().Reset();
  platform::ResetProcessState();
}

}  // namespace
