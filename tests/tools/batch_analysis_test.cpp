/*
 * Runs the batch analysis of ECG recordings against real files in a temp folder and checks the
 * result lines, the bytes left on disk and the state of the open document. The fixture writes
 * synthetic recordings and builds the batch options; a test then calls either a menu command, with
 * scripted dialogs, or the batch function beneath it. Tests that need a certain moment replace one
 * analysis service: a gated sample source holds the engine for Cancel, a pacemaker step moves the
 * folder before the save. File contents are read before and after a run, since an unfinished
 * recording must keep its bytes. Separate tests cover the document context of threads and the
 * names of validation records.
 */
#include "tools/batch_analysis.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_dialogs.h"
#include "analysis/document_engine_adapters.h"
#include "analysis/engine/beat_sample_source.h"
#include "document/display_mode.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "document/update_hints.h"
#include "document/view_hints.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/atomic_file_writer.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/ids.h"
#include "platform/profile_store.h"
#include "platform/resources.h"
#include "platform/worker.h"
#include "support/analysis_services.h"
#include "support/ecg_synthesizer.h"
#include "support/test_files.h"
#include "tools/run_family.h"
#include "tools/tool_dialog_answers.h"
#include "tools/tool_texts.h"
#include "tools/validation/validation_batches.h"
#include "tools/validation/validation_records.h"
#include "win/win_fixture.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Binary mode keeps every byte as it is stored. A file that cannot be opened gives an empty vector
// rather than an error.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the closing line of a result list, which the tests compare character for character, the
// eight spaces included. Summary(2, 2) gives "Analysed : 2        Errors : 2".
std::string Summary(int analysed, int errors) {
  return "Analysed : " + std::to_string(analysed) + "        Errors : " + std::to_string(errors);
}

// The analysis services of the program: pacemaker and ST steps under the worker's dialogs.
// Holds the engine at a chosen minute of the chosen recordings until the test opens the gate.
struct Gate {
  // Compared as plain strings with the document's path name, so a path must be spelt here just as
  // it was given to the batch.
  std::vector<std::string> held_paths;
  // First minute that is held: with 2, minutes 0 and 1 are delivered at once and a request for
  // minute 2 or later waits.
  int32_t at_minute = 2;
  // Number of held sources that have arrived at the gate, not of requests. Atomic because the
  // engine's thread raises it while the progress callback reads it.
  std::atomic<int> reached{0};
  // Once true it stays true, and held sources go on delivering the real signal.
  std::atomic<bool> open{false};
};

// Passes each call on to the document's own source and differs from it only by the wait in
// GetAnalysisMinute. It keeps a reference to the gate, so the gate must outlive the run.
class GatedSource : public BeatSampleSource {
 public:
  GatedSource(TRawECGData& store, Gate& gate, bool held) : inner_(store), gate_(gate), held_(held) {}
  void Reopen() override { inner_.Reopen(); }
  int32_t GetWholeMinutes() const override { return inner_.GetWholeMinutes(); }
  int GetAnalysedChannelCount() const override { return inner_.GetAnalysedChannelCount(); }
  void GetAnalysisMinute(std::span<int16_t, beat_engine::kSamplesPerMinute> samples, int lead, int32_t minute,
                         bool report_markers) override {
    // The arrival is counted before the wait begins, otherwise the test could not learn that the
    // engine stands here. counted_ limits this to one count per source, although the engine asks
    // for many minutes and leads.
    if (held_ && minute >= gate_.at_minute) {
      if (!counted_) gate_.reached.fetch_add(1);
      counted_ = true;
      while (!gate_.open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reached after the wait as well: opening the gate does not end the analysis, it hands over
    // the minute as if nothing had happened. Ending it is left to Cancel.
    inner_.GetAnalysisMinute(samples, lead, minute, report_markers);
  }
  void BeatWritten(int32_t position) override { inner_.BeatWritten(position); }

 private:
  analysis::DocumentSampleSource inner_;
  Gate& gate_;
  bool held_;
  bool counted_ = false;
};

// Gives each test a fresh folder, a main window for the commands and a way to make documents that
// share one profile store and one clock.
class BatchAnalysisTest : public win::testing_support::WinTest {
 protected:
  // The base class comes first. The texts must be in the resource pack before a test runs, because
  // Options loads the stop line from it and the commands take their titles and messages from
  // there.
  void SetUp() override {
    WinTest::SetUp();
    AddBatchAnalysisResources(platform::Resources().ExePack());
    tools::AddToolTextResources(platform::Resources().ExePack());
    temp_ = std::make_unique<testsupport::TempFolder>("batch_analysis");
    data_ = temp_->Path() / "data";
    fs::create_directories(data_);
    ASSERT_TRUE(main_.Create(nullptr, {0, 0, 1000, 800}, win::kWsPopup | win::kWsVisible));
    win::Windows().SetMainWindow(&main_);
  }

  // Undoes SetUp in reverse, the base class last. Documents are locals of the tests and so are
  // gone before the window and the folder go.
  void TearDown() override {
    main_.DestroyWindow();
    temp_.reset();
    WinTest::TearDown();
  }

  // Used for the tests' own documents and, through Options, for those of the batch. Home and data
  // directory both lie in the temp folder. No test moves the shared clock, so a file cannot differ
  // between two runs because of the time of day.
  std::unique_ptr<CZK470Doc> MakeDoc() {
    SettingsDefaults defaults;
    defaults.home = temp_->Path().string();
    auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile_, doc_clock_, defaults);
    doc->SetDataDirectory(data_.string());
    return doc;
  }

  // A synthetic recording of that many minutes with an unanalysed ".QRS" naming its patient;
  // returns the ".QRS" path.
  std::string WriteRecording(const fs::path& folder, const std::string& base, int minutes, uint64_t seed,
                             std::vector<int32_t> analysis_channels = {0, 1}) {
    testsupport::SynthOptions options;
    options.seed = seed;
    // Ten minutes become 600 s, which at 72 beats per minute is about 720 beats, some 29 of them
    // ventricular at a fraction of 0.04. The beat counts expected by the tests rest on this.
    options.duration_s = minutes * 60;
    options.heart_rate_bpm = 72;
    options.ves_fraction = 0.04;
    options.sves_fraction = 0.02;
    testsupport::WriteSyntheticRecording(folder / base, options);
    TPatientData patient(doc_clock_);
    patient.first_name = "Eva";
    // The base name goes into the surname, so recordings made by one test have different patients.
    patient.surname = "Roth " + base;
    TRecordingData recording(doc_clock_);
    recording.start_date = {0, 45000.0};
    // The time is a fraction of a day: 0.375 * 24 h = 09:00.
    recording.start_time = {0, 0.375};
    // The patient record stores the analysis and ST channels of the context.
    const document::DocumentContext saved = document::Context();
    document::Context().g_AnalysisChannels.Assign(analysis_channels);
    document::Context().g_STChannels.Assign(analysis_channels);
    platform::ArchiveWriter ar;
    patient.Serialize(ar, 32);
    // The channels were lent to the context only while the patient was serialized. Without this
    // step the last recording written would decide the channel sets of the program, which the
    // thread tests expect to be untouched by it.
    document::Context() = saved;
    recording.Serialize(ar, 32);
    // Empty beat and event lists, and the untouched default settings in the recording data, are
    // what make the file count as not yet analysed.
    TQRSList().Serialize(ar, 32);
    TEventList().Serialize(ar, 32);
    const fs::path qrs = folder / (base + ".QRS");
    platform::WriteFileAtomic(qrs, ar.Bytes());
    return qrs.string();
  }

  // Options as the command builds them, on documents made like the program's.
  tools::BatchOptions Options(int threads) {
    tools::BatchOptions options;
    options.threads = threads;
    // Holds the fixture by pointer, so the options must not outlive the test.
    options.make_document = [this] { return MakeDoc(); };
    options.run_services = coretest::ProgramAnalysisServices;
    options.poll_ms = 5;
    // Loaded from the resources when the options are built. The Cancel tests expect it as "Batch
    // analysis stopped !" after the lines of the recordings.
    options.stop_line = platform::LoadString(kIdsBatchStopped);
    return options;
  }

  std::unique_ptr<testsupport::TempFolder> temp_;
  fs::path data_;
  win::Window main_;
  platform::MemoryProfileStore profile_;
  // Stands still unless set. It is declared after the profile store, and both are handed to every
  // document made by MakeDoc, so they have to outlive those documents.
  platform::ManualClock doc_clock_{platform::LocalDateTime{2024, 3, 1, 10, 30, 0, 0}};
};

// The command end to end: the picker, a recording without its sample file, one that cannot be
// opened, the result list in the picker's order and the document left empty.
TEST_F(BatchAnalysisTest, CommandReportsEveryRecordingInPickerOrder) {
  const std::string first = WriteRecording(data_, "00001", 10, 1);
  const std::string missing = WriteRecording(data_, "00002", 10, 2);
  // The ".QRS" stays, so the picker can still hand it over; what is missing is found out by the
  // batch itself.
  fs::remove(data_ / "00002.CMP");
  const std::string third = WriteRecording(data_, "00003", 12, 3);
  const std::string damaged = WriteRecording(data_, "00004", 10, 4);
  // Spoils the ".QRS" after the whole recording was written. Its sample file is still there, so
  // the error is that of opening and not that of a missing data file.
  testsupport::WriteBytes(damaged, Bytes{1, 2, 3, 4, 5, 6, 7});
  const Bytes damaged_before = ReadBytes(damaged);

  std::unique_ptr<CZK470Doc> doc = MakeDoc();
  // The command starts with a recording open that is also in the pick. The checks below expect it
  // to be analysed like the others and the document to end up with none open.
  ASSERT_TRUE(doc->OnOpenDocument(first));
  toolstest::ToolDialogAnswers answers;
  answers.pick = {true, {first, missing, third, damaged}};
  answers.Install();

  tools::BatchAnalysis(&main_, doc.get());

  EXPECT_EQ(answers.picker_title, "Select Files for Batch Analysis");
  EXPECT_EQ(answers.picker_folder, data_.string());
  EXPECT_EQ(answers.picker_kind, tools::kPickRecordingsBatch);
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.last.caption, "Results - Batch Analysis");
  EXPECT_TRUE(answers.last.auto_scroll);
  const std::vector<std::string>& lines = answers.last.lines;
  // Four recordings, the separator and the summary make six lines. Whatever exceeds that was added
  // for the damaged file, which is why the end of the list is checked from the back.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "Analysed - " + first);
  EXPECT_EQ(lines[1], "ECG datafile not found - " + missing);
  EXPECT_EQ(lines[2], "Analysed - " + third);
  EXPECT_EQ(lines[3], "Error opening file - " + damaged);
  // What the document would have said about the damaged file follows its line.
  EXPECT_GT(lines.size(), 7u);
  EXPECT_EQ(lines[lines.size() - 2], " ");
  // The first and third recordings are the two analysed; the missing sample file counts as an
  // error just as the damaged file does.
  EXPECT_EQ(lines.back(), Summary(2, 2));

  EXPECT_EQ(ReadBytes(damaged), damaged_before);
  EXPECT_TRUE(doc->GetPathName().empty());
  EXPECT_EQ(doc->GetDisplayMode(), DisplayMode::kNone);
  for (const std::string& path : {first, third}) {
    SCOPED_TRACE(path);
    std::unique_ptr<CZK470Doc> check = MakeDoc();
    ASSERT_TRUE(check->OnOpenDocument(path));
    // The shorter recording holds about 720 beats, so 500 leaves room for beats the detection
    // misses and still rules out a run that stopped early.
    EXPECT_GT(check->GetQRSList().GetSize(), 500);
    EXPECT_GT(check->GetQRSList().GetCounter(kClassVES), 0);
    EXPECT_NE(check->GetRecordingData().pause_threshold, -1) << "the analysis record is written";
  }
}

TEST_F(BatchAnalysisTest, CancelledPickerStartsNothing) {
  std::unique_ptr<CZK470Doc> doc = MakeDoc();
  const std::string recording = WriteRecording(data_, "00001", 6, 1);
  toolstest::ToolDialogAnswers answers;
  answers.Install();
  // Two ways to pick nothing: Cancel with a recording still ticked, whose path must be ignored,
  // and OK with an empty list.
  for (const tools::PickResult& pick : {tools::PickResult{false, {recording}}, tools::PickResult{true, {}}}) {
    answers.pick = pick;
    tools::BatchAnalysis(&main_, doc.get());
  }
  // Shows that the picker did come up, so that the empty result list below means something.
  EXPECT_FALSE(answers.picker_title.empty());
  EXPECT_TRUE(answers.shown.empty());
}

TEST_F(BatchAnalysisTest, RecordingThatCannotBeOpenedIsAnErrorAndStaysAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const std::string& qrs)> spoil;
  };
  // Outlives the spoiling function on purpose: the batch runs after that function has returned,
  // and the lock has to be held until then.
  std::vector<platform::FileLock> locks;
  const Case kCases[] = {
      {"not a recording file", [](const std::string& qrs) { testsupport::WriteBytes(qrs, Bytes(40, 0xFF)); }},
      {"beat count beyond the file",
       [](const std::string& qrs) {
         Bytes bytes = ReadBytes(qrs);
         // The beat and event lists are written last, so the cut is made at their end of the file.
         bytes.resize(bytes.size() - 8);
         testsupport::WriteBytes(qrs, bytes);
       }},
      {"held by another program",
       [&locks](const std::string& qrs) {
         locks.emplace_back();
         // A failed ASSERT returns from this lambda only, not from the test, and needs a function
         // that returns void.
         ASSERT_EQ(locks.back().Lock(qrs), platform::FileLock::Status::kLocked);
       }},
  };
  int n = 10;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Counting from 10 gives "00010", "00011" and "00012": five characters, and a new file for
    // each case, so a spoiled or locked one is not written again.
    const std::string qrs = WriteRecording(data_, "000" + std::to_string(n++), 10, 7);
    c.spoil(qrs);
    const Bytes before = ReadBytes(qrs);
    const tools::RunResults results = tools::RunBatchAnalysis({qrs}, Options(1));
    // The error line, the separator and the summary are the least there can be. Text from the
    // document may stand between them, so the summary is looked up from the back.
    ASSERT_GE(results.Lines().size(), 3u);
    EXPECT_EQ(results.Lines()[0], "Error opening file - " + qrs);
    EXPECT_EQ(results.Lines().back(), Summary(0, 1));
    EXPECT_EQ(ReadBytes(qrs), before);
  }
}

// Cancel stops the analysis under way and hands out no further recording; nothing that was not
// analysed to its end is saved.
TEST_F(BatchAnalysisTest, CancelLeavesUnfinishedRecordingsAsTheyWere) {
  struct Case {
    const char* name;
    int threads;
    size_t held;  // the recording whose analysis is cancelled
    // Indices into paths of the recordings that finish before Cancel, in the order of their result
    // lines.
    std::vector<size_t> analysed;
    // Indices of the recordings that no worker can have started. With two workers the third
    // recording is in neither list: the free worker may or may not have opened it when Cancel
    // arrives, so nothing is said about its file.
    std::vector<size_t> never_opened;
  };
  const Case kCases[] = {
      {"first of three, one worker", 1, 0, {}, {1, 2}},
      {"last of three, one worker", 1, 2, {0, 1}, {}},
      {"first of three, two workers", 2, 0, {1}, {}},
  };
  int folder = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases use the same base names, so each gets its own folder; a ".BAK" left by an earlier
    // case would upset the check for unopened recordings.
    const fs::path dir = data_ / std::to_string(folder++);
    fs::create_directories(dir);
    std::vector<std::string> paths;
    std::vector<Bytes> before;
    for (int i = 0; i < 3; ++i) {
      // The three last 10, 12 and 14 minutes, all well past the minute at which the gate holds,
      // and have seeds 20 to 22.
      paths.push_back(
          WriteRecording(dir, "0000" + std::to_string(i + 1), 10 + 2 * i, 20 + static_cast<uint64_t>(i)));
      before.push_back(ReadBytes(paths.back()));
    }
    Gate gate;
    gate.held_paths = {paths[c.held]};
    tools::BatchOptions options = Options(c.threads);
    // Takes the program's services and replaces the sample source alone, so the rest of the
    // analysis runs as usual. Recordings that are not held get the same wrapper, which then just
    // forwards.
    options.run_services = [&gate](analysis::AnalysisDialogs& dialogs) {
      analysis::AnalysisRun::Services services = coretest::ProgramAnalysisServices(dialogs);
      services.sample_source = [&gate](CZK470Doc& doc) -> std::unique_ptr<BeatSampleSource> {
        const bool held = std::find(gate.held_paths.begin(), gate.held_paths.end(), doc.GetPathName()) !=
                          gate.held_paths.end();
        return std::make_unique<GatedSource>(*doc.GetRawECGData(), gate, held);
      };
      return services;
    };
    // With two workers the other recording must be done before Cancel, so that its outcome is known.
    const size_t must_be_done = c.analysed.size();
    // The gate opens only after Cancel has been given, so the held analysis cannot end first.
    bool cancelled = false;
    // Cancel and the opening of the gate fall into two successive calls. For the first case: a
    // call finds one source at the gate and 0 done, which is enough, sets cancelled and returns
    // false; the next call opens the gate. This relies on progress being asked again after it
    // returned false, since the held source would otherwise wait for ever.
    options.progress = [&](const tools::BatchProgress& progress) {
      if (cancelled) gate.open.store(true);
      if (gate.reached.load() > 0 && static_cast<size_t>(progress.done) >= must_be_done) cancelled = true;
      return !cancelled;
    };
    const tools::RunResults results = tools::RunBatchAnalysis(paths, options);

    // The cancelled recording gets no line of its own and is not an error, hence the 0 in the
    // summary.
    std::vector<std::string> expected;
    for (size_t i : c.analysed) expected.push_back("Analysed - " + paths[i]);
    expected.push_back("Batch analysis stopped !");
    expected.push_back(" ");
    expected.push_back(Summary(static_cast<int>(c.analysed.size()), 0));
    EXPECT_EQ(results.Lines(), expected);
    EXPECT_EQ(ReadBytes(paths[c.held]), before[c.held]);
    for (size_t i : c.never_opened) {
      EXPECT_EQ(ReadBytes(paths[i]), before[i]);
      // Unchanged bytes alone do not tell whether a recording was opened, so the test takes a
      // ".BAK" beside it as the sign of that.
      EXPECT_FALSE(fs::exists(dir / ("0000" + std::to_string(i + 1) + ".BAK")))
          << "recording " << i << " was opened";
    }
    for (size_t i : c.analysed) EXPECT_NE(ReadBytes(paths[i]), before[i]);
  }
}

// Each worker analyses on its own document state: the files do not depend on how many run at
// once, and the program's own channel sets stay as they were.
TEST_F(BatchAnalysisTest, AllCoresWriteTheSameFilesAsOneThread) {
  std::vector<std::string> paths;
  // The contents before analysis by path, written back ahead of each pass so that both start from
  // the same files.
  std::map<std::string, Bytes> unanalysed;
  for (int i = 0; i < 4; ++i) {
    // Lengths of 10, 13, 16 and 19 minutes keep the workers from running in step.
    paths.push_back(
        WriteRecording(data_, "0010" + std::to_string(i), 10 + 3 * i, 40 + static_cast<uint64_t>(i)));
    unanalysed[paths.back()] = ReadBytes(paths.back());
  }
  // One recording analyses its channels the other way round: were the channel sets shared, the
  // recordings analysed beside it would read the wrong leads.
  paths.push_back(WriteRecording(data_, "00104", 10, 44, {1, 0}));
  unanalysed[paths.back()] = ReadBytes(paths.back());
  // A display set that the recordings do not use, so that a worker writing to the program's
  // context would show. The next line takes a copy of the values, not a reference.
  document::Context().g_DisplayChannels.Assign(std::vector<int32_t>{2});
  const document::DocumentContext program_context = document::Context();

  std::map<std::string, Bytes> analysed_by_one;
  // The order matters: the pass with one thread fills analysed_by_one, and the pass with four is
  // compared with it.
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    for (const auto& [path, bytes] : unanalysed) {
      testsupport::WriteBytes(path, bytes);
      // Removes the backup of the pass before, so the folder too is as it was; removing a file
      // that is not there is no error.
      fs::remove(fs::path(path).replace_extension("BAK"));
    }
    const tools::RunResults results = tools::RunBatchAnalysis(paths, Options(threads));
    EXPECT_EQ(results.Successes(), 5);
    EXPECT_EQ(results.Lines().back(), Summary(5, 0));
    for (const std::string& path : paths) {
      const Bytes bytes = ReadBytes(path);
      EXPECT_NE(bytes, unanalysed[path]);
      if (threads == 1) {
        analysed_by_one[path] = bytes;
      } else {
        EXPECT_TRUE(bytes == analysed_by_one[path]) << path << " differs from the one-thread run";
      }
    }
    EXPECT_EQ(document::Context().g_DisplayChannels, program_context.g_DisplayChannels);
    EXPECT_EQ(document::Context().g_AnalysisChannels, program_context.g_AnalysisChannels);
    EXPECT_EQ(document::Context().g_STChannels, program_context.g_STChannels);
  }
}

TEST_F(BatchAnalysisTest, RecordingThatCannotBeSavedIsAnError) {
  // A folder of its own, because it is renamed during the run and data_ has to stay in place.
  const fs::path folder = data_ / "sub";
  fs::create_directories(folder);
  const std::string qrs = WriteRecording(folder, "00001", 10, 9);
  const Bytes before = ReadBytes(qrs);
  const fs::path moved = data_ / "moved";
  tools::BatchOptions options = Options(1);
  options.run_services = [&](analysis::AnalysisDialogs& dialogs) {
    analysis::AnalysisRun::Services services = coretest::ProgramAnalysisServices(dialogs);
    // The folder goes away once the signal has been read: the save has nowhere to write.
    services.st_analysis = nullptr;
    // Does nothing to the document. After the rename the path that the batch opened no longer
    // exists, while the original can still be read under the new folder name.
    services.pacemaker_analysis = [&](CZK470Doc&) { fs::rename(folder, moved); };
    return services;
  };
  const tools::RunResults results = tools::RunBatchAnalysis({qrs}, options);
  ASSERT_GE(results.Lines().size(), 3u);
  EXPECT_EQ(results.Lines()[0], "Error writing file - " + qrs);
  EXPECT_EQ(results.Lines().back(), Summary(0, 1));
  EXPECT_EQ(ReadBytes(moved / "00001.QRS"), before);
}

// The analysis of a worker's recording runs on threads that the worker starts (engine, wait and ST
// dialogs): they must see the worker's context, and threads outside it the program's.
TEST(WorkerContext, ReachesTheThreadsStartedUnderIt) {
  document::DocumentContext own;
  // The tests compare addresses, not contents, since two separate contexts may well hold equal
  // values.
  const document::DocumentContext* seen_by_worker = nullptr;
  const document::DocumentContext* seen_by_nested = nullptr;
  const document::DocumentContext* seen_after = nullptr;
  {
    // Ends with the block, so the thread started after it must get the program's context again.
    const document::ScopedThreadContext scope(own);
    EXPECT_EQ(&document::Context(), &own);
    platform::WorkerThread worker;
    // The nested thread is started from the worker and not from the thread that set the scope, so
    // the context has to be passed on from thread to thread.
    worker.Start([&](const platform::WorkerThread&) {
      seen_by_worker = &document::Context();
      platform::WorkerThread nested;
      nested.Start([&](const platform::WorkerThread&) { seen_by_nested = &document::Context(); });
      // The joins make sure that the pointers are written before they are read, and that own is
      // still in use by its scope while the threads run.
      nested.Join();
    });
    worker.Join();
  }
  platform::WorkerThread later;
  later.Start([&](const platform::WorkerThread&) { seen_after = &document::Context(); });
  later.Join();
  EXPECT_EQ(seen_by_worker, &own);
  EXPECT_EQ(seen_by_nested, &own);
  EXPECT_NE(seen_after, &own);
  EXPECT_EQ(seen_after, &document::Context());
}

// Keeps the hints in the order they arrive, so a test sees both which updates were sent and how
// many.
class RecordingView : public document::DocumentView {
 public:
  void OnUpdate(document::DocumentView*, int hint, THintObject*) override { hints.push_back(hint); }
  std::vector<int> hints;
};

// Counts the status changes reported by the document.
class PostingHost : public document::DocumentHost {
 public:
  void StatusChanged() override { ++status_changes; }
  int status_changes = 0;
};

TEST_F(BatchAnalysisTest, DiscardKeepsPatientAndStartButNoAnalysis) {
  const std::string qrs = WriteRecording(data_, "00001", 10, 11);
  // A real analysis comes first, so there are beats and settings to discard.
  ASSERT_EQ(tools::RunBatchAnalysis({qrs}, Options(1)).Successes(), 1);
  const Bytes analysed = ReadBytes(qrs);

  std::unique_ptr<CZK470Doc> doc = MakeDoc();
  PostingHost host;
  RecordingView view;
  doc->SetHost(&host);
  ASSERT_TRUE(doc->OnOpenDocument(qrs));
  // Added after the recording was opened, so its list holds none of the updates sent while
  // opening.
  doc->AddView(&view);
  ASSERT_GT(doc->GetQRSList().GetSize(), 0);
  // Makes sure the event list is not empty beforehand, whatever the analysis found; otherwise a
  // size of 0 afterwards would prove nothing.
  doc->GetEventList().Append(TEvent(7500, 8000, kClassPause));
  const std::string first_name = doc->GetPatientData().first_name;
  const std::string surname = doc->GetPatientData().surname;
  const platform::OleDateTime start_date = doc->GetRecordingData().start_date;
  const platform::OleDateTime start_time = doc->GetRecordingData().start_time;

  // Drops the changes counted while the document was opened and edited, leaving those of the
  // discard.
  host.status_changes = 0;
  tools::DiscardAnalysis(*doc);

  EXPECT_EQ(doc->GetQRSList().GetSize(), 0);
  EXPECT_EQ(doc->GetEventList().GetSize(), 0);
  EXPECT_EQ(doc->GetPatientData().first_name, first_name);
  EXPECT_EQ(doc->GetPatientData().surname, surname);
  EXPECT_EQ(doc->GetRecordingData().start_date, start_date);
  EXPECT_EQ(doc->GetRecordingData().start_time, start_time);
  EXPECT_EQ(doc->GetRecordingData().pause_threshold, -1) << "the recording counts as never analysed";
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(host.status_changes, 1);
  EXPECT_EQ(view.hints, std::vector<int>{hint::kDocumentChanged});
  EXPECT_EQ(ReadBytes(qrs), analysed) << "nothing reaches the file before the user saves";
  // The view is destroyed before the document, being declared later, so it has to be taken off the
  // list first.
  doc->RemoveView(&view);
}

// Validation batches

TEST(ValidationRecords, NamesAndNumbersOfTheThreeSets) {
  using tools::ValidationSet;
  struct Case {
    ValidationSet set;
    int number;
    const char* extension;
    const char* name;
  };
  // ESC numbers are filled up to four digits, so 103 becomes "0103" while 1001 stays as it is; the
  // three-digit MIT and four-digit AHA numbers are used unchanged.
  const Case kCases[] = {
      {ValidationSet::kEsc, 103, ".QRS", "ESC0103.QRS"},  {ValidationSet::kEsc, 1001, ".QRS", "ESC1001.QRS"},
      {ValidationSet::kEsc, 999, ".STT", "ESC0999.STT"},  {ValidationSet::kMit, 100, ".ANO", "MIT100.ANO"},
      {ValidationSet::kAha, 1201, ".QRS", "AHA1201.QRS"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(tools::ValidationRecordFileName(c.set, c.number, c.extension), c.name);

  // Eight groups of ten: 1201 to 1210, then 2201 to 2210, up to 8210. So index 9 ends the first
  // group and index 10 begins the second.
  const std::vector<int> aha = tools::ValidationRecordNumbers(ValidationSet::kAha);
  ASSERT_EQ(aha.size(), 80u);
  EXPECT_EQ(aha[9], 1210);
  EXPECT_EQ(aha[10], 2201);
  EXPECT_EQ(aha.back(), 8210);
  const std::vector<int> mit = tools::ValidationRecordNumbers(ValidationSet::kMit);
  // From 100 to 899 inclusive makes 899 - 100 + 1 = 800 numbers.
  EXPECT_EQ(mit.size(), 800u);
  EXPECT_EQ(mit.front(), 100);
  EXPECT_EQ(mit.back(), 899);
  const std::vector<int> esc = tools::ValidationRecordNumbers(ValidationSet::kEsc);
  EXPECT_EQ(esc.size(), 1300u);
  EXPECT_EQ(esc.back(), 1399);
}

TEST_F(BatchAnalysisTest, ValidationBatchWithoutRecordsOnlyFinishes) {
  std::unique_ptr<CZK470Doc> doc = MakeDoc();
  // Files of another set and names outside the set's numbers are not the set's records.
  WriteRecording(data_, "MIT100", 6, 1);
  // Record 100 of this set would be "ESC0100"; without the leading zero the file must be passed
  // over.
  WriteRecording(data_, "ESC100", 6, 2);
  const struct {
    int command;
    const char* message;
  } kCases[] = {
      {cmd::kValidationBatchAHA, "AHA-Files succesful."},
      {cmd::kValidationBatchESC, "ST-T-Files succesful."},
  };
  for (const auto& c : kCases) {
    // A new prompt for each case starts with an empty log. It is declared before the scope that
    // installs it, so it is destroyed after it.
    win::ScriptedPrompt prompt;
    const win::ScopedPrompt scoped(prompt);
    tools::RunValidationBatchCommand(&main_, *doc, c.command);
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].text, c.message);
  }
}

// Finalizing renames a converted reference record with its annotations: the batch and the
// statistics find it under that name, and the unrenamed name wins when both are there.
TEST_F(BatchAnalysisTest, FinalizedReferenceRecordsAreFound) {
  const std::string first = WriteRecording(data_, "MIT100", 8, 60);
  (void)WriteRecording(data_, "MIT101", 8, 61);
  // One byte will do, as the test looks at names and does not read the annotations.
  testsupport::WriteBytes((data_ / "MIT101.ANO").string(), {1});
  for (const char* extension : {".QRS", ".CMP", ".ANO"})
    fs::rename(data_ / (std::string("MIT101") + extension),
               data_ / (std::string("MIT101 V----") + extension));
  // The result follows the record numbers, whichever of the two forms of name a record has.
  EXPECT_EQ(tools::FindValidationRecords(tools::ValidationSet::kMit, data_.string()),
            (std::vector<std::string>{first, (data_ / "MIT101 V----.QRS").string()}));
  EXPECT_EQ(tools::ValidationRecordPath(data_.string(), tools::ValidationSet::kMit, 101, ".ANO"),
            (data_ / "MIT101 V----.ANO").string());

  // Now both names exist for record 100. The path asked for has another extension, so it is the
  // ".QRS" that decides which base name is used.
  testsupport::WriteBytes((data_ / "MIT100 V----.QRS").string(), {2});
  EXPECT_EQ(tools::ValidationRecordPath(data_.string(), tools::ValidationSet::kMit, 100, ".ANO"),
            (data_ / "MIT100.ANO").string());

  // Records copied from another system may say ".ano": found as they are spelt.
  fs::rename(data_ / "MIT101 V----.ANO", data_ / "MIT101 V----.ano");
  EXPECT_EQ(tools::ValidationRecordPath(data_.string(), tools::ValidationSet::kMit, 101, ".ANO"),
            (data_ / "MIT101 V----.ano").string());
}

// The records of the set on all cores: the files equal those of one thread, and the command
// leaves the open recording and its unsaved edits alone.
TEST_F(BatchAnalysisTest, ValidationBatchAnalysesTheSetBesideTheOpenRecording) {
  std::map<std::string, Bytes> unanalysed;
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    // Gives MIT100, MIT107, MIT114 and MIT121, of 8, 10, 12 and 14 minutes. They are made in
    // ascending order, which is also the order the search must return.
    paths.push_back(
        WriteRecording(data_, "MIT" + std::to_string(100 + 7 * i), 8 + 2 * i, 60 + static_cast<uint64_t>(i)));
    unanalysed[paths.back()] = ReadBytes(paths.back());
  }
  EXPECT_EQ(tools::FindValidationRecords(tools::ValidationSet::kMit, data_.string()), paths);

  std::map<std::string, Bytes> analysed_by_one;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    for (const auto& [path, bytes] : unanalysed) testsupport::WriteBytes(path, bytes);
    tools::BatchOptions options = Options(threads);
    const tools::RunResults results =
        tools::RunValidationBatch(tools::ValidationSet::kMit, data_.string(), options);
    EXPECT_EQ(results.Lines(), (std::vector<std::string>{" ", Summary(4, 0)})) << "only failures are listed";
    for (const std::string& path : paths) {
      const Bytes bytes = ReadBytes(path);
      EXPECT_NE(bytes, unanalysed[path]);
      if (threads == 1) {
        analysed_by_one[path] = bytes;
      } else {
        EXPECT_TRUE(bytes == analysed_by_one[path]) << path << " differs from the one-thread run";
      }
    }
  }

  // The passes above left analysed files behind. Without this reset the command could leave them
  // alone and still pass the comparison at the end.
  for (const auto& [path, bytes] : unanalysed) testsupport::WriteBytes(path, bytes);
  std::unique_ptr<CZK470Doc> doc = MakeDoc();
  ASSERT_TRUE(doc->OnOpenDocument(paths[1]));
  // An unsaved edit, so that a command which reloaded or saved the open document would be noticed.
  doc->GetPatientData().surname = "Edited";
  doc->SetModifiedFlag(true);
  win::ScriptedPrompt prompt;
  const win::ScopedPrompt scoped(prompt);
  tools::RunValidationBatchCommand(&main_, *doc, cmd::kValidationBatchMIT);

  ASSERT_EQ(prompt.Log().size(), 1u);
  // The open record counts neither as analysed nor as an error: of four records, 3 and 0 are
  // reported.
  EXPECT_EQ(prompt.Log()[0].text, "MIT-Files succesful.\n\nRecording is open, not analysed - " + paths[1] +
                                      "\n \n" + Summary(3, 0));
  EXPECT_EQ(doc->GetPathName(), paths[1]);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPatientData().surname, "Edited");
  EXPECT_EQ(ReadBytes(paths[1]), unanalysed[paths[1]]);
  for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(ReadBytes(paths[i]), analysed_by_one[paths[i]]) << paths[i];
}

// The German program names the open record it leaves out, and a record without its data file,
// in German.
TEST_F(BatchAnalysisTest, ValidationBatchNamesTheOpenRecordInTheProgramsLanguage) {
  platform::ResourcePack german("ZK470Ger");
  tools::AddToolTextResources(german);
  const std::string path = WriteRecording(data_, "MIT100", 2, 7);
  const std::string without_samples = (data_ / "MIT101.QRS").string();
  // One byte is no valid recording, yet the expected line speaks of the missing data file: that is
  // looked for before the ".QRS" is opened.
  testsupport::WriteBytes(without_samples, {1});
  std::unique_ptr<CZK470Doc> doc = MakeDoc();
  ASSERT_TRUE(doc->OnOpenDocument(path));
  win::ScriptedPrompt prompt;
  const win::ScopedPrompt scoped(prompt);
  platform::Resources().SetLanguagePack(&german);
  tools::RunValidationBatchCommand(&main_, *doc, cmd::kValidationBatchMIT);
  // Taken back before the first ASSERT, which could leave the test early with the resources still
  // pointing to a pack that is about to be destroyed.
  platform::Resources().SetLanguagePack(nullptr);
  ASSERT_EQ(prompt.Log().size(), 1u);
  const std::string& text = prompt.Log()[0].text;
  // Compares the beginning only; the summary that follows is not part of this test.
  EXPECT_TRUE(
      text.starts_with("MIT-Dateien erfolgreich ausgewertet.\n\nAufzeichnung ist geöffnet, nicht "
                       "ausgewertet - " +
                       path + "\nEKG-Datendatei nicht gefunden - " + without_samples + "\n"))
      << text;
}

// A record that cannot be saved is listed and keeps its file; Cancel leaves the records not yet
// analysed as they were.
TEST_F(BatchAnalysisTest, ValidationBatchKeepsWhatItCannotFinish) {
  const fs::path folder = data_ / "esc";
  fs::create_directories(folder);
  const std::string qrs = WriteRecording(folder, "ESC0100", 8, 9);
  const Bytes before = ReadBytes(qrs);
  const fs::path moved = data_ / "moved";
  tools::BatchOptions options = Options(1);
  options.run_services = [&](analysis::AnalysisDialogs& dialogs) {
    analysis::AnalysisRun::Services services = coretest::ProgramAnalysisServices(dialogs);
    services.st_analysis = nullptr;
    services.pacemaker_analysis = [&](CZK470Doc&) { fs::rename(folder, moved); };
    return services;
  };
  tools::RunResults results = tools::RunValidationBatch(tools::ValidationSet::kEsc, folder.string(), options);
  // The document's own words on the failed save follow the line.
  ASSERT_GE(results.Lines().size(), 3u);
  EXPECT_EQ(results.Lines()[0], "Error writing file - " + qrs);
  EXPECT_EQ(results.Lines().back(), Summary(0, 1));
  EXPECT_EQ(ReadBytes(moved / "ESC0100.QRS"), before);

  // Puts the folder back, so that the record has its old path again and is still unanalysed for
  // the second run.
  fs::rename(moved, folder);
  const std::string second = WriteRecording(folder, "ESC0101", 8, 10);
  const Bytes second_before = ReadBytes(second);
  options = Options(1);
  // Cancels at the first call, before a record can be finished, so the summary counts neither
  // successes nor errors.
  options.progress = [](const tools::BatchProgress&) { return false; };
  results = tools::RunValidationBatch(tools::ValidationSet::kEsc, folder.string(), options);
  EXPECT_EQ(results.Lines(), (std::vector<std::string>{"Batch analysis stopped !", " ", Summary(0, 0)}));
  EXPECT_EQ(ReadBytes(qrs), before);
  EXPECT_EQ(ReadBytes(second), second_before);
}

}  // namespace
