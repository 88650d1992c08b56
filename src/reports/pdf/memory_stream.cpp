/*
 * Collects bytes in a growing heap buffer and saves them to a file or to standard output. A zero
 * byte, not counted, follows the contents, so each size check asks for one byte more. Append and
 * Reserve enlarge the buffer through Grow; the free functions wrap the class, and both save
 * functions end in tvk_savePiecesToFile.
 */
#include "reports/pdf/memory_stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/archive.h"
#include "platform/io_error.h"
#include "reports/pdf/pdf_document.h"

namespace {

constexpr size_t kInitialCapacity = 256;
constexpr size_t kStep = 65536;

}  // namespace

tvk_MemoryStream::tvk_MemoryStream() { Grow(1); }

tvk_MemoryStream::~tvk_MemoryStream() { std::free(buffer_); }

// Doubles from 256 up to 65536, then adds half the capacity rounded down to whole steps, but at
// least one step: 65536, 131072, 196608, 262144, 393216.
void tvk_MemoryStream::Grow(size_t needed) {
  size_t capacity = capacity_;
  if (buffer_ == nullptr) capacity = kInitialCapacity;
  while (capacity < needed) {
    if (capacity < kStep) {
      capacity *= 2;
    } else {
      const size_t half = capacity / 2 / kStep * kStep;
      capacity += half > kStep ? half : kStep;
    }
  }
  if (buffer_ != nullptr && capacity == capacity_) return;
  auto* grown = static_cast<uint8_t*>(std::realloc(buffer_, capacity));
  // A failed realloc leaves the old block alive, and the members change only afterwards, so the
  // stream keeps its contents.
  if (grown == nullptr) throw std::bad_alloc();
  buffer_ = grown;
  capacity_ = capacity;
  if (count_ == 0) buffer_[0] = 0;
}

// bytes must not point into this stream's own buffer, which Grow may move. 255 bytes just fit an
// empty stream of 256; one more doubles it.
void tvk_MemoryStream::Append(const void* bytes, size_t count) {
  if (count_ + 1 + count > capacity_) Grow(count_ + 1 + count);
  if (count > 0) std::memcpy(buffer_ + count_, bytes, count);
  count_ += count;
  buffer_[count_] = 0;
}

// count is the total size to make room for, not an addition to the present contents.
void tvk_MemoryStream::Reserve(size_t count) {
  if (count + 1 > capacity_) Grow(count + 1);
}

// Keeps the capacity for refilling, whereas Release goes back to a small new buffer.
void tvk_MemoryStream::Reset() {
  count_ = 0;
  buffer_[0] = 0;
}

void tvk_MemoryStream::Release() {
  std::free(buffer_);
  buffer_ = nullptr;
  count_ = 0;
  capacity_ = 0;
  Grow(1);
}

std::unique_ptr<tvk_MemoryStream> tvk_newStream() { return std::make_unique<tvk_MemoryStream>(); }

void tvk_resetStream(tvk_MemoryStream* stream) {
  if (stream != nullptr) stream->Reset();
}

void tvk_freeStream(std::unique_ptr<tvk_MemoryStream>& stream) { stream.reset(); }

int tvk_appendToStream(tvk_MemoryStream& stream, const void* bytes, size_t count) {
  stream.Append(bytes, count);
  return 0;
}

int tvk_appendByte(uint8_t byte, tvk_MemoryStream& stream) {
  stream.Append(&byte, 1);
  return 1;
}

size_t tvk_appendText(std::string_view text, tvk_MemoryStream& stream) {
  stream.Append(text);
  return text.size();
}

// Each out pointer may be null. The bytes pointer holds only until the buffer is next moved or
// freed.
void tvk_streamContents(const tvk_MemoryStream& stream, const uint8_t** bytes, size_t* count,
                        size_t* capacity) {
  if (bytes != nullptr) *bytes = stream.Data();
  if (count != nullptr) *count = stream.Count();
  if (capacity != nullptr) *capacity = stream.Capacity();
}

int tvk_saveStreamToFile(const tvk_MemoryStream& stream, std::string_view file_name) {
  const std::span<const uint8_t> bytes = stream.Bytes();
  return tvk_savePiecesToFile(std::span(&bytes, 1), file_name);
}

int tvk_savePiecesToFile(std::span<const std::span<const uint8_t>> pieces, std::string_view file_name) {
  if (file_name == "-") {
    // After a failed piece the others are still written; any failure gives 1, while a failed file
    // gives -1.
    bool written = true;
    for (const std::span<const uint8_t> piece : pieces)
      written = std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size() && written;
    std::fflush(stdout);
    return written ? 0 : 1;
  }
  try {
    platform::WritePiecesAtomic(std::string(file_name), pieces);
  } catch (const platform::IoError& e) {
    tvk_reportError(1, tvk_writerName(), "Cannot open output file: %s (%s)", std::string(file_name).c_str(),
                    e.fault().c_str());
    return -1;
  }
  return 0;
}
