/*
 * Gives the recorder traffic its time, straight from the steady clock or scaled by a factor.
 * Readings of the scaled clock go through NowLocked, which moves last_real_ forward and books in
 * skipped_ what must not count. SleepMs announces its length in slept_ before it sleeps, so that
 * the next reading accepts the jump, and then waits for the peers to look. Clock hands out the
 * installed clock or else the system one.
 */
#include "recorder/recorder_clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "recorder/recorder_context.h"

namespace recorder {
namespace {

int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemRecorderClock& SystemInstance() {
  static SystemRecorderClock clock;
  return clock;
}

}  // namespace

int64_t SystemRecorderClock::TickMs() const { return RealMs(); }

void SystemRecorderClock::SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ScaledRecorderClock::ScaledRecorderClock(int factor)
    : factor_(std::max(1, factor)), start_real_ms_(RealMs()) {}

// The counter is scaled real time minus skipped_. With factor 10, 50 real ms without a pause make
// 500 scaled ms: 100 count and 400 go to skipped_. While a pause waits for its peers, nothing
// counts.
int64_t ScaledRecorderClock::NowLocked() const {
  const int64_t real = (RealMs() - start_real_ms_) * factor_;
  const int64_t allowed = waiting_for_peers_ > 0 ? 0 : kMaxStepMs + slept_;
  if (real - last_real_ > allowed) skipped_ += real - last_real_ - allowed;
  last_real_ = std::max(last_real_, real);
  slept_ = 0;
  int64_t now = last_real_ - skipped_;
  // A peer last seen at 1000 holds the counter at 1500. The surplus stays in skipped_, so the
  // counter does not jump ahead when that peer looks again.
  if (!peers_.empty()) {
    int64_t oldest = now;
    for (const auto& [key, peer] : peers_) oldest = std::min(oldest, peer.seen);
    if (now > oldest + kMaxLeadMs) {
      skipped_ += now - (oldest + kMaxLeadMs);
      now = oldest + kMaxLeadMs;
    }
  }
  return now;
}

int64_t ScaledRecorderClock::TickMs() const {
  std::lock_guard lock(mutex_);
  return NowLocked();
}

int64_t ScaledRecorderClock::PeerTickMs(const void* peer) {
  std::lock_guard lock(mutex_);
  const int64_t now = NowLocked();
  Peer& entry = peers_[peer];
  entry.seen = now;
  ++entry.looks;
  return now;
}

void ScaledRecorderClock::RemovePeer(const void* peer) {
  std::lock_guard lock(mutex_);
  peers_.erase(peer);
}

void ScaledRecorderClock::SleepMs(int ms) {
  if (ms <= 0) return;
  std::map<const void*, uint64_t> looks_before;
  {
    std::lock_guard lock(mutex_);
    slept_ += ms;
    for (const auto& [key, peer] : peers_) looks_before[key] = peer.looks;
  }
  // Never less than one real millisecond: a poll loop must still let the other side run.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, ms / factor_)));
  if (looks_before.empty()) return;
  {
    // The pause's own length counts; the wait for the peers below does not.
    std::lock_guard lock(mutex_);
    (void)NowLocked();
    ++waiting_for_peers_;
  }
  // Two looks: the first may have come just before what was sent.
  const int64_t give_up = RealMs() + kMaxPeerWaitMs;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      // A peer removed meanwhile counts as having looked; one that joined after the snapshot is
      // not waited for.
      const bool all_looked = std::all_of(looks_before.begin(), looks_before.end(), [&](const auto& before) {
        const auto it = peers_.find(before.first);
        return it == peers_.end() || it->second.looks >= before.second + 2;
      });
      if (all_looked || RealMs() >= give_up) {
        (void)NowLocked();
        --waiting_for_peers_;
        return;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int ScaledRecorderClock::RealWaitMs(int ms) const { return ms <= 0 ? 0 : std::max(1, ms / factor_); }

RecorderClock& Clock() {
  // Loaded once, so that a SetClock(nullptr) on another thread cannot come between the test and
  // the use.
  RecorderClock* clock = Context().clock.load();
  return clock != nullptr ? *clock : SystemInstance();
}

void SetClock(RecorderClock* clock) { Context().clock.store(clock); }

}  // namespace recorder
