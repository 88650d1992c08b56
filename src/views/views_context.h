#pragma once

#include "platform/locale.h"
#include "views/document_display.h"
#include "views/online_panel.h"
#include "win/window.h"

namespace views {

// The process-wide state of the views: whether a view is closing, the recorder the online panel
// shows and the window hosting it, the locales of time axes and of ECG pages (not owned; nullptr for
// the system's),
// the height of the last caliper placement, and the document viewer the host installs (empty for
// the recording fake). User-interface thread only. Reset, registered once with the process reset,
// gives the state of a fresh start.
struct ViewsContext {
  void Reset() { *this = {}; }

  bool view_closing = false;
  OnlineRecorder online_recorder;
  win::Window* online_host = nullptr;
  const platform::Locale* time_axis_locale = nullptr;
  const platform::Locale* ecg_page_locale = nullptr;
  // The host height at the last placement of any caliper readout; 0 at program start.
  int caliper_placement_height = 0;
  DocumentDisplayFactory document_display_factory;
};

ViewsContext& Context();

}  // namespace views
