/*
 * Holds the window system's built-in texts in English and German and hands them out by id. One
 * constant table serves both ways out: AddWindowSystemResources gives its rows to a resource pack,
 * and WindowSystemText looks an id up with the same table as its fallback, so a text is found even
 * before a pack was filled from here. A row is the id, the English and the German text.
 * Placeholders must mean the same in both languages, since whoever fills them in has asked by id
 * alone and does not learn which language came back.
 */
#include "win/win_strings.h"

#include "platform/resources.h"
#include "platform/text_or_english.h"
#include "win/data_exchange.h"

namespace win {
namespace {

// The window system's own texts: the messages of data exchange and the buttons of property
// sheets and message boxes, as the platform shows them in each language.
constexpr platform::TextRow kWindowSystemTexts[] = {
    {kIdsParseInt, "Please enter an integer.", "Geben Sie eine ganze Zahl ein."},
    {kIdsParseReal, "Please enter a number.", "Geben Sie eine Zahl ein."},
    {kIdsParseIntRange, "Please enter an integer between %1 and %2.",
     "Geben Sie eine ganze Zahl zwischen %1 und %2 ein."},
    {kIdsParseRealRange, "Please enter a number between %1 and %2.",
     "Geben Sie eine Zahl zwischen %1 und %2 ein."},
    {kIdsParseStringSize, "Please enter no more than %1 characters.", "Geben Sie höchstens %1 Zeichen ein."},
    {kIdsParseRadioButton, "Please select a button.", "Wählen Sie eine Schaltfläche aus."},
    {kIdsParseByte, "Please enter an integer between 0 and 255.",
     "Geben Sie eine ganze Zahl zwischen 0 und 255 ein."},
    {kIdsParseUInt, "Please enter a positive integer.", "Geben Sie eine positive ganze Zahl ein."},
    {kIdsParseDateTime, "Please enter a date and/or time.", "Geben Sie ein Datum und/oder eine Uhrzeit ein."},
    {kIdsSheetOk, "OK", "OK"},
    {kIdsSheetCancel, "Cancel", "Abbrechen"},
    {kIdsSheetApply, "&Apply", "Ü&bernehmen"},
    {kIdsSheetHelp, "Help", "Hilfe"},
    {kIdsBoxYes, "&Yes", "&Ja"},
    {kIdsBoxNo, "&No", "&Nein"},
    {kIdsBoxRetry, "&Retry", "&Wiederholen"},
    {kIdsBoxAbort, "&Abort", "&Abbrechen"},
    {kIdsBoxIgnore, "&Ignore", "&Ignorieren"},
    {kIdsPrintNotAccepted, "The printer \"%1\" did not accept the print job; nothing was printed.\n\n%2",
     "Der Drucker \"%1\" hat den Druckauftrag nicht angenommen; es wurde nichts gedruckt.\n\n%2"},
    {kIdsPrintQueueStopped,
     "The printer \"%1\" is stopped. The print job waits in its queue and prints when the printer is "
     "started again.",
     "Der Drucker \"%1\" ist angehalten. Der Druckauftrag wartet in seiner Warteschlange und wird gedruckt, "
     "sobald der Drucker wieder gestartet ist."},
    {kIdsPrintSystemAbsent,
     "The printer \"%1\" cannot be reached: the print system is not running. Nothing was printed.",
     "Der Drucker \"%1\" ist nicht erreichbar: Das Drucksystem läuft nicht. Es wurde nichts gedruckt."},
    {kIdsPrintSystemSilent,
     "The printer \"%1\" cannot be reached: the print system did not answer within %2 seconds. Nothing was "
     "printed.",
     "Der Drucker \"%1\" ist nicht erreichbar: Das Drucksystem hat nicht innerhalb von %2 Sekunden "
     "geantwortet. Es wurde nichts gedruckt."},
    {kIdsPrintSystemAbsentNoName,
     "No printer can be reached: the print system is not running. Nothing was printed.",
     "Kein Drucker ist erreichbar: Das Drucksystem läuft nicht. Es wurde nichts gedruckt."},
    {kIdsPrintSystemSilentNoName,
     "No printer can be reached: the print system did not answer within %1 seconds. Nothing was printed.",
     "Kein Drucker ist erreichbar: Das Drucksystem hat nicht innerhalb von %1 Sekunden geantwortet. Es wurde "
     "nichts gedruckt."},
    {kIdsSoundNoError, "The specified command was carried out.", "Der angegebene Befehl wurde ausgeführt."},
    {kIdsSoundBadDeviceId, "A device ID has been used that is out of range for your system.",
     "Es wurde eine Gerätekennung verwendet, die es auf diesem System nicht gibt."},
    {kIdsSoundNoDriver, "There is no driver installed on your system.",
     "Auf diesem System ist kein Treiber installiert."},
    {kIdsSoundNoMemory, "The system could not allocate or lock memory.",
     "Das System konnte keinen Speicher belegen oder sperren."},
    {kIdsSoundInvalidParameter, "An invalid parameter was passed to a system function.",
     "An eine Systemfunktion wurde ein ungültiger Parameter übergeben."},
    {kIdsSoundBadFormat, "The specified format is not supported or cannot be translated.",
     "Das angegebene Format wird nicht unterstützt oder kann nicht umgewandelt werden."},
    {kIdsSoundStillPlaying, "There are still buffers in the queue.",
     "In der Warteschlange befinden sich noch Puffer."},
    {kIdsSoundUndefined, "Undefined external error.", "Undefinierter externer Fehler."},
    {kIdsPrinterGone, "The printer \"%1\" is no longer set up. The print goes to the default printer \"%2\".",
     "Der Drucker \"%1\" ist nicht mehr eingerichtet. Der Druck geht an den Standarddrucker \"%2\"."},
    {kIdsPrintSystemStoppedInJob,
     "The print system stopped while the print job for the printer \"%1\" was being sent to it; nothing was "
     "printed.",
     "Das Drucksystem wurde beendet, während der Druckauftrag für den Drucker \"%1\" an es gesendet wurde; "
     "es "
     "wurde nichts gedruckt."},
    {kIdsPreviewWithoutPrintSystem,
     "The print system is not running: the preview shows the pages on this computer's usual sheet, and they "
     "can be printed to a PDF file only.",
     "Das Drucksystem läuft nicht: Die Vorschau zeigt die Seiten auf dem üblichen Blatt dieses Computers, "
     "und "
     "sie können nur in eine PDF-Datei gedruckt werden."},
    {kIdsPrintToFileTitle, "Print to PDF File", "In PDF-Datei drucken"},
    {kIdsSoundServerSilent, "The sound server did not answer within %1 seconds; the playback was stopped.",
     "Der Soundserver hat nicht innerhalb von %1 Sekunden geantwortet; die Wiedergabe wurde beendet."},
    {kIdsPrintToFileFilter, "PDF files (*.pdf)|*.pdf||", "PDF-Dateien (*.pdf)|*.pdf||"},
    {kIdsPrinterRemoved,
     "The printer \"%1\" is no longer set up; nothing was printed. Choose another printer and print again.",
     "Der Drucker \"%1\" ist nicht mehr eingerichtet; es wurde nichts gedruckt. Wählen Sie einen anderen "
     "Drucker und drucken Sie erneut."},
    {kIdsPrintDialogSchedulerSilent,
     "The printer \"%1\" cannot be reached: the print system did not answer within %2 seconds. The print "
     "dialog now prints to a PDF file.",
     "Der Drucker \"%1\" ist nicht erreichbar: Das Drucksystem hat nicht innerhalb von %2 Sekunden "
     "geantwortet. Der Druckdialog druckt nun in eine PDF-Datei."},
    {kIdsPrintDialogSchedulerAbsent,
     "The printer \"%1\" cannot be reached: the print system is not running. The print dialog now prints "
     "to a PDF file.",
     "Der Drucker \"%1\" ist nicht erreichbar: Das Drucksystem läuft nicht. Der Druckdialog druckt nun in "
     "eine PDF-Datei."},
    {kIdsSoundServerSilentAtStart,
     "The sound server did not answer within %1 seconds; the sound did not start.",
     "Der Soundserver hat nicht innerhalb von %1 Sekunden geantwortet; der Ton wurde nicht gestartet."},
    {kIdsSoundNoServer, "No sound server is running on this computer. Start the sound service and try again.",
     "Auf diesem Computer läuft kein Soundserver. Starten Sie den Tondienst und versuchen Sie es erneut."},
    // At most 100 bytes, as a sound message shows no more.
    {kIdsSoundServerGone, "The sound server is no longer running. Start the sound service and try again.",
     "Der Soundserver läuft nicht mehr. Starten Sie den Tondienst und versuchen Sie es erneut."},
};

}  // namespace

// Hands over the whole table; which of the two language columns counts is settled by the pack. The
// table is a constant with static storage, so its rows outlive the pack in any case. A new text
// needs an id (in win_strings.h, or beside the data-exchange ids, which come from data_exchange.h)
// and one row with both languages; this function and WindowSystemText then pick it up with no
// further change. Keep each id to one row, as nothing here settles which of two would win.
void AddWindowSystemResources(platform::ResourcePack& pack) { pack.AddTexts(kWindowSystemTexts); }

// Only the id goes in, so the text comes back with its placeholders unfilled: in English,
// kIdsParseIntRange gives "Please enter an integer between %1 and %2." and the caller puts the two
// numbers in. Button texts likewise keep the "&" before their access key: kIdsBoxYes is "&Yes", or
// "&Ja" from a German pack that has these rows. The file filter keeps its "|" separators as well,
// so it is meant for a file chooser and not for display as it stands.
std::string WindowSystemText(int id) { return platform::TextOrEnglish(id, kWindowSystemTexts); }

}  // namespace win
