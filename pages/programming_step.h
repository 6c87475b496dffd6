#pragma once
#include <cstdint>

namespace hexlift {

// The programming page's step events, which the connect page raises too.
enum class ProgrammingStep : int32_t {
    Idle = 0,
    Erasing = 1,
    Programming = 2,
    Verifying = 3,
    Done = 4,
    Failed = 5
};

// The image a programming phase writes.
enum class ImageSlot : int32_t { None = 0, Agent = 1, Bootloader = 2, Firmware = 3 };

// The version bytes of a bootloader that erases the application area by range (command 11).
// Anything else gets the whole-flash erase (command 2); the agent must, since that is how it
// erases the old bootloader.
inline bool SelectsRangedErase(int8_t major, int8_t minor) {
    return major >= 1 && major <= 98 && minor >= 1;
}

}  // namespace hexlift
