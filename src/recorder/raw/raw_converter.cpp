#include "recorder/raw/raw_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "common/progress_window.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/recording_files.h"
#include "document/recording_rename.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "recorder/raw/raw_file_header.h"
#include "recorder/raw/raw_image.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recorder_texts.h"
#include "recorder/recording_naming.h"
#include "recorder/work_file.h"

namespace recorder {
namespace {

// Work file kinds of the document, and the kinds that name the file last made of each.
constexpr int kConverterWorkQrs = 0;
constexpr int kWorkCmp = 1;
constexpr int kWorkPid = 2;
constexpr int kWorkSc1 = 3;
constexpr int kLastMade = CZK470Doc::kWorkFileKinds;

// Fills each "%s" in turn; the values come from outside and never act as formats.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && value != values.end()) {
      text += *value++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

RawConvertResult Fail(int exit_code, std::string message) { return {exit_code, std::move(message), {}, {}}; }

std::unique_ptr<uint8_t[]> HeapBuffer(size_t bytes) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]());
}

// The image, read with 64-bit offsets so that areas past 4 GB are reached.
class ImageFile {
 public:
  explicit ImageFile(const std::string& path) : in_(path, std::ios::binary) {}
  bool IsOpen() const { return in_.is_open(); }
  bool Seek(uint64_t offset, uint64_t file_size) {
    if (offset > file_size) return false;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in_);
  }
  bool Read(std::span<uint8_t> out) {
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<size_t>(in_.gcount()) == out.size();
  }
  std::optional<std::vector<uint8_t>> ReadBlock(uint32_t size) {
    std::vector<uint8_t> bytes(size);
    if (!Read(bytes)) return std::nullopt;
    return bytes;
  }

 private:
  std::ifstream in_;
};

enum class CopyEnd { kDone, kCancelled, kReadFailed, kWriteFailed };

// Copies size bytes from the image's current place, one chunk per progress step.
CopyEnd CopyArea(ImageFile& image, WorkFile& out, uint64_t size, std::span<uint8_t> buffer,
                 RawCopyProgress* progress) {
  uint64_t left = size;
  while (left > 0) {
    const auto chunk = buffer.first(static_cast<size_t>(std::min<uint64_t>(buffer.size(), left)));
    if (!image.Read(chunk)) return CopyEnd::kReadFailed;
    if (!out.Write(chunk)) return CopyEnd::kWriteFailed;
    left -= chunk.size();
    if (progress != nullptr && !progress->Step()) return left > 0 ? CopyEnd::kCancelled : CopyEnd::kDone;
  }
  return CopyEnd::kDone;
}

int ChunkCount(uint64_t bytes, size_t chunk) { return static_cast<int>((bytes + chunk - 1) / chunk); }

// Ends the progress window on every way out of the copy.
class ProgressScope {
 public:
  ProgressScope(RawCopyProgress* progress, int steps) : progress_(progress) {
    if (progress_ != nullptr) progress_->Begin(steps);
  }
  ~ProgressScope() {
    if (progress_ != nullptr) progress_->End();
  }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  RawCopyProgress* progress_;
};

// The channel sets of a new two-channel recording: recording and analysis sets 0 and 1, the
// first two ST channels 0 and 1.
void SetTwoChannelSets(document::DocumentContext& context) {
  constexpr std::array<int32_t, 2> kFirstTwo = {0, 1};
  context.g_RecordingChannels.Assign(kFirstTwo);
  context.g_AnalysisChannels.Assign(kFirstTwo);
  context.g_STChannels.channels[0] = 0;
  context.g_STChannels.channels[1] = 1;
}

// The ".QRS" of the new recording: patient, recording, no beats, no events. The patient record
// stores the channel sets; they are those of the new recording only while it is written.
bool WriteRecordingFile(const std::string& path, const TPatientData& patient, const TRecordingData& recording,
                        int32_t version) {
  document::DocumentContext& context = document::Context();
  const document::DocumentContext saved = context;
  SetTwoChannelSets(context);
  platform::ArchiveWriter ar;
  patient.Serialize(ar, version);
  recording.Serialize(ar, version);
  TQRSList().Serialize(ar, version);
  TEventList().Serialize(ar, version);
  context = saved;
  platform::FileStep();
  WorkFile out(path);
  return out.Write(ar.Bytes()) && out.Close();
}

// Device and inode: a work file keeps them when it is renamed into the data directory.
using FileIdentity = std::pair<dev_t, ino_t>;
std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// Work files of an import cut short by a crash go before a new one begins, as do the files the last
// one made.
void ClearEarlierWork(CZK470Doc& doc) {
  for (const int kind : {kConverterWorkQrs, kWorkCmp, kWorkSc1, kWorkPid})
    doc.DeleteWorkFile(kLastMade + kind);
  const std::string folder = doc.GetWorkDirectory();
  if (folder.empty()) return;
  std::vector<std::string> in_use;
  for (int kind = kLastMade; kind < 2 * kLastMade; ++kind)
    if (std::string file = doc.GetWorkFileName(kind); !file.empty()) in_use.push_back(std::move(file));
  (void)document::RemoveLeftoverWorkFiles(folder, doc.GetHeldFilePath(), in_use);
}

// A step that stops the conversion answers its result; nothing means go on.
using Failure = std::optional<RawConvertResult>;

RawConvertResult Unreadable(const std::string& raw_path) {
  return Fail(kRawExitUnreadable, Fill(RecorderText(texts::kRawReadError), {raw_path}));
}

// The image and what has been read of its layout.
struct RawSource {
  const std::string& path;
  ImageFile image;
  uint64_t file_size = 0;
  TRawFileHeader header;
  uint64_t voice_size = 0;

  // Failed seeks answer the code and the text's place, as "RawFile %s not valid (Seek 1)!".
  Failure Seek(uint64_t offset, int exit_code, std::string_view place) {
    if (image.Seek(offset, file_size)) return std::nullopt;
    return Fail(exit_code, Fill(RecorderText(texts::kRawInvalidAt), {path, place}));
  }
};

// A present voice header without samples carries no sound: the recording has no voice then.
Failure ReadVoiceSize(RawSource& source) {
  const TRawFileHeader& header = source.header;
  if (header.RawVoicBlockAddr == 0) return std::nullopt;
  if (Failure failed = source.Seek(header.RawVoicBlockAddr, kRawExitLayoutInvalid, "Seek Voice"))
    return failed;
  std::array<uint8_t, kRawHeaderSize> sector{};
  if (!source.image.Read(sector)) return Unreadable(source.path);
  const RawVoiceArea voice =
      VoiceAreaOf(std::span<const uint8_t, kRawHeaderSize>(sector).first<kRawVoiceHeaderSize>());
  if (CheckRawVoiceArea(header, source.file_size, sector))
    return Fail(kRawExitLayoutInvalid,
                Fill(RecorderText(texts::kRawInvalidAt), {source.path, "Voic Addr/Size"}));
  if (voice.present) source.voice_size = voice.RawVoicBlockSize;
  return std::nullopt;
}

// The header, checked against the file's size, and the size of the voice area.
Failure ReadLayout(RawSource& source) {
  std::array<uint8_t, kRawHeaderSize> header_bytes{};
  if (source.file_size < kRawHeaderSize || !source.image.Read(header_bytes)) return Unreadable(source.path);
  source.header = TRawFileHeader::Unpack(header_bytes);
  if (source.header.ident_code != kRawIdentCode)
    return Fail(kRawExitUnreadable, Fill(RecorderText(texts::kRawInvalid), {source.path}));
  if (CheckRawHeader(source.header, source.file_size))
    return Fail(kRawExitLayoutInvalid, Fill(RecorderText(texts::kRawInvalidAt), {source.path, "Addr/Size"}));
  return ReadVoiceSize(source);
}

struct RecorderBlocks {
  TPatientBlockFields patient;
  TRecordingBlockFields recording;
  TAddressBlockFields address;
};

// The block at offset, read whole; nothing when the image ends first.
Failure ReadBlock(RawSource& source, uint64_t offset, uint32_t size, std::string_view place,
                  std::vector<uint8_t>& bytes) {
  if (Failure failed = source.Seek(offset, kRawExitUnreadable, place)) return failed;
  std::optional<std::vector<uint8_t>> block = source.image.ReadBlock(size);
  if (!block) return Unreadable(source.path);
  bytes = std::move(*block);
  return std::nullopt;
}

// The patient, recording and (on recorders that have it) address blocks, unpacked.
Failure ReadBlocks(RawSource& source, const platform::Clock& clock, RecorderBlocks& blocks) {
  const TRawFileHeader& header = source.header;
  std::vector<uint8_t> patient_block;
  std::vector<uint8_t> recording_block;
  if (Failure failed =
          ReadBlock(source, header.RawPatBlockAddr, header.RawPatBlockSize, "Seek 1", patient_block))
    return failed;
  if (Failure failed =
          ReadBlock(source, header.RawRecBlockAddr, header.RawRecBlockSize, "Seek 2", recording_block))
    return failed;
  const RawConvertResult invalid =
      Fail(kRawExitLayoutInvalid, Fill(RecorderText(texts::kRawInvalidAt), {source.path, "Addr/Size"}));
  try {
    blocks.patient = TRecorderBlocks::UnpackPatientBlock(patient_block, clock);
    blocks.recording = TRecorderBlocks::UnpackRecordingBlock(recording_block, clock);
  } catch (const platform::IoError&) {
    return invalid;
  }
  if (!AddressBlockExists(header, DevVersionNumber(blocks.recording.dev_version))) return std::nullopt;
  std::vector<uint8_t> address_block;
  if (Failure failed =
          ReadBlock(source, header.RawFlexBlockAddr[0], header.RawFlexBlockSize[0], "Seek 2a", address_block))
    return failed;
  try {
    blocks.address = TRecorderBlocks::UnpackAddressBlock(header.RawFileVersion, address_block);
  } catch (const platform::IoError&) {
    return invalid;
  }
  return std::nullopt;
}

// The largest transfer buffer that can be had; empty when none.
std::unique_ptr<uint8_t[]> TransferBuffer(const RawConvertOptions& options, size_t& chunk) {
  for (const size_t size : kRawTransferBufferSizes) {
    if (std::unique_ptr<uint8_t[]> buffer = options.allocate ? options.allocate(size) : HeapBuffer(size)) {
      chunk = size;
      return buffer;
    }
  }
  return nullptr;
}

// The copy of one area into its work file; cancelled tells whether the user stopped it.
Failure CopyToWorkFile(RawSource& source, WorkFile& out, uint64_t size, std::span<uint8_t> transfer,
                       RawCopyProgress* progress, int write_error, bool& cancelled) {
  const CopyEnd end = CopyArea(source.image, out, size, transfer, progress);
  const bool closed = out.Close();
  if (end == CopyEnd::kReadFailed) return Unreadable(source.path);
  if (end == CopyEnd::kWriteFailed || !closed)
    return Fail(kRawExitWriteFailed, Fill(RecorderText(write_error), {out.Path()}));
  cancelled = end == CopyEnd::kCancelled;
  return std::nullopt;
}

Failure CopyVoice(CZK470Doc& doc, RawSource& source, std::span<uint8_t> transfer, RawCopyProgress* progress,
                  bool& cancelled) {
  if (Failure failed = source.Seek(source.header.RawVoicBlockAddr, kRawExitUnreadable, "Seek Voice 2"))
    return failed;
  const std::string sc1_path = doc.GetWorkFileName(kWorkSc1);
  platform::FileLock sc1_in_use;
  if (!sc1_path.empty()) (void)sc1_in_use.Lock(sc1_path);
  platform::FileStep();
  WorkFile sc1(sc1_path);
  if (!sc1.IsOpen())
    return Fail(kRawExitWriteFailed, Fill(RecorderText(texts::kCreateFileError),
                                          {sc1_path.empty() ? doc.GetWorkDirectory() : sc1_path}));
  return CopyToWorkFile(source, sc1, source.voice_size, transfer, progress, texts::kVoiceWriteError,
                        cancelled);
}

// The ECG area into the CMP work file, then the voice area into the SC1 work file, under one
// progress window. The CMP file stays locked in cmp_in_use.
Failure CopyAreas(CZK470Doc& doc, RawSource& source, const RawConvertOptions& options,
                  platform::FileLock& cmp_in_use) {
  if (Failure failed = source.Seek(source.header.RawEcgBlockAddr, kRawExitUnreadable, "Seek 3"))
    return failed;
  size_t chunk = 0;
  std::unique_ptr<uint8_t[]> buffer = TransferBuffer(options, chunk);
  if (!buffer) return Fail(kRawExitNoMemory, RecorderText(texts::kNoMemory));
  const std::span<uint8_t> transfer(buffer.get(), chunk);

  const std::string cmp_path = doc.GetWorkFileName(kWorkCmp);
  if (!cmp_path.empty()) (void)cmp_in_use.Lock(cmp_path);
  platform::FileStep();
  WorkFile cmp(cmp_path);
  if (!cmp.IsOpen())
    return Fail(kRawExitWriteFailed,
                Fill(RecorderText(texts::kErrorCreatingFile),
                     {cmp_path.empty() ? doc.GetWorkDirectory() : cmp_path, WorkFileErrorText(cmp.Error())}));

  bool cancelled = false;
  {
    const ProgressScope scope(options.progress, ChunkCount(source.header.RawEcgBlockSize, chunk) +
                                                    ChunkCount(source.voice_size, chunk));
    if (Failure failed = CopyToWorkFile(source, cmp, source.header.RawEcgBlockSize, transfer,
                                        options.progress, texts::kCmpWriteError, cancelled))
      return failed;
    if (source.voice_size != 0 && !cancelled) {
      if (Failure failed = CopyVoice(doc, source, transfer, options.progress, cancelled)) return failed;
    }
  }
  buffer.reset();
  if (cancelled) return Fail(kRawExitCancelled, RecorderText(texts::kCancelled));
  return std::nullopt;
}

// The ".QRS" work file, and the voice as the ".PID" wave when the card holds one.
Failure WriteWorkRecords(CZK470Doc& doc, const TPatientData& patient, const TRecordingData& recording,
                         bool has_voice) {
  const std::string qrs_path = doc.GetWorkFileName(kConverterWorkQrs);
  if (qrs_path.empty() ||
      !WriteRecordingFile(qrs_path, patient, recording, doc.GetHost().GetFileFormatVersion()))
    return Fail(kRawExitWriteFailed, RecorderText(texts::kTempQrsWriteError));
  if (!has_voice) return std::nullopt;
  const std::string sc1_path = doc.GetWorkFileName(kLastMade + kWorkSc1);
  const std::string pid_path = doc.GetWorkFileName(kWorkPid);
  std::string error;
  const bool converted = !pid_path.empty() && CZK470Doc::ConvertVoiceToWave(sc1_path, pid_path, error);
  doc.DeleteWorkFile(kLastMade + kWorkSc1);
  if (!converted) return Fail(kRawExitWriteFailed, RecorderText(texts::kTempPidWriteError));
  return std::nullopt;
}

// The files at the new recording's place that are this conversion's work files under their new
// names: the namer may open an earlier read-out of the card instead.
std::vector<std::string> FilesMade(CZK470Doc& doc, const std::string& path,
                                   const std::vector<FileIdentity>& own) {
  std::vector<std::string> made;
  std::vector<std::string> candidates = {path};
  for (const char* extension : {"CMP", "PID"})
    if (const std::optional<std::string> file =
            document::ExistingFile(document::ReplaceLastThree(path, extension)))
      candidates.push_back(*file);
  for (const int kind : {kWorkCmp, kWorkPid}) candidates.push_back(doc.GetWorkFileName(kLastMade + kind));
  for (const std::string& file : candidates) {
    const std::optional<FileIdentity> id = IdentityOf(file);
    if (id && std::find(own.begin(), own.end(), *id) != own.end() &&
        std::find(made.begin(), made.end(), file) == made.end())
      made.push_back(file);
  }
  return made;
}

// The backup is the recording's second copy of its records: a read-out that could not write it
// (a full disk) is no success, even though the recording itself arrived.
Failure WriteBackup(const std::string& path, std::vector<std::string>& made) {
  if (document::LastThreeUpper(path) != "QRS") return std::nullopt;
  const std::string backup = document::ExistingFile(document::ReplaceLastThree(path, "BAK"))
                                 .value_or(document::ReplaceLastThree(path, "BAK"));
  const bool made_recording = !made.empty() && made.front() == path;
  if (!platform::CopyFile(path, backup, /*overwrite=*/true)) {
    if (made_recording)
      for (const std::string& file : made) ::unlink(file.c_str());
    return Fail(kRawExitWriteFailed, Fill(RecorderText(texts::kBackupWriteError), {backup}));
  }
  if (made_recording) made.push_back(backup);
  return std::nullopt;
}

// Names the recording in the data directory, which moves the work files there, and writes its backup.
RawConvertResult PlaceRecording(CZK470Doc& doc, const RawRecordingNamer& namer, const TPatientData& patient,
                                const TRecordingData& recording) {
  const std::string date_text = recording.GetStartDateText();
  const std::string time_text = recording.GetStartTimeText();
  std::vector<FileIdentity> own;
  for (const int kind : {kConverterWorkQrs, kWorkCmp, kWorkPid})
    if (const std::optional<FileIdentity> id = IdentityOf(doc.GetWorkFileName(kLastMade + kind)))
      own.push_back(*id);
  std::string path;
  try {
    path = namer ? namer(doc, patient.surname, patient.first_name, date_text, time_text)
                 : NameNewRecording(doc, patient.surname, patient.first_name, date_text, time_text);
  } catch (const std::exception&) {
    path.clear();
  }
  // No name means no recording: reporting success would drop the card's data without a word.
  if (path.empty()) {
    for (const int kind : {kConverterWorkQrs, kWorkCmp, kWorkSc1, kWorkPid})
      doc.DeleteWorkFile(kLastMade + kind);
    return Fail(kRawExitWriteFailed, Fill(RecorderText(texts::kCreateFileError), {doc.GetDataDirectory()}));
  }
  std::vector<std::string> made = FilesMade(doc, path, own);
  if (Failure failed = WriteBackup(path, made)) return *failed;
  SetTwoChannelSets(document::Context());
  return {kRawExitDone, {}, path, std::move(made)};
}

}  // namespace

struct RawProgressWindow::Impl {
  CProgressWindow window;
};

RawProgressWindow::RawProgressWindow(std::string caption, win::Window* parent)
    : caption_(std::move(caption)), parent_(parent) {}

RawProgressWindow::~RawProgressWindow() = default;

void RawProgressWindow::Begin(int steps) {
  impl_ = std::make_unique<Impl>();
  impl_->window.CreatePopup(parent_, caption_, false);
  impl_->window.BeginModal(caption_, false);
  impl_->window.SetRange(0, steps, 1);
  impl_->window.SetText("%s", RecorderText(texts::kCreatingFiles).c_str());
}

bool RawProgressWindow::Step() {
  if (!impl_) return true;
  impl_->window.StepIt();
  return impl_->window.PumpMessages(true) == 0 && !impl_->window.IsCancelled();
}

void RawProgressWindow::End() { impl_.reset(); }

RawConvertResult ConvertRawFile(CZK470Doc& doc, const std::string& raw_path,
                                const RawConvertOptions& options) {
  ClearEarlierWork(doc);
  std::error_code ec;
  const uint64_t file_size = std::filesystem::file_size(raw_path, ec);
  if (ec || file_size == 0) return Unreadable(raw_path);

  RawSource source{raw_path, ImageFile(raw_path), file_size, TRawFileHeader{}, 0};
  if (!source.image.IsOpen())
    return Fail(kRawExitUnreadable, Fill(RecorderText(texts::kRawOpenError), {raw_path}));
  if (Failure failed = ReadLayout(source)) return *failed;
  RecorderBlocks blocks;
  if (Failure failed = ReadBlocks(source, doc.GetClock(), blocks)) return *failed;
  // Held while the card is copied, so that a clean-up of another instance leaves the file alone.
  platform::FileLock cmp_in_use;
  if (Failure failed = CopyAreas(doc, source, options, cmp_in_use)) return *failed;

  TPatientData patient(doc.GetClock());
  TRecordingData recording(doc.GetClock());
  TRecorderBlocks::StoreInRecords(blocks.patient, blocks.address, blocks.recording, patient, recording);
  if (Failure failed = WriteWorkRecords(doc, patient, recording, source.voice_size != 0)) return *failed;
  return PlaceRecording(doc, options.name_recording, patient, recording);
}

bool IsPatientDataIncomplete(const TPatientData& patient) {
  return patient.surname.empty() || patient.first_name.empty() || patient.patient_id.empty() ||
         patient.birth_date.status != 0 || patient.sex == 0;
}

}  // namespace recorder
