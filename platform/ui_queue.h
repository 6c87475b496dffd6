#pragma once
// What code that runs on the user-interface thread needs of its event loop: posting events to it
// and timers on it. The desktop shells give theirs; tests give the simulation's or a real loop.
#include <cstdint>
#include <functional>

namespace hexlift {

class UiQueue {
  public:
    virtual ~UiQueue() = default;
    // Any thread. Queues fn to run on the user-interface thread after the events already queued.
    virtual void Post(std::function<void()> fn) = 0;
    // User-interface thread. A repeating timer; the first tick comes periodMs from now. Ticks are
    // not stacked up while the thread is blocked: one tick comes when it is free again. Returns a
    // handle, never 0.
    virtual int StartTimer(uint32_t periodMs, std::function<void()> onTick) = 0;
    // User-interface thread. Unknown or stopped handles (and 0) are ignored; a tick that is due
    // and not yet delivered is not delivered.
    virtual void StopTimer(int handle) = 0;
};

}  // namespace hexlift
