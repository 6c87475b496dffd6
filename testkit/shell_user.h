#pragma once
// A user at the wizard, for the tests and the screenshot programs: reads what the wizard shows and
// acts on it as a person would, the same on every shell: HeadlessUser (testkit/headless), QtUser
// (testkit/qt), Win32User (testkit/win32). None is part of the program.
//
// Controls are those of the page on display; texts are code page 1252 bytes, as the program wrote
// them. An act waits, within a bound, until its button or control can be used, as a person waits
// for a page to come up, and returns false when it could not; what the act brings about (a
// posted button request, the next page) may come later on a real shell: a check waits for it
// with WaitUntil.
#include <cstdint>
#include <functional>
#include <string>

#include "shell/button_state.h"
#include "shell/shell.h"

namespace hexlift {

// Keys as the platform's virtual-key codes; a letter or digit is its own code ('N').
inline constexpr uint16_t kKeyTab = 0x09;
inline constexpr uint16_t kKeyReturn = 0x0D;
inline constexpr uint16_t kKeyEscape = 0x1B;
inline constexpr uint16_t kKeySpace = 0x20;

// The exit question as it appeared.
struct ShownQuestion {
    std::string text;
    std::string caption;
    bool questionIcon = false;
    bool yesAndNo = false;
    DefaultAnswer defaultAnswer = DefaultAnswer::Yes;  // the button that has the focus
};

class ShellUser {
  public:
    virtual ~ShellUser() = default;

    // What the user sees.
    virtual std::string Title() = 0;
    virtual std::string Text(int controlId) = 0;
    virtual bool Visible(int controlId) = 0;
    virtual WizardButtonState Buttons() = 0;
    // The wizard's window is gone (Finish, or a confirmed Cancel).
    virtual bool WizardGone() = 0;

    // The mouse: a click on a wizard button, on a control of the page (a check box), or at a
    // pixel of the page's 96-DPI layout with Shift held or not.
    virtual bool PressNext() = 0;
    virtual bool PressFinish() = 0;
    virtual bool PressCancel() = 0;
    virtual bool ClickControl(int controlId) = 0;
    virtual void ClickAt(int x, int y, bool shift = false) = 0;
    // The keyboard: a key (kKeyReturn, kKeyEscape, kKeySpace, kKeyTab, a letter or digit), with
    // Alt held or not; false where the shell has no keyboard.
    virtual bool PressKey(uint16_t virtualKey, bool alt = false) = 0;
    // The question that act brings up (Cancel, Escape), answered Yes or No once it shows: true
    // when it showed within ms and has gone with the answer.
    virtual bool AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                                uint32_t ms) = 0;
    // The same, answered by a key pressed on the question once it shows (Return or Space: the
    // button that has the focus); false where the shell has no keyboard.
    virtual bool AnswerQuestionByKey(const std::function<void()>& act, uint16_t virtualKey,
                                     ShownQuestion& shown, uint32_t ms) = 0;

    // Lets the wizard run until fn holds, for at most ms; false when it did not hold by then. fn
    // reads what the user sees (or the simulated device), never the pages' own state.
    virtual bool WaitUntil(const std::function<bool()>& fn, uint32_t ms) = 0;
    // Lets the wizard run for ms: an animation moves on, a repaint comes.
    void Wait(uint32_t ms) {
        WaitUntil([] { return false; }, ms);
    }
};

}  // namespace hexlift
