/*
 * Maps the class names of the logo, online panel and document browser nodes to functions that
 * build them from a layout row, and adds the panel's button texts to a resource pack.
 */
#include "layouts/panel_factories.h"

#include <memory>

#include "layouts/layout_table.h"
#include "platform/resources.h"
#include "views/document_display.h"
#include "views/logo_window.h"
#include "views/online_panel.h"

namespace {

// Serves classes built from position, two sizes and a flag; the row's argument and colour fields
// are not passed on.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakePanelConfig(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

// Each row holds the text's number, then the English and the German text.
constexpr platform::TextRow kPanelTexts[] = {
    {COnlinePanelArea::kFirstButtonText, "Start recording", "Aufzeichnung starten"},
    {COnlinePanelArea::kSecondButtonText, "Cancel", "Abbrechen"},
};

}  // namespace

layouts::NodeFactoryTable PanelFactories() {
  // Static storage keeps the returned span valid for the whole run.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CLogoWindowConfig", MakePanelConfig<CLogoWindowConfig>},
      {"COnlinePanelWindowConfig", MakePanelConfig<COnlinePanelWindowConfig>},
      {"COnlinePanelAreaConfig", MakePanelConfig<COnlinePanelAreaConfig>},
      {"CDocumentBrowserWindowConfig", MakePanelConfig<CDocumentBrowserWindowConfig>},
  };
  return kFactories;
}

void AddPanelResources(platform::ResourcePack& pack) { pack.AddTexts(kPanelTexts); }
