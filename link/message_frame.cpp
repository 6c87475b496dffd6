#include "link/message_frame.h"

#include <algorithm>

#include "link/frame_codec.h"

namespace hexlift {

std::vector<uint8_t> MessageFrame(uint8_t code, const std::vector<uint8_t>& payload) {
    // The code, the payload and room for the CRC that EncodeFrame appends.
    std::vector<uint8_t> message(payload.size() + 3);
    message[0] = code;
    std::copy(payload.begin(), payload.end(), message.begin() + 1);
    uint8_t frame[kFrameBufferSize];
    uint16_t length = 0;
    EncodeFrame(message.data(), payload.size() + 1, frame, length);
    return std::vector<uint8_t>(frame, frame + length);
}

}  // namespace hexlift
