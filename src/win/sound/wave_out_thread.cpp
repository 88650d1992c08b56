/*
 * Plays sound by passing three buffers back and forth between a data callback and a wave-out
 * device. Start, Stop, Pause and Continue run their work on the sound thread, which also handles
 * the returned buffers in OnWOM_DONE. DoStart fills and writes the first buffers; after that each
 * returned buffer is refilled until the callback gives nothing, the device fails or Stop is
 * called. The last buffer to come back then closes the device. The data callback must be set
 * before Start, and other threads read the state through the atomic copies.
 */
#include "win/sound/wave_out_thread.h"

#include <algorithm>
#include <string>
#include <utility>

#include "win/sound/null_audio_backend.h"
#include "win/sound/sound_message.h"

namespace {

constexpr int kBuffersInFlight = 3;

}  // namespace

TWaveOutThread::TWaveOutThread(sound::AudioBackend* backend)
    : backend_(backend), thread_([this](sound::WaveHeader* header) { OnWOM_DONE(header); }) {}

TWaveOutThread::~TWaveOutThread() {
  Stop();
  // A failed playback gets its buffers back one by one, from the device's own thread: the device
  // is closed here with whatever it still holds, as a notice must not reach a thread that is gone.
  thread_.RunSync([this] {
    if (!device_) return;
    TakeBuffersBack();
    // Tested again because the last buffer taken back may already have closed the device in
    // OnWOM_DONE.
    if (device_) CloseDevice();
  });
}

void TWaveOutThread::SetDataCallback(DataCallback callback) {
  thread_.RunSync([&] { callback_ = std::move(callback); });
}

void TWaveOutThread::SetFailureCallback(std::function<void()> callback) {
  thread_.RunSync([&] { failure_callback_ = std::move(callback); });
}

bool TWaveOutThread::Start(const TWaveFormat* format) {
  bool result = false;
  sound::AudioBackend& backend = backend_ != nullptr ? *backend_ : sound::CurrentAudioBackend();
  thread_.RunSync([&] { DoStart(format, result); },
                  [&backend](const std::function<bool()>& done) { backend.AwaitStart(done); });
  return result;
}

void TWaveOutThread::Stop() {
  thread_.RunSync([this] { DoStop(); });
}

bool TWaveOutThread::Pause() {
  bool result = true;
  thread_.RunSync([&] {
    // With nothing playing there is nothing to pause, and the call counts as a success.
    if (!started_) return;
    if (const sound::MmResult code = device_->Pause()) {
      Report(code, "in Pause()");
      result = false;
    }
  });
  return result;
}

bool TWaveOutThread::Continue() {
  bool result = true;
  thread_.RunSync([&] {
    if (!started_) return;
    if (const sound::MmResult code = device_->Restart()) {
      Report(code, "in Continue()");
      result = false;
    }
  });
  return result;
}

void TWaveOutThread::WaitUntilIdle() {
  std::unique_lock lock(idle_mutex_);
  // The flag changes under idle_mutex_, so a close between this test and the sleep cannot be
  // missed.
  idle_.wait(lock, [this] { return !device_open_flag_.load(); });
}

void TWaveOutThread::DoStart(const TWaveFormat* format, bool& result) {
  if (started_ || !callback_) return;
  if (format != nullptr) TWaveFormat::operator=(*format);
  // A device still open here lost buffers to a broken backend; it is given up.
  if (device_) CloseDevice();
  sound::AudioBackend& backend = backend_ != nullptr ? *backend_ : sound::CurrentAudioBackend();
  // The device's notice just posts the header; the refill runs later through the handler given to
  // thread_ in the constructor.
  if (const sound::MmResult code = backend.OpenWaveOut(
          format_, [this](sound::WaveHeader* header) { thread_.PostDone(header); }, device_)) {
    device_.reset();
    Report(code, "in start()");
    return;
  }
  // Set before the first write, because Fail skips the failure callback when the thread is not
  // started.
  started_ = true;
  ending_ = false;
  failed_ = false;
  PublishState();
  const int32_t bytes = BufferBytes();
  for (int i = 0; i < kBuffersInFlight && !ending_; ++i) {
    auto buffer = std::make_unique<OutBuffer>();
    buffer->block = std::make_unique<TAudioBuffer>(bytes, true);
    if (buffer->block->data == nullptr) break;
    // The device hands back a bare header, and OnWOM_DONE finds the buffer through this pointer.
    // The OutBuffer lives on the heap, so its address holds while buffers_ grows.
    buffer->header.user = buffer.get();
    TAudioBuffer view(buffer->block->data, bytes);
    callback_(view);
    // A block left empty is not written: the end is reached.
    if (view.size <= 0) {
      ending_ = true;
      break;
    }
    buffer->header.data = buffer->block->data;
    // A callback that claims 2500 bytes of a 2000-byte block gets 2000 played.
    buffer->header.buffer_length = static_cast<uint32_t>(std::min(view.size, bytes));
    OutBuffer& added = *buffer;
    buffers_.push_back(std::move(buffer));
    if (!AddOutputBufferToQueue(added)) FreeBuffer(&added);
  }
  // Nothing is out, for instance because the callback was empty at its first call. No notice will
  // come to close the device, so it is closed here; Start still returns true.
  if (buffers_out_ == 0) {
    started_ = false;
    CloseDevice();
  }
  PublishState();
  result = true;
}

void TWaveOutThread::DoStop() {
  if (!started_) return;
  // Cleared before the buffers are taken back, so that OnWOM_DONE frees them instead of asking the
  // callback for more sound.
  started_ = false;
  ending_ = false;
  if (const sound::MmResult code = TakeBuffersBack()) {
    Report(code, "in stop()");
    started_ = true;  // the device may still play; the thread stays started
    PublishState();
    return;
  }
  if (device_) CloseDevice();
  PublishState();
}

sound::MmResult TWaveOutThread::TakeBuffersBack() {
  std::vector<sound::WaveHeader*> returned;
  if (const sound::MmResult code = device_->Reset(returned)) return code;
  for (sound::WaveHeader* header : returned) OnWOM_DONE(header);
  // Notices posted but not yet handled still count in buffers_out_. With three out, two from Reset
  // and one queued, the count reaches 0 here and OnWOM_DONE closes the device.
  for (sound::WaveHeader* header : thread_.TakeQueuedDone()) OnWOM_DONE(header);
  return sound::kMmNoError;
}

void TWaveOutThread::OnWOM_DONE(sound::WaveHeader* header) {
  auto* buffer = static_cast<OutBuffer*>(header->user);
  --buffers_out_;
  if (header->error != sound::kMmNoError) Fail(header->error, "in OnWOM_DONE()");
  if (started_ && !ending_) {
    // The callback resizes view, not the block, so the block's size remains the capacity for the
    // next round.
    const int32_t capacity = buffer->block->size;
    TAudioBuffer view(buffer->block->data, capacity);
    callback_(view);
    if (view.size > 0) {
      header->buffer_length = static_cast<uint32_t>(std::min(view.size, capacity));
      if (AddOutputBufferToQueue(*buffer)) {
        PublishState();
        return;
      }
    } else {
      ending_ = true;
    }
  }
  FreeBuffer(buffer);
  // If the callback ends with three buffers out, the first return sets ending_ and leaves two, the
  // next leaves one, and the third closes the device.
  if (buffers_out_ == 0 && device_ && (!started_ || ending_)) {
    started_ = false;
    ending_ = false;
    CloseDevice();
  }
  PublishState();
}

bool TWaveOutThread::AddOutputBufferToQueue(OutBuffer& buffer) {
  // Clears the result of the last trip, which OnWOM_DONE would otherwise take for a new failure.
  buffer.header.error = sound::kMmNoError;
  if (const sound::MmResult code = device_->Write(&buffer.header)) {
    Fail(code, "in AddOutputBufferToQueue()");
    return false;
  }
  ++buffers_out_;
  return true;
}

// A device that stops taking sound (its sound server went away) ends the playback: said once,
// the buffers still out are freed as they come back and the device is closed after the last.
void TWaveOutThread::Fail(sound::MmResult code, const char* place) {
  if (failed_) return;
  failed_ = true;
  Report(code, place);
  // An error met while stopping is reported, but the failure callback stays silent.
  if (!started_) return;
  started_ = false;
  ending_ = false;
  if (failure_callback_) failure_callback_();
}

void TWaveOutThread::FreeBuffer(OutBuffer* buffer) {
  std::erase_if(buffers_, [buffer](const std::unique_ptr<OutBuffer>& b) { return b.get() == buffer; });
}

void TWaveOutThread::CloseDevice() {
  // The device is closed and released before buffers_ is cleared, since the headers it was given
  // live in those buffers.
  if (const sound::MmResult code = device_->Close()) Report(code, "in stop()");
  device_.reset();
  buffers_.clear();
  buffers_out_ = 0;
  // Published before waiters wake, so a waiter never sees the device closed but still started.
  started_flag_.store(started_);
  buffers_out_flag_.store(0);
  {
    const std::lock_guard lock(idle_mutex_);
    device_open_flag_.store(false);
  }
  idle_.notify_all();
}

void TWaveOutThread::PublishState() {
  started_flag_.store(started_);
  buffers_out_flag_.store(buffers_out_);
  const std::lock_guard lock(idle_mutex_);
  device_open_flag_.store(device_ != nullptr);
  if (!device_) idle_.notify_all();
}

void TWaveOutThread::Report(sound::MmResult code, const char* place) {
  sound::AudioBackend& backend = backend_ != nullptr ? *backend_ : sound::CurrentAudioBackend();
  const std::string text = backend.ErrorText(code).substr(0, 100);
  ShowSoundMessage("WAVEOUT:%x:%s %s", code, text.c_str(), place);
}
