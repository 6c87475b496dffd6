// The desktop shell's blocking wait on a real X server (Xvfb): the window paints during it, while
// a click on its close box (the Cancel command), a page timer, a shell timer and events posted
// before and during the wait all come after it, in their order, and none of them runs inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/real/real_clock.h"
#include "shell/qt/qt_shell.h"
#include "shell/qt/qt_user.h"
#include "tests/shell/blocking_wait_page.h"

namespace hexlift {
namespace {

using namespace test;

// The window's close box clicked, as the desktop reports it: a WM_DELETE_WINDOW message from
// another client, which reaches the program through its own X connection's queue.
xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void ClickCloseBox(xcb_window_t window) {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(x, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(x, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // A round trip: the server drops what a client that has gone left unhandled.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
}

class Painted final : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && counting) ++paints;
        return false;
    }
    bool counting = false;
    int paints = 0;
};

TEST(QtBlockingWaitTest, TheWindowPaintsWhileInputTimersAndPostedEventsWaitInOrder) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (tools/xvfb-run.sh)";
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    RealClock clock;
    QtShell shell;
    QtUser user(shell);
    TimedPage page;
    shell.AddPage(page);
    shell.Start();
    QWidget* window = shell.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    user.Wait(100);

    std::vector<std::string> log;
    bool waiting = false;
    auto note = [&](const std::string& what) {
        log.push_back(waiting ? what + " DURING THE WAIT" : what);
    };
    shell.onCancel = [&] { note("cancel"); };
    page.onTimer = [&](int) {
        note("tick");
        page.window->KillTimer(1);
    };
    Painted painted;
    qApp->installEventFilter(&painted);
    const auto x = xcb_window_t(window->winId());
    uint32_t waitedMs = 0;
    std::thread worker;

    int shellTimer = 0;
    shell.Post([&] {
        note("handler");
        page.window->SetTimer(1, 100);
        // The shell's own timers (the upgrade session's) wait as the page's do, and may stop
        // themselves in their tick.
        shellTimer = shell.StartTimer(100, [&] {
            note("shell tick");
            shell.StopTimer(shellTimer);
        });
        page.window->SetText(kLabel, "during");
        shell.Post([&] { note("posted before the wait"); });
        worker = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            shell.Post([&] { note("posted during the wait"); });
            ClickCloseBox(x);
        });
        waiting = painted.counting = true;
        uint32_t start = clock.TickCount();
        shell.BlockingWait(clock, kWaitMs);
        waitedMs = clock.TickCount() - start;
        waiting = painted.counting = false;
        note("wait over");
    });
    user.WaitUntil([&] { return log.size() >= 7; }, 5000);
    user.Wait(300);  // a second tick would come now
    worker.join();
    qApp->removeEventFilter(&painted);

    EXPECT_GE(waitedMs, kWaitMs);
    EXPECT_LT(waitedMs, 2 * kWaitMs);
    EXPECT_GT(painted.paints, 0) << "the new text is drawn during the wait";
    // The close box and the tick come after the wait too, each once.
    EXPECT_THAT(ExpectNothingRanInsideTheWait(log),
                testing::UnorderedElementsAre("posted before the wait", "posted during the wait",
                                              "cancel", "tick", "shell tick"));
}

}  // namespace
}  // namespace hexlift
