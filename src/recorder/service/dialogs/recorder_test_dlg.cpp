/*
 * Drives a recorder through four test operations and logs what passes over the link. A button
 * leads to RunOperation, which connects, resets the recorder and runs the operation's steps; a
 * step that returns false brings up the retry question, and a retry starts again from the reset.
 * Reading decodes fixed-width text fields found behind a marker in the review stream, while
 * programming sends a test record and then starts the recording. BeginOperation and EndOperation
 * must enclose every path, since the first disables the controls.
 */
#include "recorder/service/dialogs/recorder_test_dlg.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/cp1252.h"
#include "recorder/recorder_clock.h"
#include "recorder/service/service_dialog_ui.h"
#include "recorder/service/service_test_data.h"

namespace {

using P = TRecorderProtocol;

// The place in this list is the operation number, 0 to 3; kRecorderTestCaptions must keep the same
// order.
constexpr std::array<int, 4> kButtons = {TRecorderTestDlg::kGetPatientId, TRecorderTestDlg::kSetPatient1Id,
                                         TRecorderTestDlg::kSetPatient2Id, TRecorderTestDlg::kResetId};
constexpr std::array<const char*, 4> kRecorderTestCaptions = {"Get Patient Data", "Set Patient Data 1",
                                                              "Set Patient Data 2", "Reset"};

// A field of the record after the marker, without its trailing blanks.
std::string Field(std::span<const uint8_t> stream, size_t at, size_t length) {
  std::string text;
  // A stream that ends inside the field gives a shorter text, and one that ends before it gives an
  // empty text. Leading blanks stay.
  for (size_t i = at; i < at + length && i < stream.size(); ++i) text.push_back(static_cast<char>(stream[i]));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// The recorder's number text; what reads as no finite number counts as 0.
double Number(const std::string& text) {
  // strtod takes the longest numeric start, so "12 kg" gives 12 and an empty text 0; "inf" and
  // "nan" are turned to 0 below.
  const double value = std::strtod(text.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

TRecorderTestDlg::TRecorderTestDlg(CZK470Doc& document, recorder::ServiceDialogUi& ui,
                                   const platform::Locale& locale, win::Window* parent)
    : TServiceTestDlg(kTemplateId, kLogId, kConfirmId, kClearLogId, document, ui, locale, parent) {
  // op is captured by value because the handler runs long after the loop has ended.
  for (size_t op = 0; op < kButtons.size(); ++op)
    AddCommand(kButtons[op], [this, op] { RunOperation(static_cast<int>(op)); });
}

void TRecorderTestDlg::RunOperation(int operation) {
  if (operation < 0 || operation >= static_cast<int>(kButtons.size())) return;
  const std::string caption = kRecorderTestCaptions[static_cast<size_t>(operation)];
  BeginOperation(kButtons[static_cast<size_t>(operation)], caption);
  if (!session_.Connect(document_, false)) {
    // Even without a link the operation has to be ended, or the controls would stay disabled and
    // the wait cursor would remain.
    EndOperation(caption);
    return;
  }
  bool given_up = false;
  for (;;) {
    session_.ResetLink();
    // The result of this first reset is ignored; the second one, sent a second later, decides
    // whether the steps may run.
    session_.SendText("Reset\r", "RESET", false);
    recorder::Clock().SleepMs(1000);
    bool ok = session_.SendText("Reset\r", "RESET", Confirm());
    recorder::Clock().SleepMs(1000);
    if (ok) ok = OperationSteps(operation);
    if (ok) break;
    win::Windows().MessageBeep();
    // The wait cursor is lifted for the question and put back afterwards, so that the one
    // EndOperation takes away is still there.
    win::Windows().EndWaitCursor();
    const bool retry = ui_.AskRetryAfterCommError();
    win::Windows().BeginWaitCursor();
    if (!retry) {
      given_up = true;
      break;
    }
  }
  session_.Close();
  if (given_up) Log().AddLine("Cancelled after error");
  EndOperation(caption);
}

// False makes RunOperation ask for a retry. Operation 3 has no steps of its own, as the resets
// before this call are all it needs.
bool TRecorderTestDlg::OperationSteps(int operation) {
  switch (operation) {
    case 0:
      return ReadPatientRecord();
    case 1:
    case 2:
      return ProgramTestPatient(operation);
    default:
      return true;
  }
}

bool TRecorderTestDlg::ReadPatientRecord() {
  if (!session_.SendText("REV\r", "REVIEW", Confirm())) return false;
  recorder::Clock().SleepMs(250);
  session_.SendText("\x15", "NAK", false);
  const std::vector<uint8_t> stream = session_.Collect(kReviewReadBytes, 2000);
  session_.LogDump(recorder::ServiceCountCaption("ReadRecordblock IN:", stream.size()), stream);
  // The recorder still streams: its echoes would drown in the data, so nothing is compared.
  session_.SendText("Reset\r", "RESET", false);
  recorder::Clock().SleepMs(300);
  session_.SendText("Reset\r", "RESET", false);
  // Tested only after the resets, so that the recorder is told to stop streaming even when too few
  // bytes came.
  if (stream.size() < kReviewReadBytes) return false;
  const std::optional<size_t> marker = P::FindReviewMarker(stream);
  if (!marker) return false;
  // The type field is 16 bytes wide and begins 6 bytes after the marker. Only its first six
  // characters count, so "ZK-130 X" is accepted as "ZK-130".
  std::string type = Field(stream, *marker + 6, 16);
  if (type.size() > 6) type.resize(6);
  if (type != "ZK-130" && type != "ZK-133") return false;
  LogReviewRecord(stream, *marker);
  return true;
}

// m is the marker's position and every offset counts from it. The fields lie end to end: the last
// name at 22 is 20 wide, so the first name starts at 42, the patient ID at 62 and the date of
// birth at 82.
void TRecorderTestDlg::LogReviewRecord(std::span<const uint8_t> stream, size_t m) {
  const platform::LocalDateTime now = document_.GetClock().Now();
  const double today = document::OleDateOnly(now).days;
  const auto text = [&](size_t offset, size_t length) {
    return platform::Cp1252ToUtf8(Field(stream, m + offset, length));
  };
  const auto date = [&](size_t offset, double if_zero) {
    // The field holds a day number as text. Zero, which is also what an empty or unreadable field
    // gives, is replaced by if_zero: today for the date of birth, yesterday for the recording
    // date.
    double days = Number(Field(stream, m + offset, 10));
    if (days == 0) days = if_zero;
    return recorder::ServiceDateText({0, days}, locale_);
  };
  const auto yes_no = [&](size_t offset) {
    // Only an 'N' reads as "no"; any other byte, or a stream that ends earlier, reads as "yes".
    return m + offset < stream.size() && stream[m + offset] == 'N' ? "no" : "yes";
  };
  char number[64];
  CLogEdit& log = Log();
  log.AddLine("LastName: " + text(22, 20));
  log.AddLine("FirstName: " + text(42, 20));
  log.AddLine("Patient ID: " + text(62, 20));
  log.AddLine("DOB: " + date(82, today));
  // Five characters always fit a long.
  const long sex = std::strtol(Field(stream, m + 92, 5).c_str(), nullptr, 10);
  log.AddLine(sex == 1 ? "Sex: female" : sex == 2 ? "Sex: male" : "Sex: none");
  std::snprintf(number, sizeof number, "Height: %f", Number(Field(stream, m + 97, 10)));
  log.AddLine(number);
  std::snprintf(number, sizeof number, "Weight: %f", Number(Field(stream, m + 107, 10)));
  log.AddLine(number);
  log.AddLine(std::string("Pacemaker: ") + yes_no(117));
  log.AddLine("Recording Date: " + date(122, today - 1));
  // The time is a fraction of a day, so 0.5 is noon. Zero stands for no time here and is replaced
  // by the present time, which means that a recorded midnight is too.
  double time = Number(Field(stream, m + 132, 20));
  if (time == 0) time = document::OleTimeOnly(now).days;
  log.AddLine("Recording Time: " + recorder::ServiceTimeText({0, time}, locale_));
  log.AddLine(std::string("Pacemaker Detection : ") + yes_no(152));
  // Morning and evening are the fixed hours 7 and 22, not read from the stream.
  log.AddLine("Recording Morning: " + recorder::ServiceTimeText({0, 7.0 / 24}, locale_));
  log.AddLine("Recording Evening: " + recorder::ServiceTimeText({0, 22.0 / 24}, locale_));
}

// Each step runs only if the one before succeeded, and the pauses between them are part of the
// sequence. Patient 1 is programmed with the pacemaker command on, patient 2 with it off.
bool TRecorderTestDlg::ProgramTestPatient(int patient) {
  recorder::Clock().SleepMs(300);
  if (!session_.SendText(patient == 1 ? "PMOn\r" : "PMOff\r", "PACEMAKER", Confirm())) return false;
  recorder::Clock().SleepMs(200);
  if (!session_.SendText("PDat\r", "PATIENTDATA", Confirm())) return false;
  recorder::Clock().SleepMs(500);
  const std::vector<uint8_t> record =
      P::EncodePatientRecord(recorder::ServiceTestRecord(patient, document_.GetClock()));
  TRecorderCommand command;
  command.text = record;
  if (!session_.Send(command, "PatDataCmdStr", Confirm())) return false;
  recorder::Clock().SleepMs(500);
  // Sent last, so that no recording is started unless the whole record went through.
  if (!session_.SendText("REC\r", "RECORD", Confirm())) return false;
  Log().AddLine("Recorder started !!!");
  return true;
}
