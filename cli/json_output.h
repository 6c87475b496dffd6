#pragma once
// The run for a program to read: one JSON object a line on standard output, each with the
// version of this format ("schema"), the event it tells ("event") and the milliseconds since the
// command began ("ms"). The events and their members are a contract, described in the manual
// page's JSON OUTPUT section; a member is added only with a new description, and one is changed
// or taken away only with a new schema number. Nothing is printed twice: a progress line comes
// only when the run has moved. Texts are UTF-8.
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "platform/clock.h"
#include "upgrade/upgrade_context.h"
#include "upgrade/upgrade_observer.h"

namespace hexlift {

inline constexpr int kJsonSchema = 1;

// The lines of one command, stamped.
class JsonLines {
  public:
    // start: the clock when the command began.
    JsonLines(std::ostream& out, Clock& clock, uint32_t start)
        : out(out), clock(clock), start(start) {}
    // A line of this event, with its members after the stamp.
    void Emit(const char* event, const nlohmann::ordered_json& members = {});

  private:
    std::ostream& out;
    Clock& clock;
    uint32_t start;
};

class JsonOutput final : public UpgradeObserver {
  public:
    JsonOutput(std::ostream& out, Clock& clock, uint32_t start, const UpgradeContext& context)
        : lines(out, clock, start), context(context) {}

    // An outcome that is not a session's verdict: no device, refused, a look stopped.
    void Error(int exitCode, const std::string& message);
    // The session's verdict with the exit status the command ends with and its report.
    // device: what the device runs now (after the verdict the application may have been
    // started).
    void Verdict(const UpgradeVerdict& verdict, DeviceMode device, int exitCode,
                 const std::string& reportPath);
    // A device path, as list and the run print them.
    void Device(const std::string& path);
    void Plan(const UpgradePlan& plan);

    void OnPhase(const PhaseEvent& phase) override;
    void OnStep(ProgrammingStep entered, ProgrammingStep left) override;
    void OnProgress(const ProgressEvent& progress) override;
    void OnAwaitingDevice() override;
    void OnDeviceBack(uint32_t ms) override;
    void OnDeviceNotBack(uint32_t waitedMs) override;
    void OnJump(const JumpEvent& jump) override;
    void OnCrcMismatch(const CrcMismatchEvent& mismatch) override;
    void OnDeviceRemoved(const RemovalEvent& removal) override;

  private:
    // The version the device holds in an image's place after the run: what it held when no phase
    // wrote there, the new one once its phase is verified; null when a phase erased it and did
    // not verify it (the agent stands in the bootloader's place).
    nlohmann::ordered_json After(ImageSlot slot, const std::string& before,
                                 const std::string& written) const;

    JsonLines lines;
    const UpgradeContext& context;
    UpgradePlan plan;
    PhaseEvent phase;
    ProgrammingStep step = ProgrammingStep::Idle;
    bool verified[4] = {};     // by ImageSlot: the phase that writes it is verified
    std::string lastProgress;  // the members of the last progress line
};

}  // namespace hexlift
