/*
 * Checks the beat list: its stored form at several versions, its searches, hand edits with their
 * undo log, and the raw forms it shares with the event list. A stored list is a version, a count,
 * ten bytes a beat and a table of 32-bit counters, one for each class code. The counters follow
 * the beats through edits and loads, which Recount verifies independently. Hand edits depend on
 * edit_mode in the shared Context(), so tests that set it hold a ContextGuard.
 */
#include "document/qrs_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "context_guard.h"
#include "document/event_list.h"
#include "member_io.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "record_generator.h"

namespace {

// Beat record as the file holds it.
void Beat(ArchiveBytes& b, uint32_t tag, int32_t position, uint8_t beat_class, uint8_t prior) {
  // Ten bytes without padding: tag at 0, position at 4, class at 8 and prior class at 9. The
  // offsets in the damaged cases rest on this.
  b.U32(tag).I32(position).U8(beat_class).U8(prior);
}

TQRSList Make(std::initializer_list<TQRSComplex> beats) {
  TQRSList list;
  for (const TQRSComplex& beat : beats) list.Append(beat);
  return list;
}

// Counts from the beats alone, as a check on the counters the list keeps. The class is used as an
// index, so it must be below kClassCount; Load sees to that by replacing higher codes.
std::array<int32_t, kClassCount> Recount(const TQRSList& list) {
  std::array<int32_t, kClassCount> counters{};
  for (const TQRSComplex& beat : list.Elements()) ++counters[beat.GetClass()];
  return counters;
}

TEST(TQRSList, EmptyListBytesAtVersion32And25) {
  for (const int32_t version : {32, 25}) {
    SCOPED_TRACE(version);
    ArchiveBytes expected;
    // 4 + 2 + 160 = 166 bytes: the 40 counters are written even when there are no beats.
    expected.I32(version).U16(0).I32Repeat(0, 40);
    EXPECT_EQ(StoreMember(TQRSList(), version), expected.Bytes());
  }
}

TEST(TQRSList, WritesPackedRecordsWithAConstantTagAndAllCounters) {
  const TQRSList list = Make({{100, 1, '!'}, {250, 15, 1}, {400, 1, ' '}});
  ArchiveBytes expected;
  expected.I32(32).U16(3);
  Beat(expected, TQRSComplex::kRecordTag, 100, 1, '!');
  Beat(expected, TQRSComplex::kRecordTag, 250, 15, 1);
  Beat(expected, TQRSComplex::kRecordTag, 400, 1, ' ');
  // Two beats of class 1 and one of class 15; the prior classes are not counted.
  for (int code = 0; code < 40; ++code) expected.I32(code == 1 ? 2 : code == 15 ? 1 : 0);
  EXPECT_EQ(StoreMember(list, 32), expected.Bytes());
}

TEST(TQRSList, CountOf65535OrMoreUsesTheEscape) {
  struct Case {
    int size;
    std::vector<uint8_t> count_bytes;
  };
  // 65534 still fits the 16-bit count, low byte first. 65535 equals the escape value itself, so it
  // is written as FF FF followed by the count in 32 bits.
  const Case cases[] = {{65534, {0xFE, 0xFF}}, {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    TQRSList list;
    for (int i = 0; i < c.size; ++i) list.Append(TQRSComplex(i, 1, '!'));
    const std::vector<uint8_t> bytes = StoreMember(list, 32);
    // For 65535 beats that is 4 + 6 + 655350 + 160 = 655520 bytes.
    ASSERT_EQ(bytes.size(), 4 + c.count_bytes.size() + 10u * c.size + 160);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 4 + c.count_bytes.size()),
              c.count_bytes);
    TQRSList loaded;
    platform::ArchiveReader r(bytes, "test");
    loaded.Load(r);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(loaded.GetSize(), c.size);
    EXPECT_EQ(loaded.GetCounter(1), c.size);
  }
}

// Old versions: 22 counters in 2 and 3; prior classes of 4..27 become '!'; 28 on keep them.
TEST(TQRSList, LoadsOlderVersions) {
  struct Case {
    int32_t version;
    int stored_counters;
    uint8_t want_prior;
  };
  const Case cases[] = {{2, 22, 7},    {3, 22, 7},    {4, 40, '!'}, {20, 40, '!'},
                        {25, 40, '!'}, {27, 40, '!'}, {28, 40, 7},  {32, 40, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ArchiveBytes b;
    b.I32(c.version).U16(2);
    // Tags of no meaning: the loaded beats compare equal without them.
    Beat(b, 0xDEADBEEF, 125, 1, 7);
    Beat(b, 0x12345678, 300, 21, 7);
    b.I32Repeat(0, c.stored_counters);
    // One byte must be left over. Reading 40 counters where versions 2 and 3 hold 22 would run 72
    // bytes too far.
    b.U8(0xAB);  // the next member
    TQRSList list;
    platform::ArchiveReader r(b.Bytes(), "test");
    list.Load(r);
    EXPECT_EQ(r.Remaining(), 1u);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0), TQRSComplex(125, 1, c.want_prior));
    EXPECT_EQ(list.GetAt(1), TQRSComplex(300, 21, c.want_prior));
    // The stored counters (all 0) disagree with the beats: recounted.
    EXPECT_EQ(list.GetCounter(1), 1);
    EXPECT_EQ(list.GetCounter(21), 1);
  }
}

TEST(TQRSList, LoadIgnoresTheStoredTagAndWritesItsOwn) {
  ArchiveBytes b;
  b.I32(32).U16(1);
  Beat(b, 0xCAFEBABE, 42, 15, '!');
  // Fifteen zeros, a one and twenty-four zeros: the 40 counters for a single beat of class 15, so
  // the bytes after the tag can match on writing.
  b.I32Repeat(0, 15).I32(1).I32Repeat(0, 24);
  TQRSList list;
  platform::ArchiveReader r(b.Bytes(), "test");
  list.Load(r);
  const std::vector<uint8_t> again = StoreMember(list, 32);
  EXPECT_EQ(again[6], 0);
  // The first tag starts at offset 6, behind the version and the 16-bit count. It comes back as
  // four zero bytes, and from offset 10 on the bytes are the stored ones.
  EXPECT_EQ(std::vector<uint8_t>(again.begin() + 6, again.begin() + 10), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(std::vector<uint8_t>(again.begin() + 10, again.end()),
            std::vector<uint8_t>(b.Bytes().begin() + 10, b.Bytes().end()));
}

TEST(TQRSList, StoredAt25ReadsBackByTheOldRule) {
  // Prior classes other than '!', since both must turn into '!' on loading at 25.
  const TQRSList list = Make({{10, 1, 5}, {20, 5, ' '}});
  TQRSList loaded;
  const std::vector<uint8_t> bytes = StoreMember(list, 25);
  platform::ArchiveReader r(bytes, "test");
  loaded.Load(r);
  EXPECT_EQ(loaded, Make({{10, 1, '!'}, {20, 5, '!'}}));
}

TEST(TQRSList, StoredAt3ReadsBackWithItsTwentyTwoCounters) {
  const TQRSList list = Make({{10, 1, '!'}, {20, 5, '!'}});
  const std::vector<uint8_t> bytes = StoreMember(list, 3);
  // 4 + 2 + 20 + 88 = 114 bytes. Both classes are below 22, so the short table has a counter for
  // them.
  EXPECT_EQ(bytes.size(), 4u + 2u + 2u * TQRSComplex::kRecordSize + 22u * 4u);
  TQRSList loaded;
  platform::ArchiveReader r(bytes, "test");
  loaded.Load(r);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(loaded, list);
}

TEST(TQRSList, RandomListsRoundTripAtVersion32) {
  RecordGenerator gen(20261210);
  for (int iteration = 0; iteration < 300; ++iteration) {
    SCOPED_TRACE(iteration);
    const TQRSList list = gen.Beats(200);
    // Holds other beats first, which the load must replace together with their counters.
    TQRSList loaded = gen.Beats(5);
    ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(list, loaded));
    ASSERT_EQ(loaded.Counters(), list.Counters());
  }
}

TEST(TQRSList, FindNearestPrefersTheEarlierBeatOnATie) {
  const TQRSList list = Make({{100, 1}, {200, 1}});
  struct Case {
    int32_t position;
    int want;
  };
  // 150 is 50 away from both beats and goes to the first; 151 is nearer to the second. Positions
  // outside the list go to the beat at that end.
  constexpr Case kCases[] = {{150, 0}, {151, 1}, {250, 1}, {50, 0}, {100, 0}, {200, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(list.FindNearest(TQRSComplex(c.position, 1)), c.want);
  }
  EXPECT_EQ(Make({{100, 1}}).FindNearest(TQRSComplex(5000, 1)), 0);
  // An empty list gives 0 as well, which is no valid index there, so a caller has to look at the
  // size first.
  EXPECT_EQ(TQRSList().FindNearest(TQRSComplex(5000, 1)), 0);
  EXPECT_EQ(Make({{100, 1}, {200, 1}, {300, 1}, {400, 1}}).FindNearest(TQRSComplex(260, 1)), 2);
}

TEST(TQRSList, FindNextAfter) {
  const TQRSList list = Make({{100, 1}, {200, 1}, {300, 1}});
  struct Case {
    int32_t position;
    int start;
    int want;
  };
  // Strictly after: 200 skips the beat at 200, and 199 finds it. The search begins at start even
  // if earlier beats would do, gives the size 3 when nothing follows, and hands a start at or past
  // the end back unchanged, so 7 stays 7.
  constexpr Case kCases[] = {{200, 0, 2}, {199, 0, 1}, {50, 0, 0}, {50, 2, 2},
                             {300, 0, 3}, {0, 3, 3},   {0, 7, 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.position << " from " << c.start);
    EXPECT_EQ(list.FindNextAfter(TQRSComplex(c.position, 1), c.start), c.want);
    EXPECT_EQ(list.FindNextAfterPosition(c.position, c.start), c.want);
  }
}

TEST(TQRSList, EditModeMarksInsertedAndRelabelledBeats) {
  ContextGuard guard;
  TQRSList list = Make({{100, 1, '!'}, {300, 1, '!'}});
  document::Context().edit_mode = 1;
  // In edit mode 1 the class before the first relabelling becomes the prior class. The second
  // relabelling to 9 keeps that 1 and does not store 15.
  list.SetClass(0, 15);
  EXPECT_EQ(list.GetAt(0).GetPriorClass(), 1);
  list.SetClass(0, 9);
  EXPECT_EQ(list.GetAt(0).GetPriorClass(), 1);
  list.SetClass(1, 1);  // the same class: no mark
  EXPECT_EQ(list.GetAt(1).GetPriorClass(), '!');
  TQRSComplex inserted(200, 1, '!');
  list.InsertAt(1, inserted);
  // The caller's own beat is marked too, not just the copy in the list.
  EXPECT_EQ(inserted.GetPriorClass(), ' ');
  EXPECT_EQ(list.GetAt(1).GetPriorClass(), ' ');

  document::Context().edit_mode = 2;  // only 1 counts
  list.InsertAt(0, TQRSComplex(50, 1, '!'));
  // The list now holds 50, 100, 200 and 300, so index 3 is the beat at 300. Its class changes and
  // is counted, but without a mark.
  list.SetClass(3, 15);
  EXPECT_EQ(list.GetAt(0).GetPriorClass(), '!');
  EXPECT_EQ(list.GetAt(3).GetPriorClass(), '!');
  // Class 1 is left at 50 and 200, class 9 at 100 and class 15 at 300.
  EXPECT_EQ(list.GetCounter(1), 2);
  EXPECT_EQ(list.GetCounter(9), 1);
  EXPECT_EQ(list.GetCounter(15), 1);
}

TEST(TQRSList, UndoAllAfterAMixedSequenceRestoresBeatsAndCounters) {
  ContextGuard guard;
  RecordGenerator gen(7);
  for (int iteration = 0; iteration < 50; ++iteration) {
    SCOPED_TRACE(iteration);
    TQRSList list = gen.Beats(30);
    const TQRSList before = list;
    const auto counters_before = list.Counters();
    // Logging starts after the starting beats are in, so UndoAll goes back to them and not to an
    // empty list.
    list.EnableUndoLog(true);
    // Drawn once for each round and left on during UndoAll, so taking edits back in mode 1 must
    // not mark beats as edited.
    document::Context().edit_mode = gen.Int(0, 1);
    for (int step = 0; step < 40; ++step) {
      const int size = list.GetSize();
      switch (gen.Int(0, 5)) {
        case 0:
          // Positions are random and out of order: neither the counters nor the undo may rely on
          // sorted beats.
          list.Append(TQRSComplex(gen.AnyInt(), static_cast<uint8_t>(gen.Int(0, 39))));
          break;
        case 1:
          list.InsertAt(gen.Int(0, size), TQRSComplex(gen.AnyInt(), static_cast<uint8_t>(gen.Int(0, 39))));
          break;
        case 2:
          // An empty list has no index to draw, so relabelling and removing are skipped there.
          if (size > 0) list.SetClass(gen.Int(0, size - 1), gen.Int(0, 39));
          break;
        case 3:
          if (size > 0) list.RemoveAt(gen.Int(0, size - 1));
          break;
        case 4:
          list.AppendShifted(gen.Beats(3), gen.Int(0, 1000));
          break;
        default:
          if (gen.Chance(20)) list.RemoveAll();
          break;
      }
      // Checked after each step, so a wrong counter is reported with the step that caused it and
      // not hidden by the undo.
      ASSERT_EQ(list.Counters(), Recount(list));
    }
    list.UndoAll();
    EXPECT_EQ(list, before);
    EXPECT_EQ(list.Counters(), counters_before);
    // Undoing empties the log but leaves logging switched on for later edits.
    EXPECT_TRUE(list.UndoLog().empty());
    EXPECT_TRUE(list.IsUndoLogEnabled());
  }
}

TEST(TQRSList, UndoOfARelabelByHandAlsoRestoresThePriorClass) {
  ContextGuard guard;
  TQRSList list = Make({{100, 1, '!'}});
  list.EnableUndoLog(true);
  document::Context().edit_mode = 1;
  // Changes two things, the class from 1 to 15 and the prior class from '!' to 1. The log entry
  // has to bring back both.
  list.SetClass(0, 15);
  list.UndoAll();
  EXPECT_EQ(list.GetAt(0), TQRSComplex(100, 1, '!'));
}

TEST(TQRSList, AppendShiftedMarksBeatsAsNeverEdited) {
  TQRSList list = Make({{10, 1, '!'}});
  // The shift is added to each position, 5 + 1000 = 1005, and the number of appended beats is
  // returned. The prior classes ' ' and 1 are replaced by '!'.
  EXPECT_EQ(list.AppendShifted(Make({{5, 15, ' '}, {7, 9, 1}}), 1000), 2);
  EXPECT_EQ(list, Make({{10, 1, '!'}, {1005, 15, '!'}, {1007, 9, '!'}}));
  EXPECT_EQ(list.GetCounter(15), 1);
}

// Damaged members: each raises FormatError and leaves the list as it was. Where the bytes after stay
// in step the list reads on instead: a list of unknown version is read past whole (the list as it
// was), and a beat of a class above 39 is kept with the replacement code and counted.
TEST(TQRSList, BadInputRaisesFormatErrorAndKeepsTheList) {
  // 186 bytes: version at 0, count at 4, beats at 6 and 16, counters from 26. The class bytes are
  // at 14 and 24, which is where the class 255 and class 40 cases write.
  auto valid = [] {
    ArchiveBytes b;
    b.I32(32).U16(2);
    Beat(b, 0, 100, 1, '!');
    Beat(b, 0, 200, 15, '!');
    b.I32Repeat(0, 40);
    return b.Bytes();
  };
  auto with = [&](size_t offset, std::initializer_list<uint8_t> patch) {
    std::vector<uint8_t> bytes = valid();
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
  };
  auto cut = [&](size_t size) {
    std::vector<uint8_t> bytes = valid();
    bytes.resize(size);
    return bytes;
  };
  // What a list that reads on holds afterwards: the classes of its beats (none given: as it was),
  // the bytes left after it and the count of replaced codes.
  struct ReadsOn {
    std::vector<int> classes;
    size_t left;
    int32_t replaced;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;  // nullptr: reads on
    std::optional<ReadsOn> reads_on = std::nullopt;
  };
  // Versions below 4 stored 22 counters: the 18 further ones of this list are left over.
  const Case cases[] = {
      {"empty", {}, "needs 4 bytes"},
      {"version 1", with(0, {1}), nullptr, ReadsOn{{}, 18 * 4, 0}},
      {"version 33", with(0, {33}), nullptr, ReadsOn{{}, 0, 0}},
      {"negative version", with(0, {0xFF, 0xFF, 0xFF, 0xFF}), nullptr, ReadsOn{{}, 18 * 4, 0}},
      {"count beyond the stream", with(4, {3, 0}), "element count 3 exceeds"},
      {"escaped count 4294967295",
       [] {
         ArchiveBytes b;
         b.I32(32).U16(0xFFFF).U32(0xFFFFFFFF);
         return b.Bytes();
       }(),
       "exceeds"},
      {"cut in a beat", cut(4 + 2 + 15), "exceeds"},
      {"cut in the counters", cut(4 + 2 + 20 + 159), "exceeds"},
      {"class 40", with(4 + 2 + 10 + 8, {40}), nullptr, ReadsOn{{1, document::kReplacementCode}, 0, 1}},
      {"class 255", with(4 + 2 + 8, {255}), nullptr, ReadsOn{{document::kReplacementCode, 15}, 0, 1}},
      {"unknown version with class 255", with(0, {33, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}), nullptr,
       ReadsOn{{}, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TQRSList list = Make({{7, 5, ' '}});
    list.EnableUndoLog(true);
    // Logged, so the list has one entry in its undo log that a failed or passed-over load must not
    // lose.
    list.Append(TQRSComplex(9, 1));
    const TQRSList before = list;
    platform::ArchiveReader r(c.bytes, "00012.QRS");
    document::MemberReadNotes notes;
    if (c.reads_on) {
      ASSERT_NO_THROW(list.Load(r, &notes));
      EXPECT_EQ(r.Remaining(), c.reads_on->left);
      // Stays 0 for the unknown version with class 255, since none of its beats are taken over.
      EXPECT_EQ(notes.replaced_beat_codes, c.reads_on->replaced);
      if (c.reads_on->classes.empty()) {
        EXPECT_EQ(list, before);
        EXPECT_EQ(list.UndoLog().size(), 1u);
      } else {
        std::vector<int> classes;
        for (const TQRSComplex& beat : list.Elements()) classes.push_back(beat.GetClass());
        EXPECT_EQ(classes, c.reads_on->classes);
        // The beat with the replaced code keeps its place and position; dropping it would leave
        // one beat.
        EXPECT_EQ(list.ElementAt(1)->GetPosition(), 200);
      }
      // The stored counters are all 0 in these cases, so matching counters must come from the
      // beats themselves.
      EXPECT_EQ(list.Counters(), Recount(list));
      continue;
    }
    try {
      list.Load(r, &notes);
      ADD_FAILURE() << "no error";
    } catch (const platform::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
      // The message also names the file, which reaches it through the name given to the reader.
      EXPECT_NE(std::string(e.what()).find("00012.QRS"), std::string::npos) << e.what();
    }
    EXPECT_EQ(list, before);
    EXPECT_EQ(list.Counters(), before.Counters());
    EXPECT_EQ(list.UndoLog().size(), 1u);
  }
}

}  // namespace

namespace {

// The raw forms of beats and events, which nothing stores: each must read back what it wrote, and a
// damaged raw file must throw and leave the list as it was.
TEST(RawLists, BeatAndEventListsRoundTripThroughTheirRawFiles) {
  // 70000 does not fit 16 bits and 39 is the highest class code, so a field that is too narrow
  // would show.
  TQRSList beats = Make({{10, 1, ' '}, {200, 15, 1}, {70000, 39, '!'}});
  platform::ArchiveWriter beat_file;
  beats.WriteRawFile(beat_file);
  // The 40 counters, then five bytes a beat: a 32-bit position and the class. There is no version
  // and no count.
  ASSERT_EQ(beat_file.Size(), 160u + 3 * 5);
  TQRSList beats_back;
  platform::ArchiveReader beat_reader(beat_file.Bytes(), "beats.raw");
  // The result is the number of class codes that had to be replaced.
  EXPECT_EQ(beats_back.ReadRawFile(beat_reader), 0);
  ASSERT_EQ(beats_back.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    // The raw form keeps no prior class: a beat read back was never edited.
    EXPECT_EQ(beats_back.GetAt(i), TQRSComplex(beats.GetAt(i).GetPosition(), beats.GetAt(i).GetClass()));
  }
  EXPECT_EQ(beats_back.Counters(), beats.Counters());

  TEventList events;
  events.Append(TEvent(5, 900, 3));
  events.Append(TEvent(1000, 1000, 12));
  platform::ArchiveWriter event_file;
  events.WriteRawFile(event_file);
  // An event takes nine bytes, as its end is stored besides position and class.
  ASSERT_EQ(event_file.Size(), 160u + 2 * 9);
  TEventList events_back;
  platform::ArchiveReader event_reader(event_file.Bytes(), "events.raw");
  events_back.ReadRawFile(event_reader);
  EXPECT_EQ(events_back, events);
  EXPECT_EQ(events_back.Counters(), events.Counters());
}

TEST(RawLists, ABeatListFromAFileOfFiveByteRecords) {
  ArchiveBytes file;
  // Two records with nothing before them: the number of beats follows from the length, 10 / 5 = 2.
  file.I32(125).U8(1).I32(250).U8(200);
  TQRSList list;
  platform::ArchiveReader ar(file.Bytes(), "records.raw");
  // A code outside 0..39 is kept with the replacement code, as the document file's reader keeps it.
  EXPECT_EQ(list.ReadRawRecords(ar), 1);
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list.GetAt(0), TQRSComplex(125, 1));
  EXPECT_EQ(list.GetAt(1).GetClass(), document::kReplacementCode);
  EXPECT_EQ(list.Counters(), Recount(list));
}

TEST(RawLists, ADamagedRawFileThrowsAndKeepsTheList) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool counters;  // read as a raw list file (counters first), else as records alone
  };
  ArchiveBytes whole;
  // 165 bytes, the counters and one beat. The first case drops the last byte, and the second keeps
  // 100 of the 160 counter bytes.
  whole.I32Repeat(0, 40).I32(7).U8(1);
  std::vector<uint8_t> cut_record = whole.Bytes();
  cut_record.pop_back();
  const std::vector<uint8_t> cut_counters(whole.Bytes().begin(), whole.Bytes().begin() + 100);
  const Case cases[] = {{"a record cut short", cut_record, true},
                        {"counters cut short", cut_counters, true},
                        {"records alone, cut short", {1, 2, 3, 4, 5, 6, 7}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TQRSList list = Make({{42, 1}});
    list.EnableUndoLog(true);
    list.Append(TQRSComplex(50, 15));
    platform::ArchiveReader ar(c.bytes, "damaged.raw");
    // Seven bytes of records alone hold one full record and two bytes more. The load must fail as
    // a whole and not keep the first record.
    EXPECT_THROW(c.counters ? list.ReadRawFile(ar) : list.ReadRawRecords(ar), platform::FormatError);
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.UndoLog().size(), 1u);
  }
}

TEST(RawLists, RecordsArchiveTheirObjectFormOnlyForSchemaTwo) {
  const TEvent event(300, 420, 7);
  platform::ArchiveWriter out;
  event.Serialize(out);
  ArchiveBytes expected;
  // The archived order is position, class, end, while the constructor takes position, end, class.
  expected.I32(300).U8(7).I32(420);
  EXPECT_EQ(out.Bytes(), expected.Bytes());
  for (const int schema : {1, 2, 3}) {
    SCOPED_TRACE(schema);
    TEvent back(1, 2, 3);
    // Set to a value the bytes do not contain, so it can be seen to survive the load at all three
    // schemas.
    back.SetPriorClass(9);
    platform::ArchiveReader ar(out.Bytes(), "object");
    back.Load(ar, schema);
    if (schema == TQRSComplex::kObjectSchema) {
      EXPECT_EQ(back.GetPosition(), 300);
      EXPECT_EQ(back.GetEnd(), 420);
      EXPECT_EQ(back.GetClass(), 7);
      EXPECT_TRUE(ar.AtEnd());
    } else {
      EXPECT_EQ(back.GetPosition(), 1);
      // With another schema nothing is read at all: the reader stays at 0 and the event keeps its
      // own position.
      EXPECT_EQ(ar.Position(), 0u);
    }
    // The object form holds no prior class: a record keeps its own.
    EXPECT_EQ(back.GetPriorClass(), 9);
  }
}

}  // namespace
