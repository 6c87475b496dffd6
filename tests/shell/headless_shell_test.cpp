/*
 * Drives a wizard of three pages through a shell without a display, on a simulated scheduler, and
 * reads back what a user would see. Each TestPage logs the calls it gets, and the tests compare
 * those logs with the shell's own state. A run goes through AddPage, Start and then presses and
 * clicks. Two tests check the button and progress rules alone, and the last one posts events
 * across threads on a real loop.
 */
#include "shell/headless/headless_shell.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/real/real_ui_loop.h"
#include "platform/sim/sim_scheduler.h"

namespace hexlift {
namespace {

enum : int { kLabel = 1, kBox = 2, kBar = 3, kLink = 4 };

// A page that records what the shell does to it and asks for the buttons it is given.
class TestPage final : public WizardPage {
  public:
    TestPage(WizardShell& owner, int dialogId, uint32_t buttonRequest)
        : shell(owner), buttons(buttonRequest) {
        layout = DialogTemplate{
            dialogId,
            "Page " + std::to_string(dialogId),
            320,
            200,
            {{kLabel, ControlKind::Text, Align::Left, "template text", 10, 10, 100, 20},
             {kBox, ControlKind::CheckBox, Align::Left, "tick", 20, 100, 60, 10},
             {kBar, ControlKind::ProgressBar, Align::Left, "", 10, 40, 200, 10},
             {kLink, ControlKind::Link, Align::Left, "<a href=\"file:///readme\">readme</a>", 200,
              150, 80, 10}}};
    }
    const DialogTemplate& Template() const override { return layout; }
    void OnInitDialog() override { calls.push_back("init"); }
    bool OnSetActive() override {
        calls.push_back("active");
        shell.SetWizardButtons(buttons);
        // The page holds a plain WizardShell, so the cast reaches the headless button state. It is
        // read straight after the request, inside the handler, to catch the state before the
        // request is applied.
        if (auto* headless = dynamic_cast<HeadlessShell*>(&shell))
            buttonsSeenInHandler = headless->Buttons().nextEnabled;
        return true;
    }
    // The Shift state is not an argument: the page has to ask the shell for it while the click is
    // being delivered.
    void OnLButtonDown(int x, int y) override { clicks.push_back({x, y, shell.ShiftKeyDown()}); }
    void OnClicked(int controlId) override {
        calls.push_back("clicked " + std::to_string(controlId));
    }
    std::optional<Colour> ControlColour(int controlId) override {
        if (controlId == kLabel) return labelColour;
        return std::nullopt;
    }

    struct Click {
        int x, y;
        bool shift;
        bool operator==(const Click&) const = default;
    };
    WizardShell& shell;
    uint32_t buttons;
    DialogTemplate layout;
    std::vector<std::string> calls;
    std::vector<Click> clicks;
    std::optional<Colour> labelColour;
    bool buttonsSeenInHandler = false;
};

class HeadlessShellTest : public testing::Test {
  protected:
    // Members are built in this order and destroyed in reverse, so the loop outlives the shell
    // that uses it and the shell outlives the pages that refer to it.
    SimScheduler loop;
    HeadlessShell shell{loop};
    TestPage first{shell, 101, kWizardNext};
    TestPage second{shell, 102, kWizardCancel};
    TestPage third{shell, 103, kWizardFinish};

    void AddAll() {
        shell.AddPage(first);
        shell.AddPage(second);
        shell.AddPage(third);
    }
};

// Finish takes the place of Next: either Finish flag hides Next, while the other requests here,
// even 0, show it, enabled only with kWizardNext. kWizardCancel changes nothing, as the first and
// third rows show.
TEST(ButtonsForRequest, FollowTheRequestBitsWithCancelAlwaysAndNeverHelp) {
    struct Case {
        uint32_t flags;
        bool back, nextShown, nextEnabled, finishShown, finishEnabled;
    };
    const Case cases[] = {
        {kWizardNext, false, true, true, false, false},
        {kWizardCancel, false, true, false, false, false},
        {kWizardNext | kWizardCancel, false, true, true, false, false},
        {kWizardFinish, false, false, false, true, true},
        {kWizardDisabledFinish, false, false, false, true, false},
        {kWizardBack | kWizardNext, true, true, true, false, false},
        {0, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        WizardButtonState s = ButtonsForRequest(c.flags);
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(s.backEnabled, c.back);
        EXPECT_EQ(s.nextShown, c.nextShown);
        EXPECT_EQ(s.nextEnabled, c.nextEnabled);
        EXPECT_EQ(s.finishShown, c.finishShown);
        EXPECT_EQ(s.finishEnabled, c.finishEnabled);
        EXPECT_TRUE(s.cancelEnabled);
        EXPECT_FALSE(s.helpShown);
    }
}

// With range 0 to 10 and step 4 the position goes 4, 8, and then 12 lies past the end, so it
// returns to 0, not to a remainder. SetPos differs: 25 is held at the high end, 10.
TEST(ProgressState, KeepsThePositionInRangeAndWrapsTheStep) {
    ProgressState bar;
    bar.SetRange(0, 10);
    bar.step = 4;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        bar.StepIt();
        seen.push_back(bar.pos);
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 8, 0, 4}));
    bar.SetPos(25);
    EXPECT_EQ(bar.pos, 10);
    bar.SetRange(0, 1);  // the position follows a smaller range
    EXPECT_EQ(bar.pos, 1);
    // Only the low 16 bits stay, so 70000 becomes 4464 and is not cut to 65535.
    bar.SetRange(0, 70000);  // the upper end is an unsigned 16-bit number
    EXPECT_EQ(bar.high, 70000 - 65536);
}

TEST_F(HeadlessShellTest, ButtonRequestTakesEffectAfterTheHandlerThatPostsIt) {
    AddAll();
    shell.Start();
    // The page asked for Next while handling OnSetActive, yet Next still read as disabled there;
    // by the time Start returns, the request has been applied.
    EXPECT_FALSE(first.buttonsSeenInHandler);
    EXPECT_TRUE(shell.Buttons().nextEnabled);
    EXPECT_FALSE(shell.Buttons().backEnabled);
}

TEST_F(HeadlessShellTest, PagesGetWindowsOnFirstDisplayAndNextFollowsTheOrderLessRemovedPages) {
    AddAll();
    EXPECT_FALSE(shell.HasWindow(first));
    shell.Start();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"init", "active"}));
    EXPECT_EQ(shell.Caption(), "Page 101");
    EXPECT_FALSE(shell.HasWindow(second));
    shell.RemovePage(second);
    EXPECT_TRUE(shell.PressNext());
    EXPECT_EQ(shell.CurrentPage(), &third);
    EXPECT_EQ(shell.Caption(), "Page 103");
    EXPECT_EQ(shell.Activations(), (std::vector<int>{101, 103}));
    EXPECT_TRUE(second.calls.empty());
    // Finish in place of Next: Next cannot be pressed, Finish ends the run.
    EXPECT_FALSE(shell.PressNext());
    EXPECT_TRUE(shell.PressFinish());
    EXPECT_TRUE(shell.Ended());
    EXPECT_TRUE(shell.Finished());
}

TEST_F(HeadlessShellTest, DisabledNextCannotBePressed) {
    AddAll();
    shell.Start();
    shell.PressNext();
    // The second page asks for kWizardCancel alone, which leaves Next shown but disabled and
    // Finish hidden, so both presses must fail without moving on.
    ASSERT_EQ(shell.CurrentPage(), &second);
    EXPECT_FALSE(shell.PressNext());
    EXPECT_FALSE(shell.PressFinish());
    EXPECT_EQ(shell.CurrentPage(), &second);
}

TEST_F(HeadlessShellTest, ControlsStartFromTheTemplateAndKeepWhatThePageSets) {
    AddAll();
    shell.Start();
    EXPECT_EQ(shell.Text(first, kLabel), "template text");
    EXPECT_EQ(shell.Font(first, kLabel), kDialogFont);
    EXPECT_EQ(shell.TextColour(first, kLabel), kDefaultTextColour);
    PageWindow& w = *first.window;
    // The first and last bytes are not valid UTF-8, so reading back the same string shows that the
    // text is kept byte for byte.
    w.SetText(kLabel, "\x84SHIFT\x93");
    w.SetFont(kLabel, {"Arial Bold", 9});
    w.Show(kLabel, false);
    w.Enable(kBox, false);
    // Nothing is set on the window here: the shell has to get the red from the page's
    // ControlColour.
    first.labelColour = Rgb(255, 0, 0);
    w.SetRange(kBar, 0, 10);
    w.SetStep(kBar, 2);
    w.StepIt(kBar);
    EXPECT_EQ(w.GetText(kLabel), "\x84SHIFT\x93");
    EXPECT_EQ(shell.Font(first, kLabel), (FontSpec{"Arial Bold", 9}));
    EXPECT_FALSE(shell.Visible(first, kLabel));
    EXPECT_FALSE(shell.Enabled(first, kBox));
    EXPECT_EQ(shell.TextColour(first, kLabel), Rgb(255, 0, 0));
    EXPECT_EQ(shell.Progress(first, kBar).pos, 2);
    EXPECT_EQ(w.GetPos(kBar), 2);
    // Unknown controls: ignored when set, absent when read.
    w.SetText(999, "x");
    EXPECT_EQ(w.GetText(999), "");
    EXPECT_FALSE(shell.Visible(first, 999));
}

// Dialog units become pixels at 6/4 across and 13/8 down, rounded down: 20,100 gives 30,162, and
// the label at 10,10 starts at 15,16. So 35,165 falls inside the check box and 16,17 just inside
// the label.
TEST_F(HeadlessShellTest, ClicksGoToCheckBoxesAndLinksElseToThePageWithTheShiftState) {
    AddAll();
    shell.Start();
    // The check box at 20,100 DU is 30,162 px, 90 × 16.
    shell.ClickAt(35, 165);
    EXPECT_TRUE(shell.Checked(first, kBox));
    EXPECT_EQ(first.calls.back(), "clicked 2");
    EXPECT_TRUE(shell.Click(kBox));
    EXPECT_FALSE(shell.Checked(first, kBox));
    // The static text does not take clicks: the page gets them, with the Shift state.
    shell.ClickAt(16, 17, true);
    shell.ClickAt(16, 17);
    EXPECT_EQ(first.clicks, (std::vector<TestPage::Click>{{16, 17, true}, {16, 17, false}}));
    EXPECT_FALSE(shell.ShiftKeyDown());
    // A disabled check box lets the click through to the page.
    first.window->Enable(kBox, false);
    shell.ClickAt(35, 165);
    // The box was unchecked before this click, so staying unchecked shows that it was not toggled,
    // and the page's count rises from two to three.
    EXPECT_FALSE(shell.Checked(first, kBox));
    EXPECT_EQ(first.clicks.size(), 3u);
    EXPECT_TRUE(shell.Click(kLink));
    EXPECT_EQ(shell.OpenedLinks(), (std::vector<std::string>{"file:///readme"}));
}

TEST_F(HeadlessShellTest, CancelAsksAndOnlyYesEndsTheRunWithEveryWindowGone) {
    AddAll();
    shell.onCancel = [this] {
        if (shell.AskYesNo("Really?", "Exit", DefaultAnswer::Yes)) shell.EndWizard();
    };
    shell.Start();
    int ticks = 0;
    shell.StartTimer(100, [&] { ++ticks; });
    shell.PressNext();
    int posted = 0;
    // The argument is the answer the question will get, whatever its default. The call returns
    // true even for No, because the button itself could be pressed.
    EXPECT_TRUE(shell.PressCancel(false));
    EXPECT_TRUE(shell.Running());
    EXPECT_EQ(shell.CurrentPage(), &second);
    EXPECT_TRUE(shell.PressCancel(true));
    EXPECT_TRUE(shell.Ended());
    EXPECT_FALSE(shell.Finished());
    ASSERT_EQ(shell.Questions().size(), 2u);
    EXPECT_EQ(shell.Questions()[0].text, "Really?");
    EXPECT_EQ(shell.Questions()[0].caption, "Exit");
    EXPECT_EQ(shell.Questions()[0].icon, MessageIcon::Question);
    EXPECT_FALSE(shell.Questions()[0].answeredYes);
    EXPECT_TRUE(shell.Questions()[1].answeredYes);
    // No window, no timer, no posted event after the end.
    EXPECT_EQ(first.window, nullptr);
    EXPECT_EQ(second.window, nullptr);
    EXPECT_FALSE(shell.HasWindow(first));
    shell.Post([&] { ++posted; });
    // Earlier ticks are cleared so that only those after the end count: a live 100 ms timer would
    // tick about five times in 500 ms.
    ticks = 0;
    loop.RunFor(500);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(shell.PressNext());
    EXPECT_FALSE(shell.PressCancel(true));
}

TEST(HeadlessShellRealTime, EventsPostedFromAnotherThreadRunInOrderOnTheLoopThread) {
    RealUiLoop loop;
    HeadlessShell shell(loop);
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    constexpr int kCount = 200;
    std::thread poster([&] {
        for (int i = 0; i < kCount; ++i)
            shell.Post([&, i] {
                // The number is captured by value, as the poster may have moved on by the time
                // this runs. Only the loop's thread touches the two vectors, so they need no lock.
                seen.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    ASSERT_TRUE(loop.RunUntil([&] { return seen.size() == kCount; }, 5000));
    poster.join();
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(seen[i], i);
    for (auto id : threads) ASSERT_EQ(id, std::this_thread::get_id());
}

}  // namespace
}  // namespace hexlift
