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
    Emit({{"event", "plan"},
          {"plan", PlanKey(plan.kind)},
          {"reason", Utf8FromCp1252(plan.reason)},
          {"bootloader", context.bootVersionText},
          {"firmware", Utf8FromCp1252(context.deviceFirmwareVersion)},
          {"system", Utf8FromCp1252(context.deviceSystem)},
          {"manufacturer", Utf8FromCp1252(context.deviceManufacturer)}});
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

void JsonOutput::OnReconnect(bool found) {
    Emit({{"event", "reconnection"}, {"found", found}});
}

void JsonOutput::OnVerdict(const UpgradeVerdict& verdict) {
    json object{{"event", "verdict"},
                {"verdict", VerdictName(verdict.kind)},
                {"status", Utf8FromCp1252(OneLine(verdict.statusText))},
                {"hint", Utf8FromCp1252(OneLine(verdict.infoText))}};
    if (verdict.kind == VerdictKind::Failed) {
        object["failedStep"] = StepName(verdict.failedStep);
        object["failedImage"] = SlotName(verdict.failedPhase);
    }
    Emit(object);
}

}  // namespace hexlift
