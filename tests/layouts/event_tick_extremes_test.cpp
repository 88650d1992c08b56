/*
 * Stores eight extremes at different times in a document, sends the matching go-to commands to the
 * navigation band's window and checks where each one lands. The harness builds the layout, the
 * test sets the same 180-minute span in minutes and in milliseconds, and a document view attached
 * for one command records the hints that command sends. Position and hint list together show which
 * extreme was used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/display_mode.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "layouts/layout_harness.h"
#include "layouts/navigation_factories.h"
#include "platform/ids.h"
#include "views/window_area.h"
#include "win/command_target.h"
#include "win/window.h"

namespace {

class TickExtremeHints : public document::DocumentView {
 public:
  explicit TickExtremeHints(CZK470Doc& doc) : doc_(doc) { doc_.AddView(this); }
  // The document keeps a pointer to this view, so it must be taken off before the spy goes out of
  // scope at the end of a pass.
  ~TickExtremeHints() override { doc_.RemoveView(this); }
  void OnUpdate(document::DocumentView*, int hint, THintObject*) override { hints.push_back(hint); }
  std::vector<int> hints;

 private:
  CZK470Doc& doc_;
};

// The navigation band carries out every go-to-extreme command of the main menu: each lands on its
// own stored extreme, and only the shortest intervals mark their beat afterwards.
TEST(EventTickArea, EveryExtremeCommandMovesToItsOwnStoredExtreme) {
  layouttest::LayoutHarness harness(NavigationFactories(), 0, 1000, 700);
  CZK470Doc& doc = harness.Doc();
  doc.SetSpanStartMinute(0);
  doc.SetSpanLength(180);
  doc.SetSpanStartMs(Millis{0});
  doc.SetSpanEndMs(Millis{180 * 60000});
  doc.SetDisplayMode(DisplayMode::kNavigation);
  doc.UpdateAllViews(nullptr, hint::kDocumentChanged);
  win::Windows().RunPending();
  auto* band = dynamic_cast<CWindowArea*>(harness.Node(1)->GetArea());
  ASSERT_NE(band, nullptr);
  win::Window& window = *band->GetHostedWindow();

  using Setter = void (CZK470Doc::*)(int32_t, SamplePos, int32_t, int);
  struct Case {
    const char* name;
    int command;
    Setter store;
    bool marks_beat;
  };
  const Case cases[] = {
      {"lowest heart rate", cmd::kGoToHRMin, &CZK470Doc::SetHRMin, false},
      {"highest heart rate", cmd::kGoToHRMax, &CZK470Doc::SetHRMax, false},
      {"lowest sinus rate", cmd::kGoToSinusHRMin, &CZK470Doc::SetSinusHRMin, false},
      {"highest sinus rate", cmd::kGoToSinusHRMax, &CZK470Doc::SetSinusHRMax, false},
      {"shortest RR", cmd::kGoToRRMin, &CZK470Doc::SetRRMin, true},
      {"longest RR", cmd::kGoToRRMax, &CZK470Doc::SetRRMax, false},
      {"shortest NN", cmd::kGoToNNMin, &CZK470Doc::SetNNMin, true},
      {"longest NN", cmd::kGoToNNMax, &CZK470Doc::SetNNMax, false},
  };
  const auto rate = static_cast<int32_t>(doc.GetSampleRate());
  ASSERT_GT(rate, 0);
  // A whole minute apart each, so that a command wired to another extreme lands elsewhere.
  int32_t second = 60;
  for (const Case& c : cases) {
    (doc.*c.store)(100, SamplePos(rate * second), 0, 0);
    second += 60;
  }
  doc.SetExtremesValid(1);

  second = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass starts from 0, so a command that does nothing cannot pass on the previous landing;
    // the spy is attached afterwards and records only from there.
    doc.SetCurrentPosition(Millis{0}, 0);
    TickExtremeHints spy(doc);
    ASSERT_TRUE(win::ExecuteCommand(window, c.command));
    // The first extreme lies at 60 * rate samples, which is 60000 ms; the eighth lands at 480000.
    EXPECT_EQ(doc.GetCurrentPosition().value(), second * 1000);
    std::vector<int> want = {hint::kSpanMoved, hint::kNavigationRebuild};
    // The comparison is exact in order: the extra hint must come after the rebuild and before
    // kEditsChanged.
    if (c.marks_beat) want.push_back(hint::kExtremeShown);
    want.push_back(hint::kEditsChanged);
    EXPECT_EQ(spy.hints, want);
    second += 60;
  }
}

}  // namespace
