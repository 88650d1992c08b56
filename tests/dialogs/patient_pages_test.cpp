/*
 * Checks what the pages of the patient sheet display, lock, accept and store, using the shared
 * sheet fixture with its document and clock. Some tests fill a page object directly and compare
 * its text members; others open a sheet and act on its controls from callbacks that run while it
 * is modal. Control texts are copied out inside the callbacks and compared once the sheet has
 * closed. Tests that replace the dialog locale or the language pack put the former setting back at
 * their end, because both are global.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/comments_page.h"
#include "dialogs/findings_dlg.h"
#include "dialogs/patient_dialog_ids.h"
#include "dialogs/two_digit_year_locale.h"
#include "document/document_context.h"
#include "document/patient_birth_date.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "platform/resources.h"
#include "support/comma_decimal_locale.h"
#include "support/patient_sheet_fixture.h"
#include "win/dialog_template.h"

namespace {

using dialogs_test::PatientSheetTest;
using dialogs_test::TwoDigitYearLocale;

// The defaults are the texts of a recording that was never analysed, so a case names just the
// fields in which it differs.
struct DisplayTexts {
  const char* lower = "-";
  const char* upper = "-";
  const char* pause = "-";
  const char* sves = "-";
  const char* arrhythmia = "-";
  const char* duration = "-";
  const char* unit = "[sec]";
  const char* program = "-";
  const char* engine = "-";
  const char* date = "-";
  const char* time = "-";
  const char* st_point = "-";
  std::array<const char*, 3> st_limits = {"-", "-", "-"};
  const char* length = " 0:02";
};

TEST_F(PatientSheetTest, RecordingPageDisplayTexts) {
  struct Case {
    const char* name;
    std::function<void(TRecordingData&)> set;
    DisplayTexts want;
  };
  // The durations switch unit within one table: index 0 is 10 seconds, index 3 is 1 minute and
  // index 7 is 10 minutes. Number and unit therefore have to be checked together, as "10" alone is
  // ambiguous.
  const std::vector<Case> cases = {
      {"never analysed", [](TRecordingData&) {}, {}},
      {"lowest indices",
       [](TRecordingData& r) {
         r.bradycardia_threshold = 0;
         r.tachycardia_threshold = 0;
         r.pause_threshold = 0;
         r.sves_prematurity = 0;
         r.arrhythmia_deviation = 0;
         r.arrhythmia_min_duration = 0;
       },
       {.lower = "30", .upper = "80", .pause = "1.0", .sves = "15", .arrhythmia = "15", .duration = "10"}},
      {"highest indices",
       [](TRecordingData& r) {
         r.bradycardia_threshold = 8;
         r.tachycardia_threshold = 14;
         r.pause_threshold = 6;
         r.sves_prematurity = 7;
         r.arrhythmia_deviation = 7;
         r.arrhythmia_min_duration = 7;
       },
       {.lower = "70",
        .upper = "220",
        .pause = "4.0",
        .sves = "50",
        .arrhythmia = "50",
        .duration = "10",
        .unit = "[min]"}},
      {"minutes from index 3; SVES analysis off",
       [](TRecordingData& r) {
         r.tachycardia_threshold = 5;
         // A value of -1 means that the analysis was off, and gives the dash and not the table's
         // first entry.
         r.sves_prematurity = -1;
         r.arrhythmia_min_duration = 3;
       },
       {.upper = "130", .duration = "1", .unit = "[min]"}},
      {"indices beyond their tables keep the dash",
       [](TRecordingData& r) {
         // Each of these is one past the highest index used above: 8, 14, 6 and 7. The duration
         // also falls back to its default unit, seconds.
         r.bradycardia_threshold = 9;
         r.tachycardia_threshold = 15;
         r.pause_threshold = 7;
         r.arrhythmia_min_duration = 8;
       },
       {}},
      {"analysis program, engine and time",
       [](TRecordingData& r) {
         r.analysing_program = "ZK-470 2.04";
         // The leading blanks are expected back unchanged, so the page must not trim the text.
         r.analysis_engine = "  Olvek 1.78";
         r.analysis_time = document::ToOleDateTime({2024, 3, 4, 16, 45, 30});
         r.st_point_distance = 60;
       },
       {.program = "ZK-470 2.04",
        .engine = "  Olvek 1.78",
        .date = "04.03.2024",
        .time = "16:45:30",
        .st_point = "60"}},
      {"analysis on 1 January 1998 07:00 counts as none",
       [](TRecordingData& r) {
         r.analysis_time = document::ToOleDateTime({1998, 1, 1, 7, 0, 0});
       },
       {}},
      {"ST limits at the analysed channels' places",
       [](TRecordingData& r) {
         // The limits are stored one after the other for the analysed channels 0 and 2, but
         // displayed by channel. The second limit, 20, therefore appears as 2.0 in the third
         // place, and the middle one keeps its dash.
         r.st_channel_analysed = {1, 1};
         r.st_depression_limit = {15, 20};
       },
       {.st_limits = {"1.5", "-", "2.0"}}},
      {"ST limit of a channel whose ST trend is off",
       [](TRecordingData& r) {
         // The first channel's flag is 0, so its limit of 15 is not displayed although it is
         // stored. The second shows that a negative limit keeps its sign below one, as -5 becomes
         // -0.5.
         r.st_channel_analysed = {0, 1};
         r.st_depression_limit = {15, -5};
       },
       {.st_limits = {"-", "-", "-0.5"}}},
  };
  // The page reads the channels from the global context, so they are set before the first case and
  // stay the same for all of them.
  document::Context().g_AnalysisChannels.Assign(std::vector<int32_t>{0, 2});
  document::Context().g_STChannels.Assign(std::vector<int32_t>{0, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on a copy, so the changes of one case do not reach the next.
    TRecordingData record = doc_->GetRecordingData();
    c.set(record);
    // The page is not shown as a window here; FillDisplayTexts() writes its text members directly.
    CRecordPropertyPage page(doc_.get());
    page.FillDisplayTexts(record, *doc_);
    EXPECT_EQ(page.lower_rate_text, c.want.lower);
    EXPECT_EQ(page.upper_rate_text, c.want.upper);
    EXPECT_EQ(page.pause_text, c.want.pause);
    EXPECT_EQ(page.sves_prematurity_text, c.want.sves);
    EXPECT_EQ(page.arrhythmia_prematurity_text, c.want.arrhythmia);
    EXPECT_EQ(page.arrhythmia_duration_text, c.want.duration);
    EXPECT_EQ(page.arrhythmia_duration_unit, c.want.unit);
    EXPECT_EQ(page.recorder_text, "      ");
    EXPECT_EQ(page.program_text, c.want.program);
    EXPECT_EQ(page.engine_text, c.want.engine);
    EXPECT_EQ(page.analysis_date_text, c.want.date);
    EXPECT_EQ(page.analysis_time_text, c.want.time);
    EXPECT_EQ(page.st_point_text, c.want.st_point);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(page.st_limit_texts[i], c.want.st_limits[i]) << i;
    // The marks follow the channels in the context and not the case, so they are expected even for
    // a recording that was never analysed.
    EXPECT_EQ(page.st_channel_marks, (std::array<std::string, 3>{"X", "-", "X"}));
    EXPECT_EQ(page.length_text, c.want.length);
  }
}

TEST_F(PatientSheetTest, RecordingPageShowsLengthAndHintsInItsFields) {
  // The length of 90 is chosen to exceed 60, so the display has to carry over: 90 is 60 + 30 and
  // reads 1:30.
  const std::string long_qrs =
      doctest::WriteRecording(clock_, (std::filesystem::path(data_) / "Long 0002-").string(), {}, 90);
  ASSERT_TRUE(doc_->OnOpenDocument(long_qrs));
  std::map<int, std::string> shown;
  EditWith({[&](win::Window* modal) {
             SheetOf(modal).SetActivePage(1);
             win::PropertyPage* page = SheetOf(modal).GetActivePage();
             for (const int id :
                  {CRecordPropertyPage::kLengthId, CRecordPropertyPage::kDateHintId,
                   CRecordPropertyPage::kTimeHintId, CRecordPropertyPage::kStartDateId,
                   CRecordPropertyPage::kStartTimeId, CRecordPropertyPage::kArrhythmiaDurationUnitId})
               shown[id] = page->GetDlgItemText(id);
             // Outside recorder-entry mode the start is editable and the pacemaker detection not.
             EXPECT_TRUE(page->GetDlgItem(CRecordPropertyPage::kStartDateId)->IsWindowEnabled());
             EXPECT_FALSE(page->GetDlgItem(CRecordPropertyPage::kPacemakerId)->IsWindowEnabled());
             // Nothing here is to be stored, so the sheet is left by Cancel. The false below goes
             // with callbacks that close the sheet themselves; without it, EditWith() ends the
             // sheet with OK.
             SheetOf(modal).PressButton(win::kIdCancel);
           }},
           false);
  EXPECT_EQ(shown[CRecordPropertyPage::kLengthId], " 1:30");
  EXPECT_EQ(shown[CRecordPropertyPage::kDateHintId], "[ dd.mm.yyyy ]");
  EXPECT_EQ(shown[CRecordPropertyPage::kTimeHintId], "[ hh:mm:ss ]");
  EXPECT_EQ(shown[CRecordPropertyPage::kStartDateId], "05.03.2024");
  EXPECT_EQ(shown[CRecordPropertyPage::kStartTimeId], "10:00:00");
  EXPECT_EQ(shown[CRecordPropertyPage::kArrhythmiaDurationUnitId], "[sec]");
}

TEST_F(PatientSheetTest, ABirthDateKeepsItsCenturyWhereTheLocaleWritesTwoDigitYears) {
  const TwoDigitYearLocale two_digit;
  dialogs::SetDialogLocale(&two_digit);
  // Fixes the present day, which decides the century of a two-digit year in the cases below.
  clock_.Set({2026, 12, 11, 9, 0, 0, 0});
  struct Case {
    const char* name;
    const char* typed;  // nullptr: a plain OK
    platform::LocalDateTime want;
  };
  // A birth date cannot lie in the future. 03/15/25 is past and becomes 2025, 12/24/26 would still
  // be to come on 11 December 2026 and becomes 1926, and even a typed 2030 is moved back a century
  // to 1930. A plain OK leaves 1925 untouched, though two digits alone would have read as 2025.
  const Case cases[] = {
      {"plain OK", nullptr, {1925, 3, 15}},
      {"two-digit year of a past day", "03/15/25", {2025, 3, 15}},
      {"two-digit year of a day still to come", "12/24/26", {1926, 12, 24}},
      {"four-digit year in the future", "03/15/2030", {1930, 3, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // OK stores into the document, so each case starts by putting the birth date back.
    doc_->GetPatientData().birth_date = document::ToOleDateTime(platform::LocalDateTime{1925, 3, 15});
    std::string shown;
    EditWith({[&](win::Window* modal) {
      shown = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kBirthDateId);
      if (c.typed != nullptr) Type(modal, CPatientPropertyPage::kBirthDateId, c.typed);
    }});
    EXPECT_EQ(shown, "03/15/1925");
    EXPECT_EQ(document::ToLocalDateTime(doc_->GetPatientData().birth_date), c.want);
  }
  // two_digit is local to this test, so the global pointer must leave it before it goes out of
  // scope.
  dialogs::SetDialogLocale(&locale_);
}

// The sheet writes and reads dates as the report prints them, in the program's language, not in
// the desktop's locale (here the C library's, which writes an English date and a 24-hour time).
TEST_F(PatientSheetTest, DatesFollowTheProgramsLanguage) {
  // Without a dialog locale of its own, the sheet takes the date format from the program's
  // language, which is what this test varies.
  dialogs::SetDialogLocale(nullptr);
  const platform::ResourcePack english("ZK470Eng");
  const platform::ResourcePack german("ZK470Ger");
  struct Case {
    const char* name;
    const platform::ResourcePack* pack;
    const char* shown_birth;
    const char* typed_birth;
    const char* shown_start_date;
    const char* shown_start_time;
  };
  const Case cases[] = {
      {"German", &german, "07.04.1949", "15.03.1958", "05.03.2024", "10:00:00"},
      {"English", &english, "04/07/1949", "03/15/1958", "03/05/2024", "10:00:00 AM"},
      {"no language pack: the program's own texts", nullptr, "04/07/1949", "03/15/1958", "03/05/2024",
       "10:00:00 AM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Resources().SetLanguagePack(c.pack);
    // The previous case stored the typed date, so the birth date to be displayed is set anew.
    doc_->GetPatientData().birth_date = document::OleDateOnly({1949, 4, 7});
    std::string birth;
    std::string start_date;
    std::string start_time;
    EditWith({[&](win::Window* modal) {
      birth = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kBirthDateId);
      // Typed in the order of the active language: 15.03.1958 and 03/15/1958 must both be stored
      // as 15 March.
      Type(modal, CPatientPropertyPage::kBirthDateId, c.typed_birth);
      SheetOf(modal).SetActivePage(1);
      start_date = SheetOf(modal).GetActivePage()->GetDlgItemText(CRecordPropertyPage::kStartDateId);
      start_time = SheetOf(modal).GetActivePage()->GetDlgItemText(CRecordPropertyPage::kStartTimeId);
    }});
    EXPECT_EQ(birth, c.shown_birth);
    EXPECT_EQ(start_date, c.shown_start_date);
    EXPECT_EQ(start_time, c.shown_start_time);
    EXPECT_EQ(document::ToLocalDateTime(doc_->GetPatientData().birth_date),
              (platform::LocalDateTime{1958, 3, 15}));
    // A date that could not be read would have raised a message, so the empty list shows that the
    // typed form was accepted.
    EXPECT_TRUE(MessagesAsked().empty());
  }
  // The packs are local to this test, so the resources must let go of them before it ends.
  platform::Resources().SetLanguagePack(nullptr);
  dialogs::SetDialogLocale(&locale_);
}

TEST_F(PatientSheetTest, UnitLabelsFollowTheUnitsSetting) {
  struct Case {
    int units;
    std::string height;
    std::string weight;
  };
  // The value 2 is neither metric nor imperial and leaves both labels empty, not falling back to
  // one of the two.
  const Case cases[] = {
      {0, platform::LoadString(dialogs::ids::kHeightUnitMetric),
       platform::LoadString(dialogs::ids::kWeightUnitMetric)},
      {1, platform::LoadString(dialogs::ids::kHeightUnitImperial),
       platform::LoadString(dialogs::ids::kWeightUnitImperial)},
      {2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    doc_->GetSettings().SetInt(SettingKey::kUnits, c.units);
    std::string height;
    std::string weight;
    EditWith({[&](win::Window* modal) {
               height = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kHeightUnitId);
               weight = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kWeightUnitId);
               SheetOf(modal).PressButton(win::kIdCancel);
             }},
             false);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(weight, c.weight);
  }
  // Pins one label to its real text; if the strings failed to load, the comparisons above would
  // match empty with empty.
  EXPECT_EQ(platform::LoadString(dialogs::ids::kHeightUnitImperial), "in");
}

TEST_F(PatientSheetTest, NewRecordingForARecorderLocksThePagesAndStartsToday) {
  doc_->GetSettings().SetInt(SettingKey::kLanguage, 1);
  // The recording's own start is 5 March at 10:00, so another day and time here show whether the
  // page takes its start from the clock.
  clock_.Set({2024, 3, 6, 14, 25, 40, 0});
  TPatientData patient = doc_->GetPatientData();
  patient.address = "Main Street 1";
  // Starts without a pacemaker, so that the click below switches it on.
  patient.pacemaker = 0;
  TRecordingData recording = doc_->GetRecordingData();
  CPatientPropertySheet sheet(nullptr, 1, patient, recording, doc_.get());
  EXPECT_TRUE(sheet.VoiceFilePath().empty());
  EXPECT_EQ(sheet.name_and_address, "Main Street 1");
  EXPECT_EQ(sheet.narrative_page->envelope_position, 1);
  EXPECT_EQ(document::ToLocalDateTime(sheet.record_page->start_date), (platform::LocalDateTime{2024, 3, 6}));
  // A pure time has day 0 as its date, which is 30 December 1899 in OLE counting.
  EXPECT_EQ(document::ToLocalDateTime(sheet.record_page->start_time),
            (platform::LocalDateTime{1899, 12, 30, 14, 25, 40}));
  EXPECT_EQ(sheet.record_page->lower_rate_text, "-");  // no display texts for a new recording
  std::vector<std::pair<std::string, bool>> enabled;
  // Records the state of a control on the active page, so the page has to be switched before its
  // controls are noted.
  const auto note = [&](win::Window* modal, const char* name, int id) {
    enabled.emplace_back(name, SheetOf(modal).GetActivePage()->GetDlgItem(id)->IsWindowEnabled());
  };
  DriveModal({[&](win::Window* modal) {
    note(modal, "patient address", CPatientPropertyPage::kAddressId);
    note(modal, "patient last name", CPatientPropertyPage::kLastNameId);
    // The patient's pacemaker decides the recorder's pacemaker detection.
    SheetOf(modal).GetActivePage()->Item<win::Button>(CPatientPropertyPage::kPacemakerId)->Click();
    SheetOf(modal).SetActivePage(1);
    note(modal, "start date", CRecordPropertyPage::kStartDateId);
    note(modal, "start time", CRecordPropertyPage::kStartTimeId);
    note(modal, "pacemaker detection", CRecordPropertyPage::kPacemakerId);
    SheetOf(modal).SetActivePage(2);
    note(modal, "assignment", TAssignmentPage::kText2Id);
    SheetOf(modal).SetActivePage(3);
    note(modal, "diagnosis", TDiagnosisPage::kTextId);
    SheetOf(modal).SetActivePage(4);
    note(modal, "HRV start", THRVTimeDlg::kFirstTimeId);
    SheetOf(modal).SetActivePage(5);
    note(modal, "letter check", 1380);
    note(modal, "envelope", CPatientNarrativePage::kEnvelopeFirstId + 3);
    note(modal, "referring address", CPatientNarrativePage::kReferredByAddressId);
    // The play button belongs to the sheet and not to a page, so it is asked for directly.
    enabled.emplace_back("play", sheet.ExtraButton().IsWindowEnabled());
    SheetOf(modal).PressButton(win::kIdOk);
  }});
  EXPECT_EQ(sheet.DoModal(), win::kIdOk);
  const std::vector<std::pair<std::string, bool>> want = {
      {"patient address", false}, {"patient last name", true},   {"start date", false},
      {"start time", false},      {"pacemaker detection", true}, {"assignment", false},
      {"diagnosis", false},       {"HRV start", false},          {"letter check", false},
      {"envelope", false},        {"referring address", false},  {"play", false}};
  // The list is compared as a whole, names included, so a callback that stopped early also fails
  // here.
  EXPECT_EQ(enabled, want);
  EXPECT_EQ(PatientSheetGlobals().patient_pacemaker, 1);
  EXPECT_EQ(PatientSheetGlobals().recording_pacemaker, 1);
  // The owner reads the pages: the envelope position survived the locked page.
  EXPECT_EQ(sheet.narrative_page->Options()[13], 1);
}

// The recording starts today, but the patient was born when the practice software or an earlier
// entry says; a birth date nobody entered stays an empty field and is stored as not entered.
TEST_F(PatientSheetTest, NewRecordingForARecorderKeepsAKnownBirthDate) {
  clock_.Set({2024, 3, 6, 14, 25, 40, 0});
  const platform::OleDateTime today = document::OleDateOnly(clock_.Now());
  const platform::OleDateTime known = document::OleDateOnly({1949, 4, 7});
  struct Case {
    const char* name;
    platform::OleDateTime birth;
    const char* typed;  // nullptr: a plain OK
    const char* shown;
    platform::OleDateTime want;
  };
  // A birth date equal to today is taken as the filler of a new record: it is displayed as empty,
  // and a plain OK stores it as kNullDateTime. Clearing a known date stores the same value.
  const Case cases[] = {
      {"from the practice software", known, nullptr, "07.04.1949", known},
      {"a new record's own day", today, nullptr, "", document::kNullDateTime},
      {"none", document::kNullDateTime, nullptr, "", document::kNullDateTime},
      {"typed into the empty field", today, "07.04.1949", "", known},
      {"cleared", known, "", "07.04.1949", document::kNullDateTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPatientData patient = doc_->GetPatientData();
    patient.birth_date = c.birth;
    TRecordingData recording = doc_->GetRecordingData();
    CPatientPropertySheet sheet(nullptr, 1, patient, recording, doc_.get());
    std::string shown;
    // The callback has to be queued before DoModal(), which does not return until the OK in it has
    // been pressed.
    DriveModal({[&](win::Window* modal) {
      shown = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kBirthDateId);
      if (c.typed != nullptr) Type(modal, CPatientPropertyPage::kBirthDateId, c.typed);
      SheetOf(modal).PressButton(win::kIdOk);
    }});
    ASSERT_EQ(sheet.DoModal(), win::kIdOk);
    EXPECT_EQ(shown, c.shown);
    // In this mode the caller fetches the patient data from the page after OK; patient is checked
    // once that has happened.
    TakePatientPage(sheet, patient);
    EXPECT_EQ(patient.birth_date, c.want);
    EXPECT_TRUE(MessagesAsked().empty());
  }
}

// Editing an open recording: an empty birth date is accepted as not entered, and one never
// entered (the recording's day, which a new record holds) shows empty and stays as stored.
TEST_F(PatientSheetTest, EditAcceptsAnEmptyBirthDateAsNotEntered) {
  const platform::OleDateTime recorded = doc_->GetRecordingData().start_date;  // 5 March 2024
  const platform::OleDateTime known = document::OleDateOnly({1950, 8, 17});
  struct Case {
    const char* name;
    platform::OleDateTime birth;
    const char* typed;  // nullptr: a plain OK
    const char* shown;
    platform::OleDateTime want;
    bool modified;
  };
  // Unlike in a new recording, a plain OK over the recording's day keeps the stored value and does
  // not replace it with kNullDateTime, so the document stays unmodified. Blanks count as empty,
  // and clearing a known date is a real change that sets the flag.
  const Case cases[] = {
      {"entered, cleared", known, "", "17.08.1950", document::kNullDateTime, true},
      {"entered, blanks typed", known, "  ", "17.08.1950", document::kNullDateTime, true},
      {"the recording's day, plain OK", recorded, nullptr, "", recorded, false},
      {"none, plain OK", document::kNullDateTime, nullptr, "", document::kNullDateTime, false},
      {"the recording's day, a date typed", recorded, "17.08.1950", "", known, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_->GetPatientData().birth_date = c.birth;
    // The flag would otherwise carry over from the case before, and the cases expecting false
    // could not be told apart.
    doc_->SetModifiedFlag(false);
    std::string shown;
    EXPECT_EQ(EditWith({[&](win::Window* modal) {
                shown = SheetOf(modal).GetActivePage()->GetDlgItemText(CPatientPropertyPage::kBirthDateId);
                if (c.typed != nullptr) Type(modal, CPatientPropertyPage::kBirthDateId, c.typed);
              }}),
              win::kIdOk);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(doc_->GetPatientData().birth_date, c.want);
    EXPECT_EQ(doc_->IsModified(), c.modified);
    EXPECT_TRUE(MessagesAsked().empty());
  }
}

TEST_F(PatientSheetTest, FindingsDialogHoldsAWholeDiagnosisAndLimitsTyping) {
  doc_->GetRecordingData().diagnosis = std::string(4096, 'd');
  doc_->GetRecordingData().assignment_heading = "Question";
  doc_->GetRecordingData().recording_text2 = "Comment";
  TFindingsDlg findings(doc_.get());
  ASSERT_TRUE(findings.CreateModeless(nullptr));
  // The limit applies to typing and not to text set by the program: all 4096 characters are
  // present although the field accepts just 1000 from the user. Cutting the text at the limit
  // would shorten a stored diagnosis.
  EXPECT_EQ(findings.GetDlgItemText(1174).size(), 4096u);
  EXPECT_EQ(findings.GetDlgItemText(1171), "Question");
  EXPECT_EQ(findings.GetDlgItemText(1175), "Comment");
  EXPECT_EQ(findings.Item<win::Edit>(1174)->GetLimitText(), 1000);
  EXPECT_EQ(findings.Item<win::Edit>(1171)->GetLimitText(), 70);
  // The dialog is modeless, so no OK or Cancel ends it and the test destroys the window itself.
  findings.DestroyWindow();
  // Without a document there is nothing to read, so the five texts stay empty. The cast picks the
  // constructor that takes a window.
  TFindingsDlg empty(static_cast<win::Window*>(nullptr));
  EXPECT_EQ(empty.texts, (std::array<std::string, 5>{}));
}

TEST_F(PatientSheetTest, CommentsPageExchangesItsTextWithinItsLimit) {
  TCommentsPage page("First note");
  win::PropertySheet sheet("Comments");
  sheet.AddPage(page);
  // The page is a local object, so the callback can reach its controls directly and does not need
  // the modal window.
  DriveModal({[&](win::Window*) {
    EXPECT_EQ(page.GetDlgItemText(TCommentsPage::kTextId), "First note");
    EXPECT_EQ(page.Item<win::Edit>(TCommentsPage::kTextId)->GetLimitText(), TCommentsPage::kMaxChars);
    // Changes the control alone; the text reaches page.comments through the OK that follows.
    page.Item<win::Edit>(TCommentsPage::kTextId)->SetTextFromUser("Second note");
    sheet.PressButton(win::kIdOk);
  }});
  EXPECT_EQ(sheet.DoModal(), win::kIdOk);
  EXPECT_EQ(page.comments, "Second note");
  EXPECT_EQ(TCommentsPage().comments, "");
}

TEST_F(PatientSheetTest, ReadOnlyHrvPageShowsTheTimesLocked) {
  TRecordingData record = doc_->GetRecordingData();
  record.hrv_window_start = document::OleTimeOnly({1970, 1, 1, 22, 0, 0});
  record.hrv_window_end = document::OleTimeOnly({1970, 1, 1, 6, 30, 0});
  // The 1 makes the page read-only, which must lock the fields and still fill them with the times.
  THRVTimeDlg page(1, record);
  win::PropertySheet sheet("HRV");
  sheet.AddPage(page);
  std::vector<std::string> texts;
  // Starts as true, so the test fails if the callback does not run.
  bool editable = true;
  DriveModal({[&](win::Window* modal) {
    texts = {page.GetDlgItemText(THRVTimeDlg::kFirstTimeId), page.GetDlgItemText(THRVTimeDlg::kSecondTimeId)};
    // Either field being enabled counts as editable, so both have to be locked.
    editable = page.GetDlgItem(THRVTimeDlg::kFirstTimeId)->IsWindowEnabled() ||
               page.GetDlgItem(THRVTimeDlg::kSecondTimeId)->IsWindowEnabled();
    sheet.PressButton(win::kIdCancel);
  }});
  sheet.DoModal();
  EXPECT_EQ(texts, (std::vector<std::string>{"22:00:00", "06:30:00"}));
  EXPECT_FALSE(editable);
}

}  // namespace

namespace {

TEST_F(PatientSheetTest, AnAutomationRequestLocksThePatientFields) {
  host_.automation_complete = true;
  std::vector<bool> enabled;
  // The results are collected in a fixed order: five patient fields, then the start date and the
  // pacemaker detection of the recording page. The start date alone stays editable.
  EditWith({[&](win::Window* modal) {
    for (const int id :
         {CPatientPropertyPage::kFirstNameId, CPatientPropertyPage::kBirthDateId,
          CPatientPropertyPage::kSexId, CPatientPropertyPage::kStationId, CPatientPropertyPage::kPacemakerId})
      enabled.push_back(SheetOf(modal).GetActivePage()->GetDlgItem(id)->IsWindowEnabled());
    SheetOf(modal).SetActivePage(1);
    enabled.push_back(
        SheetOf(modal).GetActivePage()->GetDlgItem(CRecordPropertyPage::kStartDateId)->IsWindowEnabled());
    enabled.push_back(
        SheetOf(modal).GetActivePage()->GetDlgItem(CRecordPropertyPage::kPacemakerId)->IsWindowEnabled());
  }});
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, true, false}));
}

TEST_F(PatientSheetTest, RecordingPageStLimitsKeepThePointInAnyLocale) {
  const testsupport::ScopedCommaDecimalLocale comma;
  // Stops if the comma locale could not be set; under a point locale the texts below would come
  // out right without proving anything.
  ASSERT_TRUE(comma.Active());
  document::Context().g_AnalysisChannels.Assign(std::vector<int32_t>{0, 2});
  TRecordingData record = doc_->GetRecordingData();
  record.st_channel_analysed = {1, 1};
  record.st_depression_limit = {15, -5};
  CRecordPropertyPage page(doc_.get());
  page.FillDisplayTexts(record, *doc_);
  // A number formatted through the C library's locale would read 1,5 here.
  EXPECT_EQ(page.st_limit_texts, (std::array<std::string, 3>{"1.5", "-", "-0.5"}));
}

}  // namespace

// The comments page holds many comments: its German title says so, as the English one does.
TEST(PatientPagesGerman, CommentsPageTitleIsPlural) {
  platform::ResourcePack german("ZK470Ger");
  AddPatientDialogResources(german);
  // Looks in the German pack by name, so an English template registered elsewhere cannot stand in
  // for it.
  const win::DialogTemplate* page = win::Templates().FindIn("ZK470Ger", TCommentsPage::kTemplateId);
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->caption, "Kommentare");
}
