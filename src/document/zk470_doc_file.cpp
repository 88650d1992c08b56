// The document file ".QRS", its backup copy and the companion files of a recording.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "document/cmp_decoder.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/document_strings.h"
#include "document/file_version.h"
#include "document/heart_rate_trend.h"
#include "document/list_plausibility.h"
#include "document/patient_birth_date.h"
#include "document/plain_text.h"
#include "document/raw_ecg_data.h"
#include "document/record_format.h"
#include "document/recording_files.h"
#include "document/recording_rename.h"
#include "document/ref_signal_file.h"
#include "document/sample_file.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "win/prompt.h"

namespace {

std::string DamagedRecordingText(const std::string& path) {
  return document::FormatText(document::DocString(document::strings::kRecordingDamaged), path);
}

// The way out of a recording that cannot be read: its backup copy, or the archive.
std::string BackupWayOut(const std::string& path) {
  const std::string backup = document::ReplaceLastThree(path, "BAK");
  if (const std::optional<std::string> found = document::ExistingFile(backup);
      found && platform::ProbeEntry(*found) == platform::EntryKind::kFile)
    return document::FormatText(document::DocString(document::strings::kRecordingBackupHint), *found, path);
  return document::FormatText(document::DocString(document::strings::kRecordingNoBackup), backup);
}

// The recording that cannot be read, what is wrong with it in the user's words, and the way out.
std::string UnreadableRecordingText(const std::string& path, const std::string& detail) {
  return DamagedRecordingText(path) + "\n\n" + detail + "\n\n" + BackupWayOut(path);
}

// A length of signal as hours and minutes, "2:38 h".
std::string HoursMinutes(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d h", minutes / 60, minutes % 60);
  return text;
}

std::string SaveFailedText(std::string_view why) {
  return document::FormatText(document::DocString(document::strings::kSaveFailed), why);
}

// Named is the sample file, not the recording beside it, and what brings it back; why a file
// beside it was not taken, when one was there.
std::string DataFileMissingText(const std::string& path, const std::string& not_taken) {
  return document::DocString(document::strings::kDataFileMissing) + document::ReplaceLastThree(path, "CMP") +
         " " + document::DocString(document::strings::kDataFileMissingOthers) +
         (not_taken.empty() ? std::string() : "\n\n" + not_taken) + "\n\n" +
         document::FormatText(document::DocString(document::strings::kDataFileMissingWayOut), path);
}

// The path names no recording; a renaming still pending that concerns it gives its other name.
std::string NoSuchRecordingText(const std::string& path, const std::vector<std::string>& pending_journals) {
  std::string text = document::FormatText(document::DocString(document::strings::kNoSuchRecording), path);
  for (const std::string& journal : pending_journals) {
    const std::string other = document::PendingRenameOtherName(journal, path);
    if (!other.empty())
      text += "\n\n" +
              document::FormatText(document::DocString(document::strings::kNoSuchRecordingPending), other);
  }
  return text;
}

// A recorder stops a little before its programmed length; only more than this is said.
constexpr int kProgrammedSlackMinutes = 5;

// Why a reference signal file found beside a recording cannot hold its ECG, or nullopt. Such a
// file has no header to name its recording, and one left by a deleted recording of the name would
// show another patient's ECG: its length must fit the recorder's programming and the analysis, and
// at least one of the two must be there to fit.
std::optional<std::string> RefSignalMisfit(const TRecordingData& recording, const TQRSList& beats,
                                           const TEventList& events, const TRawECGData& store) {
  // Samples past the last beat that an analysis may leave unclaimed (a noisy or detached end).
  constexpr int kUnclaimedMinutes = 10;
  const int minutes = store.GetWholeMinutes();
  std::string why;
  if (recording.programmed_length > 0 && minutes + kProgrammedSlackMinutes < recording.programmed_length * 60)
    why = document::FormatText(document::DocString(document::strings::kRefSignalShort),
                               std::to_string(recording.programmed_length), HoursMinutes(minutes));
  int64_t last = -1;
  for (int i = 0; i < beats.GetSize(); ++i) last = std::max<int64_t>(last, beats.GetAt(i).GetPosition());
  for (int i = 0; i < events.GetSize(); ++i) last = std::max<int64_t>(last, events.GetAt(i).GetPosition());
  const int64_t last_minute = last / TRawECGData::kSamplesPerMinute + 1;
  if (why.empty() && last >= 0 && minutes > last_minute + kUnclaimedMinutes)
    why = document::FormatText(document::DocString(document::strings::kRefSignalLonger),
                               std::to_string(last_minute), std::to_string(minutes));
  // Nothing missing is no match: only a programmed length or an analysis can say the file is its own.
  if (why.empty() && recording.programmed_length <= 0 && last < 0)
    why = document::FormatText(document::DocString(document::strings::kRefSignalUnconfirmed),
                               HoursMinutes(minutes));
  if (why.empty()) return std::nullopt;
  return document::FormatText(document::DocString(document::strings::kRefSignalNotItsOwn),
                              store.GetFileName(), why);
}

// A compressed sample file shorter than this holds no header and block.
constexpr uint64_t kMinimumCmpBytes = 256;
constexpr size_t kCmpProbeBytes = 32;

// The sample file kinds searched beside a ".QRS", in this order.
constexpr const char* kSampleExtensions[] = {"CMP", "TAP", "RX3", "KZC", "KHI"};

struct ChannelSets {
  document::ChannelSet display, recording, analysis, st;

  static ChannelSets Take() {
    const document::DocumentContext& c = document::Context();
    return {c.g_DisplayChannels, c.g_RecordingChannels, c.g_AnalysisChannels, c.g_STChannels};
  }
  void Apply() const {
    document::DocumentContext& c = document::Context();
    c.g_DisplayChannels = display;
    c.g_RecordingChannels = recording;
    c.g_AnalysisChannels = analysis;
    c.g_STChannels = st;
  }
};

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  return !ec && same;
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// A recording read whole from its files before the document takes it over.
struct CZK470Doc::LoadedRecording {
  explicit LoadedRecording(const platform::Clock& clock) : patient(clock), recording(clock) {}

  TPatientData patient;
  TRecordingData recording;
  TQRSList beats;
  TEventList events;
  ChannelSets channels;
  std::unique_ptr<TRawECGData> store;
  platform::FileLock lock;
  bool reopened_held_file = false;
  // The file is not what the backup should become (it holds codes a save may still confirm).
  bool keep_backup = false;
};

namespace {

// The record of unknown version that the reader took for its version alone, if any.
std::optional<std::string> RecordOfUnknownLength(const document::MemberReadNotes& notes) {
  if (notes.unknown_patient_version)
    return "patient record of unknown version " + std::to_string(*notes.unknown_patient_version);
  if (notes.unknown_recording_version)
    return "recording record of unknown version " + std::to_string(*notes.unknown_recording_version);
  return std::nullopt;
}

// Reads the four members. The patient record writes the process-wide channel sets as it loads
// (the recording record of version 26 depends on them), so they are taken back afterwards and
// handed out with the records; on a failure they are restored before the error travels on.
// A record of unknown version is taken to be its version alone (what a writer of that version
// stores); the members after it must then end with the file, else it held more and the file is
// refused, as nothing after it can be found.
// starts, when given, receives where each member begins as it is reached (0 for one never reached).
void ReadMembers(platform::ArchiveReader& ar, TPatientData& patient, TRecordingData& recording,
                 TQRSList& beats, TEventList& events, ChannelSets& loaded_channels,
                 document::MemberReadNotes& notes, std::array<size_t, 4>* starts = nullptr) {
  const ChannelSets before = ChannelSets::Take();
  std::array<size_t, 4> unused{};
  std::array<size_t, 4>& at = starts != nullptr ? *starts : unused;
  try {
    at[0] = ar.Position();
    ar.SetContext("patient record");
    patient.Load(ar, &notes);
    at[1] = ar.Position();
    ar.SetContext("recording record");
    recording.Load(ar, &notes);
    at[2] = ar.Position();
    beats.Load(ar, &notes);
    at[3] = ar.Position();
    events.Load(ar, &notes);
    if (const std::optional<std::string> unknown = RecordOfUnknownLength(notes); unknown && !ar.AtEnd())
      throw platform::FormatError(ar.Name() + ", " + *unknown,
                                  std::to_string(ar.Remaining()) +
                                      (ar.Remaining() == 1 ? " byte follows" : " bytes follow") +
                                      " the last member");
  } catch (const platform::FormatError& error) {
    before.Apply();
    const std::optional<std::string> unknown = RecordOfUnknownLength(notes);
    if (!unknown || error.where().find(*unknown) != std::string::npos) throw;
    throw platform::FormatError(ar.Name() + ", " + *unknown,
                                "the members after it cannot be read (" + std::string(error.what()) + ")");
  } catch (...) {
    before.Apply();
    throw;
  }
  loaded_channels = ChannelSets::Take();
  before.Apply();
}

// Why the analysis read from a ".QRS" cannot belong to the sample file beside it, or nullopt when
// it can. A file pair put together from two recordings (an archive replaced half way) would
// otherwise show one recording's beats over another's ECG. Beats and events reach at most the
// partial minute after the whole ones; a file damaged further on (its index stopped early) may
// have lost minutes that were analysed, so its length is not held against the beats. The margin
// keeps recordings whose beats run a little past a cut-short last block.
std::optional<std::string> AnalysisMisfit(const TQRSList& beats, const TEventList& events,
                                          const ChannelSets& channels, const TRawECGData& store) {
  constexpr int64_t kMarginSamples = int64_t{10} * TRawECGData::kSamplesPerMinute;
  const int64_t samples = (int64_t{store.GetWholeMinutes()} + 1) * TRawECGData::kSamplesPerMinute;
  int64_t last = -1;
  for (int i = 0; i < beats.GetSize(); ++i) last = std::max<int64_t>(last, beats.GetAt(i).GetPosition());
  for (int i = 0; i < events.GetSize(); ++i) last = std::max<int64_t>(last, events.GetAt(i).GetPosition());
  if (store.GetIndexNote().empty() && last >= samples + kMarginSamples)
    return document::FormatTexts(
        document::DocString(store.GetWholeMinutes() == 1 ? document::strings::kMisfitMinute
                                                         : document::strings::kMisfitMinutes),
        {std::to_string(last / TRawECGData::kSamplesPerMinute + 1), store.GetFileName(),
         std::to_string(store.GetWholeMinutes())});
  // The first two channels are every set's default; a third one was chosen on a file that had it.
  const int channel_count = std::max<int>(2, store.GetChannelCount());
  for (const document::ChannelSet* set : {&channels.analysis, &channels.st})
    for (const int32_t channel : set->Channels())
      if (channel >= channel_count)
        return document::FormatTexts(
            document::DocString(store.GetChannelCount() == 1 ? document::strings::kMisfitChannel
                                                             : document::strings::kMisfitChannels),
            {std::to_string(channel + 1), store.GetFileName(), std::to_string(store.GetChannelCount())});
  return std::nullopt;
}

// Said when the samples end before the recording does: inside the file (the scan stopped at a cut
// or damaged block), or before the length the recorder was programmed for. A recording that
// quietly shows less than was recorded would be reported on as if it were whole.
std::optional<std::string> ShortSamplesText(const TRecordingData& recording, const TRawECGData& store) {
  constexpr int kMinutesPerDay = 24 * 60;
  const int minutes = store.GetWholeMinutes();
  const bool cut_inside = !store.GetIndexNote().empty();
  const int programmed_minutes = recording.programmed_length > 0 ? recording.programmed_length * 60 : 0;
  const bool before_programmed =
      programmed_minutes > 0 && minutes + kProgrammedSlackMinutes < programmed_minutes;
  if (!cut_inside && !before_programmed) return std::nullopt;
  const double day_fraction = recording.start_time.days - std::floor(recording.start_time.days);
  const int end_of_day =
      (static_cast<int>(std::lround(day_fraction * kMinutesPerDay)) + minutes) % kMinutesPerDay;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d", end_of_day / 60, end_of_day % 60);
  if (cut_inside)
    return document::FormatTexts(document::DocString(document::strings::kSamplesEndInside),
                                 {store.GetFileName(), HoursMinutes(minutes), clock});
  return document::FormatTexts(
      document::DocString(document::strings::kSamplesEndEarly),
      {store.GetFileName(), HoursMinutes(minutes), clock, std::to_string(recording.programmed_length)});
}

// Said when the recording states the channels it was saved with and its sample file holds another
// count: a sample file of another recording of the name would show another patient's ECG. Not
// refused, as the samples themselves are whole.
std::optional<std::string> ChannelsDifferText(const std::string& path, const document::MemberReadNotes& notes,
                                              const TRawECGData& store) {
  if (!notes.stored_recording_channels || *notes.stored_recording_channels <= 0 ||
      *notes.stored_recording_channels == store.GetChannelCount())
    return std::nullopt;
  return document::FormatTexts(document::DocString(document::strings::kSampleChannelsDiffer),
                               {path, std::to_string(*notes.stored_recording_channels), store.GetFileName(),
                                std::to_string(store.GetChannelCount())});
}

// The refusal of a compressed sample file whose header is not its own, in the user's words.
std::string CmpHeaderText(const std::string& path, const std::string& sample_file,
                          const CmpHeaderError& error) {
  namespace strings = document::strings;
  const std::string stated = std::to_string(error.stated());
  const std::string found = std::to_string(error.found());
  std::string reason;
  switch (error.kind()) {
    case CmpHeaderError::Fault::kChannelsRange:
      reason = document::FormatText(document::DocString(strings::kCmpHeaderChannelsRange), stated);
      break;
    case CmpHeaderError::Fault::kChannelsHeld:
      reason = document::FormatText(document::DocString(strings::kCmpHeaderChannelsHeld), stated, found);
      break;
    case CmpHeaderError::Fault::kBlocks:
      reason = document::FormatText(document::DocString(strings::kCmpHeaderBlocks), stated, found);
      break;
  }
  return document::FormatText(document::DocString(strings::kCmpHeaderRefused), sample_file, reason) + "\n\n" +
         document::FormatText(document::DocString(strings::kCmpHeaderWayOut), path);
}

// What the user is told, once per open, of what reading the file read past.
std::vector<std::string> ReadNoteMessages(const std::string& path, const document::MemberReadNotes& notes) {
  std::vector<std::string> messages;
  if (notes.unknown_patient_version)
    messages.push_back(document::DocString(document::strings::kUnknownPatientVersion));
  const int32_t beats = notes.replaced_beat_codes;
  const int32_t events = notes.replaced_event_codes;
  if (beats == 0 && events == 0) return messages;
  namespace strings = document::strings;
  const auto count = [](int32_t n, int one, int many) {
    return document::FormatText(document::DocString(n == 1 ? one : many), std::to_string(n));
  };
  const std::string beat_text = count(beats, strings::kBeatCount, strings::kBeatsCount);
  const std::string event_text = count(events, strings::kEventCount, strings::kEventsCount);
  const std::string counts =
      beats > 0 && events > 0
          ? document::FormatText(document::DocString(strings::kCountsAnd), beat_text, event_text)
          : (beats > 0 ? beat_text : event_text);
  messages.push_back(document::FormatTexts(
      document::DocString(beats + events == 1 ? strings::kUnknownClassOne : strings::kUnknownClassMany),
      {path, counts, std::to_string(document::kReplacementCode)}));
  return messages;
}

}  // namespace

// Held file

bool CZK470Doc::OpenRecordingFile(const std::string& path) {
  if (held_file_.Lock(path) != platform::FileLock::Status::kLocked) return false;
  held_path_ = path;
  return true;
}

void CZK470Doc::CloseRecordingFile(int lost) {
  if (!held_file_.Locked()) return;
  held_file_.Unlock();
  held_path_.clear();
  if (lost != 0) closed_ = 1;
}

bool CZK470Doc::RelockHeldFile(const std::string& path) {
  // The lock belongs to the file, not the name: a file renamed over the held one needs a new lock.
  if (held_file_.Lock(path) != platform::FileLock::Status::kLocked) return false;
  held_path_ = path;
  return true;
}

// Companion files

bool CZK470Doc::HasVoiceFile(const std::string& path) {
  return document::CanOpenForReading(document::ReplaceLastThree(path, "PID"));
}

bool CZK470Doc::IsDataFileMissing(const std::string& path) {
  for (const char* extension : kSampleExtensions)
    if (document::CanOpenForReading(document::ReplaceLastThree(path, extension))) return false;
  const std::string reference = FindRefSignalFile(path);
  return reference.empty() || !document::CanOpenForReading(reference);
}

bool CZK470Doc::IsDataFileInvalid(const std::string& path) {
  const std::optional<std::string> cmp = document::ExistingFile(document::ReplaceLastThree(path, "CMP"));
  if (!cmp) return false;
  try {
    SampleFile file(*cmp);
    if (file.Size() < kMinimumCmpBytes) return true;
    std::array<uint8_t, kCmpProbeBytes> head{};
    if (file.ReadAt(0, head) != head.size()) return true;
    return std::all_of(head.begin(), head.end(), [](uint8_t b) { return b == 0xFF; });
  } catch (const platform::IoError&) {
    // A file that cannot be opened counts as not invalid; the search for the sample file decides.
    return false;
  }
}

std::optional<std::string> CZK470Doc::FindDataFile(const std::string& path) {
  for (const char* extension : kSampleExtensions) {
    const std::string candidate = document::ReplaceLastThree(path, extension);
    if (!document::CanOpenForReading(candidate)) continue;
    if (std::string_view(extension) == "CMP" && IsDataFileInvalid(path)) return std::nullopt;
    return document::ExistingFile(candidate);
  }
  std::string reference = FindRefSignalFile(path);
  if (reference.empty()) return std::nullopt;
  return reference;
}

std::optional<std::string> CZK470Doc::ReportPdfOf(const std::string& qrs_path) {
  const std::optional<std::string> pdf = document::ExistingFile(document::ReplaceLastThree(qrs_path, "PDF"));
  if (!pdf || !document::CanOpenForReading(*pdf)) return std::nullopt;
  const std::optional<std::string> samples = FindDataFile(qrs_path);
  if (!samples) return pdf;
  // A recording's samples are written once, when it is read out; its report comes after them.
  std::error_code pdf_error;
  std::error_code samples_error;
  const auto pdf_time = std::filesystem::last_write_time(*pdf, pdf_error);
  const auto samples_time = std::filesystem::last_write_time(*samples, samples_error);
  if (!pdf_error && !samples_error && pdf_time < samples_time) return std::nullopt;
  return pdf;
}

std::string CZK470Doc::RecordingNumberFromPath(const std::string& path) {
  if (path.size() < 4) return "-----";
  const std::string base = path.substr(0, path.size() - 4);
  if (base.size() > 4 && base.back() == '-') return base.substr(base.size() - 5);
  return "-----";
}

// Opening

bool CZK470Doc::OnOpenDocument(const std::string& path, const BusyRunner& run_busy) {
  return OpenDocument(path, run_busy) == OpenOutcome::kOpened;
}

CZK470Doc::OpenOutcome CZK470Doc::OpenDocument(const std::string& path, const BusyRunner& run_busy) {
  const std::string extension = document::LastThreeUpper(path);
  if (extension == "PDF") return OpenPdf(path) ? OpenOutcome::kOpened : OpenOutcome::kFailed;
  if (extension != "QRS") {
    if (HasUserInterface())
      ShowMessage(document::DocString(document::strings::kWrongFileType), win::kMbIconExclamation);
    return OpenOutcome::kFailed;
  }
  return OpenRecording(path, run_busy);
}

namespace {

// Whether pdf_path names the report beside the recording qrs_path (its name, ".PDF" in any case).
bool IsReportOf(const std::string& pdf_path, const std::string& qrs_path) {
  return qrs_path.size() >= 4 && document::LastThreeUpper(qrs_path) == "QRS" &&
         pdf_path.size() == qrs_path.size() && document::LastThreeUpper(pdf_path) == "PDF" &&
         std::string_view(pdf_path).substr(0, pdf_path.size() - 3) ==
             std::string_view(qrs_path).substr(0, qrs_path.size() - 3);
}

}  // namespace

bool CZK470Doc::OpenPdf(const std::string& requested) {
  // A report that is not there is said, not shown as an empty page that offers its recording's files.
  if (!document::ExistingFile(requested)) {
    if (HasUserInterface())
      ShowMessage(document::FormatText(document::DocString(document::strings::kNoSuchReport), requested),
                  win::kMbIconExclamation);
    return false;
  }
  // Closing the recording shown may finalize it, which renames its report with its files: the
  // report opens under the name it has then.
  const std::string recording = path_name_;
  DeleteContents();
  std::string path = requested;
  if (path_name_ != recording && IsReportOf(requested, recording))
    path = document::ExistingFile(document::ReplaceLastThree(path_name_, "PDF")).value_or(requested);
  // Nothing of the recording stays: a later save must not write an empty document into its file.
  CloseRecordingFile(0);
  closed_ = 1;
  modified_ = false;
  document_path_ = path;
  recording_number_ = "-----";
  SetPathName(path);
  display_mode_ = DisplayMode::kPdf;
  UpdateAllViews(nullptr, hint::kDocumentChanged);
  return true;
}

CZK470Doc::OpenOutcome CZK470Doc::OpenRecording(const std::string& requested, const BusyRunner& run_busy) {
  // A rename that a crash cut short is finished first: the recording may now have its new name.
  // Steps it had to leave, because their files changed since, are said before anything opens.
  document::RenameFinishReport finished;
  const std::string path = document::FinishInterruptedRename(requested, &finished);
  if (!finished.abandoned.empty())
    ShowMessage(document::AbandonedStepsText(finished.abandoned), win::kMbIconExclamation);
  const auto refuse = [&](const std::string& text) {
    if (!HasUserInterface()) return OpenOutcome::kFailed;
    if (host_->IsBatchRunning()) return OpenOutcome::kRefusedInBatch;
    ShowMessage(text, win::kMbIconExclamation);
    return OpenOutcome::kFailed;
  };
  // A name that holds no recording is said as such, not as a recording without its samples.
  if (!document::ExistingFile(path)) return refuse(NoSuchRecordingText(path, finished.pending));
  if (IsDataFileMissing(path)) return refuse(DataFileMissingText(path, {}));
  if (IsDataFileInvalid(path))
    return refuse(document::DocString(document::strings::kDataFileInvalid) +
                  document::ExistingFile(document::ReplaceLastThree(path, "CMP"))
                      .value_or(document::ReplaceLastThree(path, "CMP")));
  std::unique_ptr<LoadedRecording> loaded = ReadRecording(path, run_busy);
  if (!loaded) return OpenOutcome::kFailed;
  CommitRecording(path, *loaded);
  return OpenOutcome::kOpened;
}

namespace {

// The recording's backup: the file there whatever the case of its extension, else the name a new
// one takes.
std::string BackupOf(const std::string& qrs_path) {
  const std::string backup = document::ReplaceLastThree(qrs_path, "BAK");
  return document::ExistingFile(backup).value_or(backup);
}

void RunBusy(const CZK470Doc::BusyRunner& run_busy, const std::string& path,
             const std::function<void()>& step) {
  if (run_busy)
    run_busy(path, step);
  else
    step();
}

// A recording file that an interrupted write left empty is replaced by its backup; true when it
// was, with the lock following the new file.
bool RestoreEmptyFromBackup(const std::string& path, platform::FileLock& lock) {
  std::error_code ec;
  const uintmax_t length = std::filesystem::file_size(path, ec);
  if (ec || length != 0) return false;
  const std::optional<std::string> backup = document::ExistingFile(document::ReplaceLastThree(path, "BAK"));
  if (!backup) return false;
  // A backup larger than any recording would be refused after the copy: it is not copied at all.
  std::error_code size_error;
  const uintmax_t backup_length = std::filesystem::file_size(*backup, size_error);
  // A backup that is a link is never read: it could carry any file the user may read into the
  // recording's place.
  if (size_error || backup_length > CZK470Doc::kMaxRecordingFileBytes ||
      !platform::CopyFile(*backup, path, /*overwrite=*/true, {.refuse_source_link = true}))
    return false;
  (void)lock.Lock(path);
  return true;
}

// What an interrupted save or backup copy left behind is ours to clear, now that no other
// instance can be writing this recording.
void ClearLeftovers(const std::string& path, const std::vector<std::string>& work_files) {
  (void)platform::RemoveStaleTempFiles(path);
  for (const std::string& backup :
       {document::ReplaceLastThree(path, "BAK"),
        document::ExistingFile(document::ReplaceLastThree(path, "BAK")).value_or("")})
    if (!backup.empty()) (void)platform::RemoveStaleTempFiles(backup);
  // So are the leftovers of other recordings' interrupted copies and imports in the same folder,
  // as far as no one uses them.
  (void)document::RemoveLeftoverWorkFiles(std::filesystem::path(path).parent_path(), path, work_files);
}

// "31, 32": the versions of the patient and the recording record, which begin at starts, when they
// differ. Every writer stores both in its own version; the lists after them are read in theirs.
std::optional<std::string> MixedVersions(std::span<const uint8_t> bytes,
                                         const std::array<size_t, 4>& starts) {
  for (const size_t start : {starts[0], starts[1]})
    if (start > bytes.size() || bytes.size() - start < 4) return std::nullopt;
  const auto patient = static_cast<int32_t>(platform::LoadLE32(bytes.data() + starts[0]));
  const auto recording = static_cast<int32_t>(platform::LoadLE32(bytes.data() + starts[1]));
  if (patient == recording) return std::nullopt;
  return std::to_string(patient) + ", " + std::to_string(recording);
}

// Reads the recording file's members; the text to show when the file cannot be read.
std::optional<std::string> ReadRecordingMembers(const std::string& path, TPatientData& patient,
                                                TRecordingData& recording, TQRSList& beats,
                                                TEventList& events, ChannelSets& channels,
                                                document::MemberReadNotes& notes) {
  std::vector<uint8_t> bytes;
  std::array<size_t, 4> starts{};
  // A save writes both records in one version: records of two were put together or altered, and
  // the second may have failed to read by the layout it states.
  const auto mixed_versions = [&]() -> std::optional<std::string> {
    const std::optional<std::string> versions =
        starts[1] == 0 || RecordOfUnknownLength(notes) ? std::nullopt : MixedVersions(bytes, starts);
    if (!versions) return std::nullopt;
    return UnreadableRecordingText(
        path,
        document::FormatText(document::DocString(document::strings::kRecordingMixedVersions), *versions));
  };
  try {
    bytes = platform::ReadFileBytes(path, CZK470Doc::kMaxRecordingFileBytes);
    platform::ArchiveReader ar(bytes, FileNameOf(path));
    ReadMembers(ar, patient, recording, beats, events, channels, notes, &starts);
    if (std::optional<std::string> mixed = mixed_versions()) return mixed;
    // Nothing follows the last member of a file a save wrote: bytes after it (a file padded or
    // written over) mean what was read cannot be trusted, and the file must not become the backup.
    if (!ar.AtEnd())
      return UnreadableRecordingText(
          path, document::FormatText(document::DocString(document::strings::kRecordingTrailingBytes),
                                     std::to_string(ar.Remaining())));
  } catch (const platform::EndOfDataError&) {
    if (std::optional<std::string> mixed = mixed_versions()) return mixed;
    std::error_code size_error;
    const uintmax_t length = std::filesystem::file_size(path, size_error);
    return UnreadableRecordingText(
        path, document::FormatText(document::DocString(document::strings::kRecordingCutShort),
                                   std::to_string(size_error ? 0 : length)));
  } catch (const platform::FormatError&) {
    if (std::optional<std::string> mixed = mixed_versions()) return mixed;
    const std::optional<int32_t> version =
        notes.unknown_patient_version ? notes.unknown_patient_version : notes.unknown_recording_version;
    return UnreadableRecordingText(
        path, version ? document::FormatText(document::DocString(document::strings::kRecordingUnknownVersion),
                                             std::to_string(*version))
                      : document::DocString(document::strings::kRecordingContentBad));
  } catch (const platform::IoError& error) {
    return DamagedRecordingText(path) + "\n\n" +
           document::FormatText(document::DocString(document::strings::kSystemReason), error.fault());
  }
  return std::nullopt;
}

}  // namespace

// The recording's sample file, opened into the loaded recording; false (the reason said) when it
// is missing, refused, holds no whole minute or is a reference signal that is not this recording's.
bool CZK470Doc::OpenSampleStore(const std::string& path, LoadedRecording& loaded) {
  const std::optional<std::string> data_file = FindDataFile(path);
  if (!data_file) {
    ShowMessage(document::FormatText(document::DocString(document::strings::kInvalidDataFile),
                                     document::ReplaceLastThree(path, "CMP")),
                win::kMbIconExclamation);
    return false;
  }
  try {
    loaded.store = std::make_unique<TRawECGData>(&info_list_, *data_file);
  } catch (const CmpHeaderError& error) {
    ShowMessage(CmpHeaderText(path, *data_file, error), win::kMbIconExclamation);
    return false;
  } catch (const platform::IoError& error) {
    ShowMessage(document::FormatText(document::DocString(document::strings::kInvalidDataFileWhy), *data_file,
                                     error.what()),
                win::kMbIconExclamation);
    return false;
  }
  if (loaded.store->GetWholeMinutes() <= 0) {
    ShowMessage(document::DocString(document::strings::kNoWholeMinute), win::kMbIconExclamation);
    return false;
  }
  if (loaded.store->GetReaderKind() == TRawECGData::kReaderRefSignal) {
    if (const std::optional<std::string> misfit =
            RefSignalMisfit(loaded.recording, loaded.beats, loaded.events, *loaded.store)) {
      ShowMessage(DataFileMissingText(path, *misfit), win::kMbIconExclamation);
      return false;
    }
  }
  return true;
}

std::unique_ptr<CZK470Doc::LoadedRecording> CZK470Doc::ReadRecording(const std::string& path,
                                                                     const BusyRunner& run_busy) {
  auto loaded = std::make_unique<LoadedRecording>(clock_);
  // A second lock on the file this process already holds would fail: reopening the open
  // recording takes the held lock over and gives it back on failure.
  const bool same_file = held_file_.Locked() && SameFile(held_path_, path);
  const auto fail = [&]() -> std::unique_ptr<LoadedRecording> {
    if (loaded->reopened_held_file) held_file_ = std::move(loaded->lock);
    return nullptr;
  };

  bool locked = false;
  const auto take_file = [&] {
    if (same_file) {
      loaded->lock = std::move(held_file_);
      loaded->reopened_held_file = true;
      locked = true;
    } else {
      locked = loaded->lock.Lock(path) == platform::FileLock::Status::kLocked;
    }
  };
  RunBusy(run_busy, path, take_file);
  if (!locked) {
    if (HasUserInterface())
      ShowMessage(document::FormatText(document::DocString(document::strings::kCannotOpenFile), path),
                  win::kMbIconExclamation);
    return fail();
  }

  ClearLeftovers(path, std::vector<std::string>(work_files_.begin(), work_files_.end()));

  if (RestoreEmptyFromBackup(path, loaded->lock) && HasUserInterface())
    ShowMessage(document::DocString(document::strings::kRestoredFromBackup), win::kMbIconInformation);

  document::MemberReadNotes notes;
  if (const std::optional<std::string> unreadable = ReadRecordingMembers(
          path, loaded->patient, loaded->recording, loaded->beats, loaded->events, loaded->channels, notes)) {
    ShowMessage(*unreadable, win::kMbIconExclamation);
    return fail();
  }

  if (!OpenSampleStore(path, *loaded)) return fail();
  if (!TakeSoundLists(path, *loaded, notes)) return fail();
  // What reading read past is said of the file that opens, which may be the backup's copy.
  std::vector<std::string> note_texts = ReadNoteMessages(path, notes);
  // Codes outside 0..39 may be a newer writer's or damage: the file is read on, but does not
  // replace the backup before the user saves it.
  const std::string backup = BackupOf(path);
  loaded->keep_backup = notes.replaced_beat_codes + notes.replaced_event_codes > 0 &&
                        platform::ProbeEntry(backup) == platform::EntryKind::kFile;
  if (loaded->keep_backup)
    note_texts.back() +=
        "\n\n" +
        document::FormatText(document::DocString(document::strings::kUnknownCodesBackupKept), backup);
  for (const std::string& text : note_texts) ShowMessage(text, win::kMbIconExclamation);
  if (HasUserInterface()) {
    if (const std::optional<std::string> short_samples =
            ShortSamplesText(loaded->recording, *loaded->store)) {
      ShowMessage(*short_samples, win::kMbIconExclamation);
    }
    if (const std::optional<std::string> other = ChannelsDifferText(path, notes, *loaded->store))
      ShowMessage(*other, win::kMbIconExclamation);
  }
  return loaded;
}

namespace {

// Why the lists cannot be what a save wrote for this sample file, or nullopt.
std::optional<std::string> ListDamage(const TQRSList& beats, const TEventList& events,
                                      const ChannelSets& channels, const TRawECGData& store) {
  if (std::optional<std::string> implausible = document::ImplausibleLists(beats, events)) return implausible;
  if (std::optional<std::string> misfit = AnalysisMisfit(beats, events, channels, store))
    return *misfit + ".";
  return std::nullopt;
}

// The backup is copied over the damaged recording file, which the lock then follows.
bool ReplaceByBackup(const std::string& path, const std::string& backup, platform::FileLock& lock) {
  if (!platform::CopyFile(backup, path, /*overwrite=*/true, {.refuse_source_link = true})) return false;
  (void)lock.Lock(path);
  return true;
}

}  // namespace

std::unique_ptr<CZK470Doc::LoadedRecording> CZK470Doc::ReadSoundBackup(const std::string& backup,
                                                                       const TRawECGData& store) const {
  // A link is never read: it could carry any file the user may read into the recording's place.
  if (platform::ProbeEntry(backup) != platform::EntryKind::kFile) return nullptr;
  auto sound = std::make_unique<LoadedRecording>(clock_);
  document::MemberReadNotes notes;
  if (ReadRecordingMembers(backup, sound->patient, sound->recording, sound->beats, sound->events,
                           sound->channels, notes))
    return nullptr;
  if (notes.replaced_beat_codes + notes.replaced_event_codes > 0 ||
      ListDamage(sound->beats, sound->events, sound->channels, store))
    return nullptr;
  return sound;
}

bool CZK470Doc::TakeSoundLists(const std::string& path, LoadedRecording& loaded,
                               document::MemberReadNotes& notes) {
  const std::optional<std::string> damage =
      ListDamage(loaded.beats, loaded.events, loaded.channels, *loaded.store);
  if (!damage) return true;
  const std::string backup = BackupOf(path);
  std::unique_ptr<LoadedRecording> sound = ReadSoundBackup(backup, *loaded.store);
  if (sound && ReplaceByBackup(path, backup, loaded.lock)) {
    loaded.patient = std::move(sound->patient);
    loaded.recording = std::move(sound->recording);
    loaded.beats = std::move(sound->beats);
    loaded.events = std::move(sound->events);
    loaded.channels = sound->channels;
    notes = {};
    ShowMessage(
        document::FormatText(document::DocString(document::strings::kRepairedFromBackup), path, backup) +
            "\n\n" + *damage,
        win::kMbIconExclamation);
    return true;
  }
  // A sound backup that could not be copied is the user's to copy; one that is damaged too is not.
  const std::string way_out =
      sound || platform::ProbeEntry(backup) != platform::EntryKind::kFile
          ? BackupWayOut(path)
          : document::FormatText(document::DocString(document::strings::kBackupNotSoundEither), backup);
  ShowMessage(DamagedRecordingText(path) + "\n\n" + *damage + "\n\n" + way_out, win::kMbIconExclamation);
  return false;
}

void CZK470Doc::CommitRecording(const std::string& path, LoadedRecording& loaded) {
  // The recording shown until now closes first (with its finalize question), on its own state.
  // Reopening the same recording is not closing it: no question then.
  if (loaded.reopened_held_file) closed_ = 1;
  DeleteContents();
  CloseRecordingFile(0);
  held_file_ = std::move(loaded.lock);
  held_path_ = path;
  closing_ = 0;

  loaded.channels.Apply();
  patient_ = std::move(loaded.patient);
  recording_ = std::move(loaded.recording);
  beats_ = std::move(loaded.beats);
  events_ = std::move(loaded.events);
  RestoreExtremesFromRecord();
  voice_file_ = HasVoiceFile(path) ? 1 : 0;
  document_path_ = path;
  modified_ = false;
  host_->StatusChanged();

  raw_data_ = std::move(loaded.store);
  const int minutes = raw_data_->GetWholeMinutes();
  span_length_ = minutes;
  span_start_minute_ = 0;
  range_start_ms_ = 0;
  range_end_ms_ = minutes * 60000;
  SetCurrentPosition(Millis(0), 0);
  host_->RecordingLengthChanged(minutes);

  channel_count_ = raw_data_->GetChannelCount();
  document::ChannelSet& recording_channels = document::Context().g_RecordingChannels;
  recording_channels.count = std::clamp(channel_count_, 0, recording_channels.capacity);
  for (int i = 0; i < recording_channels.count; ++i) recording_channels.channels[static_cast<size_t>(i)] = i;

  span_start_ms_ = span_start_minute_ * 60000;
  span_end_ms_ = (span_start_minute_ + span_length_) * 60000;
  BuildTemplateClassList();
  BuildPMTemplateClassList();
  recording_number_ = RecordingNumberFromPath(path);

  // Values read from the file stay: mode 2 fills in only what the file did not hold.
  auto trend = std::make_unique<THeartRateTrend>(*this);
  trend->ComputeExtremes(false, false);
  SetHRMin(trend->HRMin().value, SamplePos(trend->HRMin().position), trend->HRMin().beat, 2);
  SetHRMax(trend->HRMax().value, SamplePos(trend->HRMax().position), trend->HRMax().beat, 2);
  SetSinusHRMin(trend->SinusMin().value, SamplePos(trend->SinusMin().position), trend->SinusMin().beat, 2);
  SetSinusHRMax(trend->SinusMax().value, SamplePos(trend->SinusMax().position), trend->SinusMax().beat, 2);
  SetRRMin(trend->RRMin().value, SamplePos(trend->RRMin().position), trend->RRMin().beat, 2);
  SetRRMax(trend->RRMax().value, SamplePos(trend->RRMax().position), trend->RRMax().beat, 2);
  SetNNMin(trend->NNMin().value, SamplePos(trend->NNMin().position), trend->NNMin().beat, 2);
  SetNNMax(trend->NNMax().value, SamplePos(trend->NNMax().position), trend->NNMax().beat, 2);
  trend.reset();
  // Filling in extremes is not a change the user made.
  modified_ = false;

  settings_.SetInt(SettingKey::kHRVXIndex, 0);
  navigation_flags_.fill(0);
  DiscardEdits();
  navigator_lists_.Get(*this);
  closed_ = 0;
  SetPathName(path);
  if (!loaded.keep_backup) RefreshBackup(path);
  if (HasUserInterface()) {
    display_mode_ = DisplayMode::kNavigation;
    view_.selector_b = 0;
    display_sub_mode_ = 1;
    UpdateAllViews(nullptr, hint::kDocumentChanged);
  }
}

void CZK470Doc::RefreshBackup(const std::string& qrs_path) {
  const std::string backup = BackupOf(qrs_path);
  // The copy is written beside the backup and renamed over it: there is never a moment without one.
  // It stays writable to its owner when the recording is read-only, so that later saves refresh it.
  // The copy never opens what has the backup's name: a pipe there cannot make it wait.
  const platform::FileOpResult copied =
      platform::CopyFile(qrs_path, backup, /*overwrite=*/true, {.owner_writable = true});
  if (!copied) {
    ReportBackupNotRefreshed(backup, copied);
  } else {
    host_->BackupStateChanged(backup, document::BackupState::kRefreshed);
  }
}

void CZK470Doc::ReportBackupNotRefreshed(const std::string& backup,
                                         const platform::FileOpResult& copy_error) {
  if (HasUserInterface()) {
    std::string text =
        document::FormatText(document::DocString(document::strings::kBackupNotRefreshed), backup);
    if (platform::ProbeEntry(backup) == platform::EntryKind::kOther) {
      text += "\n\n" + document::DocString(document::strings::kBackupNotAFile);
    } else if (copy_error.system_error != 0) {
      text += "\n\n" + document::FormatText(document::DocString(document::strings::kSystemReason),
                                            std::strerror(copy_error.system_error));
    }
    ShowMessage(text, win::kMbIconExclamation);
  }
  host_->BackupStateChanged(backup, document::BackupState::kNotRefreshed);
}

// Loading and storing

void CZK470Doc::RestoreExtremesFromRecord() {
  // Where each side of a group keeps its fields in the record's six per group.
  struct Side {
    bool maximum;
    int value;
    int position;
    int beat;
  };
  static constexpr Side kSides[] = {{false, kValueMin, kPosMin, kBeatMin},
                                    {true, kValueMax, kPosMax, kBeatMax}};
  const std::array<int32_t, TRecordingData::kExtremeValues> stored = recording_.extremes;
  const int count = beats_.GetSize();
  bool indices_valid = true;
  for (int group = 0; group < 4; ++group)
    for (const Side& side : kSides) {
      const int32_t beat = stored[static_cast<size_t>(group * 6 + side.beat)];
      if (beat < -1 || beat > count - 1) indices_valid = false;
    }
  for (int group = 0; group < 4; ++group)
    for (const Side& side : kSides) {
      const size_t at = static_cast<size_t>(group * 6);
      if (indices_valid) {
        StoreExtreme(group, side.maximum, stored[at + side.value], stored[at + side.position],
                     stored[at + side.beat]);
      } else {
        StoreExtreme(group, side.maximum, 0, -1, -1);
      }
    }
  if (!indices_valid) extremes_valid_ = 0;
}

void CZK470Doc::ReadRecordingFile(const std::string& path, TPatientData& patient, TRecordingData& recording,
                                  TQRSList& beats, TEventList& events) {
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(path, kMaxRecordingFileBytes);
  platform::ArchiveReader ar(bytes, FileNameOf(path));
  ChannelSets channels;
  document::MemberReadNotes notes;
  ReadMembers(ar, patient, recording, beats, events, channels, notes);
}

void CZK470Doc::Serialize(platform::ArchiveReader& ar) {
  LoadedRecording loaded(clock_);
  document::MemberReadNotes notes;
  ReadMembers(ar, loaded.patient, loaded.recording, loaded.beats, loaded.events, loaded.channels, notes);
  loaded.channels.Apply();
  patient_ = std::move(loaded.patient);
  recording_ = std::move(loaded.recording);
  beats_ = std::move(loaded.beats);
  events_ = std::move(loaded.events);
  RestoreExtremesFromRecord();
}

void CZK470Doc::Serialize(platform::ArchiveWriter& ar) {
  // The rows' counts and current members follow the lists the edits left, as the file stores them.
  UpdateTemplateClassCounts();
  const int32_t version = host_->GetFileFormatVersion();
  patient_.Serialize(ar, version);
  recording_.Serialize(ar, version);
  beats_.Serialize(ar, version);
  events_.Serialize(ar, version);
}

std::vector<uint8_t> CZK470Doc::StoreToBytes() {
  platform::ArchiveWriter ar;
  // The lists make up nearly all of a recording file: beats, events and about one template class
  // entry a beat. Reserved at once, the archive is neither copied nor faulted in twice as it grows.
  constexpr size_t kRecordsBytes = 64 * 1024;  // the records and the ST series
  ar.Reserve(kRecordsBytes + static_cast<size_t>(beats_.GetSize()) * (TQRSComplex::kRecordSize + 4) +
             static_cast<size_t>(events_.GetSize()) * TEvent::kRecordSize);
  Serialize(ar);
  return ar.TakeBytes();
}

bool CZK470Doc::OnSaveDocument(const std::string& path) {
  // Every save writes into the held file, whatever name the caller gives.
  const std::string target = held_file_.Locked() ? held_path_ : path;
  if (document::LastThreeUpper(target) != "QRS") {
    ShowMessage(document::FormatText(document::DocString(document::strings::kOnlyRecordingSaved), target),
                win::kMbIconExclamation);
    return false;
  }
  try {
    const std::vector<uint8_t> bytes = StoreToBytes();
    platform::WriteFileAtomic(target, bytes);
  } catch (const platform::IoError& error) {
    ShowMessage(SaveFailedText(error.what()), win::kMbIconStop);
    return false;
  }
  (void)RelockHeldFile(target);
  modified_ = false;
  RefreshBackup(target);
  TidyExtensionCase(target);
  if (HasUserInterface()) host_->RecordingSaved();
  return true;
}

void CZK470Doc::TidyExtensionCase(const std::string& qrs_path) {
  // Files read on another system keep their lower-case extensions only until the first save, so
  // that every later write, lookup and list meets one spelling. The save is done: a tidying that
  // fails leaves the names as they were, which still open.
  if (!raw_data_) return;
  const std::string tidy = document::ReplaceLastThree(qrs_path, "QRS");
  const document::RecordingRenameResult renamed = document::RenameRecording(qrs_path, tidy, nullptr);
  if (renamed.result && !renamed.moved.empty()) AdoptRenamedFiles(qrs_path, tidy, renamed.moved);
}

// Finalizing and renaming

std::string CZK470Doc::PathForRecordingNumber(const std::string& number) const {
  std::string base = path_name_.substr(0, path_name_.size() - std::min<size_t>(4, path_name_.size()));
  if (base.size() > 4 && base.back() == '-') base.erase(base.size() - std::min<size_t>(6, base.size()));
  return base + " " + number + ".QRS";
}

std::string CZK470Doc::FinalizedTitle() const {
  if (!recording_number_.empty() && recording_number_[0] == 'V') return title_;
  // Only the files of a recording of our own are renamed.
  if (!raw_data_ || raw_data_->GetReaderKind() == TRawECGData::kReaderRefSignal ||
      document::LastThreeUpper(path_name_) != "QRS")
    return title_;
  std::string number = recording_number_.empty() ? std::string("-----") : recording_number_;
  number[0] = 'V';
  return FileNameOf(PathForRecordingNumber(number));
}

void CZK470Doc::MarkRecordingNumber(int reopen, std::string* failure) {
  if (!recording_number_.empty() && recording_number_[0] == 'V') return;
  const std::string previous = recording_number_;
  if (recording_number_.empty()) recording_number_ = "-----";
  recording_number_[0] = 'V';
  if (!RenameRecordingFiles(reopen, failure)) recording_number_ = previous;
}

bool CZK470Doc::RenameRecordingFiles(int reopen, std::string* failure) {
  const auto say = [&](const std::string& text) {
    if (failure != nullptr)
      *failure = text;
    else if (HasUserInterface())
      ShowMessage(text, win::kMbIconExclamation);
  };
  if (!raw_data_ || raw_data_->GetReaderKind() == TRawECGData::kReaderRefSignal) return false;
  // Only an open recording has files to rename (not a PDF, not an untitled document).
  if (raw_data_->GetFileName().empty() || path_name_.size() < 4 ||
      document::LastThreeUpper(path_name_) != "QRS")
    return false;
  const std::string new_qrs = PathForRecordingNumber(recording_number_);
  const std::string old_qrs = path_name_;

  // Another recording already under the new name is never overwritten.
  if (const std::optional<std::string> existing = document::ExistingFile(new_qrs);
      existing && !SameFile(*existing, old_qrs)) {
    say(document::FormatText(document::DocString(document::strings::kRenameTargetExists), *existing));
    return false;
  }
  const document::RecordingRenameResult renamed = document::RenameRecording(old_qrs, new_qrs, nullptr);
  if (!renamed.result) {
    say(document::FormatText(document::DocString(document::strings::kRenameFailed), renamed.result.error));
    return false;
  }
  AdoptRenamedFiles(old_qrs, new_qrs, renamed.moved);

  if (host_->IsAutomationCommandComplete()) host_->RecordingFinalized(new_qrs, GetRecordingSummary(new_qrs));
  return true;
}

void CZK470Doc::AdoptRenamedFiles(const std::string& old_qrs, const std::string& new_qrs,
                                  const std::vector<std::pair<std::string, std::string>>& moved) {
  // The held lock stays with the file under its new name.
  if (held_file_.Locked() && (SameFile(held_path_, new_qrs) || held_path_ == old_qrs)) held_path_ = new_qrs;
  const std::string sample_file = raw_data_->GetFileName();
  for (const auto& [from, to] : moved)
    if (from == sample_file) raw_data_->SetFileName(to);
  path_name_ = new_qrs;
  title_ = FileNameOf(new_qrs);
  host_->RecordingRenamed(new_qrs);
  if (SameFile(document_path_, new_qrs) || document_path_ == old_qrs) document_path_ = new_qrs;
}

bool CZK470Doc::RenameRecordingByPatient() {
  if (!raw_data_ || raw_data_->GetReaderKind() == TRawECGData::kReaderRefSignal) return DoFileSave();
  if (raw_data_->GetFileName().empty() || document_path_.size() < 4 ||
      document::LastThreeUpper(document_path_) != "QRS")
    return false;
  std::string name;
  if (!patient_.first_name.empty()) name += patient_.first_name + " ";
  if (!patient_.surname.empty()) name += patient_.surname + " ";
  name += recording_.GetStartDateText() + " " + recording_.GetStartTimeText();
  // '.' and ':' as the program always did; a separator would leave the folder, and a control
  // character would reach every list and result file that shows the name.
  name = document::PlainText(name, '-');
  for (char& c : name)
    if (c == '.' || c == ':' || c == '/' || c == '\\') c = '-';
  const std::filesystem::path folder = std::filesystem::path(document_path_).parent_path();
  const std::string new_qrs = (folder / (name + " " + recording_number_)).string() + ".QRS";
  const std::string old_qrs = document_path_;

  // The save at the end would be refused: the files keep their names as well.
  if (const platform::FileOpResult writable = platform::CheckReplaceable(old_qrs); !writable) {
    ShowMessage(SaveFailedText(writable.error), win::kMbIconStop);
    return false;
  }
  if (const std::optional<std::string> existing = document::ExistingFile(new_qrs);
      existing && !SameFile(*existing, old_qrs)) {
    ShowMessage(document::FormatText(document::DocString(document::strings::kRenameTargetExists), *existing),
                win::kMbIconExclamation);
    return false;
  }
  if (new_qrs == old_qrs) return DoFileSave();

  // The files move and the new content is written as one step: a full disk or a crash leaves the
  // recording under one name with the content of that name.
  document::RecordingRenameResult renamed;
  try {
    const std::vector<uint8_t> bytes = StoreToBytes();
    renamed = document::RenameRecording(old_qrs, new_qrs, &bytes);
  } catch (const platform::IoError& error) {
    renamed.result = platform::FileOpResult::Failure(error.what());
  }
  if (!renamed.result) {
    ShowMessage(SaveFailedText(renamed.result.error), win::kMbIconStop);
    return false;
  }
  AdoptRenamedFiles(old_qrs, new_qrs, renamed.moved);
  document_path_ = new_qrs;
  recording_number_ = RecordingNumberFromPath(new_qrs);
  // The saved file is a new one under the new name: the lock must follow it.
  (void)RelockHeldFile(new_qrs);
  modified_ = false;
  // The rename writes the backup with the recording; a write that failed leaves none.
  const std::string backup = BackupOf(new_qrs);
  std::error_code backup_error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(backup, backup_error))) {
    ReportBackupNotRefreshed(backup, {});
  } else {
    host_->BackupStateChanged(backup, document::BackupState::kRefreshed);
  }
  if (HasUserInterface()) host_->RecordingSaved();
  return true;
}

std::string CZK470Doc::GetRecordingSummary(const std::string& name) const {
  // Each text stays one field of the caller's line, whatever a record or a name on disk holds.
  std::string text = document::PlainText(name.empty() ? path_name_ : name, '?');
  text += "\t" + document::PlainText(patient_.first_name, '?') + "\t" +
          document::PlainText(patient_.surname, '?') + "\t" + document::PlainText(patient_.patient_id, '?') +
          "\t";
  // Whole, whatever a stored height or weight holds, and with the C locale's digits.
  // A birth date never entered is an empty field, not the day the record was made.
  const bool birth_entered = document::EnteredBirthDate(patient_, recording_.start_date, clock_).has_value();
  text += (birth_entered ? patient_.GetBirthDateText() : std::string()) + "\t" +
          std::to_string(patient_.sex) + "\t" + document::FormatFixedPoint(patient_.height, 0) + "\t" +
          document::FormatFixedPoint(patient_.weight, 0) + "\t" + (patient_.pacemaker == 1 ? "1" : "0") +
          "\n";
  text += voice_file_ == 1 ? "SOUND=1" : "SOUND=0";
  return text;
}
