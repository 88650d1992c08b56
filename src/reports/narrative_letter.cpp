/*
 * Makes a report letter by replacing the keywords of an RTF template with sentences about the
 * patient and the recording. CreateLetter reads the template, collects the values into a
 * NarrativeInputs from the document or from the test set, lets FillTemplate replace the keywords
 * and writes the result into a private temp folder. The Fill methods work from the NarrativeInputs
 * and build their sentences with the text helpers, which read the language from german_;
 * FillTemplate therefore sets that first. The temp folder is shared through the reports context
 * and guarded by its mutex.
 */
#include "reports/narrative_letter.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>
#include <system_error>

#include "common/number_formatter.h"
#include "document/document_context.h"
#include "document/document_strings.h"
#include "document/patient_birth_date.h"
#include "document/patient_data.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "reports/narrative_test_data.h"
#include "reports/printer_base.h"
#include "reports/report_resources.h"
#include "reports/reports_context.h"
#include "reports/richtext/rich_edit2_ctrl.h"
#include "reports/richtext/rtf_reader.h"
#include "reports/richtext/rtf_writer.h"
#include "trends/report_values.h"
#include "win/printing.h"
#include "win/prompt.h"
#include "win/window.h"

namespace fs = std::filesystem;

namespace {

// Formats as printf does. The arguments pass through C varargs, so a std::string has to be given
// as c_str(), and an int has to meet %d. The formats come from the text table at run time, where
// the compiler cannot compare them with the arguments: whoever changes a text has to check its
// calls.
template <typename... Args>
std::string Fmt(const char* format, Args... args) {
  // The first pass writes nothing and returns the length needed, without the closing null.
  const int size = std::snprintf(nullptr, 0, format, args...);
  // snprintf returns a negative number on an encoding error; the result is then an empty string
  // instead of a huge allocation.
  std::string out(static_cast<size_t>(std::max(size, 0)), '\0');
  // The size includes one more byte for the closing null, which lands on the string's own
  // terminator.
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

// The ids of the letter's texts, numbered on from the first in the order of their rows. Kinds of
// one row group (months, parts of a duration, the three sexes, one and many) follow each other.
enum LetterText : int {
  // Text() finds a row as id minus kJanuary, so a new id and its row go in at the same place in
  // both lists. LetterDate also counts on the twelve months standing together: month 3 is kJanuary
  // + 2.
  kJanuary = 29800,
  kFebruary,
  kMarch,
  kApril,
  kMay,
  kJune,
  kJuly,
  kAugust,
  kSeptember,
  kOctober,
  kNovember,
  kDecember,
  // FormatDurationMs adds 0 to 3 to this id for days, hours, minutes and seconds, so these four
  // keep their order.
  kDays,
  kHours,
  kMinutes,
  kSeconds,
  // Zero as a word of its own, as in "none were couplets"; kNoNoun is the zero that stands before
  // a noun, as in "no pauses".
  kNoCount,
  kNoNoun,
  kTo,
  kNameLabel,
  kIdLabel,
  kBirthLabel,
  // SexRow's result is added to this id: 0 gives the person, 1 the woman, 2 the man. The groups
  // kPatientPerson, kPatientSizePerson and kPersonWord are read the same way.
  kPatientAgedPerson,
  kPatientAgedWoman,
  kPatientAgedMan,
  kPatientPerson,
  kPatientWoman,
  kPatientMan,
  kPatientSizePerson,
  kPatientSizeWoman,
  kPatientSizeMan,
  kPersonWord,
  kWomanWord,
  kManWord,
  kWithPacemaker,
  kOverviewHeading,
  kRecordingStart,
  kRecordingStop,
  kRecordingDuration,
  kMeanRate,
  kMinRate,
  kMaxRate,
  kBeatTotal,
  kArtefactsSentence,
  kArtefactsShare,
  kEventsHeading,
  // The three forms of this sentence do not stand together, the person's form being near the end
  // of the list. They are therefore chosen through BySex and not by adding to the id; the same
  // holds for kMedicationIntro.
  kMarkersByPatient,
  kMarkersByPatientWoman,
  kPausesSentence,
  kLongestPause,
  kTachycardiaLongest,
  kBradycardiaLongest,
  kFoundSentence,
  kShareOfBeats,
  kMaxVesPerHour,
  kVesKinds,
  kLongestVt,
  kNoSvAnalysis,
  kNoSves,
  kMaxSvesPerHour,
  kSvesKinds,
  kLongestSvt,
  kNoAbsArrhythmiaAnalysis,
  kAbsArrhythmiaSentence,
  kNoAbsArrhythmia,
  kLongestAbsArrhythmia,
  kNoStAnalysis,
  kStEpisodes,
  kStMultiple,
  kStNone,
  kStMaxDepression,
  kMedicationHeading,
  kMedicationIntro,
  kMedicationIntroWoman,
  kDiagnosisHeading,
  kDiagnosisIntro,
  kSignature,
  // Words counted: the form for one, then the form for many.
  kFoundOne,
  kFoundMany,
  kOccurredOne,
  kOccurredMany,
  kCaseOne,
  kCaseMany,
  kArtefactOne,
  kArtefactMany,
  kMarkerOne,
  kMarkerMany,
  kPauseOne,
  kPauseMany,
  kTachycardiaOne,
  kTachycardiaMany,
  kBradycardiaOne,
  kBradycardiaMany,
  kVesOne,
  kVesMany,
  kSvesOne,
  kSvesMany,
  kCoupletOne,
  kCoupletMany,
  kTripletOne,
  kTripletMany,
  kVtOne,
  kVtMany,
  kSvtOne,
  kSvtMany,
  kEpisodeOne,
  kEpisodeMany,
  // One of each unit of a duration, in the order of kDays..kSeconds.
  kDayOne,
  kHourOne,
  kMinuteOne,
  kSecondOne,
  // Full words for the length of the recording, because the English kMinutes is the abbreviation
  // "min.".
  kMinuteWordOne,
  kMinuteWordMany,
  kHourWordOne,
  kHourWordMany,
  kSecondsWord,
  kDurationJoin,
  kOnlyPause,
  kSingleVes,
  kSingleSves,
  kStOneEpisode,
  kShareBelow,
  kTachycardiaOnly,
  kBradycardiaOnly,
  kOnlyVt,
  kOnlySvt,
  kMarkersByPatientPerson,
  kMedicationIntroPerson,
  kSharePercent,
};

// The letter's texts. A letter is written in the language of its recording, whatever language the
// program shows, so it reads its column of these rows itself. Where a language says the values in
// another order, its text numbers them ("%2$s").
constexpr platform::TextRow kLetterTexts[] = {
    // Fixed month names: the letter must read the same whatever locale the system runs in. English
    // letters write their first three letters.
    {kJanuary, "January", "Januar"},
    {kFebruary, "February", "Februar"},
    {kMarch, "March", "März"},
    {kApril, "April", "April"},
    {kMay, "May", "Mai"},
    {kJune, "June", "Juni"},
    {kJuly, "July", "Juli"},
    {kAugust, "August", "August"},
    {kSeptember, "September", "September"},
    {kOctober, "October", "Oktober"},
    {kNovember, "November", "November"},
    {kDecember, "December", "Dezember"},
    {kDays, "days", "Tage"},
    {kHours, "hours", "Stunden"},
    {kMinutes, "min.", "Minuten"},
    {kSeconds, "sec.", "Sek."},
    {kNoCount, "none", "keinem"},
    {kNoNoun, "no", "keine"},
    {kTo, "To:", "An:"},
    {kNameLabel, "Patient Name", "Patientenname"},
    {kIdLabel, "ID", "Patientennr."},
    {kBirthLabel, "DOB", "Geb."},
    // Without a sex German speaks of a person throughout, not of "der Patient".
    {kPatientAgedPerson, "The patient is a %s-year-old %s%s. ", "Es handelt sich um eine %s-jährige %s%s. "},
    {kPatientAgedWoman, "The patient is a %s-year-old %s%s. ", "Die Patientin ist eine %s-jährige %s%s. "},
    {kPatientAgedMan, "The patient is a %s-year-old %s%s. ", "Der Patient ist ein %s-jähriger %s%s. "},
    {kPatientPerson, "The patient is a %s%s. ", "Es handelt sich um eine %s%s. "},
    {kPatientWoman, "The patient is a %s%s. ", "Die Patientin ist eine %s%s. "},
    {kPatientMan, "The patient is a %s%s. ", "Der Patient ist ein %s%s. "},
    // Without a sex German has no pronoun to take up the patient: it names the person again, as
    // English names the patient. A number and its unit never part at a line's end.
    {kPatientSizePerson, "The patient is %s\u00a0%s tall and weighs %s\u00a0%s.",
     "Die Person ist %s\u00a0%s groß und wiegt %s\u00a0%s."},
    {kPatientSizeWoman, "The patient is %s\u00a0%s tall and weighs %s\u00a0%s.",
     "Sie ist %s\u00a0%s groß und wiegt %s\u00a0%s."},
    {kPatientSizeMan, "The patient is %s\u00a0%s tall and weighs %s\u00a0%s.",
     "Er ist %s\u00a0%s groß und wiegt %s\u00a0%s."},
    {kPersonWord, "person", "Person"},
    {kWomanWord, "female", "Frau"},
    {kManWord, "male", "Mann"},
    {kWithPacemaker, " who wears a pacemaker", " mit Herzschrittmacher"},
    {kOverviewHeading, "Recording Overview", "Aufnahmeübersicht"},
    {kRecordingStart, "The patient's recording was started on %s at %s.",
     "Die Aufnahme begann am %s um %s h."},
    {kRecordingStop, "The recording was completed on %s at %s.", "Sie endete am %s um %s h."},
    {kRecordingDuration, "Recording time was %s.", "Die Aufnahmedauer betrug %s."},
    {kMeanRate, "The average heart rate was %s BPM.",
     "Die mittlere Herzfrequenz betrug %s Schläge pro Minute."},
    // Both languages name the day before the time in every sentence of the letter.
    {kMinRate, "The minimum heart rate was %1$s BPM on %3$s at %2$s.",
     "Die niedrigste Frequenz war %1$s Schläge pro Minute am %3$s um %2$s h."},
    {kMaxRate, "The maximum heart rate was %1$s BPM on %3$s at %2$s.",
     "Die höchste Frequenz war %1$s Schläge pro Minute am %3$s um %2$s h."},
    {kBeatTotal, "Total QRS count for this recording was %s.",
     "Die Gesamtzahl der QRS-Komplexe während der Aufnahme betrug %s."},
    {kArtefactsSentence, "There %s %s", "Es %s %s auf"},
    {kArtefactsShare, ", which is %s of the total QRS count.",
     ", was %s der Gesamtzahl der QRS-Komplexe entspricht."},
    {kEventsHeading, "Summary of Holter Events", "Zusammenfassung Holter-Ereignisse"},
    {kMarkersByPatient, "The patient initiated %s during the test.",
     "Der Patient löste während des Tests %s aus."},
    {kMarkersByPatientWoman, "The patient initiated %s during the test.",
     "Die Patientin löste während des Tests %s aus."},
    {kPausesSentence, "There %s %s detected using a setting of > %s sec.",
     "Mit einer Einstellung von > %3$s Sek. %1$s %2$s detektiert."},
    {kLongestPause, "The longest pause was %s and occurred on %s at %s.",
     "Die längste Pause betrug %s und trat am %s um %s h auf."},
    {kTachycardiaLongest, ". The longest tachycardia episode was %s and occurred on %s at %s.",
     ". Die längste Tachykardie-Episode dauerte %s und trat am %s um %s h auf."},
    {kBradycardiaLongest, ". The longest bradycardia episode was %s and occurred on %s at %s.",
     ". Die längste Bradykardie-Episode dauerte %s und trat am %s um %s h auf."},
    {kFoundSentence, "There %s %s", "Es %s %s gefunden"},
    {kShareOfBeats, " That is %s of the QRS count total.", " Das entspricht %s der QRS-Gesamtzahl."},
    {kMaxVesPerHour, "The highest VES count of %s was noted on %s around %s.",
     "Die höchste Anzahl VES von %s trat am %s um ca. %s h auf."},
    {kVesKinds, "Of these VES, %s %s %s, %s %s %s, and %s %s %s.",
     "Bei diesen VES handelte es sich in %s %s um %s, in %s %s um %s und in %s %s um %s."},
    {kLongestVt, "The longest VES tachycardia episode was %s with a rate of %d BPM and occurred on %s at %s.",
     "Die längste VTach-Episode dauerte %s mit einer Herzfrequenz von %d Schlägen pro Minute und trat am %s "
     "um "
     "%s h auf."},
    {kNoSvAnalysis, "No analysis of SV tachycardia has been performed.",
     "Es wurde keine SVES-Analyse für diese Aufnahme vorgenommen."},
    {kNoSves, "There were no SVES.", "Es wurden keine SVES gefunden."},
    {kMaxSvesPerHour, "The highest SVES count of %s was noted on %s around %s.",
     "Die höchste Anzahl SVES von %s trat am %s um ca. %s h auf."},
    {kSvesKinds, "Of these SVES, %s %s %s, %s %s %s, and %s %s %s.",
     "Bei diesen SVES handelte es sich in %s %s um %s, in %s %s um %s und in %s %s um %s."},
    {kLongestSvt, "The longest SV tachycardia episode was %s with a rate of %d BPM and occurred on %s at %s.",
     "Die längste SV-Tachykardie-Episode dauerte %s mit einer Herzfrequenz von %d Schlägen pro Minute und "
     "trat "
     "am %s um %s h auf."},
    {kNoAbsArrhythmiaAnalysis, "No analysis of absolute arrhythmia has been performed.",
     "In dieser Aufnahme wurde nicht nach abs. Arrhythmien gesucht."},
    {kAbsArrhythmiaSentence, "There %s %s of (>%s%%) absolute arrhythmia detected.",
     "Es %s %s von (>%s\u00a0%%) absoluter Arrhythmie entdeckt."},
    {kNoAbsArrhythmia, "There were no absolute arrhythmias detected.",
     "Es wurden keine absoluten Arrhythmien gefunden."},
    // German names the hour the most episodes fell in, English its middle.
    {kLongestAbsArrhythmia, "The maximum episode was %d per hour lasting %s, and occurred on %s around %s.",
     "Die längste Periode war %d pro Stunde während %s h und trat am %s zwischen %s h und %s h auf."},
    {kNoStAnalysis, "No ST-analysis has been performed in channel %d.",
     "In Kanal %d wurde keine ST-Analyse durchgeführt."},
    {kStEpisodes, "%2$s ST depression episodes (>%3$s mm) were detected in channel %1$d.",
     "In Kanal %d wurden %s ST-Senkungen (>%s mm) detektiert."},
    {kStMultiple, "Multiple", "mehrfach"},
    {kStNone, "No", "keine"},
    {kStMaxDepression, "The maximum depression of %s mm occurred on %s at %s.",
     "Die größte Senkung von %s mm trat am %s um %s h auf."},
    {kMedicationHeading, "Medication", "Medikation"},
    {kMedicationIntro,
     "The patient is taking the following medications: ", "Der Patient nimmt folgende Medikamente: "},
    {kMedicationIntroWoman,
     "The patient is taking the following medications: ", "Die Patientin nimmt folgende Medikamente: "},
    {kDiagnosisHeading, "Diagnosis", "Diagnose"},
    {kDiagnosisIntro,
     "I have made the following initial diagnosis: ", "Ich habe die folgende Diagnose erstellt: "},
    {kSignature, "Signature:", "Unterschrift:"},
    {kFoundOne, "was", "wurde"},
    {kFoundMany, "were", "wurden"},
    {kOccurredOne, "was", "trat"},
    {kOccurredMany, "were", "traten"},
    {kCaseOne, "was", "Fall"},
    {kCaseMany, "were", "Fällen"},
    {kArtefactOne, "artefact trigger", "Artefakt"},
    {kArtefactMany, "artefact triggers", "Artefakte"},
    {kMarkerOne, "marker", "Marker"},
    {kMarkerMany, "markers", "Marker"},
    {kPauseOne, "pause", "Pause"},
    {kPauseMany, "pauses", "Pausen"},
    {kTachycardiaOne, "tachycardia", "Tachykardie"},
    {kTachycardiaMany, "tachycardias", "Tachykardien"},
    {kBradycardiaOne, "bradycardia", "Bradykardie"},
    {kBradycardiaMany, "bradycardias", "Bradykardien"},
    {kVesOne, "VES", "VES"},
    {kVesMany, "VES", "VES"},
    {kSvesOne, "SVES", "SVES"},
    {kSvesMany, "SVES", "SVES"},
    {kCoupletOne, "a couplet", "ein Couplet"},
    {kCoupletMany, "couplets", "Couplets"},
    {kTripletOne, "a triplet", "ein Triplet"},
    {kTripletMany, "triplets", "Triplets"},
    {kVtOne, "a VES tachycardia", "eine VTach"},
    {kVtMany, "VES tachycardias", "VTachs"},
    {kSvtOne, "an SV tachycardia", "eine SV-Tachykardie"},
    {kSvtMany, "SV tachycardias", "SV-Tachykardien"},
    {kEpisodeOne, "episode", "Episode"},
    {kEpisodeMany, "episodes", "Episoden"},
    {kDayOne, "day", "Tag"},
    {kHourOne, "hour", "Stunde"},
    {kMinuteOne, "min.", "Minute"},
    {kSecondOne, "sec.", "Sekunde"},
    {kMinuteWordOne, "minute", "Minute"},
    {kMinuteWordMany, "minutes", "Minuten"},
    {kHourWordOne, "hour", "Stunde"},
    {kHourWordMany, "hours", "Stunden"},
    // A duration of several parts writes its seconds out as its minutes; "Sek." stays for decimals.
    {kSecondsWord, "sec.", "Sekunden"},
    {kDurationJoin, " ", ", "},
    {kOnlyPause, "The pause lasted %1$s and occurred on %2$s at %3$s.",
     "Die Pause dauerte %s und trat am %s um %s h auf."},
    {kSingleVes, "It was a single VES.", "Es handelte sich um eine einzelne VES."},
    {kSingleSves, "It was a single SVES.", "Es handelte sich um eine einzelne SVES."},
    {kStOneEpisode, "One ST depression episode (>%2$s mm) was detected in channel %1$d.",
     "In Kanal %d wurde eine ST-Senkung (>%s mm) detektiert."},
    {kShareBelow, "< %s%%", "< %s\u00a0%%"},
    // One episode is described as such; "the longest" needs two.
    {kTachycardiaOnly, ". The tachycardia episode lasted %1$s and occurred on %2$s at %3$s.",
     ". Die Tachykardie-Episode dauerte %s und trat am %s um %s h auf."},
    {kBradycardiaOnly, ". The bradycardia episode lasted %1$s and occurred on %2$s at %3$s.",
     ". Die Bradykardie-Episode dauerte %s und trat am %s um %s h auf."},
    {kOnlyVt, "The VES tachycardia episode lasted %1$s with a rate of %2$d BPM and occurred on %3$s at %4$s.",
     "Die VTach-Episode dauerte %s mit einer Herzfrequenz von %d Schlägen pro Minute und trat am %s um %s h "
     "auf."},
    {kOnlySvt, "The SV tachycardia episode lasted %1$s with a rate of %2$d BPM and occurred on %3$s at %4$s.",
     "Die SV-Tachykardie-Episode dauerte %s mit einer Herzfrequenz von %d Schlägen pro Minute und trat am %s "
     "um %s h auf."},
    // Without a sex German keeps to the person of the patient's paragraph.
    {kMarkersByPatientPerson, "The patient initiated %s during the test.",
     "Die Person löste während des Tests %s aus."},
    {kMedicationIntroPerson,
     "The patient is taking the following medications: ", "Die Person nimmt folgende Medikamente: "},
    // German sets the percent sign apart from its number, English does not.
    {kSharePercent, "%s%%", "%s\u00a0%%"},
};

// The rows stand in the order of their ids, so that an id finds its row by position.
constexpr bool RowsInIdOrder() {
  // Runs at compile time and compares the id of row i with kJanuary + i.
  for (size_t i = 0; i < std::size(kLetterTexts); ++i)
    if (kLetterTexts[i].id != kJanuary + static_cast<int>(i)) return false;
  return true;
}
// A row that is swapped, doubled or left out in the middle stops the build here, where Text()
// would otherwise return the sentence of another id.
static_assert(RowsInIdOrder());

// Days since 1 January 1970 of a civil date, and back.
long long DaysFromCivil(int y, int m, int d) {
  // January and February count as months of the year before. The year of this calculation begins
  // in March, so a leap day is its last day and does not shift the months.
  y -= m <= 2;
  // A block of 400 years, after which the calendar repeats. The 399 makes the division round down
  // for negative years as well: year -1 falls into block -1, where plain division would give 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // The formula yields the days before a month counted from March: 0 for March, 31 for April, 61
  // for May. Day 1 of the month adds nothing, hence the - 1.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 1 March of year 0 and 1 January 1970.
  // That day itself gives block 4, year 369 and day 306, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The reverse of DaysFromCivil, on the same calendar that begins in March. The three result
// pointers are written without a check.
void CivilFromDays(long long z, int* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of a
  // block: for 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives year 399; without it
  // 146000 / 365 would give 400.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months counted from March as 0. Day 306 gives 10, which the lines below turn into January of
  // the following year.
  const long long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Pure calendar arithmetic: no time zone enters, so a change to or from daylight saving time
// during a recording does not move the times in the letter. The seconds may be negative.
platform::LocalDateTime AddSeconds(const platform::LocalDateTime& t, long long seconds) {
  long long total =
      DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second + seconds;
  // Rounds down also before 1970, so that the rest stays between 0 and 86399. A total of -1 gives
  // day -1 and rest 86399, which is 23:59:59 on 31 December 1969.
  long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  long long rest = total - days * 86400;
  platform::LocalDateTime out;
  CivilFromDays(days, &out.year, &out.month, &out.day);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

// A value that does not convert becomes 30 December 1899, the zero day of OLE dates, so callers
// get a date in any case. Where an unset value must not show, the caller tests it first, as
// FillPatient does.
platform::LocalDateTime ToLocal(const platform::OleDateTime& value) {
  return document::ToLocalDateTime(value).value_or(platform::LocalDateTime{1899, 12, 30});
}

// The date of one date-time with the time of another.
platform::LocalDateTime Combine(const platform::OleDateTime& date, const platform::OleDateTime& time) {
  // The recording keeps its day and its clock time in two values; the clock part of the first and
  // the day part of the second are dropped.
  platform::LocalDateTime out = ToLocal(date);
  const platform::LocalDateTime clock = ToLocal(time);
  out.hour = clock.hour;
  out.minute = clock.minute;
  out.second = clock.second;
  return out;
}

// Counts the bytes that begin a UTF-8 character, so "März" counts as 4 although it takes 5 bytes.
// The columns padded by PadRight depend on this.
size_t CodePoints(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string PadRight(std::string text, int width) {
  const size_t length = CodePoints(text);
  // The test for a positive width comes before the cast, which would turn a negative width into a
  // huge one. A width falls to zero or below when a label is as long as its column. Text longer
  // than the width is kept whole.
  if (width > 0 && length < static_cast<size_t>(width)) text.append(static_cast<size_t>(width) - length, ' ');
  return text;
}

// Lines broken by "\r" alone (the test set) or "\n" become "\r\n" lines.
std::string CrLfLines(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Skips the "\n" of a "\r\n" pair, which would otherwise count as a second line end.
      // "a\r\nb" stays as it is, while "a\n\rb" becomes two line ends.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The sentence about height and weight is written even when these are not entered; the dashes then
// take the place of the number.
std::string NumberOrDashes(const std::string& text) { return text.empty() ? "--" : text; }

// Templates are read as every other input: regular files only (a pipe would block the user
// interface) and bounded (a link to a device would never end).
constexpr uint64_t kMaxTemplateBytes = 16u << 20;

// The template's bytes; else error is 1 (missing) or 2 (unreadable), and why names the file and
// the cause in the program's language.
std::optional<std::string> ReadWholeFile(const fs::path& path, int* error, std::string* why) {
  std::error_code ec;
  // This form of exists does not throw; a lookup that fails gives false and is told as a missing
  // template. Both outputs are written on failure and left alone on success.
  if (!fs::exists(path, ec)) {
    *error = 1;
    *why = document::FormatText(platform::LoadString(kIdsLetterTemplateMissing), path.string());
    return std::nullopt;
  }
  try {
    // Throws IoError when the file cannot be read; the handler below turns that into error 2.
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(path, kMaxTemplateBytes);
    return std::string(bytes.begin(), bytes.end());
  } catch (const platform::IoError& e) {
    *error = 2;
    // The entry is examined after the read has failed, just to choose the wording: kind kOther
    // gets a text of its own, anything else the cause that the exception carries.
    const std::string cause = platform::ProbeEntry(path) == platform::EntryKind::kOther
                                  ? platform::LoadString(kIdsLetterTemplateNotAFile)
                                  : e.fault();
    *why = document::FormatText(platform::LoadString(kIdsLetterTemplateUnreadable), path.string(), cause);
    return std::nullopt;
  }
}

// A folder of this process that only its user can enter, for files holding patient data. It
// lives while letters are in it: the last letter deleted takes it along, the next makes a new one.
// Called with the context's folder mutex held.
std::optional<fs::path> PrivateTempFolder() {
  // A reference, so that the assignment below changes the shared context and the next letter finds
  // the same folder.
  std::optional<fs::path>& folder = reports::Context().letter_folder;
  std::error_code ec;
  // The stored path is not enough: the folder may have been cleared away from outside meanwhile,
  // and then a new one is made.
  if (folder && fs::is_directory(*folder, ec)) return folder;
  // mkdtemp replaces the six X in place, so the pattern has to be a writable string. It creates
  // the folder with mode 0700, and under a name that did not exist before.
  std::string pattern = (fs::temp_directory_path(ec) / "zk470-letters-XXXXXX").string();
  // ec now holds the outcome of temp_directory_path, which clears it on success; a failed
  // is_directory above therefore does not count here. On failure the stored folder stays as it
  // was.
  if (ec || ::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  folder = fs::path(pattern);
  return folder;
}

std::optional<fs::path> CreateLetterFile() {
  // The lock covers the folder and the file together. Released in between, it would let
  // DeleteNarrativeLetterFile remove the folder while it is still empty, and the new letter would
  // have no place.
  const std::lock_guard lock(reports::Context().letter_folder_mutex);
  const std::optional<fs::path> folder = PrivateTempFolder();
  return folder ? platform::CreateUniqueFile(*folder, "ZK4") : std::nullopt;
}

// Sizes in twips, 1440 to the inch, the unit of RTF.
struct LetterPaper {
  int width_twips;
  int height_twips;
};
// 210 mm are 210 * 1440 / 25.4 = 11905.5 twips and 297 mm are 16837.8, both rounded up. The US
// sheet below is 8.5 by 11 inches, which comes out even.
constexpr LetterPaper kA4LetterPaper{11906, 16838};
constexpr LetterPaper kUsLetterPaper{12240, 15840};

// Printers and locales give whole millimetres; the two usual sheets keep their exact sizes.
LetterPaper LetterPaperOfMm(int width_mm, int height_mm) {
  // One millimetre of play, because a US sheet measures 215.9 by 279.4 mm and arrives rounded.
  // Converted directly, 216 mm would give 12246 twips in place of 12240.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
  if (near(width_mm, 210) && near(height_mm, 297)) return kA4LetterPaper;
  if (near(width_mm, 216) && near(height_mm, 279)) return kUsLetterPaper;
  const auto twips = [](int mm) { return static_cast<int>(std::lround(mm * 1440.0 / 25.4)); };
  return {twips(width_mm), twips(height_mm)};
}

// The machine's paper as its locale settings name it (LC_PAPER, else LANG).
std::optional<LetterPaper> LocaleLetterPaper() {
  // The empty name takes the settings from the environment. The result is a locale object of its
  // own, so the locale of the process is not touched.
  const locale_t locale = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  // For the paper items the C library returns the number itself in the pointer's place and not the
  // address of a text. It is cast and must not be followed.
  const auto number = [locale](nl_item item) {
    return static_cast<int>(reinterpret_cast<intptr_t>(::nl_langinfo_l(item, locale)));
  };
  // Both sizes have to be read before the locale is released below.
  const int width_mm = number(_NL_PAPER_WIDTH);
  const int height_mm = number(_NL_PAPER_HEIGHT);
  ::freelocale(locale);
  // Without a usable size the caller chooses the fallback, which is A4 in both places that ask.
  if (width_mm <= 0 || height_mm <= 0) return std::nullopt;
  return LetterPaperOfMm(width_mm, height_mm);
}

// The sheet a letter is written for when its template names none: the PDF's A4 page, else the
// default printer's paper, else the locale's, else A4. The printer is asked on the user-interface
// thread only, so not for a PDF, which is made on a worker.
LetterPaper DefaultLetterPaper(bool for_pdf) {
  if (for_pdf) return kA4LetterPaper;
  // A printer that reports no paper size is passed over, as if there were none, and the locale
  // decides.
  if (const std::optional<win::PrinterInfo> printer = win::Printing().DefaultPrinter();
      printer && printer->paper_width_mm > 0 && printer->paper_height_mm > 0)
    return LetterPaperOfMm(printer->paper_width_mm, printer->paper_height_mm);
  return LocaleLetterPaper().value_or(kA4LetterPaper);
}

// The rows that differ by sex follow each other: unknown (any other code), female (1), male (2).
int SexRow(int sex) { return sex == 1 || sex == 2 ? sex : 0; }

// The text of a sentence that names the patient: a woman, a man, or the person of no sex entered.
int BySex(int sex, int person, int woman, int man) {
  // Takes the three ids one by one, for texts whose rows do not follow each other. Any sex code
  // other than 1 and 2 gives the person.
  const int row = SexRow(sex);
  return row == 1 ? woman : (row == 2 ? man : person);
}

void RemoveKeywords(CRichEdit2Ctrl& ctrl, std::span<const std::string_view> keywords) {
  // A keyword that the template does not hold is passed over, since ReplaceKeyword then changes
  // nothing. The characters written behind a keyword in these lists are part of the search, so the
  // template has to have exactly them there.
  for (const std::string_view keyword : keywords) CNarrativeLetter::ReplaceKeyword(ctrl, keyword, "");
}

void RemoveKeywords(CRichEdit2Ctrl& ctrl, std::initializer_list<std::string_view> keywords) {
  // The span points into the braced list of the call, which lives until the call has returned.
  RemoveKeywords(ctrl, std::span(keywords.begin(), keywords.size()));
}

// The five lines of an address, one keyword each (the format numbers them from 1).
void ReplaceAddressLines(CRichEdit2Ctrl& ctrl, const char* keyword_format, std::string_view address) {
  // SplitLines empties the entries beyond the last line, so an address of three lines makes the
  // keywords 4 and 5 disappear. A sixth line does not reach the letter. The format has to contain
  // exactly one %d.
  std::array<std::string, CNarrativeLetter::kMaxLines> lines;
  CNarrativeLetter::SplitLines(address, lines);
  for (int i = 0; i < 5; ++i)
    CNarrativeLetter::ReplaceKeyword(ctrl, Fmt(keyword_format, i + 1), lines[static_cast<size_t>(i)]);
}

// A section of the letter that the patient record switches on and off: its option, how it is
// filled, and its keywords with the blanks and line ends that go with them when it is off.
struct LetterSection {
  // The index into NarrativeInputs::options; 0 there means that the section is off.
  size_t option;
  void (CNarrativeLetter::*fill)(CRichEdit2Ctrl&, const NarrativeInputs&);
  // Used when the section is off. When it is on, fill replaces the same names without their blanks
  // and line ends, so that the sentences stay apart.
  std::span<const std::string_view> unused;
};
// The keywords of one paragraph are parted by blanks, as the sentences that replace them will be.
// The last one carries "\r\r", so that a section that is off takes its empty line along and leaves
// no gap in the letter.
constexpr std::string_view kOverviewKeywords[] = {
    "ZK470RECOVERVIEW\r", "ZK470RECSTART ", "ZK470RECSTOP ",   "ZK470RECDUR ",         "ZK470RECAVGHR ",
    "ZK470RECMINHR ",     "ZK470RECMAXHR ", "ZK470RECSUMQRS ", "ZK470RECARTIFACTS\r\r"};
constexpr std::string_view kMarkerKeywords[] = {"ZK470EVTMARKER ", "ZK470EVTPAUSE ", "ZK470EVTMAXPAUSE\r\r"};
constexpr std::string_view kTachyBradyKeywords[] = {"ZK470EVTTACHY ", "ZK470EVTBRADY\r\r"};
constexpr std::string_view kVesKeywords[] = {"ZK470EVTVES ", "ZK470EVTMAXVES ", "ZK470EVTTYPVES ",
                                             "ZK470EVTTACHVES\r\r"};
constexpr std::string_view kSvesKeywords[] = {"ZK470EVTSVES ", "ZK470EVTMAXSVES ", "ZK470EVTTYPSVES ",
                                              "ZK470EVTTACHSVES\r\r"};
constexpr std::string_view kAbsArrhythmiaKeywords[] = {"ZK470EVTABSARR ", "ZK470EVTMAXABSARR\r\r"};
constexpr std::string_view kStKeywords[] = {"ZK470STEPSCH1 ", "ZK470MAXSTEPSCH1 ", "ZK470STEPSCH2 ",
                                            "ZK470MAXSTEPSCH2\r\r"};

// The program's language, not the letter's: the user reads it.
void ShowError(int number, std::string_view why = {}) {
  // The numbers tell the stages apart: 1 for a missing template, 2 for one that cannot be read or
  // is no valid RTF, 3 for a letter file that could not be made or written.
  std::string text = document::FormatText(platform::LoadString(kIdsLetterNotCreated), std::to_string(number));
  if (!why.empty()) text.append("\n\n").append(why);
  win::CurrentPrompt().MessageBox(text, win::Windows().AppTitle(), win::kMbOk | win::kMbIconExclamation);
}

}  // namespace

// What the letter says of VES or of SVES beyond their count: the busiest hour, the runs and the
// longest tachycardia, with their keywords and texts.
struct CNarrativeLetter::EctopicDetails {
  // FillVes and FillSves fill this struct by position. Many neighbouring fields are int, so a
  // swapped pair would compile and put a wrong number or sentence into the letter; a change of
  // order has to be made in both calls.
  const char* max_keyword;
  const char* runs_keyword;
  const char* longest_keyword;
  // Below 1 there is no busiest hour, and its keyword is replaced by nothing.
  int max_per_hour;
  // Counted from the start of the recording, 0 being its first hour; it is no hour of the clock.
  int max_hour;
  int max_text;
  std::array<int, 3> runs;  // couplets, triplets, tachycardias
  int runs_text;
  int tachy_one;  // the tachycardia's name for one
  int longest_ms;
  // Seconds from the start of the recording, which EventDate and EventTime turn into day and time.
  int longest_at_s;
  int longest_rate;
  int longest_text;
  int count;        // beats of the kind
  int single_text;  // what stands for the runs when there is one beat
  int only_text;    // the sentence for a single tachycardia
};

void AddNarrativeLetterResources(platform::ResourcePack& pack) { pack.AddTexts(kLetterTexts); }

// Reports the choice made by the latest CreateLetter call. That call stores it on entry, so it
// holds even when no letter came of it.
bool IsNarrativeTestDataOn() { return reports::Context().narrative_test_data_on; }

// Asks neither a template nor the printer, so it can differ from the sheet that CreateLetter
// chooses for a template without a paper size.
LetterSheet LocaleLetterSheet() {
  const LetterPaper paper = LocaleLetterPaper().value_or(kA4LetterPaper);
  return {paper.width_twips, paper.height_twips};
}

std::filesystem::path NarrativeLetterFolder() {
  reports::ReportsContext& context = reports::Context();
  // The path is copied out under the lock, because letters made or deleted on another thread can
  // change the folder. An empty path means that there is no folder at the moment.
  const std::lock_guard lock(context.letter_folder_mutex);
  const std::optional<fs::path>& folder = context.letter_folder;
  std::error_code ec;
  return folder && fs::is_directory(*folder, ec) ? *folder : fs::path();
}

// Removes a letter and, if the letter lay directly in the shared folder and was the last there,
// the folder too. For a file elsewhere just the file goes. Resetting the stored path makes the
// next letter create a new folder.
void DeleteNarrativeLetterFile(const std::string& path) {
  if (path.empty()) return;
  reports::ReportsContext& context = reports::Context();
  const std::lock_guard lock(context.letter_folder_mutex);
  std::optional<fs::path>& folder = context.letter_folder;
  std::error_code ec;
  // The error is ignored: a file that is already gone must not keep the folder from being cleared.
  fs::remove(path, ec);
  // Removing a folder that still holds letters fails and leaves it.
  if (folder && fs::path(path).parent_path() == *folder && fs::remove(*folder, ec)) folder.reset();
}

// Builds the same structure as GatherFromDocument, from a fixed set of values, so the Fill methods
// need not know where their values come from. A new field of NarrativeInputs has to be set in
// both.
NarrativeInputs NarrativeInputsFromTestSet(const NarrativeTestSet& set, bool letter_form) {
  NarrativeInputs in;
  in.german = set.language != 0;
  // Options 0..3 name the referring physician, the physician referred to, the insurance and the
  // patient; the set keeps them in recipient-kind order.
  in.options = {set.recipients[3], set.recipients[2], set.recipients[0], set.recipients[1]};
  // From option 4 on the places are fixed by their readers: 4 is the overview, 5 to 10 are the
  // event sections in the order of FillSections, 11 is the medication and 12 the diagnosis.
  for (size_t i = 0; i < set.sections.size(); ++i) in.options[4 + i] = set.sections[i];
  in.options[13] = letter_form ? 1 : 0;
  in.office_address = CrLfLines(set.office_address);
  // Indexed by the kind of recipient: 0 insurance, 1 patient, 2 the physician referred to, 3 the
  // referring one. The patient's entry is the one that gets the name as its first line; the others
  // are expected to carry theirs.
  in.recipient_address = {CrLfLines(set.insurance_address),
                          set.first_name + " " + set.last_name + "\r\n" + CrLfLines(set.patient_address),
                          CrLfLines(set.refer_to_address), CrLfLines(set.referred_by_address)};
  in.first_name = set.first_name;
  in.last_name = set.last_name;
  in.patient_id = set.patient_id;
  in.birth_date = set.birth_date;
  in.sex = set.sex;
  in.age = set.age;
  in.height = set.height;
  in.weight = set.weight;
  in.height_unit = set.height_unit;
  in.weight_unit = set.weight_unit;
  in.pacemaker = set.pacemaker;
  // The start is the base of every event time in the letter: events are kept as seconds after it.
  in.start = Combine(set.recording_date, set.recording_time);
  in.length_minutes = set.length_minutes;
  in.medication = CrLfLines(set.medication);
  in.diagnosis = CrLfLines(set.diagnosis);
  in.pause_limit_index = set.pause_limit_index;
  in.prematurity_index = set.prematurity_index;
  in.sv_analysis = set.sv_analysis != 0;
  in.abs_arrhythmia_analysis = set.abs_arrhythmia_analysis != 0;
  // At least 1, because Share divides by it. The text below is made from the raised number, so
  // both agree.
  in.beats = std::max(1, set.beats);
  in.beat_count_text = std::to_string(in.beats);
  in.mean_hr = set.mean_hr;
  in.min_hr = set.min_hr;
  in.min_hr_at_s = set.min_hr_at_s;
  in.max_hr = set.max_hr;
  in.max_hr_at_s = set.max_hr_at_s;
  // Rounds to the nearest millisecond; without the 0.5 the cast would cut off a product that lands
  // just below a whole number. Meant for durations that are not negative.
  const auto ms = [](double seconds) { return static_cast<int>(seconds * 1000.0 + 0.5); };
  in.artefacts = set.artefacts;
  in.markers = set.markers;
  in.pauses = set.pauses;
  in.longest_pause_at_s = set.longest_pause_at_s;
  in.longest_pause_ms = ms(set.longest_pause_s);
  in.tachys = set.tachys;
  in.longest_tachy_at_s = set.longest_tachy_at_s;
  in.longest_tachy_ms = ms(set.longest_tachy_s);
  in.bradys = set.bradys;
  in.longest_brady_at_s = set.longest_brady_at_s;
  in.longest_brady_ms = ms(set.longest_brady_s);
  in.ves = set.ves;
  in.ves_max_per_hour = set.ves_max_per_hour;
  in.ves_max_hour = set.ves_max_hour;
  in.v_couplets = set.v_couplets;
  in.v_triplets = set.v_triplets;
  in.v_tachys = set.v_tachys;
  in.longest_vt_at_s = set.longest_vt_at_s;
  in.longest_vt_ms = ms(set.longest_vt_s);
  in.longest_vt_rate = set.longest_vt_rate;
  in.sves = set.sves;
  in.sves_max_per_hour = set.sves_max_per_hour;
  in.sves_max_hour = set.sves_max_hour;
  in.sv_couplets = set.sv_couplets;
  in.sv_triplets = set.sv_triplets;
  in.sv_tachys = set.sv_tachys;
  in.longest_svt_at_s = set.longest_svt_at_s;
  in.longest_svt_ms = ms(set.longest_svt_s);
  in.longest_svt_rate = set.longest_svt_rate;
  in.abs_arrhythmias = set.abs_arrhythmias;
  in.abs_arrhythmia_max_per_hour = set.abs_arrhythmia_max_per_hour;
  in.abs_arrhythmia_max_hour = set.abs_arrhythmia_max_hour;
  // Fractions of a second are cut off, as this duration is written in clock form with whole
  // seconds.
  in.longest_abs_arrhythmia_s = static_cast<int>(set.longest_abs_arrhythmia_s);
  in.st_channel_count = set.st_channel_count;
  // The letter has room for two ST channels; both are filled here whatever st_channel_count says,
  // and FillSt decides whether the second is used.
  for (int i = 0; i < 2; ++i) {
    auto& ch = in.st[static_cast<size_t>(i)];
    ch.table_entry = i;
    ch.trend_on = set.st_trend_on[static_cast<size_t>(i)] != 0;
    // The choice counts whole millimetres from 1: choice 0 gives 10 tenths, which is 1.0 mm, and
    // choice 1 gives 20, which is 2.0 mm.
    ch.threshold_tenths_mm = set.st_threshold_choice[static_cast<size_t>(i)] * 10 + 10;
    // Table entry 0 measures the first ST kind, every other entry the second.
    ch.episodes = i == 0 ? set.st_episodes_first_kind : set.st_episodes_other_kind;
    ch.max_found = set.st_max_found[static_cast<size_t>(i)] != 0;
    ch.max_at_s = set.st_max_at_s[static_cast<size_t>(i)];
    ch.max_depth_mm = set.st_max_depth_mm[static_cast<size_t>(i)];
  }
  return in;
}

// Each of the three may be null. Without a document the inputs keep their defaults, without values
// the counts and rates do, and without a clock Today() takes the document's or the system's.
CNarrativeLetter::CNarrativeLetter(CZK470Doc* doc, TReportValues* values, const platform::Clock* clock)
    : doc_(doc), values_(values), clock_(clock) {}

// The form of the letter chooses the extension, the use for a PDF the name. The templates are
// separate files, so a new keyword has to go into every template that should show it.
const char* CNarrativeLetter::TemplateName(bool letter_form, bool for_pdf) {
  if (letter_form) return for_pdf ? "ZK470pdf.let" : "ZK470.let";
  return for_pdf ? "ZK470pdf.ret" : "ZK470.ret";
}

// Reads the patient, the settings and the recording first and then the computed values. The order
// counts: the language comes before the measures that are formatted for it, and the hourly counts
// before the episode pass.
NarrativeInputs CNarrativeLetter::GatherFromDocument(bool letter_form) {
  NarrativeInputs in;
  if (doc_ == nullptr) return in;
  const CZK470Doc& doc = *doc_;
  const TPatientData& patient = doc.GetPatientData();
  const TRecordingData& recording = doc.GetRecordingData();
  in.german = doc.GetSettings().Int(SettingKey::kLanguage) == 1;
  std::copy(patient.letter_switches.begin(), patient.letter_switches.end(), in.options.begin());
  // Set after the copy, so that a stored switch cannot take the place of the form asked for.
  in.options[13] = letter_form ? 1 : 0;
  in.office_address = CrLfLines(doc.GetSettings().Text(SettingKey::kUserOfficeAddress));
  in.recipient_address = {CrLfLines(patient.insurance_address),
                          patient.first_name + " " + patient.surname + "\r\n" + CrLfLines(patient.address),
                          CrLfLines(patient.referred_to_address), CrLfLines(patient.referring_address)};
  in.first_name = patient.first_name;
  in.last_name = patient.surname;
  in.patient_id = patient.patient_id;
  // Provisional: the test that follows puts the null date-time in its place when the document code
  // does not accept the birth date as entered.
  in.birth_date = patient.birth_date;
  if (!document::EnteredBirthDate(patient, recording.start_date, doc.GetClock()))
    in.birth_date = document::kNullDateTime;
  in.sex = patient.sex;
  // When this text is empty, PatientSentences leaves the age out of its sentence.
  in.age = document::EnteredAgeText(patient, recording.start_date, doc.GetClock());
  // As the page header writes them: a weight of 58.5 kg is not 58.
  const TNumberFormatter::Separators separators = TNumberFormatter::ForLanguage(in.german);
  // Formatted here as text, with the decimal mark of the letter's language; in.german must
  // therefore be set by now.
  in.height = TPrinter::MeasureText(patient.height, separators);
  in.weight = TPrinter::MeasureText(patient.weight, separators);
  in.height_unit = doc.GetUnitLabelA();
  in.weight_unit = doc.GetUnitLabelB();
  in.pacemaker = patient.pacemaker;
  in.start = Combine(recording.start_date, recording.start_time);
  in.length_minutes = doc.GetRecordingMinutes();
  in.medication = CrLfLines(recording.medication);
  in.diagnosis = CrLfLines(recording.diagnosis);
  // An index and no duration: FillMarkers turns 2 into 2.0 s. The prematurity below is an index as
  // well, into the limits of FillAbsArrhythmia.
  in.pause_limit_index = recording.pause_threshold;
  in.prematurity_index = recording.arrhythmia_deviation;
  in.sv_analysis = recording.sves_analysis_on != 0;
  in.abs_arrhythmia_analysis = recording.arrhythmia_analysis_on != 0;
  // The channel selection comes from the document context and not from the document that this
  // letter was given.
  const auto& st_set = document::Context().g_STChannels;
  in.st_channel_count = st_set.count;
  for (int i = 0; i < 2; ++i) {
    auto& ch = in.st[static_cast<size_t>(i)];
    // The table entry names the channel: entry 2 is written as channel 3. A place beyond the
    // selected channels takes its own index, so the field has a value in any case.
    ch.table_entry = i < st_set.count ? st_set.channels[static_cast<size_t>(i)] : i;
    ch.trend_on = doc.IsSTTrendOn(i);
    ch.threshold_tenths_mm = doc.GetSTLimit(i);
  }
  // Without computed values the letter can still be filled; the counts and rates then keep the
  // defaults of NarrativeInputs.
  if (values_ == nullptr) return in;
  TReportValues& v = *values_;
  // Raised to 1 for the division in Share. The text in the next line comes unchanged from the
  // values, so in an English letter the raised number does not show.
  in.beats = std::max(1, v.GetBeatCount());
  in.beat_count_text = v.GetBeatCountText();
  in.artefacts = v.GetArtefactCount();
  in.markers = v.GetMarkerCount();
  in.pauses = v.GetPauseCount();
  in.tachys = v.GetTachycardiaCount();
  in.bradys = v.GetBradycardiaCount();
  in.ves = v.GetVesCount();
  v.GetMaxVesPerHour(&in.ves_max_per_hour, &in.ves_max_hour);
  in.v_couplets = v.GetVCoupletCount();
  in.v_triplets = v.GetVTripletCount();
  in.v_tachys = v.GetVtCount();
  in.sves = v.GetSvesCount();
  v.GetMaxSvesPerHour(&in.sves_max_per_hour, &in.sves_max_hour);
  in.sv_couplets = v.GetSvCoupletCount();
  in.sv_triplets = v.GetSvTripletCount();
  in.sv_tachys = v.GetSvtCount();
  in.abs_arrhythmias = v.GetAbsArrhythmiaCount();
  v.GetMaxAbsArrhythmiaPerHour(&in.abs_arrhythmia_max_per_hour, &in.abs_arrhythmia_max_hour);
  // Limited to 2, the size of the letter's ST table, even if more channels are selected. Channels
  // without a trend keep their default counts.
  for (int i = 0; i < std::min(2, in.st_channel_count); ++i) {
    auto& ch = in.st[static_cast<size_t>(i)];
    if (!ch.trend_on) continue;
    // Fills the hourly counts for this channel's kind of event, which GetHourCount then reads.
    // They belong to the latest call, so they have to be summed up before the next channel counts.
    // The kind follows from the channel's place i and not from its table entry.
    v.CountEventsPerHour(CZK470Doc::STAnalyzeChIndex2EQRSType(i));
    int episodes = 0;
    for (int h = 0; h < TReportValues::kHours; ++h) episodes += v.GetHourCount(h);
    ch.episodes = episodes;
    // Writes time and depth through the pointers; max_found tells FillSt whether they may be used.
    ch.max_found = v.GetMaxSTDepression(i, &ch.max_at_s, &ch.max_depth_mm);
  }
  // The longest episodes need the episode pass; the heart-rate sentences follow it.
  v.ComputeEpisodes();
  in.longest_abs_arrhythmia_s = v.GetLongestAbsArrhythmiaDuration();
  in.mean_hr = v.GetMeanHeartRateText();
  in.min_hr = v.GetMinHeartRateText();
  in.min_hr_at_s = v.GetMinHeartRateSeconds();
  in.max_hr = v.GetMaxHeartRateText();
  in.max_hr_at_s = v.GetMaxHeartRateSeconds();
  in.longest_pause_at_s = v.GetLongestPauseSeconds();
  in.longest_pause_ms = v.GetLongestPauseDurationMs();
  in.longest_tachy_at_s = v.GetLongestTachycardiaSeconds();
  in.longest_tachy_ms = v.GetLongestTachycardiaDurationMs();
  in.longest_brady_at_s = v.GetLongestBradycardiaSeconds();
  in.longest_brady_ms = v.GetLongestBradycardiaDurationMs();
  in.longest_vt_at_s = v.GetLongestVtSeconds();
  in.longest_vt_ms = v.GetLongestVtDurationMs();
  in.longest_vt_rate = v.GetLongestVtRate();
  in.longest_svt_at_s = v.GetLongestSvtSeconds();
  in.longest_svt_ms = v.GetLongestSvtDurationMs();
  in.longest_svt_rate = v.GetLongestSvtRate();
  return in;
}

// Returns the path of the finished letter, or an empty string when none was made. Failures of the
// template and of the output file are told to the user; a kind out of range is not.
std::string CNarrativeLetter::CreateLetter(int kind, bool letter_form, bool for_pdf, bool test_data) {
  reports::Context().narrative_test_data_on = test_data;
  // kind later indexes file_names_, so it is tested before anything is read or written.
  if (kind < 0 || kind >= kRecipients) return {};
  fs::path folder = template_folder_;
  // A template folder that was set goes first, then the document's main directory. With neither,
  // the name is looked up relative to the working directory.
  if (folder.empty() && doc_ != nullptr) folder = doc_->GetMainDirectory();
  const char* name = TemplateName(letter_form, for_pdf);
  // The file may be spelled in another case. If nothing is found, the plain path goes on, so that
  // the message can name the file that was expected.
  const fs::path path = platform::FindFileNoCase(folder, name).value_or(folder / name);
  int error = 0;
  std::string why;
  const std::optional<std::string> bytes = ReadWholeFile(path, &error, &why);
  if (!bytes) {
    // Every letter kind of a report reads the same template: its absence is said once.
    if (unreadable_template_ != path) ShowError(error, why);
    // Remembered by path, so that another template that cannot be read still gets its own message.
    unreadable_template_ = path;
    return {};
  }
  CRichEdit2Ctrl ctrl;
  try {
    richtext::RtfReadResult read = richtext::ReadRtf(*bytes, path.string());
    // A paper size named in the template wins; the default fills in just where there is none.
    if (!read.paper_given) {
      const LetterPaper paper = DefaultLetterPaper(for_pdf);
      read.document.paper_width_twips = paper.width_twips;
      read.document.paper_height_twips = paper.height_twips;
    }
    // The document is moved into the control; read must not be used for it after this.
    ctrl.SetDocument(std::move(read.document));
  } catch (const platform::FormatError& e) {
    // Not a letter template: the user learns which file and why, and no letter is made.
    ShowError(2, e.what());
    return {};
  }
  // The values are gathered after the template has proved readable, so a missing template does not
  // cost the counting of events and episodes.
  const NarrativeInputs in = test_data ? NarrativeInputsFromTestSet(NarrativeTestData(), letter_form)
                                       : GatherFromDocument(letter_form);
  FillTemplate(ctrl, in, kind);

  const std::string rtf = richtext::WriteRtf(ctrl.Document());
  const std::optional<fs::path> out = CreateLetterFile();
  // No folder or no file could be made, so there is nothing to clean up yet.
  if (!out) {
    ShowError(3);
    return {};
  }
  ::chmod(out->c_str(), 0600);
  // Written through a temp file renamed over the name, so that nothing but the file made above,
  // whose mode passes to the new one, is ever written.
  try {
    platform::WriteFileAtomic(*out, std::span(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
  } catch (const platform::IoError&) {
    // Takes the file made above away again, and the folder too if no other letter lies in it, so a
    // failed letter leaves nothing behind.
    DeleteNarrativeLetterFile(out->string());
    ShowError(3);
    return {};
  }
  // Stored after the write has succeeded, so the entry names a complete file. A second letter of
  // the same kind replaces the path here but does not delete the earlier file.
  file_names_[static_cast<size_t>(kind)] = out->string();
  return out->string();
}

// Text building blocks

const char* CNarrativeLetter::Text(int id) const {
  // The id has to be one of LetterText, as the index is not checked. The pointer returned leads
  // into constant data and stays valid.
  const platform::TextRow& row = kLetterTexts[static_cast<size_t>(id - kJanuary)];
  return german_ ? row.german : row.english;
}

void CNarrativeLetter::FormatDateTime(const platform::LocalDateTime& when, std::string* date,
                                      std::string* time, bool with_year, bool long_form) const {
  // A null pointer means that this half is not wanted; EventDate and EventTime each ask for one.
  // The year and the long form concern the date alone.
  if (date != nullptr) *date = LetterDate(when, with_year, long_form);
  if (time != nullptr) *time = LetterTime(when);
}

std::string CNarrativeLetter::LetterDate(const platform::LocalDateTime& when, bool with_year,
                                         bool long_form) const {
  // Three forms in all. For 5 March 2024 the long form is "Mar 5, 2024" or "5. März 2024" and the
  // one without a year "Mar 5" or "5. März"; the short form with a year comes from the page
  // locale. Without a year, long_form makes no difference.
  if (with_year && !long_form) {
    // The letter's date as the report's pages write theirs: a PDF holds one form of date.
    const platform::FixedLocale pages(german_ ? platform::FixedLocale::Kind::k24Hour
                                              : platform::FixedLocale::Kind::k12Hour);
    return pages.FormatShortDate(when.year, when.month, when.day);
  }
  // The clamp keeps a month outside 1 to 12 from reading a row that is no month.
  std::string name = Text(kJanuary + std::clamp(when.month, 1, 12) - 1);
  // English names are plain ASCII and have at least three letters, so this neither splits a
  // character nor lengthens the name. The pointer below is taken afterwards, when the text no
  // longer changes.
  if (!german_) name.resize(3);
  const char* month = name.c_str();
  if (german_)
    return with_year ? Fmt("%d. %s %04d", when.day, month, when.year) : Fmt("%d. %s", when.day, month);
  // The month first, as the head's date and every page of the report write it.
  return with_year ? Fmt("%s %d, %04d", month, when.day, when.year) : Fmt("%s %d", month, when.day);
}

std::string CNarrativeLetter::LetterTime(const platform::LocalDateTime& when) const {
  if (german_) return Fmt("%d:%02d", when.hour, when.minute);
  // Hours 0 and 12 both read as 12 and are told apart by AM and PM: 0:05 becomes "12:05 AM", 12:30
  // "12:30 PM" and 13:00 "1:00 PM".
  const int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
  return Fmt("%d:%02d %s", hour12, when.minute, when.hour < 12 ? "AM" : "PM");
}

std::string CNarrativeLetter::FormatDurationMs(long long ms) const {
  // Up to a full minute the duration has one decimal, so 2500 ms read "2.5 sec." and 60000 ms
  // "60.0 sec.". From 60001 ms on it is split into units and the fraction is dropped.
  if (ms < 60001) return OneDecimal(static_cast<double>(ms) / 1000.0) + " " + Text(kSeconds);
  long long s = ms / 1000;
  // Days, hours, minutes and seconds, in the order of the ids from kDays. 3725 s give 0, 1, 2 and
  // 5, written "1 hour 2 min. 5 sec.".
  const long long parts[4] = {s / 86400, s / 3600 % 24, s / 60 % 60, s % 60};
  std::string out;
  for (int i = 0; i < 4; ++i) {
    // Parts that are zero are left out. At least one remains, since this branch starts at 60 s.
    if (parts[i] == 0) continue;
    if (!out.empty()) out += ' ';
    const int many = i == 3 ? kSecondsWord : kDays + i;
    // The singular rows run parallel to the plural ones, so the same i serves both.
    out += Fmt("%lld %s", parts[i], Text(parts[i] == 1 ? kDayOne + i : many));
  }
  return out;
}

std::string CNarrativeLetter::FormatDurationSeconds(long long seconds, bool clock_form) const {
  if (!clock_form) return FormatDurationMs(seconds * 1000);
  // The clock form does not show an empty duration: zero or less is written as one second,
  // "00:00:01".
  if (seconds <= 0) seconds = 1;
  // The hours are not carried over into days: 90000 s read "25:00:00".
  return Fmt("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Hours and minutes of the recording; a part that is zero is left out unless both are.
std::string CNarrativeLetter::RecordingLength(int length_minutes) const {
  // 1505 minutes give 25 and 5, written "25 hours 5 minutes" or "25 Stunden, 5 Minuten"; 1440 give
  // "24 hours" and 0 gives "0 minutes".
  const int hours = length_minutes / 60;
  const int minutes = length_minutes % 60;
  const std::string hours_text = Fmt("%d %s", hours, FormForCount(hours, kHourWordOne).c_str());
  const std::string minutes_text = Fmt("%d %s", minutes, FormForCount(minutes, kMinuteWordOne).c_str());
  if (hours == 0) return minutes_text;
  if (minutes == 0) return hours_text;
  return hours_text + Text(kDurationJoin) + minutes_text;
}

std::string CNarrativeLetter::FormatThousands(long long n) {
  return TNumberFormatter().FormatGrouped(n, TNumberFormatter::kGerman);
}

// English counts stay plain and German ones take the thousands form; decimals take the mark of
// the letter's language, whatever locale the process runs in.
std::string CNarrativeLetter::Count(long long n) const {
  return german_ ? FormatThousands(n) : std::to_string(n);
}

std::string CNarrativeLetter::OneDecimal(double x) const {
  return TNumberFormatter().FormatFixed(x, 1, TNumberFormatter::ForLanguage(german_));
}

std::string CNarrativeLetter::FormatCountWord(int n) const {
  // The sentence about runs needs the bare word here: "none were triplets", in German "in keinem
  // Fall".
  if (n == 0) return Text(kNoCount);
  return Count(n);
}

// German "in keinem Fall um ein Couplet" takes the singular for none, English "none were couplets"
// the plural.
std::string CNarrativeLetter::PickByCount(int n, std::string_view singular, std::string_view plural) const {
  if (n == 1 || (n == 0 && german_)) return std::string(singular);
  return std::string(plural);
}

// "no" takes the plural in both languages: "keine Artefakte", whatever the noun's gender.
std::string CNarrativeLetter::FormatCountNoun(int n, std::string_view singular,
                                              std::string_view plural) const {
  if (n == 0) return std::string(Text(kNoNoun)) + " " + std::string(plural);
  if (n == 1) return "1 " + std::string(singular);
  return Count(n) + " " + std::string(plural);
}

// Takes the id of the form for one and expects the form for many in the next row. It differs from
// FormForCount at zero, where a German letter gets the singular here and the plural there.
std::string CNarrativeLetter::PickForm(int n, int one) const {
  return PickByCount(n, Text(one), Text(one + 1));
}

// The verb or word that agrees with n: `one`'s row for one alone, the row after it for none and many.
std::string CNarrativeLetter::FormForCount(int n, int one) const { return Text(n == 1 ? one : one + 1); }

// For kPauseOne this gives "no pauses", "1 pause" and "3 pauses", or "keine Pausen", "1 Pause" and
// "3 Pausen".
std::string CNarrativeLetter::CountedNoun(int n, int one) const {
  return FormatCountNoun(n, Text(one), Text(one + 1));
}

// "There were 9 VES" / "Es wurden 9 VES gefunden", without the full stop.
std::string CNarrativeLetter::FoundSentence(int n, int one) const {
  return Fmt(Text(kFoundSentence), FormForCount(n, kFoundOne).c_str(), CountedNoun(n, one).c_str());
}

// Returns the number of lines and sets the entries behind them to empty, so an array used before
// holds no old lines. Empty lines in the middle count: "a\n\nb" gives 3. Lines beyond kMaxLines
// are dropped.
int CNarrativeLetter::SplitLines(std::string_view text, std::array<std::string, kMaxLines>& lines) {
  int count = 0;
  size_t start = 0;
  while (count < kMaxLines) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      // The rest behind the last line end. If nothing follows it, no empty line is added: "a\nb\n"
      // gives 2.
      if (start < text.size()) lines[static_cast<size_t>(count++)] = std::string(text.substr(start));
      break;
    }
    size_t end = lf;
    // Takes off the "\r" of a "\r\n" pair, which would otherwise end up in the letter.
    if (end > start && text[end - 1] == '\r') --end;
    lines[static_cast<size_t>(count++)] = std::string(text.substr(start, end - start));
    start = lf + 1;
  }
  for (int i = count; i < kMaxLines; ++i) lines[static_cast<size_t>(i)].clear();
  return count;
}

bool CNarrativeLetter::ReplaceKeyword(CRichEdit2Ctrl& ctrl, std::string_view keyword, std::string_view text) {
  // Searches from the start and replaces the first hit alone; a keyword that stands twice in a
  // template needs two calls. The return value tells whether it was there at all.
  const std::optional<CharRange> found = ctrl.FindText(keyword, 0);
  if (!found) return false;
  ctrl.SetSel(found->min, found->max);
  ctrl.ReplaceSel(text);
  return true;
}

std::string CNarrativeLetter::EventDate(const NarrativeInputs& in, long long seconds) const {
  std::string date;
  // Worked out from the start, so an event after midnight gets the next day: 36000 s after a start
  // at 14:00 on 5 March are 0:00 on 6 March. The year is left out; the overview gives it with the
  // start.
  FormatDateTime(AddSeconds(in.start, seconds), &date, nullptr, false, false);
  return date;
}

std::string CNarrativeLetter::EventTime(const NarrativeInputs& in, long long seconds) const {
  std::string time;
  FormatDateTime(AddSeconds(in.start, seconds), nullptr, &time, false, false);
  return time;
}

// A share that is not zero never reads as zero: below what one decimal shows it says so.
std::string CNarrativeLetter::Share(const NarrativeInputs& in, int n) const {
  const double percent = static_cast<double>(n) / std::max(1, in.beats) * 100.0;
  // 0.05 is the point from which one decimal shows 0.1. Three beats of 10000 are 0.03 percent and
  // read "< 0.1%", while a count of zero passes on and reads "0.0%".
  if (n > 0 && percent < 0.05) return Fmt(Text(kShareBelow), OneDecimal(0.1).c_str());
  return Fmt(Text(kSharePercent), OneDecimal(percent).c_str());
}

// The middle of hour `hour` of the recording, or of the part of it that was recorded when the
// recording ends inside it: a time that lies within the recording.
long long CNarrativeLetter::HourMiddle(const NarrativeInputs& in, int hour) {
  // Hour 2 of a recording of 140 minutes starts at 7200 s and ends at 8400 s in place of 10800, so
  // its middle is 7800 s, or 2 hours 10 minutes after the start.
  const long long start = static_cast<long long>(hour) * 3600;
  const long long end = std::min(start + 3600, static_cast<long long>(in.length_minutes) * 60);
  // An hour that begins at or after the end of the recording has no middle; its own start is
  // returned.
  return end > start ? (start + end) / 2 : start;
}

// The end of hour `hour`, or the end of the recording when that comes first.
long long CNarrativeLetter::HourEnd(const NarrativeInputs& in, int hour) {
  const long long start = static_cast<long long>(hour) * 3600;
  // In a recording of 140 minutes hour 2 ends at 8400 s. The outer max keeps the end from falling
  // before the start when the hour lies behind the recording.
  return std::max(start, std::min(start + 3600, static_cast<long long>(in.length_minutes) * 60));
}

// The letter

void CNarrativeLetter::FillTemplate(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in, int kind) {
  // Has to come first: Text(), the number formats and the dates of all the following calls depend
  // on it.
  german_ = in.german;
  FillAddresses(ctrl, in, kind);
  FillPatient(ctrl, in);
  FillSections(ctrl, in);
  FillMedication(ctrl, in);
  FillDiagnosis(ctrl, in);
  // The signature belongs to no option and is filled in every letter.
  ReplaceKeyword(ctrl, "ZK470SIGNATURE", Text(kSignature));
}

platform::LocalDateTime CNarrativeLetter::Today() const {
  // The clock given to the letter has priority, so the date in the letter can be fixed from
  // outside.
  if (clock_ != nullptr) return clock_->Now();
  return doc_ != nullptr ? doc_->GetClock().Now() : platform::SystemClock().Now();
}

void CNarrativeLetter::FillAddresses(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in, int kind) {
  ReplaceAddressLines(ctrl, "ZK470OFFICEADR%d", in.office_address);
  std::string date;
  // With a year and not in the long form, which selects the short date that the report's pages
  // use.
  FormatDateTime(Today(), &date, nullptr, true, false);
  ReplaceKeyword(ctrl, "ZK470DATUM", date);
  // CreateLetter has tested the kind already; the clamp covers a caller that fills a template
  // directly.
  const std::string& address =
      in.recipient_address[static_cast<size_t>(std::clamp(kind, 0, kRecipients - 1))];
  // Every letter has its "To:" line; a recipient nobody has entered yet is written in by hand.
  const bool none = address.find_first_not_of(" \r\n\t") == std::string::npos;
  // The "To:" goes in front of the first address line, so it takes the first keyword's place
  // together with it. For an address of blanks alone just the label is left and the other keywords
  // vanish.
  ReplaceAddressLines(ctrl, "ZK470ADR%d", std::string(Text(kTo)) + " " + (none ? std::string() : address));
}

// Fills the head lines, label and value by separate keywords, and then the paragraph about the
// patient.
void CNarrativeLetter::FillPatient(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  const std::string name_label = Text(kNameLabel);
  const std::string id_label = Text(kIdLabel);
  ReplaceKeyword(ctrl, "PATNAME0", name_label);
  ReplaceKeyword(ctrl, "ID0", id_label);
  ReplaceKeyword(ctrl, "DOB0", Text(kBirthLabel));
  // Label and name together fill 49 characters, so what follows on the line starts at the same
  // character in both languages: "Patient Name" has 12 and leaves 37, "Patientenname" has 13 and
  // leaves 36.
  ReplaceKeyword(ctrl, "ZK470PATNAME",
                 PadRight(in.first_name + " " + in.last_name, 49 - static_cast<int>(CodePoints(name_label))));
  // The same with 24 characters: "ID" leaves 22 for the number, "Patientennr." 12. A missing
  // number is replaced by a blank and padded alike.
  ReplaceKeyword(
      ctrl, "ZK470PATID",
      PadRight(in.patient_id.empty() ? " " : in.patient_id, 24 - static_cast<int>(CodePoints(id_label))));
  // Without a birth date the line stays empty rather than showing some default day.
  std::string date;
  // Status 0 marks a valid date-time. The test is needed because ToLocal would turn an invalid one
  // into a day in 1899.
  if (in.birth_date.status == 0) FormatDateTime(ToLocal(in.birth_date), &date, nullptr, true, false);
  ReplaceKeyword(ctrl, "ZK470PATBIRTH", date);
  ReplaceKeyword(ctrl, "ZK470PATDATA", PatientSentences(in));
}

std::string CNarrativeLetter::PatientSentences(const NarrativeInputs& in) const {
  // Reduces the code to 0, 1 or 2, since it is added to ids below and another value would reach a
  // different sentence.
  const int sex = SexRow(in.sex);
  const char* word = Text(kPersonWord + sex);
  // Begins with a blank of its own, because the texts have none between the noun and this phrase.
  // A woman aged 64 gives "The patient is a 64-year-old female who wears a pacemaker. ".
  const char* pacemaker = in.pacemaker != 0 ? Text(kWithPacemaker) : "";
  std::string text;
  // No age is better than a made-up one; a sentence that would say nothing is left out.
  if (!in.age.empty())
    text = Fmt(Text(kPatientAgedPerson + sex), in.age.c_str(), word, pacemaker);
  else if (sex != 0 || in.pacemaker != 0)
    text = Fmt(Text(kPatientPerson + sex), word, pacemaker);
  const std::string height = NumberOrDashes(in.height);
  const std::string weight = NumberOrDashes(in.weight);
  // The sentences before this one end in a blank and the size sentence does not, so they join
  // without further care. With no age, no sex and no pacemaker it stands alone.
  return text + Fmt(Text(kPatientSizePerson + sex), height.c_str(), in.height_unit.c_str(), weight.c_str(),
                    in.weight_unit.c_str());
}

// Works through the sections that can be switched. Those that are off are visited as well, because
// their keywords have to disappear from the letter.
void CNarrativeLetter::FillSections(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  // The number is the option that switches the section, the method fills it, and the list is what
  // gets removed when it is off.
  static constexpr LetterSection kOverview{4, &CNarrativeLetter::FillOverview, kOverviewKeywords};
  static constexpr LetterSection kEvents[] = {
      {5, &CNarrativeLetter::FillMarkers, kMarkerKeywords},
      {6, &CNarrativeLetter::FillTachyBrady, kTachyBradyKeywords},
      {7, &CNarrativeLetter::FillVes, kVesKeywords},
      {8, &CNarrativeLetter::FillSves, kSvesKeywords},
      {9, &CNarrativeLetter::FillAbsArrhythmia, kAbsArrhythmiaKeywords},
      {10, &CNarrativeLetter::FillSt, kStKeywords},
  };
  const auto fill = [&](const LetterSection& section) {
    if (in.options[section.option] != 0)
      (this->*section.fill)(ctrl, in);
    else
      RemoveKeywords(ctrl, section.unused);
  };
  fill(kOverview);
  // The heading is shared by the six event sections: it stays as long as one of them is on and
  // goes with its line end when none is.
  const bool any_event = std::any_of(std::begin(kEvents), std::end(kEvents),
                                     [&](const LetterSection& s) { return in.options[s.option] != 0; });
  if (any_event)
    ReplaceKeyword(ctrl, "ZK470EVENTS", Text(kEventsHeading));
  else
    RemoveKeywords(ctrl, {"ZK470EVENTS\r"});
  for (const LetterSection& section : kEvents) fill(section);
}

void CNarrativeLetter::FillMedication(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  // A section that is on but has no text is treated as off, so no heading stands above nothing.
  if (in.options[11] == 0 || in.medication.empty()) {
    RemoveKeywords(ctrl, {"ZK470MEDICATION\r", "ZK470MEDICATIONTXT\r"});
    return;
  }
  // The heading's keyword is also the beginning of ZK470MEDICATIONTXT, and the search takes the
  // first hit. The heading therefore has to stand before the text in the template and be replaced
  // first; the diagnosis has the same pair of names.
  ReplaceKeyword(ctrl, "ZK470MEDICATION", Text(kMedicationHeading));
  std::string text = Text(BySex(in.sex, kMedicationIntroPerson, kMedicationIntroWoman, kMedicationIntro));
  std::array<std::string, kMaxLines> lines;
  // The lines entered become one sentence: "A\r\n\r\nB" gives three lines, the middle one empty,
  // and reads "A, B".
  const int count = SplitLines(in.medication, lines);
  // The first line always, the others where they say something, as one list.
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    if (i == 0)
      text += line;
    else if (!line.empty())
      text += ", " + line;
  }
  ReplaceKeyword(ctrl, "ZK470MEDICATIONTXT", text);
}

void CNarrativeLetter::FillDiagnosis(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  if (in.options[12] == 0 || in.diagnosis.empty()) {
    RemoveKeywords(ctrl, {"ZK470DIAGNOSIS\r", "ZK470DIAGNOSISTXT\r"});
    return;
  }
  ReplaceKeyword(ctrl, "ZK470DIAGNOSIS", Text(kDiagnosisHeading));
  // Unlike the medication, the diagnosis keeps its own line breaks.
  ReplaceKeyword(ctrl, "ZK470DIAGNOSISTXT", Text(kDiagnosisIntro) + in.diagnosis);
}

void CNarrativeLetter::FillOverview(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  std::string date, time;
  ReplaceKeyword(ctrl, "ZK470RECOVERVIEW", Text(kOverviewHeading));
  // Long form with the year, for the start and the end; the later sentences name just day and
  // month.
  FormatDateTime(in.start, &date, &time, true, true);
  ReplaceKeyword(ctrl, "ZK470RECSTART", Fmt(Text(kRecordingStart), date.c_str(), time.c_str()));
  // The end is worked out as start plus length and reuses the same two strings, so the start
  // sentence has to be finished before.
  FormatDateTime(AddSeconds(in.start, static_cast<long long>(in.length_minutes) * 60), &date, &time, true,
                 true);
  ReplaceKeyword(ctrl, "ZK470RECSTOP", Fmt(Text(kRecordingStop), date.c_str(), time.c_str()));
  ReplaceKeyword(ctrl, "ZK470RECDUR",
                 Fmt(Text(kRecordingDuration), RecordingLength(in.length_minutes).c_str()));
  ReplaceKeyword(ctrl, "ZK470RECAVGHR", Fmt(Text(kMeanRate), in.mean_hr.c_str()));
  // The arguments come as rate, time and day; the texts put the day first by numbering their
  // placeholders. Such a text has to number all its placeholders or none, as printf does not allow
  // a mixture.
  ReplaceKeyword(ctrl, "ZK470RECMINHR",
                 Fmt(Text(kMinRate), in.min_hr.c_str(), EventTime(in, in.min_hr_at_s).c_str(),
                     EventDate(in, in.min_hr_at_s).c_str()));
  ReplaceKeyword(ctrl, "ZK470RECMAXHR",
                 Fmt(Text(kMaxRate), in.max_hr.c_str(), EventTime(in, in.max_hr_at_s).c_str(),
                     EventDate(in, in.max_hr_at_s).c_str()));
  // German counts beats in its thousands form; English writes the count the values give.
  const std::string beats = german_ ? FormatThousands(in.beats) : in.beat_count_text;
  ReplaceKeyword(ctrl, "ZK470RECSUMQRS", Fmt(Text(kBeatTotal), beats.c_str()));
  const int a = in.artefacts;
  // Written without a full stop, because a count above zero goes on with its share, which brings
  // its own. 12 artefacts in 2400 beats read "There were 12 artefact triggers, which is 0.5% of
  // the total QRS count."
  std::string text = Fmt(Text(kArtefactsSentence), FormForCount(a, kOccurredOne).c_str(),
                         CountedNoun(a, kArtefactOne).c_str());
  text += a > 0 ? Fmt(Text(kArtefactsShare), Share(in, a).c_str()) : ".";
  ReplaceKeyword(ctrl, "ZK470RECARTIFACTS", text);
}

// Markers set by the patient and pauses share this section and its switch.
void CNarrativeLetter::FillMarkers(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  const int p = in.pauses;
  ReplaceKeyword(ctrl, "ZK470EVTMARKER",
                 Fmt(Text(BySex(in.sex, kMarkersByPatientPerson, kMarkersByPatientWoman, kMarkersByPatient)),
                     CountedNoun(in.markers, kMarkerOne).c_str()));
  // The limits 1.0 to 4.0 s in half seconds; an index outside the settings' range has no limit to name.
  const std::string limit = in.pause_limit_index >= 0 && in.pause_limit_index < 7
                                ? OneDecimal(1.0 + 0.5 * in.pause_limit_index)
                                : "-";
  // Passes the verb, the counted noun and the limit. The German text begins with the limit and
  // fetches it as the third argument.
  ReplaceKeyword(ctrl, "ZK470EVTPAUSE",
                 Fmt(Text(kPausesSentence), FormForCount(p, kFoundOne).c_str(),
                     CountedNoun(p, kPauseOne).c_str(), limit.c_str()));
  if (p < 1) {
    // Just the name is replaced, without its line ends: the section is on, so its paragraph still
    // has to be closed.
    ReplaceKeyword(ctrl, "ZK470EVTMAXPAUSE", "");
    return;
  }
  // A single pause is described as one; "the longest" needs two.
  ReplaceKeyword(
      ctrl, "ZK470EVTMAXPAUSE",
      Fmt(Text(p == 1 ? kOnlyPause : kLongestPause), FormatDurationMs(in.longest_pause_ms).c_str(),
          EventDate(in, in.longest_pause_at_s).c_str(), EventTime(in, in.longest_pause_at_s).c_str()));
}

void CNarrativeLetter::FillTachyBrady(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  // Both sentences are built alike, so their differences are held as data. The entries below are
  // filled by position, in the order of these fields.
  struct Kind {
    const char* keyword;
    int count;
    int at_s;
    int ms;
    int one;  // the kind's name for one
    int longest;
    int only;  // the sentence for a single episode
  };
  const Kind kinds[2] = {
      {"ZK470EVTTACHY", in.tachys, in.longest_tachy_at_s, in.longest_tachy_ms, kTachycardiaOne,
       kTachycardiaLongest, kTachycardiaOnly},
      {"ZK470EVTBRADY", in.bradys, in.longest_brady_at_s, in.longest_brady_ms, kBradycardiaOne,
       kBradycardiaLongest, kBradycardiaOnly},
  };
  for (const Kind& k : kinds) {
    // Comes without a full stop: the texts for the episodes begin with one, and the branch for
    // none adds it.
    std::string text = FoundSentence(k.count, k.one);
    if (k.count > 0)
      text += Fmt(Text(k.count == 1 ? k.only : k.longest), FormatDurationMs(k.ms).c_str(),
                  EventDate(in, k.at_s).c_str(), EventTime(in, k.at_s).c_str());
    else
      text += ".";
    ReplaceKeyword(ctrl, k.keyword, text);
  }
}

void CNarrativeLetter::FillVes(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  const int v = in.ves;
  std::string text = FoundSentence(v, kVesOne) + ".";
  // The text begins with a blank, so it follows the full stop directly.
  if (v > 0) text += Fmt(Text(kShareOfBeats), Share(in, v).c_str());
  ReplaceKeyword(ctrl, "ZK470EVTVES", text);
  if (v < 1) {
    // The first two go with the blanks behind them; the last is named without its line ends, which
    // stay to close the paragraph.
    RemoveKeywords(ctrl, {"ZK470EVTMAXVES ", "ZK470EVTTYPVES ", "ZK470EVTTACHVES"});
    return;
  }
  // By position, in the order of the fields of EctopicDetails; FillSves passes the same list for
  // its kind.
  FillEctopicDetails(ctrl, in,
                     {"ZK470EVTMAXVES",
                      "ZK470EVTTYPVES",
                      "ZK470EVTTACHVES",
                      in.ves_max_per_hour,
                      in.ves_max_hour,
                      kMaxVesPerHour,
                      {in.v_couplets, in.v_triplets, in.v_tachys},
                      kVesKinds,
                      kVtOne,
                      in.longest_vt_ms,
                      in.longest_vt_at_s,
                      in.longest_vt_rate,
                      kLongestVt,
                      v,
                      kSingleVes,
                      kOnlyVt});
}

void CNarrativeLetter::FillSves(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  const int s = in.sves;
  std::string text;
  // Tested before the count: without the analysis the letter says so, whatever the count is, and
  // does not claim that there were none.
  if (!in.sv_analysis)
    text = Text(kNoSvAnalysis);
  else if (s > 0)
    text = FoundSentence(s, kSvesOne) + "." + Fmt(Text(kShareOfBeats), Share(in, s).c_str());
  else
    text = Text(kNoSves);
  ReplaceKeyword(ctrl, "ZK470EVTSVES", text);
  // Both cases have nothing to add, so the three detail keywords go.
  if (!in.sv_analysis || s < 1) {
    RemoveKeywords(ctrl, {"ZK470EVTMAXSVES ", "ZK470EVTTYPSVES ", "ZK470EVTTACHSVES"});
    return;
  }
  FillEctopicDetails(ctrl, in,
                     {"ZK470EVTMAXSVES",
                      "ZK470EVTTYPSVES",
                      "ZK470EVTTACHSVES",
                      in.sves_max_per_hour,
                      in.sves_max_hour,
                      kMaxSvesPerHour,
                      {in.sv_couplets, in.sv_triplets, in.sv_tachys},
                      kSvesKinds,
                      kSvtOne,
                      in.longest_svt_ms,
                      in.longest_svt_at_s,
                      in.longest_svt_rate,
                      kLongestSvt,
                      s,
                      kSingleSves,
                      kOnlySvt});
}

// The hour with the most beats of the kind, the runs they came in and the longest tachycardia.
void CNarrativeLetter::FillEctopicDetails(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in,
                                          const EctopicDetails& kind) {
  if (kind.max_per_hour < 1) {
    ReplaceKeyword(ctrl, kind.max_keyword, "");
  } else {
    // One point in time stands for the whole hour, which is why the text says "around". It goes
    // through EventDate and EventTime, so day and time belong to the same moment.
    const long long at = HourMiddle(in, kind.max_hour);
    ReplaceKeyword(ctrl, kind.max_keyword,
                   Fmt(Text(kind.max_text), Count(kind.max_per_hour).c_str(), EventDate(in, at).c_str(),
                       EventTime(in, at).c_str()));
  }
  // Couplets, triplets and tachycardias, each its count, the link word and the run's name.
  std::array<std::string, 9> runs;
  // The names for one; PickForm takes the plural from the row behind. The order has to match
  // kind.runs.
  const int names[3] = {kCoupletOne, kTripletOne, kind.tachy_one};
  for (size_t i = 0; i < 3; ++i) {
    const int n = kind.runs[i];
    // Three texts for a kind of run, in places 3i to 3i + 2. With 2 couplets, no triplet and 1
    // tachycardia the sentence reads "2 were couplets, none were triplets, and 1 was a VES
    // tachycardia", in German "in 2 Fällen um Couplets, in keinem Fall um ein Triplet und in 1
    // Fall um eine VTach".
    runs[i * 3] = FormatCountWord(n);
    runs[i * 3 + 1] = PickForm(n, kCaseOne);
    runs[i * 3 + 2] = PickForm(n, names[i]);
  }
  // One beat forms no run: "of these" would speak of many.
  ReplaceKeyword(ctrl, kind.runs_keyword,
                 kind.count == 1 ? std::string(Text(kind.single_text))
                                 : Fmt(Text(kind.runs_text), runs[0].c_str(), runs[1].c_str(),
                                       runs[2].c_str(), runs[3].c_str(), runs[4].c_str(), runs[5].c_str(),
                                       runs[6].c_str(), runs[7].c_str(), runs[8].c_str()));
  // runs[2] is the number of tachycardias. Without one the longest values mean nothing and must
  // not be written.
  if (kind.runs[2] < 1) {
    ReplaceKeyword(ctrl, kind.longest_keyword, "");
    return;
  }
  // The rate goes in as an int for the text's %d, the other values as strings; the sentence for
  // one and the one for several take the same four arguments in the same order.
  ReplaceKeyword(ctrl, kind.longest_keyword,
                 Fmt(Text(kind.runs[2] == 1 ? kind.only_text : kind.longest_text),
                     FormatDurationMs(kind.longest_ms).c_str(), kind.longest_rate,
                     EventDate(in, kind.longest_at_s).c_str(), EventTime(in, kind.longest_at_s).c_str()));
}

void CNarrativeLetter::FillAbsArrhythmia(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  const int e = in.abs_arrhythmias;
  // The percentage for an index from 0 to 7, in steps of 5: index 2 is "25". An index outside
  // gives "-" and does not read past the table.
  static constexpr const char* kLimits[8] = {"15", "20", "25", "30", "35", "40", "45", "50"};
  const char* limit =
      in.prematurity_index >= 0 && in.prematurity_index < 8 ? kLimits[in.prematurity_index] : "-";
  std::string text;
  if (!in.abs_arrhythmia_analysis)
    text = Text(kNoAbsArrhythmiaAnalysis);
  else if (e > 0)
    text = Fmt(Text(kAbsArrhythmiaSentence), FormForCount(e, kFoundOne).c_str(),
               CountedNoun(e, kEpisodeOne).c_str(), limit);
  else
    text = Text(kNoAbsArrhythmia);
  ReplaceKeyword(ctrl, "ZK470EVTABSARR", text);
  const int n = in.abs_arrhythmia_max_per_hour;
  // The sentence about the busiest hour needs the analysis, an episode and an hour with a count;
  // otherwise its keyword is replaced by nothing.
  if (!in.abs_arrhythmia_analysis || e < 1 || n < 1) {
    ReplaceKeyword(ctrl, "ZK470EVTMAXABSARR", "");
    return;
  }
  const int h_index = in.abs_arrhythmia_max_hour;
  // Seconds from the start of the recording to the beginning of that hour.
  const long long hour = static_cast<long long>(h_index) * 3600;
  // Clock form, because the German sentence writes its "h" behind the duration.
  const std::string h = FormatDurationSeconds(in.longest_abs_arrhythmia_s, true);
  const char* format = Text(kLongestAbsArrhythmia);
  // The two texts take different numbers of arguments, so the text and its branch have to be
  // changed together. With a start at 14:00 and hour 3 fully recorded, German says "zwischen 17:00
  // h und 18:00 h" and English "around 5:30 PM".
  if (german_)
    text = Fmt(format, n, h.c_str(), EventDate(in, hour).c_str(), EventTime(in, hour).c_str(),
               EventTime(in, HourEnd(in, h_index)).c_str());
  else
    text = Fmt(format, n, h.c_str(), EventDate(in, HourMiddle(in, h_index)).c_str(),
               EventTime(in, HourMiddle(in, h_index)).c_str());
  ReplaceKeyword(ctrl, "ZK470EVTMAXABSARR", text);
}

void CNarrativeLetter::FillSt(CRichEdit2Ctrl& ctrl, const NarrativeInputs& in) {
  // c is the place in the letter and forms the keywords; the channel named to the reader comes
  // from the table entry.
  for (int c = 0; c < 2; ++c) {
    const std::string keyword = Fmt("ZK470STEPSCH%d", c + 1);
    const std::string max_keyword = Fmt("ZK470MAXSTEPSCH%d", c + 1);
    // With fewer than two channels the second pair of keywords goes. The last one is named without
    // its line ends, which close the paragraph.
    if (c == 1 && in.st_channel_count < 2) {
      RemoveKeywords(ctrl, {"ZK470STEPSCH2 ", "ZK470MAXSTEPSCH2"});
      continue;
    }
    const NarrativeInputs::StChannel& ch = in.st[static_cast<size_t>(c)];
    // Channels count from 1 for the reader, so table entry 0 is written as channel 1.
    const int number = ch.table_entry + 1;
    if (!ch.trend_on) {
      ReplaceKeyword(ctrl, keyword + " ", Fmt(Text(kNoStAnalysis), number));
      ReplaceKeyword(ctrl, c == 0 ? max_keyword + " " : max_keyword, "");
      continue;
    }
    // Kept in tenths of a millimetre: 15 is written "1.5", with a comma in German.
    const std::string limit = OneDecimal(ch.threshold_tenths_mm * 0.1);
    // One episode has a sentence of its own. For the others the letter gives no number but
    // "Multiple" or "No"; the English text fetches that word before the channel through its
    // numbered placeholders.
    ReplaceKeyword(ctrl, keyword,
                   ch.episodes == 1 ? Fmt(Text(kStOneEpisode), number, limit.c_str())
                                    : Fmt(Text(kStEpisodes), number,
                                          Text(ch.episodes > 1 ? kStMultiple : kStNone), limit.c_str()));
    // Without an episode or a depression found, depth and time hold nothing that could be written.
    if (ch.episodes < 1 || !ch.max_found) {
      ReplaceKeyword(ctrl, max_keyword, "");
      continue;
    }
    ReplaceKeyword(ctrl, max_keyword,
                   // A depression is told by its depth: a minus would say it twice.
                   Fmt(Text(kStMaxDepression), OneDecimal(std::fabs(ch.max_depth_mm)).c_str(),
                       EventDate(in, ch.max_at_s).c_str(), EventTime(in, ch.max_at_s).c_str()));
  }
}
