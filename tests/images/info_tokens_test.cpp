/*
 * Runs ApplyInfoTokens over small texts and compares the three strings it changes in place, so
 * that each case shows both what a text sets and what it leaves alone.
 */
#include <gtest/gtest.h>

#include "images/hex_image.h"

namespace hexlift {
namespace {

// An expected "v", "s" or "m" means the field was not touched; an empty string means it was set to
// nothing.
struct TokenCase {
    const char* text;
    const char* version;
    const char* system;
    const char* manufacturer;
};

class InfoTokensTest : public testing::TestWithParam<TokenCase> {};

// Fields start as "v", "s" and "m" so that a keyword no token carries shows as left alone.
TEST_P(InfoTokensTest, SetsTheFieldsItsKeywordTokensName) {
    std::string version = "v", system = "s", manufacturer = "m";
    ApplyInfoTokens(GetParam().text, version, system, manufacturer);
    EXPECT_EQ(version, GetParam().version);
    EXPECT_EQ(system, GetParam().system);
    EXPECT_EQ(manufacturer, GetParam().manufacturer);
}

// A keyword must match in case and open its token, and the last match wins. The value runs from
// the first "=" to the next white space, so "System==" gives "=".
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoTokensTest,
    testing::Values(TokenCase{"System=R482 Version=1.4_161207 Manufacturer=Quenzel", "1.4_161207",
                              "R482", "Quenzel"},
                    TokenCase{"", "v", "s", "m"}, TokenCase{"  \t\r\n\v\f ", "v", "s", "m"},
                    TokenCase{"\tVersion=2\r\nSystem=X\v\fManufacturer=Y  ", "2", "X", "Y"},
                    TokenCase{"xVersion=1 version=2 VERSION=3 Version", "v", "s", "m"},
                    TokenCase{"Version=", "", "s", "m"},
                    TokenCase{"Version=1 Version=2", "2", "s", "m"},
                    TokenCase{"Version=a=b System==", "a=b", "=", "m"},
                    TokenCase{"Manufacturer=Quenzel", "v", "s", "Quenzel"}));

}  // namespace
}  // namespace hexlift
