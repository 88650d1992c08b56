/*
 * Draws the cells that show template classes: numbered browser cells, whose strips can be dragged
 * onto one another, and one detail cell for the selected class. Class, member, speed and gain are
 * asked of the host window at each paint. Attach finds that window and creates the buttons, the
 * layout places them hidden, and Draw shows them. Browsers reach one another by messages sent
 * through the root of the layout; each compares the slot, row or point with its own and answers 0
 * if it is not meant.
 */
#include "layouts/template_browser_area.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "analysis/editing/beat_editor.h"
#include "document/document_strings.h"
#include "document/template_class_entry.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/template_classes_window.h"
#include "layouts/template_detail_window.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/ecg_strip_painter.h"
#include "views/fit_text.h"
#include "views/preset_font.h"

namespace {

constexpr gfx::Color kBlack = gfx::Rgb(0, 0, 0);
constexpr gfx::Color kWhite = gfx::Rgb(255, 255, 255);
// Factors for the distance between channels, picked by the window's distance index, which must
// therefore lie between 0 and 4. The middle entry means no gap.
constexpr double kChannelGaps[5] = {-2.0, -1.0, 0.0, 1.0, 2.0};
// Shared by the browser strip, its drag image and the detail strip, so all of them cover the same
// length of time.
constexpr double kStripSeconds = 0.9;
constexpr int kTitleHeight = 20;
// Buttons are made off screen and placed by the first layout.
constexpr gfx::Rect kOffScreen{5000, 5000, 5500, 5500};

// The right and bottom edges do not count as inside, so a point on the seam of two adjoining cells
// belongs to only one of them.
bool BrowserContains(const gfx::Rect& rect, gfx::Point p) {
  return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

void DrawCentred(gfx::Canvas& dc, const std::string& text, gfx::Rect rect) {
  dc.DrawText(text, rect, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine);
}

// Leaves the font selected, so the caller has to restore the canvas. The presets are passed in and
// thus live on while the caller draws with them. If the preset is missing, the current font stays.
void SelectPresetFont(gfx::Canvas& dc, CPresetFont& fonts) {
  if (const gfx::Font* font = fonts.Select(2)) dc.SelectFont(*font);
}

gfx::Font ButtonFont() {
  gfx::Font font;
  font.face = "Arial";
  font.height = 14;
  return font;
}

// The settings hold an index into the display colours, not a colour. The index is clamped, so a
// stored value outside the table yields its first or last colour. Families without a case of their
// own use the normal colour.
gfx::Color FamilyColour(const CZK470Doc& doc, int family) {
  SettingKey key = SettingKey::kColorNormal;
  switch (family) {
    case TTemplateClassEntry::kFamilyVES:
      key = SettingKey::kColorVES;
      break;
    case TTemplateClassEntry::kFamilySVES:
      key = SettingKey::kColorSVES;
      break;
    case TTemplateClassEntry::kFamilyArtefact:
      key = SettingKey::kColorArtefakt;
      break;
    default:
      break;
  }
  const auto& table = CECGStripPainter::kDisplayColours;
  const int index = std::clamp(doc.GetSettings().Int(key), 0, static_cast<int>(table.size()) - 1);
  return table[static_cast<size_t>(index)];
}

// Room between a special class's name and the cell's frame; the name may narrow to half its width
// before the cell cuts it.
constexpr int kNameInsetPx = 4;
constexpr double kNameLeastStretch = 0.5;

// Family label above, the special class's name below it, the member number at the bottom left.
void DrawClassLabels(gfx::Canvas& dc, const CZK470Doc& doc, const gfx::Rect& r, int family, int class_index,
                     int member) {
  // Font, text colour and background mode stay changed on return; both callers save the canvas
  // before and restore it after.
  CPresetFont fonts;
  SelectPresetFont(dc, fonts);
  dc.SetBkMode(gfx::BkMode::kTransparent);
  // A negative family marks a cell without a class: no name is drawn.
  if (family >= 0) {
    dc.SetTextColor(FamilyColour(doc, family));
    DrawCentred(dc, templatetext::FamilyLabel(family), {r.left, r.top + 20, r.right, r.top + 40});
    const int special = SpecialClassIndex(doc, family, class_index);
    dc.SetTextColor(kBlack);
    // The longer names ("Bearbeitete Schläge") stand wider than a narrow column: a narrower font,
    // clear of the cell's frame on both sides.
    if (special >= 0)
      DrawTextFitted(dc, platform::LoadString(templatetext::kSpecialNames[special]),
                     {r.left + kNameInsetPx, r.top + 41, r.right - kNameInsetPx, r.top + 61},
                     gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, kNameLeastStretch);
  }
  dc.SetTextColor(kBlack);
  // Members count from 0 and are shown from 1, so member 4 reads "5"; -1 means there is none to
  // show.
  if (member != -1)
    DrawCentred(dc, std::to_string(member + 1), {r.left, r.bottom - 40, r.left + 40, r.bottom - 20});
}

// The 1 mV and 1 s marks with their bottom-left corner at (left, bottom).
void DrawCalibrationMarks(gfx::Canvas& dc, int left, int bottom, int pixels_per_cm, double speed,
                          double gain) {
  // A tenth of the pixels per centimetre is the pixels per millimetre. With 40 pixels per cm, 25
  // mm/s makes one second 100 pixels wide, and 10 mm/mV makes one millivolt 40 pixels high.
  // Fractions are cut off.
  const int h = static_cast<int>(pixels_per_cm * speed * 0.1);
  const int v = static_cast<int>(pixels_per_cm * gain * 0.1);
  // Covers pen, font, colour and background mode, so the caller's canvas comes back unchanged.
  const int saved = dc.SaveDC();
  dc.SelectPen({gfx::PenStyle::kSolid, 1, CTemplateBrowserArea::kCalibrationColour});
  // The millivolt mark: an upright line with a short tick across each end.
  dc.MoveTo(left + 5, bottom - 60);
  dc.LineTo(left + 5, bottom - v - 61);
  dc.MoveTo(left + 4, bottom - 60);
  dc.LineTo(left + 7, bottom - 60);
  dc.MoveTo(left + 4, bottom - v - 61);
  dc.LineTo(left + 7, bottom - v - 61);
  // The second mark: a level line below the other, with an upright tick at each end.
  dc.MoveTo(left + 10, bottom - 40);
  dc.LineTo(left + h + 11, bottom - 40);
  dc.MoveTo(left + 9, bottom - 39);
  dc.LineTo(left + 9, bottom - 42);
  dc.MoveTo(left + h + 11, bottom - 39);
  dc.LineTo(left + h + 11, bottom - 42);
  CPresetFont fonts;
  SelectPresetFont(dc, fonts);
  dc.SetTextColor(CTemplateBrowserArea::kCalibrationColour);
  dc.SetBkMode(gfx::BkMode::kTransparent);
  DrawCentred(dc, "1" + platform::LoadString(templatetext::kSecondString),
              {left + 8, bottom - 52, left + h + 13, bottom - 42});
  DrawCentred(dc, "1" + platform::LoadString(templatetext::kMillivoltString),
              {left + 10, bottom - v - 66, left + 40, bottom - 55});
  dc.RestoreDC(saved);
}

// Both areas call this as the last step of their painting. Buttons that were never created are
// skipped, and the invalidation makes one that was already visible paint itself again.
void ShowButtons(std::initializer_list<win::Window*> buttons) {
  for (win::Window* button : buttons) {
    if (!button->IsWindow()) continue;
    button->ShowWindow(win::kSwShow);
    button->Invalidate(false);
  }
}

// Puts the count at the bottom right and the two arrow buttons at the bottom left. In a cell from
// 0 to 150 ending at 300, the count runs from 100 to 151, and the others start at 0 and 19. Those
// two rectangles overlap; their final size is left to SizeToContent.
void PlaceButtons(win::Window& count, CRepeatButton& previous, CRepeatButton& next, int left, int right,
                  int bottom) {
  // Attach creates the count button before the other two, so without it there is nothing to place.
  if (!count.IsWindow()) return;
  count.MoveWindow({right - 50, bottom - 20, right + 1, bottom + 1}, false);
  previous.MoveWindow({left, bottom - 20, left + 51, bottom + 1}, false);
  next.MoveWindow({left + 19, bottom - 20, left + 70, bottom + 1}, false);
  previous.SizeToContent();
  next.SizeToContent();
  // Hidden until the area draws them in their place.
  for (win::Window* button : {&count, static_cast<win::Window*>(&previous), static_cast<win::Window*>(&next)})
    button->ShowWindow(win::kSwHide);
}

}  // namespace

// Relies on the kind names having consecutive string numbers in the order of the beat classes. A
// family without a beat class gets an empty label.
std::string templatetext::FamilyLabel(int family) {
  const int beat_class = TBeatEditor::BeatClassOfFamily(family);
  if (beat_class < 0) return {};
  return document::DocString(document::strings::kKindNameFirst + beat_class);
}

CTemplateBrowserAreaConfig::CTemplateBrowserAreaConfig(const CPosition& position, gfx::Size min_size,
                                                       gfx::Size per_mille, bool clip, int slot)
    : CViewAreaConfig(position, min_size, per_mille, clip), slot_(slot) {}

CTemplateBrowserAreaConfig::~CTemplateBrowserAreaConfig() = default;

std::unique_ptr<CViewArea> CTemplateBrowserAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CTemplateBrowserArea>(this, doc);
}

std::unique_ptr<CViewArea> CTemplateDetailAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CTemplateDetailArea>(this, doc);
}

// Template browser

CTemplateBrowserArea::CTemplateBrowserArea(CTemplateBrowserAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document),
      slot_(config->GetSlot()),
      count_button_(platform::LoadString(templatetext::kCountTip)),
      previous_button_(platform::LoadString(templatetext::kPreviousTip), 0),
      next_button_(platform::LoadString(templatetext::kNextTip), 1) {}

// The capture belongs to the window that the browsers share, so only the area in the middle of a
// drag may give it back.
CTemplateBrowserArea::~CTemplateBrowserArea() {
  // A drag cut short by the layout's end leaves nothing behind.
  if (dragging_ && window_ != nullptr && win::Windows().GetCapture() == window_)
    win::Windows().ReleaseCapture();
}

// Without a window no button is created, and the later methods test window_ for that case.
void CTemplateBrowserArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  window_ = FindTemplateClassesWindow(config_);
  if (window_ == nullptr || !window_->IsWindow()) return;
  // The slot is added to each id, which keeps the buttons of different browsers apart although
  // they are children of the same window.
  count_button_.CreateControl(window_, kOffScreen, kCountButtonId + slot_, "0",
                              win::kWsChild | win::kWsVisible | win::kWsBorder);
  count_button_.SetFont(ButtonFont(), false);
  // The address of pixel_grid_ travels in the message for the answering area to fill in. BeginDrag
  // tests the pointer in case nobody did.
  config_->GetRoot()->BroadcastUntilHandled(areamsg::kFindPixelGrid, 0,
                                            reinterpret_cast<win::LParam>(&pixel_grid_));
  // Has to follow the creation of the count button, because the text is set only on an existing
  // window.
  UpdateCountButton();
  previous_button_.CreateControl(window_, kOffScreen, kPreviousButtonId + slot_, "",
                                 win::kWsChild | win::kWsVisible);
  next_button_.CreateControl(window_, kOffScreen, kNextButtonId + slot_, "", win::kWsChild | win::kWsVisible);
  // Both buttons carry the slot as their command id, so the window can tell which browser a
  // command comes from.
  for (CRepeatButton* button : {&previous_button_, &next_button_}) {
    button->SetTarget(window_);
    button->SetCommandId(slot_);
  }
}

// The image rectangle starts at 0, 0 because it describes the drag image's own bitmap. Its size
// equals the strip's: the strip loses 5 pixels on either side, 45 above and 30 below, so a cell of
// 150 by 300 gives 140 by 225.
void CTemplateBrowserArea::OnLayout(int left, int top, int right, int bottom) {
  PlaceButtons(count_button_, previous_button_, next_button_, left, right, bottom);
  SetStripRect();
  image_rect_ = {0, 0, (right - left) - 10, (bottom - top) - 75};
}

// Derived from rect_ and therefore stale once the cell moves; layout, painting and the slot
// message each work it out again.
void CTemplateBrowserArea::SetStripRect() {
  strip_rect_ = {rect_.left + 5, rect_.top + 45, rect_.right - 5, rect_.bottom - 30};
}

// Reads the count anew from the window, with 0 if there is no window. It does not redraw the cell;
// Refresh does both.
void CTemplateBrowserArea::UpdateCountButton() {
  count_ = window_ != nullptr ? window_->GetSlotCount(slot_) : 0;
  if (count_button_.IsWindow()) count_button_.SetWindowText(std::to_string(count_));
}

void CTemplateBrowserArea::Refresh() {
  UpdateCountButton();
  Invalidate(rect_);
}

void CTemplateBrowserArea::Invalidate(const gfx::Rect& rect) const {
  if (window_ != nullptr && window_->IsWindow()) window_->InvalidateRect(rect);
}

// With 40 pixels per centimetre, distance index 1 gives -40 and index 2 gives 0. Needs both the
// window and the document.
int CTemplateBrowserArea::ChannelGap() const {
  return static_cast<int>(document_->GetViewFields().screen_scale * kChannelGaps[window_->DistanceIndex()]);
}

// Used by Draw and also directly by the title message, outside a normal paint. It therefore fills
// its own background and restores the canvas itself.
void CTemplateBrowserArea::DrawFrameAndTitle(gfx::Canvas& dc) const {
  const gfx::Rect r = rect_;
  const int saved = dc.SaveDC();
  dc.SelectPen({gfx::PenStyle::kSolid, 1, kBlack});
  const gfx::Point border[] = {{r.left, r.top},
                               {r.right - 1, r.top},
                               {r.right - 1, r.bottom - 1},
                               {r.left, r.bottom - 1},
                               {r.left, r.top}};
  dc.Polyline(border);

  // Slots are places on the screen and rows are places in the class list: with 16 as the first
  // visible row, slot 3 shows row 19 under the number 20.
  const int row = document_->GetFirstVisibleTemplateRow() + slot_;
  const bool cursor = row == document_->GetTemplateCursorRow();
  dc.SelectPen({gfx::PenStyle::kSolid, 2, kBlack});
  // With any other brush, Rectangle would also fill the inside of the title.
  dc.SelectBrush({gfx::BrushStyle::kNull, 0});
  dc.Rectangle(r.left, r.top, r.right + 1, r.top + kTitleHeight);
  CPresetFont fonts;
  SelectPresetFont(dc, fonts);
  dc.SetBkMode(gfx::BkMode::kOpaque);
  const std::string title = platform::LoadString(templatetext::kTitleString) + " " + std::to_string(row + 1);
  const gfx::Rect inside{r.left + 1, r.top + 1, r.right - 1, r.top + 18};
  if (cursor) {
    dc.FillSolidRect(inside, kCursorTitleColour);
    dc.SetTextColor(kWhite);
    dc.SetBkColor(kCursorTitleColour);
    DrawCentred(dc, title, inside);
  } else {
    // Redrawn on the window when the cursor leaves this row: the blue of before must go.
    dc.FillSolidRect(inside, kWhite);
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
    DrawCentred(dc, title, {r.left, r.top, r.right + 1, r.top + kTitleHeight});
  }
  dc.RestoreDC(saved);
}

// Relies on family_ being current, so Draw reads it from the window first.
void CTemplateBrowserArea::DrawLabels(gfx::Canvas& dc) const {
  const int saved = dc.SaveDC();
  // The flag false asks for the member's number, which is printed; the strip passes true and uses
  // the answer as a beat to centre on. A slot without a row prints no number.
  const int member = window_->GetSlotRow(slot_) >= 0 ? window_->GetSlotMember(slot_, false) : -1;
  DrawClassLabels(dc, *document_, rect_, family_, window_->GetSlotClass(slot_), member);
  dc.RestoreDC(saved);
}

void CTemplateBrowserArea::DrawCalibration() const {
  // The marks sit at the window's bottom-left corner and may reach over three browsers: each of
  // them draws them whole on the window, so that none of their repaints leaves a gap.
  const int first = window_->LargeView() ? 16 : 8;
  // Slots 8 to 10 draw the marks in the normal view, 16 to 18 in the large view.
  if (slot_ < first || slot_ > first + 2) return;
  win::ClientDc dc(*window_);
  const gfx::Rect client = window_->GetClientRect();
  DrawCalibrationMarks(dc.Canvas(), client.left, client.bottom, document_->GetViewFields().screen_scale,
                       window_->Speed(), window_->Gain());
}

// The painter gets no canvas at construction and draws through DrawTo instead. The beat comes from
// the slot's member, and the strip lies around it.
void CTemplateBrowserArea::DrawStrip(gfx::Canvas& dc) const {
  const int special = SpecialClassIndex(*document_, family_, window_->GetSlotClass(slot_));
  CECGStripPainter painter(*document_, nullptr,
                           {.rect = strip_rect_,
                            .trace_colour = kBlack,
                            .speed_mm_s = window_->Speed(),
                            .gain_mm_mv = window_->Gain(),
                            .duration_s = kStripSeconds},
                           CECGStripPainter::AroundBeat{window_->GetSlotMember(slot_, true)});
  painter.Prepare();
  painter.SetChannelGap(ChannelGap());
  // The last switch is on only for ordinary classes, those without a special name.
  painter.DrawTo(&dc, true, true, true, special < 0);
}

// Paints the frame first, then labels, marks and strip, and shows the buttons last. Nothing of
// this happens without a window and a document.
void CTemplateBrowserArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (window_ == nullptr || document_ == nullptr) return;
  // Read once per paint, since the slot may show another class than before; the labels and the
  // strip both use it.
  family_ = window_->GetSlotFamily(slot_);
  DrawFrameAndTitle(dc);
  DrawLabels(dc);
  DrawCalibration();
  // While this cell's strip is being dragged the slot stays empty, as the strip is then under the
  // pointer.
  if (!dragging_) {
    SetStripRect();
    DrawStrip(dc);
  }
  ShowButtons({&count_button_, &previous_button_, &next_button_});
}

// Moves the cursor to this browser's row and has just the two affected title bars repainted.
void CTemplateBrowserArea::MakeCursorRow() {
  const int row = document_->GetFirstVisibleTemplateRow() + slot_;
  const int old = document_->GetTemplateCursorRow();
  // A cell beyond the end of the class list has no row to put the cursor on.
  if (row == old || row >= static_cast<int>(document_->GetTemplateClassList().size())) return;
  // Must precede the messages: the title drawing compares its row with the stored cursor, so the
  // old row turns white and the new one blue. A row that is scrolled out of view finds no browser
  // to answer, which does no harm.
  document_->SetTemplateCursorRow(row);
  CViewAreaConfig* root = config_->GetRoot();
  root->BroadcastUntilHandled(areamsg::kTemplateTitleBar, static_cast<win::WParam>(old), 0);
  root->BroadcastUntilHandled(areamsg::kTemplateTitleBar, static_cast<win::WParam>(row), 0);
}

void CTemplateBrowserArea::BeginDrag(gfx::Point point) {
  // Set before the repaint below, which would otherwise draw the strip again.
  dragging_ = true;
  {
    // The strip is lifted off the slot at once.
    win::ClientDc dc(*window_);
    const int saved = dc->SaveDC();
    // Keeps the grid and the repaint within this cell.
    dc->IntersectClipRect(rect_);
    // Covers the old trace with the grid, since Draw leaves the strip's place alone during a drag.
    if (pixel_grid_ != nullptr) pixel_grid_->Draw(dc.Canvas(), strip_rect_);
    Draw(dc.Canvas(), rect_);
    dc->RestoreDC(saved);
  }
  MakeCursorRow();
  // From here on the window receives moves and the release even with the pointer outside it.
  window_->SetCapture();
  // White ECG of the member on black.
  const int w = image_rect_.Width();
  const int h = image_rect_.Height();
  // The callback paints into the image, whose origin is its own corner. Speed, gain, length,
  // channel gap and beat match DrawStrip, so the picture has the scale of the strip it stands for.
  drag_image_.Begin(*window_, {w, h}, [&](gfx::Canvas& image) {
    image.FillSolidRect({0, 0, w, h}, kBlack);
    CECGStripPainter painter(*document_, &image,
                             {.rect = {0, 0, w, h},
                              .trace_colour = kWhite,
                              .speed_mm_s = window_->Speed(),
                              .gain_mm_mv = window_->Gain(),
                              .duration_s = kStripSeconds},
                             CECGStripPainter::AroundBeat{window_->GetSlotMember(slot_, true)});
    painter.Prepare();
    painter.SetChannelGap(ChannelGap());
    painter.Draw(true, true, true);
  });
  // Puts the image at the pointer straight away, without waiting for the first move.
  drag_image_.MoveTo(point);
}

// Finds the target by asking all browsers which of them contains the point. Released over slot 5
// after a start in slot 2, slot 5 enters itself in the window and slot 2 is moved onto it.
void CTemplateBrowserArea::EndDrag(gfx::Point point) {
  drag_image_.End();
  // Clears the answer of an earlier drag. If the release is outside every browser, it stays -1 and
  // nothing is moved.
  window_->SetDropSlot(-1);
  config_->GetRoot()->BroadcastUntilHandled(areamsg::kTemplateDropSlot, 0,
                                            reinterpret_cast<win::LParam>(&point));
  const int drop = window_->GetDropSlot();
  bool moved = false;
  // Dropping a strip on its own slot counts as no move.
  if (drop != -1 && drop != slot_) moved = window_->MoveSlotOntoSlot(slot_, drop);
  // Cleared before the repaint is requested, so that the strip appears in its slot again.
  dragging_ = false;
  if (!moved) Invalidate(rect_);
  // The window may have lost the capture in the meantime, so it is given back only if still held.
  if (win::Windows().GetCapture() == window_) win::Windows().ReleaseCapture();
}

// A result of 1 says that the message was meant for this browser and is done; 0 passes it on.
int CTemplateBrowserArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (window_ == nullptr || document_ == nullptr) return 0;
  // A function and not a value, because lparam holds the address of a point only in the mouse and
  // drop messages. In other cases it must not be called.
  const auto point = [lparam] { return *reinterpret_cast<const gfx::Point*>(lparam); };
  switch (msg) {
    case areamsg::kLeftButtonDown:
      if (!BrowserContains(rect_, point())) return 0;
      BeginDrag(point());
      return 1;
    case areamsg::kMouseMove:
      // Only the browser that began the drag answers, wherever the pointer is; the others let the
      // message pass.
      if (!dragging_) return 0;
      drag_image_.MoveTo(point());
      return 1;
    case areamsg::kLeftButtonUp:
      if (!dragging_) return 0;
      EndDrag(point());
      return 1;
    // Makes the row current first, then records the slot for the context menu.
    case areamsg::kRightButtonUp:
      if (!BrowserContains(rect_, point())) return 0;
      MakeCursorRow();
      window_->SetContextSlot(slot_);
      return 1;
    case areamsg::kBeatPageRefresh:
    case CTemplateClassesWnd::kCmdDistanceUp:
    case CTemplateClassesWnd::kCmdDistanceDown:
      Refresh();
      return 1;
    case areamsg::kTemplateSlotRect:
      if (static_cast<int>(wparam) != slot_) return 0;
      SetStripRect();
      Refresh();
      return 1;
    // The other half of EndDrag: the browser under the point writes its slot into the window,
    // where the dragging browser reads it.
    case areamsg::kTemplateDropSlot:
      if (!BrowserContains(rect_, point())) return 0;
      window_->SetDropSlot(slot_);
      return 1;
    case areamsg::kTemplateTitleBar: {
      // The message carries a row and not a slot, so it is converted with the first visible row.
      if (static_cast<int>(wparam) != document_->GetFirstVisibleTemplateRow() + slot_) return 0;
      // Draws on the window at once, without invalidating the cell and its strip.
      win::ClientDc dc(*window_);
      DrawFrameAndTitle(dc.Canvas());
      return 1;
    }
    case CTemplateClassesWnd::kCmdSpeedUp:
    case CTemplateClassesWnd::kCmdSpeedDown:
    case CTemplateClassesWnd::kCmdAmplitudeUp:
    case CTemplateClassesWnd::kCmdAmplitudeDown:
      // Speed and gain alter only the trace, so frame, title and class names are left out of the
      // repaint.
      Invalidate({rect_.left + 1, rect_.top + 45, rect_.right - 1, rect_.bottom - 25});
      return 1;
    default:
      return 0;
  }
}

// Both hints can change the number of members, so the count is renewed along with the picture.
void CTemplateBrowserArea::OnNotify(document::DocumentView*, int hint_number, THintObject*) {
  // The window has rebuilt the rows once for all browsers before this.
  if (hint_number == hint::kDocumentChanged || hint_number == hint::kSpanMoved) Refresh();
}

// Template detail

CTemplateDetailArea::CTemplateDetailArea(CTemplateDetailAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document),
      count_button_(""),
      previous_button_(platform::LoadString(templatetext::kPreviousTip), 0),
      next_button_(platform::LoadString(templatetext::kNextTip), 1) {}

CTemplateDetailArea::~CTemplateDetailArea() = default;

// Follows the browser's pattern for a single cell: the ids need no slot added, and no command id
// is set on the arrow buttons.
void CTemplateDetailArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  window_ = FindTemplateDetailWindow(config_);
  if (window_ == nullptr || !window_->IsWindow()) return;
  count_button_.CreateControl(window_, kOffScreen, 0, "0", win::kWsChild | win::kWsVisible | win::kWsBorder);
  count_button_.SetFont(ButtonFont(), false);
  UpdateCountButton();
  previous_button_.CreateControl(window_, kOffScreen, kPreviousButtonId, "", win::kWsChild | win::kWsVisible);
  next_button_.CreateControl(window_, kOffScreen, kNextButtonId, "", win::kWsChild | win::kWsVisible);
  previous_button_.SetTarget(window_);
  next_button_.SetTarget(window_);
}

void CTemplateDetailArea::OnLayout(int left, int, int right, int bottom) {
  PlaceButtons(count_button_, previous_button_, next_button_, left, right, bottom);
}

// Counts the members of the class selected in the window; without a window the count is 0.
void CTemplateDetailArea::UpdateCountButton() {
  count_ = window_ != nullptr ? window_->GetSelectedCount() : 0;
  if (count_button_.IsWindow()) count_button_.SetWindowText(std::to_string(count_));
}

void CTemplateDetailArea::Refresh() {
  UpdateCountButton();
  Invalidate();
}

void CTemplateDetailArea::Invalidate() const {
  if (window_ != nullptr && window_->IsWindow()) window_->InvalidateRect(rect_);
}

// Shows the selected class with its current member. With no class selected, the title, the marks
// and the buttons still appear, but no labels and no strip.
void CTemplateDetailArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  if (window_ == nullptr || document_ == nullptr) return;
  const gfx::Rect r = rect_;
  const TTemplateClassEntry* entry = window_->SelectedEntry();
  // A negative family makes DrawClassLabels leave out both names.
  family_ = entry != nullptr ? entry->family : -1;
  const int class_index = entry != nullptr ? entry->class_index : -1;
  const int saved = dc.SaveDC();

  dc.SelectPen({gfx::PenStyle::kSolid, 1, kBlack});
  dc.SelectBrush({gfx::BrushStyle::kNull, 0});
  dc.Rectangle(r.left, r.top, r.right, r.top + kTitleHeight);
  CPresetFont fonts;
  SelectPresetFont(dc, fonts);
  dc.SetTextColor(kBlack);
  dc.SetBkColor(kWhite);
  dc.SetBkMode(gfx::BkMode::kOpaque);
  // The selected row counts from 0, the title from 1.
  DrawCentred(dc,
              platform::LoadString(templatetext::kTitleString) + " " +
                  std::to_string(document_->GetSelectedTemplateRow() + 1),
              {r.left, r.top, r.right, r.top + kTitleHeight});

  const TTemplateList* list = FindTemplateClass(*document_, family_, class_index);
  const int32_t* current = FindCurrentMember(*document_, family_, class_index);
  // A class without a current member gives -1, which suppresses both the member number and the
  // strip.
  const int member = current != nullptr ? *current : -1;
  DrawClassLabels(dc, *document_, r, family_, class_index, member);
  DrawCalibrationMarks(dc, r.left, r.bottom, document_->GetViewFields().screen_scale, window_->Speed(),
                       window_->Gain());

  // The stored member can lie outside the list, for instance if the list is empty; GetAt is
  // reached only with a valid index.
  if (list != nullptr && member >= 0 && member < list->GetSize()) {
    // The trace has the colour of normal beats whatever the family; the family's own colour
    // appears in the label alone. The strip takes the full height of the cell, behind title and
    // labels.
    CECGStripPainter painter(*document_, &dc,
                             {.rect = {r.left + 5, r.top, r.right - 5, r.bottom},
                              .trace_colour = FamilyColour(*document_, TTemplateClassEntry::kFamilyNormal),
                              .speed_mm_s = window_->Speed(),
                              .gain_mm_mv = window_->Gain(),
                              .duration_s = kStripSeconds},
                             CECGStripPainter::AroundBeat{list->GetAt(member).GetBeatIndex()});
    painter.SetLabelMargins(true);
    painter.Prepare();
    painter.Draw(false, false, false);
  }
  dc.RestoreDC(saved);
  ShowButtons({&count_button_, &previous_button_, &next_button_});
}

// Opening another class changes the count as well as the picture, so it needs Refresh. Speed and
// amplitude change only the picture.
int CTemplateDetailArea::OnMessage(uint32_t msg, win::WParam, win::LParam) {
  switch (msg) {
    case areamsg::kBeatPageOpenAt:
      Refresh();
      return 1;
    case CTemplateDetailWnd::kCmdSpeedUp:
    case CTemplateDetailWnd::kCmdSpeedDown:
    case CTemplateDetailWnd::kCmdAmplitudeUp:
    case CTemplateDetailWnd::kCmdAmplitudeDown:
      Invalidate();
      return 1;
    default:
      return 0;
  }
}

// Only a change of the class reaches this cell; other hints are ignored.
void CTemplateDetailArea::OnNotify(document::DocumentView*, int hint_number, THintObject*) {
  if (hint_number == hint::kBeatPageClassChanged) Refresh();
}
