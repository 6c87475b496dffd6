#pragma once
// The user-interface thread's clock: the platform's time, with Sleep as the shell's blocking
// wait, so that the window keeps painting through the pauses of the pages and the grace of the
// link's StopWorker. The worker's passes sleep on the platform's clock itself: they must not
// touch the window.
#include "platform/clock.h"
#include "shell/shell.h"

namespace hexlift {

class ShellClock final : public Clock {
  public:
    ShellClock(Clock& clock, WizardShell& shell) : clock(clock), shell(shell) {}

    uint32_t TickCount() override { return clock.TickCount(); }
    // User-interface thread only.
    void Sleep(uint32_t ms) override { shell.BlockingWait(clock, ms); }
    std::unique_ptr<Signal> MakeSignal() override { return clock.MakeSignal(); }

  private:
    Clock& clock;
    WizardShell& shell;
};

}  // namespace hexlift
