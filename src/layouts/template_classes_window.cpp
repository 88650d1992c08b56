/*
 * Shows the template classes a page at a time and turns commands, keys and mouse input into
 * changes of rows, members and families. A slot is a place on the page; the document's first
 * visible row plus the slot gives a row, whose entry leads by family and class index to the list
 * of beats. The document holds the rows, the cursor, the selection and the scroll position, while
 * the window holds the page size and the slot for the family commands. Changes are stored first
 * and then broadcast to the areas. Sorting renumbers the classes, so the rows must be rebuilt
 * after it.
 */
#include "layouts/template_classes_window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/analysis_steps.h"
#include "analysis/editing/beat_editor.h"
#include "analysis/editing/template_class_edits.h"
#include "dialogs/template_review_dlgs.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/template_class_entry.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/text_toolbar.h"
#include "win/menu.h"
#include "win/popup_menu.h"
#include "win/toolbar_window.h"

namespace {

// The bar's buttons in order; 0 is a separator.
constexpr win::TextToolBarWindow::ButtonText kTemplateClassesToolBarRows[] = {
    {CTemplateClassesWnd::kCmdPageBack, "<<"},    {CTemplateClassesWnd::kCmdRowBack, "<"},        {0, ""},
    {CTemplateClassesWnd::kCmdRowForward, ">"},   {CTemplateClassesWnd::kCmdPageForward, ">>"},   {0, ""},
    {CTemplateClassesWnd::kCmdSpeedDown, "S-"},   {CTemplateClassesWnd::kCmdSpeedUp, "S+"},       {0, ""},
    {CTemplateClassesWnd::kCmdAmplitudeUp, "A+"}, {CTemplateClassesWnd::kCmdAmplitudeDown, "A-"}, {0, ""},
    {CTemplateClassesWnd::kCmdDistanceUp, "D+"},  {CTemplateClassesWnd::kCmdDistanceDown, "D-"},  {0, ""},
    {CTemplateClassesWnd::kCmdSmallPage, "16"},   {CTemplateClassesWnd::kCmdLargePage, "24"},     {0, ""},
    {CTemplateClassesWnd::kCmdReduceVES, "V#"},   {CTemplateClassesWnd::kCmdRebuild, "R"},
};

// Pairs a command with the family it moves a class to. The one table serves both
// TemplateClassMenu, which takes its item order from it, and AddCommands, which makes the handlers
// and radio marks.
struct FamilyCommand {
  int id;
  int family;
};
constexpr FamilyCommand kFamilyCommands[] = {
    {CTemplateClassesWnd::kCmdToNormal, TTemplateClassEntry::kFamilyNormal},
    {CTemplateClassesWnd::kCmdToVES, TTemplateClassEntry::kFamilyVES},
    {CTemplateClassesWnd::kCmdToSVES, TTemplateClassEntry::kFamilySVES},
    {CTemplateClassesWnd::kCmdToArtefact, TTemplateClassEntry::kFamilyArtefact},
};

// The last two numbers in a row agree with the upper limit and the no-document value in SpeedIndex
// (3, 1), AmplitudeIndex (2, 1) and DistanceIndex (4, 2). Change them together, or a button could
// step to a value that the getter then clamps away.
constexpr CReviewWnd::SettingStep kTemplateClassesSteps[] = {
    {CTemplateClassesWnd::kCmdSpeedDown, -1, SettingKey::kResTemplatesSpeed, 3, 1},
    {CTemplateClassesWnd::kCmdSpeedUp, 1, SettingKey::kResTemplatesSpeed, 3, 1},
    {CTemplateClassesWnd::kCmdAmplitudeUp, 1, SettingKey::kResTemplatesAmplitude, 2, 1},
    {CTemplateClassesWnd::kCmdAmplitudeDown, -1, SettingKey::kResTemplatesAmplitude, 2, 1},
    {CTemplateClassesWnd::kCmdDistanceUp, 1, SettingKey::kTemplatesOverviewDistance, 4, 2},
    {CTemplateClassesWnd::kCmdDistanceDown, -1, SettingKey::kTemplatesOverviewDistance, 4, 2},
};

// 0 rows: the page of 16 or 24 classes.
constexpr CReviewWnd::PagingCommand kTemplateClassesPaging[] = {
    {CTemplateClassesWnd::kCmdPageForward, 1, 0},
    {CTemplateClassesWnd::kCmdRowForward, 1, CTemplateClassesWnd::kRowStep},
    {CTemplateClassesWnd::kCmdPageBack, -1, 0},
    {CTemplateClassesWnd::kCmdRowBack, -1, CTemplateClassesWnd::kRowStep},
};

// Families index the record's arrays, so the -1 that GetSlotFamily gives for a slot without a row
// has to be stopped here.
bool ValidFamily(int family) { return family >= 0 && family <= 3; }

// Sets the application's manual-edit flag for one move and clears it after, as the move's
// relabels count as the user's.
class ManualEditFlag {
 public:
  // The flag is set to fixed values, not saved and restored, so two of these must not be nested:
  // the inner one would clear the flag while the outer move still runs.
  ManualEditFlag() { document::Context().edit_mode = 1; }
  ~ManualEditFlag() { document::Context().edit_mode = 0; }
  // A copy would clear the flag at its own destruction, before the move is over.
  ManualEditFlag(const ManualEditFlag&) = delete;
  ManualEditFlag& operator=(const ManualEditFlag&) = delete;
};

// Shows the wait cursor for a scope. The callers that redraw slots afterwards close that scope
// first, so the cursor is back to normal before the broadcasts.
class ClassesWaitCursor {
 public:
  ClassesWaitCursor() { win::Windows().BeginWaitCursor(); }
  ~ClassesWaitCursor() { win::Windows().EndWaitCursor(); }
  ClassesWaitCursor(const ClassesWaitCursor&) = delete;
  ClassesWaitCursor& operator=(const ClassesWaitCursor&) = delete;
};

}  // namespace

// Gives a pointer into the record's own array, or null when the family or the class index is out
// of range. A valid index may still lead to an empty list, so callers check the size before they
// read a beat.
const TTemplateList* FindTemplateClass(const CZK470Doc& document, int family, int class_index) {
  if (!ValidFamily(family) || class_index < 0 || class_index >= TRecordingData::kTemplateClasses)
    return nullptr;
  return &document.GetRecordingData().TemplateClasses(family)[static_cast<size_t>(class_index)];
}

// Has the same range rules as FindTemplateClass, but the result is writable: StepMember changes
// the stored position through it.
int32_t* FindCurrentMember(CZK470Doc& document, int family, int class_index) {
  if (!ValidFamily(family) || class_index < 0 || class_index >= TRecordingData::kTemplateClasses)
    return nullptr;
  return &document.GetRecordingData().CurrentMembers(family)[static_cast<size_t>(class_index)];
}

// Gives the place of a class among the record's six special classes, or -1 if it is not one. Each
// family with special classes owns two consecutive numbers starting at first: a VES class equal to
// ves_special[1] gives 2 + 1 = 3. The order must stay that of templatetext::kSpecialNames.
int SpecialClassIndex(const CZK470Doc& document, int family, int class_index) {
  const TRecordingData& record = document.GetRecordingData();
  const std::array<int32_t, 2>* special = nullptr;
  int first = 0;
  switch (family) {
    case TTemplateClassEntry::kFamilyNormal:
      special = &record.normal_special;
      break;
    case TTemplateClassEntry::kFamilyVES:
      special = &record.ves_special;
      first = 2;
      break;
    case TTemplateClassEntry::kFamilySVES:
      special = &record.sves_special;
      first = 4;
      break;
    default:
      return -1;
  }
  // Tested before the comparisons, so that a slot without a class cannot match a negative entry in
  // the record.
  if (class_index < 0) return -1;
  if (class_index == (*special)[0]) return first;
  if (class_index == (*special)[1]) return first + 1;
  return -1;
}

namespace {

// The first beat of a row's class names the class across a sort that renumbers the classes; -1
// for an empty row or none.
int FirstBeatOfTemplateRow(CZK470Doc& doc, int row) {
  const std::vector<TTemplateClassEntry>& rows = doc.GetTemplateClassList();
  if (row < 0 || row >= static_cast<int>(rows.size())) return -1;
  const TTemplateClassEntry& entry = rows[static_cast<size_t>(row)];
  const TTemplateList* list = FindTemplateClass(doc, entry.family, entry.class_index);
  // Both the row's stored count and the list itself must be non-empty, since the entry is a copy
  // of the count that can differ from the list until the rows are rebuilt.
  return entry.count > 0 && list != nullptr && list->GetSize() > 0 ? list->GetAt(0).GetBeatIndex() : -1;
}

int TemplateRowStartingAt(CZK470Doc& doc, int beat) {
  // Without this test a search for -1 would find the first empty row, because
  // FirstBeatOfTemplateRow gives -1 for those as well.
  if (beat < 0) return -1;
  for (int row = 0; row < static_cast<int>(doc.GetTemplateClassList().size()); ++row) {
    if (FirstBeatOfTemplateRow(doc, row) == beat) return row;
  }
  return -1;
}

}  // namespace

// The text of a family item is found by adding the family number to the first string's number, so
// those strings must follow the order of the family numbers, whatever the order of the table.
win::Menu TemplateClassMenu() {
  win::Menu menu;
  for (const FamilyCommand& command : kFamilyCommands)
    menu.AppendItem(command.id, platform::LoadString(kTemplateMenuFirstString + command.family));
  menu.AppendSeparator();
  menu.AppendItem(CTemplateClassesWnd::kCmdDeleteClass, platform::LoadString(kTemplateMenuDeleteString));
  return menu;
}

// Expects screen coordinates. The menu is a local object and lives until the tracking call
// returns; the right-button flag lets either mouse button choose an item.
void OpenTemplateClassMenu(win::Window& window, gfx::Point screen_point) {
  const win::Menu menu = TemplateClassMenu();
  win::TrackPopupMenu(menu, win::kTpmLeftAlign | win::kTpmRightButton, screen_point.x, screen_point.y,
                      MenuOwner(window), &window);
}

CTemplateClassesWindowConfig::~CTemplateClassesWindowConfig() = default;

std::unique_ptr<CAreaWnd> CTemplateClassesWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CTemplateClassesWnd>(this, document);
}

CTemplateClassesWnd::CTemplateClassesWnd(CWindowAreaConfig* config, CZK470Doc* document)
    : CReviewWnd(config, document) {
  // The handlers capture this window and look up the document and page size when they run.
  // Registering them here is therefore possible although page_size_ is only set from the settings
  // in Attach.
  AddCommands();
  TakeKeysOnClick();
}

CTemplateClassesWnd::~CTemplateClassesWnd() = default;

void CTemplateClassesWnd::AddCommands() {
  AddPagingCommands(kTemplateClassesPaging);
  AddSettingSteps(kTemplateClassesSteps);

  // The command number carries the slot: kCmdSelectFirst + 5 selects slot 5. The range covers the
  // large page even while the small one is shown; SelectSlot ignores slots without a class or
  // beats.
  AddCommandRange(kCmdSelectFirst, kCmdSelectFirst + kLargePage - 1,
                  [this](int id) { SelectSlot(id - kCmdSelectFirst); });
  AddUpdateRange(kCmdSelectFirst, kCmdSelectFirst + kLargePage - 1, [](win::CmdUI& ui) { ui.Enable(true); });

  // The entry is captured by value, as the loop variable is gone by the time a handler runs.
  for (const FamilyCommand command : kFamilyCommands) {
    AddCommand(command.id, [this, command] {
      // Must be a named object: it has to live until MoveToFamily returns, and MoveToFamily does
      // not set the flag itself.
      const ManualEditFlag manual;
      MoveToFamily(command.family);
    });
    AddUpdate(command.id, [this, command](win::CmdUI& ui) {
      ui.Enable(true);
      // Marks the present family of the class in context_slot_, so that slot has to be set before
      // the menu opens.
      ui.SetRadio(GetSlotFamily(context_slot_) == command.family);
    });
  }

  AddCommand(kCmdRebuild, [this] { RebuildKeepingCursor(); });
  AddCommand(kCmdDeleteClass, [this] {
    CZK470Doc* doc = GetDocument();
    if (doc == nullptr) return;
    // Works on the cursor row, whereas the family commands work on context_slot_.
    // KeyboardMenuPoint brings the two together before a menu opened from the keyboard.
    analysis::DeleteTemplateClassBeats(*doc, doc->GetTemplateCursorRow());
    RebuildKeepingCursor();
    // The rebuild has already sent a refresh, but before this update of the counts, so a second
    // refresh follows.
    doc->UpdateTemplateClassCounts();
    BroadcastRefresh();
  });
  AddCommand(kCmdReduceVES, [this] { OnReduceVESClasses(); });
  for (const int id : {kCmdRebuild, kCmdDeleteClass, kCmdReduceVES})
    AddUpdate(id, [](win::CmdUI& ui) { ui.Enable(true); });

  for (const bool large : {false, true}) {
    const int id = large ? kCmdLargePage : kCmdSmallPage;
    AddCommand(id, [this, large] {
      CZK470Doc* doc = GetDocument();
      if (doc == nullptr) return;
      // The setting is stored before the views are told, because a window attached during that
      // update reads it through LargeView to choose its page size.
      doc->GetSettings().SetInt(SettingKey::kTemplatesView, large ? 1 : 0);
      // The main view chooses layout 10 or 8 by this flag.
      doc->SetLargeTemplateViewFlag(large);
      // The main view may change the layout under this window: nothing may follow.
      doc->UpdateAllViews(nullptr, hint::kDisplayModeChanged);
    });
    AddUpdate(id, [this, large](win::CmdUI& ui) {
      ui.Enable(true);
      ui.SetRadio(LargeView() == large);
    });
  }
}

void CTemplateClassesWnd::Attach(CBaseView* view) {
  CReviewWnd::Attach(view);
  context_slot_ = 0;
  drop_slot_ = 0;
  // The page size is read once for each attachment. A later change of the setting has no effect on
  // paging until Attach runs again.
  page_size_ = LargeView() ? kLargePage : kSmallPage;
}

bool CTemplateClassesWnd::LargeView() const {
  return GetDocument() != nullptr && GetDocument()->GetSettings().Int(SettingKey::kTemplatesView) != 0;
}

void CTemplateClassesWnd::OnAreaNotify(document::DocumentView*, int hint_number, THintObject*) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  // The window rebuilds the rows once for all its browsers, before they refresh.
  if (hint_number == hint::kDocumentChanged || hint_number == hint::kSpanMoved) {
    RebuildRows();
  } else if (hint_number == hint::kPrintPreparation) {
    // Unlike the branch above, this also discards the edits and sends the refresh itself, and it
    // does nothing when there are no rows.
    RebuildKeepingCursor();
  }
}

std::unique_ptr<win::Window> CTemplateClassesWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t*,
                                                                int* dock_bar) {
  return CreateTextToolBar(
      frame, *this, {kTemplateClassesToolBarRows, kToolBarId, platform::LoadString(kToolBarTitleString)},
      dock_bar);
}

// The pointer leads into the document's row list, so it must not be kept across
// BuildTemplateClassList. A non-null result also proves that there is a document, which
// GetSlotMember and StepMember rely on.
const TTemplateClassEntry* CTemplateClassesWnd::SlotEntry(int slot) const {
  const int row = GetSlotRow(slot);
  if (row < 0) return nullptr;
  return &GetDocument()->GetTemplateClassList()[static_cast<size_t>(row)];
}

// Maps a slot to a row: with the first visible row at 8, slot 5 is row 13, or -1 if the list has
// only 12 rows. The slot is not compared with the page size, so callers keep to the page
// themselves.
int CTemplateClassesWnd::GetSlotRow(int slot) const {
  if (GetDocument() == nullptr || slot < 0) return -1;
  const int row = GetDocument()->GetFirstVisibleTemplateRow() + slot;
  const int count = static_cast<int>(GetDocument()->GetTemplateClassList().size());
  return row >= 0 && row < count ? row : -1;
}

int CTemplateClassesWnd::GetSlotFamily(int slot) const {
  const TTemplateClassEntry* entry = SlotEntry(slot);
  return entry != nullptr ? entry->family : -1;
}

int CTemplateClassesWnd::GetSlotClass(int slot) const {
  const TTemplateClassEntry* entry = SlotEntry(slot);
  return entry != nullptr ? entry->class_index : -1;
}

int CTemplateClassesWnd::GetSlotCount(int slot) const {
  const TTemplateClassEntry* entry = SlotEntry(slot);
  return entry != nullptr ? entry->count : 0;
}

// Gives the current member's position in its class or, with beat set, that member's beat index. An
// empty slot gives -1.
int CTemplateClassesWnd::GetSlotMember(int slot, bool beat) const {
  const TTemplateClassEntry* entry = SlotEntry(slot);
  if (entry == nullptr || entry->family < 0) return -1;
  const TTemplateList* list = FindTemplateClass(*GetDocument(), entry->family, entry->class_index);
  const int32_t* current = FindCurrentMember(*GetDocument(), entry->family, entry->class_index);
  if (list == nullptr || current == nullptr) return 0;
  // A stored position beyond the end is limited for reading only and not written back: position 7
  // in a list of 5 reads as 4. An empty list gives -1 here.
  const int member = std::min(*current, list->GetSize() - 1);
  if (!beat) return member;
  if (list->GetSize() == 0) return -1;
  // The lower limit keeps a negative stored position from reaching GetAt; the list is known to
  // have at least one beat by now.
  return list->GetAt(std::max(member, 0)).GetBeatIndex();
}

// Scrolls by delta rows and leaves the cursor row where it is, even if that is now off the page.
// With 40 rows and a page of 16, paging forward goes from 0 to 16 to 32 and stops there, since 32
// + 16 reaches past 40.
void CTemplateClassesWnd::Page(int delta) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const int first = doc->GetFirstVisibleTemplateRow();
  const int rows = static_cast<int>(doc->GetTemplateClassList().size());
  // Forward only while rows lie beyond the page, so that the last page is always reached.
  if (delta > 0 && first + page_size_ >= rows) return;
  if (delta < 0 && first <= 0) return;
  doc->SetFirstVisibleTemplateRow(std::max(first + delta, 0));
  BroadcastRefresh();
}

// Repeats the limits that Page applies, so the two must be changed together; otherwise a command
// could be offered that does nothing.
bool CTemplateClassesWnd::CanPageBy(int direction) {
  CZK470Doc* doc = GetDocument();
  const int first = doc == nullptr ? 0 : doc->GetFirstVisibleTemplateRow();
  const int rows = doc == nullptr ? 0 : static_cast<int>(doc->GetTemplateClassList().size());
  return direction > 0 ? first + page_size_ < rows : first > 0;
}

void CTemplateClassesWnd::PageBy(int direction, int rows) {
  Page(direction * (rows == 0 ? page_size_ : rows));
}

// The clamp keeps a stored setting outside 0..3 from being handed on as an index; without a
// document the result is 1. The two getters below do the same with their own limits.
int CTemplateClassesWnd::SpeedIndex() const {
  return GetDocument() == nullptr
             ? 1
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kResTemplatesSpeed), 0, 3);
}

int CTemplateClassesWnd::AmplitudeIndex() const {
  return GetDocument() == nullptr
             ? 1
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kResTemplatesAmplitude), 0, 2);
}

int CTemplateClassesWnd::DistanceIndex() const {
  return GetDocument() == nullptr
             ? 2
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kTemplatesOverviewDistance), 0, 4);
}

void CTemplateClassesWnd::BroadcastRefresh() { GetConfig()->BroadcastAll(areamsg::kBeatPageRefresh, 0, 0); }

// Needs a document, which the callers have checked. The new row is stored before either message
// goes out, so both title bars are drawn against the new cursor. The messages carry rows, not
// slots, and the page is not scrolled.
void CTemplateClassesWnd::MoveCursorRow(int row) {
  CZK470Doc* doc = GetDocument();
  const int old = doc->GetTemplateCursorRow();
  doc->SetTemplateCursorRow(row);
  GetConfig()->BroadcastUntilHandled(areamsg::kTemplateTitleBar, static_cast<win::WParam>(old), 0);
  GetConfig()->BroadcastUntilHandled(areamsg::kTemplateTitleBar, static_cast<win::WParam>(row), 0);
}

void CTemplateClassesWnd::SelectSlot(int slot) {
  CZK470Doc* doc = GetDocument();
  // The beat page needs a class with beats, so an empty row is refused before any state changes.
  if (doc == nullptr || GetSlotFamily(slot) < 0 || GetSlotCount(slot) < 1) return;
  const int row = GetSlotRow(slot);
  doc->SetSelectedTemplateRow(row);
  MoveCursorRow(row);
  // The selected row, the cursor and the display mode are all in place before the views are told,
  // as the update may replace this window.
  doc->SetDisplayMode(DisplayMode::kTemplateBeats);
  // The main view changes to the beat page under this window: nothing may follow.
  doc->UpdateAllViews(nullptr, hint::kTemplateBeatsChosen);
}

void CTemplateClassesWnd::PreviousMember(int slot) { StepMember(slot, -1); }

void CTemplateClassesWnd::NextMember(int slot) { StepMember(slot, 1); }

// Moves the class's current member by one and stops at either end without wrapping: in a class of
// 5 the positions are 0 to 4, and a step forward from 4 returns with nothing redrawn or marked as
// modified.
void CTemplateClassesWnd::StepMember(int slot, int direction) {
  CZK470Doc* doc = GetDocument();
  const TTemplateClassEntry* entry = SlotEntry(slot);
  if (entry == nullptr) return;
  const TTemplateList* list = FindTemplateClass(*doc, entry->family, entry->class_index);
  int32_t* member = FindCurrentMember(*doc, entry->family, entry->class_index);
  if (list == nullptr || member == nullptr) return;
  if (direction < 0 && *member > 0) {
    --*member;
  } else if (direction > 0 && *member < list->GetSize() - 1) {
    ++*member;
  } else {
    return;
  }
  const int row = GetSlotRow(slot);
  // Stepping through a class also makes it the cursor row, but the title bars are only redrawn
  // when the row really changes.
  if (row != doc->GetTemplateCursorRow()) MoveCursorRow(row);
  GetConfig()->GetRoot()->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(slot),
                                                0);
  // The member position is part of the recording data, so a step counts as a change to the
  // document.
  doc->SetModifiedFlag();
}

// Moves the class in context_slot_ to another family. An artefact class sent to artefact is
// ignored, while the other families let a move within the same family through to the analysis
// step.
void CTemplateClassesWnd::MoveToFamily(int family) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const int source_family = GetSlotFamily(context_slot_);
  if (source_family < 0 || (family == TTemplateClassEntry::kFamilyArtefact && source_family == family))
    return;
  int moved_to = -1;
  {
    const ClassesWaitCursor wait;
    // The -1 names no target class; the class that took the beats comes back as the result, and a
    // negative result means there is nothing to redraw.
    moved_to = analysis::MoveTemplateRowClass(*doc, GetSlotRow(context_slot_), family, -1);
  }
  if (moved_to < 0) return;
  // The beats may have joined a class with a row of its own: that slot shows them.
  int joined_slot = -1;
  for (int slot = 0; slot < page_size_ && GetSlotRow(slot) >= 0; ++slot) {
    if (slot != context_slot_ && GetSlotFamily(slot) == family && GetSlotClass(slot) == moved_to) {
      joined_slot = slot;
      break;
    }
  }
  CViewAreaConfig* root = GetConfig()->GetRoot();
  root->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(context_slot_), 0);
  if (joined_slot >= 0)
    root->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(joined_slot), 0);
}

// Merges one slot's class into the class of another, returning false if either slot is empty or
// the move fails. Unlike MoveToFamily it names the target class and sets the manual-edit flag
// itself, so callers must not hold that flag too.
bool CTemplateClassesWnd::MoveSlotOntoSlot(int source, int target) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return false;
  const int target_family = GetSlotFamily(target);
  if (GetSlotFamily(source) < 0 || target_family < 0) return false;
  int result = -1;
  {
    const ClassesWaitCursor wait;
    const ManualEditFlag manual;
    result = analysis::MoveTemplateRowClass(*doc, GetSlotRow(source), target_family, GetSlotClass(target));
  }
  if (result < 0) return false;
  CViewAreaConfig* root = GetConfig()->GetRoot();
  root->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(source), 0);
  root->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(target), 0);
  return true;
}

// Needs a document, which both callers check. Class indices held from before are out of date
// afterwards, so each caller goes on to rebuild the row list.
void CTemplateClassesWnd::CompactAndSort() {
  const ClassesWaitCursor wait;
  TBeatEditor editor(*GetDocument(), 1);
  editor.CompactAndSortTemplateClasses();
}

void CTemplateClassesWnd::RebuildKeepingCursor() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr || doc->GetTemplateClassList().empty()) return;
  RebuildRows();
  doc->DiscardEdits();
  BroadcastRefresh();
}

// Sorts the classes and rebuilds the rows while keeping the cursor, the selection and the page on
// the same classes. It sends no refresh; that is left to the caller or to the notification that
// led here.
void CTemplateClassesWnd::RebuildRows() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  std::vector<TTemplateClassEntry>& rows = doc->GetTemplateClassList();
  const int count = static_cast<int>(rows.size());
  // The cursor on an emptied row stands for the nearest class with beats.
  int cursor = std::clamp(doc->GetTemplateCursorRow(), 0, std::max(count - 1, 0));
  // The first loop looks for beats further down and the second goes back up if it ended on an
  // empty last row. With counts 5, 0, 0 and the cursor on row 1, it runs to row 2 and then back to
  // row 0.
  const auto beats_of = [&rows](int row) { return rows[static_cast<size_t>(row)].count; };
  while (cursor < count - 1 && beats_of(cursor) == 0) ++cursor;
  while (cursor > 0 && count > 0 && beats_of(cursor) == 0) --cursor;
  // Both beats must be read before the sort, while the old row numbers still lead to the right
  // classes.
  const int cursor_beat = FirstBeatOfTemplateRow(*doc, cursor);
  const int selected_beat = FirstBeatOfTemplateRow(*doc, doc->GetSelectedTemplateRow());
  const int old_first = doc->GetFirstVisibleTemplateRow();
  CompactAndSort();
  doc->BuildTemplateClassList();
  // The classes the user was on stay chosen, on the page they were on where it still fits.
  if (const int selected = TemplateRowStartingAt(*doc, selected_beat); selected >= 0)
    doc->SetSelectedTemplateRow(selected);
  const int row = TemplateRowStartingAt(*doc, cursor_beat);
  // With no class found again, as with an empty list, the cursor and the scroll position are left
  // alone.
  if (row < 0) return;
  doc->SetTemplateCursorRow(row);
  // Starting from the old position, the page moves in whole row steps and only as far as needed to
  // show the cursor, so the slots keep their alignment.
  int first = old_first;
  while (row < first) first = std::max(first - kRowStep, 0);
  while (row >= first + page_size_) first += kRowStep;
  doc->SetFirstVisibleTemplateRow(first);
}

// Asks for a number of VES classes and reduces them to suit. Nothing is touched before the answer,
// so cancelling leaves the classes as they were.
void CTemplateClassesWnd::OnReduceVESClasses() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const TRecordingData& record = doc->GetRecordingData();
  int classes = 0;
  for (int c = 0; c < TRecordingData::kTemplateClasses; ++c) {
    // The two special classes are left out of the number shown: 12 classes with beats, both
    // special ones among them, give 10.
    if (c == record.ves_special[0] || c == record.ves_special[1]) continue;
    if (record.ves_classes[static_cast<size_t>(c)].GetSize() > 0) ++classes;
  }
  const std::optional<std::string> answer = AskTemplateReviewNumber(std::to_string(classes));
  if (!answer) return;
  CompactAndSort();
  // Runs on the compacted and sorted classes. atoi gives 0 for text that does not start with a
  // number.
  analysis::ReduceTemplateClasses(*doc, std::atoi(answer->c_str()));
  doc->DiscardEdits();
  doc->BuildTemplateClassList();
  BroadcastRefresh();
}

// Lets a member step arrive as a message: wparam is the slot, and any lparam other than 0 means
// forward.
win::LResult CTemplateClassesWnd::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (message == kMsgStepMember) {
    if (lparam != 0)
      NextMember(static_cast<int>(wparam));
    else
      PreviousMember(static_cast<int>(wparam));
    return 0;
  }
  return CReviewWnd::WindowProc(message, wparam, lparam);
}

void CTemplateClassesWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  // Goes to all areas, each of which has to test the point for itself. The message holds the
  // address of a local point, so a receiver must copy it and not keep the pointer.
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CReviewWnd::OnLButtonDown(flags, point);
}

void CTemplateClassesWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  // Sent to all areas and not just the one under the pointer, so a browser that is dragging its
  // strip still follows the mouse over its neighbours.
  GetConfig()->BroadcastAll(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CTemplateClassesWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CTemplateClassesWnd::OnRButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kRightButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CTemplateClassesWnd::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  // Member keys are tried first, then arrow keys; a step of 0 means the key is not one of them,
  // and what remains goes to the base class.
  if (const int member_step = MemberKeyStep(virtual_key); member_step != 0) {
    StepCursorMember(member_step);
    return;
  }
  const int delta = ArrowKeyStep(virtual_key, kRowStep);
  if (delta == 0) {
    CReviewWnd::OnKeyDown(virtual_key, repeat, flags);
    return;
  }
  StepCursor(delta);
}

// Moves the cursor by delta rows, held within the list, and scrolls if it leaves the page. A delta
// of 0 is useful too: it brings a cursor that is off the page to the page's first row.
void CTemplateClassesWnd::StepCursor(int delta) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const int rows = static_cast<int>(doc->GetTemplateClassList().size());
  if (rows == 0) return;
  const int first = doc->GetFirstVisibleTemplateRow();
  const int old = doc->GetTemplateCursorRow();
  // A cursor off the page starts from the page's first row.
  const int from = old >= first && old < first + page_size_ ? old : first;
  const int row = std::clamp(from + delta, 0, rows - 1);
  int new_first = first;
  while (row < new_first) new_first = std::max(new_first - kRowStep, 0);
  while (row >= new_first + page_size_) new_first += kRowStep;
  // On an unchanged page redrawing two title bars is enough; once the page scrolls, every slot
  // shows another row and all need a refresh.
  if (new_first == first) {
    if (row != old) MoveCursorRow(row);
    return;
  }
  doc->SetTemplateCursorRow(row);
  doc->SetFirstVisibleTemplateRow(new_first);
  BroadcastRefresh();
}

void CTemplateClassesWnd::StepCursorMember(int direction) {
  const CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const int first = doc->GetFirstVisibleTemplateRow();
  const int cursor = doc->GetTemplateCursorRow();
  if (cursor < first || cursor >= first + page_size_) StepCursor(0);
  // The rows are read again here because StepCursor may have moved the cursor; their difference is
  // the slot that StepMember expects.
  StepMember(doc->GetTemplateCursorRow() - doc->GetFirstVisibleTemplateRow(), direction);
}

// Finds where a menu opened from the keyboard belongs and, as a side effect, points context_slot_
// at the cursor row so that the family commands act on it.
gfx::Point CTemplateClassesWnd::KeyboardMenuPoint() {
  const CZK470Doc* doc = GetDocument();
  const gfx::Point corner{win::kKeyboardMenuInset, win::kKeyboardMenuInset};
  if (doc == nullptr) return corner;
  const int first = doc->GetFirstVisibleTemplateRow();
  const int cursor = doc->GetTemplateCursorRow();
  if (cursor < first || cursor >= first + page_size_) StepCursor(0);
  // The value of first read above still holds: StepCursor(0) puts an outside cursor on the page's
  // first row, which never scrolls.
  context_slot_ = doc->GetTemplateCursorRow() - first;
  for (int i = 0; i < GetConfig()->GetChildCount(); ++i) {
    // The cast gives null for a child that is not a browser, and also for one that has no area, so
    // both are passed over.
    const auto* browser = dynamic_cast<const CTemplateBrowserArea*>(GetConfig()->GetChild(i)->GetArea());
    if (browser == nullptr || browser->Slot() != context_slot_) continue;
    const gfx::Rect& r = browser->StoredRect();
    return {r.left + win::kKeyboardMenuInset, r.top + win::kKeyboardMenuInset};
  }
  return corner;
}

void CTemplateClassesWnd::OnContextMenu(win::Window*, gfx::Point screen_point) {
  OpenTemplateClassMenu(*this, screen_point);
}

CTemplateClassesWnd* FindTemplateClassesWindow(const CViewAreaConfig* node) {
  return FindHostedWindow<CTemplateClassesWnd>(node);
}
