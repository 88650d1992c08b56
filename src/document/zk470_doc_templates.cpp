// The template-class rows of the template review, pending relabels, and the undo of edits.

#include <algorithm>
#include <memory>
#include <utility>

#include "document/display_mode.h"
#include "document/profile_keys.h"
#include "document/template_families.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"

namespace {

// Both page sizes are multiples of this step, so a scroll moves by a third or by half of a page.
constexpr int kRowScrollStep = 8;
constexpr int kRowsPerPageLarge = 24;
constexpr int kRowsPerPageSmall = 16;
// Pacemaker classes that are special: rows only while they have beats.
constexpr int32_t kPMSpecialCodes[] = {1, 3, 4, 6, 8, 9, 11};

bool ValidClass(int class_index) {
  return class_index >= 0 && class_index < TRecordingData::kTemplateClasses;
}

}  // namespace

// Returns a pointer into recording_, which keeps ownership, or null for an unknown family or a
// class index out of range.
TTemplateList* CZK470Doc::RecordTemplateList(int family_number, int class_index) {
  if (BeatClassOfTemplateFamily(family_number) < 0 || !ValidClass(class_index)) return nullptr;
  return &recording_.TemplateClasses(family_number)[static_cast<size_t>(class_index)];
}

// The artefact family falls to the default, as it has no special classes.
bool CZK470Doc::IsSpecialClass(int family_number, int class_index) const {
  const std::array<int32_t, 2>* special = nullptr;
  switch (family_number) {
    case TTemplateClassEntry::kFamilyNormal:
      special = &recording_.normal_special;
      break;
    case TTemplateClassEntry::kFamilyVES:
      special = &recording_.ves_special;
      break;
    case TTemplateClassEntry::kFamilySVES:
      special = &recording_.sves_special;
      break;
    default:
      return false;
  }
  return class_index == (*special)[0] || class_index == (*special)[1];
}

void CZK470Doc::ClearTemplateClassList() {
  template_rows_.clear();
  template_rows_.shrink_to_fit();
  selected_row_ = 0;
  first_visible_row_ = 0;
  cursor_row_ = 0;
}

// Rows come family by family. Within a family the plain classes come first, up to the first empty
// one, and the two special classes follow.
void CZK470Doc::BuildTemplateClassList() {
  ClearTemplateClassList();
  const auto add_family = [&](int family, const std::array<int32_t, 2>* special, bool second_first) {
    const TRecordingData::TemplateFamily& lists = recording_.TemplateClasses(family);
    for (int c = 0; c < TRecordingData::kTemplateClasses; ++c) {
      const int count = lists[static_cast<size_t>(c)].GetSize();
      if (count == 0) break;
      if (special != nullptr && (c == (*special)[0] || c == (*special)[1])) continue;
      template_rows_.push_back({family, c, count});
    }
    if (special == nullptr) return;
    // The VES family shows its second special class before its first.
    for (int k : second_first ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 1}) {
      const int32_t c = (*special)[static_cast<size_t>(k)];
      // A special class gets its row even with a count of 0; an index out of range gets none.
      if (ValidClass(c)) template_rows_.push_back({family, c, lists[static_cast<size_t>(c)].GetSize()});
    }
  };
  add_family(TTemplateClassEntry::kFamilyNormal, &recording_.normal_special, false);
  add_family(TTemplateClassEntry::kFamilyVES, &recording_.ves_special, true);
  add_family(TTemplateClassEntry::kFamilySVES, &recording_.sves_special, false);
  add_family(TTemplateClassEntry::kFamilyArtefact, nullptr, false);
}

// Rows that lose their last beat are marked rather than erased, so that the row numbers in
// selected_row_ and cursor_row_ still point at the same rows.
void CZK470Doc::UpdateTemplateClassCounts() {
  for (TTemplateClassEntry& row : template_rows_) {
    if (row.family == TTemplateClassEntry::kEmptied) continue;
    TTemplateList* list = RecordTemplateList(row.family, row.class_index);
    if (list == nullptr) continue;
    row.count = list->GetSize();
    int32_t& member = recording_.CurrentMembers(row.family)[static_cast<size_t>(row.class_index)];
    // Keeps the current member inside the shrunken list: member 7 of a list now 4 long becomes 3.
    member = row.count == 0 ? 0 : std::clamp(member, 0, row.count - 1);
    if (row.count == 0 && !IsSpecialClass(row.family, row.class_index)) {
      row.family = TTemplateClassEntry::kEmptied;
      row.class_index = TTemplateClassEntry::kEmptied;
    }
  }
}

bool CZK470Doc::IsBeatInSelectedTemplateClass(int beat) const {
  if (beat < 0 || beat >= beats_.GetSize() || display_mode_ != DisplayMode::kTemplateBeats) return false;
  const int family = TemplateFamilyOfBeatClass(beats_.ElementAt(beat)->GetClass());
  if (family < 0) return false;
  if (selected_row_ >= 0 && selected_row_ < static_cast<int>(template_rows_.size())) {
    const int class_index = template_rows_[static_cast<size_t>(selected_row_)].class_index;
    if (ValidClass(class_index)) {
      const TTemplateList& list = recording_.TemplateClasses(family)[static_cast<size_t>(class_index)];
      const auto members = list.Elements();
      if (std::any_of(members.begin(), members.end(),
                      [&](const TTemplate& t) { return t.GetBeatIndex() == beat; }))
        return true;
    }
  }
  // Beats waiting for a relabel count as members too, even if no template in the selected class
  // refers to them.
  return std::any_of(pending_relabels_.begin(), pending_relabels_.end(),
                     [&](const TQRSUndoEntry& record) { return record.index == beat; });
}

void CZK470Doc::ScrollTemplateClassIntoView() {
  UpdateTemplateClassCounts();
  // Scrolls up in whole steps: from first row 12 to cursor row 2 it goes 4, then -4, which is
  // raised to 0.
  if (cursor_row_ < first_visible_row_) {
    while (first_visible_row_ > cursor_row_) first_visible_row_ -= kRowScrollStep;
    first_visible_row_ = std::max(first_visible_row_, 0);
    return;
  }
  // Scrolling down stops as soon as the cursor is on the page: with 16 rows, first row 0 and
  // cursor 20 one step to row 8 suffices, since the page then ends at row 23.
  const int page = settings_.Int(SettingKey::kTemplatesView) != 0 ? kRowsPerPageLarge : kRowsPerPageSmall;
  while (cursor_row_ >= first_visible_row_ + page) first_visible_row_ += kRowScrollStep;
}

void CZK470Doc::ClearPMTemplateClassList() {
  pm_rows_.clear();
  pm_rows_.shrink_to_fit();
  pm_row_state_ = {0, 0, 0};
  // Clearing also writes the special codes back into the recording.
  std::copy(std::begin(kPMSpecialCodes), std::end(kPMSpecialCodes), recording_.pm_class_codes.begin());
}

void CZK470Doc::BuildPMTemplateClassList() {
  ClearPMTemplateClassList();
  for (int c = 0; c < TRecordingData::kPMClasses; ++c) {
    const int count = recording_.pm_classes[static_cast<size_t>(c)].GetSize();
    const bool special =
        std::find(std::begin(kPMSpecialCodes), std::end(kPMSpecialCodes), c) != std::end(kPMSpecialCodes);
    // A class that is not special keeps its row at a count of 0, so the row number and the class
    // index can differ once a special class is left out.
    if (special && count == 0) continue;
    pm_rows_.push_back({0, c, count});
  }
}

// Unlike the beat template rows, a row that becomes empty here keeps its class index and shows 0.
void CZK470Doc::UpdatePMTemplateClassCounts() {
  for (TPMTemplateClassEntry& row : pm_rows_) {
    if (row.class_index < 0 || row.class_index >= TRecordingData::kPMClasses) continue;
    const size_t c = static_cast<size_t>(row.class_index);
    row.count = recording_.pm_classes[c].GetSize();
    recording_.pm_current[c] = row.count == 0 ? 0 : std::clamp(recording_.pm_current[c], 0, row.count - 1);
  }
}

// Undo of edits

void CZK470Doc::LogListChanges(bool on) {
  // Beats, events and the template classes switch together, because one edit can touch several of
  // these lists.
  beats_.EnableUndoLog(on);
  events_.EnableUndoLog(on);
  for (int family : TTemplateClassEntry::kFamilies)
    for (TTemplateList& list : recording_.TemplateClasses(family)) list.EnableUndoLog(on);
}

// There is a single level of undo: a new edit replaces and destroys the one before.
void CZK470Doc::BeginEdit(std::unique_ptr<CUndoableEdit> edit) { newest_edit_ = std::move(edit); }

void CZK470Doc::DiscardEdits() {
  newest_edit_.reset();
  LogListChanges(false);
}

void CZK470Doc::UndoEdits() {
  // The edit is moved out first, so it stays alive for the whole undo even if newest_edit_ is set
  // again meanwhile, and a second call finds nothing to undo.
  const std::unique_ptr<CUndoableEdit> edit = std::move(newest_edit_);
  if (edit == nullptr) return;
  edit->Undo(*this);
  if (undo_update_ != 0) {
    UpdateAllViews(nullptr, hint::kDocumentChanged);
    UpdateAllViews(nullptr, hint::kEditsChanged);
    UpdateAllViews(nullptr, hint::kEditsUndone);
  }
  // The request for updates is used up here, so it does not carry over to the next undo.
  undo_update_ = 0;
}
