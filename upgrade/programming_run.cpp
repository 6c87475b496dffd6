// The programming run: the plan's phases, each an erase, a program and a verify step with their
// watchdog, the jump to the image just written and the new connection, and the verdict.
#include <iterator>

#include "device/device_facts.h"
#include "device/host_timing.h"
#include "upgrade/upgrade_session.h"

namespace hexlift {

namespace {

// The steps that send a command, in the order a phase runs them. The reply to a step's command
// passes the run on to the next step (after the last, Done); a failed step offers its hint.
struct StepCommand {
    ProgrammingStep step;
    uint8_t command;
    uint8_t rangedCommand;  // sent in its place where the bootloader has it; else the same
    uint16_t timeoutMs;     // per attempt
    const char* hint;
};
constexpr StepCommand kSteps[] = {
    {ProgrammingStep::Erasing, CmdEraseFlash, CmdEraseRange, kEraseTimeoutMs, kEraseHint},
    {ProgrammingStep::Programming, CmdProgramFlash, CmdProgramFlash, kProgramTimeoutMs,
     kProgramHint},
    {ProgrammingStep::Verifying, CmdReadCrc, CmdReadCrc, kVerifyTimeoutMs, kVerifyHint},
};

// The row of a step; past the last one for the steps that send nothing (Idle, Done, Failed).
size_t RowOf(ProgrammingStep step) {
    size_t row = 0;
    while (row < std::size(kSteps) && kSteps[row].step != step) ++row;
    return row;
}

// The row whose command a reply answers; past the last one for a command that no step sends.
size_t RowAnswering(uint8_t command) {
    size_t row = 0;
    while (row < std::size(kSteps) && kSteps[row].command != command &&
           kSteps[row].rangedCommand != command)
        ++row;
    return row;
}

}  // namespace

bool IsStepCommand(uint8_t command) {
    return RowAnswering(command) < std::size(kSteps);
}

void UpgradeSession::StartRun() {
    if (running || closed) return;
    running = true;
    // The resume rewrites the bootloader through the agent. When a bootloader answered instead
    // (power was lost once the agent was in flash, and the device was started with SHIFT held),
    // it cannot rewrite itself: the agent is written and started first, as in a full upgrade.
    const bool agentRuns = !SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor);
    ImageSlot first;
    if (context.resumeAgent && agentRuns)
        first = ImageSlot::Bootloader;
    else if (context.firmwareOnly)
        first = ImageSlot::Firmware;
    else
        first = ImageSlot::Agent;
    phases = uint32_t(ImageSlot::Firmware) - uint32_t(first) + 1;
    std::vector<uint32_t> records;
    for (int slot = int(first); slot <= int(ImageSlot::Firmware); ++slot)
        records.push_back(ImageOf(ImageSlot(slot)).lineCount);
    progress.Begin(records);
    SelectPhase(first, [this] { EnterStep(ProgrammingStep::Erasing); });
}

HexImage& UpgradeSession::ImageOf(ImageSlot slot) {
    return slot == ImageSlot::Agent        ? link.AgentImage()
           : slot == ImageSlot::Bootloader ? link.BootloaderImage()
                                           : link.FirmwareImage();
}

void UpgradeSession::SelectPhase(ImageSlot slot, std::function<void()> then) {
    progressTimer.Stop();
    watchdogTimer.Stop();
    if (slot == currentPhase) {
        then();
        return;
    }
    ++phaseIndex;
    link.SetCurrentImage(ImageOf(slot));
    identified = false;
    Tell([&](UpgradeObserver& o) { o.OnPhase({slot, phaseIndex, phases}); });
    Reconnect([this, slot, then = std::move(then)] {
        currentPhase = slot;
        then();
    });
}

// After a phase change the image just started must be the one that writes the next: the agent
// for the bootloader, the new bootloader for the firmware. A jump that did not take (the cable
// was out when it went) leaves the previous image running: the agent would erase the bootloader
// just written and be sent the firmware over itself.
bool UpgradeSession::RunningImageFits() const {
    if (!identified) return true;  // nothing new to go by: the step's own time-outs decide
    switch (currentPhase) {
        case ImageSlot::Bootloader:
            return !SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor);
        case ImageSlot::Firmware:
            return phaseIndex == 1 || context.bootVersionText == link.BootloaderImageVersion();
        default:
            return true;
    }
}

// The erase command follows the bootloader that runs now: from the version bytes that its
// identification left in the context. False, sending nothing, when the wrong image runs.
bool UpgradeSession::SendErase() {
    if (!RunningImageFits()) return false;
    const bool ranged = SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor);
    if (ranged) {
        link.eraseStart = kEraseStart;
        link.eraseEnd = kEraseEnd;
    }
    const StepCommand& erase = kSteps[0];
    link.SendCommand(ranged ? erase.rangedCommand : erase.command, kStepAttempts, erase.timeoutMs);
    return true;
}

void UpgradeSession::OnStepReply(uint8_t command, bool confirmed) {
    const size_t row = RowAnswering(command);
    // A reply that arrives in another step answers nothing the run asked for now (a late answer
    // to the firmware check, say, while the run erases) and passes nothing on.
    if (row == std::size(kSteps) || kSteps[row].step != step) return;
    const ProgrammingStep next =
        row + 1 < std::size(kSteps) ? kSteps[row + 1].step : ProgrammingStep::Done;
    EnterStep(confirmed ? next : ProgrammingStep::Failed);
}

void UpgradeSession::OnIdentified() {
    identified = true;
    if (!eraseHeldBack) return;
    eraseHeldBack = false;
    if (step == ProgrammingStep::Erasing && !SendErase()) EnterStep(ProgrammingStep::Failed);
}

void UpgradeSession::EnterStep(ProgrammingStep next) {
    // Until its run has begun the session has asked for nothing: a reply left over from an
    // earlier connection, or a time-out of the identification, would otherwise end, or start, a
    // run that the user has not begun.
    if (currentPhase == ImageSlot::None) return;
    if (next == step || step == ProgrammingStep::Failed) return;
    // A repeated verification reply while the next phase is being prepared would jump the image
    // that has just been started.
    if (next == ProgrammingStep::Done && phaseChangePending) return;
    progressTimer.Stop();
    watchdogTimer.Stop();
    eraseHeldBack = false;
    if (next == ProgrammingStep::Done) return EnterDone();
    if (next == ProgrammingStep::Failed) return EnterFailed();
    const size_t row = RowOf(next);
    if (row == std::size(kSteps)) return;  // Idle
    const StepCommand& current = kSteps[row];
    // From the first erase to the verdict the computer must neither sleep nor end its session: a
    // host that goes away mid-write leaves the device half written.
    if (row == 0 && !hostRun) {
        hostRun = true;
        host.BeginRun();
    }
    const ProgrammingStep left = step;
    Tell([&](UpgradeObserver& o) { o.OnStep(next, left); });
    bool fits = true;
    if (next != ProgrammingStep::Erasing)
        link.SendCommand(current.command, kStepAttempts, current.timeoutMs);
    else if (IdentificationPending())
        // After a reconnection the link first carries the device's identification; the erase
        // waits for it rather than displace it, and the watchdog bounds the wait.
        eraseHeldBack = true;
    else
        fits = SendErase();
    progressTimer.Start(kProgressMs,
                        [this] { Deliver([this] { OnProgressTick(); }, &progressTimer); });
    watchdogTimer.Start(kWatchdogMs, [this] {
        Deliver([this] { EnterStep(ProgrammingStep::Failed); }, &watchdogTimer);
    });
    step = next;
    if (!fits) EnterStep(ProgrammingStep::Failed);
}

void UpgradeSession::OnProgressTick() {
    int32_t done = 0;
    int32_t total = 0;
    link.GetProgress(done, total);
    TellProgress(done, total);
}

void UpgradeSession::TellProgress(int32_t done, int32_t total) {
    const ProgressEvent event{done, total, progress.At(phaseIndex - 1, step, done, total)};
    host.ShowProgress(uint32_t(event.runFraction * kProgressScale), kProgressScale);
    Tell([&](UpgradeObserver& o) { o.OnProgress(event); });
}

void UpgradeSession::EnterDone() {
    const ProgrammingStep left = step;
    progress.PhaseDone(phaseIndex - 1);
    Tell([&](UpgradeObserver& o) { o.OnStep(ProgrammingStep::Done, left); });
    host.ShowProgress(uint32_t(progress.Fraction() * kProgressScale), kProgressScale);
    switch (currentPhase) {
        case ImageSlot::Agent:
            link.SendCommand(CmdJumpToApp, kJumpAttempts, kJumpTimeoutMs);
            phaseChangePending = true;
            SelectPhase(ImageSlot::Bootloader, [this] { StartNextPhaseTimer(); });
            break;
        case ImageSlot::Bootloader:
            link.SendCommand(CmdJumpToApp, kJumpAttempts, kJumpTimeoutMs);
            phaseChangePending = true;
            Pause(kBootloaderStartMs,
                  [this] { SelectPhase(ImageSlot::Firmware, [this] { StartNextPhaseTimer(); }); });
            break;
        default:
            context.finishStatusText = kUpgradedText;
            context.finishInfoText = kRunningHint;
            step = ProgrammingStep::Done;
            EndHostRun();
            SetVerdict(VerdictKind::Upgraded, kUpgradedText);
            break;
    }
}

void UpgradeSession::StartNextPhaseTimer() {
    nextPhaseTimer.Start(kNextPhaseMs, [this] {
        Deliver(
            [this] {
                nextPhaseTimer.Stop();
                phaseChangePending = false;
                EnterStep(ProgrammingStep::Erasing);
            },
            &nextPhaseTimer);
    });
}

void UpgradeSession::EnterFailed() {
    // The run is over: a device that comes back now has nothing to be identified for.
    StopReconnecting();
    context.finishStatusText = kNotSucceededText;
    context.upgradeSucceeded = false;
    // The hint of the earliest failed step stands, also over one that was there before.
    for (size_t row = RowOf(step); row < std::size(kSteps); ++row)
        if (context.finishInfoText.empty()) context.finishInfoText = kSteps[row].hint;
    const ProgrammingStep left = step;
    step = ProgrammingStep::Failed;
    outcome.failedStep = left;
    outcome.failedPhase = currentPhase;
    Tell([&](UpgradeObserver& o) { o.OnStep(ProgrammingStep::Failed, left); });
    host.ShowFailure();
    EndHostRun();
    SetVerdict(VerdictKind::Failed, kNotSucceededText);
    CloseConnection();
}

void UpgradeSession::EndHostRun() {
    if (!hostRun) return;
    hostRun = false;
    host.EndRun();
}

void UpgradeSession::SetVerdict(VerdictKind kind, const char* statusText) {
    outcome.kind = kind;
    outcome.statusText = statusText;
    outcome.infoText = context.finishInfoText;
    Tell([&](UpgradeObserver& o) { o.OnVerdict(outcome); });
}

}  // namespace hexlift
