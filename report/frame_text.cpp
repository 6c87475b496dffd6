#include "report/frame_text.h"

#include <cstdio>

#include "device/device_facts.h"

namespace hexlift {

namespace {

// Intel HEX record types that a batch may carry.
constexpr uint8_t kData = 0x00;
constexpr uint8_t kSegmentAddress = 0x02;
constexpr uint8_t kLinearAddress = 0x04;
constexpr size_t kRecordOverhead = 5;  // length, two address bytes, type, checksum

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char pair[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", bytes[i]);
        text += pair;
    }
    return text;
}

}  // namespace

std::string QuotedDeviceText(const uint8_t* bytes, size_t count) {
    std::string text = "\"";
    char escape[8];
    for (size_t i = 0; i < count && bytes[i] != 0; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"' && bytes[i] != '\\') {
            text += char(bytes[i]);
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02X", bytes[i]);
            text += escape;
        }
    }
    return text + "\"";
}

std::string CommandName(uint8_t command) {
    switch (command) {
        case CmdReadBootInfo:
            return "ReadBootInfo";
        case CmdEraseFlash:
            return "EraseFlash";
        case CmdProgramFlash:
            return "ProgramFlash";
        case CmdReadCrc:
            return "ReadCrc";
        case CmdJumpToApp:
            return "JumpToApp";
        case CmdReadFirmwareInfo:
            return "ReadFirmwareInfo";
        case CmdEraseRangeAlt:
            return "EraseRangeAlt";
        case CmdEraseRange:
            return "EraseRange";
    }
    char name[24];
    std::snprintf(name, sizeof name, "command 0x%02X", command);
    return name;
}

std::string FrameDescriber::Describe(bool sent, const std::vector<uint8_t>& message) {
    if (message.empty()) return "(empty frame)";
    std::string text = CommandName(message[0]);
    const uint8_t* payload = message.data() + 1;
    const size_t count = message.size() - 1;
    if (sent && message[0] == CmdProgramFlash) return text + " " + DescribeBatch(message);
    if (count == 0) return text;
    if (!sent && message[0] == CmdReadFirmwareInfo)
        return text + " " + QuotedDeviceText(payload, count);
    return text + " " + Hex(payload, count);
}

std::string FrameDescriber::DescribeBatch(const std::vector<uint8_t>& message) {
    size_t at = 1;
    int records = 0;
    bool any = false;
    uint32_t low = 0;
    uint32_t high = 0;
    while (at + kRecordOverhead <= message.size()) {
        const size_t length = message[at];
        if (at + kRecordOverhead + length > message.size()) break;
        const uint32_t offset = uint32_t(message[at + 1]) << 8 | message[at + 2];
        const uint8_t type = message[at + 3];
        const uint8_t* data = &message[at + 4];
        if (type == kLinearAddress && length == 2)
            upperAddress = uint32_t(data[0] << 8 | data[1]) << 16;
        if (type == kSegmentAddress && length == 2)
            upperAddress = uint32_t(data[0] << 8 | data[1]) << 4;
        if (type == kData && length > 0) {
            // As the device addresses its flash, like the images in the report's head.
            const uint32_t first = (upperAddress + offset) | kPhysicalToDevice;
            const uint32_t last = first + uint32_t(length) - 1;
            if (!any || first < low) low = first;
            if (!any || last > high) high = last;
            any = true;
        }
        ++records;
        at += kRecordOverhead + length;
    }
    char text[80];
    if (any)
        std::snprintf(text, sizeof text, "%d records 0x%08X-0x%08X", records, unsigned(low),
                      unsigned(high));
    else
        std::snprintf(text, sizeof text, "%d records, no data", records);
    std::string summary = text;
    if (at != message.size())
        summary += " (+" + std::to_string(message.size() - at) + " bytes not a record)";
    return summary;
}

}  // namespace hexlift
