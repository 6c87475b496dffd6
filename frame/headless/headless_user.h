#pragma once
// A user at the headless frame: reads what the frame records for the page on display and acts
// through its calls, on the thread that drives its UiLoop. Waiting runs the loop, so on the
// SimScheduler a wait of seconds passes in virtual time. The headless frame has no keyboard.
#include "frame/frame_user.h"
#include "frame/headless/headless_frame.h"
#include "platform/ui_loop.h"

namespace hexlift {

class HeadlessUser final : public FrameUser {
  public:
    HeadlessUser(HeadlessFrame& frame, UiLoop& loop) : frame(frame), loop(loop) {}

    std::string Title() override { return frame.Caption(); }
    std::string Text(int controlId) override;
    bool Visible(int controlId) override;
    WizardButtonState Buttons() override { return frame.Buttons(); }
    bool WizardGone() override { return frame.Ended(); }

    bool PressNext() override { return frame.PressNext(); }
    bool PressFinish() override { return frame.PressFinish(); }
    // Outside AnswerQuestion, the question that Cancel brings up is answered No.
    bool PressCancel() override { return frame.PressCancel(answer); }
    bool ClickControl(int controlId) override { return frame.Click(controlId); }
    void ClickAt(int x, int y, bool shift = false) override { frame.ClickAt(x, y, shift); }
    bool PressKey(uint16_t, bool = false) override { return false; }
    bool AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                        uint32_t ms) override;
    bool AnswerQuestionByKey(const std::function<void()>&, uint16_t, ShownQuestion&,
                             uint32_t) override {
        return false;
    }

    bool WaitUntil(const std::function<bool()>& fn, uint32_t ms) override {
        return loop.RunUntil(fn, ms);
    }

  private:
    HeadlessFrame& frame;
    UiLoop& loop;
    bool answer = false;
};

}  // namespace hexlift
