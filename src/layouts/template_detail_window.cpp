/*
 * Shows one template class at a time, that of the document's selected row, and carries out its
 * paging, moves to another family, deletion and member steps. The window keeps no class data here:
 * its methods look the row up afresh in the document and reach the beats through
 * FindTemplateClass. Commands, keys and a window message lead to a few handlers that change the
 * document, then broadcast so that the areas redraw. Relabels still pending on the document are
 * settled before the selection steps on or a class moves, because both read the rows these edits
 * may alter.
 */
#include "layouts/template_detail_window.h"

#include <algorithm>
#include <vector>

#include "analysis/editing/beat_editor.h"
#include "analysis/editing/template_class_edits.h"
#include "document/display_mode.h"
#include "document/template_class_entry.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "layouts/template_browser_area.h"
#include "layouts/template_classes_window.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/text_toolbar.h"
#include "win/toolbar_window.h"

namespace {

// The bar's buttons in order; 0 is a separator.
constexpr win::TextToolBarWindow::ButtonText kTemplateDetailToolBarRows[] = {
    {CTemplateDetailWnd::kCmdPreviousClass, "<"}, {CTemplateDetailWnd::kCmdNextClass, ">"},      {0, ""},
    {CTemplateDetailWnd::kCmdSpeedDown, "S-"},    {CTemplateDetailWnd::kCmdSpeedUp, "S+"},       {0, ""},
    {CTemplateDetailWnd::kCmdAmplitudeUp, "A+"},  {CTemplateDetailWnd::kCmdAmplitudeDown, "A-"},
};
constexpr int kToolBarTitleString = templatetext::kTitleString;
// The window is 150 pixels wide: six buttons of the usual width and two separators need 168.
constexpr int kToolBarButtonWidth = 20;

// Ties a menu command to the family code it moves the class into; AddCommands makes one handler
// and one radio state from each pair.
struct DetailFamilyCommand {
  int id;
  int family;
};
constexpr DetailFamilyCommand kTemplateDetailFamilyCommands[] = {
    {CTemplateDetailWnd::kCmdToNormal, TTemplateClassEntry::kFamilyNormal},
    {CTemplateDetailWnd::kCmdToVES, TTemplateClassEntry::kFamilyVES},
    {CTemplateDetailWnd::kCmdToSVES, TTemplateClassEntry::kFamilySVES},
    {CTemplateDetailWnd::kCmdToArtefact, TTemplateClassEntry::kFamilyArtefact},
};

// The limits 3 and 2 are the last indices of the four speeds and three gains, the same bounds to
// which SpeedIndex and AmplitudeIndex clamp. A new speed or gain has to change both places.
constexpr CReviewWnd::SettingStep kTemplateDetailSteps[] = {
    {CTemplateDetailWnd::kCmdSpeedDown, -1, SettingKey::kResPatternSpeed, 3, 0},
    {CTemplateDetailWnd::kCmdSpeedUp, 1, SettingKey::kResPatternSpeed, 3, 0},
    {CTemplateDetailWnd::kCmdAmplitudeUp, 1, SettingKey::kResPatternAmplitude, 2, 0},
    {CTemplateDetailWnd::kCmdAmplitudeDown, -1, SettingKey::kResPatternAmplitude, 2, 0},
    {CTemplateDetailWnd::kCmdDistanceUp, 1, SettingKey::kTemplatesDetailsDistance, 4, 0},
    {CTemplateDetailWnd::kCmdDistanceDown, -1, SettingKey::kTemplatesDetailsDistance, 4, 0},
};

// The detail pages by one class that holds beats.
constexpr CReviewWnd::PagingCommand kTemplateDetailPaging[] = {
    {CTemplateDetailWnd::kCmdNextClass, 1, 0},
    {CTemplateDetailWnd::kCmdPreviousClass, -1, 0},
};

}  // namespace

CTemplateDetailWindowConfig::~CTemplateDetailWindowConfig() = default;

std::unique_ptr<CAreaWnd> CTemplateDetailWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CTemplateDetailWnd>(this, document);
}

CTemplateDetailWnd::CTemplateDetailWnd(CWindowAreaConfig* config, CZK470Doc* document)
    : CReviewWnd(config, document) {
  AddCommands();
  TakeKeysOnClick();
}

CTemplateDetailWnd::~CTemplateDetailWnd() = default;

void CTemplateDetailWnd::AddCommands() {
  AddPagingCommands(kTemplateDetailPaging);
  AddSettingSteps(kTemplateDetailSteps);

  // The lambdas outlive the loop, so they capture the pair by value; a captured reference would
  // dangle once the loop moves on.
  for (const DetailFamilyCommand command : kTemplateDetailFamilyCommands) {
    AddCommand(command.id, [this, command] { MoveToFamily(command.family); });
    AddUpdate(command.id, [this, command](win::CmdUI& ui) {
      const TTemplateClassEntry* entry = SelectedEntry();
      ui.Enable(true);
      // With no selected row no family gets the mark.
      ui.SetRadio(entry != nullptr && entry->family == command.family);
    });
  }
  AddCommand(kCmdDeleteClass, [this] { OnDeleteClass(); });
  AddUpdate(kCmdDeleteClass, [](win::CmdUI& ui) { ui.Enable(true); });
}

std::unique_ptr<win::Window> CTemplateDetailWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t*,
                                                               int* dock_bar) {
  return CreateTextToolBar(frame, *this,
                           {kTemplateDetailToolBarRows, kToolBarId, platform::LoadString(kToolBarTitleString),
                            false, kToolBarButtonWidth},
                           dock_bar);
}

// Returns a pointer into the document's row vector, so it must be fetched again after anything
// that may rebuild or resize the rows. Answers nullptr without a document or when the selected row
// lies outside the list.
const TTemplateClassEntry* CTemplateDetailWnd::SelectedEntry() const {
  const CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return nullptr;
  const int row = doc->GetSelectedTemplateRow();
  // The list accessor is not const, hence the cast; the rows are only read here.
  const std::vector<TTemplateClassEntry>& rows = const_cast<CZK470Doc*>(doc)->GetTemplateClassList();
  if (row < 0 || row >= static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(row)];
}

// Counts the beats in the class's own list and not the count stored in the row. No row, or a
// family and class that name no list, gives 0.
int CTemplateDetailWnd::GetSelectedCount() const {
  const TTemplateClassEntry* entry = SelectedEntry();
  if (entry == nullptr) return 0;
  const TTemplateList* list = FindTemplateClass(*GetDocument(), entry->family, entry->class_index);
  return list != nullptr ? list->GetSize() : 0;
}

// Clamping keeps a stray stored value usable as an index into the speeds: 7 becomes 3, which is
// 100 mm/s. Without a document the answer is 1, 25 mm/s.
int CTemplateDetailWnd::SpeedIndex() const {
  return GetDocument() == nullptr
             ? 1
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kResPatternSpeed), 0, 3);
}

int CTemplateDetailWnd::AmplitudeIndex() const {
  return GetDocument() == nullptr
             ? 1
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kResPatternAmplitude), 0, 2);
}

// Compares positions only and ignores whether the rows that way hold beats; StepClass finds that
// out and otherwise leaves the selection alone. Without a document both directions answer false,
// since 0 is neither below -1 nor above 0.
bool CTemplateDetailWnd::CanPageBy(int direction) {
  CZK470Doc* doc = GetDocument();
  const int rows = doc == nullptr ? 0 : static_cast<int>(doc->GetTemplateClassList().size());
  const int selected = doc == nullptr ? 0 : doc->GetSelectedTemplateRow();
  return direction > 0 ? selected < rows - 1 : selected > 0;
}

void CTemplateDetailWnd::PageBy(int direction, int) {
  if (direction > 0)
    NextClass(true);
  else
    PreviousClass(true);
}

// Commit is true for paging and after a deletion. MoveToFamily passes false, having settled the
// pending relabels itself before the move.
void CTemplateDetailWnd::NextClass(bool commit) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  if (commit) analysis::CommitPendingRelabels(*doc);
  StepClass(1);
}

void CTemplateDetailWnd::PreviousClass(bool commit) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  if (commit) analysis::CommitPendingRelabels(*doc);
  StepClass(-1);
}

// Selects the nearest row in the direction that holds at least one beat. With counts 4, 0, 0, 7
// and row 0 selected, a step forward lands on row 3. If there is none, neither the selection nor
// the cursor changes and nothing is broadcast. The caller must have checked the document.
void CTemplateDetailWnd::StepClass(int direction) {
  CZK470Doc* doc = GetDocument();
  const std::vector<TTemplateClassEntry>& rows = doc->GetTemplateClassList();
  const int count = static_cast<int>(rows.size());
  const int selected = doc->GetSelectedTemplateRow();
  if (direction > 0 ? selected >= count - 1 : selected < 1) return;
  int found = -1;
  for (int row = selected + direction; row >= 0 && row < count; row += direction) {
    if (rows[static_cast<size_t>(row)].count >= 1) {
      found = row;
      break;
    }
  }
  if (found < 0) return;
  // The cursor travels the same distance as the selection, so any offset between them stays. This
  // has to come before the selected row is overwritten, though it uses the local copy.
  doc->SetTemplateCursorRow(doc->GetTemplateCursorRow() + found - selected);
  doc->SetSelectedTemplateRow(found);
  // The beat page opens the new class at its first page; the detail area refreshes.
  GetConfig()->GetRoot()->BroadcastAll(areamsg::kBeatPageOpenAt, 0, 0);
}

// Decides what happens to pending relabels before the whole class moves. For a class of 4 beats, 3
// records of its own are carried out with the rest, while 4 are dropped and only the other
// classes' records are committed. Needs a document.
void CTemplateDetailWnd::SettlePendingRelabels() {
  CZK470Doc* doc = GetDocument();
  const TTemplateClassEntry* entry = SelectedEntry();
  const TTemplateList* list =
      entry != nullptr ? FindTemplateClass(*doc, entry->family, entry->class_index) : nullptr;
  std::vector<TQRSUndoEntry>& pending = doc->GetPendingRelabels();
  // A record belongs to the class when its beat index is that of a member. Without a list nothing
  // matches, so the erase below removes nothing.
  const auto in_class = [list](const TQRSUndoEntry& record) {
    if (list == nullptr) return false;
    const auto members = list->Elements();
    return std::any_of(members.begin(), members.end(),
                       [&](const TTemplate& t) { return t.GetBeatIndex() == record.index; });
  };
  const int own = static_cast<int>(std::count_if(pending.begin(), pending.end(), in_class));
  const int beats = list != nullptr ? list->GetSize() : 0;
  // Only the class's own records weigh against its count: every beat relabelled means the
  // class moves as it stands and its records go; other classes' records are always carried out.
  if (own >= beats) pending.erase(std::remove_if(pending.begin(), pending.end(), in_class), pending.end());
  analysis::CommitPendingRelabels(*doc);
}

void CTemplateDetailWnd::MoveToFamily(int family) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // Must run while the class still holds its beats, since records are matched to it through its
  // members.
  SettlePendingRelabels();
  // Looked up only now, because committing relabels may have changed the rows.
  const TTemplateClassEntry* entry = SelectedEntry();
  if (entry == nullptr) return;
  // Taken before the move, as afterwards the artefact class would also contain the beats just
  // moved and could not show whether it was empty.
  const int artefacts_before = FindTemplateClass(*doc, TTemplateClassEntry::kFamilyArtefact, 0)->GetSize();
  int moved_to = -1;
  {
    win::Windows().BeginWaitCursor();
    TBeatEditor editor(*doc, 1);
    moved_to = editor.MoveTemplateClass(entry->family, entry->class_index, family, -1);
    win::Windows().EndWaitCursor();
  }
  // A negative result means no move took place: the row stays as it is and the document is not
  // marked modified from here.
  if (moved_to < 0) return;
  const int selected = doc->GetSelectedTemplateRow();
  TTemplateClassEntry& row = doc->GetTemplateClassList()[static_cast<size_t>(selected)];
  if (family == TTemplateClassEntry::kFamilyArtefact && artefacts_before > 0) {
    // Merged into the artefact class that has a row of its own: this row is spent.
    row = {TTemplateClassEntry::kEmptied, TTemplateClassEntry::kEmptied, 0};
    // The spent row has count 0, so stepping passes over it later. The view goes forward, or back
    // when this was the last row.
    const int last = static_cast<int>(doc->GetTemplateClassList().size()) - 1;
    if (selected < last)
      NextClass(false);
    else if (selected > 0)
      PreviousClass(false);
  } else {
    // The class keeps its place in the list and takes the index the editor gave it in the new
    // family. The selection is unchanged, so the broadcast is what makes the beat page reopen.
    row.family = family;
    row.class_index = moved_to;
    GetConfig()->GetRoot()->BroadcastAll(areamsg::kBeatPageOpenAt, 0, 0);
  }
  doc->SetModifiedFlag();
  doc->SetDerivedDataValid(0);
}

void CTemplateDetailWnd::OnDeleteClass() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  analysis::DeleteTemplateClassBeats(*doc, doc->GetTemplateCursorRow());
  const int selected = doc->GetSelectedTemplateRow();
  const int last = static_cast<int>(doc->GetTemplateClassList().size()) - 1;
  if (selected < last) {
    NextClass(true);
  } else if (selected == 0) {
    // Reached only when row 0 is also the last one, so there is no other class to step to and the
    // screen returns to the class overview.
    doc->UpdateTemplateClassCounts();
    doc->SetDisplayMode(DisplayMode::kTemplateClasses);
    // The main view changes to the template classes under this window: nothing may follow.
    doc->UpdateAllViews(nullptr, hint::kDisplayModeChanged);
  } else {
    PreviousClass(true);
  }
}

// Moves the class's current member by one, writing through the pointer straight into the
// document's record. With 5 beats the index runs from 0 to 4; a step past either end, or in an
// empty class, returns without a broadcast or a modified mark.
void CTemplateDetailWnd::StepMember(int direction) {
  CZK470Doc* doc = GetDocument();
  const TTemplateClassEntry* entry = SelectedEntry();
  if (doc == nullptr || entry == nullptr || entry->family < 0) return;
  const TTemplateList* list = FindTemplateClass(*doc, entry->family, entry->class_index);
  int32_t* member = FindCurrentMember(*doc, entry->family, entry->class_index);
  if (list == nullptr || member == nullptr) return;
  if (direction > 0 && *member < list->GetSize() - 1) {
    ++*member;
  } else if (direction < 0 && *member > 0) {
    --*member;
  } else {
    return;
  }
  // Only this window's node: the beat page stays as it is.
  GetConfig()->BroadcastAll(areamsg::kBeatPageOpenAt, 0, 0);
  doc->SetModifiedFlag();
}

win::LResult CTemplateDetailWnd::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kMsgStepMember) {
    // A nonzero lparam steps forward and zero steps back; wparam is not used.
    StepMember(lparam != 0 ? 1 : -1);
    return 0;
  }
  return CReviewWnd::WindowProc(message, wparam, lparam);
}

void CTemplateDetailWnd::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  // A result of 0 means the key is no member key, and it goes on to the base class.
  if (const int member_step = MemberKeyStep(virtual_key); member_step != 0) {
    StepMember(member_step);
    return;
  }
  CReviewWnd::OnKeyDown(virtual_key, repeat, flags);
}

void CTemplateDetailWnd::OnContextMenu(win::Window*, gfx::Point screen_point) {
  OpenTemplateClassMenu(*this, screen_point);
}

CTemplateDetailWnd* FindTemplateDetailWindow(const CViewAreaConfig* node) {
  return FindHostedWindow<CTemplateDetailWnd>(node);
}
