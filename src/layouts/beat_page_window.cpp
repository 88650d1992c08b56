/*
 * Turns the beat page's toolbar, menu, key and mouse input into changes of the document's
 * settings, the first visible row or the labels of beats. The window keeps no selection itself: it
 * broadcasts messages through its config node, and the areas below answer by writing through
 * lparam. Paging changes the first row and then tells the areas to refresh. Relabelling collects
 * the selected beats, runs one edit per beat and has the matching cell renewed after each.
 */
#include "layouts/beat_page_window.h"

#include <string>

#include "analysis/editing/template_class_edits.h"
#include "document/beat_class.h"
#include "document/display_mode.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "views/area_messages.h"
#include "views/beat_edit_request.h"
#include "views/context_menu_table.h"
#include "views/hit_record.h"
#include "views/text_toolbar.h"
#include "win/toolbar_window.h"

namespace {

// Toolbar 1028 has no pictures of its own: each button shows a short text; 0 is a separator.
constexpr win::TextToolBarWindow::ButtonText kBeatPageToolBarRows[] = {
    {CBeatPageWnd::kCmdTemplateClasses, "^"}, {0, ""}, {CBeatPageWnd::kCmdPageBack, "<<"},
    {CBeatPageWnd::kCmdPageForward, ">>"},    {0, ""}, {CBeatPageWnd::kCmdSpeedDown, "S-"},
    {CBeatPageWnd::kCmdSpeedUp, "S+"},        {0, ""}, {CBeatPageWnd::kCmdAmplitudeUp, "A+"},
    {CBeatPageWnd::kCmdAmplitudeDown, "A-"},  {0, ""}, {CBeatPageWnd::kCmdDistanceUp, "D+"},
    {CBeatPageWnd::kCmdDistanceDown, "D-"},
};

// Sub-menu 0 of menu 208; the n-th entry (separators not counted) takes string kMenuTextFirst + n.
constexpr ContextMenuRow kContextMenu[] = {
    {CBeatPageWnd::kCmdNormal, "&Normal", "&Normal", {}},
    {CBeatPageWnd::kCmdSVES, "&SVES", "&SVES", {}},
    {CBeatPageWnd::kCmdVES, "&VES", "&VES", {}},
    {CBeatPageWnd::kCmdArtefact, "&Artefact", "&Artefakt", {}},
    {0, nullptr, nullptr, {}},
    {CBeatPageWnd::kCmdDeleteBeat, "&Delete beat", "Schlag &löschen", {}},
    {0, nullptr, nullptr, {}},
    {CBeatPageWnd::kCmdPreviousBeat, "&Previous beat", "V&orheriger Schlag", {}},
    {CBeatPageWnd::kCmdNextBeat, "Ne&xt beat", "Nä&chster Schlag", {}},
    {0, nullptr, nullptr, {}},
    {CBeatPageWnd::kCmdTemplateClasses, "&Template classes", "Schlag&klassen", {}},
};

// Each pair of commands moves one stored index down or up by one. The top indices, 3, 3 and 4, fit
// the four speeds, four gains and five distance factors of CBeatPageArea, so a longer table there
// needs a higher maximum here.
constexpr CReviewWnd::SettingStep kBeatPageSteps[] = {
    {CBeatPageWnd::kCmdSpeedDown, -1, SettingKey::kResDetailsSpeed, CBeatPageWnd::kMaxSpeedIndex, 0},
    {CBeatPageWnd::kCmdSpeedUp, 1, SettingKey::kResDetailsSpeed, CBeatPageWnd::kMaxSpeedIndex, 0},
    {CBeatPageWnd::kCmdAmplitudeUp, 1, SettingKey::kResDetailsAmplitude, CBeatPageWnd::kMaxAmplitudeIndex, 0},
    {CBeatPageWnd::kCmdAmplitudeDown, -1, SettingKey::kResDetailsAmplitude, CBeatPageWnd::kMaxAmplitudeIndex,
     0},
    {CBeatPageWnd::kCmdDistanceUp, 1, SettingKey::kTemplatesDetailsDistance, CBeatPageWnd::kMaxDistanceIndex,
     0},
    {CBeatPageWnd::kCmdDistanceDown, -1, SettingKey::kTemplatesDetailsDistance,
     CBeatPageWnd::kMaxDistanceIndex, 0},
};

// A page is as many rows as the page area shows.
constexpr CReviewWnd::PagingCommand kBeatPagePaging[] = {
    {CBeatPageWnd::kCmdPageBack, -1, 0},
    {CBeatPageWnd::kCmdPageForward, 1, 0},
};

}  // namespace

CBeatPageWindowConfig::~CBeatPageWindowConfig() = default;

std::unique_ptr<CAreaWnd> CBeatPageWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CBeatPageWnd>(this, document);
}

// The registered handlers capture this, so they may run only while the window lives.
CBeatPageWnd::CBeatPageWnd(CWindowAreaConfig* config, CZK470Doc* document) : CReviewWnd(config, document) {
  RegisterCommands();
  TakeKeysOnClick();
}

CBeatPageWnd::~CBeatPageWnd() = default;

// The areas answer by writing into the local value, so they must do it before the broadcast
// returns. When no area answers, initial comes back unchanged; callers pick it to mean "nothing
// known", such as -1 for a class or 0 for a count.
int CBeatPageWnd::Ask(uint32_t message, int initial) {
  int value = initial;
  GetConfig()->BroadcastUntilHandled(message, 0, reinterpret_cast<win::LParam>(&value));
  return value;
}

void CBeatPageWnd::RegisterCommands() {
  AddCommand(kCmdTemplateClasses, [this] {
    CZK470Doc* doc = GetDocument();
    // The document gets its final state first: relabels committed, class scrolled, mode set. The
    // views are told last because they react to what they then find there.
    analysis::CommitPendingRelabels(*doc);
    doc->ScrollTemplateClassIntoView();
    doc->SetDisplayMode(DisplayMode::kTemplateClasses);
    // The main view changes the layout under this window: nothing may follow.
    doc->UpdateAllViews(nullptr, hint::kDisplayModeChanged);
  });
  AddUpdate(kCmdTemplateClasses, [](win::CmdUI& ui) { ui.Enable(true); });

  AddPagingCommands(kBeatPagePaging);
  AddSettingSteps(kBeatPageSteps);

  // Joins the menu command, the class its radio mark stands for and the command passed to the edit
  // target. The edit commands follow the order normal, VES, SVES, artefact, which is not the order
  // of the menu.
  struct Relabel {
    int id;
    int beat_class;
    int edit_command;
  };
  for (const Relabel relabel :
       {Relabel{kCmdNormal, kClassNormal, 32845}, Relabel{kCmdVES, kClassVES, 32846},
        Relabel{kCmdSVES, kClassSVES, 32847}, Relabel{kCmdArtefact, kClassArtefact, 32848}}) {
    // The row is captured by value, since the loop variable is gone when the command runs.
    AddCommand(relabel.id, [this, relabel] { RelabelSelection(relabel.beat_class, relabel.edit_command); });
    AddUpdate(relabel.id, [this, relabel](win::CmdUI& ui) {
      ui.Enable(true);
      // The mark follows the cursor's beat alone, even when several cells are selected.
      ui.SetRadio(Ask(areamsg::kBeatPageCursorClass, -1) == relabel.beat_class);
    });
  }

  AddCommand(kCmdPreviousBeat, [this] { GetConfig()->BroadcastAll(kMsgPreviousBeat, 0, 0); });
  AddCommand(kCmdNextBeat, [this] { GetConfig()->BroadcastAll(kMsgNextBeat, 0, 0); });
  // The entries stay as the route found them.
  AddUpdate(kCmdPreviousBeat, [](win::CmdUI&) {});
  AddUpdate(kCmdNextBeat, [](win::CmdUI&) {});

  // Sent from the root of the layout, because the window that deletes is not among this window's
  // own areas.
  AddCommand(kCmdDeleteBeat,
             [this] { GetConfig()->GetRoot()->BroadcastAll(areamsg::kDeleteBeatAtCursor, 0, 0); });
  // Enabled for exactly one selected cell; with none, several or no answer the entry is grey.
  AddUpdate(kCmdDeleteBeat,
            [this](win::CmdUI& ui) { ui.Enable(Ask(areamsg::kBeatPageSelectionCount, 0) == 1); });
}

// Takes a signed number of rows and checks no limit, so callers must ask CanPageBy first. The row
// changes before the broadcast because the areas read it while refreshing.
void CBeatPageWnd::MoveFirstRow(int rows) {
  first_row_ += rows;
  GetConfig()->BroadcastAll(areamsg::kBeatPageRefresh, 0, 0);
}

// Going back needs only the first row. Whether beats follow the page is known to the page area,
// and no answer counts as no next page.
bool CBeatPageWnd::CanPageBy(int direction) {
  return direction < 0 ? first_row_ > 0 : Ask(areamsg::kBeatPageHasNext, 0) != 0;
}

// The rows argument is ignored; the area's own row count decides, or 5 without an answer. From row
// 10, one page back gives 10 - 5 = 5, the next gives 0, and there CanPageBy stops further steps.
void CBeatPageWnd::PageBy(int direction, int) {
  if (CanPageBy(direction)) MoveFirstRow(direction * Ask(areamsg::kBeatPageRows, 5));
}

// The cursor's beat decides whether anything happens: if it already has the class, the call ends,
// whatever the other selected beats are. Otherwise each selected beat gets its own edit request.
void CBeatPageWnd::RelabelSelection(int beat_class, int edit_command) {
  CZK470Doc* doc = GetDocument();
  if (Ask(areamsg::kBeatPageCursorClass, -1) == beat_class) return;
  CBeatEditTarget* target = edit_target_;
  if (target == nullptr) return;
  // Collected in full before the first edit, so the loop works on a fixed list while the edits
  // change the page.
  std::vector<CHitRecord> records;
  GetConfig()->BroadcastUntilHandled(kMsgSelectionRecords, 0, reinterpret_cast<win::LParam>(&records));
  // Kept in a local because an edit may destroy this window. The check after each edit looks the
  // handle up and compares pointers, so it touches no member of a window that may be gone.
  const win::WindowHandle handle = Handle();
  for (size_t i = 0; i < records.size(); ++i) {
    const CHitRecord& record = records[i];
    // A negative position marks a record without a beat to edit. It still uses up its index: if
    // the second of three is skipped, the others renew as 0 and 2.
    if (record.position < SamplePos(0)) continue;
    TBeatEditRequest request;
    request.window = static_cast<int32_t>(handle);
    request.x = 0;
    request.y = 0;
    request.off_beat = CHitRecord::kBeat;
    request.position = record.position;
    request.beat_index = record.index;
    request.key_flags = 0;
    request.direct = 1;
    request.command = edit_command;
    request.not_in_selected_class = doc->IsBeatInSelectedTemplateClass(record.index) ? 0 : 1;
    request.beat_class = -1;
    target->ExecuteCommand(*doc, request);
    // The engine may have changed the screen under this window.
    if (win::Window::FromHandle(handle) != this) return;
    // The beat index and its place in the selection, read by the area during the broadcast.
    int renew[2] = {record.index, static_cast<int>(i)};
    GetConfig()->BroadcastUntilHandled(areamsg::kBeatPageRenewEntry, 0, reinterpret_cast<win::LParam>(renew));
  }
  GetConfig()->BroadcastUntilHandled(areamsg::kBeatPageSelectEntry, 0, 0);
}

void CBeatPageWnd::Attach(CBaseView* view) {
  CReviewWnd::Attach(view);
  const int pending = GetDocument()->GetViewFields().pending_beat_in_class;
  if (pending == -1) return;
  const int rows = Ask(areamsg::kBeatPageRows, 0);
  const int columns = Ask(areamsg::kBeatPageColumns, 0);
  // With zero rows the loop below would never advance. It moves by whole pages until the pending
  // entry is visible: entry 250 with 20 columns and 5 rows passes 100 and 200, stops below 300 and
  // leaves first row 10, a page holding entries 200 to 299.
  if (rows <= 0 || columns <= 0) return;
  while (pending >= columns * (first_row_ + rows)) first_row_ += rows;
}

std::unique_ptr<win::Window> CBeatPageWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                         int* dock_bar) {
  return CreateTextToolBar(
      frame, *this, {kBeatPageToolBarRows, kToolBarId, platform::LoadString(kToolBarTitleString), true},
      dock_bar);
}

// The areas see the press before the base class handles it. As in the other mouse handlers, lparam
// points to this call's own point, so an area must copy what it needs later.
void CBeatPageWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CReviewWnd::OnLButtonDown(flags, point);
}

// Sent for every move, with or without a button down; the areas must know themselves whether a
// selection is running.
void CBeatPageWnd::OnMouseMove(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kMouseMove, flags, reinterpret_cast<win::LParam>(&point));
  CReviewWnd::OnMouseMove(flags, point);
}

void CBeatPageWnd::OnLButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&point));
  CReviewWnd::OnLButtonUp(flags, point);
}

void CBeatPageWnd::OnRButtonDown(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kRightButtonDown, flags, reinterpret_cast<win::LParam>(&point));
  CReviewWnd::OnRButtonDown(flags, point);
}

void CBeatPageWnd::OnRButtonUp(unsigned flags, gfx::Point point) {
  GetConfig()->BroadcastAll(areamsg::kRightButtonUp, flags, reinterpret_cast<win::LParam>(&point));
  CReviewWnd::OnRButtonUp(flags, point);
}

win::Menu CBeatPageWnd::BuildContextMenu() { return BuildTableMenu(kContextMenu, kMenuTextFirst); }

std::span<const platform::TextRow> CBeatPageWnd::ContextMenuTexts() {
  // Filled on the first call and kept, so the returned span stays valid.
  static const std::vector<platform::TextRow> kRows = TableMenuTexts(kContextMenu, kMenuTextFirst);
  return kRows;
}

void CBeatPageWnd::OnContextMenu(win::Window*, gfx::Point screen_point) {
  TrackContextMenu(BuildContextMenu(), screen_point, nullptr);
}

CBeatPageWnd* FindBeatPageWindow(const CViewAreaConfig* node) { return FindHostedWindow<CBeatPageWnd>(node); }

int CBeatPageWnd::PageKeyCommand(int virtual_key) {
  if (virtual_key == win::kVkNext) return kCmdPageForward;
  if (virtual_key == win::kVkPrior) return kCmdPageBack;
  return CReviewWnd::PageKeyCommand(virtual_key);
}
