// The Windows shell's blocking wait, under Wine on a virtual screen: the window paints during it,
// while an Escape key, a page timer and events posted before and during the wait all come after
// it, in their order, and none of them runs inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/real/real_clock.h"
#include "shell/win32/page_window.h"
#include "shell/win32/win32_shell.h"
#include "tests/shell/blocking_wait_page.h"

namespace hexlift {
namespace {

using namespace test;

TEST(Win32BlockingWaitTest, TheWindowPaintsWhileInputTimersAndPostedEventsWaitInOrder) {
    RealClock clock;
    Win32Shell shell;
    TimedPage page;
    shell.AddPage(page);

    std::vector<std::string> log;
    bool waiting = false;
    auto note = [&](const std::string& what) {
        log.push_back(waiting ? what + " DURING THE WAIT" : what);
    };
    shell.onCancel = [&] {
        note("cancel");
        shell.EndWizard();
    };
    page.onTimer = [&](int) {
        note("tick");
        page.window->KillTimer(1);
    };
    uint32_t waitedMs = 0;
    bool paintedDuringTheWait = false;
    std::thread other;

    int shellTimer = 0;
    page.onActive = [&] {
        shell.Post([&] {
            note("handler");
            // The shell's own timers (the upgrade session's) wait as the page's do.
            shellTimer = shell.StartTimer(100, [&] {
                note("shell tick");
                shell.StopTimer(shellTimer);
            });
            HWND dialog = static_cast<Win32PageWindow*>(page.window)->Handle();
            HWND sheet = GetParent(dialog);
            HWND label = GetDlgItem(dialog, kLabel);
            page.window->SetTimer(1, 100);
            page.window->SetText(kLabel, "during");
            shell.Post([&] { note("posted before the wait"); });
            other = std::thread([&, sheet, label] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                shell.Post([&] { note("posted during the wait"); });
                PostMessageW(sheet, WM_KEYDOWN, VK_ESCAPE, 0);
                PostMessageW(sheet, WM_KEYUP, VK_ESCAPE, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                paintedDuringTheWait = !GetUpdateRect(label, nullptr, FALSE);
            });
            waiting = true;
            uint32_t start = clock.TickCount();
            shell.BlockingWait(clock, kWaitMs);
            waitedMs = clock.TickCount() - start;
            waiting = false;
            note("wait over");
        });
    };
    shell.RunModal();  // the cancel ends it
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
