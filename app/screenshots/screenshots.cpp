// Renders the wizard's pages offscreen into PNG files: hexlift_screenshots FOLDER [SHOT...]
// Each shot runs in a process of its own with a fresh wizard, so that a shot is one function that
// drives the wizard as a user would and saves what the window shows. Every shot is taken at 100 %
// and on screens scaled to 125 %, 150 % and 200 % (NAME@1.25x.png, NAME@1.5x.png, NAME@2x.png),
// and fails when a text of the window does not fit its box.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/hexlift_sheet.h"
#include "app/standin_guard.h"
#include "frame/qt/qt_frame.h"
#include "frame/qt/qt_user.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {
namespace {

// One wizard on the desktop frame, with real time and a simulated R-482-6 on the USB bus: as
// delivered (bootloader 1.2, no firmware), plugged in, in its bootloader mode. The wizard is built
// as the program builds it, with the stand-in guard: as a build from real releases shows it, or as
// a build from the stand-ins does that has not been allowed to write.
struct Session {
    Session(std::string folder, std::string suffix, bool standinBuild)
        : folder(std::move(folder)),
          suffix(std::move(suffix)),
          guard(std::make_shared<StandinGuard>(hid, frame, false, standinBuild)) {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
    }

    // Lets posted events, button requests and repaints happen.
    void Settle(uint32_t ms = 150) { user.Wait(ms); }
    // Runs the wizard until done() holds; false after maxMs.
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs) {
        for (uint32_t waited = 0; !done(); waited += kSliceMs) {
            if (waited >= maxMs) return false;
            user.Wait(kSliceMs);
        }
        return true;
    }
    bool Save(const std::string& name) {
        Settle();
        std::string path = folder + "/" + name + suffix + ".png";
        bool fits = true;
        for (const std::string& outside : user.TextsOutsideTheirBoxes()) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), outside.c_str());
            fits = false;
        }
        return user.SaveScreenshot(path) && fits;
    }

    // Welcome, information (box ticked), connect page.
    void ToConnectPage();
    // To the connect page and on until the plan is shown.
    bool Connected() {
        ToConnectPage();
        return RunUntil(
            [this] { return sheet.connectPage.connectState == 1 && user.Buttons().nextEnabled; },
            15000);
    }
    // Program commands the device has received so far.
    int ProgramBatches();

    static constexpr uint32_t kSliceMs = 20;
    std::string folder;
    std::string suffix;  // the scale in the file's name
    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    QtFrame frame;
    QtUser user{frame};
    std::shared_ptr<StandinGuard> guard;
    CHexliftSheet sheet{{guard, clock, runner, frame, host}};
};

constexpr int kExpertSpotX = 418;
constexpr int kExpertSpotY = 255;

void Session::ToConnectPage() {
    frame.Start();
    Settle();
    user.PressNext();
    Settle();
    user.ClickControl(ids::information::kConfirmCheck);
    Settle();
    user.PressNext();
    Settle();
}

int Session::ProgramBatches() {
    int batches = 0;
    for (const CommandRecord& command : device.Commands())
        batches += command.code == CmdProgramFlash;
    return batches;
}

bool Welcome(Session& s) {
    s.frame.Start();
    return s.Save("welcome");
}

bool WelcomeExpert(Session& s) {
    s.frame.Start();
    s.user.ClickAt(kExpertSpotX, kExpertSpotY, true);
    return s.Save("welcome-expert");
}

bool Information(Session& s) {
    s.frame.Start();
    s.Settle();
    s.user.PressNext();
    s.Settle();
    s.user.ClickControl(ids::information::kConfirmCheck);
    return s.Save("information");
}

bool ConnectWaiting(Session& s) {
    s.device.Unplug();
    s.ToConnectPage();
    s.Settle(1200);  // the waiting animation moves on
    return s.Save("connect-waiting");
}

bool Connect(Session& s) {
    PrepareDevice(s.device, StartingState::OldBootloader);
    return s.Connected() && s.Save("connect");
}

// A full upgrade in its second phase, halfway through the bootloader's records: the device holds
// back one reply there, so that the bar shows where the run stands.
bool Programming(Session& s) {
    PrepareDevice(s.device, StartingState::OldBootloader);
    if (!s.Connected() || !s.user.PressNext()) return false;
    CProgramming& page = s.sheet.programmingPage;
    if (!s.RunUntil([&] { return page.phase == ImageSlot::Bootloader; }, 30000)) return false;
    const int half = int(s.sheet.link.BootloaderImage().lineCount / 22);
    s.device.AddFault({FaultKind::DelayReply, CmdProgramFlash, s.ProgramBatches() + half, 2000});
    if (!s.RunUntil(
            [&] {
                int32_t done = 0, total = 0;
                s.sheet.link.GetProgress(done, total);
                return page.state == ProgrammingStep::Programming && total > 0 &&
                       done * 5 >= total * 2;
            },
            30000))
        return false;
    s.Settle(700);  // two progress ticks
    return s.Save("programming");
}

// A firmware-only run whose device stops answering a third of the way through the records: the
// batch and its second attempt go unanswered, and the program step fails.
bool ProgrammingFailed(Session& s) {
    PrepareDevice(s.device, StartingState::OlderFirmware);
    if (!s.Connected() || !s.user.PressNext()) return false;
    const int third = int(s.sheet.link.FirmwareImage().lineCount / 33);
    for (int attempt = 0; attempt < 2; ++attempt)
        s.device.AddFault({FaultKind::DropReply, CmdProgramFlash, third + attempt});
    CProgramming& page = s.sheet.programmingPage;
    return s.RunUntil([&] { return page.state == ProgrammingStep::Failed; }, 40000) &&
           s.Save("programming-failed");
}

// A build from the stand-ins, not allowed to write: the sequencer is plugged in, and the connect
// page waits for it all the same.
bool Standin(Session& s) {
    s.ToConnectPage();
    s.Settle(1200);
    return s.Save("standin");
}

bool Finish(Session& s) {
    s.sheet.context.finishStatusText = "Congratulations!\nThe upgrade was successful.";
    s.sheet.context.finishInfoText =
        "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!";
    s.frame.Start();
    s.frame.Activate(s.sheet.finishPage);
    return s.Save("finish");
}

bool FinishFailed(Session& s) {
    s.sheet.context.upgradeSucceeded = false;
    s.sheet.context.finishStatusText = "Sorry!\nThe upgrade was not successful.";
    s.sheet.context.finishInfoText =
        "The was an error during the program operation.\nMaybe the R-482-6 was disconnected?\n"
        "Please try it again.";
    s.frame.Start();
    s.frame.Activate(s.sheet.finishPage);
    return s.Save("finish-failed");
}

struct Shot {
    const char* name;
    std::function<bool(Session&)> take;
    bool standinBuild = false;
};

const std::vector<Shot> kShots = {
    {"welcome", Welcome},
    {"welcome-expert", WelcomeExpert},
    {"information", Information},
    {"connect-waiting", ConnectWaiting},
    {"connect", Connect},
    {"programming", Programming},
    {"programming-failed", ProgrammingFailed},
    {"finish", Finish},
    {"finish-failed", FinishFailed},
    {"standin", Standin, true},
};

// The screen scales: the factor Qt takes and the file name's suffix.
struct Scale {
    const char* factor;
    const char* suffix;
};
const std::vector<Scale> kScales = {{"1", ""}, {"1.25", "@1.25x"}, {"1.5", "@1.5x"}, {"2", "@2x"}};

// A shot in a child process: one application object and one wizard each, on a screen of its own
// scale. The children run side by side, since most of their time is the device's and the
// wizard's waiting.
pid_t StartInChild(const Shot& shot, const Scale& scale, const std::string& folder) {
    pid_t child = fork();
    if (child == 0) {
        setenv("QT_SCALE_FACTOR", scale.factor, 1);
        Session session(folder, scale.suffix, shot.standinBuild);
        std::_Exit(shot.take(session) ? 0 : 1);
    }
    return child;
}

bool Succeeded(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace
}  // namespace hexlift

int main(int argc, char** argv) {
    using namespace hexlift;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [SHOT...]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string folder = argv[1];
    std::filesystem::create_directories(folder);
    std::vector<std::string> wanted(argv + 2, argv + argc);
    struct Child {
        const Shot* shot;
        const Scale* scale;
        pid_t pid;
    };
    std::vector<Child> children;
    for (const Shot& shot : kShots) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), shot.name) == wanted.end())
            continue;
        for (const Scale& scale : kScales)
            children.push_back({&shot, &scale, StartInChild(shot, scale, folder)});
    }
    int failures = 0;
    for (const Child& child : children) {
        bool ok = Succeeded(child.pid);
        std::printf("%s %s/%s%s.png\n", ok ? "wrote" : "FAILED", folder.c_str(), child.shot->name,
                    child.scale->suffix);
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
