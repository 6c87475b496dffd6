/*
 * Finds the moments at which power can fail during an upgrade and plays each one through.
 * PowerPoints drives a clean run and turns its command log into points; RunPowerPoint repeats that
 * start on a fresh rig with the fault set, powers the device on again and drives a second run.
 * Both must arrange the rig alike, because a point names a command only by its code and its count.
 */
#include "tests/campaign/power_loss.h"

#include <cstdio>
#include <map>

#include "link/bootloader_link.h"
#include "tests/campaign/run_driver.h"

namespace hexlift::campaign {

namespace {

bool IsStep(uint8_t code) {
    return code == CmdEraseFlash || code == CmdEraseRange || code == CmdProgramFlash ||
           code == CmdReadCrc;
}

}  // namespace

std::string Describe(const PowerPoint& point) {
    return std::string(point.kind == FaultKind::CutPowerBefore ? "before" : "after") + " command " +
           std::to_string(point.code) + " #" + std::to_string(point.occurrence);
}

std::vector<PowerPoint> PowerPoints(Plan plan, std::vector<std::string>& failures) {
    scenario::Rig rig;
    rig.loop.SetShortcutWaits(true);
    ArrangeStart(rig, plan);
    RunResult run = DriveWizard(rig, {});
    // The clean run's checks go into a throwaway tally, so it does not add to the campaign's
    // counts; its failures are still reported.
    Tally ignored;
    std::vector<std::string> problems = CheckRun(run, rig.device, ignored);
    if (!run.Succeeded() || !run.upgradedAfter) problems.push_back("the clean run failed");
    for (const std::string& problem : problems)
        failures.push_back(std::string("clean run of plan ") + PlanName(plan) + ": " + problem);
    if (!problems.empty()) return {};

    std::vector<PowerPoint> points;
    std::map<uint8_t, int> seen;
    for (const CommandRecord& command : rig.device.Commands()) {
        // Counted per code: a log of program, read CRC, program gives occurrences 1, 1 and 2, and
        // each of them yields a point before and a point after.
        const int occurrence = ++seen[command.code];
        if (!IsStep(command.code)) continue;
        for (FaultKind kind : {FaultKind::CutPowerBefore, FaultKind::CutPowerAfter})
            points.push_back(PowerPoint{kind, command.code, occurrence});
    }
    return points;
}

PointOutcome RunPowerPoint(Plan plan, const PowerPoint& point, Tally& tally, bool verbose) {
    // Indexes the tally's three per-plan slots, so `plan` must be one of kProgrammingPlans;
    // Plan::Nothing would be index 3.
    const int planIndex = static_cast<int>(plan);
    ++tally.powerPoints;
    ++tally.planPoints[planIndex];
    scenario::Rig rig;
    rig.loop.SetShortcutWaits(true);
    ArrangeStart(rig, plan);
    rig.device.AddFault(SimFault{point.kind, point.code, point.occurrence, 0, -1});
    RunResult first = DriveWizard(rig, {});
    PointOutcome outcome;
    std::vector<std::string>& failures = outcome.failures;
    failures = CheckRun(first, rig.device, tally);
    if (verbose)
        std::printf("  interrupted run: %s\n  device received:%s\n", Summary(first).c_str(),
                    CommandLog(rig.device, first.startedAt).c_str());

    // As the connect page tells the user: power on with SHIFT held, then start again.
    const SimMode cameUpAs = PowerOnWithShift(rig);
    if (verbose) std::printf("  powered on with SHIFT: %s\n", SimModeName(cameUpAs));
    if (cameUpAs != SimMode::Bootloader && cameUpAs != SimMode::Agent) {
        // Neither an intact bootloader nor the agent: nothing the host can do.
        ++tally.planDead[planIndex];
        // Returns before the recovery check, so a dead device counts in planDead and not as a
        // kRecovered failure; failures of the interrupted run are still handed back.
        outcome.dead = true;
        return outcome;
    }
    // A new wizard on the same rig: the second run has to cope with the device as the power loss
    // left it.
    rig.NewWizard();
    RunResult second = DriveWizard(rig, {});
    if (verbose)
        std::printf("  second run: %s\n  device received:%s\n", Summary(second).c_str(),
                    CommandLog(rig.device, second.startedAt).c_str());
    std::vector<std::string> more = CheckRun(second, rig.device, tally);
    failures.insert(failures.end(), more.begin(), more.end());
    const bool recovered = second.Succeeded() && second.upgradedAfter;
    ++tally.checked[kRecovered];
    if (recovered) {
        ++tally.planRecovered[planIndex];
    } else {
        ++tally.failed[kRecovered];
        failures.push_back(std::string(InvariantName(kRecovered)) + ": verdict \"" +
                           second.verdict + "\", upgraded " + std::to_string(second.upgradedAfter));
    }
    return outcome;
}

}  // namespace hexlift::campaign
