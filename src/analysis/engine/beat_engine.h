#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "analysis/engine/beat_classifier.h"
#include "analysis/engine/engine_beat_list.h"
#include "analysis/engine/engine_math.h"
#include "analysis/engine/engine_templates.h"
#include "analysis/engine/qrs_detector.h"
#include "analysis/engine/rule_steps.h"
#include "platform/ids.h"

class BeatSampleSource;
class BeatEngineOutput;

// The built-in beat analysis engine: turns the two analysed leads of a recording (125 samples per
// second) into classified beats with template classes. One object holds the whole engine state;
// the program keeps one (analysis::Context().engine) and runs at most one analysis at a time on it,
// tests make their own. BeatEngineInit resets every field, so a run never depends on an earlier
// one.
//
// Threads: BeatEngineInit on the starting thread, then BeatEngineRun on one worker thread, which
// owns the state until it returns. While it runs, other threads may only call RequestStop and
// read the atomic progress values (IsRunning, MinutesReported, the beat counts).
class BeatEngine {
 public:
  static constexpr const char* kVersion = kBuiltInEngineVersion;
  static constexpr int kHistory = 50;
  static constexpr int kMaxClasses = EngineTemplates::kClasses;

  // Classifier results.
  static constexpr int16_t kResultNormal = beat_engine::kResultNormal;
  static constexpr int16_t kResultVentricular = beat_engine::kResultVentricular;
  static constexpr int16_t kResultArtefact = beat_engine::kResultArtefact;
  static constexpr int16_t kTakenBack = beat_engine::kTakenBack;

  // How the engine runs. Kept across BeatEngineInit: set before a run, never during one.
  struct Options {
    beat_engine::RuleSteps steps_off;  // the rule steps after the classifier that do not run
  };

  BeatEngine();
  ~BeatEngine();
  BeatEngine(const BeatEngine&) = delete;
  BeatEngine& operator=(const BeatEngine&) = delete;

  // Resets the whole state for a run over source, delivering into output (either may be null in
  // tests that drive the pieces directly).
  void BeatEngineInit(BeatSampleSource* source, BeatEngineOutput* output);
  // The worker's body: reads the recording to its end or to a stop request. Returns true when the
  // recording was read to its end (its last beats written, consolidated and delivered), false when
  // stopped. A read fault of the source propagates (platform::IoError) with nothing delivered.
  bool BeatEngineRun();

  void SetOptions(const Options& options) { options_ = options; }

  void RequestStop() { stop_.store(true); }
  [[nodiscard]] bool StopRequested() const { return stop_.load(); }
  [[nodiscard]] bool IsRunning() const { return running_.load(); }
  [[nodiscard]] int32_t MinutesReported() const { return minutes_reported_.load(); }
  [[nodiscard]] int32_t NormalCount() const { return beats_.Count(EngineBeatList::kClassNormal); }
  [[nodiscard]] int32_t VentricularCount() const { return beats_.Count(EngineBeatList::kClassVentricular); }

  // Sample source
  // Channel 0, 1 or 2; reading channel 2 advances the read position. -1 when exhausted.
  int16_t BeatEngineNextSample(int16_t channel);
  // Moves the read position back by n samples; returns the lead-0 sample there (-1 before the start).
  int16_t BeatEngineStepBack(int32_t n);

  // Beat output
  // Appends one beat delay samples before the read position; noise marks an artefact that no lead
  // showed cleanly, which the consolidation never relabels. Returns false (and counts a refusal)
  // when nothing was written, as for a beat past the recording's end.
  bool BeatEngineAddBeat(int32_t delay, int32_t kind, int32_t family, int32_t template_class, int32_t flag,
                         bool noise = false);
  // Takes back the last beat (n = 0) or the one before it (n = -1).
  bool BeatEngineUndoBeat(int16_t n);

  // Results, valid after a run (or on the worker thread).
  [[nodiscard]] const EngineBeatList& Beats() const { return beats_; }
  [[nodiscard]] const EngineTemplates& Templates() const { return templates_; }
  EngineTemplates& Templates() { return templates_; }
  [[nodiscard]] int32_t Refusals() const { return refusals_; }
  [[nodiscard]] int32_t LearningPasses() const { return learning_passes_; }
  [[nodiscard]] int32_t WantedLearningBeats() const { return learn_.wanted; }
  [[nodiscard]] bool LearningComplete() const { return learn_.complete; }
  // How the normal shape the beats were classified by came about. kFewBeats: no learning pass
  // found its beats (noise on the leads, mostly), so the shape is that of the pass that found the
  // most, and the classes are doubtful; kNone: not even that many, and the beats are written
  // unclassified.
  enum class ShapeLearning { kLearned, kFewBeats, kNone };
  [[nodiscard]] ShapeLearning NormalShapeLearning() const { return shape_learning_; }
  // Samples read, the padding past the recording's end included.
  [[nodiscard]] int32_t ReadPosition() const {
    return minute_ * beat_engine::kSamplesPerMinute + sample_ + end_padding_;
  }

  // A shape match: signed squared correlation x 10000 and the alignment offset found.
  struct Match {
    int32_t correlation = 0;
    int32_t offset = 0;
  };

  // Template assignment (direct use in tests)
  struct Assignment {
    int32_t n = -1;  // normal-group class, 1-based; 0 other group; -1 none
    int32_t v = -1;  // other-group class, 1-based; 0 normal group; -1 none
    bool refused = false;
  };
  struct BeatFeatures {
    std::array<int32_t, 2> correlation{};
    std::array<int32_t, 2> amplitude{};
    std::array<int32_t, 2> noise_score{};
    std::array<bool, 2> noise_mark{};
    double prematurity = 1.0;
  };
  // Assigns a beat with the given features and the stored beat's shapes to a template class.
  Assignment AssignTemplateClassFor(const BeatFeatures& beat);
  [[nodiscard]] int32_t NormalClassCount() const { return static_cast<int32_t>(normal_group_.size()); }
  [[nodiscard]] int32_t OtherClassCount() const { return static_cast<int32_t>(other_group_.size()); }

  // The end-of-run consolidation over what the run has written.
  void ConsolidateTemplates();

  using Features = beat_engine::ClassifierFeatures;
  // One classification as the classifier saw it, for tests that pin the engine beat by beat.
  struct Decision {
    int32_t position = -1;  // sample the beat was written at; -1 when the output wrote nothing
    int16_t result = 0;
    int32_t group = 0;
    bool clean_before = false;  // the neighbours' clean-similar flags the rules read
    bool clean_after = false;
    Features features;
  };
  // Called on the worker thread after every classified beat has been output.
  void SetDecisionObserver(std::function<void(const Decision&)> observer) { observer_ = std::move(observer); }

 private:
  // One channel of one beat's measurements.
  struct ChannelValues {
    int32_t correlation = 0;
    int32_t baseline = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t amplitude = 0;
    int32_t noise_score = 0;
    bool small_amplitude = false;
  };
  // The windows of one beat kept for shape comparisons after the rings have moved on.
  struct BeatWindows {
    beat_engine::ShapePair raw{};
    beat_engine::ShapePair deriv{};
    int32_t fiducial = 0;
    std::array<int32_t, 2> extreme{};
    std::array<int32_t, 2> offset{};
  };
  struct TemplateClass {
    beat_engine::ShapePair shape{};
    std::array<int32_t, 2> fiducial{};
    std::array<int32_t, 2> amplitude{};
    double prematurity = 0.0;
    int32_t count = 0;
    std::array<double, 2> amplitude_sum{};
  };
  struct LearningState {
    int32_t wanted = 16;
    int32_t learned = 0;
    int32_t attempts = 0;
    int32_t rejected = 0;
    std::array<beat_engine::ShapePair, 16> shapes{};
    std::array<int32_t, 16> positions{};
    std::array<int64_t, 2> amplitude_sum{};
    bool complete = false;
    int32_t first_fiducial = 0;  // fiducial slot of the first learning beat
    std::array<int32_t, 2> first_extreme{};
    int32_t pass_start_position = 0;     // read position the pass rewinds to: 0 or a discard
    bool from_discard = false;           // the rewind point and detector state were kept at a discard
    int32_t last_accepted_position = 0;  // read position when the last learning beat was accepted
    std::array<int32_t, 2> width_sum{};  // QRS spans (samples) of the accepted and the rejected beats
    int32_t widest = 0;                  // beats wider are passed over; 0 while any width is a candidate
    int32_t passed_over = 0;             // beats passed over for their width
    int32_t passed_early = 0;            // beats passed over as early against the pace before a discard
    int32_t alternations = 0;            // beats that fitted when the one before did not, or the reverse
    bool last_fitted = false;
    beat_engine::DetectorLevels saved_levels;
    std::array<int32_t, 2> saved_noise_level{};
    // The intervals of the beat measured at the discard and the time it was processed: the
    // re-analysis from the discard goes on from them, as if no pass had run between.
    std::array<int32_t, 3> saved_intervals_ms{};  // before A, A to B, after B
    int32_t saved_processed_ms = 0;
  };
  // The failed pass that learned the most beats, kept for a learning that never completes.
  struct BestPass {
    int32_t learned = 0;
    std::array<beat_engine::ShapePair, 16> shapes{};
    std::array<int64_t, 2> amplitude_sum{};
    int32_t first_fiducial = 0;
    std::array<int32_t, 2> first_extreme{};
    int32_t last_accepted_position = 0;
  };
  using ClassifierMarks = beat_engine::ClassifierMarks;

  void ResetState();
  void RunLoop();
  void ProcessBeat();
  [[nodiscard]] bool PoorBeat() const;
  void ClassifyLastBeat();
  void LoadMinute(int32_t minute, bool report_markers);
  void MeasureRecord();
  [[nodiscard]] int32_t ReversalStep(int channel) const;

  // Measurement and learning.
  int32_t FindFiducialExtremeDeriv(int32_t fiducial, int channel);
  int32_t FindFiducialExtremeShape(const beat_engine::Shape& shape, int32_t fiducial, int& polarity);
  Match MatchReferenceShape(int channel);
  Match MatchFirstLearningBeat(int channel);
  Match MatchOtherClass(int template_class, int channel);
  int32_t CompareShapes(const beat_engine::Shape& a, int32_t fa, const beat_engine::Shape& b,
                        int32_t fb) const;
  int32_t CompareShapesBetweenSamples(const beat_engine::Shape& a, int32_t fa, const beat_engine::Shape& b,
                                      int32_t fb) const;
  void BaselineAndExtremes(int channel, int32_t& baseline, int32_t& maximum, int32_t& minimum) const;
  int32_t CountSlopeReversals(int channel) const;
  void MeasureBeat();
  void SelectDetectionLead();
  void LearnStep();
  void FindReferenceExtremes();
  void DiscardLearning();
  bool FinishRelearningAtTheEnd();
  bool FinishLearningAtTheEnd();
  void KeepBestPass();
  void TakeBestPass();
  void RewindForReanalysis();
  void SuperviseRelearning(bool quality_flag);
  void ClearTriggerRuns();
  void ClearMismatchRuns();
  void SnapshotForRelearning();
  Assignment AssignTemplateClass();

  // Classification.
  int16_t BeatEngineClassifyBeat();
  void ReviewDecision(beat_engine::ClassifierDecision& decision);
  [[nodiscard]] beat_engine::ClassifierInput ClassifierInputNow() const;
  void AdaptReference(bool adapt);
  [[nodiscard]] bool ReferenceDrifted() const;

  // Output and rhythm.
  void OutputBeat(int16_t result, int32_t lag);
  [[nodiscard]] bool NewestBeatUnlikeTheLearnedShape() const;
  // Returns the class the beat goes on with: its own, or kResultArtefact where a take-back would
  // have left a gap (KeepAsArtefact).
  int16_t ApplyRhythmRules(int16_t result);
  [[nodiscard]] bool TakeBackLeavesAGap() const;
  void KeepAsArtefact();
  void AppendBeat(int32_t position, int32_t kind, int32_t family, int32_t template_class, int32_t flag,
                  bool noise);
  [[nodiscard]] int32_t IntervalFromLastKeptBeat() const;
  [[nodiscard]] bool StepBesideASmallLead() const;
  [[nodiscard]] bool SteadyIntervals() const;
  void UpdateRegularRhythm(int16_t result);
  void UpdateClassHistory(int16_t result);
  void UpdateSearchLimit(int16_t result, int16_t previous);

  // Steps of the main loop, the beat output, the measurement and the consolidation
  // The template match parameter (r x 100) when the beat or the class is 1 mV or more on a lead.
  static constexpr int32_t kBigBeatMatchParameter = 90;
  bool ReadSamplePair(int16_t& x0, int16_t& x1);
  bool ReadEndPadding(int16_t& x0, int16_t& x1);
  [[nodiscard]] bool CutByTheEnd(int32_t lag) const;
  [[gnu::noinline]] void ReadFromRewindPoint(int16_t& x0, int16_t& x1);
  void CountSample();
  int32_t DetectBeat();
  void AdvanceUnlessFinished();
  [[gnu::noinline]] void KeepSearchPoint();
  [[gnu::noinline]] int32_t SearchBack();
  bool BeatDue(int32_t detection);
  void ForgetHistoryEntry(size_t back, int32_t target);
  void TakeBackWrittenBeat();
  // The intervals around the beat being classified, ms: A (before it), P (after it) and the one
  // before A.
  struct IntervalsAround {
    int32_t before_a = 0;
    int32_t a = 0;
    int32_t p = 0;
  };
  int32_t NoiseScore(int channel, double root_sum) const;
  void MarkBaselineChanges(int channel, const IntervalsAround& intervals);
  void UpdateNoiseLevels();
  int16_t ChooseDetectionLead();
  int16_t LeadOfBigeminalPattern();
  int16_t LeadOfAmplitudeAndNoise() const;
  void LatchShrinkingLeads();
  void StartLearningPass();
  bool PrematureForLearning() const;
  bool EarlyForRelearning() const;
  int32_t QrsSpan() const;
  bool LearnedTheWiderOfTwoAlternatingShapes() const;
  bool FitsFirstLearningBeat() const;
  void AcceptLearningBeat();
  void CompleteLearning();
  bool LearningPassFailed() const;
  void RestartLearning();
  Assignment AssignNormalGroup(const BeatFeatures& beat);
  Assignment AssignOtherGroup(const BeatFeatures& beat);
  int32_t AddTemplateClass(std::vector<TemplateClass>& group, const BeatFeatures& beat);
  void MergeSimilarOtherClasses();
  [[nodiscard]] int FindSimilarOtherClass(int i) const;
  void MergeOtherClassesIntoNormal();
  [[nodiscard]] int FindLikeNormalClass(int i, int dominant) const;
  void CountOnTimeCallsNormal(int i, int j);
  void MergeNormalClassesOfSimilarSize();

  Options options_;

  // Run control
  BeatSampleSource* source_ = nullptr;
  BeatEngineOutput* output_ = nullptr;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<int32_t> minutes_reported_{0};
  bool finished_ = false;
  int analysed_channels_ = 2;

  // Sample source
  int32_t minute_ = 0;
  int32_t sample_ = 0;
  int32_t whole_minutes_ = 0;
  std::array<std::vector<int16_t>, 2> blocks_;
  int32_t loaded_minute_ = -1;
  // The factor (x kGainOne) every sample read is scaled by; 0 until measured at the first read.
  int32_t gain_ = 0;
  // Per lead, the upper quartile of sample-to-sample steps over the first minutes, scaled as the samples.
  std::array<int32_t, 2> noise_step_{};
  bool reread_ = false;
  int32_t reread_minute_ = 0;
  int32_t end_padding_ = 0;  // samples read past the recording's end

  // Beat output
  EngineBeatList beats_;
  EngineTemplates templates_;
  int32_t last_appended_ = 0;
  int32_t current_position_ = 0;
  struct HistoryEntry {
    int32_t family = 0;
    int32_t template_class = -1;
    int32_t index = -1;
  };
  std::deque<HistoryEntry> beat_history_;
  std::deque<int32_t> flag_history_;
  int32_t refusals_ = 0;

  // Main loop bookkeeping
  beat_engine::SampleRings rings_;
  beat_engine::QrsDetector detector_;
  int32_t sample_counter_ = 0;
  int32_t since_last_detection_ = 0;
  // Kept in 32 bits: after minutes without a beat the written position must still be exact.
  int32_t since_processed_ = 0;
  bool pending_ = false;
  // The detection pending is the QRS found a P-R interval after a P-like beat already processed.
  bool pending_after_p_wave_ = false;
  // Whether the detector still watched for a QRS after a P-like complex when the beat was processed
  // (processed: the newest; written: the one before), and whether the newest beat is that QRS.
  bool processed_p_like_ = false;
  bool written_p_like_ = false;
  bool current_after_p_wave_ = false;
  int32_t fiducial_ = 0;
  int16_t wait_ = 0;
  bool detector_started_ = false;
  int32_t last_processed_ms_ = 0;
  // Samples from the last processed beat's fiducial slot back from the read position then.
  int32_t processed_lag_ = 0;
  int32_t post_ms_ = 0;
  int32_t pre_ms_ = 0;
  int32_t r1_ms_ = 0;
  int32_t r2_ms_ = 0;
  int16_t undo_guard_ = 0;
  std::array<int16_t, 3> class_history_{1, 1, 0};  // oldest, middle, newest
  std::array<std::array<int32_t, 2>, 3> amplitude_history_{};
  bool skip_next_output_ = true;
  bool beat_written_ = false;
  bool taken_back_ = false;
  int32_t beats_processed_ = 0;
  int32_t normal_processed_ = 0;
  bool rewind_requested_ = false;
  int32_t rewind_samples_ = 0;
  bool reanalysis_ = false;
  int32_t samples_since_adaptation_ = 0;
  int32_t learning_passes_ = 0;

  // The state after the detector's search-back candidate was read. When no beat has come 2/3 of
  // the normal interval after the next was due, the run goes back there and takes the candidate as
  // a beat: a small beat after a large one, whose window peaks held the threshold above it.
  struct SearchPoint {
    beat_engine::SampleRings rings;
    beat_engine::QrsDetector detector;
    int32_t position = 0;
    int32_t minutes_reported = 0;
    int32_t sample_counter = 0;
    int32_t since_last_detection = 0;
    int32_t since_processed = 0;
    int32_t samples_since_adaptation = 0;
    bool valid = false;
  };
  SearchPoint search_point_;
  int32_t search_limit_ = 0;    // samples after a detection; 0 while no two normal intervals are known
  int32_t lead_reset_gap_ = 0;  // samples without a detection after which the detector takes the sum
  std::array<int32_t, 2> normal_intervals_ms_{};  // the last two between normal beats, newest first
  int32_t slow_normal_interval_ms_ = 0;           // between normal beats, a sixteenth following each
  int32_t slow_normal_deviation_ms_ = 0;          // of those intervals from that pace, followed so

  // Current beat (just detected), the beat being classified (B) and the one before (B')
  BeatWindows current_;
  BeatWindows stored_;  // B's windows
  std::array<ChannelValues, 2> cur_{};
  std::array<ChannelValues, 2> b_{};
  std::array<ChannelValues, 2> b2_{};
  std::array<int32_t, 2> shift_{};                // alignment shift of the newest match
  std::array<int32_t, 2> prev_extreme_offset_{};  // written beat's extreme - fiducial
  std::array<int32_t, 2> prev_shift_{};
  std::array<int32_t, 2> b_offset_{};  // B's alignment offsets

  // Per-channel marks of the latest measurement.
  std::array<bool, 2> jump_prev_{};  // |b1 - b2| above 250
  std::array<bool, 2> jump_next_{};  // |b0 - b1| above 250
  std::array<bool, 2> step_mark_{};
  std::array<bool, 2> noise_mark1_{};
  std::array<bool, 2> noise_mark2_{};
  std::array<bool, 2> level_shift_{};
  std::array<int32_t, 2> noise_level_{};
  std::array<int32_t, 2> slow_baseline_{};
  std::array<std::array<bool, 3>, 2> small_history_{};  // last three classified beats, newest last
  std::array<bool, 2> latch_{};
  int32_t normal_run_ = 0;

  // Learning
  LearningState learn_;
  std::array<int32_t, 2> polarity_{};
  beat_engine::ShapePair reference_{};
  std::array<int32_t, 2> reference_extreme_{};
  std::array<int32_t, 2> reference_offset_{};
  std::array<int32_t, 2> mean_amplitude_{};
  bool first_beat_ = true;
  // The shape, extremes and mean amplitude as the last learning pass found them; the followed
  // shape may not drift far from them.
  beat_engine::ShapePair learned_reference_{};
  std::array<int32_t, 2> learned_extreme_{};
  std::array<int32_t, 2> learned_mean_amplitude_{};
  bool reference_drifted_ = false;
  int32_t adaptations_ = 0;
  static constexpr int32_t kDriftCheckEvery = 4;
  // The shape the analysis followed until the last discard, for a relearning pass that the
  // recording's end cuts short.
  struct FollowedShape {
    std::array<int32_t, 2> polarity{};
    beat_engine::ShapePair reference{};
    std::array<int32_t, 2> extreme{};
    std::array<int32_t, 2> offset{};
    std::array<int32_t, 2> mean_amplitude{};
    beat_engine::ShapePair learned_reference{};
    std::array<int32_t, 2> learned_extreme{};
    std::array<int32_t, 2> learned_mean_amplitude{};
    int32_t first_fiducial = 0;
  };
  FollowedShape discarded_shape_;
  // Set once the run has reached the recording's end: from the rewind then taken no learning is
  // discarded again, so that the analysis of the rest is written.
  bool end_reached_ = false;
  BestPass best_pass_;
  // The learning passes that failed, over every learning of the run: their count and the read
  // positions of the latest, a ring.
  struct FailedPasses {
    int32_t count = 0;
    std::array<int32_t, 5> at{};
  };
  FailedPasses failed_passes_;
  ShapeLearning shape_learning_ = ShapeLearning::kLearned;

  // Classification state
  ClassifierMarks marks_;
  int16_t last_result_ = 1;
  bool h_prev_ = true;
  bool h_b_ = true;  // B's own clean-similar flag
  bool h_next_ = true;
  bool not_taken_back_ = true;
  double q_ = 1.0;
  double prev_q_ = 1.0;
  int32_t interval_before_a_ = 0;
  int32_t since_kept_ms_ = 0;  // from the last beat kept to the beat before B; 0 when that one stays
  std::array<int32_t, 2> k_corr_{};
  std::array<int32_t, 2> k2_corr_{};
  std::array<int32_t, 2> normal_amp_{};
  std::array<int32_t, 2> normal_amp_prev_{};
  bool have_normal_ = false;
  bool tall_in_noise_ = false;   // the last classified beat, an artefact call taken as ventricular
  bool written_normal_ = false;  // the last classified beat, a ventricular call written normal
  int32_t ventricular_run_ = 0;
  std::array<bool, 2> channel_noisy_{};
  Assignment assignment_;
  bool quality_flag_ = false;
  int32_t group_ = 0;
  Features f_;
  // Correlations of B kept for the rhythm rules after the values have moved on.
  std::array<int32_t, 2> written_correlation_{};
  std::array<bool, 2> written_small_amplitude_{};

  // Relearning supervisor
  std::array<int32_t, 7> trigger_run_{};
  int32_t ventricular_in_mismatch_run_ = 0;  // ventricular calls in the current single-lead mismatch run
  int64_t late_run_ms_ = 0;         // the intervals before the beats of the current late ventricular run
  int32_t longest_escape_run_ = 0;  // the late ventricular run, artefact calls passed over

  // Template groups
  std::vector<TemplateClass> normal_group_;
  std::vector<TemplateClass> other_group_;
  int32_t match_parameter_ = kBigBeatMatchParameter;
  bool opens_classes_ = true;  // false: a beat that fits no class gets none

  std::function<void(const Decision&)> observer_;
};
