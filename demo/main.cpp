// `make demo`: the desktop wizard, unchanged, against a simulated R-482-6 in real time (the real
// clock and worker thread, USB pacing and typical flash times), with a second window to handle the
// virtual device. The product program `hexlift` carries no simulator; this one does.
//   hexlift_demo                        the wizard and the device's window
//   hexlift_demo --screenshot FILE      both windows in the second phase of a full upgrade, as
//                                       a PNG
//   hexlift_demo --screenshot-end FILE  the same once the whole upgrade has succeeded (exit
//                                       status 1 if it did not)
//   --return-after MS (with any of these) the device enumerates MS ms after each jump and
//                                       power-on, as behind a slow hub (typical: 600)
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/hexlift_app.h"
#include "app/shell_notice.h"
#include "demo/demo_screenshot.h"
#include "demo/device_panel.h"
#include "demo/virtual_port.h"
#include "platform/linux/linux_host_session.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "shell/qt/qt_shell.h"
#include "upgrade/standin_guard.h"

namespace hexlift {
namespace {

constexpr int kStartAgain = 1;

// What outlives each run of the wizard.
struct Desk {
    std::shared_ptr<VirtualPort> port;
    Clock& clock;
    WorkerRunner& runner;
    DevicePanel& panel;
};

// What each run of the wizard has of its own: its window, the host session on it, and the way to
// the virtual device. The stand-ins may be written here: the only device is the virtual one.
struct Run {
    explicit Run(const Desk& desk)
        : guard(std::make_shared<StandinGuard>(desk.port, NoticeOn(shell), true)),
          host([this] { return shell.InFront(); }),
          platform{guard, desk.clock, desk.runner, shell, host} {}

    QtShell shell;
    std::shared_ptr<StandinGuard> guard;
    LinuxHostSession host;
    Platform platform;
};

// The wizard's window is modal to itself only, so that the device's window stays usable beside
// it; the first time, the device's window goes to its right.
void Start(QtShell& shell, DevicePanel& panel, bool first) {
    shell.Window()->setWindowModality(Qt::WindowModal);
    shell.Start();
    if (!first) return;
    const QRect wizard = shell.Window()->frameGeometry();
    panel.move(wizard.right() + 12, wizard.top());
}

int RunDemo(QApplication& application, const Desk& desk) {
    desk.panel.onStartWizard = [&application] { application.exit(kStartAgain); };
    for (bool first = true;; first = false) {
        Run run(desk);
        QtShell& shell = run.shell;
        CHexliftApp wizard(run.platform, [&] {
            Start(shell, desk.panel, first);
            shell.RunModal();
        });
        desk.panel.onClose = [&shell] { shell.EndWizard(); };
        desk.panel.SetWizardRunning(true);
        wizard.InitInstance();
        desk.panel.onClose = nullptr;
        desk.panel.SetWizardRunning(false);
        if (desk.panel.Closed() || application.exec() != kStartAgain) return 0;
    }
}

int Screenshot(const Desk& desk, const char* path, DemoMoment moment) {
    Run run(desk);
    CHexliftSheet sheet(run.platform);
    Start(run.shell, desk.panel, true);
    bool saved = SaveDemoScreenshot(run.shell, sheet, desk.panel, path, moment);
    run.shell.EndWizard();
    return saved ? 0 : 1;
}

}  // namespace
}  // namespace hexlift

int main(int argc, char** argv) {
    using namespace hexlift;
    const char* screenshot = nullptr;
    DemoMoment moment = DemoMoment::SecondPhase;
    long returnMs = -1;
    bool usable = argc % 2 == 1;
    for (int i = 1; usable && i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--screenshot") == 0 ||
            std::strcmp(argv[i], "--screenshot-end") == 0) {
            usable = screenshot == nullptr;
            screenshot = argv[i + 1];
            if (std::strcmp(argv[i], "--screenshot-end") == 0) moment = DemoMoment::End;
        } else if (std::strcmp(argv[i], "--return-after") == 0) {
            char* end = nullptr;
            returnMs = std::strtol(argv[i + 1], &end, 10);
            usable = *end == '\0' && returnMs >= 0 && returnMs <= 60000;
        } else {
            usable = false;
        }
    }
    if (!usable) {
        std::fprintf(stderr,
                     "usage: %s [--screenshot FILE | --screenshot-end FILE] [--return-after MS]\n",
                     argv[0]);
        return 2;
    }
    QApplication application(argc, argv);  // before the first shell: the panel outlives them
    RealClock clock;
    ThreadRunner runner;
    auto port = std::make_shared<VirtualPort>(clock, StartingState::OldBootloader);
    if (returnMs >= 0) port->SetReturnDelay(static_cast<uint32_t>(returnMs));
    DevicePanel panel(*port);
    panel.show();
    const Desk desk{port, clock, runner, panel};
    return screenshot ? Screenshot(desk, screenshot, moment) : RunDemo(application, desk);
}
