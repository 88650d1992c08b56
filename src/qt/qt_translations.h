#pragma once

#include <memory>
#include <string_view>

class QTranslator;

namespace qthost {

// Qt's own texts (file, colour and print dialogs, the print preview, the message box buttons) in the
// program's language: Qt's catalogue "qt_<code>" from the system's Qt translations folder, which the
// package qt6-translations-l10n provides. Lives as long as the application object; GUI thread only.
class QtTranslations {
 public:
  QtTranslations();
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // Replaces the installed catalogue with the one of the ISO 639-1 code. English, Qt's own, and a
  // code without a catalogue leave Qt's English texts; returns whether a catalogue is installed.
  bool Use(std::string_view code);

 private:
  std::unique_ptr<QTranslator> translator_;
  bool installed_ = false;
};

}  // namespace qthost
