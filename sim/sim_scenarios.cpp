#include "sim/sim_scenarios.h"

#include <algorithm>
#include <cstdio>

#include "images/hex_image.h"

namespace hexlift {

namespace {

constexpr const char* kOlderFirmwareInfo = "System=R482 Version=1.3_150320 Manufacturer=Quenzel";

void AppendRecord(std::string& out, uint8_t type, uint16_t offset, const uint8_t* data, size_t n) {
    uint8_t sum = uint8_t(n) + uint8_t(offset >> 8) + uint8_t(offset) + type;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, ":%02X%04X%02X", unsigned(n), offset, type);
    out += buffer;
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02X", data[i]);
        out += buffer;
        sum += data[i];
    }
    std::snprintf(buffer, sizeof buffer, "%02X\r\n", uint8_t(-sum));
    out += buffer;
}

}  // namespace

std::string HexText(uint32_t address, const std::vector<uint8_t>& bytes) {
    std::string text;
    uint32_t upper = ~0u;
    for (size_t i = 0; i < bytes.size(); i += 16) {
        uint32_t at = address + uint32_t(i);
        if (at >> 16 != upper) {
            upper = at >> 16;
            uint8_t data[2] = {uint8_t(upper >> 8), uint8_t(upper)};
            AppendRecord(text, 4, 0, data, 2);
        }
        AppendRecord(text, 0, uint16_t(at), bytes.data() + i,
                     std::min<size_t>(16, bytes.size() - i));
    }
    AppendRecord(text, 1, 0, nullptr, 0);
    return text;
}

std::string ApplicationWithInfo(const std::string& infoText) {
    std::vector<uint8_t> bytes(infoText.begin(), infoText.end());
    bytes.resize((bytes.size() / 16 + 1) * 16, 0);
    return HexText(0x1D008000, bytes);
}

std::string EmbeddedText(uint32_t resourceId) {
    return std::string(FindResource("Textfile", resourceId));
}

SimTiming TypicalTiming() {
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
            device.FactoryProgram(EmbeddedText(161));
            device.FactoryProgram(ApplicationWithInfo(kOlderFirmwareInfo));
            break;
        case StartingState::EverythingCurrent:
            device.SetBootloaderVersion(1, 2);
            device.FactoryProgram(EmbeddedText(161));
            device.FactoryProgram(EmbeddedText(155));
            break;
        case StartingState::AgentRunning:
            device.SetBootloaderVersion(1, 1);
            device.FactoryProgram(EmbeddedText(157));
            // The bootloader area was being rewritten when the upgrade stopped.
            device.SetBootloaderIntact(false);
            device.PowerOff();
            device.PowerOn(true);
            // From here on the device keeps track of its bootloader area itself again.
            device.SetBootloaderIntact(std::nullopt);
            break;
    }
}

}  // namespace hexlift
