/*
 * Keeps the English and German wording of the platform layer's faults in one constant table and
 * uses it in two ways. The whole table can be added to a resource pack, and a single text can be
 * looked up by id with the same rows at hand as the fallback. Both ways share the rows, so a
 * wording is changed in one place.
 */
#include "platform/platform_texts.h"

#include "platform/text_or_english.h"

namespace platform {
namespace {

// Each row holds the id, the English text and the German text, in that order. Many texts are
// fragments that follow a path, as in "<path>: is read-only", hence the lower-case English. A
// placeholder must stand in both languages: kCannotMoveTo has one %s in each.
constexpr TextRow kPlatformTexts[] = {
    {texts::kCannotCreateTempFile, "cannot create temp file", "temporäre Datei kann nicht angelegt werden"},
    {texts::kWriteFailed, "write failed", "Schreiben fehlgeschlagen"},
    {texts::kReadFailed, "read failed", "Lesen fehlgeschlagen"},
    {texts::kAlreadyClosed, "write failed: the file is already closed",
     "Schreiben fehlgeschlagen: die Datei ist bereits geschlossen"},
    {texts::kCannotExamine, "cannot be examined", "kann nicht geprüft werden"},
    {texts::kNotRegularFile, "is not a regular file", "ist keine gewöhnliche Datei"},
    {texts::kReadOnly, "is read-only", "ist schreibgeschützt"},
    {texts::kCannotKeepPermissions, "cannot keep the permissions",
     "die Zugriffsrechte können nicht übernommen werden"},
    {texts::kCannotReplace, "cannot replace", "kann nicht ersetzt werden"},
    {texts::kIsSourceItself, "is the source file itself", "ist die Quelldatei selbst"},
    {texts::kAlreadyExists, "already exists", "ist bereits vorhanden"},
    {texts::kCannotCreate, "cannot create", "kann nicht angelegt werden"},
    {texts::kNoFreeTempName, "cannot find a free temp name", "kein freier Name für eine temporäre Datei"},
    {texts::kSymbolicLink, "is a symbolic link", "ist eine symbolische Verknüpfung"},
    {texts::kCannotOpenForCopying, "cannot open for copying", "kann zum Kopieren nicht geöffnet werden"},
    {texts::kCannotReadSize, "cannot read its size", "die Größe kann nicht gelesen werden"},
    {texts::kCannotMoveTo, "cannot move to %s", "kann nicht nach %s verschoben werden"},
    {texts::kCannotRemoveAfterCopy, "cannot remove after copying",
     "kann nach dem Kopieren nicht gelöscht werden"},
    {texts::kNotAFolder, "exists and is not a folder", "ist vorhanden, aber kein Ordner"},
    {texts::kCannotCreateFolder, "cannot create the folder", "der Ordner kann nicht angelegt werden"},
    {texts::kCannotOpenToLock, "cannot open to lock", "kann zum Sperren nicht geöffnet werden"},
    {texts::kInUse, "is in use by another program", "wird von einem anderen Programm verwendet"},
    {texts::kCannotLock, "cannot lock", "kann nicht gesperrt werden"},
    {texts::kNoSuchFile, "no such file", "Datei nicht vorhanden"},
};

}  // namespace

void AddPlatformTexts(ResourcePack& pack) { pack.AddTexts(kPlatformTexts); }

// The table goes along so that an id the current resources lack still yields its English column.
std::string PlatformText(int id) { return TextOrEnglish(id, kPlatformTexts); }

}  // namespace platform
