#pragma once
// The host-session seam: what the computer is asked while a run writes the device, so that the
// host does not go away in the middle of it: stay awake, hold logout and shutdown back with a
// reason, show the run's progress on the window's taskbar button or dock entry. Real: logind and
// the launcher entry over D-Bus on Linux (platform/linux); the execution state, the shutdown
// reason and the taskbar list on Windows (platform/win32). Tests: a recording double.
//
// Every call comes from the user-interface thread. None of them fails or blocks the run: what the
// host cannot give, the run goes on without.
#include <cstdint>

namespace hexlift {

class HostSession {
  public:
    virtual ~HostSession() = default;
    // A run begins to write the device: keep the computer awake and its session from ending,
    // until EndRun.
    virtual void BeginRun() = 0;
    // The run's progress as its page shows it: done of total (total 0 shows nothing).
    virtual void ShowProgress(uint32_t done, uint32_t total) = 0;
    // A step failed: the progress shows the error state.
    virtual void ShowFailure() = 0;
    // The run has its verdict, or was abandoned: what BeginRun took is given back. The progress
    // keeps its last picture; a window that is not in front asks for the user's attention.
    virtual void EndRun() = 0;
    // The verdict is on screen: the taskbar button or dock entry shows no progress any more.
    virtual void ClearProgress() = 0;
};

}  // namespace hexlift
