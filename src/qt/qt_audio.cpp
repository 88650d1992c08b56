#include "qt/qt_audio.h"

#include <pulse/pulseaudio.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/resources.h"
#include "qt/live_wait.h"
#include "win/win_strings.h"

namespace qthost {

// WaveOutQueue

sound::MmResult WaveOutQueue::Write(sound::WaveHeader* header) {
  const std::lock_guard lock(mutex_);
  if (failed_ != sound::kMmNoError) return failed_;
  queue_.push_back(header);
  mode_ = Mode::kSound;
  written_ = true;
  return sound::kMmNoError;
}

bool WaveOutQueue::Drain(int64_t silence_bytes) {
  const std::lock_guard lock(mutex_);
  if (mode_ != Mode::kSound || !written_ || failed_ != sound::kMmNoError) return false;
  mode_ = Mode::kDraining;
  silence_left_ = silence_bytes;
  return true;
}

bool WaveOutQueue::Drained() const {
  const std::lock_guard lock(mutex_);
  return mode_ == Mode::kDraining && silence_left_ <= 0;
}

void WaveOutQueue::Fail(sound::MmResult code) {
  const std::lock_guard lock(mutex_);
  failed_ = code;
  mode_ = Mode::kSilence;
  for (sound::WaveHeader* header : queue_) {
    header->error = code;
    done_(header);
  }
  queue_.clear();
  offset_ = 0;
}

int64_t WaveOutQueue::Read(char* bytes, int64_t count) {
  const std::lock_guard lock(mutex_);
  int64_t filled = 0;
  while (filled < count && !queue_.empty()) {
    sound::WaveHeader* front = queue_.front();
    const int64_t left = static_cast<int64_t>(front->buffer_length) - offset_;
    const int64_t n = std::min(left, count - filled);
    if (n > 0) std::memcpy(bytes + filled, front->data + offset_, static_cast<size_t>(n));
    filled += n;
    offset_ += static_cast<uint32_t>(n);
    if (offset_ >= front->buffer_length) {
      queue_.pop_front();
      offset_ = 0;
      done_(front);
    }
  }
  int64_t silence = 0;
  if (mode_ == Mode::kSilence) silence = count - filled;
  if (mode_ == Mode::kDraining) {
    silence = std::min(count - filled, silence_left_);
    silence_left_ -= silence;
  }
  if (silence > 0) std::memset(bytes + filled, silence_, static_cast<size_t>(silence));
  return filled + silence;
}

void WaveOutQueue::Reset(std::vector<sound::WaveHeader*>& returned) {
  const std::lock_guard lock(mutex_);
  returned.insert(returned.end(), queue_.begin(), queue_.end());
  queue_.clear();
  offset_ = 0;
  mode_ = Mode::kSilence;
}

bool WaveOutQueue::Empty() const {
  const std::lock_guard lock(mutex_);
  return queue_.empty();
}

// WaveInQueue

sound::MmResult WaveInQueue::Add(sound::WaveHeader* header) {
  const std::lock_guard lock(mutex_);
  if (failed_ != sound::kMmNoError && backlog_.empty()) return failed_;
  header->bytes_recorded = 0;
  header->error = sound::kMmNoError;
  if (!backlog_.empty()) {
    const size_t n = std::min<size_t>(backlog_.size(), header->buffer_length);
    std::copy_n(backlog_.begin(), n, header->data);
    backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(n));
    header->bytes_recorded = static_cast<uint32_t>(n);
    if (failed_ != sound::kMmNoError) {
      // The source records no more: this buffer holds the last of the recording.
      if (backlog_.empty()) header->error = failed_;
      done_(header);
      return sound::kMmNoError;
    }
    if (header->bytes_recorded >= header->buffer_length) {
      done_(header);
      return sound::kMmNoError;
    }
  }
  queue_.push_back(header);
  return sound::kMmNoError;
}

void WaveInQueue::Fail(sound::MmResult code) {
  const std::lock_guard lock(mutex_);
  failed_ = code;
  for (sound::WaveHeader* header : queue_) {
    header->error = code;
    done_(header);
  }
  queue_.clear();
}

void WaveInQueue::Take(const char* bytes, int64_t count) {
  const std::lock_guard lock(mutex_);
  int64_t used = 0;
  while (used < count && !queue_.empty()) {
    sound::WaveHeader* front = queue_.front();
    const int64_t room = static_cast<int64_t>(front->buffer_length) - front->bytes_recorded;
    const int64_t n = std::min(room, count - used);
    std::memcpy(front->data + front->bytes_recorded, bytes + used, static_cast<size_t>(n));
    front->bytes_recorded += static_cast<uint32_t>(n);
    used += n;
    if (front->bytes_recorded >= front->buffer_length) {
      queue_.pop_front();
      done_(front);
    }
  }
  const auto kept =
      std::min<int64_t>(count - used, static_cast<int64_t>(kBacklogLimitBytes - backlog_.size()));
  backlog_.insert(backlog_.end(), bytes + used, bytes + used + kept);
}

void WaveInQueue::Reset(std::vector<sound::WaveHeader*>& returned) {
  const std::lock_guard lock(mutex_);
  returned.insert(returned.end(), queue_.begin(), queue_.end());
  queue_.clear();
  backlog_.clear();
}

bool WaveInQueue::Empty() const {
  const std::lock_guard lock(mutex_);
  return queue_.empty();
}

namespace {

// How long the server may take to answer one step, or to ask for sound while sound waits: a
// server that hangs would otherwise hold the window that waits on it until the sound system's own
// timeout, half a minute, and a playback would stay under way without a sound.
std::atomic<int> answer_bound_ms = 3000;

pa_usec_t AnswerBoundUs() { return static_cast<pa_usec_t>(answer_bound_ms.load()) * PA_USEC_PER_MSEC; }

// The sound server's description of a stream's samples, under a name of our own.
using SampleFormat = pa_sample_spec;

std::optional<SampleFormat> PulseSampleFormat(const sound::WaveFormatEx& f) {
  if (f.format_tag != sound::WaveFormatEx::kPcm || f.channels == 0 || f.channels > PA_CHANNELS_MAX ||
      f.samples_per_sec == 0 || f.samples_per_sec > PA_RATE_MAX)
    return std::nullopt;
  SampleFormat sample_format{};
  sample_format.rate = f.samples_per_sec;
  sample_format.channels = static_cast<uint8_t>(f.channels);
  switch (f.bits_per_sample) {
    case 8:
      sample_format.format = PA_SAMPLE_U8;
      break;
    case 16:
      sample_format.format = PA_SAMPLE_S16LE;
      break;
    case 32:
      sample_format.format = PA_SAMPLE_S32LE;
      break;
    default:
      return std::nullopt;
  }
  return sample_format;
}

// A connection of its own to the sound server, with the thread on which the server's events are
// handled (callbacks run there with the loop locked). Made for each device that opens: a
// connection shared for the program's life would stay with a server that went away.
class PulseConnection {
 public:
  PulseConnection() = default;
  ~PulseConnection() { End(); }
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  // Connects and waits until the server answered; QtAudioBackend::kMmNoServer when none is there,
  // QtAudioBackend::kMmServerGone when it went away while asked, kMmNoDriver when it refused otherwise,
  // QtAudioBackend::kMmServerSilentAtStart when it did not answer within the bound.
  sound::MmResult Begin() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return sound::kMmNoMem;
    if (pa_threaded_mainloop_start(loop_) != 0) return sound::kMmNoDriver;
    const Lock lock(*this);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "ZK-470");
    if (context_ == nullptr) return sound::kMmNoMem;
    pa_context_set_state_callback(context_, ContextChanged, this);
    // No server of its own is started: the voice diary goes where the desktop's sound goes.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return RefusedWhy();
    // One bound for the whole start, the stream's included: the user waits for all of it.
    pa_timeval_add(pa_gettimeofday(&start_limit_), AnswerBoundUs());
    const Bound bound(*this, start_limit_);
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) return sound::kMmNoError;
      if (!PA_CONTEXT_IS_GOOD(state)) return RefusedWhy();
      if (bound.Passed()) return QtAudioBackend::kMmServerSilentAtStart;
      pa_threaded_mainloop_wait(loop_);
    }
  }

  // With the loop locked, after the connection failed: whether any server was there to ask.
  sound::MmResult RefusedWhy() const {
    switch (pa_context_errno(context_)) {
      case PA_ERR_CONNECTIONREFUSED:
      case PA_ERR_INVALIDSERVER:
      case PA_ERR_NOENTITY:
        return QtAudioBackend::kMmNoServer;
      case PA_ERR_CONNECTIONTERMINATED:
        return QtAudioBackend::kMmServerGone;
      default:
        return sound::kMmNoDriver;
    }
  }

  // Called on the connection's thread when the server goes away after Begin.
  void OnLost(std::function<void()> lost) {
    const Lock lock(*this);
    lost_ = std::move(lost);
  }

  // With the loop locked: until the operation is done, or the server went away meanwhile.
  void Await(pa_operation* operation) {
    if (operation == nullptr) return;
    timeval limit{};
    pa_timeval_add(pa_gettimeofday(&limit), AnswerBoundUs());
    const Bound bound(*this, limit);
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING && !bound.Passed())
      pa_threaded_mainloop_wait(loop_);
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
    pa_operation_unref(operation);
  }
  // With the loop locked: until the stream is ready, within what is left of the start's bound.
  sound::MmResult AwaitReady(pa_stream* stream) {
    const Bound bound(*this, start_limit_);
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(stream);
      if (state == PA_STREAM_READY) return sound::kMmNoError;
      if (!PA_STREAM_IS_GOOD(state)) return StreamRefusedWhy();
      if (bound.Passed()) return QtAudioBackend::kMmServerSilentAtStart;
      pa_threaded_mainloop_wait(loop_);
    }
  }

  // With the loop locked, after a stream failed: the server that went away meanwhile, or its refusal.
  sound::MmResult StreamRefusedWhy() const {
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ? sound::kMmNoDriver
                                                              : QtAudioBackend::kMmServerGone;
  }

  // Disconnects the stream (once the loop is locked) and lets it go.
  static void Drop(pa_stream*& stream) {
    if (stream == nullptr) return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
  }

  // Ends the connection and its thread; no callback runs after it.
  void End() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }

  bool Open() const { return loop_ != nullptr && context_ != nullptr; }
  pa_context* Context() const { return context_; }
  pa_threaded_mainloop* Loop() const { return loop_; }

  // The loop locked for a scope; not on the connection's own thread, whose callbacks hold it.
  class Lock {
   public:
    explicit Lock(PulseConnection& connection) : loop_(connection.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // Wakes whoever waits in the loop for a state or an operation.
  static void Signal(pa_stream*, int, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->loop_, 0);
  }
  static void StreamChanged(pa_stream* stream, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && connection->lost_) connection->lost_();
    pa_threaded_mainloop_signal(connection->loop_, 0);
  }

 private:
  static void ContextChanged(pa_context* context, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && connection->lost_) connection->lost_();
    pa_threaded_mainloop_signal(connection->loop_, 0);
  }

  // A wait's limit, with the loop locked: a timer on the connection's thread that wakes the wait.
  class Bound {
   public:
    Bound(PulseConnection& connection, const timeval& limit) : connection_(connection) {
      pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection.loop_);
      event_ = api->time_new(api, &limit, Expire, this);
    }
    ~Bound() {
      const pa_mainloop_api* api = pa_threaded_mainloop_get_api(connection_.loop_);
      if (event_ != nullptr) api->time_free(event_);
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
    bool Passed() const { return passed_; }

   private:
    static void Expire(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
      auto* bound = static_cast<Bound*>(self);
      bound->passed_ = true;
      pa_threaded_mainloop_signal(bound->connection_.loop_, 0);
    }

    PulseConnection& connection_;
    pa_time_event* event_ = nullptr;
    // Set on the connection's thread with the loop locked, read with it locked.
    bool passed_ = false;
  };

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::function<void()> lost_;
  // When the start (the connection and its first stream) must have been answered.
  timeval start_limit_{};
};

// Playback on a connection of its own. The server asks for sound on the connection's thread; a
// write of the sound thread is handed on at once, so a buffer written after the server found none
// still plays.
class PulseWaveOut : public sound::WaveOutDevice {
 public:
  PulseWaveOut(sound::DoneHandler done, uint8_t silence) : queue_(std::move(done), silence) {}
  ~PulseWaveOut() override {
    std::vector<sound::WaveHeader*> ignored;
    Reset(ignored);
    Close();
  }
  PulseWaveOut(const PulseWaveOut&) = delete;
  PulseWaveOut& operator=(const PulseWaveOut&) = delete;

  sound::MmResult Start(const SampleFormat& sample_format) {
    if (const sound::MmResult code = server_.Begin()) return code;
    server_.OnLost([this] {
      // The server went away: the queued buffers go back unplayed, and nothing more is taken.
      flowing_ = false;
      queue_.Fail(QtAudioBackend::kMmServerGone);
    });
    const PulseConnection::Lock lock(server_);
    stream_ = pa_stream_new(server_.Context(), "Voice diary", &sample_format, nullptr);
    if (stream_ == nullptr) return sound::kWaveBadFormat;
    pa_stream_set_state_callback(stream_, PulseConnection::StreamChanged, &server_);
    pa_stream_set_write_callback(stream_, Requested, this);
    // A short buffer in the server: what a pause or a stop leaves behind.
    const auto bytes = static_cast<uint32_t>(pa_usec_to_bytes(kServerBufferUs, &sample_format));
    const auto any = static_cast<uint32_t>(-1);
    const pa_buffer_attr attributes{any, bytes, any, any, any};
    if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0)
      return server_.StreamRefusedWhy();
    if (const sound::MmResult code = server_.AwaitReady(stream_)) return code;
    Watch();
    return sound::kMmNoError;
  }
  sound::MmResult Write(sound::WaveHeader* header) override {
    if (stream_ == nullptr) return sound::kMmInvalParam;
    if (const sound::MmResult code = queue_.Write(header)) return code;
    const PulseConnection::Lock lock(server_);
    if (!flowing_) last_asked_ = pa_rtclock_now();
    flowing_ = true;
    Fill(pa_stream_writable_size(stream_));
    return sound::kMmNoError;
  }
  sound::MmResult Reset(std::vector<sound::WaveHeader*>& returned) override {
    if (!server_.Open()) return sound::kMmNoError;
    const PulseConnection::Lock lock(server_);
    flowing_ = false;
    queue_.Reset(returned);
    // What the server holds would play on: a stop ends the sound at once. Not waited for: a server
    // that hangs would hold the stop.
    if (Ready()) Forget(pa_stream_flush(stream_, nullptr, nullptr));
    return sound::kMmNoError;
  }
  sound::MmResult Pause() override { return Cork(1); }
  sound::MmResult Restart() override { return Cork(0); }
  sound::MmResult Close() override {
    if (!queue_.Empty()) return sound::kWaveStillPlaying;
    if (!server_.Open()) return sound::kMmNoError;
    {
      const PulseConnection::Lock lock(server_);
      // The last bytes are still in the server's buffer: they are played out before the stream goes.
      if (flowing_ && Ready()) server_.Await(pa_stream_drain(stream_, PulseConnection::Signal, &server_));
      flowing_ = false;
      StopWatching();
      PulseConnection::Drop(stream_);
    }
    server_.End();
    return sound::kMmNoError;
  }

 private:
  static constexpr pa_usec_t kServerBufferUs = 200000;
  // How often a playback looks whether the server still asks for sound.
  static constexpr pa_usec_t kWatchUs = 100000;

  static void Forget(pa_operation* operation) {
    if (operation != nullptr) pa_operation_unref(operation);
  }

  // With the loop locked: looks every kWatchUs whether the server has hung.
  void Watch() {
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), kWatchUs);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(server_.Loop());
    watch_ = api->time_new(api, &when, Look, this);
  }
  void StopWatching() {
    if (watch_ == nullptr) return;
    const pa_mainloop_api* api = pa_threaded_mainloop_get_api(server_.Loop());
    api->time_free(watch_);
    watch_ = nullptr;
  }
  // On the connection's thread: a server that asked for no sound within the bound while sound
  // waits, and not paused, has hung. The playback ends as when the server went away, said with
  // its own code, and the queued buffers go back at once.
  static void Look(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    auto* out = static_cast<PulseWaveOut*>(self);
    if (out->flowing_ && !out->paused_ && !out->queue_.Empty() &&
        pa_rtclock_now() - out->last_asked_ > AnswerBoundUs()) {
      out->flowing_ = false;
      out->queue_.Fail(QtAudioBackend::kMmServerSilent);
    }
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), kWatchUs);
    api->time_restart(event, &when);
  }

  bool Ready() const { return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY; }

  // With the loop locked: up to count bytes of queued sound to the server.
  void Fill(size_t count) {
    while (flowing_ && count > 0) {
      void* data = nullptr;
      size_t room = count;
      if (pa_stream_begin_write(stream_, &data, &room) < 0 || data == nullptr) return;
      const int64_t filled = queue_.Read(static_cast<char*>(data), static_cast<int64_t>(room));
      if (filled <= 0) {
        pa_stream_cancel_write(stream_);
        return;
      }
      if (pa_stream_write(stream_, data, static_cast<size_t>(filled), nullptr, 0, PA_SEEK_RELATIVE) < 0)
        return;
      count -= std::min(count, static_cast<size_t>(filled));
    }
  }

  sound::MmResult Cork(int cork) {
    if (!server_.Open()) return sound::kMmNoError;
    const PulseConnection::Lock lock(server_);
    paused_ = cork != 0;
    last_asked_ = pa_rtclock_now();
    // Not waited for, as a stop: the server takes its requests in order.
    if (Ready()) Forget(pa_stream_cork(stream_, cork, nullptr, nullptr));
    return sound::kMmNoError;
  }

  static void Requested(pa_stream*, size_t count, void* self) {
    auto* out = static_cast<PulseWaveOut*>(self);
    out->last_asked_ = pa_rtclock_now();
    out->Fill(count);
  }

  WaveOutQueue queue_;
  PulseConnection server_;
  pa_stream* stream_ = nullptr;
  // Sound is under way: the server's requests are filled from the queue (loop locked).
  bool flowing_ = false;
  // Loop locked: paused, and when the server last asked for sound (or the sound began or went on).
  bool paused_ = false;
  pa_usec_t last_asked_ = 0;
  pa_time_event* watch_ = nullptr;
};

// Recording on a connection of its own, made when the device opens; the stream starts with Start.
class PulseWaveIn : public sound::WaveInDevice {
 public:
  PulseWaveIn(sound::DoneHandler done, const SampleFormat& sample_format)
      : queue_(std::move(done)), sample_format_(sample_format) {}
  ~PulseWaveIn() override {
    std::vector<sound::WaveHeader*> ignored;
    Reset(ignored);
    Close();
  }
  PulseWaveIn(const PulseWaveIn&) = delete;
  PulseWaveIn& operator=(const PulseWaveIn&) = delete;

  sound::MmResult Open() {
    if (const sound::MmResult code = server_.Begin()) return code;
    // The server went away: the queued buffers go back with what they hold.
    server_.OnLost([this] { queue_.Fail(QtAudioBackend::kMmServerGone); });
    return sound::kMmNoError;
  }
  sound::MmResult AddBuffer(sound::WaveHeader* header) override { return queue_.Add(header); }
  sound::MmResult Start() override {
    if (!server_.Open()) return sound::kMmNoDriver;
    const PulseConnection::Lock lock(server_);
    if (stream_ != nullptr) return sound::kMmNoError;
    stream_ = pa_stream_new(server_.Context(), "Voice diary", &sample_format_, nullptr);
    if (stream_ == nullptr) return sound::kWaveBadFormat;
    pa_stream_set_state_callback(stream_, PulseConnection::StreamChanged, &server_);
    pa_stream_set_read_callback(stream_, Arrived, this);
    const auto any = static_cast<uint32_t>(-1);
    // Delivered in pieces of a twentieth of a second.
    const pa_buffer_attr attributes{any, any, any, any,
                                    static_cast<uint32_t>(pa_usec_to_bytes(50000, &sample_format_))};
    if (pa_stream_connect_record(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
      return server_.StreamRefusedWhy();
    return server_.AwaitReady(stream_);
  }
  sound::MmResult Reset(std::vector<sound::WaveHeader*>& returned) override {
    if (!server_.Open()) {
      queue_.Reset(returned);
      return sound::kMmNoError;
    }
    const PulseConnection::Lock lock(server_);
    PulseConnection::Drop(stream_);
    queue_.Reset(returned);
    return sound::kMmNoError;
  }
  sound::MmResult Close() override {
    if (!queue_.Empty()) return sound::kWaveStillPlaying;
    if (server_.Open()) {
      const PulseConnection::Lock lock(server_);
      PulseConnection::Drop(stream_);
    }
    server_.End();
    return sound::kMmNoError;
  }

 private:
  // On the connection's thread: what the server recorded since, into the buffers.
  static void Arrived(pa_stream* stream, size_t, void* self) {
    auto* in = static_cast<PulseWaveIn*>(self);
    const void* data = nullptr;
    size_t count = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &count) == 0 && count > 0) {
      // A hole (no data) is a gap the server had nothing for: nothing to keep.
      if (data != nullptr) in->queue_.Take(static_cast<const char*>(data), static_cast<int64_t>(count));
      pa_stream_drop(stream);
    }
  }

  WaveInQueue queue_;
  SampleFormat sample_format_;
  PulseConnection server_;
  pa_stream* stream_ = nullptr;
};

}  // namespace

void QtAudioBackend::SetAnswerBoundMs(int ms) { answer_bound_ms = ms; }

std::string QtAudioBackend::ErrorText(sound::MmResult code) const {
  if (code == kMmNoServer) return platform::Resources().LoadString(win::kIdsSoundNoServer);
  if (code == kMmServerGone) return platform::Resources().LoadString(win::kIdsSoundServerGone);
  if (code != kMmServerSilent && code != kMmServerSilentAtStart) return sound::AudioBackend::ErrorText(code);
  constexpr int kMsPerSecond = 1000;
  std::string text = platform::Resources().LoadString(
      code == kMmServerSilent ? win::kIdsSoundServerSilent : win::kIdsSoundServerSilentAtStart);
  if (const size_t at = text.find("%1"); at != std::string::npos)
    text.replace(at, 2, std::to_string((answer_bound_ms.load() + kMsPerSecond - 1) / kMsPerSecond));
  return text;
}

void QtAudioBackend::AwaitStart(const std::function<bool()>& done) {
  // The sound thread's start is bounded by the server's answer bound; nothing ends it sooner. Off
  // the window's thread the caller blocks.
  if (qApp != nullptr && QThread::currentThread() == qApp->thread()) WaitLive(done, 0, false);
}

bool QtAudioBackend::HasOutputDevice() {
  PulseConnection server;
  if (server.Begin() != sound::kMmNoError) return false;
  struct Query {
    PulseConnection* server;
    bool sink = false;
  } query{&server};
  const PulseConnection::Lock lock(server);
  pa_operation* operation = pa_context_get_server_info(
      server.Context(),
      [](pa_context*, const pa_server_info* info, void* self) {
        auto* q = static_cast<Query*>(self);
        q->sink = info != nullptr && info->default_sink_name != nullptr && *info->default_sink_name != '\0';
        pa_threaded_mainloop_signal(q->server->Loop(), 0);
      },
      &query);
  server.Await(operation);
  return query.sink;
}

sound::MmResult QtAudioBackend::OpenWaveOut(const sound::WaveFormatEx& format, sound::DoneHandler done,
                                            std::unique_ptr<sound::WaveOutDevice>& device) {
  const std::optional<SampleFormat> sample_format = PulseSampleFormat(format);
  if (!sample_format) return sound::kWaveBadFormat;
  // Silence of unsigned 8-bit samples is their middle value.
  auto out = std::make_unique<PulseWaveOut>(std::move(done), format.bits_per_sample == 8 ? 0x80 : 0);
  if (const sound::MmResult code = out->Start(*sample_format)) return code;
  device = std::move(out);
  return sound::kMmNoError;
}

sound::MmResult QtAudioBackend::OpenWaveIn(const sound::WaveFormatEx& format, sound::DoneHandler done,
                                           std::unique_ptr<sound::WaveInDevice>& device) {
  const std::optional<SampleFormat> sample_format = PulseSampleFormat(format);
  if (!sample_format) return sound::kWaveBadFormat;
  auto in = std::make_unique<PulseWaveIn>(std::move(done), *sample_format);
  if (const sound::MmResult code = in->Open()) return code;
  device = std::move(in);
  return sound::kMmNoError;
}

}  // namespace qthost
