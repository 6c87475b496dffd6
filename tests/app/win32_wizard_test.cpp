// The program's wizard on the Windows shell, under Wine on a virtual screen: the real property
// sheet, message loop, timers and worker thread, against a simulated R-482-6 in real time. A
// user thread reads the screen and acts through the system's mouse and keyboard input, step by
// named step.
#include <gtest/gtest.h>

#include <string>

#include "app/hexlift_sheet.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "shell/dialog_units.h"
#include "shell/win32/win32_shell.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"
#include "testkit/win32/win32_user.h"
#include "wizard_steps.h"

namespace hexlift {
namespace {

using namespace steps;

constexpr uint16_t kKeyN = 'N';     // the mnemonic of "&Next >"
constexpr int kCancelButtonId = 2;  // the dialog's IDCANCEL
constexpr Colour kGreen = Rgb(59, 187, 8);
constexpr Colour kRed = Rgb(255, 0, 0);

class Win32WizardTest : public testing::Test {
  protected:
    Win32WizardTest() {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
    }

    // The wizard runs modally on the test's thread while the steps play on the user's.
    void Run(const std::vector<Step>& steps) {
        Win32User::RunModal(shell, [&](Win32User&) { steps::Run(steps); });
    }

    // The focus follows a posted button request, which may still be on its way.
    bool WaitForFocus(int id) {
        return me.WaitUntil([&] { return me.FocusedId() == id; }, kPageMs);
    }
    void PressKeyToShow(uint16_t key, bool alt, const std::string& title) {
        me.PressKey(key, alt);
        Shows(me, title);
    }
    void ExpectResultsIn(const std::vector<int>& rows, const char* text, Colour colour) {
        for (int row : rows) {
            EXPECT_EQ(me.Text(row), text) << row;
            EXPECT_GT(me.PixelsInColour(row, colour), 10) << row;
            EXPECT_EQ(me.PixelsInColour(row, colour == kGreen ? kRed : kGreen), 0) << row;
        }
    }

    // The expert spot lies on the picture's SHIFT key.
    void ExpertSpotLiesOnTheShiftKey() {
        std::vector<int> picture = me.ControlRect(ids::welcome::kPicture);
        ASSERT_EQ(picture.size(), 4u);
        const int edge = 1;
        const int* key = kShiftKeyInPicture;
        EXPECT_GE(414 - picture[0] - edge, key[0]);
        EXPECT_LE(423 - picture[0] - edge, key[2]);
        EXPECT_GE(243 - picture[1] - edge, key[1]);
        EXPECT_LE(267 - picture[1] - edge, key[3]);
    }
    // Only the warning in red.
    void OnlyTheWarningIsRed() {
        EXPECT_GT(me.PixelsInColour(ids::information::kWarningLabel, kRed), 20);
        EXPECT_EQ(me.PixelsInColour(ids::information::kInstructionsLabel, kRed), 0);
    }
    // The box has the focus when the page shows, and Next follows it, by keyboard or by mouse.
    void TheBoxDecidesNextByKeyboardAndMouse() {
        EXPECT_TRUE(WaitForNextDisabled(me));
        EXPECT_TRUE(WaitForFocus(ids::information::kConfirmCheck)) << me.FocusedId();
        me.PressKey(kKeySpace);
        ASSERT_TRUE(WaitForNext(me));
        ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
        EXPECT_TRUE(WaitForNextDisabled(me));
        ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
        ASSERT_TRUE(WaitForNext(me));
    }
    // Waiting without the device: the animation, Next disabled.
    void ConnectWaitsForTheDevice() {
        ASSERT_TRUE(WaitForText(me, ids::connect::kStatusLabel, "Connecting the R-482-6"));
        EXPECT_TRUE(me.Visible(ids::connect::kProgressBar));
        EXPECT_TRUE(WaitForNextDisabled(me));
    }
    // Plugged in: connected in green, the plan shown, Next focused.
    void PluggedInItConnectsInGreenWithThePlan() {
        device.Plug();
        Connected(me);
        if (HasFatalFailure()) return;
        EXPECT_GT(me.PixelsInColour(ids::connect::kStatusLabel, kGreen), 20);
        EXPECT_FALSE(me.Visible(ids::connect::kProgressBar));
        EXPECT_NE(
            me.Text(ids::connect::kInfoLabel)
                .find("Upgrade bootloader to version:\t" + sheet.link.BootloaderImageVersion()),
            std::string::npos);
        EXPECT_FALSE(me.Buttons().backEnabled);
        EXPECT_TRUE(WaitForFocus(kNextButtonId)) << me.FocusedId();
    }
    void ReachesStatus(const std::string& prefix, uint32_t ms) {
        ASSERT_TRUE(me.WaitUntil(
            [&] { return me.Text(ids::programming::kStatus).rfind(prefix, 0) == 0; }, ms))
            << me.Text(ids::programming::kStatus);
    }
    // The run ends with every row in green and Next leading on.
    void AllThreePhasesSucceedInGreen() {
        ASSERT_TRUE(WaitForText(me, ids::programming::kStatus, "3 of 3 (Firmware): Done", 90000));
        ASSERT_TRUE(WaitForNext(me));
        ExpectResultsIn(std::vector<int>(std::begin(ids::programming::kResults),
                                         std::end(ids::programming::kResults)),
                        "OK", kGreen);
        EXPECT_EQ(me.Text(ids::programming::kClosingMessage),
                  "Upgrade was successful. Please press 'Next' to finish the update and start "
                  "your R-482-6.");
    }
    // Finish in place of Next, focused; not Back.
    void FinishIsOfferedInPlaceOfNext() {
        ASSERT_TRUE(WaitForFinish(me));
        WizardButtonState buttons = me.Buttons();
        EXPECT_FALSE(buttons.nextShown);
        EXPECT_FALSE(buttons.backEnabled);
        EXPECT_TRUE(WaitForFocus(kFinishButtonId)) << me.FocusedId();
    }
    void TheWizardIsGone() {
        EXPECT_TRUE(me.WaitUntil([&] { return me.WizardGone(); }, kPageMs));
    }
    // Escape asks, its focus on Yes or, while the flash is written, on No; the answer is given,
    // and the box goes.
    void EscapeAsks(bool yes, DefaultAnswer focused = DefaultAnswer::Yes) {
        ShownQuestion question;
        ASSERT_TRUE(me.AnswerQuestion([&] { me.PressKey(kKeyEscape); }, yes, question, kPageMs))
            << "no question, or it stayed; focus on " << me.FocusedId();
        EXPECT_EQ(question.text, "Do you really want to exit?");
        EXPECT_EQ(question.defaultAnswer, focused);
    }
    // Mid-write, Escape's question has its focus on No: a stray Return keeps the run going.
    void EscapeThenReturnKeepsWriting() {
        ShownQuestion question;
        ASSERT_TRUE(
            me.AnswerQuestionByKey([&] { me.PressKey(kKeyEscape); }, kKeyReturn, question, kPageMs))
            << "no question, or it stayed; focus on " << me.FocusedId();
        EXPECT_EQ(question.defaultAnswer, DefaultAnswer::No);
        EXPECT_EQ(me.Title(), kProgrammingTitle);
    }

    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    Win32Shell shell;
    CHexliftSheet sheet{{hid, clock, runner, shell, host}};
    Win32User me;  // stateless: the one RunModal hands to the acting thread is alike
};

TEST_F(Win32WizardTest, AWholeUpgradeThroughAllFivePages) {
    PrepareDevice(device, StartingState::OldBootloader);
    device.Unplug();
    const std::string versionLine = "V1.1 (FW: " + sheet.link.FirmwareImageVersion() +
                                    ", BTL: " + sheet.link.BootloaderImageVersion() + ")";
    Run({
        {"welcome", [&] { WelcomeShowsTheVersionsWithNextOnly(me, versionLine); }},
        {"the expert spot", [&] { ExpertSpotLiesOnTheShiftKey(); }},
        {"expert mode", [&] { ShiftClicksOnTheSpotToggleExpertMode(me, versionLine); }},
        {"Cancel, No", [&] { CancelAnsweredNoKeepsThePage(me, kWelcomeTitle); }},
        {"Return: Next", [&] { PressKeyToShow(kKeyReturn, false, kInformationTitle); }},
        {"information", [&] { InformationShowsItsTexts(me); }},
        {"the warning", [&] { OnlyTheWarningIsRed(); }},
        {"the box", [&] { TheBoxDecidesNextByKeyboardAndMouse(); }},
        {"Alt+N", [&] { PressKeyToShow(kKeyN, true, kConnectTitle); }},
        {"connect, waiting", [&] { ConnectWaitsForTheDevice(); }},
        {"connect, plugged", [&] { PluggedInItConnectsInGreenWithThePlan(); }},
        {"Alt+N again", [&] { PressKeyToShow(kKeyN, true, kProgrammingTitle); }},
        {"running", [&] { EXPECT_TRUE(WaitForNextDisabled(me)); }},
        {"phase 2", [&] { ReachesStatus("2 of 3 (Bootloader): ", 60000); }},
        {"Cancel, No, mid-run", [&] { CancelAnsweredNoKeepsThePage(me, kProgrammingTitle); }},
        {"all three phases", [&] { AllThreePhasesSucceedInGreen(); }},
        {"Next", [&] { ASSERT_TRUE(me.PressNext()); }},
        {"finish", [&] { Shows(me, kFinishTitle); }},
        {"the verdict",
         [&] {
             EXPECT_EQ(me.Text(ids::finish::kVerdictLabel),
                       "Congratulations!\nThe upgrade was successful.");
         }},
        {"Finish offered", [&] { FinishIsOfferedInPlaceOfNext(); }},
        {"Return: Finish", [&] { me.PressKey(kKeyReturn); }},
        {"gone", [&] { TheWizardIsGone(); }},
    });
    EXPECT_EQ(sheet.welcomePage.window, nullptr);
    EXPECT_FALSE(sheet.session.context.expertMode);
    EXPECT_EQ(sheet.session.verdict().kind, VerdictKind::Upgraded);
    ASSERT_FALSE(device.Commands().empty());
    EXPECT_EQ(device.Commands().back().code, CmdJumpToApp);
}

// A firmware-only run whose device stops answering during the program step: the failed rows in
// red, the one that succeeded in green, and a verdict without the start command.
TEST_F(Win32WizardTest, AFailedProgramStepShowsRedResultsAndTheHint) {
    PrepareDevice(device, StartingState::OlderFirmware);
    for (int attempt = 1; attempt <= 2; ++attempt)
        device.AddFault({FaultKind::DropReply, CmdProgramFlash, 3 + attempt});
    Run({
        {"to the connect page", [&] { ClickToTheConnectPage(me); }},
        {"connected", [&] { Connected(me); }},
        {"Next", [&] { ASSERT_TRUE(me.PressNext()); }},
        {"the error",
         [&] {
             ASSERT_TRUE(WaitForText(me, ids::programming::kStatus, "(Firmware): Error", 30000));
             ASSERT_TRUE(WaitForNext(me));
         }},
        {"the rows",
         [&] {
             ExpectResultsIn({ids::programming::kEraseResult}, "OK", kGreen);
             ExpectResultsIn({ids::programming::kProgramResult, ids::programming::kVerifyResult},
                             "FAILED", kRed);
             EXPECT_EQ(me.Text(ids::programming::kClosingMessage),
                       "Upgrade was not successful. Please press 'Next' to finish and get some "
                       "hints.");
         }},
        {"Next", [&] { ASSERT_TRUE(me.PressNext()); }},
        {"finish", [&] { Shows(me, kFinishTitle); }},
        {"the verdict and the hint",
         [&] {
             EXPECT_EQ(me.Text(ids::finish::kVerdictLabel),
                       "Sorry!\nThe upgrade was not successful.");
             EXPECT_EQ(me.Text(ids::finish::kHintLabel),
                       "The was an error during the program operation.\nMaybe the R-482-6 was "
                       "disconnected?\nPlease try it again.");
         }},
        {"Finish", [&] { ASSERT_TRUE(WaitForFinish(me) && me.PressFinish()); }},
        {"gone", [&] { TheWizardIsGone(); }},
    });
    EXPECT_EQ(sheet.session.verdict().kind, VerdictKind::Failed);
    for (const CommandRecord& command : device.Commands()) EXPECT_NE(command.code, CmdJumpToApp);
}

// Escape asks on every page, also while nothing but Cancel is enabled (the connect page waiting,
// the programming page running), and No keeps the page and leaves the keyboard working; Return
// answers the question with No while the flash is written. The welcome page opens with the focus on
// Next, so Return goes on.
TEST_F(Win32WizardTest, EscapeAsksOnEveryPage) {
    PrepareDevice(device, StartingState::OlderFirmware);
    device.Unplug();
    Run({
        {"welcome", [&] { ASSERT_TRUE(WaitForNext(me)); }},
        {"Next focused", [&] { EXPECT_TRUE(WaitForFocus(kNextButtonId)) << me.FocusedId(); }},
        {"Escape on the welcome page, No", [&] { EscapeAsks(false); }},
        {"still welcome", [&] { EXPECT_EQ(me.Title(), kWelcomeTitle); }},
        {"Return: Next", [&] { PressKeyToShow(kKeyReturn, false, kInformationTitle); }},
        {"Escape on the information page, No", [&] { EscapeAsks(false); }},
        {"the box and Next",
         [&] {
             ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
             ASSERT_TRUE(WaitForNext(me) && me.PressNext());
         }},
        {"connect", [&] { Shows(me, kConnectTitle); }},
        {"waiting, Cancel focused",
         [&] {
             ASSERT_TRUE(WaitForText(me, ids::connect::kStatusLabel, "Connecting the R-482-6"));
             EXPECT_TRUE(WaitForFocus(kCancelButtonId)) << me.FocusedId();
         }},
        {"Escape on the connect page, waiting, No", [&] { EscapeAsks(false); }},
        {"plugged in",
         [&] {
             device.Plug();
             Connected(me);
         }},
        {"Next focused again",  // back on the one leading on
         [&] { EXPECT_TRUE(WaitForFocus(kNextButtonId)) << me.FocusedId(); }},
        {"Return: Next", [&] { PressKeyToShow(kKeyReturn, false, kProgrammingTitle); }},
        {"programming",
         [&] {
             ASSERT_TRUE(me.WaitUntil(
                 [&] {
                     return me.Text(ids::programming::kStatus).find("Programming") !=
                            std::string::npos;
                 },
                 kPageMs));
         }},
        {"Escape on the programming page, No", [&] { EscapeAsks(false, DefaultAnswer::No); }},
        {"Escape, then Return, mid-write", [&] { EscapeThenReturnKeepsWriting(); }},
        {"done",
         [&] {
             ASSERT_TRUE(
                 WaitForText(me, ids::programming::kStatus, "1 of 1 (Firmware): Done", 60000));
             ASSERT_TRUE(WaitForNext(me) && me.PressNext());
         }},
        {"finish", [&] { Shows(me, kFinishTitle); }},
        {"Finish offered", [&] { ASSERT_TRUE(WaitForFinish(me)); }},
        {"Escape on the finish page, Yes", [&] { EscapeAsks(true); }},
        {"gone", [&] { TheWizardIsGone(); }},
    });
    EXPECT_EQ(sheet.welcomePage.window, nullptr);
    EXPECT_EQ(sheet.session.verdict().kind, VerdictKind::Upgraded);
}

}  // namespace
}  // namespace hexlift
