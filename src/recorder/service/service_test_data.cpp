/*
 * Builds fixed, recognisable patient and recording data, and turns decoded blocks back into text
 * lines. The builders fill a record or block field by field, with dates passing through the OLE
 * day count; a clock is passed in where a value depends on the present. In the other direction,
 * the line builders format each date or time through the locale helpers, which first convert it
 * back to calendar fields. Nothing is kept between calls, so they can run in any order.
 */
#include "recorder/service/service_test_data.h"

#include <optional>

#include "document/patient_birth_date.h"
#include "document/record_format.h"
#include "platform/locale.h"

namespace recorder {
namespace {

// Gives the bare day count, which the patient record stores directly; OleDate wraps the same
// number for the block fields.
double OleDays(int year, int month, int day, int hour = 0, int minute = 0) {
  return document::ToOleDateTime(platform::LocalDateTime{year, month, day, hour, minute, 0, 0}).days;
}

platform::OleDateTime OleDate(int year, int month, int day, int hour = 0, int minute = 0) {
  return {0, OleDays(year, month, day, hour, minute)};
}

// Times of day alone, on the day the framework counts from.
platform::OleDateTime OleTime(int hour, int minute) { return {0, (hour * 60 + minute) / 1440.0}; }

}  // namespace

TRecorderPatientRecord ServiceTestRecord(int patient, const platform::Clock& clock) {
  // Any number other than 2 selects patient 1, so an unexpected argument still yields a complete
  // record.
  const bool first = patient != 2;
  TRecorderPatientRecord record;
  record.last_name = first ? "Patient1" : "Patient2";
  record.first_name = first ? "Vorname1" : "Vorname2";
  record.pat_id = first ? "Pat1 23456" : "Pat2 34567";
  record.date_of_birth = first ? OleDays(1911, 1, 1) : OleDays(1922, 2, 2);
  record.sex = first ? 1 : 2;
  record.height = first ? 100 : 200;
  record.weight = first ? 111 : 222;
  record.pace_maker = first;
  // The clock is read once so that start date and start time belong to the same instant; two reads
  // around midnight could pair the old date with the new time.
  const platform::LocalDateTime now = clock.Now();
  record.start_date = document::OleDateOnly(now).days;
  record.start_time = document::OleTimeOnly(now).days;
  record.pace_maker_detection = first;
  return record;
}

TPatientBlockFields ServiceTestPatientBlock(const platform::Clock& clock) {
  TPatientBlockFields fields;
  fields.pat_nr = "Pat1 23456";
  fields.last_name = "Patient1";
  fields.first_name = "Vorname1";
  fields.date_of_birth = OleDate(1911, 1, 1);
  // The age follows the clock, while the birth date is fixed. The date here must stay equal to the
  // one in date_of_birth, or the block contradicts itself.
  fields.age = document::AgeInYears(platform::LocalDateTime{1911, 1, 1}, clock.Now());
  fields.race = 1;
  fields.sex = 1;
  fields.height = 100;
  fields.weight = 111;
  fields.pace_maker = 1;
  fields.pace_maker_type = "handmade";
  fields.pace_maker_act_date = OleDate(2000, 12, 31);
  return fields;
}

TRecordingBlockFields ServiceTestRecordingBlock() {
  TRecordingBlockFields fields;
  fields.recording_date = OleDate(2002, 11, 10);
  // A time is a fraction of a day: 10:10 is 610 of 1440 minutes, about 0.4236.
  fields.recording_time = OleTime(10, 10);
  fields.recording_type = 7;
  fields.dev_type = "ZK-131";
  fields.dev_version = "V1.01";
  fields.recording_pace_maker = 1;
  fields.dev_serial = "9.90.03";
  fields.recording_morning = OleTime(7, 1);
  fields.recording_evening = OleTime(22, 1);
  return fields;
}

std::string ServiceDateText(const platform::OleDateTime& value, const platform::Locale& locale) {
  // The conversion yields nothing for a value it cannot express, and the caller's line then ends
  // after its label.
  const std::optional<platform::LocalDateTime> local = document::ToLocalDateTime(value);
  return local ? locale.FormatShortDate(local->year, local->month, local->day) : std::string();
}

std::string ServiceTimeText(const platform::OleDateTime& value, const platform::Locale& locale) {
  const std::optional<platform::LocalDateTime> local = document::ToLocalDateTime(value);
  return local ? locale.FormatTime(local->hour, local->minute, local->second) : std::string();
}

std::vector<std::string> PatientBlockLines(const TPatientBlockFields& fields,
                                           const platform::Locale& locale) {
  // Codes other than 1 and 2 are logged as none.
  const char* sex = fields.sex == 1 ? "Sex: female" : fields.sex == 2 ? "Sex: male" : "Sex: none";
  // Height and weight are cut to whole numbers, not rounded: 111.9 would print as 111.
  return {
      "LastName: " + fields.last_name,
      "FirstName: " + fields.first_name,
      "PatientID: " + fields.pat_nr,
      "DateOfBirth: " + ServiceDateText(fields.date_of_birth, locale),
      "Age: " + std::to_string(fields.age),
      "Race: " + std::to_string(fields.race),
      sex,
      "Height: " + std::to_string(static_cast<int>(fields.height)),
      "Weight: " + std::to_string(static_cast<int>(fields.weight)),
      std::string("PaceMaker: ") + (fields.pace_maker != 0 ? "Yes" : "No"),
      "PaceMaker Type: " + fields.pace_maker_type,
      "PaceMaker Activation Date: " + ServiceDateText(fields.pace_maker_act_date, locale),
      // The station stands in the address block, not in this one.
      "Station: ",
  };
}

std::vector<std::string> RecordingBlockLines(const TRecordingBlockFields& fields,
                                             const platform::Locale& locale) {
  // Device type, version and serial each take two entries, label then value, so an empty value
  // still occupies its own line and the list always has twelve.
  return {
      "Recording Date: " + ServiceDateText(fields.recording_date, locale),
      "Recording Time: " + ServiceTimeText(fields.recording_time, locale),
      "Recording Type: " + std::to_string(fields.recording_type),
      "Device Type:",
      fields.dev_type,
      "Device Version:",
      fields.dev_version,
      "Device Serial:",
      fields.dev_serial,
      std::string("PM Detection: ") + (fields.recording_pace_maker != 0 ? "Yes" : "No"),
      "Recording Morning: " + ServiceTimeText(fields.recording_morning, locale),
      "Recording Evening: " + ServiceTimeText(fields.recording_evening, locale),
  };
}

}  // namespace recorder
