/*
 * Runs one recorder command for each button press and logs how it went. The constructor binds a
 * single handler to the whole id range; RunCommand opens the log entry, connects the session and
 * passes the id to RunOperation. That looks first among the words sent as they stand, then among
 * the words with a fixed-size answer, and last in a switch of commands that need data, a choice or
 * several steps. The session logs the bytes in both directions, so the code here adds just the
 * decoded lines.
 */
#include "recorder/service/dialogs/zk131_test_dlg.h"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/cp1252.h"
#include "platform/io_error.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recorder_clock.h"
#include "recorder/service/service_dialog_ui.h"
#include "recorder/service/service_test_data.h"

namespace {

using recorder::ServiceFamily;
using recorder::ServiceLabel;
using P = TRecorderProtocol;

struct CaptionRow {
  int id;
  const char* caption;
};

// An id without a row here does nothing when pressed, because RunCommand stops on an empty
// caption. A new button therefore needs a row here as well as a table entry or a switch case for
// RunOperation.
constexpr CaptionRow kCaptions[] = {
    {1412, "Reset"},
    {1413, "Power Off"},
    {1414, "Identification"},
    {1415, "Enter Setup"},
    {1416, "Exit Setup"},
    {1417, "FormatValue MMC"},
    {1418, "Enter Monitor"},
    {1419, "Exit Monitor"},
    {1420, "Start Monitor"},
    {1421, "Start Record"},
    {1422, "Pacemaker On"},
    {1423, "Pacemaker Off"},
    {1424, "Enter Review"},
    {1425, "Exit Review"},
    {1426, "Start Review"},
    {1427, "PatientData"},
    {1428, "Set PatDat 1,2,3"},
    {1429, "Set RecDat"},
    {1430, "Get PatDat 1,2,3"},
    {1431, "Get RecDat"},
    {1432, "Get ECGData"},
    {1433, "Get Voice Data"},
    {1434, "Get Voice Events"},
    {1435, "Enter Test"},
    {1436, "Exit Test"},
    {1437, "Test SRAM"},
    {1438, "Test Flash"},
    {1439, "SRAM Data"},
    {1440, "Flash Data"},
    {1441, "Reset Status"},
    {1442, "Battery Status"},
    {1443, "MMC Status"},
    {1444, "MMC Size"},
    {1445, "Record Status"},
    {1446, "MMC Hours"},
    {1447, "xyz"},
    {1448, "Read RecordBlock REV"},
    {1449, "Stop Send"},
    {1450, "Read RecordBlock GetECGDat"},
    {1451, "Get ECG Len"},
    {1452, "Get Voice Len"},
    {1453, "Get VoiceEv Len"},
    {1454, "Set Rec Len"},
    {1455, "Set FlexBlk"},
    {1456, "Get FlexBlk"},
    {1457, "Set FileVers"},
    {1458, "Get FileVers"},
};

// The word goes out with exactly these bytes, so the closing carriage return belongs in the table.
// The family only shapes the label in the log; it does not keep a word from being sent to another
// recorder.
struct TextCommand {
  int id;
  const char* word;
  ServiceFamily family;
};

// The entries 1420 and 1426 send the single byte 0x15 with no carriage return after it. An id
// listed here must not also stand in kQueries, since RunOperation searches this table first and
// would never wait for the answer.
constexpr TextCommand kTextCommands[] = {
    {1412, "Reset\r", ServiceFamily::kZK130And131},   {1413, "POff\r", ServiceFamily::kZK130},
    {1415, "SET\r", ServiceFamily::kZK130},           {1416, "ExSET\r", ServiceFamily::kZK130},
    {1417, "MMCFormat\r", ServiceFamily::kZK131},     {1418, "MON\r", ServiceFamily::kZK130And131},
    {1419, "ExMON\r", ServiceFamily::kZK130And131},   {1420, "\x15", ServiceFamily::kZK130And131},
    {1421, "REC\r", ServiceFamily::kZK130And131},     {1422, "PMOn\r", ServiceFamily::kZK130And131},
    {1423, "PMOff\r", ServiceFamily::kZK130And131},   {1424, "REV\r", ServiceFamily::kZK130},
    {1425, "ExREV\r", ServiceFamily::kZK130},         {1426, "\x15", ServiceFamily::kZK130},
    {1432, "GetECGDat\r", ServiceFamily::kZK131},     {1433, "GetVoiceDat\r", ServiceFamily::kZK131},
    {1434, "GetVoiceEvent\r", ServiceFamily::kZK131}, {1435, "TST\r", ServiceFamily::kZK130},
    {1436, "ExTST\r", ServiceFamily::kZK130},         {1437, "SRAMTst\r", ServiceFamily::kZK130},
    {1438, "FFMTst\r", ServiceFamily::kZK130},        {1439, "TxSRAM\r", ServiceFamily::kZK130},
    {1440, "TxFFMB\r", ServiceFamily::kZK130},        {1441, "ResetStat\r", ServiceFamily::kZK131},
    {1447, "xyz\r", ServiceFamily::kZK131},           {1449, "StopSend\r", ServiceFamily::kZK131},
};

// The answer length is exact: the session cuts a longer answer and reports a shorter one as no
// data, so the decoding in StatusQuery can rely on fixed positions.
struct QueryCommand {
  int id;
  const char* word;
  ServiceFamily family;
  size_t answer_len;
};

// Each row has a matching case in StatusQuery. A row added without one would still be sent and
// dumped, but no decoded line would follow.
constexpr QueryCommand kQueries[] = {
    {1414, "Ident\r", ServiceFamily::kZK131, P::kIdentAnswerSize},
    {1442, "BATStat\r", ServiceFamily::kZK131, P::kStatusAnswerSize},
    {1443, "MMCStat\r", ServiceFamily::kZK131, P::kStatusAnswerSize},
    {1444, "MMCSize\r", ServiceFamily::kZK131, P::kStatusAnswerSize},
    {1445, "RECStat\r", ServiceFamily::kZK131, P::kStatusAnswerSize},
    {1446, "MMCHour\r", ServiceFamily::kZK131, P::kStatusAnswerSize},
    {1451, "GetECGlen\r", ServiceFamily::kZK131, P::kLengthAnswerSize},
    {1452, "GetVoicLen\r", ServiceFamily::kZK131, P::kLengthAnswerSize},
    {1453, "GetVoicEvLen\r", ServiceFamily::kZK131, P::kLengthAnswerSize},
    {1458, "GetFileVers\r", ServiceFamily::kZK131From120, P::kLengthAnswerSize},
};

// The byte that starts a stream has no word to name it.
std::string TextLabel(std::string_view word, ServiceFamily family) {
  // The raw control byte would be unreadable in the log, so its ASCII name stands in: for
  // kZK130And131 the label becomes "NAK (ZK-130/131)".
  if (word == "\x15") return "NAK" + recorder::ServiceFamilySuffix(family);
  return ServiceLabel(word, family);
}

// The format must hold exactly one conversion for a long long, such as %lld, as anything else
// would not match the argument passed. Text beyond 127 characters is cut. The format "BatteryLife:
// %2lld h" pads the value 7 to two places.
std::string FormatValue(const char* format, long long value) {
  char text[128];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The span must hold at least four bytes; nothing is checked here. The bytes 00 00 02 00 give 512.
// Each byte is widened to unsigned before the shift, so a first byte of 0x80 or more does not run
// into the sign bit of an int.
uint32_t ReplyBigEndian32(std::span<const uint8_t> bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

}  // namespace

TZK131TestDlg::TZK131TestDlg(CZK470Doc& document, recorder::ServiceDialogUi& ui,
                             const platform::Locale& locale, win::Window* parent)
    : TServiceTestDlg(kTemplateId, kLogId, kConfirmId, kClearLogId, document, ui, locale, parent) {
  // One handler serves all ids from 1412 to 1458; the id passed in is what tells the buttons
  // apart.
  AddCommandRange(kFirstCommandId, kLastCommandId, [this](int id) { RunCommand(id); });
}

// The returned view points at a string literal and so stays valid for the life of the program.
std::string_view TZK131TestDlg::Caption(int id) {
  for (const CaptionRow& row : kCaptions)
    if (row.id == id) return row.caption;
  return {};
}

// EndOperation runs even when the connection fails, so an operation that was begun is also ended.
// The true passed to Connect asks for a reset, which happens only when this press opens the link;
// later presses reuse the open one without a reset.
void TZK131TestDlg::RunCommand(int id) {
  const std::string caption(Caption(id));
  if (caption.empty()) return;
  BeginOperation(id, caption);
  if (session_.Connect(document_, true)) RunOperation(id);
  EndOperation(caption);
}

// With confirmation off, true only means that the link was open and the word was handed to it.
// With it on, false means that the recorder's echo was not confirmed.
bool TZK131TestDlg::SendWord(std::string_view word, ServiceFamily family) {
  return session_.SendText(word, TextLabel(word, family), Confirm());
}

void TZK131TestDlg::RunOperation(int id) {
  for (const TextCommand& command : kTextCommands) {
    if (command.id == id) {
      SendWord(command.word, command.family);
      return;
    }
  }
  // Only the id is matched here; StatusQuery finds the row again by itself.
  for (const QueryCommand& query : kQueries) {
    if (query.id == id) {
      StatusQuery(id);
      return;
    }
  }
  switch (id) {
    case 1427:
      ProgramZK130TestPatient();
      return;
    case 1428:
      SendTestPatientBlock();
      return;
    case 1429:
      SendTestRecordingBlock();
      return;
    case 1430:
      ShowPatientBlock();
      return;
    case 1431:
      ShowRecordingBlock();
      return;
    case 1448:
      ReadRecordBlock(true);
      return;
    case 1450:
      ReadRecordBlock(false);
      return;
    case 1454:
      SendRecLen();
      return;
    case 1455:
      SendFlexBlock();
      return;
    case 1456:
      GetFlexBlock();
      return;
    case 1457:
      SendFileVersion();
      return;
    default:
      return;
  }
}

void TZK131TestDlg::StatusQuery(int id) {
  const QueryCommand* query = nullptr;
  for (const QueryCommand& q : kQueries)
    if (q.id == id) query = &q;
  if (query == nullptr) return;
  std::vector<uint8_t> answer;
  const int result = session_.Query(P::Word(query->word), query->answer_len,
                                    ServiceLabel(query->word, query->family), answer);
  // A short answer has already been turned into a failure by the session, so the cases below get
  // the full length. The raw bytes are in the log either way.
  if (result != P::kQueryOk) return;
  CLogEdit& log = Log();
  switch (id) {
    case 1414: {
      const std::string_view text(reinterpret_cast<const char*>(answer.data()), answer.size());
      // The answer is text in fixed columns: characters 0 to 6 are the type, 7 to 15 the version
      // and 16 to 24 the serial number. The dashes around each part let padding blanks be seen.
      const std::string line = "Typ: -" + platform::Cp1252ToUtf8(text.substr(0, 7)) + "- Version: -" +
                               platform::Cp1252ToUtf8(text.substr(7, 9)) + "- Serial: -" +
                               platform::Cp1252ToUtf8(text.substr(16, 9)) + "-";
      log.AddLine(line);
      return;
    }
    case 1442:
      log.AddLine(FormatValue("BatteryLife: %2lld h", P::ParseStatus(answer)));
      return;
    case 1443: {
      const int code = P::ParseStatus(answer);
      // A code above 9 adds an empty line instead of a status text.
      log.AddLine(code <= 9 ? P::CardStatusText(code) : std::string());
      return;
    }
    case 1444:
      log.AddLine(FormatValue("Capacity MMC Card: %2lld MB", P::ParseStatus(answer)));
      return;
    case 1445:
      log.AddLine(P::RecordStatusText(P::ParseStatus(answer)));
      return;
    case 1446:
      log.AddLine(FormatValue("Maximal available hours: %2lld h", P::ParseStatus(answer)));
      return;
    case 1451:
    case 1452:
    case 1453: {
      // The recorder's four bytes as the signed number they were always shown as; a set top bit
      // (no such data) reads negative.
      const auto value = static_cast<int32_t>(ReplyBigEndian32(answer));
      // The id alone picks the wording, as the three answers share one layout. The bytes 00 01 00
      // 00 are shown as 65536, and FF FF FF FF as -1.
      const char* format = id == 1451   ? "ECGlen: %lld Bytes"
                           : id == 1452 ? "Voiclen: %lld Bytes"
                                        : "VoicEvlen: %lld Bytes";
      log.AddLine(FormatValue(format, value));
      return;
    }
    case 1458:
      log.AddLine(FormatValue("FileVersion: %lld", static_cast<int32_t>(ReplyBigEndian32(answer))));
      return;
    default:
      return;
  }
}

// Fetches one block in either of two ways. The review way sends REV, waits 250 ms and then needs
// the start byte 0x15; GetECGDat needs no start byte. A word that is not confirmed ends the
// attempt before anything is collected.
void TZK131TestDlg::ReadRecordBlock(bool review) {
  if (review) {
    if (!SendWord("REV\r", ServiceFamily::kZK130)) return;
    recorder::Clock().SleepMs(250);
    if (!SendWord("\x15", ServiceFamily::kZK130)) return;
  } else {
    if (!SendWord("GetECGDat\r", ServiceFamily::kZK131)) return;
    recorder::Clock().SleepMs(250);
  }
  // Collecting ends at a full block or after about 2000 ms, so the dump may hold fewer bytes, even
  // none. The caption gives the number that really came.
  const std::vector<uint8_t> block = session_.Collect(P::kDataBlockSize, 2000);
  session_.LogDump(recorder::ServiceCountCaption("ReadRecordblock IN:", block.size()), block);
}

// The order matters: pacemaker, patient data, then the start of the recording, with a pause before
// each step. A step that fails ends the sequence, so no recording is started after patient data
// that was not confirmed.
void TZK131TestDlg::ProgramZK130TestPatient() {
  recorder::Clock().SleepMs(300);
  if (!session_.SendText("PMOn\r", "PACEMAKER", Confirm())) return;
  recorder::Clock().SleepMs(200);
  TRecorderPatientRecord record = recorder::ServiceTestRecord(1, document_.GetClock());
  record.last_name = "Patient100 1";
  if (!session_.Send(P::PatientData(record), "PATIENTDATA kompl. (ZK-130)", Confirm())) return;
  recorder::Clock().SleepMs(500);
  if (!session_.SendText("REC\r", "RECORD", Confirm())) return;
  Log().AddLine("Recorder started !!!");
}

void TZK131TestDlg::SendTestPatientBlock() {
  // The block goes out in one command together with its word and is confirmed as a whole. The
  // result is dropped because Send has logged it and no further step depends on it.
  const TRecorderBlocks::Block block =
      TRecorderBlocks::PackPatientBlock(recorder::ServiceTestPatientBlock(document_.GetClock()));
  session_.Send(P::WithData("SetPatDat\r", block), "SetPatDat kompl. (ZK-131)", Confirm());
}

void TZK131TestDlg::SendTestRecordingBlock() {
  const TRecorderBlocks::Block block =
      TRecorderBlocks::PackRecordingBlock(recorder::ServiceTestRecordingBlock());
  session_.Send(P::WithData("SetRecDat\r", block), "SetRecDat kompl. (ZK-131)", Confirm());
}

void TZK131TestDlg::ShowPatientBlock() {
  std::vector<uint8_t> answer;
  if (session_.Query(P::Word("GetPatDat\r"), P::kDataBlockSize,
                     ServiceLabel("GetPatDat\r", ServiceFamily::kZK131), answer) != P::kQueryOk)
    return;
  // Unpacking can throw an IoError. Catching it here turns its message into a log line and lets
  // RunCommand go on to EndOperation; the lines are added only after the whole block was unpacked.
  try {
    const TPatientBlockFields fields = TRecorderBlocks::UnpackPatientBlock(answer, document_.GetClock());
    for (const std::string& line : recorder::PatientBlockLines(fields, locale_)) Log().AddLine(line);
  } catch (const platform::IoError& error) {
    Log().AddLine(error.what());
  }
}

// Follows the same path as ShowPatientBlock: a full block or nothing is unpacked, and an IoError
// ends up as text in the log.
void TZK131TestDlg::ShowRecordingBlock() {
  std::vector<uint8_t> answer;
  if (session_.Query(P::Word("GetRecDat\r"), P::kDataBlockSize,
                     ServiceLabel("GetRecDat\r", ServiceFamily::kZK131), answer) != P::kQueryOk)
    return;
  try {
    const TRecordingBlockFields fields = TRecorderBlocks::UnpackRecordingBlock(answer, document_.GetClock());
    for (const std::string& line : recorder::RecordingBlockLines(fields, locale_)) Log().AddLine(line);
  } catch (const platform::IoError& error) {
    Log().AddLine(error.what());
  }
}

void TZK131TestDlg::SendRecLen() {
  static const std::vector<std::string> kItems = {"24", "48", "72", "23 (error) ?", "99 (error) ?"};
  // The chosen index is a position in both lists, so they must keep the same order and length. The
  // entries marked as errors are sent like the others, so the recorder's reaction to them shows in
  // the log.
  constexpr std::array<int, 5> kHours = {24, 48, 72, 23, 99};
  const std::optional<int> chosen = ui_.ChooseItem("Hours", "Command SetRecLen ....", kItems);
  // A cancelled choice and an index outside the list are treated alike: nothing is sent.
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(kHours.size())) return;
  session_.Send(P::SetRecLen(kHours[static_cast<size_t>(*chosen)]),
                ServiceLabel("SetRecLen\r", ServiceFamily::kZK131From120), Confirm());
}

void TZK131TestDlg::SendFlexBlock() {
  static const std::vector<std::string> kBlocks = {"1", "2", "3", "50", "0  (error) ?", "51 (error) ?"};
  // Holds the numbers behind kBlocks by position: index 3 is the entry "50" and sends block 50,
  // index 4 sends block 0.
  constexpr std::array<uint8_t, 6> kNumbers = {1, 2, 3, 50, 0, 51};
  static const std::vector<std::string> kPatterns = {"All 0", "All 1", "All 0xFF", "0..256, 0..256"};
  const std::optional<int> block = ui_.ChooseItem("Block", "Command SetFlexBlk ....", kBlocks);
  if (!block || *block < 0 || *block >= static_cast<int>(kNumbers.size())) return;
  // Both choices are made before anything is sent, so cancelling this second one leaves the
  // recorder untouched.
  const std::optional<int> pattern = ui_.ChooseItem("Pattern", "Command SetFlexBlk ....", kPatterns);
  if (!pattern || *pattern < 0 || *pattern >= static_cast<int>(kPatterns.size())) return;
  TRecorderBlocks::Block data{};
  for (size_t i = 0; i < data.size(); ++i) {
    switch (*pattern) {
      case 0:
        data[i] = 0x00;
        break;
      case 1:
        data[i] = 0x01;
        break;
      case 2:
        data[i] = 0xFF;
        break;
      default:
        // Counts up and starts again after 255: position 255 holds 0xFF and position 256 holds
        // 0x00.
        data[i] = static_cast<uint8_t>(i & 0xFF);
        break;
    }
  }
  session_.Send(P::SetFlexBlk(kNumbers[static_cast<size_t>(*block)], data),
                ServiceLabel("SetFlexBlk\r", ServiceFamily::kZK131From120), Confirm());
}

void TZK131TestDlg::GetFlexBlock() {
  static const std::vector<std::string> kBlocks = {" 1", " 2", " 3", " 0 (error) ?", "51 (error) ?"};
  constexpr std::array<uint8_t, 5> kNumbers = {1, 2, 3, 0, 51};
  const std::optional<int> block = ui_.ChooseItem("Block", "Command GetFlexBlk ....", kBlocks);
  if (!block || *block < 0 || *block >= static_cast<int>(kNumbers.size())) return;
  std::vector<uint8_t> answer;
  if (session_.Query(P::GetFlexBlk(kNumbers[static_cast<size_t>(*block)]), P::kDataBlockSize,
                     ServiceLabel("GetFlexBlk\r", ServiceFamily::kZK131From120), answer) != P::kQueryOk)
    return;
  // The first byte of the answer is shown as the block number. It is certain to exist, since a
  // successful query returns the full block size, and it appears again in the dump below.
  Log().AddLine(FormatValue("Block: %lld", answer[0]));
  session_.LogDump(recorder::ServiceCountCaption("FlexBlk:", answer.size()), answer);
}

void TZK131TestDlg::SendFileVersion() {
  static const std::vector<std::string> kItems = {"0", "1", "2", "8", "99"};
  // Must match kItems position by position; the last entry, index 4, sends version 99.
  constexpr std::array<int, 5> kVersions = {0, 1, 2, 8, 99};
  const std::optional<int> chosen = ui_.ChooseItem("Version", "Command SetFileVers ....", kItems);
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(kVersions.size())) return;
  session_.Send(P::SetFileVers(kVersions[static_cast<size_t>(*chosen)]),
                ServiceLabel("SetFileVers\r", ServiceFamily::kZK131From120), Confirm());
}
