#include "reports/pdf/page_compressor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> ZlibLevel1(std::span<const uint8_t> content) {
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), 1), Z_OK);
  out.resize(size);
  return out;
}

std::unique_ptr<tvk_MemoryStream> PageContent(int page, size_t bytes) {
  auto content = tvk_newStream();
  std::string line;
  for (int i = 0; content->Count() < bytes; ++i) {
    line =
        std::to_string(page) + " " + std::to_string(i % 977) + "." + std::to_string((i * page) % 89) + " l\n";
    content->Append(line);
  }
  return content;
}

// Holds the worker in its first page until the writer's thread has compressed release_after pages
// itself, or until Release: what the writer does meanwhile cannot be the worker's doing.
class WorkerGate {
 public:
  explicit WorkerGate(int release_after) : release_after_(release_after) {}

  tvk_DeflateFunction Deflate() {
    return [this](std::span<const uint8_t> content, tvk_DeflateScratch&, std::vector<uint8_t>& out) {
      std::unique_lock lock(mutex_);
      if (std::this_thread::get_id() == writer_) {
        ++writer_pages_;
        changed_.notify_all();
      } else {
        worker_busy_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_ || writer_pages_ >= release_after_; });
      }
      lock.unlock();
      out = ZlibLevel1(content);
      return Z_OK;
    };
  }
  void AwaitWorkerBusy() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return worker_busy_; });
  }
  void Release() {
    const std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const std::thread::id writer_ = std::this_thread::get_id();
  const int release_after_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int writer_pages_ = 0;
  bool worker_busy_ = false;
  bool released_ = false;
};

std::vector<int> PagesOf(const std::vector<tvk_PageCompressor::Result>& results) {
  std::vector<int> pages;
  for (const auto& r : results) pages.push_back(r.page);
  return pages;
}

// The worker is held in page 1 throughout: past the bound the writer compresses each new page
// itself instead of waiting; below it pages wait, and at the end the writer compresses the waiting
// ones while the worker still holds its page. Either way each page's bytes are its content
// compressed alone.
TEST(tvk_PageCompressor, WriterCompressesItselfPastTheBoundAndAtTheEndWithoutWaiting) {
  constexpr size_t kPage = 200000;
  struct Case {
    const char* name;
    size_t bound;
    int pages;
    int release_after;  // pages the writer compresses before the worker may go on
    std::vector<int> done_before_finish;
  };
  const Case cases[] = {
      {"past the bound", kPage * 3 / 2, 5, INT_MAX, {2, 3, 4, 5}},
      {"below the bound", kPage * 10, 4, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkerGate gate(c.release_after);
    std::map<int, std::vector<uint8_t>> want;
    std::map<int, size_t> sizes;
    tvk_PageCompressor compressor(gate.Deflate(), c.bound);
    for (int page = 1; page <= c.pages; ++page) {
      auto content = PageContent(page, kPage);
      want[page] = ZlibLevel1(content->Bytes());
      compressor.Submit(page, std::move(content));
      if (page == 1) gate.AwaitWorkerBusy();
    }
    EXPECT_EQ(PagesOf(compressor.TakeDone()), c.done_before_finish);
    if (c.release_after == INT_MAX) gate.Release();
    std::vector<tvk_PageCompressor::Result> results = compressor.Finish();
    if (!c.done_before_finish.empty()) {
      ASSERT_EQ(PagesOf(results), std::vector<int>{1});
    }
    ASSERT_EQ(results.size() + c.done_before_finish.size(), static_cast<size_t>(c.pages));
    for (const auto& r : results) {
      EXPECT_EQ(r.code, Z_OK);
      EXPECT_EQ(r.bytes, want[r.page]) << "page " << r.page;
      EXPECT_EQ(r.content->Count(), 0u);
    }
    EXPECT_TRUE(compressor.TakeDone().empty());
  }
}

// A failure comes back with the page's content untouched; the other pages are compressed.
TEST(tvk_PageCompressor, FailureReturnsTheContent) {
  const auto deflate = [](std::span<const uint8_t> content, tvk_DeflateScratch&, std::vector<uint8_t>& out) {
    if (content[0] == '2') return Z_MEM_ERROR;
    out = ZlibLevel1(content);
    return Z_OK;
  };
  tvk_PageCompressor compressor(deflate, 0);
  for (int page = 1; page <= 3; ++page) compressor.Submit(page, PageContent(page, 1000));
  std::vector<tvk_PageCompressor::Result> results = compressor.TakeDone();
  for (auto& r : compressor.Finish()) results.push_back(std::move(r));
  ASSERT_EQ(results.size(), 3u);
  for (const auto& r : results) {
    SCOPED_TRACE(r.page);
    EXPECT_EQ(r.code, r.page == 2 ? Z_MEM_ERROR : Z_OK);
    EXPECT_EQ(r.content->Count() == 0, r.page != 2);
    if (r.page == 2) {
      EXPECT_EQ(r.content->Text(), PageContent(2, 1000)->Text());
    }
  }
}

}  // namespace
