/*
 * Gives the review windows their common commands and keys. Registration turns each table entry
 * into a command handler and an update handler; a scale step then changes the document's setting
 * and broadcasts its id to the areas, while paging goes to the derived window's PageBy. A keyboard
 * request for the context menu takes the same OnContextMenu path as the mouse, at a point the
 * window chooses.
 */
#include "layouts/review_window.h"

#include <algorithm>

#include "document/zk470_doc.h"
#include "win/menu.h"
#include "win/popup_menu.h"

void CReviewWnd::AddSettingSteps(std::span<const SettingStep> steps) {
  for (const SettingStep& step : steps) {
    // The handlers outlive this loop, so they hold a copy of the entry and not a reference.
    AddCommand(step.id, [this, step] { StepSetting(step); });
    AddUpdate(step.id, [this, step](win::CmdUI& ui) {
      const CZK470Doc* doc = GetDocument();
      const int index =
          doc == nullptr ? step.idle_index : std::clamp(doc->GetSettings().Int(step.key), 0, step.high);
      ui.Enable(step.delta > 0 ? index < step.high : index > 0);
    });
  }
}

void CReviewWnd::StepSetting(const SettingStep& step) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const int value = doc->GetSettings().Int(step.key);
  if (step.delta > 0 ? value >= step.high : value <= 0) return;
  doc->GetSettings().SetInt(step.key, value + step.delta);
  // Sent after the new value is stored, so areas that read the setting now see it.
  GetConfig()->BroadcastAll(static_cast<uint32_t>(step.id), 0, 0);
}

void CReviewWnd::AddPagingCommands(std::span<const PagingCommand> commands) {
  for (const PagingCommand& command : commands) {
    AddCommand(command.id, [this, command] { PageBy(command.direction, command.rows); });
    AddUpdate(command.id, [this, command](win::CmdUI& ui) { ui.Enable(CanPageBy(command.direction)); });
  }
}

bool CReviewWnd::PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) {
  if (!win::IsContextMenuRequest(message, wparam))
    return CAreaWnd::PreTranslateMessage(message, wparam, lparam);
  // Must stay alive until OnContextMenu returns.
  const win::MenuByKeysScope by_keys;
  OnContextMenu(this, ClientToScreen(KeyboardMenuPoint()));
  return true;
}

void CReviewWnd::TrackContextMenu(const win::Menu& menu, gfx::Point screen_point, win::CommandTarget* route) {
  win::TrackPopupMenu(menu, win::kTpmLeftAlign | win::kTpmRightButton, screen_point.x, screen_point.y,
                      MenuOwner(*this), route);
}

win::Window& MenuOwner(win::Window& window) {
  win::Window* owner = &window;
  while (owner->IsChild() && owner->GetParent() != nullptr) owner = owner->GetParent();
  return *owner;
}

int CReviewWnd::MemberKeyStep(int virtual_key) {
  const win::WindowSystem& windows = win::Windows();
  // AltGr reports as Ctrl plus Alt, so the Alt test excludes it too.
  if (!windows.IsKeyDown(win::kVkControl) || windows.IsKeyDown(win::kVkMenu)) return 0;
  if (virtual_key == win::kVkLeft) return -1;
  if (virtual_key == win::kVkRight) return 1;
  return 0;
}

int CReviewWnd::ArrowKeyStep(int virtual_key, int row_step) {
  const win::WindowSystem& windows = win::Windows();
  if (windows.IsKeyDown(win::kVkControl) || windows.IsKeyDown(win::kVkMenu)) return 0;
  if (virtual_key == win::kVkLeft) return -1;
  if (virtual_key == win::kVkRight) return 1;
  if (virtual_key == win::kVkUp) return -row_step;
  if (virtual_key == win::kVkDown) return row_step;
  return 0;
}
