#pragma once

namespace platform {
class ResourcePack;
}

// The templates of the recorder service dialogs: the program's own, and a copy in each language
// pack that differs only in its title.
void AddRecorderServiceResources(platform::ResourcePack& pack);

// The service dialogs run on the program's own resources, yet take their window from the chosen
// language's template so that the title is in that language; restores the switch as it was.
class ScopedLanguageTemplates {
 public:
  ScopedLanguageTemplates();
  ~ScopedLanguageTemplates();
  ScopedLanguageTemplates(const ScopedLanguageTemplates&) = delete;
  ScopedLanguageTemplates& operator=(const ScopedLanguageTemplates&) = delete;

 private:
  bool was_exe_;
};
