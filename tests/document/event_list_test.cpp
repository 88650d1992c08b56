/*
 * Checks the stored form and the editing rules of the event list against bytes built by hand. A
 * stored list is a version, a 16-bit count, the 14-byte records and then 32-bit counters per
 * class: 22 of them at versions 2 and 3, 40 at the later versions used here. The tests store
 * through StoreMember or load through an ArchiveReader, then compare both the events and the
 * counters, since the list has to keep the two in step. The tests that depend on edit mode switch
 * it on in the shared document context and hold a ContextGuard meanwhile.
 */
#include "document/event_list.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "context_guard.h"
#include "member_io.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "record_generator.h"

namespace {

// Lays out one record as stored: the tag at bytes 0 to 3, the start at 4 to 7, the kind at 8, the
// prior kind at 9, the end at 10 to 13. The damaged inputs further down count on these offsets.
void Event(ArchiveBytes& b, uint32_t tag, int32_t start, uint8_t kind, uint8_t prior, int32_t end) {
  b.U32(tag).I32(start).U8(kind).U8(prior).I32(end);
}

TEvent MakeEvent(int32_t start, int32_t end, uint8_t kind, uint8_t prior) {
  TEvent event(start, end, kind);
  event.SetPriorClass(prior);
  return event;
}

TEST(TEventList, EmptyListBytesAtVersion32And25) {
  for (const int32_t version : {32, 25}) {
    SCOPED_TRACE(version);
    ArchiveBytes expected;
    expected.I32(version).U16(0).I32Repeat(0, 40);
    EXPECT_EQ(StoreMember(TEventList(), version), expected.Bytes());
  }
}

TEST(TEventList, WritesPacked14ByteRecords) {
  TEventList list;
  list.Append(TEvent(100, 900, kClassPause));
  list.Append(MakeEvent(500, 500, kClassMarker, 3));
  ArchiveBytes expected;
  expected.I32(32).U16(2);
  // No prior kind was set on the first event, so '!' is expected in its place.
  Event(expected, TQRSComplex::kRecordTag, 100, kClassPause, '!', 900);
  Event(expected, TQRSComplex::kRecordTag, 500, kClassMarker, 3, 500);
  for (int code = 0; code < 40; ++code) expected.I32(code == kClassPause || code == kClassMarker ? 1 : 0);
  EXPECT_EQ(StoreMember(list, 32), expected.Bytes());
}

// Unlike beats, events keep their stored prior kind in every version.
TEST(TEventList, LoadsOlderVersionsKeepingPriorKinds) {
  for (const int32_t version : {2, 3, 20, 27, 32}) {
    SCOPED_TRACE(version);
    ArchiveBytes b;
    b.I32(version).U16(1);
    // The odd tag must not matter to the reader: the loaded event is compared by its times, kind
    // and prior kind.
    Event(b, 0x11223344, 1000, kClassTachycardia, 7, 5000);
    // The stored counters all say 3 although the list holds one event. The expected 1 and 0 below
    // show that loading counts the events anew and takes nothing from these numbers.
    b.I32Repeat(3, version <= 3 ? 22 : 40);
    TEventList list;
    platform::ArchiveReader r(b.Bytes(), "test");
    list.Load(r);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list.GetAt(0), MakeEvent(1000, 5000, kClassTachycardia, 7));
    for (int code = 0; code < kClassCount; ++code)
      EXPECT_EQ(list.GetCounter(code), code == kClassTachycardia ? 1 : 0);
  }
}

TEST(TEventList, RandomListsRoundTripAtVersion32) {
  RecordGenerator gen(4711);
  for (int iteration = 0; iteration < 300; ++iteration) {
    SCOPED_TRACE(iteration);
    const TEventList list = gen.Events(100);
    // The target starts with events of its own, so leftovers from before the load would show up as
    // a difference.
    TEventList loaded = gen.Events(5);
    ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(list, loaded));
    ASSERT_EQ(loaded.Counters(), list.Counters());
  }
}

TEST(TEventList, GroupTestsByKind) {
  const std::set<int> sv = {10, 11, 12, 13, 14};
  const std::set<int> v = {16, 17, 18, 19, 20, 23};
  const std::set<int> rhythm = {6, 7, 8, 24};
  TEventList list;
  // Puts the event of each kind at the index equal to that kind, which lets GetAt(kind) below
  // fetch an event of the kind under test.
  for (int kind = 0; kind < kClassCount; ++kind) list.Append(TEvent(kind, kind, static_cast<uint8_t>(kind)));
  for (int kind = 0; kind < kClassCount; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(list.IsSVEvent(kind), sv.count(kind) == 1);
    EXPECT_EQ(list.IsVEvent(kind), v.count(kind) == 1);
    EXPECT_EQ(list.IsBeatPatternEvent(kind), sv.count(kind) + v.count(kind) == 1);
    EXPECT_EQ(list.IsRhythmEvent(kind), rhythm.count(kind) == 1);
    EXPECT_EQ(TEventList::IsRhythmEventType(list.GetAt(kind)), rhythm.count(kind) == 1);
  }
}

TEST(TEventList, EditModeMarksAChangedKindButNotAnInsertion) {
  ContextGuard guard;
  TEventList list;
  list.Append(TEvent(100, 200, kClassUser));
  // Edit mode goes on after the first Append. The insertion then moves that event to index 1,
  // where SetType finds it and saves its old kind as the prior one.
  document::Context().edit_mode = 1;
  list.InsertAt(0, TEvent(50, 60, kClassMarker));
  EXPECT_EQ(list.GetAt(0).GetPriorClass(), '!');
  list.SetType(1, kClassAtrialFibrillation);
  EXPECT_EQ(list.GetAt(1).GetPriorClass(), kClassUser);
  EXPECT_EQ(list.GetCounter(kClassUser), 0);
  EXPECT_EQ(list.GetCounter(kClassAtrialFibrillation), 1);
}

TEST(TEventList, UndoAllAfterAMixedSequenceRestoresEventsAndCounters) {
  ContextGuard guard;
  document::Context().edit_mode = 1;
  RecordGenerator gen(99);
  TEventList list = gen.Events(20);
  // The copy is taken before the undo log starts, so UndoAll has to return to these generated
  // events and not to an empty list.
  const TEventList before = list;
  list.EnableUndoLog(true);
  list.Append(TEvent(1, 2, kClassUser));
  // This event is inserted, retyped and later removed, so several logged changes concern the same
  // entry.
  list.InsertAt(0, TEvent(0, 0, kClassMarker));
  list.SetType(0, kClassPaceMaker);
  list.RemoveAt(list.GetSize() - 1);
  list.AppendShifted(gen.Events(5), 100);
  list.RemoveAt(0);
  list.UndoAll();
  EXPECT_EQ(list, before);
  EXPECT_EQ(list.Counters(), before.Counters());
}

TEST(TEventList, AppendShiftedMovesStartAndEnd) {
  TEventList other;
  other.Append(MakeEvent(10, 20, kClassPause, ' '));
  TEventList list;
  EXPECT_EQ(list.AppendShifted(other, 7500), 1);
  // Both ends move by the offset, 10 to 7510 and 20 to 7520, and the source's blank prior kind
  // comes out as '!'.
  EXPECT_EQ(list.GetAt(0), MakeEvent(7510, 7520, kClassPause, '!'));
}

// Damaged members raise FormatError and leave the list as it was. Where the bytes after stay in
// step the list reads on: one of unknown version is read past whole, an event of a kind above 39 is
// kept with the replacement code.
TEST(TEventList, BadInputRaisesFormatErrorAndKeepsTheList) {
  auto valid = [] {
    ArchiveBytes b;
    b.I32(32).U16(1);
    Event(b, 0, 100, 6, '!', 400);
    b.I32Repeat(0, 40);
    return b.Bytes();
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;   // nullptr: reads on
    int want_kind = -1;  // of the one event read; -1: the list as it was
  };
  std::vector<uint8_t> kind_40 = valid();
  // Skips the version (4 bytes), the count (2) and the first 8 bytes of the record, which leads to
  // the kind byte at offset 14.
  kind_40[4 + 2 + 8] = 40;
  std::vector<uint8_t> cut = valid();
  // Leaves 13 of the record's 14 bytes, so the end time is cut short.
  cut.resize(4 + 2 + 13);
  std::vector<uint8_t> old_counters = valid();
  old_counters[0] = 3;  // version 3 holds 22 counters: 72 bytes left over, read as the next member
  std::vector<uint8_t> short_counters = valid();
  short_counters.resize(short_counters.size() - 1);
  std::vector<uint8_t> version_40 = valid();
  version_40[0] = 40;
  const Case cases[] = {
      // Read past, a list of version 0 would need its 22 counters after the count.
      {"version 0", {0, 0, 0, 0, 0, 0}, "exceeds"},
      {"version 40 read past", version_40, nullptr},
      {"kind 40", kind_40, nullptr, document::kReplacementCode},
      {"cut in an event", cut, "exceeds"},
      {"counters cut short", short_counters, "exceeds"},
  };
  // The list starts with one event that none of the inputs contains, so a partial load cannot pass
  // for an untouched list.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEventList list;
    list.Append(TEvent(5, 6, kClassUser));
    const TEventList before = list;
    platform::ArchiveReader r(c.bytes, "00012.QRS");
    document::MemberReadNotes notes;
    if (c.fault == nullptr) {
      ASSERT_NO_THROW(list.Load(r, &notes));
      EXPECT_TRUE(r.AtEnd());
      if (c.want_kind < 0) {
        EXPECT_EQ(list, before);
        EXPECT_EQ(notes.replaced_event_codes, 0);
      } else {
        ASSERT_EQ(list.GetSize(), 1);
        EXPECT_EQ(list.GetAt(0), MakeEvent(100, 400, static_cast<uint8_t>(c.want_kind), '!'));
        EXPECT_EQ(list.GetCounter(c.want_kind), 1);
        EXPECT_EQ(notes.replaced_event_codes, 1);
      }
      continue;
    }
    try {
      list.Load(r, &notes);
      ADD_FAILURE() << "no error";
    } catch (const platform::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      // The message has to name the member as well as the fault, so that a reader of the error can
      // tell which part of the file is damaged.
      EXPECT_NE(std::string(e.what()).find("event list"), std::string::npos) << e.what();
    }
    EXPECT_EQ(list, before);
    EXPECT_EQ(list.Counters(), before.Counters());
  }
  // Not an error of the list itself: a version-3 list is shorter, and what follows is the next member's.
  TEventList list;
  platform::ArchiveReader r(old_counters, "test");
  list.Load(r);
  // The input has 4 + 2 + 14 + 160 = 180 bytes and version 3 takes 4 + 2 + 14 + 88 = 108 of them,
  // which leaves 72, or 18 counters.
  EXPECT_EQ(r.Remaining(), 18u * 4);
}

}  // namespace
