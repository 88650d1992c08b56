/*
 * Builds the program's own resource pack and the two language packs from the same list of Add
 * functions, so that an id can be found in each of them. InstallProgramResources fills the own
 * pack in place but replaces the language packs, which live in the core context. FindLanguagePack
 * hands out plain pointers to them, and these become invalid at the next installation.
 */
#include "core/resource_packs.h"

#include <memory>

#include "analysis/analysis_texts.h"
#include "analysis/dialogs/beat_edit_dlgs.h"
#include "common/utility_resources.h"
#include "controls/optiontree/option_tree_font_dialog.h"
#include "controls/optiontree/option_tree_spinner_edit.h"
#include "core/core_context.h"
#include "core/core_resources.h"
#include "core/read_recorder_command.h"
#include "core/read_tape_command.h"
#include "dialogs/analysis_pages.h"
#include "dialogs/annotation_compare_dlgs.h"
#include "dialogs/caliper_dlgs.h"
#include "dialogs/colour_page.h"
#include "dialogs/dialog_resources.h"
#include "dialogs/display_pages.h"
#include "dialogs/monitor_record_dlg.h"
#include "dialogs/narrative_test_data_dlg.h"
#include "dialogs/options_pages.h"
#include "dialogs/patient_dialog_resources.h"
#include "dialogs/recording_prompt_dlgs.h"
#include "dialogs/small_value_dlgs.h"
#include "dialogs/st_dlgs.h"
#include "document/document_strings.h"
#include "layouts/beat_page_factories.h"
#include "layouts/editing_factories.h"
#include "layouts/hr_navigator_factories.h"
#include "layouts/legend_items.h"
#include "layouts/panel_factories.h"
#include "layouts/st_pm_resources.h"
#include "layouts/template_review_factories.h"
#include "layouts/trend_factories.h"
#include "platform/platform_texts.h"
#include "platform/resources.h"
#include "recorder/dialogs/io_port_page.h"
#include "recorder/dialogs/read_recorder_dlg.h"
#include "recorder/recorder_screen_factories.h"
#include "recorder/recorder_search.h"
#include "recorder/recorder_texts.h"
#include "recorder/rx3_transfer.h"
#include "recorder/service/service_resources.h"
#include "reports/dialogs/print_option_pages.h"
#include "reports/export_resources.h"
#include "reports/narrative_letter.h"
#include "reports/parts/print_extreme_strips.h"
#include "reports/parts/print_four_strip_page.h"
#include "reports/parts/print_full_disclosure.h"
#include "reports/parts/print_hrv.h"
#include "reports/parts/print_report.h"
#include "reports/parts/print_sample_strips.h"
#include "reports/parts/print_st_page.h"
#include "reports/parts/print_template_pages.h"
#include "reports/report_part_resources.h"
#include "reports/report_pdf_export.h"
#include "reports/report_resources.h"
#include "tools/archive_copy.h"
#include "tools/batch_analysis.h"
#include "tools/dialogs/recording_select_dlg.h"
#include "tools/rr_multi_export.h"
#include "tools/tool_texts.h"
#include "trends/trend_screens.h"
#include "views/dialogs/auto_scroll_dlg.h"
#include "views/view_resources.h"
#include "win/win_strings.h"

namespace {

// Returns a reference to the owning pointer itself, so that InstallProgramResources can replace
// the pack through it. It holds null until the first installation.
std::unique_ptr<platform::ResourcePack>& EnglishPack() { return core::Context().english_pack; }

std::unique_ptr<platform::ResourcePack>& GermanPack() { return core::Context().german_pack; }

// Runs once for each of the three packs and passes no language, so the Add functions can tell the
// language only from the pack they are given. A library added to the program needs its call here
// to reach all three packs; an entry meant for the own pack alone belongs in
// InstallProgramResources.
void Fill(platform::ResourcePack& pack) {
  win::AddWindowSystemResources(pack);
  AddUtilityResources(pack);
  AddDialogResources(pack);
  AddPatientDialogResources(pack);
  AddSmallValueDialogResources(pack);
  AddReportResources(pack);
  AddCoreResources(pack);
  AddCaliperDialogResources(pack);
  AddBeatEditDialogResources(pack);
  AddSTAndPacemakerViewResources(pack);
  AddSTDialogResources(pack);
  AddECGPageResources(pack);
  AddEditingResources(pack);
  AddLegendResources(pack);
  AddViewResources(pack);
  AddBeatPageResources(pack);
  AddTemplateReviewResources(pack);
  AddTrendResources(pack);
  AddPanelResources(pack);
  AddHRNavigatorResources(pack);
  AddTrendScreenResources(pack);
  AddOptionsPageResources(pack);
  AddAnalysisPageResources(pack);
  AddDisplayPageResources(pack);
  AddColourPageResources(pack);
  controls::AddOptionTreeFontResources(pack);
  controls::AddOptionTreeEditResources(pack);
  AddReportPartResources(pack);
  AddReportPdfExportResources(pack);
  AddNarrativeLetterResources(pack);
  AddPrintOptionPageResources(pack);
  AddMonitorRecordDlgResources(pack);
  AddSummaryReportResources(pack);
  AddSampleStripResources(pack);
  AddStripPageResources(pack);
  AddExtremeStripResources(pack);
  AddTemplatePagesResources(pack);
  AddFullDisclosureResources(pack);
  AddHRVPageResources(pack);
  AddSTPageResources(pack);
  AddExportResources(pack);
  recorder::AddRecorderSearchResources(pack);
  recorder::AddRecorderTexts(pack);
  AddRecordingPromptResources(pack);
  AddReadRecorderResources(pack);
  AddReadRecorderCommandResources(pack);
  AddRecorderScreenResources(pack);
  AddRecorderServiceResources(pack);
  AddReadTapeResources(pack);
  AddIOPortPageResources(pack);
  AddRX3Resources(pack);
  AddArchiveCopyResources(pack);
  AddBatchAnalysisResources(pack);
  AddRecordingSelectResources(pack);
  tools::AddRRMultiExportResources(pack);
  tools::AddToolTextResources(pack);
  analysis::AddAnalysisTexts(pack);
  platform::AddPlatformTexts(pack);
}

}  // namespace

// Can be called again. A language pack that was active before is not chosen again here, so the
// caller has to look it up with FindLanguagePack and set it once more.
void InstallProgramResources() {
  // The packs are made anew: the resource switch must not keep pointing at an old one.
  const platform::ResourcePack* chosen = platform::Resources().LanguagePack();
  // The null test comes first because, before the first installation, both pack pointers are null
  // too and would match an unset language pack. A chosen pack that is neither of the two is left
  // in place.
  if (chosen != nullptr && (chosen == EnglishPack().get() || chosen == GermanPack().get()))
    platform::Resources().SetLanguagePack(nullptr);
  // This pack belongs to the resource object and is not made anew, so a repeated call adds the
  // same entries to it again.
  platform::ResourcePack& own = platform::Resources().ExePack();
  document::AddDocumentTexts(own);
  Fill(own);
  // The narrative test data's labels are the program's own, in no language pack.
  AddNarrativeTestDataResources(own);
  // So are the templates of the analysis test bench.
  AddAnnotationCompareResources(own);
  // The assignment destroys the previous English pack, which is why the language switch was
  // cleared above. The German pack is replaced in the same way. Both are stored empty first and
  // filled afterwards through the accessor.
  EnglishPack() = std::make_unique<platform::ResourcePack>("ZK470Eng");
  document::AddDocumentTexts(*EnglishPack());
  Fill(*EnglishPack());
  GermanPack() = std::make_unique<platform::ResourcePack>("ZK470Ger");
  document::AddDocumentTexts(*GermanPack());
  Fill(*GermanPack());
}

// The comparison is exact, including case: "ZK470Eng" matches but "zk470eng" gives nullptr. The
// two known names also give nullptr before InstallProgramResources has run. The pack stays owned
// by the core context, so the caller must not delete the pointer.
const platform::ResourcePack* FindLanguagePack(std::string_view name) {
  if (name == "ZK470Eng") return EnglishPack().get();
  if (name == "ZK470Ger") return GermanPack().get();
  return nullptr;
}
