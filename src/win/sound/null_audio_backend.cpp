/*
 * Simulates sound devices without hardware and picks the backend that callers open devices with.
 * An output device hands a written buffer straight back through its done handler and adds its
 * length to the totals of the backend that opened it; while paused it keeps buffers until Restart
 * plays them or Reset returns them. Each device has its own mutex, and playing takes the backend's
 * mutex inside it, so backend code must not call into a device while holding its own lock.
 */
#include "win/sound/null_audio_backend.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "win/win_context.h"
#include "win/win_strings.h"

namespace sound {

// Stays outside the unnamed namespace below because NullAudioBackend names it as a friend, which
// gives it access to AddPlayed. It keeps a reference to the backend, which must therefore outlive
// it.
class NullWaveOut : public WaveOutDevice {
 public:
  NullWaveOut(NullAudioBackend& backend, const WaveFormatEx& format, DoneHandler done)
      : backend_(backend), format_(format), done_(std::move(done)) {}

  MmResult Write(WaveHeader* header) override {
    const std::lock_guard lock(mutex_);
    if (closed_) return kMmInvalParam;
    if (paused_) {
      held_.push_back(header);
      return kMmNoError;
    }
    // The done handler runs inside this call, before Write returns, on the caller's thread.
    Play(header);
    return kMmNoError;
  }
  MmResult Reset(std::vector<WaveHeader*>& returned) override {
    const std::lock_guard lock(mutex_);
    returned.insert(returned.end(), held_.begin(), held_.end());
    held_.clear();
    // Reset also ends a pause, so the next Write plays at once instead of being held.
    paused_ = false;
    return kMmNoError;
  }
  MmResult Pause() override {
    const std::lock_guard lock(mutex_);
    paused_ = true;
    return kMmNoError;
  }
  MmResult Restart() override {
    const std::lock_guard lock(mutex_);
    paused_ = false;
    // Held buffers go back in the order they were written, all under one lock, so no new Write can
    // slip in between.
    for (WaveHeader* header : held_) Play(header);
    held_.clear();
    return kMmNoError;
  }
  MmResult Close() override {
    const std::lock_guard lock(mutex_);
    // Only a pause leaves buffers here, so without one Close succeeds even when Reset was not
    // called.
    if (!held_.empty()) return kWaveStillPlaying;
    closed_ = true;
    return kMmNoError;
  }

 private:
  // Called with the lock held, so a Reset never overtakes a buffer being handed back.
  void Play(WaveHeader* header) {
    backend_.AddPlayed(header->buffer_length, format_.avg_bytes_per_sec);
    // The handler must not call back into this device: mutex_ is already held and is not
    // recursive.
    done_(header);
  }

  NullAudioBackend& backend_;
  WaveFormatEx format_;
  DoneHandler done_;
  std::mutex mutex_;
  std::vector<WaveHeader*> held_;
  bool paused_ = false;
  bool closed_ = false;
};

namespace {

class NullWaveIn : public WaveInDevice {
 public:
  MmResult AddBuffer(WaveHeader* header) override {
    const std::lock_guard lock(mutex_);
    // Nothing is ever recorded, so the buffer comes back from Reset with this zero count.
    header->bytes_recorded = 0;
    held_.push_back(header);
    return kMmNoError;
  }
  MmResult Start() override { return kMmNoError; }
  MmResult Reset(std::vector<WaveHeader*>& returned) override {
    const std::lock_guard lock(mutex_);
    returned.insert(returned.end(), held_.begin(), held_.end());
    held_.clear();
    return kMmNoError;
  }
  MmResult Close() override {
    const std::lock_guard lock(mutex_);
    return held_.empty() ? kMmNoError : kWaveStillPlaying;
  }

 private:
  std::mutex mutex_;
  std::vector<WaveHeader*> held_;
};

}  // namespace

MmResult NullAudioBackend::OpenWaveOut(const WaveFormatEx& format, DoneHandler done,
                                       std::unique_ptr<WaveOutDevice>& device) {
  {
    const std::lock_guard lock(mutex_);
    // Counts output devices only; OpenWaveIn leaves the counter alone.
    ++devices_opened_;
  }
  device = std::make_unique<NullWaveOut>(*this, format, std::move(done));
  return kMmNoError;
}

MmResult NullAudioBackend::OpenWaveIn(const WaveFormatEx& format, DoneHandler done,
                                      std::unique_ptr<WaveInDevice>& device) {
  device = std::make_unique<NullWaveIn>();
  return kMmNoError;
}

void NullAudioBackend::AddPlayed(uint64_t bytes, uint32_t bytes_per_second) {
  const std::lock_guard lock(mutex_);
  played_bytes_ += bytes;
  // Milliseconds add up as a double so that the fractions of short buffers are not lost: 100 bytes
  // at 44100 bytes per second add about 2.27 ms. A rate of 0 adds bytes but no time.
  if (bytes_per_second > 0) played_ms_ += static_cast<double>(bytes) * 1000.0 / bytes_per_second;
}

uint64_t NullAudioBackend::PlayedBytes() const {
  const std::lock_guard lock(mutex_);
  return played_bytes_;
}

int64_t NullAudioBackend::PlayedMs() const {
  const std::lock_guard lock(mutex_);
  return std::llround(played_ms_);
}

int NullAudioBackend::DevicesOpened() const {
  const std::lock_guard lock(mutex_);
  return devices_opened_;
}

std::string AudioBackend::ErrorText(MmResult code) const {
  switch (code) {
    case kMmNoError:
      return win::WindowSystemText(win::kIdsSoundNoError);
    case kMmBadDeviceId:
      return win::WindowSystemText(win::kIdsSoundBadDeviceId);
    case kMmNoDriver:
      return win::WindowSystemText(win::kIdsSoundNoDriver);
    case kMmNoMem:
      return win::WindowSystemText(win::kIdsSoundNoMemory);
    case kMmInvalParam:
      return win::WindowSystemText(win::kIdsSoundInvalidParameter);
    case kWaveBadFormat:
      return win::WindowSystemText(win::kIdsSoundBadFormat);
    case kWaveStillPlaying:
      return win::WindowSystemText(win::kIdsSoundStillPlaying);
    // kMmError has no text of its own and lands here with the unknown codes.
    default:
      return win::WindowSystemText(win::kIdsSoundUndefined);
  }
}

AudioBackend& CurrentAudioBackend() {
  win::WinContext& context = win::Context();
  AudioBackend* backend = context.audio_backend.load();
  // The fallback belongs to the context, so its totals carry on across calls instead of starting
  // anew.
  return backend != nullptr ? *backend : context.null_audio_backend;
}

void SetAudioBackend(AudioBackend* backend) { win::Context().audio_backend.store(backend); }

}  // namespace sound
