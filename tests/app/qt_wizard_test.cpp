// The desktop program's wizard in Qt's offscreen platform: real widgets, real events.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/hexlift_sheet.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "shell/qt/legible_colour.h"
#include "shell/qt/qt_shell.h"
#include "sim/sim_hid_backend.h"
#include "testkit/qt/qt_user.h"
#include "testkit/qt/screenshot.h"
#include "wizard_steps.h"

namespace hexlift {
namespace {

struct OffscreenPlatform {
    OffscreenPlatform() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

class QtWizardTest : public testing::Test {
  protected:
    template <typename T>
    T* Find(const char* name) {
        return shell.Window()->findChild<T*>(name);
    }
    // A click that the window system delivers: it goes to the widget under the point, as a user's.
    void ClickInWindow(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* window = shell.Window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, modifiers,
                          widget->mapTo(window, at));
        user.Wait(30);
    }
    std::string Title() { return shell.Window()->windowTitle().toStdString(); }

    OffscreenPlatform offscreen;
    RealClock clock;
    ThreadRunner runner;
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();  // no device on the bus
    RecordingHostSession host;
    QtShell shell;
    QtUser user{shell};
    CHexliftSheet sheet{Platform{hid, clock, runner, shell, host}};
};

TEST_F(QtWizardTest, ClickThroughWelcomeAndInformationToTheConnectPage) {
    shell.Start();
    steps::WelcomeShowsTheVersionsWithNextOnly(
        user, "V1.1 (FW: " + sheet.link.FirmwareImageVersion() +
                  ", BTL: " + sheet.link.BootloaderImageVersion() + ")");
    auto* next = Find<QPushButton>("next");
    ASSERT_NE(next, nullptr);

    // The expert spot lies on the picture: its click reaches the page, with the Shift state.
    QWidget* welcome = Find<QWidget>("page102");
    ClickInWindow(welcome, {418, 255}, Qt::ShiftModifier);
    EXPECT_TRUE(sheet.session.context.expertMode);
    ClickInWindow(welcome, {418, 255});
    EXPECT_TRUE(sheet.session.context.expertMode);
    ClickInWindow(welcome, {418, 255}, Qt::ShiftModifier);
    EXPECT_FALSE(sheet.session.context.expertMode);

    QTest::mouseClick(next, Qt::LeftButton);
    user.Wait(30);
    EXPECT_EQ(Title(), "R-482-6 Firmware Upgrader - Information");
    EXPECT_FALSE(next->isEnabled());
    QWidget* information = Find<QWidget>("page107");
    ASSERT_NE(information, nullptr);
    auto* box = information->findChild<QCheckBox*>(
        QString("control%1").arg(ids::information::kConfirmCheck));
    ASSERT_NE(box, nullptr);
    ClickInWindow(box, {6, box->height() / 2});
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(next->isEnabled());
    ClickInWindow(box, {6, box->height() / 2});
    EXPECT_FALSE(next->isEnabled());
    ClickInWindow(box, {6, box->height() / 2});

    QTest::mouseClick(next, Qt::LeftButton);
    user.Wait(30);
    EXPECT_EQ(Title(), "R-482-6 Firmware Upgrader - Connect");
    EXPECT_FALSE(next->isEnabled());  // no device yet
    EXPECT_FALSE(Find<QPushButton>("back")->isEnabled());
}

// Whatever the screen's scale: every drawn pixel of the expert spot belongs to the SHIFT key, its
// orange cap or its dark legend, never to the grey panel around it.
TEST_F(QtWizardTest, ExpertSpotLiesOnTheShiftKey) {
    shell.Start();
    user.Wait(30);
    QImage page = Find<QWidget>("page102")->grab().toImage();
    const qreal scale = page.devicePixelRatio();
    const QRect spot = QRect(QPoint(414, 243), QPoint(423, 267));
    const QRect drawn(spot.topLeft() * scale, spot.size() * scale);
    int offKey = 0;
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x) {
            QColor pixel = page.pixelColor(x, y);
            offKey += pixel.hue() < 20 || pixel.hue() > 50 || pixel.saturation() < 100;
        }
    EXPECT_EQ(offKey, 0) << "at scale " << scale;
}

// The red warning as the window draws it, on the desktop's default light palette and on a dark
// theme's: its strongest pixel stands out from the page by 4.5:1 or more, and it is still red.
TEST_F(QtWizardTest, TheRedWarningReadsOnALightAndADarkPalette) {
    shell.Start();
    ASSERT_TRUE(user.PressNext());
    ASSERT_TRUE(steps::WaitForTitle(user, steps::kInformationTitle));
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) UseDarkPalette();
        user.Wait(50);
        QWidget* warning = shell.Window()->findChild<QWidget*>(
            QStringLiteral("control%1").arg(ids::information::kWarningLabel));
        ASSERT_NE(warning, nullptr);
        const QColor face = warning->palette().color(QPalette::Window);
        const QImage drawn = warning->grab().toImage();
        QColor strongest = face;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (ContrastRatio(drawn.pixelColor(x, y), face) > ContrastRatio(strongest, face))
                    strongest = drawn.pixelColor(x, y);
        EXPECT_GE(ContrastRatio(strongest, face), kLegibleContrast);
        EXPECT_TRUE(strongest.hue() < 10 || strongest.hue() > 350) << strongest.hue();
        EXPECT_GT(strongest.saturation(), 100);  // a light red on the dark face, not a grey
    }
}

TEST_F(QtWizardTest, CancelAsksAndOnlyYesClosesTheWizard) {
    shell.Start();
    user.Wait(30);
    steps::CancelAnsweredNoKeepsThePage(user, steps::kWelcomeTitle);
    EXPECT_TRUE(shell.Window()->isVisible());
    EXPECT_NE(sheet.welcomePage.window, nullptr);

    ShownQuestion question;
    ASSERT_TRUE(user.AnswerQuestion(
        [&] { QTest::keyClick(shell.Window(), Qt::Key_Escape); },  // the Cancel command too
        true, question, steps::kPageMs));
    EXPECT_EQ(question.text, "Do you really want to exit?");
    EXPECT_FALSE(shell.Window()->isVisible());
    EXPECT_EQ(sheet.welcomePage.window, nullptr);
}

}  // namespace
}  // namespace hexlift
