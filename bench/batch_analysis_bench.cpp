// The batch analysis of eight synthetic 24-hour two-channel recordings (75 bpm with variability,
// 5 % ventricular and 2 % supraventricular premature beats, two pauses an hour, ST steps on), once
// on one worker thread and once on all cores. Prints both times and the speed-up; the target is
// at least 0.7 x min(cores, 8). The processor time of each run shows whether a short speed-up is the
// program's (more work or waiting on each other) or the machine's (cores busy with other work).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_dialogs.h"
#include "analysis/analysis_run.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/pacemaker/pm_analysis.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/qrs_list.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/atomic_file_writer.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "support/ecg_synthesizer.h"
#include "tools/batch_analysis.h"

namespace {

namespace fs = std::filesystem;

// Also caps the target in main, since a worker beyond the eighth would find no recording left to
// take.
constexpr int kRecordings = 8;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes one recording under a five-digit name (index 0 gives "00001") and returns its ".QRS"
// path. The seed is 3000 plus the index, so the eight days differ from each other yet are the same
// at every start of the program.
std::string WriteRecording(const fs::path& folder, int index, const platform::Clock& clock) {
  testsupport::SynthOptions options;
  options.seed = 3000 + static_cast<uint64_t>(index);
  options.duration_s = 24 * 3600;
  options.heart_rate_bpm = 75;
  options.ves_fraction = 0.05;
  options.sves_fraction = 0.02;
  options.pauses_per_hour = 2;
  char base[16];
  std::snprintf(base, sizeof base, "%05d", index + 1);
  testsupport::WriteSyntheticRecording(folder / base, options);
  // The four parts go into one archive in this fixed order. The beat and event lists are empty,
  // which leaves the recording unanalysed.
  platform::ArchiveWriter ar;
  TPatientData(clock).Serialize(ar, 32);
  TRecordingData(clock).Serialize(ar, 32);
  TQRSList().Serialize(ar, 32);
  TEventList().Serialize(ar, 32);
  const fs::path qrs = folder / (std::string(base) + ".QRS");
  platform::WriteFileAtomic(qrs, ar.Bytes());
  return qrs.string();
}

// Processor time summed over all threads of the process: four threads busy for one second add four
// seconds. Only differences between two calls are used.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("zk470_batch_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const platform::SystemClock clock;
  platform::MemoryProfileStore profile;

  std::printf("writing %d recordings of 24 h ...\n", kRecordings);
  std::vector<std::string> paths;
  // The bytes of each ".QRS" as first written, by path. An analysis saves its result over the
  // file, so the second run needs these to start from the same state as the first.
  std::map<std::string, std::vector<uint8_t>> unanalysed;
  for (int i = 0; i < kRecordings; ++i) {
    paths.push_back(WriteRecording(folder, i, clock));
    unanalysed[paths.back()] = ReadBytes(paths.back());
  }

  tools::BatchOptions options;
  // Each call makes a new document, but all of them refer to the one profile and clock above,
  // which must outlive both runs.
  options.make_document = [&] {
    SettingsDefaults defaults;
    defaults.home = folder.string();
    auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile, clock, defaults);
    doc->SetDataDirectory(folder.string());
    return doc;
  };
  options.run_services = [](analysis::AnalysisDialogs& dialogs) {
    analysis::AnalysisRun::Services services;
    services.library_version_text = [] { return std::string("-"); };
    services.pacemaker_analysis = analysis::RunPacemakerAnalysis;
    // The dialogs are captured by reference, so they must live as long as the services made here.
    services.st_analysis = [&dialogs](CZK470Doc& doc, int mode) {
      return analysis::RunSTAnalysisDialog(dialogs, doc, mode);
    };
    return services;
  };

  // hardware_concurrency may return 0 when the number is unknown; it then counts as one core.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  double seconds[2] = {0, 0};
  double cpu_seconds[2] = {0, 0};
  // One worker first, then 0, which asks for all cores.
  const int threads[2] = {1, 0};
  for (int run = 0; run < 2; ++run) {
    // Put back before the clocks start, so that this writing counts in neither time.
    for (const auto& [path, bytes] : unanalysed) platform::WriteFileAtomic(path, bytes);
    options.threads = threads[run];
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ProcessCpuSeconds();
    const tools::RunResults results = tools::RunBatchAnalysis(paths, options);
    seconds[run] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu_seconds[run] = ProcessCpuSeconds() - cpu_start;
    // A recording that failed would shorten the run and make the speed-up meaningless, so the
    // program stops here with code 1, after naming the results and removing its folder.
    if (results.Successes() != kRecordings) {
      std::fprintf(stderr, "only %d of %d recordings were analysed\n", results.Successes(), kRecordings);
      for (const std::string& line : results.Lines()) std::fprintf(stderr, "  %s\n", line.c_str());
      fs::remove_all(folder);
      return 1;
    }
  }
  // With 16 cores this is 8 and the target 0.7 x 8 = 5.6; with 4 cores it is 4 and the target 2.8.
  const int parallel = std::min(cores, kRecordings);
  const double speedup = seconds[0] / seconds[1];
  std::printf("one thread: %.2f s (processor %.2f s)\n", seconds[0], cpu_seconds[0]);
  // Processor time over elapsed time gives the cores busy on average: 60 s of processor time in 10
  // s is 6 cores.
  std::printf("all cores (%d workers): %.2f s (processor %.2f s, %.2f cores busy on average)\n", parallel,
              seconds[1], cpu_seconds[1], cpu_seconds[1] / seconds[1]);
  std::printf("speed-up: %.2f x (target >= %.2f x)\n", speedup, 0.7 * parallel);
  fs::remove_all(folder);
  return 0;
}
