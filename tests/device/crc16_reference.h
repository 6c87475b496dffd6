#pragma once
// CRC-16/XMODEM one bit at a time, as defined: the reference that tests and benchmarks hold the
// table-driven Crc16 against.
#include <cstddef>
#include <cstdint>

namespace hexlift {

inline uint16_t Crc16Bitwise(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= static_cast<uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

}  // namespace hexlift
