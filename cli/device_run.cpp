/*
 * Carries one status or upgrade run from the search for a device to its exit code. Run goes
 * through Search and then Upgrade, and both advance by calling Slice, which runs the event loop
 * for a moment and then turns signal counts into a stop, a question or a note. The session reports
 * back through the On... methods, which store what happened and set changed to wake the slice
 * early. When Slice returns false the caller must leave through Interrupted, which cancels the
 * session and words the ending.
 */
#include "cli/device_run.h"

#include <utility>

#include "cli/access_hint.h"
#include "device/host_timing.h"
#include "report/event_names.h"
#include "upgrade/owner_texts.h"

namespace hexlift {

namespace {

// The 5 seconds promised here are measured with kCliConfirmMs, so the two have to change together.
constexpr const char* kStopQuestion =
    "Stopping now leaves the R-482-6 in bootloader mode; running the upgrade again finishes it.\n"
    "Press Ctrl+C again within 5 seconds to stop.";

// Drops leading blanks and nothing else: "  ab" becomes "ab". The mark needs at least one other
// character, since substr throws std::out_of_range when the search finds none.
std::string WithoutColon(const std::string& mark) {
    return mark.substr(mark.find_first_not_of(' '));
}

}  // namespace

// The backends are nested: choice asks exclusive, which is built on guard, so a path the choice
// rejects never reaches the lock. Members are initialised in the order the class declares them, so
// each must be declared after those it is built from. The interrupt and hangup counts start at
// their present values, so that signals from before this run do not count against it; terminations
// have no such baseline, and an earlier one ends this run too.
DeviceRun::DeviceRun(const CliOptions& chosen, CliEnvironment& environment)
    : options(chosen),
      env(environment),
      guard(std::make_shared<StandinGuard>(
          env.hid,
          [this](const std::string& mark, const std::string& notice) {
              // Once for the command, however many devices upgrade --each meets.
              if (std::exchange(env.standinNoticeShown, true)) return;
              env.console.err << "hexlift-cli: " << WithoutColon(mark) << " " << notice << "\n";
          },
          env.writesAllowed, env.standinBuild)),
      exclusive(std::make_shared<ExclusiveBackend>(guard, env.makeDeviceLock())),
      choice(std::make_shared<DeviceChoice>(exclusive, options.device)),
      store(env.reportFolder),
      link(choice, env.clock, env.runner),
      session(link, env.ui, env.host),
      report(store, link, env.clock, {"hexlift-cli", env.hidBackendName, options.commandLine}),
      text(env.console, env.clock, session.context, options.quiet || options.json),
      json(env.console.out, env.clock, env.commandStart, session.context),
      interruptsSeen(env.signals.interrupts.load()),
      hangupsSeen(env.signals.hangups.load()) {
    report.onUnwritable = [this](const std::string& why) {
        text.Warn("hexlift-cli: warning: this run keeps no report: " + why);
    };
    session.AddObserver(report);
    session.AddObserver(*this);
    if (options.json)
        session.AddObserver(json);
    else
        session.AddObserver(text);
}

DeviceRun::~DeviceRun() = default;

// A look means no device is open, so the waiting line goes back from identifying to searching.
void DeviceRun::OnSearchLook(const SearchLook& look) {
    lastLook = look;
    looked = true;
    deviceOpen = false;
    changed = true;
}

// The count is taken over as given, not added up; Search compares it with kCliIdentifyAttempts.
void DeviceRun::OnIdentificationGaveUp(uint32_t attempts) {
    unanswered = attempts;
    changed = true;
}

// Nothing here resets closed, so a later WaitClosed has its condition met from the start.
void DeviceRun::OnClosed() {
    closed = true;
    changed = true;
}

// The path outlives the connection: messages name it after the close, and an empty one tells
// Interrupted that no device was ever opened.
void DeviceRun::OnDeviceOpened(const std::string& path) {
    devicePath = path;
    deviceOpen = true;
    openedAt = env.clock.TickCount();
    if (options.json) json.Device(path);
    changed = true;
}

// Status shows the plan even with --quiet, because the plan is its whole answer.
void DeviceRun::OnPlanDecided(const UpgradePlan& plan) {
    if (options.json)
        json.Plan(plan);
    else if (!options.quiet || options.command == CliCommand::Status)
        text.ShowDevice(devicePath, plan);
    changed = true;
}

// Only wakes the slice; the loop in Upgrade reads the verdict from the session itself.
void DeviceRun::OnVerdict(const UpgradeVerdict& /*verdict*/) {
    changed = true;
}

// Returns false once the run has to stop. The flag is cleared before the loop runs, so only an
// event from this slice cuts it short; with ms 0 the call serves mainly to take in pending
// signals.
bool DeviceRun::Slice(uint32_t ms) {
    changed = false;
    env.ui.RunUntil([this] { return changed; }, ms);
    text.Tick();
    NoteLostOutput();
    // Asked to end (SIGTERM, the console's close): the run stops at once, as a confirmed Cancel.
    if (env.signals.terminations.load() > 0 && !stopRequested) {
        stopRequested = true;
        stopExit = exitcode::kTerminated;
    }
    // The terminal went away: before anything is written the run ends; a write goes on to its
    // verdict, since a dropped connection must not cost a half-written device.
    for (const int raised = env.signals.hangups.load(); hangupsSeen < raised; ++hangupsSeen) {
        if (!session.Writing() && !stopRequested) {
            stopRequested = true;
            stopExit = exitcode::kHungUp;
        } else if (session.Writing()) {
            report.Note("signal", "the terminal went away (SIGHUP); the upgrade goes on");
        }
    }
    // Interrupts are taken one at a time, so two that arrive within one slice during a write count
    // as question and confirmation, and the run stops. stopExit is left alone here, which keeps
    // the code of a termination or hangup noted earlier.
    for (const int raised = env.signals.interrupts.load(); interruptsSeen < raised;
         ++interruptsSeen) {
        // Before anything is written, and for the confirming second, the run stops at once.
        if (!session.Writing() || confirmPending) {
            stopRequested = true;
        } else {
            confirmPending = true;
            confirmDeadline = env.clock.TickCount() + kCliConfirmMs;
            text.Warn(kStopQuestion);
        }
    }
    // The signed difference stays right when the tick count wraps: with the deadline at 0x10 and
    // the clock at 0xFFFFFFF0 it is -32, so not yet due. Once the time is up, the next Ctrl+C asks
    // afresh.
    if (confirmPending && !stopRequested && int32_t(env.clock.TickCount() - confirmDeadline) >= 0) {
        confirmPending = false;
        text.Warn("The upgrade goes on.");
    }
    return !stopRequested;
}

// Hands the exit code back so that a caller can print the reason and return in one statement.
int DeviceRun::End(int exitCode, const std::string& message) {
    text.Warn("hexlift-cli: " + message);
    if (options.json) json.Error(exitCode, message);
    return exitCode;
}

// Bounded, so a close that is never reported cannot keep the process from ending.
void DeviceRun::WaitClosed() {
    env.ui.RunUntil([this] { return closed; }, kCliCloseBoundMs);
}

int DeviceRun::Interrupted() {
    // Read before Cancel, which may change the session's state; the advice and the JSON form below
    // depend on whether a write was under way.
    const bool wrote = session.Writing();
    // Stopping between two devices is the normal end of --each, so it prints no message and notes
    // no exit in the report; endedWaiting records that it ended this way.
    if (options.each && devicePath.empty()) {
        session.Cancel();
        WaitClosed();
        text.ShowWait("");
        endedWaiting = true;
        return stopExit;
    }
    session.Cancel(stopExit == exitcode::kInterrupted ? VerdictCause::StoppedByUser
                                                      : VerdictCause::StoppedBySignal);
    WaitClosed();
    std::string message = stopExit == exitcode::kInterrupted ? "interrupted"
                          : stopExit == exitcode::kHungUp    ? "stopped: the terminal went away"
                                                             : "stopped: asked to end";
    if (wrote) {
        const UpgradeVerdict& verdict = session.verdict();
        message += ": the R-482-6 is " + std::string(DeviceModeName(verdict.device)) + ".\n" +
                   NextStepAdvice(verdict);
    }
    if (!report.Path().empty()) message += "\nThe report of this run: " + report.Path().string();
    report.NoteExit(stopExit);
    // Under --json an interrupted write is reported as a verdict, which carries the device's mode,
    // and the words go out as a warning. In the other cases End prints the message and, with
    // --json, emits an error.
    if (!(options.json && wrote)) return End(stopExit, message);
    text.Warn("hexlift-cli: " + message);
    json.Verdict(session.verdict(), session.deviceMode(), stopExit, report.Path().string());
    return stopExit;
}

// A closed pipe or terminal fails the writes; the run goes on, and its report says so once.
void DeviceRun::NoteLostOutput() {
    // A failed stream stays failed, so without outputLost each slice would add the note again.
    if (outputLost || !(env.console.out.fail() || env.console.err.fail())) return;
    outputLost = true;
    report.Note("output", "the output was closed (a reader that went away); the run goes on");
}

int DeviceRun::Run() {
    // Comes before the search, so a refused build never looks for a device.
    if (guard->Refuses()) return End(exitcode::kRefused, kStandinRefusal);
    if (options.expert) session.ToggleExpertMode();
    // Exit codes are zero or more, which leaves -1 free to mean that a device is ready.
    if (const int searched = Search(); searched >= 0) return searched;
    // A look: the identification and the plan are its outcome, with no verdict and no report.
    if (options.command == CliCommand::Status) {
        session.Cancel();
        WaitClosed();
        return exitcode::kDone;
    }
    return Upgrade();
}

// upgrade --each: the verdict on one line, for a log of many devices; the report holds the rest.
void DeviceRun::PrintVerdictLine() {
    const UpgradeVerdict& verdict = session.verdict();
    const UpgradePlan& plan = session.plan();
    const std::string head = "R-482-6 at " + devicePath + ": ";
    const std::string firmwareFrom = Utf8FromCp1252(plan.firmwareFrom);
    // The two good outcomes return early, so whatever is left is worded as a warning with its
    // cause and the device's mode.
    if (verdict.kind == VerdictKind::Upgraded)
        return text.Good(head + "upgraded, firmware " + firmwareFrom + " -> " +
                         Utf8FromCp1252(plan.firmwareTo));
    if (verdict.kind == VerdictKind::NothingToDo)
        return text.Good(head + "already current, firmware " + firmwareFrom);
    std::string line = head + std::string(VerdictKey(verdict.kind)) + ": " +
                       VerdictCauseText(verdict.cause) + "; it is " +
                       DeviceModeName(verdict.device);
    if (!report.Path().empty()) line += "; report " + report.Path().string();
    text.Warn(line);
}

// Why the device --device names is not found: nothing is there, or something that is not an
// R-482-6 in bootloader mode.
std::string DeviceRun::NotTheChosenDevice() const {
    // Dereferences options.device, so it may be called only when --device was given. Both answers
    // from choice stem from the same last enumeration.
    std::string message = choice->ChosenPresent()
                              ? *options.device + " is not an R-482-6 in bootloader mode"
                              : "there is no device at " + *options.device;
    const std::vector<std::string>& present = choice->Bootloaders();
    if (present.empty()) return message + ".\n" + Utf8FromCp1252(WaitingText());
    message += "; the R-482-6 in bootloader mode:";
    for (const std::string& path : present) message += "\n  " + path;
    return message;
}

// What the search waits for, for the terminal's line; empty before the first look.
std::string DeviceRun::SearchWait(uint32_t elapsedMs) const {
    // Tested first, since an open device matters more than the last look. Seconds are cut, not
    // rounded: 7900 ms shows as 7 s.
    if (deviceOpen)
        return "identifying the R-482-6 (" +
               std::to_string((env.clock.TickCount() - openedAt) / 1000) + " s)";
    if (!looked) return "";
    const std::string waited = std::to_string(elapsedMs / 1000) + " s";
    if (!options.each)
        return "waiting for the R-482-6, " + waited + " of " + std::to_string(options.waitSeconds);
    // One after another: a second one plugged in too soon waits for the first to go.
    if (!choice->Ambiguous().empty())
        return "several R-482-6 are in bootloader mode: unplug all but one";
    return "waiting for the next R-482-6 in bootloader mode (" + waited + ")";
}

// -1 once the device is identified and its plan decided; else the exit code.
int DeviceRun::Search() {
    const uint32_t start = env.clock.TickCount();
    // Multiplied in 64 bits, because 5,000,000 seconds make 5,000,000,000 ms, more than 32 bits
    // hold.
    const uint64_t waitMs = uint64_t(options.waitSeconds) * 1000;
    session.StartSearch();
    for (;;) {
        // Tested ahead of the time limit, so a device identified just as the wait runs out still
        // counts.
        if (session.searchState() == SearchState::Connected) return -1;
        const uint32_t now = env.clock.TickCount();
        // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x100 is 512 ms.
        // With --each the wait has no limit.
        const bool waiting = options.each || now - start < waitMs;
        if (exclusive->HeldElsewhere())
            return End(exitcode::kRefused,
                       "another copy of Hexlift is talking to the R-482-6; let it finish first");
        if (!choice->Ambiguous().empty() && !options.each) {
            std::string list;
            for (const std::string& path : choice->Ambiguous()) list += "\n  " + path;
            return End(exitcode::kUsage,
                       "several R-482-6 are in bootloader mode; choose one with --device:" + list);
        }
        // Without --wait, waiting is false from the first pass, so looked keeps the loop going
        // until one look has been made. deviceOpen keeps an identification already begun from
        // being cut off by the limit.
        if (looked && !deviceOpen && !waiting) {
            if (lastLook.accessDenied)
                return End(exitcode::kNoDevice, AccessHint(GatherAccessFacts()));
            if (options.device) return End(exitcode::kNoDevice, NotTheChosenDevice());
            return End(exitcode::kNoDevice,
                       "no R-482-6 in bootloader mode found.\n" + Utf8FromCp1252(WaitingText()));
        }
        text.ShowWait(SearchWait(now - start));
        // A silent device gets the rest of the waiting time to answer. With --each that time never
        // runs out, so the attempts alone decide.
        if (unanswered >= kCliIdentifyAttempts && (!waiting || options.each))
            return End(exitcode::kNoDevice, "the R-482-6 at " + devicePath +
                                                " does not answer; power it off and on again");
        if (!Slice(kCliSliceMs)) return Interrupted();
    }
}

// Under --json the question goes to the error stream, so that it does not mix with the JSON lines.
bool DeviceRun::Confirmed() {
    return AskYes(env.console, options.json ? env.console.err : env.console.out, "Upgrade now?");
}

int DeviceRun::Upgrade() {
    if (session.plan().kind == PlanKind::Nothing) {
        session.Finish();
        WaitClosed();
        PrintVerdict(exitcode::kDone);
        return exitcode::kDone;
    }
    if (!options.yes) {
        const bool yes = Confirmed();
        // No slice runs while the question waits for its answer, so the signals are taken in now.
        // They come before the answer because a Ctrl+C also reads as no, and would otherwise end
        // with exit 0.
        if (env.signals.interrupts.load() > interruptsSeen || !Slice(0)) return Interrupted();
        if (!yes) {
            session.Cancel();
            WaitClosed();
            text.Say("Nothing was written.");
            return exitcode::kDone;
        }
    }
    session.StartRun();
    // A verdict ends the loop, whichever kind it is; OnVerdict wakes the slice, so the end is
    // noticed without waiting out kCliSliceMs.
    while (session.verdict().kind == VerdictKind::None)
        if (!Slice(kCliSliceMs)) return Interrupted();
    if (session.verdict().kind == VerdictKind::Upgraded) session.Finish();
    WaitClosed();
    const int exit =
        session.verdict().kind == VerdictKind::Failed ? exitcode::kFailed : exitcode::kDone;
    // Printed before the check for lost output, so that a failure of these last writes still gets
    // into the report.
    PrintVerdict(exit);
    NoteLostOutput();
    report.NoteExit(exit);
    return exit;
}

void DeviceRun::PrintVerdict(int exit) {
    const UpgradeVerdict& verdict = session.verdict();
    // The device's texts are converted once, here: the byte E9 becomes C3 A9, and a second pass
    // would garble it.
    const std::string status = Utf8FromCp1252(OneLine(verdict.statusText));
    const std::string hint = Utf8FromCp1252(OneLine(verdict.infoText));
    // JSON takes precedence over the one-line form, so --each with --json emits full verdicts.
    if (options.json)
        return json.Verdict(verdict, session.deviceMode(), exit, report.Path().string());
    if (options.each) return PrintVerdictLine();
    if (verdict.kind != VerdictKind::Failed) {
        text.Good(status);
        text.Say(hint);
        return;
    }
    text.Warn(status);
    text.Warn(hint);
    text.Warn("Cause: " + VerdictCauseText(verdict.cause) + ". The R-482-6 is " +
              DeviceModeName(verdict.device) + ".");
    text.Warn(NextStepAdvice(verdict));
    if (!report.Path().empty()) text.Warn("The report of this run: " + report.Path().string());
}

}  // namespace hexlift
