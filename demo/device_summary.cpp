/*
 * Puts a simulated device's state into two short texts for display. The constructor loads the
 * three carried images once; after that each call asks the device afresh, so the texts follow a
 * change of mode or flash without any refresh step. An image earns its check mark when the
 * device's CRC over the image's address range equals the image's own CRC.
 */
#include "demo/device_summary.h"

#include "device/device_facts.h"

namespace hexlift {

namespace {

constexpr const char* kCheck = " \u2713";

std::string Base(SimMode mode) {
    switch (mode) {
        case SimMode::Off:
            return "Off";
        case SimMode::Bootloader:
            return "Bootloader mode";
        case SimMode::Agent:
            return "Running the Bootloader Agent";
        case SimMode::Application:
            return "Running its firmware";
        case SimMode::Dead:
            return "Hanging: nothing in flash starts";
    }
    // Reached only by a value that matches no case; without a default label a compiler can still
    // warn of an enumerator left out.
    return "?";
}

}  // namespace

DeviceSummary::DeviceSummary() {
    firmware = std::make_unique<HexImage>(kFirmwareImageId);
    bootloader = std::make_unique<HexImage>(kBootloaderImageId);
    agent = std::make_unique<HexImage>(kAgentImageId);
}

std::string DeviceSummary::ModeText(SimDevice& device, bool cablePlugged) const {
    const SimMode mode = device.Mode();
    std::string text = Base(mode);
    if (!cablePlugged) return text + ", cable pulled";
    // Only the bootloader and the agent show up as the bootloader's HID interface.
    if (mode == SimMode::Bootloader || mode == SimMode::Agent)
        text += device.Enumerated() ? ", on USB as 04D8:003C" : ", starting up";
    return text;
}

std::string DeviceSummary::FlashText(SimDevice& device) const {
    std::string text = "bootloader " + std::to_string(device.BootloaderMajor()) + "." +
                       std::to_string(device.BootloaderMinor());
    if (Holds(device, *bootloader)) text += kCheck;
    const std::string info = device.InfoText();
    std::string version, system, manufacturer;
    ApplyInfoTokens(info, version, system, manufacturer);
    // The tests below look at info, not version, so this placeholder shows only when an info text
    // exists but yielded no version.
    if (version.empty()) version = "(no version)";
    if (info.empty())
        text += ", no firmware";
    else if (system == "Bootloader_Agent")
        text += ", Bootloader Agent " + version + (Holds(device, *agent) ? kCheck : "");
    else
        text += ", firmware " + version + (Holds(device, *firmware) ? kCheck : "");
    return text;
}

bool DeviceSummary::Holds(SimDevice& device, const HexImage& image) {
    // The length test comes first: an image of length 0 is never held, and FlashCrc is not asked
    // about an empty range.
    return image.length > 0 && device.FlashCrc(image.startAddress, image.length) == image.crc;
}

}  // namespace hexlift
