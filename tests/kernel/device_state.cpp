/*
 * Reads the simulated device's state through its accessors and writes it as key=value lines,
 * comparing its flash by CRC with the images the program carries.
 */
#include "tests/kernel/device_state.h"

#include <sstream>

#include "device/device_facts.h"
#include "images/hex_image.h"

namespace hexlift::kernel_test {

namespace {

// The image's own range is used on both sides. Its gaps count as 0xFF, so flash with other bytes
// there is not held.
const char* Held(SimDevice& device, uint32_t imageId) {
    const HexImage image(imageId);
    return device.FlashCrc(image.startAddress, image.length) == image.crc ? "held" : "not held";
}

// One line: the text is the device's, and a stray byte would end the line early.
std::string Printable(std::string text) {
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '?';
    return text;
}

}  // namespace

std::string DeviceState(SimDevice& device) {
    std::ostringstream out;
    out << "mode=" << SimModeName(device.Mode()) << "\n"
        << "bootloader_version=" << int(device.BootloaderMajor()) << "."
        << int(device.BootloaderMinor()) << "\n"
        << "bootloader_image=" << Held(device, kBootloaderImageId) << "\n"
        << "firmware_image=" << Held(device, kFirmwareImageId) << "\n"
        << "agent_image=" << Held(device, kAgentImageId) << "\n"
        << "info=" << Printable(device.InfoText()) << "\n"
        << "conduct_issues=" << device.Conduct().size() << "\n";
    // The count is written before these lines, so a reader knows how many follow.
    for (const ConductRecord& issue : device.Conduct())
        out << "conduct=" << ConductIssueName(issue.issue) << " " << issue.detail << "\n";
    return out.str();
}

}  // namespace hexlift::kernel_test
