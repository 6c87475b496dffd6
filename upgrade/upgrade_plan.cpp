#include "upgrade/upgrade_plan.h"

#include <cstdio>

#include "device/device_facts.h"

namespace hexlift {

namespace {

// The version bytes of a version text "major.minor"; 0.0 for anything else.
void VersionBytes(const std::string& text, int8_t& major, int8_t& minor) {
    int high = 0;
    int low = 0;
    if (std::sscanf(text.c_str(), "%d.%d", &high, &low) != 2) high = low = 0;
    major = int8_t(high);
    minor = int8_t(low);
}

PlanPhase Phase(ImageSlot slot, uint16_t imageId, const HexImage& image, const std::string& version,
                bool rangedErase, DeviceMode before, DeviceMode after) {
    PlanPhase phase;
    phase.slot = slot;
    phase.imageId = imageId;
    phase.version = version.empty() ? "-" : version;
    phase.start = image.startAddress;
    phase.end = image.LastAddress();
    phase.crc = image.crc;
    phase.records = image.lineCount;
    phase.eraseCommand = rangedErase ? CmdEraseRange : CmdEraseFlash;
    if (rangedErase) {
        phase.eraseStart = kEraseStart;
        phase.eraseEnd = kEraseEnd;
    }
    phase.before = before;
    phase.after = after;
    return phase;
}

}  // namespace

DeviceMode IdentifiedMode(const UpgradeContext& context) {
    // The agent answers with version bytes that no bootloader uses (it erases by the whole flash),
    // and names itself in its info text; a bootloader that finds the agent in flash names it too.
    if (context.deviceSystem == kAgentSystem &&
        !SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor))
        return DeviceMode::Agent;
    return DeviceMode::Bootloader;
}

UpgradePlan ChoosePlan(const UpgradeContext& context, const CarriedImages& carried,
                       bool firmwareComplete) {
    UpgradePlan plan;
    plan.bootloaderFrom = context.bootVersionText;
    plan.firmwareFrom = context.deviceFirmwareVersion;
    plan.bootloaderTo = carried.bootloaderVersion;
    plan.firmwareTo = carried.firmwareVersion;
    const bool agentRuns = IdentifiedMode(context) == DeviceMode::Agent;
    const bool rangedNow = SelectsRangedErase(context.bootVersionMajor, context.bootVersionMinor);
    int8_t newMajor = 0;
    int8_t newMinor = 0;
    VersionBytes(carried.bootloaderVersion, newMajor, newMinor);
    const bool rangedAfter = SelectsRangedErase(newMajor, newMinor);

    if (agentRuns) {
        plan.kind = PlanKind::Resume;
        plan.reason = "the device runs the Bootloader Agent";
    } else if (context.deviceSystem == kAgentSystem) {
        // Power was lost once the agent was in flash, and the bootloader was started with SHIFT
        // held: it cannot rewrite itself, so the agent is written and started first.
        plan.kind = PlanKind::Full;
        plan.reason = "bootloader " + context.bootVersionText +
                      " answered with the Bootloader Agent in flash";
    } else if (context.bootVersionText != carried.bootloaderVersion) {
        plan.kind = PlanKind::Full;
        plan.reason =
            "bootloader " + context.bootVersionText + " is not " + carried.bootloaderVersion;
    } else if (context.expertMode) {
        plan.kind = PlanKind::Full;
        plan.reason = "expert mode";
    } else if (context.deviceFirmwareVersion != carried.firmwareVersion) {
        plan.kind = PlanKind::FirmwareOnly;
        plan.reason =
            "firmware " + context.deviceFirmwareVersion + " is not " + carried.firmwareVersion;
    } else if (!firmwareComplete) {
        // The info text comes early in the firmware image, so a firmware cut short by a power
        // loss names the current version too: only the device's CRC of its range tells it is
        // complete.
        plan.kind = PlanKind::FirmwareOnly;
        plan.reason =
            "firmware " + carried.firmwareVersion + " is not confirmed complete by its CRC";
    } else {
        plan.kind = PlanKind::Nothing;
        plan.reason = "bootloader " + carried.bootloaderVersion + " and firmware " +
                      carried.firmwareVersion + " are current";
    }
    plan.rule = plan.reason + ": " + PlanName(plan.kind);

    const PlanPhase agent =
        Phase(ImageSlot::Agent, kAgentImageId, carried.agent, carried.agent.version, rangedNow,
              DeviceMode::Bootloader, DeviceMode::Agent);
    // The agent erases the old bootloader with the whole-flash erase; the new bootloader starts
    // once it is written.
    const PlanPhase bootloader =
        Phase(ImageSlot::Bootloader, kBootloaderImageId, carried.bootloader,
              carried.bootloaderVersion, false, DeviceMode::Agent, DeviceMode::Bootloader);
    const bool firmwareAlone = plan.kind == PlanKind::FirmwareOnly;
    const PlanPhase firmware = Phase(
        ImageSlot::Firmware, kFirmwareImageId, carried.firmware, carried.firmwareVersion,
        firmwareAlone ? rangedNow : rangedAfter, DeviceMode::Bootloader, DeviceMode::Bootloader);
    switch (plan.kind) {
        case PlanKind::Full:
            plan.phases = {agent, bootloader, firmware};
            break;
        case PlanKind::Resume:
            plan.phases = {bootloader, firmware};
            break;
        case PlanKind::FirmwareOnly:
            plan.phases = {firmware};
            break;
        case PlanKind::Nothing:
            break;
    }
    return plan;
}

namespace {

// Each kind's words for people and its stable key for machines, in one table.
struct PlanWords {
    PlanKind kind;
    const char* name;
    const char* key;
};
constexpr PlanWords kPlanWords[] = {
    {PlanKind::Full, "full upgrade", "full"},
    {PlanKind::FirmwareOnly, "firmware only", "firmware-only"},
    {PlanKind::Resume, "resume", "resume"},
    {PlanKind::Nothing, "nothing to do", "nothing"},
};

const PlanWords& WordsOf(PlanKind kind) {
    for (const PlanWords& words : kPlanWords)
        if (words.kind == kind) return words;
    return kPlanWords[3];
}

}  // namespace

const char* PlanName(PlanKind kind) {
    return WordsOf(kind).name;
}

const char* PlanKey(PlanKind kind) {
    return WordsOf(kind).key;
}

}  // namespace hexlift
