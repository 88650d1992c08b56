/*
 * Holds the one trends context, built at its first use, and enters its reset with the process
 * reset.
 */
#include "trends/trends_context.h"

#include "platform/process_context.h"

namespace trends {

TrendsContext& Context() {
  static TrendsContext context;
  return context;
}

}  // namespace trends

namespace {

[[maybe_unused]] const bool kTrendsResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kTrends, [] { trends::Context().Reset(); });

}  // namespace
