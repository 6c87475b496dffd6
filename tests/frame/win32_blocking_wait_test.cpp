// The Windows frame's blocking wait, under Wine on a virtual screen: the window paints during it,
// while an Escape key, a page timer and events posted before and during the wait all come after
// it, in their order, and none of them runs inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frame/win32/page_window.h"
#include "frame/win32/win32_frame.h"
#include "platform/real/real_clock.h"
#include "tests/frame/blocking_wait_page.h"

namespace hexlift {
namespace {

using namespace test;

TEST(Win32BlockingWaitTest, TheWindowPaintsWhileInputTimersAndPostedEventsWaitInOrder) {
    RealClock clock;
    Win32Frame frame;
    TimedPage page;
    frame.AddPage(page);

    std::vector<std::string> log;
    bool waiting = false;
    auto note = [&](const std::string& what) {
        log.push_back(waiting ? what + " DURING THE WAIT" : what);
    };
    frame.onCancel = [&] {
        note("cancel");
        frame.EndWizard();
    };
    page.onTimer = [&](int) {
        note("tick");
        page.window->KillTimer(1);
    };
    uint32_t waitedMs = 0;
    bool paintedDuringTheWait = false;
    std::thread other;

    int frameTimer = 0;
    page.onActive = [&] {
        frame.Post([&] {
            note("handler");
            // The frame's own timers (the upgrade session's) wait as the page's do.
            frameTimer = frame.StartTimer(100, [&] {
                note("frame tick");
                frame.StopTimer(frameTimer);
            });
            HWND dialog = static_cast<Win32PageWindow*>(page.window)->Handle();
            HWND sheet = GetParent(dialog);
            HWND label = GetDlgItem(dialog, kLabel);
            page.window->SetTimer(1, 100);
            page.window->SetText(kLabel, "during");
            frame.Post([&] { note("posted before the wait"); });
            other = std::thread([&, sheet, label] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                frame.Post([&] { note("posted during the wait"); });
                PostMessageW(sheet, WM_KEYDOWN, VK_ESCAPE, 0);
                PostMessageW(sheet, WM_KEYUP, VK_ESCAPE, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                paintedDuringTheWait = !GetUpdateRect(label, nullptr, FALSE);
            });
            waiting = true;
            uint32_t start = clock.TickCount();
            frame.BlockingWait(clock, kWaitMs);
            waitedMs = clock.TickCount() - start;
            waiting = false;
            note("wait over");
        });
    };
    frame.RunModal();  // the cancel ends it
    other.join();

    EXPECT_GE(waitedMs, kWaitMs);
    EXPECT_LT(waitedMs, 2 * kWaitMs);
    EXPECT_TRUE(paintedDuringTheWait) << "the new text is drawn during the wait";
    // The key comes after the wait too; the cancel it brings ends the wizard, so a tick may not.
    EXPECT_THAT(
        ExpectNothingRanInsideTheWait(log),
        testing::IsSupersetOf({"posted before the wait", "posted during the wait", "cancel"}));
}

}  // namespace
}  // namespace hexlift
