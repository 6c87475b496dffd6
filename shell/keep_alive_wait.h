#pragma once
// The blocking wait of a shell on a desktop: the clock's Sleep in short slices, and between them
// whatever keeps the window alive. The wait ends with the slice that reaches its length, so it
// lasts as long as one Sleep of that length would.
#include <algorithm>
#include <cstdint>

#include "platform/clock.h"

namespace hexlift {

// Well below the time in which a desktop expects a window to answer, and long enough to cost
// nothing while the wizard waits.
inline constexpr uint32_t kKeepAliveSliceMs = 10;

// keepAlive: handles what is there for the window without blocking, and nothing of the pages.
template <typename KeepAlive>
void SleepKeepingAlive(Clock& clock, uint32_t ms, KeepAlive&& keepAlive) {
    const uint32_t start = clock.TickCount();
    for (;;) {
        uint32_t elapsed = clock.TickCount() - start;
        if (elapsed >= ms) return;
        clock.Sleep(std::min(ms - elapsed, kKeepAliveSliceMs));
        if (clock.TickCount() - start >= ms) return;
        keepAlive();
    }
}

}  // namespace hexlift
