/*
 * Checks the ST measurement from samples to stored result: level and slope series per 15-second
 * interval, episodes found in those series, the run under its progress dialog, and the reduction
 * of a series to trend points. Tests feed it at one of three depths: drawn samples through
 * UseSignal, PlantST and OpenSignal, ready-made series through SetLevels, or a whole synthetic
 * recording. Channel choice, switches and limits come from the shared document context and
 * settings, so they must be in place before an analyzer is built. Results are read back from the
 * document's ST record and engine event list.
 */
#include "analysis/st/st_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/analysis_run.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/st/st_trend_builder.h"
#include "analysis_test_support.h"
#include "document/raw_ecg_data.h"
#include "support/ecg_synthesizer.h"
#include "support/test_files.h"

namespace {

using analysis::TSTAnalyzer;
using analysis_test::Ev;

// A sample lasts 8 ms, so 15 seconds are 15 x 125 = 1875 samples and a minute is four intervals,
// 7500 samples.
constexpr int32_t kInterval = 1875;  // samples of one ST interval
constexpr int32_t kMinute = 7500;

// A recording whose samples the test draws: an uncompressed two-channel file (exact in steps of
// 4 units) under the document's sample store. Beats get an ST plateau after the J point.
class STTest : public analysis_test::AnalysisDocTest {
 protected:
  // Sets the defaults before the test body runs: both channels measured, both with the limit -2.0.
  // A test that needs other channels, switches or limits overwrites them before it builds an
  // analyzer or starts a run.
  STTest() {
    const int32_t st[] = {0, 1};
    document::Context().g_STChannels.Assign(st);
    Settings().SetInt(SettingKey::kSTTrendOn0, 1);
    Settings().SetInt(SettingKey::kSTTrendOn1, 1);
    Settings().SetInt(SettingKey::kSTLimit0, 2);  // index of 20: -2.0
    Settings().SetInt(SettingKey::kSTLimit1, 2);
    TRecordingData& r = Doc().GetSTResultData();
    r.st_offset1 = 0.056;
    r.st_offset2 = 0.056;
    r.st_point_offset = 0.064;
  }

  // Must come before PlantST and OpenSignal, which take the recording's length from signal_[0]. It
  // also levels what an earlier case drew, so plateaus do not carry over between the rows of a
  // table.
  void UseSignal(int minutes) {
    signal_.assign(2, std::vector<int>(static_cast<size_t>(minutes) * kMinute, 0));
  }
  // The ST segment of a beat at p lies delta units (a multiple of 4) off its isoelectric level.
  void PlantST(int channel, int32_t p, int delta) {
    // The plateau overwrites samples p+3 to p+30 and leaves those up to p+2 at the isoelectric
    // level. Parts outside the recording are dropped, so a beat may lie at either edge.
    for (int32_t i = p + 3; i <= p + 30; ++i)
      if (i >= 0 && i < static_cast<int32_t>(signal_[0].size()))
        signal_[static_cast<size_t>(channel)][static_cast<size_t>(i)] = delta;
  }
  // Encodes what has been planted so far; later changes to signal_ do not reach the document.
  void OpenSignal() {
    std::vector<uint8_t> bytes(signal_[0].size() * 2);
    // The two channels alternate byte by byte. A value v is stored as (v + 512) / 4, so 0 becomes
    // 128, -20 becomes 123 and 12 becomes 131. The division drops a remainder, which is why shifts
    // are multiples of 4, and the byte holds -512 to 508.
    for (size_t i = 0; i < signal_[0].size(); ++i)
      for (size_t c = 0; c < 2; ++c) bytes[2 * i + c] = static_cast<uint8_t>((signal_[c][i] + 512) / 4);
    const std::string path = folder_.Write("00001.TAP", bytes);
    *Doc().GetRawECGData() = TRawECGData(nullptr, path);
  }
  // Beats by letters per ST interval, 200 samples apart from 100 into the interval, each normal
  // beat with the given ST shift on channel 0.
  void SetIntervals(const std::vector<std::string>& intervals, int delta) {
    // Starts from an empty list so that positions rise from the first interval on. UseSignal must
    // have run, since normal beats are drawn into signal_ here.
    Beats().RemoveAll();
    for (size_t i = 0; i < intervals.size(); ++i)
      for (size_t j = 0; j < intervals[i].size(); ++j) {
        // The third letter of the second interval lands at 1875 + 100 + 2 x 200 = 2375. Up to nine
        // letters fit, the ninth at 1700; a tenth at 1900 would fall into the next interval.
        const int32_t p = static_cast<int32_t>(i) * kInterval + 100 + static_cast<int32_t>(j) * 200;
        Beats().Append(TQRSComplex(p, analysis_test::ClassOfLetter(intervals[i][j])));
        // Other classes keep a flat ST segment, so a level that moved for them would show up as a
        // wrong value.
        if (intervals[i][j] == 'N') PlantST(0, p, delta);
      }
  }
  std::vector<double> Levels(int s) const {
    std::vector<double> out;
    for (const TSTWindow& w : doc_->GetSTResultData().st_levels[static_cast<size_t>(s)].Elements())
      out.push_back(w.GetValue());
    return out;
  }
  // Keeps the order of the list, so comparing with an expected vector checks the order of events
  // as well as their content.
  std::vector<Ev> EngineEvents() const {
    std::vector<Ev> out;
    for (const TEvent& e : doc_->GetEngineEventList().Elements())
      out.push_back({e.GetClass(), e.GetPosition(), e.GetEnd()});
    return out;
  }
  // Replaces the measured series, so episode detection can be tested without samples. Slopes are
  // filled alongside to keep both series equally long; their values, a tenth of the level, have no
  // meaning of their own.
  void SetLevels(int s, const std::vector<double>& levels) {
    TRecordingData& r = Doc().GetSTResultData();
    r.st_levels[static_cast<size_t>(s)].RemoveAll();
    r.st_slopes[static_cast<size_t>(s)].RemoveAll();
    for (double v : levels) {
      r.st_levels[static_cast<size_t>(s)].Add(v);
      r.st_slopes[static_cast<size_t>(s)].Add(v / 10);
    }
  }

  testsupport::TempFolder folder_{"st"};
  std::vector<std::vector<int>> signal_;
};

TEST_F(STTest, SeriesHoldOneValuePerIntervalOfTheRecording) {
  SetRecordingMinutes(60);
  SetBeats(std::string(3599, 'N'), 125, 60);
  // 450000 samples are 60 x 7500, the end of the hour. A beat past it would make the expected 60 x
  // 4 = 240 intervals meaningless.
  ASSERT_LT(Beats().ElementAt(Beats().GetSize() - 1)->GetPosition(), 450000);
  analysis::RunSTAnalysis(Doc());
  const TRecordingData& r = Doc().GetSTResultData();
  EXPECT_EQ(r.st_levels[0].GetSize(), 240);
  EXPECT_EQ(r.st_levels[1].GetSize(), 240);
  EXPECT_EQ(r.st_slopes[0].GetSize(), 240);
  EXPECT_EQ(r.st_slopes[1].GetSize(), 240);
  EXPECT_EQ(r.st_interval, 15);
  EXPECT_EQ(r.st_channel_analysed, (std::array<int32_t, 2>{1, 1}));
}

// An interval counts when normal beats are more than a quarter of its counted beats; a usable one
// after unusable ones also takes over the last of their zeros.
TEST_F(STTest, IntervalUsabilityAndTheZerosOfUnusableRuns) {
  struct Case {
    const char* name;
    std::vector<std::string> intervals;
    std::vector<double> levels;  // first elements of the series; the rest is padding
  };
  // The level moves 0.05 per normal beat towards the planted -1.0, also in unusable intervals. In
  // the third row the six normal beats of the first four intervals give -0.30; the fourth interval
  // is usable, so that value also replaces the zero of the third. In the first two rows the zero
  // stays, because the interval after it is the last one with beats. One normal beat in four is
  // exactly a quarter and not enough; two in five are.
  const Case cases[] = {
      {"2N+3V usable, 1N+3V not", {"NNVVV", "NVVV", "N"}, {-0.10, 0.0, -0.20, -0.20}},
      {"class 22 only is unusable", {"NN", "UUU", "N"}, {-0.10, 0.0, -0.15}},
      {"three unusable, then usable", {"NVVV", "UU", "NVVV", "NNNN", "N"}, {0.0, 0.0, -0.30, -0.30, -0.35}},
      {"empty intervals", {"NN", "", "", "NN", "N"}, {-0.10, 0.0, -0.20, -0.20, -0.25}},
      {"paced and artefacts count", {"NPPA", "NNSVA", "N"}, {-0.15, -0.15, -0.20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseSignal(2);
    SetIntervals(c.intervals, -20);
    OpenSignal();
    analysis::RunSTAnalysis(Doc());
    const std::vector<double> levels = Levels(0);
    // Two minutes hold eight intervals, however few of them have beats.
    ASSERT_EQ(levels.size(), 8u);
    for (size_t i = 0; i < levels.size(); ++i)
      EXPECT_NEAR(levels[i], i < c.levels.size() ? c.levels[i] : c.levels.back(), 1e-9) << "interval " << i;
  }
}

TEST_F(STTest, TrackersFollowEachChannelByAStepPerNormalBeat) {
  UseSignal(1);
  // The first beat lies so close to the start that its isoelectric window would begin before
  // sample 0: it stays out of the trackers.
  std::vector<int32_t> positions = {3};
  // Twenty steps of 0.05 bring channel 0 from 0 exactly to -1.0. The spacing of 150 samples keeps
  // a plateau, which ends 30 samples after its beat, clear of the next beat.
  for (int k = 0; k < 20; ++k) positions.push_back(200 + k * 150);
  Beats().RemoveAll();
  for (int32_t p : positions) {
    Beats().Append(TQRSComplex(p, kClassNormal));
    PlantST(0, p, -20);  // -1.0
    PlantST(1, p, 12);   // +0.6
  }
  OpenSignal();
  TSTAnalyzer analyzer(Doc());
  analyzer.Analyze();
  EXPECT_NEAR(analyzer.GetLevelTracker(0), -1.0, 1e-9);
  // Channel 1 is at 0.6 after twelve of the twenty beats. The remaining ones may move it a step
  // around that value, so one step of 0.05 is allowed.
  EXPECT_NEAR(analyzer.GetLevelTracker(1), 0.6, 0.05 + 1e-9);
}

TEST_F(STTest, ChannelRangeFollowsAnalysedChannelsAndTrendSwitches) {
  struct Case {
    int count, a, b;
    std::array<bool, 3> on;
    std::array<int, 2> range;
  };
  // Ranges are half-open indexes into the two ST series, so {1, 2} is the second series alone and
  // equal ends mean that nothing is measured. The switches go by recorder channel: with channels 0
  // and 2 analysed and just switch 0 on, the result is {0, 1}. A pair in descending order gives an
  // empty range even with all switches on.
  const Case cases[] = {
      {1, 0, 0, {true, false, false}, {0, 1}}, {1, 0, 0, {false, true, true}, {0, 0}},
      {1, 1, 0, {false, true, false}, {1, 2}}, {1, 2, 0, {false, false, true}, {1, 2}},
      {2, 0, 1, {true, true, false}, {0, 2}},  {2, 0, 2, {true, false, false}, {0, 1}},
      {2, 1, 2, {false, false, true}, {1, 2}}, {2, 1, 2, {false, false, false}, {0, 0}},
      {2, 1, 0, {true, true, true}, {0, 0}},   {3, 0, 1, {true, true, true}, {0, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSTAnalyzer::ChannelRange(c.count, c.a, c.b, c.on), c.range)
        << c.count << " channels " << c.a << "," << c.b;
}

TEST_F(STTest, OnlyChannelTwoAnalysedIsMeasuredOnSecondIndex) {
  const int32_t analysed[] = {2};
  document::Context().g_AnalysisChannels.Assign(analysed);
  const int32_t st[] = {0, 2};
  document::Context().g_STChannels.Assign(st);
  Settings().SetInt(SettingKey::kSTTrendOn0, 0);
  Settings().SetInt(SettingKey::kSTTrendOn2, 1);
  SetRecordingMinutes(1);
  SetBeats("NNNN", 300);
  // The range is already fixed after construction, before Analyze runs. Recorder channel 2 is the
  // second entry of the ST channels, so its values go to series 1 and series 0 stays empty.
  TSTAnalyzer analyzer(Doc());
  EXPECT_EQ(analyzer.GetFirstChannel(), 1);
  EXPECT_EQ(analyzer.GetChannelEnd(), 2);
  analyzer.Analyze();
  const TRecordingData& r = Doc().GetSTResultData();
  EXPECT_EQ(r.st_levels[0].GetSize(), 0);
  EXPECT_EQ(r.st_levels[1].GetSize(), 4);
  EXPECT_EQ(r.st_channel_analysed, (std::array<int32_t, 2>{0, 1}));
}

// Episode detection over planted level series (limit 20: -2.0).
TEST_F(STTest, EpisodesStartAfterFourIntervalsBelowTheLimitAndEndAfterFourWithin) {
  struct Case {
    const char* name;
    std::vector<double> levels;
    std::vector<Ev> events;
    std::vector<std::array<double, 3>> depths;  // onset, extreme, end level per episode
    int32_t deepest;
  };
  // Intervals 10 to 19 lie below the limit, which gives an event from 10 x 1875 = 18750 to 20 x
  // 1875 = 37500. The onset is the first interval below, not the fourth that confirms it, and the
  // end level is that of the last one below, -2.2.
  std::vector<double> episode(40, -0.5);
  for (int l = 10; l < 20; ++l) episode[static_cast<size_t>(l)] = -2.5;
  episode[15] = -3.5;
  episode[19] = -2.2;
  episode[20] = -2.0;  // the limit itself is within
  // Stays below the limit up to the last interval, so the episode is closed at the end of the
  // series, 40 x 1875 = 75000.
  std::vector<double> open = episode;
  for (int l = 20; l < 40; ++l) open[static_cast<size_t>(l)] = -2.4;
  // A level equal to the limit does not count as below it. The deepest position is still reported,
  // here 0, the first of the equal values.
  std::vector<double> at_limit(40, -2.0);
  at_limit[7] = -1.9;
  std::vector<double> lowest(40, -0.5);
  lowest[12] = -1.8;
  lowest[30] = -1.8;
  // One interval short of the four an episode needs, however deep. The deepest position is found
  // independently of episodes, at interval 5.
  std::vector<double> three(40, -0.5);
  for (int l = 5; l < 8; ++l) three[static_cast<size_t>(l)] = -4.0;
  const Case cases[] = {
      {"closed episode", episode, {{25, 18750, 37500}}, {{{-2.5, -3.5, -2.2}}}, 15 * kInterval},
      {"open episode", open, {{25, 18750, 75000}}, {{{-2.5, -3.5, -2.4}}}, 15 * kInterval},
      {"at the limit", at_limit, {}, {}, 0},
      {"deepest without episode, first of equal", lowest, {}, {}, 12 * kInterval},
      {"three intervals are no episode", three, {}, {}, 5 * kInterval},
      {"no level at all", {}, {}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRecordingMinutes(10);
    SetBeats("NNNN", 500);
    Doc().GetSTResultData().st_interval = 15;
    SetLevels(0, c.levels);
    // With an empty second series all events must come from the first, and its deepest position
    // must read -1.
    SetLevels(1, {});
    analysis::RedetectSTEpisodes(Doc());
    EXPECT_EQ(EngineEvents(), c.events);
    const TRecordingData& r = Doc().GetSTResultData();
    // Asserted, not expected, because the loop below reads the episodes by index.
    ASSERT_EQ(r.st_episodes[0].GetSize(), static_cast<int>(c.depths.size()));
    for (size_t k = 0; k < c.depths.size(); ++k) {
      const TSTDetail d = r.st_episodes[0].GetAt(static_cast<int>(k));
      EXPECT_DOUBLE_EQ(d.points[TSTDetail::kOnset].level, c.depths[k][0]);
      EXPECT_DOUBLE_EQ(d.points[TSTDetail::kExtreme].level, c.depths[k][1]);
      EXPECT_DOUBLE_EQ(d.points[TSTDetail::kEnd].level, c.depths[k][2]);
      EXPECT_EQ(d.points[TSTDetail::kOnset].position, c.events[k].start);
      EXPECT_EQ(d.points[TSTDetail::kEnd].position, c.events[k].end);
    }
    EXPECT_EQ(r.deepest_st_position[0], c.deepest);
    EXPECT_EQ(r.deepest_st_position[1], -1);
    // The limit is recorded as a positive number of tenths: 20 stands for -2.0.
    EXPECT_EQ(r.st_depression_limit[0], 20);
  }
}

TEST_F(STTest, EpisodeKindFollowsTheRecorderChannelAndEventsStayInStartOrder) {
  const int32_t analysed[] = {0, 2};
  document::Context().g_AnalysisChannels.Assign(analysed);
  document::Context().g_STChannels.Assign(analysed);
  Settings().SetInt(SettingKey::kSTTrendOn2, 1);
  Settings().SetInt(SettingKey::kSTLimit2, 4);  // 30: -3.0
  SetRecordingMinutes(10);
  SetBeats("NNNN", 500);
  std::vector<double> a(40, 0.0), b(40, 0.0);
  // Series 0 belongs to recorder channel 0 and yields class 25; series 1 belongs to recorder
  // channel 2 and yields class 27.
  for (int l = 4; l < 12; ++l) a[static_cast<size_t>(l)] = -2.5;
  // Under the first channel's limit of -2.0 these seven intervals would form an episode starting
  // at interval 2, ahead of the expected first event. Their absence shows that each series is held
  // against its own limit.
  for (int l = 2; l < 9; ++l) b[static_cast<size_t>(l)] = -2.5;  // within -3.0: nothing
  for (int l = 20; l < 30; ++l) b[static_cast<size_t>(l)] = -3.5;
  SetLevels(0, a);
  SetLevels(1, b);
  analysis::RedetectSTEpisodes(Doc());
  EXPECT_EQ(EngineEvents(),
            (std::vector<Ev>{{25, 4 * kInterval, 12 * kInterval}, {27, 20 * kInterval, 30 * kInterval}}));
  EXPECT_EQ(Doc().GetSTResultData().st_depression_limit, (std::array<int32_t, 2>{20, 30}));
}

TEST_F(STTest, EmptyBeatListLeavesTheRecordAsPrepared) {
  SetRecordingMinutes(10);
  SetLevels(0, {-3.0, -3.0});
  Doc().GetEngineEventList().Append(TEvent(5, 6, kClassSTEpisode1));
  // No beats were set, so both entry points must return without clearing the two planted levels or
  // the planted event.
  analysis::RunSTAnalysis(Doc());
  analysis::RedetectSTEpisodes(Doc());
  EXPECT_EQ(Levels(0).size(), 2u);
  EXPECT_EQ(Doc().GetEngineEventList().GetSize(), 1);
}

// Planted episodes of a synthetic 6-hour recording: each deep enough and long enough found once on
// its channel, onset and offset from 15 s before to 45 s after the planted times, depth within
// 30 microvolts; shallow or short ones give nothing.
TEST_F(STTest, FindsThePlantedEpisodesOfASyntheticRecording) {
  // Milliseconds per minute; the truth is given in time, the results in samples.
  constexpr int32_t kMin = 60000;
  testsupport::SynthOptions options;
  options.seed = 18;
  options.duration_s = 6 * 3600;
  options.heart_rate_bpm = 70.0;
  // Start, end, shift in microvolts and a bit per channel, 0x3 meaning both. The limit of -2.0 is
  // 200 microvolts, so the -150 episode is too shallow. The last one lasts 40 seconds, less than
  // the four intervals, 60 seconds, that an episode needs.
  options.st_episodes = {
      {60 * kMin, 70 * kMin, -300, 0x1},           {120 * kMin, 125 * kMin, -250, 0x2},
      {180 * kMin, 183 * kMin, -400, 0x3},         {240 * kMin, 250 * kMin, -150, 0x3},
      {300 * kMin, 300 * kMin + 40000, -300, 0x3},
  };
  const testsupport::SyntheticEcg ecg = testsupport::GenerateSyntheticEcg(options);
  const std::string path = folder_.Write("00001.CMP", ecg.cmp_bytes);
  *Doc().GetRawECGData() = TRawECGData(nullptr, path);
  // The beats come from the synthesizer's truth, so errors of beat detection cannot blur the
  // result.
  Beats().RemoveAll();
  for (const testsupport::TruthBeat& beat : ecg.truth.beats)
    Beats().Append(TQRSComplex(beat.position, beat.beat_class));
  analysis::RunSTAnalysis(Doc());

  struct Expected {
    int s;
    int32_t start_ms, end_ms, shift_uv;
  };
  const Expected expected[] = {{0, 60 * kMin, 70 * kMin, -300},
                               {1, 120 * kMin, 125 * kMin, -250},
                               {0, 180 * kMin, 183 * kMin, -400},
                               {1, 180 * kMin, 183 * kMin, -400}};
  const TRecordingData& r = Doc().GetSTResultData();
  const auto level_outside = [&](int s) {
    // The median level of the first hour, before any episode.
    std::vector<double> v;
    // The first hour is intervals 0 to 239. Leaving out the first eight gives the level two
    // minutes to settle, and stopping at 229 keeps clear of the episode at minute 60.
    for (int l = 8; l < 230; ++l) v.push_back(r.st_levels[static_cast<size_t>(s)].GetAt(l).GetValue());
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  for (int s = 0; s < 2; ++s) {
    std::vector<Expected> mine;
    // Keeps the start order of the table, so the k-th expected entry pairs with the k-th episode
    // found.
    for (const Expected& e : expected)
      if (e.s == s) mine.push_back(e);
    const TSTDetails& episodes = r.st_episodes[static_cast<size_t>(s)];
    ASSERT_EQ(episodes.GetSize(), static_cast<int>(mine.size())) << "channel " << s;
    for (size_t k = 0; k < mine.size(); ++k) {
      const TSTDetail d = episodes.GetAt(static_cast<int>(k));
      const int32_t onset_ms = d.points[TSTDetail::kOnset].position * 8;
      const int32_t end_ms = d.points[TSTDetail::kEnd].position * 8;
      EXPECT_GE(onset_ms, mine[k].start_ms - 15000) << "channel " << s << " episode " << k;
      EXPECT_LE(onset_ms, mine[k].start_ms + 45000) << "channel " << s << " episode " << k;
      EXPECT_GE(end_ms, mine[k].end_ms - 15000) << "channel " << s << " episode " << k;
      EXPECT_LE(end_ms, mine[k].end_ms + 45000) << "channel " << s << " episode " << k;
      // Levels are in units of 100 microvolts. The depth is taken against the undisturbed level:
      // an extreme of -2.9 over a level of 0.1 gives -300.
      const double depth_uv = (d.points[TSTDetail::kExtreme].level - level_outside(s)) * 100.0;
      EXPECT_NEAR(depth_uv, mine[k].shift_uv, 30.0) << "channel " << s << " episode " << k;
    }
  }
}

// The run under its dialog

// Waits for the worker's end notice without polling.
class EndNotice {
 public:
  // The callback refers to this object, which must therefore outlive the worker's call. Notifying
  // under the lock keeps the waiter from leaving Wait, and destroying the object, before
  // notify_all has returned.
  std::function<void()> Callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ended_ = true;
      cv_.notify_all();
    };
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    // The flag covers a notice given before the wait began, which then returns at once, and
    // wake-ups without a cause. It is not reset, so one object serves one run.
    cv_.wait(lock, [this] { return ended_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ended_ = false;
};

TEST_F(STTest, ProgressCountsMinutesLoadedBeyondTheFirstFiveOrOneStepForEpisodes) {
  SetRecordingMinutes(10);
  SetBeats(std::string(500, 'N'), 140);  // to about minute 9.3
  Doc().GetRawECGData()->SetFileName("/data/00001.CMP");
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    analysis::TSTProgressDlg dialog(Doc(), mode);
    EXPECT_EQ(dialog.GetTemplateId(), 30725);
    // The dialog's "Recording:" names the file the samples come from.
    EXPECT_EQ(dialog.GetSampleFilePath(), "/data/00001.CMP");
    EXPECT_EQ(dialog.GetMinuteCount(), mode == 1 ? 10 : 1);
    EndNotice notice;
    dialog.Start(notice.Callback());
    notice.Wait();
    EXPECT_EQ(dialog.OnEndMessage(), analysis::kResultFinished);
    // Ten minutes less the first five leave 5 in mode 1; mode 0 has its single step done.
    EXPECT_EQ(dialog.OnTimer().minute, mode == 1 ? 5 : 1);
  }
}

// Every way out of the dialog before the end is a stop: the worker has ended when it returns.
TEST_F(STTest, CancelOrCloseStopsAndWaitsForTheWorker) {
  SetRecordingMinutes(60);
  // 20000 beats at 20 samples fill 400000 of the hour's 450000 samples, a long job, so that the
  // cancel comes while the worker is busy.
  SetBeats(std::string(20000, 'N'), 20);
  analysis::TSTProgressDlg dialog(Doc(), 1);
  EndNotice notice;
  dialog.Start(notice.Callback());
  EXPECT_TRUE(dialog.OnCancel());
  EXPECT_EQ(dialog.GetResult(), analysis::kResultCancelled);
  EXPECT_EQ(Doc().GetSTStopFlag(), 1);
  // The first cancel settles the result. A second one has nothing left to stop, and the end
  // message must not turn the result into a finished one.
  EXPECT_FALSE(dialog.OnCancel());
  EXPECT_EQ(dialog.OnEndMessage(), analysis::kResultCancelled);
  notice.Wait();  // already given: the worker has ended
  // The stopped run still closes the series it began.
  EXPECT_EQ(Doc().GetSTResultData().st_interval, 15);
}

// The dialog as the user ends it: at once (Cancel, Escape, closing the window) or at the worker's end.
class STDialogs : public analysis::AnalysisDialogs {
 public:
  int RunProgressDialog(analysis::AnalysisProgress& progress) override {
    EndNotice notice;
    progress.Start(notice.Callback());
    // Leaving here while the local notice goes out of scope relies on OnCancel returning after the
    // worker has ended. If OnCancel reports that there was nothing to cancel, the normal end is
    // awaited.
    if (cancel && progress.OnCancel()) return progress.GetResult();
    notice.Wait();
    return progress.OnEndMessage();
  }
  int RunWaitDialog(const analysis::WaitDialogKind&, const std::function<void()>& work) override {
    work();
    return 1;
  }
  bool cancel = false;
};

TEST_F(STTest, ACancelledRunKeepsThePreviousResults) {
  SetRecordingMinutes(10);
  SetBeats(std::string(400, 'N'), 150);
  TRecordingData& record = Doc().GetRecordingData();
  record.st_levels[0].Add(-9.0);
  record.st_interval = 15;
  Events().Append(TEvent(100, 200, kClassSTEpisode1));
  STDialogs dialogs;
  analysis::AnalysisRun::Services services;
  services.dialogs = &dialogs;
  // The lambda and the services both refer to the local dialogs object, so it is declared before
  // the run and outlives it.
  services.st_analysis = [&dialogs](CZK470Doc& doc, int mode) {
    return analysis::RunSTAnalysisDialog(dialogs, doc, mode);
  };
  analysis::AnalysisRun run(std::move(services));

  // The same run object is used for both passes, so the second also shows that a cancelled run
  // does not block the next.
  dialogs.cancel = true;
  run.OnRepeatSTAnalysis(Doc());
  ASSERT_EQ(record.st_levels[0].GetSize(), 1);
  EXPECT_EQ(record.st_levels[0].GetAt(0).GetValue(), -9.0);
  EXPECT_EQ(EventsOf({kClassSTEpisode1}), (std::vector<Ev>{{kClassSTEpisode1, 100, 200}}));

  dialogs.cancel = false;
  run.OnRepeatSTAnalysis(Doc());
  // Ten minutes give 40 intervals, which replace the single old level; the old episode event goes
  // with it.
  EXPECT_EQ(record.st_levels[0].GetSize(), 40);
  EXPECT_TRUE(EventsOf({kClassSTEpisode1}).empty());
}

// Trend reduction

TEST_F(STTest, TrendBuilderKeepsTheLowestValuePerPointAndASymmetricRange) {
  struct Case {
    const char* name;
    std::vector<double> levels;
    int interval;
    int seconds;
    int points;
    double first_point;
    double highest;
  };
  std::vector<double> hour(240, 0.5);
  hour[3] = -4.2;
  std::vector<double> deep(40, 0.0);
  deep[0] = -9.5;
  // In the first row a point spans 300 / 15 = 20 intervals, so 240 make 12 points, and the first
  // keeps the -4.2 of interval 3. The range is a whole number above the largest depth, held
  // between 3 and 8: 4.2 gives 5, 1.4 gives 3 and 9.5 gives 8. Clipping affects the range alone;
  // the point itself stays -9.5.
  const Case cases[] = {
      {"one hour in 5-minute points", hour, 15, 300, 12, -4.2, 5.0},
      {"deep values clip to 8", deep, 15, 300, 2, -9.5, 8.0},
      {"small values widen to 3", {-1.4, 0.6, 0.2, 0.1}, 15, 30, 2, -1.4, 3.0},
      // Without points the range is the one around the defaults of +-3.
      {"no interval in the record", hour, -1, 300, 0, 0.0, 4.0},
      {"points shorter than an interval", hour, 15, 10, 0, 0.0, 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingData& r = Doc().GetRecordingData();
    r.st_interval = c.interval;
    // Just the first series counts as analysed, so the second must keep the default range of 4.0
    // whatever its output array holds.
    r.st_channel_analysed = {1, 0};
    r.st_levels[0].RemoveAll();
    for (double v : c.levels) r.st_levels[0].Add(v);
    auto output = std::make_unique<analysis::TSTTrendBuilder::Output>();
    (*output)[1].fill(-7.0);  // an earlier use's values must not reach the bounds
    analysis::TSTTrendBuilder builder(Doc());
    EXPECT_EQ(builder.Build(c.seconds, *output, 1), c.points);
    if (c.points > 0) EXPECT_DOUBLE_EQ((*output)[0][0], c.first_point);
    EXPECT_DOUBLE_EQ(builder.GetHighest(0), c.highest);
    EXPECT_DOUBLE_EQ(builder.GetLowest(0), -c.highest);
    EXPECT_DOUBLE_EQ(builder.GetHighest(1), 4.0);
  }
}

TEST_F(STTest, TrendBuilderNeverWritesPastItsPoints) {
  TRecordingData& r = Doc().GetRecordingData();
  r.st_interval = 15;
  r.st_channel_analysed = {1, 0};
  // At 15 seconds per point each of the 20000 values would need its own point, more than the
  // output has room for, so Build must stop at kMaxPoints and return that count.
  for (int i = 0; i < 20000; ++i) r.st_levels[0].Add(-1.0);
  auto output = std::make_unique<analysis::TSTTrendBuilder::Output>();
  EXPECT_EQ(analysis::TSTTrendBuilder(Doc()).Build(1, *output, 1), 0);  // 1 s per point: none
  EXPECT_EQ(analysis::TSTTrendBuilder(Doc()).Build(15, *output, 1), analysis::TSTTrendBuilder::kMaxPoints);
}

}  // namespace
