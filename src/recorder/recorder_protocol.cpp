/*
 * Turns recorder commands into bytes and the bytes that come back into values. The builders put
 * the word into a command's text and its parameters mostly into its data; the sender transmits
 * Frame() and hands what returns to IsConfirmed, or to ParseQueryReply when an answer follows the
 * echo. ParseQueryReply strips the echo, so the Parse functions see the bare answer. Patient
 * records are written and read through one column table, which ParseReviewHead also relies on for
 * the record inside the stream head. No state is kept between calls.
 */
#include "recorder/recorder_protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/cp1252.h"
#include "platform/io_error.h"

namespace {

constexpr char kWhere[] = "recorder answer";

// Columns of the patient record: first column and width.
struct ProtocolColumn {
  size_t first;
  size_t width;
};
// Each column starts where the one before it ends, up to byte 131; the rest of the 240-byte record
// stays blank. Encoder and decoder share the table, so a change here moves both at once and still
// has to match the recorder.
constexpr ProtocolColumn kRecorderProtocolLastName{0, 20};
constexpr ProtocolColumn kFirstName{20, 20};
constexpr ProtocolColumn kPatId{40, 20};
constexpr ProtocolColumn kRecorderProtocolDateOfBirth{60, 10};
constexpr ProtocolColumn kRecorderProtocolSex{70, 5};
constexpr ProtocolColumn kRecorderProtocolHeight{75, 10};
constexpr ProtocolColumn kRecorderProtocolWeight{85, 10};
constexpr ProtocolColumn kRecorderProtocolPaceMaker{95, 5};
constexpr ProtocolColumn kStartDate{100, 10};
constexpr ProtocolColumn kStartTime{110, 20};
constexpr ProtocolColumn kDetection{130, 1};

// With 5 decimals a height of 172 becomes "172.00000", 9 of the column's 10 bytes. From 10000
// upwards PutField cuts off final decimals.
constexpr int kBodyDecimals = 5;
// A fraction of a day takes 16 bytes with its point, which fits the 20-byte start time column.
constexpr int kTimeDecimals = 15;

// Offsets in the review stream head, counted from the "=".
constexpr size_t kHeadLength = 2;
constexpr size_t kHeadType = 6;
constexpr size_t kHeadTypeSize = 16;
// The type text ends at 6 + 16 = 22, where the record begins. The record runs to 262, and the last
// 4 bytes of the 266-byte head are not read.
constexpr size_t kHeadRecord = 22;
// The length of "ZK-130" and "ZK-133": whatever follows in the 16-byte type text has no influence
// on the kind.
constexpr size_t kKindCompareSize = 6;
constexpr uint8_t kMarkerByte = 0x81;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string TrimPadding(std::string_view text) {
  // The explicit length 2 keeps the NUL in the set, since a plain literal would end before it.
  // Only the end is trimmed; leading and inner blanks stay, and a text of nothing but padding
  // becomes empty.
  const size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Sets a minimum only. Longer answers pass, and the callers then read just their leading bytes.
void RequireSize(std::span<const uint8_t> answer, size_t size, const char* what) {
  if (answer.size() < size)
    throw platform::FormatError(kWhere, std::string(what) + ": " + std::to_string(answer.size()) +
                                            " bytes, " + std::to_string(size) + " expected");
}

// The first byte is the most significant: 0x01 0x2C gives 300. Four bytes are the limit, as
// further ones would shift the first out of the value.
uint32_t BigEndian(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (const uint8_t b : bytes) value = (value << 8) | b;
  return value;
}

// Over-long values are cut to their column so that they never shift the fields behind them.
void PutField(std::vector<uint8_t>& record, ProtocolColumn column, std::string_view text) {
  const size_t n = std::min(text.size(), column.width);
  // A short text leaves the blanks already in the record behind it. The record must reach the end
  // of the column, which is not checked here.
  std::copy_n(text.begin(), n, record.begin() + static_cast<std::ptrdiff_t>(column.first));
}

std::string WholeDays(double days) {
  if (!std::isfinite(days)) return "0";
  // OLE days count the whole days towards zero, also before 1899.
  return std::to_string(static_cast<int64_t>(std::clamp(days, -1e15, 1e15)));
}

// Digits before the point (none below 1), the point, exactly `decimals` decimals, no sign.
std::string Decimals(double value, int decimals) {
  // The format has no sign, so a negative value is sent as zero, and so are NaN and infinity.
  if (!std::isfinite(value) || value < 0.0) value = 0.0;
  // The first call only measures. The string then gets one character more for the terminating NUL,
  // which the resize after the second call removes again.
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.resize(static_cast<size_t>(size));
  // 0.5 with 5 decimals is printed as "0.50000" and goes out as ".50000", while 12.5 keeps its
  // digits as "12.50000". FieldNumber reads both forms back.
  if (text.starts_with("0.")) text.erase(0, 1);
  return text;
}

std::string FieldText(std::span<const uint8_t> record, ProtocolColumn column) {
  return TrimPadding(AsText(record.subspan(column.first, column.width)));
}

template <typename T>
T FieldNumber(std::span<const uint8_t> record, ProtocolColumn column, const char* name) {
  const std::string text = FieldText(record, column);
  // Leading blanks are skipped by hand because std::from_chars accepts none. A field of blanks
  // alone gives zero instead of an error, so a caller cannot tell "not filled in" from 0.
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return T{};
  T value{};
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  // The number must use up the whole text: "12x" is refused although 12 could be read, and so is a
  // value too large for T.
  if (ec != std::errc() || end != last)
    throw platform::FormatError("recorder patient record",
                                std::string(name) + ": \"" + text + "\" is not a number");
  return value;
}

}  // namespace

std::vector<uint8_t> TRecorderCommand::Frame() const {
  std::vector<uint8_t> frame = text;
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

bool TRecorderCommand::NeedsConfirmation() const {
  // Only the compared text counts: a data block may hold the byte by chance.
  return std::find(text.begin(), text.end(), TRecorderProtocol::kStartStream) == text.end();
}

bool TRecorderIdent::IsSdCardRecorder() const { return type.find("ZK-131") != std::string::npos; }

bool TRecorderIdent::HasFirmware120() const {
  // The three characters after the first one ("V1.20" -> "1.2") read as a decimal number.
  if (version.size() < 2) return false;
  // "V1.20" gives "1.2" and passes, "V1.19" gives "1.1" and does not. The second decimal is
  // outside the three characters, so it plays no part.
  const std::string digits = version.substr(1, 3);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Text and literal round to the same double, so exactly 1.2 passes the comparison. A text that
  // is not entirely a number counts as older firmware.
  return ec == std::errc() && end == digits.data() + digits.size() && value >= 1.2;
}

int TRecorderProtocol::ChannelCount(int kind) {
  switch (kind) {
    case kKindZK130:
      return 2;
    case kKindZK133:
    case kKindZK131:
      return 3;
    default:
      return 0;
  }
}

TRecorderCommand TRecorderProtocol::Word(std::string_view word) {
  TRecorderCommand command{Bytes(word), {}};
  // The test for empty has to come first, since back() on an empty vector is undefined.
  // "GetPatDat" and "GetPatDat\r" give the same command.
  if (command.text.empty() || command.text.back() != '\r') command.text.push_back('\r');
  return command;
}

// The byte goes into the text without "\r", and that is what makes NeedsConfirmation answer false
// for it.
TRecorderCommand TRecorderProtocol::StartStream() { return {{kStartStream}, {}}; }

// The data stays out of the text, so the echo check ignores it. Its length is not checked; the
// caller supplies the size that the command takes.
TRecorderCommand TRecorderProtocol::WithData(std::string_view word, std::span<const uint8_t> data) {
  TRecorderCommand command = Word(word);
  command.data.assign(data.begin(), data.end());
  return command;
}

TRecorderCommand TRecorderProtocol::SetRecLen(int hours) {
  if (hours < 1 || hours > 512) hours = 72;
  // High byte first: 300 hours go out as 0x01 0x2C, the substitute 72 as 0x00 0x48.
  const std::array<uint8_t, 2> data{static_cast<uint8_t>(hours >> 8), static_cast<uint8_t>(hours & 0xFF)};
  return WithData("SetRecLen\r", data);
}

TRecorderCommand TRecorderProtocol::SetFileVers(int version) {
  if (version < 0 || version > 512) version = 0;
  const auto v = static_cast<uint32_t>(version);
  // Four bytes, high byte first: version 2 goes out as 00 00 00 02.
  const std::array<uint8_t, 4> data{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                                    static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  return WithData("SetFileVers\r", data);
}

TRecorderCommand TRecorderProtocol::SetFlexBlk(uint8_t block_number, std::span<const uint8_t> block) {
  TRecorderCommand command = Word("SetFlexBlk\r");
  // The block number leads the data here, so the echo check does not cover it, unlike in
  // GetFlexBlk. A 512-byte block makes 513 data bytes.
  command.data.push_back(block_number);
  command.data.insert(command.data.end(), block.begin(), block.end());
  return command;
}

TRecorderCommand TRecorderProtocol::GetFlexBlk(uint8_t block_number) {
  TRecorderCommand command = Word("GetFlexBlk\r");
  // Placed behind the "\r", the number lengthens the expected echo: for block 1 the text is 12
  // bytes, and ParseQueryReply skips all 12 before the answer.
  if (block_number != 0) command.text.push_back(block_number);
  return command;
}

TRecorderCommand TRecorderProtocol::PatientData(const TRecorderPatientRecord& record) {
  return WithData("PDat\r", EncodePatientRecord(record));
}

bool TRecorderProtocol::IsConfirmed(const TRecorderCommand& command, std::span<const uint8_t> echo) {
  if (!command.NeedsConfirmation()) return true;
  // The echo may stand anywhere in the bytes, so leftovers in front of it do no harm.
  // ParseQueryReply is stricter and wants it at the very start.
  return std::search(echo.begin(), echo.end(), command.text.begin(), command.text.end()) != echo.end();
}

TRecorderQueryReply TRecorderProtocol::ParseQueryReply(const TRecorderCommand& command,
                                                       std::span<const uint8_t> received,
                                                       size_t answer_size) {
  const size_t echo_size = command.text.size();
  // The size is tested first, which keeps the comparison and the subspan below inside the received
  // bytes. "Ident\r" with its 25-byte answer needs 31 bytes; 30 count as no data even when the
  // echo is wrong.
  if (received.size() < echo_size + answer_size) return {kQueryNoData, {}};
  if (!std::equal(command.text.begin(), command.text.end(), received.begin()))
    return {kQueryConfirmError, {}};
  const auto answer = received.subspan(echo_size, answer_size);
  return {kQueryOk, {answer.begin(), answer.end()}};
}

std::string TRecorderProtocol::QueryResultText(int result) {
  switch (result) {
    case kQueryOk:
      return " command - OK";
    case kQueryConfirmError:
      return " command - Command confirmation error";
    case kQueryNoData:
      return " command - Status No Data error";
    case kQueryIllegal:
      return " command - Status Request illegal";
    default:
      return " command - unknown return code";
  }
}

std::string TRecorderProtocol::ConfirmResultText(bool confirmed) {
  return confirmed ? " command - OK" : " command - ERROR";
}

TRecorderIdent TRecorderProtocol::ParseIdent(std::span<const uint8_t> answer) {
  RequireSize(answer, kIdentAnswerSize, "identification");
  const std::string_view text = AsText(answer);
  // Three fixed columns of 7, 9 and 9 bytes make up the 25. Padding is trimmed before the
  // conversion to UTF-8.
  return {platform::Cp1252ToUtf8(TrimPadding(text.substr(0, 7))),
          platform::Cp1252ToUtf8(TrimPadding(text.substr(7, 9))),
          platform::Cp1252ToUtf8(TrimPadding(text.substr(16, 9)))};
}

uint16_t TRecorderProtocol::ParseStatus(std::span<const uint8_t> answer) {
  RequireSize(answer, kStatusAnswerSize, "status");
  return static_cast<uint16_t>(BigEndian(answer.first(kStatusAnswerSize)));
}

std::optional<uint32_t> TRecorderProtocol::ParseLength(std::span<const uint8_t> answer) {
  RequireSize(answer, kLengthAnswerSize, "length");
  const uint32_t length = BigEndian(answer.first(kLengthAnswerSize));
  // A length of 0 is returned as 0 and not as nullopt, so callers that treat both as "nothing
  // there" have to merge them, as the reader does with value_or(0).
  if ((length & 0x80000000u) != 0) return std::nullopt;
  return length;
}

std::string TRecorderProtocol::CardStatusText(int code) {
  // The position in the table is the status code, so entries must not be reordered or removed.
  static constexpr std::array<const char*, 10> kTexts{
      "MMC/SD-Card No card in ZK-131",   "MMC/SD-Card ready",
      "MMC/SD-Card write protected",     "MMC/SD-Card init error",
      "MMC/SD-Card not formatted",       "MMC/SD-Card not formatted and write protected",
      "MMC/SD-Card formatting SD-Card",  "MMC/SD-Card Format error",
      "MMC/SD-Card Recording is actice", "MMC/SD-Card Unknown error",
  };
  // A code the recorder should never send reads as its unknown error.
  if (code < 0 || code >= static_cast<int>(kTexts.size())) return kTexts.back();
  return kTexts[static_cast<size_t>(code)];
}

std::string TRecorderProtocol::RecordStatusText(int status) {
  if (status == 0) return "Record Status: IDLE";
  if (status == 1) return "Record Status: RECORD SUCCESSFUL STARTED";
  char text[64];
  // The number is padded to two places, so 5 appears as " 5". The fixed part is 36 characters,
  // which leaves room in the buffer for every int.
  std::snprintf(text, sizeof text, "Record Status: RECORD START ERROR - %2d", status);
  return text;
}

std::vector<uint8_t> TRecorderProtocol::EncodePatientRecord(const TRecorderPatientRecord& record) {
  // Starting from blanks gives each field its padding and fills the bytes behind the last column.
  std::vector<uint8_t> bytes(kPatientRecordSize, ' ');
  // Converting before PutField cuts means that the width counts cp1252 bytes, one per character,
  // so the cut cannot split a character.
  PutField(bytes, kRecorderProtocolLastName, platform::Utf8ToCp1252(record.last_name));
  PutField(bytes, kFirstName, platform::Utf8ToCp1252(record.first_name));
  PutField(bytes, kPatId, platform::Utf8ToCp1252(record.pat_id));
  PutField(bytes, kRecorderProtocolDateOfBirth, WholeDays(record.date_of_birth));
  PutField(bytes, kRecorderProtocolSex, std::to_string(record.sex));
  PutField(bytes, kRecorderProtocolHeight, Decimals(record.height, kBodyDecimals));
  PutField(bytes, kRecorderProtocolWeight, Decimals(record.weight, kBodyDecimals));
  PutField(bytes, kRecorderProtocolPaceMaker, record.pace_maker ? "P" : "N");
  PutField(bytes, kStartDate, WholeDays(record.start_date));
  PutField(bytes, kStartTime, Decimals(record.start_time, kTimeDecimals));
  PutField(bytes, kDetection, record.pace_maker_detection ? "P" : "N");
  return bytes;
}

TRecorderPatientRecord TRecorderProtocol::DecodePatientRecord(std::span<const uint8_t> record) {
  // One check covers every field below, since the last column ends at byte 131. Number fields can
  // still throw when they hold other text.
  if (record.size() < kPatientRecordSize)
    throw platform::FormatError("recorder patient record",
                                std::to_string(record.size()) + " bytes, 240 expected");
  TRecorderPatientRecord r;
  r.last_name = platform::Cp1252ToUtf8(FieldText(record, kRecorderProtocolLastName));
  r.first_name = platform::Cp1252ToUtf8(FieldText(record, kFirstName));
  r.pat_id = platform::Cp1252ToUtf8(FieldText(record, kPatId));
  r.date_of_birth = FieldNumber<double>(record, kRecorderProtocolDateOfBirth, "date of birth");
  r.sex = FieldNumber<int32_t>(record, kRecorderProtocolSex, "sex");
  r.height = FieldNumber<double>(record, kRecorderProtocolHeight, "height");
  r.weight = FieldNumber<double>(record, kRecorderProtocolWeight, "weight");
  // Only "N" means no; a blank or any other byte reads as true.
  r.pace_maker = record[kRecorderProtocolPaceMaker.first] != 'N';
  r.start_date = FieldNumber<double>(record, kStartDate, "start date");
  r.start_time = FieldNumber<double>(record, kStartTime, "start time");
  r.pace_maker_detection = record[kDetection.first] != 'N';
  return r;
}

std::optional<size_t> TRecorderProtocol::FindReviewMarker(std::span<const uint8_t> stream) {
  const size_t window = std::min(stream.size(), kReviewMarkerWindow);
  // The "=" may stand at index 29 at the latest, its 0x81 then at index 30, just past the window.
  // The second condition keeps that look-ahead inside a short stream.
  for (size_t i = 0; i < window && i + 1 < stream.size(); ++i)
    if (stream[i] == '=' && stream[i + 1] == kMarkerByte) return i;
  return std::nullopt;
}

int TRecorderProtocol::ReviewKind(std::span<const uint8_t> stream) {
  const std::optional<size_t> marker = FindReviewMarker(stream);
  // Twelve bytes from the marker on are enough, so the kind can be told before the whole head has
  // arrived.
  if (!marker || stream.size() < *marker + kHeadType + kKindCompareSize) return 0;
  const std::string_view type = AsText(stream.subspan(*marker + kHeadType, kKindCompareSize));
  if (type == "ZK-130") return kKindZK130;
  if (type == "ZK-133") return kKindZK133;
  return 0;
}

TRecorderReviewHead TRecorderProtocol::ParseReviewHead(std::span<const uint8_t> stream) {
  const std::optional<size_t> marker = FindReviewMarker(stream);
  if (!marker) throw platform::FormatError("review stream", "no head marker in the first 30 bytes");
  // The head counts from the marker: with the "=" at offset 3, 269 bytes are needed and the ECG
  // starts at 269. The latest marker, at 29, needs 295.
  if (stream.size() < *marker + kReviewHeadSize)
    throw platform::FormatError("review stream",
                                "head cut short at " + std::to_string(stream.size()) + " bytes");
  const auto head = stream.subspan(*marker, kReviewHeadSize);
  TRecorderReviewHead h;
  h.marker_offset = *marker;
  // Taken raw, without the top-bit test of ParseLength, so the caller has to check it before using
  // the length.
  h.data_length = BigEndian(head.subspan(kHeadLength, 4));
  h.kind = ReviewKind(stream);
  h.type = platform::Cp1252ToUtf8(TrimPadding(AsText(head.subspan(kHeadType, kHeadTypeSize))));
  h.record = DecodePatientRecord(head.subspan(kHeadRecord, kPatientRecordSize));
  h.ecg_offset = *marker + kReviewHeadSize;
  return h;
}

int TRecorderProtocol::DecodeMonitorSample(uint8_t high, uint8_t low) {
  // Bit 7 of both bytes is dropped; 5 bits of the high byte and 7 of the low one make 12.
  const int raw = ((high & 0x1F) << 7) | (low & 0x7F);
  // 0x0F 0x7F gives 2047. 0x10 0x00 gives 2048, whose sign bit is set, so it becomes -2048, and
  // 0x1F 0x7F becomes -1.
  return (raw & 0x800) != 0 ? raw - 4096 : raw;
}
