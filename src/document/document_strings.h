#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/resources.h"

namespace document {

// String ids of the texts the document shows.
namespace strings {
inline constexpr int kKindNameFirst = 4100;  // + beat-class / event-kind code
inline constexpr int kUnknownPatientVersion = 10001;
inline constexpr int kNoFurtherEvent = 14381;
// Height (A) and weight (B) units: metric (0) and imperial (1) "Units".
inline constexpr int kUnitLabelA0 = 14383;
inline constexpr int kUnitLabelB0 = 14384;
inline constexpr int kUnitLabelA1 = 14385;
inline constexpr int kUnitLabelB1 = 14387;
inline constexpr int kHeightUnitImperial = 14386;
inline constexpr int kFinalizeQuestion = 15204;
inline constexpr int kDayLabel = 30004;
inline constexpr int kCannotOpenFile = 32263;
inline constexpr int kRestoredFromBackup = 32265;
inline constexpr int kWrongFileType = 32898;
inline constexpr int kChannelLabel = 33217;
inline constexpr int kUndeletedFilesTitle = 33222;
inline constexpr int kNoWholeMinute = 33230;
inline constexpr int kRecordingDamaged = 33240;  // "%s": the path
inline constexpr int kDataFileMissing = 33241;   // the path follows
inline constexpr int kDataFileInvalid = 33242;   // the path follows
inline constexpr int kCaseTwins = 33371;         // "%s": the files, one a line
inline constexpr int kDeleteRefused = 33372;     // "%s": why
inline constexpr int kDeleteIncomplete = 33373;  // "%s": the files left, one a line
inline constexpr int kRecordingInUse = 33374;    // "%s": the path
// A replacement or rename cut short whose files changed since: "%s" the abandoned steps, one a
// line, each in one of the three forms after it.
inline constexpr int kStepsAbandoned = 33380;
inline constexpr int kAbandonedReplace = 33381;   // "%s" the file kept, "%s" the one it was to replace
inline constexpr int kAbandonedRename = 33382;    // "%s" the file, "%s" its new name
inline constexpr int kAbandonedRemove = 33383;    // "%s" the file
inline constexpr int kRenamePending = 33384;      // "%s": the journals, one a line
inline constexpr int kAbandonedSetAside = 33385;  // "%s" the file under its kept name, "%s" where it was
// "%s": the backup's path. The reason follows: not a file, or the system's text ("%s").
inline constexpr int kBackupNotRefreshed = 33390;
inline constexpr int kBackupNotAFile = 33391;
inline constexpr int kSystemReason = 33392;
// The document's own messages; "%s" the file, the system's or a helper's reason, or a count.
inline constexpr int kSaveFailed = 47800;          // "%s": why
inline constexpr int kOnlyRecordingSaved = 47801;  // "%s": the path
inline constexpr int kRenameTargetExists = 47802;  // "%s": the file in the way
inline constexpr int kRenameFailed = 47803;        // "%s": why
inline constexpr int kInvalidDataFile = 47804;     // "%s": the sample file
inline constexpr int kInvalidDataFileWhy = 47805;  // "%s": the sample file, "%s": why
inline constexpr int kSettingsNotStored = 47806;   // "%s": why
inline constexpr int kSTChannelIndexFault = 47807;
inline constexpr int kFreeSpaceUnknown = 47808;  // "%s": the folder
inline constexpr int kNotEnoughSpace = 47809;    // "%s": folder, free, needed
// Why a recording's analysis cannot belong to its sample file, singular and plural.
inline constexpr int kMisfitMinute = 47810;  // "%s": minute, file, whole minutes
inline constexpr int kMisfitMinutes = 47811;
inline constexpr int kMisfitChannel = 47812;  // "%s": channel, file, channel count
inline constexpr int kMisfitChannels = 47813;
inline constexpr int kBeatCount = 47814;   // "%s": 1
inline constexpr int kBeatsCount = 47815;  // "%s": more than 1
inline constexpr int kEventCount = 47816;
inline constexpr int kEventsCount = 47817;
inline constexpr int kCountsAnd = 47818;        // "%s" and "%s"
inline constexpr int kUnknownClassOne = 47819;  // "%s": path, counts, replacement code
inline constexpr int kUnknownClassMany = 47820;
// What is wrong with a recording that cannot be read, and the way out.
inline constexpr int kRecordingCutShort = 47821;        // "%s": the file's length in bytes
inline constexpr int kRecordingContentBad = 47822;      // no argument
inline constexpr int kRecordingUnknownVersion = 47829;  // "%s": the version found
inline constexpr int kRecordingBackupHint = 47823;      // "%s": the backup, the recording
inline constexpr int kRecordingNoBackup = 47824;        // "%s": the backup's name
inline constexpr int kDataFileMissingWayOut = 47825;    // "%s": the recording
inline constexpr int kDataFileMissingOthers = 47826;    // no argument
// Samples that end before the recording does.
inline constexpr int kSamplesEndInside = 47827;  // "%s": sample file, length, clock time
inline constexpr int kSamplesEndEarly = 47828;   // "%s": sample file, length, clock time, hours
// A reference signal file beside a recording that cannot be its ECG: "%s" the file, "%s" why.
inline constexpr int kRefSignalNotItsOwn = 47850;
inline constexpr int kRefSignalShort = 47851;        // "%s": programmed hours, the file's length
inline constexpr int kRefSignalLonger = 47852;       // "%s": the minute the beats end in, the file's minutes
inline constexpr int kRefSignalUnconfirmed = 47870;  // "%s": the file's length
// A sample file of another channel count than its recording states: "%s" recording, its channels,
// sample file, its channels.
inline constexpr int kSampleChannelsDiffer = 47871;
// A compressed sample file whose header does not describe it: "%s" the file, the reason; then the
// reasons and the way out.
inline constexpr int kCmpHeaderRefused = 47872;
inline constexpr int kCmpHeaderChannelsRange = 47873;  // "%s": the channels it states
inline constexpr int kCmpHeaderChannelsHeld = 47874;   // "%s": the channels it states, the records held
inline constexpr int kCmpHeaderBlocks = 47875;         // "%s": seconds, Hz
inline constexpr int kCmpHeaderWayOut = 47876;         // "%s": the recording
// A path that names no recording: "%s" the path; a renaming still pending, "%s" its other name.
inline constexpr int kNoSuchRecording = 47853;
inline constexpr int kNoSuchRecordingPending = 47854;
inline constexpr int kNoSuchReport = 47857;            // "%s": the path
inline constexpr int kRecordingTrailingBytes = 47855;  // "%s": how many bytes follow the data
inline constexpr int kRecordingMixedVersions = 47856;  // "%s": the two records' versions
// Lists of a ".QRS" that no save writes; "%s": the element's number, its position(s).
inline constexpr int kListBeatBeforeStart = 47880;
inline constexpr int kListBeatOutOfOrder = 47881;
inline constexpr int kListEventBeforeStart = 47882;
inline constexpr int kListEventOutOfOrder = 47883;
inline constexpr int kListEventEndsBeforeStart = 47884;
inline constexpr int kUnknownCodesBackupKept = 47885;  // "%s": the backup
inline constexpr int kRepairedFromBackup = 47886;      // "%s": the recording, the backup
inline constexpr int kBackupNotSoundEither = 47887;    // "%s": the backup
inline constexpr int kSaveChangesQuestion = 61446;
inline constexpr int kUntitled = 61443;
// Why a rename or replacement of a recording's files failed.
inline constexpr int kFolderNotFlushed = 61020;   // "%s": folder, why
inline constexpr int kRenameNameTaken = 61021;    // "%s": the file in the way
inline constexpr int kRenameNoTempFile = 61022;   // "%s": the recording
inline constexpr int kRenameStepFailed = 61023;   // "%s": file, why
inline constexpr int kRenameNotInFolder = 61024;  // "%s": new name, old name
inline constexpr int kFolderUnreadable = 61025;   // "%s": folder, why
inline constexpr int kReplacePending = 61026;     // "%s": the journal
inline constexpr int kRemoveStepFailed = 61027;   // "%s": file, why
inline constexpr int kMoveSourceMissing = 61028;  // "%s": the file
}  // namespace strings

// The document's texts into a pack, in the pack's language.
void AddDocumentTexts(platform::ResourcePack& pack);
// The units' short names that the patient sheet and the printed report share; both add them.
std::span<const platform::TextRow> SharedUnitTexts();

// The text of a string id from the current resources, else the document's English text.
std::string DocString(int id);

// The text with its first "%s" replaced by the argument (a text without "%s" stays as it is).
std::string FormatText(std::string_view format, std::string_view argument);
// The same with the first "%s" replaced by first and the next by second; neither argument is
// searched for a further "%s".
std::string FormatText(std::string_view format, std::string_view first, std::string_view second);
// The same for any number of "%s", each taking the next argument in turn.
std::string FormatTexts(std::string_view format, std::initializer_list<std::string_view> arguments);

}  // namespace document
