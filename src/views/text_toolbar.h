#pragma once

#include <memory>
#include <span>
#include <string>

#include "win/toolbar_window.h"

class CAreaFrameWnd;

// The bar of a hosted window whose buttons show short texts: the rows in the bar's order, a row
// with id 0 a separator.
struct TextToolBarPlan {
  std::span<const win::TextToolBarWindow::ButtonText> rows;
  int bar_id = 0;
  // Initialised so that a plan may leave it out by name without a warning.
  std::string title = {};
  // Each button's tip is its command's tool-tip text; otherwise the buttons have none.
  bool tool_tips = false;
  // 0: the usual button width.
  int button_width = 0;
  // For a window whose tips are its own strings rather than its commands' ones: wins over tool_tips.
  std::string (*tip_of)(int id) = nullptr;
};

// Creates the flat bar inside frame, docked at the top (*dock_bar), its commands going to owner;
// nullptr when the bar cannot be created. User-interface thread only.
std::unique_ptr<win::TextToolBarWindow> CreateTextToolBar(CAreaFrameWnd& frame, win::Window& owner,
                                                          const TextToolBarPlan& plan, int* dock_bar);
