#include "layouts/st_pm_resources.h"

#include "layouts/pm_template_area.h"
#include "layouts/pm_template_window.h"
#include "layouts/st_trend_area.h"
#include "platform/resources.h"

namespace {

// The legend appends " <channel>" itself, so the words stand alone; they share a 53-pixel
// legend with a check mark, hence the short German word.
constexpr platform::TextRow kStPmTexts[] = {
    {kSTLevelString, "Level", "Niv."},
    {kSTSlopeString, "Slope", "Steig."},
    {CPMTemplateWnd::kToolBarTitleString, "Template", "Schlagform"},
    {CPMTemplateWnd::kClassName13String, "Artefacts", "Artefakte"},
    {CPMTemplateWnd::kClassName14String, "Unclassified spikes", "Nicht klassifizierte Spikes"},
    {CPMTemplateArea::kTipNext, "Next member", "Nächstes Element"},
    {CPMTemplateArea::kTipPrevious, "Previous member", "Vorheriges Element"},
    {CPMTemplateWnd::kMoveMenuString, "Move member to", "Element verschieben nach"},
    {CPMTemplateWnd::kMergeMenuString, "Merge class into", "Klasse zusammenführen mit"},
};

}  // namespace

void AddSTAndPacemakerViewResources(platform::ResourcePack& pack) { pack.AddTexts(kStPmTexts); }
