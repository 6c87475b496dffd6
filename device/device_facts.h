#pragma once
// What the program knows of the R-482-6 and its bootloader, in one place: the USB identity, the
// command codes, how a program batch and the jump go out, the erase range, the memory map and
// the bootloader versions that erase by range. The firmware check (images/check_firmware.cmake)
// reads the hexadecimal facts it needs from here, each as "name = 0x...;" on one line.
#include <cstddef>
#include <cstdint>

namespace hexlift {

// The bootloader's HID interface.
inline constexpr uint16_t kBootloaderVendorId = 0x04D8;
inline constexpr uint16_t kBootloaderProductId = 0x003C;

// The first byte of a command message, and of its reply.
enum Command : uint8_t {
    CmdReadBootInfo = 1,
    CmdEraseFlash = 2,
    CmdProgramFlash = 3,
    CmdReadCrc = 4,
    CmdJumpToApp = 5,
    CmdReadFirmwareInfo = 6,
    CmdEraseRangeAlt = 10,
    CmdEraseRange = 11,
};

// The Intel HEX records of one program command, at most.
inline constexpr int kRecordsPerBatch = 11;

// The images the program carries, by their resource ids among the embedded texts: the application
// firmware, the bootloader agent (an application that rewrites the bootloader) and the bootloader.
inline constexpr uint32_t kFirmwareImageId = 155;
inline constexpr uint32_t kAgentImageId = 157;
inline constexpr uint32_t kBootloaderImageId = 161;

// The memory map as the device addresses it. The records of an Intel HEX image give physical
// addresses; the device's are these with bit 31 set.
inline constexpr uint32_t kPhysicalToDevice = 0x80000000;
inline constexpr uint32_t kFlashBase = 0x9D000000;  // program flash
inline constexpr uint32_t kFlashSize = 0x500000;    // 5 MiB
inline constexpr uint32_t kBootFlashBase = 0x9FC00000;
inline constexpr uint32_t kBootFlashSize = 0xC00;
inline constexpr uint32_t kInfoTextAddress = 0x9D008000;  // an application's info text

// The application area that the ranged erase clears, both ends inclusive; the bootloader lies
// below it.
inline constexpr uint32_t kEraseStart = 0x9D007000;
inline constexpr uint32_t kEraseEnd = 0x9D01FFFF;

// The version bytes of a bootloader that erases the application area by range (command 11).
// Anything else gets the whole-flash erase (command 2); the agent must, since that is how it
// erases the old bootloader.
inline bool SelectsRangedErase(int8_t major, int8_t minor) {
    return major >= 1 && major <= 98 && minor >= 1;
}

// The version bytes of a bootloader that can be asked for the application's info text
// (command 6); an older one does not know the command.
inline bool AnswersFirmwareInfo(int8_t major, int8_t minor) {
    return major >= 1 && minor >= 1;
}

// The version of the bootloader image carried: the image holds no info text to say it.
inline constexpr const char* kCarriedBootloaderVersion = "1.2";

// The info text's system of the bootloader agent, the application that replaces a bootloader.
inline constexpr const char* kAgentSystem = "Bootloader_Agent";

}  // namespace hexlift
