// The recorder subsystem end to end in the running program: one simulated card recorder is
// prepared, watched live, programmed and read back, and its card image converts to the same
// recording as the read-out over the link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/new_recording_procedure.h"
#include "core/read_recorder_command.h"
#include "core/zk470_view_fixture.h"
#include "dialogs/date_time_text.h"
#include "dialogs/patient_property_page.h"
#include "dialogs/patient_property_sheet.h"
#include "dialogs/recording_prompt_dlgs.h"
#include "document/display_mode.h"
#include "document/profile_keys.h"
#include "document/record_format.h"
#include "document/view_hints.h"
#include "platform/archive.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "recorder/dialogs/read_recorder_dlg.h"
#include "recorder/raw/raw_converter.h"
#include "recorder/recorder_area.h"
#include "recorder/recorder_blocks.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_link.h"
#include "recorder/recorder_programmer.h"
#include "recorder/recorder_search.h"
#include "recorder/usb_converter.h"
#include "support/recorder_sim.h"
#include "views/online_ecg_area.h"
#include "views/online_panel.h"
#include "win/controls.h"

namespace {

namespace fs = std::filesystem;

constexpr int kZK131 = TRecorderProtocol::kKindZK131;

// The time fields are zero, so the result is a whole day. That lets the tests compare the days
// values of two dates for exact equality.
platform::OleDateTime Date(int year, int month, int day) {
  return document::ToOleDateTime({year, month, day, 0, 0, 0, 0});
}

// The patient the user types into the sheet.
struct SheetPatient {
  std::string last_name = "Brand";
  std::string first_name = "Lea";
  std::string patient_id = "P-17";
  std::string address = "Hauptstr. 1";
  std::string phone = "0123 456";
  std::string station = "K3";
  platform::OleDateTime birth_date = Date(1950, 6, 15);
  // Serves both as the index chosen in the sheet's list and as the value expected back from the
  // recorder and the document, so the list order and the stored code have to agree.
  int sex = 1;
};

std::vector<uint8_t> FileBytes(const fs::path& path) { return platform::ReadFileBytes(path.string()); }

// The samples lie beside the recording under the same base name, so the path follows from the
// recording's path by changing the extension.
fs::path SampleFile(const std::string& recording) { return fs::path(recording).replace_extension(".CMP"); }

// Holds one simulated recorder on a pseudo terminal, the settings that lead the search to it, and
// the user's answers to the modal windows. Tests change the answers through patient_,
// length_choice_ and fill_sheet_ before they start a procedure, and afterwards read from shown_
// and address_enabled_ what came up.
class RecorderChain : public coretest::ZK470ViewTest {
 protected:
  void SetUp() override {
    ZK470ViewTest::SetUp();
    // The link environment is shared by the whole process, so it is copied before the lines below
    // change it and put back in TearDown. Taking the copy later would carry this test's folder
    // into the next one.
    saved_environment_ = recorder::Environment();
    recorder::SetClock(&recorder_clock_);
    recorder::Environment().sysfs_root = Folder("sys").string();
    data_ = Folder("data");
    work_ = Folder("work");
    Doc().SetDataDirectory(data_.string());
    Doc().SetWorkDirectory(work_.string());
    Doc().GetSettings().SetInt(SettingKey::kIOPortMode, recorder::kInterfaceUsbConverter);
    Doc().GetSettings().SetInt(SettingKey::kIOPortDoAskPatData, 0);
    AddReadRecorderResources(platform::Resources().ExePack());
    AddReadRecorderCommandResources(platform::Resources().ExePack());
    on_idle_ = [this](win::Window* modal) { return Idle(modal); };
  }
  void TearDown() override {
    // The simulator ends first, while the clock and the environment it was started under are still
    // in place.
    sim_.reset();
    recorder::SetClock(nullptr);
    recorder::Environment() = saved_environment_;
    AutomationInfo().Reset();
    ZK470ViewTest::TearDown();
  }

  void StartRecorder(recsim::SimConfig config) {
    sim_ = std::make_unique<recsim::PtyRecorder>(std::move(config));
    // The search probes just this device, so a serial device on the test machine is not taken for
    // the recorder. The path belongs to the new simulator and has to be set again for each one.
    recorder::Environment().probe_names = {sim_->DevicePath()};
  }

  // Answers the modal windows of the chain as a user would; the read-out dialog waits for its
  // worker.
  bool Idle(win::Window* modal) {
    if (auto* sheet = dynamic_cast<CPatientPropertySheet*>(modal)) {
      shown_.push_back("sheet");
      win::Window* address = sheet->GetActivePage()->GetDlgItem(CPatientPropertyPage::kAddressId);
      // Noted before the sheet is either cancelled or filled, so a test can ask about the field's
      // state without completing the procedure.
      address_enabled_ = address != nullptr && address->IsWindowEnabled();
      if (!fill_sheet_) {
        sheet->PressButton(win::kIdCancel);
        return true;
      }
      FillSheet(*sheet);
      sheet->PressButton(win::kIdOk);
      return true;
    }
    if (auto* length = dynamic_cast<TRecordingLengthDlg*>(modal)) {
      shown_.push_back("length");
      // The length buttons have consecutive ids, so the choice is added to the first one. Choice 2
      // is the third button, 72 hours.
      Click(*length, TRecordingLengthDlg::kLengthId + length_choice_);
      Click(*length, win::kIdOk);
      return true;
    }
    if (auto* prompt = dynamic_cast<TRecordingPromptDlg*>(modal)) {
      shown_.push_back("prompt");
      Click(*prompt, win::kIdOk);
      return true;
    }
    if (dynamic_cast<TReadRecorderDlg*>(modal) != nullptr)
      return platform::UiThreadQueue().WaitAndPump(20) > 0;
    return false;
  }
  static void Click(win::Window& dialog, int id) {
    auto* button = dynamic_cast<win::Button*>(dialog.GetDlgItem(id));
    // A fatal assertion leaves just this function. The caller goes on, so a missing button is
    // reported by its id and the procedure's later checks still run.
    ASSERT_NE(button, nullptr) << id;
    button->Click();
  }
  void FillSheet(CPatientPropertySheet& sheet) {
    win::Window* page = sheet.GetActivePage();
    ASSERT_NE(page, nullptr);
    // The assertion inside returns from the lambda alone, so one field that cannot be found does
    // not keep the others from being typed.
    const auto type = [page](int id, const std::string& text) {
      auto* edit = dynamic_cast<win::Edit*>(page->GetDlgItem(id));
      ASSERT_NE(edit, nullptr) << id;
      edit->SetTextFromUser(text);
    };
    type(CPatientPropertyPage::kLastNameId, patient_.last_name);
    type(CPatientPropertyPage::kFirstNameId, patient_.first_name);
    type(CPatientPropertyPage::kPatientIdId, patient_.patient_id);
    type(CPatientPropertyPage::kAddressId, patient_.address);
    type(CPatientPropertyPage::kPhoneId, patient_.phone);
    type(CPatientPropertyPage::kStationId, patient_.station);
    type(CPatientPropertyPage::kBirthDateId,
         dialogs::FormatDateText(patient_.birth_date, dialogs::DialogLocale()));
    auto* sex = dynamic_cast<win::ComboBox*>(page->GetDlgItem(CPatientPropertyPage::kSexId));
    ASSERT_NE(sex, nullptr);
    sex->SetCurSel(patient_.sex);
  }

  // The online screen's recorder area and one window-timer period of it.
  CRecorderArea* Area() {
    // Looked up afresh on each call instead of being kept, since a change of screen replaces the
    // areas. The result is null when the current screen has no recorder area in this place.
    CViewAreaConfig* screen = View().GetSelector()->GetCurrent()->GetChild(0);
    CViewAreaConfig* node = screen != nullptr ? screen->GetChild(1) : nullptr;
    return node != nullptr ? dynamic_cast<CRecorderArea*>(node->GetArea()) : nullptr;
  }
  // While the monitor runs, the poll comes once the link's reader thread has taken what the
  // recorder sent, which a busy machine may not run for many polls.
  void Tick(int ms = CRecorderArea::kPollMs) {
    // Two clocks run here, the recorder's and the program's, and both must move by the same
    // period. The timers are run last, after the reader has caught up, so that the poll finds the
    // data that belongs to this period.
    recorder::Clock().SleepMs(ms);
    clock_.Advance(ms);
    CRecorderArea* area = Area();
    const auto* link = area != nullptr && area->IsMonitoring()
                           ? dynamic_cast<recorder::TUsbConverter*>(area->GetLink())
                           : nullptr;
    if (link != nullptr && sim_ != nullptr)
      EXPECT_TRUE(sim_->WaitUntilTaken(*link, written_before_monitor_)) << "the link's reader stopped";
    win::Windows().RunPending();
  }
  // The start timer and the monitor's start; the link's reader starts with nothing sent before.
  void StartMonitor() {
    // Read before the start delay runs. What the simulator sent during search and setup was taken
    // earlier, and counting it would make Tick wait for bytes this link's reader never gets.
    written_before_monitor_ = sim_->BytesWritten();
    Tick(CRecorderArea::kStartDelayMs);
  }

  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_))
      if (entry.path().extension() != ".BAK") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  recorder::ScaledRecorderClock recorder_clock_{25};
  recorder::LinkEnvironment saved_environment_;
  std::unique_ptr<recsim::PtyRecorder> sim_;
  int64_t written_before_monitor_ = 0;
  fs::path data_;
  fs::path work_;
  SheetPatient patient_;
  int length_choice_ = 2;  // 72 hours
  bool fill_sheet_ = true;
  // Empty until a sheet has been met, which keeps "no sheet came" apart from "the field was
  // disabled".
  std::optional<bool> address_enabled_;
  std::vector<std::string> shown_;
};

TEST_F(RecorderChain, NewRecordingIsWatchedProgrammedAndReadBack) {
  StartRecorder(recsim::SimConfig::WithSyntheticEcg(kZK131, 1));
  // Copied before the recorder is programmed, as the reference for the sample file that the read
  // command writes at the end.
  const std::vector<uint8_t> ecg = sim_->Model().Config().ecg;

  // File New: the search finds the recorder, the user fills the sheet, chooses 72 hours, confirms.
  ASSERT_EQ(StartNewRecording(Doc(), 0), 1);
  Pump();
  EXPECT_EQ(shown_, (std::vector<std::string>{"sheet", "length", "prompt"}));
  ASSERT_EQ(Doc().GetDisplayMode(), DisplayMode::kOnlineEcg);
  EXPECT_EQ(Doc().GetRecordingData().programmed_length, 72);
  EXPECT_EQ(Doc().GetPatientData().surname, patient_.last_name);
  // The panel beside the sweeps shows the card recorder that the search found.
  EXPECT_EQ(GetOnlineRecorder().channel_count, 3);
  EXPECT_EQ(GetOnlineRecorder().recorder_type, kZK131);

  // The recorder area of the three-channel screen streams the monitor into its sweeps.
  CRecorderArea* area = Area();
  ASSERT_NE(area, nullptr);
  ASSERT_TRUE(area->IsLinkOpen());
  StartMonitor();
  ASSERT_TRUE(area->IsMonitoring());
  ASSERT_TRUE(sim_->WaitForCommand(recsim::kStartStreamWord));
  ASSERT_EQ(area->GetChannelCount(), 3);
  // Under load the stream can lag behind the polls: tick on (bounded) until every sweep has run.
  const auto streamed = [&] {
    if (area->GetEmptyPolls() > 0) return false;
    for (int c = 0; c < 3; ++c)
      if (area->GetSweepArea(c) == nullptr || area->GetSweepArea(c)->GetSweepPos() <= 50) return false;
    return true;
  };
  for (int i = 0; i < 40; ++i) Tick();
  // At most 440 polls in all. If the stream never arrives the loop still ends, and the checks
  // below report which channel stayed behind.
  for (int i = 0; i < 400 && !streamed(); ++i) Tick();
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    const COnlineECGArea* sweep = area->GetSweepArea(c);
    ASSERT_NE(sweep, nullptr);
    EXPECT_GT(sweep->GetSweepPos(), 50);
    const auto& points = sweep->GetPoints();
    // Looks just at the part already swept and asks for one point off the baseline, so a sweep
    // that advances but draws a flat line fails.
    EXPECT_TRUE(std::any_of(points.begin(), points.begin() + sweep->GetSweepPos(),
                            [&](const gfx::Point& p) { return p.y != sweep->GetBaseline(); }));
  }

  // The panel's start button programs the recorder and leaves the screen.
  const platform::LocalDateTime programmed_at = clock_.Now();
  Doc().UpdateAllViews(nullptr, hint::kProgramAndStartChosen);
  // Waiting for the command shows that it reached the recorder. Checking the display mode alone
  // would not tell a programmed recorder from a screen that was merely left.
  ASSERT_TRUE(sim_->WaitForCommand("RECStat"));
  Pump();
  EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kNone);
  {
    // The simulator serves the link while the test runs, so its model is read under its lock. The
    // enclosing braces release the lock before the read command needs the recorder to answer
    // again.
    auto lock = sim_->Lock();
    const recsim::RecorderModel& model = sim_->Model();
    EXPECT_TRUE(model.Recording());
    EXPECT_EQ(model.RecLenHours(), std::optional<int>(72));
    const TPatientBlockFields p = TRecorderBlocks::UnpackPatientBlock(model.PatientBlock(), clock_);
    EXPECT_EQ(p.last_name, patient_.last_name);
    EXPECT_EQ(p.first_name, patient_.first_name);
    EXPECT_EQ(p.pat_nr, patient_.patient_id);
    EXPECT_EQ(p.date_of_birth.days, patient_.birth_date.days);
    EXPECT_EQ(p.sex, patient_.sex);
    const std::optional<TRecorderBlocks::Block> flex =
        model.FlexBlock(TRecorderProgrammer::kAddressBlockNumber);
    // Must be fatal, since the block is dereferenced on the next line. Address, phone and station
    // travel in this separate block and not in the patient block checked above.
    ASSERT_TRUE(flex.has_value());
    const TAddressBlockFields a =
        TRecorderBlocks::UnpackAddressBlock(TRecorderProgrammer::kFileVersion, *flex);
    EXPECT_EQ(a.address, patient_.address);
    EXPECT_EQ(a.fon, patient_.phone);
    EXPECT_EQ(a.station, patient_.station);
    const TRecordingBlockFields r = TRecorderBlocks::UnpackRecordingBlock(model.RecordingBlock(), clock_);
    EXPECT_EQ(r.recording_date.days, Date(programmed_at.year, programmed_at.month, programmed_at.day).days);
    EXPECT_EQ(r.dev_type, "ZK-131");
    EXPECT_EQ(r.dev_version, "V1.20");
  }

  // The read command reads the programmed recording back.
  AutomationInfo().SetExitCode(99);
  RunReadRecorderCommand(View());
  ASSERT_EQ(AutomationInfo().GetExitCode(), 0);
  const std::string first = Doc().GetPathName();
  ASSERT_EQ(fs::path(first).parent_path(), data_);
  const TPatientData& read = Doc().GetPatientData();
  EXPECT_EQ(read.surname, patient_.last_name);
  EXPECT_EQ(read.first_name, patient_.first_name);
  EXPECT_EQ(read.patient_id, patient_.patient_id);
  EXPECT_EQ(read.birth_date.days, patient_.birth_date.days);
  EXPECT_EQ(read.sex, patient_.sex);
  EXPECT_EQ(read.address, patient_.address);
  EXPECT_EQ(read.telephone, patient_.phone);
  EXPECT_EQ(read.station, patient_.station);
  EXPECT_EQ(Doc().GetRecordingData().start_date.days,
            Date(programmed_at.year, programmed_at.month, programmed_at.day).days);
  // Compared inside EXPECT_TRUE so that a mismatch prints this sentence instead of both byte
  // arrays.
  EXPECT_TRUE(FileBytes(SampleFile(first)) == ecg) << "the sample file is the recorder's ECG";

  // A second read-out of the same recording opens the first one.
  const std::vector<std::string> files = DataFiles();
  // Without the reset the document would still carry the first path, and the comparison below
  // would pass even if the second read-out had opened nothing.
  ASSERT_TRUE(Doc().ResetToUntitled());
  AutomationInfo().SetExitCode(99);
  RunReadRecorderCommand(View());
  EXPECT_EQ(AutomationInfo().GetExitCode(), 0);
  EXPECT_EQ(Doc().GetPathName(), first);
  // An unchanged list shows that the recording was recognised as already read, and not stored a
  // second time under another name.
  EXPECT_EQ(DataFiles(), files);
}

TEST_F(RecorderChain, SheetOffersAddressPhoneAndStationOnlyToARecorderThatStoresThem) {
  struct Case {
    const char* name;
    int kind;
    const char* version;
    bool want_enabled;
  };
  // The middle row differs from the first in its firmware alone, so it is the version and not just
  // the kind of recorder that decides whether the fields can be edited.
  const Case cases[] = {
      {"ZK-131 firmware 1.20", kZK131, "V1.20", true},
      {"ZK-131 firmware 1.10", kZK131, "V1.10", false},
      {"ZK-130", TRecorderProtocol::kKindZK130, "", false},
  };
  fill_sheet_ = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recsim::SimConfig config = recsim::SimConfig::ForKind(c.kind);
    config.version = c.version;
    config.ecg.assign(2000, 0x40);
    StartRecorder(config);
    address_enabled_.reset();
    // The sheet is cancelled here, and the procedure still returns 1. That result means a recorder
    // was found, not that a recording was prepared.
    ASSERT_EQ(StartNewRecording(Doc(), 0), 1);
    EXPECT_EQ(address_enabled_, std::optional<bool>(c.want_enabled));
    // Ends this recorder before the next one is started, so two simulated devices do not exist at
    // once.
    sim_.reset();
  }
}

TEST_F(RecorderChain, CardImageConvertsToTheRecordingTheLinkReadsOut) {
  recsim::SimConfig config = recsim::SimConfig::WithSyntheticEcg(kZK131, 2, 7);
  TPatientBlockFields patient;
  patient.pat_nr = "P-17";
  patient.last_name = "Brand";
  patient.first_name = "Lea";
  patient.date_of_birth = Date(1950, 6, 15);
  patient.sex = 1;
  patient.height = 168;
  patient.weight = 61;
  // The blocks are packed before the image is written and the recorder started, because both take
  // their contents from this one config. A change made between the two would let the sources
  // differ.
  config.patient_block = TRecorderBlocks::PackPatientBlock(patient);
  TRecordingBlockFields recording;
  recording.recording_date = Date(2004, 12, 8);
  recording.recording_time = document::OleTimeOnly({2004, 12, 8, 14, 30, 0, 0});
  recording.dev_type = config.TypeText();
  recording.dev_version = config.version;
  recording.dev_serial = config.serial;
  config.recording_block = TRecorderBlocks::PackRecordingBlock(recording);
  const fs::path image = Folder("sd") / "ZK131ECG.RAW";
  recsim::WriteCardImage(config, image);
  StartRecorder(config);

  RunReadRecorderCommand(View());
  ASSERT_EQ(AutomationInfo().GetExitCode(), 0);
  const std::string read_out = Doc().GetPathName();
  ASSERT_FALSE(read_out.empty());
  // Copies, not references: the reset below clears the document, and these records are compared
  // with the converted recording at the end.
  const TPatientData read_patient = Doc().GetPatientData();
  const TRecordingData read_recording = Doc().GetRecordingData();
  EXPECT_EQ(read_patient.surname, "Brand");
  // The simulator's address block took the way through both paths.
  EXPECT_FALSE(read_patient.address.empty());

  // The same recording from the card, into a folder of its own so that the names do not meet.
  ASSERT_TRUE(Doc().ResetToUntitled());
  Doc().SetDataDirectory(Folder("from_card").string());
  const recorder::RawConvertResult converted = recorder::ConvertRawFile(Doc(), image.string());
  ASSERT_TRUE(converted.ok()) << converted.message;
  // The names match because both come from the same patient and start time. This is also why the
  // two recordings need separate folders, as the second would otherwise have to give way.
  EXPECT_EQ(fs::path(converted.recording_path).filename(), fs::path(read_out).filename());
  EXPECT_TRUE(FileBytes(SampleFile(converted.recording_path)) == FileBytes(SampleFile(read_out)));
  EXPECT_TRUE(FileBytes(SampleFile(converted.recording_path)) == config.ecg);
  // The converter returns a path, so its recording is opened through the application. The last two
  // comparisons therefore cover what was stored on disk, not what was left in memory.
  ASSERT_TRUE(app_->OpenDocumentFile(converted.recording_path));
  EXPECT_EQ(Doc().GetPatientData(), read_patient);
  EXPECT_EQ(Doc().GetRecordingData(), read_recording);
}

}  // namespace
