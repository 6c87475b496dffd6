#pragma once
// status and upgrade: the upgrade session driven from the command line. The session does the
// work, as it does for the wizard; this finds the device within the time the user gave, asks
// before writing, turns Ctrl+C into the wizard's confirmed Cancel, and maps the outcome to an
// exit code. The report, the text or JSON lines and this run are the session's observers.
#include <cstdint>
#include <memory>

#include "cli/cli_environment.h"
#include "cli/cli_options.h"
#include "cli/device_choice.h"
#include "cli/json_output.h"
#include "cli/text_output.h"
#include "link/bootloader_link.h"
#include "report/run_report.h"
#include "upgrade/standin_guard.h"
#include "upgrade/upgrade_session.h"

namespace hexlift {

class DeviceRun final : public UpgradeObserver {
  public:
    DeviceRun(const CliOptions& options, CliEnvironment& environment);
    ~DeviceRun() override;

    int Run();

    const UpgradeVerdict& Verdict() const { return session.verdict(); }
    // The device the run opened; empty when none was.
    const std::string& DevicePath() const { return devicePath; }
    // upgrade --each: the run was stopped while it waited for a device, which is how the loop
    // of runs ends.
    bool EndedWaiting() const { return endedWaiting; }

    void OnSearchLook(const SearchLook& look) override;
    void OnIdentificationGaveUp(uint32_t attempts) override;
    void OnClosed() override;
    void OnDeviceOpened(const std::string& path) override;
    void OnPlanDecided(const UpgradePlan& plan) override;
    void OnVerdict(const UpgradeVerdict& verdict) override;

  private:
    // Runs the loop for up to ms or until an event of interest, then reads the interrupts; false
    // once the run is to end.
    bool Slice(uint32_t ms);
    int Search();
    int Upgrade();
    bool Confirmed();
    // Ends the session as the wizard's confirmed Cancel does, and waits for the device to close.
    int Interrupted();
    void WaitClosed();
    int End(int exitCode, const std::string& message);
    void PrintVerdict(int exit);
    void PrintVerdictLine();
    std::string NotTheChosenDevice() const;
    std::string SearchWait(uint32_t elapsedMs) const;
    void NoteLostOutput();

    const CliOptions& options;
    CliEnvironment& env;
    StandinGuard::Notice notice;
    std::shared_ptr<StandinGuard> guard;
    std::shared_ptr<ExclusiveBackend> exclusive;
    std::shared_ptr<DeviceChoice> choice;
    ReportStore store;
    BootloaderLink link;
    UpgradeSession session;
    RunReport report;
    TextOutput text;
    JsonOutput json;

    SearchLook lastLook;
    bool looked = false;
    bool changed = false;  // an event the loop waits for has come
    std::string devicePath;
    bool deviceOpen = false;
    uint32_t openedAt = 0;
    bool closed = false;
    uint32_t unanswered = 0;  // identification attempts given up
    int interruptsSeen;       // the signals before this run were another run's
    int hangupsSeen;
    bool endedWaiting = false;
    int stopExit = exitcode::kInterrupted;  // the exit status of a stop
    bool outputLost = false;
    bool stopRequested = false;   // the user's interrupt is to end the run
    bool confirmPending = false;  // a first Ctrl+C during a write waits for its second
    uint32_t confirmDeadline = 0;
};

}  // namespace hexlift
