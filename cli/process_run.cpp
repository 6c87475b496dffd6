/*
 * Builds what a command needs from its process, runs it and hands back its exit code. Signal
 * counting starts first, so that an interrupt during the setup is not missed, and the clock,
 * worker runner and event loop live on this stack frame until the command has returned.
 */
#include <iostream>

#include "cli/cli_program.h"
#include "cli/process.h"
#include "cli/process_console.h"
#include "cli/terminal_columns.h"
#include "images/firmware_origin.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_ui_loop.h"
#include "platform/real/thread_runner.h"
#include "report/report_store.h"

namespace hexlift {

int RunInProcess(const CliOptions& options, std::shared_ptr<HidBackend> hid,
                 const std::string& hidBackendName, HostSession& host, bool writesAllowed) {
    ProcessSignals signals;
    WatchSignals(signals);
    // The three flags are placeholders until PrepareConsole sets them, so it has to run before the
    // command does.
    Console console{std::cout, std::cerr, false, false, false,
                    []() -> std::optional<std::string> {
                        // End of input or a failed read gives no value, which AskYes takes as a
                        // no.
                        std::string line;
                        if (!std::getline(std::cin, line)) return std::nullopt;
                        return line;
                    },
                    // Asked at every draw, so that the progress line follows a resized window.
                    [] { return int(TerminalColumns()); }};
    PrepareConsole(console);
    RealClock clock;
    ThreadRunner runner;
    RealUiLoop ui;
    CliEnvironment environment{std::move(hid),
                               hidBackendName,
                               clock,
                               runner,
                               ui,
                               host,
                               console,
                               [] { return MakeDeviceLock(); },
                               ReportStore::DefaultFolder(),
                               signals,
                               kStandinFirmware,
                               writesAllowed};
    const int exitCode = RunCommand(options, environment);
    // On Windows the console's close handler waits for this call, so it must follow the command's
    // return.
    RunEnded();
    return exitCode;
}

}  // namespace hexlift
