/*
 * Runs a private cupsd as a child process in a fresh folder under /tmp, and can put a relay in
 * front of it that stops it when a client starts to send a PDF. The CupsServer constructor finds
 * the tools, writes the configuration, spawns the scheduler, waits for an answer and adds the
 * default queue; a step that fails leaves its reason in problem_, which Ready() tests. Later
 * requests start a CUPS command line tool with the scheduler's socket as its server. The relay
 * does its work on a thread of its own and calls CupsServer::Stop from there, which is why pid_ is
 * atomic.
 */
#include "support/cups_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/process.h"
#include "support/reap_child.h"

// POSIX leaves this declaration to the program; cupsd is spawned with the test process's own
// environment.
extern char** environ;

namespace testsupport {
namespace {

namespace fs = std::filesystem;

constexpr int kCupsStartTimeoutMs = 10000;
constexpr int kCupsToolTimeoutMs = 10000;
constexpr int kCupsEndTimeoutMs = 5000;
// Where the print tools live on Debian; an ordinary user's PATH lacks the sbin folders.
constexpr const char* kCupsToolFolders[] = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};

// Searches PATH first and the fixed folders after it, and gives an empty string when no executable
// is found. Empty PATH entries are skipped, so the current folder is not searched through them.
std::string CupsTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
      return (fs::path(folder) / name).string();
  }
  for (const char* known : kCupsToolFolders) {
    if (::access((fs::path(known) / name).c_str(), X_OK) == 0) return (fs::path(known) / name).string();
  }
  return {};
}

bool WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  return static_cast<bool>(out);
}

// The generic PDF printer of the print filters: the queue hands on PDF, which a file device keeps.
constexpr const char* kPdfModel = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

}  // namespace

CupsServer::CupsServer(const std::string& paper) {
  const std::string cupsd = CupsTool("cupsd");
  if (cupsd.empty() || CupsTool("lpadmin").empty() || CupsTool("lpstat").empty()) {
    problem_ = "needs cupsd, lpadmin and lpstat (Debian packages cups, cups-client, cups-filters)";
    return;
  }
  // A domain socket's path is short: the folder lies in /tmp itself, whatever TMPDIR says.
  std::string pattern = "/tmp/zkcups-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = "no folder for the scheduler";
    return;
  }
  // mkdtemp has put the real name in place of the X's in pattern. folder_ stays empty until this
  // succeeds, which tells the destructor that there is nothing to remove.
  folder_ = pattern;
  socket_ = (folder_ / "cups.sock").string();
  std::error_code ec;
  for (const char* sub : {"root", "spool", "spool/tmp", "cache", "state", "log", "out"})
    fs::create_directories(folder_ / sub, ec);
  // Run as root, the scheduler runs filters and the file device as its own user: they must reach
  // the folder and write the output.
  fs::permissions(folder_,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  ec);
  fs::permissions(folder_ / "out", fs::perms::all, ec);
  const std::string f = folder_.string();
  const bool written =
      WriteText(folder_ / "cupsd.conf",
                "Listen " + socket_ +
                    "\nBrowsing No\nBrowseLocalProtocols none\nDefaultShared No\nWebInterface No\n"
                    "LogLevel warn\nJobRetryLimit 0\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n") &&
      WriteText(folder_ / "cups-files.conf",
                "ServerRoot " + f + "/root\nRequestRoot " + f + "/spool\nTempDir " + f +
                    "/spool/tmp\nCacheDir " + f + "/cache\nStateDir " + f + "/state\nAccessLog " + f +
                    "/log/access_log\nErrorLog " + f + "/log/error_log\nPageLog " + f +
                    "/log/page_log\nFileDevice Yes\n");
  if (!written) {
    problem_ = "cannot write the scheduler's configuration in " + f;
    return;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Standard output goes to the file that Log() reads first. The actions run in the order they are
  // added, so descriptor 1 must be opened before it is duplicated to 2.
  posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "log" / "stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group id of 0 gives the child a new process group numbered like its own pid. Stop and Freeze
  // signal -pid and so reach the processes in that group too, without touching the test's own
  // group.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  // -f keeps cupsd in the foreground, so the spawned pid stays the scheduler's. Without it the
  // spawned process would end at once and the waitpid below would take that for a failed start.
  std::vector<std::string> args = {cupsd, "-f", "-c", f + "/cupsd.conf", "-s", f + "/cups-files.conf"};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change or go before the spawn.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, cupsd.c_str(), &actions, &attributes, argv.data(), environ);
  pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself. The pid is not to be relied on after a failure,
  // so pid_ goes back to -1 before the destructor calls Stop.
  if (spawned != 0) {
    pid_ = -1;
    problem_ = "cupsd did not start";
    return;
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCupsStartTimeoutMs);
  bool running = false;
  while (!running && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // With WNOHANG the result is 0 while cupsd runs and its pid once it has ended. That call also
    // reaps it, so pid_ must be cleared: the system may give the number to another process, which
    // Stop would then signal.
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid_ = -1;
      problem_ = "cupsd ended at its start: " + Log();
      return;
    }
    // The socket file is tested first, so lpstat is not started before there is something to
    // connect to.
    running = fs::exists(socket_, ec) && Run("lpstat", {"-r"});
    // The scheduler makes its socket in its own time.
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!running) {
    // The process may still be running here; pid_ is kept so that the destructor ends it.
    problem_ = "cupsd gave no answer on " + socket_ + ": " + Log();
    return;
  }
  // The queue has to exist before lpadmin -d can make it the default.
  if (!AddQueue(kPrinter, paper) || !Run("lpadmin", {"-d", kPrinter})) {
    problem_ = "the PDF queue could not be set up (is cups-filters installed?): " + Log();
  }
}

bool CupsServer::Stop() {
  // The exchange hands the pid to one caller only, so the relay's thread and the destructor cannot
  // both signal and reap it. The later caller gets -1 and returns false.
  const pid_t pid = pid_.exchange(-1);
  // Going on with -1 would make the kill below address process 1, and 0 would address the test's
  // own group.
  if (pid <= 0) return false;
  ::kill(-pid, SIGTERM);
  // A frozen scheduler takes its end only when it goes on.
  ::kill(-pid, SIGCONT);
  // The scheduler first gets kCupsEndTimeoutMs to end by itself. After SIGKILL, which works on a
  // stopped process as well, a second wait of the same length collects it.
  if (!testsupport::ReapChild(pid, kCupsEndTimeoutMs)) {
    ::kill(-pid, SIGKILL);
    testsupport::ReapChild(pid, kCupsEndTimeoutMs);
  }
  return true;
}

bool CupsServer::Freeze(bool frozen) const {
  const pid_t pid = pid_;
  return pid > 0 && ::kill(-pid, frozen ? SIGSTOP : SIGCONT) == 0;
}

CupsServer::~CupsServer() {
  // The scheduler must end before its folder is removed, or it could go on writing there.
  Stop();
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

bool CupsServer::AddQueue(const std::string& name, const std::string& paper) {
  return Run("lpadmin", {"-p", name, "-E", "-v", "file://" + Output(name).string(), "-m", kPdfModel, "-o",
                         "PageSize=" + paper});
}

bool CupsServer::Run(const std::string& tool, const std::vector<std::string>& args) const {
  const std::string path = CupsTool(tool);
  if (path.empty()) return false;
  // -h comes ahead of the caller's arguments so that the tool talks to this scheduler and not the
  // machine's default one.
  std::vector<std::string> argv = {path, "-h", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::ProcessOptions options;
  options.timeout_ms = kCupsToolTimeoutMs;
  return platform::RunProcess(argv, options).Succeeded();
}

std::vector<std::string> CupsServer::Lines(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {CupsTool("lpstat"), "-h", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  platform::ProcessOptions options;
  options.timeout_ms = kCupsToolTimeoutMs;
  const platform::ProcessResult run = platform::RunProcess(argv, options);
  std::vector<std::string> lines;
  std::istringstream text(run.out);
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> CupsServer::PendingJobs() const { return Lines({"-W", "not-completed", "-o"}); }

std::vector<std::string> CupsServer::CompletedJobs() const { return Lines({"-W", "completed", "-o"}); }

bool CupsServer::WaitForJobsDone(int timeout_ms) const {
  // The time is tested before the jobs are, so a timeout of 0 gives false without asking lpstat.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PendingJobs().empty()) return true;
    // The scheduler works in its own process.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string CupsServer::Log() const {
  std::string text;
  for (const char* name : {"stdout", "error_log"}) {
    std::ifstream in(folder_ / "log" / name);
    std::stringstream content;
    // A file that is not there or is empty adds nothing. It leaves content in a failed state,
    // which does no harm because each file gets a stream of its own.
    content << in.rdbuf();
    text += content.str();
  }
  return text;
}

namespace {

int UnixSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The path needs room for its closing null: with the 108 bytes of sun_path on Linux, 107
  // characters fit and 108 are turned down.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// A client and its connection to the scheduler; carry keeps the last bytes the client sent, so
// that a mark split between two reads is still seen.
struct RelayPair {
  int client = -1;
  int upstream = -1;
  std::string carry;
};

void ClosePair(RelayPair& pair) {
  if (pair.client >= 0) ::close(pair.client);
  if (pair.upstream >= 0) ::close(pair.upstream);
  // A client of -1 marks the pair as dead for ForwardPolled and Run, and makes a second ClosePair
  // harmless.
  pair.client = pair.upstream = -1;
}

bool SendAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
    // into an error return; otherwise SIGPIPE could end the whole test process.
    const ssize_t sent = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    count -= static_cast<size_t>(sent);
  }
  return true;
}

constexpr std::string_view kDocumentMark = "%PDF";
using RelayBuffer = std::array<char, 65536>;

// A pair for a client just accepted, connected to the scheduler's socket; closed when either fails.
RelayPair ConnectPair(int client, const std::string& socket, bool refused) {
  sockaddr_un address;
  const int upstream = UnixSocket();
  const bool connected =
      client >= 0 && upstream >= 0 && !refused && SocketAddress(socket, address) &&
      ::connect(upstream, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  RelayPair pair{client, upstream, {}};
  // A refused client has already been accepted, so it sees its connection close and not a failed
  // connect. A failed accept arrives as client -1 and ends here too.
  if (!connected) ClosePair(pair);
  return pair;
}

// Passes what one side sent to the other; true when the client began to send a document, which
// then goes no further.
bool ForwardOnce(RelayPair& pair, bool from_client, RelayBuffer& buffer) {
  const int from = from_client ? pair.client : pair.upstream;
  const int to = from_client ? pair.upstream : pair.client;
  const ssize_t got = ::recv(from, buffer.data(), buffer.size(), 0);
  // 0 means the sender closed its side and a negative value is an error; both end the two
  // connections together.
  if (got <= 0) {
    ClosePair(pair);
    return false;
  }
  if (from_client) {
    pair.carry.append(buffer.data(), static_cast<size_t>(got));
    // Returning before SendAll keeps this read from the scheduler. If one read ends in "%P" and
    // the next starts with "DF", carry joins them to "%PDF"; the "%P" has then already gone on.
    if (pair.carry.find(kDocumentMark) != std::string::npos) return true;
    // Keeps the last 4 bytes: of 10 it erases 6, of 3 none. The comparison keeps the unsigned
    // subtraction from wrapping.
    pair.carry.erase(0,
                     pair.carry.size() > kDocumentMark.size() ? pair.carry.size() - kDocumentMark.size() : 0);
  }
  if (!SendAll(to, buffer.data(), static_cast<size_t>(got))) ClosePair(pair);
  return false;
}

// Forwards what the polled pairs have to read; true when a client began to send a document.
bool ForwardPolled(std::vector<RelayPair>& pairs, const std::vector<pollfd>& fds, RelayBuffer& buffer) {
  // A client accepted after the poll is not among them.
  const size_t polled = fds.size() - 2;
  for (size_t i = 0; i < polled; ++i) {
    // fds holds two fixed entries, then client and upstream of each pair in turn: i = 5 is the
    // upstream of pair 2, at fds[7]. The client is tested again because the pair may have been
    // closed at its even index.
    RelayPair& pair = pairs[i / 2];
    if (pair.client >= 0 && fds[2 + i].revents != 0 && ForwardOnce(pair, i % 2 == 0, buffer)) return true;
  }
  return false;
}

}  // namespace

CupsStopRelay::CupsStopRelay(CupsServer& server)
    : server_(server), socket_((server.Folder() / "relay.sock").string()) {
  sockaddr_un address;
  // Each early return leaves listen_fd_ at -1, so Ready() is false and no thread runs; the
  // destructor still closes a pipe that was opened.
  if (!server.Ready() || !SocketAddress(socket_, address) || ::pipe2(wake_, O_CLOEXEC) != 0) return;
  const int fd = UnixSocket();
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return;
  }
  // The scheduler, run as root, lets every user in; so does its relay.
  ::chmod(socket_.c_str(), 0777);
  listen_fd_ = fd;
  // Started last, since Run reads listen_fd_ and wake_ without a lock.
  thread_ = std::thread([this] { Run(); });
}

CupsStopRelay::~CupsStopRelay() {
  if (thread_.joinable()) {
    // The byte wakes the poll, which has no timeout. The thread must be joined before the
    // descriptors it polls are closed.
    [[maybe_unused]] const ssize_t woken = ::write(wake_[1], "x", 1);
    thread_.join();
  }
  for (const int fd : {listen_fd_, wake_[0], wake_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void CupsStopRelay::Run() {
  std::vector<RelayPair> pairs;
  RelayBuffer buffer{};
  for (;;) {
    std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
    for (const RelayPair& pair : pairs) {
      fds.push_back({pair.client, POLLIN, 0});
      fds.push_back({pair.upstream, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) break;
    if ((fds[1].revents & POLLIN) != 0) {
      RelayPair pair =
          ConnectPair(::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC), server_.Socket(), tripped_);
      // Appending leaves the earlier pairs at the indexes that fds was built from, which
      // ForwardPolled relies on.
      if (pair.client >= 0) pairs.push_back(std::move(pair));
    }
    const bool trip = ForwardPolled(pairs, fds, buffer);
    if (trip) {
      tripped_ = true;
      // Stop waits for the scheduler's end before the clients are dropped. The loop then goes on,
      // so that tripped_ can turn later clients away.
      server_.Stop();
      for (RelayPair& pair : pairs) ClosePair(pair);
    }
    // Dead pairs are erased only after forwarding, as erasing sooner would shift pairs against
    // fds.
    std::erase_if(pairs, [](const RelayPair& pair) { return pair.client < 0; });
  }
  for (RelayPair& pair : pairs) ClosePair(pair);
}

}  // namespace testsupport
