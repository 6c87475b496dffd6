#pragma once
// The desktop wizard in Qt's offscreen platform against a simulated R-482-6 in real time (no
// device timing): real widgets, real key and accessibility events, a whole upgrade in seconds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/hexlift_sheet.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "shell/qt/qt_shell.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"
#include "testkit/qt/qt_user.h"

namespace hexlift {

struct OffscreenPlatform {
    OffscreenPlatform() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
};

class QtUpgradeTest : public testing::Test {
  protected:
    void Prepare(StartingState state) {
        PrepareDevice(device, state);
        hid->Attach(device);
    }
    // Shows the wizard as the active window, so that keys go where its focus is.
    void Start() {
        shell.Start();
        QWidget* window = shell.Window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        user.Wait(30);
    }
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs = 30000) {
        for (uint32_t waited = 0; !done(); waited += 20) {
            if (waited >= maxMs) return false;
            user.Wait(20);
        }
        return true;
    }
    std::string Title() { return shell.Window()->windowTitle().toStdString(); }
    QWidget* Control(int page, int id) {
        return shell.Window()
            ->findChild<QWidget*>(QStringLiteral("page%1").arg(page))
            ->findChild<QWidget*>(QStringLiteral("control%1").arg(id));
    }
    QWidget* Button(const char* name) { return shell.Window()->findChild<QWidget*>(name); }

    OffscreenPlatform offscreen;
    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    QtShell shell;
    QtUser user{shell};
    CHexliftSheet sheet{Platform{hid, clock, runner, shell, host}};
};

}  // namespace hexlift
