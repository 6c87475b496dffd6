#pragma once
// The SOH ... EOT frame with DLE escaping and a CRC-16 (device/crc16.h), working on buffers that
// the link owns.
#include <cstddef>
#include <cstdint>

namespace hexlift {

inline constexpr uint8_t kSoh = 0x01;
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kDle = 0x10;
inline constexpr size_t kFrameBufferSize = 1000;

// The bytes that a frame escapes, with a DLE before them, wherever they stand in its content.
constexpr bool IsFrameControl(uint8_t b) {
    return b == kSoh || b == kEot || b == kDle;
}

// message holds n bytes (command and payload) and room for two more: the CRC is appended there,
// then the frame is written to txFrame (kFrameBufferSize bytes) and its length to txLength.
void EncodeFrame(uint8_t* message, size_t n, uint8_t* txFrame, uint16_t& txLength);

// The receive side's state; the link holds one. rxEscape survives chunks and frames.
struct FrameDecoder {
    uint8_t rxFrame[kFrameBufferSize] = {};
    uint16_t rxLength = 0;
    bool rxComplete = false;
    bool rxEscape = false;
    // Feeds count (0 ... 64) received bytes; at most one frame completes per chunk.
    void DecodeBytes(const uint8_t* chunk, size_t count);
};

}  // namespace hexlift
