// The pages' coloured texts on the desktop's palette, light or dark.
#include "shell/qt/legible_colour.h"

#include <gtest/gtest.h>

namespace hexlift {
namespace {

const QColor kRed(255, 0, 0);           // the warning and a failed step
const QColor kGreen(59, 187, 8);        // a connection and a step that succeeded
const QColor kLight(0xEF, 0xEF, 0xEF);  // the usual light dialog face
const QColor kDark(0x35, 0x35, 0x35);   // a dark theme's window

TEST(LegibleColour, ContrastFollowsTheWcagFormula) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(kRed, Qt::white), 4.0, 0.01);  // a well-known reference value
    EXPECT_NEAR(ContrastRatio(kRed, Qt::white), ContrastRatio(Qt::white, kRed), 1e-9);
}

// Every coloured text of the pages reads on a light and a dark face, keeps its hue (a red stays
// red, a green green) and moves no further than it must.
TEST(LegibleColour, EachPageColourReadsOnLightAndDarkInItsOwnHue) {
    for (const QColor& background : {kLight, QColor(Qt::white), kDark, QColor(0x1E, 0x1E, 0x1E)}) {
        for (const QColor& wanted : {kRed, kGreen}) {
            SCOPED_TRACE(background.name().toStdString() + " " + wanted.name().toStdString());
            QColor drawn = LegibleOn(wanted, background);
            EXPECT_GE(ContrastRatio(drawn, background), kLegibleContrast);
            EXPECT_NEAR(drawn.toHsl().hslHue(), wanted.toHsl().hslHue(), 2);
            if (drawn == wanted) continue;
            QColor oneStepBack = QColor::fromHsl(
                drawn.toHsl().hslHue(), drawn.toHsl().hslSaturation(),
                drawn.toHsl().lightness() + (ContrastRatio(Qt::black, background) > 10 ? 1 : -1));
            EXPECT_LT(ContrastRatio(oneStepBack, background), kLegibleContrast);
        }
    }
}

TEST(LegibleColour, AColourThatAlreadyReadsIsDrawnAsAsked) {
    EXPECT_EQ(LegibleOn(QColor(0x80, 0, 0), Qt::white), QColor(0x80, 0, 0));
    EXPECT_EQ(LegibleOn(kGreen, Qt::black), kGreen);
    EXPECT_EQ(LegibleOn(Qt::black, kLight), QColor(Qt::black));
}

}  // namespace
}  // namespace hexlift
