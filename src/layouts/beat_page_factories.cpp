/*
 * Ties the beat page into the layout system and the text resources. A constant table pairs two
 * node class names with functions that build the matching config from a layout row. A second entry
 * point puts the page's English and German texts into a resource pack. The two entry points share
 * no changing state, so neither depends on the other having run.
 */
#include "layouts/beat_page_factories.h"

#include <memory>

#include "layouts/beat_page_area.h"
#include "layouts/beat_page_window.h"
#include "layouts/layout_table.h"
#include "platform/resources.h"

namespace {

// One body serves both node classes because each inherits its base's constructor with these four
// arguments. The result is handed over as the common base, and the caller owns it.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeBeatPageConfig(const layouts::LayoutRow& row) {
  // Any non-zero flag in the row counts as true, not just 1.
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

// The prompts (status text, a line end, the tool tip) serve every template window's bar. The bar's
// title (16000) is shared by the template windows and comes with the pacemaker view's texts.
constexpr platform::TextRow kBeatPageTexts[] = {
    {CBeatPageArea::kPageString, "Page", "Seite"},
    {CBeatPageWnd::kCmdTemplateClasses, "Goes back to the template classes\nTemplate classes",
     "Zurück zu den Schlagklassen\nSchlagklassen"},
    {CBeatPageWnd::kCmdPageBack, "Shows the previous page of beats\nPrevious page",
     "Zeigt die vorige Seite der Schläge\nVorige Seite"},
    {CBeatPageWnd::kCmdPageForward, "Shows the next page of beats\nNext page",
     "Zeigt die nächste Seite der Schläge\nNächste Seite"},
    {CBeatPageWnd::kCmdDistanceUp, "Widens the distance between the channels\nWider channel distance",
     "Vergrößert den Abstand der Kanäle\nGrößerer Kanalabstand"},
    {CBeatPageWnd::kCmdDistanceDown, "Narrows the distance between the channels\nNarrower channel distance",
     "Verkleinert den Abstand der Kanäle\nKleinerer Kanalabstand"},
};

}  // namespace

layouts::NodeFactoryTable BeatPageFactories() {
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CBeatPageWindowConfig", MakeBeatPageConfig<CBeatPageWindowConfig>},
      {"CBeatPageAreaConfig", MakeBeatPageConfig<CBeatPageAreaConfig>},
  };
  // The table has static storage, so it is still there for the caller after the return.
  return kFactories;
}

void AddBeatPageResources(platform::ResourcePack& pack) {
  pack.AddTexts(kBeatPageTexts);
  // The menu's texts come from the same table that builds the menu, so entries and string numbers
  // cannot drift apart.
  pack.AddTexts(CBeatPageWnd::ContextMenuTexts());
}
