// hexlift-cli.exe, a console program: the HID backend of SetupAPI and "HID.DLL", and the
// execution state that keeps the computer awake (the host session without a window).
#include <iostream>

#include "cli/process.h"
#include "cli/terminal_columns.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/win32_hid_backend.h"
#include "platform/win32/win32_host_session.h"
#include "upgrade/standin_guard.h"

int main(int argc, char** argv) {
    using namespace hexlift;
    // Before anything loads a library by name.
    RestrictDllSearchToSystemFolder();
    CliOptions options;
    if (auto done = ParseCommandLine(argc, argv, options, std::cout, std::cerr, TerminalColumns()))
        return *done;
    Win32HostSession host;
    return RunInProcess(options, std::make_shared<Win32HidBackend>(), "SetupAPI and HID.DLL", host,
                        StandinWritesAllowed());
}
