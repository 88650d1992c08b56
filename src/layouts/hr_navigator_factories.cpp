#include "layouts/hr_navigator_factories.h"

#include <memory>

#include "layouts/hr_navigator_area.h"
#include "layouts/hr_navigator_window.h"
#include "layouts/layout_table.h"
#include "platform/resources.h"
#include "win/dialog_template.h"

namespace {

template <typename Config>
std::unique_ptr<CViewAreaConfig> Make(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

// Button texts in the order of the commands 33275..33288, then the NN go-to pair.
constexpr platform::StringEntry kEnglish[] = {
    {CHRNavigatorWnd::kFirstButtonString + 0, "Highest HR"},
    {CHRNavigatorWnd::kFirstButtonString + 1, "Next higher HR"},
    {CHRNavigatorWnd::kFirstButtonString + 2, "Next lower HR"},
    {CHRNavigatorWnd::kFirstButtonString + 3, "Lowest HR"},
    {CHRNavigatorWnd::kFirstButtonString + 4, "Store as HR max"},
    {CHRNavigatorWnd::kFirstButtonString + 5, "Store as HR min"},
    {CHRNavigatorWnd::kFirstButtonString + 6, "Go to HR max"},
    {CHRNavigatorWnd::kFirstButtonString + 7, "Go to HR min"},
    {CHRNavigatorWnd::kFirstButtonString + 8, "Longest NN"},
    {CHRNavigatorWnd::kFirstButtonString + 9, "Next longer NN"},
    {CHRNavigatorWnd::kFirstButtonString + 10, "Next shorter NN"},
    {CHRNavigatorWnd::kFirstButtonString + 11, "Shortest NN"},
    {CHRNavigatorWnd::kFirstButtonString + 12, "Store as NN max"},
    {CHRNavigatorWnd::kFirstButtonString + 13, "Store as NN min"},
    {CHRNavigatorWnd::kGoToNNMaxString, "Go to NN max"},
    {CHRNavigatorWnd::kGoToNNMinString, "Go to NN min"},
    {CMinMaxScaleArea::kHeartRateString, "HR"},
};

constexpr platform::StringEntry kGerman[] = {
    {CHRNavigatorWnd::kFirstButtonString + 0, "Höchste HF"},
    {CHRNavigatorWnd::kFirstButtonString + 1, "Nächsthöhere HF"},
    {CHRNavigatorWnd::kFirstButtonString + 2, "Nächstniedrigere HF"},
    {CHRNavigatorWnd::kFirstButtonString + 3, "Niedrigste HF"},
    {CHRNavigatorWnd::kFirstButtonString + 4, "Als HF-Max. speichern"},
    {CHRNavigatorWnd::kFirstButtonString + 5, "Als HF-Min. speichern"},
    {CHRNavigatorWnd::kFirstButtonString + 6, "Zum HF-Max."},
    {CHRNavigatorWnd::kFirstButtonString + 7, "Zum HF-Min."},
    {CHRNavigatorWnd::kFirstButtonString + 8, "Längstes NN"},
    {CHRNavigatorWnd::kFirstButtonString + 9, "Nächstlängeres NN"},
    {CHRNavigatorWnd::kFirstButtonString + 10, "Nächstkürzeres NN"},
    {CHRNavigatorWnd::kFirstButtonString + 11, "Kürzestes NN"},
    {CHRNavigatorWnd::kFirstButtonString + 12, "Als NN-Max. speichern"},
    {CHRNavigatorWnd::kFirstButtonString + 13, "Als NN-Min. speichern"},
    {CHRNavigatorWnd::kGoToNNMaxString, "Zum NN-Max."},
    {CHRNavigatorWnd::kGoToNNMinString, "Zum NN-Min."},
    {CMinMaxScaleArea::kHeartRateString, "HF"},
};

}  // namespace

layouts::NodeFactoryTable HRNavigatorFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CHRNavigatorWindowConfig", Make<CHRNavigatorWindowConfig>},
      {"CHRNavigatorAreaConfig", Make<CHRNavigatorAreaConfig>},
      {"CMinMaxScaleAreaConfig", Make<CMinMaxScaleAreaConfig>},
  };
  return kFactories;
}

void AddHRNavigatorResources(platform::ResourcePack& pack) {
  if (win::IsGermanPack(pack))
    pack.AddStrings(kGerman);
  else
    pack.AddStrings(kEnglish);
}
