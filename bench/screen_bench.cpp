/*
 * Gives several benchmark programs one common stage: Run sets up Qt, the window system, a
 * synthetic recording, the layouts and a view, and then hands control to the benchmark library.
 * The registered benchmarks reach the stage through View, Document and Paint, which rest on two
 * file-wide pointers that are valid only while Run has its view alive. Take-down follows the
 * reverse order, because the window system holds pointers to objects local to Run.
 */
#include "screen_bench.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/qrs_list.h"
#include "document/zk470_doc.h"
#include "layouts/default_layouts.h"
#include "layouts/screen_factories.h"
#include "platform/clock.h"
#include "platform/profile_store.h"
#include "qt/canvas_host.h"
#include "qt/event_pump.h"
#include "support/test_recordings.h"
#include "views/base_view.h"
#include "views/view_area.h"
#include "win/prompt.h"
#include "win/window.h"

namespace screenbench {
namespace {

// Shows the built-in layouts and starts with the one the benchmark's Setup names, by overriding
// the choice of the first configuration.
class BenchView : public CBaseView {
 public:
  BenchView(CZK470Doc* doc, int start_layout) : CBaseView(doc), start_layout_(start_layout) {}
  CViewConfigurations* GetConfigurations() override { return GetDefaultLayouts(); }
  bool SelectInitialConfiguration() override { return GetSelector()->Select(start_layout_); }

 private:
  int start_layout_;
};

BenchView* g_view = nullptr;
CZK470Doc* g_doc = nullptr;

}  // namespace

CBaseView& View() { return *g_view; }
CZK470Doc& Document() { return *g_doc; }

void Paint() {
  g_view->Invalidate();
  // Invalidate only marks the view as needing a repaint. Running the pending work makes the
  // painting happen inside this call, so a benchmark that times Paint measures the drawing.
  win::Windows().RunPending();
}

int Run(int argc, char** argv, const Setup& setup) {
  // Must come before QApplication, which picks its platform when constructed. A value already set
  // in the environment wins, so the screens can also be shown on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  // QApplication keeps references to its argument count and array, so these locals are declared
  // before it and outlive it. Qt sees only the name; the real arguments stay for the benchmark
  // library.
  std::string name(setup.name);
  char* qt_argv[] = {name.data(), nullptr};
  QApplication app(qt_argc, qt_argv);
  win::ScriptedPrompt prompt;
  win::ScopedPrompt prompt_guard(prompt);

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zk470_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::printf("Generating a synthetic %d-minute %d-channel recording...\n", setup.minutes, setup.channels);
  const std::filesystem::path qrs =
      coretest::MakeAnalysedRecording(folder / "00001", setup.minutes, setup.channels);

  platform::MemoryProfileStore profile;
  platform::ManualClock clock(platform::LocalDateTime{2024, 1, 15, 8, 0, 0, 0});
  win::Windows().SetClock(&clock);
  qthost::EventPump pump(win::Windows());
  qthost::CanvasHost host(win::Windows(), pump);
  win::Windows().SetHost(&host);

  int code = 0;
  {
    // The inner block ends the document's life before the host and the clock are detached below.
    CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock);
    const std::vector<layouts::NodeFactoryEntry> factories =
        layouts::JoinNodeFactories({ScreenFactories(), setup.more_factories});
    // The layouts are built only if the recording opened.
    if (!doc.OnOpenDocument(qrs.string()) || !CreateDefaultLayouts(factories)) {
      std::printf("the recording did not open or the layouts were not built\n");
      code = 1;
    } else {
      std::printf("%d beats over %d minutes, %d channels\n", doc.GetQRSList().GetSize(),
                  doc.GetRecordingMinutes(), doc.GetChannelCount());
      BenchView view(&doc, setup.start_layout);
      g_view = &view;
      g_doc = &doc;
      if (!view.Create(nullptr, {0, 0, setup.width, setup.height}, win::kWsVisible)) {
        code = 1;
      } else {
        QCoreApplication::processEvents();
        // The program's frame has shown text (title, menus, status bar) before a user selects a
        // screen: Qt's font database is loaded here, not in the first timed selection.
        {
          win::ClientDc dc(view);
          benchmark::DoNotOptimize(dc.Canvas().GetTextExtent("0"));
        }
        // A first paint outside the measurement, so its one-time costs do not fall on the first
        // benchmark.
        Paint();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // The window is destroyed while the layouts it shows still exist; they are deleted further
        // down.
        view.DestroyWindow();
      }
      g_view = nullptr;
      g_doc = nullptr;
      DeleteDefaultLayouts();
    }
  }
  // The host and the clock are locals of this function, whereas the window system outlives it and
  // must not keep their addresses.
  win::Windows().SetHost(nullptr);
  win::Windows().SetClock(nullptr);
  std::filesystem::remove_all(folder);
  return code;
}

}  // namespace screenbench
