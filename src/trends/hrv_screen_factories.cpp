/*
 * Turns rows of the layout table into configuration objects for the heart-rate-variability window
 * and its five charts, and supplies the texts those screens show. One template builds every
 * configuration; the factory table pairs a class name with the instantiation for that class, so a
 * name leads to a function that takes a row and returns an owned object. The texts sit in one
 * constant table that is handed to a resource pack separately. Neither public function changes any
 * state of its own here.
 */
#include "trends/hrv_screen_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "platform/resources.h"
#include "trends/hrv_chart_kinds.h"
#include "trends/hrv_trend_window.h"

namespace {

// Each instantiation has the same signature whatever Config is, which lets one table hold them
// all. Config must derive from CViewAreaConfig and have a constructor taking these four arguments.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeHrvScreenConfig(const layouts::LayoutRow& row) {
  // Both sizes have the same type, so swapping the minimum and the per-mille size would still
  // compile. Any non-zero flag, 2 as well as 1, becomes true.
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

// The tips follow the order of CHRVTrendWnd::kFirstTipString.
constexpr platform::TextRow kHrvScreenTexts[] = {
    {kRRTrendTitle, "RR intervals [ms]", "RR-Intervalle [ms]"},
    {kRRDifferenceTitle, "Successive RR differences [ms]", "Aufeinanderfolgende RR-Differenzen [ms]"},
    {kRRSegmentMeanTitle, "Mean RR interval of 5-minute segments [ms]",
     "Mittleres RR-Intervall der 5-Minuten-Abschnitte [ms]"},
    {kRRSegmentSDTitle, "Standard deviation of 5-minute segments [ms]",
     "Standardabweichung der 5-Minuten-Abschnitte [ms]"},
    {kRRHistogramTitle, "Deviation of RR intervals from the mean [% of intervals]",
     "Abweichung der RR-Intervalle vom Mittelwert [% der Intervalle]"},
    {kRRHistogramCaption, "Deviation from the mean RR interval [%]",
     "Abweichung vom mittleren RR-Intervall [%]"},
    {CHRVTrendWnd::kFirstTipString + 0, "RR intervals and differences", "RR-Intervalle und Differenzen"},
    {CHRVTrendWnd::kFirstTipString + 1, "Segment means and standard deviations",
     "Abschnittsmittel und Standardabweichungen"},
    {CHRVTrendWnd::kFirstTipString + 2, "Deviation histogram", "Abweichungshistogramm"},
    {CHRVTrendWnd::kFirstTipString + 3, "Recalculate", "Neu berechnen"},
    {CHRVTrendWnd::kFirstTipString + 4, "Zoom out", "Verkleinern"},
    {CHRVTrendWnd::kFirstTipString + 5, "Zoom in", "Vergrößern"},
    {CHRVTrendWnd::kFirstTipString + 6, "Smaller scale", "Kleinere Skala"},
    {CHRVTrendWnd::kFirstTipString + 7, "Larger scale", "Größere Skala"},
    {CHRVTrendWnd::kFirstTipString + 8, "Shortest NN interval", "Kürzestes NN-Intervall"},
    {CHRVTrendWnd::kFirstTipString + 9, "Next longer NN interval", "Nächstlängeres NN-Intervall"},
    {CHRVTrendWnd::kFirstTipString + 10, "Longest NN interval", "Längstes NN-Intervall"},
    {CHRVTrendWnd::kFirstTipString + 11, "Next shorter NN interval", "Nächstkürzeres NN-Intervall"},
    {CHRVTrendWnd::kFirstTipString + 12, "Day 1", "Tag 1"},
    {CHRVTrendWnd::kFirstTipString + 13, "Day 2", "Tag 2"},
    {CHRVTrendWnd::kFirstTipString + 14, "Day 3", "Tag 3"},
    {CHRVTrendWnd::kFirstTipString + 15, "Whole recording", "Gesamte Aufnahme"},
    {CHRVTrendWnd::kFirstTipString + 16, "Set mark", "Marke setzen"},
    {CHRVTrendWnd::kFirstTipString + 17, "Return to mark", "Zur Marke zurück"},
};

// Six chart texts plus one row per tip: offsets 0 to 17 make 18 tips, 24 rows in all. Raising
// kTipStrings to 19 without a new row stops the build, but a repeated or misplaced id passes.
static_assert(std::size(kHrvScreenTexts) == 6 + CHRVTrendWnd::kTipStrings);

}  // namespace

layouts::NodeFactoryTable HRVScreenFactories() {
  // The compiler does not compare a name with its template argument; the five chart names equal
  // what their classes return from GetClassName, so a rename has to be made in both places. Static
  // storage keeps the entries alive after the return, even for a table that only refers to them.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CHRVTrendWindowConfig", MakeHrvScreenConfig<CHRVTrendWindowConfig>},
      {"CRRTrendAreaConfig", MakeHrvScreenConfig<CRRTrendAreaConfig>},
      {"CRRDifferenceAreaConfig", MakeHrvScreenConfig<CRRDifferenceAreaConfig>},
      {"CRRSegmentMeanAreaConfig", MakeHrvScreenConfig<CRRSegmentMeanAreaConfig>},
      {"CRRSegmentSDAreaConfig", MakeHrvScreenConfig<CRRSegmentSDAreaConfig>},
      {"CRRDifferenceHistogramAreaConfig", MakeHrvScreenConfig<CRRDifferenceHistogramAreaConfig>},
  };
  return kFactories;
}

// Passes both languages of every row in one call; the rows are static and outlive it.
void AddHRVScreenResources(platform::ResourcePack& pack) { pack.AddTexts(kHrvScreenTexts); }
