/*
 * Holds the messages of the RR export, the archive copy and the mail commands in English and
 * German, and adds them as one table to the resource pack the caller passes in.
 */
#include "reports/export_resources.h"

#include "platform/resources.h"

namespace {

// A row is the id, the English text and the German text. Both columns of a row hold the same
// number of %s placeholders in the same order, and a changed translation has to keep that: in
// kIdsMailFailed the cause in brackets comes before the file. The folder filter pairs a
// description with its pattern, separated by "|" and closed by "||".
constexpr platform::TextRow kExportTexts[] = {
    {kIdsArchiveCopyBackFailed, "The copy from the archive did not complete.",
     "Das Kopieren aus dem Archiv wurde nicht abgeschlossen."},
    {kIdsRRWriteFailed, "The RR file\n\n%s\n\ncould not be written completely.",
     "Die RR-Datei\n\n%s\n\nkonnte nicht vollständig geschrieben werden."},
    {kIdsNoMailProgram,
     "No e-mail program is set up on this computer.\n\nPlease attach the file yourself:\n%s",
     "Auf diesem Computer ist kein E-Mail-Programm eingerichtet.\n\nBitte hängen Sie die Datei selbst "
     "an:\n%s"},
    {kIdsMailFailed, "The e-mail could not be handed to the e-mail program (%s).\n\nFile:\n%s",
     "Die E-Mail konnte nicht an das E-Mail-Programm übergeben werden (%s).\n\nDatei:\n%s"},
    {kIdsRRFolderTitle, "Export RR distance To", "RR-Abstände exportieren nach"},
    {kIdsRRFolderFilter, "Text files (*.txt)|*.txt||", "Textdateien (*.txt)|*.txt||"},
    {kIdsRRFolderButton, "Export", "Exportieren"},
    {kIdsNoRRDistances, "No RR distances found", "Keine RR-Abstände gefunden"},
    {kIdsRRNotAFile,
     "The RR file cannot be written:\n\n%s\n\nis no ordinary file but a folder, a pipe or a device. Please "
     "choose another folder.",
     "Die RR-Datei kann nicht geschrieben werden:\n\n%s\n\nist keine gewöhnliche Datei, sondern ein Ordner, "
     "eine Pipe oder ein Gerät. Bitte wählen Sie einen anderen Ordner."},
    {kIdsCopyOverwrite, "File %s already exists !\n\nOverwrite ?",
     "Die Datei %s ist schon vorhanden !\n\nÜberschreiben ?"},
    {kIdsCopyWriteFailed, "Error while Writing File%s", "Fehler beim Schreiben der Datei %s"},
};

}  // namespace

void AddExportResources(platform::ResourcePack& pack) { pack.AddTexts(kExportTexts); }
