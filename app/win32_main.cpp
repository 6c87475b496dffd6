// The Windows program: the real clock and worker thread, the Windows HID backend behind the
// lock against a second copy and the stand-in guard, the property sheet, the host session on its
// window, and the report of the run. A program of the windows subsystem: no console comes up
// with it.
#include "app/hexlift_app.h"
#include "app/shell_notice.h"
#include "platform/lock/exclusive_backend.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/win32_hid_backend.h"
#include "platform/win32/win32_host_session.h"
#include "report/report_store.h"
#include "shell/win32/win32_shell.h"
#include "upgrade/standin_guard.h"

int main(int argc, char** argv) {
    using namespace hexlift;
    // Before anything loads a library by name.
    RestrictDllSearchToSystemFolder();
    RealClock clock;
    ThreadRunner runner;
    auto windowsHid = std::make_shared<Win32HidBackend>();
    Win32HostSession host;
    Win32Shell shell;  // the platform's preparation: the common control classes
    shell.onWindow = [&host](void* window) { host.SetWindow(window); };
    shell.mayEndSession = [&host] { return host.SessionMayEnd(); };
    // Another copy of Hexlift talking to the device hides it: the connect page waits.
    auto exclusive = std::make_shared<ExclusiveBackend>(windowsHid, MakeDeviceLock());
    auto hid = std::make_shared<StandinGuard>(exclusive, NoticeOn(shell), StandinWritesAllowed());
    CHexliftApp app({hid, clock, runner, shell, host}, [&shell] { shell.RunModal(); },
                    ReportStore::DefaultFolder(), "SetupAPI and HID.DLL", {argv, argv + argc});
    app.InitInstance();
    return 0;
}
