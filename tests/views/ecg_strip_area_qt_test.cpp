/*
 * Renders the main strip through the Qt screen host and judges the resulting images by counting
 * pixels. A helper builds the recording, the top-level window and the layout tree, moves the
 * recording to 45 s and tells the layout. The test then renders the painted strip, draws the
 * cursor once more to erase it, renders, draws it a third time and renders again. Comparing the
 * three images shows that drawing the cursor twice leaves no trace.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/resources.h"
#include "qt/screen_host.h"
#include "support/screen_grab.h"
#include "views/beat_annotation_area.h"
#include "views/beat_label_area.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_area.h"
#include "views/ecg_strip_edit_window.h"
#include "views/strip_recording.h"
#include "win/window.h"

namespace {

class HostRoot : public CViewConfiguration {
 public:
  // The host is kept as a plain pointer and not owned, so the window has to outlive this root.
  explicit HostRoot(win::Window* host) : CViewConfiguration(1, 1, 1), host_(host) {}
  win::Window* GetParentWindow() const override { return host_; }

 private:
  win::Window* host_;
};

constexpr int kWidth = 1000;
constexpr int kHeight = 320;

// The main strip window with its strip area and the two label rows, as the layouts place them,
// over a recording of the given channel count, through the real host, offscreen.
struct ShownStrip {
  explicit ShownStrip(int channels) : recording(2, channels) {
    platform::Resources().ExePack().AddTexts(SampleWindowTexts());
    static constexpr platform::StringEntry kUnits[] = {{16003, " s"}, {16004, " mV"}};
    platform::Resources().ExePack().AddStrings(kUnits);
    top.Create(nullptr, {0, 0, kWidth, kHeight}, win::kWsVisible);
    root = std::make_unique<HostRoot>(&top);
    const CPosition top_left{CXPosition{-1, 0, 0}, CYPosition{-1, 0, 0}};
    const CPosition bottom{CXPosition{-1, 0, 0}, CYPosition{-1, 1, 0}};
    auto window = std::make_unique<CECGStripWindowConfig>(top_left, gfx::Size{kWidth / 2, kHeight - 40},
                                                          gfx::Size{1000, 1000}, false);
    auto strip =
        std::make_unique<CECGStripAreaConfig>(top_left, gfx::Size{255, 90}, gfx::Size{1000, 1000}, true);
    strip->AddChild(
        std::make_unique<CBeatAnnotationAreaConfig>(bottom, gfx::Size{255, 32}, gfx::Size{1000, 0}, true));
    strip->AddChild(
        std::make_unique<CBeatLabelAreaConfig>(top_left, gfx::Size{255, 20}, gfx::Size{1000, 0}, true));
    // The plain pointer is taken before ownership moves into the tree; it stays valid until the
    // root is reset.
    strip_node = strip.get();
    window->AddChild(std::move(strip));
    root->AddChild(std::move(window));
    // The tree is complete before its areas are created, and the areas exist before they are
    // attached and laid out. The position comes last: there is no view here to pass the document's
    // hint on, so the layout is notified directly.
    root->CreateAreas(&recording.Doc());
    root->AttachData(nullptr);
    root->Layout({0, 0, kWidth, kHeight});
    recording.Doc().SetCurrentPosition(Millis{45000});
    root->NotifyAll(nullptr, hint::kPositionMoved, nullptr);
  }
  // The areas go first, while the nodes that made them and the window that shows them still exist;
  // then the nodes, then the window.
  ~ShownStrip() {
    root->DestroyAreas();
    root.reset();
    top.DestroyWindow();
  }
  // The cast is dereferenced unchecked, so this may be called only between CreateAreas and
  // DestroyAreas.
  CECGStripArea& Area() { return *dynamic_cast<CECGStripArea*>(strip_node->GetArea()); }
  // The strip's rectangle in the top-level window.
  gfx::Rect OnScreen() {
    // The area's rectangle is relative to the window that hosts it, while the rendered image
    // covers the top-level window, hence the shift by the hosting window's offset.
    const gfx::Rect r = Area().GetRect();
    const gfx::Point at = Area().GetCaliperWindow()->OffsetInTopLevel();
    return {r.left + at.x, r.top + at.y, r.right + at.x, r.bottom + at.y};
  }

  // Declared first and therefore destroyed last, because the areas were given a pointer to its
  // document.
  viewstest::StripRecording recording;
  win::Window top;
  std::unique_ptr<HostRoot> root;
  CViewAreaConfig* strip_node = nullptr;
};

// A picture of the strip with 2 and 3 channels for people, and checks that it reached the screen:
// dark traces in every channel's band, red calibration bars, ectopic beats in their colour, and a
// position cursor that a second drawing erases to the last pixel.
TEST(ECGStripAreaOnScreen, ShowsEveryChannelAndErasesItsCursorExactly) {
  for (const int channels : {2, 3}) {
    SCOPED_TRACE(channels);
    qthost::testing_support::ScreenHost host;
    ShownStrip shown(channels);
    const QImage before = host.Render(shown.top);
    ASSERT_FALSE(before.isNull());
    const gfx::Rect strip = shown.OnScreen();
    // Equal slices of the strip, one for each channel, rounded down. The check needs no exact band
    // edges, since it asks only for more than 400 dark pixels per slice, leaving out the leftmost
    // 40 columns.
    const int band = strip.Height() / channels;
    for (int channel = 0; channel < channels; ++channel) {
      SCOPED_TRACE(channel);
      const QRect band_rect(strip.left + 40, strip.top + channel * band, strip.Width() - 40, band);
      EXPECT_GT(testsupport::DarkPixels(before, band_rect), 400) << "a trace in black";
    }
    const QRect strip_rect(strip.left, strip.top, strip.Width(), strip.Height());
    EXPECT_GT(testsupport::PixelsOfColour(before, strip_rect, QColor(255, 0, 0)), 60)
        << "calibration bars and the VES beats";

    {
      // The inner scope releases the device context before the host renders again.
      win::ClientDc dc(*shown.Area().GetCaliperWindow());
      shown.Area().DrawCursor(dc.Canvas());
    }
    const QImage erased = host.Render(shown.top);
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x) changed += before.pixel(x, y) != erased.pixel(x, y) ? 1 : 0;
    const int d = shown.Area().GetCursorHalfWidth();
    // Each of the two bars is 2 * d wide and 5 high, so a half-width of 10 would give 2 * 20 * 5 =
    // 200 changed pixels. Fewer would mean remains of the cursor, more would mean damage outside
    // it.
    EXPECT_EQ(changed, 2 * (2 * d * 5)) << "exactly the two bars of the cursor went";
    {
      win::ClientDc dc(*shown.Area().GetCaliperWindow());
      shown.Area().DrawCursor(dc.Canvas());
    }
    // The image now has to equal the first one, because the cursor is drawn by inverting and a
    // further drawing undoes the erasing.
    EXPECT_EQ(host.Render(shown.top), before) << "drawn again, the cursor is back pixel for pixel";
    const std::filesystem::path png =
        host.SaveScreen(shown.top, "ecg_strip_area_" + std::to_string(channels) + "_channels");
    EXPECT_TRUE(std::filesystem::exists(png));
  }
}

}  // namespace
