/*
 * Holds the message texts of the tools in English and German and hands them out by id. The same
 * table serves two ways: AddToolTextResources puts the rows into a resource pack for callers that
 * load strings from there, and ToolText searches the table itself, picks the language and fills in
 * the arguments. A text changed here therefore changes for both. Texts read through the pack need
 * it to be filled first, as with the title that RepairFiles gets from platform::LoadString, while
 * ToolText does its lookup without a pack.
 */
#include "tools/tool_texts.h"

#include <algorithm>
#include <iterator>

#include "document/document_strings.h"
#include "platform/resources.h"

namespace tools {
namespace {

// Each row is an id, the English text and the German text. Both languages must have the same
// number of %s in the same order, because one argument list serves either: in kIdsFileError the
// file comes first and the error second. Ids must be unique, since ToolText takes the first match
// and a later row with the same id would never be found by it; the order of the rows is otherwise
// free. Blanks at the start or end of a text belong to it. In the filter texts only the part
// before the first bar is translated, while the pattern after it stays the same.
constexpr platform::TextRow kToolTexts[] = {
    {kIdsImportCanceled, "Importing was canceled !", "Das Importieren wurde abgebrochen !"},
    {kIdsNoFilesSelected, "No Files were selected !", "Es wurden keine Dateien gewählt !"},
    {kIdsKekgPickTitle, "Import multiple Kestrova EKG files", "Mehrere Kestrova-EKG-Dateien importieren"},
    {kIdsKekgResults, "Import multiple Kestrova EKG Files - Results",
     "Mehrere Kestrova-EKG-Dateien importieren - Ergebnisse"},
    {kIdsAhaPickTitle, "Select AHA Files to import", "Zu importierende AHA-Dateien auswählen"},
    {kIdsAhaResults, "Import multiple AHA Files - Results", "Mehrere AHA-Dateien importieren - Ergebnisse"},
    {kIdsAhaSameRate, " Please choose files with same frequency and resolution !  ",
     " Bitte wählen Sie Dateien mit gleicher Abtastrate und Auflösung !  "},
    {kIdsBinPickTitle, "Select Files to export to BIN Format", "Dateien für den BIN-Export auswählen"},
    {kIdsRepairPickTitle, "Repair Files - Select CMP", "Dateien reparieren - CMP-Datei wählen"},
    {kIdsFileImported, "File: %s - imported", "Datei: %s - importiert"},
    {kIdsFileError, "File: %s - Error : %s", "Datei: %s - Fehler : %s"},
    {kIdsRawPickTitle, "Import multiple RAW SDCard files", "Mehrere RAW-SD-Karten importieren"},
    {kIdsRawResults, "Import multiple ZK-131 SD-Card Files - Results",
     "Mehrere ZK-131-SD-Karten importieren - Ergebnisse"},
    {kIdsRecordingKept, "%s was made but not opened: the open recording stays.",
     "%s wurde erstellt, aber nicht geöffnet: Die offene Aufzeichnung bleibt."},
    {kIdsAhaBatchDone, "AHA-Files succesful.", "AHA-Dateien erfolgreich ausgewertet."},
    {kIdsMitBatchDone, "MIT-Files succesful.", "MIT-Dateien erfolgreich ausgewertet."},
    {kIdsEscBatchDone, "ST-T-Files succesful.", "ST-T-Dateien erfolgreich ausgewertet."},
    {kIdsRecordOpenLabel, "Recording is open, not analysed", "Aufzeichnung ist geöffnet, nicht ausgewertet"},
    {kIdsDataFileMissingLabel, "ECG datafile not found", "EKG-Datendatei nicht gefunden"},
    {kIdsWritingFailedLabel, "Error writing file", "Fehler beim Schreiben der Datei"},
    {kIdsExportNotAFile,
     "The file cannot be written:\n\n%s\n\nis no ordinary file but a folder, a pipe or a device.",
     "Die Datei kann nicht geschrieben werden:\n\n%s\n\nist keine gewöhnliche Datei, sondern ein Ordner, "
     "eine Pipe oder ein Gerät."},
    {kIdsExportNotAFileLine, "No ordinary file but a folder, a pipe or a device - %s",
     "Keine gewöhnliche Datei, sondern ein Ordner, eine Pipe oder ein Gerät - %s"},
    {kIdsBinProgressCaption, "Writing BIN - File", "BIN-Datei wird geschrieben"},
    {kIdsExportProgressCaption, "Export", "Export"},
    {kIdsOverwriteAll, "Overwrite ALL .%s Files (if any exists already) ?",
     "ALLE .%s-Dateien überschreiben (falls schon vorhanden) ?"},
    {kIdsOverwriteFile, "File %s already exists !\n\nOverwrite ?",
     "Die Datei %s ist schon vorhanden !\n\nÜberschreiben ?"},
    {kIdsErrorOpeningFile, "Error opening file - %s", "Fehler beim Öffnen der Datei - %s"},
    {kIdsErrorWritingFile, "Error writing file - %s", "Fehler beim Schreiben der Datei - %s"},
    {kIdsErrorReadingFile, "Error reading file - %s", "Fehler beim Lesen der Datei - %s"},
    {kIdsOpeningFailedLabel, "Error opening file", "Fehler beim Öffnen der Datei"},
    {kIdsReadingFailedLabel, "Error reading file", "Fehler beim Lesen der Datei"},
    {kIdsNotOverwrittenLabel, "Did not overwrite file", "Datei nicht überschrieben"},
    {kIdsExportedLabel, "Exported", "Exportiert"},
    {kIdsErrorsLabel, "Errors", "Fehler"},
    {kIdsExportCanceled, "Exporting was canceled !", "Das Exportieren wurde abgebrochen !"},
    {kIdsBinResults, "Results - Export multiple recordings in BIN Format",
     "Ergebnisse - Mehrere Aufzeichnungen im BIN-Format exportieren"},
    {kIdsRrResults, "Results - Export multiple RR distances",
     "Ergebnisse - RR-Abstände mehrerer Aufzeichnungen exportieren"},
    {kIdsConversionDone, "Done", "Fertig"},
    {kIdsAhaProgressCaption, "Importing AHA File ", "AHA-Datei wird importiert "},
    {kIdsAhaProgressWriting, "Writing %s", "%s wird geschrieben"},
    {kIdsKztConversionFailed, "Errors occured during converting to ZK-470 file format.",
     "Beim Umwandeln in das ZK-470-Dateiformat sind Fehler aufgetreten."},
    {kIdsCmpReportNotCreated, "Unable to create output file: %s",
     "Die Ausgabedatei kann nicht erstellt werden: %s"},
    {kIdsCmpReportWritten, "Results in file: %s", "Ergebnisse in der Datei: %s"},
    {kIdsRepairResults, "Repair Files - Results", "Dateien reparieren - Ergebnisse"},
    {kIdsCmpFilter, "CMP Files (*.CMP)|*.CMP||", "CMP-Dateien (*.CMP)|*.CMP||"},
    {kIdsRawFilter, "RAW Files (*.RAW)|*.RAW||", "RAW-Dateien (*.RAW)|*.RAW||"},
    {kIdsRawCheckResults, "Check RAW - File - Results", "RAW-Datei prüfen - Ergebnisse"},
    {kIdsNoFileOpen, "No file open", "Keine Datei geöffnet"},
    {kIdsDiagnosticFinished, "Finished", "Fertig"},
    {kIdsNotTwoChannels, "Channel != 2", "Kanalanzahl != 2"},
    {kIdsMitStatisticDone, "MIT-Statistic successful.", "MIT-Statistik erfolgreich erstellt."},
    {kIdsAhaStatisticDone, "AHA-Statistic successful.", "AHA-Statistik erfolgreich erstellt."},
    {kIdsStatisticNotWritten, "Error writing %s", "Fehler beim Schreiben von %s"},
    {kIdsRecordsLeftOut, "Records left out:", "Ausgelassene Datensätze:"},
    {kIdsSttStatisticNotWritten, "The ST-T statistic could not be written to %s:\n%s",
     "Die ST-T-Statistik konnte nicht in %s geschrieben werden:\n%s"},
    {kIdsSttStatisticDone, "ST-T statistic successful.", "ST-T-Statistik erfolgreich erstellt."},
    {kIdsLibraryCallFailed, "Function: %s Parms: %s RetCode : %s",
     "Funktion: %s Argumente: %s Rückgabewert : %s"},
    {kIdsAhaFileFault, "Error in AHA File", "Fehler in der AHA-Datei"},
    {kIdsAhaSignalFault, "Error in AHA File %s", "Fehler in der AHA-Datei %s"},
    {kIdsAhaSizesDiffer, "AHA Data Files differnt size", "AHA-Datendateien unterschiedlich groß"},
    {kIdsAnnOpenFailed, "Error opening ANN File", "Fehler beim Öffnen der ANN-Datei"},
    {kIdsNotOverwrittenFile, "Did not overwrite file - %s", "Datei nicht überschrieben - %s"},
    {kIdsKhiWriteFailed, "Error writing KHI File", "Fehler beim Schreiben der KHI-Datei"},
    {kIdsKhaWriteFailed, "Error writing KHA File", "Fehler beim Schreiben der KHA-Datei"},
    {kIdsQrsWriteFailed, "Error Writing QRS File", "Fehler beim Schreiben der QRS-Datei"},
    {kIdsKhiHeaderFailed, "Error writing KHI - Header", "Fehler beim Schreiben des KHI-Dateikopfs"},
    {kIdsKhiDataFailed, "Error writing KHI Data Files", "Fehler beim Schreiben der KHI-Datendateien"},
    {kIdsKhaHeaderFailed, "Error writing Header to KHA File",
     "Fehler beim Schreiben des Dateikopfs der KHA-Datei"},
    {kIdsKhaAnnotationsFailed, "Error writing Annotations to KHA File",
     "Fehler beim Schreiben der Annotationen in die KHA-Datei"},
};

}  // namespace

// Passes the whole table on, both languages included, so a new row reaches the pack without a
// change here. It must run before a caller asks the pack for one of these ids.
void AddToolTextResources(platform::ResourcePack& pack) { pack.AddTexts(kToolTexts); }

// Wraps the single argument in a list so that lookup and formatting exist only once. The list type
// is spelled out to select the other overload; a plain string would lead back to this one. The
// argument goes in without any punctuation the text already has: "QRS" for kIdsOverwriteAll gives
// "Overwrite ALL .QRS Files", as the dot is part of the text.
std::string ToolText(int id, std::string_view argument) {
  return ToolText(id, std::initializer_list<std::string_view>{argument});
}

// Arguments are given in the order of the placeholders, for example the file and then the reason
// for kIdsSttStatisticNotWritten. They are only viewed, not owned, so the strings behind them must
// live until the call returns; the result is a string of its own and may be kept.
std::string ToolText(int id, std::initializer_list<std::string_view> arguments) {
  // A linear search is enough for a table this small, and it spares the rows from having to be
  // sorted by id.
  const auto* row = std::find_if(std::begin(kToolTexts), std::end(kToolTexts),
                                 [id](const platform::TextRow& r) { return r.id == id; });
  // An id without a row gives an empty text and no error, so a forgotten row shows up only as a
  // blank message or title. Add the row together with the id.
  if (row == std::end(kToolTexts)) return {};
  // The language is chosen on each call and nothing is cached here, so the text follows whatever
  // ChosenLanguageText picks at that moment. Texts handed out earlier stay as they were.
  return document::FormatTexts(platform::ChosenLanguageText(*row), arguments);
}

}  // namespace tools
