#pragma once

#include <functional>

namespace qthost {

// How a live wait ended.
enum class LiveWaitEnd { kDone, kEscape, kTimeLimit };

// Runs the event loop until done() holds, time_limit_ms passed (when above 0) or, where
// escape_ends, the user pressed Esc. Meanwhile the windows repaint and posted events and timers are
// handled; the pointer shows a wait and the user's pointer input is dropped. Keys typed meanwhile
// arrive after a wait that ends done, whole and in order, before any typed after it, each at the
// window it was typed into; after one ended by Esc or its limit they are dropped. done() is looked
// at every few milliseconds. Off the user-interface thread it waits without a loop.
LiveWaitEnd WaitLive(const std::function<bool()>& done, int time_limit_ms, bool escape_ends);

}  // namespace qthost
