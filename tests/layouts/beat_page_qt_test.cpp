/*
 * Renders the beat page through the Qt host and checks real pixels: the traces, the colour of the
 * current cell's frame, and that drawing a frame twice restores the picture. SetUp() sorts the
 * beats of a synthetic recording into two template classes, creates the layouts and the view and
 * looks up the page area. The tests send clicks straight to that area, render the view to images
 * and compare pixels at positions worked out from the area's rectangle and cell size plus the page
 * window's offset.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <memory>

#include "document/display_mode.h"
#include "document/zk470_doc.h"
#include "layouts/beat_page_area.h"
#include "layouts/beat_page_factories.h"
#include "layouts/beat_page_window.h"
#include "layouts/default_layouts.h"
#include "layouts/editing_factories.h"
#include "layouts/screen_factories.h"
#include "platform/process_context.h"
#include "platform/resources.h"
#include "qt/screen_host.h"
#include "support/screen_grab.h"
#include "views/area_messages.h"
#include "views/base_view.h"
#include "views/strip_recording.h"
#include "views/view_resources.h"
#include "views/window_area.h"
#include "win/window.h"

namespace {

class BeatPageView : public CBaseView {
 public:
  explicit BeatPageView(CZK470Doc* doc) : CBaseView(doc) {}
  CViewConfigurations* GetConfigurations() override { return GetDefaultLayouts(); }
  bool SelectInitialConfiguration() override { return GetSelector()->Select(9); }
};

// Layout 9 through the real host, offscreen, over a synthetic recording whose normal beats form
// one template class and whose VES another; the normal class is on show.
class BeatPageOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResourcePack& pack = platform::Resources().ExePack();
    AddViewResources(pack);
    AddEditingResources(pack);
    AddBeatPageResources(pack);
    pack.AddStrings(std::vector<platform::StringEntry>{{CBeatPageArea::kSecondString, " s"},
                                                       {CBeatPageArea::kMillivoltString, " mV"}});
    recording_ = std::make_unique<viewstest::StripRecording>(2, 2);
    CZK470Doc& doc = recording_->Doc();
    doc.SetDisplayMode(DisplayMode::kTemplateBeats);
    TRecordingData& record = doc.GetRecordingData();
    // The lists hold beat indices rather than beats. Beats of other classes go into neither list.
    for (int i = 0; i < doc.GetQRSList().GetSize(); ++i) {
      const int beat_class = doc.GetQRSList().ElementAt(i)->GetClass();
      if (beat_class == kClassNormal) record.TemplateClasses(TTemplateClassEntry::kFamilyNormal)[0].Append(i);
      if (beat_class == kClassVES) record.TemplateClasses(TTemplateClassEntry::kFamilyVES)[0].Append(i);
    }
    // Comes after the loop, when both classes have their beats.
    doc.BuildTemplateClassList();
    doc.SetCurrentPosition(Millis{0});
    ASSERT_TRUE(CreateDefaultLayouts(ScreenFactories()));
    view_ = std::make_unique<BeatPageView>(&doc);
    ASSERT_TRUE(view_->Create(nullptr, {0, 0, 1000, 700}, win::kWsVisible));
    win::Windows().RunPending();
    CViewAreaConfig* node = view_->GetSelector()->GetCurrent()->GetChild(0);
    area_ = dynamic_cast<CBeatPageArea*>(node->GetChild(1)->GetArea());
    ASSERT_NE(area_, nullptr);
  }
  void TearDown() override {
    // The view goes before the layouts it was built from, and both go before the recording whose
    // document they show.
    view_->DestroyWindow();
    view_.reset();
    DeleteDefaultLayouts();
    recording_.reset();
    platform::ResetProcessState();
  }

  void Click(int cell, unsigned flags) {
    const gfx::Rect r = area_->StoredRect();
    // Ten pixels in from the cell's corner is clear of the 3-pixel frame. The area receives the
    // address of p, so p has to live through both calls.
    gfx::Point p{r.left + cell % 20 * area_->CellWidth() + 10, r.top + cell / 20 * area_->CellHeight() + 10};
    area_->OnMessage(areamsg::kLeftButtonDown, flags, reinterpret_cast<win::LParam>(&p));
    area_->OnMessage(areamsg::kLeftButtonUp, flags, reinterpret_cast<win::LParam>(&p));
  }

  qthost::testing_support::ScreenHost host_;
  std::unique_ptr<viewstest::StripRecording> recording_;
  std::unique_ptr<BeatPageView> view_;
  CBeatPageArea* area_ = nullptr;
};

TEST_F(BeatPageOnScreen, ShowsTheBeatsWithTheSelection) {
  // The Ctrl clicks add to the selection, and the last cell clicked becomes the current one: cell
  // 27, which is row 1, column 7.
  Click(3, 0);
  Click(4, win::kMkControl);
  Click(27, win::kMkControl);
  const QImage image = host_.Render(*view_);
  ASSERT_FALSE(image.isNull());
  // The page window's client starts below its toolbar; the current cell's frame is yellow.
  const gfx::Point origin =
      dynamic_cast<CWindowArea*>(view_->GetSelector()->GetCurrent()->GetChild(0)->GetArea())
          ->GetHostedWindow()
          ->OffsetInTopLevel();
  const gfx::Rect r = area_->StoredRect();
  const int w = area_->CellWidth();
  const int h = area_->CellHeight();
  // Yellow XORed onto the white paper.
  EXPECT_EQ(image.pixelColor(origin.x + r.left + 7 * w + 1, origin.y + r.top + h + 1), QColor(0, 0, 255));
  // Cell 0 is not selected, so its dark pixels come from the trace and not from a frame. The
  // rectangle leaves out 5 pixels on the left and 8 on the right.
  EXPECT_GT(testsupport::DarkPixels(image, QRect(origin.x + r.left + 5, origin.y + r.top, w - 13, h)), 20)
      << "the first cell's trace";
  const std::filesystem::path png = host_.SaveScreen(*view_, "layout_09_beat_page");
  EXPECT_TRUE(std::filesystem::exists(png));
}

// A frame drawn and erased again leaves every pixel as it was; inside the band nothing changes.
TEST_F(BeatPageOnScreen, FramesXorEraseExactly) {
  Click(3, 0);
  const QImage before = host_.Render(*view_);
  // The first Ctrl click selects cell 10 and the next one deselects it. XOR with the same colour
  // twice gives the old value back: 255 becomes 0, then 255 again.
  Click(10, win::kMkControl);
  const QImage framed = host_.Render(*view_);
  Click(10, win::kMkControl);
  const QImage after = host_.Render(*view_);
  ASSERT_FALSE(before.isNull());
  // Without this check a page that drew no frame at all would pass the comparison of before and
  // after.
  EXPECT_NE(framed, before);
  const gfx::Point origin =
      dynamic_cast<CWindowArea*>(view_->GetSelector()->GetCurrent()->GetChild(0)->GetArea())
          ->GetHostedWindow()
          ->OffsetInTopLevel();
  const gfx::Rect r = area_->StoredRect();
  // The strip window below follows the position that the clicks set; the page itself is whole.
  const QRect page(origin.x + r.left, origin.y + r.top, r.Width(), r.Height());
  EXPECT_EQ(after.copy(page), before.copy(page));
  // Cell 10 lies in row 0, so its top is the top of the page.
  const int left = origin.x + r.left + 10 * area_->CellWidth();
  const int top = origin.y + r.top;
  int changed_band = 0;
  int changed_inside = 0;
  for (int y = top; y < top + area_->CellHeight(); ++y) {
    for (int x = left; x < left + area_->CellWidth(); ++x) {
      if (framed.pixel(x, y) == before.pixel(x, y)) continue;
      const bool inside = x >= left + 3 && x < left + area_->CellWidth() - 3 && y >= top + 3 &&
                          y < top + area_->CellHeight() - 3;
      ++(inside ? changed_inside : changed_band);
    }
  }
  EXPECT_EQ(changed_inside, 0);
  // Four sides 3 pixels thick count each 3 x 3 corner twice, hence the 36 taken off. A cell of 50
  // x 40 gives 540 - 36 = 504, the same as 50 x 40 - 44 x 34. Corners XORed twice would show as
  // unchanged and make the count too low.
  EXPECT_EQ(changed_band, 2 * 3 * (area_->CellWidth() + area_->CellHeight()) - 4 * 9);
}

}  // namespace
