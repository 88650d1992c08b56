/*
 * Checks how a patient record is stored and loaded at the file versions, and the texts derived
 * from it. The channel sets travel in the record's bytes but live in the shared Context(), so the
 * tests set them before storing and look at them after loading. Expected bytes are put together by
 * hand with ArchiveBytes, random records are stored and read back, and damaged ones must leave
 * both the record and the sets alone. The last tests cover birth date, age, number and sex texts.
 */
#include "document/patient_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archive_bytes.h"
#include "context_guard.h"
#include "document/document_context.h"
#include "document/file_version.h"
#include "document/patient_birth_date.h"
#include "document/record_format.h"
#include "member_io.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "platform/resources.h"
#include "record_generator.h"

namespace {

using document::ChannelSet;
using document::Context;

// 10 December 2026 is day 46366 of the framework's calendar.
const platform::ManualClock kPatientDataClock({2026, 12, 10, 13, 45, 30, 0});
constexpr double kToday = 46366.0;

// Expects the record to use up its bytes to the last one, so a layout read too short fails here
// even when the fields look right.
void Load(TPatientData& patient, const std::vector<uint8_t>& bytes) {
  platform::ArchiveReader r(bytes, "test");
  patient.Load(r);
  EXPECT_TRUE(r.AtEnd());
}

// The capacity is part of the set: analysis and ST sets are made with 2 here and recording sets
// with 3, which decides how many stored channels are kept.
ChannelSet Set(int capacity, std::initializer_list<int32_t> channels) {
  ChannelSet set{capacity, 0, {}};
  set.Assign(std::vector<int32_t>(channels));
  return set;
}

// Surname, first name, identifier; birth date to pacemaker: the part every version holds.
ArchiveBytes& Head(ArchiveBytes& b, const char* surname, const char* first, const char* id) {
  return b.Text(surname).Text(first).Text(id);
}
// The first argument of Date is the status, 0 for a valid date; the day number follows it.
ArchiveBytes& Middle(ArchiveBytes& b, double birth, int32_t sex, double height, double weight, int32_t pm) {
  return b.Date(0, birth).I32(sex).Double(height).Double(weight).I32(pm);
}

TEST(TPatientData, DefaultRecordBytesAtVersion32) {
  ContextGuard guard;
  ArchiveBytes want;
  // After the version come surname, first name, identifier, address and telephone; the last two
  // are missing from the layouts before 28.
  want.I32(32).Text("").Text("").Text("").Text("").Text("");
  Middle(want, kToday, 0, 0.0, 0.0, 0);
  want.Text("").Text("").Text("");
  want.I32s({1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2});
  want.Text("").Text("");
  // The analysis set, then the ST set, each as a count and its channels. The recording set is not
  // part of this version.
  want.I32s({2, 0, 1}).I32s({2, 0, 1});
  EXPECT_EQ(StoreMember(TPatientData(kPatientDataClock), 32), want.Bytes());
}

TEST(TPatientData, DefaultRecordBytesAtVersion25HoldNoChannelSets) {
  ContextGuard guard;
  ArchiveBytes want;
  want.I32(25).Text("").Text("").Text("");
  Middle(want, kToday, 0, 0.0, 0.0, 0);
  EXPECT_EQ(StoreMember(TPatientData(kPatientDataClock), 25), want.Bytes());
}

TEST(TPatientData, LayoutsOfVersions26To31) {
  ContextGuard guard;
  // Three different sets, so that a set written in the place of another shows in the bytes.
  Context().g_AnalysisChannels = Set(2, {1});
  Context().g_RecordingChannels = Set(3, {0, 1, 2});
  Context().g_STChannels = Set(2, {0});
  TPatientData p(kPatientDataClock);
  p.surname = "Muster";
  p.address = "Weg 1";
  p.further_text = "F";
  p.station = "ST3";
  struct Case {
    int32_t version;
    std::vector<uint8_t> want;
  };
  // The layout from 28 on. The station joins at 30, and the sets are analysis {1} and ST {0},
  // written 1, 1, 1, 0; the recording set is left out.
  auto full = [&](int32_t version, bool station, std::initializer_list<int32_t> sets) {
    ArchiveBytes b;
    b.I32(version).Text("Muster").Text("").Text("").Text("Weg 1").Text("");
    Middle(b, kToday, 0, 0, 0, 0);
    b.Text("").Text("").Text("").I32s({1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}).Text("F");
    if (station) b.Text("ST3");
    b.I32s(sets);
    return b.Bytes();
  };
  // Versions 26 and 27 lack the addresses, switches and texts, and store the recording set where
  // later ones store the ST set.
  auto short_layout = [&](int32_t version) {
    ArchiveBytes b;
    b.I32(version).Text("Muster").Text("").Text("");
    Middle(b, kToday, 0, 0, 0, 0);
    b.I32s({1, 1, 3, 0, 1, 2});  // analysis {1}, then recording {0, 1, 2}
    return b.Bytes();
  };
  const Case cases[] = {
      {26, short_layout(26)},
      {27, short_layout(27)},
      {28, full(28, false, {1, 1, 1, 0})},
      {29, full(29, false, {1, 1, 1, 0})},
      {30, full(30, true, {1, 1, 1, 0})},
      {31, full(31, true, {1, 1, 1, 0})},
      {24, ArchiveBytes().I32(24).Bytes()},
      {33, ArchiveBytes().I32(33).Bytes()},
  };
  // For 24 and 33, which Serialize has no layout for, the version number is the whole output.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(StoreMember(p, c.version), c.want);
  }
}

// Old files: fields the version lacks keep the values the record had; the channel sets follow the
// version's rule.
TEST(TPatientData, LoadsOlderLayouts) {
  ContextGuard guard;
  TPatientData before(kPatientDataClock);
  before.address = "old address";
  before.telephone = "old phone";
  before.further_text = "old further";
  before.station = "OLD";
  // The default for this switch is 1, so a load that put defaults into fields the file lacks would
  // be noticed.
  before.letter_switches[5] = 0;

  ArchiveBytes v2;
  Head(v2.I32(2), "Muster", "Max", "4711");
  Middle(v2, 29280.0, 2, 180.5, 75.25, 1);
  TPatientData p = before;
  // Sets other than {0, 1}, so the check after the load can tell a reset from sets left alone.
  Context().g_AnalysisChannels = Set(2, {1});
  Context().g_STChannels = Set(2, {1});
  Context().g_RecordingChannels = Set(3, {2});
  Load(p, v2.Bytes());
  TPatientData want = before;
  want.surname = "Muster";
  want.first_name = "Max";
  want.patient_id = "4711";
  want.birth_date = {0, 29280.0};
  want.sex = 2;
  want.height = 180.5;
  want.weight = 75.25;
  want.pacemaker = 1;
  EXPECT_EQ(p, want);
  // Version 2 stores no sets, and all three are put to channels 0 and 1 rather than left as they
  // were.
  EXPECT_EQ(Context().g_AnalysisChannels, Set(2, {0, 1}));
  EXPECT_EQ(Context().g_RecordingChannels, Set(3, {0, 1}));
  EXPECT_EQ(Context().g_STChannels, Set(2, {0, 1}));

  // Version 27 whose second set holds only channel 1.
  ArchiveBytes v27;
  Head(v27.I32(27), "A", "B", "C");
  // Reads as two channels 0 and 1 for analysis, then one channel 1 for the recording. The ST set
  // is not stored and follows the recording set.
  Middle(v27, 1.0, 1, 0, 0, 0).I32s({2, 0, 1, 1, 1});
  p = before;
  Load(p, v27.Bytes());
  EXPECT_EQ(p.address, "old address");
  EXPECT_EQ(Context().g_AnalysisChannels, Set(2, {0, 1}));
  EXPECT_EQ(Context().g_RecordingChannels, Set(3, {1}));
  EXPECT_EQ(Context().g_STChannels, Set(2, {1}));

  // Version 26 of a three-channel recording: the ST set takes the first two.
  ArchiveBytes v26;
  Head(v26.I32(26), "A", "B", "C");
  // One analysis channel, 2, then three recording channels 2, 1, 0. The ST set holds two, so it
  // becomes {2, 1}, in stored order and not sorted.
  Middle(v26, 1.0, 1, 0, 0, 0).I32s({1, 2, 3, 2, 1, 0});
  Load(p, v26.Bytes());
  EXPECT_EQ(Context().g_AnalysisChannels, Set(2, {2}));
  EXPECT_EQ(Context().g_RecordingChannels, Set(3, {2, 1, 0}));
  EXPECT_EQ(Context().g_STChannels, Set(2, {2, 1}));

  // Version 28: everything but the station; the recording set becomes channels 0 and 1.
  ArchiveBytes v28;
  Head(v28.I32(28), "S", "F", "I").Text("Addr").Text("Tel");
  Middle(v28, 2.0, 0, 1, 2, 0).Text("R1").Text("R2").Text("R3");
  // Fourteen switches, the further text, then analysis {1} and ST {1, 0}. No station stands
  // between the text and the sets, so the record keeps "OLD".
  v28.I32s({0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}).Text("Further").I32s({1, 1, 2, 1, 0});
  p = before;
  // Channel 2 is set to show that the load overwrites the recording set although the file holds
  // none.
  Context().g_RecordingChannels = Set(3, {2});
  Load(p, v28.Bytes());
  EXPECT_EQ(p.address, "Addr");
  EXPECT_EQ(p.telephone, "Tel");
  EXPECT_EQ(p.referring_address, "R1");
  EXPECT_EQ(p.insurance_address, "R3");
  EXPECT_EQ(p.letter_switches, (std::array<int32_t, 14>{0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(p.further_text, "Further");
  EXPECT_EQ(p.station, "OLD");
  EXPECT_EQ(Context().g_AnalysisChannels, Set(2, {1}));
  EXPECT_EQ(Context().g_STChannels, Set(2, {1, 0}));
  EXPECT_EQ(Context().g_RecordingChannels, Set(3, {0, 1}));
}

TEST(TPatientData, RandomRecordsRoundTripAtVersion32) {
  ContextGuard guard;
  RecordGenerator gen(125);
  for (int iteration = 0; iteration < 300; ++iteration) {
    SCOPED_TRACE(iteration);
    const TPatientData p = gen.Patient(kPatientDataClock);
    const ChannelSet analysis = gen.Channels(2);
    const ChannelSet st = gen.Channels(2);
    Context().g_AnalysisChannels = analysis;
    Context().g_STChannels = st;
    // Drawn at random but not stored at version 32: after the load the set is {0, 1} whatever was
    // drawn here.
    Context().g_RecordingChannels = gen.Channels(3);
    const std::vector<uint8_t> bytes = StoreMember(p, 32);
    // Clears the sets before loading, so those compared below must have come from the bytes.
    Context().Reset();
    // Starts from another random record, so a field that Load forgets would keep a wrong value.
    TPatientData loaded = gen.Patient(kPatientDataClock);
    Load(loaded, bytes);
    ASSERT_EQ(loaded, p);
    ASSERT_EQ(Context().g_AnalysisChannels, analysis);
    ASSERT_EQ(Context().g_STChannels, st);
    ASSERT_EQ(Context().g_RecordingChannels, Set(3, {0, 1}));
    // The recording set has changed since the first store, so equal bytes also show that it has no
    // part in them.
    ASSERT_EQ(StoreMember(loaded, 32), bytes);
  }
}

TEST(TPatientData, Version25SaveReadsBackWhatItHolds) {
  ContextGuard guard;
  RecordGenerator gen(25);
  for (int iteration = 0; iteration < 100; ++iteration) {
    SCOPED_TRACE(iteration);
    const TPatientData p = gen.Patient(kPatientDataClock);
    const std::vector<uint8_t> bytes = StoreMember(p, 25);
    TPatientData loaded(kPatientDataClock);
    Load(loaded, bytes);
    // Built from the defaults plus the fields version 25 holds; what p had in address, station or
    // switches must not turn up in the loaded record.
    TPatientData want(kPatientDataClock);
    want.surname = p.surname;
    want.first_name = p.first_name;
    want.patient_id = p.patient_id;
    want.birth_date = p.birth_date;
    want.sex = p.sex;
    want.height = p.height;
    want.weight = p.weight;
    want.pacemaker = p.pacemaker;
    ASSERT_EQ(loaded, want);
  }
}

// Damaged records raise FormatError and change nothing. Where the bytes after stay in step the
// record reads on instead: a version it does not know is the version alone (the record and the sets
// as they were, noted for the message; refused when there are no notes), a negative set count holds
// no channels, and of a set stored with more channels than it holds the first ones are kept.
TEST(TPatientData, BadInputRaisesFormatErrorAndChangesNothing) {
  ContextGuard guard;
  TPatientData full(kPatientDataClock);
  full.surname = "Muster";
  full.station = "ABC";
  const std::vector<uint8_t> valid = StoreMember(full, 32);
  // Overwrites bytes counted from the end of the valid record. Its last 24 bytes are six words:
  // the analysis count at 24 and its channels at 20 and 16, then the ST count at 12 and its
  // channels at 8 and 4.
  auto patched = [&](size_t from_end, std::initializer_list<uint8_t> patch) {
    std::vector<uint8_t> bytes = valid;
    std::copy(patch.begin(), patch.end(), bytes.end() - static_cast<std::ptrdiff_t>(from_end));
    return bytes;
  };
  // What a record that reads on leaves: the channel sets, the bytes after it, the noted version.
  struct ReadsOn {
    ChannelSet analysis;
    ChannelSet recording;
    ChannelSet st;
    size_t left;
    std::optional<int32_t> unknown_version;
    std::optional<int32_t> stored_analysis_channels;
  };
  const ChannelSet first_two = Set(2, {0, 1});
  // Taken from a newly made context, as the records of unknown version below must leave this set
  // as it was.
  const ChannelSet recording_before = document::DocumentContext().g_RecordingChannels;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* fault;  // nullptr: reads on
    std::optional<ReadsOn> reads_on = std::nullopt;
  };
  std::vector<Case> cases = {
      {"version 1", ArchiveBytes().I32(1).Bytes(), nullptr,
       ReadsOn{first_two, recording_before, Set(2, {1}), 0, 1, std::nullopt}},
      {"version 33", ArchiveBytes().I32(33).Text("").Bytes(), nullptr,
       ReadsOn{first_two, recording_before, Set(2, {1}), 1, 33, std::nullopt}},
      {"text longer than the file", ArchiveBytes().I32(32).U8(0xFF).U16(0xFFFF).U32(0xFFFFFFF0).Bytes(),
       "exceeds the stream"},
      // The third stored channel is the ST set's count 2; the ST set then has count 0 and one
      // channel word is left.
      {"analysis set of 3", patched(24, {3}), nullptr,
       ReadsOn{first_two, Set(3, {0, 1}), Set(2, {}), 4, std::nullopt, 3}},
      {"negative ST set", patched(12, {0xFF, 0xFF, 0xFF, 0xFF}), nullptr,
       ReadsOn{first_two, Set(3, {0, 1}), Set(2, {}), 8, std::nullopt, 2}},
      {"channel 3", patched(4, {3}), "names channel 3"},
      {"version 27 recording set of 4",
       [] {
         ArchiveBytes b;
         Head(b.I32(27), "", "", "");
         return Middle(b, 0, 0, 0, 0, 0).I32s({0, 4, 0, 1, 2, 0}).Bytes();
       }(),
       nullptr, ReadsOn{Set(2, {}), Set(3, {0, 1, 2}), Set(2, {0, 1}), 0, std::nullopt, 0}},
      {"set count beyond the file", patched(24, {0xFF, 0xFF, 0xFF, 0x7F}),
       "element count 2147483647 exceeds"},
  };
  // Every truncation of a valid record.
  for (size_t size = 0; size < valid.size(); ++size)
    cases.push_back({"truncated",
                     std::vector<uint8_t>(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size)),
                     "patient record"});
  // The truncated cases run from 0 bytes to one short of the whole. The last word of a version 32
  // record is an ST channel, so each cut hits something the load still needs.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " (" << c.bytes.size() << " bytes)");
    Context().Reset();
    // Differs from the set {0, 1} that loads tend to leave, so an unwanted change of the ST set
    // shows.
    Context().g_STChannels = Set(2, {1});
    // Taken after the line above, so the comparisons after a failed load include the ST set {1}.
    const document::DocumentContext context_before = Context();
    TPatientData p(kPatientDataClock);
    p.first_name = "unchanged";
    const TPatientData before = p;
    platform::ArchiveReader r(c.bytes, "00012.QRS");
    document::MemberReadNotes notes;
    if (c.reads_on) {
      if (c.reads_on->unknown_version) {
        // Read alone, without notes to tell the user by, the record is refused.
        platform::ArchiveReader alone(c.bytes, "00012.QRS");
        // The refused load must leave p as it was, because the same p is loaded again below, this
        // time with notes.
        EXPECT_THROW(p.Load(alone), platform::FormatError);
        EXPECT_EQ(p, before);
      }
      ASSERT_NO_THROW(p.Load(r, &notes));
      const ReadsOn& want = *c.reads_on;
      // For version 33 one byte is left, the empty text behind the version: nothing after the
      // version number is read.
      EXPECT_EQ(r.Remaining(), want.left);
      EXPECT_EQ(notes.unknown_patient_version, want.unknown_version);
      EXPECT_EQ(notes.stored_analysis_channels, want.stored_analysis_channels);
      // The other records that read on have a known version and do fill p, so the comparison holds
      // for unknown versions alone.
      if (want.unknown_version) EXPECT_EQ(p, before);
      EXPECT_EQ(Context().g_AnalysisChannels, want.analysis);
      EXPECT_EQ(Context().g_RecordingChannels, want.recording);
      EXPECT_EQ(Context().g_STChannels, want.st);
      continue;
    }
    // Written as try and catch instead of EXPECT_THROW because the message has to be searched for
    // the expected fault.
    try {
      p.Load(r, &notes);
      ADD_FAILURE() << "no error";
    } catch (const platform::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    EXPECT_EQ(p, before);
    // In the "channel 3" case the fault sits in the last word, after a good analysis set: what was
    // read before a fault must not reach the context either.
    EXPECT_EQ(Context().g_AnalysisChannels, context_before.g_AnalysisChannels);
    EXPECT_EQ(Context().g_RecordingChannels, context_before.g_RecordingChannels);
    EXPECT_EQ(Context().g_STChannels, context_before.g_STChannels);
  }
}

// Only a date before the recording's day was entered by someone: a new record holds the day it
// was made, and the recorder hands back the day of its read-out.
TEST(TPatientData, BirthDateOnOrAfterTheRecordingDayCountsAsNeverEntered) {
  constexpr double kRecorded = kToday - 30;
  struct Case {
    const char* name;
    platform::OleDateTime birth;
    platform::OleDateTime recorded;
    std::optional<platform::LocalDateTime> want;
    const char* age;
  };
  // The limit is the recording's day. Where that is null or has a status other than 0, the clock's
  // day takes its place, 46366 here, so a birth on 46365 counts and one on 46366 does not.
  const Case cases[] = {
      {"entered", {0, 17630.0}, {0, kRecorded}, platform::LocalDateTime{1948, 4, 7}, "78"},
      {"the day before the recording",
       {0, kRecorded - 1},
       {0, kRecorded},
       platform::LocalDateTime{2026, 11, 9},
       "0"},
      {"the recording's day", {0, kRecorded}, {0, kRecorded}, std::nullopt, ""},
      {"the recording's day, at noon", {0, kRecorded + 0.5}, {0, kRecorded}, std::nullopt, ""},
      {"after the recording", {0, kToday}, {0, kRecorded}, std::nullopt, ""},
      {"null", document::kNullDateTime, {0, kRecorded}, std::nullopt, ""},
      {"invalid", {1, 17630.0}, {0, kRecorded}, std::nullopt, ""},
      {"damaged", {0, 1e300}, {0, kRecorded}, std::nullopt, ""},
      {"no recording day, before today",
       {0, kToday - 1},
       document::kNullDateTime,
       platform::LocalDateTime{2026, 12, 9},
       "0"},
      {"no recording day, today", {0, kToday}, {1, kRecorded}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPatientData p(kPatientDataClock);
    p.birth_date = c.birth;
    // kRecorded is day 46336, 10 November 2026. A birth on 46335 gives 9 November and age 0, while
    // 46336.5 is still the recording's day and gives no date.
    EXPECT_EQ(document::EnteredBirthDate(p, c.recorded, kPatientDataClock), c.want);
    EXPECT_EQ(document::EnteredAgeText(p, c.recorded, kPatientDataClock), c.age);
  }
  // The default record of a recording made today.
  EXPECT_FALSE(document::EnteredBirthDate(TPatientData(kPatientDataClock), {0, kToday}, kPatientDataClock));
}

// The age on every page is whole calendar years at the recording's day, whatever day it is
// printed: born 20.12.1950 and recorded 08.12.2026, the patient is 75.
TEST(TPatientData, AgeIsWholeCalendarYearsAtTheRecordingsDay) {
  const auto ole = [](int year, int month, int day) {
    return document::ToOleDateTime(platform::LocalDateTime{year, month, day, 0, 0, 0});
  };
  struct Case {
    const char* name;
    platform::OleDateTime birth;
    platform::OleDateTime recorded;
    const char* age;
  };
  // Counting days would go wrong: from 20.12.1950 to 08.12.2026 there are 27747 days, and 27747 /
  // 365 gives 76 although the birthday is still to come. A birthday on 29 February is reached on 1
  // March in a common year.
  const Case cases[] = {
      {"twelve days before the birthday", ole(1950, 12, 20), ole(2026, 12, 8), "75"},
      {"the day before the birthday", ole(1950, 12, 20), ole(2026, 12, 19), "75"},
      {"on the birthday", ole(1950, 12, 20), ole(2026, 12, 20), "76"},
      {"the day after the birthday", ole(1950, 12, 20), ole(2026, 12, 21), "76"},
      {"born 29 February, on 28 February", ole(1960, 2, 29), ole(2027, 2, 28), "66"},
      {"born 29 February, on 1 March", ole(1960, 2, 29), ole(2027, 3, 1), "67"},
      {"born 29 February, on 29 February", ole(1960, 2, 29), ole(2028, 2, 29), "68"},
      {"born 1 March, on 29 February", ole(1960, 3, 1), ole(2028, 2, 29), "67"},
      {"first birthday", ole(2025, 12, 8), ole(2026, 12, 8), "1"},
      {"a day old", ole(2026, 12, 7), ole(2026, 12, 8), "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPatientData p(kPatientDataClock);
    p.birth_date = c.birth;
    // The clock stands on another day: the age is the one at the recording.
    EXPECT_EQ(document::EnteredAgeText(p, c.recorded, kPatientDataClock), c.age);
  }
}

TEST(TPatientData, NumberAndDateTexts) {
  struct Case {
    double value;
    int decimals;
    const char* want;
  };
  // A zero before the point is dropped, so 0.5 gives ".5" and 0.3 without decimals, rounded to 0,
  // gives an empty text. The sign is dropped too, and 1.96 is rounded to "2.0", keeping its
  // decimal.
  const Case cases[] = {{1.5, 1, "1.5"}, {175, 0, "175"},    {0.5, 1, ".5"},      {0.05, 2, ".05"},
                        {0.3, 0, ""},    {-2.25, 2, "2.25"}, {180.0, 1, "180.0"}, {1.96, 1, "2.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.decimals);
    EXPECT_EQ(TPatientData::FormatNumber(c.value, c.decimals), c.want);
  }
  TPatientData p(kPatientDataClock);
  p.height = 175;
  p.weight = 70.5;
  EXPECT_EQ(p.GetHeightText(0), "175");
  EXPECT_EQ(p.GetWeightText(1), "70.5");
  EXPECT_EQ(p.GetBirthDateText(), "10.12.2026");
  // The fraction .75 is the time of day, 18:00, and does not move the date.
  p.birth_date = {0, 29280.75};
  EXPECT_EQ(p.GetBirthDateText(), "29.02.1980");
  p.birth_date = {1, 29280.0};
  EXPECT_EQ(p.GetBirthDateText(), "");
  // A finite number far outside the calendar gives an empty text, as does the status 1 above.
  p.birth_date = {0, -1e308};
  EXPECT_EQ(p.GetBirthDateText(), "");
}

TEST(TPatientData, SexTextComesFromTheLanguageStrings) {
  // The resources are shared by the whole process, so they are emptied before the two strings go
  // in and again at the end, lest later tests find them.
  platform::Resources().Reset();
  const platform::StringEntry strings[] = {{21110, "female"}, {21111, "male"}};
  platform::Resources().ExePack().AddStrings(strings);
  TPatientData p(kPatientDataClock);
  const char* const want[] = {"", "female", "male", ""};
  // 1 takes string 21110 and 2 takes 21111; 0 and the out-of-range 3 give an empty text.
  for (int sex = 0; sex < 4; ++sex) {
    p.sex = sex;
    EXPECT_EQ(p.GetSexText(), want[sex]);
  }
  platform::Resources().Reset();
}

}  // namespace
