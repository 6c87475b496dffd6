// Renders the wizard's pages through the Windows shell into BMP files, as a user at the screen
// meets them: hexlift_win_screenshots FOLDER [SUFFIX], SUFFIX naming the screen's scale in the
// files' names (NAME@2x.bmp). Each run of the shot list drives one wizard against a simulated
// R-482-6 in real time and saves the window, title bar included, at the moments worth showing. It
// fails when a text there is cut off by its box or a font is not drawn as asked, and when the
// welcome page's expert spot is not on the picture's SHIFT key.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/screenshots/shot_list.h"
#include "pages/control_ids.h"
#include "pages/welcome_page.h"
#include "shell/dialog_units.h"
#include "shell/win32/win32_shell.h"
#include "testkit/win32/win32_user.h"

namespace hexlift {
namespace {

constexpr uint32_t kRepaintMs = 300;

// The expert spot, in the page window's pixels at this scale, lies on the SHIFT key of the
// picture as it is drawn.
bool SpotOnShiftKey(Win32User& me) {
    std::vector<int> picture = me.ControlRect(ids::welcome::kPicture);
    std::vector<int> drawn = me.WindowPixel(kPictureWidth, kPictureHeight);
    std::vector<int> first = me.WindowPixel(kExpertSpot.left, kExpertSpot.top);
    std::vector<int> last = me.WindowPixel(kExpertSpot.right + 1, kExpertSpot.bottom + 1);
    if (picture.size() != 4) return false;
    int edgeX = (picture[2] - picture[0] - drawn[0]) / 2;
    int edgeY = (picture[3] - picture[1] - drawn[1]) / 2;
    auto x = [&](int px) { return picture[0] + edgeX + px * drawn[0] / kPictureWidth; };
    auto y = [&](int py) { return picture[1] + edgeY + py * drawn[1] / kPictureHeight; };
    const int* key = kShiftKeyInPicture;
    bool on = first[0] >= x(key[0]) && last[0] - 1 <= x(key[2]) && first[1] >= y(key[1]) &&
              last[1] - 1 <= y(key[3]);
    std::printf("%s expert spot %d,%d-%d,%d, SHIFT key %d,%d-%d,%d\n", on ? "ok" : "FAILED",
                first[0], first[1], last[0] - 1, last[1] - 1, x(key[0]), y(key[1]), x(key[2]),
                y(key[3]));
    return on;
}

// The window as it is on the screen once repainted, and what looks wrong in it; on the welcome
// page, where the expert spot lies too. The count of failures.
int Save(Win32User& me, const std::string& folder, const std::string& name,
         const std::string& suffix) {
    const std::string shot = name + suffix, path = folder + "/" + shot + ".bmp";
    std::this_thread::sleep_for(std::chrono::milliseconds(kRepaintMs));
    bool saved = me.SaveScreenshot(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.c_str());
    int failures = saved ? 0 : 1;
    for (const std::string& fault : me.LookFaults()) {
        std::printf("FAILED %s: %s\n", shot.c_str(), fault.c_str());
        ++failures;
    }
    if (name == "welcome") failures += SpotOnShiftKey(me) ? 0 : 1;
    return failures;
}

int Play(const ShotRun& run, const std::string& folder, const std::string& suffix) {
    ShotSession<Win32Shell> session(run);
    int failures = 0;
    Win32User::RunModal(session.shell, [&](Win32User& me) {
        ShotRig rig{me, session.device, session.sheet,
                    [&](const std::string& name) { failures += Save(me, folder, name, suffix); }};
        if (!run.play(rig)) {
            std::printf("FAILED to reach a page to save\n");
            ++failures;
        }
    });
    return failures;
}

}  // namespace
}  // namespace hexlift

int main(int argc, char** argv) {
    using namespace hexlift;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [SUFFIX]\n", argv[0]);
        return 2;
    }
    std::string suffix = argc == 3 ? argv[2] : "";
    int failures = 0;
    for (const ShotRun& run : ShotRuns()) failures += Play(run, argv[1], suffix);
    return failures == 0 ? 0 : 1;
}
