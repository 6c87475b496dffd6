#include "cli/version_text.h"

#include "device/device_facts.h"
#include "images/firmware_origin.h"
#include "images/hex_image.h"
#include "report/run_report.h"

namespace hexlift {

namespace {

// An image without an info text has no version to tell.
std::string VersionOf(uint32_t imageId) {
    const HexImage image(imageId);
    return image.version.empty() ? "-" : image.version;
}

}  // namespace

std::string VersionText() {
    std::string text = std::string("hexlift-cli ") + ProgramVersion() + "\n";
    text += "carries firmware " + VersionOf(kFirmwareImageId) + ", bootloader " +
            VersionOf(kBootloaderImageId) + ", agent " + VersionOf(kAgentImageId) + "\n";
    if (kStandinFirmware) text += "built from stand-in images\n";
    return text;
}

}  // namespace hexlift
