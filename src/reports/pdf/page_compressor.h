#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "reports/pdf/memory_stream.h"

// A thread's worst-case output buffer, uninitialised and kept from page to page: only what a page's
// compressed form touches is ever faulted in.
struct tvk_DeflateScratch {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
};

// One compression of a page's content: zlib's code and, for Z_OK, the compressed bytes in out.
// Scratch belongs to the calling thread and is kept from page to page. Runs on two threads at once.
using tvk_DeflateFunction = std::function<int(std::span<const uint8_t> content, tvk_DeflateScratch& scratch,
                                              std::vector<uint8_t>& out)>;

// Compresses finished pages' content while the writer's thread draws the next ones: one worker
// thread takes the pages in order of arrival. The writer never waits for a single page; once more
// than pending_bound bytes of content wait uncompressed, it compresses waiting pages itself, so
// memory stays bounded however long the report; at the end both threads compress what is left.
// Each page is one call of the deflate function on its own content, so which thread did it changes
// no byte. The content is handed over with Submit and comes back only with its result; the worker
// touches nothing else. Called from the writer's thread only; destroying it stops the worker after
// the page in hand and joins it.
class tvk_PageCompressor {
 public:
  struct Result {
    int page = 0;
    int code = 0;
    // Kept on failure (the document then fails and writes nothing); on success emptied, its
    // storage for the next page to take.
    std::unique_ptr<tvk_MemoryStream> content;
    std::vector<uint8_t> bytes;
  };

  // Throws std::system_error when no thread can be started.
  tvk_PageCompressor(tvk_DeflateFunction deflate, size_t pending_bound);
  ~tvk_PageCompressor();
  tvk_PageCompressor(const tvk_PageCompressor&) = delete;
  tvk_PageCompressor& operator=(const tvk_PageCompressor&) = delete;

  void Submit(int page, std::unique_ptr<tvk_MemoryStream> content);
  // The pages compressed since the last call, in order of completion; waits for nothing.
  std::vector<Result> TakeDone();
  // Compresses every waiting page on both threads and returns every result not yet taken.
  std::vector<Result> Finish();

 private:
  void Work();
  // Compresses a job taken off the queue, the lock released meanwhile; files the result.
  void Compress(Result job, tvk_DeflateScratch& scratch, std::unique_lock<std::mutex>& lock);

  const tvk_DeflateFunction deflate_;
  const size_t pending_bound_;
  std::mutex mutex_;
  std::condition_variable wake_;      // the worker: a page waits, or stop
  std::condition_variable finished_;  // the writer: a page in hand was done
  std::deque<Result> waiting_;
  std::vector<Result> done_;
  tvk_DeflateScratch writer_scratch_;
  size_t pending_bytes_ = 0;  // content waiting or in hand
  int in_hand_ = 0;
  bool stop_ = false;
  // Started last, after everything it reads.
  std::thread worker_;
};
