#pragma once
// The upgrade plan: what a run writes, decided once from what the device reported and kept with
// the rule that chose it. It is the run's script: each phase names the image it writes, the erase
// that clears room for it, and in which mode the device is before and after it. The session walks
// it as it stands; whoever shows or records the plan reads it from here.
#include <cstdint>
#include <string>
#include <vector>

#include "images/hex_image.h"
#include "upgrade/device_mode.h"
#include "upgrade/upgrade_context.h"
#include "upgrade/upgrade_steps.h"

namespace hexlift {

enum class PlanKind {
    Full,          // the agent, the bootloader, the firmware
    FirmwareOnly,  // the firmware alone
    Resume,        // the device runs the agent: the bootloader, then the firmware
    Nothing,       // all current: nothing is written
};

// One image that the plan writes.
struct PlanPhase {
    ImageSlot slot = ImageSlot::None;
    uint16_t imageId = 0;  // the embedded image's resource id
    std::string version;   // the image's own, "-" for one without an info text
    uint32_t start = 0;    // its flash range, in the device's addresses, both ends inclusive
    uint32_t end = 0;
    uint16_t crc = 0;
    uint32_t records = 0;
    // The erase the image that runs before it answers to: command 11 with the application range,
    // or command 2 (the whole flash, no range).
    uint8_t eraseCommand = 0;
    uint32_t eraseStart = 0;
    uint32_t eraseEnd = 0;
    DeviceMode before = DeviceMode::Unknown;  // what must answer for the phase to begin
    DeviceMode after = DeviceMode::Unknown;   // what runs once it is written (and started)
};

struct UpgradePlan {
    PlanKind kind = PlanKind::Nothing;
    std::string rule;    // why, in a line: "bootloader 1.1 is not 1.2: full upgrade"
    std::string reason;  // the why alone: "bootloader 1.1 is not 1.2"
    // The versions on the device and those it has after the run.
    std::string bootloaderFrom;
    std::string firmwareFrom;
    std::string bootloaderTo;
    std::string firmwareTo;
    std::vector<PlanPhase> phases;  // in the order they run; none for Nothing
};

// What the embedded images carry.
struct CarriedImages {
    const HexImage& agent;
    const HexImage& bootloader;
    const HexImage& firmware;
    std::string bootloaderVersion;
    std::string firmwareVersion;
};

// The plan for the device in the context. Versions are compared for equality only: any
// difference counts as an upgrade. firmwareComplete: the device's CRC has confirmed its firmware.
UpgradePlan ChoosePlan(const UpgradeContext& context, const CarriedImages& carried,
                       bool firmwareComplete);

// How the device answers, from its identification: a bootloader, or the agent that replaces one.
DeviceMode IdentifiedMode(const UpgradeContext& context);

// "full upgrade", "firmware only", "resume", "nothing to do"; and the stable key for machines:
// "full", "firmware-only", "resume", "nothing".
const char* PlanName(PlanKind kind);
const char* PlanKey(PlanKind kind);

}  // namespace hexlift
