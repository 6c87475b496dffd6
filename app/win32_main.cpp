// The Windows program: the real clock and worker thread, the Windows HID backend and the property
// sheet. A program of the windows subsystem: no console comes up with it.
#include "app/hexlift_app.h"
#include "frame/win32/win32_frame.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/win32_hid_backend.h"

int main() {
    using namespace hexlift;
    // Before anything loads a library by name.
    RestrictDllSearchToSystemFolder();
    RealClock clock;
    ThreadRunner runner;
    auto hid = std::make_shared<Win32HidBackend>();
    Win32Frame frame;  // the platform's preparation: the common control classes
    CHexliftApp app({hid, clock, runner, frame}, [&frame] { frame.RunModal(); });
    app.InitInstance();
    return 0;
}
