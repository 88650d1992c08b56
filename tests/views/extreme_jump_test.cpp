/*
 * Checks the table that links each "go to extreme" command to a stored position in the document.
 * The test stores eight extremes through the document's setters, each at its own second, then
 * looks up every command and follows the entry's position getter and its jump. Both must lead to
 * the second stored for that command.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "document/zk470_doc.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "platform/process_context.h"
#include "platform/profile_store.h"
#include "views/view_command_ids.h"
#include "views/window_area.h"

namespace {

using Setter = void (CZK470Doc::*)(int32_t, SamplePos, int32_t, int);

// One expected table entry: store is the setter that plants the extreme, and the two flags must
// equal those of the entry found.
struct Case {
  const char* name;
  int command;
  Setter store;
  bool heart_rate;
  bool marks_beat;
};

// The order sets the seconds: the first row is stored at 10 s, the last at 17 s. Both loops must
// walk it alike.
constexpr Case kCases[] = {
    {"lowest heart rate", cmd::kGoToHRMin, &CZK470Doc::SetHRMin, true, false},
    {"highest heart rate", cmd::kGoToHRMax, &CZK470Doc::SetHRMax, true, false},
    {"lowest sinus rate", cmd::kGoToSinusHRMin, &CZK470Doc::SetSinusHRMin, true, false},
    {"highest sinus rate", cmd::kGoToSinusHRMax, &CZK470Doc::SetSinusHRMax, true, false},
    {"shortest RR", cmd::kGoToRRMin, &CZK470Doc::SetRRMin, false, true},
    {"longest RR", cmd::kGoToRRMax, &CZK470Doc::SetRRMax, false, false},
    {"shortest NN", cmd::kGoToNNMin, &CZK470Doc::SetNNMin, false, true},
    {"longest NN", cmd::kGoToNNMax, &CZK470Doc::SetNNMax, false, false},
};

// Every extreme stored at a whole second of its own, so that a row wired to another extreme
// lands elsewhere.
TEST(ExtremeJump, EachCommandReachesItsOwnStoredExtreme) {
  platform::ResetProcessState();
  platform::MemoryProfileStore profile;
  platform::ManualClock clock{{2024, 1, 15, 9, 0, 0, 0}};
  CZK470Doc doc(CZK470Doc::NoUserInterface{}, profile, clock);
  const auto rate = static_cast<int32_t>(doc.GetSampleRate());
  ASSERT_GT(rate, 0);
  int32_t second = 10;
  // The value 100 is the same for all, so only the position tells the extremes apart.
  for (const Case& c : kCases) (doc.*c.store)(100, SamplePos(rate * second++), 1, 0);

  ASSERT_EQ(ExtremeJumps().size(), std::size(kCases));
  second = 10;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ExtremeJump* jump = FindExtremeJump(c.command);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->command, c.command);
    // The arrow binds tighter than .*, so this calls the getter held in the entry on doc.
    EXPECT_EQ((doc.*jump->position)(), SamplePos(rate * second));
    // Back to the start, so that a jump that does nothing cannot pass on a position left from
    // before.
    doc.SetCurrentPosition(Millis{0}, 0);
    EXPECT_TRUE((doc.*jump->go)());
    // Samples come back as milliseconds: the extreme at rate * 12 must be reached at 12000.
    EXPECT_EQ(doc.GetCurrentPosition().value(), second * 1000);
    EXPECT_EQ(jump->heart_rate, c.heart_rate);
    EXPECT_EQ(jump->marks_beat, c.marks_beat);
    ++second;
  }
  for (const int other : {cmd::kGoToST1, cmd::kReturnToMark, 0}) EXPECT_EQ(FindExtremeJump(other), nullptr);
  platform::ResetProcessState();
}

}  // namespace
