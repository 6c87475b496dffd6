#pragma once
// The wizard shell without a screen, for tests. It keeps what a user would see (every control's
// text, font, colour, visibility, enabled and check state, progress; the wizard's buttons, the
// page on display and its caption) and lets a test act as the user: press Next, Finish or Cancel
// (answering the question box), click a control or a page pixel with or without Shift.
//
// Events run on a UiLoop: the SimScheduler in deterministic tests, a RealUiLoop against the real
// worker thread. The thread that drives the loop is the user-interface thread; the test's actions
// run on it and end by dispatching what they posted (Settle), so their effects can be read at once.
//
//   SimScheduler loop;
//   HeadlessShell shell(loop);
//   CHexliftSheet sheet({hid, loop, loop, shell, host});
//   shell.Start();                                 // welcome page, Next enabled
//   shell.PressNext();                             // information page
//   shell.Click(1004);                             // tick the box
//   EXPECT_TRUE(shell.Buttons().nextEnabled);
//   shell.Text(sheet.informationPage, 1005);
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_loop.h"
#include "shell/button_state.h"
#include "shell/page_order.h"
#include "shell/progress_state.h"
#include "shell/shell.h"

namespace hexlift {

inline constexpr Colour kDefaultTextColour = Rgb(0, 0, 0);
inline const FontSpec kDialogFont{"MS Shell Dlg", 8};

struct HeadlessControl {
    ControlTemplate layout;
    std::string text;
    std::optional<FontSpec> font;  // none: the dialog's font
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    ProgressState progress;
};

enum class MessageIcon { Question };

struct QuestionBox {
    std::string text;
    std::string caption;
    MessageIcon icon;
    DefaultAnswer defaultAnswer;
    bool answeredYes;
};

class HeadlessShell final : public WizardShell {
  public:
    explicit HeadlessShell(UiLoop& loop);
    ~HeadlessShell() override;
    HeadlessShell(const HeadlessShell&) = delete;
    HeadlessShell& operator=(const HeadlessShell&) = delete;

    // WizardShell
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

    // The modal run begins with the first page. Returns at once: the test drives the run.
    void Start();
    // Shows any page as Next would show it: a test's short cut to a later page.
    void Activate(WizardPage& page);

    // The user. Each returns false, doing nothing, when the button or control cannot be used now.
    bool PressNext();
    bool PressFinish();
    // Cancel, with the answer the user gives if a question box comes up.
    bool PressCancel(bool answerYes);
    // A check box (toggles it) or a link of the page on display.
    bool Click(int controlId);
    // A left click at a pixel of the page on display; goes to a check box or link under it, else
    // to the page (static controls let clicks through).
    void ClickAt(int x, int y, bool shift = false);
    // Runs the events that are due now, the posted button requests among them.
    void Settle();

    // What the user sees.
    bool Running() const { return running; }
    bool Ended() const { return ended; }
    bool Finished() const { return finished; }
    WizardPage* CurrentPage() const { return order.Current(); }
    // The window title: the caption of the page on display, then the notice's mark.
    std::string Caption() const;
    const std::string& NoticeText() const { return noticeText; }
    const WizardButtonState& Buttons() const { return buttons; }
    const std::vector<int>& Activations() const {  // dialog ids, one per OnSetActive
        return activations;
    }
    const std::vector<QuestionBox>& Questions() const { return questions; }
    const std::vector<std::string>& OpenedLinks() const { return openedLinks; }

    // A page's window exists from its first display until the wizard ends.
    bool HasWindow(const WizardPage& page) const;
    // An unknown page or id reads as an absent control: empty text, not visible.
    const HeadlessControl& Control(const WizardPage& page, int id) const;
    const std::string& Text(const WizardPage& page, int id) const { return Control(page, id).text; }
    FontSpec Font(const WizardPage& page, int id) const {
        return Control(page, id).font.value_or(kDialogFont);
    }
    // The colour the control is drawn in: the page's answer, or the default black.
    Colour TextColour(WizardPage& page, int id) const;
    bool Visible(const WizardPage& page, int id) const { return Control(page, id).visible; }
    bool Enabled(const WizardPage& page, int id) const { return Control(page, id).enabled; }
    bool Checked(const WizardPage& page, int id) const { return Control(page, id).checked; }
    const ProgressState& Progress(const WizardPage& page, int id) const {
        return Control(page, id).progress;
    }

  private:
    class Window;
    struct Liveness {
        bool ended = false;
    };

    Window& EnsureWindow(WizardPage& page);
    void DestroyWindow(const WizardPage& page);
    bool ClickControl(HeadlessControl& control);
    HeadlessControl* ClickableAt(int x, int y);

    UiLoop& loop;
    std::shared_ptr<Liveness> liveness = std::make_shared<Liveness>();
    PageOrder order;
    std::map<const WizardPage*, std::unique_ptr<Window>> windows;
    // Windows of the ended wizard: detached from their pages and silent, kept until the shell
    // goes so that a handler still on the stack never meets a freed window.
    std::vector<std::unique_ptr<Window>> destroyed;
    bool running = false;
    bool ended = false;
    bool finished = false;
    bool shiftDown = false;
    std::optional<bool> pendingAnswer;
    WizardButtonState buttons;
    std::vector<int> activations;
    std::vector<QuestionBox> questions;
    std::vector<std::string> openedLinks;
    std::string noticeMark;
    std::string noticeText;
};

}  // namespace hexlift
