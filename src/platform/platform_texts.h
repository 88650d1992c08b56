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
}  // namespace texts

void AddPlatformTexts(ResourcePack& pack);

// The text of an id from the current resources, else its English text.
std::string PlatformText(int id);

}  // namespace platform
