#include <concepts>

#include "analysis/editing/beat_editor.h"
#include "document/sample_time.h"
#include "views/beat_annotation_area.h"
#include "views/beat_edit_request.h"
#include "views/beat_label_area.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_area.h"
#include "views/ecg_strip_painter.h"
#include "views/hit_record.h"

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

// A strip painted from a position, a point's hit and an edit at a free position take a sample: the
// browsing position (a time) or a bare number there does not compile.
template <typename T>
concept PaintsFrom =
    std::constructible_from<CECGStripPainter, CZK470Doc&, gfx::Canvas*, const CECGStripPainter::Look&, T>;
template <typename T>
concept HitsAt = requires(CHitRecord& h, T t) {
  h.position = t;
};
template <typename T>
concept RequestsAt = requires(TBeatEditRequest& r, analysis::TBeatEditRequest& e, T t) {
  r.position = t;
  e.position = t;
};
static_assert(PaintsFrom<SamplePos> && !PaintsFrom<Millis> && !PaintsFrom<int>);
// A beat is named as one: a bare index is not taken for a beat, nor a beat for a position.
static_assert(PaintsFrom<CECGStripPainter::AroundBeat>);
static_assert(!std::constructible_from<CECGStripPainter::AroundBeat, SamplePos>);
static_assert(HitsAt<SamplePos> && !HitsAt<Millis> && !HitsAt<int>);
static_assert(RequestsAt<SamplePos> && !RequestsAt<Millis> && !RequestsAt<int>);

}  // namespace
