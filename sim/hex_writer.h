#pragma once
// Writes Intel HEX as an external programmer would: the simulated device's images, and the texts
// and records that tests feed the image reader, the link and the device.
#include <cstdint>
#include <string>
#include <vector>

namespace hexlift {

// A record's bytes: data count, offset (high byte first), type, data, and the checksum that makes
// them all add up to zero.
std::vector<uint8_t> HexRecordBytes(uint8_t type, uint16_t offset,
                                    const std::vector<uint8_t>& data);
// The record as a line: ':' and its bytes in upper-case hex digits, without a line end.
std::string HexRecordLine(uint8_t type, uint16_t offset, const std::vector<uint8_t>& data);
// The extended linear address record (type 04): the upper 16 bits of the addresses that follow.
std::string LinearAddressLine(uint16_t upper);
inline constexpr const char* kEndOfFileLine = ":00000001FF";

// Bytes at a physical address.
struct HexBlock {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

// A whole text, each line ended with CR LF: the blocks' bytes in data records of up to 16 bytes
// that never cross a 16-byte boundary, an address record wherever the upper 16 bits change, and
// the end-of-file record.
std::string HexText(const std::vector<HexBlock>& blocks);

}  // namespace hexlift
