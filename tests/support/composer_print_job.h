#pragma once

#include "gfx/canvas.h"
#include "platform/ids.h"
#include "reports/print_composer.h"
#include "win/printing.h"

namespace testsupport {

// The print hooks the view hands the printing engine, reduced to the composer's calls, so a test
// or bench can run one report kind through a device without a view.
class ComposerPrintJob : public win::PrintHooks {
 public:
  explicit ComposerPrintJob(PrintComposer& composer, int command = cmd::kPrintWholeReport)
      : composer_(composer), command_(command) {}
  bool OnPreparePrinting(win::CPrintInfo& info) override {
    composer_.CountPages(info, command_);
    return true;
  }
  void OnBeginPrinting(gfx::Canvas& dc, win::CPrintInfo& info) override {
    composer_.DecideColour(dc);
    composer_.LayOutForDevice(dc, info);
  }
  void OnPrepareDC(gfx::Canvas& dc, win::CPrintInfo& info) override { composer_.PrepareDC(dc, info); }
  void OnPrint(gfx::Canvas& dc, win::CPrintInfo& info) override { composer_.PrintPage(dc, info, 1); }
  void OnEndPrinting(gfx::Canvas* dc, win::CPrintInfo& info) override { composer_.CleanUp(dc, info); }

 private:
  PrintComposer& composer_;
  int command_;
};

}  // namespace testsupport
