/*
 * Builds the configuration nodes of the template review screens from layout table rows and
 * supplies those screens' texts. A table entry pairs a class name with a maker function, and
 * calling the maker with a row constructs that node. Windows and areas have separate makers
 * because an area's constructor takes one argument more. Nothing here keeps state between calls.
 */
#include "layouts/template_review_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "layouts/template_browser_area.h"
#include "layouts/template_classes_window.h"
#include "layouts/template_detail_window.h"
#include "platform/resources.h"

namespace {

template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeReviewWindow(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeReviewArea(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0,
                                  row.argument);
}

using templatetext::kSpecialNames;

// The columns are id, English and German. Special names 0 and 4, like 1, 2 and 5, share their
// words but need a row each. In the menu texts the letter after & differs between entries, V, N,
// A, S, D in English and V, N, A, S, L in German, so a new entry needs a free letter in both.
constexpr platform::TextRow kTemplateReviewTexts[] = {
    {templatetext::kCountTip, "Show the beats of this class", "Schläge dieser Klasse zeigen"},
    {kSpecialNames[0], "Unassigned", "Nicht zugeordnet"},
    {kSpecialNames[1], "Edited beats", "Bearbeitete Schläge"},
    {kSpecialNames[2], "Edited beats", "Bearbeitete Schläge"},
    {kSpecialNames[3], "Further VES", "Weitere VES"},
    {kSpecialNames[4], "Unassigned", "Nicht zugeordnet"},
    {kSpecialNames[5], "Edited beats", "Bearbeitete Schläge"},
    {kTemplateMenuFirstString + 0, "Move class to &VES", "Klasse zu &VES verschieben"},
    {kTemplateMenuFirstString + 1, "Move class to &normal", "Klasse zu &Normal verschieben"},
    {kTemplateMenuFirstString + 2, "Move class to &artefacts", "Klasse zu &Artefakten verschieben"},
    {kTemplateMenuFirstString + 3, "Move class to &SVES", "Klasse zu &SVES verschieben"},
    {kTemplateMenuDeleteString, "&Delete all beats of the class", "Alle Schläge der Klasse &löschen"},
};

}  // namespace

layouts::NodeFactoryTable TemplateReviewFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CTemplateClassesWindowConfig", MakeReviewWindow<CTemplateClassesWindowConfig>},
      {"CTemplateDetailWindowConfig", MakeReviewWindow<CTemplateDetailWindowConfig>},
      {"CTemplateBrowserAreaConfig", MakeReviewArea<CTemplateBrowserAreaConfig>},
      {"CTemplateDetailAreaConfig", MakeReviewArea<CTemplateDetailAreaConfig>},
  };
  // Static storage keeps the entries valid after the return, whether the table copies or refers to
  // them.
  return kFactories;
}

void AddTemplateReviewResources(platform::ResourcePack& pack) { pack.AddTexts(kTemplateReviewTexts); }
