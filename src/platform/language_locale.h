#pragma once

#include "platform/locale.h"

namespace platform {

// The locale of the program's language (the chosen language pack's), whatever the desktop's:
// German dd.mm.yyyy with a 24-hour clock, any other language (or none chosen) mm/dd/yyyy with a
// 12-hour clock. The program's words and its dates then agree on a sheet and on a page.
const Locale& LanguageLocale();

}  // namespace platform
