/*
 * Scores the beats of validation recordings against their reference annotations and writes the
 * result as one text file per set. For each record number Run loads beats and references into
 * members, then Compare walks the two lists side by side; the counters it gets make a row and are
 * added to the totals, from which the closing tables and ratios are computed. RecordWalk decides
 * by label and distance whether a pairing is matched, missed, extra or dropped, and notes the same
 * decision in a trace for an observer. The text gathers in text_ and is written once at the end,
 * and unreadable records are listed in the closing message.
 */
#include "tools/validation/annotation_statistic.h"

#include <cassert>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "document/beat_class.h"
#include "document/raw_ecg_data.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "tools/tool_texts.h"
#include "tools/validation/validation_records.h"
#include "win/prompt.h"
#include "win/window.h"

namespace tools {
namespace {

// Four bytes of little-endian time in milliseconds, then one label character.
constexpr size_t kAnoRecordBytes = 5;
// A 48-hour record has well under a million references (5 MB); far more is no annotation file.
constexpr uint64_t kMaxAnoBytes = uint64_t{64} << 20;
// References are in milliseconds, beats in samples at 125 Hz.
constexpr int32_t kMsPerSample = 8;
// The MIT records' first 5 minutes are not scored.
constexpr int32_t kMitUnscoredSamples = 5 * 60 * 125;
constexpr int kRowsPerHeader = 27;

// Printf of the file's formats, whatever the process locale: "%<width>.<precision>f" only. A value
// that is not finite (a ratio over an empty denominator) is "-" at the field's width.
std::string Line(std::string_view format, std::initializer_list<double> values = {}) {
  std::string out;
  const double* value = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // For "%6.2f" the scan leaves width 6, precision 2 and j on the "f".
    size_t j = i + 1;
    size_t width = 0;
    while (format[j] >= '0' && format[j] <= '9') width = width * 10 + static_cast<size_t>(format[j++] - '0');
    // Six digits is printf's default when no precision is given; a "." starts again from 0.
    int precision = 6;
    if (format[j] == '.') {
      precision = 0;
      while (format[++j] >= '0' && format[j] <= '9') precision = precision * 10 + (format[j] - '0');
    }
    // The caller must pass exactly as many values as the format has fields.
    assert(format[j] == 'f' && value != values.end());
    out += StatisticField(*value, static_cast<int>(width), precision);
    ++value;
    // Leaves i on the "f"; the loop's own step moves past it.
    i = j;
  }
  assert(value == values.end());
  // The newline is added here, so the formats hold single lines without one.
  return out + "\n";
}

// The quiet NaN for a zero denominator is what Line prints as "-", so a set without any abnormal
// reference gets dashes in those ratios.
double Ratio(double numerator, double denominator) {
  return denominator == 0.0 ? std::numeric_limits<double>::quiet_NaN() : numerator / denominator;
}

// The braced lists of double refuse an int64_t as a narrowing conversion, so counts pass through
// here; they stay exact up to 2^53.
double D(int64_t count) { return static_cast<double>(count); }

// Reference labels that are counted alike. Labels grouped as kFlutter are sent by RecordWalk::Step
// to handlers of their own.
enum class RefGroup {
  kNormal,
  kSupraventricular,
  kAbnormal,
  kFusion,
  kQuestionable,
  kUnreadable,
  kIgnored,
  kFlutter
};
enum class BeatGroup { kNormal, kVentricular, kArtefact, kUndefined, kOther };

// The two sets use separate label tables, so one letter can differ between them: "A" is
// supraventricular for MIT but falls into the abnormal default for AHA. An unlisted label counts
// as abnormal in both.
RefGroup GroupOf(bool mit, char label) {
  if (mit) {
    switch (label) {
      case '.':
      case 'L':
      case 'R':
      case 'J':
      case 'j':
        return RefGroup::kNormal;
      case 'A':
      case 'S':
        return RefGroup::kSupraventricular;
      case 'F':
        return RefGroup::kFusion;
      case 'Q':
        return RefGroup::kQuestionable;
      case '|':
        return RefGroup::kUnreadable;
      case 'a':
      case 'e':
      case 'p':
        return RefGroup::kIgnored;
      case '!':
      case '[':
      case ']':
        return RefGroup::kFlutter;
      default:
        return RefGroup::kAbnormal;
    }
  }
  switch (label) {
    case 'N':
      return RefGroup::kNormal;
    case 'F':
      return RefGroup::kFusion;
    case 'Q':
      return RefGroup::kQuestionable;
    case 'U':
      return RefGroup::kUnreadable;
    case '[':
    case ']':
      return RefGroup::kFlutter;
    default:
      return RefGroup::kAbnormal;
  }
}

// A supraventricular beat counts as normal in the tables; CountMatch looks at the exact class
// again for the SVES counters.
BeatGroup GroupOf(int beat_class) {
  switch (beat_class) {
    case kClassNormal:
    case kClassSVES:
      return BeatGroup::kNormal;
    case kClassVES:
      return BeatGroup::kVentricular;
    case kClassArtefact:
      return BeatGroup::kArtefact;
    case kClassUndefined:
      return BeatGroup::kUndefined;
    default:
      return BeatGroup::kOther;
  }
}

// A reference matched with a beat: the table of reference group by beat group.
void CountMatch(AnnotationCounts& c, RefGroup ref, int beat_class) {
  // Counts every matched reference, also an ignored one that enters no table.
  ++c.rpos;
  const BeatGroup beat = GroupOf(beat_class);
  // The normal, abnormal, questionable and unreadable rows differ only in their counters and in
  // where a class-22 or other beat goes.
  struct Row {
    int64_t* norm;
    int64_t* abnor;
    int64_t* ar;
    int64_t* undefined;
    int64_t* other;
  };
  // The pointers choose the counter by reference first; the second switch then picks the column by
  // beat, so the group rules stand in one place.
  Row row{};
  switch (ref) {
    case RefGroup::kNormal:
    case RefGroup::kSupraventricular:
      // An undefined beat has its own counter here and for abnormal references. A class outside
      // the known groups goes to the wrong side in both: as abnormal here, as normal there.
      row = {&c.n_norm, &c.n_abnor, &c.n_ar, &c.n_22, &c.n_abnor};
      break;
    case RefGroup::kAbnormal:
    case RefGroup::kFlutter:
      row = {&c.a_norm, &c.a_abnor, &c.a_ar, &c.a_22, &c.a_norm};
      break;
    case RefGroup::kFusion:
      // Fusion has no counter for undefined beats; these and other classes go to the abnormal
      // column.
      row = {&c.f_norm, &c.f_abnor, &c.f_ar, &c.f_abnor, &c.f_abnor};
      break;
    case RefGroup::kQuestionable:
      // Questionable and unreadable references put undefined and other classes in the normal
      // column.
      row = {&c.q_norm, &c.q_abnor, &c.q_ar, &c.q_norm, &c.q_norm};
      break;
    case RefGroup::kUnreadable:
      row = {&c.u_norm, &c.u_abnor, &c.u_ar, &c.u_norm, &c.u_norm};
      break;
    case RefGroup::kIgnored:
      // Must leave here: the row's pointers are still null for this group.
      return;
  }
  switch (beat) {
    case BeatGroup::kNormal:
      ++*row.norm;
      break;
    case BeatGroup::kVentricular:
      ++*row.abnor;
      break;
    case BeatGroup::kArtefact:
      ++*row.ar;
      break;
    case BeatGroup::kUndefined:
      ++*row.undefined;
      break;
    case BeatGroup::kOther:
      ++*row.other;
      break;
  }
  // Reference "A" with a beat of class SVES raises n_norm and sves_yes; with a normal beat n_norm
  // and sves_no; with a ventricular one n_abnor and sves_no. Artefact and undefined beats enter
  // neither SVES counter.
  if (ref == RefGroup::kSupraventricular && beat != BeatGroup::kArtefact && beat != BeatGroup::kUndefined) {
    if (beat_class == kClassSVES)
      ++c.sves_yes;
    else
      ++c.sves_no;
  }
}

void CountMissed(AnnotationCounts& c, RefGroup ref) {
  // Includes ignored and unreadable references, so the total can exceed the sum of the fneg
  // columns.
  ++c.total_missed;
  switch (ref) {
    case RefGroup::kNormal:
    case RefGroup::kSupraventricular:
      ++c.n_fneg;
      break;
    case RefGroup::kQuestionable:
      ++c.qu_fneg;
      break;
    case RefGroup::kUnreadable:
      ++c.u_missed;
      break;
    case RefGroup::kIgnored:
      break;
    case RefGroup::kFusion:
      // A missed fusion enters two counters. WriteTotals therefore subtracts fusion_missed from
      // a_fneg where fusion is shown apart or left out.
      ++c.fusion_missed;
      ++c.a_fneg;
      break;
    case RefGroup::kAbnormal:
    case RefGroup::kFlutter:
      ++c.a_fneg;
      break;
  }
}

void CountExtra(AnnotationCounts& c, int beat_class) {
  ++c.total_fpos;
  switch (GroupOf(beat_class)) {
    case BeatGroup::kNormal:
      ++c.n_fpos;
      break;
    case BeatGroup::kVentricular:
      ++c.a_fpos;
      break;
    case BeatGroup::kUndefined:
      // The written tables have no column for this counter; such beats show up there through
      // total_fpos alone.
      ++c.fpos_22;
      break;
    case BeatGroup::kArtefact:
    case BeatGroup::kOther:
      ++c.ar_fpos;
      break;
  }
}

// The walk of one record's beats against its references: each step pairs beat b with reference r,
// counts the pairing and moves on past the beat, the reference or both. within: the two lie less
// than the tolerance apart; after_beat: the reference lies the tolerance or more after the beat.
struct RecordWalk {
  // The indices b and r only move forward, and each step advances at least one of them, so the
  // walk ends. The trace's reference list must already have one entry per reference, because
  // Outcome writes at index r.
  bool mit;
  AnnotationCounts& c;
  WalkTrace& trace;
  int b = 0;
  int r = 0;

  // The beat is an index into the beat list, or -1 when the reference took none.
  void Outcome(WalkTrace::Outcome kind, int beat) { trace.references[static_cast<size_t>(r)] = {kind, beat}; }

  void Step(int beat_class, char label, bool within, bool after_beat) {
    const RefGroup group = GroupOf(mit, label);
    // For AHA a "!" is no flutter wave and goes on to Ordinary as an abnormal reference.
    if (mit && label == '!')
      FlutterWave(within, after_beat);
    else if (label == '[')
      FlutterStart(within, after_beat);
    else if (label == ']')
      FlutterEnd(beat_class, within, after_beat);
    else
      Ordinary(group, beat_class, within, after_beat);
  }

  // Flutter waves: the beats detected in them are left out, the wave itself is not counted.
  void FlutterWave(bool within, bool after_beat) {
    // The wave stays current until a beat lies clearly after it. With tolerance 19, a wave at 1000
    // and beats at 900, 990 and 1100, the first two are dropped and the third lets the wave go,
    // uncounted.
    if (within || after_beat) {
      trace.dropped_beats.push_back(b);
      ++b;
    } else {
      Outcome(WalkTrace::Outcome::kDropped, -1);
      ++r;
    }
  }

  void FlutterStart(bool within, bool after_beat) {
    // Takes at most one beat. For MIT that may also be one well before the mark; for AHA such a
    // beat stays and is compared with the next reference.
    if (within || (mit && after_beat)) {
      Outcome(WalkTrace::Outcome::kDroppedWithBeat, b);
      ++b;
    } else {
      Outcome(WalkTrace::Outcome::kDropped, -1);
    }
    ++r;
  }

  // The end of flutter counts as an abnormal reference; within the tolerance it takes that one
  // beat, as "[" does.
  void FlutterEnd(int beat_class, bool within, bool after_beat) {
    // Beats well before the mark are dropped without counting as extra, and the mark waits. It is
    // missed when the next beat lies the tolerance or more after it.
    if (within) {
      CountMatch(c, RefGroup::kAbnormal, beat_class);
      Outcome(WalkTrace::Outcome::kMatched, b);
      ++b;
      ++r;
    } else if (after_beat) {
      trace.dropped_beats.push_back(b);
      ++b;
    } else {
      CountMissed(c, RefGroup::kAbnormal);
      Outcome(WalkTrace::Outcome::kMissed, -1);
      ++r;
    }
  }

  void Ordinary(RefGroup group, int beat_class, bool within, bool after_beat) {
    // With tolerance 19 and a reference at 1000, a beat at 985 matches. A beat at 970 is extra and
    // the reference waits for the next beat. With a beat at 1020 the reference is missed and the
    // beat is kept for the next reference.
    if (within) {
      CountMatch(c, group, beat_class);
      Outcome(WalkTrace::Outcome::kMatched, b);
      ++b;
      ++r;
    } else if (after_beat) {
      CountExtra(c, beat_class);
      trace.extra_beats.push_back(b);
      ++b;
    } else {
      CountMissed(c, group);
      Outcome(WalkTrace::Outcome::kMissed, -1);
      ++r;
    }
  }
};

// The error code form does not throw; a path whose state cannot be read counts as absent.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The end of the recording's signal in samples: the whole minutes of its sample store. Without a
// store that opens, the annotations are taken to end with it.
int64_t RecordingEndSamples(const std::string& qrs_path) {
  // No reference position reaches this value, so nothing is cut off when the length is unknown.
  constexpr int64_t kUnknown = std::numeric_limits<int64_t>::max();
  const std::optional<std::string> data_file = CZK470Doc::FindDataFile(qrs_path);
  if (!data_file) return kUnknown;
  try {
    const TRawECGData store(nullptr, *data_file);
    // A store without one whole minute would put the end at 0 and leave no reference to score, so
    // it counts as unknown.
    if (store.GetWholeMinutes() <= 0) return kUnknown;
    return int64_t{store.GetWholeMinutes()} * TRawECGData::kSamplesPerMinute;
  } catch (const platform::IoError&) {
    return kUnknown;
  }
}

// "MIT105.ANO, offset 15: time ..." or "MIT105.QRS: cannot open for reading: ...".
std::string RefusalLine(const std::string& file_name, const platform::IoError& error) {
  // A fault found by ReadAnoFile already begins with the file name; adding it again would print it
  // twice.
  if (error.where().starts_with(file_name)) return error.what();
  return file_name + ": " + error.fault();
}

// The file's fixed lines.
constexpr std::string_view kTitleRuler =
    "            =========================================================";
constexpr std::string_view kTitle = "             STATISTISCHE AUSWERTUNG QRS-KLASSIFIKATION (Korrelation)";
constexpr std::string_view kTotalsRuler =
    "             #---------------#---------------#-------------------------------------------------";
constexpr std::string_view kSumRuler =
    "           #-------------------#-------------------#---------------------#----------------------";
constexpr std::string_view kPairRuler = "           #-------------------------#-------------------------#";
constexpr std::string_view kFusionRuler = "           #-------------------------#";
constexpr std::string_view kSensRuler = "           #-----------------#-----------------#-------------------";

}  // namespace

AnnotationCounts& AnnotationCounts::operator+=(const AnnotationCounts& other) {
  using C = AnnotationCounts;
  // The size check below holds as long as the struct has nothing but int64_t members: the 31
  // entries must fill its 248 bytes. It cannot notice a counter listed twice in place of another.
  static constexpr int64_t C::*kCounters[] = {
      &C::n_norm,        &C::n_abnor,      &C::n_ar,      &C::n_22,    &C::a_norm,  &C::a_abnor, &C::a_ar,
      &C::a_22,          &C::f_norm,       &C::f_abnor,   &C::f_ar,    &C::q_norm,  &C::q_abnor, &C::q_ar,
      &C::u_norm,        &C::u_abnor,      &C::u_ar,      &C::n_fneg,  &C::a_fneg,  &C::qu_fneg, &C::u_missed,
      &C::fusion_missed, &C::n_fpos,       &C::a_fpos,    &C::ar_fpos, &C::fpos_22, &C::rpos,    &C::sves_yes,
      &C::sves_no,       &C::total_missed, &C::total_fpos};
  // Every counter listed: a new one must be added here too.
  static_assert(sizeof(kCounters) / sizeof(kCounters[0]) * sizeof(int64_t) == sizeof(C));
  for (int64_t C::*counter : kCounters) this->*counter += other.*counter;
  return *this;
}

std::vector<RefBeat> ReadAnoFile(const std::string& path) {
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(path, kMaxAnoBytes);
  const std::string name = FileNameOf(path);
  std::vector<RefBeat> references;
  references.reserve(bytes.size() / kAnoRecordBytes);
  int32_t last_ms = 0;
  // Takes whole records; 12 bytes give two references and the last two bytes are not read.
  for (size_t offset = 0; offset + kAnoRecordBytes <= bytes.size(); offset += kAnoRecordBytes) {
    const uint8_t* record = bytes.data() + offset;
    // A stored value above 2147483647 turns negative here and is refused below.
    const auto time_ms = static_cast<int32_t>(platform::LoadLE32(record));
    const auto label = static_cast<unsigned char>(record[4]);
    const std::string where = name + ", offset " + std::to_string(offset);
    if (time_ms < 0) throw platform::FormatError(where, "negative time " + std::to_string(time_ms) + " ms");
    // Compare goes through the references once, forward, and relies on this order. Equal times are
    // allowed.
    if (time_ms < last_ms)
      throw platform::FormatError(where, "time " + std::to_string(time_ms) + " ms before the previous " +
                                             std::to_string(last_ms) + " ms");
    if (label < 0x20 || label > 0x7E)
      throw platform::FormatError(where,
                                  "label byte " + std::to_string(label) + " is not a printable character");
    last_ms = time_ms;
    references.push_back({time_ms, static_cast<char>(label)});
  }
  return references;
}

TAnnotationStatistic::TAnnotationStatistic(CZK470Doc& doc)
    : doc_(doc), patient_(doc.GetClock()), recording_(doc.GetClock()) {}

// The limit in samples that a match must stay under: 19 allows up to 18 samples, or 144 ms, to
// either side. Two AHA records get wider windows, up to 22 samples (176 ms) and 34 samples (272
// ms).
int TAnnotationStatistic::Tolerance(bool mit, int record) {
  if (!mit && record == 7209) return 23;
  if (!mit && record == 8202) return 35;
  return 19;
}

bool TAnnotationStatistic::ReadRecord(const std::string& path) {
  // Emptied before anything can fail, so neither a missing file nor an exception leaves the
  // previous record's beats to be compared.
  beats_.RemoveAll();
  events_.RemoveAll();
  if (!FileExists(path)) return false;
  // Into locals first: a record that cannot be read leaves the lists empty, not half filled.
  TPatientData patient(doc_.GetClock());
  TRecordingData recording(doc_.GetClock());
  TQRSList beats;
  TEventList events;
  CZK470Doc::ReadRecordingFile(path, patient, recording, beats, events);
  patient_ = std::move(patient);
  recording_ = std::move(recording);
  beats_ = std::move(beats);
  events_ = std::move(events);
  // Belongs to the beats just loaded; Compare uses it to stop scoring at the end of the signal.
  recording_end_ = RecordingEndSamples(path);
  return true;
}

bool TAnnotationStatistic::ReadReference(const std::string& path) {
  references_.clear();
  if (!FileExists(path)) return false;
  // If the read throws, the assignment does not happen and the list stays empty.
  references_ = ReadAnoFile(path);
  return true;
}

// Both comparisons work on what ReadRecord and ReadReference loaded last, and on record_ for the
// tolerance and the row.
void TAnnotationStatistic::CompareAhaRecord() { Compare(false); }
void TAnnotationStatistic::CompareMitRecord() { Compare(true); }

void TAnnotationStatistic::Compare(bool mit) {
  const int tolerance = Tolerance(mit, record_);
  const int beat_count = beats_.GetSize();
  const int ref_count = static_cast<int>(references_.size());
  AnnotationCounts c;
  WalkTrace trace;
  trace.tolerance = tolerance;
  // One entry per reference; those the walk never reaches keep the default outcome.
  trace.references.assign(references_.size(), {});

  int b = 0;
  // Skips the MIT beats before sample 5 * 60 * 125 = 37500. The references of that time are still
  // in the list and are dropped in the loops below.
  if (mit)
    while (b < beat_count && beats_.ElementAt(b)->GetPosition() < kMitUnscoredSamples) ++b;
  trace.first_beat = b;

  RecordWalk walk{mit, c, trace, b};
  bool first_taken = false;
  // Ends when either list runs out. Beats left after the last reference are not counted as extra.
  while (walk.b < beat_count && walk.r < ref_count) {
    const TQRSComplex& beat = *beats_.ElementAt(walk.b);
    const RefBeat& ref = references_[walk.r];
    // From the signal's end on nothing more is scored, neither references nor the beats that are
    // left.
    if (ref.time_ms / kMsPerSample >= recording_end_) break;
    // In 64 bits: a damaged beat list may hold any position.
    const int64_t delta = int64_t{ref.time_ms / kMsPerSample} - beat.GetPosition();
    // With tolerance 19, differences of -18 to 18 are within, 19 and more mean the reference lies
    // after the beat, and -19 and less mean it lies before.
    const bool within = delta > -tolerance && delta < tolerance;
    const bool after_beat = delta >= tolerance;
    // References well before the first scored beat are dropped instead of counted as missed. With
    // that beat at 37600 and tolerance 19, this covers references up to 37581; the first one
    // nearer or later ends it for good.
    if (!first_taken && !within && !after_beat) {
      walk.Outcome(WalkTrace::Outcome::kDropped, -1);
      ++walk.r;
      continue;
    }
    first_taken = true;
    walk.Step(beat.GetClass(), ref.label, within, after_beat);
  }
  // The references after the last beat up to the signal's end were not found: a beat list that
  // stops early must not read as a clean record. Each is taken as lying before a beat.
  while (walk.b >= beat_count && walk.r < ref_count) {
    const int64_t position = references_[walk.r].time_ms / kMsPerSample;
    if (position >= recording_end_) break;
    // Needed when the MIT record has no beat after the unscored minutes: the loop above then never
    // ran and the early references are still here.
    if (mit && position < kMitUnscoredSamples) {
      walk.Outcome(WalkTrace::Outcome::kDropped, -1);
      ++walk.r;
    } else {
      // With both flags false each handler takes its branch for a reference before the beat, which
      // moves r and does not use the beat class, so kClassUndefined merely fills the argument.
      walk.Step(kClassUndefined, references_[walk.r].label, false, false);
    }
  }

  WriteRow(mit, c);
  totals_ += c;
  // Trace and counters are locals, so an observer that needs them after its call must copy them.
  if (observer_) observer_(record_, trace, c);
}

void TAnnotationStatistic::WriteTitleAndHeader(bool mit) {
  text_ += Line(kTitleRuler);
  text_ += Line(kTitle);
  text_ += Line(kTitleRuler);
  text_ += Line(kTitleRuler);
  text_ += Line(
      "           #----------------#----------------#------------------------------------------------------");
  // The two variants differ in the titles of the last two columns alone.
  text_ += Line(mit ? "           #      normal    #      abnorm    #                  Triggerung            "
                      "   #SVES|SVES "
                    : "           #      normal    #      abnorm    #                  Triggerung            "
                      "   #  A |  A  ");
  text_ += Line(
      "           #----------------#----------------#-------------------------------------------#----------");
  text_ += Line(mit ? "           # norm|abnor| AR #abnor| norm| AR #       fneg       #       fpos       | "
                      "rpos# yes| no  "
                    : "           # norm|abnor| AR #abnor| norm| AR #       fneg       #       fpos       | "
                      "rpos#  A |no A ");
  text_ += Line(
      "           #     |     |    #     |     |    #Nfneg|Afneg|QUfneg#nfpos|afpos|ARfpos|     #          ");
}

void TAnnotationStatistic::WriteRow(bool mit, const AnnotationCounts& c) {
  const char* format = mit ? " MIT %5.0f #%5.0f|%5.0f|%4.0f#%5.0f|%5.0f|%4.0f# %4.0f| %4.0f| %5.0f# %4.0f| "
                             "%4.0f| %5.0f|%5.0f|%4.0f|%4.0f"
                           : " AHA %5.0f #%5.0f|%5.0f|%4.0f#%5.0f|%5.0f|%4.0f# %4.0f| %4.0f| %5.0f# %4.0f| "
                             "%4.0f| %5.0f|%5.0f|%4.0f|%4.0f";
  // The values must follow the format's 16 fields in order. Each block starts with the agreeing
  // count, so a_abnor comes before a_norm. Undefined beats (n_22, a_22) have no column here and
  // first show in the totals.
  text_ +=
      Line(format, {static_cast<double>(record_), D(c.n_norm), D(c.n_abnor), D(c.n_ar), D(c.a_abnor),
                    D(c.a_norm), D(c.a_ar), D(c.n_fneg), D(c.a_fneg), D(c.qu_fneg), D(c.n_fpos), D(c.a_fpos),
                    D(c.ar_fpos), D(c.rpos), mit ? D(c.sves_yes) : 0.0, mit ? D(c.sves_no) : 0.0});
  // Title and header are repeated after 27 rows, also when the 27th is the last one before the
  // totals.
  if (++rows_since_header_ == kRowsPerHeader) {
    rows_since_header_ = 0;
    WriteTitleAndHeader(mit);
  }
}

void TAnnotationStatistic::WriteTotals(bool mit) {
  const AnnotationCounts& t = totals_;
  // Everything a normal reference was matched with except a normal beat, undefined beats included.
  const double normal_not_normal = D(t.n_abnor + t.n_ar + t.n_22);
  const double abnormal_not_abnormal = D(t.a_norm + t.a_ar + t.a_22);
  text_ += Line(kTotalsRuler);
  text_ += Line(" Total       #%6.0f |%6.0f #%6.0f |%6.0f #    %6.0f        #     %6.0f       |%6.0f",
                {D(t.n_norm), normal_not_normal, D(t.a_abnor), abnormal_not_abnormal, D(t.total_missed),
                 D(t.total_fpos), D(t.rpos)});
  text_ += Line(kTotalsRuler);
  const double normal_sum = D(t.n_norm) + normal_not_normal;
  const double abnormal_sum = D(t.a_abnor) + abnormal_not_abnormal;
  // Shares within the matched references of one kind: 90 agreeing and 10 differing print as 90.00
  // and 10.00. Missed references are not part of it.
  text_ +=
      Line(" Total Proz. # %6.2f|%6.2f # %6.2f|%6.2f #",
           {Ratio(100.0 * D(t.n_norm), normal_sum), Ratio(100.0 * normal_not_normal, normal_sum),
            Ratio(100.0 * D(t.a_abnor), abnormal_sum), Ratio(100.0 * abnormal_not_abnormal, abnormal_sum)});
  text_ += Line("             #---------------#---------------#");

  text_ += "\n";
  text_ += Line(kSumRuler);
  text_ += Line(
      "           #       normal      #        abnorm     #         fneg        #         fpos        #");
  text_ += Line(kSumRuler);
  text_ += Line(
      "   SUMME   # norm |abnor | AR  #abnor | norm |  AR #Nfneg |Afneg |QUfneg #Nfpos |Afpos |ARfpos #");
  text_ += Line(kSumRuler);
  // Missed fusions are taken out of the abnormal misses because the fusion table below shows them
  // in its own fneg column.
  text_ +=
      Line("           #%6.0f|%6.0f|%5.0f#%6.0f|%6.0f|%5.0f#%5.0f |%5.0f |%5.0f  #%5.0f |%5.0f |%5.0f  #",
           {D(t.n_norm), D(t.n_abnor), D(t.n_ar), D(t.a_abnor), D(t.a_norm), D(t.a_ar), D(t.n_fneg),
            D(t.a_fneg - t.fusion_missed), D(t.qu_fneg), D(t.n_fpos), D(t.a_fpos), D(t.ar_fpos)});

  text_ += "\n";
  text_ += Line(kPairRuler);
  text_ += Line("           #        questionable     #         unreadable      #");
  text_ += Line(kPairRuler);
  text_ += Line("   SUMME   # norm |abnor | AR  |fneg #norm  |abnor |  AR |fneg #");
  text_ += Line(kPairRuler);
  text_ += Line("           #%6.0f|%6.0f|%5.0f|%5.0f#%6.0f|%6.0f|%5.0f|%5.0f#",
                {D(t.q_norm), D(t.q_abnor), D(t.q_ar), D(t.qu_fneg), D(t.u_norm), D(t.u_abnor), D(t.u_ar),
                 D(t.u_missed)});
  text_ += Line(kPairRuler);

  text_ += "\n";
  text_ += Line(kFusionRuler);
  text_ += Line(mit ? "           #          Fusion         #" : "           #           Fusion        #");
  text_ += Line(kFusionRuler);
  text_ += Line("   SUMME   # norm |abnor | AR  |fneg #");
  text_ += Line(kFusionRuler);
  text_ += Line("           #%6.0f|%6.0f|%5.0f|%5.0f#",
                {D(t.f_norm), D(t.f_abnor), D(t.f_ar), D(t.fusion_missed)});
  text_ += Line(kFusionRuler);

  // AHA labels have no supraventricular group, so the SVES counters are of use for MIT alone.
  if (mit) {
    text_ += "\n";
    text_ += Line("   SVES richtig positiv:              SVES nicht erkannt: ");
    text_ += Line("%6.0f                              %6.0f", {D(t.sves_yes), D(t.sves_no)});
    text_ += "\n";
  }

  // Matches whatever class the beat got, as the Triggerung columns judge detection and not
  // classification. The unreadable rows and the counters n_22 and a_22 are left out.
  const double matched = D(t.n_norm + t.n_abnor + t.n_ar + t.a_abnor + t.a_norm + t.a_ar + t.q_norm +
                           t.q_abnor + t.q_ar + t.f_norm + t.f_abnor + t.f_ar);
  text_ += std::string(6, '\n');
  text_ += Line(kSensRuler);
  text_ += Line("           #      normal     #       abnorm    #     Triggerung   #");
  text_ += Line("           #-----------------#-----------------#------------------#");
  text_ += Line("           #   Sens |   ppV  #   Sens |   ppV  #   Sens |    ppV  #");
  text_ += Line(kSensRuler);
  // Sensitivity divides by the references of the kind: 90 agreeing, 5 abnormal, 1 artefact and 4
  // missed give 90 / 100 = 0.90000. The ppV divides by the beats given that class: 90 agreeing, 6
  // on abnormal and 2 on questionable references and 2 extra give 0.90000 too. Fusion is left out
  // of the normal and abnormal pairs but is part of the Triggerung pair.
  text_ += Line("           # %6.5f| %6.5f# %6.5f| %6.5f# %6.5f| %6.5f #",
                {Ratio(D(t.n_norm), D(t.n_norm + t.n_abnor + t.n_ar + t.n_fneg)),
                 Ratio(D(t.n_norm), D(t.n_norm + t.a_norm + t.q_norm + t.n_fpos)),
                 Ratio(D(t.a_abnor), D(t.a_norm + t.a_ar + t.a_abnor + t.a_fneg - t.fusion_missed)),
                 Ratio(D(t.a_abnor), D(t.n_abnor + t.q_abnor + t.a_abnor + t.a_fpos)),
                 Ratio(matched, matched + D(t.n_fneg + t.a_fneg + t.qu_fneg)),
                 Ratio(matched, matched + D(t.n_fpos + t.a_fpos + t.ar_fpos))});
}

void TAnnotationStatistic::RunAha() { Run(false); }
void TAnnotationStatistic::RunMit() { Run(true); }

void TAnnotationStatistic::Run(bool mit) {
  const ValidationSet set = mit ? ValidationSet::kMit : ValidationSet::kAha;
  const std::string folder = doc_.GetDataDirectory();
  // Text, totals and row count start anew, so one object can run several times without mixing
  // results.
  text_.clear();
  totals_ = {};
  rows_since_header_ = 0;
  std::vector<std::string> refused;

  win::Windows().BeginWaitCursor();
  WriteTitleAndHeader(mit);
  for (const int number : ValidationRecordNumbers(set)) {
    // Set before Compare, which reads it for the tolerance, the printed row and the observer.
    record_ = number;
    const std::string qrs = ValidationRecordPath(folder, set, number, ".QRS");
    const std::string ano = ValidationRecordPath(folder, set, number, ".ANO");
    // A record lacking either file is passed over silently and does not appear among the refused
    // ones.
    if (!FileExists(qrs) || !FileExists(ano)) continue;
    // Names the file being read, so that the handler below blames the right one of the two.
    std::string reading = FileNameOf(qrs);
    try {
      if (!ReadRecord(qrs)) continue;
      reading = FileNameOf(ano);
      if (!ReadReference(ano)) continue;
    } catch (const platform::IoError& error) {
      // One unreadable record does not stop the run; it gets no row and adds nothing to the
      // totals.
      refused.push_back(RefusalLine(reading, error));
      continue;
    }
    Compare(mit);
  }
  WriteTotals(mit);

  const std::string output = CZK470Doc::JoinPath(folder, mit ? "MITStat.txt" : "AHAStat.txt");
  std::string message;
  bool written = true;
  try {
    // The message for success is chosen after the write returns, so a failed write cannot announce
    // a finished statistic.
    platform::WriteFileAtomic(output,
                              std::span(reinterpret_cast<const uint8_t*>(text_.data()), text_.size()));
    message = ToolText(mit ? kIdsMitStatisticDone : kIdsAhaStatisticDone);
  } catch (const platform::IoError& error) {
    written = false;
    message = ToolText(kIdsStatisticNotWritten, error.what());
  }
  // Listed whether or not the file was written, since the totals lack these records either way.
  if (!refused.empty()) {
    message += "\n\n" + ToolText(kIdsRecordsLeftOut);
    for (const std::string& line : refused) message += "\n" + line;
  }
  // The last record's data is released before the message box waits for the user.
  beats_.RemoveAll();
  events_.RemoveAll();
  references_.clear();
  // Pairs with BeginWaitCursor above and comes before the box, which would otherwise open under
  // the wait cursor.
  win::Windows().EndWaitCursor();

  // The box gets the exclamation icon if the write failed or a record was refused.
  win::Windows().MessageBeep();
  (void)win::CurrentPrompt().MessageBox(
      message, win::Windows().AppTitle(),
      win::kMbOk | (written && refused.empty() ? 0u : win::kMbIconExclamation));
}

void RunAnnotationStatisticCommand(CZK470Doc& doc, bool mit) {
  TAnnotationStatistic statistic(doc);
  if (mit)
    statistic.RunMit();
  else
    statistic.RunAha();
}

}  // namespace tools
