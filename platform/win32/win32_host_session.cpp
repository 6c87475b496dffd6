#include "platform/win32/win32_host_session.h"

// clang-format off
#include <windows.h>
#include <shobjidl.h>
// clang-format on

namespace hexlift {

namespace {

constexpr const wchar_t* kReason = L"Upgrading the R-482-6's firmware";

HWND Window(void* window) {
    return static_cast<HWND>(window);
}

}  // namespace

Win32HostSession::~Win32HostSession() {
    if (running) EndRun();
    ReleaseTaskbar();
}

void Win32HostSession::SetWindow(void* newWindow) {
    if (newWindow == window) return;
    // The reason and the taskbar button belong to the window that goes.
    if (reasonShown) ShutdownBlockReasonDestroy(Window(window));
    reasonShown = false;
    progressShown = false;
    ReleaseTaskbar();
    window = newWindow;
    if (running && window) reasonShown = ShutdownBlockReasonCreate(Window(window), kReason);
}

void Win32HostSession::BeginRun() {
    if (running) return;
    running = true;
    SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    if (window) reasonShown = ShutdownBlockReasonCreate(Window(window), kReason);
    if (!Taskbar()) return;
    Record(taskbar->SetProgressState(Window(window), TBPF_NORMAL));
    Record(taskbar->SetProgressValue(Window(window), 0, 1));
    progressShown = true;
}

void Win32HostSession::ShowProgress(uint32_t done, uint32_t total) {
    if (total == 0 || !Taskbar()) return;
    Record(taskbar->SetProgressValue(Window(window), done, total));
    progressShown = true;
}

void Win32HostSession::ShowFailure() {
    if (!Taskbar()) return;
    Record(taskbar->SetProgressState(Window(window), TBPF_ERROR));
    progressShown = true;
}

void Win32HostSession::EndRun() {
    if (!running) return;
    running = false;
    SetThreadExecutionState(ES_CONTINUOUS);
    if (reasonShown) ShutdownBlockReasonDestroy(Window(window));
    reasonShown = false;
    if (window && GetForegroundWindow() != Window(window)) {
        // Flashes until the user brings the window to the front.
        FLASHWINFO flash{sizeof flash, Window(window), FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
        FlashWindowEx(&flash);
    }
}

void Win32HostSession::ClearProgress() {
    if (!progressShown || !Taskbar()) return;
    Record(taskbar->SetProgressState(Window(window), TBPF_NOPROGRESS));
    progressShown = false;
}

// The taskbar list of the user-interface thread, made at its first use: a wizard that never
// writes never loads it. One that cannot be made is not asked for again on every progress tick,
// until the window changes.
bool Win32HostSession::Taskbar() {
    if (!window || taskbarUnavailable) return false;
    if (taskbar) return true;
    taskbarUnavailable = true;
    if (!comStarted) {
        const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        comStarted = SUCCEEDED(started);
        if (!comStarted && started != RPC_E_CHANGED_MODE) {
            Record(started);
            return false;
        }
    }
    ITaskbarList3* list = nullptr;
    HRESULT made = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskbarList3, reinterpret_cast<void**>(&list));
    Record(made);
    if (FAILED(made)) return false;
    const HRESULT ready = list->HrInit();
    Record(ready);
    if (FAILED(ready)) {
        list->Release();
        return false;
    }
    taskbar = list;
    taskbarUnavailable = false;
    return true;
}

void Win32HostSession::Record(long result) {
    ++taskbarCalls;
    if (FAILED(result) && taskbarFailure == 0) taskbarFailure = result;
}

void Win32HostSession::ReleaseTaskbar() {
    if (taskbar) taskbar->Release();
    taskbar = nullptr;
    taskbarUnavailable = false;
    if (comStarted) CoUninitialize();
    comStarted = false;
}

}  // namespace hexlift
