// CRC-16/XMODEM: known values, and the table against the bit-by-bit definition.
#include "device/crc16.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/device/crc16_reference.h"

namespace hexlift {
namespace {

using Bytes = std::vector<uint8_t>;

struct CrcCase {
    Bytes bytes;
    uint16_t crc;
};

TEST(Crc16, MatchesKnownValues) {
    // A row can be worked by hand: for {0x01} the register starts as 0x0100, seven shifts bring
    // the bit to 0x8000, and the eighth shifts it out and leaves the polynomial, 0x1021. No bytes
    // leave the initial value, 0.
    const CrcCase cases[] = {
        {{}, 0x0000},
        {{0x01}, 0x1021},
        {{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x31C3},  // the XMODEM check value
        {{0x0B, 0x00, 0x70, 0x00, 0x9D, 0xFF, 0xFF, 0x01, 0x9D}, 0x62CF},
    };
    for (const CrcCase& c : cases) {
        EXPECT_EQ(Crc16(c.bytes.data(), c.bytes.size()), c.crc) << c.bytes.size() << " bytes";
    }
}

// The fixed seed gives the same bytes on each run, and the top byte of the state is taken because
// the low bits of such a generator repeat quickly.
TEST(Crc16, AgreesWithTheBitwiseDefinitionAtShortAndLongLengths) {
    Bytes bytes(0x10003);
    uint32_t state = 1;
    for (uint8_t& b : bytes) {
        state = state * 1664525 + 1013904223;
        b = static_cast<uint8_t>(state >> 24);
    }
    // 0x10003 bytes take the count past 16 bits.
    std::vector<size_t> lengths = {1023, 1024, 1025, 4099, 0xFA00, bytes.size()};
    for (size_t n = 0; n < 600; ++n) lengths.push_back(n);
    for (size_t n : lengths) {
        ASSERT_EQ(Crc16(bytes.data(), n), Crc16Bitwise(bytes.data(), n)) << n << " bytes";
    }
}

}  // namespace
}  // namespace hexlift
