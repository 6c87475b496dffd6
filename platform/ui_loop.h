#pragma once
// The user-interface thread's event queue for frames that do not bring their own (the headless
// frame). Events and timer ticks run on the thread that calls Run*, in order.
#include <cstdint>
#include <functional>

namespace hexlift {

class UiLoop {
  public:
    virtual ~UiLoop() = default;
    // Any thread. Queues fn to run on the user-interface thread after the events already queued.
    virtual void Post(std::function<void()> fn) = 0;
    // User-interface thread. A repeating timer; the first tick comes periodMs from now. Ticks are
    // not stacked up while the thread is blocked: one tick comes when it is free again.
    virtual int StartTimer(uint32_t periodMs, std::function<void()> onTick) = 0;
    // User-interface thread. Unknown or stopped handles are ignored.
    virtual void StopTimer(int handle) = 0;
    // User-interface thread. Dispatches events and ticks until done() is true after one of them,
    // or until maxMs have passed; returns done().
    virtual bool RunUntil(const std::function<bool()>& done, uint32_t maxMs) = 0;
    // User-interface thread. Dispatches everything that falls due within ms.
    void RunFor(uint32_t ms) {
        RunUntil([] { return false; }, ms);
    }
};

}  // namespace hexlift
