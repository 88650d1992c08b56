// The narrative letters outside printing: their export as RTF files, the test-data command, and
// the letter made from an analysed recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/optiontree/option_tree_edit_item.h"
#include "core/narrative_commands.h"
#include "core/resource_packs.h"
#include "core/zk470_view_fixture.h"
#include "core/zk470_view_letter_export.h"
#include "dialogs/narrative_test_data_dlg.h"
#include "dialogs/select_folder_dialog.h"
#include "document/beat_class.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/event.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/recording_data.h"
#include "document/settings_store.h"
#include "document/st_details.h"
#include "platform/resources.h"
#include "reports/narrative_letter.h"
#include "reports/narrative_test_data.h"
#include "reports/report_fixture.h"
#include "reports/richtext/rtf_reader.h"
#include "support/test_recordings.h"
#include "trends/report_values.h"
#include "views/caption_areas.h"
#include "win/prompt.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;
namespace planted = reporttest::planted;

// Templates come from the source tree named by ZK_SOURCE_DIR. OpenRecording stores this folder
// under kDirMain for the export command, while Letter() hands it straight to the letter.
const fs::path kTemplates = fs::path(ZK_SOURCE_DIR) / "data/letters";

// Binary mode keeps the bytes as written, without newline translation. A file that cannot be
// opened reads as an empty string, so it shows up as a failed text search in the calling test.
std::string ReadLetter(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Sentences are looked up in the plain text, since RTF control words may stand in the middle of a
// sentence in the raw file.
std::string LetterText(const std::string& rtf) {
  return richtext::ReadRtf(rtf, "letter").document.PlainText();
}

// directory_iterator gives no fixed order, so the names are sorted to let a test compare the whole
// folder with one list.
std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The test-data set is reached through free functions and outlives a single dialog, so it is reset
// on both sides of each test: after the base is set up, and before the base is torn down.
class NarrativeTest : public ZK470ViewTest {
 protected:
  void SetUp() override {
    ZK470ViewTest::SetUp();
    ResetNarrativeTestData();
  }
  void TearDown() override {
    ResetNarrativeTestData();
    ZK470ViewTest::TearDown();
  }

  // The template folder is written once the document is open. A failed open ends this helper
  // before the setting is made.
  void OpenRecording() {
    const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
    ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
    Pump();
    Doc().GetSettings().SetText(SettingKey::kDirMain, kTemplates.string());
  }

  // The log keeps growing through a test, so the texts come in the order asked and include those
  // of earlier commands in the same test.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : prompt_.Log()) texts.push_back(asked.text);
    return texts;
  }
};

// Letter export

TEST_F(NarrativeTest, LetterExportWritesTheSwitchedOnLettersNumberedInRecipientOrder) {
  // The same command runs three times: into an empty folder, over existing files, and with the
  // folder choice cancelled.
  OpenRecording();
  View().AddLetterExportCommands();
  TPatientData& patient = Doc().GetPatientData();
  patient.first_name = "J.";
  patient.surname = "Roth";
  // The name in the address is what tells the two letters apart below; the patient's own letter
  // must not contain it.
  patient.referring_address = "Dr. Weiss\r\nAm Markt 2";
  // Referring physician and patient letter on, the others off.
  patient.letter_switches[0] = 1;
  patient.letter_switches[1] = 0;
  patient.letter_switches[2] = 0;
  patient.letter_switches[3] = 1;
  const fs::path folder = Folder("letters");
  std::string title;
  std::string button;
  bool choose = true;
  // The folder dialog runs inside ExecuteCommand, so its handling is set up beforehand. The
  // handler returns false for a window that is not the picker and true once it has dealt with it.
  on_idle_ = [&](win::Window* modal) {
    auto* picker = dynamic_cast<CSelectFolderDialog*>(modal);
    if (picker == nullptr) return false;
    // Title and button text are copied out while the dialog is open, to be checked after the
    // command has returned.
    title = picker->GetWindowText();
    button = picker->Item<win::Button>(CSelectFolderDialog::kSelectId)->GetWindowText();
    // choose is captured by reference, so changing it later turns this same handler from picking
    // the folder to cancelling.
    if (!choose) {
      picker->EndDialog(win::kIdCancel);
      return true;
    }
    picker->Item<win::Edit>(CSelectFolderDialog::kFolderEditId)->SetTextFromUser(folder.string());
    EXPECT_TRUE(picker->Select());
    return true;
  };
  ASSERT_TRUE(Enabled(export_cmd::kLetterExport));
  EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kLetterExport));
  Pump();
  EXPECT_EQ(title, "Export To");
  EXPECT_EQ(button, "Export");
  const std::string base = LetterExportBaseName(patient, Doc().GetRecordingData());
  // The base becomes part of a file name, so the dot of the first name must not survive in it:
  // "J." and "Roth" give "J- Roth ".
  EXPECT_EQ(base.find_first_of(".:"), std::string::npos) << base;
  EXPECT_TRUE(base.starts_with("J- Roth ")) << base;
  // Comparing the full listing shows both that the two switched-on letters are there, numbered
  // without a gap, and that nothing else was written.
  ASSERT_EQ(FileNames(folder), (std::vector<std::string>{base + "1.rtf", base + "2.rtf"}));
  // 1 is the patient's letter (kind 1), 2 the referring physician's (kind 3): the address block
  // of each names its recipient.
  const std::string first = LetterText(ReadLetter(folder / (base + "1.rtf")));
  const std::string second = LetterText(ReadLetter(folder / (base + "2.rtf")));
  EXPECT_NE(first.find("J. Roth"), std::string::npos);
  EXPECT_EQ(first.find("Dr. Weiss"), std::string::npos);
  EXPECT_NE(second.find("Dr. Weiss"), std::string::npos);
  // Nothing is asked when no file is in the way. This also means that the messages counted after
  // the second export all belong to that export.
  EXPECT_TRUE(Messages().empty());
  // No letter files are left behind: the private folder went with the last of them.
  EXPECT_TRUE(NarrativeLetterFolder().empty());

  // Again: both exist; No keeps the first and says so, Cancel keeps the second silently.
  std::ofstream(folder / (base + "1.rtf")) << "old";
  // Answers are used in the order queued: No goes to the question about file 1, Cancel to the one
  // about file 2. The text "old" marks file 1, so a rewrite would be noticed.
  prompt_.QueueAnswer(win::kIdNo);
  prompt_.QueueAnswer(win::kIdCancel);
  EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kLetterExport));
  Pump();
  EXPECT_EQ(ReadLetter(folder / (base + "1.rtf")), "old");
  EXPECT_EQ(LetterText(ReadLetter(folder / (base + "2.rtf"))), second);
  const std::vector<std::string> shown = Messages();
  // The three are the question for file 1, the error that follows No, and the question for file 2.
  // Cancel adds no fourth.
  ASSERT_EQ(shown.size(), 3u);
  // The path follows the message text directly, with no space or line break between them.
  EXPECT_EQ(shown[1], "Error while Writing File" + (folder / (base + "1.rtf")).string());

  // A cancelled folder choice writes nothing.
  fs::remove_all(folder);
  // The folder is emptied and made again, so a file found in it afterwards could only come from
  // the cancelled run.
  fs::create_directories(folder);
  choose = false;
  EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kLetterExport));
  // The handler holds references to locals of this test and is taken off before they go out of
  // scope.
  on_idle_ = nullptr;
  EXPECT_TRUE(fs::is_empty(folder));
}

// The command is checked in three states. The recording stays open for the last one, so the online
// display mode alone is what switches it off.
TEST_F(NarrativeTest, LetterExportIsOffWithoutARecordingAndOnline) {
  View().AddLetterExportCommands();
  EXPECT_FALSE(Enabled(export_cmd::kLetterExport));
  OpenRecording();
  EXPECT_TRUE(Enabled(export_cmd::kLetterExport));
  Doc().SetDisplayMode(DisplayMode::kOnlineEcg);
  EXPECT_FALSE(Enabled(export_cmd::kLetterExport));
}

// Test-data command

TEST_F(NarrativeTest, TestDataDialogStoresOnGenerateAndChangesNothingOnCancel) {
  // The edit control separates lines with "\r\n", whereas the stored set uses a single "\r"; the
  // test follows the address through both conversions.
  const std::string three_lines = "Praxis\r\nHauptstr. 1\r\nBerlin";
  struct Case {
    int button;
    int result;
  };
  // The set is reset at the start of each round, but Generate has to come last: the address it
  // stores is what the dialog shows again after the loop.
  for (const Case c :
       {Case{TNarrativeTestDataDlg::kCancelId, 2}, Case{TNarrativeTestDataDlg::kGenerateId, 1}}) {
    SCOPED_TRACE(c.result);
    ResetNarrativeTestData();
    std::string shown;
    on_idle_ = [&](win::Window* modal) {
      auto* dialog = dynamic_cast<TNarrativeTestDataDlg*>(modal);
      if (dialog == nullptr) return false;
      // The row is read before the edit is changed, so this is the text built from the stored set
      // and not the one typed below.
      shown = dialog->RowText(2);
      auto* office = dynamic_cast<controls::COptionTreeEditItem*>(dialog->RowItem(2));
      EXPECT_NE(office, nullptr);
      if (office != nullptr) office->GetEdit().SetWindowText(three_lines);
      auto* last_name = dynamic_cast<controls::COptionTreeEditItem*>(dialog->RowItem(4));
      if (last_name != nullptr) last_name->GetEdit().SetWindowText("Other");
      // The click closes the dialog and determines what EditNarrativeTestData returns: 2 for
      // Cancel, 1 for Generate.
      dynamic_cast<win::Button*>(dialog->GetDlgItem(c.button))->Click();
      return true;
    };
    EXPECT_EQ(EditNarrativeTestData(), c.result);
    on_idle_ = nullptr;
    // The stored set's three lines show as three lines.
    EXPECT_EQ(shown, "Office Name\r\nOffice Street\r\nOffice Town");
    const NarrativeTestSet& set = NarrativeTestData();
    if (c.result == 2) {
      // Both fields were edited before Cancel too, so equality with a default-constructed set
      // shows that the edits were dropped.
      EXPECT_EQ(set.office_address, NarrativeTestSet{}.office_address);
      EXPECT_EQ(set.last_name, NarrativeTestSet{}.last_name);
    } else {
      // Each "\r\n" typed is stored as "\r", so the three lines keep two separators of one
      // character each.
      EXPECT_EQ(set.office_address, "Praxis\rHauptstr. 1\rBerlin");
      EXPECT_EQ(set.last_name, "Other");
    }
  }
  // Shown again: the address typed on three lines comes back on three lines.
  std::string shown;
  // This round only reads the row and then cancels, leaving the stored set as Generate left it.
  on_idle_ = [&](win::Window* modal) {
    auto* dialog = dynamic_cast<TNarrativeTestDataDlg*>(modal);
    if (dialog == nullptr) return false;
    shown = dialog->RowText(2);
    dynamic_cast<win::Button*>(dialog->GetDlgItem(TNarrativeTestDataDlg::kCancelId))->Click();
    return true;
  };
  EXPECT_EQ(EditNarrativeTestData(), 2);
  on_idle_ = nullptr;
  EXPECT_EQ(shown, three_lines);
}

// The dialog takes nothing from the chosen language: the windows under it, painted while it is
// open, keep loading their texts from that language's pack.
TEST_F(NarrativeTest, TheWindowsUnderTheTestDataDialogKeepTheirLanguage) {
  platform::Resources().SetLanguagePack(FindLanguagePack("ZK470Ger"));
  std::string caption;
  on_idle_ = [&](win::Window* modal) {
    auto* dialog = dynamic_cast<TNarrativeTestDataDlg*>(modal);
    if (dialog == nullptr) return false;
    // Loading a string from inside the modal loop stands in for a window repainting under the
    // dialog. The check after closing covers a language changed on the way out.
    caption = platform::LoadString(kCaptionStringId);
    dynamic_cast<win::Button*>(dialog->GetDlgItem(TNarrativeTestDataDlg::kCancelId))->Click();
    return true;
  };
  EXPECT_EQ(EditNarrativeTestData(), 2);
  on_idle_ = nullptr;
  EXPECT_EQ(caption, "Uhrzeit");
  EXPECT_EQ(platform::LoadString(kCaptionStringId), "Uhrzeit");
  // The chosen pack belongs to the shared resources and not to this fixture, so it is taken out
  // again here.
  platform::Resources().SetLanguagePack(nullptr);
}

// The letter of an analysed recording

constexpr int kHours = 2;

// Tests here work on the planted recording, whose counts and episode times can be computed, in
// place of the synthetic one from OpenRecording. A fatal failure in SetUp keeps the test body from
// running.
class RecordingLetterTest : public NarrativeTest {
 protected:
  void SetUp() override {
    NarrativeTest::SetUp();
    ASSERT_TRUE(planted::OpenPlantedRecording(Doc(), kHours));
  }

  // The physician's letter (all sections on by default) as plain text.
  std::string Letter() {
    // Values and letter are built anew on each call, so a test can change a setting and call again
    // to see its effect.
    TReportValues values(Doc());
    CNarrativeLetter letter(&Doc(), &values, &clock_);
    letter.SetTemplateFolder(kTemplates);
    const std::string path = letter.CreateLetter(2, true, false, false);
    EXPECT_FALSE(path.empty());
    // With test data on, the sentences would not speak for the recording, so the letter counts
    // only if it is off.
    EXPECT_FALSE(IsNarrativeTestDataOn());
    // The text has to be read before the file is deleted on the next line.
    const std::string text = LetterText(ReadLetter(path));
    DeleteNarrativeLetterFile(path);
    return text;
  }
};

// "9:31 AM" of a time seconds after the planted start (08:00).
std::string ClockText(int seconds_after_start) {
  // Seconds are cut off, not rounded: 4210 s is 70 whole minutes, 480 + 70 = 550, which gives
  // "9:10 AM".
  const int minutes = 8 * 60 + seconds_after_start / 60;
  const int hour = minutes / 60 % 24;
  // Hours 0 and 12 both show as 12 on a twelve-hour clock. Only the minutes are padded to two
  // digits.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  std::ostringstream out;
  out << hour12 << ':' << (minutes % 60 < 10 ? "0" : "") << minutes % 60 << (hour < 12 ? " AM" : " PM");
  return out.str();
}

// Expected counts are computed from the planted pattern for kHours, so they follow a change of
// either.
std::string Count(int code) { return std::to_string(planted::PlantedTotal(code, kHours)); }

TEST_F(RecordingLetterTest, SentencesCarryTheRecordingsCountsAndTimes) {
  const planted::Episode tachy = planted::PlantedEpisode(kClassTachycardia, kHours);
  const planted::Episode brady = planted::PlantedEpisode(kClassBradycardia, kHours);
  const planted::Episode arrhythmia = planted::PlantedEpisode(kClassArrhythmia, kHours);
  // The sentences below spell these lengths out: 92 s is "1 min. 32 sec.", 88 s is "1 min. 28
  // sec." and 156 s is "00:02:36". If the planted data changes, the test stops here and not at a
  // puzzling text mismatch.
  ASSERT_EQ(tachy.duration_s, 92);
  ASSERT_EQ(brady.duration_s, 88);
  ASSERT_EQ(arrhythmia.duration_s, 156);
  const std::string text = Letter();
  const std::vector<std::string> expected = {
      "The patient's recording was started on Jan 15, 2024 at 8:00 AM.",
      "Recording time was 2 hours.",
      "The minimum heart rate was 38 BPM on Jan 15 at " + ClockText(planted::SlowStretchStart(kHours)) + ".",
      "The maximum heart rate was 150 BPM on Jan 15 at " + ClockText(planted::FastStretchStart(kHours)) + ".",
      "There were " + Count(kClassArtefact) + " artefact triggers",
      "The patient initiated " + Count(kClassMarker) + " markers during the test.",
      "There were " + Count(kClassPause) + " pauses detected using a setting of > 2.0 sec.",
      "There were " + Count(kClassTachycardia) +
          " tachycardias. The longest tachycardia episode was 1 min. 32 sec. " +
          "and occurred on Jan 15 at " + ClockText(tachy.start_s) + ".",
      "There were " + Count(kClassBradycardia) +
          " bradycardias. The longest bradycardia episode was 1 min. 28 sec. " +
          "and occurred on Jan 15 at " + ClockText(brady.start_s) + ".",
      "There were " + Count(kClassVES) + " VES.",
      "Of these VES, " + Count(kClassVCouplet) + " were couplets, " + Count(kClassVTriplet) +
          " were triplets, and " + Count(kClassVTachycardia) + " were VES tachycardias.",
      "There were " + Count(kClassSVES) + " SVES.",
      "Of these SVES, " + Count(kClassSVCouplet) + " were couplets, " + Count(kClassSVTriplet) +
          " were triplets, and " + Count(kClassSVTachycardia) + " were SV tachycardias.",
      "There were " + Count(kClassArrhythmia) + " episodes of (>35%) absolute arrhythmia detected.",
      // The longest episode needs the episode pass; read before it, every episode lasted 1 s.
      "per hour lasting 00:02:36,",
  };
  // EXPECT lets the loop go on, so one run reports every sentence that is missing.
  for (const std::string& sentence : expected) EXPECT_NE(text.find(sentence), std::string::npos) << sentence;
}

// Episodes are counted over the hours of the recording, per channel of the ST table; the deepest
// one is named with its depth and time.
TEST_F(RecordingLetterTest, StSentencesCountEpisodesOfEachChannelsKind) {
  document::ChannelSet& st_set = document::Context().g_STChannels;
  st_set.count = 2;
  st_set.channels[0] = 0;
  st_set.channels[1] = 1;
  // Both trends must be on at first: a channel whose trend is off gets the "No ST-analysis"
  // sentence, as the end of this test shows.
  Doc().GetSettings().SetInt(SettingKey::kSTTrendOn0, 1);
  Doc().GetSettings().SetInt(SettingKey::kSTTrendOn1, 1);
  // Two episodes of the first channel's kind, in different hours; none of the second's.
  const int kind = CZK470Doc::STAnalyzeChIndex2EQRSType(0);
  // If both channels had the same kind, the events appended below would count for the second
  // channel too, and its "No ST depression episodes" could not hold.
  ASSERT_NE(kind, CZK470Doc::STAnalyzeChIndex2EQRSType(1));
  constexpr int32_t kRate = planted::kRate;
  // Positions are seconds times kRate. The episodes start at 8:10 and 9:10 and last 60 s each.
  for (const int32_t at_s : {600, 4200})
    Doc().GetEventList().Append(TEvent(at_s * kRate, (at_s + 60) * kRate, static_cast<uint8_t>(kind)));
  // This detail describes the second episode, from 4200 s to 4260 s, with its extreme 10 s in. The
  // level of -2.5 is reported as a depression of 2.5 mm, without the sign.
  TSTDetail deepest;
  deepest.points[TSTDetail::kOnset].position = 4200 * kRate;
  deepest.points[TSTDetail::kExtreme].position = 4210 * kRate;
  deepest.points[TSTDetail::kExtreme].level = -2.5;
  deepest.points[TSTDetail::kEnd].position = 4260 * kRate;
  TRecordingData& record = Doc().GetRecordingData();
  record.st_episodes[0].Add(deepest);
  // The same position as the extreme point above; 4210 s after 8:00 is the 9:10 AM in the
  // sentence.
  record.deepest_st_position[0] = 4210 * kRate;

  std::string text = Letter();
  EXPECT_NE(text.find("Multiple ST depression episodes"), std::string::npos) << text;
  EXPECT_NE(
      text.find(
          "were detected in channel 1. The maximum depression of 2.5 mm occurred on Jan 15 at 9:10 AM."),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("No ST depression episodes"), std::string::npos) << text;
  EXPECT_NE(text.find("were detected in channel 2."), std::string::npos) << text;

  // A channel that was not analysed must read differently from one analysed without a finding, so
  // only the switch changes between the two letters.
  Doc().GetSettings().SetInt(SettingKey::kSTTrendOn1, 0);
  text = Letter();
  EXPECT_NE(text.find("No ST-analysis has been performed in channel 2."), std::string::npos) << text;
}

TEST_F(RecordingLetterTest, HeightAndWeightTakeTheUnitsOfTheSetting) {
  TPatientData& patient = Doc().GetPatientData();
  patient.height = 180;
  patient.weight = 75;
  struct Case {
    int units;
    const char* sentence;
  };
  const Case kCases[] = {
      {0, "is 180.0\u00a0cm tall and weighs 75.0\u00a0kg."},
      {1, "is 180.0\u00a0in tall and weighs 75.0\u00a0lb."},
      {2, "is 180.0\u00a0 tall and weighs 75.0\u00a0."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.units);
    Doc().GetSettings().SetInt(SettingKey::kUnits, c.units);
    const std::string text = Letter();
    EXPECT_NE(text.find(c.sentence), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace coretest
