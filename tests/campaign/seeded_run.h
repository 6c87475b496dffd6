#pragma once
// Seeded fault runs: one root seed, from which the seeds of the run's parts derive, draws the
// device's starting state, its bus and flash timing, a schedule of faults and the scheduler's
// interleaving; the wizard runs against it, and after a failure runs again with the faults
// healed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_device.h"
#include "tests/campaign/invariants.h"
#include "tests/campaign/plans.h"

namespace hexlift::campaign {

// A window in which the device is away or mute, from entering the connect page.
struct Window {
    enum class Kind { Unplugged, Silent } kind;
    uint32_t startMs;
    uint32_t durationMs;
};

struct Scenario {
    uint64_t seed = 0;
    Plan start = Plan::Full;
    SimTiming timing;
    std::vector<SimFault> faults;
    uint32_t randomPerMille = 0;  // each reply dropped, corrupted, duplicated or delayed
    std::vector<Window> windows;
    std::optional<uint32_t> powerLossMs;  // from the start of programming; power stays off

    // How long the connect page may take: two connection attempts after the last window has
    // ended, and one more for each scripted fault on the identification's commands (random faults
    // may spoil a few more). The device answers in order, so a late answer holds up those behind
    // it: the longest delay of the identification's commands counts too, and for a rerun (which
    // may meet the late answers of the first run) the longest of all.
    uint32_t ConnectBoundMs(bool rerun) const;
};

Scenario DrawScenario(uint64_t seed);
std::string Describe(const Scenario& scenario);

// The failed invariants of the seed, one line each; counts into tally.
std::vector<std::string> RunSeed(uint64_t seed, Tally& tally, bool verbose);

}  // namespace hexlift::campaign
