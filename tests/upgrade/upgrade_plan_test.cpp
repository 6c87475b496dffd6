// The plan and the rule that chose it, for every way a device can present itself.
#include "upgrade/upgrade_plan.h"

#include <gtest/gtest.h>

namespace hexlift {
namespace {

TEST(UpgradePlan, EachRuleNamesItsReason) {
    const CarriedVersions carried{"1.2", "1.4_161207"};
    struct Case {
        const char* bootloader;
        const char* firmware;
        const char* system;
        bool expert;
        bool firmwareComplete;
        PlanKind kind;
        const char* rule;
    };
    const Case cases[] = {
        {"1.1", "1.3", "R482", false, true, PlanKind::Full,
         "bootloader 1.1 is not 1.2: full upgrade"},
        // A device running the agent resumes, whatever it says of its versions and the switch.
        {"1.1", "N/A", "Bootloader_Agent", true, false, PlanKind::Resume,
         "the device runs the Bootloader Agent: resume"},
        {"1.2", "1.4_161207", "R482", true, true, PlanKind::Full, "expert mode: full upgrade"},
        {"1.2", "1.3", "R482", false, true, PlanKind::FirmwareOnly,
         "firmware 1.3 is not 1.4_161207: firmware only"},
        {"1.2", "1.4_161207", "R482", false, false, PlanKind::FirmwareOnly,
         "firmware 1.4_161207 is not confirmed complete by its CRC: firmware only"},
        {"1.2", "1.4_161207", "R482", false, true, PlanKind::Nothing,
         "bootloader 1.2 and firmware 1.4_161207 are current: nothing to do"},
        // Versions are compared for equality only: a newer one on the device is replaced too.
        {"1.3", "1.4_161207", "R482", false, true, PlanKind::Full,
         "bootloader 1.3 is not 1.2: full upgrade"},
    };
    for (const Case& c : cases) {
        UpgradeContext context;
        context.bootVersionText = c.bootloader;
        context.deviceFirmwareVersion = c.firmware;
        context.deviceSystem = c.system;
        context.expertMode = c.expert;
        const UpgradePlan plan = ChoosePlan(context, carried, c.firmwareComplete);
        EXPECT_EQ(plan.kind, c.kind) << c.rule;
        EXPECT_EQ(plan.rule, c.rule);
    }
}

TEST(UpgradePlan, TheFlagsAreWrittenTogetherAndNothingLeavesThemAlone) {
    UpgradeContext context;
    ApplyPlanFlags(context, PlanKind::Resume);
    EXPECT_TRUE(context.resumeAgent && !context.firmwareOnly);
    ApplyPlanFlags(context, PlanKind::FirmwareOnly);
    EXPECT_TRUE(!context.resumeAgent && context.firmwareOnly);
    ApplyPlanFlags(context, PlanKind::Nothing);
    EXPECT_TRUE(!context.resumeAgent && context.firmwareOnly);
    ApplyPlanFlags(context, PlanKind::Full);
    EXPECT_TRUE(!context.resumeAgent && !context.firmwareOnly);
}

}  // namespace
}  // namespace hexlift
