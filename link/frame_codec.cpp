// SOH message CRC EOT with DLE escaping. The decoder works in place in rxFrame and keeps the
// escape flag across chunks, because a DLE may end one HID report and its byte start the next.
#include "link/frame_codec.h"

#include "device/crc16.h"

namespace hexlift {

namespace {

// A frame's content is abandoned once it reaches this length, so a store never passes index 997.
constexpr uint16_t kRxOverflow = 998;

}  // namespace

void EncodeFrame(uint8_t* message, size_t n, uint8_t* txFrame, uint16_t& txLength) {
    const uint16_t crc = Crc16(message, n);
    message[n] = static_cast<uint8_t>(crc & 0xFF);
    message[n + 1] = static_cast<uint8_t>(crc >> 8);

    // The messages the link builds stay far below the buffer; a longer one is not sent at all
    // rather than cut off or written past txFrame.
    size_t length = 0;
    txFrame[length++] = kSoh;
    for (size_t i = 0; i < n + 2; ++i) {
        const uint8_t b = message[i];
        if (length + (IsFrameControl(b) ? 2 : 1) + 1 > kFrameBufferSize) {
            txLength = 0;
            return;
        }
        if (IsFrameControl(b)) {
            txFrame[length++] = kDle;
        }
        txFrame[length++] = b;
    }
    txFrame[length++] = kEot;
    txLength = static_cast<uint16_t>(length);
}

void FrameDecoder::DecodeBytes(const uint8_t* chunk, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (rxComplete) {
            return;
        }
        if (rxLength >= kRxOverflow) {
            rxLength = 0;
        }
        const uint8_t b = chunk[i];
        if (!rxEscape) {
            if (b == kSoh) {
                rxLength = 0;
                continue;
            }
            if (b == kDle) {
                rxEscape = true;
                continue;
            }
            if (b == kEot) {
                if (rxLength > 2) {
                    const uint16_t received =
                        static_cast<uint16_t>(rxFrame[rxLength - 2] | rxFrame[rxLength - 1] << 8);
                    if (Crc16(rxFrame, rxLength - 2) == received) {
                        rxComplete = true;
                    }
                }
                continue;
            }
        }
        rxFrame[rxLength++] = b;
        rxEscape = false;
    }
}

}  // namespace hexlift
