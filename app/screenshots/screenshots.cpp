// Renders the wizard's pages offscreen into PNG files: hexlift_screenshots FOLDER [SHOT...]
// Each shot runs in a process of its own with a fresh wizard, so that a shot is one function that
// drives the wizard as a user would and saves what the window shows.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/hexlift_sheet.h"
#include "frame/qt/qt_frame.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "sim/sim_hid_backend.h"

namespace hexlift {
namespace {

// One wizard on the desktop frame, with real time and a simulated USB bus.
struct Session {
    explicit Session(std::string folder) : folder(std::move(folder)) {}

    // Lets posted events, button requests and repaints happen.
    void Settle(uint32_t ms = 150) { frame.ProcessEvents(ms); }
    bool Save(const std::string& name) {
        Settle();
        return frame.SaveScreenshot(folder + "/" + name + ".png");
    }

    std::string folder;
    RealClock clock;
    ThreadRunner runner;
    SimHidBackend hid;
    QtFrame frame;
    CHexliftSheet sheet{{hid, clock, runner, frame}};
};

constexpr int kInformationCheckBox = 1004;
constexpr int kExpertSpotX = 418;
constexpr int kExpertSpotY = 255;

bool Welcome(Session& s) {
    s.frame.Start();
    return s.Save("welcome");
}

bool WelcomeExpert(Session& s) {
    s.frame.Start();
    s.frame.ClickAt(kExpertSpotX, kExpertSpotY, true);
    return s.Save("welcome-expert");
}

bool Information(Session& s) {
    s.frame.Start();
    s.Settle();
    s.frame.PressNext();
    s.Settle();
    s.frame.ClickControl(kInformationCheckBox);
    return s.Save("information");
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
};

const std::vector<Shot> kShots = {
    {"welcome", Welcome}, {"welcome-expert", WelcomeExpert}, {"information", Information},
    {"finish", Finish},   {"finish-failed", FinishFailed},
};

// A shot in a child process: one application object and one wizard each.
bool TakeInChild(const Shot& shot, const std::string& folder) {
    pid_t child = fork();
    if (child == 0) {
        Session session(folder);
        std::_Exit(shot.take(session) ? 0 : 1);
    }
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
    int failures = 0;
    for (const Shot& shot : kShots) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), shot.name) == wanted.end())
            continue;
        bool ok = TakeInChild(shot, folder);
        std::printf("%s %s/%s.png\n", ok ? "wrote" : "FAILED", folder.c_str(), shot.name);
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
