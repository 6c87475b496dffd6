// CRC-16/XMODEM a nibble at a time: the 32-byte table stays in one cache line, which matters more
// on the device side than the extra step per byte costs here.
#include <array>

#include "link/frame_codec.h"

namespace hexlift {

namespace {

constexpr std::array<uint16_t, 16> MakeNibbleTable() {
    std::array<uint16_t, 16> table{};
    for (uint16_t i = 0; i < 16; ++i) {
        table[i] = static_cast<uint16_t>(i * 0x1021);
    }
    return table;
}

constexpr std::array<uint16_t, 16> kCrcTable = MakeNibbleTable();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[15] == 0xF1EF);

}  // namespace

uint16_t Crc16(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        crc = static_cast<uint16_t>((crc << 4) ^ kCrcTable[(crc >> 12) ^ (b >> 4)]);
        crc = static_cast<uint16_t>((crc << 4) ^ kCrcTable[((crc >> 12) ^ b) & 0x0F]);
    }
    return crc;
}

}  // namespace hexlift
