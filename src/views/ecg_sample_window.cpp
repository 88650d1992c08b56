/*
 * Ties a window to one of the example slots kept for each event kind and lets the user fill it,
 * move it to the next matching event or jump to it. The times lie in the document's example_strips
 * table, indexed by kind and slot, in ms with -1 for an empty slot. RefreshSlot fixes the slot and
 * kind on attach and on document hints, and the command handlers get the kind through SlotKind
 * before they index the table. After the handlers change it, AnnounceExampleChange tells the
 * views. The layout methods split a strip into channel bands and labels.
 */
#include "views/ecg_sample_window.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "views/area_messages.h"
#include "views/sample_slot_hint.h"
#include "views/view_resources.h"
#include "win/system_metrics.h"
#include "win/toolbar_window.h"

namespace {

// Slots per kind, numbered 0 to 2. It has to agree with the three-element arrays of example_strips
// that FindNext takes.
constexpr int kSlots = 3;
// The example kind whose slot searches step through events of these kinds as well.
constexpr int kArrhythmiaKind = kClassArrhythmia;

// A stored index outside 0 to 2 falls to the nearer end, so 7 gives 2 and -4 gives 0, and the
// scale tables are never indexed with the raw setting.
int ClampSampleScaleIndex(int index) { return std::clamp(index, 0, 2); }

// Toolbar 178: its pictures are drawn, a downward triangle into a box (take the position) and an
// arrow to the right (next example).
class SampleToolBar : public win::ToolBarWindow {
 protected:
  // Draws around the middle of the box with fixed pixel offsets, so the picture keeps its size
  // whatever the box. A button with another id gets no picture.
  void DrawButtonImage(gfx::Canvas& canvas, const win::ToolButton& button, const gfx::Rect& box,
                       bool enabled) override {
    const gfx::Color color = win::GetSysColor(enabled ? win::SysColor::kBtnText : win::SysColor::kGrayText);
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    const gfx::Pen old_pen = canvas.SelectPen({gfx::PenStyle::kSolid, 1, color});
    const gfx::Brush old_brush = canvas.SelectBrush({gfx::BrushStyle::kSolid, color});
    if (button.id == CECGSampleWnd::kCmdTakeExample) {
      const gfx::Point arrow[] = {{cx - 4, cy - 5}, {cx + 4, cy - 5}, {cx, cy}};
      canvas.Polygon(arrow);
      canvas.MoveTo(cx - 6, cy + 2);
      canvas.LineTo(cx - 6, cy + 6);
      canvas.LineTo(cx + 6, cy + 6);
      canvas.LineTo(cx + 6, cy + 1);
    } else if (button.id == CECGSampleWnd::kCmdNextExample) {
      const gfx::Point arrow[] = {{cx + 1, cy - 5}, {cx + 6, cy}, {cx + 1, cy + 5}};
      canvas.Polygon(arrow);
      canvas.MoveTo(cx - 6, cy);
      canvas.LineTo(cx + 2, cy);
    }
    // Puts back the brush and pen that were selected on entry, so the canvas goes back to the
    // caller with its own tools.
    canvas.SelectBrush(old_brush);
    canvas.SelectPen(old_pen);
  }
};

// German strips keep most letters; atrial fibrillation and flutter take the German abbreviations.
// The channel names are those of the caliper readouts, which share the ids.
constexpr platform::TextRow kSampleWindowTexts[] = {
    {kFirstClassLabelString + kClassPaceMaker, "P", "P"},
    {kFirstClassLabelString + kClassNormal, "N", "N"},
    {kFirstClassLabelString + kClassATypical, "A", "A"},
    {kFirstClassLabelString + kClassMarker, "M", "M"},
    {kFirstClassLabelString + kClassLeadOff, "LO", "LO"},
    {kFirstClassLabelString + kClassArtefact, "X", "X"},
    {kFirstClassLabelString + kClassPause, "Pause", "Pause"},
    {kFirstClassLabelString + kClassBradycardia, "Brady", "Brady"},
    {kFirstClassLabelString + kClassTachycardia, "Tachy", "Tachy"},
    {kFirstClassLabelString + kClassSVES, "S", "S"},
    {kFirstClassLabelString + kClassSVCouplet, "SC", "SC"},
    {kFirstClassLabelString + kClassSVTriplet, "STr", "STr"},
    {kFirstClassLabelString + kClassSVTachycardia, "SVT", "SVT"},
    {kFirstClassLabelString + kClassSVBigeminy, "SBi", "SBi"},
    {kFirstClassLabelString + kClassSVTrigeminy, "STri", "STri"},
    {kFirstClassLabelString + kClassVES, "V", "V"},
    {kFirstClassLabelString + kClassVCouplet, "VC", "VC"},
    {kFirstClassLabelString + kClassVTriplet, "VTr", "VTr"},
    {kFirstClassLabelString + kClassVTachycardia, "VT", "VT"},
    {kFirstClassLabelString + kClassVBigeminy, "VBi", "VBi"},
    {kFirstClassLabelString + kClassVTrigeminy, "VTri", "VTri"},
    {kFirstClassLabelString + kClassUser, "U", "U"},
    {kFirstClassLabelString + kClassUndefined, "?", "?"},
    {kFirstClassLabelString + kClassRonT, "RonT", "RonT"},
    {kFirstClassLabelString + kClassArrhythmia, "AA", "AA"},
    {kFirstClassLabelString + kClassSTEpisode1, "ST1", "ST1"},
    {kFirstClassLabelString + kClassSTEpisode2, "ST2", "ST2"},
    {kFirstClassLabelString + kClassSTEpisode3, "ST3", "ST3"},
    {kFirstClassLabelString + kClassZeroSet, "Z", "Z"},
    {kFirstClassLabelString + kClassPacedBeat, "PB", "PB"},
    {kFirstClassLabelString + kClassAtrialFibrillation, "AFib", "VHF"},
    {kFirstClassLabelString + kClassAtrialFlutter, "AFl", "VFla"},
    {kFirstClassLabelString + kClassRecorderMinute, "Seg", "Seg"},
    {kFirstClassLabelString + kClassBattOff, "Batt", "Batt"},
    {kFirstClassLabelString + kClassExternalType5, "E5", "E5"},
    {kFirstClassLabelString + kClassDebugS, "DS", "DS"},
    {14394, "Ch 1", "Kanal 1"},
    {14395, "Ch 2", "Kanal 2"},
    {14396, "Ch 3", "Kanal 3"},
};

}  // namespace

// The span views a constant table with static storage, so it stays valid for the whole run.
std::span<const platform::TextRow> SampleWindowTexts() { return kSampleWindowTexts; }

// CECGSampleWindowConfig

CECGSampleWindowConfig::CECGSampleWindowConfig(const CPosition& position, gfx::Size min_size,
                                               gfx::Size per_mille, bool focusable, int sample_slot)
    : CWindowAreaConfig(position, min_size, per_mille, focusable), sample_slot_(sample_slot) {}

// The window keeps this node's pointer and reads the slot through it at each refresh, so the node
// has to outlive the window.
std::unique_ptr<CAreaWnd> CECGSampleWindowConfig::CreateWindow(CZK470Doc* document) {
  return std::make_unique<CECGSampleWnd>(this, document);
}

// CECGSampleWnd

CECGSampleWnd::CECGSampleWnd(CECGSampleWindowConfig* config, CZK470Doc* document)
    : CAreaWnd(config, document), sample_config_(config) {
  UpdateScale();
  AddCommand(kCmdTakeExample, [this] { OnTakeCurrentPosition(); });
  // Enabled even without a valid slot or kind; OnTakeCurrentPosition then returns without writing.
  AddUpdate(kCmdTakeExample, [](win::CmdUI& ui) { ui.Enable(true); });
  AddCommand(kCmdNextExample, [this] { OnNextExample(); });
  // Follows the state left by the last RefreshSlot, not a fresh look at the table.
  AddUpdate(kCmdNextExample, [this](win::CmdUI& ui) { ui.Enable(sample_slot_ >= 0 && has_example_); });
}

CECGSampleWnd::~CECGSampleWnd() = default;

// The commands write the table without touching has_example_; it catches up here when the hints
// from AnnounceExampleChange arrive. Other hints leave the slot as it is.
void CECGSampleWnd::OnAreaNotify(document::DocumentView* sender, int hint, THintObject* object) {
  switch (hint) {
    case hint::kDocumentChanged:
    case hint::kSpanMoved:
    case hint::kEventKindChosen:
    case hint::kExampleTimeChanged:
      RefreshSlot(false);
      break;
    default:
      break;
  }
}

std::unique_ptr<win::Window> CECGSampleWnd::CreateToolBar(CAreaFrameWnd& frame, uint32_t* style,
                                                          int* dock_bar) {
  auto bar = std::make_unique<SampleToolBar>();
  // The buttons go in before the bar's window is created because NeededWidth is asked for then.
  // Image index -1 fits a bar that draws its own pictures.
  for (const int id : {kCmdTakeExample, kCmdNextExample})
    bar->Model().AddButton(id, -1, win::ToolButtonStyle::kButton, ToolTipOfCommand(id));
  *dock_bar = kDockBarTop;
  // On failure the unique_ptr destroys the half-made bar and the caller gets nullptr.
  if (!bar->CreateToolBar(frame, {0, 0, bar->NeededWidth(), win::ToolBarWindow::kBarHeight}, kToolBarId,
                          win::kTbStyleFlat, this))
    return nullptr;
  bar->UpdateButtons();
  return bar;
}

void CECGSampleWnd::Attach(CBaseView* view) {
  CAreaWnd::Attach(view);
  // The first refresh takes the kind from the profile instead of asking the other areas for it.
  RefreshSlot(true);
}

// Without a document both scales keep their former values.
void CECGSampleWnd::UpdateScale() {
  CZK470Doc* doc = GetDocument();
  if (doc == nullptr) return;
  const double scale = doc->GetViewFields().screen_scale;
  const SettingsStore& settings = doc->GetSettings();
  // The screen scale serves as pixels per centimetre, and 0.1 brings it to pixels per millimetre:
  // a scale of 40 and a speed entry of 25 give 40 * 25 * 0.1 = 100 pixels per second.
  pixels_per_second_ =
      scale * kSampleSpeeds[ClampSampleScaleIndex(settings.Int(SettingKey::kResSampleSpeed))] * 0.1;
  pixels_per_mv_ =
      scale * kSampleGains[ClampSampleScaleIndex(settings.Int(SettingKey::kResSampleAmplitude))] * 0.1;
}

// Moves each inner edge outward by half the screen scale, so that neighbours overlap while the
// strip's outer edges stay. With a scale of 40, bands 0-100 and 100-200 become 0-120 and 80-200.
// Bands must be freshly laid out, as a second call would widen them again.
void CECGSampleWnd::WidenChannelBands() {
  const CZK470Doc* doc = GetDocument();
  if (doc == nullptr || channel_bands_.size() < 2) return;
  const int w = static_cast<int>(doc->GetViewFields().screen_scale * 0.5);
  for (size_t i = 0; i + 1 < channel_bands_.size(); ++i) {
    channel_bands_[i].bottom += w;
    channel_bands_[i + 1].top -= w;
  }
}

namespace {

// The recording's channels; a strip always has at least one band.
int RecordingChannelCount() { return std::max(1, document::Context().g_RecordingChannels.count); }

}  // namespace

// Refreshes the scales along with the bands. The height is divided in whole pixels, so a remainder
// stays free at the bottom: 100 pixels for 3 channels give bands of 33 that end at 99 before
// widening.
void CECGSampleWnd::LayoutChannelBands(const gfx::Rect& strip) {
  UpdateScale();
  channel_bands_.clear();
  const int n = RecordingChannelCount();
  const int h = (strip.bottom - strip.top) / n;
  for (int i = 0; i < n; ++i)
    channel_bands_.push_back({strip.left, strip.top + i * h, strip.right, strip.top + (i + 1) * h});
  WidenChannelBands();
}

// Fills two parallel lists: the text at an index belongs to the rectangle at the same index. The
// split into rows is the one LayoutChannelBands uses, so labels and bands line up.
void CECGSampleWnd::LayoutChannelLabels(const gfx::Rect& strip) {
  channel_label_rects_.clear();
  channel_label_texts_.clear();
  const document::ChannelSet& set = document::Context().g_RecordingChannels;
  const int n = RecordingChannelCount();
  const int h = (strip.bottom - strip.top) / n;
  // 30 stands in for the screen scale when there is no document.
  const int cm = GetDocument() != nullptr ? GetDocument()->GetViewFields().screen_scale : 30;
  for (int i = 0; i < n; ++i) {
    channel_label_rects_.push_back({strip.left + 3, strip.top + i * h, strip.right, strip.top + (i + 1) * h});
    // Maps the row to the channel number it shows. With an empty channel set there is still one
    // row, which then takes channel 0.
    const int channel = i < set.count ? set.channels[static_cast<size_t>(i)] : i;
    channel_label_texts_.push_back(platform::LoadString(kChannelLabelString + channel));
  }
  // Label rectangles grow by the full screen scale, twice as much as the bands: with 40, rows
  // 0-100 and 100-200 become 0-140 and 60-200.
  for (size_t i = 0; i + 1 < channel_label_rects_.size(); ++i) {
    channel_label_rects_[i].bottom += cm;
    channel_label_rects_[i + 1].top -= cm;
  }
}

// Guards the table index: -1 stands for no document, no slot or an invalid code. Code that indexes
// example_strips by kind must pass this test first.
int CECGSampleWnd::SlotKind() const {
  const CZK470Doc* doc = GetDocument();
  if (doc == nullptr || sample_slot_ < 0 || sample_slot_ >= kSlots) return -1;
  const int kind = doc->GetViewFields().sample_kind[static_cast<size_t>(sample_slot_)];
  return IsValidClassCode(kind) ? kind : -1;
}

// -1 means either that there is no valid kind or that the slot is empty; callers can't tell the
// two apart.
Millis CECGSampleWnd::GetExampleTime() const {
  const int kind = SlotKind();
  if (kind < 0) return Millis(-1);
  return Millis(GetDocument()->GetRecordingData().example_strips[static_cast<size_t>(kind)]
                                                                [static_cast<size_t>(sample_slot_)]);
}

void CECGSampleWnd::RefreshSlot(bool on_attach) {
  has_example_ = true;
  const int node_slot = sample_config_->GetSampleSlot();
  // has_example_ stays true on this path, so it says something only together with sample_slot_ >=
  // 0; the update handler and the mouse handler test both.
  if (node_slot < 0 || node_slot >= kSlots) {
    sample_slot_ = -1;
    return;
  }
  sample_slot_ = node_slot;
  CZK470Doc* doc = GetDocument();
  // A reference into the document's view fields: assigning it changes the kind that SlotKind reads
  // afterwards.
  int32_t& kind = doc->GetViewFields().sample_kind[static_cast<size_t>(sample_slot_)];
  if (on_attach) {
    kind = doc->GetSettings().Int(SettingKey::kECGSamplesLast);
  } else {
    // Starts from the present kind, so the kind stays unchanged if no area answers the broadcast.
    // The areas get the address of this local, which is valid only during the call.
    int selected = kind;
    GetConfig()->GetRoot()->BroadcastUntilHandled(areamsg::kSelectedSampleKind, 0,
                                                  reinterpret_cast<win::LParam>(&selected));
    kind = selected;
  }
  // A kind outside the codes (a hand-edited profile) shows no example rather than reading past
  // the table.
  if (GetExampleTime() == Millis(-1)) has_example_ = false;
}

// Call it after the table is written, since views may read the new time while they handle the
// hints. The slot hint lives on the stack, so receivers must not keep its address.
void CECGSampleWnd::AnnounceExampleChange() {
  CZK470Doc* doc = GetDocument();
  doc->UpdateAllViews(nullptr, hint::kExampleTimeChanged);
  TSampleSlotHint slot_hint(sample_slot_);
  doc->UpdateAllViews(nullptr, hint::kDocumentChanged, &slot_hint);
  doc->SetModifiedFlag();
}

// Overwrites the slot's time with the current position. Unlike the search for the next example, it
// does not compare with the kind's other slots.
void CECGSampleWnd::OnTakeCurrentPosition() {
  const int kind = SlotKind();
  if (kind < 0) return;
  CZK470Doc* doc = GetDocument();
  doc->GetRecordingData().example_strips[static_cast<size_t>(kind)][static_cast<size_t>(sample_slot_)] =
      doc->GetCurrentPosition().value();
  AnnounceExampleChange();
}

namespace {

// The widening goes one way: the arrhythmia kind accepts fibrillation and flutter events, but a
// fibrillation kind does not accept arrhythmia events.
bool MatchesKind(int code, int kind) {
  return code == kind ||
         (kind == kArrhythmiaKind && (code == kClassAtrialFibrillation || code == kClassAtrialFlutter));
}

// Walks the list from the first element after the probe, wrapping once, and returns the time of the
// first element of the kind that is none of the kind's stored examples; Millis(-1) none.
template <class List>
Millis FindNext(const List& list, const typename List::Element& probe, int kind, double rate,
                const std::array<int32_t, 3>& taken) {
  const int count = list.GetSize();
  if (count == 0 || rate <= 0.0) return Millis(-1);
  int i = list.FindNextAfter(probe, 0);
  bool wrapped = false;
  // Nothing lies after the probe, so the walk starts at the front and counts as wrapped already;
  // it then passes the list just once.
  if (i >= count) {
    i = 0;
    wrapped = true;
  }
  for (;;) {
    // The second arrival at the end stops the loop. With 5 elements and a start at 3 it visits 3,
    // 4, then 0 to 4, and gives up.
    if (i >= count) {
      if (wrapped) return Millis(-1);
      wrapped = true;
      i = 0;
    }
    const auto& element = list.GetAt(i);
    if (MatchesKind(element.GetClass(), kind)) {
      // Compared as stored (truncated ms), so that no two slots take the same element.
      const Millis m = ToMillis(SamplePos(element.GetPosition()), rate);
      // The taken times include the slot being moved, so the search leaves its present element
      // even if the start time converts back to a sample just before it.
      if (std::find(taken.begin(), taken.end(), m.value()) == taken.end()) return m;
    }
    ++i;
  }
}

}  // namespace

// The kind indexes the table unchecked, so it must be a valid class code, as OnNextExample
// ensures. The probe carries the start position into the list's search.
Millis CECGSampleWnd::FindNextBeatExample(int kind, SamplePos start) const {
  const CZK470Doc* doc = GetDocument();
  return FindNext(doc->GetQRSList(), TQRSComplex(start.value(), kClassNormal, kPriorNeverEdited), kind,
                  doc->GetSampleRate(), doc->GetRecordingData().example_strips[static_cast<size_t>(kind)]);
}

Millis CECGSampleWnd::FindNextEventExample(int kind, SamplePos start) const {
  const CZK470Doc* doc = GetDocument();
  return FindNext(doc->GetEventList(), TEvent(start.value(), start.value(), 0), kind, doc->GetSampleRate(),
                  doc->GetRecordingData().example_strips[static_cast<size_t>(kind)]);
}

void CECGSampleWnd::OnNextExample() {
  const int kind = SlotKind();
  if (kind < 0) return;
  CZK470Doc* doc = GetDocument();
  const double rate = doc->GetSampleRate();
  // A reference into the table, so the assignment after the search stores the new example.
  int32_t& time =
      doc->GetRecordingData().example_strips[static_cast<size_t>(kind)][static_cast<size_t>(sample_slot_)];
  // For 1440 minutes at 128 samples per second a third is 3686400 samples, so empty slots 0, 1 and
  // 2 start at 0, 3686400 and 7372800.
  SamplePos start_sample;
  if (time == -1) {
    // Without an example the slots start a third of the recording apart.
    start_sample = SamplePos(static_cast<int>(doc->GetRecordingMinutes() * 60 * rate / 3) * sample_slot_);
  } else {
    start_sample = ToSamples(Millis(time), rate);
  }
  // These two kinds are looked up among the single beats, other kinds in the event list.
  const bool beats = kind == kClassSVES || kind == kClassVES;
  const Millis found =
      beats ? FindNextBeatExample(kind, start_sample) : FindNextEventExample(kind, start_sample);
  // A failed search returns -1 and leaves the stored time alone; 0 is a valid time.
  if (found >= Millis(0)) time = found.value();
  AnnounceExampleChange();
}

// A click moves the document to the stored example. The position is set before the hints go out,
// so views that rebuild on them find the new one.
void CECGSampleWnd::OnLButtonDown(unsigned flags, gfx::Point point) {
  CAreaWnd::OnLButtonDown(flags, point);
  if (sample_slot_ < 0 || !has_example_) return;
  const Millis example = GetExampleTime();
  if (example < Millis(0)) return;
  CZK470Doc* doc = GetDocument();
  doc->SetCurrentPosition(example, 0);
  doc->UpdateAllViews(nullptr, hint::kEditsChanged);
  doc->UpdateAllViews(nullptr, hint::kNavigationRebuild);
}

// Returns nullptr for a null node and for a parent window of another class, so callers have to
// test the result.
CECGSampleWnd* FindSampleWindow(const CViewAreaConfig* node) {
  if (node == nullptr) return nullptr;
  return dynamic_cast<CECGSampleWnd*>(node->GetParentWindow());
}

// Climbs from the node's parent, so the node itself is not considered, and the nearest sample
// window node decides. Its slot comes back without a range check; -1 also means that no such node
// lies above.
int FindSampleSlot(const CViewAreaConfig* node) {
  for (const CViewAreaConfig* at = node != nullptr ? node->GetParent() : nullptr; at != nullptr;
       at = at->GetParent()) {
    if (const auto* window_node = dynamic_cast<const CECGSampleWindowConfig*>(at))
      return window_node->GetSampleSlot();
  }
  return -1;
}
