/*
 * Runs a PulseAudio daemon as a child process and exchanges sound with it through pacat. The
 * constructor writes the daemon's script and a client configuration into a new folder, points this
 * process's environment at them and calls Start, which returns once the socket takes a connection.
 * Start, Capture and RunTool fork through Spawn and differ in how they wait for the child. Samples
 * pass through raw files in the folder, so they must be fetched before the server object goes, as
 * its destructor removes the folder.
 */
#include "support/pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

// How long the daemon and the recorder get to come up; a loaded machine needs a few seconds.
constexpr auto kPulseStartLimit = std::chrono::seconds(10);
constexpr auto kPulsePoll = std::chrono::milliseconds(20);

// Connects instead of looking for the file, since a unix socket's file exists from bind on but
// takes connections only once the daemon listens.
bool PulseSocketAnswers(const std::filesystem::path& socket_path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::string PulseLogTail(const std::filesystem::path& log) {
  std::ifstream in(log);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

// A signal that interrupts the wait starts it again; any other error, such as a child already
// reaped, ends it.
void WaitForChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

PulseServer::PulseServer() {
  // The socket path must fit a unix address, so the folder is short and not the test's own.
  char pattern[] = "/tmp/zkpulse.XXXXXX";
  // mkdtemp writes the folder's name over the X's in pattern. On failure dir_ stays empty, and
  // Start refuses to run without it.
  if (::mkdtemp(pattern) == nullptr) {
    error_ = "cannot make a folder for the sound server";
    return;
  }
  dir_ = pattern;
  socket_ = dir_ / "native";
  std::filesystem::create_directories(dir_ / "run");
  std::filesystem::create_directories(dir_ / "home");
  {
    std::ofstream script(dir_ / "server.pa");
    script << "load-module module-native-protocol-unix socket=" << socket_.string()
           << " auth-anonymous=1\n"
           // No rewinds: a rewind replays into what the monitor has already delivered, and a new
           // stream's first milliseconds would be missing from the recording.
           << "load-module module-null-sink sink_name=" << kSink << " norewinds=1\n"
           << "load-module module-null-sink sink_name=" << kMicSink
           << " norewinds=1\n"
           // A source of its own over the monitor: programs list no monitors as inputs.
           << "load-module module-remap-source master=" << kMicSink << ".monitor source_name=" << kMicSink
           << "_in\n"
           << "set-default-sink " << kSink << "\n"
           << "set-default-source " << kMicSink << "_in\n";
  }
  {
    // A client that loses the server must not start a daemon of its own in the real home.
    std::ofstream client(dir_ / "client.conf");
    client << "autospawn = no\nenable-shm = no\n";
  }
  if (const char* old = std::getenv("PULSE_SERVER")) old_server_ = old;
  if (const char* old = std::getenv("PULSE_CLIENTCONFIG")) old_client_config_ = old;
  ::setenv("PULSE_SERVER", ("unix:" + socket_.string()).c_str(), 1);
  ::setenv("PULSE_CLIENTCONFIG", (dir_ / "client.conf").c_str(), 1);
  Start();
}

PulseServer::~PulseServer() {
  Kill();
  if (old_server_) {
    ::setenv("PULSE_SERVER", old_server_->c_str(), 1);
  } else {
    ::unsetenv("PULSE_SERVER");
  }
  if (old_client_config_) {
    ::setenv("PULSE_CLIENTCONFIG", old_client_config_->c_str(), 1);
  } else {
    ::unsetenv("PULSE_CLIENTCONFIG");
  }
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::vector<std::string> PulseServer::ClientEnvironment() const {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The old entries are left out, since with two of one name a child might find the wrong one.
    if (entry.starts_with("XDG_RUNTIME_DIR=") || entry.starts_with("HOME=")) continue;
    env.emplace_back(entry);
  }
  env.push_back("XDG_RUNTIME_DIR=" + (dir_ / "run").string());
  env.push_back("HOME=" + (dir_ / "home").string());
  return env;
}

// Starts args[0], found through PATH, with its output written to out. Gives -1 when a file cannot
// be opened or fork fails; a program that cannot be run shows only later, as exit status 127. The
// caller must reap the child.
pid_t PulseServer::Spawn(const std::vector<std::string>& args, const std::filesystem::path& out) const {
  // Everything the child needs is made before fork: the test process has threads.
  std::vector<std::string> env_text = ClientEnvironment();
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int log_fd = ::open((dir_ / "clients.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out_fd < 0 || log_fd < 0 || null_fd < 0) return -1;
  const pid_t pid = ::fork();
  // dup2 clears the close-on-exec flag, so 0, 1 and 2 stay open in the program while the three
  // originals close. A tool's messages go to clients.log and not among the samples in out; _exit
  // skips the test's own exit handlers.
  if (pid == 0) {
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(args[0] == "pulseaudio" ? out_fd : log_fd, 2);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_fd);
  ::close(log_fd);
  ::close(null_fd);
  return pid;
}

bool PulseServer::Start() {
  if (pid_ > 0 || dir_.empty()) return pid_ > 0;
  std::error_code ec;
  // A daemon ended by SIGKILL cannot remove its socket file, so a restart clears the path first.
  std::filesystem::remove(socket_, ec);
  const std::filesystem::path log = dir_ / "server.log";
  // Root is fine here with a private runtime folder (the daemon warns); no system mode, no shared
  // memory, no real-time scheduling requests, and never exit while idle.
  pid_ = Spawn({"pulseaudio", "--daemonize=no", "--system=no", "-n", "-F", (dir_ / "server.pa").string(),
                "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no", "--realtime=no",
                "--high-priority=no", "--log-target=stderr", "--log-level=warning"},
               log);
  if (pid_ <= 0) {
    pid_ = -1;
    error_ = "cannot start pulseaudio";
    return false;
  }
  const auto limit = std::chrono::steady_clock::now() + kPulseStartLimit;
  while (std::chrono::steady_clock::now() < limit) {
    int status = 0;
    // Looking for an exit first reports a failed daemon at once, with its log. This call reaps it,
    // so pid_ must be reset, or Kill could hit another process with that number.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? "pulseaudio is not installed (scripts/setup installs it)"
                   : "pulseaudio did not start: " + PulseLogTail(log);
      return false;
    }
    if (PulseSocketAnswers(socket_)) {
      error_.clear();
      return true;
    }
    std::this_thread::sleep_for(kPulsePoll);
  }
  Kill();
  error_ = "pulseaudio did not open its socket: " + PulseLogTail(log);
  return false;
}

// SIGKILL ends a daemon stopped by Freeze too. The wait leaves no zombie, and a pid_ of -1 lets
// Start run again.
void PulseServer::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  WaitForChild(pid_);
  pid_ = -1;
}

bool PulseServer::Freeze(bool frozen) const {
  // The check comes first because kill with -1 would signal every process it may reach.
  return pid_ > 0 && ::kill(pid_, frozen ? SIGSTOP : SIGCONT) == 0;
}

// Returns when the first bytes arrive, the recorder ends or the limit passes. The counter gives
// each capture a file of its own, which Spawn makes before it forks, so its size can be asked for
// at once.
PulseServer::Capture::Capture(const PulseServer& server, int rate) {
  static int counter = 0;
  file_ = server.dir_ / ("capture" + std::to_string(counter++) + ".raw");
  pid_ = server.Spawn({"pacat", "--record", "--raw", "-d", std::string(kSink) + ".monitor", "--format=s16le",
                       "--rate=" + std::to_string(rate), "--channels=1", "--latency-msec=20"},
                      file_);
  if (pid_ <= 0) return;
  // The monitor delivers silence from the start; the first bytes say the recorder is live, so
  // nothing played after this is missed.
  const auto limit = std::chrono::steady_clock::now() + kPulseStartLimit;
  while (std::chrono::steady_clock::now() < limit) {
    std::error_code ec;
    if (std::filesystem::file_size(file_, ec) > 0) {
      live_ = true;
      return;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(kPulsePoll);
  }
}

PulseServer::Capture::~Capture() { Stop(); }

// SIGINT lets pacat end by itself, and the wait makes the file complete before it is read. A
// second call finds no child and reads the file again.
std::vector<int16_t> PulseServer::Capture::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGINT);
    WaitForChild(pid_);
    pid_ = -1;
  }
  return SoFar();
}

std::vector<int16_t> PulseServer::Capture::SoFar() const {
  std::ifstream in(file_, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Halving drops an odd last byte of a write still under way. The low byte comes first: 34 12 is
  // 0x1234, or 4660.
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  return samples;
}

bool PulseServer::Feed(std::span<const int16_t> samples, int rate) const {
  static int counter = 0;
  const std::filesystem::path file = dir_ / ("feed" + std::to_string(counter++) + ".raw");
  {
    std::ofstream out(file, std::ios::binary);
    for (const int16_t s : samples) {
      // Through uint16_t, -2 is 0xFFFE and goes out as FE, then FF.
      const auto u = static_cast<uint16_t>(s);
      out.put(static_cast<char>(u & 0xff)).put(static_cast<char>(u >> 8));
    }
  }
  return RunTool({"pacat", "--playback", "--raw", "-d", kMicSink, "--format=s16le",
                  "--rate=" + std::to_string(rate), "--channels=1", file.string()},
                 dir_ / "feed.out");
}

// Waits without a time limit. A tool ended by a signal or not found (127) counts as failed.
bool PulseServer::RunTool(const std::vector<std::string>& args, const std::filesystem::path& out) const {
  const pid_t pid = Spawn(args, out);
  if (pid <= 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
