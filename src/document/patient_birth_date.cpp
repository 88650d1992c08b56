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
  const auto ymd = [](const platform::LocalDateTime& t) { return std::tie(t.year, t.month, t.day); };
  if (ymd(*birth) >= ymd(day)) return std::nullopt;
  return birth;
}

std::string EnteredAgeText(const TPatientData& patient, const platform::OleDateTime& recording_day,
                           const platform::Clock& clock) {
  return EnteredBirthDate(patient, recording_day, clock) ? patient.GetAgeText(clock) : std::string();
}

}  // namespace document
