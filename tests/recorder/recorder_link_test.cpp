/*
 * Exercises the recorder links end to end over pseudo-terminals, so the code under test opens a
 * real tty and no recorder is needed. A test queues trigger and reply pairs on the scripted
 * recorder, opens a link on its path, calls the link, then compares the return code, the bytes
 * handed out and the bytes the recorder heard. The fixture swaps the global clock and environment
 * around each test, and the helpers' deadlines run on that clock. Device detection runs against a
 * fake sysfs tree on disk, and the last test holds a full conversation with a simulated recorder.
 */
#include "recorder/recorder_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recorder/interface_card_link.h"
#include "recorder/recorder_clock.h"
#include "recorder/recorder_protocol.h"
#include "recorder/usb_converter.h"
#include "support/recorder_sim.h"
#include "support/test_files.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using ByteVector = std::vector<uint8_t>;

ByteVector LinkBytes(std::string_view text) { return {text.begin(), text.end()}; }

// Takes the first part by value, so appending changes a private copy and leaves the caller's bytes
// as they were.
ByteVector Concat(ByteVector a, const ByteVector& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Copies the bytes out, so a result can be compared with a ByteVector. Begin and end come from two
// separate calls, so both must refer to the same storage with no read on the link in between.
ByteVector Received(const RecorderLink& link) { return {link.Received().begin(), link.Received().end()}; }

// The recorder end of a pseudo-terminal: the link opens the slave by name; this side hears what
// the link writes and answers scripted triggers from its own thread, as a recorder would.
class ScriptedRecorder {
 public:
  // The master is non-blocking because Run() reads it with the mutex held; a blocking read would
  // lock out Send(), Answer() and Heard(). If no terminal can be had, the failure is recorded, the
  // path stays empty and no thread starts, a state Disappear() copes with.
  ScriptedRecorder() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return;
    }
    path_ = ::ptsname(master_);
    // Held open so that the master never sees a hang-up before the link opens the slave.
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Started last, since Run() uses master_ from its first pass on.
    thread_ = std::thread([this] { Run(); });
  }
  // Disappear() can run a second time, so a test may pull the device early and still let the
  // object be destroyed normally.
  ~ScriptedRecorder() { Disappear(); }
  ScriptedRecorder(const ScriptedRecorder&) = delete;
  ScriptedRecorder& operator=(const ScriptedRecorder&) = delete;

  const std::string& Path() const { return path_; }

  // Once the link has written `trigger` (after what earlier answers consumed), sends `reply`.
  void Answer(std::string_view trigger, ByteVector reply) {
    // Rules fire in the order they were added, because Run() looks at the front one alone. A rule
    // added after its trigger was heard still fires, as pending input is searched again on each
    // pass.
    std::lock_guard lock(mutex_);
    rules_.push_back({LinkBytes(trigger), std::move(reply)});
  }

  void Send(const ByteVector& bytes) {
    // Shares the lock with Run(), so these bytes cannot land in the middle of a scripted reply.
    // The descriptor is non-blocking, so a full terminal buffer shows up as a short or failed
    // write and fails the test.
    std::lock_guard lock(mutex_);
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the link wrote, once `count` bytes arrived or a while passed on the recorder clock.
  ByteVector Heard(size_t count) const {
    // 20000 ms on the recorder clock is about 2 s of real time under the fixture's factor of ten.
    // On a timeout the bytes heard so far are returned, and the caller's comparison reports what
    // is missing. Bytes beyond `count` are returned too, so an overlong write that has arrived
    // also fails an equality check.
    const int64_t deadline = Clock().TickMs() + 20000;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (heard_.size() >= count || Clock().TickMs() >= deadline) return heard_;
      }
      // Sleeps with the lock released; otherwise Run() could not add the bytes being waited for.
      Clock().SleepMs(10);
    }
  }

  // The device goes away: unplugged, or the driver failed.
  void Disappear() {
    // The thread is joined before the descriptors are closed, so Run() cannot read a number that
    // is closed or already reused. Setting both to -1 afterwards, with the joinable check, makes a
    // repeated call do nothing.
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      thread_.join();
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
  }

 private:
  // An empty reply consumes its trigger silently, which is how the tests script a recorder that
  // does not answer.
  struct Rule {
    ByteVector trigger;
    ByteVector reply;
  };

  // One pass waits up to 2 ms for input, then takes the lock, reads and applies rules. The poll
  // stays outside the lock so other threads can get in, and its short timeout means that a stop
  // request or a new rule is noticed without any input.
  void Run() {
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      ::poll(&p, 1, 2);
      std::lock_guard lock(mutex_);
      if (stop_) return;
      uint8_t buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        heard_.insert(heard_.end(), buffer, buffer + n);
        pending_.insert(pending_.end(), buffer, buffer + n);
      }
      // One batch of input may satisfy several rules, and a trigger may arrive split over several
      // reads. With "Ident\rRE" pending and rules for "Ident\r" and "REV\r", the first fires and
      // leaves "RE"; the second waits until "V\r" comes in.
      while (!rules_.empty()) {
        const Rule& rule = rules_.front();
        const auto at =
            std::search(pending_.begin(), pending_.end(), rule.trigger.begin(), rule.trigger.end());
        if (at == pending_.end()) break;
        // Drops everything up to the end of the trigger, including bytes in front of it, so the
        // next rule cannot match input that came earlier.
        pending_.erase(pending_.begin(), at + static_cast<std::ptrdiff_t>(rule.trigger.size()));
        if (!rule.reply.empty()) {
          EXPECT_EQ(::write(master_, rule.reply.data(), rule.reply.size()),
                    static_cast<ssize_t>(rule.reply.size()));
        }
        // `rule` refers to the element erased here, so this has to follow its last use.
        rules_.erase(rules_.begin());
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::thread thread_;
  // Guards stop_, heard_, pending_ and rules_, and keeps writes to the master whole. It is mutable
  // because the const Heard() locks it.
  mutable std::mutex mutex_;
  bool stop_ = false;
  // Everything the link wrote, kept for Heard(); pending_ gets the same bytes but loses those that
  // rules have consumed.
  ByteVector heard_;
  ByteVector pending_;
  std::vector<Rule> rules_;
};

// Runs the real waits ten times faster; restores the environment each test changed.
class RecorderLinkTest : public ::testing::Test {
 protected:
  // Copies the environment before the test body can edit the probe names or roots, and points the
  // global clock at the fixture's own.
  void SetUp() override {
    saved_ = Environment();
    SetClock(&clock_);
  }
  void TearDown() override {
    // The global clock points into this fixture, so it must be reset before the fixture is
    // destroyed. Links and recorders local to a test body are gone by then, so no thread of theirs
    // is left using it.
    SetClock(nullptr);
    Environment() = saved_;
  }

  // A failed open is reported but the link is still returned. Declare the recorder before the link
  // in a test, so that the link closes while its device still exists.
  std::unique_ptr<TUsbConverter> OpenLink(const ScriptedRecorder& recorder) {
    auto link = std::make_unique<TUsbConverter>();
    EXPECT_TRUE(link->Open(0, recorder.Path())) << link->Error();
    return link;
  }

  // Waits on the recorder clock until the reader thread has taken `count` bytes.
  static bool WaitStreamed(const TUsbConverter& link, uint64_t count) {
    // ReadBlock() takes from a queue that the reader thread fills, so tests wait for an exact
    // total first. The total runs on across calls: after 2000 bytes, four more are awaited as
    // 2004. Going past the count fails as well as falling short.
    const int64_t deadline = Clock().TickMs() + 20000;
    while (link.StreamedBytes() < count && Clock().TickMs() < deadline)
      Clock().SleepMs(TUsbConverter::kPollIntervalMs);
    return link.StreamedBytes() == count;
  }

  // Ten clock milliseconds pass per real one: a 500 ms pause takes about 50 ms.
  ScaledRecorderClock clock_{10};
  LinkEnvironment saved_;
};

TEST_F(RecorderLinkTest, MakesTheLinkOfTheInterfaceSetting) {
  // The temporary unique_ptr lives until the end of the full expression, so the raw pointer is
  // still valid inside the cast. An unknown setting yields null instead of a default link.
  EXPECT_NE(dynamic_cast<TUsbConverter*>(MakeRecorderLink(kInterfaceUsbConverter).get()), nullptr);
  EXPECT_NE(dynamic_cast<TInterfaceCard*>(MakeRecorderLink(kInterfaceCard).get()), nullptr);
  EXPECT_EQ(MakeRecorderLink(2), nullptr);
  EXPECT_EQ(MakeRecorderLink(-1), nullptr);
}

TEST_F(RecorderLinkTest, InterfaceCardFailsClearlyAndTouchesNothing) {
  TInterfaceCard card;
  EXPECT_FALSE(card.Open(0x300, ""));
  EXPECT_EQ(card.Error(), "The recorder interface card is not available on this system.");
  EXPECT_FALSE(card.IsOpen());
  for (const bool enumerate : {false, true}) {
    TInterfaceCard fresh;
    // The stale entry proves that Detect() clears the caller's list even when it fails; the
    // prefilled `answer` below does the same for Query().
    std::vector<DetectedDevice> devices{{"stale", 5}};
    EXPECT_EQ(fresh.Detect(devices, 0, enumerate), 0);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(fresh.Error(), TInterfaceCard::kCardUnavailable);
  }
  std::vector<uint8_t> answer{1, 2};
  const int64_t before = Clock().TickMs();
  EXPECT_EQ(card.Query("Ident\r", 20, answer, 0), RecorderLink::kQueryNotSupported);
  // The refusal has to come at once, with no answer timeout waited out first.
  EXPECT_LT(Clock().TickMs() - before, 1000);
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(card.SendText("Reset\r", true, 0), -1);
  const uint8_t block[4] = {1, 2, 3, 4};
  EXPECT_EQ(card.SendBytes(block, 2, 2, false, 0), -1);
  EXPECT_EQ(card.EnableTransfer(true), 0);
  EXPECT_EQ(card.ReadBlock(), 0);
  EXPECT_EQ(card.Read(true), 0);
  EXPECT_TRUE(card.Received().empty());
}

TEST_F(RecorderLinkTest, OpenTakesTheNamedDeviceOrTheFirstProbeName) {
  ScriptedRecorder recorder;
  Environment().probe_names = {recorder.Path(), "/nonexistent/ttyUSB9"};
  TUsbConverter by_default;
  EXPECT_TRUE(by_default.Open(0, ""));
  EXPECT_TRUE(by_default.IsOpen());

  // The probe list still starts with a device that works, so failing here shows that an explicit
  // name is not replaced by a probed one.
  TUsbConverter missing;
  EXPECT_FALSE(missing.Open(0, "/nonexistent/ttyUSB9"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_NE(missing.Error().find("/nonexistent/ttyUSB9"), std::string::npos) << missing.Error();
  // A link that is not open reports -1, distinct from the 0 that an open link gives when the echo
  // is missing or the write fails.
  EXPECT_EQ(missing.SendText("Reset\r", false, 0), -1);
  EXPECT_EQ(missing.Read(false), -1);
  EXPECT_EQ(missing.EnableTransfer(true), 0);
}

TEST_F(RecorderLinkTest, SendTextChecksTheEcho) {
  struct Case {
    const char* name;
    ByteVector text;
    bool wait_echo;
    ByteVector reply;  // sent once the recorder heard the text
    int want;
  };
  // Covers both ways to fail an echo check, a different answer and none, each giving 0. Byte 0x15
  // gives 1 although an echo was asked for and none comes, so for it the result must not depend on
  // one.
  const Case cases[] = {
      {"echo confirms", LinkBytes("Ident\r"), true, LinkBytes("Ident\r"), 1},
      {"wrong echo", LinkBytes("Ident\r"), true, LinkBytes("Idxnt\r"), 0},
      {"no echo", LinkBytes("REV\r"), true, {}, 0},
      {"stream start is never echoed", {0x15}, true, {}, 1},
      {"without echo wait", LinkBytes("Reset\r"), false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRecorder recorder;
    // The length is passed explicitly, so the trigger is taken as raw bytes and not as a
    // zero-terminated string.
    recorder.Answer(std::string_view(reinterpret_cast<const char*>(c.text.data()), c.text.size()), c.reply);
    auto link = OpenLink(recorder);
    EXPECT_EQ(link->SendText(c.text, c.wait_echo, 0), c.want);
    EXPECT_EQ(recorder.Heard(c.text.size()), c.text);
  }
}

TEST_F(RecorderLinkTest, SendTextDrainsEarlierInputBeforeItsEcho) {
  ScriptedRecorder recorder;
  auto link = OpenLink(recorder);
  // A stale echo of the same word must not confirm a command the recorder never answered.
  recorder.Send(LinkBytes("MON\r"));
  // No rule is queued, so the only "MON\r" that can be read is the one sent beforehand. A result
  // of 1 would mean that it had been taken for the echo.
  EXPECT_EQ(link->SendText("MON\r", true, 0), 0);
}

TEST_F(RecorderLinkTest, LeftoverAfterTheEchoIsHandedOutOnce) {
  ScriptedRecorder recorder;
  recorder.Answer("Ident\r", LinkBytes("Ident\rABCDE"));
  recorder.Answer("REV\r", LinkBytes("REV\r"));
  auto link = OpenLink(recorder);
  ASSERT_EQ(link->SendText("Ident\r", true, 0), 1);
  // Sent before the first Read(true), to show that leftovers come out alone. The reply has 11
  // bytes and the echo uses 6, so the first read gives the remaining 5 and the second gives these
  // 3.
  recorder.Send(LinkBytes("xyz"));
  EXPECT_EQ(link->Read(true), 5);
  EXPECT_EQ(Received(*link), LinkBytes("ABCDE"));
  EXPECT_EQ(link->Read(true), 3);
  EXPECT_EQ(Received(*link), LinkBytes("xyz"));

  // An exact echo leaves nothing over: the next Read(true) goes to the device.
  ASSERT_EQ(link->SendText("REV\r", true, 0), 1);
  recorder.Send(LinkBytes("Q"));
  EXPECT_EQ(link->Read(true), 1);
  EXPECT_EQ(Received(*link), LinkBytes("Q"));
}

TEST_F(RecorderLinkTest, QueryCollectsEchoAndAnswer) {
  struct Case {
    const char* name;
    size_t answer_len;
    ByteVector reply;
    int want;
    ByteVector want_answer;
  };
  // On success `answer` holds the bytes after the echo, cut to the length asked for. On failure it
  // holds the start of the raw input, echo included, up to that same length. Asking for 8 needs 6
  // + 8 = 14 bytes; 11 arrive, so the query fails 3 short and returns the first 8, "Ident\rAB".
  const Case cases[] = {
      {"complete", 4, LinkBytes("Ident\rWXYZ"), RecorderLink::kQueryOk, LinkBytes("WXYZ")},
      {"more than asked", 4, LinkBytes("Ident\rWXYZ!!"), RecorderLink::kQueryOk, LinkBytes("WXYZ")},
      {"answer 3 bytes short", 8, LinkBytes("Ident\rABCDE"), RecorderLink::kQueryNoData,
       LinkBytes("Ident\rAB")},
      {"wrong echo", 4, LinkBytes("Idant\rWXYZ"), RecorderLink::kQueryConfirmError, LinkBytes("Idan")},
      {"silent recorder", 4, {}, RecorderLink::kQueryNoData, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRecorder recorder;
    recorder.Answer("Ident\r", c.reply);
    auto link = OpenLink(recorder);
    std::vector<uint8_t> answer{9, 9, 9};
    EXPECT_EQ(link->Query("Ident\r", c.answer_len, answer, 0), c.want);
    EXPECT_EQ(answer, c.want_answer);
  }
}

TEST_F(RecorderLinkTest, SendBytesWritesHeaderAndDataAndChecksTheHeaderEcho) {
  ByteVector frame = LinkBytes("PDat\r");
  // Multiplying by 7 and keeping the low byte runs through all 256 values twice in 512 steps, so
  // the data includes control characters that a terminal not in raw mode would alter.
  for (int i = 0; i < 512; ++i) frame.push_back(static_cast<uint8_t>(i * 7));
  struct Case {
    const char* name;
    size_t data_len;
    ByteVector reply;
    int want;
  };
  const Case cases[] = {
      {"full block, echo and more", 512, Concat(LinkBytes("PDat\r"), LinkBytes("junk")), 1},
      {"short block, no echo", 100, {}, 0},
      {"header only", 0, LinkBytes("PDat\r"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRecorder recorder;
    // The whole 517-byte frame is passed each time, but header plus data_len bytes may be written:
    // 105 for the short block, 5 for the header alone. The trigger is that full length, so the
    // echo comes after the data has been heard.
    const ByteVector sent(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(5 + c.data_len));
    recorder.Answer(std::string_view(reinterpret_cast<const char*>(sent.data()), sent.size()), c.reply);
    auto link = OpenLink(recorder);
    EXPECT_EQ(link->SendBytes(frame, 5, c.data_len, true, 0), c.want);
    EXPECT_EQ(recorder.Heard(sent.size()), sent);
  }
}

TEST_F(RecorderLinkTest, RefusesTransfersLargerThanABlock) {
  ScriptedRecorder recorder;
  auto link = OpenLink(recorder);
  const ByteVector big(5 + 600, 0x41);
  // 513 is one byte over the 512 accepted as a full block. The next call asks for 5 + 16 = 21
  // bytes from a span of 20, which must be refused and not read past its end.
  EXPECT_EQ(link->SendBytes(big, 5, 513, false, 0), 0);
  EXPECT_EQ(link->SendBytes(std::span(big).first(20), 5, 16, false, 0), 0);
  std::vector<uint8_t> answer;
  EXPECT_EQ(link->Query("Ident\r", 513, answer, 0), RecorderLink::kQueryNoData);
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(link->SendText("X", false, 0), 1);
  // Bytes arrive in order, so hearing just "X" proves that nothing of the refused transfers was
  // written and that the link still works.
  EXPECT_EQ(recorder.Heard(1), LinkBytes("X"));
}

TEST_F(RecorderLinkTest, ResetDropsPendingInput) {
  ScriptedRecorder recorder;
  auto link = OpenLink(recorder);
  recorder.Send(LinkBytes("garbage"));
  link->Reset();
  // 0 means open with nothing to read; a closed or vanished device gives a negative result.
  EXPECT_EQ(link->Read(false), 0);
}

TEST_F(RecorderLinkTest, ReadBlockDropsFillBytesAndEmptiesTheQueue) {
  ScriptedRecorder recorder;
  auto link = OpenLink(recorder);
  ASSERT_EQ(link->EnableTransfer(true), 1);
  recorder.Send(ByteVector(2000, 0xFF));
  // Fill bytes count as streamed although ReadBlock() drops them, so the wait is for 2000 here and
  // for 2004 after the next send, of which 3 bytes are handed out.
  ASSERT_TRUE(WaitStreamed(*link, 2000));
  EXPECT_EQ(link->ReadBlock(), 0);
  recorder.Send({0x10, 0xFF, 0x20, 0x30});
  ASSERT_TRUE(WaitStreamed(*link, 2004));
  EXPECT_EQ(link->ReadBlock(), 3);
  EXPECT_EQ(Received(*link), (ByteVector{0x10, 0x20, 0x30}));
  EXPECT_EQ(link->ReadBlock(), 0);
  EXPECT_EQ(link->EnableTransfer(false), 1);
}

TEST_F(RecorderLinkTest, QueueKeepsTheNewest2000Bytes) {
  ScriptedRecorder recorder;
  auto link = OpenLink(recorder);
  ASSERT_EQ(link->EnableTransfer(true), 1);
  ByteVector stream(3000);
  // Values stay at 250 or below, so none is mistaken for the 0xFF fill byte. The pattern also
  // shows which end was kept: the stream starts at 0, while the newest 2000 bytes start at index
  // 1000 with 1000 % 251 = 247.
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i % 251);
  recorder.Send(stream);
  ASSERT_TRUE(WaitStreamed(*link, stream.size()));
  EXPECT_EQ(link->ReadBlock(), 2000);
  EXPECT_EQ(Received(*link), ByteVector(stream.end() - 2000, stream.end()));
  // Turning it on again starts from an empty queue.
  recorder.Send(LinkBytes("abc"));
  ASSERT_TRUE(WaitStreamed(*link, 3003));
  ASSERT_EQ(link->EnableTransfer(true), 1);
  EXPECT_EQ(link->ReadBlock(), 0);
}

TEST_F(RecorderLinkTest, StoppingTheReaderIsPrompt) {
  // Real time: the reader's poll interval is what bounds the stop.
  SetClock(nullptr);
  ScriptedRecorder recorder;
  auto link = OpenLink(recorder);
  ASSERT_EQ(link->EnableTransfer(true), 1);
  // Turning the reader on twice, and off twice below, must succeed both times.
  EXPECT_EQ(link->EnableTransfer(true), 1);
  recorder.Send(ByteVector(100, 0x55));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link->EnableTransfer(false), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(link->EnableTransfer(false), 1);
}

TEST_F(RecorderLinkTest, VanishedDeviceFailsInsteadOfSucceeding) {
  ScriptedRecorder recorder;
  auto link = OpenLink(recorder);
  recorder.Disappear();
  EXPECT_LT(link->Read(false), 0);
  EXPECT_TRUE(link->Received().empty());
  const int64_t before = Clock().TickMs();
  EXPECT_EQ(link->SendText("Ident\r", true, 0), 0);
  // This byte succeeds without an echo on a working device, so the 0 here can come only from the
  // failed write.
  EXPECT_EQ(link->SendText(ByteVector{0x15}, true, 0), 0);
  EXPECT_EQ(link->SendText("Reset\r", false, 0), 0);
  std::vector<uint8_t> answer;
  EXPECT_EQ(link->Query("Ident\r", 4, answer, 0), RecorderLink::kQueryNoData);
  // No echo wait is sat out on a device that is gone.
  EXPECT_LT(Clock().TickMs() - before, TUsbConverter::kEchoWaitTextMs);
  // The reader keeps running on a failing device and still stops.
  EXPECT_EQ(link->EnableTransfer(true), 1);
  EXPECT_EQ(link->EnableTransfer(false), 1);
}

TEST_F(RecorderLinkTest, TwoLinksKeepTheirOwnBytes) {
  ScriptedRecorder first_recorder;
  ScriptedRecorder second_recorder;
  first_recorder.Answer("Ident\r", LinkBytes("Ident\rLEFT"));
  auto first = OpenLink(first_recorder);
  auto second = OpenLink(second_recorder);

  ASSERT_EQ(first->SendText("Ident\r", true, 0), 1);
  // Works the second link while the first still holds "LEFT" as leftover. A buffer shared between
  // links would hand those bytes to the wrong one or overwrite them.
  second_recorder.Send(LinkBytes("BB"));
  EXPECT_EQ(second->Read(true), 2);
  EXPECT_EQ(Received(*second), LinkBytes("BB"));
  EXPECT_EQ(first->Read(true), 4);
  EXPECT_EQ(Received(*first), LinkBytes("LEFT"));
  EXPECT_EQ(Received(*second), LinkBytes("BB"));
}

TEST_F(RecorderLinkTest, DetectProbesTheDeviceNames) {
  ScriptedRecorder recorder;
  struct Case {
    const char* name;
    std::vector<std::string> probe_names;
    std::vector<std::string> want;
  };
  const std::vector<std::string> eight_missing = {"/nonexistent/a", "/nonexistent/b", "/nonexistent/c",
                                                  "/nonexistent/d", "/nonexistent/e", "/nonexistent/f",
                                                  "/nonexistent/g", "/nonexistent/h"};
  std::vector<std::string> ninth = eight_missing;
  // The one device that exists sits in ninth place, so finding nothing proves that probing stops
  // after eight names.
  ninth.push_back(recorder.Path());
  const Case cases[] = {
      {"one among missing",
       {"/nonexistent/ttyUSB0", recorder.Path(), "/nonexistent/ttyUSB2"},
       {recorder.Path()}},
      {"none there", eight_missing, {}},
      {"only the first eight are probed", ninth, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment().probe_names = c.probe_names;
    TUsbConverter link;
    std::vector<DetectedDevice> devices;
    // The filter does not apply to probing.
    EXPECT_EQ(link.Detect(devices, 4, false), static_cast<int>(c.want.size()));
    std::vector<std::string> names;
    for (const DetectedDevice& device : devices) {
      names.push_back(device.name);
      EXPECT_EQ(device.kind, kDeviceProbedConverter);
    }
    EXPECT_EQ(names, c.want);
    // The error text must be empty exactly when a device was found.
    EXPECT_EQ(link.Error().empty(), !c.want.empty()) << link.Error();
  }
}

// A sysfs tty class as Linux lays it out: a usb-serial port two folders below its USB device, a
// modem's interface one below, a platform UART and a virtual console with no USB device at all.
class FakeSysfs {
 public:
  explicit FakeSysfs(const fs::path& root) : root_(root) {
    fs::create_directories(root_ / "class" / "tty");
    fs::create_directories(root_ / "dev");
  }
  void AddUsbSerial(const std::string& tty, const std::string& product, int bus_port) {
    // For "ttyUSB0" on port 1 this builds devices/usb1/1-1/1-1:1.0/ttyUSB0, with idVendor and
    // product in 1-1, two folders above the link's target. An empty product name leaves that file
    // out, as for a device that reports none.
    const fs::path usb = root_ / "devices" / "usb1" / ("1-" + std::to_string(bus_port));
    const fs::path port = usb / ("1-" + std::to_string(bus_port) + ":1.0") / tty;
    fs::create_directories(port);
    testsupport::WriteText(usb / "idVendor", "0403\n");
    if (!product.empty()) testsupport::WriteText(usb / "product", product + "\n");
    Link(tty, port);
  }
  void AddModem(const std::string& tty, const std::string& product) {
    // The USB folder is fixed, so a second modem would overwrite the product name of the first.
    const fs::path usb = root_ / "devices" / "usb2" / "2-1";
    const fs::path interface = usb / "2-1:1.0";
    fs::create_directories(interface / "tty" / tty);
    testsupport::WriteText(usb / "idVendor", "1d6b\n");
    testsupport::WriteText(usb / "product", product + "\n");
    Link(tty, interface);
  }
  void AddUart(const std::string& tty) {
    const fs::path port = root_ / "devices" / "platform" / "serial8250";
    fs::create_directories(port);
    Link(tty, port);
  }
  // Creates the class entry without a `device` link, so there is nothing to follow to a USB
  // device.
  void AddVirtual(const std::string& tty) { fs::create_directories(root_ / "class" / "tty" / tty); }

  fs::path DevRoot() const { return root_ / "dev"; }

 private:
  void Link(const std::string& tty, const fs::path& device) {
    const fs::path dir = root_ / "class" / "tty" / tty;
    fs::create_directories(dir);
    // The target is stored as given, so root_ must be absolute for the link to resolve from inside
    // the class folder.
    fs::create_directory_symlink(device, dir / "device");
  }
  fs::path root_;
};

TEST_F(RecorderLinkTest, DetectEnumeratesUsbSerialDevicesByProduct) {
  const fs::path root = testsupport::MakeTestDir("recorder_link");
  FakeSysfs sysfs(root);
  sysfs.AddUsbSerial("ttyUSB0", "Kestrova ZK-131 USB", 1);
  sysfs.AddModem("ttyACM0", "Kestrova USB Converter");
  sysfs.AddUsbSerial("ttyUSB1", "Generic Serial", 2);
  sysfs.AddUsbSerial("ttyUSB2", "", 3);
  sysfs.AddUart("ttyS0");
  sysfs.AddVirtual("tty0");
  Environment().sysfs_root = root.string();
  Environment().dev_root = sysfs.DevRoot().string();
  const std::string dev = sysfs.DevRoot().string() + "/";

  struct Case {
    int filter;
    std::vector<std::pair<std::string, int>> want;
  };
  // The expected order is by name, not by creation: ttyACM0 was added second but comes first. The
  // UART and the console are left out, while a USB port without a product name is still listed as
  // other. No nodes exist under the dev root, so listing must not depend on opening them.
  const Case cases[] = {
      {0,
       {{dev + "ttyACM0", kDeviceUsbConverter},
        {dev + "ttyUSB0", kDeviceSdCardUsb},
        {dev + "ttyUSB1", kDeviceOtherUsb},
        {dev + "ttyUSB2", kDeviceOtherUsb}}},
      {3, {{dev + "ttyACM0", kDeviceUsbConverter}}},
      {4, {{dev + "ttyUSB0", kDeviceSdCardUsb}}},
      {1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("filter " + std::to_string(c.filter));
    TUsbConverter link;
    std::vector<DetectedDevice> devices;
    EXPECT_EQ(link.Detect(devices, c.filter, true), static_cast<int>(c.want.size()));
    std::vector<std::pair<std::string, int>> got;
    for (const DetectedDevice& device : devices) got.emplace_back(device.name, device.kind);
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(RecorderLinkTest, DetectListsAtMostEightAndOpensWhatItListed) {
  const fs::path root = testsupport::MakeTestDir("recorder_link");
  FakeSysfs sysfs(root);
  for (int i = 0; i < 10; ++i)
    sysfs.AddUsbSerial("ttyUSB" + std::to_string(i), "Kestrova USB Converter", i + 1);
  Environment().sysfs_root = root.string();
  Environment().dev_root = sysfs.DevRoot().string();
  ScriptedRecorder recorder;
  // Of the listed names, this one alone leads to a real terminal, so the open below succeeds only
  // if the listed path is usable as it stands.
  fs::create_symlink(recorder.Path(), sysfs.DevRoot() / "ttyUSB0");

  TUsbConverter link;
  std::vector<DetectedDevice> devices;
  EXPECT_EQ(link.Detect(devices, 3, true), kMaxDevices);
  // Must be fatal, as front() and back() are undefined on an empty vector.
  ASSERT_EQ(devices.size(), static_cast<size_t>(kMaxDevices));
  EXPECT_EQ(devices.front().name, (sysfs.DevRoot() / "ttyUSB0").string());
  EXPECT_EQ(devices.back().name, (sysfs.DevRoot() / "ttyUSB7").string());
  EXPECT_TRUE(link.Open(0, devices.front().name)) << link.Error();

  // No tty class at all lists nothing and says why, instead of claiming devices.
  Environment().sysfs_root = (root / "missing").string();
  TUsbConverter elsewhere;
  // `devices` still holds the eight entries from above, so this also checks that a failed listing
  // clears them.
  EXPECT_EQ(elsewhere.Detect(devices, 0, true), 0);
  EXPECT_TRUE(devices.empty());
  EXPECT_FALSE(elsewhere.Error().empty());
}

// The whole conversation with a simulated SD-card recorder, in the order every user keeps.
TEST_F(RecorderLinkTest, TalksToASimulatedRecorder) {
  recsim::PtyRecorder sim(recsim::SimConfig::ForKind(TRecorderProtocol::kKindZK131));
  Environment().probe_names = {sim.DevicePath()};
  auto link = MakeRecorderLink(kInterfaceUsbConverter);
  ASSERT_TRUE(link->Open(0, "")) << link->Error();
  link->Reset();
  Clock().SleepMs(500);
  EXPECT_NE(link->SendText("Reset\r", false, 0), 0);
  Clock().SleepMs(1000);

  std::vector<uint8_t> answer;
  // Fatal on failure, so ParseIdent() gets a complete answer and not the raw bytes a failed query
  // leaves.
  ASSERT_EQ(link->Query("Ident\r", TRecorderProtocol::kIdentAnswerSize, answer, 0), RecorderLink::kQueryOk);
  const TRecorderIdent ident = TRecorderProtocol::ParseIdent(answer);
  EXPECT_EQ(ident.type, "ZK-131");
  EXPECT_EQ(ident.serial, "13100815");

  ASSERT_EQ(link->SendText("MON\r", true, 0), 1);
  ASSERT_EQ(link->SendText(ByteVector{TRecorderProtocol::kStartStream}, false, 0), 1);
  ASSERT_EQ(link->EnableTransfer(true), 1);
  int monitor_bytes = 0;
  const int64_t deadline = Clock().TickMs() + 20000;
  // Adds up blocks because each read empties the queue and may return few bytes or none. The
  // deadline ends the loop if the stream stays silent, and the final check then fails.
  while (monitor_bytes < 200 && Clock().TickMs() < deadline) {
    Clock().SleepMs(500);
    monitor_bytes += link->ReadBlock();
  }
  EXPECT_EQ(link->EnableTransfer(false), 1);
  EXPECT_GE(monitor_bytes, 200);
}

}  // namespace
}  // namespace recorder
