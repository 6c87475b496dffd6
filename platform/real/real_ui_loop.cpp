/*
 * Runs posted functions and timer ticks one at a time on the thread that calls RunUntil. Post and
 * StartTimer fill the queues under the mutex; RunUntil takes out one piece of work, drops the lock
 * and runs it.
 */
#include "platform/real/real_ui_loop.h"

namespace hexlift {

void RealUiLoop::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(fn));
    wake.notify_all();
}

int RealUiLoop::StartTimer(uint32_t periodMs, std::function<void()> onTick) {
    std::lock_guard lock(mutex);
    auto period = std::chrono::milliseconds(periodMs);
    timers[nextTimer] = Timer{period, std::chrono::steady_clock::now() + period, std::move(onTick)};
    return nextTimer++;
}

void RealUiLoop::StopTimer(int handle) {
    std::lock_guard lock(mutex);
    timers.erase(handle);
}

bool RealUiLoop::RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex);
            for (;;) {
                auto now = std::chrono::steady_clock::now();
                // Posted events go before due timers, and both before the deadline check, so
                // pending work can run past maxMs.
                if (!events.empty()) {
                    next = std::move(events.front());
                    events.pop_front();
                    break;
                }
                auto earliest = timers.end();
                for (auto it = timers.begin(); it != timers.end(); ++it)
                    if (earliest == timers.end() || it->second.due < earliest->second.due)
                        earliest = it;
                if (earliest != timers.end() && earliest->second.due <= now) {
                    Timer& timer = earliest->second;
                    // Due at 1000 with a period of 100: taken at 1010, the next is 1100; taken at
                    // 1350, it is 1351, so missed ticks are not made up one by one.
                    timer.due =
                        std::max(timer.due + timer.period, now + std::chrono::milliseconds(1));
                    next = timer.onTick;
                    break;
                }
                if (now >= deadline) return done();
                auto until = deadline;
                if (earliest != timers.end() && earliest->second.due < until)
                    until = earliest->second.due;
                wake.wait_until(lock, until);
            }
        }
        // Run unlocked, so it may post or stop timers itself.
        next();
    }
    return true;
}

}  // namespace hexlift
