#pragma once
// The frame of a message (a command code and its payload) as it crosses the cable: what the
// simulated device sends as a reply, and what a device of a test or benchmark sends or counts.
#include <cstdint>
#include <vector>

namespace hexlift {

// Empty when the escaped frame would not fit the link's frame buffer.
std::vector<uint8_t> MessageFrame(uint8_t code, const std::vector<uint8_t>& payload);

}  // namespace hexlift
