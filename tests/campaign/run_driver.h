#pragma once
// One run of the wizard from its first page to the finish page, as a user would do it, with the
// time bounds that the product's timers promise checked on the way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/host_timing.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::campaign {

// Every bound below is derived from the product's timers and waits (device/host_timing.h) and
// the slowest device the campaign draws.
inline constexpr uint32_t kMaxReenumerateMs = 900;

// One connection attempt of the connect page: the reply watch rebuilds an attempt that has shown
// no plan, the rebuild stops the worker, and the identification holds two reply pauses; the
// device may be re-enumerating when the attempt begins.
inline constexpr uint32_t kConnectCycleMs =
    kReplyWatchMs + kWorkerStopGraceMs + 2 * kReplyPauseMs + kMaxReenumerateMs;

// Between two changes of the run's step (or phase) at most: the watchdog of the step, the waits of
// a phase change that ends it (the bootloader's start, the reconnection's stop, then the wait
// before the next erase) and two reply pauses of replies queued when the watchdog fell due.
inline constexpr uint32_t kStepBoundMs =
    kWatchdogMs + kBootloaderStartMs + kWorkerStopGraceMs + kNextPhaseMs + 2 * kReplyPauseMs;

inline constexpr const char* kSucceeded = "Congratulations!\nThe upgrade was successful.";
inline constexpr const char* kNotNecessary = "Congratulations!\nUpgrade was not necessary.";
inline constexpr const char* kNotSucceeded = "Sorry!\nThe upgrade was not successful.";

struct RunHooks {
    // After entering the connect page: the plan must show within this many ms.
    uint32_t connectBoundMs = 2 * kConnectCycleMs;
    // After every event of the run (user-interface thread).
    std::function<void()> onEvent;
    // Once, when Next on the connect page has led to the programming page.
    std::function<void()> onProgrammingStart;
};

struct RunResult {
    uint32_t startedAt = 0;   // virtual ms when the run began
    bool connected = false;   // the connect page showed its plan and enabled Next
    bool programmed = false;  // the programming page ran
    bool ended = false;       // the finish page came up with Finish enabled
    // Power was lost before the plan was shown: the connect page waits for the device, as it
    // should, and no bound applies.
    bool waitingForPower = false;
    std::string verdict;         // the finish page's verdict
    bool currentBefore = false;  // flash held the embedded bootloader and firmware at the start
    bool upgradedAfter = false;  // ... and at the end
    int startCommands = 0;       // command-5 frames the host wrote once the finish page was up
    uint32_t connectMs = 0;      // from entering the connect page to its plan
    uint32_t longestStepMs = 0;  // longest time between two step changes
    std::string overrun;         // what did not end within its bound, if anything

    bool Succeeded() const { return verdict == kSucceeded || verdict == kNotNecessary; }
};

// Runs rig's current wizard (fresh from Rig::NewWizard) to its end.
RunResult DriveWizard(scenario::Rig& rig, const RunHooks& hooks);

// What the instructions tell the user to do: power on with SHIFT held. Waits for the device to
// enumerate and returns what runs.
SimMode PowerOnWithShift(scenario::Rig& rig);

// Puts the device right again after a failed run, as far as the user can: the events in
// `scheduled` (the run's unplugged and silent windows) are cancelled, the faults are gone, the
// cable is in, and a device that shows nothing is powered on with SHIFT held. Returns what runs.
SimMode Heal(scenario::Rig& rig, std::vector<uint64_t>& scheduled);

// What the device received from `since` on, for a replay's output: codes with their times,
// runs of program batches folded.
std::string CommandLog(SimDevice& device, uint32_t since);

// One line for a replay's output.
std::string Summary(const RunResult& run);

}  // namespace hexlift::campaign
