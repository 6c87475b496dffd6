#pragma once
// The report of one run, for support: an observer of the upgrade session that writes a plain
// text file as the run goes, one line per event, flushed at once, so that a crash or a pulled
// plug leaves everything up to that moment. A run is what the user started (the plan carried
// out, or nothing to do confirmed): a look at the device that ends before that writes nothing,
// so that it never pushes a run's report out of the kept ones. The report begins with what the
// program is and runs on; then the device's identification, the plan with its phases, each
// phase and step with its start, duration, result, retransmissions and time-outs, each jump and
// how long the device took to come back, the verdict with its cause, where the device is left
// and what to do next, and every frame of the exchange, decoded, with its millisecond.
//
// It holds no user name, computer name or home path: only what the program, the system and the
// device say of themselves, and the command line with the user's paths hidden. Its last line says
// when the run ended, and with which exit status when the front end gave one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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
    // As the program was started: its path, then its arguments; none: the name alone.
    std::vector<std::string> arguments;
};

// The program's version as its users see it ("1.0b9").
const char* ProgramVersion();

class RunReport final : public UpgradeObserver {
  public:
    // All on the user-interface thread. link: for its images; clock: the link's, whose tick
    // counts stamp the frames.
    RunReport(ReportStore& store, const BootloaderLink& link, Clock& clock, ReportProgram program);
    // Writes the end line: the local time, and the exit status NoteExit gave.
    ~RunReport() override;

    // Told once, with the reason, when the report cannot be written. The run goes on.
    std::function<void(const std::string& why)> onUnwritable;
    // The report being written; empty until the run began, and when it cannot be written.
    const std::filesystem::path& Path() const { return path; }
    // A line of the front end's own, with the time now: how the run went for it (an output that
    // was lost, a signal).
    void Note(const std::string& tag, const std::string& text);
    // The exit status the front end ends with: a line of its own, and the end line repeats it.
    void NoteExit(int status);

    void OnDeviceOpened(const std::string& devicePath) override;
    void OnIdentificationGaveUp(uint32_t attempts) override;
    void OnBootInfo(int8_t major, int8_t minor) override;
    void OnFirmwareInfo(const std::string& infoText) override;
    void OnPlanDecided(const UpgradePlan& plan) override;
    void OnRunStarted() override;
    void OnPhase(const PhaseEvent& phase) override;
    void OnStep(ProgrammingStep entered, ProgrammingStep left) override;
    void OnJump(const JumpEvent& jump) override;
    void OnAwaitingDevice() override;
    void OnDeviceBack(uint32_t ms) override;
    void OnDeviceNotBack(uint32_t waitedMs) override;
    void OnCrcMismatch(const CrcMismatchEvent& mismatch) override;
    void OnDeviceRemoved(const RemovalEvent& removal) override;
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
    struct Pending {
        uint32_t time;
        std::string tag;
        std::string text;
    };

    void Begin();
    void WriteHead();
    void Line(uint32_t time, const char* tag, const std::string& text);
    void Write(const Pending& line);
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
    bool opened = false;
    uint32_t origin = 0;
    std::optional<int> exitStatus;  // NoteExit's
    // What came before the run began: written once it does, dropped if it never does.
    std::vector<Pending> beforeRun;
    FrameDescriber describer;
    StepRun current;
    ImageSlot phase = ImageSlot::None;
};

}  // namespace hexlift
