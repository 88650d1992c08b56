// The new-recording procedure as File New runs it: the document resets and hands over to the
// procedure, which searches the simulated recorder and shows the patient sheet, the length
// dialog and the preparation prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/automation_command_line_info.h"
#include "core/automation_exit_codes.h"
#include "core/new_recording_procedure.h"
#include "dialogs/comm_error_dlg.h"
#include "dialogs/date_time_text.h"
#include "dialogs/dialog_resources.h"
#include "dialogs/patient_dialog_resources.h"
#include "dialogs/patient_property_sheet.h"
#include "dialogs/recording_prompt_dlgs.h"
#include "document/display_mode.h"
#include "document/patient_birth_date.h"
#include "document/record_format.h"
#include "document/settings_store.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/locale.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "recorder/dialogs/search_status_dlg.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_search.h"
#include "support/recorder_sim.h"
#include "support/screen_golden.h"
#include "support/test_files.h"
#include "tools/gdt/gdt_file.h"
#include "win/controls.h"
#include "win/messages.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;

// Keeps the hints in the order they arrive, so a test can check both how often the document told
// its views and in what sequence.
class HintLog : public document::DocumentView {
 public:
  void OnUpdate(document::DocumentView*, int hint, THintObject*) override { hints.push_back(hint); }
  std::vector<int> hints;
};

recsim::SimConfig SearchSim(int kind, std::string version = "V1.20") {
  recsim::SimConfig config = recsim::SimConfig::ForKind(kind);
  config.version = std::move(version);
  // A short constant signal is enough here, since these tests search and prepare a recorder but do
  // not read its samples.
  config.ecg.assign(2000, 0x40);
  return config;
}

// What a step does with the modal window it meets; "sheet" names the patient sheet, a number the
// template of a dialog.
std::string Name(win::Window* modal) {
  if (dynamic_cast<CPatientPropertySheet*>(modal) != nullptr) return "sheet";
  if (auto* dialog = dynamic_cast<win::Dialog*>(modal)) return std::to_string(dialog->TemplateId());
  return "?";
}

// Runs the procedure on a document without the full application around it. A test sets the probe
// names to its simulator, queues one answer per expected modal window, calls StartNewRecording,
// and then compares shown_ and the document. Windows are logged as they are met, so an extra,
// absent or reordered dialog shows up in the list.
class NewRecordingProcedureTest : public win::testing_support::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    platform::ResourcePack& pack = platform::Resources().ExePack();
    AddDialogResources(pack);
    AddPatientDialogResources(pack);
    AddRecordingPromptResources(pack);
    recorder::AddRecorderSearchResources(pack);
    dialogs::SetDialogLocale(&locale_);
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1200, 900}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
    clock_.Set({2024, 3, 5, 10, 0, 0, 0});
    saved_environment_ = recorder::Environment();
    // No device is offered by default, so a test finds a recorder just when it names its
    // simulator's path.
    recorder::Environment().probe_names = {};
    // The subfolder is not created here, so a lookup below this root finds no entries of the
    // machine's real devices.
    recorder::Environment().sysfs_root = (testsupport::MakeTestDir("new_recording") / "no-sysfs").string();
    recorder::SetClock(&fast_);
    doc_ = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
    doc_->AddView(&view_);
    doc_->GetSettings().SetInt(SettingKey::kIOPortMode, recorder::kInterfaceUsbConverter);
    // A fresh document counts as closed: its first reset only clears that.
    ASSERT_EQ(doc_->GetClosedFlag(), 1);
    // Uses up that first reset, so that the one inside StartNewRecording behaves like the reset of
    // a document already in use and sends its hint.
    doc_->NewRecording(0);
    // Drops what the setup caused, so the hints a test compares come from its own run.
    view_.hints.clear();
  }
  void TearDown() override {
    // The document holds a pointer to the view, so the view is taken out before the document is
    // destroyed.
    doc_->RemoveView(&view_);
    doc_.reset();
    recorder::SetClock(nullptr);
    recorder::Environment() = saved_environment_;
    main_.DestroyWindow();
    WinTest::TearDown();
  }

  // Each action answers one modal window and logs which it was.
  using Action = std::function<void(win::Window*)>;
  void Answer(std::vector<Action> actions) {
    std::vector<std::function<void(win::Window*)>> steps;
    for (Action& action : actions) {
      steps.push_back([this, action = std::move(action)](win::Window* modal) {
        // Logged before the action runs, since the action usually closes the window.
        shown_.push_back(Name(modal));
        action(modal);
      });
    }
    DriveModal(std::move(steps));
  }
  static Action Press(int id) {
    return [id](win::Window* modal) {
      // The sheet's buttons are pressed through the sheet itself. In other dialogs the button is
      // looked up by id and clicked as a control.
      if (auto* sheet = dynamic_cast<CPatientPropertySheet*>(modal)) {
        sheet->PressButton(id);
        return;
      }
      auto* button = dynamic_cast<win::Button*>(modal->GetDlgItem(id));
      ASSERT_NE(button, nullptr) << id;
      button->Click();
    };
  }
  static Action Choose(int length_choice) {
    return [length_choice](win::Window* modal) {
      // Selects the length first and confirms second. The choice counts from zero: 0 is 24 hours,
      // 1 is 48 and 2 is 72.
      Press(TRecordingLengthDlg::kLengthId + length_choice)(modal);
      Press(win::kIdOk)(modal);
    };
  }
  // The search's status window while it runs.
  static bool SearchStatusShown() {
    const std::vector<win::Window*>& windows = win::Windows().TopLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](win::Window* window) {
      return dynamic_cast<TSearchStatusDlg*>(window) != nullptr;
    });
  }
  void ExpectEmptyDocument() const {
    EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);
    // Compared with a freshly made patient on the same clock, so a default that depends on the
    // current time is the same on both sides.
    EXPECT_EQ(doc_->GetPatientData(), TPatientData(clock_));
    EXPECT_EQ(doc_->GetRecordingData().programmed_length, 0);
  }

  platform::FixedLocale locale_{platform::FixedLocale::Kind::k24Hour};
  win::Window main_;
  recorder::ScaledRecorderClock fast_{50};
  platform::MemoryProfileStore profile_;
  HintLog view_;
  std::unique_ptr<CZK470Doc> doc_;
  std::vector<std::string> shown_;

 private:
  recorder::LinkEnvironment saved_environment_;
};

TEST_F(NewRecordingProcedureTest, EachRecorderGetsItsPromptAndTheProgrammingScreen) {
  struct Case {
    const char* name;
    int kind;
    const char* version;
    int units;
    std::vector<Action> answers;
    std::vector<std::string> want_shown;
    int want_channels;
    int want_length;
  };
  // The prompt depends on the kind, and for a ZK-131 on the units too: 30752 with units 0, 30754
  // with units 1. The length dialog 328 comes just for the recorder with V1.20. Without it the
  // programmed length stays 0, which is also what the other kinds give.
  const Case cases[] = {
      {"ZK-130", 2, "", 0, {Press(win::kIdOk), Press(win::kIdOk)}, {"sheet", "162"}, 2, 0},
      {"ZK-133", 3, "", 1, {Press(win::kIdOk), Press(win::kIdOk)}, {"sheet", "30748"}, 3, 0},
      {"ZK-131 for 72 hours",
       4,
       "V1.20",
       0,
       {Press(win::kIdOk), Choose(2), Press(win::kIdOk)},
       {"sheet", "328", "30752"},
       3,
       72},
      {"ZK-131 without the capability, other units",
       4,
       "V1.10",
       1,
       {Press(win::kIdOk), Press(win::kIdOk)},
       {"sheet", "30754"},
       3,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    view_.hints.clear();
    // A new simulator for each case, so the device path has to be passed to the search again on
    // the next line.
    recsim::PtyRecorder sim(SearchSim(c.kind, c.version));
    recorder::Environment().probe_names = {sim.DevicePath()};
    doc_->GetSettings().SetInt(SettingKey::kUnits, c.units);
    Answer(c.answers);

    // The answers must be queued before this call, as it returns only after the modal windows have
    // been dealt with.
    EXPECT_EQ(StartNewRecording(*doc_, 0), 1);

    EXPECT_EQ(shown_, c.want_shown);
    EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kOnlineEcg);
    EXPECT_EQ(doc_->GetDisplaySubMode(), 0);
    EXPECT_EQ(doc_->GetChannelCount(), c.want_channels);
    EXPECT_EQ(doc_->GetRecordingData().programmed_length, c.want_length);
    EXPECT_EQ(recorder::CurrentRecorder(*doc_).Kind(), c.kind);
    // The reset's hint, then the programming screen's.
    EXPECT_EQ(view_.hints, (std::vector<int>{hint::kDocumentChanged, hint::kDocumentChanged}));
  }
}

TEST_F(NewRecordingProcedureTest, PatientFromTheSheetGoesIntoTheDocument) {
  recsim::PtyRecorder sim(SearchSim(2));
  recorder::Environment().probe_names = {sim.DevicePath()};
  // The first step types into the sheet and accepts it, the second accepts the prompt. No length
  // dialog stands between them because the recorder is of kind 2.
  Answer({[](win::Window* modal) {
            auto* sheet = dynamic_cast<CPatientPropertySheet*>(modal);
            ASSERT_NE(sheet, nullptr);
            EXPECT_FALSE(sheet->HasApplyButton());
            EXPECT_FALSE(sheet->HasHelpButton());
            auto* edit = sheet->GetActivePage()->Item<win::Edit>(CPatientPropertyPage::kLastNameId);
            ASSERT_NE(edit, nullptr);
            edit->SetTextFromUser("Meier");
            sheet->PressButton(win::kIdOk);
          },
          Press(win::kIdOk)});

  EXPECT_EQ(StartNewRecording(*doc_, 0), 1);
  EXPECT_EQ(doc_->GetPatientData().surname, "Meier");
}

// A GDT answer's patient programmed into a recorder: the birth date the practice software gave is
// the one the sheet shows and the new recording keeps; an answer without one leaves the field
// empty, and the recording stores it as not entered rather than as the day of programming.
TEST_F(NewRecordingProcedureTest, BirthDateOfAGdtAnswerReachesTheNewRecording) {
  // One field a line: its length with CR LF, the id, the content.
  const auto field = [](std::string_view id, std::string_view content) {
    char length[4];
    // The nine characters besides the content are three length digits, four id digits, CR and LF.
    // For the content 4711 that makes 4 + 9 = 13, so the line begins with 013. The buffer holds
    // the three digits and the closing zero.
    std::snprintf(length, sizeof length, "%03zu", content.size() + 9);
    return std::string(length) + std::string(id) + std::string(content) + "\r\n";
  };
  struct Case {
    const char* name;
    const char* field_3103;
    const char* shown;
    platform::OleDateTime want;
  };
  // The record gives day, month and year without separators: 07041949 is shown as 07.04.1949 and
  // stored as 7 April 1949. The second case sends the field with no content, which is still a
  // valid line of length 009.
  const Case cases[] = {
      {"with a birth date", "07041949", "07.04.1949", document::OleDateOnly({1949, 4, 7})},
      {"with an empty birth date", "", "", document::kNullDateTime},
  };
  recsim::PtyRecorder sim(SearchSim(2));
  recorder::Environment().probe_names = {sim.DevicePath()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = field("8000", "6301") + field("8100", "00000") + field("9218", "01.00") +
                               field("3000", "4711") + field("3101", "Meier") + field("3102", "Anna") +
                               field("3103", c.field_3103) + field("3110", "2");
    TPatientData patient(clock_);
    // Fatal, because a rejected record would leave an empty patient and the later checks would
    // then fail for a reason of their own.
    ASSERT_EQ(gdt::ParseRecordBytes(answer, gdt::kAnswerRecord, patient), gdt::RecordStatus::kAccepted);
    std::string shown;
    Answer({[&](win::Window* modal) {
              auto* sheet = dynamic_cast<CPatientPropertySheet*>(modal);
              ASSERT_NE(sheet, nullptr);
              // Read before OK is pressed, while the page still exists. The text is kept in a
              // variable outside the step and compared after the procedure has returned.
              shown = sheet->GetActivePage()->GetDlgItemText(CPatientPropertyPage::kBirthDateId);
              sheet->PressButton(win::kIdOk);
            },
            Press(win::kIdOk)});

    // The patient is handed over with the call. The sheet is accepted unchanged, so what the
    // document holds afterwards has passed through the sheet's fields and back.
    EXPECT_EQ(StartNewRecording(*doc_, 0, patient, TRecordingData(clock_)), 1);

    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(doc_->GetPatientData().patient_id, "4711");
    EXPECT_EQ(doc_->GetPatientData().birth_date, c.want);
    EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kOnlineEcg);
  }
}

TEST_F(NewRecordingProcedureTest, CancelAnywhereLeavesTheDocumentEmpty) {
  struct Case {
    const char* name;
    std::vector<Action> answers;
    std::vector<std::string> want_shown;
  };
  const Case cases[] = {
      {"sheet", {Press(win::kIdCancel)}, {"sheet"}},
      {"length", {Press(win::kIdOk), Press(win::kIdCancel)}, {"sheet", "328"}},
      {"prompt", {Press(win::kIdOk), Choose(1), Press(win::kIdCancel)}, {"sheet", "328", "30752"}},
  };
  // Kind 4 with the default V1.20 is used because it brings all three windows, so one simulator
  // gives a cancel at each stage.
  recsim::PtyRecorder sim(SearchSim(4));
  recorder::Environment().probe_names = {sim.DevicePath()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    Answer(c.answers);
    // A cancel by the user still returns 1. The 0 is kept for a search that found no recorder, as
    // the next test shows.
    EXPECT_EQ(StartNewRecording(*doc_, 0), 1);
    EXPECT_EQ(shown_, c.want_shown);
    ExpectEmptyDocument();
  }
}

TEST_F(NewRecordingProcedureTest, NoRecorderFoundReturnsZeroAfterTheCommunicationErrorQuestion) {
  // Selects the card interface while no probe names are set, so the search ends without a recorder
  // and asks the communication error question.
  doc_->GetSettings().SetInt(SettingKey::kIOPortMode, recorder::kInterfaceCard);
  bool status_under_question = false;
  Answer({[&](win::Window* modal) {
    // Has to be looked up inside the step, while the question is open. After the procedure returns
    // the status window is gone, which is checked separately.
    status_under_question = SearchStatusShown();
    Press(win::kIdCancel)(modal);
  }});
  EXPECT_EQ(StartNewRecording(*doc_, 0), 0);
  EXPECT_EQ(shown_, std::vector<std::string>{std::to_string(TCommErrorDlg::kTemplateId)});
  EXPECT_TRUE(status_under_question);
  EXPECT_FALSE(SearchStatusShown());
  ExpectEmptyDocument();
}

TEST_F(NewRecordingProcedureTest, GoldenDisplayListsOfThePromptsAndTheLengthDialog) {
  struct Case {
    const char* name;
    int template_id;
  };
  const Case cases[] = {
      {"prompt_zk130", TRecordingPromptDlg::kZK130TemplateId},
      {"prompt_zk133", TRecordingPromptDlg::kZK133TemplateId},
      {"prompt_zk131", TRecordingPromptDlg::kZK131TemplateId},
      {"prompt_zk131_units", TRecordingPromptDlg::kZK131UnitsTemplateId},
      {"recording_length", TRecordingLengthDlg::kTemplateId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<win::Dialog> dialog;
    if (c.template_id == TRecordingLengthDlg::kTemplateId)
      dialog = std::make_unique<TRecordingLengthDlg>(&main_);
    else
      dialog = std::make_unique<TRecordingPromptDlg>(c.template_id, &main_);
    DriveModal({[&](win::Window* modal) {
      // Lets the queued messages, painting among them, run first, so the recorded screen is the
      // finished dialog.
      win::Windows().RunPending();
      testsupport::ExpectScreenGolden("recorder", c.name, testsupport::RecordedScreen(*modal));
      // Escape closes each of these dialogs, and DoModal must report it as a cancel.
      win::Windows().PressKey(win::kVkEscape);
    }});
    EXPECT_EQ(dialog->DoModal(), win::kIdCancel);
  }
}

TEST_F(NewRecordingProcedureTest, LengthChoiceGivesWholeDays) {
  for (const int choice : {0, 1, 2}) {
    SCOPED_TRACE(choice);
    TRecordingLengthDlg dialog(&main_);
    DriveModal({Choose(choice)});
    EXPECT_EQ(dialog.DoModal(), win::kIdOk);
    // Choice 0 gives 1 * 24 = 24 hours, choice 1 gives 48 and choice 2 gives 72.
    EXPECT_EQ(dialog.RecordingHours(), (choice + 1) * 24);
  }
}

// Adds a parsed command line to the procedure fixture. Start comes before StartNewRecording, which
// then takes the patient from the parameters, so the patient sheet does not appear in these tests.
class NewRecordingAutomationTest : public NewRecordingProcedureTest {
 protected:
  void Start(std::vector<std::string> args) {
    AutomationInfo().ParseCommandLine(args);
    // Stops at a command line with too few parameters, which would otherwise look like a fault in
    // the procedure under test.
    ASSERT_TRUE(AutomationInfo().IsCommandComplete());
    AutomationInfo().SetQuitMode(1);
  }
};

TEST_F(NewRecordingAutomationTest, ZK131WordWithAZK130EndsWithCode10) {
  recsim::PtyRecorder sim(SearchSim(2));
  recorder::Environment().probe_names = {sim.DevicePath()};
  Start({"/NewZK131USBRecording", "Anna", "Meier", "42", "1.2.1960", "1", "170", "65", "1"});
  Answer({});
  // The mismatch is reported in a message box and not in a dialog of its own, so its answer goes
  // to the prompt queue and the list of modal steps stays empty. Cancel ends the search, where
  // Retry would repeat it.
  prompt_.QueueAnswer(win::kIdCancel);

  EXPECT_EQ(StartNewRecording(*doc_, 0), 1);

  EXPECT_TRUE(shown_.empty());
  // Fatal, because the next line reads the first entry of the log.
  ASSERT_EQ(MessagesAsked(), std::vector<std::string>{platform::LoadString(33270)});
  EXPECT_EQ(prompt_.Log()[0].style, win::kMbRetryCancel | win::kMbIconInformation);
  EXPECT_EQ(AutomationInfo().GetExitCode(), kExitNoRecordingRead);
  EXPECT_EQ(AutomationInfo().GetEndRequest(), kExitNoRecordingRead);
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kNone);
  // The parameters are the document's patient at once, whatever the search finds.
  EXPECT_EQ(doc_->GetPatientData().first_name, "Anna");
  EXPECT_EQ(doc_->GetPatientData().surname, "Meier");
  EXPECT_EQ(doc_->GetPatientData().pacemaker, 1);
  EXPECT_EQ(doc_->GetRecordingData().pacemaker_recording, 1);
  // The command word asked for a ZK-131. The request must be back to any kind afterwards, or a
  // later search by hand would still be restricted.
  EXPECT_EQ(recorder::GetRequestedRecorder(), recorder::kRequestAny);
}

TEST_F(NewRecordingAutomationTest, NumbersThePatientCannotHoldEndWithABadCommandLine) {
  recsim::PtyRecorder sim(SearchSim(4));
  recorder::Environment().probe_names = {sim.DevicePath()};
  // The fifth parameter, the sex, is 99999999999, which is more than a 32-bit integer can hold.
  Start({"/NewZK131USBRecording", "Anna", "Meier", "42", "1.2.1960", "99999999999", "170", "65", "0"});
  Answer({});

  EXPECT_EQ(StartNewRecording(*doc_, 0), 1);

  EXPECT_TRUE(shown_.empty());
  // The recorder is present and would have answered, so an empty command list shows that the
  // parameters are checked before the search starts.
  EXPECT_TRUE(sim.CommandWords().empty()) << "no search";
  EXPECT_EQ(AutomationInfo().GetExitCode(), kExitCommandLineInvalid);
  // Unlike the run with the wrong recorder, no part of the parameters may reach the document: the
  // names were valid, and the patient is still empty.
  ExpectEmptyDocument();
}

TEST_F(NewRecordingAutomationTest, ZK131WordWithAZK131ProgramsWithTheChosenLength) {
  recsim::PtyRecorder sim(SearchSim(4));
  recorder::Environment().probe_names = {sim.DevicePath()};
  Start({"/NewZK131USBRecording", "Anna", "Meier", "42", "1.2.1960", "2", "170", "65", "0"});
  Answer({Choose(1), Press(win::kIdOk)});

  EXPECT_EQ(StartNewRecording(*doc_, 0), 1);

  EXPECT_EQ(shown_, (std::vector<std::string>{"328", "30752"}));
  // The run has got as far as the programming screen and is not finished, so no exit code has been
  // set yet.
  EXPECT_FALSE(AutomationInfo().IsExitCodeSet());
  EXPECT_EQ(doc_->GetDisplayMode(), DisplayMode::kOnlineEcg);
  EXPECT_EQ(doc_->GetRecordingData().programmed_length, 48);
  // The fifth and sixth parameters, 2 and 170, arrive as sex and height, which checks the order in
  // which the numbers are assigned.
  EXPECT_EQ(doc_->GetPatientData().sex, 2);
  EXPECT_DOUBLE_EQ(doc_->GetPatientData().height, 170.0);
}

}  // namespace
