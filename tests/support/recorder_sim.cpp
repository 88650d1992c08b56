/*
 * Plays the recorder's end of the serial link for tests. RecorderModel takes command bytes and
 * returns echoes and answers, while its data streams are fetched separately; Rx3Model sends
 * numbered blocks with checksums, driven by ACK and NAK. The models do no input or output
 * themselves: PtyRecorder puts one of them behind a pseudo-terminal, where a thread moves the
 * bytes and holds a lock while it uses the model. SimConfig carries the recorder's content and the
 * faults to play, and WriteCardImage writes the same content as a card file.
 */
#include "support/recorder_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "recorder/raw/raw_file_header.h"
#include "recorder/recorder_clock.h"
#include "recorder/usb_converter.h"
#include "support/ecg_synthesizer.h"

namespace recsim {
namespace {

using Bytes = std::vector<uint8_t>;

// The three fields of the Ident answer, filled up with spaces, make 7 + 9 + 9 = 25 bytes.
constexpr size_t kIdentTypeWidth = 7;
constexpr size_t kIdentVersionWidth = 9;
constexpr size_t kIdentSerialWidth = 9;
constexpr size_t kHeadTypeWidth = 16;
constexpr size_t kHeadUnused = 4;
// The ff_start fault overwrites this many bytes at the start of the ECG with 0xFF, fewer when the
// ECG is shorter.
constexpr size_t kEmptyStartBytes = 32;
// Answered in place of a length when there is no voice or no voice event data.
constexpr uint32_t kNoData = 0x80000000u;
// Garbage without a line end is dropped once it grows past this; a word is never this long.
constexpr size_t kMaxWordBytes = 64;

// Keeps the low size bytes, most significant first: 0x1234 gives 12 34 in two bytes and 00 00 12
// 34 in four. size may be at most 4, the width of value.
Bytes BigEndian(uint32_t value, size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[size - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

void Append(Bytes& out, std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Adds exactly width bytes: a short text is filled with spaces and a long one cut, so the fields
// behind it keep their places.
void AppendPadded(Bytes& out, std::string_view text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
}

// Fault settings may name a command with or without its closing CR; the words they are compared
// with have none.
std::string Normalized(std::string_view word) {
  std::string w(word);
  while (!w.empty() && w.back() == '\r') w.pop_back();
  return w;
}

// An empty setting matches nothing, kEveryCommand matches every word. word must come without its
// CR.
bool Matches(const std::string& setting, const std::string& word) {
  return !setting.empty() && (setting == kEveryCommand || Normalized(setting) == word);
}

// TakeWord skips other bytes in front of a command. TakeFlexNumber reads such a byte as the next
// command and not as a block number.
bool IsWordStart(uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         byte == TRecorderProtocol::kStartStream;
}

// Steady real time for timeouts, quiet and throttling. recorder::Clock() may be a test's scaled
// clock and is not used for these.
int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::vector<int16_t>> TestWave(int channels) {
  // One second of a slow sine per channel, each a little larger than the one before.
  constexpr int kFrames = 125;
  // The values make one full period, so MonitorFrames can repeat them without a jump. The
  // amplitudes are 200, 300, 400 and so on.
  std::vector<std::vector<int16_t>> wave(static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < kFrames; ++i)
      wave[static_cast<size_t>(c)].push_back(
          static_cast<int16_t>(std::lround((200 + 100 * c) * std::sin(2 * std::numbers::pi * i / kFrames))));
  return wave;
}

}  // namespace

// SimConfig

std::vector<uint8_t> SimConfig::VoiceFileBytes() const {
  // Without voice there is no header either, so the voice stream is empty too.
  if (voice.empty()) return {};
  recorder::TRawVoiceHeader head;
  head.VoicFormat = 1;
  head.VoicFreq = 8000;
  head.VoicBitsStorage = 8;
  head.VoicBitsSnd = 8;
  // At 8 bits a sample the byte count is the sample count.
  head.VoicNSample = static_cast<uint32_t>(voice.size());
  const auto packed = head.Pack();
  Bytes file(packed.begin(), packed.end());
  Append(file, voice);
  return file;
}

// An explicit type wins over the kind, and a kind other than the two named here counts as ZK-131.
std::string SimConfig::TypeText() const {
  if (!type.empty()) return type;
  switch (kind) {
    case TRecorderProtocol::kKindZK130:
      return "ZK-130";
    case TRecorderProtocol::kKindZK133:
      return "ZK-133";
    default:
      return "ZK-131";
  }
}

// Gives a recorder with a patient, a recording and an address, but puts in no ECG, voice or
// monitor samples. The patient block and the review record hold different patients, so a test can
// tell which of them a program has read.
SimConfig SimConfig::ForKind(int kind) {
  SimConfig config;
  config.kind = kind;
  // The two-channel family echoes the patient record like any command; without it "PDat" fails.
  config.echo_data = kind != TRecorderProtocol::kKindZK131;
  TPatientBlockFields patient;
  patient.pat_nr = "4711";
  patient.last_name = "Muster";
  patient.first_name = "Erika";
  patient.date_of_birth = {0, 18606.0};  // 8 December 1950
  patient.age = 75;
  patient.race = 1;
  patient.sex = 1;
  patient.height = 168;
  patient.weight = 64;
  config.patient_block = TRecorderBlocks::PackPatientBlock(patient);

  TRecordingBlockFields recording;
  recording.recording_date = {0, 46364.0};  // 8 December 2026
  recording.recording_time = {0, 0.4375};   // 10:30
  recording.recording_type = 7;
  // The block holds copies of the type, version and serial as they are now. A test that changes
  // them in the config afterwards must pack the block again, or it will differ from the Ident
  // answer.
  recording.dev_type = config.TypeText();
  recording.dev_version = config.version;
  recording.dev_serial = config.serial;
  config.recording_block = TRecorderBlocks::PackRecordingBlock(recording);

  TAddressBlockFields address{"Hauptstr. 1\r\n12345 Musterstadt", "0123 456789", "K12"};
  // Number 1 is the address block, the one WriteCardImage looks up.
  config.flex_blocks[1] = TRecorderBlocks::PackAddressBlock(TRecorderBlocks::kAddressFileVersion, address);

  config.review_record.last_name = "Muster";
  config.review_record.first_name = "Max";
  config.review_record.pat_id = "0815";
  config.review_record.date_of_birth = 18000;
  config.review_record.sex = 2;
  config.review_record.height = 180;
  config.review_record.weight = 80;
  // The same day and time as in the recording block, so both ways of reading give one start.
  config.review_record.start_date = 46364;
  config.review_record.start_time = 0.4375;
  return config;
}

// The compressed ECG and the monitor samples come from one generated signal, so the read-out and
// the live monitor show the same heart beats. The seed is passed on to the generator; voice_bytes
// counts only for kKindZK131.
SimConfig SimConfig::WithSyntheticEcg(int kind, int minutes, uint64_t seed, size_t voice_bytes) {
  SimConfig config = ForKind(kind);
  testsupport::SynthOptions options;
  options.seed = seed;
  options.duration_s = minutes * 60;
  // At least two channels are generated whatever the kind; MonitorFrames sends only as many as
  // ChannelCount says.
  options.channels = std::max(2, config.ChannelCount());
  testsupport::SyntheticEcg ecg = testsupport::GenerateSyntheticEcg(options);
  config.ecg = std::move(ecg.cmp_bytes);
  // Store units of 5 microvolts; the monitor's 12 bits hold about +-10 mV at the same scale.
  for (const auto& channel : ecg.samples) {
    std::vector<int16_t> samples;
    samples.reserve(channel.size());
    for (const int16_t s : channel) samples.push_back(static_cast<int16_t>(std::clamp<int>(s, -2048, 2047)));
    config.monitor.push_back(std::move(samples));
  }
  if (kind == TRecorderProtocol::kKindZK131) {
    // Unsigned samples around 128 with an amplitude of 60, so they stay between 68 and 188.
    config.voice.resize(voice_bytes);
    for (size_t i = 0; i < voice_bytes; ++i)
      config.voice[i] = static_cast<uint8_t>(128 + std::lround(60 * std::sin(static_cast<double>(i) / 7.0)));
  }
  return config;
}

// RecorderModel

RecorderModel::RecorderModel(SimConfig config) : config_(std::move(config)) {}

std::vector<std::string> RecorderModel::CommandWords() const {
  std::vector<std::string> words;
  words.reserve(log_.size());
  for (const auto& c : log_) words.push_back(c.word);
  return words;
}

std::optional<TRecorderBlocks::Block> RecorderModel::FlexBlock(uint8_t number) const {
  const auto it = config_.flex_blocks.find(number);
  if (it == config_.flex_blocks.end()) return std::nullopt;
  return it->second;
}

// Covers both silence faults, the one for all commands and the one for a single word. A silenced
// command is still logged by Handle, but it is neither echoed nor carried out.
bool RecorderModel::IsSilent(const std::string& word) const {
  return config_.faults.silent ||
         (!config_.faults.silent_word.empty() && Normalized(config_.faults.silent_word) == word);
}

// The bytes that follow the word's CR; SetFlexBlk has the block number in front of its block. With
// 0, TakeArgument carries the word out at once. GetFlexBlk is not here because its number may be
// missing, which TakeFlexNumber and Idle settle.
size_t RecorderModel::ArgumentSize(const std::string& word) const {
  if (word == "SetPatDat" || word == "SetRecDat") return TRecorderProtocol::kDataBlockSize;
  if (word == "SetFlexBlk") return 1 + TRecorderProtocol::kDataBlockSize;
  if (word == "SetFileVers") return 4;
  if (word == "SetRecLen") return 2;
  if (word == "PDat") return TRecorderProtocol::kPatientRecordSize;
  return 0;
}

void RecorderModel::Echo(const std::string& word, std::span<const uint8_t> text, Bytes& out) const {
  if (IsSilent(word)) return;
  // out may already hold earlier replies, so the start of this echo is noted. Under bad_echo an
  // 'R' (0x52) goes out as 'r' (0x72).
  const size_t first = out.size();
  Append(out, text);
  // A flipped case bit is enough for the sender's comparison to fail.
  if (Matches(config_.faults.bad_echo, word) && out.size() > first) out[first] ^= 0x20;
}

void RecorderModel::Answer(const std::string& word, std::span<const uint8_t> answer, Bytes& out) const {
  if (IsSilent(word)) return;
  // Half of an answer goes out, rounded down: 12 of the 25 Ident bytes.
  if (Matches(config_.faults.short_answer, word)) answer = answer.first(answer.size() / 2);
  Append(out, answer);
}

// Takes bytes in whatever pieces they arrive, and input_ keeps an unfinished command for the next
// call. The order of the three steps matters: a pending number or argument comes first, because
// its bytes would otherwise be read as command words. From "PMOn\rRe" the model carries out PMOn
// and keeps "Re".
std::vector<uint8_t> RecorderModel::Receive(std::span<const uint8_t> bytes, int64_t clock_ms) {
  clock_ms_ = clock_ms;
  Append(input_, bytes);
  Bytes out;
  for (;;) {
    const bool took = flex_number_pending_      ? TakeFlexNumber(out)
                      : !argument_word_.empty() ? TakeArgument(out)
                                                : TakeWord(out);
    if (!took) break;
  }
  return out;
}

bool RecorderModel::TakeFlexNumber(Bytes& out) {
  if (input_.empty()) return false;
  flex_number_pending_ = false;
  // The byte stays in input_ as the start of the next command, and GetFlexBlk runs without a
  // number. A block number must therefore not be the code of a letter, such as 65 for 'A', or the
  // start byte.
  if (IsWordStart(input_.front())) {
    Handle("GetFlexBlk", {}, out);
  } else {
    const uint8_t number = input_.front();
    input_.erase(input_.begin());
    Handle("GetFlexBlk", {number}, out);
  }
  return true;
}

// Also carries out words without an argument: argument_size_ is 0 for them, so no bytes are taken
// and Handle gets empty data. Otherwise nothing happens until the argument is complete.
bool RecorderModel::TakeArgument(Bytes& out) {
  if (input_.size() < argument_size_) return false;
  Bytes data(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(argument_size_));
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(argument_size_));
  // The data's echo goes out ahead of the answer that Handle may add.
  if (config_.echo_data && !data.empty() && !IsSilent(argument_word_)) Append(out, data);
  const std::string word = std::move(argument_word_);
  // Receive takes an empty argument_word_ as the sign that a new word is due. A moved-from string
  // need not be empty, so it is cleared.
  argument_word_.clear();
  Handle(word, std::move(data), out);
  return true;
}

bool RecorderModel::TakeWord(Bytes& out) {
  if (input_.empty()) return false;
  // The start byte has no CR behind it, so it must be looked for before the search for one.
  if (input_.front() == TRecorderProtocol::kStartStream) {
    input_.erase(input_.begin());
    Handle(std::string(kStartStreamWord), {}, out);
    return true;
  }
  const auto cr = std::find(input_.begin(), input_.end(), '\r');
  if (cr == input_.end()) {
    // The newest byte stays, as it may begin a word.
    if (input_.size() > kMaxWordBytes) input_.erase(input_.begin(), input_.end() - 1);
    return false;
  }
  // Stray bytes before a word (fill bytes, a cut command) are not part of it.
  auto first = input_.begin();
  while (first != cr && !IsWordStart(*first)) ++first;
  // A lone CR gives an empty word. It is echoed, but argument_word_ then stays empty, so it is
  // neither logged nor handled.
  std::string word(first, cr);
  // Counts from the start of input_, so stray bytes are removed together with the word; text
  // starts at the word, so they are not echoed.
  const size_t text_size = static_cast<size_t>(cr - input_.begin()) + 1;
  // The echo waits here, since it includes the number byte and nothing tells yet whether one will
  // come. Handle sends it later.
  if (word == "GetFlexBlk") {
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(text_size));
    flex_number_pending_ = true;
    return true;
  }
  const Bytes text(first, cr + 1);
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(text_size));
  Echo(word, text, out);
  // The word is echoed at once; its data may follow later ("PDat\r" waits 500 ms for its record).
  argument_word_ = word;
  argument_size_ = ArgumentSize(word);
  return true;
}

// Called after some quiet on the line. It ends the wait for GetFlexBlk's optional number; other
// unfinished input stays in input_.
std::vector<uint8_t> RecorderModel::Idle(int64_t clock_ms) {
  clock_ms_ = clock_ms;
  Bytes out;
  if (flex_number_pending_) {
    flex_number_pending_ = false;
    Handle("GetFlexBlk", {}, out);
  }
  return out;
}

// Carries out one complete command, whose echo has gone out before, except for GetFlexBlk and the
// start byte. Logging comes first, so that a test also sees the commands that a fault keeps
// silent.
void RecorderModel::Handle(const std::string& word, Bytes data, Bytes& out) {
  log_.push_back({word, data, clock_ms_});
  const bool sd = config_.kind == TRecorderProtocol::kKindZK131;
  // Flex blocks, the file version and the recording length need this firmware. Without it their
  // words are echoed and have no other effect.
  const bool fw120 =
      sd && TRecorderIdent{config_.TypeText(), config_.version, config_.serial}.HasFirmware120();
  auto answer = [&](std::span<const uint8_t> bytes) { Answer(word, bytes, out); };
  auto answer16 = [&](uint32_t value) { answer(BigEndian(value, TRecorderProtocol::kStatusAnswerSize)); };
  auto answer32 = [&](uint32_t value) { answer(BigEndian(value, TRecorderProtocol::kLengthAnswerSize)); };

  if (word == kStartStreamWord) {
    // The start byte is not echoed: the stream's first byte is already data.
    if (IsSilent(word)) return;
    // MON and REV only arm the recorder, and this byte starts what was armed last. It then
    // disarms, so a second start byte does nothing.
    if (armed_ == "MON")
      StartStream(Stream::kMonitor);
    else if (armed_ == "REV" && !sd)
      StartStream(Stream::kReview);
    armed_.clear();
    return;
  }
  if (word == "GetFlexBlk") {
    const uint8_t number = data.empty() ? 0 : data.front();
    Bytes text{'G', 'e', 't', 'F', 'l', 'e', 'x', 'B', 'l', 'k', '\r'};
    if (!data.empty()) text.push_back(number);
    Echo(word, text, out);
    if (!fw120) return;
    TRecorderBlocks::Block block;
    // A number without a stored block is answered with spaces behind the number, not with silence.
    if (const auto stored = FlexBlock(number)) {
      block = *stored;
    } else {
      block.fill(' ');
      block[0] = number;
    }
    answer(block);
    return;
  }
  if (IsSilent(word)) {
    // Unheard: nothing changes.
    return;
  }

  if (word == "Reset") {
    StopStream();
    armed_.clear();
  } else if (word == "MON") {
    armed_ = "MON";
  } else if (word == "REV") {
    armed_ = "REV";
  } else if (word == "ExMON" || word == "ExREV" || word == "StopSend") {
    StopStream();
  } else if (word == "Ident") {
    // Other kinds echo the word and send no ident behind it.
    if (!sd) return;
    Bytes ident;
    AppendPadded(ident, config_.TypeText(), kIdentTypeWidth);
    AppendPadded(ident, config_.version, kIdentVersionWidth);
    AppendPadded(ident, config_.serial, kIdentSerialWidth);
    answer(ident);
  } else if (!sd) {
    // For kinds other than kKindZK131 the chain ends in this branch, so the words further down are
    // echoed by them without an answer or an effect.
    if (word == "PDat" && data.size() == TRecorderProtocol::kPatientRecordSize)
      pdat_ = data;
    else if (word == "PMOn" || word == "PMOff")
      pacemaker_detection_ = word == "PMOn";
    else if (word == "REC")
      recording_ = true;
  } else if (word == "GetPatDat") {
    answer(config_.patient_block);
  } else if (word == "GetRecDat") {
    answer(config_.recording_block);
  } else if (word == "SetPatDat") {
    // TakeArgument has waited for exactly ArgumentSize bytes, so neither this nor the Set commands
    // below check the length of data.
    std::copy(data.begin(), data.end(), config_.patient_block.begin());
  } else if (word == "SetRecDat") {
    std::copy(data.begin(), data.end(), config_.recording_block.begin());
  } else if (word == "SetFlexBlk") {
    if (!fw120) return;
    TRecorderBlocks::Block block;
    // Byte 0 is the number the block is stored under; the block itself starts at byte 1.
    std::copy(data.begin() + 1, data.end(), block.begin());
    config_.flex_blocks[data[0]] = block;
  } else if (word == "SetFileVers") {
    if (!fw120) return;
    config_.file_version =
        (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
  } else if (word == "GetFileVers") {
    if (fw120) answer32(config_.file_version);
  } else if (word == "SetRecLen") {
    // Most significant byte first: 00 48 is 72 hours.
    if (fw120) rec_len_hours_ = (data[0] << 8) | data[1];
  } else if (word == "GetECGlen") {
    answer32(static_cast<uint32_t>(config_.ecg.size()));
  } else if (word == "GetVoicLen") {
    // The length includes the header that VoiceFileBytes puts in front, as the voice stream does.
    answer32(config_.voice.empty() ? kNoData : static_cast<uint32_t>(config_.VoiceFileBytes().size()));
  } else if (word == "GetVoicEvLen") {
    answer32(config_.voice_events.empty() ? kNoData : static_cast<uint32_t>(config_.voice_events.size()));
  } else if (word == "GetECGDat") {
    StartStream(Stream::kEcg);
  } else if (word == "GetVoiceDat") {
    StartStream(Stream::kVoice);
  } else if (word == "GetVoiceEvent") {
    StartStream(Stream::kVoiceEvents);
  } else if (word == "BATStat") {
    answer16(config_.battery_hours);
  } else if (word == "MMCStat") {
    // Each poll during formatting uses up one of the busy answers. With format_status_polls at 2,
    // the answers after MMCFormat are 6, 6 and then the card status, which that command has set to
    // 1.
    if (format_polls_left_ > 0) {
      --format_polls_left_;
      answer16(6);
    } else {
      answer16(config_.card_status);
    }
  } else if (word == "MMCSize") {
    answer16(config_.card_size_mb);
  } else if (word == "MMCHour") {
    answer16(config_.card_hours);
  } else if (word == "MMCFormat") {
    ++format_count_;
    format_polls_left_ = config_.format_status_polls;
    config_.card_status = 1;
  } else if (word == "REC") {
    recording_ = true;
    // A new REC starts both waits of RECStat again, the one by polls and the one by time.
    rec_stat_polls_ = 0;
    rec_start_ms_ = clock_ms_;
  } else if (word == "RECStat") {
    // Without a clock (times below 0) a configured wait by time does not end.
    const bool starting =
        config_.rec_stat_idle_ms > 0 &&
        (clock_ms_ < 0 || rec_start_ms_ < 0 || clock_ms_ - rec_start_ms_ < config_.rec_stat_idle_ms);
    // The poll counter moves only while recording and not stuck. It also moves while the time is
    // still running, so the two waits run side by side. With rec_stat_idle_polls at 2 the first
    // two polls give 0 and the third gives rec_status, once the time has passed as well.
    if (!recording_ || config_.faults.rec_stat_stuck || rec_stat_polls_++ < config_.rec_stat_idle_polls ||
        starting)
      answer16(0);
    else
      answer16(config_.rec_status);
  } else if (word == "PMOn" || word == "PMOff") {
    pacemaker_detection_ = word == "PMOn";
  }
  // Every other word (test commands, setup, unknown words) is echoed and otherwise ignored.
}

// Counts the prefix, the head, the ECG and the end byte (the 1). A change to the layout in
// ReviewStreamBytes must be made here too.
uint32_t RecorderModel::ReviewLength() const {
  return static_cast<uint32_t>(config_.review_prefix + TRecorderProtocol::kReviewHeadSize +
                               config_.ecg.size() + 1);
}

std::vector<uint8_t> RecorderModel::ReviewStreamBytes() const {
  Bytes stream(config_.review_prefix, 0x00);
  stream.push_back('=');
  stream.push_back(0x81);
  Append(stream, BigEndian(ReviewLength(), 4));
  AppendPadded(stream, config_.TypeText(), kHeadTypeWidth);
  // A patient record received with PDat goes back as it came; until then the configured one is
  // encoded.
  Append(stream, pdat_ ? *pdat_ : TRecorderProtocol::EncodePatientRecord(config_.review_record));
  stream.insert(stream.end(), kHeadUnused, 0x00);
  // The ff_start fault overwrites from here on, so the head in front of the ECG stays readable.
  const size_t ecg_start = stream.size();
  Append(stream, config_.ecg);
  if (config_.faults.ff_start)
    std::fill_n(stream.begin() + static_cast<std::ptrdiff_t>(ecg_start),
                std::min(kEmptyStartBytes, config_.ecg.size()), 0xFF);
  // One end byte that the read-out leaves out of the sample file.
  stream.push_back(0x00);
  return stream;
}

// The bytes of the stream that has just been selected, built once at its start. The monitor has
// none, because MonitorFrames makes its frames when they are asked for.
std::vector<uint8_t> RecorderModel::StreamSource() const {
  switch (stream_) {
    case Stream::kReview:
      return ReviewStreamBytes();
    case Stream::kEcg: {
      Bytes ecg = config_.ecg;
      if (config_.faults.ff_start) std::fill_n(ecg.begin(), std::min(kEmptyStartBytes, ecg.size()), 0xFF);
      return ecg;
    }
    case Stream::kVoice:
      return config_.VoiceFileBytes();
    case Stream::kVoiceEvents:
      return config_.voice_events;
    default:
      return {};
  }
}

void RecorderModel::StartStream(Stream stream) {
  // Must be set before StreamSource is called, which goes by it. Starting a stream while another
  // runs replaces that one.
  stream_ = stream;
  stream_data_ = StreamSource();
  stream_pos_ = 0;
  stream_sent_ = 0;
  // -1 leaves it to the first timed call of MonitorFrames to fix the start, so no frames pile up
  // before anyone asks for them.
  monitor_start_ms_ = -1;
  monitor_frames_ = 0;
}

// stream_sent_ is left alone, so the count of the ended stream stands until the next start.
void RecorderModel::StopStream() {
  stream_ = Stream::kNone;
  stream_data_.clear();
  stream_pos_ = 0;
}

// Splits each 12-bit value into its upper five and lower seven bits. 1000 is 0x3E8 and becomes 07
// 68, or 87 68 as the first channel and C7 68 with the marker; -1 is 0xFFF and becomes 1F 7F.
std::vector<uint8_t> RecorderModel::EncodeMonitorFrame(std::span<const int> values, bool marker) {
  Bytes frame;
  for (size_t c = 0; c < values.size(); ++c) {
    const auto raw = static_cast<uint32_t>(std::clamp(values[c], -2048, 2047)) & 0xFFF;
    uint8_t high = static_cast<uint8_t>((raw >> 7) & 0x1F);
    if (c == 0) {
      // Only the first byte of a frame has bit 7: that is how the receiver finds frames.
      high |= 0x80;
      if (marker) high |= 0x40;
    }
    frame.push_back(high);
    frame.push_back(static_cast<uint8_t>(raw & 0x7F));
  }
  return frame;
}

// With a clock, gives the frames that have come due since the first call, as far as they fit; the
// others stay due for the next call. With a negative clock it fills max_bytes. Only whole frames
// go out, so a remainder of max_bytes is not used.
std::vector<uint8_t> RecorderModel::MonitorFrames(size_t max_bytes, int64_t clock_ms) {
  const int channels = config_.ChannelCount();
  if (config_.monitor.empty()) config_.monitor = TestWave(channels);
  const size_t frame_bytes = 2 * static_cast<size_t>(channels);
  int64_t due = static_cast<int64_t>(max_bytes / frame_bytes);
  if (clock_ms >= 0) {
    if (monitor_start_ms_ < 0) monitor_start_ms_ = clock_ms;
    // The 1 makes the first frame due at once. At 125 Hz, 80 ms after the start, 80 * 125 / 1000 +
    // 1 = 11 frames are due in all; if 5 have gone out, 6 follow.
    const int64_t total = (clock_ms - monitor_start_ms_) * config_.monitor_rate_hz / 1000 + 1;
    due = std::min(due, total - monitor_frames_);
  }
  Bytes out;
  std::vector<int> values(static_cast<size_t>(channels));
  for (int64_t f = 0; f < due; ++f, ++monitor_frames_) {
    for (int c = 0; c < channels; ++c) {
      // Channels beyond the configured ones repeat the last of them, and each one starts over at
      // the end of its own samples.
      const auto& source = config_.monitor[std::min(static_cast<size_t>(c), config_.monitor.size() - 1)];
      const int sample = source.empty() ? 0 : source[static_cast<size_t>(monitor_frames_) % source.size()];
      values[static_cast<size_t>(c)] = sample;
    }
    const bool marker =
        config_.monitor_marker_period > 0 && monitor_frames_ % config_.monitor_marker_period == 0;
    Append(out, EncodeMonitorFrame(values, marker));
  }
  return out;
}

// Hands out the next piece of the running stream. A file stream that has reached its end stays
// active and gives nothing more until a command stops or replaces it.
std::vector<uint8_t> RecorderModel::NextStreamBytes(size_t max_bytes, int64_t clock_ms) {
  if (stream_ == Stream::kNone || config_.faults.silent) return {};
  // With cut_stream_after at 1000 and 900 bytes sent, at most 100 more go out, then none, while
  // the stream still counts as running.
  if (config_.faults.cut_stream_after >= 0)
    max_bytes = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(max_bytes),
                          std::max<int64_t>(0, config_.faults.cut_stream_after - stream_sent_)));
  Bytes out;
  if (stream_ == Stream::kMonitor) {
    out = MonitorFrames(max_bytes, clock_ms);
  } else {
    const size_t n = std::min(max_bytes, stream_data_.size() - stream_pos_);
    out.assign(stream_data_.begin() + static_cast<std::ptrdiff_t>(stream_pos_),
               stream_data_.begin() + static_cast<std::ptrdiff_t>(stream_pos_ + n));
    stream_pos_ += n;
  }
  stream_sent_ += static_cast<int64_t>(out.size());
  return out;
}

std::vector<uint8_t> RecorderModel::DrainStream() {
  // The monitor has no end to drain to, so it is asked for no bytes.
  if (stream_ == Stream::kMonitor) return NextStreamBytes(0);
  return NextStreamBytes(stream_data_.size());
}

// Rx3Model

std::vector<uint8_t> Rx3Model::MakeBlock(uint8_t number, std::span<const uint8_t> data128) {
  // A block is 01, its number, the number's complement, the data and a checksum. Number 5 goes
  // with FA, and the checksum is the low byte of the sum of all bytes before it. Data shorter than
  // 128 bytes leaves zeros behind it.
  Bytes block(kBlockSize, 0);
  block[0] = 0x01;
  block[1] = number;
  block[2] = static_cast<uint8_t>(~number);
  std::copy_n(data128.begin(), std::min<size_t>(128, data128.size()), block.begin() + 3);
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < kBlockSize; ++i) sum += block[i];
  block[kBlockSize - 1] = static_cast<uint8_t>(sum);
  return block;
}

// Lays out the whole transfer in advance as one list, with an item without bytes at the end of
// each group. Receive only walks along this list.
Rx3Model::Rx3Model(Rx3Config config) : config_(std::move(config)) {
  // Counts on over all groups. It is raised before use, so the first block is 1, and as a byte it
  // goes from 255 to 0.
  uint8_t number = 0;
  auto group = [&](std::span<const uint8_t> data) {
    for (size_t offset = 0; offset < data.size(); offset += 128) {
      // The last block of a group is filled up with 0xFF: 300 bytes become blocks of 128, 128 and
      // 44 bytes, the last with 84 bytes of filling.
      Bytes chunk(128, 0xFF);
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset),
                  std::min<size_t>(128, data.size() - offset), chunk.begin());
      blocks_.push_back({MakeBlock(++number, chunk)});
    }
    blocks_.push_back({});
  };
  // A one-block header group: its type in byte 4 (data byte 1) and, for part A, both lengths.
  auto header = [&](uint8_t type) {
    Bytes data(128, 0);
    data[1] = type;
    // Each header carries both lengths, whatever its type. They have 16 bits, so a part may be at
    // most 65535 bytes long.
    const auto a = static_cast<uint16_t>(config_.part_a.size());
    const auto b = static_cast<uint16_t>(config_.part_b.size());
    data[12] = static_cast<uint8_t>(a >> 8);
    data[13] = static_cast<uint8_t>(a);
    data[14] = static_cast<uint8_t>(b >> 8);
    data[15] = static_cast<uint8_t>(b);
    group(data);
  };
  // A part's data behind its 4-byte head; head byte 1 (the group type position) says "skip".
  auto part = [&](const Bytes& bytes) {
    // The length is that of the part without this head: 300 bytes give 01 2C.
    Bytes data{0x00, 0x72, static_cast<uint8_t>(bytes.size() >> 8), static_cast<uint8_t>(bytes.size())};
    Append(data, bytes);
    group(data);
  };
  header(0x00);
  part(config_.part_a);
  // An empty part_b leaves out its header and its group, while part_a gets a group even when it is
  // empty.
  if (!config_.part_b.empty()) {
    header(0x71);
    part(config_.part_b);
  }
  header(0xFF);
}

std::vector<uint8_t> Rx3Model::ExpectedRawFile() const {
  Bytes raw = config_.part_a;
  Append(raw, config_.part_b);
  return raw;
}

// A NAK asks for the current block, for the first time or again; an ACK moves on to the next item,
// which goes out in the same call.
std::vector<uint8_t> Rx3Model::Receive(std::span<const uint8_t> bytes) {
  Bytes out;
  if (config_.silent) return out;
  bool nak = false;
  bool ack = false;
  for (const uint8_t b : bytes) {
    // Text from 'S' to the CR is a speed command. It may be spread over several calls, and while
    // text_ is collecting, ACK and NAK bytes count as part of it.
    if (!text_.empty() || b == 'S') {
      if (b == '\r') {
        speeds_.push_back(text_);
        text_.clear();
      } else {
        text_.push_back(static_cast<char>(b));
      }
    } else if (b == kNak) {
      nak = true;
    } else if (b == kAck) {
      ack = true;
    }
  }
  // Several wake-up NAKs in one read are one wake-up.
  if (ack && awaiting_reply_) {
    // Only an ACK to a block that was sent moves on. Until then the block stays current, so that a
    // NAK repeats it; a stray ACK by itself is ignored.
    awaiting_reply_ = false;
    ++next_block_;
  } else if (!nak) {
    return out;
  }
  if (next_block_ >= blocks_.size()) return out;
  if (blocks_[next_block_].block.empty()) {
    // End of group: the workstation wakes the recorder for the next one.
    out.push_back(kEot);
    // awaiting_reply_ is off at this point, so an ACK to the EOT changes nothing and the next
    // group waits for a NAK.
    ++next_block_;
    return out;
  }
  if (ack || nak) {
    Bytes block = blocks_[next_block_].block;
    // The block's place among the real blocks, counted from 0 without the end-of-group items.
    // bad_sent_ spoils it only once, so the repeat after the workstation's NAK has the right
    // checksum.
    const auto ordinal =
        std::count_if(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(next_block_),
                      [](const Item& item) { return !item.block.empty(); });
    if (!bad_sent_ && ordinal == config_.bad_checksum_block) {
      block.back() ^= 0xFF;
      bad_sent_ = true;
    }
    Append(out, block);
    ++blocks_sent_;
    awaiting_reply_ = true;
  }
  return out;
}

// PtyRecorder

PtyRecorder::PtyRecorder(SimConfig config)
    : model_(std::make_unique<RecorderModel>(std::move(config))),
      throttle_(model_->Config().throttle_bytes_per_second) {
  Start();
}

PtyRecorder::PtyRecorder(Rx3Config config) : rx3_(std::make_unique<Rx3Model>(std::move(config))) { Start(); }

// Opens a pseudo-terminal: the program under test opens the slave side by its path, and Serve
// works on the master side.
void PtyRecorder::Start() {
  char name[256] = {};
  // The slave side is also kept open here, so that the master does not report a hang-up while the
  // program has the port closed.
  if (::openpty(&master_fd_, &slave_fd_, name, nullptr, nullptr) != 0)
    throw std::runtime_error("recorder simulator: openpty failed");
  device_path_ = name;
  // In its normal mode a terminal echoes its input and turns CR into LF, which would break the
  // command words, so it is made raw.
  termios tio{};
  ::tcgetattr(slave_fd_, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(slave_fd_, TCSANOW, &tio);
  ::fcntl(master_fd_, F_SETFL, ::fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  // Comes last, since Serve uses the descriptors at once. From here on the model is shared with
  // the thread and needs Lock().
  thread_ = std::thread([this] { Serve(); });
}

PtyRecorder::~PtyRecorder() {
  stop_ = true;
  // The thread must have ended before the clock drops its peer and the descriptors are closed,
  // because Serve uses both.
  if (thread_.joinable()) thread_.join();
  if (paced_clock_ != nullptr) paced_clock_->RemovePeer(this);
  ::close(master_fd_);
  ::close(slave_fd_);
}

std::vector<std::string> PtyRecorder::CommandWords() {
  const auto lock = Lock();
  return model_ ? model_->CommandWords() : std::vector<std::string>{};
}

// Counts the word over the whole log, so earlier ones count too. It looks at least once, even with
// a timeout of 0, and waits in real time.
bool PtyRecorder::WaitForCommand(std::string_view word, int count, int timeout_ms) {
  const int64_t deadline = RealMs() + timeout_ms;
  for (;;) {
    const auto words = CommandWords();
    if (std::count(words.begin(), words.end(), std::string(word)) >= count) return true;
    if (RealMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool PtyRecorder::WaitUntilTaken(const recorder::TUsbConverter& link, int64_t written_before,
                                 int timeout_ms) {
  const int64_t deadline = RealMs() + timeout_ms;
  for (;;) {
    // Worked out anew in each round, since the thread may go on writing. With 500 bytes written
    // before and 800 now, the link must have taken 300.
    const int64_t written = BytesWritten() - written_before;
    if (static_cast<int64_t>(link.StreamedBytes()) >= written) return true;
    if (RealMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<uint8_t> PtyRecorder::ModelReceive(std::span<const uint8_t> bytes, bool& late) {
  const auto lock = Lock();
  late = false;
  if (!model_) return rx3_->Receive(bytes);
  // The log's size before the call marks where the commands completed by these bytes begin; only
  // those can make the reply late.
  const size_t logged = model_->Commands().size();
  Bytes reply = model_->Receive(bytes, recorder::Clock().TickMs());
  const std::string& late_word = model_->Config().faults.late_word;
  if (!late_word.empty())
    late = std::any_of(model_->Commands().begin() + static_cast<std::ptrdiff_t>(logged),
                       model_->Commands().end(),
                       [&](const LoggedCommand& c) { return c.word == Normalized(late_word); });
  return reply;
}

bool PtyRecorder::InputWaiting() const {
  pollfd pfd{master_fd_, POLLIN, 0};
  return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
}

std::vector<uint8_t> PtyRecorder::ModelIdle() {
  const auto lock = Lock();
  return model_ ? model_->Idle(recorder::Clock().TickMs()) : Bytes{};
}

std::vector<uint8_t> PtyRecorder::ModelStream(size_t max_bytes, int64_t clock_ms) {
  const auto lock = Lock();
  // Rx3Model has no streams and sends only in reply to input.
  if (!model_) return {};
  const bool monitor = model_->ActiveStream() == RecorderModel::Stream::kMonitor;
  // Only the monitor is paced by the clock; the file streams go out as fast as the link and the
  // throttle let them.
  return model_->NextStreamBytes(max_bytes, monitor ? clock_ms : -1);
}

// Before each look at the input: a test clock then keeps its deadlines from passing while this
// thread is not run.
void PtyRecorder::Heartbeat() {
  // A clock of another type gives null, and no peer is registered with it. When the clock was
  // exchanged, the thread leaves the old one before it joins the new one.
  auto* clock = dynamic_cast<recorder::ScaledRecorderClock*>(&recorder::Clock());
  if (paced_clock_ != nullptr && paced_clock_ != clock) paced_clock_->RemovePeer(this);
  paced_clock_ = clock;
  if (clock != nullptr) clock->PeerTickMs(this);
}

// Each round waits briefly for input, hands it to the model, fetches stream bytes when nothing is
// left to send, and writes. Answers go out before stream bytes. As more is fetched only when both
// buffers are empty, the model is at most one chunk ahead of the line.
void PtyRecorder::Serve() {
  constexpr size_t kChunk = 16384;
  // A word that waits for an optional argument byte is complete after this much quiet.
  constexpr int64_t kIdleMs = 20;
  Bytes answers;
  Bytes stream;
  // The model's count of stream bytes as last seen. A lower count after a command shows that a new
  // stream has begun, so what stream still holds belongs to the old one and is dropped.
  size_t stream_generation = 0;
  int64_t last_input_ms = RealMs();
  bool idle_done = true;
  int64_t throttle_start_ms = -1;
  int64_t throttle_bytes = 0;
  // Recorder-clock time before which nothing goes out; -1 none.
  int64_t hold_until_ms = -1;
  uint8_t buffer[4096];
  while (!stop_) {
    Heartbeat();
    if (hold_until_ms >= 0 && recorder::Clock().TickMs() >= hold_until_ms) hold_until_ms = -1;
    const bool holding = hold_until_ms >= 0;
    pollfd pfd{master_fd_, POLLIN, 0};
    // Room for output is asked for only when something may go out; otherwise poll would return at
    // once and the loop would spin.
    if (!holding && (!answers.empty() || !stream.empty())) pfd.events |= POLLOUT;
    // Shortens the wait in poll, since monitor frames come due by time and not by input.
    bool streaming = false;
    {
      const auto lock = Lock();
      streaming = model_ && model_->ActiveStream() != RecorderModel::Stream::kNone;
    }
    ::poll(&pfd, 1, streaming || holding || !answers.empty() ? 1 : 5);
    if ((pfd.revents & POLLIN) != 0) {
      const ssize_t n = ::read(master_fd_, buffer, sizeof buffer);
      if (n > 0) {
        bool late = false;
        Bytes reply = ModelReceive({buffer, static_cast<size_t>(n)}, late);
        if (late) {
          const auto lock = Lock();
          hold_until_ms = recorder::Clock().TickMs() + model_->Config().faults.late_reply_ms;
        }
        Append(answers, reply);
        last_input_ms = RealMs();
        idle_done = false;
        // A command that ended the stream also drops what was not sent yet.
        const auto lock = Lock();
        if (model_ && model_->ActiveStream() == RecorderModel::Stream::kNone) stream.clear();
        if (model_ && static_cast<size_t>(model_->StreamBytesSent()) < stream_generation) stream.clear();
        stream_generation = model_ ? static_cast<size_t>(model_->StreamBytesSent()) : 0;
      }
    }
    // Quiet means nothing waiting either: a thread that was not run for a while has not read it yet.
    if (!idle_done && RealMs() - last_input_ms >= kIdleMs && !InputWaiting()) {
      Append(answers, ModelIdle());
      // Idle is asked once for each quiet spell, until new input comes.
      idle_done = true;
    }
    // During a hold, input is still read and answers gather, but nothing is written, not even
    // replies to other commands.
    if (hold_until_ms >= 0) continue;
    if (stream.empty() && answers.empty()) {
      // The throttle applies to streams alone; answers are sent at full speed.
      size_t allowed = kChunk;
      if (throttle_ > 0) {
        const int64_t now = RealMs();
        // A new window starts after a second, so unused budget does not pile up into a burst. At
        // 9600 bytes a second, 100 ms into the window 101 * 9600 / 1000 = 969 bytes are allowed in
        // all, less those already fetched.
        if (throttle_start_ms < 0 || now - throttle_start_ms > 1000) {
          throttle_start_ms = now;
          throttle_bytes = 0;
        }
        const int64_t budget = (now - throttle_start_ms + 1) * throttle_ / 1000 - throttle_bytes;
        allowed = static_cast<size_t>(std::clamp<int64_t>(budget, 0, static_cast<int64_t>(kChunk)));
      }
      if (allowed > 0) {
        stream = ModelStream(allowed, recorder::Clock().TickMs());
        throttle_bytes += static_cast<int64_t>(stream.size());
        const auto lock = Lock();
        stream_generation = model_ ? static_cast<size_t>(model_->StreamBytesSent()) : 0;
      }
    }
    Bytes& out = !answers.empty() ? answers : stream;
    if (!out.empty()) {
      // The master is non-blocking: the write takes what fits, or nothing while the program does
      // not read, and the rest waits for the next round. bytes_written_ counts answers and stream
      // bytes alike.
      const ssize_t n = ::write(master_fd_, out.data(), out.size());
      if (n > 0) {
        out.erase(out.begin(), out.begin() + n);
        bytes_written_ += n;
      }
    }
  }
}

// Card image

void WriteCardImage(const SimConfig& config, const std::filesystem::path& target) {
  using namespace recorder;
  const auto block_size = static_cast<uint32_t>(TRecorderBlocks::kBlockSize);
  // The image is the header, the patient block, the recording block and the ECG, then the address
  // block and the voice file if there are any. The addresses are worked out before anything is
  // written, so the Append calls below must keep this order.
  TRawFileHeader header = TRawFileHeader::ForWrittenImage(static_cast<uint32_t>(config.ecg.size()));
  const auto address = config.flex_blocks.find(1);
  const bool fw120 = TRecorderIdent{config.TypeText(), config.version, config.serial}.HasFirmware120();
  // The address of whatever comes next behind the ECG. With an address block the voice file starts
  // block_size later, without one directly behind the ECG.
  uint32_t next = kWrittenEcgBlockAddr + static_cast<uint32_t>(config.ecg.size());
  if (fw120 && address != config.flex_blocks.end()) {
    header.RawFileVersion = static_cast<uint16_t>(config.file_version);
    header.RawFlexBlockAddr[0] = next;
    header.RawFlexBlockSize[0] = block_size;
    next += block_size;
  }
  if (!config.voice.empty()) header.RawVoicBlockAddr = next;

  Bytes image(kRawHeaderSize);
  const auto packed = header.Pack();
  std::copy(packed.begin(), packed.end(), image.begin());
  Append(image, config.patient_block);
  Append(image, config.recording_block);
  Append(image, config.ecg);
  // The address set above also tells that the block was found; otherwise address may be the end
  // iterator and must not be read.
  if (header.RawFlexBlockAddr[0] != 0) Append(image, address->second);
  if (!config.voice.empty()) Append(image, config.VoiceFileBytes());
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  if (!file) throw std::runtime_error("recorder simulator: cannot write " + target.string());
}

}  // namespace recsim
