#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace testsupport {

// A private sound server for one test: a PulseAudio daemon in a folder of its own (runtime folder,
// home, socket, log), never the machine's. The program plays into the null sink kSink; the default
// source follows the monitor of a second null sink kMicSink, so what a test feeds into kMicSink is
// what the program records. While the server object lives, PULSE_SERVER points this process at it (and
// clients never start a daemon of their own). A machine that cannot run the daemon leaves
// Running() false with the reason in Error().
class PulseServer {
 public:
  static constexpr const char* kSink = "zk";
  static constexpr const char* kMicSink = "mic";

  PulseServer();
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool Running() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }
  // Kills the daemon at once, as a crash would.
  void Kill();
  // Starts it again on the same socket; false (with Error()) when it does not come up.
  bool Start();
  // Stops the daemon where it is (SIGSTOP), as a server that hangs, or lets it go on (SIGCONT);
  // whether it was running.
  bool Freeze(bool frozen) const;

  // Records the monitor of kSink as 16-bit mono samples at rate until Stop.
  class Capture {
   public:
    Capture(const PulseServer& server, int rate);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    // False when the recorder could not start or never delivered a sample.
    bool Live() const { return live_; }
    std::vector<int16_t> Stop();
    // What it has recorded so far, while it goes on.
    std::vector<int16_t> SoFar() const;

   private:
    std::filesystem::path file_;
    pid_t pid_ = -1;
    bool live_ = false;
  };

  // Plays the samples (16-bit mono at rate) into kMicSink and waits until they are played.
  bool Feed(std::span<const int16_t> samples, int rate) const;

 private:
  pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& out) const;
  bool RunTool(const std::vector<std::string>& args, const std::filesystem::path& out) const;
  std::vector<std::string> ClientEnvironment() const;

  std::filesystem::path dir_;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
  std::string error_;
  std::optional<std::string> old_server_;
  std::optional<std::string> old_client_config_;
};

}  // namespace testsupport
