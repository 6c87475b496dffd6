#pragma once
// The pictures of the wizard that the screenshot programs take, one list for both shells: which
// run of the wizard (the device's state, plugged in or not, a build from the stand-ins or not),
// the moments of it worth showing and each one's file name. A program plays each run through its
// shell's user and saves the window its own way at those moments.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/hexlift_sheet.h"
#include "app/shell_notice.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"
#include "testkit/shell_user.h"
#include "upgrade/standin_guard.h"

namespace hexlift {

// What a run works with while it plays.
struct ShotRig {
    ShellUser& user;
    SimDevice& device;
    CHexliftSheet& sheet;
    // Saves the window as the file of the shot called name (its file name without scale and
    // type). The program counts what went wrong; the run goes on.
    std::function<void(const std::string& name)> save;
};

struct ShotRun {
    StartingState state;
    bool plugged;                    // the sequencer is on the bus when the wizard starts
    bool standinBuild;               // as a build from the stand-ins shows it, not allowed to write
    std::vector<std::string> shots;  // the names it saves, in order
    // Drives the wizard from its first page through the shots; false when a moment was not
    // reached in time.
    std::function<bool(ShotRig&)> play;
};

const std::vector<ShotRun>& ShotRuns();

// A run's wizard on a shell of the program's: real time and a simulated R-482-6 with a typical
// device's timing on the USB bus, the stand-in guard in front of it as the program has it.
template <typename Shell>
struct ShotSession {
    explicit ShotSession(const ShotRun& run)
        : guard(std::make_shared<StandinGuard>(hid, NoticeOn(shell), false, run.standinBuild)) {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
        PrepareDevice(device, run.state);
        if (!run.plugged) device.Unplug();
    }

    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    Shell shell;
    std::shared_ptr<StandinGuard> guard;
    CHexliftSheet sheet{{guard, clock, runner, shell, host}};
};

}  // namespace hexlift
