/*
 * Upgrades devices one after another, with a fresh DeviceRun for each. RunEach asks once, then
 * loops: it runs, tallies the verdict and waits until that device's path is gone from the
 * bootloader list, so that the next search does not find the same device again. The totals are
 * printed when the loop ends.
 */
#include "cli/rack_run.h"

#include "cli/device_choice.h"
#include "cli/device_run.h"
#include "cli/json_output.h"
#include "platform/same_letters.h"

namespace hexlift {

namespace {

// How often the loop looks whether the last device has gone.
constexpr uint32_t kUnplugPollMs = 500;

struct Tally {
    int upgraded = 0;
    int current = 0;
    int failed = 0;
};

bool AskOnce(const CliOptions& options, CliEnvironment& env) {
    if (options.yes) return true;
    // With JSON the question goes to the error stream, which keeps standard output for the lines.
    return AskYes(env.console, options.json ? env.console.err : env.console.out,
                  "Upgrade each R-482-6 that comes in bootloader mode, one after another, until "
                  "Ctrl+C?");
}

bool Present(CliEnvironment& env, const std::string& path) {
    for (const std::string& each : BootloaderPaths(env.hid->Enumerate()))
        if (SameLetters(each, path)) return true;
    return false;
}

// Until the device at path has left the bootloader; false when a signal ended the wait.
bool WaitUnplugged(CliEnvironment& env, const std::string& path, bool quiet) {
    // Interrupts are compared with this count because earlier ones belonged to the run before. A
    // termination or hangup ends the wait whenever it came.
    const int interrupts = env.signals.interrupts.load();
    bool told = false;
    while (Present(env, path)) {
        if (!told && !quiet)
            env.console.out << "Unplug the R-482-6 at " << path << " to go on with the next.\n"
                            << std::flush;
        told = true;
        // The condition never holds, so this just lets the event loop run between two looks.
        env.ui.RunUntil([] { return false; }, kUnplugPollMs);
        if (env.signals.interrupts.load() > interrupts || env.signals.terminations.load() > 0 ||
            env.signals.hangups.load() > 0)
            return false;
    }
    return true;
}

}  // namespace

int RunEach(const CliOptions& options, CliEnvironment& env) {
    if (!AskOnce(options, env)) {
        env.console.out << "Nothing was written.\n";
        return exitcode::kDone;
    }
    CliOptions each = options;
    // The answer given above covers the whole rack, so the single runs must not ask again.
    each.yes = true;
    Tally tally;
    int exit = exitcode::kDone;
    for (;;) {
        DeviceRun run(each, env);
        const int code = run.Run();
        if (run.EndedWaiting()) {
            // Ctrl+C between devices is how the loop is meant to end.
            if (code != exitcode::kInterrupted) exit = code;
            break;
        }
        const VerdictKind kind = run.Verdict().kind;
        if (kind == VerdictKind::Upgraded) ++tally.upgraded;
        if (kind == VerdictKind::NothingToDo) ++tally.current;
        // A device that did not answer is failed as well: it waits to be unplugged like one.
        const bool failed = kind == VerdictKind::Failed || kind == VerdictKind::Cancelled ||
                            (kind == VerdictKind::None && !run.DevicePath().empty());
        tally.failed += failed;
        // Without a device path there is nothing to wait for, so the loop ends here as it does on
        // a stop.
        if (code == exitcode::kInterrupted || code == exitcode::kTerminated ||
            code == exitcode::kHungUp || run.DevicePath().empty()) {
            exit = code;
            break;
        }
        if (!WaitUnplugged(env, run.DevicePath(), options.quiet || options.json)) break;
    }
    // A failure outranks how the loop ended: three upgraded, one failed and then Ctrl+C while
    // waiting gives kFailed, not kDone.
    if (tally.failed > 0) exit = exitcode::kFailed;
    if (options.json) {
        // Stamped from the start of the command, so ms spans all the runs and not just the last.
        JsonLines(env.console.out, env.clock, env.commandStart)
            .Emit("summary", {{"upgraded", tally.upgraded},
                              {"current", tally.current},
                              {"failed", tally.failed},
                              {"exit", exit}});
    } else {
        env.console.out << tally.upgraded << " upgraded, " << tally.current << " current, "
                        << tally.failed << " failed\n"
                        << std::flush;
    }
    return exit;
}

}  // namespace hexlift
