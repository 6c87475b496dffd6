// The plan and the rule that chose it, for every way a device can present itself, and the script
// of phases that each plan runs.
#include "upgrade/upgrade_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/device_facts.h"

namespace hexlift {
namespace {

struct Carried {
    Carried() {
        agent.startAddress = 0x9D007180;
        agent.length = 0x100;
        agent.crc = 0x1111;
        agent.version = "100.1";
        bootloader.startAddress = 0x9FC00000;
        bootloader.length = 0x200;
        bootloader.crc = 0x2222;
        firmware.startAddress = 0x9D007000;
        firmware.length = 0x300;
        firmware.crc = 0x3333;
    }
    CarriedImages Images() const { return {agent, bootloader, firmware, "1.2", "1.4_161207"}; }
    HexImage agent{kAgentImageId, ""};
    HexImage bootloader{kBootloaderImageId, ""};
    HexImage firmware{kFirmwareImageId, ""};
};

UpgradeContext Device(int8_t major, int8_t minor, const char* firmware, const char* system,
                      bool expert = false) {
    UpgradeContext context;
    context.bootVersionMajor = major;
    context.bootVersionMinor = minor;
    context.bootVersionText = std::to_string(major) + "." + std::to_string(minor);
    context.deviceFirmwareVersion = firmware;
    context.deviceSystem = system;
    context.expertMode = expert;
    return context;
}

TEST(UpgradePlan, EachRuleNamesItsReason) {
    const Carried carried;
    struct Case {
        UpgradeContext device;
        bool firmwareComplete;
        PlanKind kind;
        const char* rule;
    };
    const Case cases[] = {
        {Device(1, 1, "1.3", "R482"), true, PlanKind::Full,
         "bootloader 1.1 is not 1.2: full upgrade"},
        // A device running the agent resumes, whatever it says of its versions and the switch.
        {Device(100, 1, "100.1", "Bootloader_Agent", true), false, PlanKind::Resume,
         "the device runs the Bootloader Agent: resume"},
        // The agent in flash, but the bootloader answered (started with SHIFT held): it cannot
        // rewrite itself, so the agent is written and started again.
        {Device(1, 1, "100.1", "Bootloader_Agent"), true, PlanKind::Full,
         "bootloader 1.1 answered with the Bootloader Agent in flash: full upgrade"},
        {Device(1, 2, "1.4_161207", "R482", true), true, PlanKind::Full,
         "expert mode: full upgrade"},
        {Device(1, 2, "1.3", "R482"), true, PlanKind::FirmwareOnly,
         "firmware 1.3 is not 1.4_161207: firmware only"},
        {Device(1, 2, "1.4_161207", "R482"), false, PlanKind::FirmwareOnly,
         "firmware 1.4_161207 is not confirmed complete by its CRC: firmware only"},
        {Device(1, 2, "1.4_161207", "R482"), true, PlanKind::Nothing,
         "bootloader 1.2 and firmware 1.4_161207 are current: nothing to do"},
        // Versions are compared for equality only: a newer one on the device is replaced too.
        {Device(1, 3, "1.4_161207", "R482"), true, PlanKind::Full,
         "bootloader 1.3 is not 1.2: full upgrade"},
    };
    for (const Case& c : cases) {
        const UpgradePlan plan = ChoosePlan(c.device, carried.Images(), c.firmwareComplete);
        EXPECT_EQ(plan.kind, c.kind) << c.rule;
        EXPECT_EQ(plan.rule, c.rule);
    }
}

// Each plan is the script the run walks: its images in order, the erase that the image running
// before each answers to, and what runs before and after it.
TEST(UpgradePlan, EachKindCarriesItsPhases) {
    const Carried carried;
    struct Expected {
        ImageSlot slot;
        uint8_t erase;
        DeviceMode before;
        DeviceMode after;
    };
    struct Case {
        UpgradeContext device;
        std::vector<Expected> phases;
    };
    const Expected agent{ImageSlot::Agent, CmdEraseRange, DeviceMode::Bootloader,
                         DeviceMode::Agent};
    const Expected bootloader{ImageSlot::Bootloader, CmdEraseFlash, DeviceMode::Agent,
                              DeviceMode::Bootloader};
    const Expected firmware{ImageSlot::Firmware, CmdEraseRange, DeviceMode::Bootloader,
                            DeviceMode::Bootloader};
    const Case cases[] = {
        {Device(1, 1, "1.3", "R482"), {agent, bootloader, firmware}},
        // Resume runs exactly the bootloader and the firmware.
        {Device(100, 1, "100.1", "Bootloader_Agent"), {bootloader, firmware}},
        {Device(1, 2, "1.3", "R482"), {firmware}},
        {Device(1, 2, "1.4_161207", "R482"), {}},
        // An old bootloader erases by the whole flash, also for the agent it is sent.
        {Device(0, 5, "N/A", "N/A"),
         {{ImageSlot::Agent, CmdEraseFlash, DeviceMode::Bootloader, DeviceMode::Agent},
          bootloader,
          firmware}},
    };
    for (const Case& c : cases) {
        const UpgradePlan plan = ChoosePlan(c.device, carried.Images(), true);
        ASSERT_EQ(plan.phases.size(), c.phases.size()) << plan.rule;
        for (size_t i = 0; i < c.phases.size(); ++i) {
            const PlanPhase& phase = plan.phases[i];
            EXPECT_EQ(phase.slot, c.phases[i].slot) << plan.rule << " phase " << i;
            EXPECT_EQ(phase.eraseCommand, c.phases[i].erase) << plan.rule << " phase " << i;
            EXPECT_EQ(phase.before, c.phases[i].before) << plan.rule << " phase " << i;
            EXPECT_EQ(phase.after, c.phases[i].after) << plan.rule << " phase " << i;
            const bool ranged = phase.eraseCommand == CmdEraseRange;
            EXPECT_EQ(phase.eraseStart, ranged ? kEraseStart : 0u);
            EXPECT_EQ(phase.eraseEnd, ranged ? kEraseEnd : 0u);
        }
    }
    const UpgradePlan full = ChoosePlan(Device(1, 1, "1.3", "R482"), carried.Images(), true);
    EXPECT_EQ(full.phases[0].imageId, kAgentImageId);
    EXPECT_EQ(full.phases[1].imageId, kBootloaderImageId);
    EXPECT_EQ(full.phases[2].imageId, kFirmwareImageId);
    EXPECT_EQ(full.phases[2].start, 0x9D007000u);
    EXPECT_EQ(full.phases[2].end, 0x9D0072FFu);
    EXPECT_EQ(full.phases[2].crc, 0x3333);
    EXPECT_EQ(full.bootloaderFrom + " " + full.firmwareFrom + " " + full.bootloaderTo + " " +
                  full.firmwareTo,
              "1.1 1.3 1.2 1.4_161207");
}

}  // namespace
}  // namespace hexlift
