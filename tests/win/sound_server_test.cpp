// The voice diary through the host's real sound path into a private sound server, whose null
// sink's monitor the test records.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/archive.h"
#include "qt/qt_audio.h"
#include "qt/qt_test_app.h"
#include "support/patient_sheet_fixture.h"
#include "support/pulse_server.h"
#include "support/scoped_env.h"
#include "support/test_files.h"
#include "win/sound/null_audio_backend.h"
#include "win/sound/sound_controller.h"
#include "win/sound/wave_file.h"

namespace {

using testsupport::PulseServer;

constexpr int kVoiceRate = 16000;  // the voice files' format: 8 bits mono
constexpr int kVoiceMs = 2000;
constexpr int kRecorderRate = 22050;  // what the voice diary records: 16 bits mono
// Recorded samples above this count as sound; the test signals stay far above it.
constexpr int kSoundLevel = 1500;
// Polls of 10 ms before a wait gives up: a minute, only a guard against a hang (a restarted
// server took over ten seconds to be found on a busy machine).
constexpr int kGuardPolls = 6000;

// A sweep from 300 Hz to 3 kHz at 60 % of full scale: its correlation has one sharp peak.
std::vector<double> Sweep(int rate, int ms) {
  const int n = rate * ms / 1000;
  std::vector<double> s(static_cast<size_t>(n));
  const double f0 = 300;
  const double f1 = 3000;
  const double seconds = ms / 1000.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    s[static_cast<size_t>(i)] =
        0.6 * std::sin(2 * std::numbers::pi * (f0 * t + (f1 - f0) * t * t / (2 * seconds)));
  }
  return s;
}

void WriteVoiceFile(const std::string& path, const std::vector<double>& signal) {
  TWaveFormat format;
  format.SetBitsPerSample(8);
  format.SetSampleRate(kVoiceRate);
  TWaveFile wave(path, &format);
  std::vector<uint8_t> bytes;
  for (const double v : signal) bytes.push_back(static_cast<uint8_t>(std::lround(128 + 127 * v)));
  ASSERT_TRUE(wave.Write(TAudioBuffer(bytes.data(), static_cast<int32_t>(bytes.size()))));
}

struct SoundSpan {
  int64_t first = -1;  // first and last sample above the level; -1: silence throughout
  int64_t last = -1;
  int64_t Length() const { return first < 0 ? 0 : last - first + 1; }
};

SoundSpan SpanOfSound(const std::vector<int16_t>& samples, size_t from = 0) {
  SoundSpan span;
  for (size_t i = from; i < samples.size(); ++i) {
    if (std::abs(samples[i]) <= kSoundLevel) continue;
    if (span.first < 0) span.first = static_cast<int64_t>(i);
    span.last = static_cast<int64_t>(i);
  }
  return span;
}

// The best normalised correlation of the signal with the recording at offsets around start.
double BestCorrelation(const std::vector<double>& signal, const std::vector<int16_t>& recorded, int64_t start,
                       int search = 400) {
  double best = 0;
  const auto n = static_cast<int64_t>(signal.size());
  for (int64_t offset = start - search; offset <= start + search; ++offset) {
    if (offset < 0 || offset + n > static_cast<int64_t>(recorded.size())) continue;
    double xy = 0;
    double xx = 0;
    double yy = 0;
    for (int64_t i = 0; i < n; ++i) {
      const double x = signal[static_cast<size_t>(i)];
      const double y = recorded[static_cast<size_t>(offset + i)];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
  }
  return best;
}

// What arrived of the voice, when a busy machine may have left the server's sink without sound
// for a moment: the server then plays silence into the sound but loses none of it. The sound is
// cut at every silence longer than a millisecond, and each piece is aligned on its own: the first
// within the search of BestCorrelation, each later one within a millisecond of where the previous
// one ended (a cut may take a few quiet samples either side). A piece that finds no voice counts
// against silence, and the whole voice's energy is the measure, so a part lost, repeated or out
// of order lowers the correlation as much as a wrong one.
struct Arrival {
  double correlation = 0;
  int64_t from = 0;  // the samples of the voice that the pieces cover: [from, to)
  int64_t to = 0;
};

// Where in [from, to] the voice lines up best with the recorded piece [begin, begin + length): the
// offset and the sum of products there.
std::pair<int64_t, double> BestPlace(const std::vector<double>& voice, const std::vector<int16_t>& recorded,
                                     int64_t begin, int64_t length, int64_t from, int64_t to) {
  const auto n = static_cast<int64_t>(voice.size());
  const auto at = [&](int64_t i) { return i >= 0 && i < n ? voice[static_cast<size_t>(i)] : 0.0; };
  std::pair<int64_t, double> best{from, -1e300};
  for (int64_t offset = from; offset <= to; ++offset) {
    double sum = 0;
    for (int64_t i = 0; i < length; ++i) sum += at(offset + i) * recorded[static_cast<size_t>(begin + i)];
    if (sum > best.second) best = {offset, sum};
  }
  return best;
}

Arrival ArrivedInOrder(const std::vector<double>& voice, const std::vector<int16_t>& recorded) {
  constexpr int64_t kCut = kVoiceRate / 1000;
  constexpr int64_t kSearch = 400;
  Arrival arrival;
  const SoundSpan sound = SpanOfSound(recorded);
  if (sound.first < 0) return arrival;
  const auto loud = [&](int64_t i) { return std::abs(recorded[static_cast<size_t>(i)]) > kSoundLevel; };
  double xx = 0;
  for (const double x : voice) xx += x * x;
  double xy = 0;
  double yy = 0;
  bool first = true;
  int64_t begin = sound.first;
  while (begin <= sound.last) {
    // The piece runs to the next silence longer than the cut.
    int64_t end = begin;
    for (int64_t i = begin; i <= sound.last && i - end < kCut; ++i) {
      if (loud(i)) end = i + 1;
    }
    const int64_t length = end - begin;
    const auto [offset, sum] = BestPlace(voice, recorded, begin, length, first ? 0 : arrival.to - kCut,
                                         first ? kSearch : arrival.to + kCut);
    for (int64_t i = begin; i < end; ++i) {
      const double y = recorded[static_cast<size_t>(i)];
      yy += y * y;
    }
    xy += sum;
    if (first) arrival.from = offset;
    arrival.to = offset + length;
    first = false;
    begin = end;
    while (begin <= sound.last && !loud(begin)) ++begin;
  }
  arrival.correlation = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
  return arrival;
}

// The longest run of silence inside the sound: a pause.
SoundSpan LongestGap(const std::vector<int16_t>& samples, const SoundSpan& sound) {
  SoundSpan gap;
  int64_t run_start = -1;
  for (int64_t i = sound.first; i <= sound.last; ++i) {
    if (std::abs(samples[static_cast<size_t>(i)]) <= kSoundLevel) {
      if (run_start < 0) run_start = i;
      if (i - run_start + 1 > gap.Length()) gap = {run_start, i};
    } else {
      run_start = -1;
    }
  }
  return gap;
}

// A sweep of ms as the recorder's source is fed it.
std::vector<int16_t> SweepToFeed(int ms) {
  std::vector<int16_t> fed;
  for (const double v : Sweep(kVoiceRate, ms)) fed.push_back(static_cast<int16_t>(std::lround(v * 32767)));
  return fed;
}

// The recorder's sound devices as the test sees them: each buffer a recording device hands back
// is copied here on its way to the recorder, so that a test can wait until a sound has reached
// the recorder before it stops the recording or the server. 16-bit samples.
class ObservedInput : public sound::AudioBackend {
 public:
  explicit ObservedInput(sound::AudioBackend& real) : real_(real) {}

  sound::MmResult OpenWaveOut(const sound::WaveFormatEx& format, sound::DoneHandler done,
                              std::unique_ptr<sound::WaveOutDevice>& device) override {
    return real_.OpenWaveOut(format, std::move(done), device);
  }
  sound::MmResult OpenWaveIn(const sound::WaveFormatEx& format, sound::DoneHandler done,
                             std::unique_ptr<sound::WaveInDevice>& device) override {
    return real_.OpenWaveIn(
        format,
        [this, done = std::move(done)](sound::WaveHeader* header) {
          Saw(*header);
          done(header);
        },
        device);
  }
  // The real backend's words for its own codes.
  std::string ErrorText(sound::MmResult code) const override { return real_.ErrorText(code); }

  void Forget() {
    const std::lock_guard lock(mutex_);
    seen_.clear();
  }
  // Waits until the recorder has been handed a sound and then silence_samples of silence: the
  // whole sound has reached it. False when that never comes.
  bool WaitForSoundThenSilence(size_t silence_samples) {
    std::unique_lock lock(mutex_);
    // Only a stalled server runs into this limit; it keeps a broken run from hanging.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
      const SoundSpan sound = SpanOfSound(seen_);
      return sound.first >= 0 && seen_.size() - static_cast<size_t>(sound.last) > silence_samples;
    });
  }

 private:
  void Saw(const sound::WaveHeader& header) {
    {
      const std::lock_guard lock(mutex_);
      const uint32_t bytes = std::min(header.bytes_recorded, header.buffer_length);
      for (uint32_t i = 0; i + 1 < bytes; i += 2)
        seen_.push_back(static_cast<int16_t>(header.data[i] | (header.data[i + 1] << 8)));
    }
    changed_.notify_all();
  }

  sound::AudioBackend& real_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int16_t> seen_;
};

// Whether a WAV file's RIFF and data sizes match the bytes it holds.
void ExpectWaveSizesMatch(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // RIFF, "WAVE", "fmt " with its 18-byte record, "data".
  constexpr size_t kHeaderBytes = 12 + 8 + 18 + 8;
  if (bytes.size() < kHeaderBytes) {
    ADD_FAILURE() << path << " holds " << bytes.size() << " bytes, less than a header";
    return;
  }
  const auto* head = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint32_t data_bytes = platform::LoadLE32(head + kHeaderBytes - 4);
  EXPECT_EQ(platform::LoadLE32(head + 4), bytes.size() - 8) << "RIFF size";
  EXPECT_EQ(kHeaderBytes + data_bytes + (data_bytes & 1), bytes.size()) << "data size";
}

// The samples of a recorded "sound1.wav" (16 bits, kRecorderRate), whose RIFF and data sizes must
// match the bytes the file holds.
std::vector<int16_t> RecordedFile(const std::filesystem::path& path) {
  ExpectWaveSizesMatch(path);
  TWaveFile wave(path.string());
  if (!wave.IsOpen()) {
    ADD_FAILURE() << path << " does not open";
    return {};
  }
  EXPECT_EQ(wave.GetSampleRate(), kRecorderRate);
  EXPECT_EQ(wave.GetBitsPerSample(), 16);
  std::vector<uint8_t> data(wave.DataBytes());
  TAudioBuffer block(data.data(), static_cast<int32_t>(data.size()));
  if (!data.empty()) {
    EXPECT_TRUE(wave.Read(block));
  }
  std::vector<int16_t> samples(data.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return samples;
}

// Waits until the capture holds count samples: the server's own clock, not the test's.
std::vector<int16_t> RecordedUntil(const PulseServer::Capture& capture, size_t count) {
  std::vector<int16_t> so_far = capture.SoFar();
  for (int polls = 0; so_far.size() < count && polls < kGuardPolls; ++polls) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    so_far = capture.SoFar();
  }
  EXPECT_GE(so_far.size(), count) << "the server's monitor stopped";
  return so_far;
}

// Waits until the capture holds a sound and silence_samples of silence after it: the whole sound
// has reached the capture, however far behind the server a busy machine keeps it.
std::vector<int16_t> RecordedPastTheSound(const PulseServer::Capture& capture, size_t silence_samples) {
  const auto past = [&](const std::vector<int16_t>& samples) {
    const SoundSpan sound = SpanOfSound(samples);
    return sound.first >= 0 && samples.size() - static_cast<size_t>(sound.last) > silence_samples;
  };
  std::vector<int16_t> so_far = capture.SoFar();
  // Ten seconds of the server's time without it: the sound is not coming.
  const size_t give_up = so_far.size() + 10 * kVoiceRate;
  for (int polls = 0; !past(so_far) && so_far.size() < give_up && polls < kGuardPolls; ++polls) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    so_far = capture.SoFar();
  }
  EXPECT_TRUE(past(so_far)) << "the sound did not end in the capture";
  return so_far;
}

// What Qt's sink reads from the output queue: between buffers nothing (it waits instead of
// playing a gap), after the last one a limited run of silence that pushes the sound out, after a
// reset silence; a failed device hands its buffers back marked and refuses new ones.
TEST(WaveOutQueueModes, GivesTheSinkNothingBetweenBuffersAndLimitedSilenceWhenDraining) {
  std::vector<sound::WaveHeader*> done;
  qthost::WaveOutQueue queue([&](sound::WaveHeader* h) { done.push_back(h); }, 0x80);
  uint8_t a[2] = {1, 2};
  sound::WaveHeader ha{a, 2};
  char out[4] = {};
  EXPECT_EQ(queue.Write(&ha), sound::kMmNoError);
  EXPECT_EQ(queue.Read(out, 4), 2);
  EXPECT_EQ(done, std::vector<sound::WaveHeader*>{&ha});
  EXPECT_EQ(queue.Read(out, 4), 0);  // the next buffer is on its way
  EXPECT_FALSE(queue.Drained());
  ASSERT_TRUE(queue.Drain(3));
  EXPECT_EQ(queue.Read(out, 2), 2);
  EXPECT_FALSE(queue.Drained());
  EXPECT_EQ(queue.Read(out, 4), 1);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x80);
  EXPECT_TRUE(queue.Drained());
  EXPECT_EQ(queue.Read(out, 4), 0);

  std::vector<sound::WaveHeader*> returned;
  EXPECT_EQ(queue.Write(&ha), sound::kMmNoError);
  queue.Reset(returned);
  EXPECT_FALSE(queue.Drain(3));  // nothing under way after a reset
  EXPECT_EQ(queue.Read(out, 4), 4);

  uint8_t b[2] = {3, 4};
  sound::WaveHeader hb{b, 2};
  done.clear();
  EXPECT_EQ(queue.Write(&hb), sound::kMmNoError);
  queue.Fail(sound::kMmNoDriver);
  EXPECT_EQ(done, std::vector<sound::WaveHeader*>{&hb});
  EXPECT_EQ(hb.error, sound::kMmNoDriver);
  EXPECT_EQ(queue.Write(&hb), sound::kMmNoDriver);
  EXPECT_FALSE(queue.Drain(3));
}

// What Qt's source writes into the input queue: a full buffer goes back at once; when the source
// fails the rest go back marked, with what they hold, and no buffer is taken any more.
TEST(WaveInQueueModes, HandsBackWhatWasRecordedWhenTheSourceFails) {
  std::vector<sound::WaveHeader*> done;
  qthost::WaveInQueue queue([&](sound::WaveHeader* h) { done.push_back(h); });
  uint8_t a[2] = {};
  uint8_t b[4] = {};
  sound::WaveHeader ha{a, 2};
  sound::WaveHeader hb{b, 4};
  EXPECT_EQ(queue.Add(&ha), sound::kMmNoError);
  EXPECT_EQ(queue.Add(&hb), sound::kMmNoError);
  queue.Take("xyz", 3);
  EXPECT_EQ(done, std::vector<sound::WaveHeader*>{&ha});
  queue.Fail(sound::kMmNoDriver);
  EXPECT_EQ(done, (std::vector<sound::WaveHeader*>{&ha, &hb}));
  EXPECT_EQ(ha.error, sound::kMmNoError);
  EXPECT_EQ(hb.error, sound::kMmNoDriver);
  EXPECT_EQ(hb.bytes_recorded, 1u);
  EXPECT_EQ(b[0], 'z');
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Add(&ha), sound::kMmNoDriver);
  EXPECT_TRUE(queue.Empty());
}

// Qt's source delivers in bursts, and the recording thread may hold every buffer for a while:
// what finds no buffer fills the next ones lent, in order, and after a failure it still comes
// back, the buffer that empties it marked.
TEST(WaveInQueueModes, KeepsWhatFindsNoBufferForTheNextBuffersLent) {
  std::vector<sound::WaveHeader*> done;
  qthost::WaveInQueue queue([&](sound::WaveHeader* h) { done.push_back(h); });
  uint8_t a[2] = {};
  uint8_t b[2] = {};
  uint8_t c[4] = {};
  sound::WaveHeader ha{a, 2};
  sound::WaveHeader hb{b, 2};
  sound::WaveHeader hc{c, 4};
  EXPECT_EQ(queue.Add(&ha), sound::kMmNoError);
  queue.Take("abcde", 5);
  EXPECT_EQ(done, std::vector<sound::WaveHeader*>{&ha});
  EXPECT_EQ(queue.Add(&hb), sound::kMmNoError);  // filled at once
  EXPECT_EQ(done, (std::vector<sound::WaveHeader*>{&ha, &hb}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 2), "cd");
  EXPECT_EQ(queue.Add(&hc), sound::kMmNoError);
  queue.Take("f", 1);
  EXPECT_EQ(done.size(), 2u);
  std::vector<sound::WaveHeader*> returned;
  queue.Reset(returned);
  EXPECT_EQ(returned, std::vector<sound::WaveHeader*>{&hc});
  EXPECT_EQ(hc.bytes_recorded, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c), 2), "ef");

  qthost::WaveInQueue failing([&](sound::WaveHeader* h) { done.push_back(h); });
  done.clear();
  EXPECT_EQ(failing.Add(&ha), sound::kMmNoError);
  failing.Take("uvwxyz", 6);
  failing.Fail(sound::kMmNoDriver);
  EXPECT_EQ(done, std::vector<sound::WaveHeader*>{&ha});
  EXPECT_EQ(failing.Add(&hb), sound::kMmNoError);
  EXPECT_EQ(hb.error, sound::kMmNoError);  // more is left
  EXPECT_EQ(failing.Add(&hc), sound::kMmNoError);
  EXPECT_EQ(done, (std::vector<sound::WaveHeader*>{&ha, &hb, &hc}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 2), "wx");
  EXPECT_EQ(hc.bytes_recorded, 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c), 2), "yz");
  EXPECT_EQ(hc.error, sound::kMmNoDriver);  // the last of the recording
  EXPECT_EQ(failing.Add(&ha), sound::kMmNoDriver);
  EXPECT_TRUE(failing.Empty());
}

// The patient data sheet of a recording with a voice diary of known content, played through the
// host's Qt backend into a private sound server.
class VoiceDiaryOnASoundServer : public dialogs_test::PatientSheetTest {
 protected:
  void SetUp() override {
    PatientSheetTest::SetUp();
    qthost::testing_support::TestApp();
    if (!server_.Running() && !server_.Start()) GTEST_SKIP() << "no sound server here: " << server_.Error();
    // Waiting on the sound is not a stall of the dialog.
    win::Windows().SetStallLimitMs(20000);
    voice_ = Sweep(kVoiceRate, kVoiceMs);
    WriteVoiceFile((std::filesystem::path(data_) / (std::string(kBase) + ".PID")).string(), voice_);
    backend_ = &SharedBackend();
    use_ = std::make_unique<sound::ScopedAudioBackend>(*backend_);
    // A server an earlier test restarted may still be coming up.
    for (int polls = 0; !OutputOpens() && polls < kGuardPolls; ++polls)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void TearDown() override {
    use_.reset();
    PatientSheetTest::TearDown();
  }

  // Runs the sheet with steps, each called when the loop is idle; a step returns true when done.
  void RunSheet(std::vector<std::function<bool(CPatientPropertySheet&)>> steps) {
    CPatientPropertySheet sheet(nullptr, doc_->GetPatientData(), doc_->GetRecordingData(), doc_.get(), "");
    size_t next = 0;
    win::Windows().SetModalIdleHandler([&](win::Window*) {
      if (next >= steps.size()) return false;
      if (!steps[next](sheet)) return false;
      ++next;
      return true;
    });
    sheet_ = &sheet;
    EXPECT_EQ(sheet.DoModal(), win::kIdCancel);
    EXPECT_EQ(next, steps.size());
    EXPECT_FALSE(sheet.SoundController().IsPlaying());
    sheet_ = nullptr;
  }
  std::string Button() const { return sheet_->ExtraButton().GetWindowText(); }
  // Whether the backend can open an output now (the device is closed again at once).
  bool OutputOpens() {
    std::unique_ptr<sound::WaveOutDevice> device;
    sound::WaveFormatEx voice{1, 1, kVoiceRate, kVoiceRate, 1, 8, 0};
    if (backend_->OpenWaveOut(
            voice, [](sound::WaveHeader*) {}, device) != sound::kMmNoError)
      return false;
    device->Close();
    return true;
  }
  // Whether the backend can open and start an input now (it is closed again at once).
  bool InputStarts() {
    std::unique_ptr<sound::WaveInDevice> device;
    if (backend_->OpenWaveIn(
            sound::WaveFormatEx{}, [](sound::WaveHeader*) {}, device) != sound::kMmNoError)
      return false;
    const bool started = device->Start() == sound::kMmNoError;
    std::vector<sound::WaveHeader*> returned;
    device->Reset(returned);
    device->Close();
    return started;
  }

  // One server and one backend for the whole program, as the program has.
  static PulseServer& SharedServer() {
    static PulseServer server;
    return server;
  }
  static qthost::QtAudioBackend& SharedBackend() {
    static qthost::QtAudioBackend backend;
    return backend;
  }

  PulseServer& server_ = SharedServer();
  std::vector<double> voice_;
  qthost::QtAudioBackend* backend_ = nullptr;  // made after the application
  std::unique_ptr<sound::ScopedAudioBackend> use_;
  CPatientPropertySheet* sheet_ = nullptr;
};

// Played to its end with a pause on the way: the server gets the whole diary, in order, as long
// as the file (0.1 s a minute), and nothing while paused; the button says Stop until the end.
TEST_F(VoiceDiaryOnASoundServer, PlaysTheWholeDiaryWithAPauseAndTheButtonFollows) {
  PulseServer::Capture capture(server_, kVoiceRate);
  ASSERT_TRUE(capture.Live()) << "the monitor of the server's sink cannot be recorded";
  std::vector<std::string> texts;
  size_t paused_at = 0;
  RunSheet({
      [&](CPatientPropertySheet& sheet) {
        texts.push_back(Button());
        sheet.ExtraButton().Click();
        texts.push_back(Button());
        return true;
      },
      [&](CPatientPropertySheet& sheet) {
        // A quarter of the diary has reached the server.
        const std::vector<int16_t> so_far = capture.SoFar();
        if (SpanOfSound(so_far).Length() < kVoiceRate / 2) return false;
        EXPECT_TRUE(sheet.SoundController().Pause());
        texts.push_back(Button());
        paused_at = capture.SoFar().size();
        return true;
      },
      [&](CPatientPropertySheet& sheet) {
        // Half a second of the server's time later: what was already under way has drained, the
        // rest stayed silent.
        const std::vector<int16_t> so_far = RecordedUntil(capture, paused_at + kVoiceRate / 2);
        const SoundSpan after = SpanOfSound(so_far, paused_at + kVoiceRate / 5);
        EXPECT_EQ(after.first, -1) << "sound while paused";
        EXPECT_TRUE(sheet.SoundController().IsPlaying());
        EXPECT_TRUE(sheet.SoundController().Continue());
        return true;
      },
      [&](CPatientPropertySheet& sheet) {
        if (sheet.state != 1) return false;  // the end notice has come
        // The notice comes when the file is read out; the device closes when its sound has played.
        if (sheet.SoundController().PlaybackThread().IsDeviceOpen()) return false;
        texts.push_back(Button());
        sheet.PressButton(win::kIdCancel);
        return true;
      },
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Play", "Stop", "Stop", "Play"}));
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{});
  const std::vector<int16_t> recorded = RecordedPastTheSound(capture, kVoiceRate / 5);
  capture.Stop();
  const SoundSpan sound = SpanOfSound(recorded);
  ASSERT_GT(sound.Length(), 0) << "nothing reached the server";
  const SoundSpan gap = LongestGap(recorded, sound);
  ASSERT_GT(gap.Length(), kVoiceRate / 5) << "no pause in the sound";
  // The diary goes on after the pause where it stopped, and a busy machine may have put moments
  // of silence into it: the pieces between silences, each aligned where the previous one ended,
  // cover the file (0.1 s a minute, and a sample either side for where the level is crossed).
  const Arrival arrival = ArrivedInOrder(voice_, recorded);
  const auto wav = static_cast<int64_t>(voice_.size());
  const int64_t tolerance = wav / 600 + 2;
  EXPECT_NEAR(static_cast<double>(arrival.to - arrival.from), static_cast<double>(wav),
              static_cast<double>(tolerance));
  EXPECT_GT(arrival.correlation, 0.9);
}

// Qt's sink looks for sound as soon as the device is opened. A first buffer written only after it
// found none (a busy machine kept the playback thread away) is played all the same, and handed
// back; otherwise the diary would hang with nothing played.
TEST_F(VoiceDiaryOnASoundServer, ABufferWrittenAfterTheSinkFoundNoneIsPlayed) {
  PulseServer::Capture capture(server_, kVoiceRate);
  ASSERT_TRUE(capture.Live());
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::unique_ptr<sound::WaveOutDevice> device;
  const sound::WaveFormatEx voice{1, 1, kVoiceRate, kVoiceRate, 1, 8, 0};
  ASSERT_EQ(backend_->OpenWaveOut(
                voice,
                [&](sound::WaveHeader*) {
                  {
                    const std::lock_guard lock(mutex);
                    done = true;
                  }
                  changed.notify_all();
                },
                device),
            sound::kMmNoError);
  // A fifth of a second of the server's time: the sink, which asks every 20 ms, has found nothing.
  RecordedUntil(capture, capture.SoFar().size() + kVoiceRate / 5);
  const std::vector<double> head(voice_.begin(), voice_.begin() + kVoiceRate / 4);
  std::vector<uint8_t> bytes;
  for (const double v : head) bytes.push_back(static_cast<uint8_t>(std::lround(128 + 127 * v)));
  sound::WaveHeader header{bytes.data(), static_cast<uint32_t>(bytes.size())};
  ASSERT_EQ(device->Write(&header), sound::kMmNoError);
  {
    std::unique_lock lock(mutex);
    // Only a stalled server runs into this limit; it keeps a broken run from hanging.
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return done; }))
        << "the sink never took the buffer";
  }
  std::vector<sound::WaveHeader*> returned;
  if (!done) {
    EXPECT_EQ(device->Reset(returned), sound::kMmNoError);
  }
  EXPECT_EQ(device->Close(), sound::kMmNoError);
  const std::vector<int16_t> recorded = RecordedPastTheSound(capture, kVoiceRate / 5);
  EXPECT_GT(ArrivedInOrder(head, recorded).correlation, 0.9);
}

// Stopped a quarter of the way in: the button says Play at once and nothing more is played.
TEST_F(VoiceDiaryOnASoundServer, StopEndsTheSoundAtOnce) {
  PulseServer::Capture capture(server_, kVoiceRate);
  ASSERT_TRUE(capture.Live());
  std::vector<std::string> texts;
  size_t stopped_at = 0;
  RunSheet({
      [&](CPatientPropertySheet& sheet) {
        sheet.ExtraButton().Click();
        texts.push_back(Button());
        return true;
      },
      [&](CPatientPropertySheet& sheet) {
        if (SpanOfSound(capture.SoFar()).Length() < kVoiceRate / 2) return false;
        sheet.ExtraButton().Click();
        texts.push_back(Button());
        EXPECT_FALSE(sheet.SoundController().IsPlaying());
        stopped_at = capture.SoFar().size();
        return true;
      },
      [&](CPatientPropertySheet& sheet) {
        // Two seconds of the server's time, longer than the rest of the diary would have played.
        const std::vector<int16_t> so_far = RecordedUntil(capture, stopped_at + 2 * kVoiceRate);
        EXPECT_EQ(SpanOfSound(so_far, stopped_at + kVoiceRate / 5).first, -1) << "sound after stop";
        texts.push_back(Button());
        sheet.PressButton(win::kIdCancel);
        return true;
      },
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Stop", "Play", "Play"}));
  const std::vector<int16_t> recorded = capture.Stop();
  const SoundSpan sound = SpanOfSound(recorded);
  EXPECT_GE(sound.Length(), kVoiceRate / 2);
  EXPECT_LT(sound.Length(), static_cast<int64_t>(voice_.size()) - kVoiceRate / 4);
  // What played up to the stop is the diary's beginning, aligned piece by piece: a busy machine
  // may leave the server's sink without sound for a moment.
  const Arrival played = ArrivedInOrder(voice_, recorded);
  const std::vector<double> beginning(
      voice_.begin(),
      voice_.begin() + std::clamp<int64_t>(played.to, 0, static_cast<int64_t>(voice_.size())));
  EXPECT_GT(ArrivedInOrder(beginning, recorded).correlation, 0.9);
}

// Qt's own sound system, connected to the server, on a thread of its own whose event loop runs its
// timers; and whether it has tried to reach its server again since Watch: it tries once, a few
// seconds after it lost it, and gives up when the server is not back by then.
class QtSoundRetryWatch {
 public:
  QtSoundRetryWatch() {
    previous_ = qInstallMessageHandler(&QtSoundRetryWatch::Handle);
    QMetaObject::invokeMethod(
        &QtSoundThread(), [] { (void)QMediaDevices::defaultAudioOutput(); }, Qt::BlockingQueuedConnection);
  }
  ~QtSoundRetryWatch() { qInstallMessageHandler(previous_); }
  QtSoundRetryWatch(const QtSoundRetryWatch&) = delete;
  QtSoundRetryWatch& operator=(const QtSoundRetryWatch&) = delete;
  // Qt's sound system tries once in the program's life: once it has given up, a server lost later
  // (in a repeated test) brings no try to wait for.
  void Watch() { tried_ = given_up_.load(); }
  bool Tried() const { return tried_; }

 private:
  // Stays for the program's life, as Qt's sound system does.
  static QObject& QtSoundThread() {
    struct Thread {
      Thread() {
        context.moveToThread(&thread);
        thread.start();
      }
      ~Thread() {
        thread.quit();
        thread.wait();
      }
      QThread thread;
      QObject context;
    };
    static Thread qt_sound;
    return qt_sound.context;
  }
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("PulseAudioService"))) tried_ = given_up_ = true;
    if (previous_ != nullptr) previous_(type, context, text);
  }
  static inline std::atomic<bool> tried_ = false;
  static inline std::atomic<bool> given_up_ = false;
  static inline QtMessageHandler previous_ = nullptr;
};

// The server goes away in the middle of the diary: the user is told and the button goes back to
// Play. The server stays away a few seconds, until Qt's own sound system has tried to reach it
// again and given up; once the server is back, the next Play plays the whole diary.
TEST_F(VoiceDiaryOnASoundServer, ServerLostInPlaybackIsSaidAndTheDiaryPlaysOnceItIsBack) {
  QtSoundRetryWatch retry;
  std::vector<std::string> texts;
  std::unique_ptr<PulseServer::Capture> capture = std::make_unique<PulseServer::Capture>(server_, kVoiceRate);
  ASSERT_TRUE(capture->Live());
  RunSheet({
      [&](CPatientPropertySheet& sheet) {
        sheet.ExtraButton().Click();
        return true;
      },
      [&](CPatientPropertySheet&) {
        if (SpanOfSound(capture->SoFar()).Length() < kVoiceRate / 4) return false;
        capture.reset();
        retry.Watch();
        server_.Kill();
        return true;
      },
      [&](CPatientPropertySheet& sheet) {
        if (sheet.state != 1 || MessagesAsked().empty() || !retry.Tried()) return false;
        texts.push_back(Button());
        EXPECT_TRUE(server_.Start()) << server_.Error();
        capture = std::make_unique<PulseServer::Capture>(server_, kVoiceRate);
        EXPECT_TRUE(capture->Live());
        sheet.ExtraButton().Click();
        texts.push_back(Button());
        return true;
      },
      [&](CPatientPropertySheet& sheet) {
        if (sheet.state != 1 || sheet.SoundController().PlaybackThread().IsDeviceOpen()) return false;
        texts.push_back(Button());
        sheet.PressButton(win::kIdCancel);
        return true;
      },
  });
  EXPECT_EQ(texts, (std::vector<std::string>{"Play", "Stop", "Play"}));
  EXPECT_EQ(MessagesAsked(),
            std::vector<std::string>{"WAVEOUT:103:The sound server is no longer running. "
                                     "Start the sound service and try again. in OnWOM_DONE()"});
  ASSERT_NE(capture, nullptr) << "the server was never started again";
  const std::vector<int16_t> recorded = RecordedPastTheSound(*capture, kVoiceRate / 5);
  capture->Stop();
  // The whole diary in order; a busy machine may have put moments of silence into it.
  EXPECT_GT(ArrivedInOrder(voice_, recorded).correlation, 0.9);
}

// The server hangs (SIGSTOP) in the middle of the diary: within the playback's bound the user is
// told, in the program's words, and the button goes back to Play; a Stop pressed meanwhile comes
// back before that bound, as the sheet must not wait on a server that does not answer.
TEST_F(VoiceDiaryOnASoundServer, AServerThatHangsInPlaybackIsSaidAndStopDoesNotWaitForIt) {
  struct Case {
    const char* name;
    bool stop;
    int bound_ms;
  };
  // The stop's case keeps a bound well above what a stop takes, which a waiting stop runs into.
  for (const Case& c : {Case{"left playing", false, 300}, Case{"stopped", true, 1500}}) {
    SCOPED_TRACE(c.name);
    qthost::QtAudioBackend::SetAnswerBoundMs(c.bound_ms);
    prompt_.ClearLog();
    std::vector<std::string> texts;
    std::chrono::steady_clock::duration stop_took{};
    auto capture = std::make_unique<PulseServer::Capture>(server_, kVoiceRate);
    ASSERT_TRUE(capture->Live());
    RunSheet({
        [&](CPatientPropertySheet& sheet) {
          sheet.ExtraButton().Click();
          return true;
        },
        [&](CPatientPropertySheet& sheet) {
          if (SpanOfSound(capture->SoFar()).Length() < kVoiceRate / 4) return false;
          capture.reset();
          EXPECT_TRUE(server_.Freeze(true));
          if (c.stop) {
            const auto before = std::chrono::steady_clock::now();
            sheet.ExtraButton().Click();
            stop_took = std::chrono::steady_clock::now() - before;
            texts.push_back(Button());
          }
          return true;
        },
        [&](CPatientPropertySheet& sheet) {
          if (!c.stop && (sheet.state != 1 || MessagesAsked().empty())) return false;
          texts.push_back(Button());
          EXPECT_TRUE(server_.Freeze(false));
          sheet.PressButton(win::kIdCancel);
          return true;
        },
    });
    server_.Freeze(false);
    const std::vector<std::string> want_texts(c.stop ? 2 : 1, "Play");
    EXPECT_EQ(texts, want_texts);
    if (c.stop) {
      EXPECT_LT(stop_took, std::chrono::milliseconds(c.bound_ms)) << "the stop waited for the server";
      EXPECT_TRUE(MessagesAsked().empty());
    } else {
      EXPECT_EQ(MessagesAsked(),
                (std::vector<std::string>{"WAVEOUT:100:The sound server did not answer within "
                                          "1 seconds; the playback was stopped. in OnWOM_DONE()"}));
    }
  }
  qthost::QtAudioBackend::SetAnswerBoundMs(3000);
}

// The server hangs (SIGSTOP) before Play or a recording: the start waits at most the server's
// bound, the window's thread handling posted events meanwhile, and the user is told that the sound
// server did not answer, not that no driver is installed.
TEST_F(VoiceDiaryOnASoundServer, AStartOnAServerThatHangsKeepsTheWindowLiveAndIsSaid) {
  const std::filesystem::path dir = testsupport::MakeTestDir("sound");
  std::filesystem::current_path(dir);
  const std::string diary = (std::filesystem::path(data_) / (std::string(kBase) + ".PID")).string();
  struct Case {
    const char* name;
    std::function<bool(TSoundController&)> start;
    const char* said;
  };
  const Case kCases[] = {
      {"play", [&](TSoundController& controller) { return controller.Play(0, diary); },
       "WAVEOUT:101:The sound server did not answer within 1 seconds; the sound did not start. in start()"},
      {"record", [](TSoundController& controller) { return controller.StartRecording(); },
       "WAVEIN:101:The sound server did not answer within 1 seconds; the sound did not start. in Start()"},
  };
  qthost::QtAudioBackend::SetAnswerBoundMs(300);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    prompt_.ClearLog();
    TSoundController controller(0, 1265, backend_);
    ASSERT_TRUE(server_.Freeze(true));
    bool starting = true;
    bool posted_while_starting = false;
    QMetaObject::invokeMethod(
        qApp, [&] { posted_while_starting = starting; }, Qt::QueuedConnection);
    EXPECT_FALSE(c.start(controller));
    starting = false;
    EXPECT_TRUE(server_.Freeze(false));
    EXPECT_TRUE(posted_while_starting) << "the window's thread handled no posted event while it waited";
    platform::UiThreadQueue().PumpPosted();
    EXPECT_EQ(MessagesAsked(), std::vector<std::string>{c.said});
  }
  server_.Freeze(false);
  qthost::QtAudioBackend::SetAnswerBoundMs(3000);
}

// Recording: a known signal fed into the server's source ends up in "sound1.wav".
TEST_F(VoiceDiaryOnASoundServer, RecordingKeepsWhatTheSourceDelivers) {
  const std::filesystem::path dir = testsupport::MakeTestDir("sound");
  std::filesystem::current_path(dir);
  ObservedInput input(*backend_);
  TSoundController controller(0, 1265, &input);
  ASSERT_TRUE(controller.StartRecording());
  ASSERT_TRUE(server_.Feed(SweepToFeed(1000), kVoiceRate));
  // Stopped once the sweep has reached the recorder, however late a busy machine delivers it.
  ASSERT_TRUE(input.WaitForSoundThenSilence(kRecorderRate / 10));
  controller.StopRecording();
  platform::UiThreadQueue().PumpPosted();
  EXPECT_EQ(MessagesAsked(), std::vector<std::string>{});
  const std::vector<int16_t> recorded = RecordedFile(dir / "sound1.wav");
  ASSERT_FALSE(recorded.empty());
  const SoundSpan sound = SpanOfSound(recorded);
  // The recorder's own rate: the fed second is 22050 samples there.
  const std::vector<double> expected = Sweep(kRecorderRate, 1000);
  EXPECT_NEAR(static_cast<double>(sound.Length()), kRecorderRate, kRecorderRate / 600.0 + 2);
  EXPECT_GT(BestCorrelation(expected, recorded, sound.first), 0.9);
}

// The server goes away in the middle of a recording: the user is told, the recording ends by
// itself with what reached it in a valid "sound1.wav", and once the server is back it records
// again.
TEST_F(VoiceDiaryOnASoundServer, ServerLostInRecordingIsSaidAndKeepsWhatWasRecorded) {
  const std::filesystem::path dir = testsupport::MakeTestDir("sound");
  std::filesystem::current_path(dir);
  const std::vector<int16_t> fed = SweepToFeed(500);
  const std::vector<double> expected = Sweep(kRecorderRate, 500);
  const std::vector<std::string> lost = {
      "WAVEIN:103:The sound server is no longer running. Start the sound service and try again. in "
      "OnWIM_DATA()"};
  ObservedInput input(*backend_);
  TSoundController controller(0, 1265, &input);
  ASSERT_TRUE(controller.StartRecording());
  ASSERT_TRUE(server_.Feed(fed, kVoiceRate));
  // The server goes once the sweep has reached the recorder: that much it must keep.
  ASSERT_TRUE(input.WaitForSoundThenSilence(kRecorderRate / 10));
  server_.Kill();
  // Nobody stops it: the recorder finds out by itself.
  for (int polls = 0; controller.RecordingThread().IsStarted() && polls < kGuardPolls; ++polls)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(controller.RecordingThread().IsStarted());
  EXPECT_EQ(controller.RecordingThread().BuffersQueued(), 0);
  platform::UiThreadQueue().PumpPosted();
  EXPECT_EQ(MessagesAsked(), lost);
  {
    const std::vector<int16_t> recorded = RecordedFile(dir / "sound1.wav");
    EXPECT_GT(BestCorrelation(expected, recorded, SpanOfSound(recorded).first), 0.9);
  }

  ASSERT_TRUE(server_.Start()) << server_.Error();
  // The next recording connects afresh.
  for (int polls = 0; !InputStarts() && polls < kGuardPolls; ++polls)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  input.Forget();
  ASSERT_TRUE(controller.StartRecording());
  ASSERT_TRUE(server_.Feed(fed, kVoiceRate));
  ASSERT_TRUE(input.WaitForSoundThenSilence(kRecorderRate / 10));
  controller.StopRecording();
  platform::UiThreadQueue().PumpPosted();
  EXPECT_EQ(MessagesAsked(), lost);
  const std::vector<int16_t> recorded = RecordedFile(dir / "sound1.wav");
  EXPECT_GT(BestCorrelation(expected, recorded, SpanOfSound(recorded).first), 0.9);
}

// The socket of a sound server that went away between two plays while the desktop's service
// manager still holds its socket: each connection is taken and closed at once.
class ClosingSocket {
 public:
  ClosingSocket() {
    // A unix address holds a short path only.
    char folder[] = "/tmp/zk-sound-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    const std::filesystem::path socket_path = folder_ / "native";
    address_ = "unix:" + socket_path.string();
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd_, 8) != 0) {
      if (listen_fd_ >= 0) ::close(listen_fd_);
      listen_fd_ = -1;
      return;
    }
    thread_ = std::thread([fd = listen_fd_] {
      for (int client = ::accept(fd, nullptr, nullptr); client >= 0; client = ::accept(fd, nullptr, nullptr))
        ::close(client);
    });
  }
  ~ClosingSocket() {
    // Ends the accept the thread waits in.
    if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  ClosingSocket(const ClosingSocket&) = delete;
  ClosingSocket& operator=(const ClosingSocket&) = delete;

  bool Ready() const { return listen_fd_ >= 0; }
  // The server's address as PULSE_SERVER takes it.
  const std::string& Address() const { return address_; }

 private:
  std::filesystem::path folder_;
  std::string address_;
  int listen_fd_ = -1;
  std::thread thread_;
};

// No sound server runs (none was ever started for the user, or the one that ran went away and its
// socket takes connections only to drop them): Play and a recording say so in the program's
// words, not that no driver is installed, and the way out.
class VoiceDiaryWithoutASoundServer : public dialogs_test::PatientSheetTest {
 protected:
  void SetUp() override {
    PatientSheetTest::SetUp();
    qthost::testing_support::TestApp();
  }
};

TEST_F(VoiceDiaryWithoutASoundServer, PlayAndRecordingSayThatNoSoundServerRuns) {
  const std::filesystem::path dir = testsupport::MakeTestDir("no-sound-server");
  std::filesystem::current_path(dir);
  // A socket where nobody listens, in a folder of the test's own.
  const std::string nowhere = "unix:" + (dir / "no-server" / "native").string();
  const ClosingSocket gone;
  ASSERT_TRUE(gone.Ready());
  qthost::QtAudioBackend backend;
  const std::string diary = (std::filesystem::path(data_) / (std::string(kBase) + ".PID")).string();
  WriteVoiceFile(diary, Sweep(kVoiceRate, kVoiceMs));
  const std::function<bool(TSoundController&)> play = [&](TSoundController& controller) {
    return controller.Play(0, diary);
  };
  const std::function<bool(TSoundController&)> record = [](TSoundController& controller) {
    return controller.StartRecording();
  };
  struct Case {
    const char* name;
    std::string server;
    std::function<bool(TSoundController&)> start;
    const char* said;
  };
  const Case kCases[] = {
      {"play", nowhere, play,
       "WAVEOUT:102:No sound server is running on this computer. Start the sound service and try again. "
       "in start()"},
      {"record", nowhere, record,
       "WAVEIN:102:No sound server is running on this computer. Start the sound service and try again. "
       "in Start()"},
      {"play, server gone", gone.Address(), play,
       "WAVEOUT:103:The sound server is no longer running. Start the sound service and try again. in "
       "start()"},
      {"record, server gone", gone.Address(), record,
       "WAVEIN:103:The sound server is no longer running. Start the sound service and try again. in "
       "Start()"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const testsupport::ScopedEnv server("PULSE_SERVER", c.server.c_str());
    prompt_.ClearLog();
    TSoundController controller(0, 1265, &backend);
    EXPECT_FALSE(c.start(controller));
    platform::UiThreadQueue().PumpPosted();
    EXPECT_EQ(MessagesAsked(), std::vector<std::string>{c.said});
  }
}

}  // namespace
