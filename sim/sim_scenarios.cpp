/*
 * Builds the starting points for simulated runs: HEX text, timing values and devices brought into
 * a known state. PrepareDevice sets the bootloader version and then factory-programs images,
 * either embedded ones or one made by ApplicationWithInfo.
 */
#include "sim/sim_scenarios.h"

#include "images/hex_image.h"
#include "sim/hex_writer.h"

namespace hexlift {

namespace {

constexpr const char* kOlderFirmwareInfo = "System=R482 Version=1.3_150320 Manufacturer=Quenzel";

}  // namespace

std::string ApplicationWithInfo(const std::string& infoText) {
    std::vector<uint8_t> bytes(infoText.begin(), infoText.end());
    // Rounds up to 16-byte rows with at least one zero to end the text: 51 characters become 64
    // bytes, and 16 become 32, not 16.
    bytes.resize((bytes.size() / 16 + 1) * 16, 0);
    return HexText({{0x1D008000, bytes}});
}

std::string EmbeddedText(uint32_t resourceId) {
    return std::string(FindEmbeddedResource("Textfile", resourceId));
}

SimTiming TypicalTiming() {
    // The units differ by field: erasePageUs is 20 ms, reenumerateMs 600 ms.
    SimTiming timing;
    timing.usbReportMs = 1;
    timing.commandUs = 200;
    timing.erasePageUs = 20000;
    timing.programRecordUs = 60;
    timing.reenumerateMs = 600;
    return timing;
}

void PrepareDevice(SimDevice& device, StartingState state) {
    switch (state) {
        case StartingState::OldBootloader:
            device.SetBootloaderVersion(1, 1);
            device.FactoryProgram(ApplicationWithInfo(kOlderFirmwareInfo));
            break;
        case StartingState::OlderFirmware:
            device.SetBootloaderVersion(1, 2);
            device.FactoryProgram(EmbeddedText(kBootloaderImageId));
            device.FactoryProgram(ApplicationWithInfo(kOlderFirmwareInfo));
            break;
        case StartingState::EverythingCurrent:
            device.SetBootloaderVersion(1, 2);
            device.FactoryProgram(EmbeddedText(kBootloaderImageId));
            device.FactoryProgram(EmbeddedText(kFirmwareImageId));
            break;
        case StartingState::AgentRunning:
            device.SetBootloaderVersion(1, 1);
            device.FactoryProgram(EmbeddedText(kAgentImageId));
            // The bootloader area was being rewritten when the upgrade stopped.
            device.SetBootloaderIntact(false);
            // The forced "not intact" state has to span this power cycle; lifting it earlier would
            // let the device judge its bootloader area itself at power-on.
            device.PowerOff();
            device.PowerOn(true);
            // From here on the device keeps track of its bootloader area itself again.
            device.SetBootloaderIntact(std::nullopt);
            break;
    }
}

}  // namespace hexlift
