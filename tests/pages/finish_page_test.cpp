#include <gtest/gtest.h>

#include "images/hex_image.h"
#include "pages/control_ids.h"
#include "tests/pages/page_fixture.h"

namespace hexlift {
namespace {

using namespace ids::finish;

class FinishPageTest : public PageTest {
  protected:
    // The finish page reached directly, with the verdict the earlier pages would have left.
    // The device holds a firmware it can start.
    void Finish(bool succeeded, const std::string& verdict, const std::string& hint) {
        device.FactoryProgram(FindEmbeddedResource("Textfile", 155));
        ConnectLink();
        sheet.session.context.upgradeSucceeded = succeeded;
        sheet.session.context.finishStatusText = verdict;
        sheet.session.context.finishInfoText = hint;
        shell.Start();
        shell.Activate(page);
        loop.RunFor(2000);
    }
    CFinish& page = sheet.finishPage;
};

TEST_F(FinishPageTest, AfterSuccessShowsTheVerdictAndStartsTheDeviceOnce) {
    Finish(true, "Congratulations!\nThe upgrade was successful.",
           "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!");
    EXPECT_EQ(shell.Caption(), "R-482-6 Firmware Upgrader - Finished");
    EXPECT_EQ(shell.Text(page, kVerdictLabel), "Congratulations!\nThe upgrade was successful.");
    EXPECT_EQ(shell.Text(page, kHintLabel),
              "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!");
    EXPECT_EQ(shell.Font(page, kVerdictLabel), (FontSpec{"Arial Bold", 15}));
    EXPECT_EQ(shell.Font(page, kHintLabel), (FontSpec{"Arial Bold", 9}));
    EXPECT_EQ(shell.Control(page, kVerdictLabel).layout.align, Align::Center);
    EXPECT_EQ(shell.Control(page, kHintLabel).layout.align, Align::Center);
    const WizardButtonState& buttons = shell.Buttons();
    EXPECT_TRUE(buttons.finishShown && buttons.finishEnabled);
    EXPECT_FALSE(buttons.nextShown || buttons.nextEnabled || buttons.backEnabled);
    EXPECT_EQ(CommandsReceived(CmdJumpToApp), 1);
    EXPECT_EQ(device.Commands().size(), 1u);
    EXPECT_EQ(device.Mode(), SimMode::Application);
    // Cancel confirmed now closes the wizard like Finish; the command has already gone out.
    EXPECT_TRUE(shell.PressCancel(true));
    EXPECT_TRUE(shell.Ended());
    EXPECT_EQ(CommandsReceived(CmdJumpToApp), 1);
}

TEST_F(FinishPageTest, AfterFailureSendsNothingAndTheDeviceStaysInItsBootloader) {
    const std::string hint =
        "The was an error during the erase operation.\nMaybe the R-482-6 was disconnected?\n"
        "Please try it again.";
    Finish(false, "Sorry!\nThe upgrade was not successful.", hint);
    EXPECT_EQ(shell.Text(page, kVerdictLabel), "Sorry!\nThe upgrade was not successful.");
    EXPECT_EQ(shell.Text(page, kHintLabel), hint);
    EXPECT_TRUE(device.Commands().empty());
    EXPECT_EQ(device.Mode(), SimMode::Bootloader);
    EXPECT_TRUE(shell.PressFinish());
    EXPECT_TRUE(shell.Finished());
}

}  // namespace
}  // namespace hexlift
