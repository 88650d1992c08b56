/*
 * Builds screens from the panel factories and checks the logo window, the online button panel, the
 * document display and the button texts in two languages. Harness tests address a node by its
 * table row; the fixture test goes down by child index from the root and sets the recorder before
 * Show builds the view.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "document/zk470_doc.h"
#include "layouts/layout_harness.h"
#include "layouts/panel_factories.h"
#include "layouts/panel_layout_view.h"
#include "platform/resources.h"
#include "support/test_files.h"
#include "views/document_display.h"
#include "views/layout_tree.h"
#include "views/logo_window.h"
#include "views/online_panel.h"
#include "views/view_area.h"

namespace {

using layouttest::LayoutHarness;

// Gives null for a missing node, a node without an area and a window of another class alike, so
// one null check covers all three.
template <typename T>
T* HostedAt(const LayoutHarness& harness, int row) {
  CViewAreaConfig* node = harness.Node(row);
  return node != nullptr && node->GetArea() != nullptr ? dynamic_cast<T*>(node->GetArea()->GetWindow())
                                                       : nullptr;
}

TEST(PanelLayouts, StartScreenIsTheLogoWindow) {
  LayoutHarness harness(PanelFactories(), 5, 1000, 700);
  EXPECT_EQ(harness.Node(1)->GetClassName(), "CLogoWindowConfig");
  EXPECT_NE(HostedAt<CLogoWnd>(harness, 1), nullptr);
  // 999 thousandths of 700 are 699.3, cut to 699.
  EXPECT_EQ(harness.RectOf(1), (gfx::Rect{0, 0, 999, 699}));
}

using PanelOnlineLayouts = paneltest::PanelLayoutFixture;

TEST_F(PanelOnlineLayouts, StackTheButtonsInThePanelUnderTheSweep) {
  struct Case {
    int layout;
    int panel_child;  // of the root
    OnlineRecorder recorder;
    bool second_picture;
  };
  // Child 1 of the root is row 6 in layout 6 and row 7 in layout 19.
  constexpr Case kCases[] = {{6, 1, {2, 2}, false}, {19, 1, {3, 4}, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.layout);
    SetOnlineRecorder(c.recorder);
    Show(c.layout, 1000, 700);
    EXPECT_EQ(Node(c.panel_child)->GetArea()->StoredRect(), (gfx::Rect{0, 510, 1000, 700}));
    auto* area = dynamic_cast<COnlinePanelArea*>(Node(c.panel_child, 0)->GetArea());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetSecondPicture() != nullptr, c.second_picture);
    const gfx::Rect first = area->GetFirstButton()->GetWindowRectInParent();
    const gfx::Rect second = area->GetSecondButton()->GetWindowRectInParent();
    EXPECT_EQ(first.left, second.left);
    // Both rectangles are in the parent's coordinates, so first.top is itself the gap above the
    // first button.
    EXPECT_EQ(second.top - first.bottom, first.top) << "equal gaps above and between";
  }
}

TEST(PanelLayouts, DocumentScreenShowsTheOpenPdf) {
  LayoutHarness harness(PanelFactories(), 18, 1000, 700);
  auto* window = HostedAt<CDocumentBrowserWnd>(harness, 1);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetBrowser(), nullptr);
  // A report that is not there is refused before any display: this one is.
  const testsupport::TempFolder folder("panel_report");
  const std::string pdf = folder.File("00012.PDF");
  // The temporary stream closes at the end of this statement, so the header is on disk before the
  // document is opened.
  std::ofstream(pdf, std::ios::binary) << "%PDF-1.4\n";
  ASSERT_TRUE(harness.Doc().OnOpenDocument(pdf));
  // The cast to a reference throws if another kind of display is installed, which fails the test.
  auto& display = dynamic_cast<RecordingDocumentDisplay&>(window->GetBrowser()->GetDisplay());
  EXPECT_EQ(display.Shown(), pdf);
}

TEST(PanelResources, ButtonTextsInEnglishAndGerman) {
  struct Case {
    const char* pack;
    const char* first;
    const char* second;
  };
  constexpr Case kCases[] = {{"ZK470Eng", "Start recording", "Cancel"},
                             {"ZK470Ger", "Aufzeichnung starten", "Abbrechen"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pack);
    // The two packs differ only in name, so AddPanelResources has to pick the language by it.
    platform::ResourcePack pack(c.pack);
    AddPanelResources(pack);
    EXPECT_EQ(pack.FindString(COnlinePanelArea::kFirstButtonText), c.first);
    EXPECT_EQ(pack.FindString(COnlinePanelArea::kSecondButtonText), c.second);
  }
}

}  // namespace
