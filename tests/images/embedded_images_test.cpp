// The three images compiled into the program: their figures and the soundness of every record.
#include <gtest/gtest.h>

#include "images/hex_image.h"

namespace hexlift {
namespace {

// What one carried image must parse to. The start address is the one in the records with
// 0x80000000 on top: data at 0x1D007180 gives 0x9D007180.
struct CarriedImage {
    uint32_t id;
    uint32_t lineCount;
    uint32_t startAddress;
    uint32_t length;
    const char* version;
    const char* system;
    const char* manufacturer;
    const char* infoText;
};

class EmbeddedImageTest : public testing::TestWithParam<CarriedImage> {
  protected:
};

TEST_P(EmbeddedImageTest, FiguresMatchTheRelease) {
    const CarriedImage& expected = GetParam();
    HexImage image(expected.id);
    EXPECT_EQ(image.resourceId, expected.id);
    EXPECT_EQ(image.lineCount, expected.lineCount);
    EXPECT_EQ(image.recordsRead, expected.lineCount);  // the parse read every line as a record
    EXPECT_EQ(image.startAddress, expected.startAddress);
    EXPECT_EQ(image.length, expected.length);
    EXPECT_EQ(image.version, expected.version);
    EXPECT_EQ(image.system, expected.system);
    EXPECT_EQ(image.manufacturer, expected.manufacturer);
    EXPECT_EQ(image.infoText, expected.infoText);
}

TEST_P(EmbeddedImageTest, EveryRecordIsSoundAndTheConfigurationWordsAreStreamed) {
    HexImage image(GetParam().id);
    // The constructor's parse has already read the text to its end, so reading again needs a
    // rewind, which also sets recordsRead back to 0.
    ASSERT_TRUE(image.Rewind());
    EXPECT_EQ(image.recordsRead, 0u);

    uint8_t record[kMaxRecordBytes];
    uint32_t upper = 0;
    uint32_t records = 0;
    bool configurationWords = false;
    bool endOfFile = false;
    // ReadRecord returns 0 at the end of the text and also at a line that is no record, so the
    // loop could end early without a failure. The comparison of records with lineCount after it
    // catches that.
    for (uint16_t count; (count = image.ReadRecord(record)) != 0;) {
        ++records;
        SCOPED_TRACE(records);
        ASSERT_FALSE(endOfFile) << "a record after the end-of-file record";
        // record[0] counts the data bytes alone; the count itself, two address bytes, the type and
        // the checksum make the other 5, so 16 data bytes give 21. It is an ASSERT because the
        // code below reads record[3], which a shorter record would not have filled.
        ASSERT_EQ(count, record[0] + 5);
        uint8_t sum = 0;
        // The checksum byte is part of the sum, which must come to 0 modulo 256: 00 00 00 01 FF
        // adds up to 0x100.
        for (uint16_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + record[i]);
        EXPECT_EQ(sum, 0) << "checksum";
        const uint32_t address = upper + (record[1] << 8 | record[2]);
        switch (record[3]) {
            case 0x00:
                EXPECT_TRUE(record[0] == 4 || record[0] == 8 || record[0] == 12 || record[0] == 16);
                EXPECT_EQ(address % 4, 0u);
                // One record must hold all 16 bytes from 0x1FC00BF0 to 0x1FC00BFF. The flag stays
                // set once it is found, whatever records follow.
                configurationWords |= address == 0x1FC00BF0 && record[0] == 16;
                break;
            case 0x04:
                // Holds for the data records that follow, until the next record of this type:
                // bytes 1D 01 give 0x1D010000.
                upper = (record[4] << 8 | record[5]) << 16;
                EXPECT_TRUE(upper == 0 || upper == 0x1D000000 || upper == 0x1D010000 ||
                            upper == 0x1FC00000);
                break;
            case 0x01:
                endOfFile = true;
                break;
            default:
                ADD_FAILURE() << "record type " << int(record[3]);
        }
    }
    EXPECT_TRUE(endOfFile);
    EXPECT_TRUE(configurationWords);
    EXPECT_EQ(records, GetParam().lineCount);
    EXPECT_EQ(image.recordsRead, records);
}

INSTANTIATE_TEST_SUITE_P(
    Carried, EmbeddedImageTest,
    testing::Values(CarriedImage{155, 3931, 0x9D007180, 0xFA00, "1.4_161207", "R482", "Quenzel",
                                 "System=R482 Version=1.4_161207 Manufacturer=Quenzel"},
                    CarriedImage{157, 1717, 0x9D007180, 0x72D8, "100.1", "Bootloader_Agent",
                                 "Quenzel",
                                 "System=Bootloader_Agent Version=100.1 Manufacturer=Quenzel"},
                    CarriedImage{161, 1784, 0x9D000180, 0x6AD8, "1.2", "", "", ""}),
    [](const auto& info) { return std::to_string(info.param.id); });

TEST(EmbeddedImages, AreFoundByTypeAndIdOnly) {
    for (uint32_t id : {155u, 157u, 161u}) {
        const std::string_view text = FindEmbeddedResource("Textfile", id);
        // An ASSERT, since front() on an empty view is undefined. The end-of-file line without its
        // CR LF is 11 characters long, so a longer text holds more than that.
        ASSERT_GT(text.size(), 11u) << id;
        EXPECT_EQ(text.front(), ':');
        EXPECT_TRUE(text.ends_with(":00000001FF\r\n")) << id;
    }
    // Each lookup has one half right: the type with an unknown id, then a known id under another
    // type.
    EXPECT_TRUE(FindEmbeddedResource("Textfile", 136).empty());
    EXPECT_TRUE(FindEmbeddedResource("Bitmap", 155).empty());
}

// An id without a resource is no error: every figure checked here is 0, and the first read already
// reports the end.
TEST(EmbeddedImages, AMissingImageLoadsEmpty) {
    HexImage image(999);
    EXPECT_EQ(image.lineCount, 0u);
    EXPECT_EQ(image.startAddress, 0u);
    EXPECT_EQ(image.length, 0u);
    EXPECT_EQ(image.crc, 0u);
    uint8_t record[kMaxRecordBytes];
    EXPECT_EQ(image.ReadRecord(record), 0u);
}

}  // namespace
}  // namespace hexlift
