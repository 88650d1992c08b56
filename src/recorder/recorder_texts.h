#pragma once

#include <string>

namespace platform {
class ResourcePack;
}

namespace recorder {

// String ids of the messages and progress texts of the recorder's read-out, programming, SD-card
// images and service dialogs. Never renumber one.
namespace texts {
inline constexpr int kNoAnswer = 33330;
inline constexpr int kUnknownRecorder = 61080;
inline constexpr int kCardCaption = 61081;
inline constexpr int kCreatingFiles = 61082;
inline constexpr int kWriting = 61083;
inline constexpr int kErrorCreatingFile = 61084;  // "%s": file, why
inline constexpr int kErrorWritingFile = 61085;   // "%s": file, why
inline constexpr int kLinkInPlace = 61086;
inline constexpr int kNoFileInPlace = 61087;
inline constexpr int kCommErrorCaption = 61088;
inline constexpr int kNoDataFileOpen = 61089;
inline constexpr int kTestLengthRange = 61090;
inline constexpr int kTestErrorPositionRange = 61091;
// Why an SD-card image could not be read or written ("%s": the file; kRawInvalidAt: the file and
// the place in the image).
inline constexpr int kRawReadError = 61093;
inline constexpr int kRawInvalidAt = 61094;
inline constexpr int kRawInvalid = 61095;
inline constexpr int kCreateFileError = 61096;
inline constexpr int kVoiceWriteError = 61097;
inline constexpr int kNoMemory = 61098;
inline constexpr int kCmpWriteError = 61099;
inline constexpr int kCancelled = 61100;
inline constexpr int kTempQrsWriteError = 61101;
inline constexpr int kTempPidWriteError = 61102;
inline constexpr int kBackupWriteError = 61103;
inline constexpr int kRawOpenError = 61104;
inline constexpr int kCmpReadError = 61105;
inline constexpr int kFileReadError = 61106;
inline constexpr int kRawWriteError = 61107;
}  // namespace texts

void AddRecorderTexts(platform::ResourcePack& pack);

// The text of an id from the current resources, else its English text.
std::string RecorderText(int id);

}  // namespace recorder
