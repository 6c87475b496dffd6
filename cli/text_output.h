#pragma once
// The run as a person follows it on the command line: the device and its plan, each phase and
// step, and the progress. On a terminal the progress is one line drawn again in place (phase n of
// m, the step, a bar, percent, time elapsed and left); otherwise it is a plain line at every tenth
// of the run, so that a log does not fill with carriage returns.
#include <cstdint>
#include <string>

#include "cli/console.h"
#include "platform/clock.h"
#include "upgrade/upgrade_context.h"
#include "upgrade/upgrade_observer.h"

namespace hexlift {

class TextOutput final : public UpgradeObserver {
  public:
    // quiet: only what the command was asked for (the device's facts for status), no progress.
    TextOutput(Console& console, Clock& clock, const UpgradeContext& context, bool quiet)
        : console(console), clock(clock), context(context), quiet(quiet) {}

    // A line of the command's own, above the progress line.
    void Say(const std::string& text);
    // A line on the error stream, in colour on a terminal.
    void Warn(const std::string& text);
    void Good(const std::string& text);
    // The device's facts and plan, also when quiet (status prints them on request).
    void ShowDevice(const std::string& path, const UpgradePlan& plan);

    void OnPhase(const PhaseEvent& phase) override;
    void OnStep(ProgrammingStep entered, ProgrammingStep left) override;
    void OnProgress(const ProgressEvent& progress) override;
    void OnAwaitingDevice() override;
    void OnDeviceBack(uint32_t ms) override;

  private:
    void ClearProgressLine();
    void DrawProgressLine(double fraction);
    std::string Coloured(const char* code, const std::string& text) const;

    Console& console;
    Clock& clock;
    const UpgradeContext& context;
    bool quiet;
    PhaseEvent phase;
    ProgrammingStep step = ProgrammingStep::Idle;
    uint32_t runStart = 0;
    bool progressShown = false;  // a progress line stands on the terminal, not ended
    int tenthsShown = 0;         // plain progress lines printed
};

}  // namespace hexlift
