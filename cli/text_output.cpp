#include "cli/text_output.h"

#include <cstdio>

#include "report/event_names.h"

namespace hexlift {

namespace {

constexpr int kBarWidth = 24;
// The time left is guessed only once the run has moved far enough for its pace to mean anything.
constexpr double kEstimateFrom = 0.03;

std::string Minutes(uint32_t ms) {
    char text[16];
    const uint32_t seconds = ms / 1000;
    std::snprintf(text, sizeof text, "%u:%02u", unsigned(seconds / 60), unsigned(seconds % 60));
    return text;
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
    ClearProgressLine();
    console.out << text << "\n" << std::flush;
}

void TextOutput::OnPhase(const PhaseEvent& event) {
    if (event.number == 1) runStart = clock.TickCount();
    phase = event;
    Say("Phase " + std::to_string(event.number) + " of " + std::to_string(event.count) + ": the " +
        SlotName(event.slot));
}

void TextOutput::OnStep(ProgrammingStep entered, ProgrammingStep /*left*/) {
    step = entered;
    if (entered == ProgrammingStep::Erasing || entered == ProgrammingStep::Programming ||
        entered == ProgrammingStep::Verifying) {
        // The terminal's line names the step; a log gets a line of its own.
        if (!console.outIsTerminal) Say(std::string("  ") + StepName(entered));
    } else if (entered == ProgrammingStep::Done) {
        Say(std::string("  the ") + SlotName(phase.slot) + " is written and verified");
    }
}

void TextOutput::OnAwaitingDevice() {
    Say("  waiting for the R-482-6 to start again");
}

void TextOutput::OnDeviceBack(uint32_t ms) {
    if (!console.outIsTerminal)
        Say("  the R-482-6 answered again after " + std::to_string(ms) + " ms");
}

void TextOutput::OnProgress(const ProgressEvent& progress) {
    if (quiet) return;
    if (console.outIsTerminal) return DrawProgressLine(progress.runFraction);
    const int tenths = int(progress.runFraction * 10);
    if (tenths <= tenthsShown) return;
    tenthsShown = tenths;
    Say("  " + std::to_string(tenths * 10) + "% of the upgrade, " +
        Minutes(clock.TickCount() - runStart) + " elapsed");
}

void TextOutput::DrawProgressLine(double fraction) {
    const uint32_t elapsed = clock.TickCount() - runStart;
    const int filled = int(fraction * kBarWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kBarWidth - filled), '-');
    char head[64];
    std::snprintf(head, sizeof head, "Phase %u/%u %-11s [", unsigned(phase.number),
                  unsigned(phase.count), StepName(step));
    char tail[64];
    std::snprintf(tail, sizeof tail, "] %3d%%  %s", int(fraction * 100), Minutes(elapsed).c_str());
    std::string line = std::string(head) + Coloured("36", bar) + tail;
    if (fraction >= kEstimateFrom && fraction < 1)
        line += "  ~" + Minutes(uint32_t(elapsed * (1 - fraction) / fraction)) + " left";
    console.out << "\r\x1b[K" << line << std::flush;
    progressShown = true;
}

}  // namespace hexlift
