#pragma once
// The report of one run, for support: an observer of the upgrade session that writes a plain
// text file as the run goes, one line per event, flushed at once, so that a crash or a pulled
// plug leaves everything up to that moment. It begins when the run first opens a device (a run
// that never finds one leaves no report) with what the program is and runs on; then the device's
// identification, the plan and its rule, each phase and step with its start, duration, result,
// retransmissions and time-outs, each reconnection with its delay, the verdict and its hint, and
// every frame of the exchange, decoded, with its millisecond.
//
// It holds no user name, computer name or home path: only what the program, the system and the
// device say of themselves.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/bootloader_link.h"
#include "platform/clock.h"
#include "report/frame_text.h"
#include "report/report_store.h"
#include "upgrade/upgrade_observer.h"

namespace hexlift {

// What the report's head says of the program beyond what it knows itself.
struct ReportProgram {
    std::string name;        // "hexlift", "hexlift-cli"
    std::string hidBackend;  // how it reaches the device
};

// The program's version as its users see it ("1.0b9").
const char* ProgramVersion();

class RunReport final : public UpgradeObserver {
  public:
    // All on the user-interface thread. link: for its images; clock: the link's, whose tick
    // counts stamp the frames.
    RunReport(ReportStore& store, const BootloaderLink& link, Clock& clock, ReportProgram program);

    // Told once, with the reason, when the report cannot be written. The run goes on.
    std::function<void(const std::string& why)> onUnwritable;
    // The report being written; empty until a device was opened, and when it cannot be written.
    const std::filesystem::path& Path() const { return path; }
    // The front end ends the run without one (a status query): the report says why, and a
    // verdict the session gives as it closes is not recorded.
    void EndWithoutVerdict(const std::string& why);

    void OnDeviceOpened(const std::string& devicePath) override;
    void OnBootInfo(int8_t major, int8_t minor) override;
    void OnFirmwareInfo(const std::string& infoText) override;
    void OnPlanDecided(const UpgradePlan& plan) override;
    void OnPhase(const PhaseEvent& phase) override;
    void OnStep(ProgrammingStep entered, ProgrammingStep left) override;
    void OnReconnect(bool found) override;
    void OnDeviceRemoved() override;
    void OnVerdict(const UpgradeVerdict& verdict) override;
    void OnFrame(FrameDirection direction, uint32_t time,
                 const std::vector<uint8_t>& message) override;

  private:
    // A step of the run while it lasts.
    struct StepRun {
        ProgrammingStep step = ProgrammingStep::Idle;
        uint32_t start = 0;
        int retransmissions = 0;
        bool awaitingReply = false;  // the step's last frame went out and nothing came back
        std::vector<uint8_t> lastSent;
    };

    void Begin();
    void WriteHead();
    void Line(uint32_t time, const char* tag, const std::string& text);
    uint32_t Now() { return clock.TickCount(); }
    void EndStep(const StepRun& run, bool confirmed, uint32_t time);

    ReportStore& store;
    const BootloaderLink& link;
    Clock& clock;
    ReportProgram program;
    ReportFile file;
    std::filesystem::path path;
    bool begun = false;
    bool verdictWritten = false;
    uint32_t origin = 0;
    FrameDescriber describer;
    StepRun current;
    ImageSlot phase = ImageSlot::None;
    // A reconnection's delay counts from the jump that made the device leave, or, in a phase
    // that began without one, from the phase's start.
    uint32_t jumpAt = 0;
    bool jumped = false;
};

}  // namespace hexlift
