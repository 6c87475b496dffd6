#pragma once
// A user at the screen, for the tests and the screenshots of the Windows frame under Wine on an X
// server. It runs on a thread of its own while the wizard runs modally on the user-interface
// thread: it finds the wizard's windows, reads what they show (texts, buttons, the pixels on the
// screen) and acts as a person would: the mouse through the system's input, the keyboard through
// the X server (xdotool).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/button_state.h"
#include "frame/frame.h"
#include "frame/win32/win32_frame.h"

namespace hexlift {

// The exit question as it appeared on the screen.
struct ShownQuestion {
    std::string text;
    std::string caption;
    bool questionIcon = false;
    bool yesAndNo = false;
};

class Win32User {
  public:
    // Runs the wizard modally on this thread while act() plays the user on a thread of its own,
    // once the wizard shows a page. What act() leaves open is closed, so that the run returns.
    static void RunModal(Win32Frame& frame, const std::function<void(Win32User& user)>& act);
    // Polls fn every few milliseconds; false when it has not held within ms.
    static bool WaitUntil(const std::function<bool()>& fn, uint32_t ms);

    // The wizard of this process, once it shows a page.
    bool WaitForWizard(uint32_t ms);
    // The wizard's window is gone (Finish, or a confirmed Cancel).
    bool WizardGone();

    // What the user sees; texts as code page 1252 bytes, as the program wrote them.
    std::string Title();
    std::string Text(int controlId);
    bool Visible(int controlId);
    WizardButtonState Buttons();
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

    // The mouse: a left click at a pixel of the page's 96-DPI layout, with Shift held or not;
    // a click on a control of the page, or on a wizard button.
    void ClickAt(int x, int y, bool shift = false);
    bool ClickControl(int controlId);
    bool PressNext();
    bool PressFinish();
    bool PressCancel();
    // The keyboard: a key (Return, Escape, Space, Tab, a letter or digit), with Alt held or not.
    void PressKey(uint16_t virtualKey, bool alt = false);

    // The question box, once it shows; then one of its buttons, true once the box is gone.
    bool WaitForQuestion(ShownQuestion& shown, uint32_t ms);
    bool AnswerQuestion(bool yes);

    // The wizard's window as it is on the screen, title bar included, as a 24-bit BMP file.
    bool SaveScreenshot(const std::string& path);
};

}  // namespace hexlift
