/*
 * Turns the callbacks of an upgrade session into time-stamped lines of one text file. What they
 * report goes through Line, which drops lines before the first opened device, holds them in
 * beforeRun until Begin, and after that passes them to the file. OnRunStarted and OnVerdict call
 * Begin, which creates the file and writes the head and the held lines. OnPhase, OnStep and
 * OnFrame also share phase and current, the slot in work and the counts of the running step.
 * OnPhase has to come before the steps of its slot, since their lines name it.
 */
#include "report/run_report.h"

#include <cstdio>

#include "device/device_facts.h"
#include "images/firmware_origin.h"
#include "report/event_names.h"
#include "report/report_lines.h"
#include "report/shown_command.h"
#include "report/system_description.h"

namespace hexlift {

namespace {

std::string ImageLine(const char* slot, const HexImage& image, const std::string& version) {
    char text[160];
    std::snprintf(text, sizeof text, "%-10s version %-8s %5u records  0x%08X-0x%08X  CRC 0x%04X",
                  slot, version.empty() ? "-" : version.c_str(), unsigned(image.lineCount),
                  unsigned(image.startAddress), unsigned(image.LastAddress()), unsigned(image.crc));
    return text;
}

// Reports are dated in the user's time, with its offset so that support can line them up.
constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S %z";

// Only these three steps are timed and have their frames counted.
bool IsWriteStep(ProgrammingStep step) {
    return step == ProgrammingStep::Erasing || step == ProgrammingStep::Programming ||
           step == ProgrammingStep::Verifying;
}

}  // namespace

const char* ProgramVersion() {
    return HEXLIFT_VERSION_TEXT;
}

// Keeps references to store, link and clock, so all three must outlive the report: the destructor
// still asks the clock for the time.
RunReport::RunReport(ReportStore& store, const BootloaderLink& link, Clock& clock,
                     ReportProgram program)
    : store(store), link(link), clock(clock), program(std::move(program)) {}

// Without an opened device the end line is dropped; without a begun run it goes into beforeRun and
// vanishes with it. The file is closed after this body, when the member is destroyed.
RunReport::~RunReport() {
    std::string end = LocalTimeText(kTimeFormat);
    if (exitStatus) end += ", exit status " + std::to_string(*exitStatus);
    Line(Now(), "end", end);
}

void RunReport::Begin() {
    if (begun) return;
    // Set before the file is created, so a failed Create is not tried again and onUnwritable is
    // called at most once. Later lines then reach Write, which drops them for want of a file,
    // instead of piling up in beforeRun.
    begun = true;
    std::string why;
    file = store.Create(path, why);
    if (!file) {
        path.clear();
        beforeRun.clear();
        if (onUnwritable) onUnwritable(why);
        return;
    }
    WriteHead();
    for (const Pending& line : beforeRun) Write(line);
    beforeRun.clear();
}

void RunReport::WriteHead() {
    const std::string command = program.arguments.empty()
                                    ? program.name
                                    : ShownCommandLine(program.arguments, CurrentUserTraces());
    std::string head = "Hexlift run report\n";
    head += HeadField("program") + program.name + " " + ProgramVersion() +
            (kStandinFirmware ? ", built from the development stand-ins (not firmware)\n"
                              : ", built from firmware releases\n");
    head += HeadField(kCommandField) + command + "\n";
    head += HeadField(kStartedField) + LocalTimeText(kTimeFormat) + "\n";
    head += HeadField("system") + OperatingSystem() + "\n";
    head += HeadField("hid backend") + program.hidBackend + "\n";
    head += HeadField("image") + ImageLine("agent", link.AgentImage(), link.AgentImage().version) +
            "\n";
    head += HeadField("image") +
            ImageLine("bootloader", link.BootloaderImage(), link.BootloaderImageVersion()) + "\n";
    head += HeadField("image") +
            ImageLine("firmware", link.FirmwareImage(), link.FirmwareImageVersion()) + "\n";
    head += "\nThe run, in milliseconds from the first device opened ('>' sent, '<' received):\n";
    // fputs takes the text as it is; fprintf would read a percent sign in the command line as a
    // conversion.
    std::fputs(head.c_str(), file.get());
    std::fflush(file.get());
}

void RunReport::Line(uint32_t time, const char* tag, const std::string& text) {
    if (!opened) return;  // nothing of a run before its device is opened
    Pending line{time, tag, text};
    if (!begun) return beforeRun.push_back(std::move(line));
    Write(line);
}

void RunReport::Write(const Pending& line) {
    if (!file) return;
    // The unsigned difference survives a wrap of the tick count: origin 0xFFFFFFF0 and time 0x10
    // give 0x20, shown as 32. The cast to int32_t shows a time 5 ms before origin as -5 rather
    // than as some four billion.
    std::fprintf(file.get(), "[%9ld] %-9s %s\n", long(int32_t(line.time - origin)),
                 line.tag.c_str(), line.text.c_str());
    std::fflush(file.get());
}

void RunReport::Note(const std::string& tag, const std::string& text) {
    Line(Now(), tag.c_str(), text);
}

void RunReport::NoteExit(int status) {
    exitStatus = status;
    Note("exit", std::to_string(status));
}

// Only the first opening sets origin; a later one adds its line but keeps the zero point, so times
// run on through the whole report. opened must be set before the call to Line, which would
// otherwise drop this very line.
void RunReport::OnDeviceOpened(const std::string& devicePath) {
    if (!opened) {
        opened = true;
        origin = Now();
    }
    Line(Now(), "open", devicePath);
}

void RunReport::OnIdentificationGaveUp(uint32_t attempts) {
    Line(Now(), "no answer",
         "identification given up unanswered (attempt " + std::to_string(attempts) + ")");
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
    const uint32_t now = Now();
    Line(now, "plan", std::string(PlanName(plan.kind)) + ": " + plan.reason);
    Line(now, "plan",
         "bootloader " + plan.bootloaderFrom + " -> " + plan.bootloaderTo + ", firmware " +
             plan.firmwareFrom + " -> " + plan.firmwareTo);
    for (const PlanPhase& each : plan.phases) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%-10s image %u version %s 0x%08X-0x%08X CRC 0x%04X, erase %s%s, %s -> %s",
                      SlotName(each.slot), unsigned(each.imageId), each.version.c_str(),
                      unsigned(each.start), unsigned(each.end), unsigned(each.crc),
                      CommandName(each.eraseCommand).c_str(),
                      each.eraseCommand == CmdEraseRange ? " (range)" : " (whole flash)",
                      DeviceModeKey(each.before), DeviceModeKey(each.after));
        Line(now, "phase", text);
    }
}

void RunReport::OnRunStarted() {
    Begin();
    Line(Now(), "run", "started by the user");
}

void RunReport::OnPhase(const PhaseEvent& event) {
    phase = event.slot;
    Line(Now(), "phase",
         std::to_string(event.number) + " of " + std::to_string(event.count) + ": " +
             SlotName(event.slot));
}

// Two retransmissions and then a failure with the last frame unanswered make three time-outs; the
// same step confirmed makes two.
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

// Closes the step left, then opens the one entered: from Erasing to Programming it writes a result
// line for the first and a step line for the second, both with the same time. Entering Failed
// writes a failed line whichever step was left, and opens nothing.
void RunReport::OnStep(ProgrammingStep entered, ProgrammingStep left) {
    const uint32_t now = Now();
    // The steps match only if this report saw the step begin; otherwise there is no start time or
    // count to sum up.
    if (IsWriteStep(left) && current.step == left)
        EndStep(current, entered != ProgrammingStep::Failed, now);
    if (entered == ProgrammingStep::Failed) {
        Line(now, "failed", std::string(StepName(left)) + " of the " + SlotName(phase));
        current = {};
        return;
    }
    // This also forgets lastSent, so the first frame of the next step is not taken for a
    // retransmission, even if its bytes equal the last one's.
    current = {};
    if (!IsWriteStep(entered)) return;
    current.step = entered;
    current.start = now;
    Line(now, "step", std::string(StepName(entered)) + " of the " + SlotName(phase));
}

void RunReport::OnJump(const JumpEvent& jump) {
    Line(Now(), "jump",
         jump.started == ImageSlot::Firmware
             ? std::string("the device is told to start its application")
             : std::string("the device is told to start the ") + SlotName(jump.started) +
                   " just written");
}

void RunReport::OnAwaitingDevice() {
    Line(Now(), "waiting", "the device is not there yet; looked for every 500 ms");
}

void RunReport::OnDeviceBack(uint32_t ms) {
    Line(Now(), "back", "the device answered " + std::to_string(ms) + " ms after the jump");
}

void RunReport::OnDeviceNotBack(uint32_t waitedMs) {
    Line(Now(), "not back",
         "the device had not answered " + std::to_string(waitedMs) + " ms after the jump");
}

void RunReport::OnCrcMismatch(const CrcMismatchEvent& mismatch) {
    char text[160];
    if (mismatch.complete)
        std::snprintf(text, sizeof text,
                      "%s 0x%08X-0x%08X: expected CRC 0x%04X, the device's 0x%04X",
                      SlotName(mismatch.slot), unsigned(mismatch.start), unsigned(mismatch.end),
                      unsigned(mismatch.expected), unsigned(mismatch.got));
    else
        std::snprintf(text, sizeof text,
                      "%s 0x%08X-0x%08X: expected CRC 0x%04X, the reply held no CRC",
                      SlotName(mismatch.slot), unsigned(mismatch.start), unsigned(mismatch.end),
                      unsigned(mismatch.expected));
    Line(Now(), "crc", text);
}

// When the cable went (or the device jumped away) is what support asks first about a failure.
void RunReport::OnDeviceRemoved(const RemovalEvent& removal) {
    std::string text = "the system reports the device gone";
    // The jump is tested first, so a step is named only when no jump accounts for the removal.
    if (removal.afterJump)
        text += ", as it starts the image it was told to";
    else if (removal.step != ProgrammingStep::Idle)
        text += std::string(" while ") + StepName(removal.step) + " the " + SlotName(removal.phase);
    if (removal.inTransfer) {
        char address[48];
        std::snprintf(address, sizeof address, ", the last batch sent at 0x%08X",
                      unsigned(removal.lastAddress));
        text += address;
    }
    Line(Now(), "removed", text);
}

void RunReport::OnVerdict(const UpgradeVerdict& verdict) {
    // Does nothing if OnRunStarted came before. Otherwise, as when there was nothing to carry out,
    // the report is created here.
    Begin();
    if (verdictWritten) return;
    verdictWritten = true;
    const uint32_t now = Now();
    std::string text = VerdictKey(verdict.kind);
    // The keys come before the prose, as in "failed: no-answer, ", because StoredReport's verdict
    // and cause are read back from the report's own lines.
    if (verdict.kind == VerdictKind::Failed || verdict.kind == VerdictKind::Cancelled)
        text += std::string(": ") + VerdictCauseKey(verdict.cause) + ", " + WhereStopped(verdict);
    Line(now, kVerdictTag, text);
    if (verdict.cause != VerdictCause::None) Line(now, "cause", VerdictCauseText(verdict.cause));
    Line(now, "device", DeviceModeName(verdict.device));
    if (!verdict.statusText.empty()) Line(now, "status", OneLine(verdict.statusText));
    if (!verdict.infoText.empty()) Line(now, "hint", OneLine(verdict.infoText));
    const std::string advice = NextStepAdvice(verdict);
    if (!advice.empty()) Line(now, "next", advice);
}

// A sent frame equal to the one sent before it in the same step counts as a retransmission: A, A,
// a reply, then B give one. Outside the write steps nothing is counted, but the frame still gets
// its line.
void RunReport::OnFrame(FrameDirection direction, uint32_t time,
                        const std::vector<uint8_t>& message) {
    const bool sent = direction == FrameDirection::Sent;
    if (IsWriteStep(current.step)) {
        // Compared before lastSent is overwritten below, or each sent frame would match itself.
        if (sent && message == current.lastSent) ++current.retransmissions;
        if (sent) current.lastSent = message;
        current.awaitingReply = sent;
    }
    Line(time, sent ? ">" : "<", describer.Describe(sent, message));
}

}  // namespace hexlift
