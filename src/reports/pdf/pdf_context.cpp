#include "reports/pdf/pdf_context.h"

#include "platform/process_context.h"

namespace pdf {

void PdfContext::Reset() {
  document = tvk_Document{};
  error_handler = tvk_printError;
  viewer_launcher = tvk_launchWithDesktop;
}

namespace {

// Built on first use, out of line: the writer asks for the context for every operator it writes,
// and a check of a pointer's guard costs less there than one that builds the whole context inline.
[[gnu::noinline]] PdfContext& BuildContext() {
  static PdfContext context;
  return context;
}

}  // namespace

PdfContext& Context() {
  static PdfContext* const context = &BuildContext();
  return *context;
}

}  // namespace pdf

namespace {

[[maybe_unused]] const bool kPdfResetRegistered =
    platform::RegisterProcessReset(platform::ProcessLayer::kReportsPdf, [] { pdf::Context().Reset(); });

}  // namespace
