/*
 * Acts on the wizard through a ShellUser and compares the texts, titles and button states it reads
 * back. The waits only answer false once their bound has passed; the step that called them decides
 * whether that is fatal. A failed ASSERT leaves just the function it stands in, so Run asks
 * GoogleTest after each step whether to go on. ClickToTheConnectPage expects the welcome page and
 * leaves the connect page showing.
 */
#include "wizard_steps.h"

#include "pages/control_ids.h"

namespace hexlift::steps {

void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        // The flag covers the whole test: a fatal failure from before this call ends the run after
        // its first step.
        if (testing::Test::HasFatalFailure()) return;
    }
}

bool WaitForText(ShellUser& me, int id, const std::string& text, uint32_t ms) {
    return me.WaitUntil([&] { return me.Text(id) == text; }, ms);
}

bool WaitForTitle(ShellUser& me, const std::string& title) {
    return me.WaitUntil([&] { return me.Title() == title; }, kPageMs);
}

// A page's button request is posted on its activation: it may follow its title and texts.
bool WaitForNext(ShellUser& me) {
    return me.WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs);
}

bool WaitForNextDisabled(ShellUser& me) {
    return me.WaitUntil([&] { return !me.Buttons().nextEnabled; }, kPageMs);
}

bool WaitForFinish(ShellUser& me) {
    return me.WaitUntil([&] { return me.Buttons().finishEnabled; }, kPageMs);
}

void WelcomeShowsTheVersionsWithNextOnly(ShellUser& me, const std::string& versionLine) {
    ASSERT_TRUE(WaitForText(me, ids::welcome::kVersionLine, versionLine))
        << me.Text(ids::welcome::kVersionLine);
    EXPECT_EQ(me.Title(), kWelcomeTitle);
    EXPECT_EQ(me.Text(ids::welcome::kTitle), "Firmware Upgrader for Quenzel R-482-6");
    // The button state below is read once, so it must not be taken before the page's request has
    // arrived.
    ASSERT_TRUE(WaitForNext(me));
    WizardButtonState buttons = me.Buttons();
    EXPECT_FALSE(buttons.backEnabled);
    EXPECT_FALSE(buttons.finishShown);
    EXPECT_TRUE(buttons.cancelEnabled);
    EXPECT_FALSE(buttons.helpShown);
}

void ShiftClicksOnTheSpotToggleExpertMode(ShellUser& me, const std::string& versionLine) {
    me.ClickAt(418, 255, false);
    me.ClickAt(418, 255, true);
    EXPECT_TRUE(WaitForText(me, ids::welcome::kVersionLine, versionLine + "\nEXPERT MODE"));
    // Both clicks miss by one pixel, 424 to the right and 242 above; the corner 423, 267 further
    // down still hits and switches the mode off.
    me.ClickAt(424, 250, true);
    me.ClickAt(418, 242, true);
    EXPECT_EQ(me.Text(ids::welcome::kVersionLine), versionLine + "\nEXPERT MODE");
    me.ClickAt(423, 267, true);
    EXPECT_TRUE(WaitForText(me, ids::welcome::kVersionLine, versionLine))
        << me.Text(ids::welcome::kVersionLine);
}

void CancelAnsweredNoKeepsThePage(ShellUser& me, const std::string& title) {
    ShownQuestion question;
    ASSERT_TRUE(
        me.AnswerQuestion([&] { ASSERT_TRUE(me.PressCancel()); }, false, question, kPageMs));
    EXPECT_EQ(question.text, "Do you really want to exit?");
    EXPECT_EQ(question.caption, "Exit");
    EXPECT_TRUE(question.questionIcon);
    EXPECT_TRUE(question.yesAndNo);
    EXPECT_EQ(me.Title(), title);
    EXPECT_FALSE(me.WizardGone());
}

void Shows(ShellUser& me, const std::string& title) {
    ASSERT_TRUE(WaitForTitle(me, title)) << me.Title();
}

void InformationShowsItsTexts(ShellUser& me) {
    // substr gives back a shorter text as it is, so a truncated label fails the comparison and
    // does not throw.
    EXPECT_EQ(me.Text(ids::information::kInstructionsLabel).substr(0, 60),
              "This program can be used to upgrade the firmware of your Que");
    // 0x84 and 0x93 are the low and the high quotation mark in Windows-1252.
    EXPECT_NE(me.Text(ids::information::kInstructionsLabel).find("Press the \x84SHIFT\x93 button"),
              std::string::npos);
    EXPECT_EQ(me.Text(ids::information::kWarningLabel).substr(0, 56),
              "Please do NOT power-off your R-482-6 during the upgrade!");
    EXPECT_EQ(me.Text(ids::information::kConfirmCheck), "Ok,  I understand this. Let us proceed!");
}

void ClickToTheConnectPage(ShellUser& me) {
    ASSERT_TRUE(WaitForNext(me) && me.PressNext());
    ASSERT_TRUE(WaitForTitle(me, kInformationTitle));
    ASSERT_TRUE(me.ClickControl(ids::information::kConfirmCheck));
    // Next follows the tick with a delay; && presses it only once it is enabled.
    ASSERT_TRUE(WaitForNext(me) && me.PressNext());
    ASSERT_TRUE(WaitForTitle(me, kConnectTitle));
}

void Connected(ShellUser& me) {
    ASSERT_TRUE(WaitForText(me, ids::connect::kStatusLabel, kConnected))
        << me.Text(ids::connect::kStatusLabel);
    ASSERT_TRUE(WaitForNext(me));
}

}  // namespace hexlift::steps
