/*
 * Builds two screens from the joined factory lists and checks which kind of strip area ends up in
 * which row. The main strip of screen 0 is also asked for its cursor by broadcast, and the example
 * strips of screen 12 must write their start into their own slot of the document's view fields.
 */
#include "layouts/strip_area_factories.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/zk470_doc.h"
#include "layout_harness.h"
#include "layouts/editing_factories.h"
#include "layouts/sample_window_factories.h"
#include "views/area_messages.h"
#include "views/ecg_strip_area.h"

namespace {

// The strips of the built-in screens: the main strip in its strip window, answering where its
// cursor stands, and the three example strips of layout 12, each keeping its slot's window.
TEST(StripAreaFactories, TheScreensGetTheirStrips) {
  const std::vector<layouts::NodeFactoryEntry> factories =
      layouts::JoinNodeFactories({EditingFactories(), SampleWindowFactories(), StripAreaFactories()});
  {
    layouttest::LayoutHarness harness(factories, 0, 1000, 700);
    auto* strip = dynamic_cast<CECGStripArea*>(harness.Node(17)->GetArea());
    ASSERT_NE(strip, nullptr);
    // A slot of -1 marks a strip that belongs to no example.
    EXPECT_EQ(strip->GetSampleSlot(), -1);
    const gfx::Rect r = harness.RectOf(17);
    int x = 0;
    EXPECT_TRUE(harness.Node(17)->GetRoot()->BroadcastUntilHandled(areamsg::kStripCursorX, 0,
                                                                   reinterpret_cast<win::LParam>(&x)));
    // The cursor stands a third of the way across the strip.
    EXPECT_EQ(x, r.left + r.Width() / 3);
  }
  {
    layouttest::LayoutHarness harness(factories, 12, 1000, 700);
    int slot = 0;
    for (const int row : {17, 28, 39}) {
      SCOPED_TRACE(row);
      auto* strip = dynamic_cast<CSampleStripArea*>(harness.Node(row)->GetArea());
      ASSERT_NE(strip, nullptr);
      EXPECT_EQ(dynamic_cast<CECGStripArea*>(strip), nullptr);
      EXPECT_EQ(strip->GetSampleSlot(), slot);
      // The starts differ by slot (1234, 1235, 1236), so a strip writing to another's slot would
      // be noticed.
      strip->SetStart(Millis{1234 + slot});
      EXPECT_EQ(harness.Doc().GetViewFields().sample_start_ms[static_cast<size_t>(slot)], 1234 + slot);
      ++slot;
    }
  }
}

}  // namespace
