#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/automation_command_line_info.h"
#include "core/view_services.h"

class CSplashWindow;
class CTimeSpanToolBar;
class CZK470App;
struct MenuTemplate;

namespace platform {
class ResourcePack;
}

namespace core {

// The process-wide state of the application layer: the splash window, the services the views
// call, the parsed automation command line, the registered menus by pack and id, the recorder
// link the automation uses, the time-span bar that commands reach and the application object that
// runs. User-interface thread only.
struct CoreContext {
  CoreContext();
  ~CoreContext();
  CoreContext(const CoreContext&) = delete;
  CoreContext& operator=(const CoreContext&) = delete;

  // The state of a fresh start. The time-span bar and the application stay: each is a live object,
  // which clears itself when it goes.
  void Reset();

  bool splash_enabled = false;
  // Shown once per program run.
  bool splash_shown = false;
  // The splash owns itself while it is shown; gone after its window ended.
  std::unique_ptr<CSplashWindow> splash;
  ViewServices view_services;
  // Whether the mail program is on the path; looked up once.
  std::optional<bool> mail_program_found;
  CAutomationCommandLineInfo automation_info;
  std::map<std::string, std::map<int, const MenuTemplate*>, std::less<>> menu_templates;
  int recorder_link_selector = 0;
  CTimeSpanToolBar* time_span_bar = nullptr;
  // From the start of the application object's run until it is destroyed.
  CZK470App* app = nullptr;
  // The language packs made from the text tables (InstallProgramResources). A reset keeps them: the
  // tables do not change, and the resource switch may point at one.
  std::unique_ptr<platform::ResourcePack> english_pack;
  std::unique_ptr<platform::ResourcePack> german_pack;
};

CoreContext& Context();

}  // namespace core
