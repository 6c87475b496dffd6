#include "cli/text_output.h"

#include <algorithm>

#include "device/host_timing.h"
#include "report/event_names.h"

namespace hexlift {

namespace {

// Four redraws a second at the least: the slices of the command's loop come every
// kCliSliceMs, and each may draw.
constexpr uint32_t kRedrawMs = 200;
constexpr int kColumnsWithoutTerminal = 80;

// The longest the run waits for a device told to start an image: the new bootloader's start,
// the next phase's pause, then the erase step's watchdog while the erase waits for the answer.
uint32_t StartBoundMs(ImageSlot started) {
    return (started == ImageSlot::Bootloader ? kBootloaderStartMs : 0) + kNextPhaseMs + kWatchdogMs;
}

}  // namespace

std::string TextOutput::Coloured(const char* code, const std::string& text) const {
    if (!console.colour) return text;
    return std::string("\x1b[") + code + "m" + text + "\x1b[0m";
}

void TextOutput::ClearProgressLine() {
    if (!progressShown) return;
    console.out << "\r\x1b[K";
    progressShown = false;
}

void TextOutput::Say(const std::string& text) {
    if (quiet) return;
    ClearProgressLine();
    console.out << text << "\n" << std::flush;
    if (Live()) Draw();
}

void TextOutput::Warn(const std::string& text) {
    ClearProgressLine();
    console.out << std::flush;
    console.err << Coloured("1;31", text) << "\n" << std::flush;
}

void TextOutput::Good(const std::string& text) {
    if (quiet) return;
    ClearProgressLine();
    console.out << Coloured("1;32", text) << "\n" << std::flush;
}

void TextOutput::ShowDevice(const std::string& path, const UpgradePlan& plan) {
    std::string text = "R-482-6 at " + path + "\n";
    if (IdentifiedMode(context) == DeviceMode::Agent) {
        text += "  running       the bootloader agent: an unfinished bootloader upgrade\n";
        text += "  agent         " + Utf8FromCp1252(context.deviceFirmwareVersion) + "\n";
    } else {
        text += "  bootloader    " + context.bootVersionText + "\n";
        text += "  firmware      " + Utf8FromCp1252(context.deviceFirmwareVersion) + "\n";
    }
    text += "  system        " + Utf8FromCp1252(context.deviceSystem) + "\n";
    text += "  manufacturer  " + Utf8FromCp1252(context.deviceManufacturer) + "\n";
    text += "Plan: " + std::string(PlanName(plan.kind)) + ", as " + Utf8FromCp1252(plan.reason);
    beforeRun.clear();
    ClearProgressLine();
    console.out << text << "\n" << std::flush;
}

void TextOutput::ShowWait(const std::string& doing) {
    if (doing == beforeRun) return;
    beforeRun = doing;
    if (!Live()) return;
    if (doing.empty())
        ClearProgressLine();
    else
        Draw();
}

void TextOutput::Tick() {
    if (Live() && (running || !beforeRun.empty()) && clock.TickCount() - lastDraw >= kRedrawMs)
        Draw();
}

void TextOutput::Wait(const char* doing, const char* brief, uint32_t boundMs) {
    wait = {doing, brief, boundMs / 1000, clock.TickCount()};
    if (!console.outIsTerminal)
        Say(std::string("  ") + doing +
            (wait.boundSeconds ? ", up to " + std::to_string(wait.boundSeconds) + " s" : ""));
}

ProgressLineState TextOutput::LineState() const {
    ProgressLineState state{phase.number, phase.count, StepName(step),
                            "",           fraction,    clock.TickCount() - runStart};
    if (wait.doing.empty()) return state;
    const std::string seconds = std::to_string((clock.TickCount() - wait.since) / 1000);
    const std::string bound = std::to_string(wait.boundSeconds);
    state.doing =
        wait.doing + (wait.boundSeconds ? ", up to " + bound + " s" : "") + " (" + seconds + " s)";
    state.brief = wait.brief + ", " + seconds + " s" + (wait.boundSeconds ? " of " + bound : "");
    return state;
}

void TextOutput::Draw() {
    if (!running && beforeRun.empty()) return;
    const int known = console.columns ? console.columns() : 0;
    const int columns = known > 0 ? known : kColumnsWithoutTerminal;
    std::string text;
    if (running) {
        const ProgressLine line = ComposeProgressLine(LineState(), columns);
        text = line.before + (line.bar.empty() ? "" : Coloured("36", line.bar)) + line.after;
    } else {
        // Before a run there is nothing to measure yet: the wait alone, within the width.
        text = beforeRun.substr(0, size_t(std::max(columns, 2) - 1));
    }
    console.out << "\r\x1b[K" << text << std::flush;
    progressShown = true;
    lastDraw = clock.TickCount();
}

void TextOutput::OnRunStarted() {
    running = true;
    runStart = clock.TickCount();
    beforeRun.clear();
    wait = {"connecting to the R-482-6", "connecting", 0, runStart};
}

void TextOutput::OnPhase(const PhaseEvent& event) {
    phase = event;
    Say("Phase " + std::to_string(event.number) + " of " + std::to_string(event.count) + ": the " +
        SlotName(event.slot));
}

void TextOutput::OnStep(ProgrammingStep entered, ProgrammingStep /*left*/) {
    step = entered;
    // The erase after a jump waits for the device's answer first: the wait stays on the line.
    if (!jumped) wait = {};
    if (entered == ProgrammingStep::Erasing || entered == ProgrammingStep::Programming ||
        entered == ProgrammingStep::Verifying) {
        // The terminal's line names the step; a log gets a line of its own.
        if (!console.outIsTerminal) Say(std::string("  ") + StepName(entered));
    } else if (entered == ProgrammingStep::Done) {
        Say(std::string("  the ") + SlotName(phase.slot) + " is written and verified");
    }
    if (Live()) Draw();
}

void TextOutput::OnJump(const JumpEvent& jump) {
    if (jump.started == ImageSlot::Firmware) return;
    jumped = true;
    Wait("waiting for the R-482-6 to start again", "restarting", StartBoundMs(jump.started));
}

void TextOutput::OnAwaitingDevice() {
    // After a jump the wait is already on the line; at a run's start the device was there a
    // moment ago.
    if (jumped) return;
    Wait("waiting for the R-482-6 to answer again", "reconnecting", 0);
}

void TextOutput::OnDeviceBack(uint32_t ms) {
    jumped = false;
    wait = {};
    if (!console.outIsTerminal)
        Say("  the R-482-6 answered again after " + std::to_string(ms) + " ms");
    else if (Live())
        Draw();
}

void TextOutput::OnProgress(const ProgressEvent& progress) {
    fraction = progress.runFraction;
    if (quiet) return;
    if (console.outIsTerminal) return Draw();
    // Every tenth has its line, also those passed between two events: a log reads the same
    // whatever the pace of the device.
    const int tenths = int(progress.runFraction * 10);
    while (tenthsShown < tenths && tenthsShown < 9)
        Say("  " + std::to_string(++tenthsShown * 10) + "% of the upgrade, " +
            MinutesText(clock.TickCount() - runStart) + " elapsed");
}

void TextOutput::OnVerdict(const UpgradeVerdict& /*verdict*/) {
    running = false;
    ClearProgressLine();
}

}  // namespace hexlift
