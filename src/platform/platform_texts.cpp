#include "platform/platform_texts.h"

namespace platform {
namespace {

constexpr TextRow kPlatformTexts[] = {
    {texts::kCannotCreateTempFile, "cannot create temp file", "temporäre Datei kann nicht angelegt werden"},
    {texts::kWriteFailed, "write failed", "Schreiben fehlgeschlagen"},
    {texts::kReadFailed, "read failed", "Lesen fehlgeschlagen"},
    {texts::kAlreadyClosed, "write failed: the file is already closed",
     "Schreiben fehlgeschlagen: die Datei ist bereits geschlossen"},
};

}  // namespace

void AddPlatformTexts(ResourcePack& pack) { pack.AddTexts(kPlatformTexts); }

std::string PlatformText(int id) {
  std::string text = LoadString(id);
  if (!text.empty()) return text;
  for (const TextRow& row : kPlatformTexts)
    if (row.id == id) return row.english;
  return {};
}

}  // namespace platform
