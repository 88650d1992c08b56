// The whole analysis of a synthetic 24-hour two-channel recording as the analysis command runs it:
// the built-in engine over the compressed sample file, then the take-over, the rhythm detectors,
// the template classes and the example strips (75 bpm with variability, 5 % premature
// ventricular and 2 % supraventricular beats, two pauses an hour). Target: under 15 s.
// Then the same day as a pacemaker recording (5 % paced beats with markers, four ST episodes) with
// the pacemaker and ST steps in the run (target: under 4 s on one core), and the ST step alone.
// Last it prints, on that paced day, the whole analysis as a user meets it (open, decode, engine,
// rhythm, pacemaker, ST, save) against the built-in engine alone over the same samples held in
// memory, taken in turn (target: at most 1.5 times the engine), and the peak resident memory of a
// process that opens and analyses 6, 24 and 48 hours (target: at most 25 MB for 24 hours, growing
// linearly). `--benchmark_filter=^$` prints these figures alone.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/analysis_dialogs.h"
#include "analysis/analysis_run.h"
#include "analysis/dialogs/st_progress_dlg.h"
#include "analysis/engine/beat_engine.h"
#include "analysis/engine/engine_test_signal.h"
#include "analysis/pacemaker/pm_analysis.h"
#include "analysis/rhythm_detection.h"
#include "document/beat_class.h"
#include "document/document_context.h"
#include "document/event_list.h"
#include "document/patient_data.h"
#include "document/profile_keys.h"
#include "document/qrs_list.h"
#include "document/raw_ecg_data.h"
#include "document/recording_data.h"
#include "document/zk470_doc.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "support/ecg_synthesizer.h"

namespace {

testsupport::SynthOptions DayOptions() {
  testsupport::SynthOptions options;
  options.seed = 2025;
  options.duration_s = 24 * 3600;
  options.heart_rate_bpm = 75;
  options.ves_fraction = 0.05;
  options.sves_fraction = 0.02;
  options.pauses_per_hour = 2;
  return options;
}

// The recordings' folder, removed again when the benchmarks end.
std::filesystem::path BenchFolder() {
  return std::filesystem::temp_directory_path() / ("zk470_analysis_bench_" + std::to_string(::getpid()));
}

// Writes an unanalysed ".QRS" (which the analysis saves once it has run).
void WriteUnanalysedQrs(const std::string& qrs, bool pacemaker_recording) {
  const platform::SystemClock clock;
  TRecordingData recording(clock);
  recording.pacemaker_recording = pacemaker_recording ? 1 : 0;
  platform::ArchiveWriter ar;
  TPatientData(clock).Serialize(ar, 32);
  recording.Serialize(ar, 32);
  TQRSList().Serialize(ar, 32);
  TEventList().Serialize(ar, 32);
  platform::WriteFileAtomic(qrs, ar.Bytes());
}

// Writes the sample file and an unanalysed ".QRS" under `name`; returns the ".QRS" path.
std::string WriteRecording(const std::string& name, const testsupport::SynthOptions& options,
                           bool pacemaker_recording) {
  const std::filesystem::path folder = BenchFolder();
  std::filesystem::create_directories(folder);
  testsupport::WriteSyntheticRecording(folder / name, options);
  const std::string qrs = (folder / (name + ".QRS")).string();
  WriteUnanalysedQrs(qrs, pacemaker_recording);
  return qrs;
}

const std::string& DayRecording() {
  static const std::string path = WriteRecording("00001", DayOptions(), false);
  return path;
}

// `hours` with 5 % paced beats and ST episodes every 24 hours: one per channel, one on both, one long.
testsupport::SynthOptions PacedSTOptions(int hours) {
  testsupport::SynthOptions options = DayOptions();
  options.duration_s = hours * 3600;
  options.paced_fraction = 0.05;
  constexpr int32_t kHourMs = 3600 * 1000;
  constexpr int32_t kMinuteMs = 60 * 1000;
  for (int32_t day = 0; day * 24 < hours; ++day) {
    const int32_t at = day * 24 * kHourMs;
    const testsupport::StEpisode episodes[] = {
        {at + 2 * kHourMs, at + 2 * kHourMs + 10 * kMinuteMs, -300, 0x1},
        {at + 8 * kHourMs, at + 8 * kHourMs + 5 * kMinuteMs, -250, 0x2},
        {at + 14 * kHourMs, at + 14 * kHourMs + 3 * kMinuteMs, -400, 0x3},
        {at + 20 * kHourMs, at + 20 * kHourMs + 20 * kMinuteMs, -300, 0x3}};
    for (const testsupport::StEpisode& e : episodes)
      if (e.end_ms <= hours * kHourMs) options.st_episodes.push_back(e);
  }
  return options;
}

const std::string& PacedSTDayRecording() {
  static const std::string path = WriteRecording("00002", PacedSTOptions(24), true);
  return path;
}

void BM_AnalyseRecording24Hours(benchmark::State& state) {
  const int32_t channels[] = {0, 1};
  document::Context().g_AnalysisChannels.Assign(channels);
  document::Context().g_RecordingChannels.Assign(channels);
  const std::string& path = DayRecording();
  const platform::SystemClock clock;
  platform::MemoryProfileStore profile;
  analysis::HeadlessAnalysisDialogs dialogs;
  analysis::AnalysisRun::Services services;
  services.dialogs = &dialogs;
  services.library_version_text = [] { return std::string("-"); };
  analysis::AnalysisRun run(std::move(services));
  int beats = 0;
  int events = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile, clock);
    if (!doc->OnOpenDocument(path)) {
      state.SkipWithError("the recording cannot be opened");
      break;
    }
    state.ResumeTiming();
    if (run.Run(*doc, 0) != analysis::kResultFinished) {
      state.SkipWithError("the analysis did not finish");
      break;
    }
    beats = doc->GetQRSList().GetSize();
    events = doc->GetEventList().GetSize();
    benchmark::DoNotOptimize(beats);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["beats"] = beats;
  state.counters["events"] = events;
}
BENCHMARK(BM_AnalyseRecording24Hours)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

analysis::AnalysisRun::Services PacedSTServices(analysis::AnalysisDialogs& dialogs) {
  analysis::AnalysisRun::Services services;
  services.dialogs = &dialogs;
  services.library_version_text = [] { return std::string("-"); };
  services.pacemaker_analysis = analysis::RunPacemakerAnalysis;
  services.st_analysis = [&dialogs](CZK470Doc& doc, int mode) {
    return analysis::RunSTAnalysisDialog(dialogs, doc, mode);
  };
  return services;
}

void UseBothChannelsForST() {
  const int32_t channels[] = {0, 1};
  document::Context().g_AnalysisChannels.Assign(channels);
  document::Context().g_RecordingChannels.Assign(channels);
  document::Context().g_STChannels.Assign(channels);
}

int CountSTEpisodes(const CZK470Doc& doc) {
  int n = 0;
  const TEventList& events = doc.GetEventList();
  for (int i = 0; i < events.GetSize(); ++i) {
    const int kind = events.ElementAt(i)->GetClass();
    n += kind >= kClassSTEpisode1 && kind <= kClassSTEpisode3 ? 1 : 0;
  }
  return n;
}

int CountPacedBeats(const CZK470Doc& doc) {
  int n = 0;
  const TQRSList& beats = doc.GetQRSList();
  for (int i = 0; i < beats.GetSize(); ++i) n += beats.ElementAt(i)->GetClass() == kClassPacedBeat ? 1 : 0;
  return n;
}

// Engine, run, pacemaker and ST analysis together.
void BM_AnalysePacedSTRecording24Hours(benchmark::State& state) {
  UseBothChannelsForST();
  const std::string& path = PacedSTDayRecording();
  const platform::SystemClock clock;
  platform::MemoryProfileStore profile;
  analysis::HeadlessAnalysisDialogs dialogs;
  analysis::AnalysisRun run(PacedSTServices(dialogs));
  int beats = 0;
  int paced = 0;
  int episodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile, clock);
    if (!doc->OnOpenDocument(path)) {
      state.SkipWithError("the recording cannot be opened");
      break;
    }
    state.ResumeTiming();
    if (run.Run(*doc, 0) != analysis::kResultFinished) {
      state.SkipWithError("the analysis did not finish");
      break;
    }
    state.PauseTiming();
    beats = doc->GetQRSList().GetSize();
    paced = CountPacedBeats(*doc);
    episodes = CountSTEpisodes(*doc);
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["beats"] = beats;
  state.counters["paced"] = paced;
  state.counters["st_episodes"] = episodes;
}
BENCHMARK(BM_AnalysePacedSTRecording24Hours)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The ST step alone on the analysed paced day: the full series and episodes over the whole day (as
// after a long edit; command 32907 redoes only the episodes when the settings did not change).
void BM_STAnalysisAlone24Hours(benchmark::State& state) {
  UseBothChannelsForST();
  const std::string& path = PacedSTDayRecording();
  const platform::SystemClock clock;
  platform::MemoryProfileStore profile;
  analysis::HeadlessAnalysisDialogs dialogs;
  analysis::AnalysisRun run(PacedSTServices(dialogs));
  auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile, clock);
  if (!doc->OnOpenDocument(path) || run.Run(*doc, 0) != analysis::kResultFinished) {
    state.SkipWithError("the recording cannot be analysed");
    return;
  }
  int episodes = 0;
  for (auto _ : state) {
    run.RunSTAnalysisAfterEdit(*doc);
    episodes = CountSTEpisodes(*doc);
  }
  state.counters["st_episodes"] = episodes;
}
BENCHMARK(BM_STAnalysisAlone24Hours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The supraventricular detection alone, as after an edit, on an analysed two-day recording
// (about 200 000 beats): the classes it set reset, then the full detection, which measures the
// intervals on the recording's samples.
void BM_SVDetection48Hours(benchmark::State& state) {
  const int32_t channels[] = {0, 1};
  document::Context().g_AnalysisChannels.Assign(channels);
  document::Context().g_RecordingChannels.Assign(channels);
  testsupport::SynthOptions options = DayOptions();
  options.duration_s = 48 * 3600;
  const std::string path = WriteRecording("00003", options, false);
  const platform::SystemClock clock;
  platform::MemoryProfileStore profile;
  analysis::HeadlessAnalysisDialogs dialogs;
  analysis::AnalysisRun::Services services;
  services.dialogs = &dialogs;
  services.library_version_text = [] { return std::string("-"); };
  analysis::AnalysisRun run(std::move(services));
  auto doc = std::make_unique<CZK470Doc>(CZK470Doc::NoUserInterface{}, profile, clock);
  if (!doc->OnOpenDocument(path) || run.Run(*doc, 0) != analysis::kResultFinished) {
    state.SkipWithError("the recording cannot be analysed");
    return;
  }
  doc->GetSettings().SetInt(SettingKey::kAnalyzeSVAnalysisOn, 1);
  for (auto _ : state) analysis::DetectSVEvents(*doc, 1);
  state.counters["beats"] = doc->GetQRSList().GetSize();
  state.counters["sv_beats"] = doc->GetQRSList().GetCounter(kClassSVES);
  state.SetItemsProcessed(state.iterations() * doc->GetQRSList().GetSize());
}
BENCHMARK(BM_SVDetection48Hours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The whole analysis against the engine alone, and its peak memory

struct Seconds {
  double cpu = 0.0;
  double wall = 0.0;
};

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Work>
Seconds Measure(Work&& work) {
  const double cpu = ProcessCpuSeconds();
  const auto wall = std::chrono::steady_clock::now();
  work();
  return {ProcessCpuSeconds() - cpu,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Opens the unanalysed recording and runs the analysis as the analysis command does (the save of a
// first analysis included). Returns the beats found, -1 when it failed.
int OpenAndAnalyse(const std::string& qrs) {
  UseBothChannelsForST();
  const platform::SystemClock clock;
  platform::MemoryProfileStore profile;
  analysis::HeadlessAnalysisDialogs dialogs;
  analysis::AnalysisRun run(PacedSTServices(dialogs));
  CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock);
  if (!doc.OnOpenDocument(qrs) || run.Run(doc, 0) != analysis::kResultFinished) return -1;
  return doc.GetQRSList().GetSize();
}

// The analysed leads of the recording, decoded once into memory: what the engine alone reads.
engine_test::Recording DecodedLeads(const std::string& qrs) {
  UseBothChannelsForST();
  std::string cmp = qrs;
  cmp.replace(cmp.size() - 3, 3, "CMP");
  TRawECGData store(nullptr, cmp);
  engine_test::Recording rec;
  TECGBlock block;
  for (int lead = 0; lead < 2; ++lead)
    for (int m = 0; m < store.GetWholeMinutes(); ++m) {
      store.GetAnalysisMinute(block, lead, m, false);
      rec.lead[lead].insert(rec.lead[lead].end(), block.samples.begin(), block.samples.end());
    }
  return rec;
}

void PrintWholeAgainstEngine() {
  const std::string& qrs = PacedSTDayRecording();
  const engine_test::Recording leads = DecodedLeads(qrs);
  constexpr int kRounds = 5;
  std::vector<double> engine_cpu, engine_wall, whole_cpu, whole_wall, ratio_cpu, ratio_wall;
  size_t engine_beats = 0;
  int whole_beats = 0;
  for (int round = 0; round < kRounds; ++round) {
    const Seconds engine = Measure([&] {
      engine_test::MemorySource source(leads);
      engine_test::CollectingOutput output;
      BeatEngine beat_engine;
      beat_engine.BeatEngineInit(&source, &output);
      beat_engine.BeatEngineRun();
      engine_beats = output.beats.size();
    });
    WriteUnanalysedQrs(qrs, true);
    const Seconds whole = Measure([&] { whole_beats = OpenAndAnalyse(qrs); });
    engine_cpu.push_back(engine.cpu);
    engine_wall.push_back(engine.wall);
    whole_cpu.push_back(whole.cpu);
    whole_wall.push_back(whole.wall);
    ratio_cpu.push_back(whole.cpu / engine.cpu);
    ratio_wall.push_back(whole.wall / engine.wall);
  }
  std::printf(
      "24 h paced ST day, %d rounds in turn (medians): engine alone over the samples in memory %.3f s CPU "
      "(%.3f s wall, %zu beats); whole analysis (open, decode, engine, rhythm, pacemaker, ST, save) %.3f s "
      "CPU (%.3f s wall, %d beats); whole / engine %.2f CPU, %.2f wall (target 1.5 or less)\n",
      kRounds, Median(engine_cpu), Median(engine_wall), engine_beats, Median(whole_cpu), Median(whole_wall),
      whole_beats, Median(ratio_cpu), Median(ratio_wall));
}

// The peak resident memory of this process so far (its own, not that of a parent it was started
// from, which the accounting of a finished child would include).
double OwnPeakMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  double kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::strtod(line + 6, nullptr);
  std::fclose(status);
  return kilobytes / 1024.0;
}

constexpr const char* kAnalyseOption = "--analyse-once=";
constexpr const char* kOpenOption = "--open-once=";
constexpr const char* kWriteOption = "--write-paced-hours=";

// This program again, started to open (and analyse) one recording; it prints its peak memory, which
// is then the analysis's alone, nothing the benchmarks before it held. -1 when it failed.
double ChildPeakMegabytes(const char* option, const std::string& qrs) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "'" + self + "' '" + option + qrs + "'";
  std::FILE* child = ::popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  double megabytes = -1;
  if (std::fscanf(child, "%lf", &megabytes) != 1) megabytes = -1;
  return ::pclose(child) == 0 ? megabytes : -1;
}

void PrintPeakMemory() {
  std::printf(
      "peak resident memory of a process that opens the recording, and that opens and analyses it:\n");
  for (const int hours : {6, 24, 48}) {
    const std::string qrs = WriteRecording("mem" + std::to_string(hours), PacedSTOptions(hours), true);
    const double opened = ChildPeakMegabytes(kOpenOption, qrs);
    const double analysed = ChildPeakMegabytes(kAnalyseOption, qrs);
    std::printf("  %2d h: opened %.1f MB, analysed %.1f MB (%.2f MB an hour)%s\n", hours, opened, analysed,
                analysed / hours, hours == 24 ? " (target 25 MB or less)" : "");
  }
}

// The child's part: prints its peak memory and returns 0 when the recording opened (and was
// analysed). With kWriteOption it writes a paced recording of that many hours for a profiler's run
// of kAnalyseOption, and prints the path of its unanalysed ".QRS" (kept with a copy as ".QRS.new").
int RunChild(const std::string& argument) {
  if (argument.rfind(kWriteOption, 0) == 0) {
    const int hours = std::atoi(argument.c_str() + std::strlen(kWriteOption));
    const std::string qrs = WriteRecording("paced", PacedSTOptions(std::clamp(hours, 1, 72)), true);
    std::filesystem::copy_file(qrs, qrs + ".new", std::filesystem::copy_options::overwrite_existing);
    std::printf("%s\n", qrs.c_str());
    return 0;
  }
  int result = 1;
  if (argument.rfind(kAnalyseOption, 0) == 0) {
    result = OpenAndAnalyse(argument.substr(std::strlen(kAnalyseOption))) >= 0 ? 0 : 1;
  } else {
    const platform::SystemClock clock;
    platform::MemoryProfileStore profile;
    CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock);
    result = doc.OnOpenDocument(argument.substr(std::strlen(kOpenOption))) ? 0 : 1;
  }
  std::printf("%.1f\n", OwnPeakMegabytes());
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* option : {kAnalyseOption, kOpenOption, kWriteOption})
    if (argc == 2 && std::strncmp(argv[1], option, std::strlen(option)) == 0) return RunChild(argv[1]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintWholeAgainstEngine();
  PrintPeakMemory();
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}
