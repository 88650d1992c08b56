/*
 * Drives the patient property sheet through scripted modal loops and checks what an edit leaves in
 * the document, in the files on disk and in the hints sent to the view. A test hands over its
 * steps first, because the modal call does not return until a step or helper has closed the sheet;
 * the assertions then run on what the steps captured and on the document. Most tests go through
 * EditWith or EditPatientData, while those needing a caption suffix or the play button build the
 * sheet themselves and call DoModal. Document, view, prompt log, clock and data folder come from
 * the fixture and are shared by steps and assertions.
 */
#include "dialogs/patient_property_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/patient_dialog_ids.h"
#include "document/display_mode.h"
#include "document/record_format.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "platform/archive.h"
#include "platform/resources.h"
#include "support/comma_decimal_locale.h"
#include "support/patient_sheet_fixture.h"
#include "win/sound/null_audio_backend.h"

namespace {

using dialogs_test::PatientSheetTest;

// The patient record as the ".QRS" on disk holds it.
TPatientData PatientOnDisk(const std::string& qrs, const platform::Clock& clock) {
  // Reads the file into a fresh record instead of asking the open document, so a comparison shows
  // what was really saved and not what is merely held in memory.
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(qrs);
  platform::ArchiveReader ar(bytes, qrs);
  TPatientData patient(clock);
  patient.Load(ar);
  return patient;
}

// A birth date that does not convert becomes a default LocalDateTime, so a comparison with the
// wanted date fails normally instead of reading an empty optional.
platform::LocalDateTime BirthDate(const CZK470Doc& doc) {
  return document::ToLocalDateTime(doc.GetPatientData().birth_date).value_or(platform::LocalDateTime{});
}

TEST_F(PatientSheetTest, NameEditRenamesTheRecordingsFilesAndSavesTheEdit) {
  // The rename has to take a voice file along as well, so one is put beside the recording first.
  // Three arbitrary bytes are enough, since only its name is checked.
  doctest::WriteBytes((std::filesystem::path(data_) / (std::string(kBase) + ".PID")).string(), {1, 2, 3});
  const int result =
      EditWith({[](win::Window* modal) { Type(modal, CPatientPropertyPage::kLastNameId, "Schulz"); }});
  ASSERT_EQ(result, win::kIdOk);
  // Only the surname is typed, so the expected name keeps the first name and the start of 5 March
  // 2024, 10:00.
  const std::string renamed = "Anna Schulz 05-03-2024 10-00 0001-";
  // Both directions are checked for each extension: a copy that left the old file behind would
  // fail as surely as a file that was not moved.
  for (const char* extension : {".QRS", ".CMP", ".PID", ".BAK"}) {
    SCOPED_TRACE(extension);
    EXPECT_TRUE(Exists(renamed + extension));
    EXPECT_FALSE(Exists(std::string(kBase) + extension));
  }
  EXPECT_EQ(doc_->GetPathName(), (std::filesystem::path(data_) / (renamed + ".QRS")).string());
  EXPECT_EQ(doc_->GetPatientData().surname, "Schulz");
  // The rename saved the document with the new name: nothing of the edit is left to lose.
  EXPECT_EQ(PatientOnDisk(doc_->GetPathName(), clock_).surname, "Schulz");
  EXPECT_FALSE(doc_->IsModified());
  // Comparing the whole list also fails on a second or additional hint, not just on a missing one.
  EXPECT_EQ(view_.hints, std::vector<int>{hint::kPatientData});
}

TEST_F(PatientSheetTest, NameEditWhoseRenameFailsLeavesTheDocumentModified) {
  // The name the rename would produce is occupied beforehand, which makes it fail. The recording
  // then keeps its old name, the new surname lives only in memory, and the modified flag is what
  // keeps it from being lost.
  const std::string taken = "Anna Schulz 05-03-2024 10-00 0001-.QRS";
  doctest::WriteBytes((std::filesystem::path(data_) / taken).string(), {9});
  EditWith({[](win::Window* modal) { Type(modal, CPatientPropertyPage::kLastNameId, "Schulz"); }});
  EXPECT_TRUE(Exists(std::string(kBase) + ".QRS"));
  EXPECT_EQ(doc_->GetPatientData().surname, "Schulz");
  EXPECT_TRUE(doc_->IsModified());  // offered for saving on close
}

TEST_F(PatientSheetTest, EveryChangedFieldAloneMarksTheDocumentModified) {
  // One field edit: the index of the page in the sheet, the control on it, the text typed, and
  // whether that field is part of the recording's file name.
  struct Case {
    const char* name;
    int page;
    int id;
    const char* text;
    bool renames;
  };
  // The two start times show where the border lies: file names carry hours and minutes, so
  // 10:00:30 still gives "10-00" and renames nothing, while 10:05 gives "10-05" and does.
  const Case cases[] = {
      {"patient id", 0, CPatientPropertyPage::kPatientIdId, "4711", false},
      {"birth date", 0, CPatientPropertyPage::kBirthDateId, "17.08.1950", false},
      {"station", 0, CPatientPropertyPage::kStationId, "B2", false},
      {"weight", 0, CPatientPropertyPage::kWeightId, "71.5", false},
      {"first name", 0, CPatientPropertyPage::kFirstNameId, "Anne", true},
      {"start time seconds only", 1, CRecordPropertyPage::kStartTimeId, "10:00:30", false},
      {"start time", 1, CRecordPropertyPage::kStartTimeId, "10:05", true},
      {"diagnosis", 3, TDiagnosisPage::kTextId, "Sinus rhythm.", false},
      {"medication", 2, TAssignmentPage::kText3Id, "none", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reopening drops the unsaved edit of the case before, so each case is judged on its own
    // field. After a renaming case the path is already the new one, which is why it is asked for
    // anew and the comparison name is taken only afterwards.
    ASSERT_TRUE(doc_->OnOpenDocument(doc_->GetPathName()));
    doc_->SetModifiedFlag(false);
    const std::string before = doc_->GetPathName();
    EditWith({[&](win::Window* modal) {
      SheetOf(modal).SetActivePage(c.page);
      Type(modal, c.id, c.text);
    }});
    // A rename saves the edit at once; everything else waits for the save on close.
    EXPECT_EQ(doc_->GetPathName() != before, c.renames);
    EXPECT_EQ(doc_->IsModified(), !c.renames);
  }
}

// A pacemaker ticked for a recording made without the recorder's pacemaker detection changes no
// analysis of it: the user is told so where the pacemaker was given, in the chosen language.
TEST_F(PatientSheetTest, APacemakerGivenToARecordingWithoutDetectionIsExplained) {
  platform::ResourcePack german("ZK470Ger");
  AddPatientDialogResources(german);
  struct Case {
    const char* name;
    // No pack selects the built-in English texts.
    const platform::ResourcePack* pack;
    int32_t detection;
    const char* want;  // the message's start; none for nullptr
  };
  const Case kCases[] = {
      {"English, recorded without detection", nullptr, 0,
       "The pacemaker analysis is not available for this recording, because it was recorded without "
       "pacemaker "
       "detection"},
      {"German, recorded without detection", &german, 0,
       "Die Schrittmacheranalyse ist für diese Aufzeichnung nicht verfügbar, weil sie ohne "
       "Schrittmachererkennung aufgezeichnet wurde"},
      {"recorded with detection", nullptr, 1, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    // The click toggles the box, so each case must start unticked: with the 1 left by the previous
    // case it would untick the pacemaker and end at 0. The log is emptied for the same reason, so
    // that the count below covers this case alone.
    doc_->GetPatientData().pacemaker = 0;
    doc_->GetRecordingData().pacemaker_recording = c.detection;
    prompt_.ClearLog();
    EditWith({[](win::Window* modal) {
      SheetOf(modal).GetActivePage()->Item<win::Button>(CPatientPropertyPage::kPacemakerId)->Click();
    }});
    EXPECT_EQ(doc_->GetPatientData().pacemaker, 1);
    // Ticking the pacemaker changes the patient's data only; how the recording was made stays as
    // it was.
    EXPECT_EQ(doc_->GetRecordingData().pacemaker_recording, c.detection);
    const std::vector<std::string> messages = MessagesAsked();
    if (c.want == nullptr) {
      EXPECT_TRUE(messages.empty());
    } else {
      // Stops before messages[0] is read from an empty list, and also rejects a message shown
      // twice.
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0].starts_with(c.want)) << messages[0];
    }
  }
  // Other tests compare with English texts such as "Please enter a number.", so this one ends
  // without a pack, whichever case ran last.
  platform::Resources().SetLanguagePack(nullptr);
}

TEST_F(PatientSheetTest, OkWithoutChangesLeavesTheDocumentAsItWas) {
  doc_->GetPatientData().weight = 70.3;  // no float holds it: the page must not "change" it
  doc_->GetPatientData().height = 181.7;
  doc_->SetModifiedFlag(false);
  const std::string before = doc_->GetPathName();
  EditWith({[](win::Window* modal) {
    for (int page = 0; page < 6; ++page) SheetOf(modal).SetActivePage(page);  // every page read back
  }});
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(doc_->GetPathName(), before);
  // Exact equality is intended: a detour through float would bring 70.3 back as about 70.300003
  // and count as an edit.
  EXPECT_EQ(doc_->GetPatientData().weight, 70.3);
  EXPECT_EQ(doc_->GetPatientData().height, 181.7);
  // OK sends this hint even when nothing was changed.
  EXPECT_EQ(view_.hints, std::vector<int>{hint::kPatientData});
}

// The surname and patient id typed here would otherwise rename the files and mark the document. In
// this mode both still reach the document's data, but neither the files nor the modified flag
// follow.
TEST_F(PatientSheetTest, DisplayMode5RenamesNothingAndMarksNothing) {
  doc_->SetDisplayMode(DisplayMode::kOnlineEcg);
  // Cleared after the mode is set, so that a flag found set at the end can only come from the
  // sheet.
  doc_->SetModifiedFlag(false);
  EditWith({[](win::Window* modal) {
    Type(modal, CPatientPropertyPage::kLastNameId, "Schulz");
    Type(modal, CPatientPropertyPage::kPatientIdId, "4711");
    // Recorder-entry mode: without an address block the address is locked.
    EXPECT_FALSE(
        SheetOf(modal).GetActivePage()->GetDlgItem(CPatientPropertyPage::kAddressId)->IsWindowEnabled());
  }});
  EXPECT_TRUE(Exists(std::string(kBase) + ".QRS"));
  EXPECT_FALSE(Exists("Anna Schulz 05-03-2024 10-00 0001-.QRS"));
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_EQ(doc_->GetPatientData().surname, "Schulz");
  EXPECT_EQ(doc_->GetPatientData().patient_id, "4711");
  EXPECT_EQ(view_.hints, std::vector<int>{hint::kPatientData});
}

TEST_F(PatientSheetTest, BirthDateAfterTodayIsMovedBackAHundredYears) {
  struct Case {
    const char* typed;
    platform::LocalDateTime want;
  };
  // The clock stands at 5 March 2024 and the border is strict: 6 March 2024 goes back to 1924,
  // while 5 March 2024 stays. For a two-digit year the century is chosen first and the result then
  // compared with today, so "25" becomes 2025 and only then 1925.
  const Case cases[] = {
      {"01.01.25", {1925, 1, 1}},    // read as 2025, after 5 March 2024
      {"06.03.2024", {1924, 3, 6}},  // tomorrow
      {"05.03.2024", {2024, 3, 5}},  // today stays
      {"29.02.96", {1996, 2, 29}},   // 30..99 is the 20th century already
      {"17.08.1950", {1950, 8, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EditWith({[&](win::Window* modal) { Type(modal, CPatientPropertyPage::kBirthDateId, c.typed); }});
    EXPECT_EQ(BirthDate(*doc_), c.want);
  }
}

TEST_F(PatientSheetTest, BadEntriesKeepThePageOpenWithTheStandardMessage) {
  bool still_open = false;
  // Each step ends with OK, and the next one runs only because the sheet refused to close. The
  // first is stopped by 31 February, the second corrects the date but spoils the height, and the
  // third corrects that and gets through. Nothing runs until EditPatientData opens the sheet.
  DriveModal({[](win::Window* modal) {
                Type(modal, CPatientPropertyPage::kBirthDateId, "31.02.2001");
                SheetOf(modal).PressButton(win::kIdOk);
              },
              [&](win::Window* modal) {
                still_open = modal->IsWindow();
                Type(modal, CPatientPropertyPage::kBirthDateId, "28.02.2001");
                Type(modal, CPatientPropertyPage::kHeightId, "tall");
                SheetOf(modal).PressButton(win::kIdOk);
              },
              [](win::Window* modal) {
                Type(modal, CPatientPropertyPage::kHeightId, "180");
                SheetOf(modal).PressButton(win::kIdOk);
              }});
  EXPECT_EQ(EditPatientData(*doc_, false), win::kIdOk);
  EXPECT_TRUE(still_open);
  const std::vector<std::string> messages = MessagesAsked();
  // Two refusals give two messages, in the order of the steps; the accepted third OK adds none.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "Please enter a date and/or time.");
  EXPECT_EQ(messages[1], "Please enter a number.");
  EXPECT_EQ(BirthDate(*doc_), (platform::LocalDateTime{2001, 2, 28}));
  EXPECT_EQ(doc_->GetPatientData().height, 180.0);
}

TEST_F(PatientSheetTest, CancelWritesNothing) {
  doc_->SetModifiedFlag(false);
  // A full copy, so the comparison also covers fields that the test does not type into.
  const TPatientData before = doc_->GetPatientData();
  DriveModal({[](win::Window* modal) {
    Type(modal, CPatientPropertyPage::kLastNameId, "Schulz");
    SheetOf(modal).PressButton(win::kIdCancel);
  }});
  EXPECT_EQ(EditPatientData(*doc_, false), win::kIdCancel);
  EXPECT_EQ(doc_->GetPatientData(), before);
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_TRUE(view_.hints.empty());
}

TEST_F(PatientSheetTest, DiagnosisCommandOpensAtTheDiagnosisPageAndThePatientCommandAtThePatientPage) {
  // Starts at a value that is no page index, so a step that did not run cannot pass for a page.
  int first_page = -1;
  DriveModal({[&](win::Window* modal) {
    first_page = SheetOf(modal).GetActiveIndex();
    SheetOf(modal).PressButton(win::kIdCancel);
  }});
  // The second argument picks the opening page: true for the diagnosis page at index 3, false for
  // the patient page at index 0.
  EditPatientData(*doc_, true);
  EXPECT_EQ(first_page, 3);
  DriveModal({[&](win::Window* modal) {
    first_page = SheetOf(modal).GetActiveIndex();
    EXPECT_EQ(modal->GetWindowText(), "Patient Data");
    EXPECT_FALSE(SheetOf(modal).HasApplyButton());
    SheetOf(modal).PressButton(win::kIdCancel);
  }});
  EditPatientData(*doc_, false);
  EXPECT_EQ(first_page, 0);
}

TEST_F(PatientSheetTest, HrvWindowEditSendsItsHint) {
  EditWith({[](win::Window* modal) {
    SheetOf(modal).SetActivePage(4);
    // The page asks for seconds in its format hint, yet the times below are typed without them and
    // must be accepted.
    EXPECT_EQ(SheetOf(modal).GetActivePage()->GetDlgItemText(THRVTimeDlg::kHintId), "[ hh:mm:ss ]");
    Type(modal, THRVTimeDlg::kFirstTimeId, "08:00");
    Type(modal, THRVTimeDlg::kSecondTimeId, "20:30");
  }});
  const TRecordingData& r = doc_->GetRecordingData();
  // Times of day are held as fractions of a day: 08:00 is 8/24, about 0.3333, and 20:30 is
  // 20.5/24, about 0.8542. The tolerance of 1e-9 days is less than a tenth of a millisecond.
  EXPECT_NEAR(r.hrv_window_start.days, 8.0 / 24, 1e-9);
  EXPECT_NEAR(r.hrv_window_end.days, 20.5 / 24, 1e-9);
  // The order counts: the hint for the edited window comes before the one that OK sends in the
  // other tests too.
  EXPECT_EQ(view_.hints, (std::vector<int>{hint::kPatientDataEdited, hint::kPatientData}));
  EXPECT_TRUE(doc_->IsModified());
}

TEST_F(PatientSheetTest, NarrativePageShowsTheAddressChangedOnThePatientPage) {
  std::string shown;
  EditWith({[&](win::Window* modal) {
    Type(modal, CPatientPropertyPage::kAddressId, "Main Street 1\r\nTown");
    // The page is turned before OK, so the address must already have been handed over from the
    // patient page when the letter page fills its text.
    SheetOf(modal).SetActivePage(5);
    shown = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientNarrativePage::kNameAndAddressId);
    auto* check = SheetOf(modal).GetActivePage()->Item<win::Button>(1380);  // patient letter off
    check->Click();
  }});
  EXPECT_EQ(shown, "Anna Meier\r\nMain Street 1\r\nTown");
  // The switch at index 3 belongs to the box clicked above; it was on, so one click leaves it at
  // 0.
  EXPECT_EQ(doc_->GetPatientData().letter_switches[3], 0);
  EXPECT_TRUE(doc_->IsModified());
}

// By keys: Ctrl+Tab turns to the Letter page with the keys on its first field, and Tab goes
// through the page in reading order, the left column down, then the right one.
TEST_F(PatientSheetTest, TabGoesThroughTheLetterPageInReadingOrder) {
  std::vector<gfx::Rect> visited;
  int page = -1;
  DriveModal({[&](win::Window* modal) {
    win::WindowSystem& windows = win::Windows();
    windows.SetKeyDown(win::kVkControl, true);
    // Five presses with Ctrl held lead from page 0 to page 5.
    for (int i = 0; i < 5; ++i) windows.PressKey(win::kVkTab);
    windows.SetKeyDown(win::kVkControl, false);
    page = SheetOf(modal).GetActiveIndex();
    win::Window* letter = SheetOf(modal).GetActivePage();
    // Follows the focus until it leaves the page or returns to the first field, recognised by its
    // rectangle. The limit of 40 ends the walk if neither happens.
    for (int i = 0; i < 40; ++i) {
      const win::Window* focus = windows.GetFocus();
      if (focus == nullptr || !focus->IsSelfOrDescendantOf(letter)) break;
      const gfx::Rect r = focus->GetWindowRectInParent();
      if (!visited.empty() && visited.front() == r) break;
      visited.push_back(r);
      windows.PressKey(win::kVkTab);
    }
    SheetOf(modal).PressButton(win::kIdCancel);
  }});
  EditPatientData(*doc_, false);
  ASSERT_EQ(page, 5);
  // Guards the calls to front() below and rejects a walk that broke off after a few fields, which
  // would satisfy the order checks too easily.
  ASSERT_GE(visited.size(), 10u);
  // The right edge of the first field divides the columns: a field starting before it counts as
  // left, one starting at or beyond it as right.
  const int middle = visited.front().right;
  EXPECT_EQ(visited.front().top, std::min_element(visited.begin(), visited.end(),
                                                  [](const auto& a, const auto& b) { return a.top < b.top; })
                                     ->top)
      << "the keys start at the top";
  // Compares neighbours only. Within a column each field must lie lower than the one before; the
  // step from left to right may jump back up, but a step from right to left is an error.
  for (size_t i = 1; i < visited.size(); ++i) {
    SCOPED_TRACE(i);
    const bool was_left = visited[i - 1].left < middle;
    const bool is_left = visited[i].left < middle;
    EXPECT_FALSE(!was_left && is_left) << "back to the left column";
    if (was_left == is_left) EXPECT_GT(visited[i].top, visited[i - 1].top) << "up the column";
  }
}

TEST_F(PatientSheetTest, CaptionSuffixAndPlayButtonWithoutVoiceFile) {
  struct Case {
    const char* suffix;
    const char* caption;
  };
  // The suffix is a constructor argument, so each case builds its own sheet. It is appended after
  // two spaces, and an empty suffix leaves no trailing blanks.
  for (const Case c : {Case{"", "Patient Data"}, Case{"X", "Patient Data  X"}}) {
    SCOPED_TRACE(c.suffix);
    CPatientPropertySheet sheet(nullptr, doc_->GetPatientData(), doc_->GetRecordingData(), doc_.get(),
                                c.suffix);
    std::string caption;
    // Begins as true, so the check for a disabled button cannot pass unless the step has run.
    bool enabled = true;
    DriveModal({[&](win::Window* modal) {
      caption = modal->GetWindowText();
      enabled = SheetOf(modal).ExtraButton().IsWindowEnabled();
      SheetOf(modal).PressButton(win::kIdCancel);
    }});
    sheet.DoModal();
    EXPECT_EQ(caption, c.caption);
    EXPECT_FALSE(enabled);  // no "PID" beside the recording
  }
}

// One second of the voice files' format at pid.
void WriteVoiceSecond(const std::string& pid) {
  // One byte per sample at 16000 samples a second makes 16000 bytes last one second. The value 128
  // is the middle of unsigned 8-bit sound, hence silence.
  TWaveFormat format;
  format.SetBitsPerSample(8);
  format.SetSampleRate(16000);
  TWaveFile wave(pid, &format);
  std::vector<uint8_t> samples(16000, 128);
  wave.Write(TAudioBuffer(samples.data(), static_cast<int32_t>(samples.size())));
}

TEST_F(PatientSheetTest, VoiceDiaryPlaysToItsEndAndTheButtonFollows) {
  // The voice file beside the recording.
  const std::string pid = (std::filesystem::path(data_) / (std::string(kBase) + ".pid")).string();
  WriteVoiceSecond(pid);
  // Declared before the sheet on purpose: locals are destroyed in reverse order, so the sheet and
  // its sound controller are gone before the backend is taken out and destroyed.
  sound::NullAudioBackend backend;
  sound::ScopedAudioBackend use(backend);
  CPatientPropertySheet sheet(nullptr, doc_->GetPatientData(), doc_->GetRecordingData(), doc_.get(), "");
  EXPECT_EQ(sheet.VoiceFilePath(), pid);  // found whatever the case of its extension
  std::vector<std::string> texts;
  // The second step waits for the notice: the idle handler has nothing to do until it arrives.
  win::Windows().SetModalIdleHandler([&, step = 0](win::Window* modal) mutable {
    if (step == 0) {
      EXPECT_TRUE(sheet.ExtraButton().IsWindowEnabled());
      texts.push_back(sheet.ExtraButton().GetWindowText());
      sheet.ExtraButton().Click();
      texts.push_back(sheet.ExtraButton().GetWindowText());
      step = 1;
      return true;
    }
    // State 1 shows that playing is over, here because the sound ran out; the test without a
    // device finds the same value after a failed opening.
    if (step == 1 && sheet.state == 1) {
      texts.push_back(sheet.ExtraButton().GetWindowText());
      // The first click starts the sound again and the second stops it, so the caption read
      // afterwards is back at Play.
      sheet.ExtraButton().Click();
      sheet.ExtraButton().Click();
      texts.push_back(sheet.ExtraButton().GetWindowText());
      sheet.PressButton(win::kIdCancel);
      step = 2;
      return true;
    }
    return false;
  });
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  // In order: before the click, while playing, after the sound ended by itself, and after starting
  // and stopping by hand.
  EXPECT_EQ(texts, (std::vector<std::string>{"Play", "Stop", "Play", "Play"}));
  EXPECT_GE(backend.PlayedMs(), 1000);
  EXPECT_FALSE(sheet.SoundController().IsPlaying());
}

// A machine without a sound output: the failed opening is said and the button stays Play.
TEST_F(PatientSheetTest, WithoutASoundDeviceThePlayButtonStaysAndTheUserIsTold) {
  WriteVoiceSecond((std::filesystem::path(data_) / (std::string(kBase) + ".pid")).string());
  // Refuses both directions with the no-driver result and leaves the device pointer untouched, so
  // the sheet gets an error and no device.
  class NoDevice : public sound::AudioBackend {
   public:
    sound::MmResult OpenWaveOut(const sound::WaveFormatEx&, sound::DoneHandler,
                                std::unique_ptr<sound::WaveOutDevice>&) override {
      return sound::kMmNoDriver;
    }
    sound::MmResult OpenWaveIn(const sound::WaveFormatEx&, sound::DoneHandler,
                               std::unique_ptr<sound::WaveInDevice>&) override {
      return sound::kMmNoDriver;
    }
  } backend;
  sound::ScopedAudioBackend use(backend);
  CPatientPropertySheet sheet(nullptr, doc_->GetPatientData(), doc_->GetRecordingData(), doc_.get(), "");
  std::vector<std::string> texts;
  win::Windows().SetModalIdleHandler([&, step = 0](win::Window*) mutable {
    if (step == 0) {
      sheet.ExtraButton().Click();
      // Read directly after the click, before the error has arrived: the caption must not turn to
      // Stop even for that moment.
      texts.push_back(sheet.ExtraButton().GetWindowText());
      step = 1;
      return true;
    }
    // The device's answer comes from the sound thread.
    if (step == 1 && !MessagesAsked().empty()) {
      sheet.PressButton(win::kIdCancel);
      step = 2;
      return true;
    }
    return false;
  });
  EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
  EXPECT_EQ(texts, std::vector<std::string>{"Play"});
  EXPECT_EQ(sheet.state, 1);
  // The text names the output side, the number of the no-driver result, its description and the
  // call that failed.
  EXPECT_EQ(MessagesAsked(),
            std::vector<std::string>{"WAVEOUT:6:There is no driver installed on your system. in start()"});
  EXPECT_FALSE(sheet.SoundController().IsPlaying());
}

// The Qt host's C locale follows the user: under a German one the page must still show and read
// height and weight with a point, or it refuses its own text.
TEST_F(PatientSheetTest, HeightAndWeightKeepTheirPointInAnyLocale) {
  // Both values have an exact binary form, so the equality checks at the end need no tolerance.
  doc_->GetPatientData().height = 181.5;
  doc_->GetPatientData().weight = 70.25;
  // Stays in force until the test ends, so it covers both filling the page and reading it back. If
  // the comma locale could not be set, the test would prove nothing, hence the assertion.
  const testsupport::ScopedCommaDecimalLocale comma;
  ASSERT_TRUE(comma.Active());
  std::string height_shown;
  std::string weight_shown;
  EditWith({[&](win::Window* modal) {
    SheetOf(modal).SetActivePage(0);
    height_shown = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kHeightId);
    weight_shown = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kWeightId);
    // Only the height is typed; the weight has to survive being read back from the text the page
    // itself wrote. A reader expecting a comma would stop at the point and take 182.5 as 182.
    Type(modal, CPatientPropertyPage::kHeightId, "182.5");
  }});
  EXPECT_EQ(height_shown, "181.5");
  EXPECT_EQ(weight_shown, "70.25");
  EXPECT_EQ(doc_->GetPatientData().height, 182.5);
  EXPECT_EQ(doc_->GetPatientData().weight, 70.25);
}

}  // namespace
