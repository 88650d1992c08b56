/*
 * Keeps the member beats of one template class and, while logging is on, records changes so that
 * they can be reversed. The editing methods hand Log an entry and the index at which undo will
 * find or reinsert it. UndoAll walks these records from newest to oldest and applies the opposite
 * edit through the same methods. Load replaces the entries without logging.
 */
#include "document/template_list.h"

#include <cassert>
#include <utility>

#include "document/file_version.h"
#include "platform/archive.h"

using document::kUndoAppended;
using document::kUndoChanged;
using document::kUndoInserted;
using document::kUndoRemoved;

namespace {

// An undo entry's index lies before end in the list it was logged against; one outside is a bug,
// which a release build skips.
bool LoggedIndexFits(int index, int end) {
  const bool fits = index >= 0 && index < end;
  assert(fits);
  return fits;
}

}  // namespace

size_t TTemplateList::Checked(int index) const {
  assert(index >= 0 && index < GetSize());
  return static_cast<size_t>(index);
}

void TTemplateList::Log(const TTemplate& entry, int index, document::UndoOperation operation) {
  if (log_enabled_) log_.push_back({entry, index, operation});
}

void TTemplateList::Append(const TTemplate& entry) {
  entries_.push_back(entry);
  Log(entry, GetSize() - 1, kUndoAppended);
}

void TTemplateList::InsertAt(int index, const TTemplate& entry, int count) {
  assert(index >= 0 && count >= 0);
  if (index > GetSize()) entries_.resize(static_cast<size_t>(index));
  entries_.insert(entries_.begin() + index, static_cast<size_t>(count), entry);
  // One record per slot, so that undoing newest first removes every inserted entry.
  for (int i = 0; i < count; ++i) Log(entry, index, kUndoInserted);
}

void TTemplateList::RemoveAt(int index, int count) {
  assert(index >= 0 && count >= 0 && index + count <= GetSize());
  // Each removal moves the next entry down to the same index. Taking B and C out of A B C D logs B
  // at 1, then C at 1; undo puts back C first, then B in front of it.
  for (int i = 0; i < count; ++i) Log(entries_[index + i], index, kUndoRemoved);
  entries_.erase(entries_.begin() + index, entries_.begin() + index + count);
}

void TTemplateList::SetAt(int index, int32_t beat_index) {
  TTemplate& entry = entries_[Checked(index)];
  // Must precede the change: the record holds the old beat index, which undo writes back.
  Log(entry, index, kUndoChanged);
  entry.SetBeatIndex(beat_index);
}

void TTemplateList::Copy(const TTemplateList& other) {
  if (&other == this) return;
  if (log_enabled_) {
    // Back to front, so that undo reinserts entries 0, 1, 2 in turn, each at the current end.
    for (int i = GetSize() - 1; i >= 0; --i) Log(entries_[i], i, kUndoRemoved);
    // Index 0 for each, as undo strips the copied entries from the front before the old ones
    // return.
    for (int i = other.GetSize() - 1; i >= 0; --i) Log(other.entries_[i], 0, kUndoAppended);
  }
  entries_ = other.entries_;
}

void TTemplateList::RemoveAll() {
  for (int i = GetSize() - 1; i >= 0; --i) Log(entries_[i], i, kUndoRemoved);
  entries_.clear();
  entries_.shrink_to_fit();
}

void TTemplateList::EnableUndoLog(bool enable) {
  log_enabled_ = enable;
  log_.clear();
}

void TTemplateList::UndoAll() {
  // Taken out first because the edits below log themselves while logging is on and would change
  // the vector being walked.
  std::vector<TTemplateUndoEntry> log = std::exchange(log_, {});
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    const int index = it->index;
    switch (it->operation) {
      case kUndoRemoved:
        // One past the size, since an entry removed from the end goes back there.
        if (LoggedIndexFits(index, GetSize() + 1)) InsertAt(index, it->element, 1);
        break;
      case kUndoChanged:
        if (LoggedIndexFits(index, GetSize())) SetAt(index, it->element.GetBeatIndex());
        break;
      case kUndoAppended:
      case kUndoInserted:
        if (LoggedIndexFits(index, GetSize())) RemoveAt(index, 1);
        break;
      default:
        break;
    }
  }
  // Drops the records the undo itself made, so that a second call does not redo the edits.
  log_.clear();
}

void TTemplateList::Serialize(platform::ArchiveWriter& ar, int32_t version) const {
  ar.WriteInt32(version);
  ar.WriteInt32(GetSize());
  const std::span<uint8_t> block = ar.AppendBytes(entries_.size() * 4);
  for (size_t i = 0; i < entries_.size(); ++i)
    platform::StoreLE32(block.data() + 4 * i, static_cast<uint32_t>(entries_[i].GetBeatIndex()));
}

void TTemplateList::Load(platform::ArchiveReader& ar) {
  const int32_t version = document::ReadMemberVersion(ar);
  const int32_t count = document::ReadInt32Count(ar, 4);
  // Every writer stores the count and the entries after any version: a list of unknown version is
  // read past whole and stays as it was.
  if (!document::IsKnownFileVersion(version)) {
    ar.Skip(static_cast<size_t>(count) * 4);
    return;
  }
  std::vector<TTemplate> entries;
  entries.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) entries.emplace_back(ar.ReadInt32());
  entries_ = std::move(entries);
  // The logged indices belong to the replaced entries.
  log_.clear();
}
