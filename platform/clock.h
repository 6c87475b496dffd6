#pragma once
// The time seam: the millisecond tick count and Sleep, plus a wake-up signal for waits that end
// early. Real: steady_clock and condition variables. Simulated: virtual time on one scheduler.
#include <cstdint>
#include <memory>

namespace hexlift {

// A one-shot wake-up for a wait with a time-out (a HID read that returns as soon as a report is
// there). Notify may come from any timeline; Wait is called by one timeline at a time.
class Signal {
  public:
    virtual ~Signal() = default;
    // Any thread. Wakes the current or the next Wait.
    virtual void Notify() = 0;
    // Blocks the caller's timeline until Notify or until timeoutMs have passed. Returns true when
    // notified (and consumes the notification), false on time-out.
    virtual bool Wait(uint32_t timeoutMs) = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Any thread. Milliseconds, compared as unsigned 32-bit numbers (wrap-around not provided for).
    virtual uint32_t TickCount() = 0;
    // Any thread. Blocks the caller for ms. On the user-interface thread this is a blocking wait:
    // the worker and the device go on, user-interface events queue until it returns.
    virtual void Sleep(uint32_t ms) = 0;
    virtual std::unique_ptr<Signal> MakeSignal() = 0;
};

}  // namespace hexlift
