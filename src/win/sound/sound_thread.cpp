/*
 * Runs a worker loop over one queue whose items are either a done notice for on_done_ or a request
 * whose caller waits in RunSync. One mutex guards the queue, the quit flag and the finished flags.
 * The loop and the waiting callers share one condition variable, so notify_all is needed to reach
 * the right one.
 */
#include "win/sound/sound_thread.h"

#include <utility>

namespace sound {
namespace {

thread_local bool tls_sound_thread = false;

}  // namespace

bool OnSoundThread() { return tls_sound_thread; }

SoundThread::SoundThread(std::function<void(WaveHeader*)> on_done) : on_done_(std::move(on_done)) {
  thread_ = std::thread([this] { Loop(); });
}

SoundThread::~SoundThread() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SoundThread::PostDone(WaveHeader* header) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(Item{header, nullptr, nullptr});
  }
  changed_.notify_all();
}

void SoundThread::RunSync(const std::function<void()>& request,
                          const std::function<void(const std::function<bool()>&)>& await_live) {
  // Queued from its own handler, the request would wait for a loop that cannot advance.
  if (IsCurrent()) {
    request();
    return;
  }
  bool finished = false;
  std::unique_lock lock(mutex_);
  // The item points at the caller's request and this local flag, so RunSync must not return before
  // finished is set.
  queue_.push_back(Item{nullptr, &request, &finished});
  changed_.notify_all();
  if (await_live) {
    // The test locks mutex_ itself, and the loop needs it to take the request.
    lock.unlock();
    await_live([&] {
      const std::lock_guard look(mutex_);
      return finished;
    });
    lock.lock();
  }
  changed_.wait(lock, [&] { return finished; });
}

std::vector<WaveHeader*> SoundThread::TakeQueuedDone() {
  std::vector<WaveHeader*> taken;
  const std::lock_guard lock(mutex_);
  for (auto it = queue_.begin(); it != queue_.end();) {
    // Requests stay queued, since their callers still wait for finished.
    if (it->header != nullptr) {
      taken.push_back(it->header);
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

void SoundThread::Loop() {
  tls_sound_thread = true;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (queue_.empty()) return;  // quit with nothing left to do
    const Item item = queue_.front();
    queue_.pop_front();
    // Handlers run unlocked, so they can call PostDone or TakeQueuedDone without deadlock.
    lock.unlock();
    // No exception may leave a thread: a handler that throws is a bug, and the waiting
    // requester must still be released.
    try {
      if (item.request != nullptr) {
        (*item.request)();
      } else {
        on_done_(item.header);
      }
    } catch (...) {
    }
    lock.lock();
    if (item.finished != nullptr) {
      *item.finished = true;
      changed_.notify_all();
    }
  }
}

}  // namespace sound
