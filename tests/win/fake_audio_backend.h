/*
 * Replaces the sound devices so that a test, not a clock, decides when buffers come back. The code
 * under test opens a device and gives it headers, which wait in a queue in the order given. The
 * test then releases the oldest one, as played, failed or filled with recorded bytes, and the
 * handler stored at opening is told. The devices hold no state of their own: they work on the
 * queues of the backend that made them, under its one mutex.
 */
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "win/sound/audio_backend.h"

namespace dialogs_test {

// A sound backend whose devices keep every buffer until the test lets them go, so a test decides
// exactly when the sound thread gets its notices. Open can be made to fail.
class ManualAudioBackend : public sound::AudioBackend {
 public:
  struct Written {
    std::vector<uint8_t> bytes;
  };

  sound::MmResult OpenWaveOut(const sound::WaveFormatEx& format, sound::DoneHandler done,
                              std::unique_ptr<sound::WaveOutDevice>& device) override {
    const std::lock_guard lock(mutex_);
    // A failed open returns before anything is stored, so device, the handler and the counters
    // stay as they were.
    if (open_error_ != 0) return open_error_;
    ++opened_;
    open_ = true;
    format_ = format;
    done_ = std::move(done);
    device = std::make_unique<Out>(*this);
    return sound::kMmNoError;
  }
  sound::MmResult OpenWaveIn(const sound::WaveFormatEx& format, sound::DoneHandler done,
                             std::unique_ptr<sound::WaveInDevice>& device) override {
    const std::lock_guard lock(mutex_);
    if (open_error_ != 0) return open_error_;
    in_done_ = std::move(done);
    device = std::make_unique<In>(*this);
    return sound::kMmNoError;
  }

  // The code applies to later opens of both kinds until it is changed; 0 lets them succeed again.
  void FailOpen(sound::MmResult code) {
    const std::lock_guard lock(mutex_);
    open_error_ = code;
  }

  // Output: waits until the device holds count buffers.
  void WaitHeld(size_t count) {
    std::unique_lock lock(mutex_);
    // The number must match exactly and there is no time limit: a wait for 2 while 3 are held goes
    // on until one is released.
    changed_.wait(lock, [&] { return held_.size() == count; });
  }
  // Output: hands the oldest held buffer back as played.
  void CompleteOne() {
    const std::lock_guard lock(mutex_);
    if (held_.empty()) return;
    sound::WaveHeader* header = held_.front();
    held_.pop_front();
    // The handler runs with mutex_ held. It may pass the header on, but must not call this backend
    // or its devices on the same thread, which would lock the mutex twice.
    done_(header);
    changed_.notify_all();
  }
  // Output: hands the oldest held buffer back unplayed, as a device that lost its output does.
  void FailOne(sound::MmResult code) {
    const std::lock_guard lock(mutex_);
    if (held_.empty()) return;
    sound::WaveHeader* header = held_.front();
    held_.pop_front();
    // Set before the handler runs, so the receiver finds the error in the header.
    header->error = code;
    done_(header);
    changed_.notify_all();
  }
  size_t Held() const {
    const std::lock_guard lock(mutex_);
    return held_.size();
  }
  bool Open() const {
    const std::lock_guard lock(mutex_);
    return open_;
  }
  int Opened() const {
    const std::lock_guard lock(mutex_);
    return opened_;
  }
  std::vector<Written> WrittenBuffers() const {
    const std::lock_guard lock(mutex_);
    return written_;
  }
  sound::WaveFormatEx Format() const {
    const std::lock_guard lock(mutex_);
    return format_;
  }

  // Input: waits until the device holds count empty buffers, then fills the oldest with bytes
  // and hands it back.
  void WaitInHeld(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return in_held_.size() == count; });
  }
  void Record(const std::vector<uint8_t>& bytes) {
    const std::lock_guard lock(mutex_);
    if (in_held_.empty()) return;
    sound::WaveHeader* header = in_held_.front();
    in_held_.pop_front();
    // A buffer takes at most its own length: 10 bytes recorded into a buffer of 4 store 4 and drop
    // the other 6, and bytes_recorded says 4.
    const size_t n = std::min<size_t>(bytes.size(), header->buffer_length);
    std::copy_n(bytes.begin(), n, header->data);
    header->bytes_recorded = static_cast<uint32_t>(n);
    in_done_(header);
    changed_.notify_all();
  }

 private:
  class Out : public sound::WaveOutDevice {
   public:
    explicit Out(ManualAudioBackend& b) : b_(b) {}
    sound::MmResult Write(sound::WaveHeader* header) override {
      const std::lock_guard lock(b_.mutex_);
      // The bytes are copied now, so the record stays right when the caller reuses the buffer
      // later.
      b_.written_.push_back({std::vector<uint8_t>(header->data, header->data + header->buffer_length)});
      b_.held_.push_back(header);
      b_.changed_.notify_all();
      return sound::kMmNoError;
    }
    // Held buffers go back through returned, oldest first, and the done handler is not called for
    // them.
    sound::MmResult Reset(std::vector<sound::WaveHeader*>& returned) override {
      const std::lock_guard lock(b_.mutex_);
      returned.insert(returned.end(), b_.held_.begin(), b_.held_.end());
      b_.held_.clear();
      b_.changed_.notify_all();
      return sound::kMmNoError;
    }
    sound::MmResult Pause() override { return sound::kMmNoError; }
    sound::MmResult Restart() override { return sound::kMmNoError; }
    sound::MmResult Close() override {
      const std::lock_guard lock(b_.mutex_);
      // A device that still holds buffers stays open, so the caller has to get them back by
      // completion or Reset before closing.
      if (!b_.held_.empty()) return sound::kWaveStillPlaying;
      b_.open_ = false;
      return sound::kMmNoError;
    }

   private:
    // Only a reference is kept, so the backend must outlive its devices.
    ManualAudioBackend& b_;
  };
  class In : public sound::WaveInDevice {
   public:
    explicit In(ManualAudioBackend& b) : b_(b) {}
    sound::MmResult AddBuffer(sound::WaveHeader* header) override {
      const std::lock_guard lock(b_.mutex_);
      b_.in_held_.push_back(header);
      b_.changed_.notify_all();
      return sound::kMmNoError;
    }
    sound::MmResult Start() override { return sound::kMmNoError; }
    sound::MmResult Reset(std::vector<sound::WaveHeader*>& returned) override {
      const std::lock_guard lock(b_.mutex_);
      returned.insert(returned.end(), b_.in_held_.begin(), b_.in_held_.end());
      b_.in_held_.clear();
      return sound::kMmNoError;
    }
    sound::MmResult Close() override { return sound::kMmNoError; }

   private:
    ManualAudioBackend& b_;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  sound::MmResult open_error_ = 0;
  sound::DoneHandler done_;
  sound::DoneHandler in_done_;
  std::deque<sound::WaveHeader*> held_;
  std::deque<sound::WaveHeader*> in_held_;
  // Not cleared on open or close, so it runs on across output devices opened one after another.
  std::vector<Written> written_;
  sound::WaveFormatEx format_;
  bool open_ = false;
  // Counts successful output opens only; closing does not lower it.
  int opened_ = 0;
};

}  // namespace dialogs_test
