#pragma once

#include <optional>
#include <string>

#include "platform/archive.h"
#include "platform/clock.h"

class TPatientData;

// The one rule by which every page, letter, sheet and export shows a patient's birth date and age.
namespace document {

// The framework's null date-time: no date was given. An empty birth-date field stores it.
inline constexpr platform::OleDateTime kNullDateTime{2, 0.0};

// The birth date as it is shown; nullopt when none was entered. A record made for a new recording
// holds the day it was made, or no date, until someone enters the real one, so a date on or after
// the recording's day counts as never entered. Today stands in for a recording day that holds no
// date.
std::optional<platform::LocalDateTime> EnteredBirthDate(const TPatientData& patient,
                                                        const platform::OleDateTime& recording_day,
                                                        const platform::Clock& clock);
// Whole calendar years from birth to day: a year more from the birthday on; one born on 29
// February is a year older from 1 March in other years. 0 within the year of birth, also for a
// birthday still ahead.
int AgeInYears(const platform::LocalDateTime& birth, const platform::LocalDateTime& day);
// The same of a stored birth date; 0 for one no calendar holds.
int AgeInYears(const platform::OleDateTime& birth, const platform::LocalDateTime& day);
// The age text of an entered birth date, at the recording's day (today when it holds no date);
// empty when none was entered.
std::string EnteredAgeText(const TPatientData& patient, const platform::OleDateTime& recording_day,
                           const platform::Clock& clock);

}  // namespace document
