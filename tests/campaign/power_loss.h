#pragma once
// Power loss at every step: for each erase, program batch and verify of a clean run, the power
// fails just before the command reaches the device and just after the device carried it out;
// the user then powers the device on with SHIFT held and runs the wizard again.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_device.h"
#include "tests/campaign/invariants.h"
#include "tests/campaign/plans.h"

namespace hexlift::campaign {

struct PowerPoint {
    FaultKind kind;  // CutPowerBefore or CutPowerAfter
    uint8_t code;
    int occurrence;  // the Nth command of that code the device receives
};

std::string Describe(const PowerPoint& point);

// The points of a plan, in the order a clean run reaches them. A clean run that fails is
// reported in failures and yields no points.
std::vector<PowerPoint> PowerPoints(Plan plan, std::vector<std::string>& failures);

struct PointOutcome {
    std::vector<std::string> failures;  // failed invariants, one line each
    bool dead = false;  // the device came up with neither an intact bootloader nor the agent
};

// Runs one point: the interrupted run, the power-on with SHIFT, the second run; counts into
// tally.
PointOutcome RunPowerPoint(Plan plan, const PowerPoint& point, Tally& tally, bool verbose);

}  // namespace hexlift::campaign
