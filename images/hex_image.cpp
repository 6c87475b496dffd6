// Loads one Intel HEX text: counts its lines, works out from its records the range and CRC the
// device will report after programming, and hands its records out one at a time.
#include "images/hex_image.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "device/crc16.h"
#include "device/device_facts.h"

namespace hexlift {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The leading hexadecimal digits of one or two characters; none gives 0.
uint8_t PairValue(std::string_view pair) {
    const int high = HexDigit(pair[0]);
    if (high < 0) return 0;
    const int low = pair.size() > 1 ? HexDigit(pair[1]) : -1;
    return static_cast<uint8_t>(low < 0 ? high : high * 16 + low);
}

}  // namespace

// The embedded texts last as long as the program: the image reads its records where they lie.
HexImage::HexImage(uint32_t resourceId) : resourceId(resourceId) {
    Load(FindEmbeddedResource("Textfile", resourceId));
}

HexImage::HexImage(uint32_t resourceId, std::string_view text)
    : resourceId(resourceId), ownedText(text) {
    Load(ownedText);
}

// A NUL ends the text as the resource's size does.
void HexImage::Load(std::string_view whole) {
    text = whole.substr(0, whole.find('\0'));
    for (std::string_view line; NextLine(line);) ++lineCount;
    Parse();
}

// The next line without its LF; false at the end of the text.
bool HexImage::NextLine(std::string_view& line) {
    if (position >= text.size()) return false;
    const size_t end = std::min(text.find('\n', position), text.size());
    line = text.substr(position, end - position);
    position = end + 1;
    return true;
}

uint16_t HexImage::ReadRecord(uint8_t* record) {
    std::string_view digits;
    if (!NextLine(digits)) return 0;
    if (digits.empty() || digits[0] != ':') return 0;
    digits.remove_prefix(1);
    // The texts end their lines with CR LF; a line without the CR keeps all its digits.
    if (!digits.empty() && digits.back() == '\r') digits.remove_suffix(1);

    // A colon alone, or more digits than the longest record holds, is no record: nothing is
    // written, and the reading ends there as at any other line that is not a record.
    const size_t count = (digits.size() + 1) / 2;
    if (count == 0 || count > kMaxRecordBytes) return 0;

    for (size_t i = 0; i < count; ++i) {
        record[i] = PairValue(digits.substr(2 * i, 2));
    }
    ++recordsRead;
    return static_cast<uint16_t>(count);
}

bool HexImage::Rewind() {
    position = 0;
    recordsRead = 0;
    return true;
}

void HexImage::Parse() {
    Rewind();
    // The data records in program flash, in order: a later one over an earlier one wins, as on
    // the device.
    struct Piece {
        uint32_t address;
        size_t offset;  // in bytes
        uint8_t length;
    };
    std::vector<Piece> pieces;
    std::vector<uint8_t> bytes;
    uint32_t upper = 0;
    uint32_t low = 0xFFFFFFFF;
    uint32_t high = 0;
    std::array<uint8_t, kMaxRecordBytes> record{};
    for (uint16_t count; (count = ReadRecord(record.data())) != 0;) {
        // A record shorter than its own fields say is left out.
        if (count < kRecordHeaderBytes) continue;
        const uint8_t n = record[0];
        const uint32_t offset = record[1] << 8 | record[2];
        const uint8_t type = record[3];
        const uint8_t* data = record.data() + kRecordHeaderBytes;
        const bool hasAddressWord = count >= kRecordHeaderBytes + 2;
        if (type == kRecordData) {
            if (count < kRecordHeaderBytes + n) continue;
            const uint32_t address = (upper + offset) | kPhysicalToDevice;
            // Boot flash, and anything else outside program flash, is streamed but not part of
            // the program-flash range.
            if (address < kFlashBase || address >= kBootFlashBase ||
                address + n > kFlashBase + kFlashSize) {
                continue;
            }
            pieces.push_back({address, bytes.size(), n});
            bytes.insert(bytes.end(), data, data + n);
            low = std::min(low, address);
            high = std::max(high, address + n);
        } else if (type == kRecordSegmentAddress) {
            if (hasAddressWord) upper = (data[0] * 256u + data[1]) * 16u;
        } else if (type == kRecordLinearAddress) {
            if (hasAddressWord) upper = (data[0] * 256u + data[1]) * 65536u;
        } else {
            upper = 0;
        }
    }

    // Without a data record in program flash there is no range to check.
    std::vector<uint8_t> span;
    if (low <= high) {
        startAddress = low - low % 4;
        // The end gets its remainder modulo 4 added once, not rounded up to a multiple of 4 (the
        // images carried all end on one); the range never reaches past the end of program flash.
        const uint32_t end = std::min(high + high % 4, kFlashBase + kFlashSize);
        length = end - startAddress;
        // Gaps between records count as the erased flash they will be on the device.
        span.assign(length, 0xFF);
        for (const Piece& piece : pieces)
            std::copy_n(bytes.begin() + std::ptrdiff_t(piece.offset), piece.length,
                        span.begin() + (piece.address - startAddress));
        crc = Crc16(span.data(), length);
        // What the records wrote, without the bytes that round the range up.
        span.resize(high - startAddress);
    }
    ReadInfoText(span);
}

// The info text ends at its NUL, or where the image's data ends: the erased flash after it holds
// no text.
void HexImage::ReadInfoText(const std::vector<uint8_t>& span) {
    if (resourceId == kBootloaderImageId) {
        version = kCarriedBootloaderVersion;
        return;
    }
    if (kInfoTextAddress < startAddress || kInfoTextAddress >= startAddress + span.size()) return;
    const auto text = span.begin() + (kInfoTextAddress - startAddress);
    infoText.assign(text, std::find(text, span.end(), uint8_t(0)));
    ApplyInfoTokens(infoText, version, system, manufacturer);
}

}  // namespace hexlift
