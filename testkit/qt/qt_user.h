#pragma once
// A user at the desktop wizard, for the tests, the screenshot tool and the demo's unattended run:
// on the user-interface thread itself, the wizard shown by QtShell::Start and its events run while
// the user waits (WaitUntil). Clicks on buttons and check boxes go to the widget, clicks at a page
// pixel and keys through the window system's delivery, as the offscreen platform has them.
#include <string>
#include <vector>

#include "shell/qt/qt_shell.h"
#include "testkit/shell_user.h"

class QAbstractButton;
class QMessageBox;

namespace hexlift {

class QtUser final : public ShellUser {
  public:
    explicit QtUser(QtShell& shell) : shell(shell) {}

    std::string Title() override;
    std::string Text(int controlId) override;
    bool Visible(int controlId) override;
    WizardButtonState Buttons() override;
    bool WizardGone() override;

    bool PressNext() override;
    bool PressFinish() override;
    bool PressCancel() override;
    bool ClickControl(int controlId) override;
    void ClickAt(int x, int y, bool shift = false) override;
    bool PressKey(uint16_t virtualKey, bool alt = false) override;
    bool AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                        uint32_t ms) override;
    bool AnswerQuestionByKey(const std::function<void()>& act, uint16_t virtualKey,
                             ShownQuestion& shown, uint32_t ms) override;

    // Runs the wizard's events in slices of at most 20 ms.
    bool WaitUntil(const std::function<bool()>& fn, uint32_t ms) override;

    // The window as a PNG, with a title bar drawn on (offscreen windows get no decoration).
    bool SaveScreenshot(const std::string& path);
    // The visible controls whose text does not fit their box at the scale shown, one line each.
    std::vector<std::string> TextsOutsideTheirBoxes();

  private:
    // Clicks the button once it is shown and enabled; false when it was not within a bound.
    bool ClickWhenUsable(const std::function<QAbstractButton*()>& find);
    // The question runs modally inside act; answer acts on it once it shows.
    bool AnswerWhenShown(const std::function<void()>& act,
                         const std::function<void(QMessageBox& box)>& answer, ShownQuestion& shown,
                         uint32_t ms);

    QtShell& shell;
};

}  // namespace hexlift
