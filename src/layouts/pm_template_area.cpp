/*
 * Draws one slot of the pacemaker template page: a class name, the strip of its current member,
 * that member's number and time, and buttons for the count and for stepping. The page window owns
 * the scroll position, selection, speed and gain, and the area asks it for them at each paint.
 * Attach has to find that page first; without it drawing and messages do nothing. Dragging the
 * strip onto another slot merges the two rows: the areas find the target through a broadcast and
 * pass it on in the page's drop row.
 */
#include "layouts/pm_template_area.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/pm_template_window.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/ecg_strip_painter.h"
#include "views/preset_font.h"
#include "win/system_metrics.h"

namespace {

constexpr gfx::Color kTemplateBlack = gfx::Rgb(0, 0, 0);
constexpr gfx::Color kTemplateWhite = gfx::Rgb(255, 255, 255);
constexpr gfx::Color kBlue = gfx::Rgb(0, 0, 255);
constexpr gfx::Color kTemplateRed = gfx::Rgb(255, 0, 0);
// Factors indexed by the page's distance index, which must stay within 0 to 4. Each is multiplied
// by the screen scale: with a scale of 40, index 0 gives a gap of -80 and index 2 gives 0.
constexpr double kTemplateChannelGaps[5] = {-2.0, -1.0, 0.0, 1.0, 2.0};
constexpr int kTemplateMsPerDay = 86'400'000;

// Right and bottom edges are outside, so a point on the border of two adjoining slots belongs to
// one of them only.
bool TemplateContains(const gfx::Rect& rect, gfx::Point p) {
  return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

void DrawTemplateCentred(gfx::Canvas& dc, const std::string& text, gfx::Rect rect) {
  dc.DrawText(text, rect, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
}

}  // namespace

CPMTemplateAreaConfig::CPMTemplateAreaConfig(const CPosition& position, gfx::Size min_size,
                                             gfx::Size per_mille, bool clip, int row)
    : CViewAreaConfig(position, min_size, per_mille, clip), row_(row) {}

CPMTemplateAreaConfig::~CPMTemplateAreaConfig() = default;

std::unique_ptr<CViewArea> CPMTemplateAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CPMTemplateArea>(this, doc);
}

// Passes the row and the signed step direction to the page, which does the stepping; a button
// without a live target does nothing.
void CPMStepButton::OnRepeat() {
  if (target_ != nullptr && target_->IsWindow())
    target_->SendMessage(CPMTemplateWnd::kMsgStepMember, static_cast<win::WParam>(row_),
                         static_cast<win::LParam>(direction_));
}

CPMTemplateArea::CPMTemplateArea(CPMTemplateAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document), row_(config->GetRow()) {}

// The buttons' windows go with the page window when the view itself is destroyed; the objects
// end here either way.
CPMTemplateArea::~CPMTemplateArea() = default;

void CPMTemplateArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  page_ = FindPMTemplateWindow(config_);
  // Without a page no button window is created, which is why later code tests IsWindow() before it
  // uses a button.
  if (page_ == nullptr || !page_->IsWindow()) return;
  const gfx::Rect off_screen{5000, 5000, 5500, 5500};
  // The buttons are children of the page, not of the area, so the row is added to the control
  // number to tell the slots apart.
  count_button_.CreateControl(page_, off_screen, kCountButtonId + row_, "0",
                              win::kWsChild | win::kWsVisible | win::kWsBorder);
  gfx::Font font;
  font.height = 14;
  font.face = "Arial";
  count_button_.SetFont(font, false);
  RefreshCount();
  // The pixel grid that answers stores its pointer in drag_object_; BeginDrag uses it to cover the
  // lifted strip and does without it if none answered.
  config_->GetRoot()->BroadcastUntilHandled(areamsg::kFindPixelGrid, 0,
                                            reinterpret_cast<win::LParam>(&drag_object_));
  previous_button_.CreateControl(page_, off_screen, kPreviousButtonId + row_, "<",
                                 win::kWsChild | win::kWsVisible);
  next_button_.CreateControl(page_, off_screen, kNextButtonId + row_, ">", win::kWsChild | win::kWsVisible);
  previous_button_.SetTarget(page_, row_);
  next_button_.SetTarget(page_, row_);
}

void CPMTemplateArea::OnLayout(int left, int top, int right, int bottom) {
  if (count_button_.IsWindow()) {
    // The count takes the lower right corner and the two arrows, 19 pixels apart, the lower left.
    count_button_.MoveWindow({right - 50, bottom - 20, right + 1, bottom + 1}, false);
    previous_button_.MoveWindow({left, bottom - 20, left + 19, bottom + 1}, false);
    next_button_.MoveWindow({left + 19, bottom - 20, left + 38, bottom + 1}, false);
    // Hidden until the area draws them in their place.
    for (win::Window* button :
         {static_cast<win::Window*>(&count_button_), static_cast<win::Window*>(&previous_button_),
          static_cast<win::Window*>(&next_button_)})
      button->ShowWindow(win::kSwHide);
  }
  SetStripRect();
  // The same size as the strip rectangle, moved to the origin: a slot of 200 by 150 gives 190 by
  // 95, as the strip leaves 5 pixels at each side, 25 above and 30 below.
  image_rect_ = {0, 0, (right - left) - 10, (bottom - top) - 55};
}

void CPMTemplateArea::SetStripRect() {
  strip_rect_ = {rect_.left + 5, rect_.top + 25, rect_.right - 5, rect_.bottom - 30};
}

void CPMTemplateArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (page_ == nullptr || document_ == nullptr) return;
  const gfx::Rect r = rect_;
  // Everything up to RestoreDC may change pens, fonts and colours freely.
  const int saved = dc.SaveDC();
  // 1. Frame.
  dc.SelectPen({gfx::PenStyle::kSolid, 1, kTemplateBlack});
  dc.MoveTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left, r.bottom - 1);

  // 2. Header.
  const TPMTemplateClassEntry* entry = page_->RowEntry(row_);
  // Slots are numbered from the top of the page, the selection over all classes: with first
  // visible row 5, slot 2 shows row 7.
  const int absolute = page_->FirstVisibleRow() + row_;
  const bool selected = entry != nullptr && absolute == page_->SelectedRow();
  dc.SelectPen({gfx::PenStyle::kSolid, 2, kTemplateBlack});
  dc.SelectBrush({gfx::BrushStyle::kNull, 0});
  dc.Rectangle(r.left, r.top, r.right + 1, r.top + 20);
  CPresetFont fonts;
  if (const gfx::Font* font = fonts.Select(2)) dc.SelectFont(*font);
  const std::string name =
      entry != nullptr ? CPMTemplateWnd::PacemakerClassName(*document_, entry->class_index) : std::string{};
  if (selected) {
    dc.FillSolidRect({r.left + 1, r.top + 1, r.right - 1, r.top + 18}, kBlue);
    dc.SetTextColor(kTemplateWhite);
    dc.SetBkColor(kBlue);
  }
  DrawTemplateCentred(dc, name, {r.left, r.top, r.right, r.top + 20});
  // The same call gives the member's index with false and its sample position with true; a
  // negative value means there is none, and the parts that depend on it are skipped.
  const int member = page_->GetCurrentMember(row_, false);
  const int position = page_->GetCurrentMember(row_, true);
  // Painting the selected slot also moves the document's current position to its member.
  if (selected && position >= 0)
    document_->SetCurrentPosition(document_->SamplesToMs(SamplePos{position}), 0);

  // 3. Member number.
  dc.SetTextColor(kTemplateBlack);
  dc.SetBkMode(gfx::BkMode::kTransparent);
  if (member >= 0)
    DrawTemplateCentred(dc, std::to_string(member + 1), {r.left, r.bottom - 40, r.left + 40, r.bottom - 20});

  // 4. Calibration.
  if (row_ == kCalibrationRow) DrawCalibration(dc);

  // 5. Member time of day.
  if (position >= 0) {
    // Summed in 64 bits and then reduced to one day, so a recording may run past midnight: a start
    // at 23:00 (82,800,000 ms) and a member two hours later give 90,000,000, and the remainder
    // 3,600,000 prints as 01:00:00.
    const int64_t ms =
        int64_t{document_->StartSecondOfDay()} * 1000 + document_->SamplesToMs(SamplePos{position}).value();
    const int of_day = static_cast<int>(ms % kTemplateMsPerDay);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", of_day / 3'600'000, of_day / 60'000 % 60,
                  of_day / 1000 % 60);
    if (const gfx::Font* font = fonts.Select(3)) dc.SelectFont(*font);
    dc.SetBkMode(gfx::BkMode::kOpaque);
    dc.SetBkColor(win::GetSysColor(win::SysColor::kBtnFace));
    DrawTemplateCentred(dc, text, {r.left, r.bottom - 20, r.right, r.bottom});
  }

  // 6. The strip around the spike.
  if (!dragging_ && position >= 0) {
    SetStripRect();
    CECGStripPainter painter(*document_, nullptr,
                             {.rect = strip_rect_,
                              .trace_colour = kTemplateBlack,
                              .speed_mm_s = page_->Speed(),
                              .gain_mm_mv = page_->Amplitude()},
                             SamplePos(position));
    painter.Prepare();
    const int scale = document_->GetViewFields().screen_scale;
    painter.SetChannelGap(static_cast<int>(scale * kTemplateChannelGaps[page_->DistanceIndex()]));
    painter.DrawTo(&dc, false, true, true, true);
  }
  dc.RestoreDC(saved);

  // 7. The buttons.
  for (win::Window* button :
       {static_cast<win::Window*>(&count_button_), static_cast<win::Window*>(&previous_button_),
        static_cast<win::Window*>(&next_button_)}) {
    // OnLayout has hidden the buttons; they are shown and repainted last so that they end up above
    // the area's own drawing.
    if (!button->IsWindow()) continue;
    button->ShowWindow(win::kSwShow);
    button->Invalidate(false);
  }
}

void CPMTemplateArea::DrawCalibration(gfx::Canvas& dc) const {
  const gfx::Rect r = rect_;
  const int scale = document_->GetViewFields().screen_scale;
  // The bars stand for 1 mV and 1 s at the page's gain and speed. The factor 0.1 makes the scale
  // count pixels per 10 mm: with a scale of 40, 10 mm/mV gives p = 40 and 25 mm/s gives q = 100.
  const int p = static_cast<int>(scale * page_->Amplitude() * 0.1);
  const int q = static_cast<int>(scale * page_->Speed() * 0.1);
  dc.SelectPen({gfx::PenStyle::kSolid, 1, kTemplateRed});
  dc.SetTextColor(kTemplateRed);
  dc.SetBkMode(gfx::BkMode::kTransparent);
  dc.MoveTo(r.left + 5, r.bottom - 60);
  dc.LineTo(r.left + 5, r.bottom - p - 61);
  dc.MoveTo(r.left + 4, r.bottom - 60);
  dc.LineTo(r.left + 7, r.bottom - 60);
  dc.MoveTo(r.left + 4, r.bottom - p - 61);
  dc.LineTo(r.left + 7, r.bottom - p - 61);
  dc.MoveTo(r.left + 10, r.bottom - 40);
  dc.LineTo(r.left + q + 11, r.bottom - 40);
  dc.MoveTo(r.left + 9, r.bottom - 39);
  dc.LineTo(r.left + 9, r.bottom - 42);
  dc.MoveTo(r.left + q + 11, r.bottom - 39);
  dc.LineTo(r.left + q + 11, r.bottom - 42);
  DrawTemplateCentred(dc, "1" + platform::LoadString(kSecondString),
                      {r.left + 8, r.bottom - 52, r.left + 13 + q, r.bottom - 42});
  DrawTemplateCentred(dc, "1" + platform::LoadString(kMillivoltString),
                      {r.left + 10, r.bottom - p - 66, r.left + 40, r.bottom - 55});
}

// A slot without a class shows 0. The count is stored even while the button has no window.
void CPMTemplateArea::RefreshCount() {
  const TPMTemplateClassEntry* entry = page_ != nullptr ? page_->RowEntry(row_) : nullptr;
  last_count_ = entry != nullptr ? entry->count : 0;
  if (count_button_.IsWindow()) count_button_.SetWindowText(std::to_string(last_count_));
}

void CPMTemplateArea::InvalidateArea(const gfx::Rect& rect) {
  if (page_ != nullptr && page_->IsWindow()) page_->InvalidateRect(rect);
}

void CPMTemplateArea::Select() {
  if (page_ != nullptr) page_->SelectRow(row_);
}

void CPMTemplateArea::BeginDrag(gfx::Point point) {
  // Set before the Draw call below, which leaves out the strip only while this flag is on.
  // OnMessage has already made sure that page_ is not null.
  dragging_ = true;
  Select();
  page_->SetCapture();
  {
    // The strip is lifted off the area at once, so that the image is never painted over.
    win::ClientDc dc(*page_);
    // Drawn directly rather than at the next paint, and clipped to the slot so that the neighbours
    // stay untouched.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(rect_);
    if (drag_object_ != nullptr) drag_object_->Draw(dc.Canvas(), strip_rect_);
    Draw(dc.Canvas(), rect_);
    dc->RestoreDC(saved);
  }
  const int position = page_->GetCurrentMember(row_, true);
  const int w = image_rect_.Width();
  const int h = image_rect_.Height();
  // White ECG of the current member on black.
  drag_image_.Begin(*page_, {w, h}, [&](gfx::Canvas& image) {
    image.FillSolidRect({0, 0, w, h}, kTemplateBlack);
    // A slot without a member still drags, as a plain black image.
    if (position < 0) return;
    CECGStripPainter painter(*document_, &image,
                             {.rect = {0, 0, w, h},
                              .trace_colour = kTemplateWhite,
                              .speed_mm_s = page_->Speed(),
                              .gain_mm_mv = page_->Amplitude()},
                             SamplePos(position));
    painter.Prepare();
    const int scale = document_->GetViewFields().screen_scale;
    painter.SetChannelGap(static_cast<int>(scale * kTemplateChannelGaps[page_->DistanceIndex()]));
    painter.Draw(true, true, true);
  });
  // Only now is the image complete, so it is placed under the mouse here and then follows each
  // move message.
  drag_image_.MoveTo(point);
}

// A return of 1 ends a broadcast, 0 lets it go on to the other areas. Messages for one slot
// therefore return 1, while those that concern every slot return 0 even after they were handled.
int CPMTemplateArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (page_ == nullptr) return 0;
  // Read only in the cases whose lparam is a point; for other messages the value must not be
  // dereferenced.
  const auto point = [lparam] { return *reinterpret_cast<const gfx::Point*>(lparam); };
  switch (msg) {
    case areamsg::kLeftButtonDown:
      if (!TemplateContains(rect_, point())) return 0;
      BeginDrag(point());
      return 1;
    case areamsg::kMouseMove:
      if (!dragging_) return 0;
      drag_image_.MoveTo(point());
      return 1;
    case areamsg::kLeftButtonUp: {
      if (!dragging_) return 0;
      drag_image_.End();
      gfx::Point p = point();
      // Cleared first, so that a release outside all slots leaves -1. The slot under the point
      // answers the broadcast by storing its own row: a drag from slot 1 to slot 3 ends in
      // MergeRows(1, 3, false).
      page_->SetDropRow(-1);
      config_->GetRoot()->BroadcastUntilHandled(areamsg::kTemplateDropSlot, 0,
                                                reinterpret_cast<win::LParam>(&p));
      const int drop = page_->GetDropRow();
      // Cleared before the merge and the repaint, so that the next paint shows the strip again.
      dragging_ = false;
      bool merged = false;
      if (drop >= 0 && drop != row_) merged = page_->MergeRows(row_, drop, false);
      // With no merge, after a drop on the slot itself or outside, only this slot needs its strip
      // back.
      if (!merged) InvalidateArea(rect_);
      win::Windows().ReleaseCapture();
      return 1;
    }
    case areamsg::kRightButtonUp:
      if (!TemplateContains(rect_, point())) return 0;
      Select();
      page_->SetContextRow(row_);
      return 1;
    case areamsg::kTemplateSlotRect:
      // Here wparam is the slot on the page, while kTemplateTitleBar below compares the row
      // counted over all classes.
      if (static_cast<int>(wparam) != row_) return 0;
      SetStripRect();
      RefreshCount();
      InvalidateArea(rect_);
      return 1;
    case areamsg::kBeatPageRefresh:
    case CPMTemplateWnd::kCmdDistanceUp:
    case CPMTemplateWnd::kCmdDistanceDown:
      RefreshCount();
      InvalidateArea(rect_);
      return 0;
    case areamsg::kTemplateDropSlot:
      if (!TemplateContains(rect_, point())) return 0;
      page_->SetDropRow(row_);
      return 1;
    case areamsg::kTemplateTitleBar:
      if (static_cast<int>(wparam) != page_->FirstVisibleRow() + row_) return 0;
      InvalidateArea({rect_.left, rect_.top, rect_.right + 1, rect_.top + 20});
      return 1;
    case CPMTemplateWnd::kCmdSpeedUp:
    case CPMTemplateWnd::kCmdSpeedDown:
    case CPMTemplateWnd::kCmdAmplitudeUp:
    case CPMTemplateWnd::kCmdAmplitudeDown:
      // Speed and gain change only the strip and the calibration bars, so the header and the
      // bottom line with count and time are not repainted.
      InvalidateArea({rect_.left + 1, rect_.top + 25, rect_.right - 1, rect_.bottom - 25});
      return 0;
    default:
      return 0;
  }
}

// A changed document or span rebuilds the class list before the count is read again. Changed names
// need only the new count and a repaint, and all other hints are ignored.
void CPMTemplateArea::OnNotify(document::DocumentView*, int hint_number, THintObject*) {
  if (document_ == nullptr) return;
  if (hint_number == hint::kDocumentChanged || hint_number == hint::kSpanMoved) {
    document_->ClearPMTemplateClassList();
    document_->BuildPMTemplateClassList();
  } else if (hint_number != hint::kPacemakerNamesChanged) {
    return;
  }
  RefreshCount();
  InvalidateArea(rect_);
}
