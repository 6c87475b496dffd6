// Renders the wizard's pages offscreen into PNG files: hexlift_screenshots [--dark] FOLDER
// [SHOT...] Each run of the shot list plays in a process of its own with a fresh wizard, driven as
// a user would drive it, and saves what the window shows at the run's moments. Every run plays at
// 100 % and on screens scaled to 125 %, 150 % and 200 % (NAME@1.25x.png, NAME@1.5x.png,
// NAME@2x.png), and fails when a text of the window does not fit its box. The window takes the
// desktop's default light palette, or with --dark a dark theme's (NAME-dark.png, NAME-dark@2x.png,
// ...).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screenshots/shot_list.h"
#include "shell/qt/qt_shell.h"
#include "testkit/qt/qt_user.h"
#include "testkit/qt/screenshot.h"

namespace hexlift {
namespace {

// The screen scales: the factor Qt takes and the file name's suffix.
struct Scale {
    const char* factor;
    const char* suffix;
};
const std::vector<Scale> kScales = {{"1", ""}, {"1.25", "@1.25x"}, {"1.5", "@1.5x"}, {"2", "@2x"}};

// The window once posted events, button requests and repaints have happened; false when it could
// not be written or a text does not fit its box.
bool Save(QtUser& me, const std::string& path) {
    me.Wait(150);
    bool fits = true;
    for (const std::string& outside : me.TextsOutsideTheirBoxes()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), outside.c_str());
        fits = false;
    }
    bool saved = me.SaveScreenshot(path) && fits;
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.c_str());
    return saved;
}

// Plays the run and saves the wanted shots (every one when none is named).
bool Play(const ShotRun& run, const std::string& folder, const std::string& suffix, bool dark,
          const std::vector<std::string>& wanted) {
    ShotSession<QtShell> session(run);
    if (dark) UseDarkPalette();
    QtUser me(session.shell);
    int failures = 0;
    ShotRig rig{
        me, session.device, session.sheet, [&](const std::string& name) {
            if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
                return;
            failures += Save(me, folder + "/" + name + suffix + ".png") ? 0 : 1;
        }};
    session.shell.Start();
    bool reached = run.play(rig);
    if (!reached) std::printf("FAILED to reach a page to save\n");
    return reached && failures == 0;
}

// A run in a child process: one application object and one wizard each, on a screen of its own
// scale. The children run side by side, since most of their time is the device's and the
// wizard's waiting.
pid_t StartInChild(const ShotRun& run, const Scale& scale, bool dark, const std::string& folder,
                   const std::vector<std::string>& wanted) {
    pid_t child = fork();
    if (child == 0) {
        setenv("QT_SCALE_FACTOR", scale.factor, 1);
        bool ok = Play(run, folder, std::string(dark ? "-dark" : "") + scale.suffix, dark, wanted);
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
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
    const bool dark = argc > 1 && std::string(argv[1]) == "--dark";
    if (argc < 2 + dark) {
        std::fprintf(stderr, "usage: %s [--dark] FOLDER [SHOT...]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string folder = argv[1 + dark];
    std::filesystem::create_directories(folder);
    std::vector<std::string> wanted(argv + 2 + dark, argv + argc);
    std::fflush(stdout);
    std::vector<pid_t> children;
    for (const ShotRun& run : ShotRuns()) {
        bool any = wanted.empty() || std::any_of(run.shots.begin(), run.shots.end(), [&](auto& s) {
                       return std::find(wanted.begin(), wanted.end(), s) != wanted.end();
                   });
        if (!any) continue;
        for (const Scale& scale : kScales)
            children.push_back(StartInChild(run, scale, dark, folder, wanted));
    }
    int failures = 0;
    for (pid_t child : children) failures += Succeeded(child) ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
