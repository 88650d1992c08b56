/*
 * Maps a command id to a settings sheet and runs it modally on the document. Each sheet follows
 * the same path: read the current values, build the pages as locals, show them, and write back
 * only after OK. Since the pages outlive the modal loop, their fields can still be read when it
 * has ended. The heart rate sheet also brings the analysis up to date and refreshes the views.
 */
#include "core/document_sheets.h"

#include <tuple>

#include "dialogs/analysis_pages.h"
#include "dialogs/display_pages.h"
#include "dialogs/st_dlgs.h"
#include "document/settings_store.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/ids.h"
#include "recorder/dialogs/real_speed_dlg.h"
#include "views/application_session.h"
#include "win/property_sheet.h"

namespace document_sheets {

namespace {

bool RunSheet(win::PropertySheet& sheet) {
  sheet.SetApplyButton(false);
  sheet.SetHelpButton(false);
  // Everything but OK counts as a cancel, and the callers then leave the document untouched.
  return sheet.DoModal() == win::kIdOk;
}

void RunChannelsSheet(CZK470Doc& doc, win::Window* parent) {
  const auto& switches = doc.GetViewFields().channel_page_switches;
  TChannelsDlg page(switches[0], switches[1]);
  win::PropertySheet sheet(kChannelsCaption, parent);
  sheet.AddPage(page);
  if (!RunSheet(sheet)) return;
  doc.ApplyChannelsPage(page.first, page.second);
}

void RunDisplaySpeedSheet(CZK470Doc& doc, win::Window* parent) {
  // A working copy: the pages start from it, and after OK it is changed and applied as a whole.
  CZK470Doc::DisplaySpeedValues values = doc.GetDisplaySpeedValues();
  TSampleSpeedDlg sample(values.sample_speed, values.sample_amplitude);
  TECGSpeddDlg ecg(values.ecg_speed, values.ecg_amplitude);
  TZoomSpeedDlg zoom(values.zoom_speed, values.zoom_amplitude);
  TRealSpeedDlg real_time(values.realtime_amplitude);
  win::PropertySheet sheet(kDisplaySpeedCaption, parent, doc.GetDisplaySpeedFirstPage());
  sheet.AddPage(sample);
  sheet.AddPage(ecg);
  sheet.AddPage(zoom);
  sheet.AddPage(real_time);
  if (!RunSheet(sheet)) return;
  values.sample_speed = sample.speed;
  values.sample_amplitude = sample.amplitude;
  // This page returns speed and amplitude as a pair, in that order; the other pages expose them as
  // fields.
  std::tie(values.ecg_speed, values.ecg_amplitude) = ecg.GetSelection();
  values.zoom_speed = zoom.speed;
  values.zoom_amplitude = zoom.amplitude;
  values.realtime_amplitude = real_time.amplitude;
  doc.ApplyDisplaySpeedValues(values);
}

void RunAnalysisSheet(CZK470Doc& doc, win::Window* parent, const std::string& library_version) {
  // Any value no page writes back goes into the final apply as it was read here.
  CZK470Doc::AnalysisOptionValues values = doc.GetAnalysisOptionValues();
  TAnalyzeOptDlg limits(values.tachycardia, values.sves_prematurity, values.pause, values.bradycardia,
                        values.arrhythmia_prematurity, values.sv_analysis_on, values.abs_arrhythmia_on,
                        values.arrhythmia_duration);
  // The ST and template pages read their starting values from the document themselves, but their
  // results still go back through values.
  TSTOptionsDlg st(doc);
  TTemplateOptions templates(doc);
  TAnalyzeModeOpt mode(&doc);
  mode.builtin_version = kBuiltInEngineVersion;
  // The text also decides the mode after OK: "2.1" has a point, so the page's mode is taken, while
  // "none" has no point and gives mode 0.
  mode.library_version = library_version;
  mode.mode = values.analysis_mode;
  win::PropertySheet sheet(kAnalysisCaption, parent);
  sheet.AddPage(limits);
  sheet.AddPage(st);
  sheet.AddPage(templates);
  sheet.AddPage(mode);
  if (!RunSheet(sheet)) return;
  values.tachycardia = limits.tachycardia;
  values.sves_prematurity = limits.sves_prematurity;
  values.pause = limits.pause;
  values.bradycardia = limits.bradycardia;
  values.arrhythmia_prematurity = limits.arrhythmia_prematurity;
  values.sv_analysis_on = limits.sves_on;
  values.abs_arrhythmia_on = limits.abs_arrhythmia_on;
  values.arrhythmia_duration = limits.arrhythmia_duration;
  values.st_trend_on = st.switches;
  values.st_limit = st.limits;
  values.st_point = st.st_point;
  values.ves_templates = templates.ves_templates;
  // A mode page never shown keeps the stored mode, unless the library is missing.
  values.analysis_mode = library_version.find('.') == std::string::npos ? 0 : mode.mode;
  doc.ApplyAnalysisOptionValues(values);
}

void RunHeartRateSheet(CZK470Doc& doc, win::Window* parent) {
  const SettingsStore& settings = doc.GetSettings();
  TTrendHRDlg page(settings.Int(SettingKey::kHeartrateTrendAverage),
                   settings.Int(SettingKey::kHeartrateTrendMiddleAverage));
  win::PropertySheet sheet(kHeartRateCaption, parent);
  sheet.AddPage(page);
  if (!RunSheet(sheet)) return;
  // When the document reports false, neither the analysis nor the views are updated.
  if (!doc.ApplyHeartRatePage(page.trend_average, page.trend_middle_average)) return;
  // The trends average anew: the events follow before the views show them.
  views::BringAnalysisUpToDate(doc);
  doc.UpdateAllViews(nullptr, hint::kHeartRateAveraging);
}

}  // namespace

bool IsDocumentSheetCommand(int id) {
  // Keep this list in step with the switch in RunDocumentSheet.
  return id == kChannelsSheet || id == kDisplaySpeedSheet || id == kAnalysisSheet || id == kHeartRateSheet;
}

// True means the id was a sheet command, even when the user cancelled the sheet.
bool RunDocumentSheet(CZK470Doc& doc, int id, win::Window* parent, const std::string& library_version) {
  switch (id) {
    case kChannelsSheet:
      RunChannelsSheet(doc, parent);
      return true;
    case kDisplaySpeedSheet:
      RunDisplaySpeedSheet(doc, parent);
      return true;
    case kAnalysisSheet:
      RunAnalysisSheet(doc, parent, library_version);
      return true;
    case kHeartRateSheet:
      RunHeartRateSheet(doc, parent);
      return true;
    default:
      return false;
  }
}

}  // namespace document_sheets
