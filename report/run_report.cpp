#include "report/run_report.h"

#include <cstdio>

#include "device/device_facts.h"
#include "images/firmware_origin.h"
#include "report/event_names.h"
#include "report/system_description.h"

namespace hexlift {

namespace {

std::string ImageLine(const char* slot, const HexImage& image, const std::string& version) {
    char text[160];
    std::snprintf(text, sizeof text, "%-10s version %-8s %5u records  0x%08X-0x%08X  CRC 0x%04X",
                  slot, version.empty() ? "-" : version.c_str(), unsigned(image.lineCount),
                  unsigned(image.startAddress),
                  unsigned(image.startAddress + (image.length ? image.length - 1 : 0)),
                  unsigned(image.crc));
    return text;
}

bool IsWriteStep(ProgrammingStep step) {
    return step == ProgrammingStep::Erasing || step == ProgrammingStep::Programming ||
           step == ProgrammingStep::Verifying;
}

}  // namespace

const char* ProgramVersion() {
    return HEXLIFT_VERSION_TEXT;
}

RunReport::RunReport(ReportStore& store, const BootloaderLink& link, Clock& clock,
                     ReportProgram program)
    : store(store), link(link), clock(clock), program(std::move(program)) {}

void RunReport::Begin() {
    if (begun) return;
    begun = true;
    origin = Now();
    std::string why;
    file = store.Create(path, why);
    if (!file) {
        path.clear();
        if (onUnwritable) onUnwritable(why);
        return;
    }
    WriteHead();
}

void RunReport::WriteHead() {
    std::string head = "Hexlift run report\n";
    head += "program      " + program.name + " " + ProgramVersion() +
            (kStandinFirmware ? ", built from the development stand-ins (not firmware)\n"
                              : ", built from firmware releases\n");
    head += "started      " + LocalTimeText("%Y-%m-%d %H:%M:%S %z") + "\n";
    head += "system       " + OperatingSystem() + "\n";
    head += "hid backend  " + program.hidBackend + "\n";
    head +=
        "image        " + ImageLine("agent", link.AgentImage(), link.AgentImage().version) + "\n";
    head += "image        " +
            ImageLine("bootloader", link.BootloaderImage(), link.BootloaderImageVersion()) + "\n";
    head += "image        " +
            ImageLine("firmware", link.FirmwareImage(), link.FirmwareImageVersion()) + "\n";
    head += "\nThe run, in milliseconds from the first device opened ('>' sent, '<' received):\n";
    std::fputs(head.c_str(), file.get());
    std::fflush(file.get());
}

void RunReport::Line(uint32_t time, const char* tag, const std::string& text) {
    if (!file) return;
    std::fprintf(file.get(), "[%9ld] %-9s %s\n", long(int32_t(time - origin)), tag, text.c_str());
    std::fflush(file.get());
}

void RunReport::EndWithoutVerdict(const std::string& why) {
    if (verdictWritten) return;
    verdictWritten = true;
    Line(Now(), "verdict", "none: " + why);
}

void RunReport::OnDeviceOpened(const std::string& devicePath) {
    Begin();
    Line(Now(), "open", devicePath);
}

void RunReport::OnBootInfo(int8_t major, int8_t minor) {
    Line(Now(), "device",
         "bootloader version " + std::to_string(major) + "." + std::to_string(minor));
}

void RunReport::OnFirmwareInfo(const std::string& infoText) {
    Line(Now(), "device",
         "info text " +
             QuotedDeviceText(reinterpret_cast<const uint8_t*>(infoText.data()), infoText.size()));
}

void RunReport::OnPlanDecided(const UpgradePlan& plan) {
    Line(Now(), "plan", std::string(PlanName(plan.kind)) + ": " + plan.reason);
}

// A reconnection counts from the jump that made the device leave, which the bootloader's start
// may hold seconds before the phase; without one, from the phase's start.
void RunReport::OnPhase(const PhaseEvent& event) {
    phase = event.slot;
    const uint32_t now = Now();
    if (!jumped) jumpAt = now;
    Line(now, "phase",
         std::to_string(event.number) + " of " + std::to_string(event.count) + ": " +
             SlotName(event.slot));
}

void RunReport::EndStep(const StepRun& run, bool confirmed, uint32_t time) {
    // Each retransmission follows an attempt that timed out; a step that failed with its last
    // frame unanswered timed out once more.
    const int timeouts = run.retransmissions + (!confirmed && run.awaitingReply ? 1 : 0);
    char text[160];
    std::snprintf(text, sizeof text, "%s %s after %ld ms, %d retransmissions, %d time-outs",
                  StepName(run.step), confirmed ? "confirmed" : "FAILED",
                  long(int32_t(time - run.start)), run.retransmissions, timeouts);
    Line(time, "result", text);
}

void RunReport::OnStep(ProgrammingStep entered, ProgrammingStep left) {
    const uint32_t now = Now();
    if (IsWriteStep(left) && current.step == left)
        EndStep(current, entered != ProgrammingStep::Failed, now);
    if (entered == ProgrammingStep::Failed) {
        Line(now, "failed", std::string(StepName(left)) + " of the " + SlotName(phase));
        current = {};
        return;
    }
    current = {};
    if (!IsWriteStep(entered)) return;
    current.step = entered;
    current.start = now;
    Line(now, "step", std::string(StepName(entered)) + " of the " + SlotName(phase));
}

void RunReport::OnReconnect(bool found) {
    const uint32_t now = Now();
    Line(now, "reconnect",
         std::string(found ? "device back " : "device not back yet ") +
             std::to_string(int32_t(now - jumpAt)) +
             (jumped ? " ms after the jump" : " ms after the phase began"));
    // The connection that a jump asked for is made. Not at the next step: a device that is slow
    // to open (its node is root's until udev is done) is reported back after that step began.
    if (found) jumped = false;
}

// When the cable went (or the device jumped away) is what support asks first about a failure.
void RunReport::OnDeviceRemoved() {
    Line(Now(), "removed", "the system reports the device gone");
}

void RunReport::OnVerdict(const UpgradeVerdict& verdict) {
    if (verdictWritten) return;
    verdictWritten = true;
    const uint32_t now = Now();
    std::string text = VerdictName(verdict.kind);
    if (verdict.kind == VerdictKind::Failed)
        text += std::string(": ") + StepName(verdict.failedStep) + " of the " +
                SlotName(verdict.failedPhase);
    Line(now, "verdict", text);
    if (!verdict.statusText.empty()) Line(now, "status", OneLine(verdict.statusText));
    if (!verdict.infoText.empty()) Line(now, "hint", OneLine(verdict.infoText));
}

void RunReport::OnFrame(FrameDirection direction, uint32_t time,
                        const std::vector<uint8_t>& message) {
    const bool sent = direction == FrameDirection::Sent;
    if (IsWriteStep(current.step)) {
        if (sent && message == current.lastSent) ++current.retransmissions;
        if (sent) current.lastSent = message;
        current.awaitingReply = sent;
    }
    if (sent && !message.empty() && message[0] == CmdJumpToApp) {
        jumpAt = time;
        jumped = true;
    }
    Line(time, sent ? ">" : "<", describer.Describe(sent, message));
}

}  // namespace hexlift
