/*
 * Supplies the layout tree with what it needs to build the heart-rate navigator screen: a table
 * that pairs config class names with functions making the config from a layout row, and the
 * English and German texts of the buttons and the scale. The table's functions are instances of
 * one template, so another node class needs only one more entry if its constructor takes the same
 * arguments. The string numbers come from the classes that load them, which keeps both sides on
 * the same numbers.
 */
#include "layouts/hr_navigator_factories.h"

#include <memory>

#include "layouts/hr_navigator_area.h"
#include "layouts/hr_navigator_window.h"
#include "layouts/layout_table.h"
#include "platform/resources.h"

namespace {

// Returns the new object as its base type, which gives every instance the same signature, so that
// all fit in one table. Config must derive from CViewAreaConfig.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeNavigatorConfig(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

// Button texts in the order of the commands 33275..33288, then the NN go-to pair.
constexpr platform::TextRow kHrNavigatorTexts[] = {
    {CHRNavigatorWnd::kFirstButtonString + 0, "Highest HR", "Höchste HF"},
    {CHRNavigatorWnd::kFirstButtonString + 1, "Next higher HR", "Nächsthöhere HF"},
    {CHRNavigatorWnd::kFirstButtonString + 2, "Next lower HR", "Nächstniedrigere HF"},
    {CHRNavigatorWnd::kFirstButtonString + 3, "Lowest HR", "Niedrigste HF"},
    {CHRNavigatorWnd::kFirstButtonString + 4, "Store as HR max", "Als HF-Max. speichern"},
    {CHRNavigatorWnd::kFirstButtonString + 5, "Store as HR min", "Als HF-Min. speichern"},
    {CHRNavigatorWnd::kFirstButtonString + 6, "Go to HR max", "Zum HF-Max."},
    {CHRNavigatorWnd::kFirstButtonString + 7, "Go to HR min", "Zum HF-Min."},
    {CHRNavigatorWnd::kFirstButtonString + 8, "Longest NN", "Längstes NN"},
    {CHRNavigatorWnd::kFirstButtonString + 9, "Next longer NN", "Nächstlängeres NN"},
    {CHRNavigatorWnd::kFirstButtonString + 10, "Next shorter NN", "Nächstkürzeres NN"},
    {CHRNavigatorWnd::kFirstButtonString + 11, "Shortest NN", "Kürzestes NN"},
    {CHRNavigatorWnd::kFirstButtonString + 12, "Store as NN max", "Als NN-Max. speichern"},
    {CHRNavigatorWnd::kFirstButtonString + 13, "Store as NN min", "Als NN-Min. speichern"},
    {CHRNavigatorWnd::kGoToNNMaxString, "Go to NN max", "Zum NN-Max."},
    {CHRNavigatorWnd::kGoToNNMinString, "Go to NN min", "Zum NN-Min."},
    {CMinMaxScaleArea::kHeartRateString, "HR", "HF"},
};

}  // namespace

layouts::NodeFactoryTable HRNavigatorFactories() {
  // Static storage keeps the entries alive after the return, so a table that merely refers to them
  // stays valid.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CHRNavigatorWindowConfig", MakeNavigatorConfig<CHRNavigatorWindowConfig>},
      {"CHRNavigatorAreaConfig", MakeNavigatorConfig<CHRNavigatorAreaConfig>},
      {"CMinMaxScaleAreaConfig", MakeNavigatorConfig<CMinMaxScaleAreaConfig>},
  };
  return kFactories;
}

void AddHRNavigatorResources(platform::ResourcePack& pack) { pack.AddTexts(kHrNavigatorTexts); }
