#include "cli/json_output.h"

#include <nlohmann/json.hpp>

#include "cli/console.h"
#include "report/event_names.h"

namespace hexlift {

using nlohmann::json;

void JsonOutput::Emit(const json& object) {
    out << object.dump() << "\n" << std::flush;
}

void JsonOutput::Error(int exitCode, const std::string& message) {
    Emit({{"event", "error"}, {"exit", exitCode}, {"message", message}});
}

void JsonOutput::Report(const std::string& path) {
    Emit({{"event", "report"}, {"path", path}});
}

void JsonOutput::Device(const std::string& path) {
    Emit({{"event", "device"}, {"path", path}});
}

void JsonOutput::Plan(const UpgradePlan& plan) {
    bootloaderBefore = plan.bootloaderFrom;
    firmwareBefore = Utf8FromCp1252(plan.firmwareFrom);
    json phases = json::array();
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
    Emit({{"event", "plan"},
          {"plan", PlanKey(plan.kind)},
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
    phase = event.slot;
    Emit({{"event", "phase"},
          {"image", SlotName(event.slot)},
          {"number", event.number},
          {"count", event.count}});
}

void JsonOutput::OnStep(ProgrammingStep entered, ProgrammingStep left) {
    Emit({{"event", "step"},
          {"step", StepName(entered)},
          {"left", StepName(left)},
          {"image", SlotName(phase)}});
}

void JsonOutput::OnProgress(const ProgressEvent& progress) {
    Emit({{"event", "progress"},
          {"done", progress.done},
          {"total", progress.total},
          {"fraction", progress.runFraction}});
}

void JsonOutput::OnJump(const JumpEvent& jump) {
    Emit({{"event", "jump"}, {"image", SlotName(jump.started)}});
}

void JsonOutput::OnAwaitingDevice() {
    Emit({{"event", "waiting"}});
}

void JsonOutput::OnDeviceBack(uint32_t ms) {
    Emit({{"event", "back"}, {"ms", ms}});
}

void JsonOutput::OnDeviceNotBack(uint32_t waitedMs) {
    Emit({{"event", "notBack"}, {"waitedMs", waitedMs}});
}

void JsonOutput::OnCrcMismatch(const CrcMismatchEvent& mismatch) {
    json object{{"event", "crcMismatch"},
                {"image", SlotName(mismatch.slot)},
                {"start", mismatch.start},
                {"end", mismatch.end},
                {"expected", mismatch.expected}};
    object["got"] = mismatch.complete ? json(mismatch.got) : json(nullptr);
    Emit(object);
}

void JsonOutput::OnDeviceRemoved(const RemovalEvent& removal) {
    json object{
        {"event", "removed"}, {"step", StepName(removal.step)}, {"image", SlotName(removal.phase)}};
    if (removal.inTransfer) object["lastAddress"] = removal.lastAddress;
    Emit(object);
}

void JsonOutput::OnVerdict(const UpgradeVerdict& verdict) {
    json object{{"event", "verdict"},
                {"verdict", VerdictKey(verdict.kind)},
                {"cause", VerdictCauseKey(verdict.cause)},
                {"device", DeviceModeKey(verdict.device)},
                {"bootloaderBefore", bootloaderBefore},
                {"firmwareBefore", firmwareBefore},
                {"status", Utf8FromCp1252(OneLine(verdict.statusText))},
                {"hint", Utf8FromCp1252(OneLine(verdict.infoText))}};
    if (verdict.kind == VerdictKind::Failed || verdict.kind == VerdictKind::Cancelled) {
        object["step"] = StepName(verdict.failedStep);
        object["image"] = SlotName(verdict.failedPhase);
        object["next"] = NextStepAdvice(verdict);
    }
    Emit(object);
}

}  // namespace hexlift
