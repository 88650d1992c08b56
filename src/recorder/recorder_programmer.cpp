/*
 * Prepares a recorder for a new recording and starts it, talking to the user where a step needs a
 * decision. Run goes through the steps in order: card and battery, pacemaker detection, patient
 * data, start; the first failure ends the sequence. The recorder kind in the document's
 * identification decides which commands are used, and only the ZK-131 has its card and battery
 * examined. Commands go out through Send, status words come back through QueryStatus, and both
 * need an open link. SendPatientData also writes the start date and time into the document's
 * recording.
 */
#include "recorder/recorder_programmer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/progress_window.h"
#include "document/patient_birth_date.h"
#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_protocol.h"
#include "recorder/recorder_texts.h"
#include "win/prompt.h"
#include "win/window.h"

namespace {

// Card states of "MMCStat\r".
constexpr int kCardReady = 1;
constexpr int kCardNotFormatted = 4;
constexpr int kCardFormatting = 6;

// The ZK-131's texts as the device search keeps them.
constexpr size_t kTypeText = 1;
constexpr size_t kVersionText = 2;
constexpr size_t kSerialText = 3;

std::string Caption() { return win::Windows().AppTitle(); }

void ShowMessage(const std::string& text, unsigned style) {
  (void)win::CurrentPrompt().MessageBox(text, Caption(), style);
}

// The ready and the unformatted state have no entry because CheckCard handles them first. The
// result 0 means that there is no text of its own, and the caller then shows the number.
int CardStatusString(int status) {
  switch (status) {
    case 0:
      return TRecorderProgrammer::kNoCardString;
    case 2:
      return TRecorderProgrammer::kWriteProtectedString;
    case 3:
      return TRecorderProgrammer::kInitErrorString;
    case 5:
      return TRecorderProgrammer::kNotFormattedProtectedString;
    case 6:
      return TRecorderProgrammer::kCardBusyString;
    case 8:
      return TRecorderProgrammer::kRecordingActiveString;
    case 9:
      return TRecorderProgrammer::kUnknownErrorString;
    default:
      return 0;
  }
}

// The loaded text is an argument and not the format, so a percent sign in it stays as it is. Text
// and number together are cut to 511 bytes.
std::string Formatted(int string_id, int value) {
  const std::string format = platform::LoadString(string_id);
  char text[512];
  std::snprintf(text, sizeof text, "%s %d", format.c_str(), value);
  return text;
}

}  // namespace

// The resource text is itself the printf format: it must take two ints, the battery hours first
// and the capacity second. The filled-in text is cut to 1023 bytes; the notes are added behind it
// uncut.
std::string TRecorderProgrammer::ConfirmationText(int battery_hours, int capacity_mb) {
  const std::string format = platform::LoadString(kConfirmString);
  char head[1024];
  std::snprintf(head, sizeof head, format.c_str(), battery_hours, capacity_mb);
  std::string text = head;
  if (capacity_mb <= kSmallCardMb) text += "\n\n" + platform::LoadString(kSmallCardString);
  for (const int id : {kConfirmNote1String, kConfirmNote2String, kConfirmNote3String})
    text += "\n\n" + platform::LoadString(id);
  return text;
}

bool TRecorderProgrammer::Run() {
  win::Windows().BeginWaitCursor();
  recorder::Clock().SleepMs(kStartPauseMs);
  // The link is tested first because Send and QueryStatus use link_ without a test of their own.
  bool ok = link_ != nullptr && link_->IsOpen() && CheckCardAndBattery();
  if (ok) {
    const bool pacemaker = doc_.GetRecordingData().pacemaker_recording != 0;
    ok = Send(pacemaker ? "PMOn\r" : "PMOff\r", true);
  }
  if (ok) {
    recorder::Clock().SleepMs(kStepPauseMs);
    ok = SendPatientData();
  }
  if (ok) {
    recorder::Clock().SleepMs(kStepPauseMs);
    ok = StartRecording();
  }
  win::Windows().EndWaitCursor();
  return ok;
}

bool TRecorderProgrammer::Send(const TRecorderCommand& command, bool confirm) {
  // Both 0, no echo or nothing written, and -1, link not open, count as failure.
  return recorder::SendCommand(*link_, command, confirm) > 0;
}

bool TRecorderProgrammer::Send(std::string_view word, bool confirm) {
  return Send(TRecorderProtocol::Word(word), confirm);
}

// No value means that the query failed or the answer was too short. That differs from a status of
// 0, which is a real answer: no card for "MMCStat", an empty battery for "BATStat".
std::optional<uint16_t> TRecorderProgrammer::QueryStatus(std::string_view word) {
  std::vector<uint8_t> answer;
  if (link_->Query(word, TRecorderProtocol::kStatusAnswerSize, answer, 0) !=
          recorder::RecorderLink::kQueryOk ||
      answer.size() < TRecorderProtocol::kStatusAnswerSize) {
    return std::nullopt;
  }
  return TRecorderProtocol::ParseStatus(answer);
}

bool TRecorderProgrammer::AskRetry(const std::string& text) {
  return win::CurrentPrompt().MessageBox(text, Caption(), win::kMbRetryCancel | win::kMbIconExclamation) ==
         win::kIdRetry;
}

bool TRecorderProgrammer::CheckCardAndBattery() {
  const int kind = doc_.GetRecorderIdentification().recorder_kind;
  if (kind == TRecorderProtocol::kKindZK130 || kind == TRecorderProtocol::kKindZK133) return true;
  if (kind != TRecorderProtocol::kKindZK131) {
    ShowMessage(recorder::RecorderText(recorder::texts::kUnknownRecorder),
                win::kMbOk | win::kMbIconExclamation);
    return false;
  }
  // Each round examines card, battery and capacity afresh. In the final question Yes goes on, No
  // starts another round, for instance after a change of card, and Cancel gives up.
  for (;;) {
    const CardCheck card = CheckCard();
    if (card == CardCheck::kStop) return false;
    if (card == CardCheck::kAgain) continue;
    const std::optional<uint16_t> battery = QueryBattery();
    if (!battery) return false;
    const std::optional<uint16_t> capacity = QueryCapacity();
    if (!capacity) return false;
    const int answer = win::CurrentPrompt().MessageBox(ConfirmationText(*battery, *capacity), Caption(),
                                                       win::kMbYesNoCancel | win::kMbIconQuestion);
    if (answer == win::kIdYes) return true;
    if (answer != win::kIdNo) return false;
  }
}

// kAgain asks the caller for a whole new round, kStop ends the programming. The result of the
// reset command is ignored, since the status query behind it decides.
TRecorderProgrammer::CardCheck TRecorderProgrammer::CheckCard() {
  (void)Send("ResetStat\r", true);
  const std::optional<uint16_t> card = QueryStatus("MMCStat\r");
  if (!card)
    return AskRetry(platform::LoadString(kCardStatusFailedString)) ? CardCheck::kAgain : CardCheck::kStop;
  // After formatting the card is not taken as ready: the next round reads its status again.
  if (*card == kCardNotFormatted) return FormatCard().has_value() ? CardCheck::kAgain : CardCheck::kStop;
  if (*card == kCardReady) return CardCheck::kReady;
  const int id = CardStatusString(*card);
  return AskRetry(id != 0 ? platform::LoadString(id) : Formatted(kOtherStatusString, *card))
             ? CardCheck::kAgain
             : CardCheck::kStop;
}

// A failed query asks as the card's queries do instead of repeating for ever.
std::optional<uint16_t> TRecorderProgrammer::QueryBattery() {
  for (;;) {
    const std::optional<uint16_t> battery = QueryStatus("BATStat\r");
    // The caller gets no zero: an answer of 0 asks the user with the text for an empty battery, a
    // missing answer with the one for a failed query.
    if (battery && *battery != 0) return battery;
    if (!AskRetry(platform::LoadString(battery ? kBatteryEmptyString : kBatteryFailedString)))
      return std::nullopt;
  }
}

// Retry asks again.
std::optional<uint16_t> TRecorderProgrammer::QueryCapacity() {
  for (;;) {
    // Unlike the battery, a capacity of 0 is passed on; ConfirmationText then adds the small-card
    // note if its limit is not below 0.
    const std::optional<uint16_t> capacity = QueryStatus("MMCSize\r");
    if (capacity) return capacity;
    if (!AskRetry(platform::LoadString(kCapacityFailedString))) return std::nullopt;
  }
}

// Gives no value when the user declines before the recorder has confirmed the format command, and
// true in the other cases, even after a cancelled wait. So true means "examine the card again",
// not "formatted".
std::optional<bool> TRecorderProgrammer::FormatCard() {
  if (!AskRetry(platform::LoadString(kNotFormattedString))) return std::nullopt;
  while (!Send("MMCFormat\r", true)) {
    if (!AskRetry(platform::LoadString(kFormatRefusedString))) return std::nullopt;
  }
  bool cancelled = false;
  {
    CProgressWindow progress;
    progress.BeginModal(recorder::RecorderText(recorder::texts::kCardCaption), true);
    progress.SetRange(0, kFormatSteps, 1);
    progress.SetText("%s", platform::LoadString(kFormattingString).c_str());
    // The bar follows a fixed time of kFormatSteps times kFormatStepMs and does not ask the card.
    // Cancelling ends only this wait; no command goes to the recorder for it.
    for (int i = 0; i < kFormatSteps; ++i) {
      progress.SetPos(i);
      recorder::Clock().SleepMs(kFormatStepMs);
      if (progress.PumpMessages(true) != 0 && progress.IsCancelled()) {
        cancelled = true;
        break;
      }
    }
  }
  if (!cancelled) {
    (void)Send("ResetStat\r", true);
    const std::optional<uint16_t> status = QueryStatus("MMCStat\r");
    // The answer changes nothing: the card is examined again from its status.
    if (!status)
      (void)AskRetry(platform::LoadString(kFormatStatusFailedString));
    else if (*status == kCardFormatting)
      (void)AskRetry(platform::LoadString(kStillFormattingString));
  }
  return true;
}

bool TRecorderProgrammer::SendPatientData() {
  const platform::LocalDateTime now = doc_.GetClock().Now();
  TPatientData& patient = doc_.GetPatientData();
  TRecordingData& recording = doc_.GetRecordingData();
  const CZK470Doc::RecorderIdentification& id = doc_.GetRecorderIdentification();
  // Date and time come from one reading, so they cannot fall on different sides of midnight. They
  // stay in the document even when sending fails afterwards.
  recording.start_date = document::OleDateOnly(now);
  recording.start_time = document::OleTimeOnly(now);

  switch (id.recorder_kind) {
    case TRecorderProtocol::kKindZK130:
    case TRecorderProtocol::kKindZK133: {
      TRecorderPatientRecord record;
      record.last_name = patient.surname;
      record.first_name = patient.first_name;
      record.pat_id = patient.patient_id;
      record.date_of_birth = patient.birth_date.days;
      record.sex = patient.sex;
      record.height = patient.height;
      record.weight = patient.weight;
      // Two separate values: this one says whether the patient has a pacemaker,
      // pace_maker_detection below whether this recording is to look for its pulses.
      record.pace_maker = patient.pacemaker != 0;
      record.start_date = recording.start_date.days;
      record.start_time = recording.start_time.days;
      record.pace_maker_detection = recording.pacemaker_recording != 0;
      // Confirmed: a recorder that missed the record would start with no patient.
      if (!Send("PDat\r", true)) return false;
      recorder::Clock().SleepMs(kRecordPauseMs);
      // The encoded record travels as the command's text with no data behind it, so SendCommand
      // sends it by SendText and the echo is checked on the whole record.
      return Send(TRecorderCommand{TRecorderProtocol::EncodePatientRecord(record), {}}, true);
    }
    case TRecorderProtocol::kKindZK131: {
      TPatientBlockFields fields = TRecorderBlocks::PatientFieldsFromRecord(patient, doc_.GetClock());
      // Age and activation date are set from the `now` taken above, so they agree with the start
      // date even if the day changes in between.
      fields.age = document::AgeInYears(patient.birth_date, now);
      fields.race = 1;
      fields.pace_maker_type.clear();
      fields.pace_maker_act_date = document::OleDateOnly(now);
      const TRecorderBlocks::Block patient_block = TRecorderBlocks::PackPatientBlock(fields);
      if (!Send(TRecorderProtocol::WithData("SetPatDat\r", patient_block), true)) return false;

      // Only a recorder identified with a nonzero flag gets the file version and the address. The
      // packer receives the same version as the recorder, because it gives a blank block for any
      // version but the address one.
      if (id.flag != 0) {
        if (!Send(TRecorderProtocol::SetFileVers(kFileVersion), true)) return false;
        const TRecorderBlocks::Block address = TRecorderBlocks::PackAddressBlock(
            kFileVersion, {patient.address, patient.telephone, patient.station});
        if (!Send(TRecorderProtocol::SetFlexBlk(kAddressBlockNumber, address), true)) return false;
      }

      TRecordingBlockFields recording_fields = TRecorderBlocks::RecordingFieldsFromRecord(
          recording, id.texts[kTypeText], id.texts[kVersionText], id.texts[kSerialText]);
      recording_fields.recording_type = kRecordingType;
      // Times of day are fractions of a day: 7/24 is 07:00 and 22/24 is 22:00.
      recording_fields.recording_morning = {0, 7.0 / 24.0};
      recording_fields.recording_evening = {0, 22.0 / 24.0};
      const TRecorderBlocks::Block recording_block = TRecorderBlocks::PackRecordingBlock(recording_fields);
      return Send(TRecorderProtocol::WithData("SetRecDat\r", recording_block), true);
    }
    default:
      ShowMessage(recorder::RecorderText(recorder::texts::kUnknownRecorder),
                  win::kMbOk | win::kMbIconExclamation);
      return false;
  }
}

// For the other kinds the echo of "REC" is enough. The ZK-131 is asked afterwards whether the
// recording really runs.
bool TRecorderProgrammer::StartRecording() {
  const CZK470Doc::RecorderIdentification& id = doc_.GetRecorderIdentification();
  if (id.recorder_kind != TRecorderProtocol::kKindZK131) return Send("REC\r", true);

  // The length has to be set before "REC" starts the recording; a refused length means no start.
  if (id.flag != 0 && !Send(TRecorderProtocol::SetRecLen(doc_.GetRecordingData().programmed_length), true))
    return false;
  if (!Send("REC\r", true)) return false;
  const int64_t start = recorder::Clock().TickMs();
  // Status 0 asks again, 1 means started, and a higher value or a failed query gives up at once.
  // The limit is tested only between rounds, so the last round may end after it.
  while (recorder::Clock().TickMs() - start < kRecordStartLimitMs) {
    (void)Send("ResetStat\r", true);
    const std::optional<uint16_t> status = QueryStatus("RECStat\r");
    if (!status || *status > 1) return false;
    if (*status == 1) return true;
  }
  return false;
}
