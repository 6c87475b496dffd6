/*
 * Builds Intel HEX text: HexText cuts blocks into records and puts address records between them,
 * and every line but the fixed end-of-file one gets its bytes and checksum from HexRecordBytes.
 */
#include "sim/hex_writer.h"

#include <algorithm>
#include <cstdio>

namespace hexlift {

std::vector<uint8_t> HexRecordBytes(uint8_t type, uint16_t offset,
                                    const std::vector<uint8_t>& data) {
    std::vector<uint8_t> record;
    record.reserve(data.size() + 5);
    record.assign({uint8_t(data.size()), uint8_t(offset >> 8), uint8_t(offset), type});
    record.insert(record.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : record) sum = uint8_t(sum + b);
    // An address record 02 00 00 04 08 00 adds up to 0x0E, so its checksum is 0xF2.
    record.push_back(uint8_t(-sum));
    return record;
}

std::string HexRecordLine(uint8_t type, uint16_t offset, const std::vector<uint8_t>& data) {
    std::string line = ":";
    char pair[3];
    for (uint8_t b : HexRecordBytes(type, offset, data)) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    return line;
}

std::string LinearAddressLine(uint16_t upper) {
    return HexRecordLine(0x04, 0, {uint8_t(upper >> 8), uint8_t(upper)});
}

std::string HexText(const std::vector<HexBlock>& blocks) {
    std::string text;
    // No upper half of an address has this value, so the first data gets an address record even at
    // address 0.
    uint32_t upper = ~0u;
    for (const HexBlock& block : blocks) {
        for (size_t i = 0; i < block.bytes.size();) {
            const uint32_t address = block.address + uint32_t(i);
            // At 0x1009 this allows 7 bytes, up to 0x1010.
            const size_t count = std::min<size_t>(16 - address % 16, block.bytes.size() - i);
            if (address >> 16 != upper) {
                upper = address >> 16;
                text += LinearAddressLine(uint16_t(upper)) + "\r\n";
            }
            const auto data = block.bytes.begin() + long(i);
            text += HexRecordLine(0x00, uint16_t(address), {data, data + long(count)}) + "\r\n";
            i += count;
        }
    }
    return text + kEndOfFileLine + "\r\n";
}

}  // namespace hexlift
