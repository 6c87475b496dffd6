/*
 * Drives the information page through the headless shell. The fixture starts the wizard and
 * presses Next once, so both tests begin on this page, each with a new sheet and device. One test
 * pins caption, wording, fonts and colours; the other follows the confirm box, whose state decides
 * whether Next is enabled, on to the connect page.
 */
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "tests/pages/page_fixture.h"

namespace hexlift {
namespace {

using namespace ids::information;

class InformationPageTest : public PageTest {
  protected:
    void SetUp() override {
        shell.Start();
        // The ASSERT is fatal, and after a fatal failure here gtest skips the test body, so no
        // test runs on the wrong page.
        ASSERT_TRUE(shell.PressNext());
    }
    CInformation& page = sheet.informationPage;
};

TEST_F(InformationPageTest, ShowsTheInstructionsAndTheRedWarningInBoldNine) {
    EXPECT_EQ(shell.CurrentPage(), &page);
    EXPECT_EQ(shell.Caption(), "R-482-6 Firmware Upgrader - Information");
    // A hex escape swallows every hex digit that follows it. The S after \x84 and the space after
    // \x93 end the escapes; a letter from A to F there would need a split literal.
    EXPECT_EQ(
        shell.Text(page, kInstructionsLabel),
        "This program can be used to upgrade the firmware of your Quenzel R-482-6 Trigger "
        "Sequencer.\n\nTo perform the upgrade the R-482-6 must be connected to your PC using an "
        "USB cable and put into the bootloader mode by doing the following steps:\n\n  1. "
        "Power-off your R-482-6\n  2. Press the \x84SHIFT\x93 button of your R-482-6 (bottom "
        "right)\n  3. Power-on your R-482-6 while keep the R-482-6's \x84SHIFT\x93 button pressed");
    EXPECT_EQ(shell.Text(page, kWarningLabel),
              "Please do NOT power-off your R-482-6 during the upgrade!\nYou will be informed when "
              "the update is finished.\n\nTo exit the bootloader mode after the upgrade simply "
              "power-off and power-on your R-482-6.");
    EXPECT_EQ(shell.Text(page, kConfirmCheck), "Ok,  I understand this. Let us proceed!");
    for (int id : {kInstructionsLabel, kWarningLabel, kConfirmCheck})
        EXPECT_EQ(shell.Font(page, id), (FontSpec{"Arial Bold", 9})) << id;
    EXPECT_EQ(shell.TextColour(page, kWarningLabel), Rgb(255, 0, 0));
    EXPECT_EQ(shell.TextColour(page, kInstructionsLabel), kDefaultTextColour);
    EXPECT_EQ(shell.TextColour(page, kConfirmCheck), kDefaultTextColour);
}

TEST_F(InformationPageTest, NextOnlyWhileTheBoxIsTickedAsOftenAsItChanges) {
    EXPECT_FALSE(shell.Checked(page, kConfirmCheck));
    EXPECT_FALSE(shell.Buttons().nextEnabled);
    EXPECT_TRUE(shell.Buttons().cancelEnabled);
    // Each pass clicks twice, so after three passes the box is unticked again and the single click
    // further down leaves it ticked for the new activation.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shell.Click(kConfirmCheck));
        EXPECT_TRUE(shell.Buttons().nextEnabled);
        ASSERT_TRUE(shell.Click(kConfirmCheck));
        EXPECT_FALSE(shell.Buttons().nextEnabled);
        EXPECT_FALSE(shell.PressNext());
    }
    EXPECT_FALSE(shell.Buttons().backEnabled || shell.Buttons().finishShown);
    // A new activation keeps the box as it is and asks for the matching buttons.
    shell.Click(kConfirmCheck);
    shell.Activate(page);
    EXPECT_TRUE(shell.Checked(page, kConfirmCheck));
    EXPECT_TRUE(shell.Buttons().nextEnabled);
    EXPECT_TRUE(shell.PressNext());
    EXPECT_EQ(shell.CurrentPage(), &sheet.connectPage);
}

}  // namespace
}  // namespace hexlift
