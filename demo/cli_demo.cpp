// hexlift-cli against a simulated R-482-6 in real time: the command line's own code, with a
// virtual device at the end of the cable instead of the HID backend, to try the command line
// (and record its transcripts) without a sequencer. Its first arguments choose the device:
//   --demo-device old-bootloader|older-firmware|current|agent   (default old-bootloader)
//   --demo-fail    the device stops answering partway through programming
//   --demo-no-return   the first image the device is told to start hangs: it never comes back
//   --demo-unplug SECONDS   the cable is pulled that long after the start
//   --demo-rack STATE,STATE,...   for upgrade --each: the devices a rack operator puts in, one
//                  after another (STATE+fail: one that fails); each is swapped for the next once it
//                  runs its firmware or has sat 45 s in the port, and after the last, Ctrl+C
// and the rest are hexlift-cli's.
#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "cli/process.h"
#include "cli/terminal_columns.h"
#include "demo/virtual_port.h"
#include "device/device_facts.h"
#include "platform/real/real_clock.h"
#include "platform/recording/recording_host_session.h"

namespace {

// The operator's Ctrl+C: where the command line counts it, a console event on Windows, a signal
// elsewhere.
void EndLikeCtrlC() {
#ifdef _WIN32
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
#else
    std::raise(SIGINT);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    using namespace hexlift;
    const std::map<std::string, StartingState> states{
        {"old-bootloader", StartingState::OldBootloader},
        {"older-firmware", StartingState::OlderFirmware},
        {"current", StartingState::EverythingCurrent},
        {"agent", StartingState::AgentRunning}};
    StartingState state = StartingState::OldBootloader;
    bool fail = false;
    bool noReturn = false;
    int unplugSeconds = -1;
    std::vector<std::pair<StartingState, bool>> rack;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--demo-fail") == 0) {
            fail = true;
        } else if (std::strcmp(argv[first], "--demo-no-return") == 0) {
            noReturn = true;
        } else if (std::strcmp(argv[first], "--demo-unplug") == 0 && first + 1 < argc) {
            unplugSeconds = std::atoi(argv[++first]);
        } else if (std::strcmp(argv[first], "--demo-rack") == 0 && first + 1 < argc) {
            std::istringstream list(argv[++first]);
            for (std::string item; std::getline(list, item, ',');) {
                const bool fails = item.size() > 5 && item.substr(item.size() - 5) == "+fail";
                const std::string name = fails ? item.substr(0, item.size() - 5) : item;
                if (!states.count(name)) return 3;
                rack.emplace_back(states.at(name), fails);
            }
        } else if (std::strcmp(argv[first], "--demo-device") == 0 && first + 1 < argc &&
                   states.count(argv[first + 1])) {
            state = states.at(argv[++first]);
        } else {
            break;
        }
    }
    std::vector<const char*> arguments{"hexlift-cli"};
    for (int i = first; i < argc; ++i) arguments.push_back(argv[i]);
    CliOptions options;
    if (auto done = ParseCommandLine(int(arguments.size()), arguments.data(), options, std::cout,
                                     std::cerr, TerminalColumns()))
        return *done;

    RealClock clock;  // the virtual device's time
    RecordingHostSession host;
    auto port = std::make_shared<VirtualPort>(clock, rack.empty() ? state : rack.front().first);
    auto failing = [](SimDevice& device) {
        // The 60th batch and its retransmission go unanswered.
        device.AddFault({FaultKind::DropReply, CmdProgramFlash, 60});
        device.AddFault({FaultKind::DropReply, CmdProgramFlash, 61});
    };
    if (fail || (!rack.empty() && rack.front().second)) failing(*port->Device());
    if (noReturn) port->Device()->AddFault({FaultKind::NoReturnAfterJump, CmdJumpToApp, 1});
    if (unplugSeconds >= 0)
        std::thread([port, unplugSeconds] {
            std::this_thread::sleep_for(std::chrono::seconds(unplugSeconds));
            port->Device()->Unplug();
        }).detach();
    if (!rack.empty()) {
        // The operator: the next device once this one runs its firmware (or gave up in the
        // port), and Ctrl+C after the last.
        std::thread([port, rack, failing] {
            using namespace std::chrono;
            for (size_t next = 1; next <= rack.size(); ++next) {
                const auto in = steady_clock::now();
                while (port->Device()->Mode() != SimMode::Application &&
                       steady_clock::now() - in < seconds(45))
                    std::this_thread::sleep_for(milliseconds(200));
                std::this_thread::sleep_for(seconds(2));
                if (next == rack.size()) break;
                port->PutInNewDevice(rack[next].first);
                if (rack[next].second) failing(*port->Device());
            }
            EndLikeCtrlC();
        }).detach();
    }
    return RunInProcess(options, port, "simulated R-482-6 (demo)", host, true);
}
