#include "upgrade/upgrade_plan.h"

namespace hexlift {

namespace {

UpgradePlan Plan(PlanKind kind, const std::string& why) {
    return {kind, why + ": " + PlanName(kind), why};
}

}  // namespace

UpgradePlan ChoosePlan(const UpgradeContext& context, const CarriedVersions& carried,
                       bool firmwareComplete) {
    if (context.deviceSystem == "Bootloader_Agent")
        return Plan(PlanKind::Resume, "the device runs the Bootloader Agent");
    if (context.bootVersionText != carried.bootloader)
        return Plan(PlanKind::Full,
                    "bootloader " + context.bootVersionText + " is not " + carried.bootloader);
    if (context.expertMode) return Plan(PlanKind::Full, "expert mode");
    if (context.deviceFirmwareVersion != carried.firmware)
        return Plan(PlanKind::FirmwareOnly,
                    "firmware " + context.deviceFirmwareVersion + " is not " + carried.firmware);
    // The info text comes early in the firmware image, so a firmware cut short by a power loss
    // names the current version too: only the device's CRC of its range tells it is complete.
    if (!firmwareComplete)
        return Plan(PlanKind::FirmwareOnly,
                    "firmware " + carried.firmware + " is not confirmed complete by its CRC");
    return Plan(PlanKind::Nothing, "bootloader " + carried.bootloader + " and firmware " +
                                       carried.firmware + " are current");
}

void ApplyPlanFlags(UpgradeContext& context, PlanKind kind) {
    switch (kind) {
        case PlanKind::Resume:
            context.resumeAgent = true;
            context.firmwareOnly = false;
            break;
        case PlanKind::Full:
            context.resumeAgent = false;
            context.firmwareOnly = false;
            break;
        case PlanKind::FirmwareOnly:
            context.firmwareOnly = true;
            context.resumeAgent = false;
            break;
        case PlanKind::Nothing:  // the flags stay as they were
            break;
    }
}

const char* PlanName(PlanKind kind) {
    switch (kind) {
        case PlanKind::Full:
            return "full upgrade";
        case PlanKind::FirmwareOnly:
            return "firmware only";
        case PlanKind::Resume:
            return "resume";
        case PlanKind::Nothing:
            break;
    }
    return "nothing to do";
}

}  // namespace hexlift
