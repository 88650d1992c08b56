/*
 * Shows the recording's statistics in a tab window with three grids and turns the messages and
 * hints it receives into refills or jumps. OnLayout builds the windows and fills them. Later day
 * changes and edits go through RefillHourlyGrids, which keeps the grids and rewrites their cells.
 * Both paths create values_ before the Fill methods run and drop it afterwards, so figures are not
 * carried over to the next filling. Go-to messages move the document's position first and then
 * update all views.
 */
#include "trends/statistics_table_area.h"

#include <string>

#include "common/table_tab_wnd.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "trends/report_values.h"
#include "trends/statistics_grids.h"
#include "views/area_messages.h"
#include "views/navigation_window.h"
#include "views/window_area.h"
#include "win/system_metrics.h"

namespace {

constexpr int kTabWindowId = 1;
constexpr int kFirstPaneId = 2;

// The size counts the headers in, so there are rows 0..26 and columns 0..15. Two of the 15 columns
// are 82 wide and 13 are 62, which with the row header makes 82 + 2 * 82 + 13 * 62 = 1052.
void SetUpHourlyGrid(CStatisticsGrid& grid, int wide_first, int wide_last) {
  grid.SetTableSize(26, 15);
  grid.SetFixedRowCount(2);
  grid.SetFixedColumnCount(1);
  grid.SetRowHeight(18);
  grid.SetColumnWidth(0, 82);
  for (int c = 1; c <= 15; ++c) grid.SetColumnWidth(c, c >= wide_first && c <= wide_last ? 82 : 62);
}

// Row 0 and column 0 are hidden but still count, so the cells are numbered from 1 as in the hourly
// grids. The narrow column 5 separates columns 1..4 from 6..13.
void SetUpSummaryGrid(CStatisticsGrid& grid) {
  grid.SetTableSize(24, 13);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetHeadersHidden(true, true);
  grid.SetRowHeight(18);
  grid.SetColumnWidth(1, 110);
  // The times of the extremes, "3:07:26 PM Day 1" on a 12-hour clock.
  grid.SetColumnWidth(2, 80);
  grid.SetColumnWidth(3, 100);
  grid.SetColumnWidth(4, 80);
  grid.SetColumnWidth(5, 18);
  grid.SetColumnWidth(6, 110);
  for (int c = 7; c <= 13; ++c) grid.SetColumnWidth(c, 80);
}

}  // namespace

std::unique_ptr<CViewArea> CStatisticsTableAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CStatisticsTableArea>(this, doc);
}

CStatisticsTableArea::CStatisticsTableArea(CViewAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {}

// The grids were created as children of the tab window, so they are released before it. Keep tab_
// last when adding members here.
CStatisticsTableArea::~CStatisticsTableArea() {
  rhythm_.reset();
  ventricular_.reset();
  summary_.reset();
  values_.reset();
  tab_.reset();
}

void CStatisticsTableArea::Attach(CBaseView* view) { CViewArea::Attach(view); }

void CStatisticsTableArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.Rectangle(rect_);
  // Inset by one on each side so that the fill leaves the frame drawn above visible.
  dc.FillSolidRect({rect_.left + 1, rect_.top + 1, rect_.right - 1, rect_.bottom - 1},
                   win::GetSysColor(win::SysColor::kBtnFace));
}

void CStatisticsTableArea::OnLayout(int left, int top, int right, int bottom) {
  CZK470Doc* doc = GetDocument();
  win::Window* host = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  // Without a live parent window nothing has been touched yet, so the grids of an earlier pass
  // stay as they are.
  if (doc == nullptr || host == nullptr || !host->IsWindow()) return;
  if (!values_) values_ = std::make_unique<TReportValues>(*doc);
  // Grids before their parent, in the order of the destructor.
  rhythm_.reset();
  ventricular_.reset();
  summary_.reset();
  tab_.reset();

  rhythm_ = std::make_unique<CStatisticsRhythmGrid>(doc, config_);
  ventricular_ = std::make_unique<CStatisticsVentricularGrid>(doc, config_);
  summary_ = std::make_unique<CStatisticsSummaryGrid>(doc, config_);
  const gfx::Rect rect{left, top, right, bottom};
  tab_ = std::make_unique<CTableTabWnd>();
  // On failure the grid objects exist without windows. RefillHourlyGrids and RedrawAll test
  // IsWindow for this state, and the next layout pass starts over.
  if (!tab_->Create(host, rect, kTabWindowId)) {
    values_.reset();
    return;
  }
  // Kept hidden until the grids are filled and the window has its final place.
  tab_->ShowWindow(win::kSwHide);
  // The summary gets id 2, the rhythm grid 3 and the ventricular grid 4.
  int pane = kFirstPaneId;
  for (CStatisticsGrid* grid :
       {static_cast<CStatisticsGrid*>(summary_.get()), static_cast<CStatisticsGrid*>(rhythm_.get()),
        static_cast<CStatisticsGrid*>(ventricular_.get())}) {
    grid->CreateGrid(*tab_, {0, 0, 1, 1}, pane++);
  }
  // The order of these calls sets the tab numbers. CStatisticsWnd enables its day buttons on tabs
  // 1 and 2, so the hourly grids must keep those places.
  tab_->AddTab(*summary_, platform::LoadString(statstr::kSummaryTab));
  tab_->AddTab(*rhythm_, platform::LoadString(statstr::kRhythmTab));
  tab_->AddTab(*ventricular_, platform::LoadString(statstr::kVentricularTab));

  {
    const platform::ScopedExeResources exe;
    SetUpHourlyGrid(*rhythm_, 9, 10);
    SetUpHourlyGrid(*ventricular_, 8, 9);
    SetUpSummaryGrid(*summary_);
    // Day 0 is the first day, the same one CStatisticsWnd::OnLayout selects.
    FillRhythmGrid(0);
    FillVentricularGrid(0);
    FillSummaryGrid();
    values_.reset();
  }

  tab_->MoveWindow(rect, false);
  tab_->ActivateTab(0);
  tab_->ShowWindow(win::kSwShow);
  RedrawAll();
}

void CStatisticsTableArea::RefillHourlyGrids(int day, bool with_summary) {
  CZK470Doc* doc = GetDocument();
  // The three grids get their windows in the same loop of OnLayout, so testing one of them is
  // enough.
  if (doc == nullptr || !rhythm_ || !ventricular_ || !summary_ || !rhythm_->IsWindow()) return;
  {
    const platform::ScopedExeResources exe;
    if (!values_) values_ = std::make_unique<TReportValues>(*doc);
    FillRhythmGrid(day);
    FillVentricularGrid(day);
    if (with_summary) FillSummaryGrid();
    values_.reset();
  }
  RedrawAll();
}

void CStatisticsTableArea::RedrawAll() {
  for (win::GridCtrl* grid :
       {static_cast<win::GridCtrl*>(summary_.get()), static_cast<win::GridCtrl*>(rhythm_.get()),
        static_cast<win::GridCtrl*>(ventricular_.get())}) {
    if (grid != nullptr && grid->IsWindow()) grid->Invalidate();
  }
  win::Window* host = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  if (host != nullptr && host->IsWindow()) host->InvalidateRect(rect_, true);
}

// Works on report values of its own, so it needs no table area and leaves a filling in progress
// alone.
std::optional<SamplePos> FindEpisodeStart(CZK470Doc& doc, uint32_t msg) {
  TReportValues v(doc);
  v.ComputeEpisodes();
  // An episode may start at sample 0: whether it exists is told by its duration, not its start.
  std::string duration;
  // Each case must take slot and duration from the same episode, because the duration decides
  // whether the start in slot counts.
  TReportValues::EpisodeStart slot = TReportValues::kStartLongestBradycardia;
  switch (msg) {
    case statmsg::kLongestBradycardia:
      slot = TReportValues::kStartLongestBradycardia;
      duration = v.GetLongestBradycardiaDurationText();
      break;
    case statmsg::kLongestTachycardia:
      slot = TReportValues::kStartLongestTachycardia;
      duration = v.GetLongestTachycardiaDurationText();
      break;
    case statmsg::kLongestVt:
      slot = TReportValues::kStartLongestVt;
      duration = v.GetLongestVtDurationText();
      break;
    case statmsg::kFastestVt:
      slot = TReportValues::kStartFastestVt;
      duration = v.GetFastestVtDurationText();
      break;
    case statmsg::kLongestVBigeminy:
      slot = TReportValues::kStartLongestVBigeminy;
      duration = v.GetLongestVBigeminyDurationText();
      break;
    case statmsg::kFastestVBigeminy:
      slot = TReportValues::kStartFastestVBigeminy;
      duration = v.GetFastestVBigeminyDurationText();
      break;
    case statmsg::kLongestVTrigeminy:
      slot = TReportValues::kStartLongestVTrigeminy;
      duration = v.GetLongestVTrigeminyDurationText();
      break;
    case statmsg::kFastestVTrigeminy:
      slot = TReportValues::kStartFastestVTrigeminy;
      duration = v.GetFastestVTrigeminyDurationText();
      break;
    case statmsg::kLongestSvt:
      slot = TReportValues::kStartLongestSvt;
      duration = v.GetLongestSvtDurationText();
      break;
    // Takes kFastestSvt and also every id not listed above, so callers must check the range first,
    // as OnMessage does.
    default:
      slot = TReportValues::kStartFastestSvt;
      duration = v.GetFastestSvtDurationText();
      break;
  }
  // An episode at sample 0 with a duration text yields position 0, while "-" or an empty text
  // yields nullopt.
  if (duration == "-" || duration.empty()) return std::nullopt;
  return SamplePos{v.GetEpisodeStartPosition(slot)};
}

void CStatisticsTableArea::GoToEpisode(uint32_t msg) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const std::optional<SamplePos> start = FindEpisodeStart(*doc, msg);
  if (!start) return;
  // The episode start is in samples and the document takes milliseconds. The position is set
  // before the update so that the views read the new one.
  doc->SetCurrentPosition(doc->SamplesToMs(*start), 0);
  doc->UpdateAllViews(nullptr, hint::kNavigationRebuild);
}

int CStatisticsTableArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam) {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return 0;
  // The jump has already run when this is called, since it is evaluated as the argument. A jump
  // that found nothing still returns 1 but updates no view.
  const auto go = [doc](bool moved, bool extreme_shown) {
    if (!moved) return 1;
    doc->UpdateAllViews(nullptr, hint::kNavigationRebuild);
    if (extreme_shown) doc->UpdateAllViews(nullptr, hint::kExtremeShown);
    return 1;
  };
  // Relies on the episode ids being consecutive, 700 to 709. A new one must lie inside this range
  // and have its own case in FindEpisodeStart.
  if (msg >= statmsg::kLongestBradycardia && msg <= statmsg::kFastestSvt) {
    GoToEpisode(msg);
    return 1;
  }
  switch (msg) {
    case areamsg::kPositionPaged:
    case areamsg::kPositionFromCursor:
      doc->UpdateAllViews(nullptr, hint::kPositionMoved);
      return 1;
    case kAreaGoToSTPosition:
      return go(doc->GoToSTPosition(static_cast<int>(wparam)), false);
    case statmsg::kSelectDay:
      RefillHourlyGrids(static_cast<int>(wparam), false);
      // The same result as for an unknown message, so the sender cannot tell from it whether the
      // day was filled.
      return 0;
    default:
      // The extremes are sent under their command ids, so they are looked up in a table whose
      // entries hold the document method to call.
      if (const ExtremeJump* jump = FindExtremeJump(static_cast<int>(msg)))
        return go((doc->*jump->go)(), jump->marks_beat);
      return 0;
  }
}

void CStatisticsTableArea::OnNotify(document::DocumentView*, int hint, THintObject*) {
  switch (hint) {
    case hint::kDocumentChanged:
    case hint::kCountsChanged:
    case hint::kSpanMoved:
      // An edit while the screen is shown changes the summary's figures as well.
      RefillHourlyGrids(0, true);
      break;
    case hint::kPatientData:
      // Only a repaint: the cells of the grids keep their contents.
      if (win::Window* host = config_ != nullptr ? config_->GetParentWindow() : nullptr;
          host != nullptr && host->IsWindow())
        host->InvalidateRect(rect_, true);
      break;
    default:
      break;
  }
}
