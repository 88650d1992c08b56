#include "recorder/recorder_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using recorder::ScaledRecorderClock;

int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A simulated recorder's thread stands in as a peer that looks at the clock while it is run.
class Peer {
 public:
  explicit Peer(ScaledRecorderClock& clock) : clock_(clock) {
    clock_.PeerTickMs(this);
    thread_ = std::thread([this] {
      while (!stop_) {
        if (running_) clock_.PeerTickMs(this);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~Peer() {
    stop_ = true;
    thread_.join();
    clock_.RemovePeer(this);
  }
  void Run(bool run) { running_ = run; }

 private:
  ScaledRecorderClock& clock_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::thread thread_;
};

TEST(ScaledRecorderClock, APauseLastsUntilThePeerHasLooked) {
  ScaledRecorderClock clock(20);
  Peer peer(clock);
  // Not run: the pause waits for it, up to its real limit.
  int64_t start = RealMs();
  clock.SleepMs(100);
  EXPECT_GE(RealMs() - start, ScaledRecorderClock::kMaxPeerWaitMs);
  // Run: the pause ends as soon as it looked.
  peer.Run(true);
  start = RealMs();
  clock.SleepMs(100);
  EXPECT_LT(RealMs() - start, ScaledRecorderClock::kMaxPeerWaitMs);
}

TEST(ScaledRecorderClock, TimeRunsAtMostItsLeadAheadOfAPeerThatIsNotRun) {
  ScaledRecorderClock clock(20);
  {
    Peer peer(clock);
    const int64_t seen = clock.PeerTickMs(&peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // 2000 ms of scaled time
    EXPECT_LE(clock.TickMs() - seen, ScaledRecorderClock::kMaxLeadMs);
  }
  // A peer gone holds nothing back, and pauses do not wait for it.
  const int64_t start = RealMs();
  clock.SleepMs(100);
  EXPECT_LT(RealMs() - start, ScaledRecorderClock::kMaxPeerWaitMs);
}

}  // namespace
