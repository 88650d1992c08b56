// The recorder when its input device goes away in the middle of a recording.
#include "win/sound/sound_in.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "support/sound_test_support.h"
#include "win/sound/sound_controller.h"

namespace {

using dialogs_test::ReadBytes;
using dialogs_test::SoundTest;

// An input device that keeps the buffers lent to it until the test fills one, and that can lose
// its input: then it hands back every buffer marked, with what it holds (all at once, as the host
// does), or refuses the buffers lent again.
class LosingInputBackend : public sound::AudioBackend {
 public:
  sound::MmResult OpenWaveOut(const sound::WaveFormatEx&, sound::DoneHandler,
                              std::unique_ptr<sound::WaveOutDevice>&) override {
    return sound::kMmNoDriver;
  }
  sound::MmResult OpenWaveIn(const sound::WaveFormatEx&, sound::DoneHandler done,
                             std::unique_ptr<sound::WaveInDevice>& device) override {
    const std::lock_guard lock(mutex_);
    done_ = std::move(done);
    refuse_ = sound::kMmNoError;
    device = std::make_unique<In>(*this);
    return sound::kMmNoError;
  }

  void WaitHeld(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return held_.size() == count; });
  }
  // Puts bytes into the oldest held buffer; hands it back when it is full.
  void Record(size_t bytes, uint8_t value) {
    const std::lock_guard lock(mutex_);
    sound::WaveHeader* header = held_.front();
    const size_t n = std::min<size_t>(bytes, header->buffer_length - header->bytes_recorded);
    std::fill_n(header->data + header->bytes_recorded, n, value);
    header->bytes_recorded += static_cast<uint32_t>(n);
    if (header->bytes_recorded < header->buffer_length) return;
    held_.pop_front();
    done_(header);
  }
  void HandBackMarked(sound::MmResult code) {
    const std::lock_guard lock(mutex_);
    for (sound::WaveHeader* header : held_) {
      header->error = code;
      done_(header);
    }
    held_.clear();
  }
  void RefuseBuffers(sound::MmResult code) {
    const std::lock_guard lock(mutex_);
    refuse_ = code;
  }

 private:
  class In : public sound::WaveInDevice {
   public:
    explicit In(LosingInputBackend& b) : b_(b) {}
    sound::MmResult AddBuffer(sound::WaveHeader* header) override {
      const std::lock_guard lock(b_.mutex_);
      if (b_.refuse_ != sound::kMmNoError) return b_.refuse_;
      header->bytes_recorded = 0;
      header->error = sound::kMmNoError;
      b_.held_.push_back(header);
      b_.changed_.notify_all();
      return sound::kMmNoError;
    }
    sound::MmResult Start() override { return sound::kMmNoError; }
    sound::MmResult Reset(std::vector<sound::WaveHeader*>& returned) override {
      const std::lock_guard lock(b_.mutex_);
      returned.insert(returned.end(), b_.held_.begin(), b_.held_.end());
      b_.held_.clear();
      return sound::kMmNoError;
    }
    sound::MmResult Close() override { return sound::kMmNoError; }

   private:
    LosingInputBackend& b_;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  sound::DoneHandler done_;
  sound::MmResult refuse_ = sound::kMmNoError;
  std::deque<sound::WaveHeader*> held_;
};

class CSoundInLostInput : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    SoundTest::TearDown();
  }
  std::filesystem::path old_dir_;
};

// One buffer is 1000 frames of 16 bits. Whichever way the device gives up, the recording ends by
// itself: said once, the recorder idle, and "sound1.wav" closed with what was recorded and sizes
// that match it.
TEST_F(CSoundInLostInput, EndsTheRecordingAndKeepsWhatWasRecorded) {
  constexpr uint32_t kBufferBytes = 2000;
  struct Case {
    const char* name;
    bool refuse;       // the buffers lent again are refused; else all come back marked
    uint32_t partial;  // bytes in the next buffer when the input is lost
  };
  constexpr Case kCases[] = {{"buffers handed back marked", false, 500},
                             {"buffer refused when lent again", true, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    prompt_.ClearLog();
    std::filesystem::remove(dir_ / "sound1.wav");
    LosingInputBackend backend;
    TSoundController controller(0, 1265, &backend);
    ASSERT_TRUE(controller.StartRecording());
    backend.WaitHeld(3);
    if (c.refuse) backend.RefuseBuffers(sound::kMmNoDriver);
    backend.Record(kBufferBytes, 0x33);
    if (!c.refuse) {
      backend.WaitHeld(3);
      backend.Record(c.partial, 0x44);
      backend.HandBackMarked(sound::kMmNoDriver);
    }
    // Runs on the sound thread after the device's notices: nothing left to stop.
    controller.RecordingThread().Stop();
    Pump();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "WAVEIN:6:There is no driver installed on your system. in OnWIM_DATA()"});
    EXPECT_FALSE(controller.RecordingThread().IsStarted());
    EXPECT_EQ(controller.RecordingThread().BuffersQueued(), 0);

    const std::vector<uint8_t> bytes = ReadBytes(dir_ / "sound1.wav");
    constexpr size_t kHeaderBytes = 12 + 8 + 18 + 8;
    ASSERT_GE(bytes.size(), kHeaderBytes) << "no file written";
    std::vector<uint8_t> want(kBufferBytes, 0x33);
    want.resize(kBufferBytes + c.partial, 0x44);
    EXPECT_EQ(platform::LoadLE32(bytes.data() + 4), bytes.size() - 8);
    EXPECT_EQ(platform::LoadLE32(bytes.data() + kHeaderBytes - 4), want.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + kHeaderBytes, bytes.end()), want);

    // Idle again: a new recording starts.
    EXPECT_TRUE(controller.StartRecording());
    controller.StopRecording();
  }
}

}  // namespace
