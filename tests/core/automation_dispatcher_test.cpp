#include "core/automation_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/app_fixture.h"
#include "core/automation_exit_codes.h"
#include "dialogs/comm_error_dlg.h"
#include "dialogs/small_dlgs.h"
#include "document/display_mode.h"
#include "document/record_format.h"
#include "platform/archive.h"
#include "platform/file_system.h"
#include "support/comma_decimal_locale.h"
#include "support/held_fifo.h"
#include "support/kill_at_step.h"
#include "support/test_recordings.h"
#include "win/unattended_prompt.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

// Runs one automation command line in the headless application up to the end of its start-up
// command; the exit code is what the end-of-program request carried (nullopt: the program stays).
class DispatcherTest : public AppTest {
 protected:
  std::optional<int> Run(std::vector<std::string> args) {
    EXPECT_TRUE(Start(std::move(args)));
    Pump();
    if (!win::Windows().QuitRequested()) return std::nullopt;
    return win::Windows().QuitCode();
  }

  // Back to the state of a fresh program start, for the next run of a table.
  void Restart() {
    app_.reset();
    ResetProcessState();
    win::Windows().SetClock(&clock_);
    win::Windows().SetStallLimitMs(20000);
    win::Windows().SetModalIdleHandler([this](win::Window* modal) { return Idle(modal); });
    on_idle_ = nullptr;
  }

  TPatientData ReadPatient(const fs::path& qrs) {
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(qrs);
    platform::ArchiveReader ar(bytes, qrs.string());
    TPatientData patient(clock_);
    patient.Load(ar);
    return patient;
  }

  // The program's data directory under the test's home: its current directory once it runs.
  fs::path DataDirectory() const { return root_ / "home" / "ZK-470" / "Data"; }

  // A short recording "00001" in its own folder, for RenameCopyKilledAt to copy.
  fs::path RenameModel() {
    const fs::path model = Folder("model");
    MakeSyntheticRecording(model / "00001", 2, {"Anna", "Demo", "1"});
    return model;
  }
  int RenameCopyKilledAt(const fs::path& model, int kill_at, fs::path& folder);

  int copies_ = 0;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

TEST_F(DispatcherTest, FolderHelpers) {
  const fs::path folder = Folder("f");
  for (const char* name : {"00002.qrs", "00001.QRS", "123456.QRS", "0001.QRS", "00003.PDF"}) {
    std::ofstream(folder / name) << "x";
  }
  fs::create_directories(folder / "00009.QRS");
  const std::vector<fs::path> found = AutomationDispatcher::FindFiveCharacterFiles(folder, "QRS");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].filename(), "00001.QRS");
  EXPECT_EQ(found[1].filename(), "00002.qrs");
  EXPECT_EQ(AutomationDispatcher::FolderOf("/a/b/00001.QRS"), fs::path("/a/b"));
  EXPECT_EQ(AutomationDispatcher::FolderOf("/a/b/"), fs::path("/a/b/"));
  EXPECT_EQ(AutomationDispatcher::FolderOf("00001.QRS"), fs::path("."));
  const std::vector<std::string> matched = AutomationDispatcher::MatchPattern(folder, "0000?.q*");
  EXPECT_EQ(matched, (std::vector<std::string>{"00001.QRS", "00002.qrs"}));
}

TEST_F(DispatcherTest, OpenRecordingShowsOnlyPdfAndWritesItsPath) {
  const fs::path folder = Folder("pdf");
  std::ofstream(folder / "00004.PDF") << "%PDF-1.2";
  const fs::path result = root_ / "r.txt";
  // The folder, or the report's path that the result file gave a former run.
  for (const fs::path& path : {folder, folder / "00004.PDF"}) {
    SCOPED_TRACE(path.string());
    Restart();
    fs::remove(result);
    EXPECT_EQ(Run({"-OpenRecording", path.string(), result.string()}), std::nullopt);
    EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kPdf);
    EXPECT_EQ(ReadText(result), (folder / "00004.PDF").string() + "\r\n");
  }
}

// The caller reads which recording it got from the result file: one finalized under a new name
// while the run goes on is listed under that name.
TEST_F(DispatcherTest, AFinalizedRecordingIsListedUnderItsNewName) {
  const fs::path qrs = MakeSyntheticRecording(Folder("final") / "00007", 2);
  const fs::path result = root_ / "r.txt";
  ASSERT_EQ(Run({"-OpenRecording", qrs.string(), result.string()}), std::nullopt);
  ASSERT_EQ(ReadText(result).rfind(qrs.string() + "\t", 0), 0u) << ReadText(result);

  Doc().MarkRecordingNumber(1);
  const std::string renamed = (Folder("final") / "00007 V----.QRS").string();
  ASSERT_EQ(Doc().GetPathName(), renamed);
  const std::string text = ReadText(result);
  EXPECT_EQ(text.rfind(renamed + "\t", 0), 0u) << text;
  EXPECT_EQ(text.find(qrs.string() + "\t"), std::string::npos) << text;
}

TEST_F(DispatcherTest, OpenRecordingAsksBetweenRecordingAndPdf) {
  const fs::path folder = Folder("both");
  MakeSyntheticRecording(folder / "00005", 2);
  std::ofstream(folder / "00005.PDF") << "%PDF-1.2";
  struct Case {
    const char* name;
    int button;
    DisplayMode want_mode;
  };
  constexpr Case kCases[] = {{"the PDF", TDeleteConfirmDlg::kDeleteId, DisplayMode::kPdf},
                             {"the recording", win::kIdCancel, DisplayMode::kNavigation}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    app_.reset();
    ResetProcessState();
    win::Windows().SetClock(&clock_);
    win::Windows().SetModalIdleHandler([this](win::Window* modal) { return Idle(modal); });
    bool asked = false;
    on_idle_ = [&](win::Window* modal) {
      auto* dialog = dynamic_cast<TDeleteConfirmDlg*>(modal);
      if (dialog == nullptr || asked) return false;
      asked = true;
      dialog->SendMessage(win::kWmCommand, static_cast<win::WParam>(c.button));
      return true;
    };
    EXPECT_EQ(Run({"-OpenRecording", (folder / "00005.QRS").string(), (root_ / "r.txt").string()}),
              std::nullopt);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Doc().GetDisplayMode(), c.want_mode);
  }
}

// A report left by a deleted recording of the number, or one of another name, is not the new
// recording's: the recording opens without the question.
TEST_F(DispatcherTest, OpenRecordingOffersOnlyTheRecordingsOwnReport) {
  struct Case {
    const char* name;
    const char* pdf;
    bool older_than_samples;
  };
  constexpr Case kCases[] = {{"report of a deleted recording", "00005.PDF", true},
                             {"report of another name", "00004.PDF", false}};
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Restart();
    const fs::path folder = Folder("other" + std::to_string(++number));
    std::ofstream(folder / c.pdf) << "%PDF-1.2";
    const fs::path qrs = MakeSyntheticRecording(folder / "00005", 2);
    if (c.older_than_samples)
      fs::last_write_time(folder / c.pdf, fs::last_write_time(folder / "00005.CMP") - std::chrono::hours(1));
    bool asked = false;
    on_idle_ = [&](win::Window* modal) {
      if (dynamic_cast<TDeleteConfirmDlg*>(modal) == nullptr) return false;
      asked = true;
      modal->SendMessage(win::kWmCommand, static_cast<win::WParam>(TDeleteConfirmDlg::kDeleteId));
      return true;
    };
    EXPECT_EQ(Run({"-OpenRecording", qrs.string(), (root_ / "r.txt").string()}), std::nullopt);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Doc().GetDisplayMode(), DisplayMode::kNavigation);
  }
}

// An error that escapes a command (memory running out among them) must still end the run with the
// command's failure code: a calling program waits for it.
TEST_F(DispatcherTest, AnErrorInsideACommandEndsTheRunWithItsFailureCode) {
  const fs::path folder = Folder("both");
  MakeSyntheticRecording(folder / "00005", 2);
  std::ofstream(folder / "00005.PDF") << "%PDF-1.2";
  struct Case {
    const char* name;
    std::function<void()> fail;
  };
  const Case cases[] = {{"out of memory", [] { throw std::bad_alloc(); }},
                        {"a standard exception", [] { throw std::runtime_error("broken"); }},
                        {"something else", [] { throw 42; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // The choice between recording and PDF is the command's own modal step.
    on_idle_ = [&](win::Window* modal) -> bool {
      if (dynamic_cast<TDeleteConfirmDlg*>(modal) != nullptr) c.fail();
      return false;
    };
    EXPECT_EQ(Run({"-OpenRecording", (folder / "00005.QRS").string(), (root_ / "r.txt").string()}),
              kExitOpenFailed);
  }
}

TEST_F(DispatcherTest, NoRecordingFoundOffersTheFileChooser) {
  const fs::path empty = Folder("empty");
  const fs::path elsewhere = MakeSyntheticRecording(Folder("elsewhere") / "00006", 2);
  const fs::path result = root_ / "r.txt";
  // Yes, and a file chosen: that recording opens.
  prompt_.QueueAnswer(win::kIdYes);
  prompt_.QueueFile(elsewhere.string());
  EXPECT_EQ(Run({"-OpenRecording", empty.string(), result.string()}), std::nullopt);
  EXPECT_EQ(Doc().GetPathName(), elsewhere.string());
  EXPECT_TRUE(fs::exists(result));
  ASSERT_FALSE(prompt_.Log().empty());
  EXPECT_EQ(prompt_.Log()[0].style, win::kMbYesNo | win::kMbIconQuestion);

  // Yes, then the chooser cancelled.
  app_.reset();
  ResetProcessState();
  win::Windows().SetClock(&clock_);
  prompt_.QueueAnswer(win::kIdYes);
  prompt_.QueueFile(std::nullopt);
  EXPECT_EQ(Run({"-OpenRecording", empty.string(), result.string()}), kExitOpenNoRecording);
}

TEST_F(DispatcherTest, DeleteRecordingNeverDeletesAChosenFileThatIsNoRecording) {
  const fs::path empty = Folder("nothing");
  const fs::path notes = Folder("notes") / "notes.txt";
  const fs::path sibling = Folder("notes") / "notes.BAK";
  std::ofstream(notes) << "not a recording";
  std::ofstream(sibling) << "not a backup";
  prompt_.QueueAnswer(win::kIdYes);
  prompt_.QueueFile(notes.string());
  EXPECT_EQ(Run({"-DeleteRecording", empty.string()}), kExitUpdateNoRecording);
  EXPECT_TRUE(fs::exists(notes));
  EXPECT_TRUE(fs::exists(sibling));
}

// Every file of a folder with its bytes.
std::map<fs::path, std::vector<uint8_t>> FolderBytes(const fs::path& folder) {
  std::map<fs::path, std::vector<uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path()] = platform::ReadFileBytes(entry.path());
  return files;
}

// A path that names no recording (one gone after a killed delete, a name that is not there, a
// file of another kind) leads no command to another recording of its folder: the command ends with
// its code, says the path, and leaves every file as it was.
TEST_F(DispatcherTest, APathThatNamesNoRecordingTouchesNoOtherRecording) {
  const fs::path folder = Folder("clinic");
  MakeSyntheticRecording(folder / "00001", 2, {"Berta", "Other", "2"});
  std::ofstream(folder / "00001.PDF") << "%PDF-1.2";
  // What a delete killed after the document went left of 00002.
  std::ofstream(folder / "00002.CMP") << "samples";
  std::ofstream(folder / "00002.PID") << "voice";
  const fs::path result = root_ / "result.txt";
  struct Path {
    const char* name;
    fs::path path;
    const char* said;
  };
  const Path paths[] = {
      {"a recording that is gone", folder / "00002.QRS", "There is no recording "},
      {"a name that is not there", folder / "report.QRS", "There is no recording "},
      {"a file that is no recording", folder / "00002.CMP", "is neither a recording's file"},
      {"a folder that is not there", root_ / "gone" / "00001.QRS", "There is no recording "},
      {"a folder that is not there, as a folder", root_ / "gone" / "", "There is no recording "},
  };
  struct Command {
    const char* name;
    std::function<std::vector<std::string>(const std::string& path)> args;
    int want_exit;
  };
  const Command commands[] = {
      {"delete",
       [](const std::string& path) {
         return std::vector<std::string>{"-DeleteRecording", path};
       },
       kExitUpdateNoRecording},
      {"update",
       [&](const std::string& path) {
         return std::vector<std::string>{"-UpdateRecording", path, "Anna", "Demo", "1",
                                         "1.1.1950",         "2",  "170",  "60",   "0",
                                         result.string()};
       },
       kExitUpdateNoRecording},
      {"open",
       [&](const std::string& path) {
         return std::vector<std::string>{"-OpenRecording", path, result.string()};
       },
       kExitOpenNoRecording},
  };
  const std::map<fs::path, std::vector<uint8_t>> before = FolderBytes(folder);
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    for (const Path& p : paths) {
      SCOPED_TRACE(p.name);
      Restart();
      prompt_.ClearLog();
      fs::remove(result);
      EXPECT_EQ(Run(command.args(p.path.string())), command.want_exit);
      EXPECT_EQ(FolderBytes(folder), before);
      EXPECT_FALSE(fs::exists(result));
      // Said once, naming the path; no chooser offered in place of the recording the path named.
      ASSERT_EQ(prompt_.Log().size(), 1u);
      EXPECT_EQ(prompt_.Log()[0].style, win::kMbOk | win::kMbIconExclamation);
      EXPECT_NE(prompt_.Log()[0].text.find(p.path.string()), std::string::npos) << prompt_.Log()[0].text;
      EXPECT_NE(prompt_.Log()[0].text.find(p.said), std::string::npos) << prompt_.Log()[0].text;
    }
  }

  // A path naming the folder itself finds its recording, with or without the closing separator.
  for (const fs::path& path : {folder, folder / ""}) {
    SCOPED_TRACE(path.string());
    Restart();
    ASSERT_EQ(Run({"-DeleteRecording", path.string()}), kExitDone);
    EXPECT_FALSE(fs::exists(folder / "00001.QRS"));
    EXPECT_TRUE(fs::exists(folder / "00002.CMP"));
    MakeSyntheticRecording(folder / "00001", 2, {"Berta", "Other", "2"});
  }
}

TEST_F(DispatcherTest, UpdateRecordingKeepsNamesAndCutsFields) {
  const fs::path folder = Folder("rec");
  const fs::path qrs = MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path result = root_ / "u.txt";
  // Same first and last name: saved in place. A long id is cut; pacemaker "2" is no pacemaker.
  EXPECT_EQ(Run({"-UpdateRecording", qrs.string(), "Anna", "Demo", "ID-0123456789012345678901", "29.2.1960",
                 "1", "165.5", "58", "2", result.string()}),
            kExitDone);
  EXPECT_TRUE(fs::exists(qrs));
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(qrs);
  platform::ArchiveReader ar(bytes, qrs.string());
  TPatientData patient(clock_);
  patient.Load(ar);
  EXPECT_EQ(patient.patient_id, "ID-01234567890123456");
  EXPECT_EQ(patient.pacemaker, 0);
  EXPECT_DOUBLE_EQ(patient.height, 165.5);
  EXPECT_EQ(patient.GetBirthDateText(), "29.02.1960");
  // The held file is released at the end.
  EXPECT_FALSE(Doc().IsFileHeld());
}

TEST_F(DispatcherTest, UpdateRecordingUpdatesAChosenRecording) {
  const fs::path empty = Folder("empty");
  const fs::path chosen = MakeSyntheticRecording(Folder("rec") / "00002", 2, {"Anna", "Demo", "1"});
  prompt_.QueueAnswer(win::kIdYes);
  prompt_.QueueFile(chosen.string());
  const fs::path result = root_ / "u.txt";
  EXPECT_EQ(Run({"-UpdateRecording", empty.string(), "Anna", "Demo", "77", "1.1.1950", "2", "180", "80", "1",
                 result.string()}),
            kExitDone);
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(chosen);
  platform::ArchiveReader ar(bytes, chosen.string());
  TPatientData patient(clock_);
  patient.Load(ar);
  EXPECT_EQ(patient.patient_id, "77");
  EXPECT_EQ(patient.pacemaker, 1);
  EXPECT_TRUE(fs::exists(result));
}

TEST_F(DispatcherTest, UpdateThatCannotReachTheDiskIsNoSuccess) {
  const fs::path folder = Folder("rec");
  const fs::path qrs = MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
  // Another recording already has the name the new patient would give: it is never overwritten.
  const fs::path taken = folder / "Hans Muster 15-01-2024 08-00 -----.QRS";
  std::ofstream(taken) << "another recording";
  EXPECT_EQ(Run({"-UpdateRecording", qrs.string(), "Hans", "Muster", "1", "1.1.1970", "2", "180", "80", "0",
                 (root_ / "u.txt").string()}),
            kExitUpdateOpenFailed);
  EXPECT_TRUE(fs::exists(qrs));
  std::ifstream in(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another recording");
  // The result names the recording as it stayed on disk, not the patient that was never saved.
  const TPatientData stored = ReadPatient(qrs);
  EXPECT_EQ(stored.patient_id, "1");
  const std::vector<std::string> fields = TabFields(ReadText(root_ / "u.txt"));
  ASSERT_GE(fields.size(), 7u);
  EXPECT_EQ(fields[0], qrs.string());
  EXPECT_EQ(fields[1], "Anna");
  EXPECT_EQ(fields[2], "Demo");
  EXPECT_EQ(fields[3], "1");
  EXPECT_EQ(fields[5], std::to_string(stored.sex));
  EXPECT_EQ(fields[6], document::FormatFixedPoint(stored.height, 0));
}

// A name may carry any byte the caller's shell passes: neither the recording's new file name nor
// the result file may take a control character, or the caller reads shifted fields and extra lines.
TEST_F(DispatcherTest, UpdateRecordingKeepsControlCharactersOutOfFileNamesAndResult) {
  struct Case {
    const char* name;
    const char* first_name;
    const char* surname;
    const char* patient_id;
    const char* want_first_name;  // in the result file
    const char* want_surname;
    const char* want_patient_id;
    const char* want_file_names;  // at the start of the recording's new file name
  };
  constexpr Case kCases[] = {
      {"tab", "An\tna", "Demo", "1\t2", "An?na", "Demo", "1?2", "An-na Demo "},
      {"line feed", "Anna", "De\nmo", "1", "Anna", "De?mo", "1", "Anna De-mo "},
      {"carriage return", "Anna\r", "Demo", "\r\n1", "Anna?", "Demo", "??1", "Anna- Demo "},
      {"escape and delete", "\x1b[2JAnna", "De\x7fmo", "1", "?[2JAnna", "De?mo", "1", "-[2JAnna De-mo "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Restart();
    const fs::path folder = Folder(std::string("ctl-") + c.name);
    const fs::path qrs = MakeSyntheticRecording(folder / "00001", 2, {"Hans", "Muster", "9"});
    const fs::path result = root_ / "u.txt";
    ASSERT_EQ(Run({"-UpdateRecording", qrs.string(), c.first_name, c.surname, c.patient_id, "1.1.1950", "1",
                   "180", "80", "0", result.string()}),
              kExitDone);
    std::vector<fs::path> recordings;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(std::count_if(name.begin(), name.end(), [](char ch) { return ch >= 0 && ch < 0x20; }), 0)
          << name;
      EXPECT_EQ(name.find('\x7f'), std::string::npos) << name;
      if (entry.path().extension() == ".QRS") recordings.push_back(entry.path());
    }
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_TRUE(recordings[0].filename().string().starts_with(c.want_file_names)) << recordings[0];
    const std::string text = ReadText(result);
    const size_t line_end = text.find("\r\n");
    ASSERT_NE(line_end, std::string::npos) << text;
    EXPECT_EQ(text.substr(line_end), "\r\nSOUND=0\r\n") << text;
    const std::vector<std::string> fields = TabFields(text.substr(0, line_end));
    ASSERT_EQ(fields.size(), 9u) << text;
    EXPECT_EQ(fields[0], recordings[0].string());
    EXPECT_EQ(fields[1], c.want_first_name);
    EXPECT_EQ(fields[2], c.want_surname);
    EXPECT_EQ(fields[3], c.want_patient_id);
  }
}

// Another instance holds the recording: nothing of it goes, not even its companions.
TEST_F(DispatcherTest, DeleteRecordingInUseDeletesNothing) {
  const fs::path qrs = MakeSyntheticRecording(Folder("held") / "00001", 2);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(qrs.parent_path())) files.push_back(entry.path());
  for (const char* extension : {".VQN", ".PID", ".BAK"}) {
    files.push_back(fs::path(qrs).replace_extension(extension));
    std::ofstream(files.back()) << "companion";
  }
  platform::FileLock other_instance;
  ASSERT_EQ(other_instance.Lock(qrs), platform::FileLock::Status::kLocked) << other_instance.Error();
  EXPECT_EQ(Run({"-DeleteRecording", qrs.string()}), kExitDeleteAccessDenied);
  for (const fs::path& file : files) EXPECT_TRUE(fs::exists(file)) << file;
}

// A recording read on another system keeps its files in lower case: its delete takes them all,
// the annotations and the reference signal file too, which a new recording of the number would
// otherwise show as its own ECG. A companion planted as a link goes as a link, and what it names
// stays.
TEST_F(DispatcherTest, DeleteRecordingTakesCompanionsOfAnyCaseAndLinksAsLinks) {
  const fs::path qrs = MakeSyntheticRecording(Folder("lower") / "00001", 2);
  const auto spelt = [&](const char* extension) { return fs::path(qrs).replace_extension(extension); };
  const fs::path elsewhere = Folder("elsewhere") / "notes.txt";
  std::ofstream(elsewhere) << "keep";
  fs::create_symlink(elsewhere, spelt(".VQN"));
  for (const char* extension : {".PID", ".BAK", ".ANO", ".152", ".TXT"})
    if (!fs::exists(spelt(extension))) std::ofstream(spelt(extension)) << "companion";
  for (const auto& [upper, lower] :
       {std::pair{".QRS", ".qrs"}, {".CMP", ".cmp"}, {".VQN", ".vqn"}, {".PID", ".pid"}, {".BAK", ".bak"}})
    fs::rename(spelt(upper), spelt(lower));
  EXPECT_EQ(Run({"-DeleteRecording", spelt(".qrs").string()}), kExitDone);
  for (const auto& entry : fs::directory_iterator(qrs.parent_path()))
    EXPECT_NE(entry.path().stem(), "00001") << "left: " << entry.path();
  EXPECT_EQ(ReadText(elsewhere), "keep");
}

// The entries of a recording's folder apart from the generator's notes.
std::vector<fs::path> RecordingEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() != ".txt") entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A rename after the patient killed at any file step: each command, given the name the caller
// knows (the old one, or the new one once the recording has it), finishes the rename as opening in
// the program does, finds the recording where it went, and does its work on it.
// A copy of the recording in model renamed to "Anna Other ..." in a child killed at step kill_at
// (0: never); the child's steps when it ran to its end, -1 when it was killed.
int DispatcherTest::RenameCopyKilledAt(const fs::path& model, int kill_at, fs::path& folder) {
  folder = root_ / ("copy" + std::to_string(++copies_));
  fs::copy(model, folder);
  std::unique_ptr<CZK470Doc> doc;
  return testsupport::RunKilledAtStep(
      "rename",
      [&] {
        doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, clock_);
        return doc->OnOpenDocument((folder / "00001.QRS").string());
      },
      [&] {
        doc->GetPatientData().surname = "Other";
        return doc->RenameRecordingByPatient();
      },
      kill_at);
}

// A rename cut short whose files changed since (another recording's samples took the old name) is
// not finished over them: the command goes on with what is there and says which files it left.
TEST_F(DispatcherTest, ACutShortRenameWhoseFilesChangedIsLeftAndSaid) {
  const fs::path model = RenameModel();
  fs::path whole;
  const int steps = RenameCopyKilledAt(model, 0, whole);
  ASSERT_GT(steps, 0);
  int cases = 0;
  for (int kill_at = 1; kill_at <= steps; ++kill_at) {
    SCOPED_TRACE("killed at step " + std::to_string(kill_at));
    fs::path folder;
    ASSERT_EQ(RenameCopyKilledAt(model, kill_at, folder), -1);
    // The document has moved and the samples have not: another file takes the samples' name.
    if (fs::exists(folder / "00001.QRS") || !fs::exists(folder / "00001.CMP")) continue;
    ++cases;
    const std::vector<char> other(100, 'x');
    std::ofstream(folder / "00001.CMP", std::ios::binary | std::ios::trunc).write(other.data(), 100);
    Restart();
    std::ostringstream said;
    UnattendedPrompt unattended(&said);
    const win::ScopedPrompt unattended_guard(unattended);
    (void)Run({"-OpenRecording", (folder / "00001.QRS").string(), (root_ / "result.txt").string()});
    EXPECT_NE(said.str().find((folder / "00001.CMP").string()), std::string::npos) << said.str();
    EXPECT_EQ(fs::file_size(folder / "00001.CMP"), 100u);
  }
  EXPECT_GT(cases, 0);
}

TEST_F(DispatcherTest, CommandsFinishARenameThatACrashCutShort) {
  const fs::path model = RenameModel();
  std::ofstream(model / "00001.PID") << "voice";
  std::ofstream(model / "00001.VQN") << "voice index";
  const auto rename_killed_at = [&](int kill_at, fs::path& folder) {
    return RenameCopyKilledAt(model, kill_at, folder);
  };
  fs::path whole;
  const int steps = rename_killed_at(0, whole);
  ASSERT_GT(steps, 0);
  ASSERT_FALSE(fs::exists(whole / "00001.QRS"));
  const std::vector<fs::path> renamed = RecordingEntries(whole);
  ASSERT_FALSE(renamed.empty());
  const std::string new_name = fs::path(renamed.front()).replace_extension(".QRS").filename().string();
  ASSERT_TRUE(new_name.starts_with("Anna Other ")) << new_name;

  // After the command: one ".QRS", no journal or temp file, every file under one name.
  const auto expect_one_recording = [](const fs::path& folder) -> fs::path {
    const std::vector<fs::path> entries = RecordingEntries(folder);
    std::vector<fs::path> documents;
    for (const fs::path& entry : entries) {
      EXPECT_EQ(testsupport::Stem(entry), testsupport::Stem(entries.front())) << entry;
      EXPECT_EQ(entry.filename().string().find('~'), std::string::npos) << entry;
      if (entry.extension() == ".QRS") documents.push_back(entry);
    }
    EXPECT_EQ(documents.size(), 1u);
    return documents.empty() ? fs::path() : documents.front();
  };
  struct Command {
    const char* name;
    std::function<std::vector<std::string>(const std::string& path)> args;
    std::optional<int> want_exit;
    std::function<void(const fs::path& folder)> check;
  };
  const fs::path result = root_ / "result.txt";
  const Command commands[] = {
      {"open",
       [&](const std::string& path) {
         return std::vector<std::string>{"-OpenRecording", path, result.string()};
       },
       std::nullopt,
       [&](const fs::path& folder) {
         const fs::path qrs = expect_one_recording(folder);
         EXPECT_EQ(Doc().GetPathName(), qrs.string());
         EXPECT_EQ(TabFields(ReadText(result))[0], qrs.string());
       }},
      {"update",
       [&](const std::string& path) {
         return std::vector<std::string>{"-UpdateRecording", path, "Anna", "Other", "U-7",
                                         "1.1.1950",         "2",  "170",  "60",    "0",
                                         result.string()};
       },
       kExitDone,
       [&](const fs::path& folder) {
         const fs::path qrs = expect_one_recording(folder);
         EXPECT_EQ(qrs.filename(), new_name);
         EXPECT_EQ(ReadPatient(qrs).patient_id, "U-7");
         EXPECT_EQ(TabFields(ReadText(result))[0], qrs.string());
       }},
      {"delete",
       [](const std::string& path) {
         return std::vector<std::string>{"-DeleteRecording", path};
       },
       kExitDone,
       [](const fs::path& folder) { EXPECT_EQ(RecordingEntries(folder), std::vector<fs::path>{}); }},
  };
  for (int kill_at = 1; kill_at <= steps; ++kill_at) {
    SCOPED_TRACE("killed at step " + std::to_string(kill_at));
    for (const Command& command : commands) {
      SCOPED_TRACE(command.name);
      for (const char* known : {"00001.QRS", new_name.c_str()}) {
        SCOPED_TRACE(known);
        fs::path folder;
        ASSERT_EQ(rename_killed_at(kill_at, folder), -1);
        // The caller can know the new name only once the recording has it.
        if (known == new_name && !fs::exists(folder / new_name)) continue;
        Restart();
        fs::remove(result);
        EXPECT_EQ(Run(command.args((folder / known).string())), command.want_exit);
        command.check(folder);
      }
    }
  }
}

// The path an update wrote into its result file, the recording's new name after the patient, is
// the next command's to use: each works on that recording, not on another of the folder that the
// five-character search would find first.
TEST_F(DispatcherTest, ThePathAnUpdateWroteIsTheNextCommandsToUse) {
  const fs::path folder = Folder("renamed");
  MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path result = root_ / "result.txt";
  const auto update = [&](const std::string& path, const char* id) {
    return std::vector<std::string>{
        "-UpdateRecording", path, "Anna", "Other", id, "1.1.1950", "2", "170", "60", "0", result.string()};
  };
  ASSERT_EQ(Run(update((folder / "00001.QRS").string(), "U-1")), kExitDone);
  const std::string renamed = TabFields(ReadText(result))[0];
  ASSERT_TRUE(fs::path(renamed).filename().string().starts_with("Anna Other ")) << renamed;
  ASSERT_TRUE(fs::exists(renamed));
  const fs::path other = MakeSyntheticRecording(folder / "00002", 2, {"Berta", "Zweite", "2"});

  Restart();
  ASSERT_EQ(Run(update(renamed, "U-2")), kExitDone);
  EXPECT_EQ(TabFields(ReadText(result))[0], renamed);
  EXPECT_EQ(ReadPatient(renamed).patient_id, "U-2");
  EXPECT_EQ(ReadPatient(other).patient_id, "2");

  Restart();
  EXPECT_EQ(Run({"-OpenRecording", renamed, result.string()}), std::nullopt);
  EXPECT_EQ(Doc().GetPathName(), renamed);
  EXPECT_EQ(TabFields(ReadText(result))[0], renamed);

  Restart();
  EXPECT_EQ(Run({"-DeleteRecording", renamed}), kExitDone);
  EXPECT_FALSE(fs::exists(renamed));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(folder / "00002.CMP"));
}

// A rename killed before its journal was written changed no name: an update given the new name
// finds no such recording and takes none other, and the dead run's temp files beside the old one go
// all the same.
TEST_F(DispatcherTest, TempFilesOfARenameKilledBeforeItsJournalGo) {
  const fs::path model = RenameModel();
  fs::path whole;
  const int steps = RenameCopyKilledAt(model, 0, whole);
  ASSERT_GT(steps, 0);
  const std::vector<fs::path> renamed = RecordingEntries(whole);
  ASSERT_FALSE(renamed.empty());
  const std::string new_name = fs::path(renamed.front()).replace_extension(".QRS").filename().string();
  const auto temps = [](const fs::path& folder) {
    std::vector<std::string> found;
    for (const fs::path& entry : RecordingEntries(folder))
      if (entry.filename().string().find('~') != std::string::npos)
        found.push_back(entry.filename().string());
    return found;
  };
  int cases = 0;
  for (int kill_at = 1; kill_at <= steps; ++kill_at) {
    SCOPED_TRACE("killed at step " + std::to_string(kill_at));
    fs::path folder;
    ASSERT_EQ(RenameCopyKilledAt(model, kill_at, folder), -1);
    const bool journal_written = fs::exists(folder / "00001.QRS.~RN") || !fs::exists(folder / "00001.QRS");
    if (journal_written || temps(folder).empty()) continue;
    ++cases;
    // The dead run's open had begun to refresh the backup as well.
    std::ofstream(folder / "00001.BAK.~0000ABCD") << "half a backup";
    Restart();
    std::ostringstream said;
    UnattendedPrompt unattended(&said);
    const win::ScopedPrompt unattended_guard(unattended);
    EXPECT_EQ(Run({"-UpdateRecording", (folder / new_name).string(), "Anna", "Other", "U-7", "1.1.1950", "2",
                   "170", "60", "0", (root_ / "result.txt").string()}),
              kExitUpdateNoRecording);
    EXPECT_EQ(temps(folder), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(folder / "00001.QRS"));
    EXPECT_EQ(ReadPatient(folder / "00001.QRS").surname, "Demo");
    // Said is the name that holds no recording, not a missing sample file of it.
    EXPECT_NE(said.str().find("There is no recording " + (folder / new_name).string() + "."),
              std::string::npos)
        << said.str();
    EXPECT_EQ(said.str().find("ECG datafile"), std::string::npos) << said.str();
  }
  EXPECT_GT(cases, 0);
}

// A backup copy that cannot be refreshed (a folder or a pipe has its name) leaves the command done
// and the recording saved; the caller learns it from the exit code and the result file's last
// line, and the message, on stderr where nobody watches, names the file. Nothing waits on the pipe.
TEST_F(DispatcherTest, ABackupThatCannotBeRefreshedIsSaid) {
  struct Case {
    const char* name;
    bool pipe;    // else a folder
    bool update;  // else an opening
  };
  constexpr Case kCases[] = {{"folder, open", false, false},
                             {"folder, update", false, true},
                             {"pipe, open", true, false},
                             {"pipe, update", true, true}};
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Restart();
    const fs::path folder = Folder("stale" + std::to_string(++number));
    const fs::path qrs = MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
    const fs::path backup = folder / "00001.BAK";
    fs::remove(backup);
    std::optional<testsupport::HeldFifo> pipe;
    if (c.pipe) {
      pipe.emplace(backup);
      ASSERT_TRUE(pipe->Ready());
    } else {
      fs::create_directory(backup);
    }
    std::ostringstream said;
    UnattendedPrompt unattended(&said);
    const win::ScopedPrompt unattended_guard(unattended);
    const fs::path result = root_ / ("stale" + std::to_string(number) + ".txt");
    const std::vector<std::string> args =
        c.update ? std::vector<std::string>{"-UpdateRecording", qrs.string(), "Anna", "Demo", "U-8",
                                            "1.1.1950",         "2",          "170",  "60",   "0",
                                            result.string()}
                 : std::vector<std::string>{"-OpenRecording", qrs.string(), result.string()};

    EXPECT_EQ(Run(args), kExitBackupNotRefreshed);
    const std::string text = ReadText(result);
    const size_t first_end = text.find("\r\n");
    ASSERT_NE(first_end, std::string::npos) << text;
    EXPECT_EQ(TabFields(text.substr(0, first_end))[0], qrs.string());
    EXPECT_EQ(text.substr(first_end), "\r\nSOUND=0\r\nBACKUP=FAILED\r\n");
    EXPECT_NE(said.str().find("The backup copy " + backup.string() + " could not be updated."),
              std::string::npos)
        << said.str();
    EXPECT_EQ(ReadPatient(qrs).patient_id, c.update ? "U-8" : "1");
    if (pipe) {
      EXPECT_EQ(pipe->Drain(), 0u);
      EXPECT_TRUE(pipe->StillThere());
    } else {
      EXPECT_TRUE(fs::is_directory(backup) && fs::is_empty(backup));
    }
  }
}

// An update that renames the recording gives it a backup of its own under the new name: a backup
// of the old name that could not be refreshed when it opened no longer describes it, and the run
// ends as done. What has the old backup's name stays as it was.
TEST_F(DispatcherTest, ARenameLeavesTheBackupStateOfTheNewName) {
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    Restart();
    const fs::path folder = Folder(pipe ? "renamed_pipe" : "renamed_folder");
    const fs::path qrs = MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
    const fs::path backup = folder / "00001.BAK";
    fs::remove(backup);
    std::optional<testsupport::HeldFifo> held;
    if (pipe) {
      held.emplace(backup);
      ASSERT_TRUE(held->Ready());
    } else {
      fs::create_directory(backup);
    }
    std::ostringstream said;
    UnattendedPrompt unattended(&said);
    const win::ScopedPrompt unattended_guard(unattended);
    const fs::path result = root_ / (std::string(pipe ? "pipe" : "folder") + "_renamed.txt");

    EXPECT_EQ(Run({"-UpdateRecording", qrs.string(), "Anna", "Other", "U-9", "1.1.1950", "2", "170", "60",
                   "0", result.string()}),
              kExitDone)
        << said.str();
    const std::string text = ReadText(result);
    const std::string renamed = TabFields(text.substr(0, text.find("\r\n")))[0];
    ASSERT_TRUE(fs::path(renamed).filename().string().starts_with("Anna Other ")) << text;
    EXPECT_EQ(text.find("BACKUP=FAILED"), std::string::npos) << text;
    EXPECT_EQ(platform::ReadFileBytes(fs::path(renamed).replace_extension(".BAK")),
              platform::ReadFileBytes(renamed));
    if (held) {
      EXPECT_TRUE(held->StillThere());
    } else {
      EXPECT_TRUE(fs::is_directory(backup) && fs::is_empty(backup));
    }
  }
}

TEST_F(DispatcherTest, ExportOfDataDirectoryNamesItsPath) {
  ASSERT_TRUE(Start({"-Export", "*.QRS", (root_ / "e.txt").string()}));
  // The data directory is the current directory: a relative pattern reads from there.
  const fs::path data = Doc().GetDataDirectory();
  MakeSyntheticRecording(data / "00008", 2, {"Eva", "Kern", "8"});
  Pump();
  ASSERT_TRUE(win::Windows().QuitRequested());
  EXPECT_EQ(win::Windows().QuitCode(), kExitDone);
  std::ifstream in(root_ / "e.txt", std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_TRUE(first.starts_with(CZK470Doc::JoinPath(data.string(), "00008.QRS") + "\tEva\tKern\t8\t"))
      << first;
}

TEST_F(DispatcherTest, StartupChecksComeFirst) {
  EXPECT_EQ(Run({"-Export", "a"}), kExitCommandLineInvalid);
  app_.reset();
  ResetProcessState();
  win::Windows().SetClock(&clock_);
  EXPECT_EQ(Run({"-AnalyzeRecording", "x"}), kExitActionCancelled);
  app_.reset();
  ResetProcessState();
  win::Windows().SetClock(&clock_);
  // Another instance was found at start-up: code 1 before anything else.
  AutomationInfo().SetFirstInstance(0);
  ASSERT_TRUE(Start({"-DeleteRecording", "/tmp/zk/00001.QRS"}));
  AutomationInfo().SetFirstInstance(0);
  Pump();
  EXPECT_EQ(win::Windows().QuitCode(), kExitOtherInstanceRunning);
}

// The caller names files relative to its own working folder; the program makes its data directory
// current while it starts, and a recording of the same name there must not be the one used.
TEST_F(DispatcherTest, RelativePathsCountFromTheCallersFolder) {
  const fs::path caller = Folder("caller");
  const fs::path mine = MakeSyntheticRecording(Folder("caller/sub") / "00017", 2, {"Eva", "Berg", "55"});
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<int> want_exit;
    const char* result_file;  // relative to the caller's folder; nullptr: none
    bool deletes_mine;
    bool reads_data_directory;  // an export pattern names recordings of the data directory
  };
  const Case kCases[] = {
      {"open", {"-OpenRecording", "sub/00017.QRS", "open.txt"}, std::nullopt, "open.txt", false, false},
      {"open through dot segments",
       {"-OpenRecording", "./sub/../sub/", "out/../open.txt"},
       std::nullopt,
       "open.txt",
       false,
       false},
      {"update",
       {"-UpdateRecording", "sub/00017.QRS", "Eva", "Berg", "56", "1.1.1950", "2", "170", "60", "0",
        "upd.txt"},
       kExitDone,
       "upd.txt",
       false,
       false},
      {"export", {"-Export", "sub/*.QRS", "export.txt"}, kExitDone, "export.txt", false, true},
      {"read-out", {"-ReqZK130Recording", "req.txt"}, kExitActionCancelled, "req.txt", false, false},
      {"delete", {"-DeleteRecording", "./sub/../sub"}, kExitDone, nullptr, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Restart();
    fs::create_directories(caller / "out");
    // A recording of the same relative name in the data directory, another patient's.
    fs::create_directories(DataDirectory() / "sub");
    const fs::path decoy =
        MakeSyntheticRecording(DataDirectory() / "sub" / "00017", 2, {"Dora", "Decoy", "99"});
    const std::vector<uint8_t> decoy_bytes = platform::ReadFileBytes(decoy);
    fs::current_path(caller);
    // No recorder answers the read-out: the user gives up the search.
    on_idle_ = [](win::Window* modal) {
      auto* error = dynamic_cast<TCommErrorDlg*>(modal);
      if (error == nullptr) return false;
      error->EndDialog(win::kIdCancel);
      return true;
    };
    EXPECT_EQ(Run(c.args), c.want_exit);
    EXPECT_EQ(platform::ReadFileBytes(decoy), decoy_bytes);
    EXPECT_EQ(fs::exists(mine), !c.deletes_mine);
    if (c.result_file != nullptr) {
      const std::string text = ReadText(caller / c.result_file);
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(text.find("Decoy") != std::string::npos, c.reads_data_directory) << text;
      EXPECT_FALSE(fs::exists(DataDirectory() / c.result_file));
    }
    if (std::string_view(c.name).starts_with("open")) {
      EXPECT_EQ(Doc().GetPathName(), mine.string());
      EXPECT_EQ(ReadText(caller / c.result_file).substr(0, mine.string().size() + 1), mine.string() + "\t");
    }
    if (std::string_view(c.name) == "update") {
      EXPECT_EQ(ReadPatient(mine).patient_id, "56");
    }
    if (!fs::exists(mine)) MakeSyntheticRecording(Folder("caller/sub") / "00017", 2, {"Eva", "Berg", "55"});
  }
}

TEST_F(DispatcherTest, RelativeFileNameOfAPlainStartCountsFromTheCallersFolder) {
  const fs::path mine = MakeSyntheticRecording(Folder("caller/sub") / "00017", 2, {"Eva", "Berg", "55"});
  fs::create_directories(DataDirectory() / "sub");
  MakeSyntheticRecording(DataDirectory() / "sub" / "00017", 2, {"Dora", "Decoy", "99"});
  fs::current_path(Folder("elsewhere"));
  ASSERT_TRUE(Start({"../caller/sub/00017.QRS"}));
  Pump();
  EXPECT_EQ(Doc().GetPatientData().surname, "Berg");
  EXPECT_EQ(Doc().GetPathName(), mine.string());
}

TEST_F(DispatcherTest, UpdateRecordingCutsNamesByStoredCharacters) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path result = root_ / "u.txt";
  // 24, 35 and 26 characters; in UTF-8 the cuts at 20, 30 and 20 bytes fall elsewhere, the
  // first one inside the "ö".
  ASSERT_EQ(Run({"-UpdateRecording", qrs.string(), "Jürgen-Günther-Björn-Ove",
                 "Müller-Lüdenscheidt-Großkötter-Weiß", "Ärztehaus-Nr-0123456789-ÜÖ", "1.1.1950", "1", "180",
                 "80", "0", result.string()}),
            kExitDone);
  std::vector<fs::path> recordings;
  for (const auto& entry : fs::directory_iterator(root_ / "rec")) {
    if (entry.path().extension() == ".QRS") recordings.push_back(entry.path());
  }
  ASSERT_EQ(recordings.size(), 1u);
  const TPatientData patient = ReadPatient(recordings[0]);
  EXPECT_EQ(patient.first_name, "Jürgen-Günther-Björn");
  EXPECT_EQ(patient.surname, "Müller-Lüdenscheidt-Großkötter");
  EXPECT_EQ(patient.patient_id, "Ärztehaus-Nr-0123456");
  EXPECT_TRUE(
      recordings[0].filename().string().starts_with("Jürgen-Günther-Björn Müller-Lüdenscheidt-Großkötter "))
      << recordings[0];
  // The caller opens the path it is given; the names are in the same encoding as the path.
  const std::vector<std::string> fields = TabFields(ReadText(result));
  ASSERT_GE(fields.size(), 3u);
  EXPECT_EQ(fields[0], recordings[0].string());
  EXPECT_TRUE(fs::exists(fields[0]));
  EXPECT_EQ(fields[1], "Jürgen-Günther-Björn");
  EXPECT_EQ(fields[2], "Müller-Lüdenscheidt-Großkötter");
}

// Names that, cut and stored, equal the stored ones are no new patient: saved in place, not renamed.
TEST_F(DispatcherTest, UpdateRecordingComparesNamesAsStored) {
  struct Case {
    const char* name;
    PatientNames stored;
    const char* first_name;
    const char* surname;
  };
  const Case kCases[] = {
      {"names longer than the record holds",
       {"Jürgen-Günther-Björn", "Müller-Lüdenscheidt-Großkötter", "1"},
       "Jürgen-Günther-Björn-Ove",
       "Müller-Lüdenscheidt-Großkötter-Weiß"},
      // The record keeps '?' for what its code page lacks.
      {"a letter outside the record's code page", {"Łukasz", "Nowak", "1"}, "Łukasz", "Nowak"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Restart();
    const fs::path qrs = MakeSyntheticRecording(Folder(c.stored.surname) / "00002", 2, c.stored);
    ASSERT_EQ(Run({"-UpdateRecording", qrs.string(), c.first_name, c.surname, "x", "1.1.1950", "1", "180",
                   "80", "0", (root_ / "u.txt").string()}),
              kExitDone);
    ASSERT_TRUE(fs::exists(qrs));
    EXPECT_EQ(ReadPatient(qrs).patient_id, "x");
  }
}

// The Qt host sets the C locale from the user's environment; a German one reads "180.6" as 180
// with the C library's own conversion.
TEST_F(DispatcherTest, UpdateRecordingReadsNumbersWithAPointInAnyLocale) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path result = root_ / "u.txt";
  const testsupport::ScopedCommaDecimalLocale comma;
  ASSERT_TRUE(comma.Active());
  ASSERT_EQ(Run({"-UpdateRecording", qrs.string(), "Anna", "Demo", "1", "1.1.1950", "1", " 180.6", "72.4kg",
                 "0", result.string()}),
            kExitDone);
  const TPatientData patient = ReadPatient(qrs);
  EXPECT_DOUBLE_EQ(patient.height, 180.6);
  EXPECT_DOUBLE_EQ(patient.weight, 72.4);
  EXPECT_EQ(ReadText(result), qrs.string() + "\tAnna\tDemo\t1\t01.01.1950\t1\t181\t72\t0\r\nSOUND=0\r\n");
}

// A number the patient record cannot hold, or not a number at all, is a bad command line: code 2,
// and the recording stays as it was.
TEST_F(DispatcherTest, UpdateRecordingRefusesAbsurdNumbers) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2, {"Anna", "Demo", "1"});
  const std::vector<uint8_t> before = platform::ReadFileBytes(qrs);
  struct Case {
    const char* name;
    const char* sex;
    const char* height;
    const char* weight;
    const char* pacemaker;
  };
  constexpr Case kCases[] = {
      {"huge height", "1", "1e300", "80", "0"},
      {"height beyond a double", "1", "1e400", "80", "0"},
      {"infinite height", "1", "inf", "80", "0"},
      {"infinity spelt out", "1", "Infinity", "80", "0"},
      {"weight not a number", "1", "180", "nan", "0"},
      {"weight beyond single precision", "1", "180", "4e38", "0"},
      {"sex code beyond an int", "99999999999", "180", "80", "0"},
      {"pacemaker beyond an int", "1", "180", "80", "4294967297"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Restart();
    const fs::path result = root_ / "u.txt";
    EXPECT_EQ(Run({"-UpdateRecording", qrs.string(), "Hans", "Muster", "2", "1.1.1950", c.sex, c.height,
                   c.weight, c.pacemaker, result.string()}),
              kExitCommandLineInvalid);
    EXPECT_EQ(platform::ReadFileBytes(qrs), before);
    EXPECT_FALSE(fs::exists(result));
  }
}

// A value the patient record cannot take (no date, no number, no sex code) is refused as a bad
// command line, said in the chosen language with the argument and the value: the stored patient,
// the birth date above all, stays as it was and no result file is written.
TEST_F(DispatcherTest, UpdateRecordingRefusesValuesTheRecordCannotTakeAndSaysWhich) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path result = root_ / "u.txt";
  ASSERT_EQ(Run({"-UpdateRecording", qrs.string(), "Anna", "Demo", "1", "1.2.1951", "1", "170", "60", "0",
                 result.string()}),
            kExitDone);
  ASSERT_EQ(ReadPatient(qrs).GetBirthDateText(), "01.02.1951");
  fs::remove(result);
  const std::vector<uint8_t> before = platform::ReadFileBytes(qrs);
  struct Case {
    const char* name;
    size_t argument;  // from 1, the recording's path
    const char* value;
    const char* said_english;
    const char* said_german;
  };
  constexpr Case kCases[] = {
      {"the 31st of February", 5, "31.02.1951", "argument 5 (birth date) \"31.02.1951\" is no date",
       "Argument 5 (Geburtsdatum) \"31.02.1951\" ist kein Datum"},
      {"letters as birth date", 5, "abc", "argument 5 (birth date) \"abc\" is no date",
       "Argument 5 (Geburtsdatum) \"abc\" ist kein Datum"},
      {"a two-digit year", 5, "1.2.51", "argument 5 (birth date) \"1.2.51\" is no date", "\"1.2.51\""},
      {"day and month alone", 5, "1.2", "(birth date) \"1.2\" is no date", "\"1.2\" ist kein Datum"},
      {"letters as sex", 6, "w", "argument 6 (sex) \"w\" is no sex code", "Argument 6 (Geschlecht) \"w\""},
      {"a sex code the record has not", 6, "3", "argument 6 (sex) \"3\" is no sex code", "\"3\""},
      {"letters as height", 7, "abc", "argument 7 (height) \"abc\" is no number",
       "Argument 7 (Größe) \"abc\" ist keine Zahl"},
      {"a unit alone as weight", 8, "kg", "argument 8 (weight) \"kg\" is no number",
       "Argument 8 (Gewicht) \"kg\" ist keine Zahl"},
      {"a word as pacemaker", 9, "yes", "argument 9 (pacemaker) \"yes\" is no number",
       "Argument 9 (Schrittmacher) \"yes\" ist keine Zahl"},
  };
  for (const int language : {0, 1}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (language == 0 ? " (English)" : " (German)"));
      Restart();
      // After the restart: the program that ended wrote its own language back.
      profile_.WriteInt("Language", "Language", language);
      prompt_.ClearLog();
      std::vector<std::string> args = {"-UpdateRecording", qrs.string(), "Hans", "Muster", "2",
                                       "1.2.1951",         "2",          "180",  "80",     "0",
                                       result.string()};
      args[c.argument] = c.value;
      EXPECT_EQ(Run(args), kExitCommandLineInvalid);
      ASSERT_EQ(prompt_.Log().size(), 1u);
      const std::string& said = prompt_.Log()[0].text;
      EXPECT_NE(said.find(language == 0 ? c.said_english : c.said_german), std::string::npos) << said;
      EXPECT_NE(said.find(language == 0 ? "Nothing was changed." : "Es wurde nichts geändert."),
                std::string::npos)
          << said;
      EXPECT_EQ(platform::ReadFileBytes(qrs), before);
      EXPECT_EQ(ReadPatient(qrs).GetBirthDateText(), "01.02.1951");
      EXPECT_FALSE(fs::exists(result));
    }
  }
  // What a caller passes where it knows no value: an empty argument, a unit after the number.
  Restart();
  profile_.WriteInt("Language", "Language", 0);
  ASSERT_EQ(
      Run({"-UpdateRecording", qrs.string(), "Anna", "Demo", "1", "", "", "", "72.4kg", "", result.string()}),
      kExitDone);
  const std::vector<std::string> fields = TabFields(ReadText(result));
  ASSERT_GE(fields.size(), 9u);
  EXPECT_EQ(fields[4], "");
  EXPECT_EQ(fields[5], "0");
  EXPECT_EQ(fields[7], "72");
  EXPECT_DOUBLE_EQ(ReadPatient(qrs).weight, 72.4);
}

// A command line that cannot be run says on stderr which argument is wrong and why; the recording
// stays as it is and no result file is written. An empty argument is a value like any other.
TEST_F(DispatcherTest, ABadCommandLineNamesTheArgumentAndWhy) {
  const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2, {"Anna", "Demo", "1"});
  const std::vector<uint8_t> before = platform::ReadFileBytes(qrs);
  const fs::path result = root_ / "u.txt";
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after the recording's path
    int code;
    const char* said;
  };
  const Case kCases[] = {
      {"a dash as birth date",
       {"Hans", "Muster", "2", "-", "1", "180", "80", "0", result.string()},
       kExitCommandLineInvalid,
       "zk470: -UpdateRecording: 10 arguments needed, 9 given; argument 5 \"-\" begins with \"-\" or \"/\" "
       "and is read as an option, not as a value (pass a value that is not known as an empty argument "
       "\"\")\n"},
      {"a negative height",
       {"Hans", "Muster", "2", "1.1.1950", "1", "-180", "80", "0", result.string()},
       kExitCommandLineInvalid,
       "argument 7 \"-180\" begins with"},
      {"one argument too many",
       {"Hans", "Muster", "2", "1.1.1950", "1", "180", "80", "0", result.string(), "more"},
       kExitCommandLineInvalid,
       "zk470: -UpdateRecording: argument 11 \"more\" is one more than its 10 arguments\n"},
      {"a height no record holds",
       {"Hans", "Muster", "2", "1.1.1950", "1", "1e300", "80", "0", result.string()},
       kExitCommandLineInvalid,
       "-UpdateRecording: argument 7 (height) \"1e300\" is no number the patient record can hold.\n"},
      {"a pacemaker code no int holds",
       {"Hans", "Muster", "2", "1.1.1950", "1", "180", "80", "4294967297", result.string()},
       kExitCommandLineInvalid,
       "argument 9 (pacemaker) \"4294967297\" is no number"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Restart();
    std::vector<std::string> args = {"-UpdateRecording", qrs.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    prompt_.ClearLog();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(args), c.code);
    // A line the parser refuses is said on stderr, a value the record cannot take as a message.
    std::string said = testing::internal::GetCapturedStderr();
    for (const auto& asked : prompt_.Log()) said += asked.text;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(platform::ReadFileBytes(qrs), before);
    EXPECT_FALSE(fs::exists(result));
  }
  // An empty first name and birth date are values: the recording is updated.
  Restart();
  EXPECT_EQ(
      Run({"-UpdateRecording", qrs.string(), "", "Muster", "2", "", "1", "180", "80", "0", result.string()}),
      kExitDone);
  EXPECT_TRUE(fs::exists(result));
}

// A stored height of 1e300 (a damaged or hostile file) gives 301 digits; the line stays whole.
TEST_F(DispatcherTest, SummaryLineHoldsAnyStoredNumber) {
  ASSERT_TRUE(Start({}));
  TPatientData& patient = Doc().GetPatientData();
  patient.first_name = "Anna";
  patient.surname = "Demo";
  patient.patient_id = "1";
  patient.sex = 2;
  patient.height = 1e300;
  patient.weight = 72.4;
  patient.pacemaker = 1;
  const std::string summary = Doc().GetRecordingSummary("/data/00001.QRS");
  const size_t line_end = summary.find('\n');
  ASSERT_NE(line_end, std::string::npos);
  EXPECT_EQ(summary.substr(line_end + 1), "SOUND=0");
  const std::vector<std::string> fields = TabFields(summary.substr(0, line_end));
  ASSERT_EQ(fields.size(), 9u) << summary;
  EXPECT_EQ(fields[5], "2");
  EXPECT_EQ(fields[6].size(), 301u);
  EXPECT_EQ(fields[6].find_first_not_of("0123456789"), std::string::npos);
  EXPECT_TRUE(fields[6].starts_with(
      "10000000000000000525047602552044202487044685811081591549158541155118024579889081"))
      << fields[6];
  EXPECT_EQ(fields[7], "72");
  EXPECT_EQ(fields[8], "1");
}

// Texts from a record, a file name on disk or another program: every field of the summary stays
// one field of valid UTF-8, whatever it held.
TEST_F(DispatcherTest, SummaryFieldsHoldNoControlCharactersOrInvalidBytes) {
  ASSERT_TRUE(Start({}));
  struct Case {
    const char* name;
    const char* path;
    const char* first_name;
    const char* want_path;
    const char* want_first_name;
  };
  constexpr Case kCases[] = {
      {"a name on disk in a single-byte code page", "/data/J\xFCrgen/00001.QRS", "Anna",
       "/data/J?rgen/00001.QRS", "Anna"},
      {"a line feed in a folder name", "/data/a\nb/00001.QRS", "Anna", "/data/a?b/00001.QRS", "Anna"},
      // A record's byte 0x81 loads as this C1 control.
      {"a C1 control from a record", "/data/00001.QRS", "An\xC2\x81na", "/data/00001.QRS", "An?na"},
      {"a Unicode line separator", "/data/00001.QRS", "An\xE2\x80\xA8na", "/data/00001.QRS", "An?na"},
      {"a cut sequence at the end", "/data/00001.QRS", "Anna\xC3", "/data/00001.QRS", "Anna?"},
      {"letters stay", "/data/Jürgen/00001.QRS", "Łukasz", "/data/Jürgen/00001.QRS", "Łukasz"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Doc().GetPatientData().first_name = c.first_name;
    const std::string summary = Doc().GetRecordingSummary(c.path);
    const size_t line_end = summary.find('\n');
    ASSERT_NE(line_end, std::string::npos);
    EXPECT_EQ(summary.substr(line_end + 1), "SOUND=0");
    const std::vector<std::string> fields = TabFields(summary.substr(0, line_end));
    ASSERT_EQ(fields.size(), 9u) << summary;
    EXPECT_EQ(fields[0], c.want_path);
    EXPECT_EQ(fields[1], c.want_first_name);
  }
}

}  // namespace
}  // namespace coretest
