/*
 * Clears and rebuilds the rhythm events in the document's event list, with one detector for each
 * group of kinds. Each step first drops its own kinds through RemoveEventsWhere and then lets a
 * short-lived detector insert them afresh, so a step can be repeated without doubling its events.
 * RunRhythmDetection chains the steps and ends with the heart-rate extremes pass, which calls back
 * into PassDetectors for the checks that need a heart rate.
 */
#include "analysis/rhythm_detection.h"

#include "analysis/abs_arrhythmia_detector.h"
#include "analysis/event_insertion.h"
#include "analysis/event_pattern_detector.h"
#include "analysis/heart_rate_episode_detector.h"
#include "analysis/pause_detector.h"
#include "analysis/ron_t_detector.h"
#include "analysis/sv_detector.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"

namespace analysis {

namespace {

// Both detectors live as long as this object, so what they keep from beat to beat lasts for one
// pass and does not reach the next.
class PassDetectors : public document::HeartRatePassDetectors {
 public:
  explicit PassDetectors(CZK470Doc& doc) : ron_t_(doc), arrhythmia_(doc) {}
  void CheckROnT(int beat, int heart_rate) override { ron_t_.CheckBeat(beat, heart_rate); }
  void CheckArrhythmia(int beat, bool forced) override { arrhythmia_.CheckBeat(beat, forced ? 1 : 0); }

 private:
  TROnTDetector ron_t_;
  TAbsArrhythmiaDetector arrhythmia_;
};

// Any value but 1 counts as built-in, so an unexpected setting such as 5 takes that path too.
bool UsesBuiltInEngine(const CZK470Doc& doc) { return GetAnalysisMode(doc) != 1; }

}  // namespace

int GetAnalysisMode(const CZK470Doc& doc) { return doc.GetSettings().Int(SettingKey::kUserAnalyzeModus); }

void DetectPatternEvents(CZK470Doc& doc) {
  RemoveEventsWhere(doc.GetEventList(),
                    [](int kind) { return IsKindIn(kind, kClassVCouplet, kClassVTrigeminy); });
  TEventPatternDetector detector(doc);
  detector.Run(true, 0);
}

void DetectSVEvents(CZK470Doc& doc, int flag) {
  TQRSList& beats = doc.GetQRSList();
  const bool built_in = UsesBuiltInEngine(doc);
  // Beats already classed SVES go back to normal so that the new search does not build on an old
  // result. In mode 1 the classes stay as they are.
  if (built_in && beats.GetCounter(kClassSVES) > 0) {
    for (int i = 0; i < beats.GetSize(); ++i)
      if (beats.ElementAt(i)->GetClass() == kClassSVES) beats.SetClass(i, kClassNormal);
  }
  RemoveEventsWhere(doc.GetEventList(),
                    [](int kind) { return IsKindIn(kind, kClassSVCouplet, kClassSVTrigeminy); });
  if (built_in) {
    TRecordingData& record = doc.GetRecordingData();
    for (TTemplateList& list : record.sves_classes) list.RemoveAll();
    record.sves_current.fill(0);
  }
  // Tested only after the clearing, so switching the analysis off also takes away the old
  // supraventricular events.
  if (doc.GetSettings().Int(SettingKey::kAnalyzeSVAnalysisOn) == 0) return;
  TSVDetector detector(doc, doc.GetSVESPrematurityPercent());
  detector.Run(-1, -1);
}

void DetectHeartRateEpisodes(CZK470Doc& doc) {
  RemoveEventsWhere(doc.GetEventList(),
                    [](int kind) { return kind == kClassBradycardia || kind == kClassTachycardia; });
  THeartRateEpisodeDetector detector(doc);
  detector.Run();
}

void DetectPauses(CZK470Doc& doc) {
  RemoveEventsWhere(doc.GetEventList(), [](int kind) { return kind == kClassPause; });
  TPauseDetector detector(doc, doc.GetPauseLimit(), doc.GetSampleRate());
  detector.Run(0, -1);
}

void RunRhythmDetection(CZK470Doc& doc, int sv_flag) {
  DetectPatternEvents(doc);
  if (sv_flag != 0) DetectSVEvents(doc, sv_flag);
  DetectHeartRateEpisodes(doc);
  DetectPauses(doc);
  // Owned here until the pass returns; the document gets only a bare pointer.
  const std::unique_ptr<document::HeartRatePassDetectors> detectors = CreatePassDetectors(doc);
  doc.RecalcHeartRateExtremes(1, 1, 1, detectors.get());
}

std::unique_ptr<document::HeartRatePassDetectors> CreatePassDetectors(CZK470Doc& doc) {
  return std::make_unique<PassDetectors>(doc);
}

}  // namespace analysis
