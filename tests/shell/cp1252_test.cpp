#include "shell/qt/cp1252.h"

#include <gtest/gtest.h>

namespace hexlift {
namespace {

TEST(FromCp1252, MapsEveryByteToTheCharacterTheCodePageMeans) {
    struct Case {
        const char* bytes;
        char16_t expected;
    };
    const Case cases[] = {
        {"A", u'A'},         {"\x80", u'\u20AC'}, {"\x84", u'\u201E'}, {"\x93", u'\u201C'},
        {"\x99", u'\u2122'}, {"\x9F", u'\u0178'}, {"\x81", u'\u0081'}, {"\xA0", u'\u00A0'},
        {"\xE4", u'\u00E4'}, {"\xFF", u'\u00FF'}, {"\t", u'\t'},
    };
    for (const Case& c : cases) {
        QString text = FromCp1252(c.bytes);
        ASSERT_EQ(text.size(), 1) << int(static_cast<unsigned char>(c.bytes[0]));
        EXPECT_EQ(text[0].unicode(), c.expected) << int(static_cast<unsigned char>(c.bytes[0]));
        EXPECT_EQ(ToCp1252(text), c.bytes) << "back";
    }
    EXPECT_EQ(ToCp1252(QString::fromUtf8("\u2192")), "?");  // an arrow is not in the code page
}

TEST(FromCp1252, DeviceTextsAreNeverReadAsUtf8) {
    // "Gerät" as the device would send it, and the same word's UTF-8 bytes taken as code page
    // 1252: each byte one character, no replacement characters, nothing merged.
    EXPECT_EQ(FromCp1252("Ger\xE4t"), QString::fromUtf8("Ger\u00E4t"));
    EXPECT_EQ(FromCp1252("Ger\xC3\xA4t"), QString::fromUtf8("Ger\u00C3\u00A4t"));
    EXPECT_EQ(FromCp1252("Press the \x84SHIFT\x93 button\n"),
              QString::fromUtf8("Press the \u201ESHIFT\u201C button\n"));
    EXPECT_EQ(FromCp1252(std::string_view("a\0b", 3)).size(), 3);
}

}  // namespace
}  // namespace hexlift
