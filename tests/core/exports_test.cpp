// The exports of the open recording to files outside the program (RR intervals, copies with an
// overwrite question, archive copies of chosen recordings) and the hand-over to the mail program.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/st/st_analyzer.h"
#include "common/progress_window.h"
#include "core/core_command_ids.h"
#include "core/mail_program.h"
#include "core/view_exports.h"
#include "core/view_services.h"
#include "core/zk470_view_fixture.h"
#include "dialogs/recording_browser_dlg.h"
#include "dialogs/select_folder_dialog.h"
#include "document/beat_class.h"
#include "document/display_mode.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "platform/clock.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "reports/copy_file_ask.h"
#include "reports/export_resources.h"
#include "reports/rr_export.h"
#include "support/held_fifo.h"
#include "support/scoped_env.h"
#include "support/test_recordings.h"
#include "win/prompt.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

std::string ReadExport(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Lowers the process's file-size limit for a scope: a write past it fails with EFBIG, a real
// write error in the middle of a file, instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : old_handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    lower.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int);
};

class ExportsTest : public ZK470ViewTest {
 protected:
  void SetUp() override {
    ZK470ViewTest::SetUp();
    AddExportResources(platform::Resources().ExePack());
  }

  void OpenRecording() {
    const fs::path qrs = MakeSyntheticRecording(Folder("rec") / "00001", 2);
    ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
    Pump();
  }

  // Replaces the beat list with beats at these sample positions and classes.
  void PlantBeats(const std::vector<std::pair<int32_t, uint8_t>>& beats) {
    TQRSList& list = Doc().GetQRSList();
    list.RemoveAll();
    for (const auto& [position, beat_class] : beats) {
      list.Append(TQRSComplex(position, beat_class));
    }
  }

  // The folder picker, when it comes, takes folder as typed by the user.
  void ChooseFolderWhenAsked(const fs::path& folder) {
    on_idle_ = [folder](win::Window* modal) {
      auto* picker = dynamic_cast<CSelectFolderDialog*>(modal);
      if (picker == nullptr) return false;
      picker->Item<win::Edit>(CSelectFolderDialog::kFolderEditId)->SetTextFromUser(folder.string());
      EXPECT_TRUE(picker->Select());
      return true;
    };
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : prompt_.Log()) texts.push_back(asked.text);
    return texts;
  }
};

TEST(RRExportName, NamesDatesAndNumberBecomeASafeBase) {
  struct Case {
    const char* first;
    const char* last;
    const char* expected;
  };
  const Case kCases[] = {
      {"", "", "01-11-2002 18-30 0815"},
      {"A.", "Berg", "Berg A- 01-11-2002 18-30 0815"},
      {"Eva", "Roth/Klein", "Roth-Klein Eva 01-11-2002 18-30 0815"},
      {"Tab\there", "", "Tab-here 01-11-2002 18-30 0815"},
  };
  TRecordingData recording(0, platform::OleDateTime{0, 37561.0}, platform::OleDateTime{0, 18.5 / 24.0}, 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    const platform::ManualClock clock;
    TPatientData patient(clock);
    patient.first_name = c.first;
    patient.surname = c.last;
    EXPECT_EQ(RRExportBaseName(patient, recording, "0815") + " RR.txt", std::string(c.expected) + " RR.txt");
  }
}

TEST_F(ExportsTest, RRFileHoldsStartLineAndOneLinePerBeatPair) {
  OpenRecording();
  Doc().GetRecordingData().start_time = platform::OleDateTime{0, (18 * 3600 + 30 * 60 + 5) / 86400.0};
  PlantBeats({{1000, 1}, {1100, 4}, {1250, 1}, {1400, 1}});
  const fs::path path = Folder("out") / "rr.txt";
  ASSERT_EQ(WriteRRFile(Doc(), path.string(), {}), 3);
  const std::string text = ReadExport(path);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  const std::vector<std::string> lines = Split(text, '\n');
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "18:30:05");

  analysis::TSTAnalyzer analyzer(Doc());
  const int channels = analyzer.GetChannelEnd() - analyzer.GetFirstChannel();
  ASSERT_GT(channels, 0);
  // 1000 samples at 125 Hz: 8000 ms; the interval 100 samples: 800 ms.
  const std::vector<std::string> normal = Split(lines[1], '\t');
  ASSERT_EQ(normal.size(), static_cast<size_t>(5 + 3 * channels));
  EXPECT_EQ(normal[0], "8000");
  EXPECT_EQ(normal[1], "800");
  EXPECT_EQ(normal[2], platform::LoadString(kFirstClassLabelString + 1));
  for (int c = 0; c < channels; ++c) {
    const size_t at = static_cast<size_t>(5 + 3 * c);
    for (size_t k = at; k < at + 3; ++k) EXPECT_EQ(normal[k].size() - normal[k].find('.'), 3u) << normal[k];
  }
  // Class 4 has no name and no measurement.
  std::string blank = "8800\t1200\t \t \t ";
  for (int c = 0; c < channels; ++c) blank += "\t \t \t ";
  EXPECT_EQ(lines[2], blank);
}

// The whole file, byte for byte: each Normal beat carries the document's own ST measurement of
// that beat (not of its neighbour), the other classes their name or a blank and empty fields.
TEST_F(ExportsTest, RRFileIsTheWholeTextOfItsBeats) {
  OpenRecording();
  Doc().GetRecordingData().start_time = platform::OleDateTime{0, (7 * 3600 + 4 * 60 + 59) / 86400.0};
  PlantBeats({{1000, 1}, {1100, 0}, {1250, 1}, {1400, 29}, {1530, 4}, {1700, 1}});
  const fs::path path = Folder("out") / "whole.txt";
  ASSERT_EQ(WriteRRFile(Doc(), path.string(), {}), 5);

  analysis::TSTAnalyzer analyzer(Doc());
  const int first = analyzer.GetFirstChannel();
  const int end = analyzer.GetChannelEnd();
  ASSERT_GT(end, first);
  const auto measured = [&](int beat) {
    int32_t j_ms = 0;
    int32_t st_ms = 0;
    std::array<double, 2> j{}, st{}, difference{}, slope{};
    analyzer.MeasureBeat(beat, j_ms, st_ms, j, st, difference, slope);
    std::string fields;
    TRRExport::AppendSTFields(j_ms, st_ms, j, st, first, end, fields);
    return fields;
  };
  std::string blank = "\t \t ";
  for (int c = first; c < end; ++c) blank += "\t \t \t ";
  const auto name = [](int beat_class) { return platform::LoadString(kFirstClassLabelString + beat_class); };
  // 125 samples a second: 8 ms a sample.
  const std::vector<std::string> lines = {
      "07:04:59",
      "8000\t800\t" + name(1) + measured(0),
      "8800\t1200\t" + name(0) + blank,
      "10000\t1200\t" + name(1) + measured(2),
      "11200\t1040\t" + name(29) + blank,
      "12240\t1360\t " + blank,
  };
  std::string expected;
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_EQ(ReadExport(path), expected);
  EXPECT_NE(name(29), " ");
}

// Beats all over a 48 h recording: every Normal line's J and ST times follow its beat's time by
// the same offsets, as a count from the beat list gives them; from 4:46:20 on a product of the
// position and 1000 no longer fits 32 bits.
TEST_F(ExportsTest, RRFileJAndSTTimesHoldOverTwoDays) {
  OpenRecording();
  constexpr int32_t kRate = 125;
  std::vector<std::pair<int32_t, uint8_t>> planted;
  for (const int32_t second : {10, 3600, 17179, 17180, 17181, 86400, 100000, 172000, 172790})
    planted.emplace_back(second * kRate + 7, uint8_t{1});
  PlantBeats(planted);
  const fs::path path = Folder("out") / "two_days.txt";
  ASSERT_EQ(WriteRRFile(Doc(), path.string(), {}), static_cast<int>(planted.size()) - 1);
  const std::vector<std::string> lines = Split(ReadExport(path), '\n');
  ASSERT_EQ(lines.size(), planted.size());
  std::optional<std::pair<long long, long long>> offsets;
  for (size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> fields = Split(lines[i], '\t');
    ASSERT_GE(fields.size(), 5u);
    // The line's beat is beat i - 1 of the list; 8 ms a sample.
    const long long beat_ms = static_cast<long long>(planted[i - 1].first) * 1000 / kRate;
    EXPECT_EQ(std::stoll(fields[0]), beat_ms);
    const std::pair<long long, long long> at = {std::stoll(fields[3]) - beat_ms,
                                                std::stoll(fields[4]) - beat_ms};
    if (!offsets) offsets = at;
    EXPECT_EQ(at, *offsets);
  }
  ASSERT_TRUE(offsets.has_value());
  EXPECT_GE(offsets->first, 0);
  EXPECT_LT(offsets->first, 1000);
  EXPECT_GE(offsets->second, offsets->first);
}

TEST(RRExportSTFields, LevelsWithTwoDecimalsAndNoSlopeWithoutDistance) {
  struct Case {
    int32_t j_ms;
    int32_t st_ms;
    int first;
    int end;
    const char* expected;
  };
  const Case kCases[] = {
      {56, 136, 0, 2, "\t56\t136\t0.10\t-0.05\t-1.88\t1.00\t1.40\t5.00"},
      {80, 80, 0, 2, "\t80\t80\t0.10\t-0.05\t9999.00\t1.00\t1.40\t9999.00"},
      {56, 136, 1, 2, "\t56\t136\t1.00\t1.40\t5.00"},
  };
  const std::array<double, 2> j = {0.1, 1.0};
  const std::array<double, 2> st = {-0.05, 1.4};
  for (const Case& c : kCases) {
    std::string out;
    TRRExport::AppendSTFields(c.j_ms, c.st_ms, j, st, c.first, c.end, out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(ExportsTest, ShortListsCancelsAndFailedWritesAreTold) {
  OpenRecording();
  const fs::path out = Folder("out");
  // One beat: an empty file, not even the start line.
  PlantBeats({{0, 1}});
  ASSERT_EQ(WriteRRFile(Doc(), (out / "one.txt").string(), {}), 0);
  EXPECT_EQ(fs::file_size(out / "one.txt"), 0u);
  // Two beats at 0 and 100 samples at 125 Hz.
  PlantBeats({{0, 4}, {100, 1}});
  ASSERT_EQ(WriteRRFile(Doc(), (out / "two.txt").string(), {}), 1);
  EXPECT_EQ(Split(ReadExport(out / "two.txt"), '\n').at(1).substr(0, 6), "0\t800\t");
  // A stop after the second line keeps the start line and two lines.
  PlantBeats({{0, 4}, {100, 4}, {200, 4}, {300, 4}, {400, 4}});
  EXPECT_EQ(WriteRRFile(Doc(), (out / "cut.txt").string(), [](int index) { return index < 2; }), 2);
  EXPECT_EQ(Split(ReadExport(out / "cut.txt"), '\n').size(), 3u);
  // A folder that does not exist; a device, which is no file to replace.
  EXPECT_THROW(WriteRRFile(Doc(), (out / "none" / "x.txt").string(), {}), RRFileOpenError);
  EXPECT_THROW(WriteRRFile(Doc(), "/dev/full", {}), RRFileOpenError);
  // A write that fails half-way is told as such, and the file it was to replace stays as it was.
  std::ofstream(out / "old.txt") << "old";
  try {
    const FileSizeLimit limit(16);
    WriteRRFile(Doc(), (out / "old.txt").string(), {});
    ADD_FAILURE() << "the file grew past the limit";
  } catch (const RRFileOpenError&) {
    ADD_FAILURE() << "reported as not created";
  } catch (const platform::IoError&) {
  }
  EXPECT_EQ(ReadExport(out / "old.txt"), "old");
  for (const fs::directory_entry& entry : fs::directory_iterator(out))
    EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos)
        << entry.path() << " left behind";
}

// The export lies beside recordings: a link at its name, to a file elsewhere or to none, is
// replaced by the export; what it names stays as it was and nothing is created where it points.
TEST_F(ExportsTest, ALinkAtTheExportNameIsReplacedNotWrittenThrough) {
  OpenRecording();
  const fs::path out = Folder("out");
  const fs::path elsewhere = Folder("elsewhere");
  std::ofstream(elsewhere / "notes.txt") << "keep";
  PlantBeats({{0, 4}, {100, 1}});
  struct Case {
    const char* name;
    const char* names;
  };
  const Case cases[] = {{"link to a file elsewhere", "notes.txt"}, {"link to a missing file", "missing.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(out / "A RR.txt");
    fs::create_symlink(elsewhere / c.names, out / "A RR.txt");
    ASSERT_EQ(WriteRRFile(Doc(), (out / "A RR.txt").string(), {}), 1);
    EXPECT_FALSE(fs::is_symlink(out / "A RR.txt"));
    EXPECT_EQ(Split(ReadExport(out / "A RR.txt"), '\n').at(1).substr(0, 6), "0\t800\t");
    EXPECT_EQ(ReadExport(elsewhere / "notes.txt"), "keep");
    EXPECT_FALSE(fs::exists(elsewhere / "missing.txt"));
  }
}

// A pipe or a folder at the export's name: the overwrite question is asked as for any name that
// exists, and after Yes the user learns that it is no file; nothing goes into the pipe, and the
// program never waits for a reader of it.
TEST_F(ExportsTest, RRExportCommandSaysWhenAPipeOrFolderStandsAtTheName) {
  OpenRecording();
  View().AddExportCommands();
  PlantBeats({{0, 4}, {100, 4}, {200, 4}});
  const fs::path folder = Folder("rr");
  const fs::path file = folder / (RRExportBaseName(Doc().GetPatientData(), Doc().GetRecordingData(),
                                                   Doc().GetRecordingNumber()) +
                                  " RR.txt");
  ChooseFolderWhenAsked(folder);
  const std::vector<std::string> expected = {
      "File \n\n" + file.string() + "\n\nalready exists !\n\nOverwrite ?",
      "The RR file cannot be written:\n\n" + file.string() +
          "\n\nis no ordinary file but a folder, a pipe or a device. Please choose another folder."};
  {
    SCOPED_TRACE("a pipe");
    testsupport::HeldFifo pipe(file);
    ASSERT_TRUE(pipe.Ready());
    prompt_.ClearLog();
    prompt_.QueueAnswer(win::kIdYes);
    EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kRRExport));
    Pump();
    EXPECT_EQ(Messages(), expected);
    EXPECT_EQ(pipe.Drain(), 0u);
    EXPECT_TRUE(pipe.StillThere());
    EXPECT_TRUE(Frame().IsWindowEnabled());
  }
  fs::remove(file);
  {
    SCOPED_TRACE("a folder");
    fs::create_directory(file);
    prompt_.ClearLog();
    prompt_.QueueAnswer(win::kIdYes);
    EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kRRExport));
    Pump();
    EXPECT_EQ(Messages(), expected);
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_empty(file));
    EXPECT_TRUE(Frame().IsWindowEnabled());
  }
  on_idle_ = nullptr;
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{file.filename().string()});
}

// A link at the export's name is asked about like a file, also when it names nothing: Yes replaces
// the link with the export, and what it named stays as it was.
TEST_F(ExportsTest, RRExportCommandAsksAboutALinkAtTheNameAndReplacesIt) {
  OpenRecording();
  View().AddExportCommands();
  PlantBeats({{0, 4}, {100, 4}, {200, 4}});
  const fs::path folder = Folder("rr");
  const fs::path elsewhere = Folder("elsewhere");
  const fs::path file = folder / (RRExportBaseName(Doc().GetPatientData(), Doc().GetRecordingData(),
                                                   Doc().GetRecordingNumber()) +
                                  " RR.txt");
  ChooseFolderWhenAsked(folder);
  struct Case {
    const char* name;
    bool target_exists;
  };
  const Case kCases[] = {{"a link to a file elsewhere", true}, {"a dangling link", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    fs::remove(elsewhere / "notes.txt");
    if (c.target_exists) std::ofstream(elsewhere / "notes.txt") << "keep";
    fs::create_symlink(elsewhere / "notes.txt", file);
    prompt_.ClearLog();
    prompt_.QueueAnswer(win::kIdYes);
    EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kRRExport));
    Pump();
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"File \n\n" + file.string() + "\n\nalready exists !\n\nOverwrite ?"});
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(Split(ReadExport(file), '\n').size(), 3u);
    EXPECT_EQ(fs::exists(elsewhere / "notes.txt"), c.target_exists);
    if (c.target_exists) EXPECT_EQ(ReadExport(elsewhere / "notes.txt"), "keep");
  }
  on_idle_ = nullptr;
}

// The RR export as the user runs it: the folder picker, the overwrite question and the progress
// window's Cancel, each deciding what ends up in the file.
TEST_F(ExportsTest, RRExportCommandAsksForFolderAndOverwriteAndStopsOnCancel) {
  OpenRecording();
  View().AddExportCommands();
  PlantBeats({{0, 4}, {100, 4}, {200, 4}, {300, 4}, {400, 4}});
  const fs::path folder = Folder("rr");
  const fs::path file = folder / (RRExportBaseName(Doc().GetPatientData(), Doc().GetRecordingData(),
                                                   Doc().GetRecordingNumber()) +
                                  " RR.txt");
  const std::string asked = "File \n\n" + file.string() + "\n\nalready exists !\n\nOverwrite ?";
  struct Case {
    const char* name;
    bool choose_folder;
    bool file_exists;
    int answer;  // to the overwrite question; 0: not asked
    bool cancel_progress;
    size_t lines;  // in the file afterwards, with the start line; 0: the old file or none
  };
  const Case kCases[] = {
      {"picker cancelled", false, false, 0, false, 0},
      {"a new file", true, false, 0, false, 5},
      {"overwrite: No", true, true, win::kIdNo, false, 0},
      {"overwrite: Cancel", true, true, win::kIdCancel, false, 0},
      {"overwrite: Yes", true, true, win::kIdYes, false, 5},
      {"progress cancelled", true, false, 0, true, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    if (c.file_exists) std::ofstream(file) << "old";
    prompt_.ClearLog();
    if (c.answer != 0) prompt_.QueueAnswer(c.answer);
    std::string title;
    std::string button;
    std::string progress_texts;
    on_idle_ = [&](win::Window* modal) {
      auto* picker = dynamic_cast<CSelectFolderDialog*>(modal);
      if (picker == nullptr) return false;
      title = picker->GetWindowText();
      button = picker->Item<win::Button>(CSelectFolderDialog::kSelectId)->GetWindowText();
      if (!c.choose_folder) {
        picker->EndDialog(win::kIdCancel);
        return true;
      }
      picker->Item<win::Edit>(CSelectFolderDialog::kFolderEditId)->SetTextFromUser(folder.string());
      EXPECT_TRUE(picker->Select());
      // Runs at the first pump of the export, after the first line.
      if (c.cancel_progress) {
        platform::UiThreadQueue().PostTask([&progress_texts] {
          auto* progress = dynamic_cast<CProgressWindow*>(win::Windows().GetFocus());
          if (progress == nullptr) return;
          progress_texts = progress->Caption() + "|" + progress->TextControl().GetWindowText();
          win::Windows().PressKey(win::kVkEscape);
        });
      }
      return true;
    };
    EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kRRExport));
    on_idle_ = nullptr;
    Pump();
    EXPECT_EQ(title, "Export RR distance To");
    EXPECT_EQ(button, "Export");
    EXPECT_EQ(Messages(), c.answer != 0 ? std::vector<std::string>{asked} : std::vector<std::string>{});
    if (c.lines == 0) {
      EXPECT_EQ(fs::exists(file), c.file_exists);
      if (c.file_exists) {
        EXPECT_EQ(ReadExport(file), "old");
      }
    } else {
      const std::string text = ReadExport(file);
      ASSERT_FALSE(text.empty());
      EXPECT_EQ(text.back(), '\n');
      EXPECT_EQ(Split(text, '\n').size(), c.lines);
    }
    if (c.cancel_progress) {
      EXPECT_EQ(progress_texts, "Exporting RR - distances|Exporting....");
    }
    // The progress window made the main window modal; it is usable again.
    EXPECT_TRUE(Frame().IsWindowEnabled());
  }

  // Without beats nothing is asked.
  PlantBeats({});
  prompt_.ClearLog();
  bool picker_shown = false;
  on_idle_ = [&picker_shown](win::Window* modal) {
    picker_shown = picker_shown || dynamic_cast<CSelectFolderDialog*>(modal) != nullptr;
    if (picker_shown) modal->SendMessage(win::kWmCommand, win::kIdCancel);
    return picker_shown;
  };
  EXPECT_TRUE(win::ExecuteCommand(Frame(), export_cmd::kRRExport));
  on_idle_ = nullptr;
  EXPECT_FALSE(picker_shown);
  EXPECT_EQ(Messages(), std::vector<std::string>{"No RR distances found"});
}

TEST_F(ExportsTest, CopyFileAskCopiesAsksAndReportsWhatFailed) {
  const fs::path folder = Folder("copy");
  const fs::path source = folder / "letter.rtf";
  std::ofstream(source) << "new";
  struct Case {
    const char* name;
    bool target_exists;
    int answer;  // 0: not asked
    int result;
    const char* content;
    bool error_shown;
  };
  const Case kCases[] = {
      {"new target", false, 0, 1, "new", false},
      {"Yes", true, win::kIdYes, 1, "new", false},
      {"No", true, win::kIdNo, 0, "old", true},
      {"Cancel", true, win::kIdCancel, 0, "old", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path target = folder / "out.rtf";
    fs::remove(target);
    if (c.target_exists) std::ofstream(target) << "old";
    prompt_.ClearLog();
    if (c.answer != 0) prompt_.QueueAnswer(c.answer);
    EXPECT_EQ(CopyFileAsk(source.string(), target.string()), c.result);
    EXPECT_EQ(ReadExport(target), c.content);
    const std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), (c.answer != 0 ? 1u : 0u) + (c.error_shown ? 1u : 0u));
    if (c.answer != 0) {
      EXPECT_EQ(shown[0], "File " + target.string() + " already exists !\n\nOverwrite ?");
    }
    if (c.error_shown) {
      EXPECT_EQ(shown.back(), "Error while Writing File" + target.string());
    }
  }
  // An overwrite that fails after Yes copied nothing.
  prompt_.ClearLog();
  prompt_.QueueAnswer(win::kIdYes);
  EXPECT_EQ(CopyFileAsk(source.string(), "/proc/version"), 0);
  EXPECT_EQ(Messages().back(), "Error while Writing File/proc/version");

  // A copy that fails half-way after Yes leaves the old letter as it was.
  const fs::path kept = folder / "kept.rtf";
  std::ofstream(kept) << "old";
  fs::create_directories(folder / "kept.rtf.part~" / "in the way");
  prompt_.ClearLog();
  prompt_.QueueAnswer(win::kIdYes);
  EXPECT_EQ(CopyFileAsk(source.string(), kept.string()), 0);
  EXPECT_EQ(ReadExport(kept), "old");
  EXPECT_EQ(Messages().back(), "Error while Writing File" + kept.string());
}

// A mail program on the search path that notes its arguments, one a line, and ends with the code
// in the file "code" beside it (0 without one).
class MailTest : public ExportsTest {
 protected:
  void SetUp() override {
    ExportsTest::SetUp();
    bin_ = Folder("bin");
    std::ofstream(bin_ / "xdg-email")
        << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << (bin_ / "args").string()
        << "\ncode=0\n[ -f " << (bin_ / "code").string() << " ] && code=$(cat " << (bin_ / "code").string()
        << ")\nexit $code\n";
    fs::permissions(bin_ / "xdg-email", fs::perms::owner_all);
    const std::string path = bin_.string() + ":/usr/bin:/bin";
    path_ = std::make_unique<testsupport::ScopedEnv>("PATH", path.c_str());
  }
  std::vector<std::string> Arguments() { return Split(ReadExport(bin_ / "args"), '\n'); }

  fs::path bin_;
  std::unique_ptr<testsupport::ScopedEnv> path_;
};

TEST_F(MailTest, RecordingGoesWithItsSampleFileAndIsHeldAgain) {
  OpenRecording();
  const std::string qrs = Doc().GetPathName();
  const std::string stem = qrs.substr(0, qrs.size() - 3);
  Doc().SetModifiedFlag(true);
  XdgEmailProgram program;
  for (const int code : {0, 3, 4, 1}) {
    SCOPED_TRACE(code);
    std::ofstream(bin_ / "code") << code;
    prompt_.ClearLog();
    SendRecordingByMail(Doc(), program);
    const std::vector<std::string> args = Arguments();
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "--subject");
    EXPECT_TRUE(args[1].ends_with(" (00001.QRS)")) << args[1];
    EXPECT_EQ(args[3], qrs);
    EXPECT_EQ(args[5], stem + "CMP");
    EXPECT_EQ(Doc().GetHeldFilePath(), qrs);
    // Pending edits were saved before the file went.
    EXPECT_FALSE(Doc().IsModified());
    const std::vector<std::string> shown = Messages();
    if (code == 0) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(qrs), std::string::npos);
      EXPECT_EQ(shown[0].starts_with("No e-mail program"), code == 3 || code == 4) << shown[0];
    }
  }
}

TEST_F(MailTest, ARecordingOnADatFileGoesWithIt) {
  const fs::path base = Folder("rec") / "A";
  const fs::path qrs = MakeSyntheticRecording(base, 2);
  ASSERT_TRUE(app_->OpenDocumentFile(qrs.string()));
  Pump();
  // The same samples under the other name: a store on a ".DAT" file.
  const fs::path dat = Folder("rec") / "A.DAT";
  fs::rename(Folder("rec") / "A.CMP", dat);
  *Doc().GetRawECGData() = TRawECGData(nullptr, dat.string());
  ASSERT_EQ(Doc().GetRawECGData()->GetReaderKind(), TRawECGData::kReaderDat);
  XdgEmailProgram program;
  SendRecordingByMail(Doc(), program);
  const std::vector<std::string> args = Arguments();
  ASSERT_EQ(args.size(), 6u);
  EXPECT_TRUE(args[1].ends_with(" (A.QRS)")) << args[1];
  EXPECT_EQ(args[3], qrs.string());
  EXPECT_EQ(args[5], dat.string());
  EXPECT_TRUE(Messages().empty());
}

// A recording read on another system says ".qrs"/".cmp": the mail attaches the files as they are
// on disk, before and after a save has tidied their names.
TEST_F(MailTest, ALowerCaseRecordingGoesAsItIsOnDisk) {
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "edited" : "as read");
    const fs::path folder = Folder(edited ? "edited" : "read");
    const fs::path qrs = MakeSyntheticRecording(folder / "A", 2);
    fs::rename(qrs, folder / "A.qrs");
    fs::rename(folder / "A.CMP", folder / "A.cmp");
    ASSERT_TRUE(app_->OpenDocumentFile((folder / "A.qrs").string()));
    Pump();
    if (edited) Doc().SetModifiedFlag(true);
    XdgEmailProgram program;
    SendRecordingByMail(Doc(), program);
    const std::vector<std::string> args = Arguments();
    ASSERT_EQ(args.size(), 6u);
    const std::string spelling = edited ? "A.QRS" : "A.qrs";
    EXPECT_EQ(args[3], (folder / spelling).string());
    EXPECT_EQ(args[5], (folder / (edited ? "A.CMP" : "A.cmp")).string());
    EXPECT_TRUE(fs::is_regular_file(args[3])) << args[3];
    EXPECT_TRUE(fs::is_regular_file(args[5])) << args[5];
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(MailTest, AnOpenPdfCanGoAsReportButNotAsRecording) {
  ViewServices services;
  services.send_report_pdf = [](CZK470Doc&) {};
  services.send_recording = [](CZK470Doc&) {};
  InstallViewServices(std::move(services));
  struct Case {
    DisplayMode mode;
    bool report;
    bool recording;
  };
  const Case kCases[] = {
      {DisplayMode::kNavigation, true, true},
      {DisplayMode::kPdf, true, false},
      {DisplayMode::kNone, false, false},
      {DisplayMode::kOnlineEcg, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Doc().SetDisplayMode(c.mode);
    EXPECT_EQ(Enabled(cmd::kSendReportPdf), c.report);
    EXPECT_EQ(Enabled(cmd::kSendRecording), c.recording);
  }
}

TEST_F(MailTest, AnOpenPdfGoesAsItIs) {
  const fs::path pdf = Folder("rec") / "A.PDF";
  std::ofstream(pdf) << "%PDF-1.4\n";
  ASSERT_TRUE(app_->OpenDocumentFile(pdf.string()));
  Pump();
  prompt_.ClearLog();
  XdgEmailProgram program;
  SendReportPdfByMail(Doc(), program);
  const std::vector<std::string> args = Arguments();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_TRUE(args[1].ends_with(" (A.PDF)")) << args[1];
  EXPECT_EQ(args[3], pdf.string());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ExportsTest, ArchiveCopiesHandTheChosenRecordingsOver) {
  OpenRecording();
  // One recording in each folder the browser starts in.
  for (const std::string& folder : {Doc().GetDataDirectory(), Doc().GetExportDirectory()}) {
    fs::create_directories(folder);
    MakeSyntheticRecording(fs::path(folder) / "00002", 1);
  }
  View().AddExportCommands();
  std::vector<std::pair<int, size_t>> copies;
  ViewServices services;
  services.archive_copy_chosen = [&copies](CZK470Doc&, int mode, const std::vector<std::string>& chosen) {
    copies.emplace_back(mode, chosen.size());
    return ArchiveCopyResult{-1, "There was not enough free space in the folder\n\n/media/archive"};
  };
  InstallViewServices(std::move(services));
  struct Case {
    int command;
    int mode;
    const char* message;
  };
  const Case kCases[] = {
      {export_cmd::kArchiveCopyTo, 2,
       "The copy to the archive did not complete.\n\nThere was not enough free space in the folder\n\n"
       "/media/archive"},
      {export_cmd::kArchiveCopyFrom, 3,
       "The copy from the archive did not complete.\n\nThere was not enough free space in the folder\n\n"
       "/media/archive"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    copies.clear();
    prompt_.ClearLog();
    int rows = 0;
    on_idle_ = [&rows](win::Window* modal) {
      auto* browser = dynamic_cast<TRecordingBrowserDlg*>(modal);
      if (browser == nullptr) return false;
      rows = browser->List().GetItemCount();
      if (rows > 0) browser->List().SelectFromUser({0});
      modal->SendMessage(win::kWmCommand, win::kIdOk);
      return true;
    };
    ASSERT_TRUE(Enabled(c.command));
    EXPECT_TRUE(win::ExecuteCommand(Frame(), c.command));
    on_idle_ = nullptr;
    ASSERT_GT(rows, 0);
    EXPECT_EQ(copies, (std::vector<std::pair<int, size_t>>{{c.mode, 1u}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
  }
  Doc().SetDisplayMode(DisplayMode::kOnlineEcg);
  EXPECT_FALSE(Enabled(export_cmd::kArchiveCopyTo));
}

}  // namespace
}  // namespace coretest
