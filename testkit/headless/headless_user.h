#pragma once
// A user at the headless shell: reads what the shell records for the page on display and acts
// through its calls, on the thread that drives its UiLoop. Waiting runs the loop, so on the
// SimScheduler a wait of seconds passes in virtual time. The headless shell has no keyboard.
#include "platform/ui_loop.h"
#include "shell/headless/headless_shell.h"
#include "testkit/shell_user.h"

namespace hexlift {

class HeadlessUser final : public ShellUser {
  public:
    HeadlessUser(HeadlessShell& shell, UiLoop& loop) : shell(shell), loop(loop) {}

    std::string Title() override { return shell.Caption(); }
    std::string Text(int controlId) override;
    bool Visible(int controlId) override;
    WizardButtonState Buttons() override { return shell.Buttons(); }
    bool WizardGone() override { return shell.Ended(); }

    bool PressNext() override { return shell.PressNext(); }
    bool PressFinish() override { return shell.PressFinish(); }
    // Outside AnswerQuestion, the question that Cancel brings up is answered No.
    bool PressCancel() override { return shell.PressCancel(answer); }
    bool ClickControl(int controlId) override { return shell.Click(controlId); }
    void ClickAt(int x, int y, bool shift = false) override { shell.ClickAt(x, y, shift); }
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
    HeadlessShell& shell;
    UiLoop& loop;
    bool answer = false;
};

}  // namespace hexlift
