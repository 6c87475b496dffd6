#include <gtest/gtest.h>

#include "device/device_facts.h"
#include "images/hex_image.h"
#include "pages/control_ids.h"
#include "tests/pages/page_fixture.h"

namespace hexlift {
namespace {

using namespace ids::finish;

class FinishPageTest : public PageTest {
  protected:
    // The session identifies the device and decides its plan, as the connect page has it do;
    // the pages before this one are not shown here.
    void Identify() {
        sheet.session.RemoveObserver(sheet.connectPage);
        sheet.session.RemoveObserver(sheet.programmingPage);
        sheet.session.StartSearch();
        ASSERT_TRUE(loop.RunUntil(
            [&] { return sheet.session.searchState() == SearchState::Connected; }, 30000));
    }
    // The finish page reached with the verdict the session gave.
    void ShowFinish() {
        shell.Start();
        shell.Activate(page);
        loop.RunFor(2000);
    }
    CFinish& page = sheet.finishPage;
};

// A current device: the verdict is given as the finish page comes, and the device is started.
TEST_F(FinishPageTest, ShowsTheVerdictAndStartsTheDeviceOnce) {
    device.FactoryProgram(FindEmbeddedResource("Textfile", kFirmwareImageId));
    Identify();
    const size_t before = device.Commands().size();
    ShowFinish();
    EXPECT_EQ(shell.Caption(), "R-482-6 Firmware Upgrader - Finished");
    EXPECT_EQ(shell.Text(page, kVerdictLabel), "Congratulations!\nUpgrade was not necessary.");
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
    EXPECT_EQ(device.Commands().size(), before + 1);
    EXPECT_EQ(device.Mode(), SimMode::Application);
    // Cancel confirmed now closes the wizard like Finish; the command has already gone out.
    EXPECT_TRUE(shell.PressCancel(true));
    EXPECT_TRUE(shell.Ended());
    EXPECT_EQ(CommandsReceived(CmdJumpToApp), 1);
}

// The device unplugged once its erase began: the erase fails, and nothing more goes to it.
TEST_F(FinishPageTest, AfterFailureSendsNothingAndTheDeviceStaysInItsBootloader) {
    Identify();
    sheet.session.StartRun();
    ASSERT_TRUE(
        loop.RunUntil([&] { return sheet.session.state() == ProgrammingStep::Erasing; }, 30000));
    device.Unplug();
    ASSERT_TRUE(
        loop.RunUntil([&] { return sheet.session.verdict().kind == VerdictKind::Failed; }, 60000));
    const size_t before = device.Commands().size();
    ShowFinish();
    EXPECT_EQ(shell.Text(page, kVerdictLabel), "Sorry!\nThe upgrade was not successful.");
    EXPECT_EQ(shell.Text(page, kHintLabel), kEraseHint);
    EXPECT_EQ(device.Commands().size(), before);
    EXPECT_EQ(CommandsReceived(CmdJumpToApp), 0);
    EXPECT_TRUE(shell.PressFinish());
    EXPECT_TRUE(shell.Finished());
}

}  // namespace
}  // namespace hexlift
