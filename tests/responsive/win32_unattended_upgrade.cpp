// The program's wizard on the Windows shell, running a whole upgrade unattended against a
// simulated R-482-6 in real time (USB pacing, typical flash times), for a watcher of its window:
//   win32_unattended_upgrade [--return-after MS]
// MS: the device enumerates that long after each jump, as behind a slow hub. Exit status 0 when
// the run reached the Finish page with the upgrade done and was finished there.
//
// The wizard is driven from a timer of its own thread: buttons are clicked by messages, not by
// the system's input (which Wine on a virtual X screen now and then loses), and like any timer the
// driver never runs during one of the wizard's blocking waits.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/hexlift_sheet.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "shell/win32/text.h"
#include "shell/win32/win32_shell.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {
namespace {

constexpr UINT kDriverTickMs = 50;
constexpr DWORD kRunLimitMs = 240000;

struct Driver {
    CHexliftSheet& sheet;
    Win32Shell& shell;
    DWORD startedAt = GetTickCount();
    bool finished = false;

    static BOOL CALLBACK FindSheet(HWND window, LPARAM found) {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (!IsWindowVisible(window) || std::wcscmp(className, L"#32770") != 0) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static bool Usable(HWND button) {
        return button && IsWindowVisible(button) && IsWindowEnabled(button);
    }

    bool Showing(HWND sheet, const WizardPage& page) {
        wchar_t title[128] = {};
        GetWindowTextW(sheet, title, 128);
        return WideFromCp1252(page.Template().caption) == title;
    }

    void Tick() {
        if (GetTickCount() - startedAt > kRunLimitMs) {
            std::printf("the upgrade did not end in time\n");
            shell.EndWizard();
            return;
        }
        HWND window = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindSheet, reinterpret_cast<LPARAM>(&window));
        if (!window) return;
        if (Showing(window, sheet.informationPage)) {
            auto page = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
            HWND check = GetDlgItem(page, ids::information::kConfirmCheck);
            if (Usable(check) && SendMessageW(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
                SendMessageW(check, BM_CLICK, 0, 0);
        }
        if (Showing(window, sheet.programmingPage) &&
            sheet.session.state() == ProgrammingStep::Failed) {
            std::printf("the upgrade failed\n");
            shell.EndWizard();
            return;
        }
        if (Showing(window, sheet.finishPage)) {
            HWND finish = GetDlgItem(window, kFinishButtonId);
            if (!Usable(finish)) return;
            finished = sheet.session.state() == ProgrammingStep::Done;
            SendMessageW(finish, BM_CLICK, 0, 0);
            return;
        }
        if (HWND next = GetDlgItem(window, kNextButtonId); Usable(next))
            SendMessageW(next, BM_CLICK, 0, 0);
    }
};

Driver* driver = nullptr;

void CALLBACK DriverTick(HWND, UINT, UINT_PTR, DWORD) {
    driver->Tick();
}

}  // namespace
}  // namespace hexlift

int main(int argc, char** argv) {
    using namespace hexlift;
    SimTiming timing = TypicalTiming();
    if (argc == 3 && std::strcmp(argv[1], "--return-after") == 0) {
        timing.reenumerateMs = uint32_t(std::strtoul(argv[2], nullptr, 10));
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--return-after MS]\n", argv[0]);
        return 2;
    }
    RealClock clock;
    ThreadRunner runner;
    SimDevice device(clock);
    device.SetTiming(timing);
    PrepareDevice(device, StartingState::OldBootloader);
    auto hid = std::make_shared<SimHidBackend>();
    hid->Attach(device);
    Win32Shell shell;
    RecordingHostSession host;
    bool finished = false;
    {
        CHexliftSheet sheet({hid, clock, runner, shell, host});
        Driver run{sheet, shell};
        driver = &run;
        UINT_PTR timer = SetTimer(nullptr, 0, kDriverTickMs, DriverTick);
        shell.RunModal();
        KillTimer(nullptr, timer);
        driver = nullptr;
        finished = run.finished;
    }
    std::printf("%s\n", finished ? "upgraded and finished" : "NOT upgraded");
    std::fflush(stdout);
    return finished ? 0 : 1;
}
