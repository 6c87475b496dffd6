#pragma once
// The classic wizard's window: the page on display above an etched line, and the buttons
// "< Back", "Next >" (or "Finish" in its place) and "Cancel" below, without Help. A QDialog rather
// than a QWizard: QWizard enables Back from its own page history, chooses between Next and Finish
// from the page order and re-evaluates both on its own signals, where this program's pages decide
// every button by posted requests.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <vector>

#include "shell/button_state.h"

namespace hexlift {

class WizardDialog final : public QDialog {
  public:
    WizardDialog();

    QWidget* PageArea() const { return pageArea; }
    // Sizes the window for pages of this size (the largest page).
    void SetPageSize(QSize size);
    // A page has been put on display: Tab walks its controls in this order, then the buttons.
    // Focus goes to the given control or, if there is none, to Next (or Finish) as soon as a
    // request of the page enables it.
    void ArrangePage(const std::vector<QWidget*>& tabStops, QWidget* firstFocus);
    void ApplyButtons(const WizardButtonState& state);
    // A band below the buttons with a notice about this build, in red; the window grows by it.
    void ShowNotice(const QString& text);
    WizardButtonState Buttons() const;

    std::function<void()> onNext;
    std::function<void()> onFinish;
    // The Cancel command: the Cancel button, the Escape key and the window's close box alike.
    std::function<void()> onCancel;

    QPushButton* back;
    QPushButton* next;
    QPushButton* finish;
    QPushButton* cancel;

  protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FocusDefaultIfEnabled();

    QWidget* pageArea;
    QWidget* separator;
    QLabel* notice;
    bool focusDefaultWhenEnabled = false;
};

}  // namespace hexlift
