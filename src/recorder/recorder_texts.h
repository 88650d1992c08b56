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
}  // namespace texts

void AddRecorderTexts(platform::ResourcePack& pack);

// The text of an id from the current resources, else its English text.
std::string RecorderText(int id);

}  // namespace recorder
