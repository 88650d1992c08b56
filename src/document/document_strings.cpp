/*
 * Supplies the document layer's user texts in English and German under numeric ids, and fills the
 * %s placeholders in them. The main table takes two routes: it is added to a resource pack, and it
 * is handed along with each id that DocString looks up. A text fetched that way still carries its
 * placeholders, so a caller passes it on to FormatText or FormatTexts, which put the arguments in
 * from left to right. The unit text in the second table stays apart and is handed out as a span
 * for others to use. The functions keep no state between calls.
 */
#include "document/document_strings.h"

#include "platform/text_or_english.h"

namespace document {
namespace {

// A row holds the id, the English text and the German text. Arguments are placed by position, so
// both languages need the same number of %s in the same order, even where German would prefer
// another: kNotEnoughSpace takes folder, free space and needed space in both. Counts have separate
// singular and plural rows, such as kBeatCount and kBeatsCount, because the formatters do not
// inflect words. Texts that start in lower case without a final full stop, such as
// kCmpHeaderBlocks, are worded to stand inside another sentence, here the second %s of
// kCmpHeaderRefused, which brings the full stop.
constexpr platform::TextRow kDocumentTexts[] = {
    {4100, "Pacemaker", "Schrittmacher"},
    {4101, "Normal", "Normal"},
    {4102, "Atypical", "Atypisch"},
    {4103, "Marker", "Marker"},
    {4104, "Lead off", "Elektrode ab"},
    {4105, "Artefact", "Artefakt"},
    {4106, "Pause", "Pause"},
    {4107, "Bradycardia", "Bradykardie"},
    {4108, "Tachycardia", "Tachykardie"},
    {4109, "SVES", "SVES"},
    {4110, "SV couplet", "SV-Couplet"},
    {4111, "SV triplet", "SV-Triplet"},
    {4112, "SV tachycardia", "SV-Tachykardie"},
    {4113, "SV bigeminy", "SV-Bigeminus"},
    {4114, "SV trigeminy", "SV-Trigeminus"},
    {4115, "VES", "VES"},
    {4116, "V couplet", "V-Couplet"},
    {4117, "V triplet", "V-Triplet"},
    {4118, "V tachycardia", "V-Tachykardie"},
    {4119, "V bigeminy", "V-Bigeminus"},
    {4120, "V trigeminy", "V-Trigeminus"},
    {4121, "User event", "Benutzerereignis"},
    {4122, "Undefined", "Undefiniert"},
    {4123, "R on T", "R auf T"},
    {4124, "Absolute arrhythmia", "Absolute Arrhythmie"},
    {4125, "ST episode channel 1", "ST-Episode Kanal 1"},
    {4126, "ST episode channel 2", "ST-Episode Kanal 2"},
    {4127, "ST episode channel 3", "ST-Episode Kanal 3"},
    {4128, "Zero line", "Nulllinie"},
    {4129, "Paced beat", "Schrittmacherschlag"},
    {4130, "Atrial fibrillation", "Vorhofflimmern"},
    {4131, "Atrial flutter", "Vorhofflattern"},
    {4132, "Recorder segment", "Rekorderabschnitt"},
    {4134, "Battery off", "Batterie aus"},
    {4135, "External beat type 5", "Externer Schlagtyp 5"},
    {4138, "Debug S", "Debug S"},
    {10001,
     "The patient data of this recording were stored in a format this program does not know. "
     "They are not read; the recording opens without them.",
     "Die Patientendaten dieser Aufzeichnung liegen in einem Format vor, das dieses Programm nicht "
     "kennt. Sie werden nicht gelesen; die Aufzeichnung wird ohne sie geöffnet."},
    {14381, "No further event of the chosen kinds was found.",
     "Es wurde kein weiteres Ereignis der gewählten Arten gefunden."},
    {14383, "cm", "cm"},
    {14384, "kg", "kg"},
    {14385, "in", "in"},
    {14387, "lb", "lb"},
    {15204,
     "Do you want to finalize the recording %s?\n"
     "Its files are then renamed: the recording number starts with V.",
     "Möchten Sie die Aufzeichnung %s abschließen?\n"
     "Ihre Dateien werden dann umbenannt: die Aufzeichnungsnummer beginnt mit V."},
    {21110, "female", "weiblich"},
    {21111, "male", "männlich"},
    {30004, " Day ", " Tag "},
    {32263, "The file %s cannot be opened.\nIt may be in use by another program or another workstation.",
     "Die Datei %s kann nicht geöffnet werden.\n"
     "Sie wird möglicherweise von einem anderen Programm oder Arbeitsplatz benutzt."},
    {32265, "The recording file was empty. It has been restored from its backup copy.",
     "Die Aufzeichnungsdatei war leer. Sie wurde aus ihrer Sicherungskopie wiederhergestellt."},
    {32898, "Only recordings (*.QRS), exchange files (*.KZT) and PDF documents can be opened.",
     "Nur Aufzeichnungen (*.QRS), Austauschdateien (*.KZT) und PDF-Dokumente können geöffnet werden."},
    {33217, "Channel ", "Kanal "},
    {33222, "Files that could not be deleted", "Dateien, die nicht gelöscht werden konnten"},
    {33230, "The ECG data file holds no complete minute of signal. The recording cannot be shown.",
     "Die EKG-Datei enthält keine vollständige Minute Signal. Die Aufzeichnung kann nicht angezeigt "
     "werden."},
    {strings::kRecordingDamaged, "The recording %s cannot be read: the file is damaged or not a recording.",
     "Die Aufzeichnung %s kann nicht gelesen werden: Die Datei ist beschädigt oder keine Aufzeichnung."},
    {strings::kDataFileMissing, "ECG datafile not found! ", "EKG-Datei nicht gefunden! "},
    {strings::kDataFileInvalid, "ECG datafile contains invalid data! ",
     "EKG-Datei enthält ungültige Daten! "},
    {strings::kCaseTwins,
     "These files differ only in the case of their names, so the program cannot tell which of them "
     "belongs to the recording:\n%s",
     "Diese Dateien unterscheiden sich nur in der Groß- und Kleinschreibung ihrer Namen, daher kann "
     "das Programm nicht erkennen, welche davon zur Aufzeichnung gehört:\n%s"},
    {strings::kDeleteRefused, "The recording cannot be deleted. Nothing was deleted.\n\n%s",
     "Die Aufzeichnung kann nicht gelöscht werden. Es wurde nichts gelöscht.\n\n%s"},
    {strings::kDeleteIncomplete,
     "Not every file of the recording could be deleted. These files are left:\n%s",
     "Nicht alle Dateien der Aufzeichnung konnten gelöscht werden. Diese Dateien sind übrig:\n%s"},
    {strings::kRecordingInUse, "The recording %s is in use by another program or another workstation.",
     "Die Aufzeichnung %s wird von einem anderen Programm oder Arbeitsplatz benutzt."},
    {strings::kStepsAbandoned,
     "A replacement of recording files that was cut short could not be finished, because files it "
     "names have changed since. So that no recording is given another recording's files, these "
     "files were left as they are or set aside under a name ending in \".KEPT\":\n%s",
     "Ein abgebrochenes Ersetzen von Aufzeichnungsdateien konnte nicht abgeschlossen werden, weil "
     "sich Dateien, die es betrifft, seither geändert haben. Damit keine Aufzeichnung die Dateien "
     "einer anderen erhält, blieben diese Dateien, wie sie sind, oder wurden unter einem Namen "
     "mit der Endung \".KEPT\" beiseitegelegt:\n%s"},
    {strings::kAbandonedReplace, "%s (was to replace %s)", "%s (sollte %s ersetzen)"},
    {strings::kAbandonedRename, "%s (was to be renamed to %s)", "%s (sollte in %s umbenannt werden)"},
    {strings::kAbandonedRemove, "%s (was to be removed)", "%s (sollte entfernt werden)"},
    {strings::kAbandonedSetAside, "%s (set aside from %s)", "%s (beiseitegelegt, war %s)"},
    {strings::kRenamePending,
     "A replacement or renaming of its files that was cut short could not be finished:\n%s",
     "Ein abgebrochenes Ersetzen oder Umbenennen ihrer Dateien konnte nicht abgeschlossen werden:\n%s"},
    {strings::kBackupNotRefreshed,
     "The backup copy %s could not be updated. The recording file itself is not affected; the backup "
     "copy may still hold an older state of the recording.",
     "Die Sicherungskopie %s konnte nicht aktualisiert werden. Die Aufzeichnungsdatei selbst ist davon "
     "nicht betroffen; die Sicherungskopie enthält möglicherweise noch einen älteren Stand der "
     "Aufzeichnung."},
    {strings::kBackupNotAFile,
     "Its name is taken by something that is not a file, such as a folder or a pipe.",
     "Ihr Name ist durch etwas belegt, das keine Datei ist, etwa einen Ordner oder eine Pipe."},
    {strings::kSystemReason, "The system reports: %s", "Das System meldet: %s"},
    {strings::kSaveChangesQuestion, "Save changes to %s?", "Änderungen an %s speichern?"},
    {61443, "Untitled", "Unbenannt"},
    {strings::kSaveFailed, "The recording cannot be saved. The file on disk is unchanged.\n\n%s",
     "Die Aufzeichnung kann nicht gespeichert werden. Die Datei auf dem Datenträger ist unverändert.\n\n%s"},
    {strings::kOnlyRecordingSaved, "Only a recording (*.QRS) can be saved: %s",
     "Nur eine Aufzeichnung (*.QRS) kann gespeichert werden: %s"},
    {strings::kRenameTargetExists, "The recording cannot be renamed: %s already exists.",
     "Die Aufzeichnung kann nicht umbenannt werden: %s ist bereits vorhanden."},
    {strings::kRenameFailed, "The recording cannot be renamed:\n%s",
     "Die Aufzeichnung kann nicht umbenannt werden:\n%s"},
    {strings::kInvalidDataFile, "%s\n File contains invalid data !",
     "%s\n Die Datei enthält ungültige Daten!"},
    {strings::kInvalidDataFileWhy, "%s\n File contains invalid data !\n\n%s",
     "%s\n Die Datei enthält ungültige Daten!\n\n%s"},
    {strings::kSettingsNotStored, "The settings cannot be stored:\n%s",
     "Die Einstellungen können nicht gespeichert werden:\n%s"},
    {strings::kSTChannelIndexFault, "Error - STAnalyzeChIndex2EQRSType",
     "Fehler - STAnalyzeChIndex2EQRSType"},
    {strings::kFreeSpaceUnknown,
     "The free space in %s cannot be determined. Check that the data directory exists.",
     "Der freie Speicherplatz in %s kann nicht ermittelt werden. Prüfen Sie, ob das Datenverzeichnis "
     "vorhanden ist."},
    {strings::kNotEnoughSpace,
     "There is not enough free disk space in %s: %s free, %s needed.\nDelete or archive old recordings "
     "first.",
     "In %s ist nicht genug Speicherplatz frei: %s frei, %s nötig.\nLöschen oder archivieren Sie zuerst "
     "alte Aufzeichnungen."},
    {strings::kMisfitMinute, "its beats reach minute %s, but the sample file %s holds %s minute",
     "ihre Schläge reichen bis Minute %s, die Sampledatei %s enthält aber %s Minute"},
    {strings::kMisfitMinutes, "its beats reach minute %s, but the sample file %s holds %s minutes",
     "ihre Schläge reichen bis Minute %s, die Sampledatei %s enthält aber %s Minuten"},
    {strings::kMisfitChannel, "it was analysed on channel %s, but the sample file %s has %s channel",
     "sie wurde auf Kanal %s analysiert, die Sampledatei %s hat aber %s Kanal"},
    {strings::kMisfitChannels, "it was analysed on channel %s, but the sample file %s has %s channels",
     "sie wurde auf Kanal %s analysiert, die Sampledatei %s hat aber %s Kanäle"},
    {strings::kBeatCount, "%s beat", "%s Schlag"},
    {strings::kBeatsCount, "%s beats", "%s Schläge"},
    {strings::kEventCount, "%s event", "%s Ereignis"},
    {strings::kEventsCount, "%s events", "%s Ereignisse"},
    {strings::kCountsAnd, "%s and %s", "%s und %s"},
    {strings::kUnknownClassOne,
     "The recording %s holds %s of an unknown class (a code above 39). It is kept with the class code %s.",
     "Die Aufzeichnung %s enthält %s einer unbekannten Klasse (ein Code über 39). Der Eintrag wird mit dem "
     "Klassencode %s beibehalten."},
    {strings::kUnknownClassMany,
     "The recording %s holds %s of an unknown class (a code above 39). They are kept with the class code %s.",
     "Die Aufzeichnung %s enthält %s einer unbekannten Klasse (ein Code über 39). Die Einträge werden mit "
     "dem Klassencode %s beibehalten."},
    {strings::kRecordingCutShort,
     "The file ends after %s bytes, before all of its data: it has been cut short, for example by a copy "
     "that was broken off.",
     "Die Datei endet nach %s Bytes, vor dem Ende ihrer Daten: Sie wurde gekürzt, zum Beispiel durch einen "
     "abgebrochenen Kopiervorgang."},
    {strings::kRecordingContentBad, "Its content does not follow the format of a recording.",
     "Ihr Inhalt entspricht nicht dem Format einer Aufzeichnung."},
    {strings::kRecordingUnknownVersion,
     "One of its parts has a format version this program does not know (%s), and what follows that part "
     "cannot be found: the file was probably written by a newer program.",
     "Einer ihrer Teile hat eine Formatversion, die dieses Programm nicht kennt (%s), und was auf diesen "
     "Teil "
     "folgt, ist nicht auffindbar: Die Datei wurde vermutlich von einem neueren Programm geschrieben."},
    {strings::kRecordingBackupHint,
     "Its backup copy %s holds the recording as it was when it was last opened or saved. To use it, "
     "close the program, keep the damaged file aside and copy the backup copy to %s.",
     "Ihre Sicherungskopie %s enthält die Aufzeichnung, wie sie zuletzt geöffnet oder gespeichert wurde. "
     "Um sie zu verwenden, beenden Sie das Programm, legen Sie die beschädigte Datei beiseite und kopieren "
     "Sie die Sicherungskopie nach %s."},
    {strings::kRecordingNoBackup,
     "There is no backup copy of it (%s): restore the recording from your archive.",
     "Es gibt keine Sicherungskopie davon (%s): Stellen Sie die Aufzeichnung aus Ihrem Archiv wieder her."},
    {strings::kDataFileMissingWayOut,
     "The recording %s cannot be shown without its ECG data file. Copy the ECG data file back beside it, for "
     "example from your archive, and open the recording again.",
     "Die Aufzeichnung %s kann ohne ihre EKG-Datei nicht angezeigt werden. Kopieren Sie die EKG-Datei wieder "
     "neben die Aufzeichnung, zum Beispiel aus Ihrem Archiv, und öffnen Sie die Aufzeichnung erneut."},
    {strings::kDataFileMissingOthers, "(or the same name with .TAP, .RX3, .KZC or .KHI)",
     "(oder derselbe Name mit .TAP, .RX3, .KZC oder .KHI)"},
    {strings::kSamplesEndInside,
     "The ECG data file %s ends after %s of signal (at %s): its data stop inside the file, so it has been "
     "cut short or damaged there. Only the part before is shown and analysed.",
     "Die EKG-Datei %s endet nach %s Signal (um %s): Ihre Daten brechen innerhalb der Datei ab, sie wurde "
     "dort gekürzt oder beschädigt. Nur der Teil davor wird angezeigt und analysiert."},
    {strings::kListBeatBeforeStart,
     "Its beat %s lies at sample %s, before the start of the recording: the file has been damaged.",
     "Ihr Schlag %s liegt bei Abtastwert %s, vor dem Beginn der Aufzeichnung: Die Datei wurde beschädigt."},
    {strings::kListBeatOutOfOrder,
     "Its beat %s (at sample %s) lies before the beat ahead of it (at sample %s): the file has been "
     "damaged.",
     "Ihr Schlag %s (bei Abtastwert %s) liegt vor dem Schlag davor (bei Abtastwert %s): Die Datei wurde "
     "beschädigt."},
    {strings::kListEventBeforeStart,
     "Its event %s starts at sample %s, before the start of the recording: the file has been damaged.",
     "Ihr Ereignis %s beginnt bei Abtastwert %s, vor dem Beginn der Aufzeichnung: Die Datei wurde "
     "beschädigt."},
    {strings::kListEventOutOfOrder,
     "Its event %s (at sample %s) starts before the event ahead of it (at sample %s): the file has been "
     "damaged.",
     "Ihr Ereignis %s (bei Abtastwert %s) beginnt vor dem Ereignis davor (bei Abtastwert %s): Die Datei "
     "wurde beschädigt."},
    {strings::kListEventEndsBeforeStart,
     "Its event %s ends (at sample %s) before it starts (at sample %s): the file has been damaged.",
     "Ihr Ereignis %s endet (bei Abtastwert %s), bevor es beginnt (bei Abtastwert %s): Die Datei wurde "
     "beschädigt."},
    {strings::kUnknownCodesBackupKept,
     "Its backup copy %s was left as it is until the recording is saved: if the codes come from damage, "
     "close the recording without saving and copy the backup copy over it.",
     "Ihre Sicherungskopie %s bleibt unverändert, bis die Aufzeichnung gespeichert wird: Stammen die Codes "
     "von einer Beschädigung, schließen Sie die Aufzeichnung ohne zu speichern und kopieren Sie die "
     "Sicherungskopie darüber."},
    {strings::kRepairedFromBackup,
     "The recording %s was damaged. It has been replaced by its backup copy %s, which holds the recording "
     "as it was when it was last opened or saved: check what was changed after that.",
     "Die Aufzeichnung %s war beschädigt. Sie wurde durch ihre Sicherungskopie %s ersetzt, die die "
     "Aufzeichnung enthält, wie sie zuletzt geöffnet oder gespeichert wurde: Prüfen Sie, was danach "
     "geändert wurde."},
    {strings::kBackupNotSoundEither,
     "Its backup copy %s is damaged as well and was left as it is: restore the recording from your "
     "archive.",
     "Ihre Sicherungskopie %s ist ebenfalls beschädigt und wurde belassen, wie sie ist: Stellen Sie die "
     "Aufzeichnung aus Ihrem Archiv wieder her."},
    {strings::kRecordingMixedVersions,
     "Its patient and recording records carry different format versions (%s), which no program writes: "
     "the file has been put together or altered, and what it holds cannot be trusted.",
     "Ihr Patienten- und ihr Aufzeichnungsdatensatz tragen verschiedene Formatversionen (%s), wie sie kein "
     "Programm schreibt: Die Datei wurde zusammengesetzt oder verändert, und ihr Inhalt ist nicht "
     "verlässlich."},
    {strings::kRefSignalNotItsOwn, "The reference signal file %s beside it was not taken for its ECG: %s.",
     "Die Referenzsignaldatei %s daneben wurde nicht als ihr EKG verwendet: %s."},
    {strings::kRefSignalShort, "the recorder was programmed for %s hours, but the file holds %s of signal",
     "der Rekorder war auf %s Stunden programmiert, die Datei enthält aber nur %s Signal"},
    {strings::kRefSignalLonger, "the recording's beats end in minute %s, but the file runs on to minute %s",
     "die Schläge der Aufzeichnung enden in Minute %s, die Datei reicht aber bis Minute %s"},
    {strings::kRefSignalUnconfirmed,
     "the recording is neither analysed nor does it state the recorder's programmed length, so nothing tells "
     "that the file's %s of signal are its own",
     "die Aufzeichnung ist weder analysiert noch nennt sie die programmierte Aufzeichnungsdauer, daher zeigt "
     "nichts, dass die %s Signal der Datei ihre eigenen sind"},
    {strings::kSampleChannelsDiffer,
     "The recording %s was made with %s channels, but its ECG data file %s holds %s channels. The ECG data "
     "file "
     "may belong to another recording: check the patient and the ECG before you rely on it, and if they do "
     "not "
     "match, copy the recording's own ECG data file back from your archive.",
     "Die Aufzeichnung %s wurde mit %s Kanälen aufgenommen, ihre EKG-Datei %s enthält aber %s Kanäle. Die "
     "EKG-Datei gehört möglicherweise zu einer anderen Aufzeichnung: Prüfen Sie Patient und EKG, bevor Sie "
     "sich darauf verlassen, und kopieren Sie, wenn sie nicht passen, die eigene EKG-Datei der Aufzeichnung "
     "aus Ihrem Archiv zurück."},
    {strings::kCmpHeaderRefused, "The ECG data file %s cannot be read: %s.",
     "Die EKG-Datei %s kann nicht gelesen werden: %s."},
    {strings::kCmpHeaderChannelsRange, "its header states %s channels, but the file format has 1 to 3",
     "ihr Kopf nennt %s Kanäle, das Dateiformat hat aber 1 bis 3"},
    {strings::kCmpHeaderChannelsHeld, "its header states %s channels, but its first block holds %s",
     "ihr Kopf nennt %s Kanäle, ihr erster Block enthält aber %s"},
    {strings::kCmpHeaderBlocks,
     "its header states blocks of %s s at %s Hz, but the file format has 30 s at 125 Hz",
     "ihr Kopf nennt Blöcke von %s s bei %s Hz, das Dateiformat hat aber 30 s bei 125 Hz"},
    {strings::kCmpHeaderWayOut,
     "The recording %s cannot be shown without a readable ECG data file. Copy its ECG data file back from "
     "your "
     "archive and open the recording again.",
     "Die Aufzeichnung %s kann ohne lesbare EKG-Datei nicht angezeigt werden. Kopieren Sie ihre EKG-Datei "
     "aus "
     "Ihrem Archiv zurück und öffnen Sie die Aufzeichnung erneut."},
    {strings::kNoSuchRecording,
     "There is no recording %s. It may have been renamed, moved or deleted: choose the recording by its "
     "present name.",
     "Es gibt keine Aufzeichnung %s. Sie wurde möglicherweise umbenannt, verschoben oder gelöscht: Wählen "
     "Sie die Aufzeichnung unter ihrem jetzigen Namen."},
    {strings::kNoSuchRecordingPending,
     "A renaming of recording files between this name and %s was cut short and is not finished yet: look "
     "for the recording under that name. The renaming is finished when the recording is opened while no "
     "other program or workstation uses it.",
     "Eine abgebrochene Umbenennung von Aufzeichnungsdateien zwischen diesem Namen und %s ist noch nicht "
     "abgeschlossen: Suchen Sie die Aufzeichnung unter jenem Namen. Die Umbenennung wird abgeschlossen, "
     "wenn die Aufzeichnung geöffnet wird, während kein anderes Programm und kein anderer Arbeitsplatz sie "
     "benutzt."},
    {strings::kNoSuchReport,
     "There is no report %s. It may have been renamed, moved or deleted: choose the report by its present "
     "name.",
     "Es gibt keinen Bericht %s. Er wurde möglicherweise umbenannt, verschoben oder gelöscht: Wählen Sie den "
     "Bericht unter seinem jetzigen Namen."},
    {strings::kRecordingTrailingBytes,
     "%s bytes follow the end of its data: the file has been lengthened or written over, for example by a "
     "copy or a program that went wrong, and what it holds cannot be trusted.",
     "Auf das Ende ihrer Daten folgen %s Bytes: Die Datei wurde verlängert oder überschrieben, zum "
     "Beispiel durch einen fehlgeschlagenen Kopiervorgang oder ein anderes Programm, und ihr Inhalt ist "
     "nicht verlässlich."},
    {strings::kSamplesEndEarly,
     "The ECG data file %s ends after %s of signal (at %s), before the end of the recording, which was "
     "programmed for %s hours. Only the part recorded is shown and analysed.",
     "Die EKG-Datei %s endet nach %s Signal (um %s), vor dem Ende der Aufzeichnung, die für %s Stunden "
     "programmiert war. Nur der aufgezeichnete Teil wird angezeigt und analysiert."},
    {strings::kFolderNotFlushed, "%s: cannot be flushed to disk: %s",
     "%s: kann nicht auf den Datenträger geschrieben werden: %s"},
    {strings::kRenameNameTaken, "%s already exists", "%s ist bereits vorhanden"},
    {strings::kRenameNoTempFile, "%s: no temp file can be made beside it",
     "%s: daneben kann keine temporäre Datei angelegt werden"},
    {strings::kRenameStepFailed, "%s: cannot be renamed: %s", "%s: kann nicht umbenannt werden: %s"},
    {strings::kRenameNotInFolder, "%s: not a recording name in the folder of %s",
     "%s: kein Name einer Aufzeichnung im Ordner von %s"},
    {strings::kFolderUnreadable, "%s: cannot be read: %s", "%s: kann nicht gelesen werden: %s"},
    {strings::kReplacePending, "%s: a replacement of this recording is still pending",
     "%s: ein Ersetzen dieser Aufzeichnung ist noch nicht abgeschlossen"},
    {strings::kRemoveStepFailed, "%s: cannot be removed: %s", "%s: kann nicht gelöscht werden: %s"},
    {strings::kMoveSourceMissing, "%s: the file does not exist", "%s: die Datei ist nicht vorhanden"},
};

// This row is kept out of kDocumentTexts, so neither AddDocumentTexts nor DocString hands it on;
// SharedUnitTexts is its one way out of this file. Its wording equals that of row 14385, and a
// change to one does not reach the other.
constexpr platform::TextRow kSharedUnitTexts[] = {{strings::kHeightUnitImperial, "in", "in"}};

}  // namespace

// Hands over the whole table in one call, so a row added to kDocumentTexts needs no further step
// here. The table has static storage, which means that a reference to its rows stays valid until
// the process ends.
void AddDocumentTexts(platform::ResourcePack& pack) { pack.AddTexts(kDocumentTexts); }

// Returns a view of the table, not a copy. The view may be kept for the life of the process
// because the array is static, and its elements are const, so a caller cannot alter them. The
// length comes from the array type: a second row would be included without a change here.
std::span<const platform::TextRow> SharedUnitTexts() { return kSharedUnitTexts; }

// Gives the lookup the same table that AddDocumentTexts registers, so this layer's rows are at
// hand without the caller passing a pack. The result is a string of its own with any %s still in
// it. Passing it straight to a formatter works, as the temporary lives until the end of the full
// expression and the formatter returns a new string; a string_view kept from it past that
// statement would dangle.
std::string DocString(int id) { return platform::TextOrEnglish(id, kDocumentTexts); }

// Puts the argument in place of the first %s and leaves later ones as they are. This is plain text
// replacement, not printf: no other conversion is recognised, and the argument is inserted as it
// stands, so a percent sign in a file name has no effect. For example "%s (was to be removed)"
// with "A.QRS" gives "A.QRS (was to be removed)". A format without a placeholder comes back
// unchanged and the argument is dropped.
std::string FormatText(std::string_view format, std::string_view argument) {
  // The replacement is made in this copy because a string_view cannot be edited and the caller's
  // text must stay as it is. The views need no terminating null, which lets the two-argument
  // overload pass in just the tail of a longer text.
  std::string text(format);
  // The search is for the two characters as they stand, and there is no escape for them. In "%%s"
  // it matches at index 1, so the argument "5" gives "%5". A text in the tables therefore cannot
  // show a literal %s through this function when an argument is given.
  const size_t at = text.find("%s");
  // The 2 is the length of "%s". In "Save changes to %s?" the match is at 16, and replacing two
  // characters there with "A.QRS" gives "Save changes to A.QRS?". The test is needed because
  // replace throws std::out_of_range when its position lies past the end, as npos would. An empty
  // argument simply removes the placeholder.
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

// Splits the format behind its first %s and leaves the rest to the one-argument overload. For "%s
// (was to replace %s)" with "NEW.QRS" and "OLD.QRS" the split is at 0, the rest is " (was to
// replace %s)", and the result is "NEW.QRS (was to replace OLD.QRS)". Running the one-argument
// overload twice over the whole text would differ: if the first argument itself contained %s, the
// second would land inside it.
std::string FormatText(std::string_view format, std::string_view first, std::string_view second) {
  const size_t at = format.find("%s");
  // Without a placeholder both arguments are dropped and the format is returned whole. The early
  // return also protects the arithmetic below: npos + 2 wraps round to 1, so "cm" would come out
  // as "cm", the first argument and then "m" again, and an empty format would make substr throw.
  if (at == std::string_view::npos) return std::string(format);
  // The position at + 2 is at most the length of the format, where substr still returns an empty
  // view instead of throwing. A format with a single placeholder thus loses the second argument:
  // "%s beats" with "3" and "x" gives "3 beats". The first argument is joined on outside the
  // recursive search, so its characters are not scanned for placeholders.
  return std::string(format.substr(0, at)) + std::string(first) + FormatText(format.substr(at + 2), second);
}

// Fills any number of placeholders, the first argument into the first %s and so on. The
// kMisfitMinutes text with {"12", "A.KZC", "10"} becomes "its beats reach minute 12, but the
// sample file A.KZC holds 10 minutes". A wrong count raises no error: surplus arguments are
// dropped, and surplus placeholders stay in the result as a visible %s. The argument views need to
// stay valid just for the call, since the result owns its characters.
std::string FormatTexts(std::string_view format, std::initializer_list<std::string_view> arguments) {
  // From here on text holds the finished part and format the part not yet read. Together, in that
  // order, they are the whole message with the arguments used so far filled in. The search looks
  // at format alone, so a %s that came in with an argument is not taken for a placeholder.
  std::string text;
  // The order of the list is the sole link between an argument and its place. If the file name
  // were left out of the kMisfitMinutes example, {"12", "10"} would show 10 as the file name and
  // leave the last %s unfilled. With an empty list the loop does not run and the format is
  // returned unchanged.
  for (const std::string_view argument : arguments) {
    // The index counts from the start of what is left, not from the start of the original format.
    // In "%s and %s" the first search gives 0; after the cut the rest is " and %s" and the second
    // search gives 5.
    const size_t at = format.find("%s");
    // Stopping is enough here, as format no longer changes and a later argument would find no
    // placeholder either. What has been built stays in text, and the unread rest is still appended
    // by the return.
    if (at == std::string_view::npos) break;
    // This copies the literal text ahead of the placeholder and then the argument. It has to come
    // before the cut below, because at refers to the view as it is now; a placeholder at index 0
    // just adds an empty piece.
    text += std::string(format.substr(0, at)) + std::string(argument);
    // Drops the copied text together with the two characters of the placeholder. Because find
    // matched both characters, at + 2 cannot exceed the length, which remove_prefix requires. Only
    // this function's own view moves, as format is passed by value; the caller's view and
    // characters stay as they were.
    format.remove_prefix(at + 2);
  }
  // Adds what follows the last placeholder filled: for "%s beats" with {"3"}, text is "3" and
  // format is " beats". When the format ends with its placeholder, the rest is empty and adds
  // nothing.
  return text + std::string(format);
}

}  // namespace document
