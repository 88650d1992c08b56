/*
 * Bundles the callbacks an analysis run works with; the ST step captures the caller's dialogs by
 * reference and the bundle points at the same object, so the dialogs must outlive the returned
 * services.
 */
#include "support/analysis_services.h"

#include <string>

#include "analysis/analysis_dialogs.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/pacemaker/pm_analysis.h"

namespace coretest {

analysis::AnalysisRun::Services ProgramAnalysisServices(analysis::AnalysisDialogs& dialogs) {
  analysis::AnalysisRun::Services services;
  services.dialogs = &dialogs;
  services.library_version_text = [] { return std::string("-"); };
  services.pacemaker_analysis = analysis::RunPacemakerAnalysis;
  services.st_analysis = [&dialogs](CZK470Doc& doc, int mode) {
    return analysis::RunSTAnalysisDialog(dialogs, doc, mode);
  };
  return services;
}

}  // namespace coretest
