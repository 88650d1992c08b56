#include "reports/pdf/pdf_context.h"

#include "platform/process_context.h"

namespace pdf {

void PdfContext::Reset() {
  document = tvk_Document{};
  error_handler = tvk_printError;
  viewer_launcher = tvk_launchWithDesktop;
}

PdfContext& Context() {
  static PdfContext context;
  return context;
}

}  // namespace pdf

namespace {

[[maybe_unused]] const bool kPdfResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kReportsPdf, [] { pdf::Context().Reset(); });

}  // namespace
