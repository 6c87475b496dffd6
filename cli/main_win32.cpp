// hexlift-cli.exe, a console program: the real clock, worker thread and event loop, the HID
// backend of SetupAPI and "HID.DLL", and the execution state that keeps the computer awake.
#include <iostream>

#include "app/standin_guard.h"
#include "cli/cli_program.h"
#include "cli/process.h"
#include "images/firmware_origin.h"
#include "platform/real/real_clock.h"
#include "platform/real/real_ui_loop.h"
#include "platform/real/thread_runner.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/win32_hid_backend.h"
#include "platform/win32/win32_host_session.h"
#include "report/report_store.h"

int main(int argc, char** argv) {
    using namespace hexlift;
    // Before anything loads a library by name.
    RestrictDllSearchToSystemFolder();
    CliOptions options;
    if (auto done = ParseCommandLine(argc, argv, options, std::cout, std::cerr)) return *done;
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
    Win32HostSession host;  // without a window: the execution state alone
    CliEnvironment environment{std::make_shared<Win32HidBackend>(),
                               "SetupAPI and HID.DLL",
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
