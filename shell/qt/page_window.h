#pragma once
// A page's window on the desktop: a widget built from the page's dialog template, its controls at
// their dialog-unit positions converted to pixels. The texts the page sets are
// kept as the code page 1252 bytes it gave, and converted only for drawing.
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/progress_state.h"
#include "shell/shell.h"

namespace hexlift {

class QtPageWindow final : public PageWindow {
  public:
    // A left click on the page itself (not on a control that takes clicks), in page pixels.
    using ClickHandler = std::function<void(int x, int y, Qt::KeyboardModifiers modifiers)>;

    QtPageWindow(QWidget* parent, WizardPage& page, ClickHandler onClick);
    ~QtPageWindow() override;
    QtPageWindow(const QtPageWindow&) = delete;
    QtPageWindow& operator=(const QtPageWindow&) = delete;

    void SetText(int id, const std::string& text) override;
    std::string GetText(int id) override;
    void SetFont(int id, const FontSpec& font) override;
    void Show(int id, bool visible) override;
    void Enable(int id, bool enabled) override;
    bool IsChecked(int id) override;
    void SetRange(int id, int low, int high) override;
    void SetPos(int id, int pos) override;
    int GetPos(int id) override;
    void SetStep(int id, int step) override;
    void StepIt(int id) override;
    void Invalidate(int id) override;

    QWidget* Widget() const { return widget; }
    WizardPage& Page() const { return page; }
    QWidget* ControlWidget(int id) const;
    // The controls that Tab stops at, in the template's order.
    std::vector<QWidget*> TabStops() const;
    // Where a keyboard user starts on this page: the first check box, which the page waits for.
    QWidget* FirstFocus() const;
    // The wizard has ended: no handler of the page runs any more.
    void Detach();

  private:
    struct Control {
        ControlTemplate layout;
        std::string text;
        QWidget* widget = nullptr;
        ProgressState progress;
    };

    void Build(const ControlTemplate& layout);
    Control* Find(int id);
    void ShowText(Control& control);
    void FitCheckBox(Control& control);
    void ShowProgress(Control& control);

    WizardPage& page;
    QWidget* widget;
    std::map<int, Control> controls;
    bool detached = false;
};

}  // namespace hexlift
