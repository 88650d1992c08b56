/*
 * One mutex guards the queue, the results and the counters, and Compress lets go of it only while
 * it deflates. The worker takes pages from the front of the queue and the writer's thread from the
 * back, so the two meet only at the last page.
 */
#include "reports/pdf/page_compressor.h"

#include <zlib.h>

#include <new>
#include <utility>

tvk_PageCompressor::tvk_PageCompressor(tvk_DeflateFunction deflate, size_t pending_bound)
    : deflate_(deflate), pending_bound_(pending_bound), worker_([this] { Work(); }) {}

tvk_PageCompressor::~tvk_PageCompressor() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void tvk_PageCompressor::Submit(int page, std::unique_ptr<tvk_MemoryStream> content) {
  std::unique_lock lock(mutex_);
  // Stays counted while the page is in hand; Compress takes it off when the result is filed.
  pending_bytes_ += content->Count();
  waiting_.push_back(Result{page, 0, std::move(content), {}});
  wake_.notify_one();
  // The newest page is still in this core's cache; the worker keeps to the oldest.
  while (pending_bytes_ > pending_bound_ && !waiting_.empty()) {
    Result job = std::move(waiting_.back());
    waiting_.pop_back();
    Compress(std::move(job), writer_scratch_, lock);
  }
}

std::vector<tvk_PageCompressor::Result> tvk_PageCompressor::TakeDone() {
  const std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

std::vector<tvk_PageCompressor::Result> tvk_PageCompressor::Finish() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!waiting_.empty()) {
      Result job = std::move(waiting_.back());
      waiting_.pop_back();
      Compress(std::move(job), writer_scratch_, lock);
    } else if (in_hand_ == 0) {
      // The writer's own Compress calls have returned by now, so a count above 0 means the worker
      // still holds a page.
      break;
    } else {
      finished_.wait(lock);
    }
  }
  return std::exchange(done_, {});
}

void tvk_PageCompressor::Work() {
  tvk_DeflateScratch scratch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
    // Checked before the queue is looked at, so pages still waiting at destruction are dropped
    // uncompressed.
    if (stop_) return;
    Result job = std::move(waiting_.front());
    waiting_.pop_front();
    Compress(std::move(job), scratch, lock);
    finished_.notify_one();
  }
}

void tvk_PageCompressor::Compress(Result job, tvk_DeflateScratch& scratch,
                                  std::unique_lock<std::mutex>& lock) {
  ++in_hand_;
  lock.unlock();
  // Read before Reset empties the content, so that pending_bytes_ loses exactly what Submit added.
  const size_t count = job.content->Count();
  try {
    job.code = deflate_(job.content->Bytes(), scratch, job.bytes);
  } catch (const std::bad_alloc&) {
    // Runs on the worker, where nothing may throw out.
    job.code = Z_MEM_ERROR;
  }
  if (job.code == Z_OK) job.content->Reset();
  lock.lock();
  --in_hand_;
  pending_bytes_ -= count;
  done_.push_back(std::move(job));
}
