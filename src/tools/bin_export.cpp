/*
 * Writes the ECG samples of a recording into a BIN file, for the open document or for a run of
 * picked recordings. Both commands build a name from patient and start time, probe the target, ask
 * about overwriting and go through WriteWithProgress to WriteBinFile, which loads one minute at a
 * time, interleaves its channels and appends them. The progress callback carries Cancel back into
 * that loop. The channel count comes from the document context, so that must be set up for the
 * document being written. A run also keeps the names it wrote, its result lines and the last
 * opened document.
 */
#include "tools/bin_export.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "common/progress_window.h"
#include "document/document_context.h"
#include "document/ecg_block.h"
#include "document/patient_data.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/atomic_file_writer.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "tools/run_family.h"
#include "tools/tool_texts.h"
#include "views/application_session.h"
#include "win/prompt.h"
#include "win/window.h"

namespace tools {
namespace {

constexpr int kMsPerMinute = 60 * 1000;
constexpr size_t kMaxErrorText = 1024;

// Bytes are replaced one for one, so a time such as 10:45 becomes 10-45. The test for control
// characters needs the unsigned copy: where char is signed, bytes from 0x80 up would be negative,
// fall below 0x20 and be replaced too.
std::string SafeNamePart(std::string text) {
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '.' || c == ':' || c == '/' || u < 0x20 || u == 0x7f) c = '-';
  }
  return text;
}

void SayBinExportFault(const std::string& text) {
  (void)win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(),
                                        win::kMbOk | win::kMbIconExclamation);
}

// The minute count is a parameter because WriteBinFile may build the header twice: first with the
// planned minutes, then with those really written. 1440 minutes, 0x05A0, are stored as the bytes
// A0 05.
std::array<uint8_t, kBinHeaderBytes> Header(int minutes, int channels) {
  std::array<uint8_t, kBinHeaderBytes> header{};
  // Each value is the low 16 bits of the number.
  platform::StoreLE16(header.data(), static_cast<uint16_t>(minutes & 0xFFFF));
  platform::StoreLE16(header.data() + 2, static_cast<uint16_t>(TRawECGData::GetSampleRateHz() & 0xFFFF));
  platform::StoreLE16(header.data() + 4, static_cast<uint16_t>(channels & 0xFFFF));
  platform::StoreLE16(header.data() + 6, static_cast<uint16_t>(CZK470Doc::kSampleUnitMicrovolts & 0xFFFF));
  return header;
}

// One minute as frames of the loaded channels, in the set's order.
void FillFrames(const CZK470Doc::MinuteBlockArrays& blocks, int channels, std::vector<uint8_t>& frames) {
  std::array<const TECGBlock*, 3> sources{};
  for (int k = 0; k < channels; ++k) {
    const auto& array = blocks[static_cast<size_t>(k)];
    // A channel without a loaded block keeps its place as zeros. The file has no channel marks
    // inside the data, so leaving it out would shift every later sample into the wrong channel.
    sources[static_cast<size_t>(k)] = array.empty() ? nullptr : array.front().get();
  }
  uint8_t* out = frames.data();
  for (int i = 0; i < TECGBlock::kSamples; ++i) {
    for (int k = 0; k < channels; ++k) {
      const TECGBlock* block = sources[static_cast<size_t>(k)];
      const int16_t sample = block != nullptr ? block->samples[static_cast<size_t>(i)] : int16_t{0};
      // The cast keeps the two's complement bits: -2 is stored as the bytes FE FF.
      platform::StoreLE16(out, static_cast<uint16_t>(sample));
      out += 2;
    }
  }
}

// The signal under the progress window of both commands; Cancel or Esc stops after a minute.
BinWriteResult WriteWithProgress(win::Window* frame, CZK470Doc& doc, const std::string& path,
                                 const std::string& name) {
  const std::string caption = ToolText(kIdsBinProgressCaption);
  CProgressWindow progress(frame, caption, false);
  progress.BeginModal(caption, false);
  progress.SetRange(0, 101, 1);
  progress.SetText("%s", name.c_str());
  (void)progress.PumpMessages(true);
  return WriteBinFile(doc, path, [&progress](int minute, int minutes) {
    // Steps only when the whole percentage rises: of 200 minutes, index 2 gives 1 > 0 and steps,
    // index 3 gives 1 > 1 and does not. WriteBinFile calls this from inside its minute loop only,
    // so minutes is at least 1 here.
    if (100 * minute / minutes > (100 * minute - 100) / minutes) (void)progress.StepIt();
    return progress.PumpMessages(true) == 0;
  });
}

// Two recordings of one patient and start minute share a name; a run never writes over a file it
// wrote itself, so the later one gets " (2)", " (3)" ... before the extension.
std::string UnusedInRun(const std::string& name, const std::vector<std::string>& written) {
  const auto taken = [&written](const std::string& candidate) {
    return std::any_of(written.begin(), written.end(), [&candidate](const std::string& done) {
      // Compared without case, since names differing only in case are one file on a
      // case-insensitive file system.
      return platform::FileNameEqualNoCase(done, candidate);
    });
  };
  if (!taken(name)) return name;
  // Cuts the four characters of ".BIN", so the name must end in that extension. BinFileName leaves
  // a space before it, which is why the result reads "----- (2).BIN".
  const std::string stem = name.substr(0, name.size() - 4);
  for (size_t n = 2;; ++n) {
    const std::string candidate = stem + "(" + std::to_string(n) + ").BIN";
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace

std::string BinFileName(const TPatientData& patient, const TRecordingData& recording) {
  std::string text;
  if (!patient.surname.empty()) text += patient.surname + " ";
  if (!patient.first_name.empty()) text += patient.first_name + " ";
  text += recording.GetStartDateText() + " " + recording.GetStartTimeText();
  text += " -----";
  // The extension is added after the cleaning, which would turn its point into "-".
  return SafeNamePart(std::move(text)) + " .BIN";
}

BinWriteResult WriteBinFile(CZK470Doc& doc, const std::string& path, const BinMinuteDone& after_minute) {
  // Created outside the try blocks, so a file that cannot be created throws to the caller, while
  // later I/O errors end up in result.error.
  platform::AtomicFileWriter file(path);
  const int minutes = std::max(doc.GetRawECGData()->GetWholeMinutes(), 0);
  const int channels = std::clamp(document::Context().g_DisplayChannels.count, 0, document::kMaxChannels);
  BinWriteResult result;
  CZK470Doc::MinuteBlockArrays blocks;
  // One buffer is reused for every minute: 3 channels of 7500 two-byte samples take 45000 bytes.
  std::vector<uint8_t> frames(static_cast<size_t>(channels) * 2 * TECGBlock::kSamples);
  try {
    file.Write(Header(minutes, channels));
  } catch (const platform::IoError& error) {
    result.error = std::string(error.what()).substr(0, kMaxErrorText);
  }
  // When the header could not be written, error is already set and the loop is never entered, so
  // after_minute is not called either.
  for (int minute = 0; minute < minutes && !result.error; ++minute) {
    try {
      (void)doc.LoadChannelMinutesSet0(blocks, Millis{minute * kMsPerMinute}, kMsPerMinute, true);
      FillFrames(blocks, channels, frames);
      file.Write(frames);
      // Reached only when loading and writing both went through, so the count never includes a
      // failed minute and can go into the header as it is.
      ++result.minutes_written;
    } catch (const platform::IoError& error) {
      result.error = std::string(error.what()).substr(0, kMaxErrorText);
    }
    // A failed minute can also be cancelled here, which sets both error and cancelled. The error
    // then decides below: the file is abandoned.
    if (after_minute && !after_minute(minute, minutes)) {
      result.cancelled = true;
      break;
    }
  }
  // Full, cancelled and failed loops all pass here, so the blocks of the last minute are released
  // before the outcome is sorted out.
  CZK470Doc::FreeChannelMinutesSet0(blocks);
  if (result.error) {
    file.Abandon();
    return result;
  }
  try {
    // A file cut short by Cancel states what it holds, so a reader never runs past its end.
    if (result.minutes_written != minutes) file.WriteAt(0, Header(result.minutes_written, channels));
    file.Commit();
  } catch (const platform::IoError& error) {
    result.error = std::string(error.what()).substr(0, kMaxErrorText);
  }
  return result;
}

void ExportBin(win::Window* frame, CZK470Doc& doc) {
  const platform::ScopedExeResources own_resources;
  const std::string name = BinFileName(doc.GetPatientData(), doc.GetRecordingData());
  const std::string path = CZK470Doc::JoinPath(doc.GetDataDirectory(), name);
  // Probed without opening it: an open of a pipe at the name would wait for its writer.
  const platform::EntryKind there = platform::ProbeEntry(path);
  // The overwrite question comes first, so for an entry that is not a file the user hears of the
  // refusal only after agreeing to replace it.
  if (there != platform::EntryKind::kNone && !AskOverwrite(name)) return;
  if (there == platform::EntryKind::kOther) {
    SayBinExportFault(ToolText(kIdsExportNotAFile, path));
    return;
  }
  BinWriteResult result;
  try {
    result = WriteWithProgress(frame, doc, path, name);
  } catch (const platform::IoError& error) {
    // Reached when the file could not be created; failures during the writing come back in
    // result.error and are reported below.
    SayBinExportFault(ToolText(kIdsErrorOpeningFile, path) + "\n\n" + error.fault());
    return;
  }
  // A failure in the same minute as a cancel stays silent, since the user has already given the
  // export up.
  if (result.error && !result.cancelled)
    SayBinExportFault(ToolText(kIdsErrorWritingFile, path) + "\n\n" + *result.error);
}

namespace {

// Opens one recording of the run (kept in opened) and writes its BIN file under a name not yet
// written in the run; false when the user cancelled the run.
bool ExportOneBin(win::Window* frame, views::ApplicationSession& session, const std::string& recording,
                  bool overwrite_all, std::vector<std::string>& written_names, RunResults& results,
                  CZK470Doc*& opened) {
  CZK470Doc* current = session.OpenDocumentFile(recording);
  if (current == nullptr) {
    results.Error(ToolText(kIdsOpeningFailedLabel), recording);
    return true;
  }
  // Recorded before anything below can return, so that ExportBinMultiple can reset the document
  // even when this recording is skipped or fails.
  opened = current;
  current->UpdateAllViews(nullptr, hint::kDocumentChanged);
  const std::string name =
      UnusedInRun(BinFileName(current->GetPatientData(), current->GetRecordingData()), written_names);
  const std::string path = CZK470Doc::JoinPath(current->GetDataDirectory(), name);
  const platform::EntryKind there = platform::ProbeEntry(path);
  // A general yes skips only this question; the check for an entry that is not a file still
  // applies.
  if (!overwrite_all && there != platform::EntryKind::kNone && !AskOverwrite(name)) {
    results.Error(ToolText(kIdsNotOverwrittenLabel), name);
    return true;
  }
  if (there == platform::EntryKind::kOther) {
    results.Add(ToolText(kIdsExportNotAFileLine, name));
    results.CountError();
    return true;
  }
  BinWriteResult written;
  try {
    written = WriteWithProgress(frame, *current, path, name);
  } catch (const platform::IoError&) {
    results.Error(ToolText(kIdsOpeningFailedLabel), name);
    return true;
  }
  // A cancelled file is kept, cut short; a failed one was never put in place.
  if (!written.error) written_names.push_back(name);
  if (written.cancelled) {
    results.Add(ToolText(kIdsExportCanceled));
    return false;
  }
  if (written.error) {
    results.Add(ToolText(kIdsErrorReadingFile, recording));
    results.Add(*written.error);
    results.CountError();
    return true;
  }
  results.Success(ToolText(kIdsExportedLabel), name);
  return true;
}

}  // namespace

void ExportBinMultiple(win::Window* frame, CZK470Doc* doc) {
  if (doc == nullptr || !ResetDocument(*doc)) return;
  const PickResult picked =
      PickFiles(frame, platform::LoadString(kIdsBinPickTitle), doc->GetDataDirectory(), kPickRecordings);
  RunResults results;
  // Asked once before the run starts, and only when there is something to export. A no here means
  // that ExportOneBin asks for each name already present.
  const bool overwrite_all = picked.ok && !picked.paths.empty() && AskOverwriteAll("BIN");
  // The recordings of the run close without their finalize question; only the overwrite question
  // may interrupt it.
  views::ApplicationSession& session = views::Session();
  const BatchRunningScope batch(session);
  CZK470Doc* opened = nullptr;
  std::vector<std::string> written_names;
  if (picked.ok) {
    for (const std::string& recording : picked.paths) {
      // Checked before each recording, so a batch result of 1 ends the run without opening the
      // next one.
      if (session.GetBatchFileResult() == 1) break;
      if (!ExportOneBin(frame, session, recording, overwrite_all, written_names, results, opened)) break;
    }
  } else {
    results.Add(ToolText(kIdsExportCanceled));
  }
  if (picked.paths.empty()) results.Add(ToolText(kIdsNoFilesSelected));
  // Resets the document opened last; when no recording could be opened there is nothing to reset.
  // The summary and the result list follow even after a cancel.
  if (opened != nullptr) (void)ResetDocument(*opened);
  results.AddSummary(ToolText(kIdsExportedLabel), ToolText(kIdsErrorsLabel));
  ShowResults(frame, ToolText(kIdsBinResults), results.Lines(), true);
}

}  // namespace tools
