/*
 * Hands the batch tool a factory that, for each call, ties the analysis steps to the dialogs it is
 * given and returns them together.
 */
#include "core/batch_analysis_install.h"

#include <string>
#include <utility>

#include "analysis/analysis_run.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/pacemaker/pm_analysis.h"
#include "core/zk470_app.h"
#include "tools/batch_analysis.h"

void InstallBatchAnalysis() {
  tools::BatchAnalysisServices services;
  services.run_services = [](analysis::AnalysisDialogs& dialogs) {
    analysis::AnalysisRun::Services run;
    // Kept as a pointer here and by reference in the ST step, so the dialogs must outlive the
    // returned services.
    run.dialogs = &dialogs;
    // Taken now, on the user-interface thread: the workers never reach the application object.
    if (const CZK470App* app = App())
      run.library_version_text = [text = app->GetAnalysisLibraryVersionText()] { return text; };
    run.pacemaker_analysis = analysis::RunPacemakerAnalysis;
    run.st_analysis = [&dialogs](CZK470Doc& doc, int mode) {
      return analysis::RunSTAnalysisDialog(dialogs, doc, mode);
    };
    return run;
  };
  tools::InstallBatchAnalysisServices(std::move(services));
}
