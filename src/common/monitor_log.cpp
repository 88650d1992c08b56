/*
 * Keeps a log of fixed-size records in a file whose name is derived from another path. A writing
 * log queues records in buffer_ and passes the oldest on to the writer once the queue is full; the
 * destructor writes the rest and commits. A reading log uses file_ instead, and ReadRecord serves
 * both kinds. Encode and Decode mirror each other's byte offsets, so a change in one needs the
 * same change in the other.
 */
#include "common/monitor_log.h"

#include <cstring>
#include <limits>

#include "platform/archive.h"
#include "platform/atomic_file_writer.h"
#include "platform/file_system.h"
#include "platform/io_error.h"

namespace {

void Put16(uint8_t* out, int16_t value) { platform::StoreLE16(out, static_cast<uint16_t>(value)); }

int16_t Get16(const uint8_t* in) { return static_cast<int16_t>(platform::LoadLE16(in)); }

// run1.dat becomes run1.MON; a path shorter than three characters is kept whole, so ab gives
// abMON.
std::filesystem::path MonitorName(const std::filesystem::path& path) {
  std::string name = path.string();
  if (name.size() >= 3) name.resize(name.size() - 3);
  return name + "MON";
}

}  // namespace

std::array<uint8_t, TMonitorLog::kRecordSize> TMonitorLog::Encode(const TMonitorRecord& record) {
  std::array<uint8_t, kRecordSize> bytes{};
  for (size_t i = 0; i < 8; ++i) Put16(&bytes[2 * i], record.first[i]);
  Put16(&bytes[16], record.value_a);
  Put16(&bytes[18], record.value_b);
  // The double travels as its 64-bit pattern, lowest byte first from offset 20, so the file does
  // not depend on the machine's byte order.
  uint64_t bits = 0;
  std::memcpy(&bits, &record.value_c, sizeof bits);
  for (size_t i = 0; i < 8; ++i) bytes[20 + i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t i = 0; i < 8; ++i) Put16(&bytes[28 + 2 * i], record.second[i]);
  Put16(&bytes[44], record.last);
  return bytes;
}

TMonitorRecord TMonitorLog::Decode(const std::array<uint8_t, kRecordSize>& bytes) {
  TMonitorRecord record;
  for (size_t i = 0; i < 8; ++i) record.first[i] = Get16(&bytes[2 * i]);
  record.value_a = Get16(&bytes[16]);
  record.value_b = Get16(&bytes[18]);
  uint64_t bits = 0;
  for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(bytes[20 + i]) << (8 * i);
  std::memcpy(&record.value_c, &bits, sizeof bits);
  for (size_t i = 0; i < 8; ++i) record.second[i] = Get16(&bytes[28 + 2 * i]);
  record.last = Get16(&bytes[44]);
  return record;
}

TMonitorLog::TMonitorLog(const std::filesystem::path& path, bool write) : file_name_(MonitorName(path)) {
  if (!write) {
    // Beside a recording from outside: a pipe under the log's name is refused, not waited on.
    file_ = platform::OpenRegularForReading(file_name_);
    return;
  }
  try {
    writer_ = std::make_unique<platform::AtomicFileWriter>(file_name_);
  } catch (const platform::IoError&) {
    // A log that cannot be written ignores additions.
  }
}

TMonitorLog::~TMonitorLog() {
  if (writer_ != nullptr) {
    // Oldest first, so that the records keep the order in which they were added.
    while (!buffer_.empty()) {
      WriteAtEnd(buffer_.front());
      buffer_.pop_front();
    }
    // A log that could not be written completely leaves the file of the name as it was; the
    // writer removes its temp file then.
    if (!write_failed_) {
      try {
        writer_->Commit();
      } catch (const platform::IoError&) {
      }
    }
    return;
  }
  if (file_ != nullptr) std::fclose(file_);
}

bool TMonitorLog::WriteAtEnd(const TMonitorRecord& record) {
  const std::array<uint8_t, kRecordSize> bytes = Encode(record);
  try {
    writer_->Write(bytes);
  } catch (const platform::IoError&) {
    // Never cleared: one failed record is enough to keep the destructor from committing.
    write_failed_ = true;
    return false;
  }
  return true;
}

size_t TMonitorLog::AddRecord(const TMonitorRecord& record) {
  if (writer_ == nullptr) return 0;
  buffer_.push_back(record);
  // The 50th addition writes the first record and returns 49, and the count stays there with each
  // further one.
  if (buffer_.size() >= kBufferRecords) {
    WriteAtEnd(buffer_.front());
    buffer_.pop_front();
  }
  return buffer_.size();
}

TMonitorRecord TMonitorLog::ReadRecord(int64_t n) {
  // Keeps the offset within long for fseek: with a 32-bit long the largest n is 46684427.
  if (!IsOpen() || n < 0 || n > std::numeric_limits<long>::max() / static_cast<int64_t>(kRecordSize))
    return {};
  std::array<uint8_t, kRecordSize> bytes{};
  const int64_t offset = n * static_cast<int64_t>(kRecordSize);
  // Records still in buffer_ are not looked up here, only those already handed to the writer.
  if (writer_ != nullptr) {
    try {
      if (writer_->ReadAt(static_cast<uint64_t>(offset), bytes) != bytes.size()) return {};
    } catch (const platform::IoError&) {
      return {};
    }
    return Decode(bytes);
  }
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    return {};
  }
  return Decode(bytes);
}
