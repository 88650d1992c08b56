#include "layouts/layouts_context.h"

#include "platform/process_context.h"
#include "views/layout_tree.h"
#include "win/win_context.h"

namespace layouts {

// The window system is made first so that it outlives the windows of the list at exit.
LayoutsContext::LayoutsContext() { (void)win::Context(); }

// The list goes while the rest is still whole: its windows clear their entries here as they go.
LayoutsContext::~LayoutsContext() { default_layouts.reset(); }

void LayoutsContext::Reset() {
  default_layouts.reset();
  strip_header_locale = nullptr;
  navigator_end_flags = {};
}

LayoutsContext& Context() {
  static LayoutsContext context;
  return context;
}

}  // namespace layouts

namespace {

[[maybe_unused]] const bool kLayoutsResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kLayouts, [] { layouts::Context().Reset(); });

}  // namespace
