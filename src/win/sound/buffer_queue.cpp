/*
 * Passes block pointers between threads in first-in, first-out order under one mutex.
 */
#include "win/sound/buffer_queue.h"

bool TBufferQueue::Push(TAudioBuffer* buffer) {
  {
    const std::lock_guard lock(mutex_);
    if (buffers_.size() >= kMaxCount) return false;
    buffers_.push_back(buffer);
  }
  available_.notify_one();
  return true;
}

TAudioBuffer* TBufferQueue::Pop() {
  std::unique_lock lock(mutex_);
  // The predicate is rechecked after every wake-up, so a spurious one never reaches front() on an
  // empty deque.
  available_.wait(lock, [this] { return !buffers_.empty(); });
  TAudioBuffer* buffer = buffers_.front();
  buffers_.pop_front();
  return buffer;
}

size_t TBufferQueue::Count() const {
  const std::lock_guard lock(mutex_);
  return buffers_.size();
}
