// Renders the wizard's pages through the Windows frame into BMP files, as a user at the screen
// meets them: hexlift_win_screenshots FOLDER. Each run drives one wizard against a simulated
// R-482-6 in real time and saves the window, title bar included, at the moments worth showing.
#include <cstdio>
#include <functional>
#include <string>

#include "app/hexlift_sheet.h"
#include "frame/win32/win32_frame.h"
#include "frame/win32/win32_user.h"
#include "pages/control_ids.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"

namespace hexlift {
namespace {

constexpr uint32_t kPageMs = 10000;
constexpr uint32_t kRepaintMs = 300;

struct Session {
    explicit Session(std::string folder) : folder(std::move(folder)) {
        device.SetTiming(TypicalTiming());
        hid->Attach(device);
    }

    bool Save(Win32User& me, const char* name) {
        Sleep(kRepaintMs);
        bool saved = me.SaveScreenshot(folder + "/" + name + ".bmp");
        std::printf("%s %s/%s.bmp\n", saved ? "wrote" : "FAILED", folder.c_str(), name);
        failures += saved ? 0 : 1;
        return saved;
    }
    void Sleep(uint32_t ms) {
        Win32User::WaitUntil([] { return false; }, ms);
    }
    bool Next(Win32User& me) {
        return Win32User::WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs) &&
               me.PressNext();
    }
    // Welcome, information (box ticked, saved when asked), connect page.
    bool ToConnectPage(Win32User& me, bool save) {
        if (!Next(me) ||
            !Win32User::WaitUntil([&] { return me.Text(ids::information::kConfirmCheck) != ""; },
                                  kPageMs))
            return false;
        if (!me.ClickControl(ids::information::kConfirmCheck)) return false;
        if (save) Save(me, "information");
        return Next(me);
    }
    bool Connected(Win32User& me) {
        return Win32User::WaitUntil(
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
    int failures = 0;
    RealClock clock;
    ThreadRunner runner;
    SimDevice device{clock};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    Win32Frame frame;
    CHexliftSheet sheet{{hid, clock, runner, frame}};
};

bool WaitForStatus(Win32User& me, const std::string& prefix, uint32_t ms) {
    return Win32User::WaitUntil(
        [&] { return me.Text(ids::programming::kStatus).rfind(prefix, 0) == 0; }, ms);
}

// A full upgrade from the welcome page to the finish page, the device plugged in late and
// held back halfway through the bootloader's records so that the bar shows where the run stands.
bool FullUpgrade(Session& s, Win32User& me) {
    if (!Win32User::WaitUntil([&] { return me.Buttons().nextEnabled; }, kPageMs)) return false;
    s.Save(me, "welcome");
    me.ClickAt(418, 255, true);
    if (!Win32User::WaitUntil(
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
    if (!Win32User::WaitUntil([&] { return s.ProgramBatches() >= half; }, 30000)) return false;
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

}  // namespace
}  // namespace hexlift

int main(int argc, char** argv) {
    using namespace hexlift;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    int failures = 0;
    {
        Session s(argv[1]);
        PrepareDevice(s.device, StartingState::OldBootloader);
        s.device.Unplug();
        s.Run([&](Win32User& me) { return FullUpgrade(s, me); });
        failures += s.failures;
    }
    {
        Session s(argv[1]);
        PrepareDevice(s.device, StartingState::OlderFirmware);
        s.Run([&](Win32User& me) { return FailedUpgrade(s, me); });
        failures += s.failures;
    }
    return failures == 0 ? 0 : 1;
}
