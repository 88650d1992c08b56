#include "tools/tool_texts.h"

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
};

}  // namespace

void AddToolTextResources(platform::ResourcePack& pack) { pack.AddTexts(kToolTexts); }

}  // namespace tools
