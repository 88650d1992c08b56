#pragma once

#include <cstdint>
#include <span>

#include "document/profile_keys.h"
#include "platform/ids.h"
#include "views/window_area.h"
#include "win/popup_menu.h"

namespace win {
class CommandTarget;
class Menu;
}  // namespace win
class CZK470Doc;

// What the template-review windows (beat page, template classes, template detail, pacemaker
// classes) share: the scale steps over the document's settings and the paging commands, both
// registered from a window's table, the context menu opened from the keyboard, and menus owned by
// the nearest window that is no child. Draws nothing. User-interface thread only.
class CReviewWnd : public CAreaWnd {
 public:
  // The scale steps of every review window.
  static constexpr int kCmdSpeedUp = cmd::kPageFaster;
  static constexpr int kCmdSpeedDown = cmd::kPageSlower;
  static constexpr int kCmdAmplitudeUp = cmd::kPageLarger;
  static constexpr int kCmdAmplitudeDown = cmd::kPageSmaller;
  // The channel distance steps are the review windows' own: no main-view command has them.
  static constexpr int kCmdDistanceUp = 32926;
  static constexpr int kCmdDistanceDown = 32927;
  // Moving a template class into another family, and deleting its beats.
  static constexpr int kCmdToNormal = 32933;
  static constexpr int kCmdToVES = 32934;
  static constexpr int kCmdToSVES = cmd::kValidationBatchESC;  // one number with the validation batch
  static constexpr int kCmdToArtefact = 32935;
  static constexpr int kCmdDeleteClass = 32954;
  // From a page's step buttons: wparam the row or slot, lparam 0 previous, 1 next member.
  static constexpr uint32_t kMsgStepMember = 1046;

  // A command that raises (delta 1) or lowers (delta -1) a setting index within 0..high, then
  // goes to the window's areas as an area message. idle_index is what the update pass reads when
  // there is no document.
  struct SettingStep {
    int id;
    int delta;
    SettingKey key;
    int high;
    int idle_index;
  };
  // A command that pages back (direction -1) or forward (1) by rows; 0 rows is the window's page.
  struct PagingCommand {
    int id;
    int direction;
    int rows;
  };

  using CAreaWnd::CAreaWnd;

  // Shift+F10 and the Menu key open the context menu at KeyboardMenuPoint.
  bool PreTranslateMessage(uint32_t message, win::WParam wparam, win::LParam lparam) override;

 protected:
  // The step a plain arrow key asks of a grid of templates: one to either side, a row of row_step
  // up or down; 0 for any other key, or with Ctrl or Alt held.
  static int ArrowKeyStep(int virtual_key, int row_step);
  // The step Ctrl+Left (-1) or Ctrl+Right (1) asks of the chosen template's shown beat, as the
  // arrows under its picture do; 0 for any other key.
  static int MemberKeyStep(int virtual_key);
  // For a context menu asked by keys: makes the window's selection the menu's subject and says
  // where the menu opens, in client coordinates. Base: near the top-left corner.
  virtual gfx::Point KeyboardMenuPoint() { return {win::kKeyboardMenuInset, win::kKeyboardMenuInset}; }
  void AddSettingSteps(std::span<const SettingStep> steps);
  void AddPagingCommands(std::span<const PagingCommand> commands);
  // The update pass of a paging command, and the paging itself.
  virtual bool CanPageBy(int direction) = 0;
  virtual void PageBy(int direction, int rows) = 0;

  // Owned by the nearest window that is no child, so that its commands take the main route; the
  // entries take their states along route (nullptr: the owner's).
  void TrackContextMenu(const win::Menu& menu, gfx::Point screen_point, win::CommandTarget* route);

 private:
  void StepSetting(const SettingStep& step);
};

// The window itself, or the nearest ancestor that is no child.
win::Window& MenuOwner(win::Window& window);

// The hosted window of type Wnd of the nearest window node at or above node; nullptr for none.
template <class Wnd>
Wnd* FindHostedWindow(const CViewAreaConfig* node) {
  for (const CViewAreaConfig* n = node; n != nullptr; n = n->GetParent()) {
    if (auto* area = dynamic_cast<CWindowArea*>(n->GetArea())) {
      if (auto* window = dynamic_cast<Wnd*>(area->GetHostedWindow())) return window;
    }
  }
  return nullptr;
}
