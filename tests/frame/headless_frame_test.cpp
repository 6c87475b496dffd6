/*
 * Drives a HeadlessFrame as a user would, by presses and clicks, and checks what its pages were
 * told and what the frame then shows. TestPage logs the calls it receives and asks for its buttons
 * whenever it becomes active; the fixture lines up three such pages on a simulated loop, so timers
 * run without real waiting. Pages must be added before Start, and a page has a window only once it
 * has been displayed. The last test uses a real loop instead, to check posting from a second
 * thread.
 */
#include "frame/headless/headless_frame.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/real/real_ui_loop.h"
#include "platform/sim/sim_scheduler.h"

namespace hexlift {
namespace {

enum : int { kLabel = 1, kBox = 2, kBar = 3, kLink = 4 };

// A page that records what the frame does to it and asks for the buttons it is given.
class TestPage final : public WizardPage {
  public:
    TestPage(WizardFrame& owner, int dialogId, uint32_t buttonRequest)
        : frame(owner), buttons(buttonRequest) {
        // Positions and sizes are in dialog units, while clicks are in pixels. The click test
        // depends on these numbers, so moving the label or the check box means working out its
        // pixels again.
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
    // The buttons are read back straight after the request, while the handler still runs, so the
    // flag shows whether the request took effect at once or only later. Buttons() is reached
    // through HeadlessFrame, hence the cast.
    bool OnSetActive() override {
        calls.push_back("active");
        frame.SetWizardButtons(buttons);
        if (auto* headless = dynamic_cast<HeadlessFrame*>(&frame))
            buttonsSeenInHandler = headless->Buttons().nextEnabled;
        return true;
    }
    void OnTimer(int timerId) override { ticks.push_back(timerId); }
    // Shift is read during the call, because the frame reports it as held only while the click is
    // being delivered.
    void OnLButtonDown(int x, int y) override { clicks.push_back({x, y, frame.ShiftKeyDown()}); }
    void OnClicked(int controlId) override {
        calls.push_back("clicked " + std::to_string(controlId));
    }
    // An empty result leaves the control its default colour, which is also the label's case until
    // a test sets labelColour.
    std::optional<Colour> ControlColour(int controlId) override {
        if (controlId == kLabel) return labelColour;
        return std::nullopt;
    }

    struct Click {
        int x, y;
        bool shift;
        bool operator==(const Click&) const = default;
    };
    WizardFrame& frame;
    uint32_t buttons;
    DialogTemplate layout;
    std::vector<std::string> calls;
    std::vector<int> ticks;
    std::vector<Click> clicks;
    std::optional<Colour> labelColour;
    bool buttonsSeenInHandler = false;
};

// The members' order matters: the frame takes the loop and the pages take the frame by reference,
// so each must be constructed after what it refers to. The three requests differ on purpose: the
// first page can go on, the second enables neither Next nor Finish, the third offers Finish.
class HeadlessFrameTest : public testing::Test {
  protected:
    SimScheduler loop;
    HeadlessFrame frame{loop};
    TestPage first{frame, 101, kWizardNext};
    TestPage second{frame, 102, kWizardCancel};
    TestPage third{frame, 103, kWizardFinish};

    void AddAll() {
        frame.AddPage(first);
        frame.AddPage(second);
        frame.AddPage(third);
    }
};

// The Cancel bit alone gives the same state as no bits at all. Either finish bit hides Next, and
// the disabled one shows Finish without enabling it.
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

TEST(ProgressState, KeepsThePositionInRangeAndWrapsTheStep) {
    ProgressState bar;
    bar.SetRange(0, 10);
    bar.step = 4;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        bar.StepIt();
        seen.push_back(bar.pos);
    }
    // From 8 a step of 4 would reach 12, past the end of 10, so the bar restarts at the lower end,
    // 0, and does not carry the remainder over.
    EXPECT_EQ(seen, (std::vector<int>{4, 8, 0, 4}));
    bar.SetPos(25);
    EXPECT_EQ(bar.pos, 10);
    bar.SetRange(0, 1);  // the position follows a smaller range
    EXPECT_EQ(bar.pos, 1);
    bar.SetRange(0, 70000);  // the upper end is an unsigned 16-bit number
    // 70000 keeps only its low 16 bits, 4464.
    EXPECT_EQ(bar.high, 70000 - 65536);
}

TEST_F(HeadlessFrameTest, ButtonRequestTakesEffectAfterTheHandlerThatPostsIt) {
    AddAll();
    frame.Start();
    EXPECT_FALSE(first.buttonsSeenInHandler);
    EXPECT_TRUE(frame.Buttons().nextEnabled);
    EXPECT_FALSE(frame.Buttons().backEnabled);
}

TEST_F(HeadlessFrameTest, PagesGetWindowsOnFirstDisplayAndNextFollowsTheOrderLessRemovedPages) {
    AddAll();
    EXPECT_FALSE(frame.HasWindow(first));
    frame.Start();
    EXPECT_EQ(first.calls, (std::vector<std::string>{"init", "active"}));
    EXPECT_EQ(frame.Caption(), "Page 101");
    EXPECT_FALSE(frame.HasWindow(second));
    // The second page is removed before its first display, so it must get neither a window nor a
    // single call.
    frame.RemovePage(second);
    EXPECT_TRUE(frame.PressNext());
    EXPECT_EQ(frame.CurrentPage(), &third);
    EXPECT_EQ(frame.Caption(), "Page 103");
    EXPECT_EQ(frame.Activations(), (std::vector<int>{101, 103}));
    EXPECT_TRUE(second.calls.empty());
    // Finish in place of Next: Next cannot be pressed, Finish ends the run.
    EXPECT_FALSE(frame.PressNext());
    EXPECT_TRUE(frame.PressFinish());
    EXPECT_TRUE(frame.Ended());
    EXPECT_TRUE(frame.Finished());
}

TEST_F(HeadlessFrameTest, DisabledNextCannotBePressed) {
    AddAll();
    frame.Start();
    frame.PressNext();
    ASSERT_EQ(frame.CurrentPage(), &second);
    EXPECT_FALSE(frame.PressNext());
    EXPECT_FALSE(frame.PressFinish());
    EXPECT_EQ(frame.CurrentPage(), &second);
}

TEST_F(HeadlessFrameTest, ControlsStartFromTheTemplateAndKeepWhatThePageSets) {
    AddAll();
    frame.Start();
    EXPECT_EQ(frame.Text(first, kLabel), "template text");
    EXPECT_EQ(frame.Font(first, kLabel), kDialogFont);
    EXPECT_EQ(frame.TextColour(first, kLabel), kDefaultTextColour);
    // This reference needs Start to have run, as the page has no window before it.
    PageWindow& w = *first.window;
    w.SetText(kLabel, "\x84SHIFT\x93");
    w.SetFont(kLabel, {"Arial Bold", 9});
    w.Show(kLabel, false);
    w.Enable(kBox, false);
    // No call on the window passes the colour on: the frame has to ask the page through
    // ControlColour.
    first.labelColour = Rgb(255, 0, 0);
    w.SetRange(kBar, 0, 10);
    w.SetStep(kBar, 2);
    w.StepIt(kBar);
    EXPECT_EQ(w.GetText(kLabel), "\x84SHIFT\x93");
    EXPECT_EQ(frame.Font(first, kLabel), (FontSpec{"Arial Bold", 9}));
    EXPECT_FALSE(frame.Visible(first, kLabel));
    EXPECT_FALSE(frame.Enabled(first, kBox));
    EXPECT_EQ(frame.TextColour(first, kLabel), Rgb(255, 0, 0));
    EXPECT_EQ(frame.Progress(first, kBar).pos, 2);
    EXPECT_EQ(w.GetPos(kBar), 2);
    // Unknown controls: ignored when set, absent when read.
    w.SetText(999, "x");
    EXPECT_EQ(w.GetText(999), "");
    EXPECT_FALSE(frame.Visible(first, 999));
}

TEST_F(HeadlessFrameTest, ClicksGoToCheckBoxesAndLinksElseToThePageWithTheShiftState) {
    AddAll();
    frame.Start();
    // The check box at 20,100 DU is 30,162 px, 90 × 16.
    frame.ClickAt(35, 165);
    EXPECT_TRUE(frame.Checked(first, kBox));
    EXPECT_EQ(first.calls.back(), "clicked 2");
    // Clicking by id toggles the box just as a click at its position does, so this second click
    // clears the tick.
    EXPECT_TRUE(frame.Click(kBox));
    EXPECT_FALSE(frame.Checked(first, kBox));
    // The static text does not take clicks: the page gets them, with the Shift state.
    frame.ClickAt(16, 17, true);
    frame.ClickAt(16, 17);
    EXPECT_EQ(first.clicks, (std::vector<TestPage::Click>{{16, 17, true}, {16, 17, false}}));
    EXPECT_FALSE(frame.ShiftKeyDown());
    // A disabled check box lets the click through to the page.
    first.window->Enable(kBox, false);
    frame.ClickAt(35, 165);
    EXPECT_FALSE(frame.Checked(first, kBox));
    EXPECT_EQ(first.clicks.size(), 3u);
    EXPECT_TRUE(frame.Click(kLink));
    EXPECT_EQ(frame.OpenedLinks(), (std::vector<std::string>{"file:///readme"}));
}

TEST_F(HeadlessFrameTest, TimersRunByIdAlsoOnPagesNotOnDisplay) {
    AddAll();
    frame.Start();
    first.window->SetTimer(1, 100);
    first.window->SetTimer(2, 250);
    loop.RunFor(500);
    // Timer 1 is due at 100, 200, 300, 400 and 500 ms, timer 2 at 250 and 500. At 500 both are
    // due, and timer 2, whose last tick was at 250, comes before timer 1, which last ticked at
    // 400.
    EXPECT_EQ(first.ticks, (std::vector<int>{1, 1, 2, 1, 1, 2, 1}));
    first.ticks.clear();
    frame.PressNext();
    first.window->SetTimer(1, 300);  // restarts with the new period
    first.window->KillTimer(2);
    loop.RunFor(600);
    // Counted from the restart, the ticks fall at 300 and 600 ms; the old period of 100 would have
    // given six. Setting id 1 again replaced its timer, so one is left running.
    EXPECT_EQ(first.ticks, (std::vector<int>{1, 1}));
    EXPECT_EQ(frame.RunningTimers(first), 1);
}

TEST_F(HeadlessFrameTest, CancelAsksAndOnlyYesEndsTheRunWithEveryWindowGone) {
    AddAll();
    // The frame leaves the decision to this handler. The argument of PressCancel becomes the
    // answer AskYesNo returns, and without EndWizard the run goes on.
    frame.onCancel = [this] {
        if (frame.AskYesNo("Really?", "Exit", DefaultAnswer::Yes)) frame.EndWizard();
    };
    frame.Start();
    // Left running on a page that is then hidden, so that the end of the run has a timer to stop.
    first.window->SetTimer(1, 100);
    frame.PressNext();
    int posted = 0;
    // True means that the press was accepted, not that the run ended.
    EXPECT_TRUE(frame.PressCancel(false));
    EXPECT_TRUE(frame.Running());
    EXPECT_EQ(frame.CurrentPage(), &second);
    EXPECT_TRUE(frame.PressCancel(true));
    EXPECT_TRUE(frame.Ended());
    EXPECT_FALSE(frame.Finished());
    ASSERT_EQ(frame.Questions().size(), 2u);
    EXPECT_EQ(frame.Questions()[0].text, "Really?");
    EXPECT_EQ(frame.Questions()[0].caption, "Exit");
    EXPECT_EQ(frame.Questions()[0].icon, MessageIcon::Question);
    EXPECT_FALSE(frame.Questions()[0].answeredYes);
    EXPECT_TRUE(frame.Questions()[1].answeredYes);
    // No window, no timer, no posted event after the end.
    EXPECT_EQ(first.window, nullptr);
    EXPECT_EQ(second.window, nullptr);
    EXPECT_FALSE(frame.HasWindow(first));
    frame.Post([&] { ++posted; });
    first.ticks.clear();
    // Long enough for five ticks of the 100 ms timer, had it survived.
    loop.RunFor(500);
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(first.ticks.empty());
    EXPECT_FALSE(frame.PressNext());
    EXPECT_FALSE(frame.PressCancel(true));
}

TEST(HeadlessFrameRealTime, EventsPostedFromAnotherThreadRunInOrderOnTheLoopThread) {
    RealUiLoop loop;
    HeadlessFrame frame(loop);
    std::vector<int> seen;
    std::vector<std::thread::id> threads;
    constexpr int kCount = 200;
    std::thread poster([&] {
        // The number is captured by value, since this loop has moved on by the time the event
        // runs.
        for (int i = 0; i < kCount; ++i)
            frame.Post([&, i] {
                // Both vectors go without a lock because the events alone change them, and those
                // run on the thread that waits in RunUntil.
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
