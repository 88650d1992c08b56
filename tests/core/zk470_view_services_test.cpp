// The main view's commands over the services of other subsystems (GDT, mail, archive copies) and its
// small sheets on the document's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/core_command_ids.h"
#include "core/dialogs/pm_text_dlg.h"
#include "core/view_services.h"
#include "core/zk470_view_fixture.h"
#include "dialogs/comm_error_dlg.h"
#include "document/display_mode.h"
#include "document/patient_data.h"
#include "document/recording_data.h"
#include "document/view_hints.h"
#include "support/scoped_env.h"
#include "win/controls.h"
#include "win/property_sheet.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

using ServicesTest = ZK470ViewTest;

// A GDT link whose answers the test sets; it notes each operation asked of it.
struct GdtScript {
  bool request_written = true;
  bool answer_read = true;
  bool examination_read = true;
  std::vector<std::string> calls;
  // Stays after calls: the loop below fills the first four members by position, and this one then
  // falls back to true. A member put in before it would shift those values.
  bool result_written = true;
};

class FakeGdtLink : public GdtLink {
 public:
  explicit FakeGdtLink(GdtScript& script) : script_(script) {}
  bool SendResult() override {
    script_.calls.push_back("send");
    return script_.result_written;
  }
  bool WriteRequest() override {
    script_.calls.push_back("request");
    return script_.request_written;
  }
  bool ReadAnswer(TPatientData& patient, TRecordingData&) override {
    script_.calls.push_back("answer");
    // The name is written even when the answer then reports a failure. A view that let this reach
    // the document would show Gerdt in the row where nothing came back, and the test expects Alt
    // there.
    patient.surname = "Gerdt";
    return script_.answer_read;
  }
  bool ReadNewExamination(TPatientData& patient, TRecordingData&) override {
    script_.calls.push_back("examination");
    patient.surname = "Neu";
    return script_.examination_read;
  }

 private:
  GdtScript& script_;
};

TEST_F(ServicesTest, TakingPatientDataAsksOnceAndStartsANewRecordingOnlyFromARecordRead) {
  struct Case {
    const char* name;
    bool request_written;
    int answer;  // to the question whether to take the data
    bool answer_read;
    std::vector<std::string> calls;
    const char* surname;  // nullptr: the recording stays
    bool failure_shown;
  };
  // Only the first row gets all the way. A request that fails ends the command before the
  // question, No ends it before the answer is read, and a failed read is the one case with the
  // message about missing data.
  const Case kCases[] = {
      {"taken", true, win::kIdYes, true, {"request", "answer"}, "Gerdt", false},
      {"request failed", false, win::kIdYes, true, {"request"}, nullptr, false},
      {"No", true, win::kIdNo, true, {"request"}, nullptr, false},
      {"nothing came back", true, win::kIdYes, false, {"request", "answer"}, nullptr, true},
  };
  GdtScript script;
  ViewServices services;
  services.gdt_link = [&script](CZK470Doc&) { return std::make_unique<FakeGdtLink>(script); };
  InstallViewServices(std::move(services));
  Doc().GetSettings().SetInt(SettingKey::kGDTOn, 1);
  // The new recording looks for its recorder; none answers, and the user gives up the search.
  int searches_given_up = 0;
  on_idle_ = [&](win::Window* modal) {
    auto* error = dynamic_cast<TCommErrorDlg*>(modal);
    if (error == nullptr) return false;
    ++searches_given_up;
    error->EndDialog(win::kIdCancel);
    return true;
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Doc().GetPatientData().surname = "Alt";
    // A fresh script also empties the calls of the row before. The link factory refers to this
    // same object, so the new answers hold for the next command without installing the services
    // again.
    script = GdtScript{c.request_written, c.answer_read, true, {}};
    prompt_.ClearLog();
    // The question comes only after a request went out.
    if (c.request_written) prompt_.QueueAnswer(c.answer);
    ASSERT_TRUE(Enabled(cmd::kGDTTakePatient));
    EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kGDTTakePatient));
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_EQ(Doc().GetPatientData().surname, c.surname != nullptr ? c.surname : "Alt");
    // The log is searched, not compared as a whole, because the question whether to take the data
    // is in it too.
    bool failure_shown = false;
    for (const auto& asked : prompt_.Log()) {
      failure_shown |= asked.text == "No patient data came from the practice software.";
    }
    EXPECT_EQ(failure_shown, c.failure_shown);
  }
  EXPECT_EQ(searches_given_up, 1) << "only the data taken start a new recording";
  // The user hears whether the result went: a written one is said as well as one that was not.
  Doc().SetDisplayMode(DisplayMode::kNavigation);
  struct Sent {
    bool written;
    const char* said;
    unsigned icon;
  };
  constexpr Sent kSent[] = {
      {true, "The result was written to the GDT exchange folder for the practice software.",
       win::kMbIconInformation},
      {false, "The result could not be written to the GDT exchange folder.", win::kMbIconExclamation},
  };
  for (const Sent& c : kSent) {
    SCOPED_TRACE(c.written ? "written" : "not written");
    // The default script has every answer true and no calls, so result_written is the only thing
    // that differs between the two rows.
    script = GdtScript{};
    script.result_written = c.written;
    prompt_.ClearLog();
    ASSERT_TRUE(Enabled(cmd::kGDTSendResult));
    EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kGDTSendResult));
    EXPECT_EQ(script.calls, std::vector<std::string>{"send"});
    ASSERT_EQ(prompt_.Log().size(), 1u);
    EXPECT_EQ(prompt_.Log()[0].text, c.said);
    // 0xF0 keeps the icon bits of the message box style and drops the button bits below them.
    EXPECT_EQ(prompt_.Log()[0].style & 0xF0, c.icon);
  }
  // Without the GDT link setting neither GDT command is offered.
  Doc().GetSettings().SetInt(SettingKey::kGDTOn, 0);
  Doc().SetDisplayMode(DisplayMode::kNavigation);
  EXPECT_FALSE(Enabled(cmd::kGDTTakePatient));
  EXPECT_FALSE(Enabled(cmd::kGDTSendResult));
}

TEST_F(ServicesTest, WithoutTheMailProgramSendStaysOffForTheRun) {
  ViewServices services;
  // Both senders are installed, so the missing mail program is the only reason left for the
  // command to be off.
  services.send_report_pdf = [](CZK470Doc&) {};
  services.send_recording = [](CZK470Doc&) {};
  InstallViewServices(std::move(services));
  Doc().SetDisplayMode(DisplayMode::kNavigation);
  const fs::path bin = Folder("bin");
  // PATH is cut down to one folder without a mail program, so one installed on the machine that
  // runs the test cannot be found.
  testsupport::ScopedEnv path("PATH", bin.c_str());
  EXPECT_FALSE(Enabled(cmd::kSend));
  // The path was searched once; a program that comes later is not seen in this run.
  std::ofstream(bin / "xdg-email") << "#!/bin/sh\n";
  fs::permissions(bin / "xdg-email", fs::perms::owner_all);
  EXPECT_FALSE(Enabled(cmd::kSend));
}

TEST_F(ServicesTest, SendGoesAsReportForAPdfAndAsRecordingOtherwise) {
  const fs::path bin = Folder("bin");
  // The script has to be there, executable and on the path before the command is first asked
  // about, because the search is not repeated. It does nothing; the senders below only note their
  // call.
  std::ofstream(bin / "xdg-email") << "#!/bin/sh\n";
  fs::permissions(bin / "xdg-email", fs::perms::owner_all);
  testsupport::ScopedEnv path("PATH", bin.c_str());
  std::vector<std::string> sent;
  ViewServices services;
  services.send_report_pdf = [&sent](CZK470Doc&) { sent.push_back("report"); };
  services.send_recording = [&sent](CZK470Doc&) { sent.push_back("recording"); };
  InstallViewServices(std::move(services));

  Doc().SetDisplayMode(DisplayMode::kNavigation);
  EXPECT_TRUE(Enabled(cmd::kSend));
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kSend));
  Doc().SetDisplayMode(DisplayMode::kPdf);
  EXPECT_TRUE(Enabled(cmd::kSend));
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kSend));
  EXPECT_EQ(sent, (std::vector<std::string>{"recording", "report"}));
  // The mail program and both senders are there, so these two modes alone keep the command off.
  for (const DisplayMode mode : {DisplayMode::kNone, DisplayMode::kOnlineEcg}) {
    Doc().SetDisplayMode(mode);
    EXPECT_FALSE(Enabled(cmd::kSend));
  }
}

// A run that did not go through is said with what stopped it, as the copy found it.
TEST_F(ServicesTest, AnArchiveCopyThatDidNotGoThroughSaysWhy) {
  std::vector<int> modes;
  // Captured by reference, so the assignment further down changes what the second run returns. As
  // it stands here it means a copy that went through, which the view passes over in silence.
  ArchiveCopyResult result;
  ViewServices services;
  services.archive_copy = [&](CZK470Doc&, int copy_mode) {
    modes.push_back(copy_mode);
    return result;
  };
  InstallViewServices(std::move(services));
  Doc().SetDisplayMode(DisplayMode::kNone);
  EXPECT_FALSE(Enabled(cmd::kArchiveCopy));
  EXPECT_TRUE(Enabled(cmd::kArchiveCopyAll));
  prompt_.ClearLog();
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kArchiveCopyAll));
  EXPECT_TRUE(prompt_.Log().empty());
  result = {-1, "The copy was cancelled."};
  Doc().SetDisplayMode(DisplayMode::kNavigation);
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kArchiveCopy));
  // Mode 1 came from the command for all, mode 0 from the one for the open recording, in the order
  // in which they were run.
  EXPECT_EQ(modes, (std::vector<int>{1, 0}));
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_EQ(prompt_.Log()[0].text, "The copy to the archive did not complete.\n\nThe copy was cancelled.");
}

// Nothing to copy is no failure: the user is told so, as information, without the lead line of a
// copy that did not complete.
TEST_F(ServicesTest, AnArchiveCopyWithNothingToCopySaysSoAsInformation) {
  const std::string nothing =
      "There was nothing to copy: no recording has changed since its last archive copy.";
  ViewServices services;
  // The code is -1 as for a copy that failed; the third value, true, is what sets this result
  // apart, and the text is then shown alone instead of below the lead line.
  services.archive_copy = [&](CZK470Doc&, int) { return ArchiveCopyResult{-1, nothing, true}; };
  InstallViewServices(std::move(services));
  Doc().SetDisplayMode(DisplayMode::kNone);
  prompt_.ClearLog();
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kArchiveCopyAll));
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_EQ(prompt_.Log()[0].text, nothing);
  EXPECT_EQ(prompt_.Log()[0].style & 0xF0u, win::kMbIconInformation);
}

TEST_F(ServicesTest, PacemakerNamesAreStoredOnOkOnly) {
  int renamed = 0;
  SpyHints(hint::kPacemakerNamesChanged, &renamed);
  const std::string before = Doc().GetSettings().Text(SettingKey::kPM2A);
  // Cancel has to come first. After OK the setting holds the new name, and the comparison with the
  // old text would no longer tell whether Cancel had stored anything.
  for (const int button : {win::kIdCancel, win::kIdOk}) {
    SCOPED_TRACE(button);
    on_idle_ = [button](win::Window* modal) {
      auto* sheet = dynamic_cast<win::PropertySheet*>(modal);
      if (sheet == nullptr || sheet->GetActivePage() == nullptr) return false;
      auto* field = sheet->GetActivePage()->Item<win::Edit>(TPMTextDlg::kTextIds[2]);
      if (field == nullptr) return false;
      field->SetWindowText("Vorhof");
      sheet->PressButton(button);
      return true;
    };
    EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPacemakerTexts));
    const bool ok = button == win::kIdOk;
    EXPECT_EQ(Doc().GetSettings().Text(SettingKey::kPM2A), ok ? "Vorhof" : before);
    EXPECT_EQ(renamed, ok ? 1 : 0);
  }
  // The name also reaches the profile, so it is not only held in the document's settings.
  EXPECT_EQ(profile_.GetString("Pacemaker", "PM2A"), "Vorhof");

  // A name of 21 characters is refused with a message; the sheet stays open until Cancel.
  prompt_.ClearLog();
  int presses = 0;
  on_idle_ = [&presses](win::Window* modal) {
    auto* sheet = dynamic_cast<win::PropertySheet*>(modal);
    if (sheet == nullptr || sheet->GetActivePage() == nullptr) return false;
    auto* field = sheet->GetActivePage()->Item<win::Edit>(TPMTextDlg::kTextIds[2]);
    if (field == nullptr) return false;
    field->SetWindowText(std::string(21, 'x'));
    // The first call sees 0 and presses OK, the second sees 1 and presses Cancel. A second call
    // comes only if the refused OK left the sheet open, so a count of 2 proves the refusal.
    sheet->PressButton(presses++ == 0 ? win::kIdOk : win::kIdCancel);
    return true;
  };
  EXPECT_TRUE(win::ExecuteCommand(Frame(), cmd::kPacemakerTexts));
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(Doc().GetSettings().Text(SettingKey::kPM2A), "Vorhof");
  // Still the 1 from the OK in the loop above, as the counter is not reset in between.
  EXPECT_EQ(renamed, 1);
  // One message, although the long name is still in the field at Cancel: only OK checks the
  // length.
  ASSERT_EQ(prompt_.Log().size(), 1u);
  EXPECT_EQ(prompt_.Log()[0].text, "Please enter no more than 20 characters.");
}

}  // namespace
}  // namespace coretest
