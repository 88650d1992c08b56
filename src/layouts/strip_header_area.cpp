/*
 * Paints the grey column beside an ECG strip and runs the check boxes in the main strip's header.
 * The texts are worked out afresh at each paint from the document and the host window, so messages
 * and notifications mostly just invalidate the column. Attach has to come first: it finds the slot
 * and, for the main strip, creates the boxes, which the layout then places and the paint shows.
 * The main header reuses the base class's drawing and feeds it another start time through the
 * virtual GetShownStart.
 */
#include "layouts/strip_header_area.h"

#include <algorithm>
#include <cstdio>

#include "common/number_formatter.h"
#include "common/time_formatter.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "layouts/layouts_context.h"
#include "platform/ids.h"
#include "platform/language_locale.h"
#include "platform/resources.h"
#include "views/area_messages.h"
#include "views/base_view.h"
#include "views/ecg_sample_window.h"
#include "views/fit_text.h"
#include "views/preset_font.h"
#include "views/sample_slot_hint.h"
#include "win/system_metrics.h"

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int kFontTime = 3;       // Arial 15 bold
constexpr int kFontHeartRate = 4;  // Arial 20 bold
constexpr int kTimeTopInset = 5;
// The heart rate line starts 5 + 15 = 20 pixels below the header's top.
constexpr int kSecondLineDown = 15;
constexpr uint32_t kCentredLine = gfx::kDtCenter | gfx::kDtSingleLine;
constexpr uint32_t kRightMiddleLine = gfx::kDtRight | gfx::kDtVCenter | gfx::kDtSingleLine;
constexpr uint32_t kBoxStyle = win::kWsChild | win::kWsVisible | win::kBsCheckBox;
constexpr int kBoxHeight = 15;
// The three boxes stand one above the other at the foot of the header.
constexpr int kBoxStackHeight = 3 * kBoxHeight;
constexpr int kSlots = 3;

gfx::Color ButtonFace() { return win::GetSysColor(win::SysColor::kBtnFace); }

// Selects preset `kind` into dc for the life of the object.
class ScopedPresetFont {
 public:
  // A preset that yields no font is replaced by a default one, so there is a previous font to
  // restore in either case.
  ScopedPresetFont(gfx::Canvas& dc, int kind) : dc_(dc) {
    CPresetFont preset(1);
    const gfx::Font* font = preset.Select(kind);
    old_ = dc_.SelectFont(font != nullptr ? *font : gfx::Font{});
  }
  ~ScopedPresetFont() { dc_.SelectFont(old_); }
  // A copy would restore the old font a second time, at the end of its own life.
  ScopedPresetFont(const ScopedPresetFont&) = delete;
  ScopedPresetFont& operator=(const ScopedPresetFont&) = delete;

 private:
  // A reference: the canvas has to outlive this object.
  gfx::Canvas& dc_;
  gfx::Font old_;
};

}  // namespace

const platform::Locale& StripHeaderLocale() {
  // The header's times stand beside the statistics' and the report's: the program's language
  // decides all of them, not the desktop's locale.
  const platform::Locale* locale = layouts::Context().strip_header_locale;
  return locale != nullptr ? *locale : platform::LanguageLocale();
}

// Keeps the pointer alone, so the locale must stay alive until another one or nullptr is set.
void SetStripHeaderLocale(const platform::Locale* locale) { layouts::Context().strip_header_locale = locale; }

// CSampleHeaderArea

CSampleHeaderArea::CSampleHeaderArea(CViewAreaConfig* config, CZK470Doc* document)
    : CViewArea(config, document) {}

// Looked up again at each call and possibly null, so callers test the result.
CECGSampleWnd* CSampleHeaderArea::HostWindow() const { return FindSampleWindow(config_); }

void CSampleHeaderArea::InvalidateInHost() const {
  win::Window* host = config_ != nullptr ? config_->GetParentWindow() : nullptr;
  if (host != nullptr && host->IsWindow()) host->InvalidateRect(rect_, true);
}

// Gives -1 without a document or for a slot outside 0 to 2, which keeps the array index in range.
Millis CSampleHeaderArea::GetShownStart() const {
  if (document_ == nullptr || slot_ < 0 || slot_ >= kSlots) return Millis(-1);
  return Millis(document_->GetViewFields().sample_start_ms[static_cast<size_t>(slot_)]);
}

// Needs a document, which Draw checks before it calls this.
std::string CSampleHeaderArea::TimeText() const {
  const int shown = GetShownStart().value();
  // A strip that starts before the recording (an early example) still names a time of day.
  int64_t t = (int64_t{document_->StartSecondOfDay()} * 1000 + shown) % kMsPerDay;
  // The remainder keeps the sign of the sum. With a recording begun one second after midnight and
  // a strip starting at -3000 ms, the sum is -2000; adding a day gives 86398000, which is
  // 23:59:58. The 64-bit sum leaves room for late starts.
  if (t < 0) t += kMsPerDay;
  const TTimeFormatter times(StripHeaderLocale());
  // The day label counts in whole seconds from the recording's start; a strip from before it is
  // held at second 0 and so takes the first day's label.
  return times.FormatHourLabel(static_cast<int>(t), 0) + document_->GetDayLabelAt(std::max(shown, 0) / 1000);
}

std::string CSampleHeaderArea::HeartRateText() const {
  // Without a host window the rate is passed on as -1.
  const CECGSampleWnd* host = HostWindow();
  return TNumberFormatter().FormatCount(host != nullptr ? host->GetHeartRate() : -1);
}

// Fills the column before it looks for an example, so a host that has lost its example is left
// with a blank column and not with the old time and rate.
void CSampleHeaderArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CViewArea::Draw(dc, update);
  dc.FillSolidRect(rect_, ButtonFace());
  const CECGSampleWnd* host = HostWindow();
  if (host == nullptr || !host->HasExample() || document_ == nullptr) return;
  dc.SetBkColor(ButtonFace());
  dc.SetTextColor(gfx::Rgb(0, 0, 0));
  gfx::Rect text{rect_.left, rect_.top + kTimeTopInset, rect_.right, rect_.bottom};
  {
    // The inner block ends this font's life before the next one is selected, so each object
    // restores the font it found.
    const ScopedPresetFont font(dc, kFontTime);
    // Drawing gets a copy, because the top of text is still needed as the base for the second
    // line.
    gfx::Rect line = text;
    // A time with its day stands wider than the column at this font: a narrower copy then.
    DrawTextFitted(dc, TimeText(), line, kCentredLine);
  }
  text.top += kSecondLineDown;
  {
    const ScopedPresetFont font(dc, kFontHeartRate);
    gfx::Rect line = text;
    dc.DrawText(HeartRateText(), line, kCentredLine);
  }
}

// Answers 0 even after a redraw, so the message is not marked as handled here.
int CSampleHeaderArea::OnMessage(uint32_t msg, win::WParam, win::LParam) {
  // Every header of the layout hears it; the other windows' strips may have followed the scale.
  if (msg == areamsg::kStripRecomputed) InvalidateInHost();
  return 0;
}

// Changes of content redraw the column only if the hint concerns this slot. The hints that can
// alter which example belongs here look the slot up again and request no redraw themselves.
void CSampleHeaderArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  switch (hint_number) {
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
      if (HintConcernsSlot(object, slot_)) InvalidateInHost();
      break;
    case hint::kEventKindChosen:
    case hint::kExampleTimeChanged:
      slot_ = FindSampleSlot(config_);
      break;
    default:
      break;
  }
}

void CSampleHeaderArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  // Until this point the slot is -1 and GetShownStart reports no strip.
  slot_ = FindSampleSlot(config_);
}

std::unique_ptr<CViewArea> CSampleHeaderAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CSampleHeaderArea>(this, doc);
}

// CStripHeaderArea

CStripHeaderArea::~CStripHeaderArea() {
  // While the view closes, its window tree takes the boxes' windows with it.
  if (!IsViewClosing()) {
    // Boxes that were never created, or whose window is already gone, are passed over.
    for (auto* box : {rr_mode_box_.get(), rr_mode_min_box_.get(), caliper_box_.get()})
      if (box != nullptr && box->IsWindow()) box->DestroyWindow();
  }
}

// Replaces the slot's start by the main strip's, which is what makes the inherited TimeText serve
// this header. Without a document the answer is 0, not -1.
Millis CStripHeaderArea::GetShownStart() const {
  return document_ != nullptr ? document_->GetStripStartMs() : Millis(0);
}

// The channel counts from 0 and is shown from 1. A blank stands where a minus sign would, so that
// values line up: channel 0 gives "ST 1 :  0.5" for 0.5 and "ST 1 : -0.5" for -0.5.
std::string CStripHeaderArea::STText(int channel, double value) {
  char head[32];
  // At most 3 + 11 + 3 characters and the terminator, 18 in all, so the buffer is never too short.
  std::snprintf(head, sizeof head, "ST %d : ", channel + 1);
  return std::string(head) + (value >= 0 ? " " : "") +
         TNumberFormatter().FormatFixed(value, 1, TNumberFormatter::ForCurrentLanguage());
}

void CStripHeaderArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  // Comes first because it fills the whole column; anything drawn earlier would be wiped out.
  CSampleHeaderArea::Draw(dc, update);
  if (CECGSampleWnd* host = HostWindow()) {
    dc.SetBkColor(ButtonFace());
    dc.SetTextColor(gfx::Rgb(0, 0, 0));
    const ScopedPresetFont font(dc, kFontTime);
    const auto& rects = host->ChannelLabelRects();
    const auto& texts = host->ChannelLabelTexts();
    // A low channel's name would lie under the check boxes at the foot: it moves up above them.
    const int boxes_top = rect_.bottom - kBoxStackHeight;
    // Stops at the shorter of the two lists, so a name without a place, or a place without a name,
    // is left out.
    for (size_t i = 0; i < rects.size() && i < texts.size(); ++i) {
      // Only the height is taken from the host's rectangle; sideways the name uses this column.
      gfx::Rect place{rect_.left + 1, rects[i].top, rect_.right - 5, rects[i].bottom};
      // The text is centred vertically, so its lower edge is the middle plus half its height: a
      // place of 100 to 120 with text 16 high gives (100 + 120 + 16) / 2 = 118.
      const int text_bottom = (place.top + place.bottom + dc.GetTextExtent(texts[i]).cy) / 2;
      if (text_bottom > boxes_top) {
        // With the boxes starting at 115, that text moves up by 3 and its place becomes 97 to 117.
        // The second limit stops the move at the header's top, even if the name then still reaches
        // the boxes.
        const int up = std::min(text_bottom - boxes_top, place.top - rect_.top);
        place.top -= up;
        place.bottom -= up;
      }
      dc.DrawText(texts[i], place, kRightMiddleLine);
    }
  }
  if (document_ != nullptr && document_->GetDisplayMode() == DisplayMode::kStTrend) DrawSTValues(dc);
  for (auto* box : {rr_mode_box_.get(), rr_mode_min_box_.get(), caliper_box_.get()})
    if (box != nullptr && box->IsWindow()) box->ShowWindow(win::kSwShow);
}

// Writes one value for each analysed ST channel, all taken at the same moment of the shown strip.
// Draw calls it only with a document present.
void CStripHeaderArea::DrawSTValues(gfx::Canvas& dc) {
  const TRecordingData& record = document_->GetRecordingData();
  // Values without a segment length cannot be placed in time.
  const int segment_s = record.st_interval;
  // The length is also the divisor below, so zero must not get past this point.
  if (segment_s <= 0) return;
  const document::ChannelSet& st_channels = document::Context().g_STChannels;
  const bool two_channels = document::Context().g_RecordingChannels.count == 2;
  const int shown = GetShownStart().value();
  // The moment lies one third into the strip: from 10000 to 16000 ms it is 12000 ms.
  const int p = shown + (document_->GetStripEndMs().value() - shown) / 3;
  const int h = rect_.Height();
  const ScopedPresetFont font(dc, kFontTime);
  dc.SetBkColor(ButtonFace());
  dc.SetTextColor(gfx::Rgb(0, 0, 0));
  // Tells whether an earlier entry has been written, which decides the place of channel 1.
  bool drawn = false;
  // A negative count becomes 0 before the conversion to an unsigned size, which would otherwise
  // turn it into a huge number.
  const size_t entries =
      std::min<size_t>(static_cast<size_t>(std::max(st_channels.count, 0)), record.st_levels.size());
  for (size_t i = 0; i < entries; ++i) {
    const TSTValues& values = record.st_levels[i];
    // An omitted channel leaves drawn untouched, so the next one can take its place. It also
    // guarantees at least one value, without which the clamp below would have crossed limits.
    if (values.GetSize() == 0 || record.st_channel_analysed[i] == 0) continue;
    const int channel = st_channels.channels[i];
    // At 12000 ms and 10 s per segment this is 12 / 10, cut to segment 1. Moments before the first
    // or after the last segment take the nearest one.
    const int segment = std::clamp(static_cast<int>(p * 0.001 / segment_s), 0, values.GetSize() - 1);
    const double v = values.GetAt(segment).GetValue();
    int top = 0;
    int bottom = h;
    const int half = two_channels ? 20 : 50;
    // Channel 0 stands just above the middle and channel 1 just below it. In a header 300 high
    // that is 100 to 150 and 150 to 200, or 130 to 150 and 150 to 170 for a two-channel recording.
    // If nothing has been written yet and the recording is not two-channel, channel 1 takes the
    // upper place. A channel that fits neither case keeps the full height and so stands in the
    // middle.
    if (channel == 0 || (channel == 1 && !two_channels && !drawn)) {
      top = h / 2 - half;
      bottom = h / 2;
    } else if (channel == 1 || (channel == 2 && !two_channels)) {
      top = h / 2;
      bottom = h / 2 + half;
    }
    gfx::Rect place{rect_.left, rect_.top + top, rect_.right, rect_.top + bottom};
    dc.DrawText(STText(channel, v), place, kRightMiddleLine);
    drawn = true;
  }
}

int CStripHeaderArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  switch (msg) {
    case cmd::kPreviousEvent:
    case cmd::kNextEvent:
    case 33008:
    case 33009:
    case 33010:
    case 33011:
      InvalidateInHost();
      return 1;
    // The box is set to the opposite of the flag still stored: a flag of 0 gives a checked box.
    case areamsg::kCaliper:
      // The strip area switches the flag after this.
      if (caliper_box_ && caliper_box_->IsWindow())
        caliper_box_->SetCheck(document_->GetViewFields().caliper != 0 ? win::kBstUnchecked
                                                                       : win::kBstChecked);
      return 1;
    case areamsg::kRRMode:
      InvertSetting(SettingKey::kResRRMode, rr_mode_box_.get());
      return 1;
    case areamsg::kRRModeMin:
      InvertSetting(SettingKey::kResRRModeMin, rr_mode_min_box_.get());
      return 1;
    default:
      return CSampleHeaderArea::OnMessage(msg, wparam, lparam);
  }
}

// Turns any non-zero setting into 0 and 0 into 1. The setting is stored before the views are told,
// so that they read the new value; it changes even if the box is missing. The hint also comes back
// to OnNotify here and redraws the column.
void CStripHeaderArea::InvertSetting(SettingKey key, win::DrawnCheckBox* box) {
  SettingsStore& settings = document_->GetSettings();
  const int value = settings.Int(key) == 0 ? 1 : 0;
  settings.SetInt(key, value);
  if (box != nullptr && box->IsWindow()) box->SetCheck(value != 0 ? win::kBstChecked : win::kBstUnchecked);
  document_->UpdateAllViews(nullptr, hint::kPositionMoved);
}

void CStripHeaderArea::OnNotify(document::DocumentView* sender, int hint_number, THintObject* object) {
  switch (hint_number) {
    case hint::kDisplaySettings:
    case hint::kPositionMoved:
    case hint::kCountsChanged:
    case hint::kHeartRateAveraging:
    case hint::kNavigationRebuild:
    case hint::kPatientData:
    case hint::kEcgPagePositionMoved:
    case hint::kEditsChanged:
      InvalidateInHost();
      break;
    // The caliper box is brought back in line with the stored flag; whether to redraw is left to
    // the base class below, which checks the slot.
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
      if (caliper_box_ && caliper_box_->IsWindow())
        caliper_box_->SetCheck(document_->GetViewFields().caliper != 0 ? win::kBstChecked
                                                                       : win::kBstUnchecked);
      break;
    default:
      break;
  }
  // Reached for every hint, including those handled above, so the base class can keep the slot
  // current.
  CSampleHeaderArea::OnNotify(sender, hint_number, object);
}

// Leaves the pointer empty if the host window is missing or the control cannot be created. The
// other methods therefore test both the pointer and its window.
void CStripHeaderArea::CreateBox(std::unique_ptr<win::DrawnCheckBox>& box, int id, int string_id,
                                 const gfx::Rect& place, gfx::Point out_of_sight, int check) {
  win::Window* host = config_->GetParentWindow();
  if (host == nullptr || !host->IsWindow()) return;
  box = std::make_unique<win::DrawnCheckBox>();
  if (!box->CreateControl(host, place, id, platform::LoadString(string_id), kBoxStyle)) {
    box.reset();
    return;
  }
  box->SetBackground(ButtonFace());
  box->SetFont(box_font_, true);
  // Parked away from the column until OnLayout gives the box its real place.
  box->MoveWindow({out_of_sight.x, out_of_sight.y, out_of_sight.x + 200, out_of_sight.y + 200});
  box->SetCheck(check != 0 ? win::kBstChecked : win::kBstUnchecked);
}

// Needs a document, since the settings and the caliper flag supply the first state of the boxes.
// The font is filled in before CreateBox hands it to them.
void CStripHeaderArea::Attach(CBaseView* view) {
  CSampleHeaderArea::Attach(view);
  box_font_ = gfx::Font{};
  box_font_.height = 15;
  box_font_.weight = 400;
  box_font_.face = "Arial";
  const int middle = rect_.left + rect_.Width() / 2;
  const SettingsStore& settings = document_->GetSettings();
  // The parking points lie 200 apart, which is the size of a parked box, so the three do not
  // overlap.
  CreateBox(rr_mode_box_, kRRModeBoxId, kRRModeString,
            {rect_.left + 4, rect_.bottom - 23, middle - 2, rect_.bottom - 3}, {2000, 2000},
            settings.Int(SettingKey::kResRRMode));
  CreateBox(rr_mode_min_box_, kRRModeMinBoxId, kRRModeMinString,
            {middle + 2, rect_.bottom - 23, rect_.right - 4, rect_.bottom - 3}, {2200, 2200},
            settings.Int(SettingKey::kResRRModeMin));
  CreateBox(caliper_box_, kCaliperBoxId, kCaliperString,
            {rect_.left + 4, rect_.bottom - 47, middle - 2, rect_.bottom - 27}, {2400, 2400},
            document_->GetViewFields().caliper);
}

// Stacks the boxes without gaps, since their distances from the bottom differ by exactly one box
// height. For a column from 0 to 100 ending at 600, each box runs from 4 to 96, and their tops
// stand at 555, 570 and 585. Boxes that do not exist are skipped.
void CStripHeaderArea::OnLayout(int left, int top, int right, int bottom) {
  const int w = right - left - 8;
  const auto place = [&](win::DrawnCheckBox* box, int from_bottom) {
    if (box == nullptr || !box->IsWindow()) return;
    box->ShowWindow(win::kSwHide);
    box->MoveWindow({left + 4, bottom - from_bottom, left + 4 + w, bottom - from_bottom + kBoxHeight});
  };
  place(caliper_box_.get(), 45);
  place(rr_mode_box_.get(), 30);
  place(rr_mode_min_box_.get(), 15);
}

std::unique_ptr<CViewArea> CStripHeaderAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CStripHeaderArea>(this, doc);
}
