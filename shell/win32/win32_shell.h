#pragma once
// The wizard shell on Windows: the common controls' property sheet in wizard mode, its pages
// built from the pages' own dialog tables. This header keeps <windows.h> out of its users.
#include <cstdint>
#include <memory>
#include <string>

#include "shell/shell.h"

namespace hexlift {

// The property sheet's own Back, Next and Finish buttons (Cancel is the dialog's IDCANCEL).
inline constexpr int kBackButtonId = 0x3023;
inline constexpr int kNextButtonId = 0x3024;
inline constexpr int kFinishButtonId = 0x3025;

class Win32Shell final : public WizardShell {
  public:
    // The platform's preparation: the common control classes the templates use.
    Win32Shell();
    ~Win32Shell() override;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    void AddPage(WizardPage& page) override;
    void RemovePage(WizardPage& page) override;
    // Posted to the sheet as PSM_SETWIZBUTTONS; the sheet keeps Cancel enabled.
    void SetWizardButtons(uint32_t flags) override;
    bool AskYesNo(const std::string& text, const std::string& caption,
                  DefaultAnswer defaultAnswer) override;
    void EndWizard() override;
    // A window message posted to the sheet; what is posted after the wizard has ended is dropped.
    void Post(std::function<void()> fn) override;
    int StartTimer(uint32_t periodMs, std::function<void()> onTick) override;
    void StopTimer(int handle) override;
    bool ShiftKeyDown() override;
    // The band goes below the buttons, the mark after the caption the sheet shows for each page.
    void ShowNotice(const std::string& mark, const std::string& text) override;

    // Shows the wizard with its first page and runs it modally; returns when Finish or a confirmed
    // Cancel ends it. Every page window is gone by then.
    void RunModal();

    // The sheet's window (an HWND) as soon as it exists, and null once it is gone: the window
    // whose taskbar button shows the run and which holds the session's end back.
    std::function<void(void* window)> onWindow;
    // Asked when the system wants to end the session (WM_QUERYENDSESSION): false holds it back.
    std::function<bool()> mayEndSession;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace hexlift
