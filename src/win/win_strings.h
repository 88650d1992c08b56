#pragma once

#include <string>

namespace platform {
class ResourcePack;
}

namespace win {

// Ids of the texts of a property sheet's buttons.
inline constexpr int kIdsSheetOk = 0xF200;
inline constexpr int kIdsSheetCancel = 0xF201;
inline constexpr int kIdsSheetApply = 0xF202;
inline constexpr int kIdsSheetHelp = 0xF203;
// Ids of the texts of a message box's buttons (OK and Cancel share the sheet's).
inline constexpr int kIdsBoxYes = 0xF204;
inline constexpr int kIdsBoxNo = 0xF205;
inline constexpr int kIdsBoxRetry = 0xF206;
inline constexpr int kIdsBoxAbort = 0xF207;
inline constexpr int kIdsBoxIgnore = 0xF208;
// A print job the print system did not take: %1 the printer, %2 the print system's reason.
inline constexpr int kIdsPrintNotAccepted = 0xF209;
// A print job the print system took for a stopped printer: %1 the printer.
inline constexpr int kIdsPrintQueueStopped = 0xF20A;
// A print that cannot start as the print system is not running (%1 the printer), or does not answer
// (%1 the printer, %2 the seconds waited); the NoName forms when no printer is known.
inline constexpr int kIdsPrintSystemAbsent = 0xF20B;
inline constexpr int kIdsPrintSystemSilent = 0xF20C;
inline constexpr int kIdsPrintSystemAbsentNoName = 0xF20D;
inline constexpr int kIdsPrintSystemSilentNoName = 0xF20E;
// The texts of the sound devices' error codes, shown inside "WAVEOUT:%x:%s %s" and "WAVEIN:%x:%s %s".
inline constexpr int kIdsSoundNoError = 0xF20F;
inline constexpr int kIdsSoundBadDeviceId = 0xF210;
inline constexpr int kIdsSoundNoDriver = 0xF211;
inline constexpr int kIdsSoundNoMemory = 0xF212;
inline constexpr int kIdsSoundInvalidParameter = 0xF213;
inline constexpr int kIdsSoundBadFormat = 0xF214;
inline constexpr int kIdsSoundStillPlaying = 0xF215;
inline constexpr int kIdsSoundUndefined = 0xF216;
// The printer last chosen is no longer set up: %1 that printer, %2 the default printer printed on.
inline constexpr int kIdsPrinterGone = 0xF217;
// The print system ended while a job went out to it: %1 the printer.
inline constexpr int kIdsPrintSystemStoppedInJob = 0xF218;
// A preview shown while the print system is not running.
inline constexpr int kIdsPreviewWithoutPrintSystem = 0xF219;
// The file chooser of a print to a PDF file: its title and its filter.
inline constexpr int kIdsPrintToFileTitle = 0xF21A;
inline constexpr int kIdsPrintToFileFilter = 0xF21B;
// A sound server that stopped answering during a playback: %1 the seconds waited.
inline constexpr int kIdsSoundServerSilent = 0xF21C;
// A printer removed from the print system while it was chosen: %1 that printer.
inline constexpr int kIdsPrinterRemoved = 0xF21D;
// The print dialog found the print system silent (%1 the printer, %2 the seconds waited) or not
// running (%1 the printer) as a printer was chosen or its properties asked for.
inline constexpr int kIdsPrintDialogSchedulerSilent = 0xF21E;
inline constexpr int kIdsPrintDialogSchedulerAbsent = 0xF21F;
// A sound server that did not answer as a playback or recording began: %1 the seconds waited.
inline constexpr int kIdsSoundServerSilentAtStart = 0xF220;
// A playback or recording that found no sound server running.
inline constexpr int kIdsSoundNoServer = 0xF221;
// A sound server that went away while a playback or recording was under way, or as it began.
inline constexpr int kIdsSoundServerGone = 0xF222;

// Adds the window system's own texts (data-exchange messages, sheet and message box buttons) to a pack:
// German to the German pack, English to every other one (the program's own pack included).
void AddWindowSystemResources(platform::ResourcePack& pack);
// One of these texts from the chosen pack; the English one where no pack has it yet.
std::string WindowSystemText(int id);

}  // namespace win
