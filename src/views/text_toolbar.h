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
  std::string title;
  // Each button's tip is its command's tool-tip text; otherwise the buttons have none.
  bool tool_tips = false;
  // 0: the usual button width.
  int button_width = 0;
};

// Creates the flat bar inside frame, docked at the top (*dock_bar), its commands going to owner;
// nullptr when the bar cannot be created. User-interface thread only.
std::unique_ptr<win::TextToolBarWindow> CreateTextToolBar(CAreaFrameWnd& frame, win::Window& owner,
                                                          const TextToolBarPlan& plan, int* dock_bar);
