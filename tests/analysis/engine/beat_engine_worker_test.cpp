/*
 * Checks how a run of the beat engine on a worker thread ends: finished, cancelled, failed by a
 * read fault, or refused because another run is under way. Each test starts a run on a synthetic
 * recording and joins it before reading the end log, the deliveries and the counts. HookedSource
 * lets a test stop, break or block the run at a chosen minute, so the outcome does not depend on
 * timing.
 */
#include "analysis/engine/beat_engine_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "analysis/engine/beat_engine.h"
#include "engine_test_signal.h"
#include "platform/io_error.h"

using namespace engine_test;

namespace {

// Keeps each end in order, so a repeated or missing call shows up; the error text is that of the
// last call only.
struct EndLog {
  std::vector<BeatEngineEnd> ends;
  std::string error;
};

// The handler holds the log by reference and takes no lock, so the log must outlive the run and be
// read after Join.
BeatEngineWorker::EndHandler Logger(EndLog& log) {
  return [&log](BeatEngineEnd end, const std::string& error) {
    log.ends.push_back(end);
    log.error = error;
  };
}

// A source that runs a hook when a given minute is read (on the worker thread).
class HookedSource : public MemorySource {
 public:
  HookedSource(const Recording& rec, int32_t minute, std::function<void()> hook)
      : MemorySource(rec), minute_(minute), hook_(std::move(hook)) {}
  void GetAnalysisMinute(std::span<int16_t, kMinute> samples, int lead, int32_t minute,
                         bool report_markers) override {
    // On the run's own read of the minute: the look ahead that sets the run's gain reports no markers.
    if (minute == minute_ && lead == 0 && report_markers && hook_) {
      // Moved out and cleared before the call, so the hook runs once even if it throws or the
      // minute is read again.
      auto hook = std::move(hook_);
      hook_ = nullptr;
      hook();
    }
    // Reached after the hook returns; a hook that throws leaves the minute unread.
    MemorySource::GetAnalysisMinute(samples, lead, minute, report_markers);
  }

 private:
  int32_t minute_;
  std::function<void()> hook_;
};

Recording ThreeMinutes() {
  RhythmOptions o;
  o.minutes = 3;
  o.ventricular_every = 8;
  return MakeRhythm(o);
}

}  // namespace

TEST(BeatEngineWorker, AFinishedRunDeliversAndEndsOnce) {
  const Recording rec = ThreeMinutes();
  MemorySource source(rec);
  CollectingOutput output;
  EndLog log;
  BeatEngine engine;
  BeatEngineWorker worker(engine);
  ASSERT_TRUE(worker.Start(source, &output, Logger(log)));
  worker.Join();
  EXPECT_EQ(log.ends, std::vector<BeatEngineEnd>{BeatEngineEnd::kFinished});
  EXPECT_EQ(output.deliveries, 1);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.MinutesReported(), 3);
  // Holds only if no beat of this recording ends up in a class other than these two.
  EXPECT_EQ(worker.NormalCount() + worker.VentricularCount(), engine.Beats().GetSize());
  EXPECT_GT(worker.VentricularCount(), 0);
}

TEST(BeatEngineWorker, ACancelledRunEndsWithoutConsolidationOrMessage) {
  const Recording rec = ThreeMinutes();
  BeatEngine engine;
  BeatEngineWorker worker(engine);
  // The user cancels while minute 2 is being read.
  HookedSource source(rec, 2, [&engine] { engine.RequestStop(); });
  CollectingOutput output;
  EndLog log;
  ASSERT_TRUE(worker.Start(source, &output, Logger(log)));
  worker.Join();
  // Cancelling is silent: the handler is not called at all, not even with an end of its own.
  EXPECT_TRUE(log.ends.empty());
  EXPECT_EQ(output.deliveries, 0);
  EXPECT_FALSE(worker.IsRunning());
  // The beats written so far stay with the engine; the caller discards them.
  EXPECT_GT(engine.Beats().GetSize(), 0);
}

TEST(BeatEngineWorker, AReadFaultEndsTheRunAsFailed) {
  const Recording rec = ThreeMinutes();
  HookedSource source(rec, 1, [] { throw platform::IoError("00012.CMP", "minute 1: cannot read"); });
  CollectingOutput output;
  EndLog log;
  BeatEngine engine;
  BeatEngineWorker worker(engine);
  ASSERT_TRUE(worker.Start(source, &output, Logger(log)));
  worker.Join();
  EXPECT_EQ(log.ends, std::vector<BeatEngineEnd>{BeatEngineEnd::kFailed});
  EXPECT_NE(log.error.find("00012.CMP"), std::string::npos);
  EXPECT_EQ(output.deliveries, 0);
  EXPECT_FALSE(worker.IsRunning());
}

TEST(BeatEngineWorker, OneRunAtATimeAndTheEndIsPostedToTheUserInterfaceQueue) {
  const Recording rec = ThreeMinutes();
  // A two-way handshake: `reading` tells the test that the run is inside the read, and `release`
  // holds it there while the refused starts are checked.
  std::promise<void> reading;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  HookedSource source(rec, 1, [&] {
    reading.set_value();
    released.wait();
  });
  platform::UiQueue queue;
  std::vector<platform::PostedMessage> delivered;
  queue.SetRouter([&](const platform::PostedMessage& m) { delivered.push_back(m); });
  BeatEngine engine;
  BeatEngineWorker worker(engine);
  CollectingOutput output;
  ASSERT_TRUE(worker.Start(source, &output, BeatEngineWorker::PostTo(queue, 77)));
  reading.get_future().wait();
  EXPECT_TRUE(worker.IsRunning());
  MemorySource other(rec);
  EXPECT_FALSE(worker.Start(other, &output, nullptr));
  BeatEngineWorker second(engine);
  EXPECT_FALSE(second.Start(other, &output, nullptr));  // the engine itself is busy
  // Must come before Join, which would otherwise wait forever on the blocked read.
  release.set_value();
  worker.Join();
  // The router runs here, on the test's thread, so `delivered` needs no lock.
  EXPECT_EQ(queue.PumpPosted(), 1u);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].target, 77u);
  EXPECT_EQ(delivered[0].message, BeatEngineWorker::kEndMessage);
  EXPECT_EQ(delivered[0].wparam, 0u);
  // A new run may start once the last has ended.
  EXPECT_TRUE(worker.Start(other, &output, nullptr));
  worker.Join();
  // One delivery from each completed run; the two refused starts added none.
  EXPECT_EQ(output.deliveries, 2);
}
