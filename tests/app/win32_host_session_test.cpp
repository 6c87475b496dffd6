// The host session on the Windows shell, under Wine on a virtual screen: a whole run of the real
// property sheet against a simulated R-482-6, driven by window messages (no mouse or keyboard
// input, which a virtual screen may lose). While the run writes, the sheet answers
// WM_QUERYENDSESSION with FALSE and the wizard's thread asks for the system to stay awake; after
// the verdict both are undone; the taskbar list took every call without an error.
#include "platform/win32/win32_host_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/hexlift_sheet.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "shell/win32/win32_shell.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"
// The platform's headers last: their macros would otherwise rename the program's own names.
// clang-format off
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
// clang-format on

namespace hexlift {
namespace {

constexpr int kNextId = 0x3024;
constexpr uint32_t kBoundMs = 30000;  // a bound, not a pause

bool WaitUntil(const std::function<bool()>& done, uint32_t ms = kBoundMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class Win32HostSessionTest : public testing::Test {
  protected:
    Win32HostSessionTest() {
        PrepareDevice(device, StartingState::OlderFirmware);
        hid->Attach(device);
        shell.onWindow = [this](void* window) {
            host.SetWindow(window);
            sheetWindow = static_cast<HWND>(window);
        };
        shell.mayEndSession = [this] { return host.SessionMayEnd(); };
    }

    // What the sheet answers when the system asks to end the session.
    LRESULT QueryEndSession() {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(sheetWindow, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                            kBoundMs, &answer);
        return LRESULT(answer);
    }
    // The wizard thread's execution state, read on that thread (setting it and putting it back
    // is the only way to read it).
    EXECUTION_STATE ExecutionState() {
        std::atomic<EXECUTION_STATE> state{0};
        std::atomic<bool> read{false};
        shell.Post([&] {
            const EXECUTION_STATE now = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
            SetThreadExecutionState(now | ES_CONTINUOUS);
            state = now;
            read = true;
        });
        WaitUntil([&] { return bool(read); });
        return state;
    }
    std::wstring Title() {
        wchar_t title[200] = {};
        GetWindowTextW(sheetWindow, title, 200);
        return title;
    }
    bool NextEnabled() { return IsWindowEnabled(GetDlgItem(sheetWindow, kNextId)); }
    std::wstring PageText(int id) {
        HWND page = HWND(SendMessageW(sheetWindow, PSM_GETCURRENTPAGEHWND, 0, 0));
        wchar_t text[200] = {};
        GetDlgItemTextW(page, id, text, 200);
        return text;
    }
    // Next, once the page with this caption shows it enabled and, when given, the control shows
    // this text. A page's own button request comes after it shows: until then Next may still be
    // enabled from the page before, so a page that waits for something says what.
    bool NextFrom(const std::wstring& caption, int id = 0, const std::wstring& text = L"") {
        if (!WaitUntil([&] {
                return Title() == caption && (id == 0 || PageText(id) == text) && NextEnabled();
            }))
            return false;
        PostMessageW(sheetWindow, PSM_PRESSBUTTON, PSBTN_NEXT, 0);
        return true;
    }

    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    Win32HostSession host;
    Win32Shell shell;
    CHexliftSheet sheet{{hid, clock, runner, shell, host}};
    std::atomic<HWND> sheetWindow{nullptr};
};

TEST_F(Win32HostSessionTest, ARunHoldsTheSessionAndTheSystemAwakeUntilItsVerdict) {
    LRESULT beforeRun = -1, duringRun = -1, afterRun = -1;
    EXECUTION_STATE stateDuring = 0, stateAfter = 0;
    std::thread user([&] {
        if (!WaitUntil([&] { return sheetWindow.load() != nullptr; })) return;
        ASSERT_TRUE(NextFrom(L"R-482-6 Firmware Upgrader"));
        ASSERT_TRUE(
            WaitUntil([&] { return Title() == L"R-482-6 Firmware Upgrader - Information"; }));
        HWND page = HWND(SendMessageW(sheetWindow, PSM_GETCURRENTPAGEHWND, 0, 0));
        SendMessageW(GetDlgItem(page, ids::information::kConfirmCheck), BM_CLICK, 0, 0);
        ASSERT_TRUE(NextFrom(L"R-482-6 Firmware Upgrader - Information"));
        ASSERT_TRUE(NextFrom(L"R-482-6 Firmware Upgrader - Connect", ids::connect::kStatusLabel,
                             L"Perfect! Your R-482-6 is now successfully connected."));
        beforeRun = QueryEndSession();

        // The erase has gone out: the run writes.
        ASSERT_TRUE(WaitUntil([&] {
            for (const CommandRecord& command : device.Commands())
                if (command.code == CmdEraseRange) return true;
            return false;
        }));
        duringRun = QueryEndSession();
        stateDuring = ExecutionState();

        ASSERT_TRUE(NextFrom(L"R-482-6 Firmware Upgrader - Programming", ids::programming::kStatus,
                             L"1 of 1 (Firmware): Done"));
        ASSERT_TRUE(WaitUntil([&] { return Title() == L"R-482-6 Firmware Upgrader - Finished"; }));
        afterRun = QueryEndSession();
        stateAfter = ExecutionState();
        PostMessageW(sheetWindow, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    });
    shell.RunModal();
    user.join();

    EXPECT_EQ(sheet.session.verdict().kind, VerdictKind::Upgraded);
    EXPECT_EQ(beforeRun, TRUE);
    EXPECT_EQ(duringRun, FALSE);
    EXPECT_EQ(afterRun, TRUE);
    EXPECT_EQ(stateDuring, ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    EXPECT_EQ(stateAfter, ES_CONTINUOUS);
    EXPECT_GT(host.TaskbarCalls(), 3);
    EXPECT_EQ(host.TaskbarFailure(), 0) << std::hex << host.TaskbarFailure();
}

// The failure's error state and the flash of a window behind another, on a window of the test's.
TEST(Win32HostSession, TheTaskbarTakesTheFailureAndTheEndBehindAnotherWindow) {
    HWND window = CreateWindowExW(0, L"STATIC", L"wizard", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetForegroundWindow(other);
    {
        Win32HostSession host;
        host.SetWindow(window);
        host.BeginRun();
        EXPECT_FALSE(host.SessionMayEnd());
        host.ShowProgress(5, 10);
        host.ShowFailure();
        host.EndRun();
        EXPECT_TRUE(host.SessionMayEnd());
        host.ClearProgress();
        EXPECT_EQ(host.TaskbarCalls(), 7);  // made, initialised, and five calls
        EXPECT_EQ(host.TaskbarFailure(), 0) << std::hex << host.TaskbarFailure();
        host.SetWindow(nullptr);
    }
    DestroyWindow(other);
    DestroyWindow(window);
}

}  // namespace
}  // namespace hexlift
