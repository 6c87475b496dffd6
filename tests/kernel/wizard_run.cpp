// kernel_wizard_run: the desktop wizard as `hexlift` builds it (hidapi on hidraw behind the
// stand-in guard, the real clock and worker, the Qt shell), driven by the project's test user
// through a whole upgrade of the R-482-6 the kernel presents. For the kernel test's guest, where
// it runs as the user at the seat, offscreen; not part of the product. Prints each page it
// passes and the verdict; exit status 0 when the upgrade succeeded.
#include <cstdio>
#include <memory>
#include <string>

#include "app/hexlift_sheet.h"
#include "app/shell_notice.h"
#include "pages/control_ids.h"
#include "platform/hidapi/hidapi_backend.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "shell/qt/qt_shell.h"
#include "testkit/qt/qt_user.h"
#include "upgrade/standin_guard.h"

namespace {

using namespace hexlift;

// Bounds, not pauses: a full upgrade under an emulated CPU takes minutes.
constexpr uint32_t kPageMs = 30000;
constexpr uint32_t kUpgradeMs = 600000;

bool Reached(const char* what, bool done) {
    std::printf("%s: %s\n", what, done ? "yes" : "no");
    std::fflush(stdout);
    return done;
}

}  // namespace

int main() {
    RealClock clock;
    ThreadRunner runner;
    QtShell shell;
    auto hid = std::make_shared<StandinGuard>(std::make_shared<HidapiBackend>(), NoticeOn(shell),
                                              StandinWritesAllowed());
    // Staying awake is the desktop's business; the guest has none to ask.
    RecordingHostSession host;
    CHexliftSheet sheet{Platform{hid, clock, runner, shell, host}};
    shell.Start();
    QtUser user(shell);
    const UpgradeSession& session = sheet.session;

    const bool connected =
        Reached("welcome page, Next", user.PressNext()) &&
        Reached("information page, box ticked",
                user.ClickControl(ids::information::kConfirmCheck)) &&
        Reached("information page, Next", user.PressNext()) &&
        Reached("connect page, device found",
                user.WaitUntil([&] { return user.Buttons().nextEnabled; }, kPageMs)) &&
        Reached("connect page, Next", user.PressNext());
    if (!connected) {
        std::printf("connect page says: %s\n", user.Text(ids::connect::kInfoLabel).c_str());
        return 1;
    }
    const bool ended = Reached("programming page, run ended",
                               user.WaitUntil(
                                   [&] {
                                       return (session.state() == ProgrammingStep::Done ||
                                               session.state() == ProgrammingStep::Failed) &&
                                              user.Buttons().nextEnabled;
                                   },
                                   kUpgradeMs)) &&
                       Reached("programming page, Next", user.PressNext());
    if (!ended) return 1;
    user.Wait(500);
    const std::string verdict = user.Text(ids::finish::kVerdictLabel);
    Reached("finish page, Finish", user.PressFinish());
    user.WaitUntil([&] { return user.WizardGone(); }, kPageMs);
    const bool upgraded = session.state() == ProgrammingStep::Done;
    std::printf("%s: %s\n", upgraded ? "upgraded" : "failed", verdict.c_str());
    return upgraded ? 0 : 1;
}
