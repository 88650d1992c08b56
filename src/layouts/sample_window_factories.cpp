/*
 * Pairs class names, as the layout rows spell them, with functions that build the matching node
 * from a row. The names are plain strings, so a renamed class needs the same change here and in
 * the layout tables.
 */
#include "layouts/sample_window_factories.h"

#include <memory>

#include "layouts/event_label_area.h"
#include "layouts/layout_table.h"
#include "views/beat_annotation_area.h"
#include "views/beat_label_area.h"
#include "views/ecg_sample_window.h"

namespace {

// Serves classes whose constructor takes just position, minimum size, per mille size and flag. It
// drops row.argument, which is why the sample window, needing its slot, has its own function.
template <typename Config>
std::unique_ptr<CViewAreaConfig> MakeRow(const layouts::LayoutRow& row) {
  return std::make_unique<Config>(layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
                                  gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0);
}

std::unique_ptr<CViewAreaConfig> MakeSampleWindow(const layouts::LayoutRow& row) {
  return std::make_unique<CECGSampleWindowConfig>(
      layouts::ToPosition(row), gfx::Size{row.min_width, row.min_height},
      gfx::Size{row.per_mille_width, row.per_mille_height}, row.flag != 0, row.argument);
}

}  // namespace

layouts::NodeFactoryTable SampleWindowFactories() {
  // Static, so the table is still there after the return.
  static constexpr layouts::NodeFactoryEntry kFactories[] = {
      {"CECGSampleWindowConfig", MakeSampleWindow},
      {"CSampleAnnotationAreaConfig", MakeRow<CSampleAnnotationAreaConfig>},
      {"CBeatAnnotationAreaConfig", MakeRow<CBeatAnnotationAreaConfig>},
      {"CSampleBeatLabelAreaConfig", MakeRow<CSampleBeatLabelAreaConfig>},
      {"CBeatLabelAreaConfig", MakeRow<CBeatLabelAreaConfig>},
      {"CSampleEventLabelAreaConfig", MakeRow<CSampleEventLabelAreaConfig>},
      {"CEventLabelAreaConfig", MakeRow<CEventLabelAreaConfig>},
  };
  return kFactories;
}
