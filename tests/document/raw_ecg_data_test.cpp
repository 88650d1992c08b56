/*
 * Checks how the sample store turns recording files of several formats into one-minute blocks of
 * 7500 samples per channel, and how it caches them. The tests write small files with known bytes
 * into a temporary folder, open a store on them and compare the decoded samples with values worked
 * out by hand. Several tests delete or rewrite the file while the store is alive: a read that
 * still succeeds then shows that the file was not opened again, and an IoError shows that it was.
 * Stores are local to each test, while the analysed channel set lives in the shared document
 * context and has to be assigned before an analysis minute is read.
 */
#include "document/raw_ecg_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "context_guard.h"
#include "document/zk130_info_list.h"
#include "platform/io_error.h"
#include "sample_test_files.h"

namespace {

using namespace sampletest;

// Copies the samples out, so a result stays comparable after later loads. It also checks that the
// block carries the requested minute number, which holds for minutes outside the recording as
// well, such as -3.
std::vector<int16_t> RawSamples(TRawECGData& store, int channel, int minute) {
  const auto block = store.GetChannelMinute(channel, minute);
  EXPECT_EQ(block->minute, minute);
  return {block->samples.begin(), block->samples.end()};
}

// The caller must keep n within the vector's size, as nothing here checks it.
std::vector<int16_t> Head(const std::vector<int16_t>& samples, size_t n) {
  return {samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(n)};
}

// The stores get the address of markers_, so it is a fixture member and outlives every store made
// inside a test body.
class TRawECGDataTest : public ::testing::Test {
 protected:
  ContextGuard context_;
  TempFolder folder_;
  TZK130InfoList markers_;
};

TEST_F(TRawECGDataTest, ReaderKindByExtension) {
  struct Case {
    const char* path;
    TRawECGData::ReaderKind kind;
  };
  // The extension decides regardless of letter case, and the path need not exist. Three characters
  // starting with a digit are not enough for a reference signal: .253 and .2c2 qualify, .132 does
  // not. An empty path has no reader.
  const Case cases[] = {
      {"a/00012.CMP", TRawECGData::kReaderCmp},   {"00012.cmp", TRawECGData::kReaderCmp},
      {"HOLTER.DAT", TRawECGData::kReaderDat},    {"x.Tap", TRawECGData::kReaderTap},
      {"x.RX3", TRawECGData::kReaderRx3},         {"x.KZC", TRawECGData::kReaderKzc},
      {"x.khi", TRawECGData::kReaderKhi},         {"100.253", TRawECGData::kReaderRefSignal},
      {"100.2c2", TRawECGData::kReaderRefSignal}, {"100.132", TRawECGData::kReaderNone},
      {"x.QRS", TRawECGData::kReaderNone},        {"", TRawECGData::kReaderNone},
  };
  for (const Case& c : cases) EXPECT_EQ(TRawECGData::ReaderKindOf(c.path), c.kind) << c.path;
}

TEST_F(TRawECGDataTest, StoreWithoutAFile) {
  TRawECGData store(&markers_);
  EXPECT_EQ(store.GetWholeMinutes(), 0);
  // The store's own rate is 0 until a file is open, while the static rate is 125 regardless. A
  // minute is still 125 * 60 = 7500 samples, all zero here.
  EXPECT_EQ(store.GetSampleRate(), 0.0);
  EXPECT_EQ(TRawECGData::GetSampleRateHz(), 125);
  EXPECT_EQ(store.GetReaderKind(), TRawECGData::kReaderNone);
  EXPECT_EQ(RawSamples(store, 0, 0), std::vector<int16_t>(7500, 0));
}

TEST_F(TRawECGDataTest, WholeMinutesByFileSizeAndKind) {
  struct Case {
    const char* name;
    size_t bytes;
    int want;
  };
  // A TAP minute takes 15000 bytes and a started one is dropped: 14999 bytes give 0 and 15001 give
  // 1. RX3 and KZC count a started minute as well: 15002 bytes of RX3 give 2, and a single byte of
  // KZC gives 1. A KZC minute is 30000 bytes, as each sample is a 16-bit word per channel.
  const Case cases[] = {
      {"a.TAP", 0, 0},     {"b.TAP", 14999, 0}, {"c.TAP", 15000, 1}, {"d.TAP", 15001, 1},
      {"e.TAP", 30000, 2}, {"f.RX3", 0, 0},     {"g.RX3", 15000, 1}, {"h.RX3", 15002, 2},
      {"i.KZC", 1, 1},     {"j.KZC", 30000, 1}, {"k.KZC", 30004, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRawECGData store(&markers_, folder_.Write(c.name, std::vector<uint8_t>(c.bytes, 0x80)));
    EXPECT_EQ(store.GetWholeMinutes(), c.want);
    EXPECT_EQ(store.GetChannelCount(), 2);
    EXPECT_EQ(store.GetSampleRate(), 125.0);
  }
}

TEST_F(TRawECGDataTest, TapeBytesAreInterleavedChannels) {
  // One byte per sample, channels alternating, with 128 as the zero level and 4 store units per
  // step. Byte 0 gives (0 - 128) * 4 = -512, byte 255 gives 508 and byte 129 gives 4. Bytes 0 and
  // 2 belong to channel 0, bytes 1 and 3 to channel 1.
  std::vector<uint8_t> bytes(15000, 128);
  bytes[0] = 0;
  bytes[1] = 255;
  bytes[2] = 128;
  bytes[3] = 129;
  TRawECGData store(&markers_, folder_.Write("t.TAP", bytes));
  EXPECT_EQ(Head(RawSamples(store, 0, 0), 2), (std::vector<int16_t>{-512, 0}));
  EXPECT_EQ(Head(RawSamples(store, 1, 0), 2), (std::vector<int16_t>{508, 4}));
  EXPECT_EQ(RawSamples(store, 2, 0), std::vector<int16_t>(7500, 0));
}

TEST_F(TRawECGDataTest, Rx3WordsAreDoubledIntoBothChannels) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : {0x1234, 0x8000, 0xFFFF}) PutLE16(bytes, w);
  // Pads minute 0 to exactly 7500 words, so the next word starts minute 1.
  bytes.resize(15000, 0);
  PutLE16(bytes, 0x0100);  // minute 1 holds this one word
  TRawECGData store(&markers_, folder_.Write("r.RX3", bytes));
  ASSERT_EQ(store.GetWholeMinutes(), 2);
  for (int ch = 0; ch < 2; ++ch) {
    // Doubling keeps the low 16 bits: 0x8000 becomes 0x10000 and so 0, and 0xFFFF becomes 0xFFFE,
    // which is -2 as a signed value.
    EXPECT_EQ(Head(RawSamples(store, ch, 0), 3), (std::vector<int16_t>{0x2468, 0, -2}));
    // The rest of the short minute has to be zero. Minute 0 was loaded just before and holds -2 at
    // index 2, so samples left over from it would show up here.
    std::vector<int16_t> want(7500, 0);
    want[0] = 0x200;
    EXPECT_EQ(RawSamples(store, ch, 1), want);
  }
}

TEST_F(TRawECGDataTest, KzcWordsAreTwelveBitPairs) {
  std::vector<uint8_t> bytes;
  // Only the low 12 bits count, with bit 11 as the sign, and the words alternate between the
  // channels. 0x0800 gives -2048 and 0x07FF gives 2047; 0xF7FF and 0x9001 lose their top four bits
  // and give 2047 and 1.
  for (uint16_t w : {0x0800, 0x07FF, 0xF7FF, 0x9001}) PutLE16(bytes, w);
  bytes.resize(30000, 0);
  PutLE16(bytes, 0x0FFF);
  PutLE16(bytes, 0x0002);
  TRawECGData store(&markers_, folder_.Write("k.KZC", bytes));
  ASSERT_EQ(store.GetWholeMinutes(), 2);
  EXPECT_EQ(Head(RawSamples(store, 0, 0), 2), (std::vector<int16_t>{-2048, 2047}));
  EXPECT_EQ(Head(RawSamples(store, 1, 0), 2), (std::vector<int16_t>{2047, 1}));
  std::vector<int16_t> ch0(7500, 0), ch1(7500, 0);
  ch0[0] = -1;
  ch1[0] = 2;
  EXPECT_EQ(RawSamples(store, 0, 1), ch0);
  EXPECT_EQ(RawSamples(store, 1, 1), ch1);
}

TEST_F(TRawECGDataTest, MinutesOutsideTheRecordingAreZeroBlocksWithoutFileAccess) {
  // Byte 200 decodes to 288, so a zero block cannot have come from the file's data.
  const std::string path = folder_.Write("t.TAP", std::vector<uint8_t>(15000, 200));
  TRawECGData store(&markers_, path);
  // With the file gone, a request that tried to open it would throw instead of returning zeros.
  std::filesystem::remove(path);
  EXPECT_EQ(RawSamples(store, 0, 1), std::vector<int16_t>(7500, 0));
  EXPECT_EQ(RawSamples(store, 0, -3), std::vector<int16_t>(7500, 0));
  EXPECT_EQ(RawSamples(store, 3, 0), std::vector<int16_t>(7500, 0));
  EXPECT_EQ(RawSamples(store, -1, 0), std::vector<int16_t>(7500, 0));
}

TEST_F(TRawECGDataTest, CachedMinuteNeedsNoFileAndAnUnreadableOneLeavesNothingStale) {
  std::vector<uint8_t> bytes(30000, 140);
  // Minute 0 decodes to (140 - 128) * 4 = 48 and minute 1 to -112, so the two cannot be confused.
  std::fill(bytes.begin() + 15000, bytes.end(), 100);
  const std::string path = folder_.Write("t.TAP", bytes);
  TRawECGData store(&markers_, path);
  EXPECT_EQ(RawSamples(store, 0, 0)[0], 48);
  // Only channel 0 has been asked for so far, yet channel 1 must be available too: loading a
  // minute decodes both channels.
  std::filesystem::remove(path);
  EXPECT_EQ(RawSamples(store, 1, 0)[0], 48);  // served from the cache
  EXPECT_EQ(store.GetCachedMinute(), 0);
  EXPECT_THROW(store.GetChannelMinute(0, 1), platform::IoError);
  // A failed load leaves no minute cached, rather than keeping minute 0 under its old number.
  EXPECT_EQ(store.GetCachedMinute(), -1);
  EXPECT_THROW(store.GetChannelMinute(0, 0), platform::IoError);  // minute 0 is no longer cached
}

TEST_F(TRawECGDataTest, PreviousAndNextMinuteOfTheCachedOne) {
  std::vector<uint8_t> bytes(45000, 0);
  for (int m = 0; m < 3; ++m) std::fill(bytes.begin() + 15000 * m, bytes.begin() + 15000 * (m + 1), 130 + m);
  TRawECGData store(&markers_, folder_.Write("t.TAP", bytes));
  store.LoadMinute(1, false);
  // Next and previous count from the cached minute, and each call moves it. From minute 1, next
  // loads minute 2 (16); previous then returns to minute 1 (12), not minute 0 (8).
  EXPECT_EQ(store.GetNextChannelMinute(0)->samples[0], 4 * 132 - 512);
  EXPECT_EQ(store.GetCachedMinute(), 2);
  EXPECT_EQ(store.GetPrevChannelMinute(0)->samples[0], 4 * 131 - 512);
}

TEST_F(TRawECGDataTest, AnalysisMinuteFollowsTheAnalysedChannelSet) {
  std::vector<uint8_t> bytes(15000, 0);
  for (size_t i = 0; i < bytes.size(); i += 2) {
    bytes[i] = 130;      // channel 0: 8
    bytes[i + 1] = 120;  // channel 1: -32
  }
  TRawECGData store(&markers_, folder_.Write("t.TAP", bytes));
  struct Case {
    const char* name;
    std::vector<int32_t> set;
    int mode;
    int lead;
    int16_t want;
  };
  // The lead is an index into the analysed set, so {1, 0} with lead 0 reads channel 1. A lead
  // beyond the set falls back to lead 0, and only that substitute is negated in mode 1: -32
  // becomes 32.
  const Case cases[] = {
      {"both channels, lead 1", {0, 1}, 0, 1, -32},
      {"swapped set, lead 0", {1, 0}, 0, 0, -32},
      {"one channel, lead 1 gives lead 0", {1}, 0, 1, -32},
      {"one channel, lead 1 negated in mode 1", {1}, 1, 1, 32},
      {"lead inside the set is never negated", {0, 1}, 1, 1, -32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One store serves all cases, so both the channel set and the mode are assigned anew before
    // each read.
    document::Context().g_AnalysisChannels.Assign(c.set);
    store.SetAnalyzeMode(c.mode);
    // Starts with a number other than 0, so the minute checked below has to be set by the call.
    TECGBlock block(-5);
    EXPECT_EQ(store.GetAnalysisMinute(block, c.lead, 0, false), 0);
    EXPECT_EQ(block.minute, 0);
    EXPECT_EQ(std::vector<int16_t>(block.samples.begin(), block.samples.end()),
              std::vector<int16_t>(7500, c.want));
  }
  TECGBlock beyond;
  // Nonzero contents show that a minute past the end is actively cleared, not just left alone.
  beyond.samples.fill(7);
  store.GetAnalysisMinute(beyond, 0, 1, false);
  EXPECT_EQ(beyond.minute, 1);
  EXPECT_EQ(beyond.samples[100], 0);
}

TEST_F(TRawECGDataTest, FilesThatCannotBeOpenedThrow) {
  for (const char* name :
       {"none.CMP", "none.DAT", "none.TAP", "none.RX3", "none.KZC", "none.KHI", "none.252"}) {
    SCOPED_TRACE(name);
    // The constructor itself opens the file, so a missing one fails here and not at the first
    // load.
    EXPECT_THROW(TRawECGData(&markers_, folder_.File(name)), platform::IoError);
  }
}

TEST_F(TRawECGDataTest, SetWholeMinutesIsBounded) {
  TRawECGData store(&markers_, folder_.Write("t.TAP", std::vector<uint8_t>(15000, 128)));
  // The count is held within 0 to 4320. Raising it adds no data: minute 5 is now inside the count
  // but still past the end of the file.
  store.SetWholeMinutes(99999);
  EXPECT_EQ(store.GetWholeMinutes(), 4320);
  EXPECT_EQ(RawSamples(store, 0, 5), std::vector<int16_t>(7500, 0));  // beyond the file: nothing to read
  store.SetWholeMinutes(-4);
  EXPECT_EQ(store.GetWholeMinutes(), 0);
}

TEST_F(TRawECGDataTest, ReopenEmptiesTheCacheAndIndexesAgain) {
  const std::string path = folder_.Write("r.CMP", FlatNewFile(2, 3));
  TRawECGData store(&markers_, path);
  EXPECT_EQ(RawSamples(store, 0, 1)[0], 40);
  // Overwrites the same path with a longer recording. The store takes up the new length and
  // samples through Reopen, and minute 3 is the last of the four whole minutes it then reports.
  folder_.Write("r.CMP", FlatNewFile(2, 5));
  store.Reopen();
  EXPECT_EQ(store.GetCachedMinute(), -1);
  EXPECT_EQ(store.GetWholeMinutes(), 4);
  EXPECT_EQ(RawSamples(store, 1, 3)[0], 82);
}

// Minutes read for the screens are kept and served again without decoding: whatever the order of
// the reads, each gives its own minute and channel, and a new index forgets what was kept, so a
// file written anew shows its new samples.
TEST_F(TRawECGDataTest, KeptMinutesGiveTheirOwnSamplesUntilTheFileIsIndexedAgain) {
  const auto tape = [](int base) {
    // Channel 0 base + minute, channel 1 base + 10 + minute (4 store units per step around 128).
    std::vector<uint8_t> bytes(3 * 15000);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<uint8_t>(base + static_cast<int>(i / 15000) + (i % 2 == 1 ? 10 : 0));
    return bytes;
  };
  const auto value = [](int base, int channel, int minute) {
    // Mirrors the tape bytes: base 130, channel 1, minute 2 is byte 142, which gives 142 * 4 - 512
    // = 56.
    return static_cast<int16_t>((base + minute + 10 * channel) * 4 - 512);
  };
  struct Case {
    const char* name;
    void (*index_again)(TRawECGData&);
  };
  const Case cases[] = {
      {"reopen", [](TRawECGData& store) { store.Reopen(); }},
      {"index", [](TRawECGData& store) { store.InitECGDecomp(); }},
      {"check",
       [](TRawECGData& store) {
         // The report text is ignored; the case only needs the indexing that the check performs.
         std::ostringstream report;
         store.CheckECGDecomp(report);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes the first tape again, since the previous case left the second one under this name.
    const std::string path = folder_.Write("k.TAP", tape(130));
    TRawECGData store(&markers_, path);
    // Jumps between minutes and channels, covers all six pairs, and ends by repeating two of them
    // after other minutes have been read.
    const int reads[][2] = {{0, 0}, {1, 2}, {0, 1}, {1, 0}, {0, 2}, {1, 1}, {0, 0}, {1, 2}};
    for (const auto& [channel, minute] : reads)
      EXPECT_EQ(RawSamples(store, channel, minute), std::vector<int16_t>(7500, value(130, channel, minute)))
          << "channel " << channel << ", minute " << minute;
    // The old bytes run from 130 to 142 and the new ones from 150 to 162, so no kept sample can
    // pass for a new one.
    folder_.Write("k.TAP", tape(150));
    c.index_again(store);
    for (const auto& [channel, minute] : reads)
      EXPECT_EQ(RawSamples(store, channel, minute), std::vector<int16_t>(7500, value(150, channel, minute)))
          << "channel " << channel << ", minute " << minute;
  }
}

// A run holds the sample file from its first minute load to its end: a file taken away meanwhile
// is still read, and once the run ends the store opens the file for every load again.
TEST_F(TRawECGDataTest, ARunReadsTheFileItOpenedUntilItEnds) {
  std::vector<uint8_t> tape(45000, 0);
  for (int m = 0; m < 3; ++m) std::fill(tape.begin() + 15000 * m, tape.begin() + 15000 * (m + 1), 130 + m);
  struct Case {
    const char* name;
    std::string file;
    std::vector<uint8_t> bytes;
    int16_t minute1;  // channel 0, first sample
  };
  const Case cases[] = {{"compressed", "h.CMP", FlatNewFile(2, 4), 40},
                        {"tape", "h.TAP", tape, 4 * 131 - 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_.Write(c.file, c.bytes);
    TRawECGData store(&markers_, path);
    store.BeginRun();
    // This first load opens the file, so it has to come before the removal; BeginRun alone would
    // not be enough.
    store.LoadMinute(0, false);
    std::filesystem::remove(path);
    EXPECT_EQ(RawSamples(store, 0, 1)[0], c.minute1);
    store.EndRun();
    // Minute 2 has not been read yet, so it cannot be served from memory and needs the file, which
    // is gone.
    EXPECT_THROW(store.GetChannelMinute(0, 2), platform::IoError);
  }
}

}  // namespace
