#pragma once
// The desktop's wizard shell on Qt 6 Widgets. This header keeps Qt out of its users (the program's
// start-up, the screenshot tool); the widgets live behind it.
#include <cstdint>
#include <memory>
#include <string>

#include "shell/shell.h"

class QWidget;

namespace hexlift {

class QtShell final : public WizardShell {
  public:
    // The platform's preparation: the application object, the program's icon and metadata; the
    // look is the desktop's. One per process.
    QtShell();
    ~QtShell() override;
    QtShell(const QtShell&) = delete;
    QtShell& operator=(const QtShell&) = delete;

    void AddPage(WizardPage& page) override;
    void RemovePage(WizardPage& page) override;
    void SetWizardButtons(uint32_t flags) override;
    bool AskYesNo(const std::string& text, const std::string& caption,
                  DefaultAnswer defaultAnswer) override;
    void EndWizard() override;
    void Post(std::function<void()> fn) override;
    int StartTimer(uint32_t periodMs, std::function<void()> onTick) override;
    void StopTimer(int handle) override;
    bool ShiftKeyDown() override;
    void ShowNotice(const std::string& mark, const std::string& text) override;

    // Shows the wizard with its first page and runs it modally; returns when Finish or a confirmed
    // Cancel ends it. Every page window is gone by then.
    void RunModal();

    // Without a modal run, for the demo's unattended run and the tests (QtUser drives it): the
    // wizard shown with its first page, its events run by whoever waits on this thread.
    void Start();
    QWidget* Window() const;
    // The wizard's window is the active one: the user works in it now.
    bool InFront() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace hexlift
