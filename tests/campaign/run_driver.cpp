#include "tests/campaign/run_driver.h"

#include <algorithm>
#include <utility>

#include "pages/control_ids.h"

namespace hexlift::campaign {

namespace {

// Three phases of at most four step changes each (erase, program, verify, end).
constexpr uint32_t kProgrammingCapMs = 12 * kStepBoundMs;
// The finish page hands its start command to the link at once; one worker pass sends it.
constexpr uint32_t kFinishSettleMs = 1000;
// A device that is powered on enumerates within its re-enumeration time.
constexpr uint32_t kPowerUpMs = 3000;

}  // namespace

RunResult DriveWizard(scenario::Rig& rig, const RunHooks& hooks) {
    RunResult result;
    result.startedAt = rig.loop.TickCount();
    result.currentBefore = rig.Upgraded();
    HeadlessShell& shell = *rig.shell;
    CHexliftSheet& sheet = *rig.sheet;
    auto event = [&] {
        if (hooks.onEvent) hooks.onEvent();
    };

    rig.ToConnectPage();
    const uint32_t entered = rig.loop.TickCount();
    result.connected = rig.loop.RunUntil(
        [&] {
            event();
            return shell.Buttons().nextEnabled;
        },
        hooks.connectBoundMs);
    result.connectMs = rig.loop.TickCount() - entered;
    if (!result.connected) {
        result.waitingForPower = rig.device.Mode() == SimMode::Off;
        result.overrun = "the connect page showed no plan within " +
                         std::to_string(hooks.connectBoundMs) + " ms";
        return result;
    }

    // The finish page sends its start command while Next settles: count from here.
    uint32_t finishAt = rig.loop.TickCount();
    shell.PressNext();
    if (shell.CurrentPage() == &sheet.programmingPage) {
        result.programmed = true;
        if (hooks.onProgrammingStart) hooks.onProgrammingStart();
        auto step = [&] { return std::pair(sheet.session.phaseNumber(), sheet.session.state()); };
        auto current = step();
        uint32_t since = rig.loop.TickCount();
        bool overrun = false;
        rig.loop.RunUntil(
            [&] {
                event();
                const uint32_t now = rig.loop.TickCount();
                if (step() != current) {
                    result.longestStepMs = std::max(result.longestStepMs, now - since);
                    current = step();
                    since = now;
                }
                overrun = now - since > kStepBoundMs;
                return shell.Buttons().nextEnabled || overrun;
            },
            kProgrammingCapMs);
        result.longestStepMs = std::max(result.longestStepMs, rig.loop.TickCount() - since);
        if (!shell.Buttons().nextEnabled) {
            result.overrun = "programming step " + std::to_string(int(current.second)) +
                             " of phase " + std::to_string(current.first) + " lasted over " +
                             std::to_string(kStepBoundMs) + " ms";
            return result;
        }
        finishAt = rig.loop.TickCount();
        shell.PressNext();
    }

    if (shell.CurrentPage() != &sheet.finishPage || !shell.Buttons().finishEnabled) {
        result.overrun = "Next did not lead to the finish page with Finish enabled";
        return result;
    }
    result.ended = true;
    result.verdict = rig.Text(sheet.finishPage, ids::finish::kVerdictLabel);
    rig.loop.RunUntil(
        [&] {
            event();
            return false;
        },
        kFinishSettleMs);
    result.startCommands = rig.tap->Count(CmdJumpToApp, finishAt);
    result.upgradedAfter = rig.Upgraded();
    return result;
}

SimMode PowerOnWithShift(scenario::Rig& rig) {
    rig.device.PowerOn(true);
    rig.loop.RunUntil([&] { return rig.device.Enumerated(); }, kPowerUpMs);
    return rig.device.Mode();
}

SimMode Heal(scenario::Rig& rig, std::vector<uint64_t>& scheduled) {
    for (uint64_t id : scheduled) rig.loop.Cancel(id);
    scheduled.clear();
    // The host may give up on a command that the device is still carrying out; a power cut at
    // the end of that work belongs to the failed run. Looked at sooner, the device would seem
    // healed and then go dark under the next run.
    rig.loop.RunFor(rig.device.WorkLeftMs());
    rig.device.ClearFaults();
    rig.device.SetSilent(false);
    rig.device.Plug();
    rig.loop.RunUntil([&] { return rig.device.Enumerated(); }, kMaxReenumerateMs + 100);
    if (!rig.device.Enumerated()) return PowerOnWithShift(rig);
    return rig.device.Mode();
}

std::string CommandLog(SimDevice& device, uint32_t since) {
    std::string log;
    int batches = 0;
    auto flush = [&] {
        if (batches > 0) log += " 3x" + std::to_string(batches);
        batches = 0;
    };
    for (const CommandRecord& command : device.Commands()) {
        if (command.time < since) continue;
        if (command.code == CmdProgramFlash && batches++ > 0) continue;
        if (command.code != CmdProgramFlash) flush();
        log += " " + std::to_string(command.code) + "@" + std::to_string(command.time) + "(" +
               SimModeName(command.mode) + ")";
    }
    flush();
    return log;
}

std::string Summary(const RunResult& run) {
    std::string verdict = run.verdict;
    for (char& c : verdict)
        if (c == '\n') c = ' ';
    return "connected " + std::to_string(run.connected) + " after " +
           std::to_string(run.connectMs) + " ms, programmed " + std::to_string(run.programmed) +
           ", verdict \"" + verdict + "\", upgraded " + std::to_string(run.currentBefore) + " -> " +
           std::to_string(run.upgradedAfter) + ", start commands " +
           std::to_string(run.startCommands) + ", longest step " +
           std::to_string(run.longestStepMs) + " ms" +
           (run.overrun.empty() ? "" : ", " + run.overrun);
}

}  // namespace hexlift::campaign
