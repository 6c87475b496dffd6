/*
 * Walks a batch's records one after another and widens one address range over their data. The
 * upper address outlives the call, so one reader must be given a transfer's batches in order.
 */
#include "link/batch_span.h"

#include "device/device_facts.h"

namespace hexlift {

namespace {

// Intel HEX record types that a batch may carry.
constexpr uint8_t kData = 0x00;
constexpr uint8_t kSegmentAddress = 0x02;
constexpr uint8_t kLinearAddress = 0x04;
constexpr size_t kRecordOverhead = 5;  // length, two address bytes, type, checksum

}  // namespace

BatchSpan BatchReader::Read(const std::vector<uint8_t>& message) {
    BatchSpan span;
    size_t at = 1;
    while (at + kRecordOverhead <= message.size()) {
        const size_t length = message[at];
        // A record cut short ends the walk before it is counted, so parsed stops at its first
        // byte.
        if (at + kRecordOverhead + length > message.size()) break;
        const uint32_t offset = uint32_t(message[at + 1]) << 8 | message[at + 2];
        const uint8_t type = message[at + 3];
        const uint8_t* data = &message[at + 4];
        if (type == kLinearAddress && length == 2)
            upperAddress = uint32_t(data[0] << 8 | data[1]) << 16;
        if (type == kSegmentAddress && length == 2)
            upperAddress = uint32_t(data[0] << 8 | data[1]) << 4;
        if (type == kData && length > 0) {
            const uint32_t first = (upperAddress + offset) | kPhysicalToDevice;
            // The range includes its last byte: 16 bytes from offset 0x0100 end at offset 0x010F.
            // A length of 0 would put last before first.
            const uint32_t last = first + uint32_t(length) - 1;
            if (!span.any || first < span.low) span.low = first;
            if (!span.any || last > span.high) span.high = last;
            span.any = true;
        }
        ++span.records;
        at += kRecordOverhead + length;
    }
    span.parsed = at;
    return span;
}

}  // namespace hexlift
