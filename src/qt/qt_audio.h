#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/sound/audio_backend.h"

namespace qthost {

// The buffers lent to one output device, read out as the sound server asks for sound: each
// buffer is handed back (through the done handler, under the queue's lock) as soon as its last
// byte has been taken, and whatever is left when the device is reset comes back in Reset's list.
// While sound is under way an empty queue gives nothing, so that the server waits for the next
// buffer instead of playing a gap; draining gives a limited run of silence; after a reset it
// gives silence. Thread-safe.
class WaveOutQueue {
 public:
  WaveOutQueue(sound::DoneHandler done, uint8_t silence_byte)
      : done_(std::move(done)), silence_(silence_byte) {}

  // Refused with the failure's code once the device has failed.
  sound::MmResult Write(sound::WaveHeader* header);
  // Fills bytes with queued sound, then as the mode says; returns the bytes filled.
  int64_t Read(char* bytes, int64_t count);
  void Reset(std::vector<sound::WaveHeader*>& returned);
  bool Empty() const;
  // The sink stopped for good (its sound server went away): every queued buffer goes back
  // through the done handler marked with code, unplayed.
  void Fail(sound::MmResult code);
  // The last buffer has been taken: the sink gets silence_bytes of silence, then nothing. False
  // when no sound is under way (never written, reset or failed): nothing to drain.
  bool Drain(int64_t silence_bytes);
  // Draining, and the silence has been taken.
  bool Drained() const;

 private:
  enum class Mode { kSound, kDraining, kSilence };

  mutable std::mutex mutex_;
  sound::DoneHandler done_;
  uint8_t silence_;
  sound::MmResult failed_ = sound::kMmNoError;
  Mode mode_ = Mode::kSound;
  bool written_ = false;
  int64_t silence_left_ = 0;  // draining
  std::deque<sound::WaveHeader*> queue_;
  uint32_t offset_ = 0;  // bytes of the front buffer already taken
};

// The empty buffers lent to one input device, filled as the sound server delivers; a full buffer
// goes back through the done handler, the rest in Reset's list with what they hold.
// The server delivers sound in bursts, and a busy recording thread may hold every buffer for a while:
// recorded bytes that find no buffer wait in a backlog (up to kBacklogLimitBytes) and fill the
// next buffers added, so that none of the sound is lost. Thread-safe.
class WaveInQueue {
 public:
  // Far more than a busy machine keeps the recording thread away; what comes beyond it is dropped.
  static constexpr size_t kBacklogLimitBytes = size_t{1} << 20;

  explicit WaveInQueue(sound::DoneHandler done) : done_(std::move(done)) {}

  // Fills the buffer from the backlog first; one that the backlog fills goes back at once.
  // After a failure only the backlog's bytes are taken: the buffer that empties it goes back
  // marked; with nothing left it is refused with the failure's code.
  sound::MmResult Add(sound::WaveHeader* header);
  void Take(const char* bytes, int64_t count);
  // The backlog is dropped with the recording.
  void Reset(std::vector<sound::WaveHeader*>& returned);
  bool Empty() const;
  // The source stopped for good (its sound server went away): every queued buffer goes back
  // through the done handler marked with code, with what it holds.
  void Fail(sound::MmResult code);

 private:
  mutable std::mutex mutex_;
  sound::DoneHandler done_;
  sound::MmResult failed_ = sound::kMmNoError;
  std::deque<sound::WaveHeader*> queue_;
  // Only while no buffer is queued: bytes are moved into a buffer before it is queued.
  std::deque<char> backlog_;
};

// Plays and records through the sound server with a connection of its own for each device
// opened, so that a server that went away and came back is found again at the next playback or
// recording. Each connection runs the server's events on a thread of its own; the sound threads
// reach the devices with blocking calls, and nothing there ever waits for a sound thread or the
// user-interface thread.
class QtAudioBackend : public sound::AudioBackend {
 public:
  // A playback whose server asked for no sound within the answer bound while sound waited: the
  // server hangs.
  static constexpr sound::MmResult kMmServerSilent = 0x100;
  // A playback or recording whose server did not answer within the bound as it began.
  static constexpr sound::MmResult kMmServerSilentAtStart = 0x101;
  // A playback or recording that found no sound server to connect to: none runs for this user.
  static constexpr sound::MmResult kMmNoServer = 0x102;
  // A playback or recording whose server went away while it began or was under way.
  static constexpr sound::MmResult kMmServerGone = 0x103;

  sound::MmResult OpenWaveOut(const sound::WaveFormatEx& format, sound::DoneHandler done,
                              std::unique_ptr<sound::WaveOutDevice>& device) override;
  sound::MmResult OpenWaveIn(const sound::WaveFormatEx& format, sound::DoneHandler done,
                             std::unique_ptr<sound::WaveInDevice>& device) override;

  std::string ErrorText(sound::MmResult code) const override;
  // On the user-interface thread the windows repaint while the server is asked; the user's input
  // waits.
  void AwaitStart(const std::function<bool()>& done) override;

  // Whether a sound server answers and has a default output.
  static bool HasOutputDevice();
  // How long the server may take to answer, or to ask for sound while sound waits (3 s); tests
  // shorten it.
  static void SetAnswerBoundMs(int ms);
};

}  // namespace qthost
