/*
 * Supplies the recorder messages in English and German from one table that serves two routes.
 * AddRecorderTexts hands the rows to a resource pack, and RecorderText looks an id up at run time
 * with the same rows as its English fallback. Because both read the same table, a wording changed
 * here changes in the pack and in the fallback together.
 */
#include "recorder/recorder_texts.h"

#include "platform/resources.h"
#include "platform/text_or_english.h"

namespace recorder {
namespace {

constexpr platform::TextRow kRecorderTexts[] = {
    {texts::kNoAnswer, "The recorder does not answer.", "Der Rekorder antwortet nicht."},
    {texts::kUnknownRecorder, "Unknown Holter recorder type!", "Unbekannter Holter-Rekordertyp!"},
    {texts::kCardCaption, "SD-Card", "SD-Karte"},
    {texts::kCreatingFiles, "Creating Files....", "Dateien werden erstellt...."},
    {texts::kWriting, "Writing...", "Schreiben..."},
    {texts::kErrorCreatingFile, "Error creating file %s ! %s", "Fehler beim Anlegen der Datei %s! %s"},
    {texts::kErrorWritingFile, "Error writing file %s ! %s", "Fehler beim Schreiben der Datei %s! %s"},
    {texts::kLinkInPlace, "a symbolic link stands in its place",
     "an ihrer Stelle steht eine symbolische Verknüpfung"},
    {texts::kNoFileInPlace, "no regular file stands in its place",
     "an ihrer Stelle steht keine gewöhnliche Datei"},
    {texts::kCommErrorCaption, "Communication error !", "Kommunikationsfehler !"},
    {texts::kNoDataFileOpen, "No data file open!", "Keine Aufzeichnung geöffnet!"},
    {texts::kTestLengthRange, "Err: Length 512..60.808 KB (= 62.267.392)",
     "Fehler: Länge 512..60.808 KB (= 62.267.392)"},
    {texts::kTestErrorPositionRange, "Err: ErrorPos 0.. (Length)", "Fehler: Fehlerposition 0.. (Länge)"},
    {texts::kRawReadError, "Error reading RawFile %s !", "Fehler beim Lesen der RAW-Datei %s!"},
    {texts::kRawInvalidAt, "RawFile %s not valid (%s)!", "RAW-Datei %s ist ungültig (%s)!"},
    {texts::kRawInvalid, "RawFile %s not valid!", "RAW-Datei %s ist ungültig!"},
    {texts::kCreateFileError, "Error creating file %s !", "Fehler beim Anlegen der Datei %s!"},
    {texts::kVoiceWriteError, "Error writing VIDFile %s !", "Fehler beim Schreiben der VID-Datei %s!"},
    {texts::kNoMemory, "No memory for available !", "Nicht genügend Arbeitsspeicher verfügbar!"},
    {texts::kCmpWriteError, "Error writing CMPFile %s !", "Fehler beim Schreiben der CMP-Datei %s!"},
    {texts::kCancelled, "Action was cancelled !", "Der Vorgang wurde abgebrochen!"},
    {texts::kTempQrsWriteError, "Error writing Temp QRSFile !",
     "Fehler beim Schreiben der temporären QRS-Datei!"},
    {texts::kTempPidWriteError, "Error writing Temp PIDFile !",
     "Fehler beim Schreiben der temporären PID-Datei!"},
    {texts::kBackupWriteError, "Error writing BAKFile %s !", "Fehler beim Schreiben der BAK-Datei %s!"},
    {texts::kRawOpenError, "Error opening RawFile %s !", "Fehler beim Öffnen der RAW-Datei %s!"},
    {texts::kCmpReadError, "Error reading CMPFile %s !", "Fehler beim Lesen der CMP-Datei %s!"},
    {texts::kFileReadError, "Error reading file %s !", "Fehler beim Lesen der Datei %s!"},
    {texts::kRawWriteError, "Error writing RawFile %s !", "Fehler beim Schreiben der RAW-Datei %s!"},
};

}  // namespace

// Registers both languages of every row; the table is constexpr, so its strings last as long as
// the program.
void AddRecorderTexts(platform::ResourcePack& pack) { pack.AddTexts(kRecorderTexts); }

// Returns the raw text with any "%s" still in it; formatting is left to the caller.
std::string RecorderText(int id) { return platform::TextOrEnglish(id, kRecorderTexts); }

}  // namespace recorder
