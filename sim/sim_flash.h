#pragma once
// The simulated device's flash: program flash and boot flash, erased state 0xFF, programming
// that can only clear bits (as NOR flash does), and the two areas the device's own software
// divides it into.
#include <cstdint>
#include <string>
#include <vector>

namespace hexlift {

// The memory map is the simulated device's own, not the program's (device/device_facts.h), so that
// a program that gets an address wrong is caught.
inline constexpr uint32_t kSimFlashBase = 0x9D000000;
inline constexpr uint32_t kSimFlashSize = 0x500000;
// Boot flash: start-up code, ending with the configuration words at 0x9FC00BF0.
inline constexpr uint32_t kSimBootFlashBase = 0x9FC00000;
inline constexpr uint32_t kSimBootFlashSize = 0xC00;
inline constexpr uint32_t kSimInfoTextAddress = 0x9D008000;
inline constexpr uint32_t kFlashPageSize = 0x1000;  // the erase granularity of both flashes
// The bootloader keeps program flash below this address (and all of boot flash) for itself;
// applications (the firmware, the agent) start here.
inline constexpr uint32_t kApplicationAreaStart = 0x9D007000;
inline constexpr size_t kMaxInfoTextBytes = 255;

// A half-open address range [begin, end), 64-bit so that an inclusive end of 0xFFFFFFFF fits.
struct AddressRange {
    uint64_t begin = 0;
    uint64_t end = 0;
    bool Empty() const { return end <= begin; }
};

enum class FlashArea { None, Bootloader, Application };

// The bootloader's area: program flash below the application area, and all of boot flash.
inline const AddressRange kBootloaderProgramRange{kSimFlashBase, kApplicationAreaStart};
inline const AddressRange kBootFlashRange{kSimBootFlashBase, kSimBootFlashBase + kSimBootFlashSize};
inline const AddressRange kApplicationRange{kApplicationAreaStart, kSimFlashBase + kSimFlashSize};

AddressRange Intersect(const AddressRange& a, const AddressRange& b);
// The area that holds all of range, or None when it lies (partly) outside flash or spans areas.
FlashArea AreaOf(const AddressRange& range);

class SimFlash {
  public:
    // Sets every byte of range that lies in flash to 0xFF.
    void Erase(const AddressRange& range);
    // Programs count bytes at address (in flash: the caller checked AreaOf). Returns false when a
    // byte was not erased before; flash then holds the AND of old and new, as real flash would.
    bool Program(uint32_t address, const uint8_t* data, size_t count);
    // CRC-16 over [start, start + length); the range must lie in one flash (AreaOf not None).
    uint16_t Crc(uint32_t start, uint32_t length) const;
    std::vector<uint8_t> Read(uint32_t start, uint32_t length) const;
    // The info text at 0x9D008000: up to its NUL, an erased byte, or kMaxInfoTextBytes.
    std::string InfoText() const;

  private:
    const uint8_t* Locate(uint32_t address) const;
    uint8_t* Locate(uint32_t address);

    std::vector<uint8_t> program = std::vector<uint8_t>(kSimFlashSize, 0xFF);
    std::vector<uint8_t> boot = std::vector<uint8_t>(kSimBootFlashSize, 0xFF);
};

}  // namespace hexlift
