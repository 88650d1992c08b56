// Starts of the real program against each other: a plain second start hands over to the running
// one, says so (in a box on a screen, in the program's language) and ends; a second start with an automation
// command is not turned away by the single-instance check; starts at the same moment leave exactly one
// running; a runtime folder the guard cannot use never lets a start run unguarded; and other instances of the
// same user, with runtime folders of their own, are never reached.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/program_runner.h"
#include "app/virtual_screen.h"
#include "core/automation_exit_codes.h"
#include "platform/profile_store.h"
#include "qt/single_instance.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

class SingleInstanceProcess : public testing::Test {
 protected:
  SingleInstanceProcess() {
    // Plain starts need a platform; the offscreen one stands in for a screen.
    home_.SetEnv("QT_QPA_PLATFORM", "offscreen");
  }

  static std::string BaseName() { return "ZK470Class-" + std::to_string(::getuid()); }
  fs::path Runtime() const { return home_.Root() / "runtime"; }

  // Whether a start with this runtime folder takes raise requests: its socket (named after the
  // main window class and the user) takes a connection. The socket is a file beside the lock, or,
  // where that path is too long (a long TMPDIR makes the test's folders long), a name in the
  // abstract namespace that leaves no file to look for; a file left by a start that ended takes
  // no connection.
  static bool Listens(const fs::path& runtime) {
    const qthost::SingleInstance::Places places = qthost::SingleInstance::PlacesIn(runtime, BaseName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = places.abstract_socket ? 1 : 0;
    if (places.socket_name.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, places.socket_name.data(), places.socket_name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                            places.socket_name.size())) == 0;
    ::close(fd);
    return connected;
  }

  // Starts the program in the background and waits until it listens in runtime; nullptr (the
  // reason recorded as a failure) when it ended first or never listened.
  static std::unique_ptr<BackgroundProgram> StartListening(const fs::path& runtime,
                                                           std::vector<std::string> launcher = {}) {
    auto program = std::make_unique<BackgroundProgram>(std::vector<std::string>{}, std::move(launcher));
    if (!WaitFor([&] { return Listens(runtime) || program->Ended(); })) {
      ADD_FAILURE() << "the start never listened in " << runtime;
      return nullptr;
    }
    if (program->Ended()) {
      ADD_FAILURE() << "the start ended instead of listening in " << runtime << ": " << program->Stop().err;
      return nullptr;
    }
    return program;
  }

  // The test's own starts in runtime while two other instances of the same user run: one that
  // found no runtime folder (the fallback in its temp folder, as on a machine without
  // XDG_RUNTIME_DIR) and one with a runtime folder of its own. The test's first start listens in
  // its own folder, a second start there reaches it and ends, and once it is gone the next start
  // there is the first again: the other instances never count, and they run on undisturbed.
  void OwnStartsBesideForeignOnes(const fs::path& runtime) {
    const fs::path foreign_temp = home_.Folder("foreign-tmp");
    const fs::path foreign_fallback = foreign_temp / ("zk470-" + std::to_string(::getuid()));
    const fs::path foreign_runtime = home_.Folder("foreign-runtime");
    fs::permissions(foreign_runtime, fs::perms::owner_all);
    // Each with its own environment: the test's own starts inherit this process's.
    const std::unique_ptr<BackgroundProgram> fallback =
        StartListening(foreign_fallback, {"env", "-u", "XDG_RUNTIME_DIR", "TMPDIR=" + foreign_temp.string(),
                                          "HOME=" + foreign_temp.string(),
                                          "ZK470_PROFILE=" + (foreign_temp / "ZK-470.ini").string()});
    ASSERT_NE(fallback, nullptr) << "no foreign instance in the fallback folder";
    const std::unique_ptr<BackgroundProgram> other =
        StartListening(foreign_runtime, {"env", "XDG_RUNTIME_DIR=" + foreign_runtime.string(),
                                         "HOME=" + foreign_runtime.string(),
                                         "ZK470_PROFILE=" + (foreign_runtime / "ZK-470.ini").string()});
    ASSERT_NE(other, nullptr) << "no foreign instance with a runtime folder of its own";

    std::unique_ptr<BackgroundProgram> first = StartListening(runtime);
    ASSERT_NE(first, nullptr) << "the first start never listened";
    const platform::ProcessResult second = RunProgram({}, 30000);
    EXPECT_EQ(second.exit_code, kExitOtherInstanceRunning) << second.err;
    EXPECT_EQ(second.err.find("did not answer"), std::string::npos) << second.err;
    EXPECT_FALSE(first->Ended());
    EXPECT_TRUE(first->Stop().stopped);

    // The foreign instances are no reason to hand over: the next start here is the first.
    const std::unique_ptr<BackgroundProgram> next = StartListening(runtime);
    ASSERT_NE(next, nullptr) << "with the test's first start gone, the next one did not come up";
    EXPECT_TRUE(next->Stop().stopped);

    EXPECT_TRUE(Listens(foreign_fallback) && !fallback->Ended()) << "the fallback instance was disturbed";
    EXPECT_TRUE(Listens(foreign_runtime) && !other->Ended()) << "the other instance was disturbed";
    EXPECT_TRUE(fallback->Stop().stopped);
    EXPECT_TRUE(other->Stop().stopped);
  }

  ProgramHome home_;
};

TEST_F(SingleInstanceProcess, SecondPlainStartRaisesTheFirstAndEnds) {
  BackgroundProgram first({});
  ASSERT_TRUE(WaitFor([&] { return Listens(Runtime()) || first.Ended(); }))
      << "the first start never listened";
  ASSERT_FALSE(first.Ended()) << first.Stop().err;

  const platform::ProcessResult second = RunProgram({}, 30000);
  EXPECT_EQ(second.exit_code, kExitOtherInstanceRunning) << second.err;
  // The first one answered the raise request; on a screen nobody sees the start says so only to
  // its caller.
  EXPECT_EQ(second.err.find("did not answer"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("The program is already running. Its window has been brought to the front"),
            std::string::npos)
      << second.err;
  EXPECT_FALSE(first.Ended());

  // An automation start goes on past the check; the dispatcher then ends it with its code for
  // "another instance was already running", and the first one is not disturbed.
  const platform::ProcessResult automated = RunProgram({"-AnalyzeRecording", "x"}, 30000);
  EXPECT_EQ(automated.exit_code, kExitOtherInstanceRunning) << automated.err;
  EXPECT_FALSE(first.Ended());
  EXPECT_TRUE(first.Stop().stopped);
}

TEST_F(SingleInstanceProcess, SimultaneousStartsLeaveExactlyOneRunning) {
  constexpr int kStarts = 15;
  std::vector<std::unique_ptr<BackgroundProgram>> starts;
  for (int i = 0; i < kStarts; ++i)
    starts.push_back(std::make_unique<BackgroundProgram>(std::vector<std::string>{}));
  auto ended = [&] {
    int count = 0;
    for (const auto& start : starts) count += start->Ended() ? 1 : 0;
    return count;
  };
  // Every start but one hands over and ends; the bound only catches a start that keeps running.
  EXPECT_TRUE(WaitFor([&] { return ended() >= kStarts - 1; }, 120000))
      << ended() << " of " << kStarts << " ended";

  int running = 0;
  for (const auto& start : starts) {
    if (!start->Ended()) {
      ++running;
      continue;
    }
    const platform::ProcessResult result = start->Stop();
    EXPECT_EQ(result.exit_code, kExitOtherInstanceRunning) << result.err;
  }
  EXPECT_EQ(running, 1);
  for (const auto& start : starts) start->Stop();
}

TEST_F(SingleInstanceProcess, RuntimeFolderTooDeepForASocketPathStillGuards) {
  // Far beyond the 107 bytes a local socket's path may have.
  fs::path runtime = home_.Root() / "runtime";
  for (int i = 0; i < 8; ++i) runtime /= "a-long-folder-name-for-the-runtime-files";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  home_.SetEnv("XDG_RUNTIME_DIR", runtime.string());

  ASSERT_TRUE(qthost::SingleInstance::PlacesIn(runtime, BaseName()).abstract_socket);

  BackgroundProgram first({});
  ASSERT_TRUE(WaitFor([&] { return Listens(runtime) || first.Ended(); })) << "the first start never listened";
  ASSERT_FALSE(first.Ended()) << first.Stop().err;

  const platform::ProcessResult second = RunProgram({}, 30000);
  EXPECT_EQ(second.exit_code, kExitOtherInstanceRunning) << second.err;
  EXPECT_EQ(second.err.find("did not answer"), std::string::npos) << second.err;
  EXPECT_FALSE(first.Ended());
  EXPECT_TRUE(first.Stop().stopped);
}

// Runtime folders whose socket path just fits the socket address, or fills it to the last byte
// (107 characters, which Qt's local server refuses): the first start listens, a second one reaches it.
TEST_F(SingleInstanceProcess, RuntimeFolderAtTheSocketPathLimitStillGuards) {
  // A short folder of its own: the test's home (and TMPDIR with it) lies too deep to reach the
  // limit from below.
  std::string short_template = "/tmp/zkXXXXXX";
  ASSERT_NE(::mkdtemp(short_template.data()), nullptr);
  const struct Remover {
    fs::path path;
    ~Remover() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } remover{short_template};
  for (const size_t socket_path_length : {size_t{106}, size_t{107}}) {
    SCOPED_TRACE(socket_path_length);
    const fs::path parent = remover.path / std::to_string(socket_path_length);
    // What the path takes besides the runtime folder's own name.
    const size_t used = (parent / "r" / BaseName()).string().size() - 1;
    ASSERT_LT(used, socket_path_length) << "the test's folder is too deep for this case";
    const fs::path runtime = parent / std::string(socket_path_length - used, 'r');
    ASSERT_EQ((runtime / BaseName()).string().size(), socket_path_length);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    home_.SetEnv("XDG_RUNTIME_DIR", runtime.string());

    const std::unique_ptr<BackgroundProgram> first = StartListening(runtime);
    ASSERT_NE(first, nullptr);
    const platform::ProcessResult second = RunProgram({}, 30000);
    EXPECT_EQ(second.exit_code, kExitOtherInstanceRunning) << second.err;
    EXPECT_EQ(second.err.find("did not answer"), std::string::npos) << second.err;
    EXPECT_TRUE(first->Stop().stopped);
  }
}

// Other instances of the same user run beside the test's own, which listen on a socket file.
TEST_F(SingleInstanceProcess, ForeignInstancesOfTheUserAreNeverReached) {
  OwnStartsBesideForeignOnes(Runtime());
}

// The same with the test's runtime folder too deep for a socket path, as a long TMPDIR makes it:
// the test's first start listens on an abstract name, and no socket file shows up beside the lock.
TEST_F(SingleInstanceProcess, ForeignInstancesOfTheUserAreNeverReachedThroughAnAbstractName) {
  fs::path runtime = Runtime();
  for (int i = 0; i < 8; ++i) runtime /= "a-long-folder-name-for-the-runtime-files";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  home_.SetEnv("XDG_RUNTIME_DIR", runtime.string());
  ASSERT_TRUE(qthost::SingleInstance::PlacesIn(runtime, BaseName()).abstract_socket);
  OwnStartsBesideForeignOnes(runtime);
}

TEST_F(SingleInstanceProcess, NoFolderForTheLockEndsTheStartAndSaysWhy) {
  // Both the runtime folder and the temp folder are plain files: nowhere to put the lock.
  const fs::path not_a_folder = home_.Root() / "not-a-folder";
  { std::ofstream(not_a_folder) << "x"; }
  home_.SetEnv("XDG_RUNTIME_DIR", not_a_folder.string());
  home_.SetEnv("TMPDIR", not_a_folder.string());

  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const Case cases[] = {{"plain start", {}}, {"automation start", {"-AnalyzeRecording", "x"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::ProcessResult result = RunProgram(c.args, 30000);
    EXPECT_FALSE(result.timed_out) << "the start ran unguarded";
    EXPECT_EQ(result.exit_code, kExitOtherInstanceRunning) << result.err;
    EXPECT_NE(result.err.find("only one copy"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(not_a_folder.string()), std::string::npos) << result.err;
  }
}

// On a screen a plain second start tells its user in a box, in the language the program speaks,
// that the program runs already (whose window came to the front), waits for the box's answer
// (Return, no pointer) and ends with the code for another instance; the first runs on.
TEST_F(SingleInstanceProcess, SecondPlainStartOnAScreenSaysSoInTheProgramsLanguage) {
  if (const std::vector<std::string> missing = VirtualScreen::MissingTools(); !missing.empty())
    GTEST_SKIP() << "needs Xvfb and xdotool on PATH (Debian packages xvfb, xdotool)";
  struct Case {
    const char* name;
    int language;  // the "Language" setting
    const char* said;
  };
  const Case kCases[] = {
      {"English", 0, "The program is already running. Its window has been brought to the front"},
      {"German", 1, "Das Programm läuft bereits. Sein Fenster wurde in den Vordergrund geholt"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ProgramHome home;
    fs::create_directories(home.Root() / "config");
    {
      platform::IniProfileStore profile(home.Root() / "config" / "ZK-470.ini");
      profile.WriteInt("Language", "Language", c.language);
      profile.Flush();
    }
    VirtualScreen screen(home.Root() / "xvfb.log");
    ASSERT_TRUE(screen.Ready()) << screen.Problem();
    home.SetEnv("DISPLAY", screen.Display());
    home.SetEnv("QT_QPA_PLATFORM", "xcb");

    BackgroundProgram first({});
    std::string frame;
    ASSERT_TRUE(WaitFor(
        [&] {
          const std::vector<VirtualScreen::Window> windows = screen.VisibleWindows();
          if (windows.size() == 1 && windows.front().name.find("Holter-ECG") != std::string::npos)
            frame = windows.front().id;
          return first.Ended() || !frame.empty();
        },
        60000))
        << "the first start's frame never showed alone";
    ASSERT_FALSE(first.Ended()) << first.Stop().err;

    BackgroundProgram second({});
    std::string box;
    EXPECT_TRUE(WaitFor(
        [&] {
          // The box is a dialog: a late window of the first start (a tip, its start screen) is not.
          for (const VirtualScreen::Window& w : screen.VisibleWindows()) {
            if (w.id != frame && !w.override_redirect && w.type.find("DIALOG") != std::string::npos)
              box = w.id;
          }
          return second.Ended() || !box.empty();
        },
        60000))
        << "no box came";
    EXPECT_FALSE(box.empty()) << "the second start ended without a word on the screen";
    if (!box.empty()) {
      EXPECT_FALSE(second.Ended()) << "the second start did not wait for its box to be answered";
      EXPECT_TRUE(screen.Xdotool({"windowfocus", "--sync", box, "key", "Return"}));
    }
    EXPECT_TRUE(WaitFor([&] { return second.Ended(); }, 60000)) << "the box's Return did not end the start";
    const platform::ProcessResult said = second.Stop();
    EXPECT_EQ(said.exit_code, kExitOtherInstanceRunning) << said.err;
    EXPECT_NE(said.err.find(c.said), std::string::npos) << said.err;
    EXPECT_FALSE(first.Ended());
    EXPECT_TRUE(first.Stop().stopped);
  }
}

}  // namespace
}  // namespace apptest
