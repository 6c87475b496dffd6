// The program's wizard on the Windows frame, under Wine on a virtual screen: the real property
// sheet, message loop, timers and worker thread, against a simulated R-482-6 in real time. A
// user thread reads the screen and acts through the system's mouse and keyboard input.
#include <gtest/gtest.h>

#include <string>

#include "app/hexlift_sheet.h"
#include "frame/dialog_units.h"
#include "frame/win32/win32_frame.h"
#include "frame/win32/win32_user.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {
namespace {

constexpr uint16_t kKeyN = 'N';
constexpr int kCancelButtonId = 2;  // the dialog's IDCANCEL
constexpr Colour kGreen = Rgb(59, 187, 8);
constexpr Colour kRed = Rgb(255, 0, 0);
// A bound, not a pause: generous, since a loaded machine draws and delivers input late.
constexpr uint32_t kPageMs = 20000;

constexpr const int* kShiftKey = kShiftKeyInPicture;

class Win32WizardTest : public testing::Test {
  protected:
    Win32WizardTest() {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
    }

    void Run(const std::function<void()>& act) {
        Win32User::RunModal(frame, [&](Win32User&) { act(); });
    }

    bool WaitForText(int id, const std::string& text, uint32_t ms = kPageMs) {
        return me.WaitUntil([&] { return me.Text(id) == text; }, ms);
    }
    bool WaitForTitle(const std::string& title) {
        return me.WaitUntil([&] { return me.Title() == title; }, kPageMs);
    }
    // The focus follows a posted button request, which may still be on its way.
    bool WaitForFocus(int id) {
        return me.WaitUntil([&] { return me.FocusedId() == id; }, kPageMs);
    }
    // A page's button request is posted on its activation: it may follow its title and texts.
    bool WaitForNextDisabled() {
        return me.WaitUntil([&] { return !me.Buttons().nextEnabled; }, kPageMs);
    }
    bool WaitForNext() {
        return me.WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs);
    }

    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    Win32Frame frame;
    CHexliftSheet sheet{{hid, clock, runner, frame, host}};
    Win32User me;  // stateless: the one RunModal hands to the acting thread is alike
};

TEST_F(Win32WizardTest, AWholeUpgradeThroughAllFivePages) {
    PrepareDevice(device, StartingState::OldBootloader);
    device.Unplug();
    const std::string versionLine = "V1.1 (FW: " + sheet.link.FirmwareImageVersion() +
                                    ", BTL: " + sheet.link.BootloaderImageVersion() + ")";
    Run([&] {
        // Welcome: Next only, no Back, no Help; the versions carried.
        ASSERT_TRUE(WaitForText(ids::welcome::kVersionLine, versionLine));
        EXPECT_EQ(me.Title(), "R-482-6 Firmware Upgrader");
        EXPECT_EQ(me.Text(ids::welcome::kTitle), "Firmware Upgrader for Quenzel R-482-6");
        ASSERT_TRUE(WaitForNext());
        WizardButtonState buttons = me.Buttons();
        EXPECT_FALSE(buttons.backEnabled);
        EXPECT_FALSE(buttons.finishShown);
        EXPECT_TRUE(buttons.cancelEnabled);
        EXPECT_FALSE(buttons.helpShown);

        // The expert spot lies on the picture's SHIFT key, and only Shift and a click on it
        // toggle the expert mode.
        std::vector<int> picture = me.ControlRect(ids::welcome::kPicture);
        ASSERT_EQ(picture.size(), 4u);
        const int edge = 1;
        EXPECT_GE(414 - picture[0] - edge, kShiftKey[0]);
        EXPECT_LE(423 - picture[0] - edge, kShiftKey[2]);
        EXPECT_GE(243 - picture[1] - edge, kShiftKey[1]);
        EXPECT_LE(267 - picture[1] - edge, kShiftKey[3]);
        me.ClickAt(418, 255, false);
        me.ClickAt(418, 255, true);
        EXPECT_TRUE(WaitForText(ids::welcome::kVersionLine, versionLine + "\nEXPERT MODE"));
        me.ClickAt(424, 250, true);
        me.ClickAt(418, 242, true);
        EXPECT_EQ(me.Text(ids::welcome::kVersionLine), versionLine + "\nEXPERT MODE");
        me.ClickAt(423, 267, true);
        EXPECT_TRUE(WaitForText(ids::welcome::kVersionLine, versionLine))
            << me.Text(ids::welcome::kVersionLine);

        // Cancel asks; No keeps the page.
        ShownQuestion question;
        ASSERT_TRUE(
            me.AnswerQuestion([&] { ASSERT_TRUE(me.PressCancel()); }, false, question, kPageMs));
        EXPECT_EQ(question.text, "Do you really want to exit?");
        EXPECT_EQ(question.caption, "Exit");
        EXPECT_TRUE(question.questionIcon);
        EXPECT_TRUE(question.yesAndNo);
        EXPECT_EQ(me.Title(), "R-482-6 Firmware Upgrader");
        me.PressKey(kKeyReturn);  // Next is the default button

        // Information: the texts, only the warning in red, Next only with the box ticked, by
        // mouse or by keyboard; the box has the focus when the page shows.
        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Information"));
        EXPECT_EQ(me.Text(ids::information::kInstructionsLabel).substr(0, 60),
                  "This program can be used to upgrade the firmware of your Que");
        EXPECT_NE(
            me.Text(ids::information::kInstructionsLabel).find("Press the \x84SHIFT\x93 button"),
            std::string::npos);
        EXPECT_EQ(me.Text(ids::information::kWarningLabel).substr(0, 56),
                  "Please do NOT power-off your R-482-6 during the upgrade!");
        EXPECT_GT(me.PixelsInColour(ids::information::kWarningLabel, kRed), 20);
        EXPECT_EQ(me.PixelsInColour(ids::information::kInstructionsLabel, kRed), 0);
        EXPECT_EQ(me.Text(ids::information::kConfirmCheck),
                  "Ok,  I understand this. Let us proceed!");
        EXPECT_TRUE(WaitForNextDisabled());
        EXPECT_TRUE(WaitForFocus(ids::information::kConfirmCheck)) << me.FocusedId();
        me.PressKey(kKeySpace);
        ASSERT_TRUE(WaitForNext());
        ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
        EXPECT_TRUE(me.WaitUntil([&] { return !me.Buttons().nextEnabled; }, kPageMs));
        ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
        ASSERT_TRUE(WaitForNext());
        me.PressKey(kKeyN, true);  // the mnemonic of "&Next >"

        // Connect: waiting without the device, connected in green with the plan once plugged.
        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Connect"));
        ASSERT_TRUE(WaitForText(ids::connect::kStatusLabel, "Connecting the R-482-6"));
        EXPECT_TRUE(me.Visible(ids::connect::kProgressBar));
        EXPECT_TRUE(WaitForNextDisabled());
        device.Plug();
        ASSERT_TRUE(WaitForText(ids::connect::kStatusLabel,
                                "Perfect! Your R-482-6 is now successfully connected."));
        ASSERT_TRUE(WaitForNext());
        EXPECT_GT(me.PixelsInColour(ids::connect::kStatusLabel, kGreen), 20);
        EXPECT_FALSE(me.Visible(ids::connect::kProgressBar));
        EXPECT_NE(
            me.Text(ids::connect::kInfoLabel)
                .find("Upgrade bootloader to version:\t" + sheet.link.BootloaderImageVersion()),
            std::string::npos);
        EXPECT_FALSE(me.Buttons().backEnabled);
        EXPECT_TRUE(WaitForFocus(kNextButtonId)) << me.FocusedId();
        me.PressKey(kKeyN, true);

        // Programming: three phases; a Cancel answered No on the way changes nothing.
        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Programming"));
        EXPECT_TRUE(WaitForNextDisabled());
        ASSERT_TRUE(me.WaitUntil(
            [&] {
                return me.Text(ids::programming::kStatus).rfind("2 of 3 (Bootloader): ", 0) == 0;
            },
            60000));
        ASSERT_TRUE(
            me.AnswerQuestion([&] { ASSERT_TRUE(me.PressCancel()); }, false, question, kPageMs));
        ASSERT_TRUE(WaitForText(ids::programming::kStatus, "3 of 3 (Firmware): Done", 90000));
        ASSERT_TRUE(WaitForNext());
        for (int result : ids::programming::kResults) {
            EXPECT_EQ(me.Text(result), "OK");
            EXPECT_GT(me.PixelsInColour(result, kGreen), 10) << result;
        }
        EXPECT_EQ(me.Text(ids::programming::kClosingMessage),
                  "Upgrade was successful. Please press 'Next' to finish the update and start "
                  "your R-482-6.");
        ASSERT_TRUE(me.PressNext());

        // Finish: the verdict, Finish in place of Next, and Return presses it.
        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Finished"));
        EXPECT_EQ(me.Text(ids::finish::kVerdictLabel),
                  "Congratulations!\nThe upgrade was successful.");
        ASSERT_TRUE(me.WaitUntil([&] { return me.Buttons().finishEnabled; }, kPageMs));
        buttons = me.Buttons();
        EXPECT_FALSE(buttons.nextShown);
        EXPECT_FALSE(buttons.backEnabled);
        EXPECT_TRUE(WaitForFocus(kFinishButtonId)) << me.FocusedId();
        me.PressKey(kKeyReturn);
        EXPECT_TRUE(me.WaitUntil([&] { return me.WizardGone(); }, kPageMs));
    });
    EXPECT_EQ(sheet.welcomePage.window, nullptr);
    EXPECT_FALSE(sheet.context.expertMode);
    EXPECT_TRUE(sheet.context.upgradeSucceeded);
    ASSERT_FALSE(device.Commands().empty());
    EXPECT_EQ(device.Commands().back().code, CmdJumpToApp);
}

// A firmware-only run whose device stops answering during the program step: the failed rows in
// red, the one that succeeded in green, and a verdict without the start command.
TEST_F(Win32WizardTest, AFailedProgramStepShowsRedResultsAndTheHint) {
    PrepareDevice(device, StartingState::OlderFirmware);
    for (int attempt = 1; attempt <= 2; ++attempt)
        device.AddFault({FaultKind::DropReply, CmdProgramFlash, 3 + attempt});
    Run([&] {
        ASSERT_TRUE(WaitForNext() && me.PressNext());
        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Information"));
        ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
        ASSERT_TRUE(WaitForNext() && me.PressNext());
        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Connect"));
        ASSERT_TRUE(WaitForText(ids::connect::kStatusLabel,
                                "Perfect! Your R-482-6 is now successfully connected."));
        ASSERT_TRUE(WaitForNext() && me.PressNext());

        ASSERT_TRUE(WaitForText(ids::programming::kStatus, "(Firmware): Error", 30000));
        ASSERT_TRUE(WaitForNext());
        EXPECT_EQ(me.Text(ids::programming::kEraseResult), "OK");
        EXPECT_GT(me.PixelsInColour(ids::programming::kEraseResult, kGreen), 10);
        EXPECT_EQ(me.PixelsInColour(ids::programming::kEraseResult, kRed), 0);
        for (int failed : {ids::programming::kProgramResult, ids::programming::kVerifyResult}) {
            EXPECT_EQ(me.Text(failed), "FAILED");
            EXPECT_GT(me.PixelsInColour(failed, kRed), 10) << failed;
            EXPECT_EQ(me.PixelsInColour(failed, kGreen), 0) << failed;
        }
        EXPECT_EQ(me.Text(ids::programming::kClosingMessage),
                  "Upgrade was not successful. Please press 'Next' to finish and get some hints.");
        ASSERT_TRUE(me.PressNext());

        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Finished"));
        EXPECT_EQ(me.Text(ids::finish::kVerdictLabel), "Sorry!\nThe upgrade was not successful.");
        EXPECT_EQ(me.Text(ids::finish::kHintLabel),
                  "The was an error during the program operation.\nMaybe the R-482-6 was "
                  "disconnected?\nPlease try it again.");
        ASSERT_TRUE(me.WaitUntil([&] { return me.Buttons().finishEnabled; }, kPageMs));
        ASSERT_TRUE(me.PressFinish());
        EXPECT_TRUE(me.WaitUntil([&] { return me.WizardGone(); }, kPageMs));
    });
    EXPECT_FALSE(sheet.context.upgradeSucceeded);
    for (const CommandRecord& command : device.Commands()) EXPECT_NE(command.code, CmdJumpToApp);
}

// Escape asks on every page, also while nothing but Cancel is enabled (the connect page waiting,
// the programming page running), and No keeps the page and leaves the keyboard working.
TEST_F(Win32WizardTest, EscapeAsksOnEveryPage) {
    PrepareDevice(device, StartingState::OlderFirmware);
    device.Unplug();
    Run([&] {
        auto escapeAsks = [&](const char* where, bool yes) {
            ShownQuestion question;
            if (!me.AnswerQuestion([&] { me.PressKey(kKeyEscape); }, yes, question, kPageMs)) {
                ADD_FAILURE() << "Escape did not ask on " << where << ", or the box stayed; "
                              << "focus on " << me.FocusedId();
                return false;
            }
            EXPECT_EQ(question.text, "Do you really want to exit?") << where;
            return true;
        };
        ASSERT_TRUE(WaitForNext());
        ASSERT_TRUE(escapeAsks("the welcome page", false));
        EXPECT_EQ(me.Title(), "R-482-6 Firmware Upgrader");
        ASSERT_TRUE(me.PressNext());

        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Information"));
        ASSERT_TRUE(escapeAsks("the information page", false));
        ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
        ASSERT_TRUE(WaitForNext() && me.PressNext());

        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Connect"));
        ASSERT_TRUE(WaitForText(ids::connect::kStatusLabel, "Connecting the R-482-6"));
        EXPECT_TRUE(WaitForFocus(kCancelButtonId)) << me.FocusedId();
        ASSERT_TRUE(escapeAsks("the connect page, waiting", false));
        device.Plug();
        ASSERT_TRUE(WaitForText(ids::connect::kStatusLabel,
                                "Perfect! Your R-482-6 is now successfully connected."));
        ASSERT_TRUE(WaitForNext());
        EXPECT_TRUE(WaitForFocus(kNextButtonId)) << me.FocusedId();  // back on the one leading on
        me.PressKey(kKeyReturn);

        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Programming"));
        ASSERT_TRUE(me.WaitUntil(
            [&] {
                return me.Text(ids::programming::kStatus).find("Programming") != std::string::npos;
            },
            kPageMs));
        ASSERT_TRUE(escapeAsks("the programming page", false));
        ASSERT_TRUE(escapeAsks("the programming page, asked again", false));
        ASSERT_TRUE(WaitForText(ids::programming::kStatus, "1 of 1 (Firmware): Done", 60000));
        ASSERT_TRUE(WaitForNext() && me.PressNext());

        ASSERT_TRUE(WaitForTitle("R-482-6 Firmware Upgrader - Finished"));
        ASSERT_TRUE(me.WaitUntil([&] { return me.Buttons().finishEnabled; }, kPageMs));
        ASSERT_TRUE(escapeAsks("the finish page", true));
        EXPECT_TRUE(me.WaitUntil([&] { return me.WizardGone(); }, kPageMs));
    });
    EXPECT_EQ(sheet.welcomePage.window, nullptr);
    EXPECT_TRUE(sheet.context.upgradeSucceeded);
}

}  // namespace
}  // namespace hexlift
