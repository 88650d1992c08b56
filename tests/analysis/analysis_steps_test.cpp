/*
 * Checks the separate steps of an ECG analysis one at a time on a document without a user
 * interface. Each test fills the inputs of a step by hand, such as recorder info entries, engine
 * beats, working template classes or settings, calls the step and compares what it left in the
 * document. Template classes hold beat indices, so a step that removes beats is judged by the
 * renumbered members too. Several tests call steps in sequence on one document, so the order
 * inside a test matters.
 */
#include "analysis/analysis_steps.h"

#include "analysis_test_support.h"
#include "document/record_format.h"

namespace {

using analysis_test::AnalysisDocTest;
using analysis_test::Ev;

// Lists the beat indices of a class in list order, so a comparison checks the order of the members
// as well.
std::vector<int32_t> Members(const TTemplateList& list) {
  std::vector<int32_t> out;
  for (const TTemplate& t : list.Elements()) out.push_back(t.GetBeatIndex());
  return out;
}

void Fill(TTemplateList& list, std::initializer_list<int32_t> beats) {
  list.RemoveAll();
  for (int32_t b : beats) list.Append(b);
}

class AnalysisStepsTest : public AnalysisDocTest {
 protected:
  TRecordingData& Record() { return Doc().GetRecordingData(); }
  TZK130InfoList& Info() { return Doc().GetInfoList(); }
  CZK470Doc::EngineTemplateFamily& Working(int family) { return Doc().GetEngineTemplates(family); }
};

// At 125 samples a second a recorder minute covers 7500 samples: marks at 1000 and 8500 give two
// stretches that touch at 8500 and join into 1000 to 16000. A second mark at 8625 leaves a gap of
// 125, and both stay.
TEST_F(AnalysisStepsTest, EventsFromTheRecorderMarkers) {
  SetRecordingMinutes(10);
  struct Case {
    const char* name;
    int pacemaker_recording;
    std::vector<std::pair<int, int32_t>> markers;  // kind, position
    std::vector<Ev> want;
  };
  // A battery-off mark covers 3750 samples: those at 100 and 3850 join up to 7600, while 9000 runs
  // alone to 12750.
  const Case cases[] = {
      // Reported out of order, they still go into the list in start order.
      {"patient markers", 0, {{0, 300}, {0, 100}}, {{kClassMarker, 100, 100}, {kClassMarker, 300, 300}}},
      {"pacemaker spikes only in a pacemaker recording", 0, {{2, 50}}, {}},
      {"pacemaker spike first on an equal position",
       1,
       {{0, 50}, {2, 50}},
       {{kClassPaceMaker, 50, 50}, {kClassMarker, 50, 50}}},
      {"recorder minutes exactly 60 s apart join",
       0,
       {{4, 1000}, {4, 8500}},
       {{kClassRecorderMinute, 1000, 16000}}},
      {"61 s apart stay two",
       0,
       {{4, 1000}, {4, 8625}},
       {{kClassRecorderMinute, 1000, 8500}, {kClassRecorderMinute, 8625, 16125}}},
      {"battery-off segments of 30 s",
       0,
       {{5, 100}, {5, 3850}, {5, 9000}},
       {{kClassBattOff, 100, 7600}, {kClassBattOff, 9000, 12750}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The events are cleared for each case but the info list is not: the build step has to use up
    // its entries, or marks would reach the next case.
    Events().RemoveAll();
    Record().pacemaker_recording = c.pacemaker_recording;
    for (const auto& [kind, position] : c.markers) Info().AddEntry(kind, position, 0);
    analysis::BuildEventsFromInfoList(Doc(), false);
    std::vector<Ev> got;
    for (const TEvent& e : Events().Elements()) got.push_back({e.GetClass(), e.GetPosition(), e.GetEnd()});
    EXPECT_EQ(got, c.want);
    EXPECT_TRUE(Info().Positions(0).empty());
    EXPECT_TRUE(Info().Positions(4).empty());
  }
}

// Kind 3 entries open and close a lead-off episode in turn on their own channel: channel 0 gives
// 100 to 500 and then opens again at 700. Two whole minutes are 15000 samples, which is where both
// open episodes end.
TEST_F(AnalysisStepsTest, LeadOffEpisodesAndStoredMarkers) {
  SetRecordingMinutes(2);
  Info().AddEntry(3, 700, 1);  // channel 1 opens and never closes
  Info().AddEntry(3, 100, 0);
  Info().AddEntry(3, 500, 0);
  Info().AddEntry(3, 700, 0);  // channel 0 opens again at the same start
  Info().AddEntry(1, 40, 0);
  Info().AddEntry(1, 90, 0);
  Record().recorder_markers = {5};
  analysis::BuildEventsFromInfoList(Doc(), false);
  EXPECT_EQ(Record().recorder_markers, (std::vector<int32_t>{5}));
  // Open episodes close at the end of the whole minutes; on equal starts channel 0 comes first.
  EXPECT_EQ(
      EventsOf({kClassLeadOff}),
      (std::vector<Ev>{{kClassLeadOff, 100, 500}, {kClassLeadOff, 700, 15000}, {kClassLeadOff, 700, 15000}}));

  Events().RemoveAll();
  // Just 40 is entered again. With true it replaces the stored 5, and 90 must not come back, which
  // shows that the first call used up the kind 1 entries without storing them.
  Info().AddEntry(1, 40, 0);
  analysis::BuildEventsFromInfoList(Doc(), true);
  EXPECT_EQ(Record().recorder_markers, (std::vector<int32_t>{40}));
  EXPECT_TRUE(Info().Positions(1).empty());
}

TEST_F(AnalysisStepsTest, MarkerArtefactsLeaveTheEngineResult) {
  TQRSList& engine = Doc().GetEngineQRSList();
  const std::pair<int32_t, uint8_t> beats[] = {{100, kClassNormal}, {200, kClassNormal}, {300, kClassNormal},
                                               {330, kClassVES},    {500, kClassVES},    {600, kClassNormal}};
  for (const auto& [p, c] : beats) engine.Append(TQRSComplex(p, c));
  Fill(Working(CZK470Doc::kEngineFamilyNormal)[0], {0, 1, 2, 5});
  Fill(Working(CZK470Doc::kEngineFamilyVES)[0], {3, 4});
  Info().AddEntry(1, 120, 0);  // beat 1: too early to judge
  Info().AddEntry(1, 340, 0);  // the VES 30 samples after its neighbour goes
  // The 200 samples are counted from the beat at 300, since the one at 330 is gone by then; from
  // that one it would be 170.
  Info().AddEntry(1, 505, 0);  // the VES 200 samples after its neighbour becomes an artefact
  analysis::RemoveMarkerArtefacts(Doc());
  std::vector<std::pair<int32_t, int>> got;
  for (const TQRSComplex& b : engine.Elements()) got.emplace_back(b.GetPosition(), b.GetClass());
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int>>{{100, kClassNormal},
                                                       {200, kClassNormal},
                                                       {300, kClassNormal},
                                                       {500, kClassArtefact},
                                                       {600, kClassNormal}}));
  // Removing beat 3 at 330 moves the later beats down: the one at 500 from index 4 to 3, the one
  // at 600 from 5 to 4. The classes must be renumbered to match.
  EXPECT_EQ(Members(Working(CZK470Doc::kEngineFamilyNormal)[0]), (std::vector<int32_t>{0, 1, 2, 4}));
  EXPECT_TRUE(Members(Working(CZK470Doc::kEngineFamilyVES)[0]).empty());
  EXPECT_EQ(Members(Working(CZK470Doc::kEngineFamilyArtefact)[0]), (std::vector<int32_t>{3}));
}

TEST_F(AnalysisStepsTest, TakeOverBeatsAndArtefactClass) {
  TQRSList& engine = Doc().GetEngineQRSList();
  for (uint8_t c : {kClassNormal, kClassNormal, kClassVES, kClassNormal})
    engine.Append(TQRSComplex(100 * engine.GetSize(), c));
  SetBeats("NNNNNNNN", 50);
  analysis::TakeOverEngineBeats(Doc());
  EXPECT_TRUE(Beats() == engine);
  EXPECT_EQ(Beats().GetCounter(kClassVES), 1);
  // Beat 1 is normal and becomes an artefact, beat 2 is a VES and keeps its class, and 9 lies past
  // the four beats and must be passed over.
  Fill(Working(CZK470Doc::kEngineFamilyArtefact)[0], {1, 2, 9});
  analysis::MarkArtefactClassBeats(Doc());
  EXPECT_EQ(ClassLetters(), "NAVN");
}

// VES classes 0 to 297 are copied one to one, and 298 and 299 are reserved as the special pair.
// The copy empties both; the second step then gathers the working classes from 298 upward in 299.
TEST_F(AnalysisStepsTest, TemplateClassesStayWithinThreeHundred) {
  // Stale classes of an earlier analysis at 298 and 299; the engine uses classes up to 500.
  Fill(Record().ves_classes[298], {77});
  Fill(Record().ves_classes[299], {78});
  for (int c : {0, 1, 297, 298, 299, 500})
    Fill(Working(CZK470Doc::kEngineFamilyVES)[static_cast<size_t>(c)], {c});
  Fill(Working(CZK470Doc::kEngineFamilyNormal)[0], {1000});
  Fill(Working(CZK470Doc::kEngineFamilyNormal)[1], {1001});
  Fill(Working(CZK470Doc::kEngineFamilySVES)[0], {2000});
  // A current member from an earlier analysis could point past the end of a newly copied class, so
  // the copy resets it.
  Record().ves_current[5] = 3;
  Doc().SetSpecialNormalClass(1);
  analysis::CopyWorkingTemplateClasses(Doc(), 0);
  EXPECT_EQ(Members(Record().ves_classes[297]), (std::vector<int32_t>{297}));
  EXPECT_EQ(Record().ves_classes[298].GetSize(), 0);
  EXPECT_EQ(Record().ves_classes[299].GetSize(), 0);
  EXPECT_EQ(Record().ves_current[5], 0);
  EXPECT_EQ(Record().sves_classes[0].GetSize(), 0);  // SVES only with the external library

  analysis::AssignSpecialTemplateClasses(Doc());
  EXPECT_EQ(Record().ves_special, (std::array<int32_t, 2>{298, 299}));
  EXPECT_EQ(Members(Record().ves_classes[299]), (std::vector<int32_t>{298, 299, 500}));
  // The special class 1 of the engine comes first, then the first empty normal class, 2, as 0 and
  // 1 are filled. No SVES class was copied, so the empty 0 and 1 are taken there.
  EXPECT_EQ(Record().normal_special, (std::array<int32_t, 2>{1, 2}));
  EXPECT_EQ(Record().sves_special, (std::array<int32_t, 2>{0, 1}));

  // An engine special class beyond the copied ones is none; SVES keeps a first special class.
  Doc().SetSpecialNormalClass(500);
  Record().sves_special = {7, -1};
  analysis::AssignSpecialTemplateClasses(Doc());
  EXPECT_EQ(Record().normal_special, (std::array<int32_t, 2>{2, 3}));
  EXPECT_EQ(Record().sves_special, (std::array<int32_t, 2>{7, 0}));

  analysis::CopyWorkingTemplateClasses(Doc(), 1);
  EXPECT_EQ(Members(Record().sves_classes[0]), (std::vector<int32_t>{2000}));
}

// With a limit of 5, classes 0 to 4 stay, and so does the first special class, 20. Classes 5 to 19
// and 22 to 30 are appended to the second one, 21, behind its own member and in rising order.
TEST_F(AnalysisStepsTest, ReduceKeepsTheFirstClassesAndMergesTheRest) {
  for (int c = 0; c <= 30; ++c) Fill(Record().ves_classes[static_cast<size_t>(c)], {c});
  Record().ves_special = {20, 21};
  for (int32_t& member : Record().ves_current) member = 0;
  Record().ves_current[21] = 0;
  Record().ves_current[25] = 1;
  analysis::ReduceTemplateClasses(Doc(), 5);
  std::vector<int32_t> merged{21};
  for (int c = 5; c <= 19; ++c) merged.push_back(c);
  for (int c = 22; c <= 30; ++c) merged.push_back(c);
  EXPECT_EQ(Members(Record().ves_classes[21]), merged);
  for (int c : {0, 4, 20})
    EXPECT_EQ(Members(Record().ves_classes[static_cast<size_t>(c)]), (std::vector<int32_t>{c}));
  for (int c : {5, 19, 22, 30}) EXPECT_EQ(Record().ves_classes[static_cast<size_t>(c)].GetSize(), 0);
  EXPECT_EQ(Record().ves_current[25], 0);

  // Special classes among the first ones do not count among those kept.
  for (int c = 0; c <= 10; ++c) Fill(Record().ves_classes[static_cast<size_t>(c)], {c});
  // Classes 1 and 3 are special now, so the limit of 4 is used up by 0, 2, 4 and 5, and 6 is
  // merged away.
  Record().ves_special = {1, 3};
  analysis::ReduceTemplateClasses(Doc(), 4);
  EXPECT_EQ(Members(Record().ves_classes[5]), (std::vector<int32_t>{5}));
  EXPECT_EQ(Record().ves_classes[6].GetSize(), 0);
}

// The VES beats are 2, 5 and 7. Beat 2 is already a member of class 0, so 5 and 7 are left for
// class 3.
TEST_F(AnalysisStepsTest, UnassignedVesBeatsJoinTheSecondSpecialClass) {
  SetBeats("NNVNNVNV", 100);
  Fill(Record().ves_classes[0], {2});
  Record().ves_special = {2, 3};
  analysis::CollectUnassignedVESBeats(Doc());
  EXPECT_EQ(Members(Record().ves_classes[3]), (std::vector<int32_t>{5, 7}));
}

// Beats 1, 3 and 4 are SVES. The number of the normal class they leave first decides their SVES
// class: beat 1 goes to 0 and beat 3 to 1.
TEST_F(AnalysisStepsTest, SvesBeatsMoveFromTheNormalClassesToTheirOwn) {
  SetBeats("NSNSSN", 100);
  Fill(Record().normal_classes[0], {0, 1, 2});
  Fill(Record().normal_classes[1], {3});
  Fill(Record().artefact_classes[0], {4, 5});
  Record().normal_special = {1, -1};
  Fill(Record().sves_classes[9], {9});  // from an earlier analysis
  analysis::RebuildSVESTemplateClasses(Doc());
  EXPECT_EQ(Members(Record().normal_classes[0]), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Record().normal_classes[1].GetSize(), 0);  // the first special normal class stays, empty
  // SVES class 1 (3 and the artefact-class SVES 4) is the larger: sorted first; the first special
  // SVES class followed it.
  EXPECT_EQ(Members(Record().sves_classes[0]), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(Members(Record().sves_classes[1]), (std::vector<int32_t>{1}));
  // The larger class moved from 1 to 0, and the special entry must move with it or it would name
  // the class of beat 1.
  EXPECT_EQ(Record().sves_special[0], 0);
  EXPECT_EQ(Record().sves_classes[9].GetSize(), 0);
  EXPECT_EQ(Members(Record().artefact_classes[0]), (std::vector<int32_t>{5}));
}

TEST_F(AnalysisStepsTest, AnalysisRecordOfTheRun) {
  Settings().SetInt(SettingKey::kAnalyzeTachycardia, 3);
  Settings().SetInt(SettingKey::kAnalyzePauseA, 4);
  Settings().SetInt(SettingKey::kAnalyzeBradycardia, 1);
  Settings().SetInt(SettingKey::kAnalyzeSVESPrematurity, 2);
  Settings().SetInt(SettingKey::kAnalyzeArrhyPrematurity, 5);
  Settings().SetInt(SettingKey::kAnalyzeArrhyDuration, 6);
  struct Case {
    int mode;
    int sv_on;
    int arrhythmia_on;
    const char* engine;
    int32_t sves;
    int32_t deviation;
    int32_t duration;
  };
  // The mode picks the engine text, and the version passed in shows up in mode 1 alone; mode 2 is
  // neither engine and gives Error. An analysis that is switched off stores -1 in place of its
  // settings.
  const Case cases[] = {
      {0, 1, 1, "Olvek 1.78", 2, 5, 6}, {1, 0, 1, "VRA 2.01", -1, 5, 6}, {2, 1, 0, "Error", 2, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Settings().SetInt(SettingKey::kAnalyzeSVAnalysisOn, c.sv_on);
    Settings().SetInt(SettingKey::kAnalyzeAbsArrhythmiaOn, c.arrhythmia_on);
    analysis::StoreAnalysisInfo(Doc(), c.mode, "2.01");
    const TRecordingData& r = Record();
    EXPECT_EQ(r.analysing_program, "ZK-470 2.04");
    EXPECT_EQ(r.analysis_engine, c.engine);
    EXPECT_EQ(r.analysis_time, document::ToOleDateTime(clock_.Now()));
    EXPECT_EQ(r.tachycardia_threshold, 3);
    EXPECT_EQ(r.pause_threshold, 4);
    EXPECT_EQ(r.bradycardia_threshold, 1);
    EXPECT_EQ(r.sves_analysis_on, c.sv_on);
    EXPECT_EQ(r.arrhythmia_analysis_on, c.arrhythmia_on);
    EXPECT_EQ(r.sves_prematurity, c.sves);
    EXPECT_EQ(r.arrhythmia_deviation, c.deviation);
    EXPECT_EQ(r.arrhythmia_min_duration, c.duration);
  }
}

TEST_F(AnalysisStepsTest, STPreparationAndTakeOver) {
  const int32_t st_channels[] = {0, 1};
  document::Context().g_STChannels.Assign(st_channels);
  // The ST steps work on a second record, filled here from the document's own; the results come
  // back through TakeOverSTResults further down.
  Doc().GetSTResultData() = Record();
  int full = -1;
  EXPECT_EQ(analysis::PrepareSTAnalysis(Doc(), &full), 1);
  EXPECT_EQ(full, 1);  // never measured
  TRecordingData& st = Doc().GetSTResultData();
  EXPECT_DOUBLE_EQ(st.st_offset1, 0.056);
  EXPECT_DOUBLE_EQ(st.st_offset2, 0.056);
  EXPECT_DOUBLE_EQ(st.st_point_offset, Doc().GetSTPointOffset());
  EXPECT_EQ(st.st_point_distance, Doc().GetSTPointValue());
  // Measured with these values, both channels on: only the episodes are found again.
  st.st_channel_analysed = {Doc().IsSTTrendOn(0) ? 1 : 0, Doc().IsSTTrendOn(1) ? 1 : 0};
  // The stored values and channels now match the document and the results are marked as current,
  // so no full measurement is asked for.
  Record().st_results_current = 1;
  EXPECT_EQ(analysis::PrepareSTAnalysis(Doc(), &full), 1);
  EXPECT_EQ(full, 0);

  SetBeats("NNNN", 100);
  Events().Append(TEvent(50, 60, kClassMarker));
  // This older ST episode is dropped by the take-over, and the two from the engine list are merged
  // in by start: 50, 300, 400, 450.
  Events().Append(TEvent(120, 900, kClassSTEpisode1));
  Events().Append(TEvent(400, 400, kClassMarker));
  Doc().GetEngineEventList().Append(TEvent(300, 700, kClassSTEpisode1));
  Doc().GetEngineEventList().Append(TEvent(450, 800, kClassSTEpisode2));
  st.diagnosis = "from the ST run";
  Record().st_results_current = 0;
  analysis::TakeOverSTResults(Doc());
  EXPECT_EQ(Record().diagnosis, "from the ST run");
  EXPECT_EQ(Record().st_results_current, 1);
  EXPECT_EQ(EventsOf({kClassMarker, kClassSTEpisode1, kClassSTEpisode2}),
            (std::vector<Ev>{{kClassMarker, 50, 60},
                             {kClassSTEpisode1, 300, 700},
                             {kClassMarker, 400, 400},
                             {kClassSTEpisode2, 450, 800}}));
}

}  // namespace
