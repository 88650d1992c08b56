#pragma once

#include <string>

#include "reports/pdf/pdf_document.h"
#include "reports/pdf/pdf_state.h"

// Opens a file in the desktop's viewer; what a fresh start launches files with.
int tvk_launchWithDesktop(const std::string& path);

namespace pdf {

// The process-wide state of the PDF writer, shared by its source files: the one document, the
// error handler and the viewer launcher. One thread at a time, normally the PDF export's worker.
struct PdfContext {
  // The state of a fresh start: no document, errors printed, files opened with the desktop viewer.
  void Reset();

  tvk_Document document;
  tvk_ErrorHandler error_handler = tvk_printError;
  tvk_ViewerLauncher viewer_launcher = tvk_launchWithDesktop;
};

PdfContext& Context();

}  // namespace pdf
