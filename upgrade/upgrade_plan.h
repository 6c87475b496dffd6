#pragma once
// The upgrade plan: what a run writes, decided once from what the device reported, and kept with
// the rule that chose it, so that whoever shows or records the plan can say why.
#include <string>

#include "upgrade/upgrade_context.h"

namespace hexlift {

enum class PlanKind {
    Full,          // the agent, the bootloader, the firmware
    FirmwareOnly,  // the firmware alone
    Resume,        // the device runs the agent: the bootloader, then the firmware
    Nothing,       // all current: nothing is written
};

struct UpgradePlan {
    PlanKind kind = PlanKind::Nothing;
    std::string rule;    // why, in a line: "bootloader 1.1 is not 1.2: full upgrade"
    std::string reason;  // the why alone: "bootloader 1.1 is not 1.2"
};

// What the embedded images carry, for the comparison.
struct CarriedVersions {
    std::string bootloader;
    std::string firmware;
};

// The plan for the device in the context. Versions are compared for equality only: any
// difference counts as an upgrade. firmwareComplete: the device's CRC has confirmed its firmware.
UpgradePlan ChoosePlan(const UpgradeContext& context, const CarriedVersions& carried,
                       bool firmwareComplete);

// The plan's flags in the context, as the programming run and older readers find them.
void ApplyPlanFlags(UpgradeContext& context, PlanKind kind);

// "full upgrade", "firmware only", "resume", "nothing to do".
const char* PlanName(PlanKind kind);

}  // namespace hexlift
