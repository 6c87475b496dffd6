#pragma once
// The host session on Windows, for the wizard's top-level window: the execution state keeps the
// computer from sleeping, a shutdown block reason and the window's answer to WM_QUERYENDSESSION
// hold logout and shutdown back with a reason the system shows, and the taskbar button shows the
// progress (ITaskbarList3) and flashes when the run ends behind another window. This header keeps
// <windows.h> out of its users.
#include <cstdint>

#include "platform/host_session.h"

struct ITaskbarList3;

namespace hexlift {

class Win32HostSession final : public HostSession {
  public:
    Win32HostSession() = default;
    ~Win32HostSession() override;  // gives back what a run still holds
    Win32HostSession(const Win32HostSession&) = delete;
    Win32HostSession& operator=(const Win32HostSession&) = delete;

    // The wizard's top-level window (an HWND) once it exists; null when it goes.
    void SetWindow(void* window);
    // The window's answer to WM_QUERYENDSESSION: not while a run writes.
    bool SessionMayEnd() const { return !running; }

    void BeginRun() override;
    void ShowProgress(uint32_t done, uint32_t total) override;
    void ShowFailure() override;
    void EndRun() override;
    void ClearProgress() override;

    // The taskbar's answers: how many calls it was given, and the first failure (0: none).
    int TaskbarCalls() const { return taskbarCalls; }
    long TaskbarFailure() const { return taskbarFailure; }

  private:
    bool Taskbar();
    void Record(long result);
    void ReleaseTaskbar();

    void* window = nullptr;
    bool running = false;
    bool reasonShown = false;
    bool progressShown = false;
    bool comStarted = false;
    ITaskbarList3* taskbar = nullptr;
    bool taskbarUnavailable = false;  // it could not be made for this window
    int taskbarCalls = 0;
    long taskbarFailure = 0;
};

}  // namespace hexlift
