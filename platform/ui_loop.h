#pragma once
// The user-interface thread's event queue for shells that do not bring their own (the headless
// shell). Events and timer ticks run on the thread that calls Run*, in order.
#include <cstdint>
#include <functional>

#include "platform/ui_queue.h"

namespace hexlift {

// The queue (UiQueue) and whoever drives it.
class UiLoop : public UiQueue {
  public:
    // User-interface thread. Dispatches events and ticks until done() is true after one of them,
    // or until maxMs have passed; returns done().
    virtual bool RunUntil(const std::function<bool()>& done, uint32_t maxMs) = 0;
    // User-interface thread. Dispatches everything that falls due within ms.
    void RunFor(uint32_t ms) {
        RunUntil([] { return false; }, ms);
    }
};

}  // namespace hexlift
