/*
 * Renders one frame as a line of text: Describe names the command from the first byte, then picks
 * the payload's form by command and direction. A sent program batch is summed up from what the
 * batch reader finds, a firmware-info reply is quoted as text, and other payloads become hex.
 */
#include "report/frame_text.h"

#include <cstdio>

#include "device/device_facts.h"

namespace hexlift {

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char pair[4];
    for (size_t i = 0; i < count; ++i) {
        // The buffer just fits a space, two digits and the terminating NUL.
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
        // Quotes and backslashes are escaped too, so that none inside the text passes for its end:
        // 41 22 00 42 gives "A\x22".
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
    // Must come first: message[0] and the size less one below need at least one byte.
    if (message.empty()) return "(empty frame)";
    std::string text = CommandName(message[0]);
    const uint8_t* payload = message.data() + 1;
    const size_t count = message.size() - 1;
    // Tested before the empty payload, so a sent batch of the command byte alone is still summed
    // up.
    if (sent && message[0] == CmdProgramFlash) return text + " " + DescribeBatch(message);
    if (count == 0) return text;
    if (!sent && message[0] == CmdReadFirmwareInfo)
        return text + " " + QuotedDeviceText(payload, count);
    return text + " " + Hex(payload, count);
}

std::string FrameDescriber::DescribeBatch(const std::vector<uint8_t>& message) {
    const BatchSpan span = batches.Read(message);
    char text[80];
    if (span.any)
        std::snprintf(text, sizeof text, "%d records 0x%08X-0x%08X", span.records,
                      unsigned(span.low), unsigned(span.high));
    else
        std::snprintf(text, sizeof text, "%d records, no data", span.records);
    std::string summary = text;
    // The parsed count is held against the whole message, command byte included: 37 of 40 adds
    // "(+3 bytes not a record)".
    if (span.parsed != message.size())
        summary += " (+" + std::to_string(message.size() - span.parsed) + " bytes not a record)";
    return summary;
}

}  // namespace hexlift
