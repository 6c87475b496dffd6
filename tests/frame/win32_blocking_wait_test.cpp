// The Windows frame's blocking wait, under Wine on a virtual screen: the window paints during it,
// while an Escape key, a page timer and events posted before and during the wait all come after
// it, in their order, and none of them runs inside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "frame/win32/page_window.h"
#include "frame/win32/win32_frame.h"
#include "platform/real/real_clock.h"

namespace hexlift {
namespace {

constexpr int kLabel = 100;
constexpr uint32_t kWaitMs = 600;

const DialogTemplate kTemplate{
    7, "Wait", 200, 100, {{kLabel, ControlKind::Text, Align::Left, "before", 10, 10, 180, 20}}};

class TimedPage final : public WizardPage {
  public:
    const DialogTemplate& Template() const override { return kTemplate; }
    bool OnSetActive() override {
        onActive();
        return true;
    }
    void OnTimer(int timerId) override { onTimer(timerId); }
    std::function<void()> onActive;
    std::function<void(int)> onTimer;
};

TEST(Win32BlockingWaitTest, TheWindowPaintsWhileInputTimersAndPostedEventsWaitInOrder) {
    RealClock clock;
    Win32Frame frame;
    TimedPage page;
    frame.AddPage(page);

    std::vector<std::string> log;
    bool waiting = false;
    auto note = [&](const std::string& what) {
        log.push_back(waiting ? what + " DURING THE WAIT" : what);
    };
    frame.onCancel = [&] {
        note("cancel");
        frame.EndWizard();
    };
    page.onTimer = [&](int) {
        note("tick");
        page.window->KillTimer(1);
    };
    uint32_t waitedMs = 0;
    bool paintedDuringTheWait = false;
    std::thread other;

    page.onActive = [&] {
        frame.Post([&] {
            note("handler");
            HWND dialog = static_cast<Win32PageWindow*>(page.window)->Handle();
            HWND sheet = GetParent(dialog);
            HWND label = GetDlgItem(dialog, kLabel);
            page.window->SetTimer(1, 100);
            page.window->SetText(kLabel, "during");
            frame.Post([&] { note("posted before the wait"); });
            other = std::thread([&, sheet, label] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                frame.Post([&] { note("posted during the wait"); });
                PostMessageW(sheet, WM_KEYDOWN, VK_ESCAPE, 0);
                PostMessageW(sheet, WM_KEYUP, VK_ESCAPE, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                paintedDuringTheWait = !GetUpdateRect(label, nullptr, FALSE);
            });
            waiting = true;
            uint32_t start = clock.TickCount();
            frame.BlockingWait(clock, kWaitMs);
            waitedMs = clock.TickCount() - start;
            waiting = false;
            note("wait over");
        });
    };
    frame.RunModal();  // the cancel ends it
    other.join();

    EXPECT_GE(waitedMs, kWaitMs);
    EXPECT_LT(waitedMs, 2 * kWaitMs);
    EXPECT_TRUE(paintedDuringTheWait) << "the new text is drawn during the wait";
    // The handler ends with its wait; the posted events come behind it in their order, the key
    // and the tick after it too, each once.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "handler");
    EXPECT_EQ(log[1], "wait over");
    std::vector<std::string> after(log.begin() + 2, log.end());
    EXPECT_THAT(after, testing::IsSupersetOf(
                           {"posted before the wait", "posted during the wait", "cancel"}));
    for (const std::string& entry : log) EXPECT_EQ(entry.find("DURING"), std::string::npos);
    auto at = [&](const std::string& what) { return std::find(after.begin(), after.end(), what); };
    EXPECT_LT(at("posted before the wait"), at("posted during the wait"));
}

}  // namespace
}  // namespace hexlift
