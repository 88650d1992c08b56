#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "document/pm_template_list.h"
#include "layouts/layout_ids.h"
#include "layouts/review_window.h"
#include "layouts/template_browser_area.h"
#include "platform/ids.h"
#include "views/window_area.h"

class CZK470Doc;

// The window node of the pacemaker class page: hosts a CPMTemplateWnd whose twelve children are
// the class areas of the page.
class CPMTemplateWindowConfig : public CWindowAreaConfig {
 public:
  using CWindowAreaConfig::CWindowAreaConfig;
  ~CPMTemplateWindowConfig() override;

  std::string_view GetClassName() const override { return "CPMTemplateWindowConfig"; }
  std::unique_ptr<CAreaWnd> CreateWindow(CZK470Doc* document) override;
};

// The pacemaker class page: twelve classes at a time out of the document's class rows. Pages
// through the rows, changes speed, gain and channel distance of the strips, steps the current
// member of a class, moves a member or merges a class into another (context menu, or dragging one
// area onto another). The rows, the first visible and the selected row are the document's; the
// context and drop rows are this window's. User-interface thread only.
class CPMTemplateWnd : public CReviewWnd {
 public:
  static constexpr int kPageRows = 12;
  // Classes in one row of the page.
  static constexpr int kRowStep = 4;
  static constexpr int kMaxFirstRow = 880;
  static constexpr int kCmdPageForward = cmd::kNextPageOfPage;
  static constexpr int kCmdPageBack = cmd::kPreviousPageOfPage;
  static constexpr int kCmdStepForward = cmd::kNextRow;
  static constexpr int kCmdStepBack = cmd::kPreviousRow;
  // Move the context row's current member to pacemaker class k, and merge its class into k.
  static constexpr int kCmdMoveFirst = 33100;
  static constexpr int kCmdMergeFirst = 33130;
  static constexpr int kMenuClasses = 14;
  static constexpr int kToolBarId = 278;
  static constexpr int kToolBarTitleString = templatetext::kTitleString;
  static constexpr int kClassName13String = layout_ids::kPMClass13Name;
  static constexpr int kClassName14String = layout_ids::kPMClass14Name;
  static constexpr int kMoveMenuString = 16010;
  static constexpr int kMergeMenuString = 16011;
  // Paper speed (mm/s) and gain (mm/mV) by index.
  static constexpr double kSpeeds[3] = {12.5, 25.0, 50.0};
  static constexpr double kAmplitudes[4] = {2.5, 5.0, 10.0, 20.0};

  CPMTemplateWnd(CWindowAreaConfig* config, CZK470Doc* document);
  ~CPMTemplateWnd() override;

  void Attach(CBaseView* view) override;
  std::unique_ptr<win::Window> CreateToolBar(CAreaFrameWnd& frame, uint32_t* style, int* dock_bar) override;

  // The class row shown in page row `row`; nullptr for none.
  const TPMTemplateClassEntry* RowEntry(int row) const;
  int RowCount() const;
  int FirstVisibleRow() const;
  int SelectedRow() const;
  // Member index (or with want_position its spike position) of the row's current member; -1 for
  // no row or an empty class.
  int GetCurrentMember(int row, bool want_position) const;
  void StepMember(int row, int direction);
  // The page row becomes the selected row (unless it is, or has no class row); the title bars of
  // the old and new selection are redrawn.
  void SelectRow(int row);
  // k names a pacemaker class. True when the editor moved the member.
  bool MovePMTemplateToClass(int row, int member, int k);
  // target: a pacemaker class (target_is_class) or a page row (drag and drop). True on a merge.
  bool MergeRows(int row, int target, bool target_is_class);

  int GetContextRow() const { return context_row_; }
  void SetContextRow(int row) { context_row_ = row; }
  int GetDropRow() const { return drop_row_; }
  void SetDropRow(int row) { drop_row_ = row; }

  int SpeedIndex() const;
  int AmplitudeIndex() const;
  int DistanceIndex() const;
  double Speed() const { return kSpeeds[SpeedIndex()]; }
  double Amplitude() const { return kAmplitudes[AmplitudeIndex()]; }

  // The header text of a pacemaker class.
  static std::string PacemakerClassName(const CZK470Doc& document, int pm_class);
  std::string_view ClassName() const override { return "PMTemplateWnd"; }

 protected:
  win::LResult WindowProc(uint32_t message, win::WParam wparam, win::LParam lparam) override;
  void OnLButtonDown(unsigned flags, gfx::Point point) override;
  void OnMouseMove(unsigned flags, gfx::Point point) override;
  void OnLButtonUp(unsigned flags, gfx::Point point) override;
  void OnRButtonUp(unsigned flags, gfx::Point point) override;
  void OnContextMenu(win::Window* window, gfx::Point screen_point) override;
  // The arrow keys move the selected row a class (Left, Right) or a row of four (Up, Down),
  // paging by a row where it leaves the page; Ctrl+Left and Ctrl+Right step its shown beat.
  void OnKeyDown(int virtual_key, unsigned repeat, unsigned flags) override;
  // The menu acts on the selected row and opens over its area.
  gfx::Point KeyboardMenuPoint() override;
  bool CanPageBy(int direction) override;
  void PageBy(int direction, int rows) override;

 private:
  void AddCommands();
  void MoveFirstRow(int delta);
  // The selected row moved by delta rows, kept within the rows and shown on the page.
  void StepSelection(int delta);
  // The selected row's shown beat, the row brought onto the page first.
  void StepSelectedMember(int direction);
  void RefreshAreas();
  // The class behind an absolute row; -1 for none.
  int ClassOfRow(int absolute_row) const;

  int drop_row_ = 0;
  int context_row_ = 0;
};

// The hosted window of an area inside the pacemaker class page; nullptr elsewhere.
CPMTemplateWnd* FindPMTemplateWindow(const CViewAreaConfig* node);
