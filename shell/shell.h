#pragma once
// The wizard-shell seam: what the sheet and the pages need of a windowing platform. Linux desktop:
// shell/qt (Qt 6 Widgets). Windows: shell/win32 (the common controls' property sheet). Tests:
// shell/headless, which records what a user would see.
// Everything here is called on the user-interface thread, except WizardShell::Post.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_queue.h"

namespace hexlift {

// Colours as 0x00BBGGRR.
using Colour = uint32_t;
constexpr Colour Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return r | (g << 8) | (uint32_t(b) << 16);
}

// Wizard-button request bits, the platform's own (PSM_SETWIZBUTTONS with PSWIZB_BACK and so on),
// under names of our own so that they never meet the platform's macros.
enum WizardButtons : uint32_t {
    kWizardBack = 1,
    kWizardNext = 2,
    kWizardFinish = 4,
    kWizardDisabledFinish = 8,
    kWizardCancel = 16,
};

// The button of a Yes/No question that Return and Space press when it shows.
enum class DefaultAnswer { Yes, No };

enum class ControlKind { Text, Picture, CheckBox, ProgressBar, Link };
enum class Align { Left, Center, Right };

// A control of a dialog template; position and size in dialog units of "MS Shell Dlg" 8 pt.
struct ControlTemplate {
    int id;
    ControlKind kind;
    Align align;
    std::string text;  // code page 1252; for a picture, the resource name ("bitmap136")
    int x, y, cx, cy;
    bool sunkenEdge = false;
    // What a screen reader says for a control that shows no text of its own (a picture).
    std::string description = {};
};

struct DialogTemplate {
    int id;
    std::string caption;  // code page 1252
    int cx, cy;
    std::vector<ControlTemplate> controls;
};

// Face names as the program asks for them: "Arial Bold", "Arial Black", at a point size.
struct FontSpec {
    std::string face;
    int points = 0;
    bool operator==(const FontSpec&) const = default;
};

// A page's own window: its controls by id. Texts are code page 1252 bytes.
class PageWindow {
  public:
    virtual ~PageWindow() = default;
    virtual void SetText(int id, const std::string& text) = 0;
    virtual std::string GetText(int id) = 0;
    virtual void SetFont(int id, const FontSpec& font) = 0;
    virtual void Show(int id, bool visible) = 0;
    virtual void Enable(int id, bool enabled) = 0;
    virtual bool IsChecked(int id) = 0;
    // Progress bars: range low ... high (high taken as unsigned 16-bit), position, step.
    virtual void SetRange(int id, int low, int high) = 0;
    virtual void SetPos(int id, int pos) = 0;
    virtual int GetPos(int id) = 0;
    virtual void SetStep(int id, int step) = 0;
    virtual void StepIt(int id) = 0;
    // The colour a page answers in ControlColour changed: redraw the control.
    virtual void Invalidate(int id) = 0;
};

// A property page built on its dialog template.
class WizardPage {
  public:
    virtual ~WizardPage() = default;
    virtual const DialogTemplate& Template() const = 0;
    // Once, when the page's window and controls exist, before the first activation.
    virtual void OnInitDialog() {}
    // Each time the page is about to be shown. The result lets it be shown (true).
    virtual bool OnSetActive() { return true; }
    // A left click on the page outside any control that takes clicks, in page pixels.
    virtual void OnLButtonDown(int /*x*/, int /*y*/) {}
    // A button control (the check box) was clicked; its state has already changed.
    virtual void OnClicked(int /*controlId*/) {}
    // The text colour of a control as it is drawn; none keeps the platform's colour.
    virtual std::optional<Colour> ControlColour(int /*controlId*/) { return std::nullopt; }

    PageWindow* window = nullptr;  // set by the shell once the page's window exists
};

// The shell is the user-interface thread's queue too: its posted events and its timers run
// between the pages' handlers, in order, and stop with the modal run.
class WizardShell : public UiQueue {
  public:
    // Pages are shown in the order added; Next moves to the following one.
    virtual void AddPage(WizardPage& page) = 0;
    // Takes a page out of the order while the wizard runs; the current page stays.
    virtual void RemovePage(WizardPage& page) = 0;
    // Posted: takes effect after the handler that calls it. Back is never offered by the pages;
    // Cancel stays enabled whatever the bits say.
    virtual void SetWizardButtons(uint32_t flags) = 0;
    // Modal question box with the question icon, its focus on the default answer's button; true
    // for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption,
                          DefaultAnswer defaultAnswer) = 0;
    // The platform's own handling of Cancel: the modal run ends.
    virtual void EndWizard() = 0;
    // The Shift key's state as the user-interface thread knows it now.
    virtual bool ShiftKeyDown() = 0;
    // A notice about this build of the program, apart from the pages and their texts: mark goes
    // after every caption in the window's title, text into a band below the buttons. Before the
    // modal run.
    virtual void ShowNotice(const std::string& mark, const std::string& text) = 0;
    // Called when the user presses Cancel; the handler decides (the sheet's confirmation).
    std::function<void()> onCancel;
};

}  // namespace hexlift
