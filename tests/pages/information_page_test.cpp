#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "tests/pages/page_fixture.h"

namespace hexlift {
namespace {

using namespace ids::information;

class InformationPageTest : public PageTest {
  protected:
    void SetUp() override {
        frame.Start();
        ASSERT_TRUE(frame.PressNext());
    }
    CInformation& page = sheet.informationPage;
};

TEST_F(InformationPageTest, ShowsTheInstructionsAndTheRedWarningInBoldNine) {
    EXPECT_EQ(frame.CurrentPage(), &page);
    EXPECT_EQ(frame.Caption(), "R-482-6 Firmware Upgrader - Information");
    EXPECT_EQ(
        frame.Text(page, kInstructionsLabel),
        "This program can be used to upgrade the firmware of your Quenzel R-482-6 Trigger "
        "Sequencer.\n\nTo perform the upgrade the R-482-6 must be connected to your PC using an "
        "USB cable and put into the bootloader mode by doing the following steps:\n\n  1. "
        "Power-off your R-482-6\n  2. Press the \x84SHIFT\x93 button of your R-482-6 (bottom "
        "right)\n  3. Power-on your R-482-6 while keep the R-482-6's \x84SHIFT\x93 button pressed");
    EXPECT_EQ(frame.Text(page, kWarningLabel),
              "Please do NOT power-off your R-482-6 during the upgrade!\nYou will be informed when "
              "the update is finished.\n\nTo exit the bootloader mode after the upgrade simply "
              "power-off and power-on your R-482-6.");
    EXPECT_EQ(frame.Text(page, kConfirmCheck), "Ok,  I understand this. Let us proceed!");
    for (int id : {kInstructionsLabel, kWarningLabel, kConfirmCheck})
        EXPECT_EQ(frame.Font(page, id), (FontSpec{"Arial Bold", 9})) << id;
    EXPECT_EQ(frame.TextColour(page, kWarningLabel), Rgb(255, 0, 0));
    EXPECT_EQ(frame.TextColour(page, kInstructionsLabel), kDefaultTextColour);
    EXPECT_EQ(frame.TextColour(page, kConfirmCheck), kDefaultTextColour);
}

TEST_F(InformationPageTest, NextOnlyWhileTheBoxIsTickedAsOftenAsItChanges) {
    EXPECT_FALSE(frame.Checked(page, kConfirmCheck));
    EXPECT_FALSE(frame.Buttons().nextEnabled);
    EXPECT_TRUE(frame.Buttons().cancelEnabled);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(frame.Click(kConfirmCheck));
        EXPECT_TRUE(frame.Buttons().nextEnabled);
        ASSERT_TRUE(frame.Click(kConfirmCheck));
        EXPECT_FALSE(frame.Buttons().nextEnabled);
        EXPECT_FALSE(frame.PressNext());
    }
    EXPECT_FALSE(frame.Buttons().backEnabled || frame.Buttons().finishShown);
    // A new activation keeps the box as it is and asks for the matching buttons.
    frame.Click(kConfirmCheck);
    frame.Activate(page);
    EXPECT_TRUE(frame.Checked(page, kConfirmCheck));
    EXPECT_TRUE(frame.Buttons().nextEnabled);
    EXPECT_TRUE(frame.PressNext());
    EXPECT_EQ(frame.CurrentPage(), &sheet.connectPage);
}

}  // namespace
}  // namespace hexlift
