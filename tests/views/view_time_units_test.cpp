#include <concepts>

#include "document/sample_time.h"
#include "views/beat_annotation_area.h"
#include "views/beat_label_area.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_area.h"
#include "views/ecg_strip_painter.h"

namespace {

// The views hand times on as Millis: a sample position or a bare number does not set a strip's
// window, and what they return is a time, not a number to be taken for a sample.
template <typename T>
concept StartsStripAt = requires(CSampleStripArea& a, T t) {
  a.SetStart(t);
};
template <typename T>
concept EndsStripAt = requires(CSampleStripArea& a, T t) {
  a.SetEnd(t);
};
static_assert(StartsStripAt<Millis> && !StartsStripAt<SamplePos> && !StartsStripAt<int>);
static_assert(EndsStripAt<Millis> && !EndsStripAt<SamplePos> && !EndsStripAt<int>);
static_assert(requires(const CECGStripArea& a, const CSampleAnnotationArea& n, const CBeatLabelArea& l,
                       const CECGStripPainter& p, const CECGSampleWnd& w) {
  { a.GetReferencePosition() } -> std::same_as<Millis>;
  { a.GetStart() } -> std::same_as<Millis>;
  { a.GetStripStartMs() } -> std::same_as<Millis>;
  { n.GetStartTime() } -> std::same_as<Millis>;
  { l.GetEndTime() } -> std::same_as<Millis>;
  { p.WindowStartMs() } -> std::same_as<Millis>;
  { w.GetExampleTime() } -> std::same_as<Millis>;
});

}  // namespace
