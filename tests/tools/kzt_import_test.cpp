/*
 * Tests the conversion of a nine-line KZT text file into a ".QRS" document, at two levels. The
 * parse tests hand text built from one well-formed sample to the parser in memory and check the
 * patient and recording records, or the refusal. The import tests write the same text into a
 * temporary data directory, run the import or the document's open on it, and then look at what is
 * left on disk, what the prompt was asked and what the document holds. A manual clock keeps
 * "today" fixed, because an invalid date is stored with today's day.
 */
#include "tools/kzt_import.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/record_format.h"
#include "tools/import_fixture.h"

namespace {

namespace fs = std::filesystem;
using fs::path;

// The index of a line is what With() and the case tables refer to, from 0 for NAME to 8 for TIME.
// The order is part of the format, so moving a line here breaks the parse as well as those
// indexes.
const std::vector<std::string> kLines = {"NAME\tMuster", "PATID\t4711",      "BIRTHDAY\t01.02.1950",
                                         "PACER\t0",     "HEIGHT\t180",      "WEIGHT\t75",
                                         "SEX\t1",       "DATE\t31.12.2003", "TIME\t07:05:09"};

// The last line gets its end too, so adding one more "\r\n" to the result makes an empty tenth
// line.
std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Replaces the whole line, key and tab included, in a copy of the sample. The index is not checked
// and must be below 9.
std::vector<std::string> With(size_t line, const std::string& text) {
  std::vector<std::string> lines = kLines;
  lines[line] = text;
  return lines;
}

// Copies byte for byte without conversion, so a cp1252 character such as \xFC reaches the parser
// as a single byte.
std::vector<uint8_t> KztBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The time as a fraction of a day, as OLE dates count it: 07:05:09 is 25509 s, about 0.295243. The
// divisor is a double, so the integer sum is not cut to 0.
double TimeOfDay(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

// Runs the parser without files, document or prompt. The fixed clock lets a test predict the day
// that an invalid date receives.
class KztParseTest : public ::testing::Test {
 protected:
  std::optional<tools::KztRecords> Parse(const std::string& text) {
    return tools::ParseKztFile(KztBytes(text), clock_);
  }
  platform::ManualClock clock_{platform::LocalDateTime{2026, 12, 10, 12, 0, 0, 0}};
};

TEST_F(KztParseTest, NineLinesFillThePatientAndRecordingRecords) {
  // Both line ends must give the same records, so the full set of checks runs once for each.
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    const std::optional<tools::KztRecords> records = Parse(Join(kLines, end));
    ASSERT_TRUE(records);
    const TPatientData& patient = records->patient;
    const TRecordingData& recording = records->recording;
    EXPECT_EQ(patient.surname, "Muster");
    EXPECT_EQ(patient.first_name, "");
    EXPECT_EQ(patient.patient_id, "4711");
    // The day comes first in the file: 01.02.1950 is 1 February.
    EXPECT_EQ(patient.birth_date, document::OleDateOnly({1950, 2, 1}));
    EXPECT_EQ(patient.sex, 1);
    EXPECT_EQ(patient.height, 180.0);
    EXPECT_EQ(patient.weight, 75.0);
    EXPECT_EQ(patient.pacemaker, 0);
    EXPECT_EQ(recording.identity_text, "KZT");
    EXPECT_EQ(recording.pacemaker_recording, 0);
    // The date at midnight, the time on day zero.
    EXPECT_EQ(recording.start_date, document::OleDateOnly({2003, 12, 31}));
    // Status 0 marks a valid value; the invalid dates and times further down carry 1.
    EXPECT_EQ(recording.start_time.status, 0);
    EXPECT_DOUBLE_EQ(recording.start_time.days, TimeOfDay(7, 5, 9));
  }
  // A last line without its line end counts as well.
  std::string text = Join(kLines, "\n");
  // Removing one character takes off the whole line end because the lines were joined with "\n".
  text.pop_back();
  EXPECT_TRUE(Parse(text));
}

TEST_F(KztParseTest, ThereMustBeExactlyNineLinesWithTheirKeysInOrder) {
  std::vector<std::string> swapped = kLines;
  std::swap(swapped[4], swapped[5]);
  std::vector<std::string> eight = kLines;
  eight.pop_back();
  struct Case {
    const char* name;
    std::string text;
  };
  // Each text differs from the well-formed file in one respect. With CR alone there is no line end
  // the parser knows, so the sample counts as a single line.
  const Case cases[] = {
      {"an empty tenth line", Join(kLines) + "\r\n"},
      {"a tenth line of text", Join(kLines) + "END\r\n"},
      {"eight lines", Join(eight)},
      {"height and weight swapped", Join(swapped)},
      {"a key without its tab", Join(With(0, "NAME Muster"))},
      {"a key in lower case", Join(With(8, "time\t07:05:09"))},
      {"an empty file", ""},
      {"lines split at CR alone", Join(kLines, "\r")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Parse(c.text));
  }
}

TEST_F(KztParseTest, ValuesAreReadAsTheRecordsHoldThem) {
  // The day stored with an invalid date, taken from the same clock the parser gets.
  const platform::OleDateTime today = document::OleDateOnly(clock_.Now());
  struct Case {
    const char* name;
    size_t line;
    std::string text;
    std::function<void(const tools::KztRecords&)> check;
  };
  // Each case replaces one line of the sample and checks the field it feeds. SEX is mapped, not
  // copied: 0 becomes 2, 1 stays 1, anything else becomes 0. Text limits count characters, not
  // bytes: 29 letters and one two-byte \xC3\xBC make 30 characters in 31 bytes. Numbers stop at
  // the first non-digit, so "175.5 cm" gives 175, and too large ones are held at 999999999.
  const Case cases[] = {
      {"SEX 0 is male", 6, "SEX\t0", [](const auto& r) { EXPECT_EQ(r.patient.sex, 2); }},
      {"SEX 1 is female", 6, "SEX\t1", [](const auto& r) { EXPECT_EQ(r.patient.sex, 1); }},
      {"SEX 2 is not set", 6, "SEX\t2", [](const auto& r) { EXPECT_EQ(r.patient.sex, 0); }},
      // A value without digits would read as 0 and make the patient male.
      {"an empty SEX is not set", 6, "SEX\t", [](const auto& r) { EXPECT_EQ(r.patient.sex, 0); }},
      {"SEX of letters is not set", 6, "SEX\tm", [](const auto& r) { EXPECT_EQ(r.patient.sex, 0); }},
      {"PACER 1 in both records", 3, "PACER\t1",
       [](const auto& r) {
         EXPECT_EQ(r.patient.pacemaker, 1);
         EXPECT_EQ(r.recording.pacemaker_recording, 1);
       }},
      {"an empty NAME", 0, "NAME\t", [](const auto& r) { EXPECT_EQ(r.patient.surname, ""); }},
      {"a cp1252 NAME", 0, "NAME\tM\xFCller",
       [](const auto& r) { EXPECT_EQ(r.patient.surname, "M\xC3\xBCller"); }},
      // Cut to the field's 30 (20) characters as the other inputs are, never inside a character.
      {"a NAME of 60000 characters", 0, "NAME\t" + std::string(29, 'a') + std::string(60000, '\xFC'),
       [](const auto& r) { EXPECT_EQ(r.patient.surname, std::string(29, 'a') + "\xC3\xBC"); }},
      {"a PATID of 60000 characters", 1, "PATID\t" + std::string(60000, '7'),
       [](const auto& r) { EXPECT_EQ(r.patient.patient_id, std::string(20, '7')); }},
      {"HEIGHT takes the leading digits", 4, "HEIGHT\t175.5 cm",
       [](const auto& r) { EXPECT_EQ(r.patient.height, 175.0); }},
      {"WEIGHT without digits is 0", 5, "WEIGHT\tn/a",
       [](const auto& r) { EXPECT_EQ(r.patient.weight, 0.0); }},
      {"a huge number is held", 5, "WEIGHT\t99999999999999999999",
       [](const auto& r) { EXPECT_EQ(r.patient.weight, 999999999.0); }},
      {"DATE separators may be anything", 7, "DATE\t05-03/2004",
       [](const auto& r) {
         // Day, month, year whatever the separators: 5 March 2004.
         EXPECT_EQ(r.recording.start_date, document::OleDateOnly({2004, 3, 5}));
       }},
      {"DATE 31.02. is invalid", 7, "DATE\t31.02.2003",
       [&](const auto& r) {
         // An invalid date is kept as status 1 together with today's day, so both parts are
         // compared.
         EXPECT_EQ(r.recording.start_date, (platform::OleDateTime{1, today.days}));
       }},
      {"BIRTHDAY cut short is invalid", 2, "BIRTHDAY\t01.02",
       [&](const auto& r) {
         EXPECT_EQ(r.patient.birth_date, (platform::OleDateTime{1, today.days}));
       }},
      {"TIME 25:00:00 is invalid", 8, "TIME\t25:00:00",
       [](const auto& r) { EXPECT_EQ(r.recording.start_time.status, 1); }},
      {"TIME 23:59:59", 8, "TIME\t23:59:59",
       [](const auto& r) { EXPECT_DOUBLE_EQ(r.recording.start_time.days, TimeOfDay(23, 59, 59)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<tools::KztRecords> records = Parse(Join(With(c.line, c.text)));
    // A bad value never refuses the file in these cases; it changes its own field. The assertion
    // also guards the dereference below.
    ASSERT_TRUE(records);
    c.check(*records);
  }
}

// On disk and through the document's open

class KztImportTest : public ::testing::Test, public importtest::ImportDocFixture {
 protected:
  std::string WriteKzt(const std::string& text) {
    testsupport::WriteText(Kzt(), text);
    return Kzt().string();
  }
  // The two paths share their stem, since the import names the document after the KZT file.
  path Kzt() const { return Data() / "name.KZT"; }
  path Qrs() const { return Data() / "name.QRS"; }

  // A recording "name.QRS" of this surname with its sample file.
  void WriteRecording(const std::string& surname) {
    // The four members go out in the order patient, recording, beats, events, with the same
    // version number for each. The single beat tells this recording from a converted one, which
    // has none. Tests that open the recording write "name.KHI" themselves.
    TPatientData patient(Clock());
    patient.surname = surname;
    platform::ArchiveWriter ar;
    patient.Serialize(ar, 32);
    TRecordingData(Clock()).Serialize(ar, 32);
    TQRSList beats;
    beats.Append(TQRSComplex(100, 1));
    beats.Serialize(ar, 32);
    TEventList().Serialize(ar, 32);
    testsupport::WriteBytes(Qrs(), ar.TakeBytes());
  }
};

TEST_F(KztImportTest, AWellFormedFileBecomesTheDocumentAndGoes) {
  WriteKzt(Join(kLines));
  EXPECT_TRUE(tools::ImportKztFile(Doc(), Kzt().string()));
  // A successful conversion removes its source file.
  EXPECT_FALSE(fs::exists(Kzt()));
  const Members written = ReadDocument(Qrs());
  EXPECT_EQ(written.patient.surname, "Muster");
  EXPECT_EQ(written.patient.sex, 1);
  EXPECT_EQ(written.recording.identity_text, "KZT");
  EXPECT_EQ(written.recording.start_date, document::OleDateOnly({2003, 12, 31}));
  EXPECT_EQ(written.beats, 0);
  EXPECT_EQ(written.events, 0);
  // The full listing also shows that no temporary file stays behind.
  EXPECT_EQ(importtest::Listing(Data()), (std::vector<std::string>{"name.QRS"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(KztImportTest, AFailedConversionChangesNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nullopt: no KZT file
  };
  const Case cases[] = {
      {"a tenth line", Join(kLines) + "\r\n"},
      {"another order", Join(With(0, "PATID\t1"))},
      {"no file", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, since a refused file stays on disk; removing a missing
    // file is no error.
    fs::remove(Kzt());
    if (c.text) WriteKzt(*c.text);
    EXPECT_FALSE(tools::ImportKztFile(Doc(), Kzt().string()));
    // A refused file must survive, and a missing one must not be created.
    EXPECT_EQ(fs::exists(Kzt()), c.text.has_value());
    EXPECT_FALSE(fs::exists(Qrs()));
  }
}

TEST_F(KztImportTest, AnExistingDocumentIsReplacedOnlyWhenTheUserAgrees) {
  WriteRecording("Alt");
  const std::vector<uint8_t> old_document = importtest::ReadBytes(Qrs());
  const std::string kzt_text = Join(kLines);
  WriteKzt(kzt_text);

  // Answering No still returns true: the document that is there can be opened, which OpenKztFile
  // relies on. Neither file may change by a byte.
  prompt_.QueueAnswer(win::kIdNo);
  EXPECT_TRUE(tools::ImportKztFile(Doc(), Kzt().string()));
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"File " + Qrs().string() + " already exists !\n\nOverwrite ?"}));
  EXPECT_EQ(importtest::ReadBytes(Qrs()), old_document);
  EXPECT_EQ(importtest::ReadBytes(Kzt()), KztBytes(kzt_text));

  prompt_.QueueAnswer(win::kIdYes);
  EXPECT_TRUE(tools::ImportKztFile(Doc(), Kzt().string()));
  EXPECT_EQ(ReadDocument(Qrs()).patient.surname, "Muster");
  // The old document had one beat, so 0 shows that it was replaced as a whole and not merged.
  EXPECT_EQ(ReadDocument(Qrs()).beats, 0);
  EXPECT_FALSE(fs::exists(Kzt()));
  EXPECT_EQ(importtest::Listing(Data()), (std::vector<std::string>{"name.QRS"}));
}

// A link planted under the document's name is replaced (after the question, where it names a file);
// what it names is never written, and nothing is made where a dangling one points.
TEST_F(KztImportTest, ALinkUnderTheDocumentNameIsReplacedNeverWrittenThrough) {
  struct Case {
    const char* name;
    const char* document;  // as the link spells it
    bool dangling;
  };
  constexpr Case kCases[] = {
      {"to a file elsewhere", "name.QRS", false},
      {"dangling", "name.QRS", true},
      {"dangling, other case", "name.qrs", true},
  };
  const path elsewhere = Data().parent_path() / "elsewhere";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Both folders start empty, because each case leaves a document behind and the listings below
    // are exact.
    for (const path& folder : {Data(), elsewhere}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    const path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteText(outside, "analysed");
    const path link = Data() / c.document;
    fs::create_symlink(outside, link);
    WriteKzt(Join(kLines));
    // The log would otherwise still hold the question of an earlier case and spoil the count
    // below.
    prompt_.ClearLog();
    // An answer is queued just where a question is expected, so none is left over for the next
    // case.
    if (!c.dangling) prompt_.QueueAnswer(win::kIdYes);
    EXPECT_TRUE(tools::ImportKztFile(Doc(), Kzt().string()));
    EXPECT_EQ(Messages().size(), c.dangling ? 0u : 1u);
    // is_symlink looks at the entry itself and does not follow it, so this proves that a regular
    // file took the link's place.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadDocument(link).patient.surname, "Muster");
    // With "name.qrs" the document keeps the spelling of the link, and no second "name.QRS"
    // appears beside it.
    EXPECT_EQ(importtest::Listing(Data()), (std::vector<std::string>{c.document}));
    if (c.dangling)
      EXPECT_TRUE(importtest::Listing(elsewhere).empty());
    else
      EXPECT_EQ(importtest::ReadBytes(outside), KztBytes("analysed"));
  }
}

TEST_F(KztImportTest, FileOpenOfAKztFileOpensTheConvertedRecording) {
  // The recording needs its sample file to open; two silent minutes are enough.
  testsupport::WriteBytes(Data() / "name.KHI", importtest::SilentKhi(2));
  WriteKzt(Join(kLines));
  ASSERT_TRUE(tools::OpenKztFile(Doc(), Kzt().string()));
  // The document carries the name of the converted file, not of the KZT file that was opened.
  EXPECT_EQ(Doc().GetPathName(), Qrs().string());
  EXPECT_EQ(Doc().GetPatientData().surname, "Muster");
  EXPECT_EQ(Doc().GetRecordingData().identity_text, "KZT");
  EXPECT_EQ(Doc().GetQRSList().GetSize(), 0);
  EXPECT_FALSE(fs::exists(Kzt()));
}

TEST_F(KztImportTest, DecliningToReplaceOpensTheRecordingThatIsThere) {
  testsupport::WriteBytes(Data() / "name.KHI", importtest::SilentKhi(2));
  WriteRecording("Alt");
  WriteKzt(Join(kLines));
  prompt_.QueueAnswer(win::kIdNo);
  ASSERT_TRUE(tools::OpenKztFile(Doc(), Kzt().string()));
  EXPECT_EQ(Doc().GetPathName(), Qrs().string());
  // Surname and beat count both come from WriteRecording, so nothing of the KZT file got into the
  // document.
  EXPECT_EQ(Doc().GetPatientData().surname, "Alt");
  EXPECT_EQ(Doc().GetQRSList().GetSize(), 1);
  EXPECT_TRUE(fs::exists(Kzt()));
}

TEST_F(KztImportTest, FileOpenOfAMalformedKztFileFailsWithTheConversionMessage) {
  // With the sample file in place, the empty tenth line is what makes the open fail.
  testsupport::WriteBytes(Data() / "name.KHI", importtest::SilentKhi(2));
  WriteKzt(Join(kLines) + "\r\n");
  EXPECT_FALSE(tools::OpenKztFile(Doc(), Kzt().string()));
  // Exactly one message: the failed conversion ends the open before a second error could be shown.
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Errors occured during converting to ZK-470 file format."}));
  EXPECT_TRUE(Doc().GetPathName().empty());
  EXPECT_TRUE(fs::exists(Kzt()));
  EXPECT_FALSE(fs::exists(Qrs()));
}

}  // namespace
