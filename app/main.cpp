// The desktop program: the real clock and worker thread, the hidapi backend behind the stand-in
// guard, the Qt frame and the host session over D-Bus.
#include "app/hexlift_app.h"
#include "app/standin_guard.h"
#include "frame/qt/qt_frame.h"
#include "platform/hidapi/hidapi_backend.h"
#include "platform/linux/linux_host_session.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"

int main() {
    using namespace hexlift;
    RealClock clock;
    ThreadRunner runner;
    auto hidapi = std::make_shared<HidapiBackend>();
    QtFrame frame;  // the platform's preparation: application object, look, icon
    auto hid = std::make_shared<StandinGuard>(hidapi, frame, StandinWritesAllowed());
    LinuxHostSession host([&frame] { return frame.InFront(); });
    CHexliftApp app({hid, clock, runner, frame, host}, [&frame] { frame.RunModal(); });
    app.InitInstance();
    return 0;
}
