// hexlift-cli against a simulated R-482-6 in real time: the command line's own code, with a
// virtual device at the end of the cable instead of the HID backend, to try the command line
// (and record its transcripts) without a sequencer. Its first arguments choose the device:
//   --demo-device old-bootloader|older-firmware|current|agent   (default old-bootloader)
//   --demo-fail    the device stops answering partway through programming
// and the rest are hexlift-cli's.
#include <cstring>
#include <iostream>
#include <map>

#include "cli/process.h"
#include "cli/terminal_columns.h"
#include "demo/virtual_port.h"
#include "device/device_facts.h"
#include "platform/real/real_clock.h"
#include "platform/recording/recording_host_session.h"

int main(int argc, char** argv) {
    using namespace hexlift;
    const std::map<std::string, StartingState> states{
        {"old-bootloader", StartingState::OldBootloader},
        {"older-firmware", StartingState::OlderFirmware},
        {"current", StartingState::EverythingCurrent},
        {"agent", StartingState::AgentRunning}};
    StartingState state = StartingState::OldBootloader;
    bool fail = false;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--demo-fail") == 0) {
            fail = true;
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
    auto port = std::make_shared<VirtualPort>(clock, state);
    if (fail) {
        // The 60th batch and its retransmission go unanswered.
        port->Device()->AddFault({FaultKind::DropReply, CmdProgramFlash, 60});
        port->Device()->AddFault({FaultKind::DropReply, CmdProgramFlash, 61});
    }
    return RunInProcess(options, port, "simulated R-482-6 (demo)", host, true);
}
