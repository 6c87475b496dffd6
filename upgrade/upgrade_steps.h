#pragma once
// The programming run's vocabulary: its steps and phases.
#include <cstdint>

namespace hexlift {

// A phase's steps in the order they run, then its two ends.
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

}  // namespace hexlift
