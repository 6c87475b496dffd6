#pragma once
// CRC-16/XMODEM (polynomial 0x1021, initial value 0): the frames' check and the images' flash CRC.
#include <cstddef>
#include <cstdint>

namespace hexlift {

uint16_t Crc16(const uint8_t* bytes, size_t count);

}  // namespace hexlift
