/*
 * Checks the wizard as a whole: its starting values, the order of its pages and what Cancel does
 * along the way. The fixture's shell plays the user, pressing buttons and clicking controls, while
 * the tests read the outcome from the shell and directly from the sheet's pages and session. Steps
 * that depend on the device or the run wait in the fixture's loop until a condition holds, with a
 * bound. Two states are compared as snapshots, which need a current page and so a started shell.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "app/hexlift_sheet.h"
#include "pages/control_ids.h"
#include "pages/welcome_page.h"
#include "tests/pages/page_fixture.h"

namespace hexlift {
namespace {

// Ties references, copying nothing, so the result must not outlive the context. A temporary
// context is fine inside one EXPECT_EQ, because it lives until the comparison returns.
auto Fields(const UpgradeContext& c) {
    return std::tie(c.bootVersionMajor, c.bootVersionMinor, c.bootVersionText, c.deviceInfoText,
                    c.deviceFirmwareVersion, c.deviceSystem, c.deviceManufacturer, c.expertMode);
}

// What a user could see change: the page, its controls, the buttons, and the shared state.
struct Snapshot {
    WizardPage* page;
    std::vector<std::string> texts;
    std::vector<bool> checks;
    bool next, finish, back;
    // Values, not the references that Fields returns: a snapshot of references would follow the
    // live context and always equal a later one.
    std::tuple<int8_t, int8_t, std::string, std::string, std::string, std::string, std::string,
               bool>
        context;
    bool operator==(const Snapshot&) const = default;
};

class SheetTest : public PageTest {
  protected:
    Snapshot Take() {
        // The two empty braces are texts and checks, filled below. The order must follow the
        // members of Snapshot.
        Snapshot s{shell.CurrentPage(),
                   {},
                   {},
                   shell.Buttons().nextEnabled,
                   shell.Buttons().finishEnabled,
                   shell.Buttons().backEnabled,
                   Fields(sheet.session.context)};
        // Text and check state are read for each control whatever its kind, in template order, so
        // equal indexes in two snapshots of one page mean the same control.
        for (const ControlTemplate& control : s.page->Template().controls) {
            s.texts.push_back(shell.Text(*s.page, control.id));
            s.checks.push_back(shell.Checked(*s.page, control.id));
        }
        return s;
    }
};

// The shell is not started here, so these are the values from construction alone, and no page has
// a window yet.
TEST_F(SheetTest, StartsWithTheContextDefaultsAndEveryOtherFieldZero) {
    EXPECT_EQ(Fields(sheet.session.context),
              Fields(UpgradeContext{0, 0, "0.0", "N/A", "N/A", "N/A", "N/A", false}));
    EXPECT_EQ(sheet.link.eventSink, nullptr);
    EXPECT_EQ(sheet.link.eraseStart, 0u);
    EXPECT_EQ(sheet.link.eraseEnd, 0u);
    EXPECT_FALSE(sheet.link.hid.Connected());
    EXPECT_EQ(sheet.link.hid.DevicePath()[0], '\0');
    EXPECT_EQ(sheet.connectPage.statusColour, 0u);
    EXPECT_EQ(sheet.session.searchState(), SearchState::NotStarted);
    EXPECT_EQ(sheet.session.state(), ProgrammingStep::Idle);
    EXPECT_EQ(sheet.session.phase(), ImageSlot::None);
    EXPECT_EQ(sheet.session.phaseNumber(), 0u);
    EXPECT_EQ(sheet.session.phaseCount(), 0u);
    EXPECT_TRUE(sheet.welcomePage.versionText.empty());
    EXPECT_FALSE(sheet.welcomePage.titleFont);
    EXPECT_FALSE(sheet.informationPage.textFont);
    EXPECT_FALSE(sheet.finishPage.verdictFont || sheet.finishPage.hintFont);
    for (WizardPage* page : std::initializer_list<WizardPage*>{
             &sheet.welcomePage, &sheet.informationPage, &sheet.connectPage, &sheet.programmingPage,
             &sheet.finishPage})
        EXPECT_EQ(page->window, nullptr);
}

TEST_F(SheetTest, PagesInWizardOrderWithTheirCaptionsAndNeverBackOrHelp) {
    const std::pair<WizardPage*, const char*> order[] = {
        {&sheet.welcomePage, "R-482-6 Firmware Upgrader"},
        {&sheet.informationPage, "R-482-6 Firmware Upgrader - Information"},
        {&sheet.connectPage, "R-482-6 Firmware Upgrader - Connect"},
        {&sheet.programmingPage, "R-482-6 Firmware Upgrader - Programming"},
        {&sheet.finishPage, "R-482-6 Firmware Upgrader - Finished"},
    };
    // Matched to the pages above by index, so both lists must keep the same order.
    const int dialogs[] = {ids::welcome::kDialog, ids::information::kDialog, ids::connect::kDialog,
                           ids::programming::kDialog, ids::finish::kDialog};
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(order[i].first->Template().caption, order[i].second);
        EXPECT_EQ(order[i].first->Template().id, dialogs[i]);
    }
    shell.Start();
    EXPECT_EQ(shell.Caption(), order[0].second);
    EXPECT_FALSE(shell.Buttons().backEnabled || shell.Buttons().helpShown);
    shell.PressNext();
    EXPECT_EQ(shell.Caption(), order[1].second);
    shell.Click(ids::information::kConfirmCheck);
    EXPECT_FALSE(shell.Buttons().backEnabled || shell.Buttons().helpShown);
    shell.PressNext();
    EXPECT_EQ(shell.Caption(), order[2].second);
    // Next stays disabled on this page until the device is found, so the buttons are checked once
    // that has settled.
    ASSERT_TRUE(loop.RunUntil([&] { return shell.Buttons().nextEnabled; }, 10000));
    EXPECT_FALSE(shell.Buttons().backEnabled || shell.Buttons().helpShown);
    // The exact list also fails if a page was activated twice or out of turn.
    EXPECT_EQ(shell.Activations(),
              (std::vector<int>{ids::welcome::kDialog, ids::information::kDialog,
                                ids::connect::kDialog}));
}

TEST_F(SheetTest, CancelAnsweredNoChangesNothingOnAnyPage) {
    shell.Start();
    // Expert mode starts false; turning it on lets the snapshots show a Cancel that resets the
    // context to its defaults.
    shell.ClickAt(kExpertSpot.CentreX(), kExpertSpot.CentreY(), true);  // expert mode on
    auto cancelNo = [&] {
        Snapshot before = Take();
        EXPECT_TRUE(shell.PressCancel(false));
        EXPECT_TRUE(shell.Running());
        EXPECT_EQ(Take(), before);
    };
    cancelNo();
    shell.PressNext();
    shell.Click(ids::information::kConfirmCheck);
    cancelNo();
    // Goes straight to the last page, with no device search or run before it.
    shell.Activate(sheet.finishPage);
    cancelNo();
    // One question for each cancelNo call: welcome, information and finish.
    ASSERT_EQ(shell.Questions().size(), 3u);
    for (const QuestionBox& box : shell.Questions()) {
        EXPECT_EQ(box.text, "Do you really want to exit?");
        EXPECT_EQ(box.caption, "Exit");
        EXPECT_EQ(box.icon, MessageIcon::Question);
    }
}

TEST_F(SheetTest, CancelAnsweredYesEndsTheRunAndTakesThePageWindows) {
    shell.Start();
    shell.PressNext();
    EXPECT_TRUE(shell.PressCancel(true));
    // Ended without Finished tells a cancelled wizard from a completed one.
    EXPECT_TRUE(shell.Ended());
    EXPECT_FALSE(shell.Finished());
    EXPECT_EQ(sheet.welcomePage.window, nullptr);
    EXPECT_EQ(sheet.informationPage.window, nullptr);
    EXPECT_EQ(shell.Questions().size(), 1u);
}

// Return or Space on the exit question answers its default: No while the flash is written, so that
// a stray key never ends a write; Yes wherever leaving costs nothing.
TEST_F(SheetTest, TheExitQuestionDefaultsToNoOnlyWhileTheFlashIsWritten) {
    // Answers No so that the wizard stays open and the same run can be asked again at its next
    // stage.
    auto defaultOfNextQuestion = [&] {
        EXPECT_TRUE(shell.PressCancel(false));
        return shell.Questions().back().defaultAnswer;
    };
    shell.Start();
    EXPECT_EQ(defaultOfNextQuestion(), DefaultAnswer::Yes);
    shell.PressNext();
    shell.Click(ids::information::kConfirmCheck);
    shell.PressNext();
    ASSERT_TRUE(loop.RunUntil([&] { return shell.Buttons().nextEnabled; }, 10000));
    EXPECT_EQ(defaultOfNextQuestion(), DefaultAnswer::Yes);
    shell.PressNext();
    // Waits for the run to take hold of the host session; asking earlier could meet the default
    // from before the write.
    ASSERT_TRUE(loop.RunUntil([&] { return host.Holding(); }, 10000));
    EXPECT_EQ(defaultOfNextQuestion(), DefaultAnswer::No);
    ASSERT_TRUE(loop.RunUntil([&] { return shell.Buttons().nextEnabled; }, 120000));
    EXPECT_EQ(sheet.session.verdict().kind, VerdictKind::Upgraded);
    // Still on the programming page: the default follows the state of the run, not the page.
    EXPECT_EQ(defaultOfNextQuestion(), DefaultAnswer::Yes);
}

}  // namespace
}  // namespace hexlift
