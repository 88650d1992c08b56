/*
 * Keeps the dialogs and texts of the shared utilities in constant tables, with the English and
 * German wording side by side, and hands them to a resource pack. Dialogs go in through the
 * template registry, texts straight into the pack.
 */
#include "common/utility_resources.h"

#include "common/dialogs/text_view_dlg.h"
#include "platform/resources.h"
#include "platform/text_or_english.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;
using win::ControlTemplate;
using win::DialogTemplate;

constexpr uint32_t kLogStyle = win::kEsMultiline | win::kEsReadOnly;

// The same in every language: the caller gives the caption.
constexpr win::ControlRow kTextView[] = {
    {TTextViewDlg::kLogEditId, ControlKind::kEdit, "", "", 7, 7, 326, 190, kLogStyle},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 145, 203, 50, 14},
};
// Each dialog once: its frame and caption, then its controls, each with its text in both languages.
constexpr win::DialogRow kTextViewLayout{kTextViewTemplate, "", "", 340, 224};

// The layout is symmetric: in a width of 220 the text of 206 leaves 7 on either side, and the
// button of 50 leaves 85.
constexpr win::DialogRow kLowDiskSpace{kLowDiskSpaceTemplate, "Free disk space", "Freier Speicherplatz", 220,
                                       75};
constexpr win::ControlRow kLowDiskSpaceControls[] = {
    {-1, ControlKind::kStatic,
     "The free space on the drive of the data directory is below its minimum. Please delete or archive "
     "old recordings before new ones are read or analysed.",
     "Der freie Speicherplatz auf dem Laufwerk des Datenverzeichnisses liegt unter dem Minimum. Bitte "
     "löschen oder archivieren Sie alte Aufzeichnungen, bevor neue gelesen oder ausgewertet werden.",
     7, 7, 206, 40},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", "OK", 85, 54, 50, 14},
};

// Pairs each frame with its controls. Only the dialogs listed here are added to a pack.
constexpr win::DialogEntry kDialogs[] = {
    {kTextViewLayout, kTextView},
    {kLowDiskSpace, kLowDiskSpaceControls},
};

// Read in two places, when a pack is filled and when UtilityText needs its English fallback, so
// both use the same wording.
constexpr platform::TextRow kUtilityTexts[] = {
    {kProgressCaptionString, "Progress", "Fortschritt"},
};

}  // namespace

void AddUtilityResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kDialogs);
  pack.AddTexts(kUtilityTexts);
}

std::string UtilityText(int id) { return platform::TextOrEnglish(id, kUtilityTexts); }
