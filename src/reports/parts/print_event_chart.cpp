/*
 * Draws one page of eighteen hourly bar charts under three group headings. The document's print
 * span is widened to the full recording before the first chart is built and is left that way
 * afterwards. Each group then writes its heading and builds, prepares and draws its six charts one
 * after the other. Chart kinds and corners come from the class's table and position formulas,
 * which the heading position here has to match.
 */
#include "reports/parts/print_event_chart.h"

#include "document/profile_keys.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "reports/emf_markers.h"
#include "reports/parts/print_report.h"
#include "reports/print_hourly_bar_chart.h"

namespace {

using namespace summary_ids;

constexpr int kGroupHeadings[] = {kIdsVentricularGroup, kIdsSupraventricularGroup, kIdsOtherGroup};
// Has to equal the group step inside ChartTop, 1150 + 2 x 3500 = 8150. The heading of group 1 then
// spans 9650 to 10250, exactly where its first charts begin.
constexpr int kGroupPitch = 8150;

}  // namespace

TPrintEventChart::TPrintEventChart(int full_header, CZK470Doc* doc, TReportValues* report_values)
    : TPrinter(full_header, doc, kOwnCommand, report_values) {}

void TPrintEventChart::PrintPage(gfx::Canvas& dc, win::CPrintInfo& info, int page) {
  CZK470Doc* doc = Document();
  if (doc == nullptr || ReportValues() == nullptr) return;
  TPrinter::PrintPage(dc, info, page);
  doc->SetPrintSpanStartMinute(0);
  doc->SetPrintSpanLength(doc->GetRecordingMinutes());
  SetOffset(0, 0);
  const std::string marker = BookmarkTitle(platform::LoadString(kIdsEventChartTitle));
  for (int group = 0; group < 3; ++group) {
    if (IsPdfExport()) WritePageTitleMarker(dc, marker);
    {
      DrawStep step(dc);
      dc.SetMapMode(gfx::MapMode::kTwips);
      SelectPresetFont(dc, 8, 1);
      const int top = 1500 + kGroupPitch * group;
      ResTextBox(dc, kGroupHeadings[group], 0, 18000, top, top + 600, kLeftText);
    }
    for (int i = 0; i < 6; ++i) {
      const int left = ChartLeft(i);
      const int top = ChartTop(group, i);
      TPrintHourlyBarChart chart(doc, ReportValues(),
                                 kGroupKinds[static_cast<size_t>(group)][static_cast<size_t>(i)], left, top,
                                 left + kChartWidth, top + kChartHeight, 0, 1);
      chart.SetOffset(GetXOffset(), GetYOffset());
      chart.PrepareDC(dc, info);
      chart.Draw(dc, info);
    }
  }
}
