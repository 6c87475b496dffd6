#pragma once
// One of the session's timers on the user-interface thread's queue: started again, it restarts;
// its generation tells a tick that was held back whether the timer has been stopped since.
#include <cstdint>
#include <functional>

#include "platform/ui_queue.h"

namespace hexlift {

class SessionTimer {
  public:
    explicit SessionTimer(UiQueue& ui) : ui(ui) {}
    ~SessionTimer() { Stop(); }
    SessionTimer(const SessionTimer&) = delete;
    SessionTimer& operator=(const SessionTimer&) = delete;

    // Repeating, every periodMs, until Stop.
    void Start(uint32_t periodMs, std::function<void()> onTick) {
        Stop();
        handle = ui.StartTimer(periodMs, std::move(onTick));
    }
    void Stop() {
        ++generation;
        if (handle == 0) return;
        ui.StopTimer(handle);
        handle = 0;
    }
    bool Running() const { return handle != 0; }
    uint64_t Generation() const { return generation; }

  private:
    UiQueue& ui;
    int handle = 0;
    uint64_t generation = 0;
};

}  // namespace hexlift
