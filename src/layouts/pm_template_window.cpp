/*
 * Runs the pacemaker class page: it pages through the document's class rows, keeps one selected,
 * steps the current member of a class, and moves members or merges classes. Page rows count from
 * the first visible row, absolute rows from the start of the class list, and absolute =
 * FirstVisibleRow() + page row. Edits go through TBeatEditor; on success the class list or its
 * counts are updated, then the document is marked modified and its derived data invalid. The areas
 * learn of changes by broadcast messages. Menu commands read the context row when they run, so it
 * must be set beforehand.
 */
#include "layouts/pm_template_window.h"

#include <algorithm>
#include <array>

#include "analysis/editing/beat_editor.h"
#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "layouts/pm_template_area.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/text_toolbar.h"
#include "win/menu.h"
#include "win/popup_menu.h"
#include "win/toolbar_window.h"

namespace {

// Each id here also has an entry in the step table or the paging table below, which AddCommands
// registers; a new button needs one there or a command of its own.
constexpr win::TextToolBarWindow::ButtonText kToolBarTexts[] = {
    {CPMTemplateWnd::kCmdPageBack, "<<"},      {CPMTemplateWnd::kCmdStepBack, "<"},
    {CPMTemplateWnd::kCmdStepForward, ">"},    {CPMTemplateWnd::kCmdPageForward, ">>"},
    {CPMTemplateWnd::kCmdSpeedDown, "S-"},     {CPMTemplateWnd::kCmdSpeedUp, "S+"},
    {CPMTemplateWnd::kCmdAmplitudeDown, "A-"}, {CPMTemplateWnd::kCmdAmplitudeUp, "A+"},
    {CPMTemplateWnd::kCmdDistanceDown, "D-"},  {CPMTemplateWnd::kCmdDistanceUp, "D+"},
};

// The last two numbers of an entry agree with the upper clamp bound and the no-document value in
// SpeedIndex, AmplitudeIndex and DistanceIndex, so change them together.
constexpr CReviewWnd::SettingStep kPMTemplateSteps[] = {
    {CPMTemplateWnd::kCmdSpeedUp, 1, SettingKey::kResPMSpeed, 2, 1},
    {CPMTemplateWnd::kCmdSpeedDown, -1, SettingKey::kResPMSpeed, 2, 1},
    {CPMTemplateWnd::kCmdAmplitudeUp, 1, SettingKey::kResPMAmplitude, 3, 1},
    {CPMTemplateWnd::kCmdAmplitudeDown, -1, SettingKey::kResPMAmplitude, 3, 1},
    {CPMTemplateWnd::kCmdDistanceUp, 1, SettingKey::kPMDistance, 4, 2},
    {CPMTemplateWnd::kCmdDistanceDown, -1, SettingKey::kPMDistance, 4, 2},
};

// 0 rows: the page of twelve classes; a step is one row of four.
constexpr CReviewWnd::PagingCommand kPMTemplatePaging[] = {
    {CPMTemplateWnd::kCmdPageForward, 1, 0},
    {CPMTemplateWnd::kCmdPageBack, -1, 0},
    {CPMTemplateWnd::kCmdStepForward, 1, 4},
    {CPMTemplateWnd::kCmdStepBack, -1, 4},
};

}  // namespace

CPMTemplateWindowConfig::~CPMTemplateWindowConfig() = default;

std::unique_ptr<CAreaWnd> CPMTemplateWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CPMTemplateWnd>(this, document);
}

CPMTemplateWnd::CPMTemplateWnd(CWindowAreaConfig* config, CZK470Doc* document)
    : CReviewWnd(config, document) {
  AddCommands();
  TakeKeysOnClick();
}

CPMTemplateWnd::~CPMTemplateWnd() = default;

void CPMTemplateWnd::AddCommands() {
  AddPagingCommands(kPMTemplatePaging);
  AddSettingSteps(kPMTemplateSteps);

  // With 14 menu classes the move ids run from 33100 to 33113 and the merge ids from 33130 to
  // 33143. More than 30 classes would make the two ranges overlap.
  for (int k = 0; k < kMenuClasses; ++k) {
    // The handler captures k but reads context_row_ only when the command runs, so it acts on the
    // row set last.
    AddCommand(kCmdMoveFirst + k, [this, k] {
      const int member = GetCurrentMember(context_row_, false);
      if (member < 0) return;
      if (MovePMTemplateToClass(context_row_, member, k)) RefreshAreas();
    });
    AddCommand(kCmdMergeFirst + k, [this, k] {
      if (MergeRows(context_row_, k, true)) RefreshAreas();
    });
    const auto name = [this, k](win::CmdUI& ui) {
      ui.Enable(true);
      // Classes 0 to 12 take their names from the settings and are renewed at each update; class
      // 13 has a fixed resource string and keeps the text given when the menu was built.
      if (k <= 12 && GetDocument() != nullptr) ui.SetText(PacemakerClassName(*GetDocument(), k));
    };
    AddUpdate(kCmdMoveFirst + k, name);
    AddUpdate(kCmdMergeFirst + k, name);
  }
}

void CPMTemplateWnd::Attach(CBaseView* view) {
  CReviewWnd::Attach(view);
  drop_row_ = 0;
  context_row_ = 0;
}

std::unique_ptr<win::Window> CPMTemplateWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                           int* dock_bar) {
  return CreateTextToolBar(frame, *this,
                           {kToolBarTexts, kToolBarId, platform::LoadString(kToolBarTitleString)}, dock_bar);
}

int CPMTemplateWnd::RowCount() const {
  return GetDocument() == nullptr ? 0 : static_cast<int>(GetDocument()->GetPMTemplateClassList().size());
}

// Slot 0 of the row state is the first visible row and slot 1 the selected row, both absolute.
// They live in the document, so paging changes them there.
int CPMTemplateWnd::FirstVisibleRow() const {
  return GetDocument() == nullptr ? 0 : GetDocument()->GetPMRowState()[0];
}

int CPMTemplateWnd::SelectedRow() const {
  return GetDocument() == nullptr ? 0 : GetDocument()->GetPMRowState()[1];
}

const TPMTemplateClassEntry* CPMTemplateWnd::RowEntry(int row) const {
  if (GetDocument() == nullptr || row < 0) return nullptr;
  const std::vector<TPMTemplateClassEntry>& rows = GetDocument()->GetPMTemplateClassList();
  // With first visible row 12, page row 3 is absolute row 15. The result points into the class
  // list, so fetch it again after the list is rebuilt.
  const int absolute = FirstVisibleRow() + row;
  if (absolute < 0 || absolute >= static_cast<int>(rows.size())) return nullptr;
  return &rows[static_cast<size_t>(absolute)];
}

// Takes an absolute row and needs a document; MovePMTemplateToClass and MergeRows test for one
// before they call it. A class index outside the pacemaker classes also gives -1, so a result of 0
// or more can index the class arrays.
int CPMTemplateWnd::ClassOfRow(int absolute_row) const {
  const std::vector<TPMTemplateClassEntry>& rows = GetDocument()->GetPMTemplateClassList();
  if (absolute_row < 0 || absolute_row >= static_cast<int>(rows.size())) return -1;
  const int pm_class = rows[static_cast<size_t>(absolute_row)].class_index;
  return pm_class >= 0 && pm_class < TRecordingData::kPMClasses ? pm_class : -1;
}

int CPMTemplateWnd::GetCurrentMember(int row, bool want_position) const {
  const TPMTemplateClassEntry* entry = RowEntry(row);
  if (entry == nullptr || entry->kind == -1) return -1;
  if (entry->class_index < 0 || entry->class_index >= TRecordingData::kPMClasses) return -1;
  const TRecordingData& record = GetDocument()->GetRecordingData();
  const size_t c = static_cast<size_t>(entry->class_index);
  const TPMTemplateList& members = record.pm_classes[c];
  if (members.GetSize() == 0) return -1;
  // The stored index may lie past the end of the list, so it is limited for this read without
  // changing the record: with 5 members a stored 7 gives 4. The empty list must be ruled out
  // first, as its upper limit would be -1.
  const int member = std::clamp(record.pm_current[c], 0, members.GetSize() - 1);
  return want_position ? members.GetAt(member).GetPosition() : member;
}

void CPMTemplateWnd::StepMember(int row, int direction) {
  const TPMTemplateClassEntry* entry = RowEntry(row);
  if (entry == nullptr || entry->class_index < 0 || entry->class_index >= TRecordingData::kPMClasses) return;
  // A non-null entry implies a document, because RowEntry returns nullptr without one.
  CZK470Doc* doc = GetDocument();
  TRecordingData& record = doc->GetRecordingData();
  const size_t c = static_cast<size_t>(entry->class_index);
  const int count = record.pm_classes[c].GetSize();
  int32_t& current = record.pm_current[c];
  // Direction 0 goes back and 1 goes on. At either end nothing happens, not even a selection or a
  // modified mark: with 5 members, on from 3 gives 4, and on from 4 returns.
  if (direction == 0 && current > 0) {
    --current;
  } else if (direction == 1 && current < count - 1) {
    ++current;
  } else {
    return;
  }
  SelectRow(row);
  GetConfig()->GetRoot()->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(row), 0);
  doc->SetModifiedFlag();
  // Read after the step, so the document's position moves to the new member's spike. A row that
  // yields no member gives -1 and leaves the position alone.
  const int position = GetCurrentMember(row, true);
  if (position >= 0) doc->SetCurrentPosition(doc->SamplesToMs(SamplePos{position}), 0);
}

void CPMTemplateWnd::SelectRow(int row) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const int absolute = FirstVisibleRow() + row;
  std::array<int32_t, 3>& state = doc->GetPMRowState();
  // The row count limit keeps an empty place on the last page from being selected, and an
  // unchanged selection sends no messages.
  if (absolute == state[1] || absolute < 0 || absolute >= RowCount()) return;
  const int old = state[1];
  state[1] = absolute;
  CViewAreaConfig* root = GetConfig()->GetRoot();
  // The state is already updated here, so the old row's bar finds itself no longer selected. These
  // messages carry absolute rows, while the slot messages of StepMember and MergeRows carry page
  // rows.
  root->BroadcastUntilHandled(areamsg::kTemplateTitleBar, static_cast<win::WParam>(old), 0);
  root->BroadcastUntilHandled(areamsg::kTemplateTitleBar, static_cast<win::WParam>(absolute), 0);
}

bool CPMTemplateWnd::MovePMTemplateToClass(int row, int member, int k) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr || member < 0) return false;
  // k names a pacemaker class, not a row of this page: a class beyond the rows shown is a fine
  // target.
  if (k < 0 || k >= TRecordingData::kPMClasses) return false;
  const int source = ClassOfRow(FirstVisibleRow() + row);
  if (source < 0) return false;
  // Nothing returns between the begin and end of the wait cursor; the result is tested only
  // afterwards, so a failed edit restores the cursor too.
  win::Windows().BeginWaitCursor();
  TBeatEditor editor(*doc, 1);
  const int result = editor.MovePMTemplate(source, member, k);
  win::Windows().EndWaitCursor();
  if (result < 0) return false;
  // A move can change which rows exist, so the list is rebuilt here; repainting is left to the
  // caller, which calls RefreshAreas on true.
  doc->BuildPMTemplateClassList();
  doc->SetModifiedFlag();
  doc->SetDerivedDataValid(0);
  return true;
}

bool CPMTemplateWnd::MergeRows(int row, int target, bool target_is_class) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return false;
  const int source = ClassOfRow(FirstVisibleRow() + row);
  if (source < 0) return false;
  int target_class = -1;
  // A class target is checked against the class range directly and may be one without a row on the
  // page. A row target is a page row and must first be turned into its class.
  if (target_is_class) {
    if (target >= 0 && target < TRecordingData::kPMClasses) target_class = target;
  } else {
    target_class = ClassOfRow(FirstVisibleRow() + target);
  }
  if (target_class < 0) return false;
  win::Windows().BeginWaitCursor();
  TBeatEditor editor(*doc, 1);
  const int result = editor.MovePMClass(source, target_class);
  win::Windows().EndWaitCursor();
  if (result < 0) return false;
  // A menu merge rebuilds the list and its caller refreshes the page. A merge by dropping only
  // updates the counts, so rows keep their places and the two slots involved are all that needs
  // redrawing here.
  if (target_is_class) {
    doc->BuildPMTemplateClassList();
  } else {
    doc->UpdatePMTemplateClassCounts();
    CViewAreaConfig* root = GetConfig()->GetRoot();
    root->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(row), 0);
    root->BroadcastUntilHandled(areamsg::kTemplateSlotRect, static_cast<win::WParam>(target), 0);
  }
  doc->SetModifiedFlag();
  doc->SetDerivedDataValid(0);
  return true;
}

// The clamp keeps a stored setting within kSpeeds. Without a document index 1 applies, which is 25
// mm/s; for AmplitudeIndex the same index means 5 mm/mV.
int CPMTemplateWnd::SpeedIndex() const {
  return GetDocument() == nullptr
             ? 1
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kResPMSpeed), 0, 2);
}

int CPMTemplateWnd::AmplitudeIndex() const {
  return GetDocument() == nullptr
             ? 1
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kResPMAmplitude), 0, 3);
}

int CPMTemplateWnd::DistanceIndex() const {
  return GetDocument() == nullptr
             ? 2
             : std::clamp(GetDocument()->GetSettings().Int(SettingKey::kPMDistance), 0, 4);
}

// Classes 0 to 12 have a name key in the settings, and the test also bounds the index into
// kPacemakerNameKeys. 13 and 14 come from resource strings, and other numbers give an empty text.
std::string CPMTemplateWnd::PacemakerClassName(const CZK470Doc& document, int pm_class) {
  if (pm_class >= 0 && pm_class <= 12)
    return ShownPacemakerName(pm_class,
                              document.GetSettings().Text(kPacemakerNameKeys[static_cast<size_t>(pm_class)]));
  if (pm_class == 13) return platform::LoadString(kClassName13String);
  if (pm_class == 14) return platform::LoadString(kClassName14String);
  return {};
}

void CPMTemplateWnd::MoveFirstRow(int delta) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  int32_t& first = doc->GetPMRowState()[0];
  // The limit is the fixed kMaxFirstRow and not the row count; CanPageBy is what compares the page
  // with the rows there are.
  first = std::clamp(first + delta, 0, kMaxFirstRow);
  RefreshAreas();
}

bool CPMTemplateWnd::CanPageBy(int direction) {
  // With 30 rows, paging on is possible from first row 12 (24 < 30) but not from 24 (36 is past
  // the end).
  return direction > 0 ? FirstVisibleRow() + kPageRows < RowCount() : FirstVisibleRow() > 0;
}

void CPMTemplateWnd::PageBy(int direction, int rows) {
  // A count of 0 stands for a whole page of 12, as in the paging table; one step back is -1 * 4 =
  // -4 rows.
  MoveFirstRow(direction * (rows == 0 ? kPageRows : rows));
}

void CPMTemplateWnd::RefreshAreas() { GetConfig()->BroadcastAll(areamsg::kBeatPageRefresh, 0, 0); }

win::LResult CPMTemplateWnd::WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) {
  // wparam carries the page row and lparam the direction, 0 or 1, as StepMember takes them.
  if (message == kMsgStepMember) {
    StepMember(static_cast<int>(wparam), static_cast<int>(lparam));
    return 0;
  }
  return CReviewWnd::WindowProc(message, wparam, lparam);
}

void CPMTemplateWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  // The message carries the address of this call's own point, so receivers must copy it if they
  // need it later. The areas hear of the press before the base class handles it.
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CReviewWnd::OnLButtonDown(flags, point);
}

void CPMTemplateWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
}

void CPMTemplateWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CPMTemplateWnd::OnRButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kRightButtonUp, flags, reinterpret_cast<win::LParam>(&point));
}

void CPMTemplateWnd::OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) {
  // Asked before the plain arrows, since Ctrl+Left and Ctrl+Right use the same keys.
  if (const int member_step = MemberKeyStep(virtual_key); member_step != 0) {
    StepSelectedMember(member_step);
    return;
  }
  const int delta = ArrowKeyStep(virtual_key, kRowStep);
  if (delta == 0) {
    CReviewWnd::OnKeyDown(virtual_key, repeat, flags);
    return;
  }
  StepSelection(delta);
}

void CPMTemplateWnd::StepSelection(int delta) {
  CZK470Doc* doc = GetDocument();
  const int rows = RowCount();
  if (doc == nullptr || rows == 0) return;
  const int first = FirstVisibleRow();
  const int old = SelectedRow();
  // A selection off the page starts from the page's first row.
  const int from = old >= first && old < first + kPageRows ? old : first;
  const int row = std::clamp(from + delta, 0, rows - 1);
  // The page moves in whole rows of four until it holds the target: from first row 0 with row 10
  // selected, Down gives row 14 and a new first row of 4.
  int new_first = first;
  while (row < new_first) new_first = std::max(new_first - kRowStep, 0);
  while (row >= new_first + kPageRows) new_first += kRowStep;
  if (new_first != first) {
    // The selection is stored first because MoveFirstRow refreshes the areas, which then draw with
    // the new selection. That refresh replaces the title bar messages of SelectRow.
    doc->GetPMRowState()[1] = row;
    MoveFirstRow(new_first - first);
    return;
  }
  SelectRow(row - first);
}

void CPMTemplateWnd::StepSelectedMember(int direction) {
  if (GetDocument() == nullptr) return;
  const int first = FirstVisibleRow();
  // A step of 0 from a selection off the page selects the page's first row. It may also move the
  // page, so the first visible row is read again for the page row below.
  if (SelectedRow() < first || SelectedRow() >= first + kPageRows) StepSelection(0);
  // The step buttons' direction: 0 back, 1 on.
  StepMember(SelectedRow() - FirstVisibleRow(), direction > 0 ? 1 : 0);
}

gfx::Point CPMTemplateWnd::KeyboardMenuPoint() {
  const gfx::Point corner{win::kKeyboardMenuInset, win::kKeyboardMenuInset};
  if (GetDocument() == nullptr) return corner;
  const int first = FirstVisibleRow();
  if (SelectedRow() < first || SelectedRow() >= first + kPageRows) StepSelection(0);
  // The menu commands act on the context row, so it is set to the selected row's page row before
  // the menu opens.
  context_row_ = SelectedRow() - first;
  for (int i = 0; i < GetConfig()->GetChildCount(); ++i) {
    // Children that are not class areas fail the cast and are skipped; if none shows the row, the
    // menu opens at the window's corner.
    const auto* area = dynamic_cast<const CPMTemplateArea*>(GetConfig()->GetChild(i)->GetArea());
    if (area == nullptr || area->Row() != context_row_) continue;
    const gfx::Rect& r = area->StoredRect();
    return {r.left + win::kKeyboardMenuInset, r.top + win::kKeyboardMenuInset};
  }
  return corner;
}

void CPMTemplateWnd::OnContextMenu(win::Window*, gfx::Point screen_point) {
  // Texts come from the update pass: the class names as they stand, keeping the key letters
  // given here.
  win::Menu menu;
  win::Menu& move = menu.AppendPopup(platform::LoadString(kMoveMenuString));
  win::Menu& merge = menu.AppendPopup(platform::LoadString(kMergeMenuString));
  // The ids are those registered in AddCommands, so choosing an item runs the handler with the
  // same k.
  for (int k = 0; k < kMenuClasses; ++k) {
    const std::string name = GetDocument() != nullptr ? PacemakerClassName(*GetDocument(), k) : std::string{};
    move.AppendItem(kCmdMoveFirst + k, name);
    merge.AppendItem(kCmdMergeFirst + k, name);
  }
  // Key letters are given once the items have their texts, separately for each submenu and for the
  // top menu.
  win::GiveKeyLetters(move);
  win::GiveKeyLetters(merge);
  win::GiveKeyLetters(menu);
  TrackContextMenu(menu, screen_point, this);
}

CPMTemplateWnd* FindPMTemplateWindow(const CViewAreaConfig* node) {
  return FindHostedWindow<CPMTemplateWnd>(node);
}
