// The narrative letter made from a recording's own patient record, and its export copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/patient_data.h"
#include "document/profile_keys.h"
#include "document/recording_data.h"
#include "reports/copy_file_ask.h"
#include "reports/narrative_letter.h"
#include "reports/report_parts_fixture.h"
#include "reports/richtext/rtf_reader.h"
#include "support/recording_print_service.h"
#include "support/test_files.h"
#include "trends/report_values.h"
#include "win/prompt.h"

namespace fs = std::filesystem;

namespace {

const fs::path kLetterTemplates = fs::path(ZK_SOURCE_DIR) / "data/letters";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class NarrativeLetterDocumentTest : public reporttest::ReportPartTest {
 protected:
  void SetUp() override {
    ReportPartTest::SetUp();
    FillPatient();
    win::SetPrompt(&prompt_);
  }
  void TearDown() override {
    win::SetPrompt(nullptr);
    ReportPartTest::TearDown();
  }

  // The bytes of the letter for a recipient kind, its file removed.
  std::string MakeRtf(int kind, bool for_pdf = false, const fs::path& templates = kLetterTemplates) {
    TReportValues values(*doc_);
    CNarrativeLetter letter(doc_.get(), &values, &clock_);
    letter.SetTemplateFolder(templates);
    const std::string path = letter.CreateLetter(kind, true, for_pdf, false);
    EXPECT_FALSE(path.empty());
    if (path.empty()) return {};
    std::string bytes = ReadBytes(path);
    DeleteNarrativeLetterFile(path);
    return bytes;
  }
  // The paragraphs of the letter's text.
  std::vector<std::string> MakeText(int kind) {
    const std::string text = richtext::ReadRtf(MakeRtf(kind), "letter").document.PlainText();
    std::vector<std::string> paragraphs;
    std::istringstream in(text);
    for (std::string p; std::getline(in, p, '\r');) paragraphs.push_back(p);
    return paragraphs;
  }

  win::ScriptedPrompt prompt_;
};

std::string Find(const std::vector<std::string>& paragraphs, std::string_view start) {
  const auto at = std::find_if(paragraphs.begin(), paragraphs.end(),
                               [&](const std::string& p) { return p.find(start) != std::string::npos; });
  return at == paragraphs.end() ? "(no paragraph with " + std::string(start) + ")" : *at;
}

// A new patient record holds the day it was made as birth date; the letter must not turn that
// into a newborn.
TEST_F(NarrativeLetterDocumentTest, BirthDateNeverEnteredGivesNeitherAgeNorDate) {
  doc_->GetSettings().SetInt(SettingKey::kLanguage, 1);
  struct Case {
    const char* name;
    platform::OleDateTime birth;
    int sex;
    int pacemaker;
    const char* sentence_start;  // of the patient paragraph
    const char* birth_text;      // on the patient line
  };
  const Case kCases[] = {
      {"entered",
       {0, 22000.0},
       2,
       1,
       "Der Patient ist ein 65-jähriger Mann mit Herzschrittmacher. Er ist",
       "25.03.1960"},
      {"the recording's day",
       {0, 46082.0},
       2,
       1,
       "Der Patient ist ein Mann mit Herzschrittmacher. Er ist",
       ""},
      {"the letter's day", {0, 46085.0}, 1, 0, "Die Patientin ist eine Frau. Sie ist", ""},
      {"not a valid date", {1, 22000.0}, 2, 0, "Der Patient ist ein Mann. Er ist", ""},
      {"nothing to say but the size", {0, 46082.0}, 0, 0, "Die Person ist --\u00a0cm", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TPatientData& patient = doc_->GetPatientData();
    patient.birth_date = c.birth;
    patient.sex = c.sex;
    patient.pacemaker = c.pacemaker;
    const bool entered = c.birth_text[0] != '\0';
    const std::vector<std::string> text = MakeText(1);
    const std::string sentence = Find(text, "groß und wiegt");
    EXPECT_TRUE(sentence.starts_with(c.sentence_start)) << sentence;
    EXPECT_EQ(sentence.find("jährig") != std::string::npos, entered) << sentence;
    const std::string line = Find(text, "Patientenname");
    std::string birth = line.substr(line.find("Geb.") + 4);
    birth.erase(birth.find_last_not_of(' ') + 1);
    EXPECT_EQ(birth, entered ? std::string(": ") + c.birth_text : std::string(":")) << line;
  }
}

// The letter gives the patient's weight and height as the page header does, with their decimal, in
// the letter's language.
TEST_F(NarrativeLetterDocumentTest, WeightAndHeightKeepTheirDecimalAsOnThePageHeader) {
  struct Case {
    const char* name;
    int language;
    double weight;
    double height;
    const char* sentence;
  };
  const Case kCases[] = {
      {"en", 0, 58.5, 172.0, "The patient is 172.0\u00a0cm tall and weighs 58.5\u00a0kg."},
      {"de", 1, 58.5, 172.0, "Er ist 172,0\u00a0cm groß und wiegt 58,5\u00a0kg."},
      {"whole kilograms (de)", 1, 72.0, 172.4, "Er ist 172,4\u00a0cm groß und wiegt 72,0\u00a0kg."},
      {"none entered (de)", 1, 0.0, 0.0, "Er ist --\u00a0cm groß und wiegt --\u00a0kg."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kLanguage, c.language);
    doc_->GetPatientData().weight = c.weight;
    doc_->GetPatientData().height = c.height;
    const std::string paragraph = Find(MakeText(1), c.language == 1 ? "groß und wiegt" : "tall and weighs");
    EXPECT_NE(paragraph.find(c.sentence), std::string::npos) << paragraph;
  }
}

// Every letter has its "To:" line: one switched on for a recipient nobody entered yet (the
// referring physician of a new patient record) keeps it, for the address to be written in.
TEST_F(NarrativeLetterDocumentTest, RecipientWithoutAddressKeepsTheToLine) {
  struct Case {
    const char* name;
    int language;
    const char* address;
    std::vector<std::string> block;  // the five address lines
  };
  const Case kCases[] = {
      {"address (de)", 1, "Dr. Hahn\r\nKlinikweg 1", {"An: Dr. Hahn", "Klinikweg 1", "", "", ""}},
      {"address (en)", 0, "Dr. Hahn\nKlinikweg 1", {"To: Dr. Hahn", "Klinikweg 1", "", "", ""}},
      {"none (de)", 1, "", {"An: ", "", "", "", ""}},
      {"blank lines only (en)", 0, " \r\n\r\n", {"To: ", "", "", "", ""}},
  };
  // The office address has no lines here: the letter's first paragraphs are its address block.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    doc_->GetSettings().SetInt(SettingKey::kLanguage, c.language);
    doc_->GetPatientData().referring_address = c.address;
    const std::vector<std::string> text = MakeText(3);
    ASSERT_GE(text.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(text.begin() + 6, text.begin() + 11), c.block);
  }
}

// A template that names no paper is written for the sheet the letter will be printed on.
TEST_F(NarrativeLetterDocumentTest, PaperOfTheLetterFollowsTheDefaultPaper) {
  testsupport::RecordingPrintService service;
  const testsupport::ScopedPrintService installed(service);
  const testsupport::TempFolder own_paper("letter_paper");
  std::ofstream(own_paper.Path() / "ZK470.let", std::ios::binary)
      << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw10000\\paperh14000 ZK470ADR1\\par}";
  std::ofstream(own_paper.Path() / "ZK470pdf.let", std::ios::binary)
      << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw10000\\paperh14000 ZK470ADR1\\par}";
  struct Case {
    const char* name;
    int printer_width_mm;
    int printer_height_mm;
    bool for_pdf;
    const fs::path* templates;
    const char* paper;
  };
  const Case kCases[] = {
      {"A4 printer", 210, 297, false, &kLetterTemplates, "\\paperw11906\\paperh16838"},
      {"US Letter printer", 216, 279, false, &kLetterTemplates, "\\paperw12240\\paperh15840"},
      {"other paper", 250, 353, false, &kLetterTemplates, "\\paperw14173\\paperh20013"},
      {"PDF on a Letter printer", 216, 279, true, &kLetterTemplates, "\\paperw11906\\paperh16838"},
      {"the template's own", 210, 297, false, &own_paper.Path(), "\\paperw10000\\paperh14000"},
      {"the template's own for PDF", 210, 297, true, &own_paper.Path(), "\\paperw10000\\paperh14000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    service.SetDefaultPrinter("Office", c.printer_width_mm, c.printer_height_mm);
    const std::string rtf = MakeRtf(0, c.for_pdf, *c.templates);
    EXPECT_NE(rtf.find(c.paper), std::string::npos) << rtf.substr(0, 400);
  }
}

// The exported letter is a document the user keeps: it gets the mode of any new file, not the
// private mode of the work file it is copied from, also when it replaces an earlier export.
TEST_F(NarrativeLetterDocumentTest, ExportedLetterHasTheModeOfANewFile) {
  const testsupport::TempFolder folder("letter_copy");
  const fs::path source = folder.Path() / "work.rtf";
  std::ofstream(source) << "{\\rtf1 letter}";
  ASSERT_EQ(::chmod(source.c_str(), 0600), 0);
  const mode_t old_mask = ::umask(022);
  struct Case {
    const char* name;
    bool replaces;
  };
  for (const Case& c : {Case{"new file", false}, Case{"replacing an earlier export", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path target = folder.Path() / "export.rtf";
    fs::remove(target);
    if (c.replaces) {
      std::ofstream(target) << "old";
      ::chmod(target.c_str(), 0600);
      prompt_.QueueAnswer(win::kIdYes);
    }
    EXPECT_EQ(CopyFileAsk(source.string(), target.string()), 1);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadBytes(target), "{\\rtf1 letter}");
  }
  ::umask(old_mask);
}

}  // namespace
