#pragma once
// The user-interface thread's clock: the platform's time, with Sleep as the frame's blocking
// wait, so that the window keeps painting through the pauses of the pages and the grace of the
// link's StopWorker. The worker's passes sleep on the platform's clock itself: they must not
// touch the window.
#include "frame/frame.h"
#include "platform/clock.h"

namespace hexlift {

class FrameClock final : public Clock {
  public:
    FrameClock(Clock& clock, WizardFrame& frame) : clock(clock), frame(frame) {}

    uint32_t TickCount() override { return clock.TickCount(); }
    // User-interface thread only.
    void Sleep(uint32_t ms) override { frame.BlockingWait(clock, ms); }
    std::unique_ptr<Signal> MakeSignal() override { return clock.MakeSignal(); }

  private:
    Clock& clock;
    WizardFrame& frame;
};

}  // namespace hexlift
