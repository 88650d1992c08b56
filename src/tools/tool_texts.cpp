#include "tools/tool_texts.h"

#include <algorithm>
#include <iterator>

#include "document/document_strings.h"
#include "platform/resources.h"

namespace tools {
namespace {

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
    {kIdsExportNotAFile,
     "The file cannot be written:\n\n%s\n\nis no ordinary file but a folder, a pipe or a device.",
     "Die Datei kann nicht geschrieben werden:\n\n%s\n\nist keine gewöhnliche Datei, sondern ein Ordner, "
     "eine Pipe oder ein Gerät."},
    {kIdsExportNotAFileLine, "No ordinary file but a folder, a pipe or a device - %s",
     "Keine gewöhnliche Datei, sondern ein Ordner, eine Pipe oder ein Gerät - %s"},
};

}  // namespace

void AddToolTextResources(platform::ResourcePack& pack) { pack.AddTexts(kToolTexts); }

std::string ToolText(int id, std::string_view argument) {
  const auto* row = std::find_if(std::begin(kToolTexts), std::end(kToolTexts),
                                 [id](const platform::TextRow& r) { return r.id == id; });
  if (row == std::end(kToolTexts)) return {};
  return document::FormatText(platform::ChosenLanguageText(*row), argument);
}

}  // namespace tools
