#pragma once
// The real time seam: steady_clock milliseconds, thread sleeps and condition-variable signals.
#include "platform/clock.h"

namespace hexlift {

class RealClock final : public Clock {
  public:
    uint32_t TickCount() override;
    void Sleep(uint32_t ms) override;
    std::unique_ptr<Signal> MakeSignal() override;
};

}  // namespace hexlift
