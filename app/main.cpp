// The desktop program: the real clock and worker thread, the hidapi backend behind the lock against
// a second copy and the stand-in guard, the Qt shell, the host session over D-Bus, and the report
// of the run.
#include <iostream>

#include "app/command_line.h"
#include "app/hexlift_app.h"
#include "app/shell_notice.h"
#include "platform/hidapi/hidapi_backend.h"
#include "platform/linux/linux_host_session.h"
#include "platform/lock/exclusive_backend.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "report/report_store.h"
#include "shell/qt/display_probe.h"
#include "shell/qt/qt_shell.h"
#include "upgrade/standin_guard.h"

int main(int argc, char** argv) {
    using namespace hexlift;
    if (auto status = AnswerCommandLine(argc, argv, std::cout, std::cerr)) return *status;
    if (auto missing = MissingDisplay()) {
        std::cerr << "hexlift: " << *missing << '\n';
        return 1;
    }
    RealClock clock;
    ThreadRunner runner;
    auto hidapi = std::make_shared<HidapiBackend>();
    QtShell shell;  // the platform's preparation: application object, look, icon
    // Another copy of Hexlift talking to the device hides it: the connect page waits.
    auto exclusive = std::make_shared<ExclusiveBackend>(hidapi, MakeDeviceLock());
    auto hid = std::make_shared<StandinGuard>(exclusive, NoticeOn(shell), StandinWritesAllowed());
    LinuxHostSession host([&shell] { return shell.InFront(); });
    CHexliftApp app({hid, clock, runner, shell, host}, [&shell] { shell.RunModal(); },
                    ReportStore::DefaultFolder(), "hidapi (hidraw)", {argv, argv + argc});
    app.InitInstance();
    return 0;
}
