#pragma once
// The run as a person follows it on the command line: the device and its plan, each phase and
// step, and the progress. On a terminal the progress is one line drawn again in place, several
// times a second whatever the device does, so that its clock ticks through every wait; it names
// what the run waits for. Otherwise it is a plain line at every tenth of the run and a line for
// each phase, step and wait, so that a log does not fill with carriage returns.
#include <cstdint>
#include <string>

#include "cli/console.h"
#include "cli/progress_line.h"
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
    // What the command waits for before a run (the device to appear, its answer), on the
    // terminal's line; empty: nothing shown.
    void ShowWait(const std::string& doing);
    // The loop's beat: the line is drawn again when its time has come.
    void Tick();

    void OnRunStarted() override;
    void OnPhase(const PhaseEvent& phase) override;
    void OnStep(ProgrammingStep entered, ProgrammingStep left) override;
    void OnProgress(const ProgressEvent& progress) override;
    void OnJump(const JumpEvent& jump) override;
    void OnAwaitingDevice() override;
    void OnDeviceBack(uint32_t ms) override;
    void OnVerdict(const UpgradeVerdict& verdict) override;

  private:
    bool Live() const { return console.outIsTerminal && !quiet; }
    // A wait of the run begins: what it waits for, in full and in brief, and how long at most
    // (0: not bounded by itself).
    void Wait(const char* doing, const char* brief, uint32_t boundMs);
    ProgressLineState LineState() const;
    void ClearProgressLine();
    void Draw();
    std::string Coloured(const char* code, const std::string& text) const;

    Console& console;
    Clock& clock;
    const UpgradeContext& context;
    bool quiet;
    PhaseEvent phase;
    ProgrammingStep step = ProgrammingStep::Idle;
    double fraction = 0;
    bool running = false;  // from the run's start to its verdict
    uint32_t runStart = 0;
    struct RunWait {
        std::string doing;  // empty while a step works
        std::string brief;
        uint32_t boundSeconds = 0;
        uint32_t since = 0;
    } wait;
    bool jumped = false;         // the device was told to start an image and has not answered since
    std::string beforeRun;       // what the command waits for before a run
    bool progressShown = false;  // a progress line stands on the terminal, not ended
    uint32_t lastDraw = 0;
    int tenthsShown = 0;  // plain progress lines printed
};

}  // namespace hexlift
