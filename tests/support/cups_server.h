#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A print scheduler of the test's own: cupsd in the foreground with its configuration, spool,
// cache, state and logs in a fresh folder, listening only on a domain socket there, sharing and
// browsing nothing. It holds one queue, kPrinter, the default, that writes every job as a PDF
// file (Output()). The machine's own configuration and queues are never read or changed: point a
// program at it with CUPS_SERVER=Socket(). The destructor ends the scheduler and removes the folder.
class CupsServer {
 public:
  static constexpr const char* kPrinter = "zktest";

  // paper: the queue's default sheet, a PPD name ("A4", "Letter").
  explicit CupsServer(const std::string& paper = "A4");
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool Ready() const { return problem_.empty(); }
  // Why the scheduler or its queue is not there.
  const std::string& Problem() const { return problem_; }
  const std::string& Socket() const { return socket_; }
  // The file the queue writes its last job to.
  std::filesystem::path Output() const { return folder_ / "out" / "print.pdf"; }
  // A further queue of this name and sheet, not the default, writing to Output(name); whether it
  // came up.
  bool AddQueue(const std::string& name, const std::string& paper);
  std::filesystem::path Output(const std::string& queue) const {
    return queue == kPrinter ? Output() : folder_ / "out" / (queue + ".pdf");
  }

  // Waits until no job is pending or printing, at most timeout_ms; whether that came.
  bool WaitForJobsDone(int timeout_ms) const;
  // The jobs not yet completed, one lpstat line each.
  std::vector<std::string> PendingJobs() const;
  // The jobs completed, one lpstat line each.
  std::vector<std::string> CompletedJobs() const;
  // lpadmin, cupsdisable, cancel and the like against this scheduler: the tool, then its
  // arguments; false when it failed.
  bool Run(const std::string& tool, const std::vector<std::string>& args) const;
  // The scheduler's error log, for a failure message.
  std::string Log() const;
  // Ends the scheduler now, as a stop of the print system does; the folder stays. Whether it was
  // running.
  bool Stop();
  // Stops the scheduler where it is (SIGSTOP), as a scheduler that hangs, or lets it go on again
  // (SIGCONT); whether it was running.
  bool Freeze(bool frozen) const;
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::vector<std::string> Lines(const std::vector<std::string>& args) const;

  std::filesystem::path folder_;
  std::string socket_;
  std::string problem_;
  std::atomic<pid_t> pid_ = -1;
};

// A socket in front of a scheduler's (point a program at it with CUPS_SERVER=Socket()) that
// passes everything on until a client begins to send a PDF document: then the scheduler stops
// (CupsServer::Stop) before that document reaches it, and every connection is dropped, as when
// the print system ends while a job goes out. Later connections are refused. The destructor ends
// its thread; the server must outlive it.
class CupsStopRelay {
 public:
  explicit CupsStopRelay(CupsServer& server);
  ~CupsStopRelay();
  CupsStopRelay(const CupsStopRelay&) = delete;
  CupsStopRelay& operator=(const CupsStopRelay&) = delete;

  bool Ready() const { return listen_fd_ >= 0; }
  const std::string& Socket() const { return socket_; }
  // Whether a document came and the scheduler was stopped.
  bool Tripped() const { return tripped_.load(); }

 private:
  void Run();

  CupsServer& server_;
  std::string socket_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> tripped_ = false;
  std::thread thread_;
};

}  // namespace testsupport
