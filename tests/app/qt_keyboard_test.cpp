// A whole upgrade with the keyboard alone: key events go to the window as the window system
// delivers them, and no widget is clicked.
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "pages/control_ids.h"
#include "qt_upgrade_fixture.h"

namespace hexlift {
namespace {

class KeyboardTest : public QtUpgradeTest {
  protected:
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(shell.Window()->windowHandle(), key, modifiers);
        user.Wait(30);
    }
    // Alt+N, the mnemonic of "Next >" (which clicks it after a short animation); true when it
    // led to the page with this caption (whose activation may block for a while, reconnecting).
    bool NextByMnemonic(const std::string& caption, uint32_t maxMs = 5000) {
        Press(Qt::Key_N, Qt::AltModifier);
        if (!RunUntil([&] { return Title() == caption; }, maxMs)) return false;
        user.Wait(50);  // the new page's own button request
        return true;
    }
    QWidget* Focus() { return QApplication::focusWidget(); }
    // Escape, answered with No; notes the question asked. Offscreen there is no window manager to
    // hand the activation back to the wizard when the question box closes, so the test does.
    void EscapeAnsweredNo() {
        AnswerNoToNextQuestion();
        Press(Qt::Key_Escape);
        Reactivate();
    }
    void ReturnAnsweredNo() {
        AnswerNoToNextQuestion();
        Press(Qt::Key_Return);
        Reactivate();
    }
    void Reactivate() {
        shell.Window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(shell.Window()));
    }
    void AnswerNoToNextQuestion() {
        auto* poll = new QTimer(shell.Window());
        QObject::connect(poll, &QTimer::timeout, [this, poll] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = box->text().toStdString();
                poll->deleteLater();
                box->button(QMessageBox::No)->click();
            }
        });
        poll->start(10);
    }
    std::string asked;
};

TEST_F(KeyboardTest, WholeUpgradeWithKeysOnly) {
    Prepare(StartingState::OldBootloader);
    Start();

    // Welcome: Next has the focus; Tab walks the page's link, then the enabled buttons.
    EXPECT_EQ(Focus(), Button("next"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), Button("cancel"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), Control(ids::welcome::kDialog, ids::welcome::kCreditLink));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), Button("next"));
    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Information"));

    // Information: the check box has the focus and Next waits for it; Escape asks first.
    QWidget* check = Control(ids::information::kDialog, ids::information::kConfirmCheck);
    EXPECT_EQ(Focus(), check);
    EXPECT_FALSE(NextByMnemonic("R-482-6 Firmware Upgrader - Connect", 500));
    EscapeAnsweredNo();
    EXPECT_EQ(asked, "Do you really want to exit?");
    EXPECT_EQ(Title(), "R-482-6 Firmware Upgrader - Information");
    Press(Qt::Key_Space);
    EXPECT_TRUE(user.Buttons().nextEnabled);
    EXPECT_EQ(Focus(), check);  // ticking does not take the focus away
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), Button("next"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), Button("cancel"));
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), check);
    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Connect"));

    // Connect: once the plan is shown, Next is enabled and takes the focus.
    ASSERT_TRUE(RunUntil([&] { return user.Buttons().nextEnabled; }));
    EXPECT_EQ(Focus(), Button("next"));
    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Programming"));

    // Programming: Alt+N does nothing while the run goes on; at its end Next takes the focus.
    EXPECT_FALSE(NextByMnemonic("R-482-6 Firmware Upgrader - Finished", 500));
    ASSERT_TRUE(RunUntil([&] { return user.Buttons().nextEnabled; }, 60000));
    EXPECT_EQ(sheet.session.state(), ProgrammingStep::Done);
    EXPECT_EQ(Focus(), Button("next"));
    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Finished"));

    // Finish: Finish has the focus and Return ends the wizard.
    EXPECT_EQ(Focus(), Button("finish"));
    EXPECT_EQ(sheet.session.verdict().kind, VerdictKind::Upgraded);
    Press(Qt::Key_Return);
    EXPECT_FALSE(shell.Window()->isVisible());
    EXPECT_EQ(sheet.finishPage.window, nullptr);
}

// A stray key never ends a write: mid-run, Escape's question has its focus on No, and Return or
// Space on it keeps the upgrade going to its end.
TEST_F(KeyboardTest, EscapeThenReturnOrSpaceMidWriteLetsTheUpgradeFinish) {
    Prepare(StartingState::OldBootloader);
    Start();
    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Information"));
    Press(Qt::Key_Space);
    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Connect"));
    ASSERT_TRUE(RunUntil([&] { return user.Buttons().nextEnabled; }));
    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Programming"));
    ASSERT_TRUE(RunUntil([&] { return host.Holding(); }));
    for (uint16_t key : {kKeyReturn, kKeySpace}) {
        ShownQuestion shown;
        ASSERT_TRUE(user.AnswerQuestionByKey([&] { Press(Qt::Key_Escape); }, key, shown, 5000));
        EXPECT_EQ(shown.text, "Do you really want to exit?");
        EXPECT_EQ(shown.defaultAnswer, DefaultAnswer::No);
        Reactivate();
        EXPECT_TRUE(shell.Window()->isVisible());
    }
    ASSERT_TRUE(RunUntil([&] { return user.Buttons().nextEnabled; }, 60000));
    EXPECT_EQ(sheet.session.state(), ProgrammingStep::Done);
    EXPECT_EQ(sheet.session.verdict().kind, VerdictKind::Upgraded);
}

// As in a classic wizard: a focused button answers Return itself, any other focus lets the default
// button (Next) answer it.
TEST_F(KeyboardTest, ReturnPressesTheFocusedButtonElseTheDefault) {
    Start();
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focus(), Button("cancel"));
    ReturnAnsweredNo();
    EXPECT_EQ(asked, "Do you really want to exit?");
    EXPECT_EQ(Title(), "R-482-6 Firmware Upgrader");

    ASSERT_TRUE(NextByMnemonic("R-482-6 Firmware Upgrader - Information"));
    Press(Qt::Key_Return);  // Next is not enabled yet
    EXPECT_EQ(Title(), "R-482-6 Firmware Upgrader - Information");
    Press(Qt::Key_Space);
    ASSERT_EQ(Focus(), Control(ids::information::kDialog, ids::information::kConfirmCheck));
    Press(Qt::Key_Return);
    EXPECT_EQ(Title(), "R-482-6 Firmware Upgrader - Connect");
}

}  // namespace
}  // namespace hexlift
