/*
 * Offers two radio groups, one for the analysis mode and one for the file mode, in a fixed English
 * template. The constructor takes the analysis mode from the document's settings, and
 * DoDataExchange moves both numbers between the fields and the buttons. Nothing here writes them
 * back, so the caller has to read the fields after OK.
 */
#include "dialogs/qx99_extra_dlg.h"

#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "win/data_exchange.h"
#include "win/dialog_template.h"

namespace {

using ExtraDlg = TQX99ExtraDlg;
using win::ControlKind;

// The program's own template, in English only.
constexpr win::ControlTemplate kQx99Controls[] = {
    {-1, ControlKind::kGroupBox, "Analysis", 7, 4, 186, 50},
    {ExtraDlg::kAnalysisBuiltInId, ControlKind::kRadioButton, "Olvek Built In", 14, 16, 100, 10, 0,
     win::kCtlGroup},
    {ExtraDlg::kAnalysisLibraryId, ControlKind::kRadioButton, "VRA Dll", 14, 28, 100, 10},
    {ExtraDlg::kAnalysisVariantId, ControlKind::kRadioButton, "Olvek Dll", 14, 40, 100, 10},
    {ExtraDlg::kVersionId, ControlKind::kStatic, "X.XX", 130, 17, 56, 8},
    {ExtraDlg::kLongVersionId, ControlKind::kStatic, "X.XX.XX.XX", 130, 29, 56, 8},
    {-1, ControlKind::kGroupBox, "File", 7, 58, 186, 36},
    {ExtraDlg::kFileBuiltInId, ControlKind::kRadioButton, "File Built In", 14, 70, 100, 10, 0,
     win::kCtlGroup},
    {ExtraDlg::kFileLibraryId, ControlKind::kRadioButton, "Vexa", 14, 80, 100, 10},
    {win::kIdOk, ControlKind::kDefPushButton, "OK", 84, 100, 50, 14, 0, win::kCtlGroup},
    {win::kIdCancel, ControlKind::kPushButton, "Cancel", 143, 100, 50, 14},
};
constexpr win::DialogTemplate kQx99Dialogs[] = {{ExtraDlg::kTemplateId, "Extras", 200, 120, kQx99Controls}};

}  // namespace

TQX99ExtraDlg::TQX99ExtraDlg(const CZK470Doc& doc, win::Window* parent)
    : win::Dialog(kTemplateId, parent), analysis_mode(doc.GetSettings().Int(SettingKey::kUserAnalyzeModus)) {
  // The settings keep no file mode: the data-management library is no part of the program, so the
  // file mode is the built-in one.
}

void TQX99ExtraDlg::DoDataExchange(win::DataExchange& dx) {
  // The value is a button's place in its group in template order, not its id: 1366, 1368 and 1367
  // stand for 0, 1 and 2. Moving those rows, or the kCtlGroup flags that start a group, would
  // change what a stored mode selects.
  win::DdxRadio(dx, kAnalysisBuiltInId, analysis_mode);
  win::DdxRadio(dx, kFileBuiltInId, file_mode);
}

void AddQX99ExtraDlgResources(platform::ResourcePack& pack) { win::Templates().Add(pack, kQx99Dialogs); }
