#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "layouts/review_window.h"
#include "layouts/template_browser_area.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "views/beat_edit_target.h"
#include "views/window_area.h"
#include "win/menu.h"

class CZK470Doc;

// The window node of the beat page: hosts a CBeatPageWnd over a pixel grid and the beat page area.
class CBeatPageWindowConfig : public CWindowAreaConfig {
 public:
  using CWindowAreaConfig::CWindowAreaConfig;
  ~CBeatPageWindowConfig() override;

  std::string_view GetClassName() const override { return "CBeatPageWindowConfig"; }
  std::unique_ptr<CAreaWnd> CreateWindow(CZK470Doc* document) override;
};

// The beat page of one template class: pages through the class, changes time scale, gain and
// channel distance of the page ("Details-" settings of the document), relabels the selected
// beats through its edit target, asks the strip window of the layout to delete the current beat and
// leads back to the template classes screen. Draws nothing itself; its areas draw. firstRow is
// the first row of 20 beats shown, a multiple of 5; the beat page area reads and writes it.
// User-interface thread only.
class CBeatPageWnd : public CReviewWnd {
 public:
  static constexpr int kCmdTemplateClasses = 32925;
  // Its own paging ids; the class pages page with the shared page commands.
  static constexpr int kCmdPageBack = 32945;
  static constexpr int kCmdPageForward = 32946;
  static constexpr int kCmdNormal = 32936;
  static constexpr int kCmdVES = 32937;
  // The page's own SVES relabel shares its id with the main view's ST statistic.
  static constexpr int kCmdSVES = cmd::kSTStatistic;
  static constexpr int kCmdArtefact = 32938;
  static constexpr int kCmdPreviousBeat = cmd::kPreviousEvent;
  static constexpr int kCmdNextBeat = cmd::kNextEvent;
  static constexpr int kCmdDeleteBeat = 32944;
  // The area messages of the keyboard steps.
  static constexpr uint32_t kMsgPreviousBeat = 32787;
  static constexpr uint32_t kMsgNextBeat = 32788;
  // Ask: lparam std::vector<CHitRecord>*, one record appended per selected cell.
  static constexpr uint32_t kMsgSelectionRecords = 1032;

  static constexpr int kToolBarId = 1028;
  static constexpr int kMenuId = 208;
  static constexpr int kToolBarTitleString = templatetext::kTitleString;
  // The entries of the context menu take their texts from strings from here on, one per entry.
  static constexpr int kMenuTextFirst = 15487;
  static constexpr int kMaxSpeedIndex = 3;
  static constexpr int kMaxAmplitudeIndex = 3;
  static constexpr int kMaxDistanceIndex = 4;

  CBeatPageWnd(CWindowAreaConfig* config, CZK470Doc* document);
  ~CBeatPageWnd() override;

  std::unique_ptr<win::Window> CreateToolBar(CAreaFrameWnd& frame, uint32_t* style, int* dock_bar) override;
  void Attach(CBaseView* view) override;

  int GetFirstRow() const { return first_row_; }
  void SetFirstRow(int row) { first_row_ = row; }
  // The selected cells' beats relabelled to beat_class with the edit command of that class.
  void RelabelSelection(int beat_class, int edit_command);
  // Where the relabels go; not owned. The page starts with the analysis target; nullptr turns
  // relabelling off.
  void SetEditTarget(CBeatEditTarget* target) { edit_target_ = target; }

  // Sub-menu 0 of menu 208, with the texts of the serving pack.
  static win::Menu BuildContextMenu();
  // The menu's entry texts, English and German side by side, for the resource packs: built once
  // from the menu's table, so that a pack that takes them twice sees the same rows.
  static std::span<const platform::TextRow> ContextMenuTexts();

  std::string_view ClassName() const override { return "BeatPageWnd"; }
  // PageUp and PageDown run the page's own "<<" and ">>".
  int PageKeyCommand(int virtual_key) override;

 protected:
  void OnLButtonDown(unsigned flags, gfx::Point point) override;
  void OnMouseMove(unsigned flags, gfx::Point point) override;
  void OnLButtonUp(unsigned flags, gfx::Point point) override;
  void OnRButtonDown(unsigned flags, gfx::Point point) override;
  void OnRButtonUp(unsigned flags, gfx::Point point) override;
  void OnContextMenu(win::Window* window, gfx::Point screen_point) override;
  bool CanPageBy(int direction) override;
  void PageBy(int direction, int rows) override;

 private:
  void RegisterCommands();
  int Ask(uint32_t message, int initial);
  void MoveFirstRow(int rows);

  int first_row_ = 0;
  CBeatEditTarget* edit_target_ = &AnalysisBeatEditTarget();
};

// The hosted window of an area inside the beat page window; nullptr elsewhere.
CBeatPageWnd* FindBeatPageWindow(const CViewAreaConfig* node);
