/*
 * Reads a recording out of the connected recorder into work files and has it named as a new
 * recording. Start must succeed before Run: it creates the files, finds the recorder kind and
 * opens the link. Run then requests the data, collects samples and, for the ZK-131, voice through
 * one shared buffer, and ends in Finish. Failures go through Report or WriteFailed, which set
 * cancel_, and the loops stop on that flag. own_files_ lists what the destructor removes again;
 * Finish empties it once the recording has its name.
 */
#include "recorder/recorder_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "document/document_context.h"
#include "document/document_host.h"
#include "document/event_list.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_protocol.h"
#include "recorder/recorder_search.h"
#include "recorder/recorder_texts.h"
#include "recorder/recording_naming.h"
#include "recorder/work_file.h"

namespace {

// Stream bytes are collected and written in whole buffers of this size.
constexpr size_t kBufferSize = std::numeric_limits<uint16_t>::max();
// A stream is abandoned only after this many reads in a row without bytes, or failed ones, so
// that slow links are waited for.
constexpr int kMaxEmptyReads = 2500;
constexpr int kMaxFailedReads = 2;
// A stream cut before this many bytes held no recording at all.
constexpr int64_t kMinRecordingBytes = 300;
// The review head is looked for once this many bytes have arrived.
constexpr int64_t kReviewHeadWait = 500;
// Sample data starting with this many 0xFF (or 0x00) bytes come from an empty recorder.
constexpr size_t kEmptyTestBytes = 32;
// Progress range and position are both given in this unit, so the two must change together.
constexpr int kKilobyte = 1024;

// Work-file kinds: a new file of kind k; its stored name is kind k + 6.
constexpr int kRecorderReaderWorkQrs = 0;
constexpr int kRecorderReaderWorkSamples = 1;
constexpr int kWorkVoiceWave = 2;
constexpr int kWorkRawVoice = 3;
constexpr int kStored = CZK470Doc::kWorkFileKinds;

bool AllBytes(std::span<const uint8_t> bytes, uint8_t value) {
  // std::all_of is true for an empty range, so without the first test a buffer with no bytes would
  // pass for an empty recorder.
  return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [value](uint8_t b) { return b == value; });
}

// The caller must supply at least four bytes, as nothing is checked here. In RequestZK131 the
// query lambda has tested the length before.
uint32_t BigEndian32(std::span<const uint8_t> bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

// Each value replaces one "%s". A pattern with fewer marks simply drops the value, where a printf
// call would depend on pattern and arguments matching.
std::string Format(std::string_view pattern, const std::string& a, const std::string& b) {
  std::string text(pattern);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, a);
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, b);
  return text;
}

}  // namespace

TRecorderReader::TRecorderReader(CZK470Doc& doc, Ui& ui, DeviceSearch search)
    : doc_(doc),
      ui_(ui),
      search_(std::move(search)),
      buffer_(kBufferSize),
      patient_(doc.GetClock()),
      recording_(doc.GetClock()) {}

TRecorderReader::~TRecorderReader() {
  // Files and link are closed here because members are destroyed only after this body, which would
  // be after the files have been removed.
  sample_file_.reset();
  voice_file_.reset();
  link_.reset();
  RemoveOwnFiles();
}

void TRecorderReader::RemoveOwnFiles() {
  for (const auto& [kind, path] : own_files_) {
    // Forget the document's name too when it still names this file.
    if (doc_.GetWorkFileName(kind + kStored) == path)
      doc_.DeleteWorkFile(kind + kStored);
    else
      ::unlink(path.c_str());
  }
  own_files_.clear();
}

// Separates the two ways of reading: one review stream with its own head, or single queries for
// blocks and lengths. It also decides about the extra last byte and the command that stops
// sending.
bool TRecorderReader::IsStream130() const {
  return recorder_kind_ == TRecorderProtocol::kKindZK130 || recorder_kind_ == TRecorderProtocol::kKindZK133;
}

bool TRecorderReader::Start() {
  result_path_.clear();
  cancel_.store(false);
  success_ = false;
  const std::string samples = doc_.GetWorkFileName(kRecorderReaderWorkSamples);
  // Entered in the list as soon as the name exists, so a failure further down still gets the file
  // removed.
  if (!samples.empty()) own_files_.emplace_back(kRecorderReaderWorkSamples, samples);
  if (!samples.empty()) (void)sample_lock_.Lock(samples);
  platform::FileStep();
  sample_file_ = std::make_unique<WorkFile>(samples);
  if (samples.empty() || !sample_file_->IsOpen()) {
    ui_.ShowMessage(Format(recorder::RecorderText(recorder::texts::kErrorCreatingFile), samples,
                           WorkFileErrorText(samples.empty() ? ENOENT : sample_file_->Error())));
    return false;
  }

  // Without a search function the kind becomes 9, which matches none of the recorder kinds, so
  // Start returns false below.
  recorder_kind_ = search_ ? search_(doc_) : 9;
  if (recorder_kind_ == TRecorderProtocol::kKindZK131) {
    const std::string raw_voice = doc_.GetWorkFileName(kWorkRawVoice);
    if (!raw_voice.empty()) own_files_.emplace_back(kWorkRawVoice, raw_voice);
    if (!raw_voice.empty()) (void)voice_lock_.Lock(raw_voice);
    platform::FileStep();
    voice_file_ = std::make_unique<WorkFile>(raw_voice);
    if (raw_voice.empty() || !voice_file_->IsOpen()) {
      ui_.ShowMessage(Format(recorder::RecorderText(recorder::texts::kErrorCreatingFile), raw_voice,
                             WorkFileErrorText(raw_voice.empty() ? ENOENT : voice_file_->Error())));
      return false;
    }
  } else {
    // Voice is read from the ZK-131 alone, so a raw voice file that the document still names is
    // dropped for the others.
    doc_.DeleteWorkFile(kWorkRawVoice + kStored);
  }
  if (recorder_kind_ != TRecorderProtocol::kKindZK130 && recorder_kind_ != TRecorderProtocol::kKindZK133 &&
      recorder_kind_ != TRecorderProtocol::kKindZK131)
    return false;
  return Connect();
}

bool TRecorderReader::Connect() {
  const int interface_kind = doc_.GetSettings().Int(SettingKey::kIOPortMode);
  const auto mode_word = static_cast<uint32_t>(doc_.GetSettings().Int(SettingKey::kIOPortBaseAdr));
  link_ = recorder::MakeRecorderLink(interface_kind);
  // The null test comes first, so Open is called only on a link that was really made.
  link_open_ = link_ != nullptr && link_->Open(mode_word, recorder::CurrentRecorder(doc_).DeviceName());
  if (!link_open_) {
    ui_.Beep();
    ui_.ShowMessage(
        platform::LoadString(interface_kind == recorder::kInterfaceCard ? kStrCardDriver : kStrUsbDriver));
    return false;
  }
  return true;
}

// Sets cancel_ in each case but one: after a communication error the user may choose Retry.
// Callers therefore just return, and the loops in Run and ReceiveVoiceArea see from the flag
// whether to repeat or stop.
void TRecorderReader::Report(int report) {
  ui_.Beep();
  switch (report) {
    case kReportNotOpen:
      ui_.ShowMessage(platform::LoadString(
          doc_.GetSettings().Int(SettingKey::kIOPortMode) == recorder::kInterfaceCard ? kStrCardDriver
                                                                                      : kStrUsbDriver));
      break;
    case kReportBrokenOff:
      ui_.ShowMessage(platform::LoadString(kStrBrokenOff));
      break;
    case kReportCommError:
      // Only Cancel stops; Retry lets the caller repeat.
      if (ui_.AskRetry()) return;
      break;
    case kReportNoData:
      ui_.ShowMessage(platform::LoadString(kStrNoData));
      break;
    case kReportEmptyRecorder:
      ui_.ShowMessage(platform::LoadString(kStrEmptyRecorder));
      break;
    default:
      break;
  }
  cancel_.store(true);
}

// Unlike a communication error, a failed write offers no Retry and ends the read-out.
void TRecorderReader::WriteFailed(const std::string& path, int error) {
  ui_.Beep();
  ui_.ShowMessage(
      Format(recorder::RecorderText(recorder::texts::kErrorWritingFile), path, WorkFileErrorText(error)));
  cancel_.store(true);
}

// A false result means that the problem has been shown and cancel_ is set, so the caller only has
// to leave.
bool TRecorderReader::LinkReady() {
  if (link_open_ && link_ && link_->IsOpen()) return true;
  Report(kReportNotOpen);
  return false;
}

void TRecorderReader::Run() {
  // A failed Request has either set cancel_ or been answered with Retry, so the loop repeats only
  // at the user's wish.
  while (!cancel_.load() && !Request()) {
  }
  if (!cancel_.load()) {
    while (!done_ && !cancel_.load()) ReceiveECG();
    // Sent after a cancelled reception too, so that the recorder is told to stop. When the request
    // itself was cancelled this part is skipped.
    if (link_open_) link_->SendText(IsStream130() ? "ExREV\r" : "StopSend\r", false, 0);
  }
  if (recorder_kind_ == TRecorderProtocol::kKindZK131) {
    if (cancel_.load()) return;
    if (voice_length_ > 0) ReceiveVoiceArea();
    if (cancel_.load()) return;
    if (voice_length_ > 0) ConvertVoice();
    if (cancel_.load()) return;
  }
  // After a cancel Finish is left out: success_ stays false and the destructor finds the files
  // still listed.
  if (!cancel_.load()) Finish();
}

void TRecorderReader::ReceiveVoiceArea() {
  bool sent = false;
  while (!sent && !cancel_.load()) {
    if (!LinkReady()) break;
    sent = link_->SendText("GetVoiceDat\r", true, 0) == 1;
    if (!sent) Report(kReportCommError);
  }
  if (!sent) return;
  // The ECG used the same counters and buffer. Without the reset done_ would still be true from
  // FinishECG and no voice would be read.
  received_ = 0;
  done_ = false;
  buffer_count_ = 0;
  empty_reads_ = 0;
  failed_reads_ = 0;
  while (!done_ && !cancel_.load()) ReceiveVoice();
  link_->SendText("StopSend\r", false, 0);
}

bool TRecorderReader::Request() {
  if (!LinkReady()) return false;
  link_->Reset();
  recorder::Clock().SleepMs(500);
  link_->SendText("Reset\r", false, 0);
  recorder::Clock().SleepMs(1000);
  if (IsStream130()) {
    // "REV\r" must be echoed before the start byte goes out. The length of the stream is not known
    // yet; ReadReviewHead takes it from the head.
    if (link_->SendText("REV\r", true, 0) != 1) {
      Report(kReportCommError);
      return false;
    }
    recorder::Clock().SleepMs(250);
    const uint8_t start = TRecorderProtocol::kStartStream;
    link_->SendText(std::span(&start, 1), false, 0);
    return true;
  }
  return RequestZK131();
}

bool TRecorderReader::RequestZK131() {
  const platform::Clock& clock = doc_.GetClock();
  std::vector<uint8_t> answer;
  const auto query = [&](const TRecorderCommand& command, size_t length) {
    // Cleared for each query, so bytes of an earlier answer cannot count towards the length tested
    // below.
    answer.clear();
    const std::vector<uint8_t> frame = command.Frame();
    return link_->Query(frame, length, answer, 0) == recorder::RecorderLink::kQueryOk &&
           answer.size() >= length;
  };
  try {
    if (!query(TRecorderProtocol::Word("GetPatDat"), TRecorderProtocol::kDataBlockSize)) {
      Report(kReportCommError);
      return false;
    }
    const TPatientBlockFields patient_block = TRecorderBlocks::UnpackPatientBlock(answer, clock);

    TAddressBlockFields address_block;
    // Only recorders with this capability are asked for version and address. A missing version
    // fails the request, a missing address block does not.
    if (recorder::CurrentRecorder(doc_).Has72HourCapability()) {
      if (!query(TRecorderProtocol::Word("GetFileVers"), TRecorderProtocol::kLengthAnswerSize)) {
        Report(kReportCommError);
        return false;
      }
      // Masking the top bit keeps the value within a positive int: 0x80000002 becomes 2.
      const auto file_version = static_cast<int>(BigEndian32(answer) & 0x7FFFFFFF);
      // Without the address block the address texts stay empty.
      if (query(TRecorderProtocol::GetFlexBlk(1), TRecorderProtocol::kDataBlockSize))
        address_block = TRecorderBlocks::UnpackAddressBlock(file_version, answer);
    }

    if (!query(TRecorderProtocol::Word("GetRecDat"), TRecorderProtocol::kDataBlockSize)) {
      Report(kReportCommError);
      return false;
    }
    const TRecordingBlockFields recording_block = TRecorderBlocks::UnpackRecordingBlock(answer, clock);

    // Zeroed first, since a retried request may find a length from the attempt before. If the
    // query fails it stays 0 and Run skips the voice.
    voice_length_ = 0;
    if (query(TRecorderProtocol::Word("GetVoicLen"), TRecorderProtocol::kLengthAnswerSize))
      voice_length_ = TRecorderProtocol::ParseLength(answer).value_or(0);

    if (!query(TRecorderProtocol::Word("GetECGlen"), TRecorderProtocol::kLengthAnswerSize)) {
      Report(kReportCommError);
      return false;
    }
    // "No such data" and a length of 0 both end up as 0 here and are reported alike.
    ecg_length_ = TRecorderProtocol::ParseLength(answer).value_or(0);
    if (ecg_length_ == 0) {
      Report(kReportNoData);
      return false;
    }
    // One range covers ECG and voice, because the voice progress continues from the end of the
    // ECG. The 1 makes up for the division: 1500 bytes give a range of 2.
    ui_.SetProgressRange(static_cast<int>((ecg_length_ + voice_length_) / kKilobyte + 1));

    // Filled in only after the queries are through, so a request that fails halfway leaves patient
    // and recording as they were.
    TRecorderBlocks::StoreInRecords(patient_block, address_block, recording_block, patient_, recording_);
  } catch (const platform::IoError&) {
    // A block the recorder garbled is a failed query.
    Report(kReportCommError);
    return false;
  }
  // Written before the samples are asked for, since they follow directly on the next command. If
  // that command fails and is retried, the whole request runs again and replaces the file.
  if (!WriteDocumentFile()) return false;
  if (link_->SendText("GetECGDat\r", true, 0) != 1) {
    Report(kReportCommError);
    return false;
  }
  return true;
}

bool TRecorderReader::WriteDocumentFile() {
  const std::array<int32_t, 2> two_channels = {0, 1};
  document::Context().g_AnalysisChannels.Assign(two_channels);
  document::Context().g_STChannels.Assign(two_channels);

  const int32_t version = doc_.GetHost().GetFileFormatVersion();
  platform::ArchiveWriter ar;
  // The order of these calls is the order in the file and must not change. Both lists are written
  // empty, as nothing has been analysed yet.
  patient_.Serialize(ar, version);
  recording_.Serialize(ar, version);
  TQRSList().Serialize(ar, version);
  TEventList().Serialize(ar, version);

  // A retried request makes a new file; the one before goes.
  for (auto it = own_files_.begin(); it != own_files_.end(); ++it) {
    if (it->first == kRecorderReaderWorkQrs) {
      ::unlink(it->second.c_str());
      // Erasing invalidates the iterator, so the loop has to be left at once.
      own_files_.erase(it);
      break;
    }
  }
  const std::string path = doc_.GetWorkFileName(kRecorderReaderWorkQrs);
  if (path.empty()) {
    // There is no file name to show in this case, so the message names the work directory instead.
    WriteFailed(doc_.GetWorkDirectory(), ENOENT);
    return false;
  }
  own_files_.emplace_back(kRecorderReaderWorkQrs, path);
  platform::FileStep();
  WorkFile file(path);
  // Close is checked as well, because a write error may show up only then.
  if (!file.Write(ar.Bytes()) || !file.Close()) {
    WriteFailed(path, file.Error());
    return false;
  }
  return true;
}

void TRecorderReader::Progress(int64_t bytes) { ui_.SetProgressPos(static_cast<int>(bytes / kKilobyte)); }

// Leaves buffer_count_ alone; the caller resets it after success. A count of 0 writes nothing and
// succeeds.
bool TRecorderReader::Flush(WorkFile& file, size_t count) {
  if (count > 0 && !file.Write(std::span(buffer_.data(), count))) {
    WriteFailed(file.Path(), file.Error());
    return false;
  }
  return true;
}

// Writes full buffers only and leaves the rest for the end of the area. With 65000 bytes waiting
// and 1000 new ones, 535 complete the buffer, 65535 are written and 465 stay. False means that
// cancel_ has been set.
bool TRecorderReader::Append(WorkFile& file, const uint8_t* data, size_t count, bool test_first_buffer) {
  while (count > 0) {
    const size_t take = std::min(count, kBufferSize - buffer_count_);
    std::copy_n(data, take, buffer_.data() + buffer_count_);
    buffer_count_ += take;
    data += take;
    count -= take;
    if (buffer_count_ == kBufferSize) {
      // Made once, on the first full buffer of samples. A recording too short to fill one is
      // tested in FinishECG instead.
      if (test_first_buffer && !data_tested_) {
        data_tested_ = true;
        if (AllBytes(std::span(buffer_.data(), kEmptyTestBytes), 0xFF)) {
          Report(kReportEmptyRecorder);
          return false;
        }
      }
      if (!Flush(file, buffer_count_)) return false;
      buffer_count_ = 0;
      Progress(received_);
    }
  }
  return true;
}

void TRecorderReader::BrokenOff(bool voice) {
  WorkFile& file = voice ? *voice_file_ : *sample_file_;
  // What came is kept in the work file; the read-out ends either way.
  const size_t keep = !voice && IsStream130() && buffer_count_ > 0 ? buffer_count_ - 1 : buffer_count_;
  (void)file.Write(std::span(buffer_.data(), keep));
  buffer_count_ = 0;
  Progress(voice ? ecg_length_ + received_ : received_);
  // 299 bytes of ECG stream count as no recording, 300 as one broken off. Voice is reported as
  // broken off whatever its length. Either report sets cancel_, which ends the loop in Run.
  Report(!voice && received_ < kMinRecordingBytes ? kReportNoData : kReportBrokenOff);
}

// False means that there is nothing to process, and the caller's loop tries again unless BrokenOff
// has cancelled.
bool TRecorderReader::ReadSucceeded(int n, bool voice) {
  if (n == 0) {
    if (++empty_reads_ >= kMaxEmptyReads) BrokenOff(voice);
    return false;
  }
  if (n < 0) {
    if (++failed_reads_ >= kMaxFailedReads) BrokenOff(voice);
    return false;
  }
  // Only arriving bytes clear the counters. A failed read, an empty one and another failed one
  // therefore reach the limit of 2.
  empty_reads_ = 0;
  failed_reads_ = 0;
  return true;
}

void TRecorderReader::ReceiveECG() {
  const int n = link_->Read(recorder_kind_ == TRecorderProtocol::kKindZK131);
  if (!ReadSucceeded(n, false)) return;
  std::span<const uint8_t> bytes = link_->Received();
  // Nothing past the announced end belongs to the recording.
  if (ecg_length_ > 0)
    bytes = bytes.first(std::min<size_t>(bytes.size(), static_cast<size_t>(ecg_length_ - received_)));
  // Fixed before the bytes are appended, because ReadReviewHead sets ecg_length_ further down in
  // the same call.
  const bool head_pending = IsStream130() && ecg_length_ == 0;
  // Until the head is read the buffer holds the head; it is never flushed that early.
  if (!Append(*sample_file_, bytes.data(), bytes.size(), !head_pending)) return;
  received_ += static_cast<int64_t>(bytes.size());

  // At least 501 bytes are there by then, more than the 295 that the latest possible head needs. A
  // shorter stream does not get this far and ends through the empty reads.
  if (head_pending && received_ > kReviewHeadWait) {
    ReadReviewHead();
    if (cancel_.load()) return;
  }
  // Tested after the head in the same call, as a short recording may already be complete in the
  // buffer.
  if (ecg_length_ > 0 && received_ >= ecg_length_) FinishECG();
}

void TRecorderReader::FinishECG() {
  // Reached untested only when no full buffer of samples came along. With fewer than 32 bytes the
  // test uses those there are.
  if (!data_tested_) {
    data_tested_ = true;
    const std::span<const uint8_t> first(buffer_.data(), std::min(buffer_count_, kEmptyTestBytes));
    if (AllBytes(first, 0x00) || AllBytes(first, 0xFF)) {
      Report(kReportEmptyRecorder);
      return;
    }
  }
  // The review stream ends with a byte that is no sample.
  const size_t keep = IsStream130() && buffer_count_ > 0 ? buffer_count_ - 1 : buffer_count_;
  if (!Flush(*sample_file_, keep)) return;
  buffer_count_ = 0;
  Progress(received_);
  // When voice follows, the beep waits until ReceiveVoice has finished.
  if (voice_length_ == 0) ui_.Beep();
  done_ = true;
}

void TRecorderReader::ReadReviewHead() {
  const std::span<const uint8_t> stream(buffer_.data(), buffer_count_);
  TRecorderReviewHead head;
  try {
    head = TRecorderProtocol::ParseReviewHead(stream);
  } catch (const platform::IoError&) {
    Report(kReportBrokenOff);
    return;
  }
  ecg_length_ = head.data_length;
  // The length counts the whole stream with its head, so it must lie beyond the first ECG byte. A
  // set top bit means no data, as in ParseLength.
  if (head.data_length == 0 || (head.data_length & 0x80000000U) != 0 ||
      ecg_length_ <= static_cast<int64_t>(head.ecg_offset)) {
    ecg_length_ = 0;
    Report(kReportNoData);
    return;
  }
  // The sample data begin behind the head; what came beyond the announced end is dropped.
  const size_t end =
      std::min(buffer_count_, static_cast<size_t>(std::min<int64_t>(ecg_length_, kBufferSize)));
  const size_t begin = std::min(head.ecg_offset, end);
  // Source and destination overlap, which std::copy allows because it moves towards the front.
  // With the ECG at 266 and 501 bytes of a long stream received, 235 bytes move to the start.
  std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(begin),
            buffer_.begin() + static_cast<std::ptrdiff_t>(end), buffer_.begin());
  buffer_count_ = end - begin;
  // Still counts the head although that has left the buffer, because ecg_length_ counts it too and
  // the two are compared for the end.
  received_ = std::min<int64_t>(received_, ecg_length_);

  const platform::LocalDateTime now = doc_.GetClock().Now();
  const TRecorderPatientRecord& r = head.record;
  recording_.identity_text = head.type;
  patient_.surname = r.last_name;
  patient_.first_name = r.first_name;
  patient_.patient_id = r.pat_id;
  // A blank date field is decoded as 0 and taken as not given: the birth date becomes today, the
  // start date yesterday and the start time the present time.
  patient_.birth_date =
      r.date_of_birth != 0.0 ? platform::OleDateTime{0, r.date_of_birth} : document::OleDateOnly(now);
  patient_.sex = r.sex;
  patient_.height = r.height;
  patient_.weight = r.weight;
  patient_.pacemaker = r.pace_maker ? 1 : 0;
  platform::OleDateTime yesterday = document::OleDateOnly(now);
  yesterday.days -= 1.0;
  recording_.start_date = r.start_date != 0.0 ? platform::OleDateTime{0, r.start_date} : yesterday;
  recording_.start_time =
      r.start_time != 0.0 ? platform::OleDateTime{0, r.start_time} : document::OleTimeOnly(now);
  recording_.pacemaker_recording = r.pace_maker_detection ? 1 : 0;

  // For the review stream the patient data come only with the head, so the document file cannot be
  // written earlier. A failure has already set cancel_.
  if (!WriteDocumentFile()) return;
  ui_.SetProgressRange(static_cast<int>(ecg_length_ / kKilobyte));
}

void TRecorderReader::ReceiveVoice() {
  const int n = link_->Read(true);
  if (!ReadSucceeded(n, true)) return;
  std::span<const uint8_t> bytes = link_->Received();
  // The difference stays positive, since the loop ends as soon as received_ reaches the voice
  // length.
  bytes = bytes.first(std::min<size_t>(bytes.size(), static_cast<size_t>(voice_length_ - received_)));
  if (!Append(*voice_file_, bytes.data(), bytes.size(), false)) return;
  received_ += static_cast<int64_t>(bytes.size());
  if (received_ >= voice_length_) {
    // Append has written only full buffers, so the remainder must go out before the area counts as
    // done.
    if (!Flush(*voice_file_, buffer_count_)) return;
    buffer_count_ = 0;
    Progress(ecg_length_ + received_);
    ui_.Beep();
    done_ = true;
  }
}

void TRecorderReader::ConvertVoice() {
  // Closed first, because the conversion reads the file by its name and needs all bytes in it.
  if (!voice_file_->Close()) {
    WriteFailed(voice_file_->Path(), voice_file_->Error());
    return;
  }
  const std::string wave = doc_.GetWorkFileName(kWorkVoiceWave);
  if (!wave.empty()) own_files_.emplace_back(kWorkVoiceWave, wave);
  std::string error;
  // An empty name skips the conversion and leaves error empty, so the message falls back on the
  // general text. Neither case sets cancel_.
  if (wave.empty() ||
      !CZK470Doc::ConvertVoiceToWave(doc_.GetWorkFileName(kWorkRawVoice + kStored), wave, error)) {
    ui_.Beep();
    ui_.ShowMessage(error.empty() ? Format(recorder::RecorderText(recorder::texts::kErrorCreatingFile), wave,
                                           std::strerror(ENOENT))
                                  : error);
    // A recording without its voice is still a recording.
    if (!wave.empty()) doc_.DeleteWorkFile(kWorkVoiceWave + kStored);
  }
  // Deleted whether or not the conversion worked: the raw data served only as its source.
  doc_.DeleteWorkFile(kWorkRawVoice + kStored);
}

void TRecorderReader::Finish() {
  // The samples must be completely written before naming, which may move the files.
  if (!sample_file_->Close()) {
    WriteFailed(sample_file_->Path(), sample_file_->Error());
    return;
  }
  // Asked for beforehand, because moved_ compares the result with the place where the file was
  // until now.
  const std::string work_qrs = doc_.GetWorkFileName(kRecorderReaderWorkQrs + kStored);
  result_path_ = NameNewRecording(doc_, patient_.surname, patient_.first_name, recording_.GetStartDateText(),
                                  recording_.GetStartTimeText());
  // Without a name success_ stays false and own_files_ stays filled, so the destructor removes the
  // files.
  if (result_path_.empty()) return;
  moved_ = result_path_ != work_qrs;
  // Moved, deleted as duplicates, or opened from where they are: no longer ours to remove.
  own_files_.clear();
  success_ = true;
}
