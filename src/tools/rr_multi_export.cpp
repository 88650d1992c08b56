/*
 * Writes the times and distances of successive beats of each picked recording to a text file
 * beside it. ExportRRMultiple picks the files and calls ExportOneRR for each, which loads the
 * records into memory, has RRIntervalText form the whole text and writes that in one piece. One
 * RunResults collects the outcome of every file: a file that fails is counted and the run goes on,
 * while a cancel ends it. The document is reset before the picking and again after the loop.
 */
#include "tools/rr_multi_export.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "common/progress_window.h"
#include "common/time_formatter.h"
#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/recording_data.h"
#include "document/sample_time.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/atomic_file_writer.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "tools/bin_export.h"
#include "tools/run_family.h"
#include "tools/tool_texts.h"
#include "views/application_session.h"

namespace tools {
namespace {

constexpr double kRate = 125.0;
constexpr int kRrMsPerDay = 24 * 3600 * 1000;

constexpr platform::TextRow kRrMultiExportTexts[] = {
    {kIdsRRMultiExportTitle, "Select Files to export RR distances",
     "Dateien für den Export der RR-Abstände auswählen"},
};

// Loading a patient record sets the process-wide channel sets; the open document's must stay.
class ChannelSetsKept {
 public:
  // The whole context is copied, but the destructor puts back only the four channel sets; other
  // members keep what loading gave them.
  ChannelSetsKept() : saved_(document::Context()) {}
  // Being a destructor, this also runs when a Load throws halfway, so a damaged recording cannot
  // leave its channel sets behind.
  ~ChannelSetsKept() {
    document::DocumentContext& c = document::Context();
    c.g_DisplayChannels = saved_.g_DisplayChannels;
    c.g_RecordingChannels = saved_.g_RecordingChannels;
    c.g_AnalysisChannels = saved_.g_AnalysisChannels;
    c.g_STChannels = saved_.g_STChannels;
  }
  // A copy would write the saved sets back a second time, at a moment nobody expects.
  ChannelSetsKept(const ChannelSetsKept&) = delete;
  ChannelSetsKept& operator=(const ChannelSetsKept&) = delete;

 private:
  document::DocumentContext saved_;
};

// The four members of a ".QRS", in file order. Throws platform::IoError (or a memory failure).
void LoadMembers(const std::vector<uint8_t>& bytes, const std::string& name, TPatientData& patient,
                 TRecordingData& recording, TQRSList& beats, TEventList& events) {
  const ChannelSetsKept kept;
  // One reader goes through all four loads, each starting where the one before stopped, so their
  // order cannot be changed and none can be left out.
  platform::ArchiveReader ar(bytes, name);
  patient.Load(ar);
  recording.Load(ar);
  beats.Load(ar);
  events.Load(ar);
}

// Reads the whole open file, at most as long as a recording can be.
std::vector<uint8_t> ReadAll(std::FILE* file, const std::string& path) {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> chunk(64 * 1024);
  for (;;) {
    const size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    // Tested before the chunk is added, so the collected bytes never exceed the limit.
    if (bytes.size() + got > CZK470Doc::kMaxRecordingFileBytes)
      throw platform::IoError(path, "longer than a recording can be");
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < chunk.size()) break;
  }
  // A short read ends the loop both at the end of the file and on an error; only ferror tells them
  // apart, and without it a broken read would pass as a short file.
  if (std::ferror(file) != 0) throw platform::IoError(path, "read failed");
  return bytes;
}

}  // namespace

void AddRRMultiExportResources(platform::ResourcePack& pack) { pack.AddTexts(kRrMultiExportTexts); }

// The last three characters are dropped unseen and the dot stays: "a/b.QRS" gives "a/b.RR". A path
// of fewer than three characters gives just "RR".
std::string RRFilePath(const std::string& qrs_path) {
  return qrs_path.substr(0, qrs_path.size() >= 3 ? qrs_path.size() - 3 : 0) + "RR";
}

std::string RRShownName(const std::string& qrs_path) {
  return std::filesystem::path(qrs_path).stem().string() + ".RR";
}

// The first line is the start time of the recording, then n beats give n - 1 lines: time of the
// earlier beat, distance to the next, label of the earlier beat. The last beat therefore shows
// only in the distance before it. With fewer than two beats the text is empty, and the caller
// still writes it as an empty file.
std::string RRIntervalText(const TRecordingData& recording, const TQRSList& beats,
                           const RRProgress& progress) {
  const int n = beats.GetSize();
  std::string text;
  if (n < 2) return text;
  const std::optional<platform::LocalDateTime> start = document::ToLocalDateTime(recording.start_time);
  // A start time that cannot be converted counts as midnight. The largest value, 23:59:59, is
  // 86399 s or 86399000 ms, which fits an int.
  const int seconds = start ? start->hour * 3600 + start->minute * 60 + start->second : 0;
  static const platform::SystemLocale locale;
  text = TTimeFormatter(locale).FormatHMS((seconds * 1000) % kRrMsPerDay) + "\n";

  // Both times truncate toward zero, as the interval of the negated positions does.
  const auto ms = [](int32_t position) { return static_cast<long long>(DurationMs(position, kRate)); };
  const auto negated_ms = [](int32_t position) {
    return static_cast<long long>(-DurationMs(position, kRate));
  };
  const std::span<const TQRSComplex> list = beats.Elements();
  // Progress goes up by 20 each time i passes another fifth. With 12 beats fifth is 2, so i = 3,
  // 5, 7, 9 and 11 report 20 to 100; with 10 beats it stops at 80. Below five beats fifth is 0 and
  // nothing is reported.
  const int fifth = n / 5;
  int next_mark = fifth;
  int percent = 0;
  for (int i = 1; i < n; ++i) {
    const TQRSComplex& a = list[static_cast<size_t>(i - 1)];
    const TQRSComplex& b = list[static_cast<size_t>(i)];
    text += std::to_string(ms(a.GetPosition()));
    text += '\t';
    // Both times are cut to whole milliseconds before the subtraction: 1000.8 and 1801.2 give
    // -1000 + 1801 = 801. The distances thus add up exactly to the difference of the printed
    // times, with no rounding drift.
    text += std::to_string(negated_ms(a.GetPosition()) - negated_ms(b.GetPosition()));
    text += '\t';
    text += HasRrExportLabel(a.GetClass()) ? platform::LoadString(kFirstClassLabelString + a.GetClass())
                                           : std::string(" ");
    text += '\n';
    if (fifth > 0 && i > next_mark && percent < 100) {
      percent += 20;
      next_mark += fifth;
      if (progress) progress(percent);
    }
  }
  return text;
}

namespace {

// The records of the recording; false, with the error in the results, when they cannot be read.
bool ReadRecords(const std::string& qrs, const std::string& shown, TPatientData& patient,
                 TRecordingData& recording, TQRSList& beats, TEventList& events, RunResults& results) {
  // A pipe picked in place of a recording is refused, not waited on.
  std::FILE* file = platform::OpenRegularForReading(qrs);
  if (file == nullptr) {
    results.Error(ToolText(kIdsOpeningFailedLabel), shown);
    return false;
  }
  try {
    const std::vector<uint8_t> bytes = ReadAll(file, qrs);
    std::fclose(file);
    // Cleared so that the handler below does not close the file a second time when LoadMembers
    // throws.
    file = nullptr;
    LoadMembers(bytes, std::filesystem::path(qrs).filename().string(), patient, recording, beats, events);
  } catch (const std::exception&) {
    if (file != nullptr) std::fclose(file);
    results.Error(ToolText(kIdsReadingFailedLabel), shown);
    return false;
  }
  return true;
}

// Writes the RR file of one recording; false, with the error in the results, when it cannot. The
// earlier file, if any, stays as it was then.
bool WriteRRFile(const std::string& rr_path, const std::string& shown, const TRecordingData& recording,
                 const TQRSList& beats, CProgressWindow& progress, RunResults& results) {
  // Held in an optional so that creating the writer has its own try block: a failure there is
  // reported as a failed opening, a later one as a write error.
  std::optional<platform::AtomicFileWriter> out;
  try {
    out.emplace(rr_path);
  } catch (const platform::IoError&) {
    results.Error(ToolText(kIdsOpeningFailedLabel), rr_path);
    return false;
  }
  try {
    // The callback drops the result of PumpMessages; whether the user cancelled is decided in
    // ExportOneRR after the file is written.
    const std::string text = RRIntervalText(recording, beats, [&progress](int percent) {
      (void)progress.SetPos(percent);
      (void)progress.PumpMessages(true);
    });
    out->Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    out->Commit();
  } catch (const platform::IoError& error) {
    results.Add(ToolText(kIdsErrorWritingFile, shown));
    results.Add(error.what());
    results.CountError();
    return false;
  }
  return true;
}

// Exports one recording under its progress window; false when the user cancelled the run.
bool ExportOneRR(win::Window* frame, const CZK470Doc& doc, const std::string& qrs, bool overwrite_all,
                 RunResults& results) {
  const std::string rr_path = RRFilePath(qrs);
  const std::string shown = RRShownName(qrs);
  // Probed without opening it: an open of a pipe at the name would wait for its writer.
  const platform::EntryKind there = platform::ProbeEntry(rr_path);
  // A refusal is counted as an error, yet returns true, because only a cancel may stop the
  // remaining files.
  if (!overwrite_all && there != platform::EntryKind::kNone && !AskOverwrite(shown)) {
    results.Error(ToolText(kIdsNotOverwrittenLabel), shown);
    return true;
  }
  // Refused even when the user agreed to overwrite, as the entry is not a regular file that could
  // be replaced.
  if (there == platform::EntryKind::kOther) {
    results.Add(ToolText(kIdsExportNotAFileLine, shown));
    results.CountError();
    return true;
  }
  // Made anew for each recording, so nothing from the previous file can get into this one.
  TPatientData patient(doc.GetClock());
  TRecordingData recording(doc.GetClock());
  TQRSList beats;
  TEventList events;
  const std::string caption = ToolText(kIdsExportProgressCaption);
  CProgressWindow progress(frame, caption, false);
  progress.BeginModal(caption, false);
  progress.SetRange(0, 100, 1);
  progress.SetText("%s", shown.c_str());
  (void)progress.SetPos(1);
  if (!ReadRecords(qrs, shown, patient, recording, beats, events, results)) return true;
  if (!WriteRRFile(rr_path, shown, recording, beats, progress, results)) return true;
  results.Success(ToolText(kIdsExportedLabel), shown);
  // The file is already written and counted here, so a cancel keeps it and only skips the ones
  // after it.
  if (progress.PumpMessages(true) != 0) {
    results.Add(ToolText(kIdsExportCanceled));
    return false;
  }
  (void)progress.SetPos(100);
  return true;
}

}  // namespace

void ExportRRMultiple(win::Window* frame, CZK470Doc* doc) {
  if (doc == nullptr || !ResetDocument(*doc)) return;
  const PickResult picked = PickFiles(frame, platform::LoadString(kIdsRRMultiExportTitle),
                                      doc->GetDataDirectory(), kPickRecordings);
  RunResults results;
  // Asked only when there is something to export; the answer then holds for every file of the run.
  const bool overwrite_all = picked.ok && !picked.paths.empty() && AskOverwriteAll("RR");
  if (picked.ok) {
    for (const std::string& qrs : picked.paths) {
      if (views::Session().GetBatchFileResult() == 1) break;
      if (!ExportOneRR(frame, *doc, qrs, overwrite_all, results)) break;
    }
  } else {
    results.Add(ToolText(kIdsExportCanceled));
  }
  // A cancelled selection without paths gets both lines, the cancel and this one.
  if (picked.paths.empty()) results.Add(ToolText(kIdsNoFilesSelected));
  (void)ResetDocument(*doc);
  results.AddSummary(ToolText(kIdsExportedLabel), ToolText(kIdsErrorsLabel));
  ShowResults(frame, ToolText(kIdsRrResults), results.Lines(), true);
}

}  // namespace tools
