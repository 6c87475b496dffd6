#pragma once
// What the device said of itself, and the expert switch; plain fields, user-interface thread
// only. Texts are code page 1252 byte strings as the device and the program's literals supply
// them.
#include <cstdint>
#include <string>

namespace hexlift {

struct UpgradeContext {
    int8_t bootVersionMajor = 0;
    int8_t bootVersionMinor = 0;
    std::string bootVersionText = "0.0";
    std::string deviceInfoText = "N/A";
    std::string deviceFirmwareVersion = "N/A";
    std::string deviceSystem = "N/A";
    std::string deviceManufacturer = "N/A";
    bool expertMode = false;
};

}  // namespace hexlift
