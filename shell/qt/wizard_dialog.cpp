/*
 * Lays out the wizard's window and turns its buttons, Escape and the close box into calls of
 * onNext, onFinish and onCancel. It never moves between pages or closes by itself: the owner of
 * those callbacks decides, and ends the dialog with done(). The pages' requests arrive through
 * ApplyButtons, which also completes a focus move that ArrangePage left waiting. ShowNotice has to
 * come before SetPageSize, which reserves the room for the notice.
 */
#include "shell/qt/wizard_dialog.h"

#include <QCloseEvent>
#include <QFrame>

#include "shell/dialog_units.h"
#include "shell/qt/fonts.h"
#include "shell/qt/legible_colour.h"

namespace hexlift {

namespace {
// Classic dialog spacing: 7 dialog units of margin, 50 × 14 buttons.
constexpr int kMargin = 11;
constexpr int kButtonWidth = DialogUnitsToPixelsX(50);
constexpr int kButtonHeight = 23;
}  // namespace

WizardDialog::WizardDialog() {
    setFont(DialogFont());
    // This replaces the whole set of flags, so no minimise or maximise button is asked for. It is
    // done before the window is shown, because changing the flags hides a visible window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    pageArea = new QWidget(this);
    pageArea->setObjectName("pageArea");
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    separator = line;
    auto makeButton = [this](const char* text, const char* name) {
        auto* button = new QPushButton(tr(text), this);
        button->setObjectName(name);
        button->setAutoDefault(true);  // a focused button answers Return, as in a classic dialog
        return button;
    };
    back = makeButton("< &Back", "back");
    next = makeButton("&Next >", "next");
    finish = makeButton("Finish", "finish");
    cancel = makeButton("Cancel", "cancel");
    // Until the first ApplyButtons the window offers Next and Cancel, with Back disabled.
    back->setEnabled(false);
    finish->hide();
    notice = new QLabel(this);
    notice->setObjectName("notice");
    notice->setWordWrap(true);
    // Pure red on white has a contrast of about 4.0, under the 4.5 required, so LegibleOn would
    // return a darker red there. The colour is worked out once, from the palette at construction.
    QPalette red = notice->palette();
    red.setColor(QPalette::WindowText, LegibleOn(QColor(0xFF, 0, 0), red.color(QPalette::Window)));
    notice->setPalette(red);
    notice->hide();
    // The callbacks are looked up at the click, so the owner can assign them after construction.
    // They must be set by then, as calling an empty std::function throws.
    connect(next, &QPushButton::clicked, this, [this] { onNext(); });
    connect(finish, &QPushButton::clicked, this, [this] { onFinish(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
}

// For a 400 × 300 page the line is at y 302, the buttons at 315 and the window is 349 high. A
// notice 30 high then starts at 349 and makes the window 390 high.
void WizardDialog::SetPageSize(QSize size) {
    pageArea->setGeometry(0, 0, size.width(), size.height());
    int width = size.width();
    int lineY = size.height() + 2;
    separator->setGeometry(kMargin, lineY, width - 2 * kMargin, 2);
    int buttonY = lineY + 2 + kMargin;
    int cancelX = width - kMargin - kButtonWidth;
    int nextX = cancelX - kMargin - kButtonWidth;
    cancel->setGeometry(cancelX, buttonY, kButtonWidth, kButtonHeight);
    next->setGeometry(nextX, buttonY, kButtonWidth, kButtonHeight);
    // Finish lies exactly over Next, so a request should show just one of the two.
    finish->setGeometry(nextX, buttonY, kButtonWidth, kButtonHeight);
    back->setGeometry(nextX - kButtonWidth, buttonY, kButtonWidth, kButtonHeight);
    int height = buttonY + kButtonHeight + kMargin;
    // isHidden tells whether the notice itself was hidden. isVisible would be false for every
    // child until the dialog is on display, and the band would get no room.
    if (!notice->isHidden()) {
        const int noticeWidth = width - 2 * kMargin;
        const int noticeHeight = notice->heightForWidth(noticeWidth);
        notice->setGeometry(kMargin, height, noticeWidth, noticeHeight);
        height += noticeHeight + kMargin;
    }
    setFixedSize(width, height);
}

void WizardDialog::ShowNotice(const QString& text) {
    notice->setText(text);
    notice->setVisible(!text.isEmpty());
}

void WizardDialog::ArrangePage(const std::vector<QWidget*>& tabStops, QWidget* firstFocus) {
    std::vector<QWidget*> chain = tabStops;
    chain.insert(chain.end(), {back, next, finish, cancel});
    // Links each widget to the one after it: stops a and b give a to b, b to Back, Back to Next
    // and so on. Qt passes over hidden or disabled widgets when Tab is pressed.
    for (size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
    // The buttons still show the previous page's request until the new page's own arrives; every
    // request of a page without a control to start at leads the focus to the button it enables.
    focusDefaultWhenEnabled = firstFocus == nullptr;
    if (firstFocus) firstFocus->setFocus(Qt::TabFocusReason);
}

void WizardDialog::FocusDefaultIfEnabled() {
    // With both buttons hidden this picks Next, and the isHidden test below then leaves the focus
    // where it is.
    QPushButton* button = finish->isHidden() ? next : finish;
    if (focusDefaultWhenEnabled && !button->isHidden() && button->isEnabled())
        button->setFocus(Qt::TabFocusReason);
}

// Visibility and enabling are set before the last call, which reads them back from the buttons to
// choose where the focus goes.
void WizardDialog::ApplyButtons(const WizardButtonState& state) {
    back->setEnabled(state.backEnabled);
    next->setVisible(state.nextShown);
    next->setEnabled(state.nextEnabled);
    finish->setVisible(state.finishShown);
    finish->setEnabled(state.finishEnabled);
    cancel->setEnabled(true);
    (state.finishShown ? finish : next)->setDefault(true);
    FocusDefaultIfEnabled();
}

// Reads the widgets rather than a remembered request. A hidden button is reported as disabled, and
// isHidden gives the right answer even before the window is shown.
WizardButtonState WizardDialog::Buttons() const {
    WizardButtonState state;
    state.backEnabled = back->isEnabled();
    state.nextShown = !next->isHidden();
    state.nextEnabled = state.nextShown && next->isEnabled();
    state.finishShown = !finish->isHidden();
    state.finishEnabled = state.finishShown && finish->isEnabled();
    state.cancelEnabled = !cancel->isHidden() && cancel->isEnabled();
    state.helpShown = false;
    return state;
}

// QDialog calls this for Escape. The base version is not called, since it would close the dialog
// before the handler has decided.
void WizardDialog::reject() {
    onCancel();
}

void WizardDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open while onCancel decides.
    event->ignore();
    onCancel();
}

}  // namespace hexlift
