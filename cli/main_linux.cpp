// hexlift-cli on Linux: the hidapi backend and logind's inhibitor. Qt's core alone carries the
// D-Bus call; no window system is touched.
#include <QCoreApplication>
#include <iostream>

#include "cli/process.h"
#include "cli/terminal_columns.h"
#include "platform/hidapi/hidapi_backend.h"
#include "platform/linux/console_host_session.h"
#include "upgrade/standin_guard.h"

int main(int argc, char** argv) {
    using namespace hexlift;
    CliOptions options;
    if (auto done = ParseCommandLine(argc, argv, options, std::cout, std::cerr, TerminalColumns()))
        return *done;
    QCoreApplication qt(argc, argv);
    ConsoleHostSession host;
    return RunInProcess(options, std::make_shared<HidapiBackend>(), "hidapi (hidraw)", host,
                        StandinWritesAllowed());
}
