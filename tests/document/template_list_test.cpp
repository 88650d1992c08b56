/*
 * Covers a list of beat indices in two respects: its stored form, and the undo log that records
 * changes once it is switched on. The storage tests compare or load hand-built bytes, as well as
 * random lists. The undo tests fill a list, enable the log, change the list and expect UndoAll to
 * bring back the starting entries with an empty log. Loading discards the log, so changes made
 * before a load cannot be undone after it.
 */
#include "document/template_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_bytes.h"
#include "member_io.h"
#include "platform/archive.h"
#include "platform/io_error.h"
#include "record_generator.h"

namespace {

TTemplateList Make(std::initializer_list<int32_t> beats) {
  TTemplateList list;
  for (const int32_t beat : beats) list.Append(beat);
  return list;
}

std::vector<int32_t> Beats(const TTemplateList& list) {
  std::vector<int32_t> beats;
  for (const TTemplate& entry : list.Elements()) beats.push_back(entry.GetBeatIndex());
  return beats;
}

TEST(TTemplateList, LayoutIsVersionCountAndBeatIndices) {
  ArchiveBytes empty;
  empty.I32(25).I32(0);
  EXPECT_EQ(StoreMember(TTemplateList(), 25), empty.Bytes());
  ArchiveBytes three;
  // The first number is the count, followed by the three entries at four bytes each.
  three.I32(32).I32s({3, 7, 8, 9});
  EXPECT_EQ(StoreMember(Make({7, 8, 9}), 32), three.Bytes());
}

TEST(TTemplateList, MoreThan65535EntriesKeepAPlainCount) {
  TTemplateList list;
  // 70000 does not fit in 16 bits, so a count stored in a shorter form would break the size of
  // 280008 bytes or the value read at offset 4.
  for (int i = 0; i < 70000; ++i) list.Append(i);
  const std::vector<uint8_t> bytes = StoreMember(list, 32);
  ASSERT_EQ(bytes.size(), 8u + 4u * 70000);
  EXPECT_EQ(platform::LoadLE32(bytes.data() + 4), 70000u);
  TTemplateList loaded;
  platform::ArchiveReader r(bytes, "test");
  loaded.Load(r);
  EXPECT_EQ(loaded, list);
}

TEST(TTemplateList, LoadReplacesTheEntriesInStoredOrder) {
  ArchiveBytes b;
  b.I32(15).I32s({2, 40, 30});
  TTemplateList list = Make({1, 2, 3, 4});
  list.EnableUndoLog(true);
  // This leaves an entry in the log. Load has to drop it, because its index refers to entries that
  // are replaced.
  list.Append(5);
  platform::ArchiveReader r(b.Bytes(), "test");
  list.Load(r);
  EXPECT_EQ(Beats(list), (std::vector<int32_t>{40, 30}));
  EXPECT_TRUE(list.UndoLog().empty());
}

TEST(TTemplateList, RandomListsRoundTripAtVersion32) {
  RecordGenerator gen(3);
  for (int iteration = 0; iteration < 300; ++iteration) {
    SCOPED_TRACE(iteration);
    const TTemplateList list = gen.Templates(100);
    // The target may already hold entries, which the load must replace.
    TTemplateList loaded = gen.Templates(3);
    ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(list, loaded));
  }
}

TEST(TTemplateList, UndoAllRestoresEachKindOfChange) {
  struct Case {
    const char* name;
    std::vector<int32_t> start;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(TTemplateList&);
  };
  const Case cases[] = {
      {"copy of 3 over 2",
       {4, 5},
       [](TTemplateList& l) {
         l.Copy(Make({7, 8, 9}));
       }},
      {"remove all", {7, 8, 9}, [](TTemplateList& l) { l.RemoveAll(); }},
      {"set", {7, 8, 9}, [](TTemplateList& l) { l.SetAt(1, 100); }},
      {"insert and remove",
       {7, 8, 9},
       [](TTemplateList& l) {
         l.InsertAt(1, TTemplate(50), 2);
         l.RemoveAt(0, 3);
       }},
      {"mixed",
       {1, 2, 3},
       [](TTemplateList& l) {
         // The list runs through 1 2 3 4, then 0 1 2 3 4, 0 1 20 3 4, 0 20 3 4, 9 9, 9 9 10, empty
         // and finally 11. A wrong index in one logged step would spoil the steps undone after it.
         l.Append(4);
         l.InsertAt(0, TTemplate(0));
         l.SetAt(2, 20);
         l.RemoveAt(1);
         l.Copy(Make({9, 9}));
         l.Append(10);
         l.RemoveAll();
         l.Append(11);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTemplateList list;
    for (const int32_t beat : c.start) list.Append(beat);
    // The log is enabled after filling; otherwise UndoAll would also take back the starting
    // entries and end with an empty list.
    list.EnableUndoLog(true);
    c.change(list);
    list.UndoAll();
    EXPECT_EQ(Beats(list), c.start);
    EXPECT_TRUE(list.UndoLog().empty());
  }
}

TEST(TTemplateList, CopyLogsRemovalsThenAppendsAtIndexZero) {
  TTemplateList list = Make({4, 5});
  list.EnableUndoLog(true);
  list.Copy(Make({7, 8, 9}));
  // The old entries go from the back, 5 at index 1 and then 4 at index 0. The new ones are logged
  // as if put in at index 0 in the order 9, 8, 7, which gives 7, 8, 9. Walked backwards, the log
  // removes index 0 three times, then puts 4 at 0 and 5 at 1.
  const std::vector<TTemplateUndoEntry> want = {
      {TTemplate(5), 1, document::kUndoRemoved},  {TTemplate(4), 0, document::kUndoRemoved},
      {TTemplate(9), 0, document::kUndoAppended}, {TTemplate(8), 0, document::kUndoAppended},
      {TTemplate(7), 0, document::kUndoAppended},
  };
  EXPECT_EQ(std::vector<TTemplateUndoEntry>(list.UndoLog().begin(), list.UndoLog().end()), want);
}

// Removing by a predicate in one pass leaves the entries, the log and the undo that removing the
// picked entries one by one leaves.
TEST(TTemplateList, RemoveWhereIsRemovingThePickedEntriesOneByOne) {
  struct Case {
    const char* name;
    std::vector<int32_t> start;
  };
  // The third row loses 2, 4, 6, 8 and 10 and keeps 1, 3, 5. It has picked entries side by side as
  // well as single ones, which exercises how kept entries close the gaps.
  const Case cases[] = {{"none picked", {1, 3, 5}},
                        {"all picked", {2, 4, 6}},
                        {"runs at both ends and between", {2, 4, 1, 6, 3, 5, 8, 10}},
                        {"empty", {}}};
  const auto even = [](const TTemplate& entry) { return entry.GetBeatIndex() % 2 == 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTemplateList one_by_one;
    TTemplateList in_one_pass;
    for (const int32_t beat : c.start) {
      one_by_one.Append(beat);
      in_one_pass.Append(beat);
    }
    one_by_one.EnableUndoLog(true);
    in_one_pass.EnableUndoLog(true);
    std::vector<int32_t> removed_one_by_one;
    // The index stays put after a removal because the next entry moves into its place. Advancing
    // it would skip the 4 that follows the 2.
    for (int e = 0; e < one_by_one.GetSize();) {
      if (even(one_by_one.GetAt(e))) {
        removed_one_by_one.push_back(one_by_one.GetAt(e).GetBeatIndex());
        one_by_one.RemoveAt(e);
      } else {
        ++e;
      }
    }
    std::vector<int32_t> removed;
    // The second callback gets the removed entries in list order, which callers can use to act on
    // them during the pass.
    in_one_pass.RemoveWhere(even, [&](const TTemplate& entry) { removed.push_back(entry.GetBeatIndex()); });

    EXPECT_EQ(removed, removed_one_by_one);
    EXPECT_EQ(Beats(in_one_pass), Beats(one_by_one));
    // The logged indices count in the list as already shortened: the third row gives 0, 0, 1, 3, 3
    // and not the original positions 0, 1, 3, 6, 7. A single pass must work these out to keep undo
    // correct.
    EXPECT_EQ(std::vector<TTemplateUndoEntry>(in_one_pass.UndoLog().begin(), in_one_pass.UndoLog().end()),
              std::vector<TTemplateUndoEntry>(one_by_one.UndoLog().begin(), one_by_one.UndoLog().end()));
    in_one_pass.UndoAll();
    EXPECT_EQ(Beats(in_one_pass), c.start);
  }
}

// Damaged lists raise FormatError and stay as they were. A list of unknown version is read past
// whole and stays as it was; a negative count holds no entries.
TEST(TTemplateList, BadInputRaisesFormatErrorAndKeepsTheList) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;  // nullptr: reads to the end
    std::vector<int32_t> want = {3, 1};
  };
  // Three entries need 12 bytes where 8 are left, and this holds for an unknown version too, since
  // its entries are read past. The huge count times 4 would wrap to -4 in 32 bits. The last row
  // leaves two bytes where the count needs four.
  const Case cases[] = {
      {"version 1", ArchiveBytes().I32(1).I32(0).Bytes(), nullptr},
      {"version 33", ArchiveBytes().I32(33).I32(0).Bytes(), nullptr},
      {"version 33 with entries", ArchiveBytes().I32(33).I32(2).I32s({7, 8}).Bytes(), nullptr},
      {"negative count", ArchiveBytes().I32(32).I32(-1).Bytes(), nullptr, {}},
      {"count beyond the stream", ArchiveBytes().I32(32).I32(3).I32s({1, 2}).Bytes(), "exceeds"},
      {"unknown version, count beyond the stream", ArchiveBytes().I32(40).I32(3).I32s({1, 2}).Bytes(),
       "exceeds"},
      {"huge count", ArchiveBytes().I32(32).I32(0x7FFFFFFF).Bytes(), "exceeds"},
      {"no count", ArchiveBytes().I32(32).U16(0).Bytes(), "needs 4 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTemplateList list = Make({3, 1});
    platform::ArchiveReader r(c.bytes, "test");
    if (c.fault == nullptr) {
      ASSERT_NO_THROW(list.Load(r));
      EXPECT_TRUE(r.AtEnd());
      // Unknown versions leave 3, 1 in place, while the negative count is a valid empty list and
      // replaces them.
      EXPECT_EQ(Beats(list), c.want);
      continue;
    }
    try {
      list.Load(r);
      // Reached only if Load returns normally. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << "no error";
    } catch (const platform::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    // The count has to be checked against the remaining bytes before the old entries are given up,
    // or a failed load would leave the list empty or half filled.
    EXPECT_EQ(Beats(list), (std::vector<int32_t>{3, 1}));
  }
}

}  // namespace
