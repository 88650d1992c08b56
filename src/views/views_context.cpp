/*
 * Keeps the views' shared state in a function-local static and registers its reset with the
 * process reset.
 */
#include "views/views_context.h"

#include "platform/process_context.h"

namespace views {

ViewsContext& Context() {
  static ViewsContext context;
  return context;
}

}  // namespace views

namespace {

[[maybe_unused]] const bool kViewsResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kViews, [] { views::Context().Reset(); });

}  // namespace
