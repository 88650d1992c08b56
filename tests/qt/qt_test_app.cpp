#include "qt/qt_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <cassert>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <thread>

namespace qthost::testing_support {
namespace {

QApplication* g_app = nullptr;

// The threads of this process, as the system lists them.
std::ptrdiff_t ThreadCount() {
  std::error_code ec;
  const std::filesystem::directory_iterator tasks("/proc/self/task", ec);
  return ec ? 0 : std::distance(tasks, std::filesystem::directory_iterator());
}

// Waits until no more threads run than before the application came. Its end joins Qt's own
// threads (the thread pool's, the display connection's reader), but each drops its last hold on
// its thread data only on its way out, after the join: a process that ended meanwhile, as a loaded
// machine lets it, had the leak check report that data as lost. A thread that stays (none should)
// keeps the wait to its bound, and the process ends as before.
void AwaitQtThreadsGone(std::ptrdiff_t before) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ThreadCount() > before && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::ptrdiff_t g_threads_before = 0;

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qt_test";
    static char* argv[] = {name, nullptr};
    g_threads_before = ThreadCount();
    g_app = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
    AwaitQtThreadsGone(g_threads_before);
  }
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& TestApp() {
  assert(g_app != nullptr);
  return *g_app;
}

}  // namespace qthost::testing_support
