/*
 * Turns a plan of rows into a docked toolbar in two passes: the first collects the button texts
 * the bar is constructed with, the second fills its model with buttons and separators in the same
 * order. The window is created last, because its width is asked of the bar once the buttons are
 * in.
 */
#include "views/text_toolbar.h"

#include <vector>

#include "views/view_resources.h"
#include "views/window_area.h"

std::unique_ptr<win::TextToolBarWindow> CreateTextToolBar(CAreaFrameWnd& frame, win::Window& owner,
                                                          const TextToolBarPlan& plan, int* dock_bar) {
  std::vector<win::TextToolBarWindow::ButtonText> texts;
  for (const win::TextToolBarWindow::ButtonText& row : plan.rows)
    if (row.id != 0) texts.push_back(row);
  auto bar = std::make_unique<win::TextToolBarWindow>(texts);
  if (plan.button_width > 0) bar->SetButtonWidth(plan.button_width);
  win::ToolBarModel& model = bar->Model();
  for (const win::TextToolBarWindow::ButtonText& row : plan.rows) {
    // A tip_of function is preferred over tool_tips, whose tips come from the commands' own
    // prompts.
    if (row.id == 0)
      model.AddSeparator();
    else if (plan.tip_of != nullptr)
      model.AddButton(row.id, -1, win::ToolButtonStyle::kButton, plan.tip_of(row.id));
    else
      model.AddButton(row.id, -1, win::ToolButtonStyle::kButton,
                      plan.tool_tips ? ToolTipOfCommand(row.id) : std::string{});
  }
  *dock_bar = kDockBarTop;
  // On failure the bar goes with its pointer, but *dock_bar has been written already.
  if (!bar->CreateToolBar(frame, {0, 0, bar->NeededWidth(), win::ToolBarWindow::kBarHeight}, plan.bar_id,
                          win::kTbStyleFlat, &owner))
    return nullptr;
  bar->SetWindowText(plan.title);
  bar->UpdateButtons();
  return bar;
}
