#pragma once

#include <memory>

#include "layouts/hr_navigator_area.h"
#include "platform/locale.h"

class CSTTrendWnd;
class CViewConfigurations;

namespace layouts {

// The process-wide state of the layouts: the list the main view shows, the locale of strip headers
// (not owned; nullptr for the system's), the end flags of the HR navigator's cursors and the ST
// trend window that commands reach. User-interface thread only.
struct LayoutsContext {
  LayoutsContext();
  ~LayoutsContext();
  LayoutsContext(const LayoutsContext&) = delete;
  LayoutsContext& operator=(const LayoutsContext&) = delete;

  // Deletes the list and clears the locale and flags. The ST trend window stays: it is a live
  // window, which clears itself when it goes.
  void Reset();

  // Built at start-up, deleted with the main view.
  std::unique_ptr<CViewConfigurations> default_layouts;
  const platform::Locale* strip_header_locale = nullptr;
  NavigatorEndFlags navigator_end_flags;
  CSTTrendWnd* st_trend_window = nullptr;
};

LayoutsContext& Context();

}  // namespace layouts
