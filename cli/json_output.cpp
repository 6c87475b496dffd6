/*
 * Turns the events of an upgrade run into JSON lines. The handlers gather an event's members and
 * pass them to Emit, which stamps, prints and flushes the line. Plan, OnPhase and OnStep also keep
 * what they were given, and later lines take their image, phase and step from it. Verdict works
 * out from the kept plan, the current phase number and the verified flags which version each
 * image's place holds at the end. The order therefore matters: the plan first, a phase before its
 * steps, the verdict last.
 */
#include "cli/json_output.h"

#include <cmath>

#include "cli/console.h"
#include "report/event_names.h"

namespace hexlift {

using nlohmann::ordered_json;

namespace {

// A fraction as the lines give it: enough to move at every record of the largest image, short
// enough that a line that did not move is seen to be the same.
double Rounded(double fraction) {
    // Four decimals are kept: 0.123456 is scaled to 1234.56, rounds to 1235 and is given as
    // 0.1235.
    return std::round(fraction * 10000) / 10000;
}

// Both ends belong to their range, so 0x1000 to 0x1FFF overlaps a range that starts at 0x1FFF but
// not one that starts at 0x2000.
bool Overlap(const PlanPhase& a, const PlanPhase& b) {
    return a.start <= b.end && b.start <= a.end;
}

}  // namespace

void JsonLines::Emit(const char* event, const ordered_json& members) {
    ordered_json line{{"schema", kJsonSchema}, {"event", event}, {"ms", clock.TickCount() - start}};
    // Members are set by key, so one called schema, event or ms would replace the stamp. An event
    // without members passes null here, which has no items and adds nothing.
    for (const auto& [key, value] : members.items()) line[key] = value;
    // dump throws on text that is not valid UTF-8, so Windows-1252 texts have to be converted
    // before they get here. The flush lets a reader on a pipe see the event at once.
    out << line.dump() << "\n" << std::flush;
}

void JsonOutput::Error(int exitCode, const std::string& message) {
    lines.Emit("error", {{"exit", exitCode}, {"message", message}});
}

void JsonOutput::Device(const std::string& path) {
    lines.Emit("device", {{"path", path}});
}

void JsonOutput::Plan(const UpgradePlan& decided) {
    plan = decided;
    // Made an array explicitly, so that a plan without phases prints [] and not null.
    ordered_json phases = ordered_json::array();
    for (const PlanPhase& each : plan.phases)
        phases.push_back({{"image", SlotName(each.slot)},
                          {"imageId", each.imageId},
                          {"version", Utf8FromCp1252(each.version)},
                          {"start", each.start},
                          {"end", each.end},
                          {"crc", each.crc},
                          {"records", each.records},
                          {"erase", each.eraseCommand},
                          {"eraseStart", each.eraseStart},
                          {"eraseEnd", each.eraseEnd},
                          {"before", DeviceModeKey(each.before)},
                          {"after", DeviceModeKey(each.after)}});
    lines.Emit("plan", {{"plan", PlanKey(plan.kind)},
                        {"reason", Utf8FromCp1252(plan.reason)},
                        {"device", DeviceModeKey(IdentifiedMode(context))},
                        {"bootloader", context.bootVersionText},
                        {"firmware", Utf8FromCp1252(context.deviceFirmwareVersion)},
                        {"system", Utf8FromCp1252(context.deviceSystem)},
                        {"manufacturer", Utf8FromCp1252(context.deviceManufacturer)},
                        {"bootloaderTo", plan.bootloaderTo},
                        {"firmwareTo", Utf8FromCp1252(plan.firmwareTo)},
                        {"phases", phases}});
}

void JsonOutput::OnPhase(const PhaseEvent& event) {
    phase = event;
    lines.Emit("phase",
               {{"image", SlotName(event.slot)}, {"number", event.number}, {"count", event.count}});
}

void JsonOutput::OnStep(ProgrammingStep entered, ProgrammingStep left) {
    step = entered;
    // The step belongs to the phase last announced, so Done has to arrive before the next OnPhase
    // replaces it. The slot's number is the index and must stay below 4.
    if (entered == ProgrammingStep::Done) verified[int(phase.slot)] = true;
    lines.Emit("step", {{"step", StepName(entered)},
                        {"left", StepName(left)},
                        {"image", SlotName(phase.slot)},
                        {"phase", phase.number}});
}

// The whole run's fraction in every line; the step's own count only where it has a unit of its
// own: the records of the image being programmed.
void JsonOutput::OnProgress(const ProgressEvent& progress) {
    ordered_json members{{"fraction", Rounded(progress.runFraction)},
                         {"phase", phase.number},
                         {"step", StepName(step)}};
    if (step == ProgrammingStep::Programming && progress.total > 0)
        members.update({{"done", progress.done}, {"total", progress.total}, {"unit", "records"}});
    // The comparison leaves out the stamp, whose ms would make repeated lines differ. Outside
    // programming, fractions 0.50001 and 0.50004 both give 0.5, and the second line is dropped.
    std::string text = members.dump();
    if (text == lastProgress) return;
    lastProgress = std::move(text);
    lines.Emit("progress", members);
}

void JsonOutput::OnJump(const JumpEvent& jump) {
    lines.Emit("jump", {{"image", SlotName(jump.started)}});
}

void JsonOutput::OnAwaitingDevice() {
    lines.Emit("waiting");
}

void JsonOutput::OnDeviceBack(uint32_t ms) {
    lines.Emit("back", {{"afterMs", ms}});
}

void JsonOutput::OnDeviceNotBack(uint32_t waitedMs) {
    lines.Emit("notBack", {{"waitedMs", waitedMs}});
}

// The value got is null unless the event is marked complete, so a reader cannot take an unfinished
// one for a real CRC.
void JsonOutput::OnCrcMismatch(const CrcMismatchEvent& mismatch) {
    lines.Emit("crcMismatch",
               {{"image", SlotName(mismatch.slot)},
                {"start", mismatch.start},
                {"end", mismatch.end},
                {"expected", mismatch.expected},
                {"got", mismatch.complete ? ordered_json(mismatch.got) : ordered_json(nullptr)}});
}

void JsonOutput::OnDeviceRemoved(const RemovalEvent& removal) {
    ordered_json members{{"step", StepName(removal.step)},
                         {"image", SlotName(removal.phase)},
                         {"afterJump", removal.afterJump}};
    if (removal.inTransfer) members["lastAddress"] = removal.lastAddress;
    lines.Emit("removed", members);
}

// Looks up the image's own phase, then tests the phases begun so far against its range. A range
// overlaps itself, so a phase begun but not verified gives null. With phase.number 1 of 2, just
// index 0 is tested: the image due in phase 2 keeps its old version unless phase 1 touched its
// range.
ordered_json JsonOutput::After(ImageSlot slot, const std::string& before,
                               const std::string& written) const {
    const PlanPhase* own = nullptr;
    for (const PlanPhase& each : plan.phases)
        if (each.slot == slot) own = &each;
    if (own == nullptr) return before;
    // Asked before the overlap test, because a verified phase also overlaps its own range and
    // would come out as null.
    if (verified[int(slot)]) return written;
    // The phases begun are those up to the current one.
    for (size_t index = 0; index < phase.number && index < plan.phases.size(); ++index)
        if (Overlap(plan.phases[index], *own)) return nullptr;
    return before;
}

void JsonOutput::Verdict(const UpgradeVerdict& verdict, DeviceMode device, int exitCode,
                         const std::string& reportPath) {
    const std::string firmwareBefore = Utf8FromCp1252(plan.firmwareFrom);
    ordered_json members{
        {"verdict", VerdictKey(verdict.kind)},
        {"cause", VerdictCauseKey(verdict.cause)},
        {"device", DeviceModeKey(device)},
        {"bootloaderBefore", plan.bootloaderFrom},
        {"firmwareBefore", firmwareBefore},
        {"bootloaderAfter", After(ImageSlot::Bootloader, plan.bootloaderFrom, plan.bootloaderTo)},
        {"firmwareAfter",
         After(ImageSlot::Firmware, firmwareBefore, Utf8FromCp1252(plan.firmwareTo))},
        {"status", Utf8FromCp1252(OneLine(verdict.statusText))},
        {"hint", Utf8FromCp1252(OneLine(verdict.infoText))}};
    if (verdict.kind == VerdictKind::Failed || verdict.kind == VerdictKind::Cancelled)
        members.update({{"step", StepName(verdict.failedStep)},
                        {"image", SlotName(verdict.failedPhase)},
                        {"next", NextStepAdvice(verdict)}});
    members.update(
        {{"exit", exitCode},
         {"report", reportPath.empty() ? ordered_json(nullptr) : ordered_json(reportPath)}});
    lines.Emit("verdict", members);
}

}  // namespace hexlift
