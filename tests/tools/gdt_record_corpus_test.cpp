// Replays the fuzz corpus of the GDT record reader (seeds and former findings) through the checks
// of its fuzz target, and holds the seeds to what the reader must make of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/patient_data.h"
#include "platform/clock.h"
#include "support/test_files.h"
#include "tools/gdt/gdt_file.h"

namespace {

namespace fs = std::filesystem;
using gdt::RecordStatus;

const fs::path kGdtCorpus = fs::path(ZK_SOURCE_DIR) / "tests/fixtures/tools/fuzz/gdt_record";
const platform::ManualClock kClock;

// What the reader must keep to for any bytes read as a record of the type: a record without its
// last line break is incomplete, an accepted one is of the type asked for, and one not taken
// changes nothing.
RecordStatus ReadAs(const std::string& bytes, std::string_view type) {
  TPatientData patient(kClock);
  const TPatientData before = patient;
  const RecordStatus status = gdt::ParseRecordBytes(bytes, type, patient);
  const bool whole = !bytes.empty() && bytes.back() == '\n';
  EXPECT_EQ(status == RecordStatus::kIncomplete, !whole);
  if (status == RecordStatus::kAccepted) {
    EXPECT_EQ(bytes.substr(7, 4), type);
  } else {
    EXPECT_EQ(patient, before) << "a record not taken changes nothing";
  }
  return status;
}

// The status as an answer (6301) and as a new-examination record (6302).
std::pair<RecordStatus, RecordStatus> ReadBothWays(const std::vector<uint8_t>& file) {
  const std::string bytes(file.begin(), file.end());
  return {ReadAs(bytes, gdt::kAnswerRecord), ReadAs(bytes, gdt::kNewExaminationRecord)};
}

TEST(GdtRecordCorpus, EveryFileKeepsTheReadersPromises) {
  EXPECT_GE(testsupport::ReplayCorpus(kGdtCorpus, ReadBothWays), 8);
}

TEST(GdtRecordCorpus, SeedsReadAsTheirNamesSay) {
  // As an answer (6301) and as a new-examination record (6302).
  const std::map<std::string, std::pair<RecordStatus, RecordStatus>> seeds = {
      {"answer_6301.gdt", {RecordStatus::kAccepted, RecordStatus::kRejected}},
      {"new_examination_6302.gdt", {RecordStatus::kRejected, RecordStatus::kAccepted}},
      {"half_written.gdt", {RecordStatus::kIncomplete, RecordStatus::kIncomplete}},
      {"lf_only.gdt", {RecordStatus::kAccepted, RecordStatus::kRejected}},
      {"bad_prefix.gdt", {RecordStatus::kRejected, RecordStatus::kRejected}},
      {"short_lines.gdt", {RecordStatus::kRejected, RecordStatus::kRejected}},
      {"bad_dates.gdt", {RecordStatus::kAccepted, RecordStatus::kRejected}},
      {"trailing_blank_lines.gdt", {RecordStatus::kAccepted, RecordStatus::kRejected}},
  };
  for (const auto& [name, want] : seeds) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::is_regular_file(kGdtCorpus / name)) << "a seed went missing from " << kGdtCorpus;
    EXPECT_EQ(ReadBothWays(testsupport::ReadBytes(kGdtCorpus / name)), want);
  }
}

}  // namespace
