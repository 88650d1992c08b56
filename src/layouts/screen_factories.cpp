/*
 * Joins the node factories of the strip, sample, page, trend, panel and navigation groups into one
 * table. A further group takes part once its function stands in the list here.
 */
#include "layouts/screen_factories.h"

#include <vector>

#include "layouts/beat_page_factories.h"
#include "layouts/editing_factories.h"
#include "layouts/hr_navigator_factories.h"
#include "layouts/navigation_factories.h"
#include "layouts/page_factories.h"
#include "layouts/panel_factories.h"
#include "layouts/pm_template_factories.h"
#include "layouts/sample_window_factories.h"
#include "layouts/st_trend_factories.h"
#include "layouts/strip_area_factories.h"
#include "layouts/sweep_factories.h"
#include "layouts/template_review_factories.h"
#include "layouts/trend_factories.h"

layouts::NodeFactoryTable ScreenFactories() {
  // The static vector is joined on the first call and reused by later ones; it lives until the
  // program ends, so a table that refers to its entries stays valid.
  static const std::vector<layouts::NodeFactoryEntry> kFactories = layouts::JoinNodeFactories({
      StripAreaFactories(),
      SampleWindowFactories(),
      NavigationFactories(),
      PageFactories(),
      SweepFactories(),
      EditingFactories(),
      STTrendFactories(),
      PMTemplateFactories(),
      BeatPageFactories(),
      TemplateReviewFactories(),
      TrendFactories(),
      PanelFactories(),
      HRNavigatorFactories(),
  });
  return kFactories;
}
