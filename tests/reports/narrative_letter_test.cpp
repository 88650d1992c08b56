/*
 * Fills the narrative letter templates from one shared, resettable test set and checks the
 * wording, numbers, files and error messages that come out. Most tests change fields of
 * NarrativeTestData(), let the fixture write a letter file, read it back and delete it, and then
 * compare its plain-text paragraphs with goldens or expected sentences. Because the test set is
 * global, loops that vary it reset it before each case, and the language must be set after that
 * reset. The later tests call CNarrativeLetter directly, to check its number and date helpers, the
 * private letter folder and the refusal of unusable templates.
 */
#include "reports/narrative_letter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "reports/narrative_test_data.h"
#include "reports/report_resources.h"
#include "reports/richtext/rtf_reader.h"
#include "support/comma_decimal_locale.h"
#include "support/screen_golden.h"
#include "win/prompt.h"

namespace fs = std::filesystem;

namespace {

// The templates come from the source tree through ZK_SOURCE_DIR, so the letters are filled from
// the project's own files. Tests that need a broken or renamed template build a folder of their
// own under the test temp directory instead.
const fs::path kTemplates = fs::path(ZK_SOURCE_DIR) / "data/letters";

// Reads in binary mode so that the RTF bytes reach the byte golden without line-end conversion. A
// file that cannot be opened gives an empty string and no error, so the caller has to check the
// path first.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

size_t FileCount(const fs::path& folder) {
  size_t n = 0;
  // With no letter on disk NarrativeLetterFolder() can be an empty path, and a directory_iterator
  // on an empty path throws. Such a folder therefore counts as zero files.
  if (folder.empty()) return n;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

// Runs the RTF through the reader and cuts its plain text at each '\r'. An empty paragraph between
// two others is kept, so "a\r\rb" gives "a", "" and "b"; this matters where a test counts
// paragraphs.
std::vector<std::string> Paragraphs(const std::string& rtf) {
  const std::string text = richtext::ReadRtf(rtf, "letter").document.PlainText();
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last '\r' still counts as a paragraph, while a text that ends in '\r' adds no
  // empty one at the end.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Ends each paragraph with a newline, so comparing two joined letters also compares where the
// paragraphs break: {"ab"} and {"a", "b"} give different strings.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Gives each test a freshly reset test set, the report strings in the program's resource pack, a
// fixed clock and a prompt that records messages. The test set and the resources are process-wide,
// so both are put back in TearDown, which also runs after a failed ASSERT.
class NarrativeLetterTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetNarrativeTestData();
    AddReportResources(platform::Resources().ExePack());
  }
  void TearDown() override {
    ResetNarrativeTestData();
    platform::Resources().Reset();
  }

  // The letter made from the test set: its bytes, the file removed.
  std::string Make(int kind, bool letter_form = true, bool for_pdf = false) {
    // A new letter object for each call, so no file name or language from an earlier letter can
    // carry over. What differs between two calls comes from the arguments and the global test set.
    CNarrativeLetter letter(nullptr, nullptr, &clock_);
    letter.SetTemplateFolder(kTemplates);
    const std::string path = letter.CreateLetter(kind, letter_form, for_pdf, true);
    EXPECT_FALSE(path.empty());
    // ASSERT_ macros need a function that returns void, so the failure is recorded by the EXPECT
    // above and an empty string is returned. A check that some text is absent would pass on that
    // empty string, but the test has already failed by then.
    if (path.empty()) return {};
    EXPECT_EQ(letter.FileName(kind), path);
    std::string bytes = ReadFile(path);
    // The bytes must be read before this call. Deleting the file also lets the letter folder go
    // when it was the last letter, so a loop over many cases leaves nothing behind.
    DeleteNarrativeLetterFile(path);
    return bytes;
  }
  std::vector<std::string> MakeText(int kind, bool letter_form = true) {
    return Paragraphs(Make(kind, letter_form));
  }

  // Fixed at 4 March 2026, 14:05:09, which the letter prints as 03/04/2026 in English and
  // 04.03.2026 in German. The goldens hold that date, so changing the clock changes them.
  platform::ManualClock clock_{{2026, 3, 4, 14, 5, 9, 0}};
  win::ScriptedPrompt prompt_;
  // Holds a reference to prompt_ and so has to be declared after it: members are built in order of
  // declaration and destroyed in reverse, which keeps the prompt alive for as long as it is
  // installed.
  win::ScopedPrompt scoped_{prompt_};
};

TEST_F(NarrativeLetterTest, GoldenLettersForEveryRecipientInBothLanguages) {
  // The position in this array is the kind number passed to CreateLetter, and the text becomes
  // part of the golden's name. Reordering it would compare letters with the wrong goldens.
  static const char* kKinds[] = {"insurance", "patient", "refer_to", "referred_by"};
  for (int language : {0, 1}) {
    NarrativeTestData().language = language;
    for (int kind = 0; kind < 4; ++kind) {
      const std::string name = std::string("letter_") + (language ? "de_" : "en_") + kKinds[kind];
      SCOPED_TRACE(name);
      testsupport::ExpectScreenGolden("reports", name, MakeText(kind));
    }
    // The report form, on the PDF template, as text and as the bytes written.
    const std::string name = std::string("letter_report_") + (language ? "de" : "en");
    // One letter serves both goldens below, so the paragraphs and the raw bytes are sure to
    // describe the same file.
    const std::string rtf = Make(1, false, true);
    testsupport::ExpectScreenGolden("reports", name, Paragraphs(rtf));
    std::vector<std::string> rtf_lines;
    std::istringstream in(rtf);
    // Splits at '\n' only, so a '\r' before it stays in the line and a change of line ends shows
    // up in the golden.
    for (std::string line; std::getline(in, line);) rtf_lines.push_back(line);
    testsupport::ExpectScreenGolden("reports", name + "_rtf", rtf_lines);
  }
}

// Every sentence the letter can write, over the cases whose words change: the patient's sex, every
// count none, one or many, with and without a pacemaker. The goldens are read as a physician reads
// a letter before signing it: article, noun, gender and number agree.
TEST_F(NarrativeLetterTest, GoldenSentencesOverSexCountsAndPacemaker) {
  for (int language : {0, 1}) {
    // Collects 3 sexes x 3 counts x 2 pacemaker settings, 18 letters in all, into one golden per
    // language. The nesting order of the loops is the order in the golden.
    std::vector<std::string> lines;
    for (int sex : {0, 1, 2}) {
      for (int count : {0, 1, 7}) {
        for (int pacemaker : {0, 1}) {
          // The reset wipes the language too, so it is set again for each case along with the sex
          // and the pacemaker.
          ResetNarrativeTestData();
          NarrativeTestSet& s = NarrativeTestData();
          s.language = language;
          s.sex = sex;
          s.pacemaker = pacemaker;
          // All these counts take the same value at once, so one letter shows each counted
          // sentence in its none, one or many form. A new count in the test set that has such a
          // sentence has to be added here, or its forms go unseen.
          for (int* n : {&s.artefacts, &s.markers, &s.pauses, &s.tachys, &s.bradys, &s.ves, &s.v_couplets,
                         &s.v_triplets, &s.v_tachys, &s.sves, &s.sv_couplets, &s.sv_triplets, &s.sv_tachys,
                         &s.abs_arrhythmias})
            *n = count;
          // A heading line before each letter, so a difference in the golden can be traced to its
          // case.
          lines.push_back("== sex " + std::to_string(sex) + ", count " + std::to_string(count) +
                          ", pacemaker " + std::to_string(pacemaker));
          // The patient letter holds every section; its address block is the same in every case.
          const std::vector<std::string> text = MakeText(1);
          lines.insert(lines.end(), text.begin(), text.end());
        }
      }
    }
    testsupport::ExpectScreenGolden("reports", language ? "letter_cases_de" : "letter_cases_en", lines);
  }
}

TEST_F(NarrativeLetterTest, EveryKeywordOfEveryTemplateIsFilled) {
  for (bool letter_form : {true, false}) {
    for (bool for_pdf : {true, false}) {
      // Searches the text as the RTF reader gives it, not the raw bytes: in the bytes, formatting
      // codes may stand in the middle of a keyword and hide it from a plain search. The two loops
      // cover the four combinations of letter form and PDF choice.
      const std::string text = Joined(Paragraphs(Make(0, letter_form, for_pdf)));
      EXPECT_EQ(text.find("ZK470"), std::string::npos) << text;
      for (const char* label : {"PATNAME0", "ID0", "DOB0"})
        EXPECT_EQ(text.find(label), std::string::npos) << text;
    }
  }
}

// Switching a section off drops its paragraphs and nothing else.
TEST_F(NarrativeLetterTest, SectionOffRemovesExactlyItsStrings) {
  // One row per switch. The expected letter is the full letter with a run of paragraphs cut out,
  // so a row fails both when too little and when too much disappears.
  struct Case {
    int section;  // index into the set's section switches
    // The start of the first paragraph to go. The first paragraph in the letter with this
    // beginning is taken, so it has to be specific enough not to match an earlier one.
    const char* first_paragraph;
    // How many paragraphs in a row disappear, counted from the matching one and including empty
    // ones. For section 0 that is the heading "Recording Overview" and the two paragraphs after
    // it.
    int paragraphs;
  };
  static const Case kCases[] = {
      {0, "Recording Overview", 3},
      {1, "The patient initiated", 2},
      {2, "There were 9 tachycardias", 2},
      {3, "There were 8 VES", 2},
      {4, "There were 4 SVES", 2},
      {5, "There were 9 episodes", 2},
      {6, "One ST depression", 2},
      {7, "Medication", 2},
      {8, "Diagnosis", 2},
  };
  // Made once with the switches as the reset leaves them. Each case works on a copy, since the
  // erase below changes it.
  const std::vector<std::string> full = MakeText(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.first_paragraph);
    std::vector<std::string> want = full;
    auto at = std::find_if(want.begin(), want.end(),
                           [&](const std::string& p) { return p.starts_with(c.first_paragraph); });
    // Has to stop the test here: erasing from end() would be undefined behaviour. A reworded
    // sentence in the letter shows up at this line first.
    ASSERT_NE(at, want.end());
    want.erase(at, at + c.paragraphs);
    ResetNarrativeTestData();
    NarrativeTestData().sections[static_cast<size_t>(c.section)] = 0;
    EXPECT_EQ(Joined(MakeText(0)), Joined(want));
  }
  // With every event section off the events heading goes too.
  ResetNarrativeTestData();
  // Sections 1 to 6 are the event sections. The overview (0), medication (7) and diagnosis (8)
  // stay on, so the letter still has content while the events heading has nothing left to
  // introduce.
  for (int s = 1; s <= 6; ++s) NarrativeTestData().sections[static_cast<size_t>(s)] = 0;
  const std::string text = Joined(MakeText(0));
  EXPECT_EQ(text.find("Summary of Holter Events"), std::string::npos);
  EXPECT_EQ(text.find("ZK470"), std::string::npos);
  // An empty medication is left out like a switched-off one.
  ResetNarrativeTestData();
  NarrativeTestData().medication.clear();
  EXPECT_EQ(Joined(MakeText(0)).find("Medication"), std::string::npos);
}

TEST_F(NarrativeLetterTest, SentencesFollowTheirValues) {
  // One row changes a few values and names text the letter must and must not contain. It suits
  // rules on single sentences, where a golden would show the result but not the reason.
  struct Case {
    const char* what;
    int language;
    // Runs after the reset and after the language is set, so it only needs to touch the fields the
    // row is about. Everything else keeps the test set's initial value.
    std::function<void(NarrativeTestSet&)> set;
    std::vector<std::string> present;
    // Searched in the whole letter and not just in the sentence the row is about. A short entry
    // such as "<" or "longest" therefore forbids that text in every other paragraph as well.
    std::vector<std::string> absent;
  };
  // The set-ups an English and a German row share.
  const auto short_recording = [](NarrativeTestSet& s) {
    // The recording starts at 18:30, so 20 minutes end it at 18:50. Hour 0 then covers only those
    // 20 minutes, and its middle is 18:40, the time the rows expect. The middle of a full hour
    // would be 19:00, after the end.
    s.length_minutes = 20;
    s.ves_max_hour = 0;
    s.sves_max_hour = 0;
    s.abs_arrhythmia_max_hour = 0;
  };
  const auto one_ves_in_2354_beats = [](NarrativeTestSet& s) {
    // 1 / 2354 is about 0.04 %, which would round to 0.0 at one decimal. The letter has to write
    // "< 0.1%" instead, so that a beat that was found does not read as none.
    s.ves = 1;
    s.beats = 2354;
  };
  const auto large_numbers = [](NarrativeTestSet& s) {
    s.pause_limit_index = 1;
    s.longest_pause_s = 2.6;
    // Numbers above 999 and values with decimals in one letter, so both separators appear. The
    // share comes out as 33810 / 101430 = 33.3 %.
    s.beats = 101430;
    s.artefacts = 33810;
    s.ves_max_per_hour = 1250;
    s.st_max_depth_mm = {2.5, 2.5};
  };
  const auto one_episode_each = [](NarrativeTestSet& s) {
    // Each of these counts selects a singular sentence that gives the length of the episode and
    // does not call it the longest. The lengths themselves stay as the test set has them.
    s.tachys = 1;
    s.bradys = 1;
    s.v_tachys = 1;
    s.sv_tachys = 1;
    s.pauses = 1;
  };
  // Values a row does not set come from the reset test set, for example 8 VES and 2656 artefacts.
  // With 2000 beats the VES share is 8 / 2000 = 0.4 %. With 0 beats the letter counts 1, so the
  // shares still have a divisor: 8 / 1 gives 800.0 % and 2656 / 1 gives 265600.0 %. An arrhythmia
  // of 0 seconds is likewise written as 00:00:01. An entry ending in "\r" also demands that the
  // paragraph ends there.
  const std::vector<Case> cases = {
      {"one artefact (de)",
       1,
       [](auto& s) { s.artefacts = 1; },
       {"Es trat 1 Artefakt auf, was < 0,1\u00a0% der Gesamtzahl der QRS-Komplexe entspricht."},
       {"0,0%"}},
      {"one artefact (en)",
       0,
       [](auto& s) { s.artefacts = 1; },
       {"There was 1 artefact trigger, which is < 0.1% of the total QRS count."},
       {"0.0%", "artifact"}},
      {"no artefact (de)",
       1,
       [](auto& s) { s.artefacts = 0; },
       {"Es traten keine Artefakte auf.\r"},
       {"entspricht.\r"}},
      {"no artefact (en)", 0, [](auto& s) { s.artefacts = 0; }, {"There were no artefact triggers.\r"}, {}},
      // A single pause is described: its length and its time.
      {"one pause",
       0,
       [](auto& s) { s.pauses = 1; },
       {"There was 1 pause detected using a setting of > 1.5 sec. The pause lasted 5 min. 24 sec. and "
        "occurred on Nov 1 at 9:14 PM.\r"},
       {"longest pause"}},
      {"one pause (de)",
       1,
       [](auto& s) { s.pauses = 1; },
       {"Mit einer Einstellung von > 1,5 Sek. wurde 1 Pause detektiert. Die Pause dauerte 5 Minuten 24 "
        "Sekunden und trat am 1. November um 21:14 h auf.\r"},
       {"längste Pause"}},
      {"no pause",
       0,
       [](auto& s) { s.pauses = 0; },
       {"There were no pauses detected using a setting of > 1.5 sec. \r"},
       {"pause lasted", "longest pause"}},
      {"pause of 2500 ms",
       0,
       [](auto& s) { s.longest_pause_s = 2.5; },
       {"The longest pause was 2.5 sec. and"},
       {}},
      {"pause of 90 s",
       0,
       [](auto& s) { s.longest_pause_s = 90; },
       {"The longest pause was 1 min. 30 sec. and"},
       {}},
      {"pause of 90 s (de)",
       1,
       [](auto& s) { s.longest_pause_s = 90; },
       {"Die längste Pause betrug 1 Minute 30 Sekunden und"},
       {}},
      {"arrhythmia of 0 s",
       0,
       [](auto& s) { s.longest_abs_arrhythmia_s = 0; },
       {"per hour lasting 00:00:01,"},
       {}},
      {"arrhythmia of 0 s (de)",
       1,
       [](auto& s) { s.longest_abs_arrhythmia_s = 0; },
       {"während 00:00:01 h"},
       {}},
      {"one hour and one minute (de)",
       1,
       [](auto& s) { s.length_minutes = 61; },
       {"Die Aufnahmedauer betrug 1 Stunde, 1 Minute."},
       {}},
      {"one hour and one minute (en)",
       0,
       [](auto& s) { s.length_minutes = 61; },
       {"Recording time was 1 hour 1 minute."},
       {}},
      {"30 minutes (de)",
       1,
       [](auto& s) { s.length_minutes = 30; },
       {"Die Aufnahmedauer betrug 30 Minuten."},
       {}},
      {"30 minutes (en)", 0, [](auto& s) { s.length_minutes = 30; }, {"Recording time was 30 minutes."}, {}},
      {"24 hours (de)", 1, [](auto&) {}, {"Die Aufnahmedauer betrug 24 Stunden."}, {"0 Minuten"}},
      {"24 hours (en)", 0, [](auto&) {}, {"Recording time was 24 hours."}, {"0 minutes"}},
      // The busiest hour of a recording of 18:30 to 18:50 is named inside it, never after its end;
      // a recording that ends inside the hour has the middle of what was recorded of it.
      {"short recording (de)",
       1,
       short_recording,
       {"Die höchste Anzahl VES von 19 trat am 1. November um ca. 18:40 h auf.",
        "Die höchste Anzahl SVES von 5 trat am 1. November um ca. 18:40 h auf.",
        "zwischen 18:30 h und 18:50 h auf."},
       {"19:00", "19:30"}},
      {"short recording (en)",
       0,
       short_recording,
       {"The highest VES count of 19 was noted on Nov 1 around 6:40 PM.",
        "lasting 00:01:51, and occurred on Nov 1 around 6:40 PM."},
       {"7:00 PM"}},
      {"last partial hour (en)",
       0,
       [](auto& s) {
         // From 18:30 a recording of 9 h 30 min ends at 04:00. Hour 9 starts at 03:30 and is only
         // half recorded, so its middle is 3:45 AM on the next day, Nov 2, and not 4:00.
         s.length_minutes = 9 * 60 + 30;
         s.ves_max_hour = 9;
       },
       {"The highest VES count of 19 was noted on Nov 2 around 3:45 AM."},
       {}},
      // One VES is no group of them, and a share that is not zero never reads 0.
      {"one VES in 2354 beats (de)",
       1,
       one_ves_in_2354_beats,
       {"Es wurde 1 VES gefunden. Das entspricht < 0,1\u00a0% der QRS-Gesamtzahl.",
        "Es handelte sich um eine einzelne VES."},
       {"Bei diesen VES", "0,0%"}},
      {"one VES in 2354 beats (en)",
       0,
       one_ves_in_2354_beats,
       {"There was 1 VES. That is < 0.1% of the QRS count total.", "It was a single VES."},
       {"Of these VES", "0.0%"}},
      {"one SVES (de)",
       1,
       [](auto& s) { s.sves = 1; },
       {"Es handelte sich um eine einzelne SVES."},
       {"Bei diesen SVES"}},
      {"one SVES (en)", 0, [](auto& s) { s.sves = 1; }, {"It was a single SVES."}, {"Of these SVES"}},
      {"a share of 0.05% and more",
       0,
       [](auto& s) { s.beats = 2000; },
       {"That is 0.4% of the QRS count"},
       {"<"}},
      {"12345 VES (de)", 1, [](auto& s) { s.ves = 12345; }, {"Es wurden 12.345 VES gefunden."}, {}},
      {"12345 VES (en)", 0, [](auto& s) { s.ves = 12345; }, {"There were 12345 VES."}, {"12,345"}},
      // One paragraph never mixes two ways of writing numbers: German ones take "." for thousands
      // and "," for decimals, English ones stay plain with a decimal point.
      {"separators (de)",
       1,
       large_numbers,
       {"Mit einer Einstellung von > 1,5 Sek.", "Die längste Pause betrug 2,6 Sek.",
        "Die Gesamtzahl der QRS-Komplexe während der Aufnahme betrug 101.430.",
        "Es traten 33.810 Artefakte auf, was 33,3\u00a0% der", "Die höchste Anzahl VES von 1.250 trat",
        "Die größte Senkung von 2,5 mm", "ST-Senkungen (>1,0 mm)"},
       {"1.5 Sek.", "2.6 Sek.", "101'430", "33.3%", "2.5 mm", "1.0 mm"}},
      {"separators (en)",
       0,
       large_numbers,
       {"using a setting of > 1.5 sec.", "The longest pause was 2.6 sec.", "for this recording was 101430.",
        "There were 33810 artefact triggers, which is 33.3% of", "The highest VES count of 1250 was",
        "The maximum depression of 2.5 mm", "episodes (>1.0 mm)"},
       {"1,5", "2,6", "33,3", "2,5"}},
      {"sex 0 (de)",
       1,
       [](auto& s) { s.sex = 0; },
       {"Es handelt sich um eine 53-jährige Person mit Herzschrittmacher. Die Person ist 188\u00a0cm groß"},
       {"Er ist"}},
      {"sex 0 (en)",
       0,
       [](auto& s) { s.sex = 0; },
       {"The patient is a 53-year-old person who wears a pacemaker."},
       {}},
      {"overview off",
       0,
       [](auto& s) { s.sections[0] = 0; },
       {},
       {"Recording Overview", "recording was started", "Total QRS", "artifact"}},
      {"no VES", 0, [](auto& s) { s.ves = 0; }, {"There were no VES. \r"}, {"Of these VES", "highest VES"}},
      {"SV analysis off",
       0,
       [](auto& s) { s.sv_analysis = 0; },
       {"No analysis of SV tachycardia has been performed. \r"},
       {"Of these SVES"}},
      {"SV analysis off (de)",
       1,
       [](auto& s) { s.sv_analysis = 0; },
       {"Es wurde keine SVES-Analyse für diese Aufnahme vorgenommen."},
       {"SVES Analyse"}},
      // Words that are no names stay in lower case mid-sentence; a found run and its longest
      // episode are two sentences.
      {"lower case and no comma splice",
       0,
       [](auto& s) { s.bradys = 0; },
       {"There were 9 tachycardias. The longest tachycardia episode was 1 min. 28 sec. and occurred",
        "There were no bradycardias.", "9 were VES tachycardias.", "The longest VES tachycardia episode",
        "There were 9 episodes of (>20%) absolute arrhythmia detected."},
       {"Tachycardia", "Bradycardia", "Absolute", ", the longest"}},
      // A single episode is no longest one.
      {"one tachycardia and one bradycardia",
       0,
       one_episode_each,
       {"There was 1 tachycardia. The tachycardia episode lasted 1 min. 28 sec. and occurred on Nov 2 at "
        "6:45 PM.",
        "There was 1 bradycardia. The bradycardia episode lasted 44.5 sec.",
        "The VES tachycardia episode lasted 1.9 sec. with a rate of 189 BPM",
        "The SV tachycardia episode lasted 13.1 sec. with a rate of 190 BPM"},
       {"longest"}},
      {"one tachycardia and one bradycardia (de)",
       1,
       one_episode_each,
       {"Es wurde 1 Tachykardie gefunden. Die Tachykardie-Episode dauerte 1 Minute 28 Sekunden und trat am "
        "2. November um 18:45 h auf.",
        "Es wurde 1 Bradykardie gefunden. Die Bradykardie-Episode dauerte 44,5 Sek.",
        "Die VTach-Episode dauerte 1,9 Sek. mit einer Herzfrequenz von 189 Schlägen pro Minute",
        "Die SV-Tachykardie-Episode dauerte 13,1 Sek. mit einer Herzfrequenz von 190 Schlägen pro Minute"},
       {"längste Tachykardie", "längste Bradykardie", "längste VTach", "längste SV", "längste Pause"}},
      // Both languages name the day before the time in every sentence, English with the month first
      // as the head's date.
      {"day before time (en)",
       0,
       [](auto&) {},
       {"The patient's recording was started on Nov 1, 2002 at 6:30 PM.",
        "The minimum heart rate was 30 BPM on Nov 1 at 9:16 PM.",
        "The maximum heart rate was 90 BPM on Nov 1 at 10:06 PM.",
        "The longest pause was 5 min. 24 sec. and occurred on Nov 1 at 9:14 PM."},
       {" PM on ", " AM on ", "1 Nov"}},
      {"day before time (de)",
       1,
       [](auto&) {},
       {"Die niedrigste Frequenz war 30 Schläge pro Minute am 1. November um 21:16 h.",
        "Die höchste Frequenz war 90 Schläge pro Minute am 1. November um 22:06 h."},
       {" h am "}},
      // The letter's date and the birth date as the report's pages write dates.
      {"dates as on the pages (en)",
       0,
       [](auto&) {},
       {"03/04/2026", "DOB: 12/23/1948"},
       {"4 Mar 2026", "23 Dec"}},
      {"dates as on the pages (de)", 1, [](auto&) {}, {"04.03.2026", "Geb.: 23.12.1948"}, {}},
      {"one ST channel", 0, [](auto& s) { s.st_channel_count = 1; }, {"channel 1."}, {"channel 2"}},
      {"ST trend off (de)",
       1,
       [](auto& s) {
         // Channel 1 is off and channel 2 on. The first channel then gets the sentence that no
         // analysis was made, and its depth of 2,0 mm must not appear anywhere.
         s.st_trend_on = {0, 1};
       },
       {"In Kanal 1 wurde keine ST-Analyse durchgeführt.In Kanal 2 wurden mehrfach"},
       {"2,0 mm"}},
      {"no beats",
       0,
       [](auto& s) { s.beats = 0; },
       {"Total QRS count for this recording was 1.", "That is 800.0% of the QRS count total."},
       {}},
      {"no beats (de)",
       1,
       [](auto& s) { s.beats = 0; },
       {"Die Gesamtzahl der QRS-Komplexe während der Aufnahme betrug 1.",
        "Das entspricht 800,0\u00a0% der QRS-Gesamtzahl.",
        "Es traten 2.656 Artefakte auf, was 265600,0\u00a0% der Gesamtzahl der QRS-Komplexe entspricht."},
       {}},
      // Channel 1 has one episode, channel 2 three: the words agree with each count.
      {"initial ST limits",
       0,
       [](auto&) {},
       {"One ST depression episode (>1.0 mm) was detected in channel 1.",
        "Multiple ST depression episodes (>1.0 mm) were detected in channel 2."},
       {}},
      {"initial ST limits (de)",
       1,
       [](auto&) {},
       {"In Kanal 1 wurde eine ST-Senkung (>1,0 mm) detektiert.",
        "In Kanal 2 wurden mehrfach ST-Senkungen (>1,0 mm) detektiert."},
       {}},
      {"no ST episode",
       0,
       [](auto& s) { s.st_episodes_first_kind = 0; },
       {"No ST depression episodes (>1.0 mm) were detected in channel 1."},
       {}},
      {"no ST episode (de)",
       1,
       [](auto& s) { s.st_episodes_first_kind = 0; },
       {"In Kanal 1 wurden keine ST-Senkungen (>1,0 mm) detektiert."},
       {}},
      {"ST limit per channel",
       0,
       [](auto& s) {
         // These are choices and not millimetres: choice 2 is written as 3.0 mm and choice 0 as
         // 1.0 mm. Different values for the two channels show that each sentence uses its own
         // channel's limit.
         s.st_threshold_choice = {2, 0};
       },
       {"(>3.0 mm) was detected in channel 1.", "(>1.0 mm) were detected in channel 2."},
       {}},
      {"three-line medication",
       0,
       [](auto& s) { s.medication = "A\r\rB\rC"; },
       {"following medications: A, B, C\r"},
       {}},
      // Without a sex the letter speaks of the person it began with, never of "der Patient".
      {"no sex: the person throughout (de)",
       1,
       [](auto& s) { s.sex = 0; },
       {"Es handelt sich um eine", "Die Person löste während des Tests 5 Marker aus.",
        "Die Person nimmt folgende Medikamente: MyMedication"},
       {"Der Patient", "Die Patientin"}},
      {"no sex: the patient throughout (en)",
       0,
       [](auto& s) { s.sex = 0; },
       {"The patient initiated 5 markers during the test.",
        "The patient is taking the following medications: MyMedication"},
       {}},
      {"a woman (de)",
       1,
       [](auto& s) { s.sex = 1; },
       {"Die Patientin löste während des Tests", "Die Patientin nimmt folgende Medikamente"},
       {"Der Patient ", "Die Person"}},
      {"a man (de)",
       1,
       [](auto& s) { s.sex = 2; },
       {"Der Patient löste während des Tests", "Der Patient nimmt folgende Medikamente"},
       {"Die Patientin", "Die Person"}},
      // A depression is told by its depth, whatever sign the ST level had.
      {"depression without a minus (de)",
       1,
       [](auto& s) {
         // Both channels get a negative level. The letter writes the size alone, since "Senkung"
         // already says the direction, so -2.0 becomes 2,0 mm.
         s.st_max_depth_mm = {-2.0, -2.5};
       },
       {"Die größte Senkung von 2,0 mm", "Die größte Senkung von 2,5 mm"},
       {"-2,"}},
      {"depression without a minus (en)",
       0,
       [](auto& s) {
         // The same levels as in the German row above, as the English sentence has to drop the
         // sign too.
         s.st_max_depth_mm = {-2.0, -2.5};
       },
       {"The maximum depression of 2.0 mm", "The maximum depression of 2.5 mm"},
       {"-2."}},
      // German sets a percent sign apart from its number, English writes them together.
      {"percent (de)",
       1,
       [](auto&) {},
       {"was 3,1\u00a0% der Gesamtzahl", "(>20\u00a0%) absoluter Arrhythmie"},
       {"3,1%", "20%"}},
      {"percent (en)", 0, [](auto&) {}, {"which is 3.1% of the total", "(>20%) absolute arrhythmia"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comes first in each round: a row's changes would otherwise leak into the next one, and the
    // language set below would be lost.
    ResetNarrativeTestData();
    NarrativeTestData().language = c.language;
    c.set(NarrativeTestData());
    std::string text;
    // Puts back the '\r' that Paragraphs() took off, so that a row can tell a sentence at the end
    // of a paragraph from one followed by more text.
    for (const auto& p : MakeText(0)) text += p + "\r";
    for (const auto& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const auto& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

// The patient's paragraph in each language for each sex, with and without age and pacemaker: a
// sentence that would say nothing is left out, the rest keeps its grammar.
TEST_F(NarrativeLetterTest, PatientParagraphFollowsSexAgeAndPacemaker) {
  // The paragraph is compared as a whole, so a leftover space or an extra sentence fails too. Sex
  // 1 is female and 2 is male. Value 0, and also 3 in the last row, give the neutral person.
  struct Case {
    int language;
    int sex;
    // An empty string means the age is not known. With sex 0 and no pacemaker the first sentence
    // would then say nothing and is dropped; with a pacemaker it stays as "a person who wears a
    // pacemaker".
    const char* age;
    int pacemaker;
    const char* paragraph;
  };
  const Case kCases[] = {
      {0, 1, "53", 0,
       "The patient is a 53-year-old female. The patient is --\u00a0cm tall and weighs 89\u00a0kg."},
      {0, 0, "", 1,
       "The patient is a person who wears a pacemaker. The patient is --\u00a0cm tall and weighs "
       "89\u00a0kg."},
      {0, 0, "", 0, "The patient is --\u00a0cm tall and weighs 89\u00a0kg."},
      {0, 2, "", 0, "The patient is a male. The patient is --\u00a0cm tall and weighs 89\u00a0kg."},
      {1, 1, "53", 1,
       "Die Patientin ist eine 53-jährige Frau mit Herzschrittmacher. Sie ist --\u00a0cm groß und wiegt "
       "89\u00a0kg."},
      {1, 1, "", 0, "Die Patientin ist eine Frau. Sie ist --\u00a0cm groß und wiegt 89\u00a0kg."},
      {1, 2, "", 1,
       "Der Patient ist ein Mann mit Herzschrittmacher. Er ist --\u00a0cm groß und wiegt 89\u00a0kg."},
      {1, 0, "53", 0,
       "Es handelt sich um eine 53-jährige Person. Die Person ist --\u00a0cm groß und wiegt 89\u00a0kg."},
      {1, 3, "", 0, "Die Person ist --\u00a0cm groß und wiegt 89\u00a0kg."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.paragraph);
    ResetNarrativeTestData();
    NarrativeTestSet& set = NarrativeTestData();
    set.language = c.language;
    set.sex = c.sex;
    set.age = c.age;
    set.pacemaker = c.pacemaker;
    // An empty height is written as "--" before the unit, so the sentence keeps its form. The
    // weight stays at the test set's 89.
    set.height.clear();
    const std::vector<std::string> paragraphs = MakeText(0);
    EXPECT_NE(std::find(paragraphs.begin(), paragraphs.end(), c.paragraph), paragraphs.end())
        << Joined(paragraphs);
  }
}

// Every sex with the birth date known and unknown, in both languages: the patient line's date and
// the patient's paragraph as a physician reads them. A sentence never starts with a pronoun that
// nothing before it names, and the pronoun agrees with the noun it takes up.
TEST_F(NarrativeLetterTest, PatientForEverySexWithAndWithoutBirthDate) {
  // Holds both languages side by side, so the two texts for one patient can be compared. The loop
  // below turns each row into two cases, 6 rows into 12.
  struct Row {
    int sex;
    bool born_known;
    const char* english;
    const char* german;
  };
  const Row kRows[] = {
      {0, true, "The patient is a 75-year-old person. The patient is 170\u00a0cm tall and weighs 70\u00a0kg.",
       "Es handelt sich um eine 75-jährige Person. Die Person ist 170\u00a0cm groß und wiegt 70\u00a0kg."},
      {0, false, "The patient is 170\u00a0cm tall and weighs 70\u00a0kg.",
       "Die Person ist 170\u00a0cm groß und wiegt 70\u00a0kg."},
      {1, true, "The patient is a 75-year-old female. The patient is 170\u00a0cm tall and weighs 70\u00a0kg.",
       "Die Patientin ist eine 75-jährige Frau. Sie ist 170\u00a0cm groß und wiegt 70\u00a0kg."},
      {1, false, "The patient is a female. The patient is 170\u00a0cm tall and weighs 70\u00a0kg.",
       "Die Patientin ist eine Frau. Sie ist 170\u00a0cm groß und wiegt 70\u00a0kg."},
      {2, true, "The patient is a 75-year-old male. The patient is 170\u00a0cm tall and weighs 70\u00a0kg.",
       "Der Patient ist ein 75-jähriger Mann. Er ist 170\u00a0cm groß und wiegt 70\u00a0kg."},
      {2, false, "The patient is a male. The patient is 170\u00a0cm tall and weighs 70\u00a0kg.",
       "Der Patient ist ein Mann. Er ist 170\u00a0cm groß und wiegt 70\u00a0kg."},
  };
  struct Case {
    int language;
    int sex;
    bool born_known;
    const char* birth;
    const char* paragraph;
  };
  // Each row in each language, the patient line ending in the language's birth date.
  std::vector<Case> cases;
  // The expected birth date follows from the language and from whether it is known. When it is
  // unknown the label stands alone with its trailing space, and nothing may follow it.
  for (const Row& r : kRows) {
    cases.push_back({0, r.sex, r.born_known, r.born_known ? "DOB: 12/23/1948" : "DOB: ", r.english});
    cases.push_back({1, r.sex, r.born_known, r.born_known ? "Geb.: 23.12.1948" : "Geb.: ", r.german});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paragraph);
    ResetNarrativeTestData();
    NarrativeTestSet& set = NarrativeTestData();
    set.language = c.language;
    set.sex = c.sex;
    set.pacemaker = 0;
    set.height = "170";
    set.weight = "70";
    // The age is a field of its own and is not worked out from the birth date. 12/23/1948 would
    // give 53 on the recording day in 2002 and 77 on the clock's day in 2026, yet the letter has
    // to say 75.
    set.age = c.born_known ? "75" : "";
    // This value stands for an unknown birth date. It is only set when needed, because the reset
    // above has already put the known date back.
    if (!c.born_known) set.birth_date = platform::OleDateTime{2, 0.0};
    const std::vector<std::string> paragraphs = MakeText(0);
    EXPECT_NE(std::find(paragraphs.begin(), paragraphs.end(), c.paragraph), paragraphs.end())
        << Joined(paragraphs);
    // The patient line begins with "Patient" in both languages, whereas the English paragraph
    // about the patient begins with "The patient". The ASSERT below has to come before the
    // iterator is used.
    const auto patient_line = std::find_if(paragraphs.begin(), paragraphs.end(),
                                           [](const std::string& p) { return p.starts_with("Patient"); });
    ASSERT_NE(patient_line, paragraphs.end());
    const std::string& line = *patient_line;
    EXPECT_TRUE(line.ends_with(c.birth)) << line;
  }
}

// The host takes the C locale from the user's environment: the letter's language alone decides how
// its numbers look, never the locale of the process.
TEST_F(NarrativeLetterTest, NumbersFollowTheLetterLanguageNotTheProcessLocale) {
  // Stays in force to the end of the test, so C functions that follow the locale write a decimal
  // comma. The English case shows whether that gets into the letter. The other tests cover the
  // opposite direction, German commas without this locale.
  const testsupport::ScopedCommaDecimalLocale comma;
  struct Case {
    int language;
    std::vector<std::string> present;
  };
  const Case kCases[] = {
      {0, {"using a setting of > 1.5 sec.", "was 44.5 sec. and", "(>1.0 mm)", "2.5 mm", "3.1% of the total"}},
      {1, {"von > 1,5 Sek.", "dauerte 44,5 Sek. und", "(>1,0 mm)", "2,5 mm", "3,1\u00a0% der Gesamtzahl"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.language);
    ResetNarrativeTestData();
    NarrativeTestData().language = c.language;
    const std::string text = Joined(MakeText(0));
    for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  }
}

TEST_F(NarrativeLetterTest, NumbersAndDurations) {
  // Needs no template, clock or test set, as the helpers below work only on their arguments and on
  // the language set with SetGerman().
  CNarrativeLetter letter;
  struct Thousands {
    long long n;
    const char* text;
  };
  // The groups are counted from the right and the sign stays outside them. 999 has no point, 1000
  // is the first number with one, and -1234567 becomes -1.234.567 with no point after the minus.
  for (const Thousands& t : {Thousands{0, "0"},
                             {999, "999"},
                             {1000, "1.000"},
                             {12345, "12.345"},
                             {1234567, "1.234.567"},
                             {-1234567, "-1.234.567"},
                             {2147483647, "2.147.483.647"}}) {
    EXPECT_EQ(CNarrativeLetter::FormatThousands(t.n), t.text);
  }
  struct Duration {
    bool german;
    long long ms;
    const char* text;
  };
  // Up to and including 60000 ms a duration is written in seconds with one decimal; from 60001 ms
  // on it is split into units, and the odd millisecond is dropped. Units that are zero are left
  // out, so 3600000 ms is just "1 Stunde". 90061000 ms is 86400 + 3600 + 60 + 1 seconds, one of
  // each unit, which checks the singular forms.
  for (const Duration& d : {Duration{false, 60000, "60.0 sec."},
                            {false, 60001, "1 min."},
                            {false, 90061000LL, "1 day 1 hour 1 min. 1 sec."},
                            {false, 180122000LL, "2 days 2 hours 2 min. 2 sec."},
                            {true, 3600000, "1 Stunde"},
                            {true, 90061000LL, "1 Tag 1 Stunde 1 Minute 1 Sekunde"},
                            {true, 1078000LL, "17 Minuten 58 Sekunden"},
                            {true, 180122000LL, "2 Tage 2 Stunden 2 Minuten 2 Sekunden"}}) {
    letter.SetGerman(d.german);
    EXPECT_EQ(letter.FormatDurationMs(d.ms), d.text);
  }
  letter.SetGerman(false);
  // Hours run on past 24 in this form: 90061 s is 25 x 3600 + 61 s, hence 25:01:01 and not one day
  // and an hour.
  EXPECT_EQ(letter.FormatDurationSeconds(90061, true), "25:01:01");
  // Half past midnight is where the two clocks differ most: the 12-hour form has to say 12:30 AM
  // and not 0:30 AM, while the German form writes 0:30 without a leading zero.
  platform::LocalDateTime when{2002, 11, 1, 0, 30, 0, 0};
  std::string date, time;
  letter.FormatDateTime(when, &date, &time, true, false);
  EXPECT_EQ(date + " " + time, "11/01/2002 12:30 AM");
  letter.SetGerman(true);
  letter.FormatDateTime(when, &date, &time, true, false);
  EXPECT_EQ(date + " " + time, "01.11.2002 0:30");
  // A caller that wants only the date passes null for the time. The last argument chooses the
  // month written as a word.
  letter.FormatDateTime(when, &date, nullptr, true, true);
  EXPECT_EQ(date, "1. November 2002");

  std::array<std::string, CNarrativeLetter::kMaxLines> lines;
  EXPECT_EQ(CNarrativeLetter::SplitLines("a\r\nb\nc", lines), 3);
  EXPECT_EQ(lines[1] + lines[2], "bc");
  // A break at the end of the text does not open another, empty line.
  EXPECT_EQ(CNarrativeLetter::SplitLines("a\r\n", lines), 1);
  // The result has to stop at the size of the array, however many breaks the text has; writing on
  // would run past the end of lines.
  EXPECT_EQ(CNarrativeLetter::SplitLines(std::string(40, '\n'), lines), CNarrativeLetter::kMaxLines);
}

TEST_F(NarrativeLetterTest, InitialSetAsksOnlyForTheEnglishInsuranceLetter) {
  // The options are not in the order of the letter kinds. Insurance is option 2 here but kind 0 in
  // CreateLetter, and patient is option 3 but kind 1.
  const NarrativeInputs in = NarrativeInputsFromTestSet(NarrativeTestData(), true);
  EXPECT_FALSE(in.german);
  // Options 0..3: referring physician, referred-to physician, insurance, patient.
  EXPECT_EQ((std::array<int, 4>{in.options[0], in.options[1], in.options[2], in.options[3]}),
            (std::array<int, 4>{0, 0, 1, 0}));
  // The threshold is held in tenths of a millimetre, so 10 is the 1.0 mm that the ST sentences
  // print.
  EXPECT_EQ(in.st[0].threshold_tenths_mm, 10);
  EXPECT_EQ(in.st[1].threshold_tenths_mm, 10);
}

TEST_F(NarrativeLetterTest, LetterFileIsPrivateAndTemplateNameIgnoresCase) {
  const fs::path folder = fs::path(testing::TempDir()) / "narrative_case";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Both the name and the extension change case. On a file system that tells case apart the letter
  // is found only if the search ignores it.
  fs::copy_file(kTemplates / "ZK470.let", folder / "zk470.LET");
  CNarrativeLetter letter(nullptr, nullptr, &clock_);
  letter.SetTemplateFolder(folder);
  const std::string path = letter.CreateLetter(2, true, false, true);
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(IsNarrativeTestDataOn());
  EXPECT_EQ(fs::path(path).parent_path(), NarrativeLetterFolder());
  EXPECT_TRUE(fs::path(path).filename().string().starts_with("ZK4"));
  struct stat file {
  }, dir{};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  ASSERT_EQ(::stat(NarrativeLetterFolder().c_str(), &dir), 0);
  // The file must have exactly read and write for its owner. The folder check below only demands
  // that group and others have no rights, and leaves the owner's bits open. Letters hold patient
  // data, so neither may depend on the user's umask.
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.st_mode & 077, 0u);
  DeleteNarrativeLetterFile(path);
  EXPECT_FALSE(fs::exists(path));
  fs::remove_all(folder);
}

// The private folder goes with its last letter; a letter still in it keeps it.
TEST_F(NarrativeLetterTest, TheLetterFolderGoesWithItsLastLetter) {
  CNarrativeLetter letter(nullptr, nullptr, &clock_);
  letter.SetTemplateFolder(kTemplates);
  // Two letters from one object and of different kinds, so both files exist at the same time in
  // the same folder.
  const std::string first = letter.CreateLetter(0, true, false, true);
  const std::string second = letter.CreateLetter(1, true, false, true);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  const fs::path folder = fs::path(first).parent_path();
  EXPECT_EQ(fs::path(second).parent_path(), folder);
  DeleteNarrativeLetterFile(first);
  EXPECT_TRUE(fs::exists(second));
  DeleteNarrativeLetterFile(second);
  EXPECT_FALSE(fs::exists(folder));
  // The remembered path has to be cleared together with the folder, or the next letter would be
  // written to a folder that is gone.
  EXPECT_TRUE(NarrativeLetterFolder().empty());

  // The folder has to be made anew for this letter, and its rights are checked again because they
  // are set on creation.
  const std::string again = letter.CreateLetter(0, true, false, true);
  ASSERT_FALSE(again.empty());
  struct stat dir {};
  ASSERT_EQ(::stat(fs::path(again).parent_path().c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 077, 0u);
  DeleteNarrativeLetterFile(again);
  EXPECT_FALSE(fs::exists(fs::path(again).parent_path()));
}

// A pipe, a folder or a device in place of a template is refused at once, not waited on or read for
// ever; the message names the template and why it cannot be read.
TEST_F(NarrativeLetterTest, TemplateThatIsNoRegularFileIsRefusedAtOnce) {
  const fs::path folder = fs::path(testing::TempDir()) / "narrative_special";
  // Each row puts something other than a file at the template's name. Opening a pipe that has no
  // writer would block, and reading /dev/zero would never end, so a missing check shows up as a
  // test that hangs.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    // The part of the message that changes. The link to a device is described differently from the
    // folder and the pipe.
    const char* cause;
  };
  constexpr const char* kNotAFile =
      "its name is taken by something that is not a file, such as a folder or a pipe";
  const Case cases[] = {
      {"pipe", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, kNotAFile},
      {"folder", [](const fs::path& file) { fs::create_directory(file); }, kNotAFile},
      {"endless device", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row left. For the device only the symbolic link is removed, as
    // remove_all does not follow links.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // An ASSERT inside one of these lambdas leaves only the lambda. If the pipe cannot be made,
    // the failure is recorded and the test still goes on to CreateLetter.
    c.make(folder / "ZK470pdf.let");
    prompt_.ClearLog();
    CNarrativeLetter letter(nullptr, nullptr, &clock_);
    letter.SetTemplateFolder(folder);
    EXPECT_EQ(letter.CreateLetter(0, true, true, true), "");
    // Exactly one message per failed letter. This has to be an ASSERT, because the next check
    // reads the first entry of the log.
    ASSERT_EQ(prompt_.Log().size(), 1u);
    EXPECT_EQ(prompt_.Log()[0].text,
              "Error 2 while creating Narrative Letter\n\nThe letter template " +
                  (folder / "ZK470pdf.let").string() + " cannot be read: " + c.cause +
                  ". Put the template file in its place (the program puts its own there "
                  "when it starts and finds none).");
  }
  fs::remove_all(folder);
}

TEST_F(NarrativeLetterTest, BadTemplateGivesAMessageAndNoLetter) {
  const fs::path folder = fs::path(testing::TempDir()) / "narrative_bad";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The unnamed stream closes at the end of this statement, so the text is on disk before a letter
  // opens it. Only ZK470.let is written; the report form looks for another template and finds
  // none.
  std::ofstream(folder / "ZK470.let") << "Dear patient,\nthis is not rich text.\n";
  struct Case {
    bool letter_form;  // the report template is missing
    bool german;       // the program's language; the test set's letter stays English
    const char* message;
  };
  // A local pack that holds the German report strings. It has to outlive each use as language
  // pack, which is why it is declared outside the loop.
  platform::ResourcePack german("ZK470Ger");
  AddReportResources(german);
  for (const Case& c : {Case{true, false, "Error 2 while creating Narrative Letter"},
                        Case{false, false, "Error 1 while creating Narrative Letter"},
                        Case{true, true, "Fehler 2 beim Erstellen des Arztbriefs"},
                        Case{false, true, "Fehler 1 beim Erstellen des Arztbriefs"}}) {
    SCOPED_TRACE(c.message);
    // Counted before each attempt, so the last check can show that a failed letter leaves no
    // half-written file, even if the folder already held something.
    const size_t before = FileCount(NarrativeLetterFolder());
    prompt_.ClearLog();
    CNarrativeLetter letter(nullptr, nullptr, &clock_);
    letter.SetTemplateFolder(folder);
    // Switches the language of the program, which decides the wording of the message. The test
    // set's language field is left alone, so the two German rows show that the message does not
    // follow the letter.
    platform::Resources().SetLanguagePack(c.german ? &german : nullptr);
    EXPECT_EQ(letter.CreateLetter(0, c.letter_form, false, true), "");
    // Taken back before the first ASSERT below. That ASSERT can leave the test, which would
    // destroy the local pack while it was still installed.
    platform::Resources().SetLanguagePack(nullptr);
    // A failed attempt must not leave a name behind that a caller could go on to open or delete.
    EXPECT_EQ(letter.FileName(0), "");
    ASSERT_EQ(prompt_.Log().size(), 1u);
    EXPECT_TRUE(prompt_.Log()[0].text.starts_with(c.message)) << prompt_.Log()[0].text;
    EXPECT_EQ(FileCount(NarrativeLetterFolder()), before);
  }
  fs::remove_all(folder);
}

}  // namespace
