#pragma once
// The host session on a Linux desktop: logind's inhibitor lock for the run, its progress and call
// for attention on the dock's launcher entry. Built on Qt's D-Bus module; the buses are reached at
// the first run, not at start-up, so that a wizard that never writes never touches them.
#include <functional>
#include <memory>

#include "platform/host_session.h"
#include "platform/linux/launcher_entry.h"
#include "platform/linux/logind_inhibitor.h"

class QObject;

namespace hexlift {

class LinuxHostSession final : public HostSession {
  public:
    // inFront: whether the wizard's window is the one the user works in now.
    explicit LinuxHostSession(std::function<bool()> inFront);
    ~LinuxHostSession() override;
    LinuxHostSession(const LinuxHostSession&) = delete;
    LinuxHostSession& operator=(const LinuxHostSession&) = delete;

    void BeginRun() override;
    void ShowProgress(uint32_t done, uint32_t total) override;
    void ShowFailure() override;
    void EndRun() override;
    void ClearProgress() override;

  private:
    // The user came back to the window: the call for attention has been heard.
    void OnFocusChanged();

    std::function<bool()> inFront;
    LogindInhibitor inhibitor;
    LauncherEntry launcher;
    LauncherState state;
    std::unique_ptr<QObject> focusWatch;
};

}  // namespace hexlift
