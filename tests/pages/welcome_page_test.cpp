/*
 * Checks the welcome page, which the wizard shows as soon as the shell starts. Expert mode lives
 * in the sheet's session context while the version line belongs to the page, so the tests compare
 * the two after clicks and after a new activation, where they may differ.
 */
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "tests/pages/page_fixture.h"

namespace hexlift {
namespace {

using namespace ids::welcome;

const std::string kVersionText = "V1.1 (FW: 1.4_161207, BTL: 1.2)";

class WelcomePageTest : public PageTest {
  protected:
    void SetUp() override { shell.Start(); }
    CHexliftDlg& page = sheet.welcomePage;
};

TEST_F(WelcomePageTest, ShowsTitleAndTheVersionsCarriedAndOffersNextOnly) {
    EXPECT_EQ(shell.CurrentPage(), &page);
    EXPECT_EQ(shell.Caption(), "R-482-6 Firmware Upgrader");
    EXPECT_EQ(shell.Text(page, kTitle), "Firmware Upgrader for Quenzel R-482-6");
    EXPECT_EQ(shell.Font(page, kTitle), (FontSpec{"Arial Bold", 14}));
    EXPECT_EQ(shell.Control(page, kTitle).layout.align, Align::Center);
    EXPECT_EQ(shell.Control(page, kPicture).layout.text, "bitmap136");
    EXPECT_EQ(shell.Text(page, kVersionLine), kVersionText);
    EXPECT_EQ(page.versionText, kVersionText);
    const WizardButtonState& buttons = shell.Buttons();
    EXPECT_TRUE(buttons.nextShown && buttons.nextEnabled);
    EXPECT_FALSE(buttons.backEnabled || buttons.finishShown || buttons.helpShown);
    EXPECT_TRUE(buttons.cancelEnabled);
}

// The spot runs from x 414 to 423 and y 243 to 267, edges included. The cases take two opposite
// corners, then one pixel beyond each side: 413, 424, 242 and 268. The last two miss by a lacking
// shift and by negated coordinates.
TEST_F(WelcomePageTest, ShiftClickOnTheSpotTogglesExpertModeBoundsIncluded) {
    struct Case {
        int x, y;
        bool shift;
        bool toggles;
    };
    const Case cases[] = {
        {414, 243, true, true},  {423, 267, true, true},   {418, 255, true, true},
        {413, 250, true, false}, {424, 250, true, false},  {418, 242, true, false},
        {418, 268, true, false}, {418, 255, false, false}, {-414, -243, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.shift ? " shift" : ""));
        shell.ClickAt(c.x, c.y, c.shift);
        EXPECT_EQ(sheet.session.context.expertMode, c.toggles);
        EXPECT_EQ(shell.Text(page, kVersionLine),
                  c.toggles ? kVersionText + "\nEXPERT MODE" : kVersionText);
        // A second shift click on the same spot switches the mode off again. Each case relies on
        // starting with it off, hence the fatal checks that follow.
        if (c.toggles) shell.ClickAt(c.x, c.y, true);
        ASSERT_FALSE(sheet.session.context.expertMode);
        ASSERT_EQ(shell.Text(page, kVersionLine), kVersionText);
    }
}

TEST_F(WelcomePageTest, ActivationRestoresThePlainVersionLineAndKeepsExpertMode) {
    shell.ClickAt(420, 250, true);
    ASSERT_TRUE(sheet.session.context.expertMode);
    // Activation rewrites the text but not the flag, so the plain line shows while expert mode is
    // still on.
    shell.Activate(page);
    EXPECT_EQ(shell.Text(page, kVersionLine), kVersionText);
    EXPECT_TRUE(sheet.session.context.expertMode);
    // The next toggle switches off and shows the plain line again.
    shell.ClickAt(420, 250, true);
    EXPECT_FALSE(sheet.session.context.expertMode);
    EXPECT_EQ(shell.Text(page, kVersionLine), kVersionText);
}

}  // namespace
}  // namespace hexlift
