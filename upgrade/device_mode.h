#pragma once
// Where the device stands, as the session last knew it.
namespace hexlift {

enum class DeviceMode {
    Unknown,      // not yet seen
    Bootloader,   // in bootloader mode: the bootloader answers
    Agent,        // running the bootloader agent: a bootloader upgrade is under way or unfinished
    Application,  // told to start its application
    Gone,         // it left (unplugged, switched off, or not back after a jump)
};

// "bootloader mode", "running the bootloader agent", ...; and the stable key: "bootloader",
// "agent", "application", "gone", "unknown".
const char* DeviceModeName(DeviceMode mode);
const char* DeviceModeKey(DeviceMode mode);

}  // namespace hexlift
