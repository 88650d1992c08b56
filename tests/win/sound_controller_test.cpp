/*
 * Tests the sound controller and its playback and recording threads against fake audio devices, so
 * no sound hardware is needed. Most tests follow one path: write a wave file into the test's
 * folder, start playback, let the device hand buffers back, then look at the posted end notices,
 * the message boxes and the device's state. One fake device runs through the sound unaided, while
 * the manual one holds its buffers until a test completes, fails or fills one. Because notices and
 * some boxes are posted from the sound thread, a test waits for that thread first and calls Pump()
 * before counting them.
 */
#include "win/sound/sound_controller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>

#include "document/voice_converter.h"
#include "platform/archive.h"
#include "platform/ids.h"
#include "platform/resources.h"
#include "support/sound_test_support.h"
#include "win/fake_audio_backend.h"
#include "win/prompt.h"
#include "win/sound/null_audio_backend.h"
#include "win/win_strings.h"

namespace {

using dialogs_test::ManualAudioBackend;
using dialogs_test::ReadBytes;
using dialogs_test::SoundTest;
using dialogs_test::WriteBytes;

constexpr win::WindowHandle kOwner = 0x4711;
constexpr uint32_t kEndMessage = msg::kPlaybackEnded;

// A mono 8-bit 16000 Hz wave file (the voice files' format) of the given samples.
std::filesystem::path MakeWave(const std::filesystem::path& path, const std::vector<uint8_t>& samples) {
  TWaveFormat format;
  format.SetBitsPerSample(8);
  format.SetSampleRate(16000);
  TWaveFile file(path.string(), &format);
  // The audio buffer takes a pointer it may write through, so the const samples are copied first.
  std::vector<uint8_t> copy = samples;
  // With no samples nothing is written, which leaves a wave file without sound data for the
  // empty-file test.
  if (!copy.empty()) {
    EXPECT_TRUE(file.Write(TAudioBuffer(copy.data(), static_cast<int32_t>(copy.size()))));
  }
  return path;
}

// Since 7 * 256 wraps to 0 in a byte, i * 7 alone would repeat every 256 samples; i / 256 shifts
// each stretch by one. Sample 0 is 0, sample 256 is 1 and sample 1000 is 91, so a buffer taken
// from the wrong place in the file shows up in a comparison.
std::vector<uint8_t> Ramp(size_t count) {
  std::vector<uint8_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return samples;
}

class TSoundControllerTest : public SoundTest {};

TEST_F(TSoundControllerTest, RecorderVoicePlaysToItsEndWithOneEndNotice) {
  // The recorder's voice file: a 16-byte header, the sample count, delta-coded bytes; 16001 of
  // them make one second of sound.
  const uint32_t count = 16001;
  std::vector<uint8_t> voice(20 + count);
  platform::StoreLE32(voice.data() + 16, count);
  for (uint32_t i = 0; i < count; ++i) voice[20 + i] = static_cast<uint8_t>(i * i);
  WriteBytes(dir_ / "00001.VOC", voice);
  const std::string pid = (dir_ / "00001.PID").string();
  ConvertVoiceToWave((dir_ / "00001.VOC").string(), pid);

  sound::NullAudioBackend backend;
  TSoundController controller(kOwner, kEndMessage, &backend);
  controller.Play(kOwner, pid);
  // The end notice comes from the sound thread; pumping before that thread is idle could miss it.
  controller.PlaybackThread().WaitUntilIdle();
  Pump();

  EXPECT_EQ(PostedCount(kEndMessage), 1);
  EXPECT_EQ(posted_.at(0).target, kOwner);
  EXPECT_EQ(posted_.at(0).wparam, 0u);
  EXPECT_EQ(posted_.at(0).lparam, 0);
  // The 16001 stored bytes give 16000 played ones, which at 16000 Hz is exactly 1000 ms.
  EXPECT_EQ(backend.PlayedBytes(), 16000u);
  EXPECT_EQ(backend.PlayedMs(), 1000);
  EXPECT_FALSE(controller.IsPlaying());
  EXPECT_FALSE(controller.PlaybackThread().IsStarted());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TSoundControllerTest, ShortFileEndsWhilePlaybackStartsAndStillPlaysItsLastBuffers) {
  // 1500 samples fill one buffer of 1000 and one of 500, so the end of the file is reached while
  // the buffers are still being filled for the start.
  const auto path = MakeWave(dir_ / "short.PID", Ramp(1500));
  ManualAudioBackend backend;
  TSoundController controller(kOwner, kEndMessage, &backend);
  controller.Play(kOwner, path.string());
  Pump();
  EXPECT_EQ(PostedCount(kEndMessage), 1);  // posted while starting
  ASSERT_EQ(backend.Held(), 2u);
  // The end notice means the file is read out, not that it has been heard: the thread must stay up
  // while the device holds two buffers.
  EXPECT_TRUE(controller.PlaybackThread().IsStarted());

  backend.CompleteOne();
  backend.CompleteOne();
  controller.PlaybackThread().WaitUntilIdle();
  Pump();
  // The last buffers coming back must not post a second notice.
  EXPECT_EQ(PostedCount(kEndMessage), 1);
  const auto written = backend.WrittenBuffers();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].bytes.size(), 1000u);
  EXPECT_EQ(written[1].bytes.size(), 500u);
  EXPECT_FALSE(backend.Open());
  EXPECT_FALSE(controller.PlaybackThread().IsStarted());
}

TEST_F(TSoundControllerTest, EmptyVoiceFileEndsAtOnce) {
  const auto path = MakeWave(dir_ / "empty.PID", {});
  ManualAudioBackend backend;
  TSoundController controller(kOwner, kEndMessage, &backend);
  controller.Play(kOwner, path.string());
  Pump();
  EXPECT_EQ(PostedCount(kEndMessage), 1);
  EXPECT_TRUE(backend.WrittenBuffers().empty());
  EXPECT_FALSE(backend.Open());
  EXPECT_FALSE(controller.PlaybackThread().IsStarted());
  EXPECT_FALSE(controller.IsPlaying());
}

TEST_F(TSoundControllerTest, StopDuringPlaybackIsCleanAndPlayStartsOver) {
  const std::vector<uint8_t> samples = Ramp(10000);
  const auto path = MakeWave(dir_ / "ten.PID", samples);
  ManualAudioBackend backend;
  TSoundController controller(kOwner, kEndMessage, &backend);
  controller.Play(kOwner, path.string());
  // Playback starts with three buffers of 1000 samples under way.
  ASSERT_EQ(backend.Held(), 3u);
  backend.CompleteOne();
  backend.WaitHeld(3);  // refilled and written again on the sound thread
  ASSERT_EQ(backend.WrittenBuffers().size(), 4u);

  controller.StopPlay();
  // Checked without any wait: StopPlay() must return only after the buffers are back and the
  // device is closed.
  EXPECT_EQ(backend.Held(), 0u);
  EXPECT_FALSE(backend.Open());
  EXPECT_FALSE(controller.PlaybackThread().IsStarted());
  EXPECT_FALSE(controller.PlaybackThread().IsDeviceOpen());
  EXPECT_FALSE(controller.IsPlaying());
  controller.StopPlay();  // a second stop does nothing
  Pump();
  // A stop by the caller is not an end of the file, so it posts no notice.
  EXPECT_EQ(PostedCount(kEndMessage), 0);

  controller.Play(kOwner, path.string());
  const auto written = backend.WrittenBuffers();
  // Four writes from the first run plus three from the second. Index 4 is therefore the restart's
  // first buffer, and it must hold samples 0 to 999 rather than go on where the first run stopped.
  ASSERT_EQ(written.size(), 7u);
  EXPECT_EQ(written[4].bytes, std::vector<uint8_t>(samples.begin(), samples.begin() + 1000));
  EXPECT_EQ(backend.Opened(), 2);
  controller.StopPlay();
  Pump();
  EXPECT_EQ(PostedCount(kEndMessage), 0);
}

TEST_F(TSoundControllerTest, StopRacingTheSoundThreadNeverNotifiesAfterStop) {
  const auto path = MakeWave(dir_ / "long.PID", Ramp(48000));
  sound::NullAudioBackend backend;
  TSoundController controller(kOwner, kEndMessage, &backend);
  // The posted count runs on over all rounds, so each round is judged by its difference from the
  // total before it.
  int ended_before_stop = 0;
  for (int i = 0; i < 40; ++i) {
    controller.Play(kOwner, path.string());
    controller.StopPlay();
    EXPECT_FALSE(controller.PlaybackThread().IsDeviceOpen());
    EXPECT_FALSE(controller.IsPlaying());
    Pump();
    const int notices = PostedCount(kEndMessage);
    // Either the end was reached before the stop (one notice) or the stop came first (none).
    EXPECT_LE(notices - ended_before_stop, 1);
    ended_before_stop = notices;
  }
  EXPECT_TRUE(Boxes().empty());
}

// A device that lost its output hands its buffers back one at a time; the playback's owner may go
// after the first. Its device is closed with the rest, so no notice reaches a thread that is gone.
TEST_F(TSoundControllerTest, APlaybackThatFailedClosesItsDeviceWithTheBuffersStillOut) {
  ManualAudioBackend backend;
  auto playback = std::make_unique<TWaveOutThread>(&backend);
  // 0x80 is the midpoint of unsigned 8-bit sound, that is, silence.
  playback->SetDataCallback([](TAudioBuffer& block) { std::fill_n(block.data, block.size, uint8_t{0x80}); });
  // A promise can be set only once, so a failure callback that ran again would throw.
  std::promise<void> failed;
  playback->SetFailureCallback([&failed] { failed.set_value(); });
  ASSERT_TRUE(playback->Start());
  backend.WaitHeld(3);
  backend.FailOne(sound::kMmNoDriver);
  failed.get_future().wait();
  // Only one of the three buffers has been failed, so the thread object is destroyed with two
  // still at the device.
  playback.reset();
  EXPECT_EQ(backend.Held(), 0u);
  EXPECT_FALSE(backend.Open());
  Pump();
  EXPECT_EQ(Boxes().size(), 1u);  // the failure, said once
}

TEST_F(TSoundControllerTest, MissingFileShowsUnableToOpenAndStartsNothing) {
  ManualAudioBackend backend;
  TSoundController controller(kOwner, kEndMessage, &backend);
  controller.Play(kOwner, (dir_ / "none.PID").string());
  // No Pump() is needed here: this box is shown on the calling thread, before any device is
  // opened.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Unable to open file");
  EXPECT_EQ(prompt_.Log()[0].style, win::kMbOk | win::kMbIconExclamation);
  EXPECT_EQ(backend.Opened(), 0);
  EXPECT_FALSE(controller.IsPlaying());
}

// The device's text comes in the user's language; the message's frame stays as it is.
TEST_F(TSoundControllerTest, DeviceThatCannotOpenReportsAndLeavesPlaybackIdle) {
  platform::ResourcePack german("ZK470Ger");
  win::AddWindowSystemResources(german);
  struct Case {
    const platform::ResourcePack* pack;
    const char* want;
  };
  const Case kCases[] = {
      {nullptr, "WAVEOUT:6:There is no driver installed on your system. in start()"},
      {&german, "WAVEOUT:6:Auf diesem System ist kein Treiber installiert. in start()"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.want);
    platform::Resources().SetLanguagePack(c.pack);
    // Clears the previous language's box, so that each case counts only its own.
    prompt_.ClearLog();
    const auto path = MakeWave(dir_ / "v.PID", Ramp(3000));
    ManualAudioBackend backend;
    backend.FailOpen(sound::kMmNoDriver);
    TSoundController controller(kOwner, kEndMessage, &backend);
    controller.Play(kOwner, path.string());
    Pump();  // the sound thread posts its box to this thread
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.want);
    EXPECT_FALSE(controller.IsPlaying());
    EXPECT_FALSE(controller.PlaybackThread().IsStarted());
    EXPECT_EQ(PostedCount(kEndMessage), 0);
  }
  // The shared resources were given a pointer to a local pack, so it is taken out before the pack
  // goes out of scope.
  platform::Resources().SetLanguagePack(nullptr);
}

TEST_F(TSoundControllerTest, SoundThreadsRefuseASecondStartAndAStartWithoutCallback) {
  ManualAudioBackend backend;
  TWaveOutThread bare(&backend);
  EXPECT_FALSE(bare.Start());

  CSoundIn in(&backend);
  in.SetDataCallback([](TAudioBuffer&) {});
  EXPECT_TRUE(in.Start());
  EXPECT_FALSE(in.Start());
  // The refused second start must leave the running recording alone, with its three buffers still
  // lent.
  EXPECT_EQ(in.BuffersQueued(), 3);
  in.Stop();
  EXPECT_FALSE(in.IsStarted());
  EXPECT_EQ(in.BuffersQueued(), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TSoundControllerTest, RecordingWritesSound1WavWithItsSizes) {
  const std::filesystem::path old_dir = std::filesystem::current_path();
  // The recorder writes "sound1.wav" into the current directory, so the test moves into its own
  // folder for the recording.
  std::filesystem::current_path(dir_);
  {
    ManualAudioBackend backend;
    TSoundController controller(kOwner, kEndMessage, &backend);
    ASSERT_TRUE(controller.StartRecording());
    EXPECT_FALSE(controller.StartRecording());
    backend.WaitInHeld(3);
    const std::vector<uint8_t> block(2000, 0x33);  // one buffer: 1000 frames of 16 bits
    backend.Record(block);
    backend.WaitInHeld(3);  // handed to the file and lent again
    backend.Record(std::vector<uint8_t>(2000, 0x44));
    // Three buffers held again means the second block has been taken and its buffer lent anew, so
    // the stop cannot come before it.
    backend.WaitInHeld(3);
    controller.StopRecording();
  }
  std::filesystem::current_path(old_dir);
  TWaveFile file((dir_ / "sound1.wav").string());
  ASSERT_TRUE(file.IsOpen());
  // Two full blocks of 2000 bytes; the buffers still empty at the stop add nothing.
  EXPECT_EQ(file.DataBytes(), 4000u);
  EXPECT_EQ(file.GetBitsPerSample(), 16);
  EXPECT_EQ(file.GetSampleRate(), 22050);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
