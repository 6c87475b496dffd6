// Renders the wizard's pages through the Windows frame into BMP files, as a user at the screen
// meets them: hexlift_win_screenshots FOLDER [SUFFIX], SUFFIX naming the screen's scale in the
// files' names (NAME@2x.bmp). Each run drives one wizard against a simulated R-482-6 in real time
// and saves the window, title bar included, at the moments worth showing. It fails when a text
// there is cut off by its box or a font is not drawn as asked, and when the welcome page's expert
// spot is not on the picture's SHIFT key.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "app/hexlift_sheet.h"
#include "app/standin_guard.h"
#include "frame/dialog_units.h"
#include "frame/win32/win32_frame.h"
#include "frame/win32/win32_user.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "platform/recording/recording_host_session.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {
namespace {

constexpr uint32_t kPageMs = 10000;
constexpr uint32_t kRepaintMs = 300;

// The wizard as the program builds it, with the stand-in guard: as a build from real releases
// shows it, or as a build from the stand-ins does that has not been allowed to write.
struct Session {
    Session(std::string folder, std::string suffix, bool standinBuild = false)
        : folder(std::move(folder)),
          suffix(std::move(suffix)),
          guard(std::make_shared<StandinGuard>(hid, frame, false, standinBuild)) {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
    }

    bool Save(Win32User& me, const char* name) {
        Sleep(kRepaintMs);
        std::string path = folder + "/" + name + suffix + ".bmp";
        bool saved = me.SaveScreenshot(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.c_str());
        failures += saved ? 0 : 1;
        for (const std::string& fault : me.LookFaults()) {
            std::printf("FAILED %s%s: %s\n", name, suffix.c_str(), fault.c_str());
            ++failures;
        }
        return saved;
    }
    void Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    bool Next(Win32User& me) {
        return me.WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs) && me.PressNext();
    }
    // Welcome, information (box ticked, saved when asked), connect page.
    bool ToConnectPage(Win32User& me, bool save) {
        if (!Next(me) ||
            !me.WaitUntil([&] { return me.Text(ids::information::kConfirmCheck) != ""; }, kPageMs))
            return false;
        if (!me.ClickControl(ids::information::kConfirmCheck)) return false;
        if (save) Save(me, "information");
        return Next(me);
    }
    bool Connected(Win32User& me) {
        return me.WaitUntil(
            [&] {
                return me.Text(ids::connect::kStatusLabel) ==
                           "Perfect! Your R-482-6 is now successfully connected." &&
                       me.Buttons().nextEnabled;
            },
            kPageMs);
    }
    int ProgramBatches() {
        int batches = 0;
        for (const CommandRecord& command : device.Commands())
            batches += command.code == CmdProgramFlash;
        return batches;
    }
    // Runs the wizard with act as its user; a step that could not be reached counts as a failure.
    void Run(const std::function<bool(Win32User&)>& act) {
        Win32User::RunModal(frame, [&](Win32User& me) {
            if (!act(me)) {
                std::printf("FAILED to reach a page to save\n");
                ++failures;
            }
        });
    }

    std::string folder;
    std::string suffix;
    int failures = 0;
    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host;
    Win32Frame frame;
    std::shared_ptr<StandinGuard> guard;
    CHexliftSheet sheet{{guard, clock, runner, frame, host}};
};

bool WaitForStatus(Win32User& me, const std::string& prefix, uint32_t ms) {
    return me.WaitUntil([&] { return me.Text(ids::programming::kStatus).rfind(prefix, 0) == 0; },
                        ms);
}

// The expert spot, in the page window's pixels at this scale, lies on the SHIFT key of the
// picture as it is drawn.
bool SpotOnShiftKey(Win32User& me) {
    std::vector<int> picture = me.ControlRect(ids::welcome::kPicture);
    std::vector<int> drawn = me.WindowPixel(kPictureWidth, kPictureHeight);
    std::vector<int> first = me.WindowPixel(414, 243), last = me.WindowPixel(424, 268);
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

// A full upgrade from the welcome page to the finish page, the device plugged in late and
// held back halfway through the bootloader's records so that the bar shows where the run stands.
bool FullUpgrade(Session& s, Win32User& me) {
    if (!me.WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs)) return false;
    s.Save(me, "welcome");
    s.failures += SpotOnShiftKey(me) ? 0 : 1;
    me.ClickAt(418, 255, true);
    if (!me.WaitUntil(
            [&] { return me.Text(ids::welcome::kVersionLine).find("EXPERT") != std::string::npos; },
            kPageMs))
        return false;
    s.Save(me, "welcome-expert");
    me.ClickAt(418, 255, true);
    if (!s.ToConnectPage(me, true)) return false;
    s.Sleep(1200);  // the waiting animation moves on
    s.Save(me, "connect-waiting");
    s.device.Plug();
    if (!s.Connected(me)) return false;
    s.Save(me, "connect");
    if (!me.PressNext() || !WaitForStatus(me, "2 of 3 (Bootloader): Programming", 60000))
        return false;
    const int half = int(s.sheet.link.BootloaderImage().lineCount / 22);
    s.device.AddFault({FaultKind::DelayReply, CmdProgramFlash, s.ProgramBatches() + half, 2000});
    if (!me.WaitUntil([&] { return s.ProgramBatches() >= half; }, 30000)) return false;
    s.Sleep(700);  // two progress ticks
    s.Save(me, "programming");
    if (!WaitForStatus(me, "3 of 3 (Firmware): Done", 90000) || !s.Next(me)) return false;
    s.Save(me, "finish");
    return true;
}

// A firmware-only run whose device stops answering a third of the way through the records.
bool FailedUpgrade(Session& s, Win32User& me) {
    const int third = int(s.sheet.link.FirmwareImage().lineCount / 33);
    for (int attempt = 0; attempt < 2; ++attempt)
        s.device.AddFault({FaultKind::DropReply, CmdProgramFlash, third + attempt});
    if (!s.ToConnectPage(me, false) || !s.Connected(me) || !me.PressNext() ||
        !WaitForStatus(me, "(Firmware): Error", 40000))
        return false;
    s.Save(me, "programming-failed");
    if (!s.Next(me)) return false;
    s.Save(me, "finish-failed");
    return true;
}

// A build from the stand-ins, not allowed to write: the sequencer is plugged in, and the connect
// page waits for it all the same.
bool StandinBuild(Session& s, Win32User& me) {
    if (!s.ToConnectPage(me, false)) return false;
    s.Sleep(1200);
    return s.Save(me, "standin");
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
    {
        Session s(argv[1], suffix);
        PrepareDevice(s.device, StartingState::OldBootloader);
        s.device.Unplug();
        s.Run([&](Win32User& me) { return FullUpgrade(s, me); });
        failures += s.failures;
    }
    {
        Session s(argv[1], suffix);
        PrepareDevice(s.device, StartingState::OlderFirmware);
        s.Run([&](Win32User& me) { return FailedUpgrade(s, me); });
        failures += s.failures;
    }
    {
        Session s(argv[1], suffix, true);
        PrepareDevice(s.device, StartingState::OldBootloader);
        s.Run([&](Win32User& me) { return StandinBuild(s, me); });
        failures += s.failures;
    }
    return failures == 0 ? 0 : 1;
}
