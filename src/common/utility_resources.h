#pragma once

#include <string>

namespace platform {
class ResourcePack;
}

// Adds the dialog templates of the text viewer (218) and the low-disk-space notice (234) and the
// utilities' texts to a pack: German to the German pack, English to every other one.
void AddUtilityResources(platform::ResourcePack& pack);

// The caption a progress window has until its caller gives one.
inline constexpr int kProgressCaptionString = 61070;

// The text of a utility id from the current resources, else its English text.
std::string UtilityText(int id);
