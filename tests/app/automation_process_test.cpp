// The real program on a machine without a display: every automation command ends with its exit
// code and writes its result file with CR LF line ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "core/automation_command_line_info.h"
#include "core/automation_exit_codes.h"
#include "document/patient_data.h"
#include "document/record_format.h"
#include "document/recording_files.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "support/held_fifo.h"
#include "support/test_recordings.h"
#include "support/undeletable_files.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using coretest::MakeSyntheticRecording;

// Every line of the text ends with CR LF and no LF stands alone.
void ExpectCrLfLines(const std::string& text, size_t lines) {
  size_t crlf = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "a bare line feed at " << i << " in\n" << text;
    ++crlf;
  }
  EXPECT_EQ(crlf, lines) << text;
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") << text;
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

class AutomationProcess : public testing::Test {
 protected:
  ProgramHome home_;
};

// The desktop's list of file types is read at every start; a pipe in its place is passed over
// instead of holding the start until someone writes into it.
TEST_F(AutomationProcess, APipeInPlaceOfTheDesktopTypeListDoesNotHoldTheStart) {
  const fs::path data_home = home_.Folder("xdg-data");
  home_.SetEnv("XDG_DATA_HOME", data_home.string());
  const fs::path result = home_.Folder("results") / "export.txt";
  // The first start registers the type, which writes the list anew; the next one only reads it.
  ASSERT_EQ(RunProgram({"-Export", "*.QRS", result.string()}).exit_code, kExitDone);
  const fs::path types = data_home / "mime" / "types";
  ASSERT_TRUE(fs::remove(types));
  ASSERT_EQ(::mkfifo(types.c_str(), 0600), 0);
  const platform::ProcessResult run = RunProgram({"-Export", "*.QRS", result.string()});
  EXPECT_FALSE(run.timed_out) << Describe(run);
  EXPECT_EQ(run.exit_code, kExitDone) << Describe(run);
  // Read, not written anew: the start met the pipe.
  EXPECT_TRUE(fs::is_fifo(types));
}

TEST_F(AutomationProcess, IncompleteCommandLinesEndWithCodeTwo) {
  for (const AutomationCommandWord& word : kAutomationCommandWords) {
    SCOPED_TRACE(std::string(word.word));
    std::vector<std::string> args = {"/" + std::string(word.word)};
    for (int i = 0; i + 1 < word.parameters; ++i) args.push_back("p" + std::to_string(i));
    const platform::ProcessResult run = RunProgram(args);
    EXPECT_EQ(run.exit_code, kExitCommandLineInvalid) << Describe(run);
  }
  // A second command word, and a plain argument after a complete command.
  EXPECT_EQ(RunProgram({"-Export", "a", "-Export", "b", "c"}).exit_code, kExitCommandLineInvalid);
  EXPECT_EQ(RunProgram({"-Export", "a", "b", "c"}).exit_code, kExitCommandLineInvalid);
}

TEST_F(AutomationProcess, CommandsWithoutRecorderEndWithTheirCodes) {
  const fs::path folder = home_.Folder("results");
  const std::vector<std::string> patient = {"Anna", "Meier", "123", "1.2.1960", "1", "170", "60", "0"};
  struct Case {
    const char* word;
    bool result_file;  // takes a result file and writes the document's line (the empty document)
    int want;
  };
  constexpr Case kCases[] = {
      {"NewRecording", false, kExitNoRecordingRead},
      {"NewZK130OPTRecording", false, kExitNoRecordingRead},
      {"NewZK130USBRecording", false, kExitNoRecordingRead},
      {"NewZK131USBRecording", false, kExitNoRecordingRead},
      {"ReqZK130Recording", true, kExitActionCancelled},
      {"ReqZK130OPTRecording", true, kExitActionCancelled},
      {"ReqZK130USBRecording", true, kExitActionCancelled},
      {"ReqZK131USBRecording", true, kExitActionCancelled},
      {"ReqSDCARDRecording", true, kExitActionCancelled},
      {"AnalyzeRecording", false, kExitActionCancelled},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.word);
    const fs::path result = folder / (std::string(c.word) + ".txt");
    std::vector<std::string> args = {"-" + std::string(c.word)};
    if (c.result_file) {
      args.push_back(result.string());
    } else if (std::string_view(c.word) == "AnalyzeRecording") {
      args.push_back("ignored");
    } else {
      args.insert(args.end(), patient.begin(), patient.end());
    }
    const platform::ProcessResult run = RunProgram(args);
    EXPECT_EQ(run.exit_code, c.want) << Describe(run);
    if (c.result_file) {
      // The line describes what the document holds afterwards: the empty document.
      const std::string text = ReadFile(result);
      ExpectCrLfLines(text, 2);
      const std::vector<std::string> lines = SplitCrLf(text);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(Fields(lines[0]).size(), 9u) << lines[0];
      EXPECT_EQ(lines[1], "SOUND=0");
    } else {
      EXPECT_FALSE(fs::exists(result));
    }
  }
}

TEST_F(AutomationProcess, OpenRecordingCodes) {
  const fs::path empty = home_.Folder("empty");
  const fs::path broken = home_.Folder("broken");
  MakeSyntheticRecording(broken / "00007", 2);
  // A damaged ".QRS" beside a good sample file.
  std::ofstream(broken / "00007.QRS", std::ios::binary | std::ios::trunc) << "not a recording";
  const fs::path result = home_.Root() / "open.txt";
  struct Case {
    const char* name;
    std::string path;
    int want;
  };
  const Case kCases[] = {
      {"path of 9 characters", "/a/b.QRS1", kExitPathTooShort},
      {"nothing in the folder, the question answered No", empty.string(), kExitOpenNoRecording},
      {"a damaged recording", (broken / "00007.QRS").string(), kExitOpenFailed},
      {"a recording that is not there", (broken / "00001.QRS").string(), kExitOpenNoRecording},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const platform::ProcessResult run = RunProgram({"/OpenRecording", c.path, result.string()});
    EXPECT_EQ(run.exit_code, c.want) << Describe(run);
    EXPECT_FALSE(fs::exists(result));
  }
}

// Without a display nobody could close the program: it ends after its result file, whatever the
// display settings say, and a folder with a recording and its PDF opens the recording unasked.
TEST_F(AutomationProcess, OpenRecordingWithoutADisplayEndsAfterItsResultFile) {
  const fs::path folder = home_.Folder("rec");
  MakeSyntheticRecording(folder / "00017", 2, {"Eva", "Berg", "55"});
  const fs::path result = home_.Root() / "open.txt";
  struct Case {
    const char* name;
    std::optional<std::string> display;
    std::optional<std::string> platform;
    bool pdf_beside;
  };
  const Case kCases[] = {
      {"no display", std::nullopt, std::nullopt, false},
      {"a display without a server", ":917", std::nullopt, false},
      {"a platform without a display", std::nullopt, "xcb", false},
      {"a PDF beside the recording", std::nullopt, std::nullopt, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    home_.SetEnv("DISPLAY", c.display);
    home_.SetEnv("QT_QPA_PLATFORM", c.platform);
    if (c.pdf_beside) std::ofstream(folder / "00017.PDF") << "%PDF-1.4\n";
    fs::remove(result);
    // The path names the folder: its recording opens.
    const platform::ProcessResult run = RunProgram({"-OpenRecording", folder.string(), result.string()});
    ASSERT_EQ(run.exit_code, kExitDone) << Describe(run);
    const std::string text = ReadFile(result);
    ExpectCrLfLines(text, 2);
    const std::vector<std::string> lines = SplitCrLf(text);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> fields = Fields(lines[0]);
    ASSERT_EQ(fields.size(), 9u);
    EXPECT_EQ(fields[0], (folder / "00017.QRS").string());
    EXPECT_EQ(fields[1], "Eva");
    EXPECT_EQ(fields[2], "Berg");
    EXPECT_EQ(fields[3], "55");
    EXPECT_EQ(lines[1], "SOUND=0");
  }
}

TEST_F(AutomationProcess, UpdateRecordingChangesPatientAndRenamesFiles) {
  const fs::path folder = home_.Folder("rec");
  MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path result = home_.Root() / "update.txt";
  const platform::ProcessResult run =
      RunProgram({"-UpdateRecording", (folder / "00001.QRS").string(), "Hans", "Muster", "A-0815",
                  "24.12.1960", "2", "181", "79", "1", result.string()});
  ASSERT_EQ(run.exit_code, kExitDone) << Describe(run);

  // The files follow the new patient name; nothing keeps the old one.
  std::vector<fs::path> qrs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The generator's own notes are no files of the recording.
    if (name.ends_with(".txt")) continue;
    EXPECT_FALSE(name.starts_with("00001.")) << name << " kept its old name";
    if (entry.path().extension() == ".QRS") qrs.push_back(entry.path());
  }
  ASSERT_EQ(qrs.size(), 1u);
  EXPECT_TRUE(qrs[0].filename().string().starts_with("Hans Muster ")) << qrs[0];
  EXPECT_TRUE(fs::exists(fs::path(qrs[0]).replace_extension(".CMP")));

  // The patient record in the file.
  const std::vector<uint8_t> bytes = platform::ReadFileBytes(qrs[0]);
  platform::ArchiveReader ar(bytes, qrs[0].string());
  const platform::SystemClock clock;
  TPatientData patient(clock);
  patient.Load(ar);
  EXPECT_EQ(patient.first_name, "Hans");
  EXPECT_EQ(patient.surname, "Muster");
  EXPECT_EQ(patient.patient_id, "A-0815");
  EXPECT_EQ(patient.GetBirthDateText(), "24.12.1960");
  EXPECT_EQ(patient.sex, 2);
  EXPECT_DOUBLE_EQ(patient.height, 181.0);
  EXPECT_DOUBLE_EQ(patient.weight, 79.0);
  EXPECT_EQ(patient.pacemaker, 1);

  const std::string text = ReadFile(result);
  ExpectCrLfLines(text, 2);
  const std::vector<std::string> lines = SplitCrLf(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], qrs[0].string() + "\tHans\tMuster\tA-0815\t24.12.1960\t2\t181\t79\t1");
  EXPECT_EQ(lines[1], "SOUND=0");
}

TEST_F(AutomationProcess, UpdateRecordingCodes) {
  const fs::path empty = home_.Folder("empty");
  const fs::path result = home_.Root() / "update.txt";
  const std::vector<std::string> fields = {"Hans", "Muster", "1", "1.1.1970",     "2",
                                           "180",  "80",     "0", result.string()};
  std::vector<std::string> short_path = {"-UpdateRecording", "/x/a.QRS"};
  short_path.insert(short_path.end(), fields.begin(), fields.end());
  EXPECT_EQ(RunProgram(short_path).exit_code, kExitPathTooShort);
  std::vector<std::string> nothing = {"-UpdateRecording", empty.string()};
  nothing.insert(nothing.end(), fields.begin(), fields.end());
  const platform::ProcessResult run = RunProgram(nothing);
  EXPECT_EQ(run.exit_code, kExitUpdateNoRecording) << Describe(run);
  EXPECT_FALSE(fs::exists(result));
}

TEST_F(AutomationProcess, ExportWritesOneLinePairPerRecording) {
  const fs::path folder = home_.Folder("rec");
  MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Alt", "1"});
  MakeSyntheticRecording(folder / "00002", 2, {"Bert", "Berg", "2"});
  std::ofstream(folder / "00003.QRS", std::ios::binary) << "damaged";
  const fs::path result = home_.Root() / "export.txt";
  const platform::ProcessResult run = RunProgram({"-Export", (folder / "*.qrs").string(), result.string()});
  ASSERT_EQ(run.exit_code, kExitDone) << Describe(run);
  const std::string text = ReadFile(result);
  ExpectCrLfLines(text, 4);
  const std::vector<std::string> lines = SplitCrLf(text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Fields(lines[0])[0], (folder / "00001.QRS").string());
  EXPECT_EQ(Fields(lines[0])[2], "Alt");
  EXPECT_EQ(Fields(lines[2])[0], (folder / "00002.QRS").string());
  EXPECT_EQ(Fields(lines[2])[2], "Berg");

  // A pattern that matches nothing: no result file, and done.
  const fs::path none = home_.Root() / "none.txt";
  EXPECT_EQ(RunProgram({"-Export", (folder / "*.XYZ").string(), none.string()}).exit_code, kExitDone);
  EXPECT_FALSE(fs::exists(none));
}

// A result file that cannot be written: a caller must not take the run for done. A command that
// was done ends with the code of a failed write and says why on stderr; one that failed for its
// own reason keeps its code. Nothing is written where the name points, and a pipe there is never
// waited on.
TEST_F(AutomationProcess, AResultFileThatCannotBeWrittenIsNoSuccess) {
  const fs::path folder = home_.Folder("rec");
  MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
  const fs::path targets = home_.Folder("targets");
  testsupport::HeldFifo pipe(targets / "pipe.txt");
  ASSERT_TRUE(pipe.Ready());
  fs::create_directory(targets / "folder.txt");
  fs::create_symlink(targets / "missing" / "result.txt", targets / "dangling.txt");
  const fs::path kResults[] = {targets / "pipe.txt", "/dev/zero", targets / "folder.txt",
                               targets / "dangling.txt"};
  const std::string qrs = (folder / "00001.QRS").string();
  struct Command {
    const char* name;
    std::vector<std::string> args;  // the result file follows
    int want;
  };
  const Command kCommands[] = {
      {"OpenRecording", {"-OpenRecording", qrs}, kExitFileWriteFailed},
      {"UpdateRecording",
       {"-UpdateRecording", qrs, "Anna", "Demo", "1", "1.1.1950", "1", "170", "60", "0"},
       kExitFileWriteFailed},
      {"Export", {"-Export", (folder / "*.QRS").string()}, kExitFileWriteFailed},
      {"ReqZK130Recording without a recorder", {"-ReqZK130Recording"}, kExitActionCancelled},
  };
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    for (const fs::path& result : kResults) {
      SCOPED_TRACE(result.filename().string());
      std::vector<std::string> args = command.args;
      args.push_back(result.string());
      const platform::ProcessResult run = RunProgram(args);
      EXPECT_EQ(run.exit_code, command.want) << Describe(run);
      EXPECT_NE(run.err.find("result file not written"), std::string::npos) << run.err;
    }
  }
  EXPECT_EQ(pipe.Drain(), 0u);
  EXPECT_TRUE(pipe.StillThere());
  EXPECT_TRUE(fs::is_empty(targets / "folder.txt"));
  EXPECT_FALSE(fs::exists(targets / "missing"));
  EXPECT_TRUE(fs::exists(folder / "00001.QRS"));
}

TEST_F(AutomationProcess, DeleteRecordingDeletesInTheGivenFolder) {
  const fs::path folder = home_.Folder("rec");
  MakeSyntheticRecording(folder / "00001", 2);
  std::ofstream(folder / "00001.BAK") << "backup";
  std::ofstream(folder / "00001.PID") << "voice";
  // A recording of the same name in the program's current directory must stay.
  fs::create_directories(home_.DataDirectory());
  std::ofstream(home_.DataDirectory() / "00001.QRS") << "another recording";
  std::ofstream(home_.DataDirectory() / "00001.CMP") << "its samples";

  const platform::ProcessResult run = RunProgram({"-DeleteRecording", (folder / "00001.QRS").string()});
  ASSERT_EQ(run.exit_code, kExitDone) << Describe(run);
  for (const char* extension : {".QRS", ".CMP", ".BAK", ".PID"}) {
    EXPECT_FALSE(fs::exists(folder / (std::string("00001") + extension))) << extension;
  }
  EXPECT_TRUE(fs::exists(home_.DataDirectory() / "00001.QRS"));
  EXPECT_TRUE(fs::exists(home_.DataDirectory() / "00001.CMP"));
}

TEST_F(AutomationProcess, DeleteRecordingCodes) {
  const fs::path empty = home_.Folder("empty");
  EXPECT_EQ(RunProgram({"-DeleteRecording", "/tmp/a.Q"}).exit_code, kExitPathTooShort);
  EXPECT_EQ(RunProgram({"-DeleteRecording", empty.string()}).exit_code, kExitUpdateNoRecording);

  // Another program has the recording open: the refused delete deletes nothing, not even the backup.
  const fs::path folder = home_.Folder("held");
  MakeSyntheticRecording(folder / "00002", 2);
  std::ofstream(folder / "00002.BAK") << "backup";
  platform::FileLock held;
  ASSERT_EQ(held.Lock(folder / "00002.QRS"), platform::FileLock::Status::kLocked);
  const platform::ProcessResult run = RunProgram({"-DeleteRecording", (folder / "00002.QRS").string()});
  EXPECT_EQ(run.exit_code, kExitDeleteAccessDenied) << Describe(run);
  EXPECT_TRUE(fs::exists(folder / "00002.QRS"));
  EXPECT_TRUE(fs::exists(folder / "00002.CMP"));
  EXPECT_TRUE(fs::exists(folder / "00002.BAK"));
}

TEST_F(AutomationProcess, PlainStartWithoutDisplaySaysHowToGetOne) {
  const platform::ProcessResult run = RunProgram({});
  EXPECT_EQ(run.exit_code, 1) << Describe(run);
  EXPECT_NE(run.err.find("xvfb-run"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("DISPLAY"), std::string::npos) << run.err;
}

// Each entry of a folder by name: a link's target, a file's length and a hash of its bytes, or the
// kind of anything else.
std::map<std::string, std::string> FolderState(const fs::path& folder) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string& item = state[entry.path().filename().string()];
    if (entry.is_symlink()) {
      item = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      const std::string bytes = ReadFile(entry.path());
      item = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    } else {
      item = "kind " + std::to_string(static_cast<int>(entry.status().type()));
    }
  }
  return state;
}

// A recording read out on another system spells its extensions in lower or mixed case. The update
// finds it by the lookup that opening uses, saves it or moves it to the patient's name, and its
// samples stay with it under one spelling.
TEST_F(AutomationProcess, UpdateRecordingFindsTheRecordingWhateverTheCaseOfItsNames) {
  struct Case {
    const char* name;
    const char* document;
    const char* samples;
    const char* surname;
  };
  constexpr Case kCases[] = {
      {"lower case, names kept", "00001.qrs", "00001.cmp", "Demo"},
      {"lower case, new names", "00001.qrs", "00001.cmp", "Muster"},
      {"mixed case, new names", "00001.Qrs", "00001.cMp", "Muster"},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = home_.Folder("case" + std::to_string(++number));
    MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
    fs::rename(folder / "00001.QRS", folder / c.document);
    fs::rename(folder / "00001.CMP", folder / c.samples);
    const std::string samples = ReadFile(folder / c.samples);
    const fs::path result = home_.Root() / ("update" + std::to_string(number) + ".txt");
    const platform::ProcessResult run =
        RunProgram({"-UpdateRecording", (folder / "00001.QRS").string(), "Anna", c.surname, "A-0815",
                    "24.12.1960", "2", "181", "79", "0", result.string()});
    ASSERT_EQ(run.exit_code, kExitDone) << Describe(run);

    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(folder))
      if (document::LastThreeUpper(entry.path().string()) == "QRS") documents.push_back(entry.path());
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].extension(), ".QRS");
    const std::string want_start = std::string_view(c.surname) == "Demo" ? "00001." : "Anna Muster ";
    EXPECT_TRUE(documents[0].filename().string().starts_with(want_start)) << documents[0];
    EXPECT_EQ(ReadFile(fs::path(documents[0]).replace_extension(".CMP")), samples);
    const std::vector<std::string> lines = SplitCrLf(ReadFile(result));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Fields(lines[0])[0], documents[0].string());
    EXPECT_EQ(Fields(lines[0])[2], c.surname);
  }
}

// Two files of one kind whose names differ only in case (a copy from the recorder's card beside an
// older one): which belongs to the recording cannot be told, and moving both to one new name would
// give the recording the other file's ECG or delete one. The update is refused (its failure code),
// names both files and changes nothing.
TEST_F(AutomationProcess, UpdateRecordingRefusesToRenameFilesThatDifferOnlyInCase) {
  struct Case {
    const char* name;
    const char* twin;
    const char* of;  // the recording's own file it twins
  };
  constexpr Case kCases[] = {
      {"sample files", "00001.cmp", "00001.CMP"},
      {"documents", "00001.qrs", "00001.QRS"},
      {"voice indexes", "00001.vqn", "00001.VQN"},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = home_.Folder("twins" + std::to_string(++number));
    MakeSyntheticRecording(folder / "00001", 2, {"Anna", "Demo", "1"});
    // Another recording's files under the twin's name.
    MakeSyntheticRecording(folder / "other", 3, {"Otto", "Other", "2"});
    std::ofstream(folder / "00001.VQN") << "voice index";
    std::ofstream(folder / "other.VQN") << "another voice index";
    fs::rename(folder / ("other." + std::string(c.of).substr(6)), folder / c.twin);
    const auto before = FolderState(folder);
    const fs::path result = home_.Root() / ("twins" + std::to_string(number) + ".txt");
    const platform::ProcessResult run =
        RunProgram({"-UpdateRecording", (folder / "00001.QRS").string(), "Hans", "Muster", "A-0815",
                    "24.12.1960", "2", "181", "79", "0", result.string()});
    EXPECT_EQ(run.exit_code, kExitUpdateOpenFailed) << Describe(run);
    EXPECT_EQ(FolderState(folder), before);
    for (const char* name : {c.twin, c.of})
      EXPECT_NE(run.err.find((folder / name).string()), std::string::npos) << Describe(run);
  }
}

// A delete takes every file of the recording or none: a file the system refuses to remove, or two
// files of one kind whose names differ only in case (the other a document that would be left
// without its ECG), leave the folder as it was, end with the delete's failure code and name why.
TEST_F(AutomationProcess, DeleteRecordingThatCannotTakeEveryFileTakesNone) {
  struct Case {
    const char* name;
    const char* refused;  // a file the system refuses to remove, or nullptr
    const char* twin;     // a second spelling of a member, or nullptr
    const char* named;    // what stderr names
  };
  constexpr Case kCases[] = {
      {"sample file refused", "00001.CMP", nullptr, "00001.CMP"},
      {"voice index refused", "00001.VQN", nullptr, "00001.VQN"},
      {"document refused", "00001.QRS", nullptr, "00001.QRS"},
      {"a second document in lower case", nullptr, "00001.qrs", "00001.qrs"},
      {"a second voice index in lower case", nullptr, "00001.vqn", "00001.vqn"},
  };
  int number = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = home_.Folder("delete" + std::to_string(++number));
    MakeSyntheticRecording(folder / "00001", 2);
    for (const char* extension : {".BAK", ".PID", ".VQN"})
      std::ofstream(folder / ("00001" + std::string(extension))) << extension;
    if (c.twin != nullptr)
      fs::copy_file(folder / document::ReplaceLastThree(c.twin, document::LastThreeUpper(c.twin)),
                    folder / c.twin);
    testsupport::UndeletableFiles undeletable;
    if (c.refused != nullptr && !undeletable.Mark(folder / c.refused)) {
      std::printf("skipped: %s (files cannot be marked immutable here)\n", c.name);
      continue;
    }
    const auto before = FolderState(folder);
    const platform::ProcessResult run = RunProgram({"-DeleteRecording", (folder / "00001.QRS").string()});
    EXPECT_EQ(run.exit_code, kExitDeleteAccessDenied) << Describe(run);
    undeletable.Clear();
    EXPECT_EQ(FolderState(folder), before);
    EXPECT_NE(run.err.find((folder / c.named).string()), std::string::npos) << Describe(run);
  }
}

}  // namespace
}  // namespace apptest
