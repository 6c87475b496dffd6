// r482_gadget: a simulated R-482-6 served as a real USB device to the kernel it runs on, through
// a configfs HID function on a USB device controller (dummy_hcd's, in the kernel test's guest).
// When the device jumps to another image or loses its power, the gadget is unbound from the
// controller and bound again once the device has started: the host's kernel sees a disconnect and
// a new enumeration. Not part of the product: the guest's scenarios start it.
//
//   r482_gadget --udc-file F --controller C --node /dev/hidg0 --state-file F --start STATE
//               [--fault drop-program-replies | --power-cut-at-batch N]
// SIGUSR1: power on with SHIFT held (after a power cut). SIGUSR2: write the state file now.
// SIGTERM: write the state file, unplug, exit.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "device/device_facts.h"
#include "platform/real/real_clock.h"
#include "sim/sim_scenarios.h"
#include "tests/kernel/device_state.h"
#include "tests/kernel/hidg_bridge.h"
#include "tests/kernel/udc_binding.h"

namespace {

using namespace hexlift;
using namespace hexlift::kernel_test;

std::atomic<bool> ending{false};
std::atomic<int> powerOns{0};
std::atomic<int> stateAsks{0};

void OnSignal(int number) {
    if (number == SIGUSR1)
        ++powerOns;
    else if (number == SIGUSR2)
        ++stateAsks;
    else
        ending = true;
}

struct Options {
    std::string udcFile, controller, node, stateFile;
    std::optional<StartingState> start;
    bool dropProgramReplies = false;
    int powerCutAtBatch = 0;
};

std::optional<Options> Parse(int argc, char** argv) {
    static const std::map<std::string, StartingState> kStates{
        {"old-bootloader", StartingState::OldBootloader},
        {"older-firmware", StartingState::OlderFirmware},
        {"current", StartingState::EverythingCurrent},
        {"agent-running", StartingState::AgentRunning}};
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--fault" && i + 1 < argc &&
            std::string(argv[i + 1]) == "drop-program-replies") {
            options.dropProgramReplies = true;
            ++i;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (name == "--udc-file")
            options.udcFile = value;
        else if (name == "--controller")
            options.controller = value;
        else if (name == "--node")
            options.node = value;
        else if (name == "--state-file")
            options.stateFile = value;
        else if (name == "--start" && kStates.count(value))
            options.start = kStates.at(value);
        else if (name == "--power-cut-at-batch")
            options.powerCutAtBatch = std::stoi(value);
        else
            return std::nullopt;
    }
    if (options.udcFile.empty() || options.controller.empty() || options.node.empty() ||
        options.stateFile.empty() || !options.start)
        return std::nullopt;
    return options;
}

void Say(RealClock& clock, const std::string& what) {
    std::printf("r482_gadget %u ms: %s\n", clock.TickCount(), what.c_str());
    std::fflush(stdout);
}

bool WriteState(SimDevice& device, const std::string& file) {
    const std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << DeviceState(device);
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), file.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: r482_gadget --udc-file F --controller C --node /dev/hidgN "
                     "--state-file F --start old-bootloader|older-firmware|current|agent-running "
                     "[--fault drop-program-replies | --power-cut-at-batch N]\n");
        return 3;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    for (int number : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaction(number, &action, nullptr);

    RealClock clock;
    SimDevice device(clock, "r482");
    // The real bus carries the reports and takes its own time for them; the device's own work
    // (commands, flash, its start after a jump) keeps a typical device's pace.
    SimTiming timing = TypicalTiming();
    timing.usbReportMs = 0;
    device.SetTiming(timing);
    PrepareDevice(device, *options->start);
    if (options->dropProgramReplies) device.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
    if (options->powerCutAtBatch > 0)
        device.AddFault(
            {FaultKind::CutPowerAfter, CmdProgramFlash, options->powerCutAtBatch, 0, 3});

    UdcBinding udc(options->udcFile, options->controller);
    std::unique_ptr<HidgBridge> bridge;
    uint32_t shortReports = 0;
    int exitCode = 0;
    int powerOnsSeen = 0, stateAsksSeen = 0;
    while (!ending) {
        for (; powerOnsSeen < powerOns.load(); ++powerOnsSeen) {
            device.PowerOn(true);
            Say(clock, "powered on with SHIFT held");
        }
        for (; stateAsksSeen < stateAsks.load(); ++stateAsksSeen)
            WriteState(device, options->stateFile);

        const std::optional<SimPresence> presence = device.Presence();
        if (bridge && (!presence || presence->instance != bridge->Instance())) {
            shortReports += bridge->ShortReports();
            bridge.reset();
            if (!udc.Unbind()) {
                Say(clock, "unbind failed: " + udc.Error());
                exitCode = 1;
                break;
            }
            Say(clock,
                "unplugged (device " + std::string(presence ? "re-enumerating" : "gone") + ")");
        }
        if (!bridge && presence) {
            if (!udc.Bind()) {
                Say(clock, "bind failed: " + udc.Error());
                exitCode = 1;
                break;
            }
            bridge = std::make_unique<HidgBridge>(device, options->node, presence->instance);
            if (!bridge->Opened()) {
                Say(clock,
                    "bound, but " + options->node + " did not open: " + std::strerror(errno));
                exitCode = 1;
                break;
            }
            Say(clock, "plugged in as enumeration " + std::to_string(presence->instance));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (bridge) shortReports += bridge->ShortReports();
    bridge.reset();
    if (udc.Bound()) udc.Unbind();
    if (shortReports > 0)
        Say(clock, std::to_string(shortReports) + " output reports arrived short");
    if (!WriteState(device, options->stateFile)) {
        Say(clock, "could not write " + options->stateFile);
        return 1;
    }
    return exitCode;
}
