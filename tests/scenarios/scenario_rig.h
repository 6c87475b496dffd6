#pragma once
// A whole wizard on the headless shell, the deterministic scheduler and the device simulator: the
// product's own pages, link, codec and images against a simulated R-482-6, in virtual time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/hexlift_sheet.h"
#include "platform/recording/recording_host_session.h"
#include "platform/sim/sim_scheduler.h"
#include "shell/headless/headless_shell.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_scenarios.h"
#include "tests/scenarios/host_tap.h"
#include "upgrade/standin_guard.h"

namespace hexlift::scenario {

// The status, info and result texts the pages showed, each time one of them changed.
struct Transcript {
    std::vector<std::string> connectStatus;
    std::vector<std::string> connectInfo;
    std::vector<std::string> programmingStatus;
};

class Rig {
  public:
    explicit Rig(uint64_t seed = 1);
    // The wizard talks to another device side (a fuzzer's) instead of `device`.
    Rig(uint64_t seed, HidBackend& deviceSide);
    ~Rig();

    // Starting states of the device.
    void OldBootloader();      // bootloader 1.1 with an older firmware: full upgrade
    void OlderFirmware();      // bootloader 1.2 with an older firmware: firmware only
    void AgentRunning();       // an interrupted upgrade left the agent running: resume
    void EverythingCurrent();  // bootloader 1.2 with the current firmware: nothing to do

    // A new wizard on the same device (the previous one must have ended or been torn down).
    void NewWizard();
    // The same, as the programs build it: the stand-in guard between the link and the device.
    void NewGuardedWizard(bool writesAllowed, bool standinBuild);
    // Welcome → information (box ticked) → connect page.
    void ToConnectPage();
    // Runs until the connect page enables Next; false if it did not within maxMs.
    bool WaitConnected(uint32_t maxMs = 30000);
    // From the connected connect page: Next, then run until the programming page enables Next.
    bool RunProgramming(uint32_t maxMs = 200000);
    // Next to the finish page (from whichever page enables it).
    void ToFinishPage();
    // Runs until done() or maxMs; records the transcript as it goes.
    bool RunUntil(const std::function<bool()>& done, uint32_t maxMs);

    // Whole runs.
    bool RunWholeWizard();  // to the finish page; true if it got there

    // Observation.
    std::vector<uint8_t> CommandCodes();
    int Count(uint8_t command);
    bool FlashHolds(const HexImage& image);
    bool Upgraded();  // bootloader's and firmware's ranges hold the embedded images
    std::string Text(WizardPage& page, int id);

    SimScheduler loop;
    SimDevice device;
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    std::shared_ptr<HostTap> tap;      // what the wizard's link sees; keeps what the host wrote
    RecordingHostSession host{&loop};  // what the computer was asked while the run wrote
    std::shared_ptr<StandinGuard> guard;
    std::unique_ptr<HeadlessShell> shell;
    std::unique_ptr<CHexliftSheet> sheet;
    Transcript transcript;

  private:
    void Record();
};

}  // namespace hexlift::scenario
