/*
 * Plays the user on the wizard's own thread. Controls are looked up afresh on the visible page,
 * and presses first let queued events run, then wait until the button is usable. Since a question
 * box blocks inside the action that raises it, a timer started beforehand answers it from within
 * the box's event loop. WaitUntil is the common engine: it keeps events running while a condition
 * is polled.
 */
#include "testkit/qt/qt_user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "shell/qt/cp1252.h"
#include "shell/qt/wizard_dialog.h"
#include "testkit/qt/screenshot.h"
#include "testkit/qt/text_fit.h"

namespace hexlift {

namespace {

// A posted button request or a page change may still be on its way when the user reaches for
// the control.
constexpr uint32_t kReadyMs = 10000;

// The cast is unchecked: the shell's window must exist and be a WizardDialog.
WizardDialog& Dialog(QtShell& shell) {
    return static_cast<WizardDialog&>(*shell.Window());
}

// The page on display: the one page widget that is shown.
QWidget* CurrentPage(QtShell& shell) {
    // Direct children only, so that a visible control inside a page is not taken for a page.
    for (QWidget* page :
         Dialog(shell).PageArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (page->isVisible()) return page;
    return nullptr;
}

QWidget* PageControl(QtShell& shell, int id) {
    QWidget* page = CurrentPage(shell);
    // Controls are found by object name, for example "control1005" for id 1005. Searching only the
    // visible page keeps a control with the same id on another page out of reach.
    return page ? page->findChild<QWidget*>(QStringLiteral("control%1").arg(id)) : nullptr;
}

// Input comes behind what the wizard has queued already, as the window system delivers it: the
// user acts on what the page's posted requests have made of the window, never on a state that one
// of them is about to change.
void CatchUp() {
    QCoreApplication::processEvents();
}

bool Usable(QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled();
}

Qt::Key QtKey(uint16_t virtualKey) {
    switch (virtualKey) {
        case kKeyTab:
            return Qt::Key_Tab;
        case kKeyReturn:
            return Qt::Key_Return;
        case kKeyEscape:
            return Qt::Key_Escape;
        case kKeySpace:
            return Qt::Key_Space;
    }
    // Letters and digits are consecutive in both codes: 'C' is 'A' + 2 and gives Key_A + 2, which
    // is Key_C. Other codes end as Key_unknown, which callers refuse.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return Qt::Key(Qt::Key_A + (virtualKey - 'A'));
    if (virtualKey >= '0' && virtualKey <= '9') return Qt::Key(Qt::Key_0 + (virtualKey - '0'));
    return Qt::Key_unknown;
}

}  // namespace

std::string QtUser::Title() {
    return ToCp1252(Dialog(shell).windowTitle());
}

std::string QtUser::Text(int controlId) {
    QWidget* control = PageControl(shell, controlId);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return ToCp1252(button->text());
    if (auto* label = qobject_cast<QLabel*>(control)) return ToCp1252(label->text());
    // The statics draw their text themselves and give it to screen readers as their name.
    return control ? ToCp1252(control->accessibleName()) : std::string();
}

bool QtUser::Visible(int controlId) {
    QWidget* control = PageControl(shell, controlId);
    return control && control->isVisible();
}

WizardButtonState QtUser::Buttons() {
    return Dialog(shell).Buttons();
}

bool QtUser::WizardGone() {
    // A hidden dialog counts as gone, but the object itself must still exist for this call.
    return !Dialog(shell).isVisible();
}

bool QtUser::PressNext() {
    return ClickWhenUsable([this] { return Dialog(shell).next; });
}

bool QtUser::PressFinish() {
    return ClickWhenUsable([this] { return Dialog(shell).finish; });
}

bool QtUser::PressCancel() {
    return ClickWhenUsable([this] { return Dialog(shell).cancel; });
}

bool QtUser::ClickControl(int controlId) {
    // The lookup runs again on each poll, because the page may change during the wait. A control
    // that is not a button casts to null, so the call waits out kReadyMs and returns false.
    return ClickWhenUsable(
        [&] { return qobject_cast<QAbstractButton*>(PageControl(shell, controlId)); });
}

bool QtUser::ClickWhenUsable(const std::function<QAbstractButton*()>& find) {
    CatchUp();
    QAbstractButton* button = nullptr;
    // The condition stores the button it approved. WaitUntil returns at once when the condition
    // holds, with no events run in between, so the pointer is still good for the click.
    if (!WaitUntil([&] { return Usable(button = find()); }, kReadyMs)) return false;
    // Runs the connected handlers before returning; if one opens a modal question, this call lasts
    // until the question is answered.
    button->click();
    return true;
}

void QtUser::ClickAt(int x, int y, bool shift) {
    CatchUp();
    QWidget* surface = CurrentPage(shell);
    if (!surface) return;
    QWidget* target = surface->childAt(x, y);
    // Where no child lies under the point, the page itself takes the click.
    if (!target) target = surface;
    QPointF local = target->mapFrom(surface, QPoint(x, y));
    QPointF global = target->mapToGlobal(local);
    Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    // Handling the press may delete the widget; the guard then turns null and the release is not
    // sent.
    QPointer<QWidget> guard(target);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    // The last button argument is the set still held after the event: left for the press, none for
    // the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(target, &release);
}

bool QtUser::PressKey(uint16_t virtualKey, bool alt) {
    Qt::Key key = QtKey(virtualKey);
    if (key == Qt::Key_unknown) return false;
    CatchUp();
    // Sent to the window rather than a widget, so Qt picks the receiver by focus and shortcuts.
    QTest::keyClick(Dialog(shell).windowHandle(), key, alt ? Qt::AltModifier : Qt::NoModifier);
    return true;
}

bool QtUser::AnswerQuestion(const std::function<void()>& act, bool yes, ShownQuestion& shown,
                            uint32_t ms) {
    return AnswerWhenShown(
        act,
        [yes](QMessageBox& box) { box.button(yes ? QMessageBox::Yes : QMessageBox::No)->click(); },
        shown, ms);
}

// The key goes to the box as the window system delivers it: to the button that has the focus.
bool QtUser::AnswerQuestionByKey(const std::function<void()>& act, uint16_t virtualKey,
                                 ShownQuestion& shown, uint32_t ms) {
    Qt::Key key = QtKey(virtualKey);
    if (key == Qt::Key_unknown) return false;
    return AnswerWhenShown(
        act,
        [key](QMessageBox& box) {
            // Without a focus widget the box itself gets the key.
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, key);
        },
        shown, ms);
}

// The question box runs modally inside act; a poll on this thread's queue answers it there.
bool QtUser::AnswerWhenShown(const std::function<void()>& act,
                             const std::function<void(QMessageBox& box)>& answer,
                             ShownQuestion& shown, uint32_t ms) {
    bool clicked = false;
    // Becomes null by itself when the box is deleted, so the wait below can test it after the box
    // has gone.
    QPointer<QMessageBox> asked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || clicked) return;
        shown.text = ToCp1252(box->text());
        shown.caption = ToCp1252(box->windowTitle());
        shown.questionIcon = box->icon() == QMessageBox::Question;
        shown.yesAndNo = box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
        shown.defaultAnswer = box->defaultButton() == box->button(QMessageBox::No)
                                  ? DefaultAnswer::No
                                  : DefaultAnswer::Yes;
        // Set before answering, because the answer may run events and let the timer fire again
        // while the box is still up.
        clicked = true;
        asked = box;
        answer(*box);
    });
    shown = {};
    // Must start before act, which may not return until the box is answered.
    poll.start(10);
    act();
    // Also covers a question that act merely queued: the box then appears during this wait and the
    // timer, still alive, answers it. False means that no question was answered and closed within
    // ms.
    return WaitUntil([&] { return clicked && (!asked || !asked->isVisible()); }, ms);
}

bool QtUser::WaitUntil(const std::function<bool()>& fn, uint32_t ms) {
    constexpr uint32_t kSliceMs = 20;
    // Adds up nominal slices, not measured time. With ms = 50 the slices are 20, 20 and 10, and
    // the condition is tested four times, the last time after the final slice. With ms = 0 it is
    // tested once.
    for (uint32_t waited = 0; !fn(); waited += kSliceMs) {
        if (waited >= ms) return false;
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(std::min(kSliceMs, ms - waited)), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool QtUser::SaveScreenshot(const std::string& path) {
    return WindowWithTitleBar(Dialog(shell)).save(QString::fromStdString(path), "PNG");
}

std::vector<std::string> QtUser::TextsOutsideTheirBoxes() {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return hexlift::TextsOutsideTheirBoxes(Dialog(shell));
}

}  // namespace hexlift
