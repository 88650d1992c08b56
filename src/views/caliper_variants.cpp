/*
 * Turns the mouse and command messages of a plot into cursor positions and value texts, for the
 * two-cursor ECG caliper and for the calipers that follow the document's cursor. Start makes the
 * readout that fits the kind or channel count; OnMessage stores the input, tracks the cursors and
 * asks for the values. The UpdateValues overrides read the host or the document, keep the texts in
 * values_ and pass them to the readout if there is one. SyncCursors moves cursors by the scale
 * stored at the last update, so it depends on running before UpdateValues stores a new one.
 */
#include "views/caliper_variants.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "document/zk470_doc.h"
#include "platform/locale.h"
#include "win/messages.h"
#include "win/window.h"

namespace {

constexpr int kDayMs = 86'400'000;

// What the host passes with a message: the mouse point, or none for commands.
gfx::Point PointOr(const gfx::Point* point, gfx::Point fallback) {
  return point != nullptr ? *point : fallback;
}

}  // namespace

// CECGCaliper

CECGCaliper::CECGCaliper(CECGCaliperSource* source) : CCaliper(source), source_(source) {
  left_margin_ = 3;
  right_margin_ = 3;
}

// The old readout goes first, so a channel count other than 2 or 3 leaves none behind and
// UpdateValues then only fills values_.
void CECGCaliper::Start() {
  SetReadout(nullptr);
  const int channels = source_->GetChannelCount();
  if (channels == 2 || channels == 3) {
    std::vector<int32_t> measured;
    for (int c = 0; c < channels; ++c) measured.push_back(source_->GetRecorderChannel(c));
    SetReadout(MakeReadout(channels == 2 ? CaliperReadoutKind::kAmplitude2 : CaliperReadoutKind::kAmplitude3,
                           source_->GetCaliperWindow(), measured));
  }
  CCaliper::Start();
}

void CECGCaliper::OnMessage(uint32_t message, unsigned flags, const gfx::Point* point) {
  // flags is a key mask for mouse messages only. With kCaliperSwitch it carries the new state, so
  // that case and the speed steps pass kMoveNearer themselves.
  const TrackMode move = (flags & win::kMkControl) != 0 ? kMoveBoth : kMoveNearer;
  switch (message) {
    case win::kWmMouseMove:
      // A move without the left button returns before last_input_ is touched, so hovering cannot
      // hide a speed step from SyncCursors.
      if ((flags & win::kMkLButton) == 0) return;
      last_input_ = static_cast<int>(message);
      DragMouse(PointOr(point, mouse_));
      TrackOnWindow(move);
      ShowValues();
      return;
    case win::kWmLButtonDown:
      mouse_ = PointOr(point, mouse_);
      last_input_ = static_cast<int>(message);
      TrackOnWindow(move);
      ShowValues();
      return;
    case win::kWmLButtonUp:
      mouse_ = PointOr(point, mouse_);
      last_input_ = static_cast<int>(message);
      ReleaseMouse();
      return;
    case win::kWmRButtonDown:
      mouse_ = PointOr(point, mouse_);
      last_input_ = static_cast<int>(message);
      return;
    case kCaliperSwitch:
      SetState(static_cast<int>(flags));
      TrackOnWindow(kMoveNearer);
      ShowValues();
      ReleaseMouse();
      return;
    case kSpeedUp:
    case kSpeedDown:
      // SyncCursors rescales only if it finds one of the two speed commands in last_input_, so it
      // is stored before the tracking starts.
      last_input_ = static_cast<int>(message);
      TrackOnWindow(kMoveNearer);
      ShowValues();
      return;
    default:
      return;
  }
}

// On a strictly rising or falling run the value is averaged with the higher neighbour: 100, 200,
// 400 gives 300, and so does 400, 200, 100. Peaks, troughs and flat stretches keep their own
// value. The sums are 64-bit so that two large samples cannot overflow.
int32_t CECGCaliper::SampleAt(int channel, int x) const {
  const gfx::Rect area = source_->GetCaliperRect();
  // Full microvolts: a 16-bit view of them would wrap above 32.7 mV.
  const int64_t v = source_->GetMicrovoltsAt(channel, x);
  // The first two columns of the area and those at or beyond its right edge return the plain
  // value.
  if (x - area.left < 2 || x >= area.right) return static_cast<int32_t>(v);
  const int64_t p = source_->GetMicrovoltsAt(channel, x - 1);
  const int64_t n = source_->GetMicrovoltsAt(channel, x + 1);
  if (p < v && v < n) return static_cast<int32_t>((v + n) / 2);
  if (p > v && v > n) return static_cast<int32_t>((v + p) / 2);
  return static_cast<int32_t>(v);
}

void CECGCaliper::UpdateValues() {
  // This becomes the old scale of the next SyncCursors. Stored before that call, the new scale
  // would make the ratio 1 and leave the cursors where they were.
  pixels_per_second_ = source_->GetPixelsPerSecond();
  const int channels = source_->GetChannelCount();
  values_.clear();
  if (channels == 2 || channels == 3) {
    for (int c = 0; c < channels; ++c) {
      // Always A minus B, so the sign tells which cursor is higher. 1500 microvolts become 1.50
      // mV.
      const int64_t difference = static_cast<int64_t>(SampleAt(c, a_.x)) - SampleAt(c, b_.x);
      values_.push_back(numbers_.FormatFixed(static_cast<double>(difference) * 0.001, 2,
                                             TNumberFormatter::ForCurrentLanguage()));
    }
  }
  // A strip without a scale yet has no time across it.
  const int64_t ms =
      pixels_per_second_ > 0.0 ? static_cast<int64_t>((a_.x - b_.x) / pixels_per_second_ * 1000.0) : 0;
  // The time is A minus B as well, negative when A is left of B: 50 pixels at 100 pixels per
  // second give 500. It comes last, and is the only text when there are no amplitudes.
  values_.push_back(std::to_string(ms));
  if (CCaliperReadout* readout = GetReadout()) readout->SetValues(values_);
}

// Returns true only when a speed step made it rescale the cursors; the old scale is saved on every
// call.
bool CECGCaliper::SyncCursors() {
  previous_pixels_per_second_ = pixels_per_second_;
  if (last_input_ != static_cast<int>(kSpeedUp) && last_input_ != static_cast<int>(kSpeedDown)) return false;
  const double now = source_->GetPixelsPerSecond();
  // Before the first readout there is no old scale to come from.
  const double ratio = previous_pixels_per_second_ > 0.0 ? now / previous_pixels_per_second_ : 1.0;
  const gfx::Rect area = source_->GetCaliperRect();
  const bool left_pivot = source_->GetStripStartMs() <= Millis(0);
  // A strip at the start of the recording stretches from its left edge, any other from a third of
  // its width. With left 0, width 900 and a doubled speed, a cursor at 400 goes to 800 in the
  // first case and to 300 + 100 * 2 = 500 in the second.
  const int pivot = left_pivot ? area.left : area.left + area.Width() / 3;
  const auto scale = [&](int x) { return pivot + static_cast<int>(static_cast<double>(x - pivot) * ratio); };
  a_.x = scale(a_.x);
  b_.x = scale(b_.x);
  // Halving the scale can merge neighbours: 10 and 11 both become 5. B then steps left, or A steps
  // right when B has no room at the area's edge.
  if (left_pivot && a_.x == b_.x) {
    if (b_.x > area.left + 1) {
      b_.x -= 1;
    } else {
      a_.x += 1;
    }
  }
  // The stored mouse column follows the active cursor; otherwise it would still name the column
  // from before the rescale.
  mouse_.x = a_active_ ? a_.x : b_.x;
  return true;
}

// CFollowCaliper

CFollowCaliper::CFollowCaliper(CFollowCaliperHost* host, CaliperReadoutKind kind)
    : CCaliper(host), follow_host_(host), kind_(kind) {
  follow_ = true;
}

void CFollowCaliper::Start() {
  SetReadout(nullptr);
  SetReadout(MakeReadout(kind_, follow_host_->GetCaliperWindow(), {}));
  CCaliper::Start();
}

// Moves are tracked with or without a button; pressing the left button shows the readout and
// releasing it hides it.
void CFollowCaliper::OnMessage(uint32_t message, unsigned flags, const gfx::Point* point) {
  switch (message) {
    case win::kWmMouseMove:
      mouse_ = PointOr(point, mouse_);
      TrackOnWindow(kMoveNearer);
      ShowValues();
      return;
    case win::kWmLButtonDown:
      ShowInfo();
      mouse_ = PointOr(point, mouse_);
      last_input_ = static_cast<int>(message);
      TrackOnWindow(kMoveNearer);
      ShowValues();
      return;
    case win::kWmLButtonUp:
      HideInfo();
      ReleaseMouse();
      return;
    case kSwitchOnHidden:
      // HideInfo follows SetState so that the caliper ends switched on with its readout hidden.
      SetState(kStateOn);
      HideInfo();
      return;
    default:
      return;
  }
}

// The column comes from the document's cursor, not from the mouse. b_ serves as the readout's top
// left corner, 6 pixels left of the cursor, or 7 right of it when the left side has no room: a
// readout 80 wide goes to 114 for a cursor at 200, but to 57 for one at 50.
bool CFollowCaliper::SyncCursors() {
  const gfx::Rect reference = follow_host_->GetReferenceRect();
  const gfx::Rect size = InfoSize();
  mouse_.x = reference.left + follow_host_->GetCursorColumn();
  b_ = {mouse_.x - size.Width() - 6, mouse_.y};
  // The top limit is applied last, so a readout taller than the reference starts at its top.
  b_.y = std::max(std::min(b_.y, reference.bottom - size.Height()), reference.top);
  if (b_.x > reference.right - size.Width()) b_.x = reference.right - size.Width();
  if (b_.x < reference.left) b_.x = mouse_.x + 7;
  return false;
}

int CFollowCaliper::MouseColumn() const {
  const gfx::Rect area = follow_host_->GetCaliperRect();
  // The inner max keeps the upper limit from falling below 1, since std::clamp is undefined for
  // reversed limits.
  return std::clamp(mouse_.x, 1, std::max(1, area.right)) - area.left;
}

void CFollowCaliper::Publish(std::vector<std::string> values) {
  values_ = std::move(values);
  if (CCaliperReadout* readout = GetReadout()) readout->SetValues(values_);
}

// CStripTimeCaliper, CHRVTrendCaliper

CStripTimeCaliper::CStripTimeCaliper(CFollowCaliperHost* host, CZK470Doc* document,
                                     const platform::Locale& locale)
    : CFollowCaliper(host, CaliperReadoutKind::kStripTime),
      document_(document),
      times_(std::make_unique<TTimeFormatter>(locale)) {}

// Adds the position to the given clock time and wraps the sum into one day: 23:30 plus 45 minutes
// gives 00:15. The second modulo keeps a negative sum in range. The day label is taken from the
// unwrapped position, which still knows the day.
std::string CStripTimeCaliper::ClockText(int hour, int minute, int second) const {
  const int64_t position = document_->GetCurrentPosition().value();
  const int64_t start = int64_t{hour} * 3'600'000 + int64_t{minute} * 60'000 + int64_t{second} * 1000;
  const int t = static_cast<int>(((start + position) % kDayMs + kDayMs) % kDayMs);
  return times_->FormatHourLabel(t, 0) + document_->GetDayLabelAt(static_cast<int>(position / 1000));
}

void CStripTimeCaliper::UpdateValues() {
  const int second_of_day = document_->StartSecondOfDay();
  // Splits the second of the day, for example 30615 into 8, 30 and 15.
  Publish({ClockText(second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60)});
}

CHRVTrendCaliper::CHRVTrendCaliper(CFollowCaliperHost* host, CZK470Doc* document,
                                   const platform::Locale& locale)
    : CStripTimeCaliper(host, document, locale) {}

void CHRVTrendCaliper::UpdateValues() {
  Publish({ClockText(document_->GetSpanStartClockHour(), document_->GetSpanStartClockMinute(),
                     document_->GetSpanStartClockSecond())});
}

// CHRTrendCaliper, CSTTrendCaliper

CHRTrendCaliper::CHRTrendCaliper(CFollowCaliperHost* host)
    : CFollowCaliper(host, CaliperReadoutKind::kHRValues) {}

// Switching off here, not in a base destructor, lets virtual calls still reach this class's
// overrides.
CHRTrendCaliper::~CHRTrendCaliper() { SetState(kStateOff); }

void CHRTrendCaliper::UpdateValues() {
  const int column = MouseColumn();
  std::vector<std::string> texts;
  // Rows 0 to 2 are in the order in which the kHRValues readout takes its texts; the cast drops
  // any fraction.
  for (int row = 0; row < 3; ++row)
    texts.push_back(numbers_.FormatCount(static_cast<int32_t>(follow_host_->GetColumnValue(row, column))));
  Publish(std::move(texts));
}

CSTTrendCaliper::CSTTrendCaliper(CFollowCaliperHost* host)
    : CFollowCaliper(host, CaliperReadoutKind::kSTValues) {}

CSTTrendCaliper::~CSTTrendCaliper() { SetState(kStateOff); }

void CSTTrendCaliper::UpdateValues() {
  const int column = MouseColumn();
  std::vector<std::string> texts;
  for (int row = 0; row < 4; ++row) {
    // Cut toward zero to hundredths before formatting, so 1.259 becomes 1.25 and -1.259 becomes
    // -1.25.
    const double v = std::trunc(follow_host_->GetColumnValue(row, column) * 100.0) * 0.01;
    texts.push_back(numbers_.FormatFixed(v, 1, TNumberFormatter::ForCurrentLanguage()));
  }
  Publish(std::move(texts));
}
