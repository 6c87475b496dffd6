// The desktop program: the real clock and worker thread, the hidapi backend and the Qt frame.
#include "app/hexlift_app.h"
#include "frame/qt/qt_frame.h"
#include "platform/hidapi/hidapi_backend.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"

int main() {
    using namespace hexlift;
    RealClock clock;
    ThreadRunner runner;
    auto hid = std::make_shared<HidapiBackend>();
    QtFrame frame;  // the platform's preparation: application object, look, icon
    CHexliftApp app({hid, clock, runner, frame}, [&frame] { frame.RunModal(); });
    app.InitInstance();
    return 0;
}
