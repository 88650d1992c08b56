/*
 * Checks what the strip pages of the report put on paper by recording the drawing calls and
 * reading back the texts, their boxes and the marker comments. The fixture empties the beat, event
 * and example lists, and a test plants its own data in samples, 125 to the second and so 8 ms
 * each. Whole pages go through a part that is given its command, asked for its page count and then
 * printed; single annotation rows go through RowProbe at a fixed rectangle. Expected text
 * positions are written in 0.01 mm and converted to twips for the comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "document/beat_class.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "gfx/recording_canvas.h"
#include "layouts/editing_factories.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_extreme_strips.h"
#include "reports/parts/print_four_strip_page.h"
#include "reports/parts/print_marker_strips.h"
#include "reports/parts/print_sample_strips.h"
#include "reports/printer_base.h"
#include "reports/report_parts_fixture.h"
#include "reports/reports_context.h"
#include "trends/statistics_factories.h"
#include "views/ecg_sample_window.h"

namespace {

// At 25 mm/s one sample is 0.2 mm on paper.
constexpr int kUnitsPerSample = 20;

// A text as laid out by the part: its box back in 0.01 mm from the printable corner (the tests
// print without margins).
struct StripPlacedText {
  std::string text;
  // The four edges are copied from the recorded item without conversion. The tests compare them
  // with HimetricToTwips values, and y is negative below the top of the page.
  int left;
  int top;
  int right;
  int bottom;
};

std::vector<StripPlacedText> StripTextsOf(const gfx::RecordingCanvas& dc) {
  std::vector<StripPlacedText> texts;
  for (const gfx::DisplayItem& item : dc.Items()) {
    const auto* text = std::get_if<gfx::rec::Text>(&item);
    // Text that was not drawn into a rectangle is left out, because the tests find texts by their
    // box.
    if (text == nullptr || !text->from_draw_text) continue;
    texts.push_back({text->text, text->draw_rect.left, text->draw_rect.top, text->draw_rect.right,
                     text->draw_rect.bottom});
  }
  return texts;
}

// Texts whose box lies in the band y0..y1 (0.01 mm, y down), left to right as drawn.
std::vector<std::string> TextsInBand(const gfx::RecordingCanvas& dc, int y0, int y1) {
  // Both edges must equal the converted band edges exactly; a text that merely lies somewhere
  // inside the band is not found. The result keeps drawing order and is not sorted by x.
  std::vector<std::string> found;
  for (const StripPlacedText& text : StripTextsOf(dc))
    if (text.top == -TPrinter::HimetricToTwips(y0) && text.bottom == -TPrinter::HimetricToTwips(y1))
      found.push_back(text.text);
  return found;
}

// Counts whole-text matches anywhere on the page. A legend is drawn once per strip, so counting it
// gives the number of printed rows.
int StripCountText(const gfx::RecordingCanvas& dc, const std::string& wanted) {
  const std::vector<StripPlacedText> texts = StripTextsOf(dc);
  return static_cast<int>(
      std::count_if(texts.begin(), texts.end(), [&](const StripPlacedText& t) { return t.text == wanted; }));
}

std::vector<std::string> StripCommentsOf(const gfx::RecordingCanvas& dc) {
  std::vector<std::string> comments;
  for (const gfx::DisplayItem& item : dc.Items())
    if (const auto* comment = std::get_if<gfx::rec::Comment>(&item)) comments.push_back(comment->text);
  return comments;
}

// Opens the row operations for single rows at a chosen rectangle.
class RowProbe : public TPrintSampleStrips {
 public:
  using TPrintSampleStrips::ChooseSpeedAndGain;
  using TPrintSampleStrips::PrintAnnotations;
  using TPrintSampleStrips::PrintRow;
  using TPrintSampleStrips::SetStripRect;
  using TPrintSampleStrips::StripStart;
  using TPrintSampleStrips::TPrintSampleStrips;
};

class StripPagesTest : public reporttest::ReportPartTest {
 protected:
  // These match the first strip row of the example and marker pages, so the same bands serve for
  // rows drawn by Annotate and for whole printed pages.
  static constexpr int kTop = 2800;
  static constexpr int kHeight = 5000;

  void SetUp() override {
    ReportPartTest::SetUp();
    platform::ResourcePack& own = platform::Resources().ExePack();
    own.AddTexts(SampleWindowTexts());
    AddStatisticsResources(own);
    AddEditingResources(own);
    AddSampleStripResources(own);
    AddStripPageResources(own);
    AddExtremeStripResources(own);
    ASSERT_NO_FATAL_FAILURE(OpenRecording(10));
    FillPatient();
    SettingsStore& settings = doc_->GetSettings();
    // Without margins a recorded position can be compared directly with a distance from the page
    // corner.
    settings.SetText(SettingKey::kSetupMarginsLeft, "0");
    settings.SetText(SettingKey::kSetupMarginsTop, "0");
    // With this setting at 0 the strips print at the 10.0 mm/mV that the expected legends name.
    settings.SetInt(SettingKey::kSamplesAutoAmplitude, 0);
    // The opened recording brings its own beats and events. They are removed so that the expected
    // texts and page counts depend only on what a test plants.
    doc_->GetQRSList().RemoveAll();
    doc_->GetEventList().RemoveAll();
    doc_->GetRecordingData().ResetExampleStrips();
  }

  // Beats in ascending order: the given ones and, with an interval, a normal rhythm up to `until`.
  void PlantBeats(std::vector<std::pair<int32_t, int>> beats, int32_t interval = 0, int32_t until = 0) {
    // An interval of 0 skips the loop, which would otherwise never advance. The end is exclusive:
    // interval 100 until 60000 adds 600 beats, from 0 to 59900.
    for (int32_t p = 0; interval > 0 && p < until; p += interval) beats.emplace_back(p, kClassNormal);
    // The sort is stable so that beats planted at the same sample keep the order in which the test
    // gave them.
    std::stable_sort(beats.begin(), beats.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, code] : beats)
      doc_->GetQRSList().Append(TQRSComplex(position, static_cast<uint8_t>(code)));
  }
  // Events in ascending order of start.
  void PlantEvents(const std::vector<std::pair<int32_t, int>>& events) {
    // Nothing is sorted here, so the caller has to pass the events in ascending order. An event
    // lasts 250 samples, which is 2 s.
    for (const auto& [start, kind] : events)
      doc_->GetEventList().Append(TEvent(start, start + 250, static_cast<uint8_t>(kind)));
  }
  // Times are in milliseconds while beats and events are in samples: the beat at sample 10000 is
  // named by 80000. A slot without an example holds -1.
  void SetExamples(int kind, std::array<int32_t, 3> times_ms) {
    doc_->GetRecordingData().example_strips[static_cast<size_t>(kind)] = times_ms;
  }
  void SetRRModes(int rr, int rate) {
    doc_->GetSettings().SetInt(SettingKey::kResRRMode, rr);
    doc_->GetSettings().SetInt(SettingKey::kResRRModeMin, rate);
  }

  // The annotations of one strip row at kTop from `start`, at 25 mm/s.
  void Annotate(gfx::RecordingCanvas& dc, int32_t start, int width = TPrintSampleStrips::kStripWidth) {
    // Speed, gain and the strip rectangle are set by hand because PrintAnnotations is called
    // directly here, without PrintPage around it.
    RowProbe probe(0, doc_.get(), nullptr, nullptr);
    probe.ChooseSpeedAndGain();
    probe.SetStripRect(0, kTop, width, kHeight);
    PreparePage(dc);
    probe.PrintAnnotations(dc, SamplePos(start));
  }

  void PrintOn(TPrinter& part, gfx::RecordingCanvas& dc, int page) {
    // The canvas has to be prepared before the part draws on it. The tests ask the part for its
    // page count before they come here.
    PreparePage(dc);
    part.PrintPage(dc, info_, page);
  }
};

// Pages recorded for the PDF export while it lives.
struct PdfExportScope {
  // Recording is switched on for the lifetime of the object, so a failed ASSERT that leaves the
  // test early still switches it off and later tests are not affected.
  PdfExportScope() { BeginEmfRecording(); }
  ~PdfExportScope() { EndEmfRecording(); }
};

// Comments that do not parse as a marker are skipped, as are markers of another kind. Callers hold
// a PdfExportScope open while they print the page they search.
std::vector<EmfMarker> MarkersOf(const gfx::RecordingCanvas& dc, EmfMarkerKind kind) {
  std::vector<EmfMarker> markers;
  for (const std::string& comment : StripCommentsOf(dc))
    if (const std::optional<EmfMarker> marker = ParseEmfMarker(comment); marker && marker->kind == kind)
      markers.push_back(*marker);
  return markers;
}

// Pages of the example strips

TEST_F(StripPagesTest, ExamplePagesFollowTheSwitchesInReportOrder) {
  // The ventricular beat stands between two normal ones at 45050, and its example time below is
  // 45050 * 8 = 360400 ms. It has no event, so its page comes from the beat list alone.
  PlantBeats({{45050, kClassVES}}, 100, 60000);
  PlantEvents({{10000, kClassBradycardia},
               {20000, kClassSVBigeminy},
               {30000, kClassVCouplet},
               {40000, kClassArrhythmia}});
  // The examples are given in order of time, while the expected captions put the arrhythmia
  // second. The page order therefore cannot come from the order of planting.
  SetExamples(kClassBradycardia, {80000, -1, -1});
  SetExamples(kClassSVBigeminy, {160000, -1, -1});
  SetExamples(kClassVCouplet, {240000, -1, -1});
  SetExamples(kClassArrhythmia, {320000, -1, -1});
  SetExamples(kClassVES, {360400, -1, -1});

  struct Case {
    const char* name;
    int bradycardia_switch;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {"all on",
       1,
       {"Sinus rhythm: Bradycardias", "Absolute arrhythmia", "Supraventricular: Bigeminy", "Ventricular: VES",
        "Ventricular: Couplets"}},
      {"bradycardia off",
       0,
       {"Absolute arrhythmia", "Supraventricular: Bigeminy", "Ventricular: VES", "Ventricular: Couplets"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kSamplesBradycardia, c.bradycardia_switch);
    // The part is built after the switch is set, so the case's value is in force whenever the part
    // reads it.
    TPrintSampleStrips part(0, doc_.get(), nullptr, nullptr);
    part.SetCommand(TPrintSampleStrips::kOwnCommand);
    // A kind with an example takes a page of its own, even with only one strip on it: five
    // captions make five pages, and four remain without the bradycardia.
    ASSERT_EQ(part.GetPageCount(info_), static_cast<int>(c.captions.size()));
    std::vector<std::string> captions;
    for (const TSampleStripRecord& record : part.Records()) captions.push_back(record.caption);
    EXPECT_EQ(captions, c.captions);
  }
}

TEST_F(StripPagesTest, PartPrintsForItsCommandOrTheWholeReportWithItsSwitch) {
  PlantBeats({}, 100, 60000);
  PlantEvents({{1000, kClassMarker}, {9000, kClassBradycardia}, {20000, kClassMarker}});
  SetExamples(kClassBradycardia, {72000, -1, -1});
  struct Case {
    const char* name;
    // 0 is a placeholder in this table and is replaced below by each part's own command, since the
    // two parts answer to different ones.
    int command;
    // The switch matters only for the whole report: a part's own command prints with the switch at
    // 0, and a foreign command prints nothing even with it at 1.
    int user_switch;
    int example_pages;
    // Both planted markers fit on one page, which holds three strips.
    int marker_pages;
  };
  const Case cases[] = {
      {"own commands", 0, 0, 1, 1},
      {"whole report, switches on", TPrinter::kWholeReportCommand, 1, 1, 1},
      {"whole report, switches off", TPrinter::kWholeReportCommand, 0, 0, 0},
      {"another part's command", cmd::kPrintHREvents, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kPrintSamples, c.user_switch);
    doc_->GetSettings().SetInt(SettingKey::kPrintMarker, c.user_switch);
    TPrintSampleStrips examples(0, doc_.get(), nullptr, nullptr);
    TPrintMarkerStrips markers(0, doc_.get(), nullptr, nullptr);
    examples.SetCommand(c.command != 0 ? c.command : TPrintSampleStrips::kOwnCommand);
    markers.SetCommand(c.command != 0 ? c.command : TPrintMarkerStrips::kOwnCommand);
    EXPECT_EQ(examples.GetPageCount(info_), c.example_pages);
    EXPECT_EQ(markers.GetPageCount(info_), c.marker_pages);
  }
}

TEST_F(StripPagesTest, OnlyTheSecondExamplePrintsOneRowAtTheTop) {
  PlantBeats({}, 100, 60000);
  PlantEvents({{10000, kClassBradycardia}});
  // The first slot is left free on purpose. The part has to close the gap, so the second example
  // moves up into row one.
  SetExamples(kClassBradycardia, {-1, 80000, -1});
  TPrintSampleStrips part(0, doc_.get(), nullptr, nullptr);
  part.SetCommand(TPrintSampleStrips::kOwnCommand);
  ASSERT_EQ(part.GetPageCount(info_), 1);
  // 80000 ms is sample 10000. It stands at index 0 of the record although it was given in slot 1,
  // and the unused place behind it reads -1.
  EXPECT_EQ(part.Records()[0].beats[0].GetPosition(), 10000);
  EXPECT_EQ(part.Records()[0].beats[1].GetPosition(), -1);

  gfx::RecordingCanvas dc(reporttest::PrinterDevice());
  PrintOn(part, dc, 1);
  const std::string legend = "10.0 mm/mV  25.0 mm/s";
  // One legend on the page means one strip; the next line then shows that it stands above the top
  // row.
  EXPECT_EQ(StripCountText(dc, legend), 1);
  EXPECT_EQ(TextsInBand(dc, kTop - 300, kTop - 100), std::vector<std::string>{legend});
  EXPECT_EQ(TextsInBand(dc, 1500, 2100), std::vector<std::string>{"Sinus rhythm: Bradycardias"});
}

TEST_F(StripPagesTest, ExampleNearTheStartBeginsTheStripAtSampleZero) {
  PlantBeats({{250, kClassVES}, {10250, kClassVES}}, 100, 20000);
  // 2000 ms is sample 250. A third of the strip before it would begin at 250 - 308 = -58, so the
  // start has to be held at 0.
  SetExamples(kClassVES, {2000, 82000, -1});
  TPrintSampleStrips part(0, doc_.get(), nullptr, nullptr);
  part.SetCommand(TPrintSampleStrips::kOwnCommand);
  ASSERT_EQ(part.GetPageCount(info_), 1);
  gfx::RecordingCanvas dc(reporttest::PrinterDevice());
  PrintOn(part, dc, 1);

  // The first strip starts at 0, so its V stands 2 s = 50 mm in, before the first third; the
  // second one a third (308 samples) into its strip.
  std::vector<int> v_lefts;
  for (const StripPlacedText& text : StripTextsOf(dc))
    if (text.text == "V") v_lefts.push_back(text.left);
  // The label box begins 3 mm to the left of its beat: 250 * 20 - 300 = 4700 and 308 * 20 - 300 =
  // 5860.
  EXPECT_EQ(v_lefts, (std::vector<int>{TPrinter::HimetricToTwips(250 * kUnitsPerSample - 300),
                                       TPrinter::HimetricToTwips(308 * kUnitsPerSample - 300)}));
  const std::string start_label = locale_.FormatShortDate(2026, 3, 1) + " " + locale_.FormatTime(10, 30, 0);
  const std::string second_label = locale_.FormatShortDate(2026, 3, 1) + " " + locale_.FormatTime(10, 31, 19);
  const std::vector<std::string> first_row = TextsInBand(dc, kTop - 400, kTop - 100);
  // The label is searched for and not compared with the whole band, so other texts at the same
  // height do not disturb the check.
  EXPECT_NE(std::find(first_row.begin(), first_row.end(), start_label), first_row.end());
  EXPECT_EQ(StripCountText(dc, second_label), 1);  // (10250 - 308) / 125 = 79.5 s, whole seconds
}

// Annotations of a strip row

TEST_F(StripPagesTest, IntervalLabelsShowThePlantedIntervals) {
  // From S = 900 the strip shows 925 samples; the beat at 850 only opens the first interval, the
  // one at 1830 lies past the right edge and the one at 1930 is not labelled at all.
  PlantBeats({{850, 1},
              {1000, 1},
              {1100, 1},
              {1250, 1},
              {1325, 1},
              {1425, 1},
              {1600, 1},
              {1730, 1},
              {1830, 1},
              {1930, 1}});
  // Both modes on: the intervals go into the upper band and the rates into the lower one.
  SetRRModes(1, 1);
  gfx::RecordingCanvas dc(reporttest::PrinterDevice());
  Annotate(dc, 900);
  // An interval is its samples times 8: from 850 to 1000 is 150 samples or 1200 ms, and from 1425
  // to 1600 is 175 samples or 1400 ms.
  EXPECT_EQ(TextsInBand(dc, kTop + kHeight - 600, kTop + kHeight - 400),
            (std::vector<std::string>{"1200", "800", "1200", "600", "800", "1400", "1040", "800"}));
  // Rates are 60000 divided by the interval and rounded: 1400 ms gives 42.86 and prints 43, 1040
  // ms gives 57.69 and prints 58.
  EXPECT_EQ(TextsInBand(dc, kTop + kHeight - 300, kTop + kHeight - 100),
            (std::vector<std::string>{"50", "75", "50", "100", "75", "43", "58", "75"}));
  // Seven beats, 1000 to 1730, lie inside the strip, against eight intervals, because the first
  // and the last interval are cut by the edges.
  EXPECT_EQ(TextsInBand(dc, kTop, kTop + 300), std::vector<std::string>(7, "N"));
}

// The header and the beats' rates read as the summary rounds: half up, from the samples.
TEST_F(StripPagesTest, RatesOfAStripRoundHalfUp) {
  doc_->GetSettings().SetInt(SettingKey::kHeartrateTrendAverage, 1);
  // The expected header rate holds only for an average over eight intervals, so a different
  // setting has to stop the test here.
  ASSERT_EQ(doc_->GetHRAverageBeats(), 8);
  // The header's beat is the one nearest a third into the strip (sample 308): its eight
  // intervals sum to 1159 samples, 51.77 per minute.
  std::vector<std::pair<int32_t, int>> beats = {{0, 1}, {106, 1}, {168, 1}, {308, 1}};
  // Seven times 145 plus 144 makes the 1159 samples. The beats follow one another from 308, each
  // placed after the last one in the list.
  for (const int32_t interval : {145, 145, 145, 145, 145, 145, 145, 144})
    beats.emplace_back(beats.back().first + interval, 1);
  PlantBeats(beats);
  SetRRModes(1, 1);
  gfx::RecordingCanvas dc(reporttest::PrinterDevice());
  Annotate(dc, 0);
  // Eight intervals in 1159 samples are 8 * 60 * 125 / 1159 = 51.77; cutting off the fraction
  // would print 51.
  EXPECT_EQ(StripCountText(dc, "HR 52 /min"), 1);
  // 848 ms (70.75), 496 ms (120.97), 1120 ms (53.57), 1160 ms (51.72).
  const std::vector<std::string> rates = TextsInBand(dc, kTop + kHeight - 300, kTop + kHeight - 100);
  // The comparison below takes the first four entries, so the list must have at least that many.
  ASSERT_GE(rates.size(), 4U);
  EXPECT_EQ(std::vector<std::string>(rates.begin(), rates.begin() + 4),
            (std::vector<std::string>{"71", "121", "54", "52"}));
}

TEST_F(StripPagesTest, RRModesChooseWhatStandsBetweenBeats) {
  // Ten intervals from the opening beat at S = 1000; the last band is cut to 500 by the edge.
  PlantBeats({}, 100, 20000);
  struct Case {
    const char* name;
    // With only one of the two modes on, its values stand in the lower band and the upper one
    // stays empty; the upper band is used only when both are on.
    int rr_mode;
    int rate_mode;
    std::vector<std::string> upper;
    std::vector<std::string> lower;
  };
  const std::vector<std::string> none;
  const Case cases[] = {
      {"both", 1, 1, std::vector<std::string>(10, "800"), std::vector<std::string>(10, "75")},
      {"rates only", 0, 1, none, std::vector<std::string>(10, "75")},
      {"intervals only", 1, 0, none, std::vector<std::string>(10, "800")},
      {"neither", 0, 0, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRRModes(c.rr_mode, c.rate_mode);
    gfx::RecordingCanvas dc(reporttest::PrinterDevice());
    Annotate(dc, 1000);
    EXPECT_EQ(TextsInBand(dc, kTop + kHeight - 600, kTop + kHeight - 400), c.upper);
    EXPECT_EQ(TextsInBand(dc, kTop + kHeight - 300, kTop + kHeight - 100), c.lower);
    // The header rate does not depend on the modes and is there even when nothing stands between
    // the beats.
    EXPECT_EQ(StripCountText(dc, "HR 75 /min"), 1);
  }
}

TEST_F(StripPagesTest, IntervalBandMustBeWiderThan499) {
  // The beat at 900 stands at 180 mm; the strip's right edge cuts the next interval's band.
  PlantBeats({{800, 1}, {900, 1}, {1000, 1}});
  SetRRModes(1, 0);
  struct Case {
    int width;
    int labels;
  };
  // The beat at 900 stands at 900 * 20 = 18000, so the three widths leave 499, 500 and 501 for the
  // second band. The first interval, 800 to 900, is labelled in all three cases.
  for (const Case c : {Case{18499, 1}, Case{18500, 2}, Case{18501, 2}}) {
    SCOPED_TRACE(c.width);
    gfx::RecordingCanvas dc(reporttest::PrinterDevice());
    Annotate(dc, 0, c.width);
    EXPECT_EQ(StripCountText(dc, "800"), c.labels);
  }
}

TEST_F(StripPagesTest, TwoBeatsAtOneSampleHaveNoRate) {
  // The normal beat is given before the ventricular one at sample 900, and PlantBeats keeps that
  // order; the expected N, N, V relies on it.
  PlantBeats({{800, 1}, {900, 1}, {900, kClassVES}, {1000, 1}});
  SetRRModes(1, 1);
  gfx::RecordingCanvas dc(reporttest::PrinterDevice());
  Annotate(dc, 0);
  // The interval of zero length between the twins gets no label, and a rate of 60000 / 0 would
  // have no value. The interval after them is cut to 25 samples, or 500, which is just wide enough
  // for a label.
  EXPECT_EQ(TextsInBand(dc, kTop + kHeight - 600, kTop + kHeight - 400),
            (std::vector<std::string>{"800", "800"}));
  EXPECT_EQ(TextsInBand(dc, kTop + kHeight - 300, kTop + kHeight - 100),
            (std::vector<std::string>{"75", "75"}));
  // The beat at 1000 lies past the strip's end at 925 samples.
  EXPECT_EQ(TextsInBand(dc, kTop, kTop + 300), (std::vector<std::string>{"N", "N", "V"}));
}

TEST_F(StripPagesTest, CrowdedEventLabelsStackDownwards) {
  PlantBeats({}, 100, 20000);
  // 50 samples are 10 mm on paper.
  struct Case {
    const char* name;
    // Only the start of an event matters for the crowding here. In the third case the last event
    // is 20 mm from the first but 10 mm from the second, and it goes on down to the third line.
    std::vector<std::pair<int32_t, int>> events;
    std::vector<std::string> first_line;
    std::vector<std::string> second_line;
    std::vector<std::string> third_line;
  };
  const std::vector<std::string> none;
  const Case cases[] = {
      {"10 mm apart", {{200, kClassBradycardia}, {250, kClassVCouplet}}, {"Brady"}, {"VC"}, none},
      {"20 mm apart", {{200, kClassBradycardia}, {300, kClassVCouplet}}, {"Brady", "VC"}, none, none},
      {"three crowded",
       {{200, kClassBradycardia}, {250, kClassVCouplet}, {300, kClassVTriplet}},
       {"Brady"},
       {"VC"},
       {"VTr"}},
      {"pacemaker and user events unlabelled",
       {{190, kClassPaceMaker}, {200, kClassUser}, {250, kClassVCouplet}},
       {"VC"},
       none,
       none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The document is shared by the cases, so events of the previous one would still be in the
    // list and push labels down.
    doc_->GetEventList().RemoveAll();
    PlantEvents(c.events);
    gfx::RecordingCanvas dc(reporttest::PrinterDevice());
    Annotate(dc, 0);
    // Label lines are 300 high and follow one another from 300 below the strip's top. Pacemaker
    // and user events take up no line, so VC stays in the first one.
    EXPECT_EQ(TextsInBand(dc, kTop + 300, kTop + 600), c.first_line);
    EXPECT_EQ(TextsInBand(dc, kTop + 600, kTop + 900), c.second_line);
    EXPECT_EQ(TextsInBand(dc, kTop + 900, kTop + 1200), c.third_line);
  }
}

// Marker pages and the context strip

TEST_F(StripPagesTest, SevenMarkersMakeThreePages) {
  PlantBeats({}, 100, 70000);
  std::vector<std::pair<int32_t, int>> markers;
  // The markers stand at 5000, 13000 and so on up to 5000 + 8000 * 6 = 53000, within the rhythm
  // that ends before 70000.
  for (int i = 0; i < 7; ++i) markers.emplace_back(5000 + 8000 * i, kClassMarker);
  PlantEvents(markers);
  TPrintMarkerStrips part(0, doc_.get(), nullptr, nullptr);
  part.SetCommand(TPrintMarkerStrips::kOwnCommand);
  ASSERT_EQ(part.GetPageCount(info_), 3);
  // With three rows to a page the third record begins with the seventh marker, the one at 53000.
  EXPECT_EQ(part.Records()[2].beats[0].GetPosition(), 53000);
  const std::string legend = "10.0 mm/mV  25.0 mm/s";
  // A full page and the last, partly filled one are printed; the pages between them would look
  // like the first.
  for (const auto& [page, rows] : {std::pair{1, 3}, std::pair{3, 1}}) {
    SCOPED_TRACE(page);
    gfx::RecordingCanvas dc(reporttest::PrinterDevice());
    PrintOn(part, dc, page);
    EXPECT_EQ(StripCountText(dc, legend), rows);
    EXPECT_EQ(TextsInBand(dc, 1500, 2100), std::vector<std::string>{"Markers"});
  }
}

TEST_F(StripPagesTest, ContextHighlightIsCentredForExamplesAndEndsWithMarkerStrips) {
  PlantBeats({}, 100, 70000);
  PlantEvents({{20000, kClassMarker}, {30000, kClassBradycardia}});
  SetExamples(kClassBradycardia, {240000, -1, -1});
  TPrintSampleStrips examples(0, doc_.get(), nullptr, nullptr);
  TPrintMarkerStrips markers(0, doc_.get(), nullptr, nullptr);
  examples.SetCommand(TPrintSampleStrips::kOwnCommand);
  markers.SetCommand(TPrintMarkerStrips::kOwnCommand);
  // The page counts are asked for once, before the loop, since the cases only point to these two
  // parts.
  ASSERT_EQ(examples.GetPageCount(info_), 1);
  ASSERT_EQ(markers.GetPageCount(info_), 1);

  // Half the printed 185 mm at 185 mm per minute: 7.4 s of 60 s over the 185 mm bracket.
  constexpr int kHalf = 1139;
  struct Case {
    const char* name;
    TPrinter* part;
    // The bracket runs from 0 to 18500. The example's highlight lies around its middle, 9250,
    // while the marker's has the same width but ends at the right edge.
    int left;
    int right;
    std::string title;
  };
  const Case cases[] = {
      {"example", &examples, 9250 - kHalf, 9250 + kHalf, "Sinus rhythm: Bradycardias"},
      {"marker", &markers, 18500 - 2 * kHalf, 18500, "Markers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scope has to be open before the page is printed, because the highlight and the title are
    // read from the markers recorded during the export.
    PdfExportScope pdf;
    gfx::RecordingCanvas dc(reporttest::PrinterDevice());
    PrintOn(*c.part, dc, 1);
    const std::vector<EmfMarker> dots = MarkersOf(dc, EmfMarkerKind::kBGGrid);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].rect.left, c.left);
    EXPECT_EQ(dots[0].rect.right, c.right);
    // Marker rectangles are in 0.01 mm with y upwards, unlike the text boxes in twips. The context
    // strip lies directly under the main strip, from 7800 to 9300 below the page corner.
    EXPECT_EQ(dots[0].rect.top, -(kTop + kHeight));
    EXPECT_EQ(dots[0].rect.bottom, -(kTop + kHeight + 1500));
    const std::vector<EmfMarker> titles = MarkersOf(dc, EmfMarkerKind::kPageTitle);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].title, c.title);
  }
}

// Heart-rate extreme pages

TEST_F(StripPagesTest, ExtremePagesPrintTheRowsWhoseExtremesAreSet) {
  // 700 beats at indexes 0 to 699, so the position of a beat is its index times 100. Index 700 is
  // the first one past the end and has to count as unset.
  PlantBeats({}, 100, 70000);
  struct Case {
    const char* name;
    std::array<int32_t, 4> beats;  // HR min, HR max, RR min, RR max
    int pages;
    // An unset extreme gives -1 and keeps its place in the array, so the set ones do not move up
    // as the example strips do.
    std::array<int32_t, 4> positions;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"all set",
       {10, 20, 30, 40},
       1,
       {1000, 2000, 3000, 4000},
       {"Min.", "Max.", "Shortest RR interval", "Longest RR interval"}},
      {"RR extremes unset", {10, 20, -1, -1}, 1, {1000, 2000, -1, -1}, {"Min.", "Max."}},
      {"only the maximum", {-1, 20, -1, -1}, 1, {-1, 2000, -1, -1}, {"Max."}},
      {"an index past the list", {-1, 700, -1, 40}, 1, {-1, -1, -1, 4000}, {"Longest RR interval"}},
      {"none set", {-1, -1, -1, -1}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->SetHRMin(40, SamplePos{0}, c.beats[0], 0);
    doc_->SetHRMax(160, SamplePos{0}, c.beats[1], 0);
    doc_->SetRRMin(40, SamplePos{0}, c.beats[2], 0);
    doc_->SetRRMax(200, SamplePos{0}, c.beats[3], 0);
    TPrintHRExtremeStrips part(0, doc_.get(), nullptr, nullptr);
    part.SetCommand(TPrintHRExtremeStrips::kOwnCommand);
    ASSERT_EQ(part.GetPageCount(info_), c.pages);
    // Without a page there is no item to look at, and the positions of that case are never
    // compared.
    if (c.pages == 0) continue;
    EXPECT_EQ(part.Items()[0].positions, c.positions);

    gfx::RecordingCanvas dc(reporttest::PrinterDevice());
    PrintOn(part, dc, 1);
    EXPECT_EQ(TextsInBand(dc, 1500, 2100), std::vector<std::string>{"Heart rate and RR extremes:"});
    // Each label stands just above its row's strip, right of the time label.
    std::vector<std::string> labels;
    for (int row = 0; row < 4; ++row) {
      // The row's place follows from its index even if rows above it are blank: a lone maximum is
      // printed in the second row.
      const int top = TPrintStripPage::kFirstStripTop + TPrintStripPage::kStripPitch * row;
      for (const StripPlacedText& text : StripTextsOf(dc))
        // Offset and position are converted to twips one by one: one twip may differ.
        if (text.left == TPrinter::HimetricToTwips(7000) &&
            std::abs(text.top + TPrinter::HimetricToTwips(top - 400)) <= 1) {
          // A label found in a row without a beat is an error in itself, apart from the comparison
          // of all labels below.
          EXPECT_NE(c.positions[static_cast<size_t>(row)], -1) << text.text;
          labels.push_back(text.text);
        }
    }
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(StripPagesTest, ExtremePartsNeedBeatsAndTheirOwnCommandOrSwitch) {
  // Indexes 10 and 30 will be the beats at samples 1000 and 3000 once the list is filled; the
  // other two extremes stay unset.
  doc_->SetSinusHRMin(50, SamplePos{0}, 10, 0);
  doc_->SetSinusHRMax(0, SamplePos{0}, -1, 0);
  doc_->SetNNMin(0, SamplePos{0}, -1, 0);
  doc_->SetNNMax(150, SamplePos{0}, 30, 0);
  {
    // The extremes above are already set but the list has no beats to look them up in, so even the
    // part's own command gives no page.
    SCOPED_TRACE("empty beat list");
    TPrintSinusExtremeStrips part(0, doc_.get(), nullptr, nullptr);
    part.SetCommand(TPrintSinusExtremeStrips::kOwnCommand);
    EXPECT_EQ(part.GetPageCount(info_), 0);
  }
  PlantBeats({}, 100, 70000);
  struct Case {
    const char* name;
    int command;
    int user_switch;
    int pages;
  };
  const Case cases[] = {
      {"own command", TPrintSinusExtremeStrips::kOwnCommand, 0, 1},
      {"whole report, switch on", TPrinter::kWholeReportCommand, 1, 1},
      {"whole report, switch off", TPrinter::kWholeReportCommand, 0, 0},
      {"the heart-rate page's command", TPrintHRExtremeStrips::kOwnCommand, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kPrintMinMaxSinusHR_RR, c.user_switch);
    TPrintSinusExtremeStrips part(0, doc_.get(), nullptr, nullptr);
    part.SetCommand(c.command);
    ASSERT_EQ(part.GetPageCount(info_), c.pages);
    if (c.pages == 0) continue;
    // The order is sinus rate minimum and maximum, then shortest and longest NN interval, so the
    // two set ones are at the ends.
    EXPECT_EQ(part.Items()[0].positions, (std::array<int32_t, 4>{1000, -1, -1, 3000}));
    PdfExportScope pdf;
    gfx::RecordingCanvas dc(reporttest::PrinterDevice());
    PrintOn(part, dc, 1);
    const std::vector<EmfMarker> titles = MarkersOf(dc, EmfMarkerKind::kPageTitle);
    // The check guards back() on an empty list. Only the last title is compared, so earlier title
    // markers are allowed.
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(titles.back().title, "Sinus rate and NN extremes");
    EXPECT_EQ(StripCountText(dc, "Sinus rate min."), 1);
    EXPECT_EQ(StripCountText(dc, "Longest NN interval"), 1);
  }
}

}  // namespace
