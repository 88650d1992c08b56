/*
 * Edits a TNarrativeTestData record in an option tree driven by one table: a row of kRows names
 * its category, its kind of control and, through a member pointer, the record member it edits. On
 * opening, InsertRows builds the tree and ShowRow copies the members into the controls. Generate
 * or Enter commits the open edit, lets ReadRow copy the controls back and ends with 1; Cancel ends
 * without reading, so the record keeps its values.
 */
#include "dialogs/narrative_test_data_dlg.h"

#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "controls/optiontree/option_tree_check_box.h"
#include "controls/optiontree/option_tree_date_item.h"
#include "controls/optiontree/option_tree_edit_item.h"
#include "controls/optiontree/option_tree_item.h"
#include "controls/optiontree/option_tree_radio.h"
#include "controls/optiontree/option_tree_static.h"
#include "document/record_format.h"
#include "platform/resources.h"
#include "win/dialog_template.h"

namespace {

using controls::COptionTreeCheckItem;
using controls::COptionTreeDateItem;
using controls::COptionTreeEditItem;
using controls::COptionTreeItem;
using controls::COptionTreeRadioItem;
using controls::COptionTreeStaticItem;

using Rec = TNarrativeTestData;
using NarrativeDlg = TNarrativeTestDataDlg;

// The kind decides the item class, how the value is shown and read, and which member type a row
// must name: int for checks, integers, index radios and channel radios, double for decimals,
// std::string for texts, lines, unit radios and typed integers, OleDateTime for dates and times. A
// new kind needs a case in InsertRows, ShowRow and ReadRow.
enum class Kind {
  kCheck,
  kInteger,
  kIntegerText,  // an integer field whose value is kept as typed
  kDecimal,
  kText,
  kLines,
  kRadio,
  kChannelRadio,  // the value is the index + 1
  kUnitRadio,     // the value is the text of the choice
  // Date and time rows share the item class and the member type; only the display format separates
  // them.
  kDate,
  kTime,
};

using NarrativeField =
    std::variant<int Rec::*, double Rec::*, std::string Rec::*, platform::OleDateTime Rec::*>;

// Categories in the order the tree shows them; the two channels stand under "ST-Episodes".
enum Category {
  kCommon,
  kPatient,
  kLetters,
  kOverview,
  kMarkers,
  kTachyBrady,
  kVES,
  kSVES,
  kArrhythmia,
  kST,
  kChannel1,
  kChannel2,
  kMedication,
  kDiagnosis,
  // Must stay last: it sizes both kCategories and the list of category items.
  kCategoryCount
};

// The entries of kCategories stand in the order of the Category values, because a row's category
// is used directly as the index.
struct CategoryText {
  const char* label;
  const char* info;
  // A parent must already be in the tree when its first child category is created; kTreeOrder
  // ensures this by placing row 75, the ST-Episodes row, before the channel rows.
  int parent;  // -1 at the root
};
constexpr CategoryText kCategories[kCategoryCount] = {
    {"Common", "Allgemeine Optionen", -1},
    {"Patient/Recording Data", "Patient/Recording Data", -1},
    {"Letters", "Letters", -1},
    {"Recording Overview", "Recording Overview", -1},
    {"Markers + Pauses", "Markers + Pauses", -1},
    {"Tachys + Bradys", "Tachys + Bradys", -1},
    {"VES", "VES", -1},
    {"SVES", "SVES", -1},
    {"Absolute Arrhythmia", "Absolute Arrhythmia", -1},
    {"ST-Episodes", "ST-Episodes", -1},
    {"Channel 1", "Channel 1", kST},
    {"Channel 2", "Channel 2", kST},
    {"Medication", "Medication", -1},
    {"Diagnosis", "Diagnosis", -1},
};

// In these lists the position carries the meaning, because radio rows store an index: Deutsch is
// stored as 1, Mann as 2. Reordering a list would change what existing values say. The channel
// list is stored as index + 1.
constexpr const char* kChannelChoices[] = {"1", "2"};
constexpr const char* kLanguageChoices[] = {"Englisch", "Deutsch"};
constexpr const char* kSexChoices[] = {"undefiniert", "Frau", "Mann"};
// Units are stored as their text and matched by exact comparison, so a changed spelling here no
// longer matches older values. ReadRow expects exactly two choices in a unit list.
constexpr const char* kHeightUnits[] = {"cm", "inches"};
constexpr const char* kWeightUnits[] = {"kg", "lbs"};
constexpr const char* kAddressPositions[] = {"Europe stnd C5 envelope (right)",
                                             "Europe stnd C5 envelope (left)", "American block"};
// The steps are 0.5 from 1.0, so index 2 selects 2.0 seconds and index 5 selects 3.5.
constexpr const char* kPauseLimits[] = {" > 1.0 sec.", " > 1.5 sec.", " > 2.0 sec.",
                                        " > 2.5 sec.", " > 3.0 sec.", " > 3.5 sec."};
// The steps are 5 from 15, so index 3 selects 30.
constexpr const char* kDeviationLimits[] = {" > 15 %%", " > 20 %%", " > 25 %%", " > 30 %%",
                                            " > 35 %%", " > 40 %%", " > 45 %%", " > 50 %%"};
constexpr const char* kSTLimits[] = {" > 1.0 mm", " > 1.5 mm", " > 2.0 mm", " > 2.5 mm", " > 3.0 mm"};

constexpr const char* kYesNo = "Ja/Nein";
constexpr const char* kAtLeastZero = ">= 0";
constexpr const char* kSeconds = "in Seconds !";
constexpr const char* kDecimalSeconds = "in Seconds !(e.g 1.5) ";

// One line of the tree, tied to its record member. label and info are display text only: a range
// written in info is not enforced when the row is read.
struct Row {
  int category;
  const char* label;
  const char* info;
  Kind kind;
  NarrativeField field;
  double fallback = 0;  // stored when an integer or decimal row holds no valid number
  // Filled for the radio kinds only. The radio buttons are added in this order, so a checked index
  // is also an index into this list.
  std::span<const char* const> choices = {};
};

// A row's position is its number everywhere: rows_, RowLabel, RowItem, RowText and kTreeOrder use
// it. A new row needs a matching kRowCount and an entry in kTreeOrder. With too few initialisers
// the code still compiles, but the rest of this table gets null labels and null member pointers,
// and the rest of kTreeOrder becomes 0, which inserts row 0 again.
const Row kRows[NarrativeDlg::kRowCount] = {
    {kCommon, "Anzahl Analyse Kanäle", "1 oder 2", Kind::kChannelRadio, &Rec::channel_count, 0,
     kChannelChoices},
    {kCommon, "Sprache", "Englisch oder Deutsch", Kind::kRadio, &Rec::language, 0, kLanguageChoices},
    {kCommon, "Office address", "Maximal 5 Zeilen", Kind::kLines, &Rec::office_address},
    {kPatient, "Patient Vorname", "Maximal 20 Zeichen", Kind::kText, &Rec::first_name},
    {kPatient, "Patient Nachname", "Maximal 20 Zeichen", Kind::kText, &Rec::last_name},
    {kPatient, "Patient Address", "Maximal 3 Zeilen, 128 Zeichen", Kind::kLines, &Rec::patient_address},
    {kPatient, "Patient ID", "Maximal 20 Zeichen", Kind::kText, &Rec::patient_id},
    {kPatient, "Patient DOB", "Date of birth", Kind::kDate, &Rec::birth_date},
    {kPatient, "Patient Geschlecht", "Frau, Mann oder undefiniert", Kind::kRadio, &Rec::sex, 0, kSexChoices},
    {kPatient, "Patient Groesse", "in cm oder inch", Kind::kIntegerText, &Rec::height},
    {kPatient, "Patient Gewicht", "in kg oder lbs", Kind::kIntegerText, &Rec::weight},
    {kPatient, "Patient Alter", "in Jahren", Kind::kIntegerText, &Rec::age},
    {kPatient, "Patient Pacemaker", kYesNo, Kind::kCheck, &Rec::pacemaker},
    {kPatient, "Patient Groesse Einheit", "cm /inches", Kind::kUnitRadio, &Rec::height_unit, 0, kHeightUnits},
    {kPatient, "Patient Gewicht Einheit", "kg / lbs", Kind::kUnitRadio, &Rec::weight_unit, 0, kWeightUnits},
    {kPatient, "Recording Date", "Date of recording", Kind::kDate, &Rec::recording_date},
    {kPatient, "Recording Time", "Time of recording", Kind::kTime, &Rec::recording_time},
    {kLetters, "Patient Letter", kYesNo, Kind::kCheck, &Rec::patient_letter},
    {kLetters, "Insurance Letter", kYesNo, Kind::kCheck, &Rec::insurance_letter},
    {kLetters, "Insurance Address", "Maximal 5 Zeilen", Kind::kLines, &Rec::insurance_address},
    {kLetters, "ReferTo Letter", kYesNo, Kind::kCheck, &Rec::refer_to_letter},
    {kLetters, "ReferTo Address", "Maximal 5 Zeilen", Kind::kLines, &Rec::refer_to_address},
    {kLetters, "ReferedBy Letter", kYesNo, Kind::kCheck, &Rec::referred_by_letter},
    {kLetters, "ReferedBy Address", "Maximal 5 Zeilen", Kind::kLines, &Rec::referred_by_address},
    {kLetters, "Address Position", "Position of the address on the letter", Kind::kRadio,
     &Rec::address_position, 0, kAddressPositions},
    {kOverview, "Include Recording Overview", kYesNo, Kind::kCheck, &Rec::overview},
    {kOverview, "Length of Recording", " in minutes> 0", Kind::kInteger, &Rec::length_minutes, 1},
    {kOverview, "Total number of beats", "> 0", Kind::kInteger, &Rec::beat_count, 1},
    {kOverview, "Average HR", " > 0", Kind::kIntegerText, &Rec::average_hr},
    {kOverview, "Time of Minimum HR", "in seconds !", Kind::kInteger, &Rec::min_hr_time_s, 1},
    {kOverview, "Minimum HR", "> 0", Kind::kIntegerText, &Rec::min_hr},
    {kOverview, "Time of Maximum HR", "in seconds !", Kind::kInteger, &Rec::max_hr_time_s, 1},
    {kOverview, "Maximum HR", "> 0", Kind::kIntegerText, &Rec::max_hr},
    {kOverview, "Total number of artefakts", "> 0", Kind::kInteger, &Rec::artefact_count, 1},
    {kMarkers, "Include Markers / Pauses", kYesNo, Kind::kCheck, &Rec::markers},
    {kMarkers, "Total number of markers", kAtLeastZero, Kind::kInteger, &Rec::marker_count, 0},
    {kMarkers, "Pause value", "Pauses longer than", Kind::kRadio, &Rec::pause_limit, 0, kPauseLimits},
    {kMarkers, "Total number of Pauses", kAtLeastZero, Kind::kInteger, &Rec::pause_count, 0},
    {kMarkers, "Time of longest Pause", kSeconds, Kind::kInteger, &Rec::longest_pause_time_s, 1},
    {kMarkers, "Duration of longest Pause", kDecimalSeconds, Kind::kDecimal, &Rec::longest_pause_s, 1.5},
    {kTachyBrady, "Include Tachys / Bradys", kYesNo, Kind::kCheck, &Rec::tachy_brady},
    {kTachyBrady, "Total number of Tachys", kAtLeastZero, Kind::kInteger, &Rec::tachy_count, 0},
    {kTachyBrady, "Time of longest Tachy", kSeconds, Kind::kInteger, &Rec::longest_tachy_time_s, 1},
    {kTachyBrady, "Duration of longest Tachy", kDecimalSeconds, Kind::kDecimal, &Rec::longest_tachy_s, 1.6},
    {kTachyBrady, "Total number of Bradys", kAtLeastZero, Kind::kInteger, &Rec::brady_count, 0},
    {kTachyBrady, "Time of longest Brady", kSeconds, Kind::kInteger, &Rec::longest_brady_time_s, 1},
    {kTachyBrady, "Duration of longest Brady", kDecimalSeconds, Kind::kDecimal, &Rec::longest_brady_s, 1.7},
    {kVES, "Include VES", kYesNo, Kind::kCheck, &Rec::ves},
    {kVES, "Total number of VES", kAtLeastZero, Kind::kInteger, &Rec::ves_count, 0},
    {kVES, "Max. number of VES/h", kAtLeastZero, Kind::kInteger, &Rec::ves_max_per_hour, 1},
    {kVES, "Hour of max. VES", kAtLeastZero, Kind::kInteger, &Rec::ves_max_hour, 1},
    {kVES, "Total number of VCouplets", kAtLeastZero, Kind::kInteger, &Rec::v_couplets, 0},
    {kVES, "Total number of VTriplets", kAtLeastZero, Kind::kInteger, &Rec::v_triplets, 0},
    {kVES, "Total number of VTachys", kAtLeastZero, Kind::kInteger, &Rec::v_tachys, 0},
    {kVES, "Time of longest VTach", kSeconds, Kind::kInteger, &Rec::longest_vtach_time_s, 1},
    {kVES, "Duration of longest VTach", "in Seconds (e.g 1.9) !", Kind::kDecimal, &Rec::longest_vtach_s, 1.8},
    {kVES, "HR at longest VTach", kSeconds, Kind::kInteger, &Rec::longest_vtach_hr, 1},
    {kSVES, "Include SVES", kYesNo, Kind::kCheck, &Rec::sves},
    {kSVES, "SVES analyzed", kYesNo, Kind::kCheck, &Rec::sves_analysed},
    {kSVES, "Total number of SVES", kAtLeastZero, Kind::kInteger, &Rec::sves_count, 0},
    {kSVES, "Max. number of SVES/h", kAtLeastZero, Kind::kInteger, &Rec::sves_max_per_hour, 1},
    {kSVES, "Hour of max. SVES", kAtLeastZero, Kind::kInteger, &Rec::sves_max_hour, 1},
    {kSVES, "Total number of SVCouplets", kAtLeastZero, Kind::kInteger, &Rec::sv_couplets, 0},
    {kSVES, "Total number of SVTriplets", kAtLeastZero, Kind::kInteger, &Rec::sv_triplets, 0},
    {kSVES, "Total number of SVTachys", kAtLeastZero, Kind::kInteger, &Rec::sv_tachys, 0},
    {kSVES, "Time of longest SVTach", kSeconds, Kind::kInteger, &Rec::longest_svtach_time_s, 1},
    {kSVES, "Duration of longest SVTach", kDecimalSeconds, Kind::kDecimal, &Rec::longest_svtach_s, 1.9},
    {kSVES, "HR at longest SVTach", kSeconds, Kind::kInteger, &Rec::longest_svtach_hr, 1},
    {kArrhythmia, "Include Absolute Arrhythmia", kYesNo, Kind::kCheck, &Rec::arrhythmia},
    {kArrhythmia, "Absolute Arrhythmia analyzed", kYesNo, Kind::kCheck, &Rec::arrhythmia_analysed},
    {kArrhythmia, "Deviation", "in %%", Kind::kRadio, &Rec::deviation_limit, 0, kDeviationLimits},
    {kArrhythmia, "Total number of AbsArrhy", kAtLeastZero, Kind::kInteger, &Rec::arrhythmia_count, 0},
    {kArrhythmia, "Max. number of AbsArrhy/h", kAtLeastZero, Kind::kInteger, &Rec::arrhythmia_max_per_hour,
     1},
    {kArrhythmia, "Hour of max. AbsArrhy", kAtLeastZero, Kind::kInteger, &Rec::arrhythmia_max_hour, 1},
    {kArrhythmia, "Duration of longest AbsArrhy", kSeconds, Kind::kInteger, &Rec::longest_arrhythmia_s, 1},
    {kST, "Include ST-Episodes", kYesNo, Kind::kCheck, &Rec::st_episodes},
    {kChannel1, "Ch1 analyzed", kYesNo, Kind::kCheck, &Rec::st1_analysed},
    {kChannel2, "Ch2 2 analyzed", kYesNo, Kind::kCheck, &Rec::st2_analysed},
    {kChannel1, "Ch1  Hours with ST-Episodes", "0<=x<=24", Kind::kInteger, &Rec::st1_hours, 0},
    {kChannel2, "Ch2  Hours with ST-Episodes", "0<=x<=24", Kind::kInteger, &Rec::st2_hours, 0},
    {kChannel1, "Ch1 ST Level Limit", "1,0 .. 3.0", Kind::kRadio, &Rec::st1_limit, 0, kSTLimits},
    {kChannel2, "Ch2 ST Level Limit", "1,0 .. 3.0", Kind::kRadio, &Rec::st2_limit, 0, kSTLimits},
    {kChannel1, "Ch1 Max ST found", kYesNo, Kind::kCheck, &Rec::st1_found},
    {kChannel2, "Ch2 Max ST found", kYesNo, Kind::kCheck, &Rec::st2_found},
    {kChannel1, "Ch1 Time of Max ST", kSeconds, Kind::kInteger, &Rec::st1_max_time_s, 1000},
    {kChannel2, "Ch2 Time of Max ST", kSeconds, Kind::kInteger, &Rec::st2_max_time_s, 1000},
    {kChannel1, "Ch1 Level of Max ST", "> 1.0", Kind::kDecimal, &Rec::st1_max_level, 1000.0},
    {kChannel2, "Ch2 Level of Max ST", "> 1.0", Kind::kDecimal, &Rec::st2_max_level, 1000.0},
    {kMedication, "Include Medication", kYesNo, Kind::kCheck, &Rec::medication},
    {kMedication, "Medication", "Maximal 10 Zeilen", Kind::kLines, &Rec::medication_text},
    {kDiagnosis, "Include Diagnosis", kYesNo, Kind::kCheck, &Rec::diagnosis},
    {kDiagnosis, "Diagnosis", "Maximal 4096 Zeichen", Kind::kLines, &Rec::diagnosis_text},
};

// Record rows 76 to 87 alternate between the channels; the tree groups them by channel in the
// order analysed, limit, hours, found, time, level.
constexpr int kTreeOrder[NarrativeDlg::kRowCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
    46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
    69, 70, 71, 72, 73, 74, 75, 76, 80, 78, 82, 84, 86, 77, 81, 79, 83, 85, 87, 88, 89, 90, 91,
};

constexpr const char* kDateFormat = "ddd, MMM d, yyyy";
// A 12-hour clock without seconds: 14:05 shows as 02:05 PM.
constexpr const char* kTimeFormat = "hh:mm tt";

template <typename T>
T& Value(Rec& record, const Row& row) {
  // std::get throws std::bad_variant_access if T is not the type of the row's member, so a kind
  // that disagrees with its field in kRows fails when the row is first shown. The result is a
  // reference, which lets the same helper serve reading and writing.
  return record.*std::get<T Rec::*>(row.field);
}

// The template: a band of buttons in frame 1401 at the bottom; the tree fills the rest.
constexpr win::ControlTemplate kNarrativeTestDataControls[] = {
    {NarrativeDlg::kFrameId, win::ControlKind::kGroupBox, "", 4, 270, 312, 26},
    {NarrativeDlg::kGenerateId, win::ControlKind::kPushButton, "Generate Narrative", 12, 278, 90, 14},
    {NarrativeDlg::kExpandAllId, win::ControlKind::kPushButton, "Expand All", 115, 278, 90, 14},
    {NarrativeDlg::kCancelId, win::ControlKind::kPushButton, "Cancel", 218, 278, 90, 14},
};
// The frame spans 270 to 296 of the height of 300, and the buttons, from 278 to 292, lie inside
// it.
constexpr win::DialogTemplate kNarrativeTestDataDialogs[] = {
    {NarrativeDlg::kTemplateId, "Holter Narrative Test Data", 320, 300, kNarrativeTestDataControls}};

}  // namespace

TNarrativeTestDataDlg::TNarrativeTestDataDlg(win::Window* parent) : win::Dialog(kTemplateId, parent) {
  // The commands are bound to this object by lambdas.
  AddCommand(kGenerateId, [this] { OnGenerate(); });
  AddCommand(kExpandAllId, [] {});
  AddCommand(kCancelId, [this] { EndDialog(win::kIdCancel); });
}

// r must be from 0 to kRowCount - 1, as it indexes the table directly.
const char* TNarrativeTestDataDlg::RowLabel(int r) { return kRows[r].label; }

// Gives null for a negative or too large number, and for every number until InsertRows has given
// rows_ its size.
COptionTreeItem* TNarrativeTestDataDlg::RowItem(int r) const {
  return r >= 0 && static_cast<size_t>(r) < rows_.size() ? rows_[static_cast<size_t>(r)] : nullptr;
}

// Reads what the control holds now, not the record, so the result can differ from the record until
// Generate copies the rows back. The item's class, not the row's kind, selects the branch.
std::string TNarrativeTestDataDlg::RowText(int r) const {
  COptionTreeItem* item = RowItem(r);
  if (item == nullptr) return {};
  if (auto* edit = dynamic_cast<COptionTreeEditItem*>(item)) return edit->GetEdit().GetWindowText();
  if (auto* check = dynamic_cast<COptionTreeCheckItem*>(item))
    return check->GetCheck() != 0 ? check->GetCheckedText() : check->GetUncheckedText();
  if (auto* radio = dynamic_cast<COptionTreeRadioItem*>(item)) {
    const int index = radio->GetCheckedIndex();
    // A negative index means that no button is checked; it gives an empty text and never reaches
    // choices.
    return index < 0 ? std::string() : std::string(kRows[r].choices[static_cast<size_t>(index)]);
  }
  if (auto* date = dynamic_cast<COptionTreeDateItem*>(item)) return date->Text();
  return {};
}

bool TNarrativeTestDataDlg::OnInitDialog() {
  // The base call comes first, before the child controls are looked up and the tree is fitted
  // around them.
  win::Dialog::OnInitDialog();
  gfx::Rect rect = GetClientRect();
  // The tree ends above the button band, whose height is the frame's plus 20 pixels. With a client
  // height of 500 and a frame of 45 the tree's bottom lies at 435. OnSize uses the same sum, so
  // both must change together.
  if (win::Window* frame = GetDlgItem(kFrameId)) rect.bottom -= frame->GetWindowRect().Height() + 20;
  if (tree_.Create(win::kWsChild | win::kWsVisible | win::kWsClipSiblings | win::kWsClipChildren, rect, this,
                   kTreeOptions, -1)) {
    tree_.SetNotifyWindow(1, this);
    // The record must hold its starting values before the dialog opens, because they are copied
    // into the controls here.
    InsertRows();
    tree_.ExpandAll();
  }
  return true;
}

// Categories are created on demand, when the first row that belongs to them comes up, so their
// order in the tree follows kTreeOrder. Row 75 creates ST-Episodes, row 76 then creates Channel 1
// below it, and row 77 Channel 2 after all rows of Channel 1.
void TNarrativeTestDataDlg::InsertRows() {
  rows_.assign(kRowCount, nullptr);
  categories_.assign(kCategoryCount, nullptr);
  for (const int r : kTreeOrder) {
    const Row& row = kRows[r];
    // A reference to the slot, so that the new item assigned below is found again by the
    // category's later rows.
    auto& category = categories_[static_cast<size_t>(row.category)];
    if (category == nullptr) {
      const CategoryText& text = kCategories[row.category];
      category = new COptionTreeItem;
      category->SetLabelText(text.label);
      category->SetInfoText(text.info);
      // A null parent puts the category at the root.
      tree_.InsertItem(category, text.parent < 0 ? nullptr : categories_[static_cast<size_t>(text.parent)]);
    }
    COptionTreeItem* item = nullptr;
    switch (row.kind) {
      case Kind::kCheck:
        item = new COptionTreeCheckItem;
        break;
      case Kind::kRadio:
      case Kind::kChannelRadio:
      case Kind::kUnitRadio:
        item = new COptionTreeRadioItem;
        break;
      case Kind::kDate:
      case Kind::kTime:
        item = new COptionTreeDateItem;
        break;
      // The remaining kinds, numbers as well as texts, are all edit items; EditOptions tells them
      // apart later.
      default:
        item = new COptionTreeEditItem;
        break;
    }
    item->SetLabelText(row.label);
    item->SetInfoText(row.info);
    tree_.InsertItem(item, category);
    // Stored under the row number, not the display position: row 80 is inserted right after row 76
    // but still lands in rows_[80]. This has to happen before ShowRow, which fetches the item from
    // here and creates its control.
    rows_[static_cast<size_t>(r)] = item;
    ShowRow(r);
  }
  // The closing line stands at the root and is kept out of rows_, so reading the rows back never
  // meets it.
  auto* end = new COptionTreeStaticItem;
  end->SetLabelText("Ende");
  end->SetInfoText("Ende Der Optionen");
  end->SetStaticText("Ende");
  tree_.InsertItem(end);
  end_item_ = end;
}

namespace {

void ShowCheck(COptionTreeItem* item, Rec& record, const Row& row) {
  auto* check = dynamic_cast<COptionTreeCheckItem*>(item);
  // Any nonzero value shows as checked.
  if (!check->CreateCheckWindow(Value<int>(record, row) != 0 ? 1 : 0,
                                controls::CheckOptionDrawBox | controls::CheckOptionDrawText))
    return;
  // RowText returns these texts as the row's value.
  check->SetStateTexts("Checked", "UnChecked");
}

// A unit row checks the choice equal to its text; the others the choice at the value's index
// (channel rows count from 1).
void ShowRadio(COptionTreeItem* item, Rec& record, const Row& row) {
  // With a channel count of 2, the button at i = 1 is checked because 1 + 1 equals 2; a plain
  // radio row with the value 2 checks the third button. A value outside the list, or a unit text
  // that equals no choice, checks none.
  auto* radio = dynamic_cast<COptionTreeRadioItem*>(item);
  if (!radio->CreateRadioWindow()) return;
  for (size_t i = 0; i < row.choices.size(); ++i) {
    const bool checked =
        row.kind == Kind::kUnitRadio
            ? Value<std::string>(record, row) == row.choices[i]
            : Value<int>(record, row) == static_cast<int>(i) + (row.kind == Kind::kChannelRadio ? 1 : 0);
    radio->AddRadio(row.choices[i], checked ? 1 : 0);
  }
}

void ShowDate(COptionTreeItem* item, Rec& record, const Row& row) {
  auto* date = dynamic_cast<COptionTreeDateItem*>(item);
  // The format is the only place where a date row and a time row are treated differently.
  if (!date->CreateDateWindow(row.kind == Kind::kDate ? kDateFormat : kTimeFormat)) return;
  // The control works with local date-time fields, so the stored value is converted here and
  // converted back in ReadRow.
  date->SetTime(document::ToLocalDateTime(Value<platform::OleDateTime>(record, row)));
}

// The edit options and style of an edit row.
std::pair<uint32_t, uint32_t> EditOptions(Kind kind) {
  // The first number holds the tree's edit options, the second an extra window style. Numeric
  // kinds limit the edit through the option alone.
  switch (kind) {
    case Kind::kInteger:
    case Kind::kIntegerText:
      return {controls::kEditOptionInteger, 0};
    case Kind::kDecimal:
      return {controls::kEditOptionDecimal, 0};
    case Kind::kLines:
      // With the want-return style Enter starts a new line in an address or a diagnosis instead of
      // pressing the dialog's default button.
      return {controls::kEditOptionMultiline, win::kEsWantReturn};
    // Plain text needs neither options nor styles. The check, radio and date kinds do not get
    // here, because ShowRow sends them elsewhere.
    default:
      return {0, 0};
  }
}

void ShowEdit(COptionTreeItem* item, Rec& record, const Row& row) {
  auto* edit = dynamic_cast<COptionTreeEditItem*>(item);
  const auto [options, style] = EditOptions(row.kind);
  if (!edit->CreateEditWindow(options, style)) return;
  if (row.kind == Kind::kInteger) edit->SetIntValue(Value<int>(record, row));
  // atoi reads the leading digits, so "72" shows as 72, and an empty or non-numeric text shows as
  // 0.
  if (row.kind == Kind::kIntegerText) edit->SetIntValue(std::atoi(Value<std::string>(record, row).c_str()));
  if (row.kind == Kind::kDecimal) edit->SetDoubleValue(Value<double>(record, row));
  if (row.kind == Kind::kText || row.kind == Kind::kLines)
    edit->GetEdit().SetWindowText(Value<std::string>(record, row));
}

}  // namespace

void TNarrativeTestDataDlg::ShowRow(int r) {
  const Row& row = kRows[r];
  COptionTreeItem* item = rows_[static_cast<size_t>(r)];
  // No default branch: a compiler that warns about unhandled enumerators can then point out a kind
  // that was added but not shown.
  switch (row.kind) {
    case Kind::kCheck:
      ShowCheck(item, record, row);
      return;
    case Kind::kRadio:
    case Kind::kChannelRadio:
    case Kind::kUnitRadio:
      ShowRadio(item, record, row);
      return;
    case Kind::kDate:
    case Kind::kTime:
      ShowDate(item, record, row);
      return;
    case Kind::kInteger:
    case Kind::kIntegerText:
    case Kind::kDecimal:
    case Kind::kText:
    case Kind::kLines:
      ShowEdit(item, record, row);
      return;
  }
}

// The counterpart of ShowRow, writing one control's value into the record. It relies on InsertRows
// having stored an item of the class that matches the row's kind, since the cast results are used
// directly.
void TNarrativeTestDataDlg::ReadRow(int r) {
  const Row& row = kRows[r];
  COptionTreeItem* item = rows_[static_cast<size_t>(r)];
  switch (row.kind) {
    case Kind::kCheck:
      Value<int>(record, row) = dynamic_cast<COptionTreeCheckItem*>(item)->GetCheck();
      return;
    case Kind::kRadio:
      // The index itself is the value: checking the second language button stores 1.
      Value<int>(record, row) = dynamic_cast<COptionTreeRadioItem*>(item)->GetCheckedIndex();
      return;
    case Kind::kChannelRadio:
      // Undoes the offset used by ShowRadio: the button at index 0 stores 1, the one at index 1
      // stores 2.
      Value<int>(record, row) = dynamic_cast<COptionTreeRadioItem*>(item)->GetCheckedIndex() + 1;
      return;
    case Kind::kUnitRadio: {
      const int index = dynamic_cast<COptionTreeRadioItem*>(item)->GetCheckedIndex();
      // Index 0 gives the first unit and every other index the second, so choices is not indexed
      // with a negative number when no button is checked.
      Value<std::string>(record, row) = index == 0 ? row.choices[0] : row.choices[1];
      return;
    }
    case Kind::kDate:
    case Kind::kTime: {
      const std::optional<platform::LocalDateTime>& time =
          dynamic_cast<COptionTreeDateItem*>(item)->GetTime();
      // A picker without a valid time gives the framework's invalid date-time.
      Value<platform::OleDateTime>(record, row) =
          time ? document::ToOleDateTime(*time) : platform::OleDateTime{1, 0.0};
      return;
    }
    case Kind::kInteger: {
      int value = 0;
      const bool valid = dynamic_cast<COptionTreeEditItem*>(item)->GetIntValue(value);
      // The row's own fallback replaces an entry that is no valid integer: the number of beats
      // becomes 1, the number of markers 0. A valid number is stored as it is.
      Value<int>(record, row) = valid ? value : static_cast<int>(row.fallback);
      return;
    }
    case Kind::kDecimal: {
      double value = 0;
      const bool valid = dynamic_cast<COptionTreeEditItem*>(item)->GetDoubleValue(value);
      // Fallbacks differ from row to row, for example 1.5 for the longest pause and 1.6 for the
      // longest tachy.
      Value<double>(record, row) = valid ? value : row.fallback;
      return;
    }
    case Kind::kIntegerText:
    case Kind::kText:
    case Kind::kLines:
      // These rows have no fallback. A typed integer such as the average HR is stored as the text
      // in the field, even when that is empty.
      Value<std::string>(record, row) = dynamic_cast<COptionTreeEditItem*>(item)->GetEdit().GetWindowText();
      return;
  }
}

// The commit has to precede the loop, because ReadRow takes its values from the items.
void TNarrativeTestDataDlg::OnGenerate() {
  // An edit still open holds the newest text.
  if (COptionTreeItem* focused = tree_.GetFocusedItem()) focused->CommitChanges();
  // All rows are read, including those of sections whose Include box is unchecked; the record
  // carries these boxes as values of their own.
  for (int r = 0; r < kRowCount; ++r) ReadRow(r);
  // The caller can tell this result from the kIdCancel of the Cancel button.
  EndDialog(1);
}

// Enter would otherwise end the dialog with 1 without reading the rows, and the letter would be
// made from the values before the edits.
void TNarrativeTestDataDlg::OnOK() { OnGenerate(); }

void TNarrativeTestDataDlg::OnSize(int type, int cx, int cy) {
  win::Dialog::OnSize(type, cx, cy);
  // Size messages can arrive before OnInitDialog has created the tree, and a minimised window
  // reports a size of zero; neither leaves anything to lay out.
  if (cx <= 0 || cy <= 0 || !tree_.IsWindow()) return;
  // The band of the buttons stays free, or the tree would cover them.
  int band = 0;
  if (win::Window* frame = GetDlgItem(kFrameId)) band = frame->GetWindowRect().Height() + 20;
  // With cy = 500 and a band of 65 the tree is 435 high. If the frame is not found, band stays 0
  // and the tree takes the whole client area.
  tree_.MoveWindow({0, 0, cx, cy - band});
}

// In every pack: the dialog opens over the windows of the chosen language, which must keep loading
// their texts from that language's pack meanwhile.
void AddNarrativeTestDataResources(platform::ResourcePack& pack) {
  win::Templates().Add(pack, kNarrativeTestDataDialogs);
}
