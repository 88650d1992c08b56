/*
 * Checks the tape read-in from the outside: a scripted program with a chosen exit code and a raw
 * tape file go in, and the returned path, the messages asked and the files in the data folder come
 * out. The read-in tests first write the program and, where the case has one, the raw file, then
 * arm the answer to the patient sheet, and then call the command, because the sheet is modal and
 * is answered from inside that call. The message table is tested apart from this, in both
 * languages and without a document.
 */
#include "core/read_tape_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/date_time_text.h"
#include "dialogs/dialog_resources.h"
#include "dialogs/patient_dialog_resources.h"
#include "dialogs/patient_property_sheet.h"
#include "document/display_mode.h"
#include "document/patient_data.h"
#include "document/recording_data.h"
#include "platform/archive.h"
#include "platform/locale.h"
#include "platform/resources.h"
#include "support/tape_fixture.h"
#include "win/controls.h"
#include "win/win_fixture.h"

namespace {

class ReadTapeCommandTest : public win::testing_support::WinTest, public tapetest::TapeDocFixture {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    platform::ResourcePack& own = platform::Resources().ExePack();
    AddDialogResources(own);
    AddPatientDialogResources(own);
    AddReadTapeResources(own);
    dialogs::SetDialogLocale(&locale_);
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1200, 900}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    // Written before a test runs the command, so the calibration length stored in the settings is
    // the same zero at the start of each test.
    Doc().GetSettings().SetInt(SettingKey::kTapeCalDataLen, 0);
    sheet_shown_ = false;
  }
  void TearDown() override {
    dialogs::SetDialogLocale(nullptr);
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  // The patient sheet, if it comes: the last name typed, then OK (or Cancel).
  void AnswerSheet(bool ok, const std::string& last_name = "Brand") {
    // The wait dialog before it ends by itself when the program does.
    win::Windows().SetModalIdleHandler([this, ok, last_name](win::Window* modal) {
      // The handler is offered whichever window is modal at the moment. Returning false for a
      // window that is not the sheet leaves it unanswered, so the wait dialog stays until the
      // program ends.
      auto* sheet = dynamic_cast<CPatientPropertySheet*>(modal);
      if (sheet == nullptr) return false;
      sheet_shown_ = true;
      auto* edit = sheet->GetActivePage()->Item<win::Edit>(CPatientPropertyPage::kLastNameId);
      EXPECT_NE(edit, nullptr);
      // The null check goes with EXPECT rather than ASSERT because this lambda returns a bool, and
      // a fatal assertion needs a void function. The sheet is still closed below, so a failed
      // lookup does not leave the modal loop waiting.
      if (edit != nullptr) edit->SetTextFromUser(last_name);
      sheet->PressButton(ok ? win::kIdOk : win::kIdCancel);
      return true;
    });
  }

  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Temp().Path() / "data"))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare equal to a
    // literal list. The order is by bytes: digits come before letters and upper case before lower
    // case.
    std::sort(names.begin(), names.end());
    return names;
  }

  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  win::Window main_;
  bool sheet_shown_ = false;
};

TEST(TapeResultMessage, FollowsTheProgramsExitCodes) {
  struct Case {
    int result;
    const char* english;  // nullptr: no message
    const char* german;
  };
  // Codes without a message are not all successes: 2, -1 and 259 give none, just as 0 does. A code
  // that gains a text needs both languages here, since each row is checked once per pack.
  constexpr Case kCases[] = {
      {0, nullptr, nullptr},
      {1, "Can't open output file", "Die Ausgabedatei kann nicht geöffnet werden."},
      {2, nullptr, nullptr},
      {6, "No cassette inserted", "Keine Kassette eingelegt."},
      {10, "Data overflow error (will return 10 if data overflow occurred)",
       "Datenüberlauf (Rückgabewert 10 bei einem Datenüberlauf)"},
      {13, "File write error", "Fehler beim Schreiben der Datei."},
      {17, "File seek error", "Fehler beim Positionieren in der Datei."},
      {19, "File close error", "Fehler beim Schließen der Datei."},
      {20, "Tape positioning error (can't find clear leader)",
       "Fehler beim Positionieren des Bandes (Vorspann nicht gefunden)"},
      {-1, nullptr, nullptr},
      {259, nullptr, nullptr},
  };
  // The packs below live for one pass of the loop, so the registered pointer must go back to the
  // earlier pack before other code looks up a string.
  const platform::ResourcePack* before = platform::Resources().LanguagePack();
  for (const bool german : {false, true}) {
    platform::ResourcePack pack(german ? "ZK470Ger" : "ZK470Eng");
    AddReadTapeResources(pack);
    platform::Resources().SetLanguagePack(&pack);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.result) + (german ? ", German" : ", English"));
      const std::optional<std::string> message = TapeResultMessage(c.result);
      if (c.english == nullptr) {
        EXPECT_FALSE(message.has_value());
      } else {
        // No expected text is empty, so value_or("") turns an absent message into an ordinary
        // comparison failure instead of reading an empty optional.
        EXPECT_EQ(message.value_or(""), german ? c.german : c.english);
      }
    }
  }
  platform::Resources().SetLanguagePack(before);
}

TEST_F(ReadTapeCommandTest, DisabledOnTheRecorderScreenOnly) {
  for (const DisplayMode mode : {DisplayMode::kNone, DisplayMode::kOnlineEcg}) {
    Doc().SetDisplayMode(mode);
    EXPECT_EQ(IsReadTapeEnabled(Doc()), mode != DisplayMode::kOnlineEcg);
  }
}

TEST_F(ReadTapeCommandTest, ProgramErrorShowsItsMessageAndNoSheet) {
  WriteProgram("exit 6");
  // The sheet would be accepted if it came, so the false flag below shows that the exit code alone
  // stopped the read-in, not that a sheet went unanswered.
  AnswerSheet(true);
  EXPECT_EQ(ReadTapeRecording(Doc()), "");
  EXPECT_FALSE(sheet_shown_);
  EXPECT_EQ(MessagesAsked(), (std::vector<std::string>{"No cassette inserted"}));
  EXPECT_TRUE(DataFiles().empty());
}

TEST_F(ReadTapeCommandTest, ConvertedTapeBecomesANewRecording) {
  WriteProgram("exit 0");
  std::vector<uint8_t> dat;
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> block = tapetest::Block(128, 128);
    // Overwrites the first byte of every seventh three-byte group, at offsets 0, 21, 42 and so on,
    // so the block is not one constant level from end to end.
    for (size_t f = 0; f < block.size() / 3; f += 7) block[f * 3] = 250;
    dat.insert(dat.end(), block.begin(), block.end());
  }
  WriteRawFile(dat);
  AnswerSheet(true);
  // The name is built from the surname typed into the sheet and the recording's start, day first:
  // 05-03-2024 here is the same day as the 05.03.2024 read from the stored record below.
  const std::string base = "Brand 05-03-2024 10-00 -----";
  EXPECT_EQ(ReadTapeRecording(Doc()), Data(base + ".QRS"));
  EXPECT_TRUE(sheet_shown_);
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{base + ".QRS", base + ".TAP"}));
  EXPECT_EQ(platform::ReadFileBytes(Data(base + ".TAP")).size(), 2 * tape::kMinuteBytes);

  // Patient and recording record, then the empty beat and event lists.
  const std::vector<uint8_t> qrs = platform::ReadFileBytes(Data(base + ".QRS"));
  // The archive is read front to back, so the patient must be loaded before the recording.
  // Swapping the two loads would take one record's bytes for the other's.
  platform::ArchiveReader ar(qrs, base + ".QRS");
  TPatientData patient(Doc().GetClock());
  patient.Load(ar);
  TRecordingData recording(Doc().GetClock());
  recording.Load(ar);
  EXPECT_EQ(patient.surname, "Brand");
  EXPECT_EQ(recording.GetStartDateText(), "05.03.2024");
  // Times of day are fractions of a day: 7/24 is 07:00 and 22/24 is 22:00. The tolerance allows
  // for rounding in the division.
  EXPECT_NEAR(recording.hrv_window_start.days, 7.0 / 24.0, 1e-9);
  EXPECT_NEAR(recording.hrv_window_end.days, 22.0 / 24.0, 1e-9);
}

TEST_F(ReadTapeCommandTest, SheetCancelledDeletesTheTapeFile) {
  WriteProgram("exit 0");
  WriteRawFile(tapetest::Block(250, 0));
  AnswerSheet(false);
  EXPECT_EQ(ReadTapeRecording(Doc()), "");
  EXPECT_TRUE(DataFiles().empty());
}

// The program reports success but no raw file was written, so there is nothing to move into the
// data folder. The one message must name the tape file, and neither a recording nor a partial file
// may remain.
TEST_F(ReadTapeCommandTest, UnmovableTapeFileMakesNoRecording) {
  WriteProgram("exit 0");
  AnswerSheet(true);
  EXPECT_EQ(ReadTapeRecording(Doc()), "");
  ASSERT_EQ(MessagesAsked().size(), 1u);
  EXPECT_NE(MessagesAsked()[0].find("HOLTER.TAP"), std::string::npos);
  EXPECT_TRUE(DataFiles().empty());
}

// Another recording of the patient and start minute, a file of one in another case, or a link under
// one of its names is never replaced or joined: the new recording takes the next free number.
TEST_F(ReadTapeCommandTest, ReadInNeverReplacesAnotherRecording) {
  const std::string base = "Brand 05-03-2024 10-00 -----";
  struct Case {
    const char* name;
    std::vector<std::string> existing;
    std::string want_base;
  };
  // One taken name is enough to number the whole recording, whichever extension it has and in
  // whatever case. Numbers continue after the highest one present: with 00041.QRS in the folder
  // the next is 00042, although 00001 is free.
  const Case cases[] = {
      {"tape samples of the same name", {base + ".TAP"}, "00001"},
      {"read from a card", {base + ".QRS", base + ".CMP"}, "00001"},
      {"older lower-case document", {base + ".qrs"}, "00001"},
      {"voice only", {base + ".Pid"}, "00001"},
      {"after the highest number", {base + ".qrs", "00041.QRS"}, "00042"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : DataFiles()) std::filesystem::remove(Data(name));
    // The message log would otherwise carry over from the case before, and the check for no
    // messages is meant for this case alone.
    prompt_.ClearLog();
    WriteProgram("exit 0");
    WriteRawFile(tapetest::Block(250, 0));
    // A single byte 9 marks each existing file, so both overwriting it and appending to it would
    // show when the bytes are compared below.
    for (const std::string& name : c.existing) testsupport::WriteBytes(Data(name), {9});
    AnswerSheet(true);
    EXPECT_EQ(ReadTapeRecording(Doc()), Data(c.want_base + ".QRS"));
    EXPECT_TRUE(MessagesAsked().empty());
    EXPECT_EQ(platform::ReadFileBytes(Data(c.want_base + ".TAP")).size(), tape::kMinuteBytes);
    for (const std::string& name : c.existing)
      EXPECT_EQ(platform::ReadFileBytes(Data(name)), (std::vector<uint8_t>{9})) << name;
    // The full listing is compared, so a stray temporary file or a half-renamed pair fails as well
    // as a lost file.
    std::vector<std::string> want = c.existing;
    want.push_back(c.want_base + ".QRS");
    want.push_back(c.want_base + ".TAP");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(DataFiles(), want);
  }
}

// A link planted under a name of the new recording stays as it is and the recording is numbered; what
// it names is never written or created.
TEST_F(ReadTapeCommandTest, ALinkUnderANameOfTheRecordingIsLeftAlone) {
  const std::string base = "Brand 05-03-2024 10-00 -----";
  const std::filesystem::path elsewhere = Temp().Path() / "elsewhere";
  struct Case {
    const char* name;
    std::string link;
    bool dangling;
  };
  const Case cases[] = {
      {"document, to a file elsewhere", base + ".QRS", false},
      {"document, dangling", base + ".QRS", true},
      {"samples, to a file elsewhere", base + ".TAP", false},
      {"samples, dangling", base + ".tap", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a symbolic link removes the link itself and not what it points to, which is why the
    // target folder is cleared separately on the next line.
    for (const std::string& name : DataFiles()) std::filesystem::remove(Data(name));
    std::filesystem::remove_all(elsewhere);
    std::filesystem::create_directories(elsewhere);
    const std::filesystem::path outside = elsewhere / "victim";
    if (!c.dangling) testsupport::WriteBytes(outside, {7, 7, 7});
    // A link can be created without its target. In the dangling cases the target was not written,
    // so a command that opened the link for writing would create it, and the empty-folder check
    // below would catch that.
    std::filesystem::create_symlink(outside, Data(c.link));
    WriteProgram("exit 0");
    WriteRawFile(tapetest::Block(250, 0));
    AnswerSheet(true);
    EXPECT_EQ(ReadTapeRecording(Doc()), Data("00001.QRS"));
    EXPECT_TRUE(std::filesystem::is_symlink(Data(c.link)));
    // The list is already in sorted order, because the digits of 00001 come before the B of the
    // link's name.
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"00001.QRS", "00001.TAP", c.link}));
    if (c.dangling)
      EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    else
      EXPECT_EQ(platform::ReadFileBytes(outside), (std::vector<uint8_t>{7, 7, 7}));
  }
}

}  // namespace
