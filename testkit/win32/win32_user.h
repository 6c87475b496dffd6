#pragma once
// A user at the screen, for the tests and the screenshots of the Windows shell under Wine on an X
// server. It runs on a thread of its own while the wizard runs modally on the user-interface
// thread: it finds the wizard's windows, reads what they show (texts, buttons, the pixels on the
// screen) and acts as a person would: the mouse through the system's input, the keyboard through
// the X server (xdotool).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/button_state.h"
#include "shell/shell.h"
#include "shell/win32/win32_shell.h"
#include "testkit/shell_user.h"

namespace hexlift {

class Win32User final : public ShellUser {
  public:
    // Runs the wizard modally on this thread while act() plays the user on a thread of its own,
    // once the wizard shows a page. What act() leaves open is closed, so that the run returns.
    static void RunModal(Win32Shell& shell, const std::function<void(Win32User& user)>& act);

    // The wizard of this process, once it shows a page.
    bool WaitForWizard(uint32_t ms);
    bool WizardGone() override;

    std::string Title() override;
    std::string Text(int controlId) override;
    bool Visible(int controlId) override;
    WizardButtonState Buttons() override;
    // The control of the page on display that has the keyboard focus; 0 for none, or the id of a
    // wizard button (IDCANCEL, kNextButtonId, ...).
    int FocusedId();
    // Pixels of a control of the page on display in exactly this colour, on the screen.
    int PixelsInColour(int controlId, Colour colour);
    // The rectangle of a control of the page on display in the page window's pixels: left, top,
    // right, bottom.
    std::vector<int> ControlRect(int controlId);
    // A pixel of the page's 96-DPI layout in the page window's pixels, at the screen's scale.
    std::vector<int> WindowPixel(int pageX, int pageY);
    // What looks wrong at the screen's scale on the page on display and the wizard's buttons:
    // texts cut off by their boxes, fonts drawn other than asked; one line each.
    std::vector<std::string> LookFaults();

    // The mouse through the system's input, each click at its own position; the keyboard through
    // the X server.
    void ClickAt(int x, int y, bool shift = false) override;
    bool ClickControl(int controlId) override;
    bool PressNext() override;
    bool PressFinish() override;
    bool PressCancel() override;
    bool PressKey(uint16_t virtualKey, bool alt = false) override;
    // The user's thread goes on while the box is up: act, then the box once it shows, then one of
    // its buttons; true once the box is gone.
    bool AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                        uint32_t ms) override;
    bool AnswerQuestionByKey(const std::function<void()>& act, uint16_t virtualKey,
                             ShownQuestion& shown, uint32_t ms) override;

    // Polls fn every few milliseconds while the wizard runs on its own thread.
    bool WaitUntil(const std::function<bool()>& fn, uint32_t ms) override;

    // The wizard's window as it is on the screen, title bar included, as a 24-bit BMP file.
    bool SaveScreenshot(const std::string& path);
};

}  // namespace hexlift
