// hexlift-cli on Linux: the real clock, worker thread and event loop, the hidapi backend and
// logind's inhibitor. Qt's core alone carries the D-Bus call; no window system is touched.
#include <QCoreApplication>
#include <iostream>

#include "app/standin_guard.h"
#include "cli/cli_program.h"
#include "cli/process.h"
#include "images/firmware_origin.h"
#include "platform/hidapi/hidapi_backend.h"
#include "platform/linux/console_host_session.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_ui_loop.h"
#include "platform/real/thread_runner.h"
#include "report/report_store.h"

int main(int argc, char** argv) {
    using namespace hexlift;
    CliOptions options;
    if (auto done = ParseCommandLine(argc, argv, options, std::cout, std::cerr)) return *done;
    QCoreApplication qt(argc, argv);
    std::atomic<int> interrupts{0};
    WatchInterrupts(interrupts);
    Console console{std::cout, std::cerr, false, false, false, []() -> std::optional<std::string> {
                        std::string line;
                        if (!std::getline(std::cin, line)) return std::nullopt;
                        return line;
                    }};
    PrepareConsole(console);
    RealClock clock;
    ThreadRunner runner;
    RealUiLoop ui;
    ConsoleHostSession host;
    CliEnvironment environment{std::make_shared<HidapiBackend>(),
                               "hidapi (hidraw)",
                               clock,
                               runner,
                               ui,
                               host,
                               console,
                               MakeDeviceLock(),
                               ReportStore::DefaultFolder(),
                               interrupts,
                               kStandinFirmware,
                               StandinWritesAllowed()};
    const int exitCode = RunCommand(options, environment);
    RunEnded();
    return exitCode;
}
