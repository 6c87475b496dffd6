/*
 * Translates between plans and their names, and puts a rig's device into the state from which a
 * plan starts.
 */
#include "tests/campaign/plans.h"

namespace hexlift::campaign {

const char* PlanName(Plan plan) {
    switch (plan) {
        case Plan::Full:
            return "full";
        case Plan::FirmwareOnly:
            return "firmware";
        case Plan::Resume:
            return "resume";
        case Plan::Nothing:
            return "nothing";
    }
    return "?";
}

// Compares against PlanName, so each spelling is kept in one place. An unknown name returns false
// and leaves `plan` untouched; the match is exact, including case.
bool ParsePlan(const std::string& name, Plan& plan) {
    for (Plan candidate : {Plan::Full, Plan::FirmwareOnly, Plan::Resume, Plan::Nothing}) {
        if (name != PlanName(candidate)) continue;
        plan = candidate;
        return true;
    }
    return false;
}

void ArrangeStart(scenario::Rig& rig, Plan plan) {
    switch (plan) {
        case Plan::Full:
            rig.OldBootloader();
            break;
        case Plan::FirmwareOnly:
            rig.OlderFirmware();
            break;
        case Plan::Resume:
            rig.AgentRunning();
            break;
        case Plan::Nothing:
            rig.EverythingCurrent();
            break;
    }
}

}  // namespace hexlift::campaign
