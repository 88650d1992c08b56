#pragma once

#include <string>

#include "platform/resources.h"

namespace platform {

// String ids of the faults the platform layer names in its errors, which the user reads inside a
// message of the layer above; the system's own text follows them.
namespace texts {
inline constexpr int kCannotCreateTempFile = 47840;
inline constexpr int kWriteFailed = 47841;
inline constexpr int kReadFailed = 47842;
inline constexpr int kAlreadyClosed = 47843;
// The reasons of the file helpers, after the path they name: "<path>: is read-only".
inline constexpr int kCannotExamine = 61000;
inline constexpr int kNotRegularFile = 61001;
inline constexpr int kReadOnly = 61002;
inline constexpr int kCannotKeepPermissions = 61003;
inline constexpr int kCannotReplace = 61004;
inline constexpr int kIsSourceItself = 61005;
inline constexpr int kAlreadyExists = 61006;
inline constexpr int kCannotCreate = 61007;
inline constexpr int kNoFreeTempName = 61008;
inline constexpr int kSymbolicLink = 61009;
inline constexpr int kCannotOpenForCopying = 61010;
inline constexpr int kCannotReadSize = 61011;
inline constexpr int kCannotMoveTo = 61012;  // %s: the target
inline constexpr int kCannotRemoveAfterCopy = 61013;
inline constexpr int kNotAFolder = 61014;
inline constexpr int kCannotCreateFolder = 61015;
inline constexpr int kCannotOpenToLock = 61016;
inline constexpr int kInUse = 61017;
inline constexpr int kCannotLock = 61018;
inline constexpr int kNoSuchFile = 61019;
}  // namespace texts

void AddPlatformTexts(ResourcePack& pack);

// The text of an id from the current resources, else its English text.
std::string PlatformText(int id);

}  // namespace platform
