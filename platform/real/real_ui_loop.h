#pragma once
// A user-interface event queue in real time, for the headless shell when it runs against the
// real worker thread (the desktop program uses Qt's own loop instead).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "platform/ui_loop.h"

namespace hexlift {

class RealUiLoop final : public UiLoop {
  public:
    void Post(std::function<void()> fn) override;
    int StartTimer(uint32_t periodMs, std::function<void()> onTick) override;
    void StopTimer(int handle) override;
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs) override;

  private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Timer {
        std::chrono::milliseconds period;
        TimePoint due;
        std::function<void()> onTick;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> events;
    std::map<int, Timer> timers;
    int nextTimer = 1;
};

}  // namespace hexlift
