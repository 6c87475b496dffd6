// CRC-16/XMODEM four bits at a time from a 16-entry table, which fits one cache line.
// A long range (an image's 30 to 64 KiB) runs as four lanes whose CRCs are joined at the end: one
// chain of table loads is bound by their latency, four independent ones keep the processor busy.
#include "device/crc16.h"

#include <array>

namespace hexlift {

namespace {

constexpr uint32_t kPolynomial = 0x11021;  // x^16 + x^12 + x^5 + 1
constexpr size_t kLaneMinimum = 256;       // below this, joining the lanes costs more than it saves

constexpr std::array<uint16_t, 16> MakeNibbleTable() {
    std::array<uint16_t, 16> table{};
    for (uint16_t i = 0; i < 16; ++i) {
        table[i] = static_cast<uint16_t>(i * 0x1021);
    }
    return table;
}

constexpr std::array<uint16_t, 16> kCrcTable = MakeNibbleTable();
static_assert(kCrcTable[1] == 0x1021 && kCrcTable[15] == 0xF1EF);

// The two nibble steps of one byte. Entry i has i as its top nibble, so the second step's index
// is known without waiting for the first step's load, and both loads go out at once.
inline uint16_t CrcByte(uint16_t crc, uint8_t b) {
    const unsigned high = (crc >> 12) ^ (b >> 4);
    const unsigned low = ((crc >> 8) ^ high ^ b) & 0x0F;
    return static_cast<uint16_t>((crc << 8) ^ (kCrcTable[high] << 4) ^ kCrcTable[low]);
}

uint16_t CrcBytes(uint16_t crc, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        crc = CrcByte(crc, bytes[i]);
    }
    return crc;
}

// a times b modulo the polynomial, both as polynomials over GF(2).
uint16_t MultiplyModulo(uint16_t a, uint16_t b) {
    uint32_t product = 0;
    for (int bit = 15; bit >= 0; --bit) {
        product <<= 1;
        if (product & 0x10000) product ^= kPolynomial;
        if (b >> bit & 1) product ^= a;
    }
    return static_cast<uint16_t>(product);
}

// x^(8 count) modulo the polynomial: the factor by which count appended bytes move a CRC, so
// that CRC(A B) = CRC(A) x^(8 |B|) + CRC(B).
uint16_t ByteShiftFactor(size_t count) {
    uint16_t factor = 1;
    uint16_t power = 0x0100;  // x^8
    for (; count != 0; count >>= 1) {
        if (count & 1) factor = MultiplyModulo(factor, power);
        power = MultiplyModulo(power, power);
    }
    return factor;
}

}  // namespace

uint16_t Crc16(const uint8_t* bytes, size_t count) {
    if (count < kLaneMinimum) {
        return CrcBytes(0, bytes, count);
    }
    const size_t laneLength = count / 4;
    const uint8_t* lane1 = bytes + laneLength;
    const uint8_t* lane2 = lane1 + laneLength;
    const uint8_t* lane3 = lane2 + laneLength;
    uint16_t crc0 = 0, crc1 = 0, crc2 = 0, crc3 = 0;
    for (size_t i = 0; i < laneLength; ++i) {
        crc0 = CrcByte(crc0, bytes[i]);
        crc1 = CrcByte(crc1, lane1[i]);
        crc2 = CrcByte(crc2, lane2[i]);
        crc3 = CrcByte(crc3, lane3[i]);
    }
    const uint16_t shift = ByteShiftFactor(laneLength);
    uint16_t crc = MultiplyModulo(crc0, shift) ^ crc1;
    crc = MultiplyModulo(crc, shift) ^ crc2;
    crc = MultiplyModulo(crc, shift) ^ crc3;
    return CrcBytes(crc, lane3 + laneLength, count - 4 * laneLength);
}

}  // namespace hexlift
