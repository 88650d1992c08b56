/*
 * Builds three property pages for the analysis settings and registers their templates and texts in
 * both languages. Values are set on a page before it opens; OnInitDialog prepares the controls,
 * and DoDataExchange then moves the values between members and controls in both directions. The
 * limits page deals in list positions, not in beats or seconds, so the fill formulas give each
 * stored number its meaning. The other two pages hold the choice of engine, which depends on the
 * library's version text, and a checked class count.
 */
#include "dialogs/analysis_pages.h"

#include <span>
#include <string>

#include "common/number_formatter.h"
#include "document/settings_store.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/controls.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using win::ControlKind;

using Opt = TAnalyzeOptDlg;
using Mode = TAnalyzeModeOpt;
using Templates = TTemplateOptions;

// Strings of the duration choices: 10, 20, 30 seconds, then 1, 2, 3, 5, 10 minutes.
constexpr int kDurationStrings = 23100;
// Must match the run of texts 23100 to 23107 below: the list asks for kDurationStrings + i, so the
// ids have to stay consecutive and in ascending order of duration.
constexpr int kDurationChoices = 8;

constexpr win::DialogRow kOptLayout{Opt::kTemplateId, "Analysis", "Analyse", 230, 150, true};
constexpr win::ControlRow kOptControls[] = {
    {-1, ControlKind::kStatic, "&Bradycardia below (bpm)", "&Bradykardie unter (1/min)", 8, 10, 140, 8},
    {Opt::kBradycardiaId, ControlKind::kComboDropList, "", "", 152, 8, 60, 100, 0, win::kCtlGroup},
    {-1, ControlKind::kStatic, "&Tachycardia above (bpm)", "&Tachykardie über (1/min)", 8, 26, 140, 8},
    {Opt::kTachycardiaId, ControlKind::kComboDropList, "", "", 152, 24, 60, 100},
    {-1, ControlKind::kStatic, "&Pause longer than (s)", "&Pause länger als (s)", 8, 42, 140, 8},
    {Opt::kPauseId, ControlKind::kComboDropList, "", "", 152, 40, 60, 100},
    {Opt::kSVESSwitchId, ControlKind::kCheckBox, "&SVES, prematurity (%)", "&SVES, Vorzeitigkeit (%)", 8, 58,
     140, 10},
    {Opt::kSVESPrematurityId, ControlKind::kComboDropList, "", "", 152, 56, 60, 100},
    {Opt::kAbsArrhythmiaSwitchId, ControlKind::kCheckBox, "&Abs. arrhythmia, prematurity (%)",
     "&Abs. Arrhythmie, Vorzeitigkeit (%)", 8, 74, 140, 10},
    {Opt::kArrhythmiaPrematurityId, ControlKind::kComboDropList, "", "", 152, 72, 60, 100},
    {-1, ControlKind::kStatic, "Arrhythmia &duration", "Arrhythmie-&Dauer", 8, 90, 140, 8},
    {Opt::kArrhythmiaDurationId, ControlKind::kComboDropList, "", "", 152, 88, 60, 100},
    {Opt::kDefaultsId, ControlKind::kPushButton, "D&efaults", "Sta&ndardwerte", 8, 120, 70, 14},
};

constexpr win::DialogRow kModeLayout{Mode::kTemplateId, "Analysis mode", "Analysemodus", 230, 90, true};
// The group flag on the first radio button opens the group that DdxRadio counts through, so the
// order of the two buttons makes the built-in engine 0 and the library 1.
constexpr win::ControlRow kModeControls[] = {
    {-1, ControlKind::kGroupBox, "Analysis", "Analyse", 7, 4, 216, 60},
    {Mode::kBuiltInModeId, ControlKind::kRadioButton, "&Built-in analysis", "&Eingebaute Analyse", 14, 18,
     120, 10, 0, win::kCtlGroup},
    {Mode::kBuiltInVersionId, ControlKind::kStatic, "", "", 150, 19, 66, 8},
    {Mode::kLibraryModeId, ControlKind::kRadioButton, "&External analysis library",
     "E&xterne Analysebibliothek", 14, 38, 120, 10},
    {Mode::kLibraryVersionId, ControlKind::kStatic, "", "", 150, 39, 66, 8},
};

constexpr win::DialogRow kTemplatesLayout{Templates::kTemplateId, "Templates", "Klassen", 230, 60, true};
constexpr win::ControlRow kTemplatesControls[] = {
    {-1, ControlKind::kStatic, "&VES template classes kept", "&Behaltene VES-Klassen", 8, 12, 140, 8},
    {Templates::kCountId, ControlKind::kEdit, "", "", 160, 10, 40, 12, win::kEsNumber, win::kCtlGroup},
};

constexpr win::DialogEntry kAnalysisPageDialogs[] = {
    {kOptLayout, kOptControls},
    {kModeLayout, kModeControls},
    {kTemplatesLayout, kTemplatesControls},
};

constexpr platform::TextRow kAnalysisTexts[] = {
    {32774, "Analysis settings", "Analyseeinstellungen"},
    {23100, "10 s", "10 s"},
    {23101, "20 s", "20 s"},
    {23102, "30 s", "30 s"},
    {23103, "1 min", "1 min"},
    {23104, "2 min", "2 min"},
    {23105, "3 min", "3 min"},
    {23106, "5 min", "5 min"},
    {23107, "10 min", "10 min"},
};

// Empties the list before filling it, so a second call cannot double the entries. Position i
// always shows text_of(i), which lets the pages exchange plain indices. A control that is not
// found is skipped.
void FillCombo(win::Dialog& page, int id, int count, const auto& text_of) {
  if (auto* combo = page.Item<win::ComboBox>(id)) {
    combo->ResetContent();
    for (int i = 0; i < count; ++i) combo->AddString(text_of(i));
  }
}

// Works in whole tenths to keep binary fractions out of the text: index 1 gives 15 tenths, printed
// as 1, the decimal sign of the current language, and 5. The seven choices run from 1.0 to 4.0.
std::string PauseText(int index) {
  // 1.0 + 0.5 i seconds: one decimal of halves.
  const int tenths = 10 + 5 * index;
  return std::to_string(tenths / 10) + TNumberFormatter::ForCurrentLanguage().decimal +
         std::to_string(tenths % 10);
}

void Enable(win::Dialog& page, int id, bool on) {
  if (win::Window* control = page.GetDlgItem(id)) control->EnableWindow(on);
}

}  // namespace

// TAnalyzeOptDlg

TAnalyzeOptDlg::TAnalyzeOptDlg() : win::PropertyPage(kTemplateId) {
  // The member is flipped with each click and not read back from the box, so both must agree
  // beforehand. A value other than 1 counts as off and turns into 1.
  AddCommand(kSVESSwitchId, [this] {
    sves_on = sves_on == 1 ? 0 : 1;
    EnableBySwitches();
  });
  AddCommand(kAbsArrhythmiaSwitchId, [this] {
    abs_arrhythmia_on = abs_arrhythmia_on == 1 ? 0 : 1;
    EnableBySwitches();
  });
  AddCommand(kDefaultsId, [this] { OnDefaults(); });
}

// Delegates to the default constructor, which binds the commands. All eight parameters are ints
// and their order differs from that of the fields, with tachycardia first and bradycardia fourth,
// so a swapped argument compiles without complaint.
TAnalyzeOptDlg::TAnalyzeOptDlg(int tachycardia_, int sves_prematurity_, int pause_, int bradycardia_,
                               int arrhythmia_prematurity_, int sves_on_, int abs_arrhythmia_on_,
                               int arrhythmia_duration_)
    : TAnalyzeOptDlg() {
  tachycardia = tachycardia_;
  sves_prematurity = sves_prematurity_;
  pause = pause_;
  bradycardia = bradycardia_;
  arrhythmia_prematurity = arrhythmia_prematurity_;
  sves_on = sves_on_;
  abs_arrhythmia_on = abs_arrhythmia_on_;
  arrhythmia_duration = arrhythmia_duration_;
}

bool TAnalyzeOptDlg::OnInitDialog() {
  // The choices must exist before the base loads the indices into them.
  FillCombo(*this, kBradycardiaId, 9, [](int i) { return std::to_string((i + 6) * 5); });
  // Indices 0 to 6.
  FillCombo(*this, kPauseId, 7, PauseText);
  // From 15 percent at index 0 to 50 percent at index 7, in steps of 5; the arrhythmia list uses
  // the same scale.
  FillCombo(*this, kSVESPrematurityId, 8, [](int i) { return std::to_string((i + 3) * 5); });
  // From 80 at index 0 to 220 at index 14, in steps of 10. The bradycardia list above runs from 30
  // to 70 in steps of 5.
  FillCombo(*this, kTachycardiaId, 15, [](int i) { return std::to_string((i + 8) * 10); });
  FillCombo(*this, kArrhythmiaPrematurityId, 8, [](int i) { return std::to_string((i + 3) * 5); });
  FillCombo(*this, kArrhythmiaDurationId, kDurationChoices,
            [](int i) { return platform::Resources().LoadString(kDurationStrings + i); });
  return win::PropertyPage::OnInitDialog();
}

// What passes through here is the position in each list. Changing a fill formula or the order of a
// list would therefore change the meaning of values already stored. The initial -1 of the members
// selects no entry.
void TAnalyzeOptDlg::DoDataExchange(win::DataExchange& dx) {
  win::DdxCBIndex(dx, kBradycardiaId, bradycardia);
  win::DdxCBIndex(dx, kPauseId, pause);
  win::DdxCBIndex(dx, kSVESPrematurityId, sves_prematurity);
  win::DdxCBIndex(dx, kTachycardiaId, tachycardia);
  win::DdxCBIndex(dx, kArrhythmiaPrematurityId, arrhythmia_prematurity);
  win::DdxCheck(dx, kSVESSwitchId, sves_on);
  win::DdxCheck(dx, kAbsArrhythmiaSwitchId, abs_arrhythmia_on);
  win::DdxCBIndex(dx, kArrhythmiaDurationId, arrhythmia_duration);
}

bool TAnalyzeOptDlg::OnSetActive() {
  const bool shown = win::PropertyPage::OnSetActive();
  // Repeated on every activation, so the lists also match switch values that were set before the
  // page was first shown.
  EnableBySwitches();
  return shown;
}

// The arrhythmia switch governs two lists, prematurity and duration; the SVES switch governs one.
// Exactly 1 counts as on.
void TAnalyzeOptDlg::EnableBySwitches() {
  Enable(*this, kSVESPrematurityId, sves_on == 1);
  Enable(*this, kArrhythmiaPrematurityId, abs_arrhythmia_on == 1);
  Enable(*this, kArrhythmiaDurationId, abs_arrhythmia_on == 1);
}

void TAnalyzeOptDlg::OnDefaults() {
  // The other fields keep what the user has chosen on the screen.
  UpdateData(true);
  // These are list positions, to be worked out with the formulas in OnInitDialog: (2 + 6) * 5 = 40
  // here, and (2 + 8) * 10 = 100 for tachycardia. A changed formula needs new numbers here.
  bradycardia = 2;       // 40 per minute
  pause = 1;             // 1.5 s
  sves_prematurity = 1;  // 20 percent
  tachycardia = 2;       // 100 per minute
  // The switches are not among the defaults, so the enabled state of the lists needs no refresh.
  UpdateData(false);
}

// TAnalyzeModeOpt

bool TAnalyzeModeOpt::OnInitDialog() {
  // Settled before the controls show the mode, so that OK cannot store a missing library.
  const bool missing = LibraryMissing();
  // The version text must be set before the page opens, since it alone decides: "2.1" counts as a
  // library, a text without a point does not, and neither does an empty one.
  if (missing) mode = 0;
  const bool result = win::PropertyPage::OnInitDialog();
  if (missing) Enable(*this, kLibraryModeId, false);
  return result;
}

void TAnalyzeModeOpt::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kBuiltInVersionId, builtin_version);
  win::DdxText(dx, kLibraryVersionId, library_version);
  win::DdxRadio(dx, kBuiltInModeId, mode);
}

// TTemplateOptions

TTemplateOptions::TTemplateOptions() : win::PropertyPage(kTemplateId) {}

// Copies the stored count once. The page itself changes only this copy and does not write the
// setting.
TTemplateOptions::TTemplateOptions(CZK470Doc& document) : TTemplateOptions() {
  document_ = &document;
  ves_templates = document.GetSettings().Int(SettingKey::kTemplatesVESTemplates);
}

bool TTemplateOptions::OnInitDialog() {
  // Three digits are enough for 300 but still admit 999, so the range check in DoDataExchange
  // remains necessary.
  if (auto* edit = Item<win::Edit>(kCountId)) edit->SetLimitText(3);
  return win::PropertyPage::OnInitDialog();
}

void TTemplateOptions::DoDataExchange(win::DataExchange& dx) {
  win::DdxText(dx, kCountId, ves_templates);
  win::DdvMinMaxInt(dx, ves_templates, 0, kMaxCount);
}

void AddAnalysisPageResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kAnalysisPageDialogs);
  pack.AddTexts(kAnalysisTexts);
}
