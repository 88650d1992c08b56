/*
 * Decides whether a stored birth date counts as entered and counts the age in years from it.
 * EnteredAgeText goes through EnteredBirthDate first, so a date that is not shown yields no age
 * either.
 */
#include "document/patient_birth_date.h"

#include <tuple>

#include "document/patient_data.h"
#include "document/record_format.h"

namespace document {

std::optional<platform::LocalDateTime> EnteredBirthDate(const TPatientData& patient,
                                                        const platform::OleDateTime& recording_day,
                                                        const platform::Clock& clock) {
  const std::optional<platform::LocalDateTime> birth = ToLocalDateTime(patient.birth_date);
  if (!birth) return std::nullopt;
  const platform::LocalDateTime day = ToLocalDateTime(recording_day).value_or(clock.Now());
  // std::tie holds references into its argument, so both dates must be named variables that
  // outlive the comparison. The time of day takes no part.
  const auto ymd = [](const platform::LocalDateTime& t) { return std::tie(t.year, t.month, t.day); };
  if (ymd(*birth) >= ymd(day)) return std::nullopt;
  return birth;
}

int AgeInYears(const platform::LocalDateTime& birth, const platform::LocalDateTime& day) {
  // Without this, a birth in December and a recording in May of the same year would give -1.
  if (day.year == birth.year) return 0;
  // Born 29 February 2000: on 28 February 2023 the age is 22, on 1 March 23.
  const bool before_birthday = std::tie(day.month, day.day) < std::tie(birth.month, birth.day);
  return day.year - birth.year - (before_birthday ? 1 : 0);
}

int AgeInYears(const platform::OleDateTime& birth, const platform::LocalDateTime& day) {
  const std::optional<platform::LocalDateTime> born = ToLocalDateTime(birth);
  return born ? AgeInYears(*born, day) : 0;
}

std::string EnteredAgeText(const TPatientData& patient, const platform::OleDateTime& recording_day,
                           const platform::Clock& clock) {
  const std::optional<platform::LocalDateTime> birth = EnteredBirthDate(patient, recording_day, clock);
  if (!birth) return {};
  const platform::LocalDateTime day = ToLocalDateTime(recording_day).value_or(clock.Now());
  return std::to_string(AgeInYears(*birth, day));
}

}  // namespace document
