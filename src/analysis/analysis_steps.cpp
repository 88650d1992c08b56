/*
 * Turns what an engine run leaves in the document into its lasting record of events, beats,
 * template classes and ST results. AnalysisRun calls the steps in a fixed order, and they hand
 * data on through the document: the engine's lists, the info list and the recording data. Template
 * entries name beats by index, so beats are removed before the beat list is copied and only
 * relabelled afterwards. The classes are copied before the special ones are chosen, which the
 * reducing and collecting steps then fill. ClearEngineResults belongs before a run and after the
 * take-over.
 */
#include "analysis/analysis_steps.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analysis/editing/beat_editor.h"
#include "analysis/event_insertion.h"
#include "document/document_context.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/ids.h"

namespace analysis {

namespace {

// Limits pacemaker spikes only: once the event list is this long, further spikes are passed over,
// while patient markers and the other events still go in.
constexpr int kMaxEventsForPacemakerSpikes = 500000;
constexpr int32_t kRecorderMinuteSamples = 60 * kDefaultSampleRate;
constexpr int32_t kBatteryOffSamples = 30 * kDefaultSampleRate;

bool IsValidClass(int32_t index) { return index >= 0 && index < TRecordingData::kTemplateClasses; }

// One event per run of markers `step` apart: the first marker of a run inserts (p, p + step); each
// marker exactly `step` after the previous one extends the event inserted last.
void InsertSegments(TEventList& events, const std::vector<int32_t>& positions, int32_t step, uint8_t kind) {
  // Index of the event inserted last. It stays valid while a run is extended, because nothing is
  // inserted in between.
  int last = -1;
  for (size_t i = 0; i < positions.size(); ++i) {
    const int32_t p = positions[i];
    // With step 100, the positions 0, 100, 200 and 500 give the events 0 to 300 and 500 to 600.
    // The difference is taken in 64 bits so that it cannot overflow.
    if (i > 0 && last >= 0 && int64_t{p} - positions[i - 1] == step) {
      events.ElementAt(last)->SetEnd(p + step);
      continue;
    }
    last = InsertEventInOrder(events, TEvent(p, p + step, kind), 0);
  }
}

// 1 + the highest class with beats, 0 when all are empty.
int32_t FirstAfterUsed(const TRecordingData::TemplateFamily& family) {
  // Gaps do not count: with beats in classes 0 and 5 the result is 6. When the last class is in
  // use the result lies one past the end, which WithinClasses turns into -1.
  for (int c = TRecordingData::kTemplateClasses - 1; c >= 0; --c)
    if (family[static_cast<size_t>(c)].GetSize() > 0) return c + 1;
  return 0;
}

int32_t WithinClasses(int32_t index) { return IsValidClass(index) ? index : -1; }

}  // namespace

// Merges patient markers and pacemaker spikes by position, then adds lead-off episodes, recorder
// minutes and battery-off segments. The info list is empty afterwards, so a second call adds
// nothing from it.
void BuildEventsFromInfoList(CZK470Doc& doc, bool store_markers) {
  TZK130InfoList& info = doc.GetInfoList();
  TEventList& events = doc.GetEventList();
  TRecordingData& record = doc.GetRecordingData();

  const std::vector<int32_t>& patient = info.Positions(0);
  const std::vector<int32_t>& pacer = info.Positions(2);
  size_t a = 0;
  size_t b = 0;
  // Each search starts behind the event inserted last, which relies on both position lists
  // ascending.
  int hint = 0;
  while (a < patient.size() || b < pacer.size()) {
    // On equal positions the pacemaker spike comes first.
    if (b < pacer.size() && (a >= patient.size() || pacer[b] <= patient[a])) {
      const int32_t p = pacer[b++];
      if (record.pacemaker_recording != 0 && events.GetSize() < kMaxEventsForPacemakerSpikes)
        hint = InsertEventInOrder(events, TEvent(p, p, kClassPaceMaker), hint) + 1;
    } else {
      const int32_t p = patient[a++];
      hint = InsertEventInOrder(events, TEvent(p, p, kClassMarker), hint) + 1;
    }
  }

  // RecomputeEvents passes false, since the info list has been emptied by then and would overwrite
  // the stored markers with nothing.
  if (store_markers) record.recorder_markers = info.Positions(1);

  // A lead-off episode still open when the recording stops is closed at this sample.
  const int32_t end_of_recording = doc.GetRecordingMinutes() * kRecorderMinuteSamples;
  std::vector<TInfoEpisode> episodes;
  for (int channel = 0; channel < 2; ++channel) {
    for (const TInfoEpisode& e : info.Episodes(channel)) episodes.push_back(e);
    if (info.IsEpisodeOpen(channel))
      episodes.push_back({channel, info.OpenEpisodeStart(channel), end_of_recording});
  }
  std::stable_sort(episodes.begin(), episodes.end(), [](const TInfoEpisode& x, const TInfoEpisode& y) {
    return x.start != y.start ? x.start < y.start : x.channel < y.channel;
  });
  for (const TInfoEpisode& e : episodes) InsertEventInOrder(events, TEvent(e.start, e.end, kClassLeadOff), 0);

  InsertSegments(events, info.Positions(4), kRecorderMinuteSamples, kClassRecorderMinute);
  InsertSegments(events, info.Positions(5), kBatteryOffSamples, kClassBattOff);

  info.RemoveAll();
  info.FreeExtra();
}

// Handles beats that a recorder marker may have caused. For a marker at 10.0 s, a beat at 9.7 s is
// passed over and one at 9.8 s is examined. If it is a VES 0.3 s after its predecessor it is
// removed; at 0.6 s it stays and becomes an artefact. Must run before TakeOverEngineBeats, which
// copies the result.
void RemoveMarkerArtefacts(CZK470Doc& doc) {
  TQRSList& beats = doc.GetEngineQRSList();
  const int32_t near_samples = static_cast<int32_t>(kDefaultSampleRate * 0.208);
  const int32_t close_samples = static_cast<int32_t>(kDefaultSampleRate * 0.4);
  TBeatEditor editor(doc, 1);
  int i = 0;
  for (const int32_t marker : doc.GetInfoList().Positions(1)) {
    if (i >= beats.GetSize()) break;
    while (i < beats.GetSize() && int64_t{beats.ElementAt(i)->GetPosition()} + near_samples < marker) ++i;
    // The first two beats are left alone; the interval below also needs a predecessor.
    if (i <= 1) continue;
    if (i >= beats.GetSize()) break;
    const int c = beats.ElementAt(i)->GetClass();
    const int32_t rr = beats.ElementAt(i)->GetPosition() - beats.ElementAt(i - 1)->GetPosition();
    if ((c == kClassVES || c == kClassArtefact) && rr < close_samples) {
      // Removing a beat moves every later one down by one index, so the template entries have to
      // shift along with the beat list. The index i then already names the following beat and is
      // not advanced.
      editor.RemoveWorkingBeatAndShift(i);
      beats.RemoveAt(i);
      continue;
    }
    if (c == kClassVES) {
      editor.RemoveWorkingBeat(i);
      // Appending can put this index behind higher ones, hence the sort after the loop.
      doc.GetEngineTemplates(CZK470Doc::kEngineFamilyArtefact)[0].Append(i);
      beats.SetClass(i, kClassArtefact);
    }
    ++i;
  }
  editor.SortWorkingTemplateClasses();
}

// The order is kept, so the beat indexes in the engine's template entries also fit the document's
// list.
void TakeOverEngineBeats(CZK470Doc& doc) {
  TQRSList& beats = doc.GetQRSList();
  beats.RemoveAll();
  beats.Reserve(doc.GetEngineQRSList().GetSize());
  for (const TQRSComplex& beat : doc.GetEngineQRSList().Elements()) beats.Append(beat);
}

// Only beats still labelled normal change. One that carries another label after the rhythm
// detection, such as SVES, keeps it, and RebuildSVESTemplateClasses can then move it out of the
// artefact class.
void MarkArtefactClassBeats(CZK470Doc& doc) {
  TQRSList& beats = doc.GetQRSList();
  for (const TTemplate& entry : doc.GetEngineTemplates(CZK470Doc::kEngineFamilyArtefact)[0].Elements()) {
    const int beat = entry.GetBeatIndex();
    if (beat >= 0 && beat < beats.GetSize() && beats.ElementAt(beat)->GetClass() == kClassNormal)
      beats.SetClass(beat, kClassArtefact);
  }
}

void CopyWorkingTemplateClasses(CZK470Doc& doc, int analysis_mode) {
  TRecordingData& r = doc.GetRecordingData();
  struct Pair {
    TRecordingData::TemplateFamily* record;
    TRecordingData::MemberIndices* current;
    int engine_family;
  };
  std::vector<Pair> pairs = {{&r.normal_classes, &r.normal_current, CZK470Doc::kEngineFamilyNormal},
                             {&r.ves_classes, &r.ves_current, CZK470Doc::kEngineFamilyVES},
                             {&r.artefact_classes, &r.artefact_current, CZK470Doc::kEngineFamilyArtefact}};
  // In the other modes the SVES classes are not copied but rebuilt from the beat labels by
  // RebuildSVESTemplateClasses.
  if (analysis_mode == 1) pairs.push_back({&r.sves_classes, &r.sves_current, CZK470Doc::kEngineFamilySVES});
  for (const Pair& pair : pairs) {
    const CZK470Doc::EngineTemplateFamily& working = doc.GetEngineTemplates(pair.engine_family);
    for (size_t k = 0; k < TRecordingData::kTemplateClasses; ++k) {
      // Classes 298 and 299 would otherwise keep the previous analysis's beats.
      if (k < static_cast<size_t>(kCopiedTemplateClasses)) {
        (*pair.record)[k].Copy(working[k]);
      } else {
        (*pair.record)[k].RemoveAll();
      }
      (*pair.current)[k] = 0;
    }
  }
}

// The special classes are normally the two behind the highest used one: with normal classes 0 to 4
// in use they are 5 and 6. If the engine named class 3 as special, the pair is 3 and 5. An index
// past the last class becomes -1, meaning none.
void AssignSpecialTemplateClasses(CZK470Doc& doc) {
  TRecordingData& r = doc.GetRecordingData();
  const int32_t f_normal = FirstAfterUsed(r.normal_classes);
  const int32_t f_ves = FirstAfterUsed(r.ves_classes);
  const int32_t f_sves = FirstAfterUsed(r.sves_classes);

  // The engine's special class counts only when it was copied into the record.
  const int32_t engine_special = doc.GetSpecialNormalClass();
  if (engine_special >= 0 && engine_special < kCopiedTemplateClasses) {
    r.normal_special = {engine_special, WithinClasses(f_normal)};
  } else {
    r.normal_special = {WithinClasses(f_normal), WithinClasses(f_normal + 1)};
  }
  r.ves_special = {WithinClasses(f_ves), WithinClasses(f_ves + 1)};
  // A valid first special SVES class keeps its place, because the rebuild may already have filed
  // beats there; only the second is chosen anew.
  if (r.sves_special[0] != -1 && IsValidClass(r.sves_special[0])) {
    r.sves_special[1] = WithinClasses(f_sves);
  } else {
    r.sves_special = {WithinClasses(f_sves), WithinClasses(f_sves + 1)};
  }

  const int32_t s2 = r.ves_special[1];
  if (!IsValidClass(s2)) return;
  // The engine's classes beyond those copied (up to 999) join the second special VES class.
  TTemplateList& target = r.ves_classes[static_cast<size_t>(s2)];
  const CZK470Doc::EngineTemplateFamily& working = doc.GetEngineTemplates(CZK470Doc::kEngineFamilyVES);
  // Starts at the first class not copied; starting lower would file beats twice.
  for (size_t k = kCopiedTemplateClasses; k < working.size(); ++k)
    for (const TTemplate& entry : working[k].Elements()) target.Append(entry);
}

// Keeps the first VES classes and pours the rest into the second special class. With classes 0 to
// 19 in use, specials 20 and 21 and keep 10, the beats of classes 10 to 19 move to class 21.
// Without a valid second special class nothing is changed, as there would be nowhere to put them.
void ReduceTemplateClasses(CZK470Doc& doc, int keep) {
  TRecordingData& r = doc.GetRecordingData();
  const int32_t s1 = r.ves_special[0];
  const int32_t s2 = r.ves_special[1];
  if (!IsValidClass(s2)) return;
  // The two special classes do not count among those kept.
  if (s2 < keep) ++keep;
  if (s1 >= 0 && s1 < keep) ++keep;
  TTemplateList& target = r.ves_classes[static_cast<size_t>(s2)];
  // A negative keep counts as 0, so that the index cannot start below the array.
  for (int k = std::max(keep, 0); k < TRecordingData::kTemplateClasses; ++k) {
    if (k == s1 || k == s2) continue;
    TTemplateList& list = r.ves_classes[static_cast<size_t>(k)];
    if (list.GetSize() > 0) {
      for (const TTemplate& entry : list.Elements()) target.Append(entry);
      list.RemoveAll();
    }
    r.ves_current[static_cast<size_t>(k)] = 0;
  }
  if (target.GetSize() > 0) r.ves_current[static_cast<size_t>(s2)] = 0;
}

// Gives every VES beat found in no VES class a place in the second special class. If beats 1, 3
// and 4 are VES and the classes hold 1 and 3, only 4 is appended.
void CollectUnassignedVESBeats(CZK470Doc& doc) {
  TRecordingData& r = doc.GetRecordingData();
  const int32_t s2 = r.ves_special[1];
  if (!IsValidClass(s2)) return;
  const TQRSList& beats = doc.GetQRSList();
  // One flag per beat avoids searching all classes again for each VES beat.
  std::vector<bool> filed(static_cast<size_t>(beats.GetSize()), false);
  for (const TTemplateList& list : r.ves_classes)
    for (const TTemplate& entry : list.Elements())
      if (entry.GetBeatIndex() >= 0 && entry.GetBeatIndex() < beats.GetSize())
        filed[static_cast<size_t>(entry.GetBeatIndex())] = true;
  TTemplateList& target = r.ves_classes[static_cast<size_t>(s2)];
  for (int i = 0; i < beats.GetSize(); ++i)
    if (beats.ElementAt(i)->GetClass() == kClassVES && !filed[static_cast<size_t>(i)]) target.Append(i);
}

// Moves the entries whose beats are labelled SVES at the time of the call. RecomputeEvents
// therefore moves them back to the normal classes before the rhythm detection: afterwards a beat
// that lost the label would stay behind in a list the rebuild empties.
void MoveSVESEntries(TTemplateList& from, TTemplateList& to, const TQRSList& beats) {
  // In one pass: a normal class holds most of a day's beats, and removing its entries one by one
  // moved the rest of it every time.
  from.RemoveWhere(
      [&](const TTemplate& entry) {
        const int beat = entry.GetBeatIndex();
        return beat >= 0 && beat < beats.GetSize() && beats.ElementAt(beat)->GetClass() == kClassSVES;
      },
      [&](const TTemplate& entry) { to.Append(entry); });
}

// SVES beats of normal class k go to SVES class k, so both families match by index until the final
// compaction.
void RebuildSVESTemplateClasses(CZK470Doc& doc) {
  TRecordingData& r = doc.GetRecordingData();
  const TQRSList& beats = doc.GetQRSList();
  for (TTemplateList& list : r.sves_classes) list.RemoveAll();
  r.sves_current.fill(0);
  for (size_t k = 0; k < TRecordingData::kTemplateClasses; ++k) {
    // The special normal class hands its role to the SVES class of the same index.
    if (static_cast<int32_t>(k) == r.normal_special[0]) r.sves_special[0] = static_cast<int32_t>(k);
    MoveSVESEntries(r.normal_classes[k], r.sves_classes[k], beats);
  }
  // The SVES beats among the engine's artefacts go to the first special SVES class, when there is
  // one; otherwise they stay where they are rather than in no class at all.
  if (IsValidClass(r.sves_special[0]))
    MoveSVESEntries(r.artefact_classes[0], r.sves_classes[static_cast<size_t>(r.sves_special[0])], beats);
  TBeatEditor(doc, 1).CompactAndSortTemplateClasses();
}

// Sets the ST parameters in the result data and reports through full whether everything must be
// measured again. The caller first copies the recording data there, because the old values for the
// comparison are read from that copy.
int PrepareSTAnalysis(CZK470Doc& doc, int* full) {
  TRecordingData& st = doc.GetSTResultData();
  const double offset1 = st.st_offset1;
  const double offset2 = st.st_offset2;
  const double point_offset = st.st_point_offset;
  st.st_offset1 = kSTOffsetSeconds;
  st.st_offset2 = kSTOffsetSeconds;
  st.st_point_offset = doc.GetSTPointOffset();
  st.st_point_distance = doc.GetSTPointValue();
  // Full becomes 0 only if the offsets are unchanged, the stored results are current and each
  // channel's trend setting matches what was analysed. A single channel switched on since then is
  // enough for 1.
  bool same = st.st_offset1 == offset1 && st.st_offset2 == offset2 && st.st_point_offset == point_offset &&
              doc.GetRecordingData().st_results_current != 0;
  const document::ChannelSet& channels = document::Context().g_STChannels;
  for (int i = 0; i < TRecordingData::kStChannels && same; ++i) {
    const bool on = i < channels.count && doc.IsSTTrendOn(channels.channels[static_cast<size_t>(i)]);
    same = on == (st.st_channel_analysed[static_cast<size_t>(i)] != 0);
  }
  if (full != nullptr) *full = same ? 0 : 1;
  return 1;
}

void TakeOverSTResults(CZK470Doc& doc) {
  TRecordingData& record = doc.GetRecordingData();
  // Replaces the whole record, so changes made to it since the copy for the ST analysis are lost.
  // The flag below has to be set after this assignment.
  record = doc.GetSTResultData();
  record.st_results_current = 1;
  TEventList& events = doc.GetEventList();
  RemoveEventsWhere(events, [](int kind) { return IsKindIn(kind, kClassSTEpisode1, kClassSTEpisode3); });
  int from = 0;
  // The old ST episodes are gone by now, so repeating the analysis does not double them. Each
  // search resumes at the last insertion, which expects the engine's events in ascending order.
  for (const TEvent& event : doc.GetEngineEventList().Elements()) {
    from = events.FindNextAfterPosition(event.GetPosition(), std::min(from, events.GetSize()));
    events.InsertAt(from, event, 1);
  }
}

void StoreAnalysisInfo(CZK470Doc& doc, int analysis_mode, const std::string& library_version_text) {
  TRecordingData& r = doc.GetRecordingData();
  const SettingsStore& settings = doc.GetSettings();
  r.analysing_program = std::string(kProgramName) + " " + std::string(kProgramBuild);
  switch (analysis_mode) {
    case 2:
      r.analysis_engine = "Error";
      break;
    case 1:
      r.analysis_engine = "VRA " + library_version_text;
      break;
    default:
      r.analysis_engine = std::string("Olvek ") + kBuiltInEngineVersion;
      break;
  }
  r.analysis_time = document::ToOleDateTime(doc.GetClock().Now());
  const bool sves_on = settings.Int(SettingKey::kAnalyzeSVAnalysisOn) != 0;
  const bool arrhythmia_on = settings.Int(SettingKey::kAnalyzeAbsArrhythmiaOn) != 0;
  r.tachycardia_threshold = settings.Int(SettingKey::kAnalyzeTachycardia);
  // Run takes a pause threshold of -1 as a first analysis, and IsCommandEnabled takes a
  // bradycardia threshold of -1 as never analysed. Storing the settings here therefore also marks
  // the recording as analysed.
  r.pause_threshold = settings.Int(SettingKey::kAnalyzePauseA);
  r.bradycardia_threshold = settings.Int(SettingKey::kAnalyzeBradycardia);
  r.sves_analysis_on = settings.Int(SettingKey::kAnalyzeSVAnalysisOn);
  r.arrhythmia_analysis_on = settings.Int(SettingKey::kAnalyzeAbsArrhythmiaOn);
  // A value of -1 records that the detector was switched off, whatever its setting holds.
  r.sves_prematurity = sves_on ? settings.Int(SettingKey::kAnalyzeSVESPrematurity) : -1;
  r.arrhythmia_deviation = arrhythmia_on ? settings.Int(SettingKey::kAnalyzeArrhyPrematurity) : -1;
  r.arrhythmia_min_duration = arrhythmia_on ? settings.Int(SettingKey::kAnalyzeArrhyDuration) : -1;
}

void ClearEngineResults(CZK470Doc& doc) {
  doc.GetEngineQRSList().RemoveAll();
  for (int family = 0; family < CZK470Doc::kEngineFamilies; ++family)
    for (TTemplateList& list : doc.GetEngineTemplates(family)) list.RemoveAll();
  // With -1, AssignSpecialTemplateClasses picks the special normal class itself unless the next
  // run names one.
  doc.SetSpecialNormalClass(-1);
}

}  // namespace analysis
