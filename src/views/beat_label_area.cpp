/*
 * Writes the class labels of the beats in a sample or strip window. Draw collects and measures the
 * labels from the host window's beat label cells, then drops those that would overlap, then writes
 * the rest. The overlap test looks only at the last label kept, so it relies on cells that run
 * from left to right. The sample row takes its time window from the document's slot fields and the
 * strip row from the document's strip, but placement comes from the cells alone. Document hints
 * either repaint the row or read the slot again.
 */
#include "views/beat_label_area.h"

#include <string>
#include <vector>

#include "document/beat_class.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "gfx/canvas.h"
#include "platform/resources.h"
#include "views/ecg_sample_window.h"
#include "views/ecg_strip_painter.h"
#include "views/preset_font.h"
#include "views/view_command_ids.h"

namespace {

// The label may be wider than its cell: this much on each side.
constexpr int kLabelOverhang = 20;
constexpr int kTextTopMargin = 3;

// A colour index outside the table falls back to entry 0, so the lookup stays in range.
gfx::Color ColourOf(const CZK470Doc& doc, int code) {
  const int index = doc.GetSettings().Color(code);
  const auto& table = CECGStripPainter::kDisplayColours;
  return table[index >= 0 && index < static_cast<int>(table.size()) ? static_cast<size_t>(index) : 0];
}

}  // namespace

std::unique_ptr<CViewArea> CSampleBeatLabelAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CBeatLabelArea>(this, doc);
}

std::unique_ptr<CViewArea> CBeatLabelAreaConfig::CreateArea(CZK470Doc* doc) {
  return std::make_unique<CStripBeatLabelArea>(this, doc);
}

CBeatLabelArea::CBeatLabelArea(CViewAreaConfig* config, CZK470Doc* document) : CViewArea(config, document) {}

CECGSampleWnd* CBeatLabelArea::Host() const { return FindSampleWindow(config_); }

bool CBeatLabelArea::IsLabelledClass(int code) {
  switch (code) {
    case kClassPaceMaker:
    case kClassNormal:
    case kClassArtefact:
    case kClassSVES:
    case kClassVES:
    case kClassPacedBeat:
    case kClassExternalType5:
      return true;
    default:
      return false;
  }
}

// Valid slots are 0 to 2; for any other the kind becomes -1 and the document's array is not
// indexed.
void CBeatLabelArea::TakeSlot() {
  sample_slot_ = FindSampleSlot(config_);
  example_kind_ = sample_slot_ >= 0 && sample_slot_ <= 2
                      ? document_->GetViewFields().sample_kind[static_cast<size_t>(sample_slot_)]
                      : -1;
}

void CBeatLabelArea::Attach(CBaseView* view) {
  CViewArea::Attach(view);
  TakeSlot();
}

Millis CBeatLabelArea::GetStartTime() const {
  if (sample_slot_ < 0 || sample_slot_ > 2) return Millis(-1);
  return Millis(document_->GetViewFields().sample_start_ms[static_cast<size_t>(sample_slot_)]);
}

// Turns the row's width into time at the window's scale: 500 pixels at 100 pixels per second end
// 5000 ms after the start. Without a host or a positive scale the start itself is returned, which
// also avoids dividing by zero.
Millis CBeatLabelArea::GetEndTime() const {
  const CECGSampleWnd* host = Host();
  const Millis start = GetStartTime();
  if (host == nullptr || host->GetPixelsPerSecond() <= 0.0) return start;
  return start + static_cast<int>((rect_.right - rect_.left) * 1000 / host->GetPixelsPerSecond());
}

void CBeatLabelArea::Invalidate() {
  if (CECGSampleWnd* host = Host(); host != nullptr && host->IsWindow()) host->InvalidateRect(rect_, true);
}

void CBeatLabelArea::Draw(gfx::Canvas& dc, const gfx::Rect& update) {
  CECGSampleWnd* host = Host();
  if (host == nullptr || !host->HasExample()) return;
  CPresetFont preset;
  // Selected before the labels are measured, because the widths must be those of the font that
  // draws them.
  const gfx::Font old_font = dc.SelectFont(*preset.Select(2));
  const gfx::BkMode old_mode = dc.SetBkMode(gfx::BkMode::kTransparent);
  const gfx::Color old_color = dc.GetTextColor();
  constexpr uint32_t kFormat = gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine | gfx::kDtNoClip;
  struct Label {
    std::string text;
    gfx::Rect box;
    gfx::Color colour;
    int32_t left = 0;  // where the centred text begins and ends
    int32_t right = 0;
    bool normal = false;
  };
  std::vector<Label> labels;
  for (const CLabelCell& cell : host->BeatLabelCells()) {
    if (!IsLabelledClass(cell.code)) continue;
    Label label;
    label.normal = cell.code == kClassNormal;
    label.text = platform::LoadString(kFirstClassLabelString + cell.code);
    // Added before measuring, so the star counts in the width and in the overlap test.
    if (cell.mark != kPriorNeverEdited) label.text.insert(0, "*");
    label.box = {cell.rect.left - kLabelOverhang, rect_.top + kTextTopMargin,
                 cell.rect.right + kLabelOverhang, rect_.bottom};
    label.colour = ColourOf(*document_, cell.code);
    const int32_t width = dc.GetTextExtent(label.text).cx;
    // A text 30 wide in a box from 80 to 130 begins at 80 + (50 - 30) / 2 = 90 and ends at 120.
    label.left = label.box.left + (label.box.Width() - width) / 2;
    label.right = label.left + width;
    labels.push_back(std::move(label));
  }
  // Beats on one sample or closer than their labels are wide would write one label over the
  // other, which reads as neither: one of them is written alone, an ectopic beat's before a
  // normal one's, else the later one.
  std::vector<bool> shown(labels.size(), true);
  // Index of the last label still to be written. If it is an ectopic label ending at 130, a normal
  // one beginning at 120 is hidden and the next is again compared with 130; one beginning at
  // exactly 130 does not overlap.
  size_t kept = 0;
  for (size_t i = 1; i < labels.size(); ++i) {
    if (labels[i].left >= labels[kept].right) {
      kept = i;
    } else if (labels[i].normal && !labels[kept].normal) {
      shown[i] = false;
    } else {
      shown[kept] = false;
      kept = i;
    }
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    if (!shown[i]) continue;
    dc.SetTextColor(labels[i].colour);
    dc.DrawText(labels[i].text, labels[i].box, kFormat);
  }
  dc.SetTextColor(old_color);
  dc.SetBkMode(old_mode);
  dc.SelectFont(old_font);
}

// A changed slot or example kind is only read again here; this handler asks for a repaint for
// changed counts alone.
void CBeatLabelArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  switch (hint) {
    case hint::kCountsChanged:
      Invalidate();
      break;
    case hint::kEventKindChosen:
    case hint::kExampleTimeChanged:
      TakeSlot();
      break;
    default:
      break;
  }
}

Millis CStripBeatLabelArea::GetStartTime() const { return document_->GetStripStartMs(); }

Millis CStripBeatLabelArea::GetEndTime() const { return document_->GetStripEndMs(); }

// A new strip speed moves the beats to other pixels, so the labels must be drawn again. Other
// messages return 0.
int CStripBeatLabelArea::OnMessage(uint32_t msg, win::WParam wparam, win::LParam lparam) {
  if (msg != cmd::kStripFaster && msg != cmd::kStripSlower) return 0;
  Invalidate();
  return 1;
}

void CStripBeatLabelArea::OnNotify(document::DocumentView* sender, int hint, THintObject* object) {
  switch (hint) {
    case hint::kPositionMoved:
    case hint::kDocumentChanged:
    case hint::kNavigationRebuild:
    case hint::kEditsChanged:
    case hint::kSpanMoved:
      Invalidate();
      break;
    default:
      break;
  }
  // The base still has to see the hint, since it keeps the slot and example kind current.
  CBeatLabelArea::OnNotify(sender, hint, object);
}
