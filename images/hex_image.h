#pragma once
// One embedded Intel HEX image: its records handed out one at a time as raw bytes, the flash range
// it occupies with the CRC the device's flash will show after programming, and its info text.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_facts.h"

namespace hexlift {

inline constexpr size_t kMaxRecordBytes = 260;  // the longest record Intel HEX allows

// A record as bytes: count, address high, address low, type, the data, the checksum. The types
// the images hold: data, the end, and the two that set the upper address bits of what follows.
inline constexpr uint16_t kRecordHeaderBytes = 4;
enum HexRecordType : uint8_t {
    kRecordData = 0x00,
    kRecordEndOfFile = 0x01,
    kRecordSegmentAddress = 0x02,
    kRecordLinearAddress = 0x04,
};

class HexImage {
  public:
    // Looks up resource type "Textfile" with this id among the embedded texts and loads it.
    explicit HexImage(uint32_t resourceId);
    // Loads the given text as if it were resource resourceId (tests, fuzzing).
    HexImage(uint32_t resourceId, std::string_view text);

    // Converts the next line into bytes at record[0...]; returns the count, checksum included.
    // 0 at the end of the text or for a line that is not a record. record holds kMaxRecordBytes.
    uint16_t ReadRecord(uint8_t* record);
    // The next ReadRecord starts again at the first line; recordsRead is 0. Always true.
    bool Rewind();

    uint32_t resourceId = 0;
    uint32_t lineCount = 0;
    std::atomic<uint32_t> recordsRead{0};  // read by the progress display without a lock
    uint32_t startAddress = 0;
    uint32_t length = 0;
    // The last address the image writes (its first for an image without data).
    uint32_t LastAddress() const { return startAddress + (length ? length - 1 : 0); }
    uint16_t crc = 0;
    std::string infoText;
    std::string version;
    std::string system;
    std::string manufacturer;

  private:
    // The range, its CRC and the info text, from the records alone.
    void Parse();
    // span: the image's data as the device's flash will hold it, from startAddress.
    void ReadInfoText(const std::vector<uint8_t>& span);

    void Load(std::string_view whole);
    bool NextLine(std::string_view& line);

    std::string ownedText;  // a text that was given, not embedded
    std::string_view text;  // what the records are read from
    size_t position = 0;    // of the next line in text
};

// The info-text token rule: white-space separated tokens; "Version=", "System=" and
// "Manufacturer=" tokens set the field to the rest after the first "="; others are ignored.
void ApplyInfoTokens(std::string_view text, std::string& version, std::string& system,
                     std::string& manufacturer);

// The embedded texts, found by type name and numeric id (on Windows, as the platform's
// FindResource finds them); empty when there is none.
std::string_view FindEmbeddedResource(std::string_view type, uint32_t id);

}  // namespace hexlift
