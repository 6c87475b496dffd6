// HexImage on small texts: reading records, the parse into the scratch image, range and CRC, and
// the malformed input that must never write outside the scratch image or the record buffer.
#include "images/hex_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "device/crc16.h"
#include "sim/hex_writer.h"

namespace hexlift {
namespace {

// Lines joined with CR LF, each one ended, as the images carried are.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class HexImageTest : public testing::Test {
  protected:
    // Joins the records from where the image stands, so callers rewind first. maxRecords bounds
    // the loop: a reader that never reported its end would fail the size checks instead of hanging
    // the test.
    std::vector<uint8_t> ReadAll(HexImage& image, size_t maxRecords = 8) {
        std::vector<uint8_t> all;
        uint8_t record[kMaxRecordBytes];
        for (size_t i = 0; i < maxRecords; ++i) {
            const uint16_t count = image.ReadRecord(record);
            if (count == 0) break;
            all.insert(all.end(), record, record + count);
        }
        return all;
    }
};

// Empty bytes mean that the line is no record: ReadRecord returns 0 and recordsRead stays at 0.
struct RecordCase {
    const char* name;
    const char* text;
    std::vector<uint8_t> bytes;
};

class ReadRecordTest : public HexImageTest, public testing::WithParamInterface<RecordCase> {};

TEST_P(ReadRecordTest, ConvertsTheLineAndThenStops) {
    HexImage image(155, GetParam().text);
    ASSERT_TRUE(image.Rewind());
    uint8_t record[kMaxRecordBytes];
    const uint16_t count = image.ReadRecord(record);
    EXPECT_EQ(std::vector<uint8_t>(record, record + count), GetParam().bytes);
    EXPECT_EQ(image.recordsRead, count ? 1u : 0u);
    // The text has a single line, so a second read finds nothing, whether or not the first one
    // gave a record.
    EXPECT_EQ(image.ReadRecord(record), 0u);
}

// Digits are taken in pairs, and a pair counts up to its first character that is no hex digit:
// "1G", "G1" and "zz" give 01, 00 and 00. A last digit without a partner is a byte of its own, so
// "ABC" gives AB 0C.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadRecordTest,
    testing::Values(RecordCase{"EndOfFile", ":00000001FF\r\n", {0x00, 0x00, 0x00, 0x01, 0xFF}},
                    // A line without CR keeps its last digit.
                    RecordCase{"NoCr", ":00000001FF", {0x00, 0x00, 0x00, 0x01, 0xFF}},
                    RecordCase{"LowerCase", ":0aff\r\n", {0x0A, 0xFF}},
                    RecordCase{"LeadingDigitsCount", ":1GG1zz\r\n", {0x01, 0x00, 0x00}},
                    RecordCase{"OddDigit", ":ABC\r\n", {0xAB, 0x0C}},
                    RecordCase{"NoColon", "00000001FF\r\n", {}}, RecordCase{"Empty", "\r\n", {}},
                    RecordCase{"ColonAlone", ":", {}}, RecordCase{"ColonAndCr", ":\r\n", {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(HexImageTest, AnOverlongLineIsNoRecordAndWritesNothing) {
    // Both members are byte arrays, so the guard starts right behind the record and takes the
    // first byte written past its end.
    struct {
        uint8_t record[kMaxRecordBytes];
        uint8_t guard[16];
    } buffer;
    std::fill(std::begin(buffer.guard), std::end(buffer.guard), 0x5A);

    // 260 bytes is the longest record; one digit more is no record.
    HexImage longest(155, ":" + std::string(2 * kMaxRecordBytes, '1') + "\r\n");
    longest.Rewind();
    EXPECT_EQ(longest.ReadRecord(buffer.record), kMaxRecordBytes);
    HexImage overlong(155, ":" + std::string(2 * kMaxRecordBytes + 1, '2') + "\r\n");
    overlong.Rewind();
    EXPECT_EQ(overlong.ReadRecord(buffer.record), 0u);
    EXPECT_EQ(overlong.recordsRead, 0u);
    // Still the first byte of the longest record: had the overlong line been converted before it
    // was refused, this would be 0x22.
    EXPECT_EQ(buffer.record[0], 0x11);
    EXPECT_TRUE(std::all_of(std::begin(buffer.guard), std::end(buffer.guard),
                            [](uint8_t b) { return b == 0x5A; }));
}

// A last line without CR LF counts as a line, and so does a blank one, but an empty text has none.
TEST_F(HexImageTest, LinesAreCountedUpToTheTextsEnd) {
    EXPECT_EQ(HexImage(155, "").lineCount, 0u);
    EXPECT_EQ(HexImage(155, ":00000001FF\r\n").lineCount, 1u);
    EXPECT_EQ(HexImage(155, ":0000\r\n:00000001FF").lineCount, 2u);
    EXPECT_EQ(HexImage(155, "\r\n\r\n\r\n").lineCount, 3u);
    // A NUL ends the text as the resource's size does.
    EXPECT_EQ(HexImage(155, std::string_view(":0000\r\n\0:0000\r\n", 15)).lineCount, 1u);
}

// HexRecordLine takes the type first and then the offset. The data covers 0x7180 to 0x7183 and
// 0x7188 to 0x718B, so the range is 12 bytes long, and the four without a record enter the CRC as
// 0xFF. recordsRead counts the address and end-of-file records too.
TEST_F(HexImageTest, RecordsLandAtTheirDeviceAddressAndGapsCountAsErased) {
    const std::string text =
        Lines({LinearAddressLine(0x1D00), HexRecordLine(0, 0x7180, {0x11, 0x22, 0x33, 0x44}),
               HexRecordLine(0, 0x7188, {0x55, 0x66, 0x77, 0x88}), HexRecordLine(1, 0x0000, {})});
    HexImage image(155, text);
    EXPECT_EQ(image.startAddress, 0x9D007180u);
    EXPECT_EQ(image.length, 12u);
    const uint8_t expected[] = {0x11, 0x22, 0x33, 0x44, 0xFF, 0xFF,
                                0xFF, 0xFF, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(image.crc, Crc16(expected, sizeof expected));
    EXPECT_EQ(image.recordsRead, 4u);
}

// The first image puts 5, 6, 7 and 8 at offsets 4 to 7, which the second leaves open. Anything
// left over from the first parse would change the second CRC.
TEST_F(HexImageTest, EachParseStartsFromErasedFlash) {
    HexImage first(155, Lines({LinearAddressLine(0x1D00),
                               HexRecordLine(0, 0x0000, {1, 2, 3, 4, 5, 6, 7, 8})}));
    HexImage second(155, Lines({LinearAddressLine(0x1D00), HexRecordLine(0, 0x0000, {1, 2, 3, 4}),
                                HexRecordLine(0, 0x0008, {9, 9, 9, 9})}));
    const uint8_t expected[] = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF, 9, 9, 9, 9};
    EXPECT_EQ(second.crc, Crc16(expected, sizeof expected));
}

// Start and length are both 0 when no data record counts towards the range.
struct RangeCase {
    const char* name;
    std::string text;
    uint32_t startAddress;
    uint32_t length;
};

class RangeTest : public HexImageTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(RangeTest, CoversTheDataRecordsInProgramFlash) {
    HexImage image(155, GetParam().text);
    EXPECT_EQ(image.startAddress, GetParam().startAddress);
    EXPECT_EQ(image.length, GetParam().length);
    if (image.length == 0) {
        EXPECT_EQ(image.crc, 0u);
    }
}

// The range runs from the lowest data address, rounded down to a multiple of 4, to the highest end
// plus that end's remainder. In StartRoundsDown 0x0182 becomes 0x0180 and the end is 0x6C58, which
// makes 0x6AD8. In EndRemainderAdded the end 0x6C5A gains 2, which makes 0x6ADC. In
// EndRemainderAtTheLastByte 0x1D4FFFFF would gain 3, but the range stops at 0x1D500000 and is 4
// long. A record that reaches past that address is left out whole, not cut.
INSTANTIATE_TEST_SUITE_P(
    Texts, RangeTest,
    testing::Values(
        RangeCase{"StartRoundsDown",
                  Lines({LinearAddressLine(0x1D00), HexRecordLine(0, 0x0182, {1, 2}),
                         HexRecordLine(0, 0x6C54, {1, 2, 3, 4})}),
                  0x9D000180, 0x6AD8},
        // The end's remainder modulo 4 is added once, not rounded up.
        RangeCase{"EndRemainderAdded",
                  Lines({LinearAddressLine(0x1D00), HexRecordLine(0, 0x0180, {1, 2, 3, 4}),
                         HexRecordLine(0, 0x6C56, {1, 2, 3, 4})}),
                  0x9D000180, 0x6ADC},
        RangeCase{"RecordsInAnyOrder",
                  Lines({LinearAddressLine(0x1D01), HexRecordLine(0, 0x0000, {1, 2, 3, 4}),
                         LinearAddressLine(0x1D00), HexRecordLine(0, 0x8000, {5, 6, 7, 8})}),
                  0x9D008000, 0x8004},
        RangeCase{"BootFlashIsLeftOut",
                  Lines({LinearAddressLine(0x1FC0),
                         HexRecordLine(0, 0x0BF0, std::vector<uint8_t>(16, 0))}),
                  0, 0},
        // A segment address replaces the linear one; 0x10000 lies below program flash.
        RangeCase{"SegmentAddress",
                  Lines({LinearAddressLine(0x1D00), HexRecordLine(0x02, 0, {0x10, 0x00}),
                         HexRecordLine(0, 0x0000, {1, 2, 3, 4})}),
                  0, 0},
        RangeCase{"OtherTypesResetTheUpperAddress",
                  Lines({LinearAddressLine(0x1D00), HexRecordLine(0x05, 0, {0, 0, 0, 0}),
                         HexRecordLine(0, 0x0000, {1, 2, 3, 4})}),
                  0, 0},
        RangeCase{"BelowProgramFlash",
                  Lines({LinearAddressLine(0x0000), HexRecordLine(0, 0x0000, {1, 2, 3, 4})}), 0, 0},
        RangeCase{"ReachingPastProgramFlash",
                  Lines({LinearAddressLine(0x1D4F),
                         HexRecordLine(0, 0xFFF8, std::vector<uint8_t>(16, 0))}),
                  0, 0},
        RangeCase{"AboveProgramFlash",
                  Lines({LinearAddressLine(0x1D50), HexRecordLine(0, 0x0000, {1, 2, 3, 4})}), 0, 0},
        // The range stops at the end of program flash even with an end remainder.
        RangeCase{"EndRemainderAtTheLastByte",
                  Lines({LinearAddressLine(0x1D4F), HexRecordLine(0, 0xFFFC, {1, 2, 3})}),
                  0x9D4FFFFC, 4},
        // Fewer data bytes than the record's count says.
        RangeCase{"ShortRecord", Lines({LinearAddressLine(0x1D00), ":10000000AB"}), 0, 0},
        RangeCase{"NoRecords", Lines({":00000001FF"}), 0, 0},
        // A line that is no record ends the parse: what follows stays out.
        RangeCase{"BlankLineEndsTheParse",
                  Lines({LinearAddressLine(0x1D00), HexRecordLine(0, 0x0100, {1, 2, 3, 4}), "",
                         HexRecordLine(0, 0x0200, {1, 2, 3, 4})}),
                  0x9D000100, 4}),
    [](const auto& info) { return info.param.name; });

// lineCount covers the whole text, while reading stops at the blank line: one record of 4 data
// bytes and 5 others makes 9. The second pass must give the same, so Rewind has to restore the
// position as well as the count.
TEST_F(HexImageTest, ABlankLineEndsStreamingAndRewindStartsAgain) {
    HexImage image(
        155, Lines({HexRecordLine(0, 0x0100, {1, 2, 3, 4}), "", HexRecordLine(0, 0x0200, {5})}));
    EXPECT_EQ(image.lineCount, 3u);
    ASSERT_TRUE(image.Rewind());
    EXPECT_EQ(ReadAll(image).size(), 9u);
    EXPECT_EQ(image.recordsRead, 1u);
    ASSERT_TRUE(image.Rewind());
    EXPECT_EQ(image.recordsRead, 0u);
    EXPECT_EQ(ReadAll(image).size(), 9u);
}

TEST_F(HexImageTest, InfoTextIsReadFromItsAddressExceptForTheBootloader) {
    const std::string info = "System=X1 Version=2.0";
    std::vector<uint8_t> data(info.begin(), info.end());
    data.push_back(0);
    // Stands behind the NUL, so it would show in infoText if the reading did not stop there.
    data.push_back('!');
    const std::string text = Lines({LinearAddressLine(0x1D00), HexRecordLine(0, 0x8000, data)});

    HexImage firmware(155, text);
    EXPECT_EQ(firmware.infoText, info);
    EXPECT_EQ(firmware.version, "2.0");
    EXPECT_EQ(firmware.system, "X1");
    // The text has no Manufacturer token, so the field stays empty.
    EXPECT_EQ(firmware.manufacturer, "");

    // The same text under id 161 is not read at all: the version is "1.2" whatever the data says,
    // and the other fields stay empty.
    HexImage bootloader(161, text);
    EXPECT_EQ(bootloader.infoText, "");
    EXPECT_EQ(bootloader.version, "1.2");
    EXPECT_EQ(bootloader.system, "");
    EXPECT_EQ(bootloader.manufacturer, "");

    // A NUL as the first byte makes the text empty, so the bytes after it set no field.
    HexImage noText(157,
                    Lines({LinearAddressLine(0x1D00), HexRecordLine(0, 0x8000, {0, 1, 2, 3})}));
    EXPECT_EQ(noText.infoText, "");
    EXPECT_EQ(noText.version, "");

    // Without its NUL the text ends with the image's data: the erased flash after it is no text.
    const std::string unended = "Version=3.0";
    HexImage lastWords(155, Lines({LinearAddressLine(0x1D00),
                                   HexRecordLine(0, 0x8000, {unended.begin(), unended.end()})}));
    // Compared whole, so that a single 0xFF taken from behind the data would fail here.
    EXPECT_EQ(lastWords.infoText, unended);
    EXPECT_EQ(lastWords.version, "3.0");
}

}  // namespace
}  // namespace hexlift
