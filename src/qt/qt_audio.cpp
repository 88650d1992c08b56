#include "qt/qt_audio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace qthost {

// --- WaveOutQueue ---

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

// --- WaveInQueue ---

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

// What starting a device gave: a sound server that is not there (or not yet back) is a missing
// device.
sound::MmResult StartResult(QAudio::Error error) {
  switch (error) {
    case QAudio::NoError:
      return sound::kMmNoError;
    case QAudio::FatalError:
      return sound::kMmNoDriver;
    default:
      return sound::kMmError;
  }
}

// Runs f on the audio thread and waits for it.
template <typename F>
void OnAudioThread(QObject* context, F&& f) {
  if (QThread::currentThread() == context->thread()) {
    f();
    return;
  }
  QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

std::optional<QAudioFormat> QtFormat(const sound::WaveFormatEx& f) {
  if (f.format_tag != sound::WaveFormatEx::kPcm || f.channels == 0) return std::nullopt;
  QAudioFormat format;
  format.setSampleRate(static_cast<int>(f.samples_per_sec));
  format.setChannelCount(f.channels);
  switch (f.bits_per_sample) {
    case 8:
      format.setSampleFormat(QAudioFormat::UInt8);
      break;
    case 16:
      format.setSampleFormat(QAudioFormat::Int16);
      break;
    case 32:
      format.setSampleFormat(QAudioFormat::Int32);
      break;
    default:
      return std::nullopt;
  }
  return format;
}

class PullDevice : public QIODevice {
 public:
  explicit PullDevice(WaveOutQueue& queue) : queue_(queue) {}
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return 1 << 16; }

 protected:
  qint64 readData(char* data, qint64 max_size) override { return queue_.Read(data, max_size); }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  WaveOutQueue& queue_;
};

class PushDevice : public QIODevice {
 public:
  explicit PushDevice(WaveInQueue& queue) : queue_(queue) {}
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    queue_.Take(data, size);
    return size;
  }

 private:
  WaveInQueue& queue_;
};

class QtWaveOut : public sound::WaveOutDevice {
 public:
  QtWaveOut(QObject* context, sound::DoneHandler done, uint8_t silence)
      : context_(context), queue_(std::move(done), silence) {}
  ~QtWaveOut() override {
    std::vector<sound::WaveHeader*> ignored;
    Reset(ignored);
    Close();
  }

  sound::MmResult Start(const QAudioDevice& device, const QAudioFormat& format) {
    QAudio::Error error = QAudio::NoError;
    OnAudioThread(context_, [&] {
      pull_ = std::make_unique<PullDevice>(queue_);
      pull_->open(QIODevice::ReadOnly);
      sink_ = std::make_unique<QAudioSink>(device, format);
      // A sink that stops with an error no longer takes sound: its buffers would never come back.
      QObject::connect(sink_.get(), &QAudioSink::stateChanged, sink_.get(), [this](QAudio::State state) {
        const QAudio::Error error = sink_->error();
        if (state == QAudio::StoppedState && error != QAudio::NoError && error != QAudio::UnderrunError)
          queue_.Fail(sound::kMmNoDriver);
      });
      // The sound server holds this much ahead of the speaker: what a pause or stop leaves behind.
      sink_->setBufferSize(format.bytesForDuration(kSinkBufferUs));
      sink_->start(pull_.get());
      error = sink_->error();
      drain_bytes_ = sink_->bufferSize() + format.bytesForDuration(kSinkBufferUs);
      drain_limit_ =
          std::chrono::microseconds(2 * format.durationForBytes(static_cast<qint32>(drain_bytes_))) +
          std::chrono::seconds(2);
    });
    return StartResult(error);
  }
  sound::MmResult Write(sound::WaveHeader* header) override {
    if (!sink_) return sound::kMmInvalParam;
    const sound::MmResult code = queue_.Write(header);
    if (code == sound::kMmNoError) WakeSink();
    return code;
  }
  sound::MmResult Reset(std::vector<sound::WaveHeader*>& returned) override {
    queue_.Reset(returned);
    return sound::kMmNoError;
  }
  sound::MmResult Pause() override {
    OnAudioThread(context_, [&] {
      if (sink_) sink_->suspend();
    });
    return sound::kMmNoError;
  }
  sound::MmResult Restart() override {
    OnAudioThread(context_, [&] {
      if (sink_) sink_->resume();
    });
    return sound::kMmNoError;
  }
  sound::MmResult Close() override {
    if (!queue_.Empty()) return sound::kWaveStillPlaying;
    // The last bytes taken are still in the server's buffer: stopping now would cut them off.
    if (sink_ && queue_.Drain(drain_bytes_)) {
      WakeSink();
      WaitPlayedOut();
    }
    OnAudioThread(context_, [&] {
      if (sink_) sink_->stop();
      sink_.reset();
      pull_.reset();
    });
    return sound::kMmNoError;
  }

 private:
  static constexpr qint64 kSinkBufferUs = 200000;

  // Qt's sink stops asking for sound once a read finds the queue empty (the first buffer not yet
  // written, or a busy machine kept the playback thread away), and asks again only when the device
  // says it has some: without this the sound would stop for good.
  void WakeSink() {
    PullDevice* pull = pull_.get();
    QMetaObject::invokeMethod(
        pull, [pull] { emit pull->readyRead(); }, Qt::QueuedConnection);
  }

  // Until the sink, after the draining silence, runs dry (all was played) or stops; a server that
  // no longer plays is given up after twice the time the silence takes.
  void WaitPlayedOut() {
    const auto limit = std::chrono::steady_clock::now() + drain_limit_;
    for (;;) {
      bool done = false;
      OnAudioThread(context_, [&] {
        const QAudio::State state = sink_->state();
        done = state == QAudio::StoppedState || (queue_.Drained() && state == QAudio::IdleState);
      });
      if (done || std::chrono::steady_clock::now() > limit) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  QObject* context_;
  int64_t drain_bytes_ = 0;
  std::chrono::microseconds drain_limit_{0};
  WaveOutQueue queue_;
  std::unique_ptr<PullDevice> pull_;
  std::unique_ptr<QAudioSink> sink_;
};

class QtWaveIn : public sound::WaveInDevice {
 public:
  QtWaveIn(QObject* context, sound::DoneHandler done, const QAudioDevice& device, const QAudioFormat& format)
      : context_(context), queue_(std::move(done)), device_(device), format_(format) {}
  ~QtWaveIn() override {
    std::vector<sound::WaveHeader*> ignored;
    Reset(ignored);
    Close();
  }

  sound::MmResult AddBuffer(sound::WaveHeader* header) override { return queue_.Add(header); }
  sound::MmResult Start() override {
    QAudio::Error error = QAudio::NoError;
    OnAudioThread(context_, [&] {
      push_ = std::make_unique<PushDevice>(queue_);
      push_->open(QIODevice::WriteOnly);
      source_ = std::make_unique<QAudioSource>(device_, format_);
      // A source that stops with an error records no more: its buffers would never come back.
      QAudioSource* source = source_.get();
      QObject::connect(source, &QAudioSource::stateChanged, source, [this, source](QAudio::State state) {
        const QAudio::Error error = source->error();
        if (state == QAudio::StoppedState && error != QAudio::NoError && error != QAudio::UnderrunError)
          queue_.Fail(sound::kMmNoDriver);
      });
      source_->start(push_.get());
      error = source_->error();
    });
    return StartResult(error);
  }
  sound::MmResult Reset(std::vector<sound::WaveHeader*>& returned) override {
    OnAudioThread(context_, [&] {
      if (source_) source_->stop();
    });
    queue_.Reset(returned);
    return sound::kMmNoError;
  }
  sound::MmResult Close() override {
    if (!queue_.Empty()) return sound::kWaveStillPlaying;
    OnAudioThread(context_, [&] {
      source_.reset();
      push_.reset();
    });
    return sound::kMmNoError;
  }

 private:
  QObject* context_;
  WaveInQueue queue_;
  QAudioDevice device_;
  QAudioFormat format_;
  std::unique_ptr<PushDevice> push_;
  std::unique_ptr<QAudioSource> source_;
};

}  // namespace

QtAudioBackend::QtAudioBackend() : context_(std::make_unique<QObject>()) {
  thread_.setObjectName("audio");
  context_->moveToThread(&thread_);
  thread_.start();
}

QtAudioBackend::~QtAudioBackend() {
  thread_.quit();
  thread_.wait();
}

bool QtAudioBackend::HasOutputDevice() { return !QMediaDevices::defaultAudioOutput().isNull(); }

sound::MmResult QtAudioBackend::OpenWaveOut(const sound::WaveFormatEx& format, sound::DoneHandler done,
                                            std::unique_ptr<sound::WaveOutDevice>& device) {
  const std::optional<QAudioFormat> qt_format = QtFormat(format);
  if (!qt_format) return sound::kWaveBadFormat;
  QAudioDevice output;
  OnAudioThread(context_.get(), [&] { output = QMediaDevices::defaultAudioOutput(); });
  if (output.isNull()) return sound::kMmNoDriver;
  if (!output.isFormatSupported(*qt_format)) return sound::kWaveBadFormat;
  // Silence of unsigned 8-bit samples is their middle value.
  auto out =
      std::make_unique<QtWaveOut>(context_.get(), std::move(done), format.bits_per_sample == 8 ? 0x80 : 0);
  if (const sound::MmResult code = out->Start(output, *qt_format)) return code;
  device = std::move(out);
  return sound::kMmNoError;
}

sound::MmResult QtAudioBackend::OpenWaveIn(const sound::WaveFormatEx& format, sound::DoneHandler done,
                                           std::unique_ptr<sound::WaveInDevice>& device) {
  const std::optional<QAudioFormat> qt_format = QtFormat(format);
  if (!qt_format) return sound::kWaveBadFormat;
  QAudioDevice input;
  OnAudioThread(context_.get(), [&] { input = QMediaDevices::defaultAudioInput(); });
  if (input.isNull()) return sound::kMmNoDriver;
  if (!input.isFormatSupported(*qt_format)) return sound::kWaveBadFormat;
  device = std::make_unique<QtWaveIn>(context_.get(), std::move(done), input, *qt_format);
  return sound::kMmNoError;
}

}  // namespace qthost
