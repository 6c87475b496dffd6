// The run: the plan walked from top to bottom, in the order the device lives it. For each phase
// the image is chosen and the device connected anew; then it is erased, programmed and verified,
// each step waiting for its reply (and the pause after it), under a watchdog; then the device is
// told to start the image just written, and the next phase waits for it to answer. After the last
// phase comes the verdict; the start of the application follows when the user finishes.
//
// A failure can come at any wait (a time-out of the link, the watchdog, a device that does not
// come back): Fail ends the run from there, and the coroutine is left where it waited.
#include "device/device_facts.h"
#include "device/host_timing.h"
#include "upgrade/upgrade_session.h"

namespace hexlift {

namespace {

// The hint a failure in the step offers; none for a step that sends nothing (Idle, Done), which a
// run is in only between phases.
const char* HintOf(ProgrammingStep step) {
    switch (step) {
        case ProgrammingStep::Erasing:
            return kEraseHint;
        case ProgrammingStep::Programming:
            return kProgramHint;
        case ProgrammingStep::Verifying:
            return kVerifyHint;
        default:
            return "";
    }
}

// The step a reply answers; Idle for a command that no step sends.
ProgrammingStep StepAnswered(uint8_t command) {
    if (command == CmdEraseFlash || command == CmdEraseRange) return ProgrammingStep::Erasing;
    if (command == CmdProgramFlash) return ProgrammingStep::Programming;
    if (command == CmdReadCrc) return ProgrammingStep::Verifying;
    return ProgrammingStep::Idle;
}

}  // namespace

bool IsStepCommand(uint8_t command) {
    return StepAnswered(command) != ProgrammingStep::Idle;
}

void UpgradeSession::StartRun() {
    if (runBegun || closed) return;
    runBegun = true;
    Tell([](UpgradeObserver& o) { o.OnRunStarted(); });
    run = Run();
}

// --- the waits

// Each wait hands its continuation to the session's machinery; Resume(true) goes on.
using Resume = std::function<void(bool)>;

auto UpgradeSession::Paused(uint32_t ms) {
    return Continue([this, ms](Resume resume) { Pause(ms, [resume] { resume(true); }); });
}

auto UpgradeSession::Reconnected() {
    return Continue([this](Resume resume) { Reconnect([resume] { resume(true); }); });
}

auto UpgradeSession::NextPhaseDue() {
    return Continue([this](Resume resume) {
        nextPhaseTimer.Start(kNextPhaseMs, [this, resume] {
            Deliver(
                [this, resume] {
                    nextPhaseTimer.Stop();
                    resume(true);
                },
                &nextPhaseTimer);
        });
    });
}

auto UpgradeSession::Identified() {
    return Continue([this](Resume resume) { onIdentified = [resume] { resume(true); }; });
}

// The current step's reply, after its pause: whether it confirms the step.
auto UpgradeSession::StepReplied() {
    return Continue([this](Resume resume) { onStepReply = std::move(resume); });
}

// --- the run, top to bottom

RunTask UpgradeSession::Run() {
    std::vector<uint32_t> records;
    for (const PlanPhase& each : decidedPlan.phases) records.push_back(each.records);
    progress.Begin(records);
    const size_t count = decidedPlan.phases.size();
    for (size_t index = 0; index < count; ++index) {
        const PlanPhase& phase = decidedPlan.phases[index];

        // The phase's image, and a new connection to whatever runs now.
        ++phaseIndex;
        link.SetCurrentImage(ImageOf(phase.slot));
        Tell([&](UpgradeObserver& o) { o.OnPhase({phase.slot, phaseIndex, uint32_t(count)}); });
        co_await Reconnected();
        currentPhase = phase.slot;
        // An image just started is given a moment before it is asked to erase.
        if (index > 0) co_await NextPhaseDue();

        // Erase, once the device that runs now has said who it is: after a reconnection the
        // link first carries its identification, and the erase waits for it rather than
        // displace it; the watchdog bounds the wait.
        EnterStep(ProgrammingStep::Erasing);
        if (IdentificationPending()) co_await Identified();
        if (!RunningImageFits(phase)) {
            Fail(VerdictCause::WrongImage);
            co_return;
        }
        SendErase(phase);
        co_await StepReplied();

        // Program: the link sends the image's records batch after batch and answers once.
        EnterStep(ProgrammingStep::Programming);
        link.SendCommand(CmdProgramFlash, kStepAttempts, kProgramTimeoutMs);
        co_await StepReplied();

        // Verify: the device's CRC of the image's range against the image's.
        EnterStep(ProgrammingStep::Verifying);
        link.SendCommand(CmdReadCrc, kStepAttempts, kVerifyTimeoutMs);
        if (!co_await StepReplied()) {
            Tell([&](UpgradeObserver& o) {
                o.OnCrcMismatch(
                    {phase.slot, phase.start, phase.end, phase.crc, crcGot, crcComplete});
            });
            Fail(VerdictCause::CrcMismatch);
            co_return;
        }
        PhaseVerified();
        if (index + 1 == count) break;

        // Start the image just written. A new bootloader needs its time to start before it is
        // looked for; the agent is looked for at once.
        Jump(phase);
        if (phase.slot == ImageSlot::Bootloader) co_await Paused(kBootloaderStartMs);
    }
    step = ProgrammingStep::Done;
    EndHostRun();
    SetVerdict(VerdictKind::Upgraded, VerdictCause::None, kUpgradedText, kRunningHint);
}

// --- the steps

HexImage& UpgradeSession::ImageOf(ImageSlot slot) {
    return slot == ImageSlot::Agent        ? link.AgentImage()
           : slot == ImageSlot::Bootloader ? link.BootloaderImage()
                                           : link.FirmwareImage();
}

void UpgradeSession::EnterStep(ProgrammingStep next) {
    progressTimer.Stop();
    watchdogTimer.Stop();
    // From the first erase to the verdict the computer must neither sleep nor end its session: a
    // host that goes away mid-write leaves the device half written.
    if (next == ProgrammingStep::Erasing && !hostRun) {
        hostRun = true;
        host.BeginRun();
    }
    if (next == ProgrammingStep::Programming) batchSent = false;
    const ProgrammingStep left = step;
    stepUnderWay = true;
    Tell([&](UpgradeObserver& o) { o.OnStep(next, left); });
    progressTimer.Start(kProgressMs,
                        [this] { Deliver([this] { OnProgressTick(); }, &progressTimer); });
    watchdogTimer.Start(kWatchdogMs,
                        [this] { Deliver([this] { Fail(FailureCause(true)); }, &watchdogTimer); });
    step = next;
}

// After a jump the image just started must be the one that writes the phase: the agent for the
// bootloader, the new bootloader for the firmware. A jump that did not take (the cable was out
// when it went) leaves the previous image running: the agent would erase the bootloader just
// written and be sent the firmware over itself. The erase the running image answers to is the
// one the plan expects of it.
bool UpgradeSession::RunningImageFits(const PlanPhase& phase) const {
    const bool ranged = SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor);
    if ((phase.eraseCommand == CmdEraseRange) != ranged) return false;
    if (phase.slot == ImageSlot::Firmware && phaseIndex > 1)
        return context.bootVersionText == decidedPlan.bootloaderTo;
    return true;
}

void UpgradeSession::SendErase(const PlanPhase& phase) {
    if (phase.eraseCommand == CmdEraseRange) {
        link.eraseStart = phase.eraseStart;
        link.eraseEnd = phase.eraseEnd;
    }
    link.SendCommand(phase.eraseCommand, kStepAttempts, kEraseTimeoutMs);
}

// A reply that arrives in another step answers nothing the run asked for now (a late answer to
// the firmware check, say, while the run erases, or a repeated verification while the next phase
// is prepared) and passes nothing on.
void UpgradeSession::OnStepReply(uint8_t command, bool confirmed) {
    if (!onStepReply || StepAnswered(command) != step) return;
    std::exchange(onStepReply, nullptr)(confirmed);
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

// The phase's bar full, the run's figure at the phase's end.
void UpgradeSession::PhaseVerified() {
    progressTimer.Stop();
    watchdogTimer.Stop();
    stepUnderWay = false;
    verifiedPhase = currentPhase;
    const ProgrammingStep left = step;
    Tell([&](UpgradeObserver& o) { o.OnStep(ProgrammingStep::Done, left); });
    const ProgressEvent full{1, 1, progress.PhaseDone(phaseIndex - 1)};
    host.ShowProgress(uint32_t(full.runFraction * kProgressScale), kProgressScale);
    Tell([&](UpgradeObserver& o) { o.OnProgress(full); });
}

void UpgradeSession::Jump(const PlanPhase& written) {
    link.SendCommand(CmdJumpToApp, kJumpAttempts, kJumpTimeoutMs);
    jumpPending = true;
    jumpedAt = link.TickCount();
    identifications = 0;
    mode = written.after;
    Tell([&](UpgradeObserver& o) { o.OnJump({written.slot}); });
}

// --- the end of a run that failed

VerdictCause UpgradeSession::FailureCause(bool watchdog) const {
    if (removedDuringRun) return VerdictCause::DeviceRemoved;
    if (awaitingDevice) return VerdictCause::NotBackAfterJump;
    if (watchdog && !IdentificationPending()) return VerdictCause::StepTooLong;
    return VerdictCause::NoAnswer;
}

void UpgradeSession::Fail(VerdictCause cause) {
    // Until its run has begun the session has asked for nothing: a reply left over from an
    // earlier connection, or a time-out of the identification, would otherwise end a run that
    // the user has not begun.
    if (currentPhase == ImageSlot::None || step == ProgrammingStep::Failed) return;
    progressTimer.Stop();
    watchdogTimer.Stop();
    onIdentified = nullptr;
    onStepReply = nullptr;
    if (jumpPending) {
        const uint32_t waited = link.TickCount() - jumpedAt;
        Tell([&](UpgradeObserver& o) { o.OnDeviceNotBack(waited); });
    }
    // A removal has said so already.
    if (cause == VerdictCause::NotBackAfterJump) mode = DeviceMode::Gone;
    // The run is over: a device that comes back now has nothing to be identified for.
    StopAwaitingDevice();
    const ProgrammingStep left = step;
    step = ProgrammingStep::Failed;
    NoteWhereStopped(left);
    Tell([&](UpgradeObserver& o) { o.OnStep(ProgrammingStep::Failed, left); });
    host.ShowFailure();
    EndHostRun();
    SetVerdict(VerdictKind::Failed, cause, kNotSucceededText, HintOf(left));
    CloseConnection();
}

void UpgradeSession::NoteWhereStopped(ProgrammingStep left) {
    if (stepUnderWay) {
        outcome.failedStep = left;
        outcome.failedPhase = currentPhase;
    } else {
        outcome.failedStep =
            verifiedPhase == ImageSlot::None ? ProgrammingStep::Idle : ProgrammingStep::Done;
        outcome.failedPhase = verifiedPhase;
    }
}

void UpgradeSession::EndHostRun() {
    if (!hostRun) return;
    hostRun = false;
    host.EndRun();
}

void UpgradeSession::SetVerdict(VerdictKind kind, VerdictCause cause, const char* statusText,
                                const char* infoText) {
    outcome.kind = kind;
    outcome.cause = cause;
    outcome.device = mode;
    outcome.statusText = statusText;
    outcome.infoText = infoText;
    Tell([&](UpgradeObserver& o) { o.OnVerdict(outcome); });
}

}  // namespace hexlift
