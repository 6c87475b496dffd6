#pragma once
// The run for a program to read: one JSON object a line on standard output for every event
// (device, plan, phase, step, progress, reconnection, verdict), each with an "event" member that
// names it. Texts are UTF-8.
#include <nlohmann/json_fwd.hpp>
#include <ostream>
#include <string>

#include "upgrade/upgrade_context.h"
#include "upgrade/upgrade_observer.h"

namespace hexlift {

class JsonOutput final : public UpgradeObserver {
  public:
    JsonOutput(std::ostream& out, const UpgradeContext& context) : out(out), context(context) {}

    // An outcome that is not the session's verdict: no device, refused, interrupted.
    void Error(int exitCode, const std::string& message);
    // The report of this run, once known.
    void Report(const std::string& path);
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
    void OnVerdict(const UpgradeVerdict& verdict) override;

  private:
    void Emit(const nlohmann::json& object);

    std::ostream& out;
    const UpgradeContext& context;
    ImageSlot phase = ImageSlot::None;
    std::string bootloaderBefore;
    std::string firmwareBefore;
};

}  // namespace hexlift
