#pragma once
// What every run must keep, whatever the device did, and the campaign's count of checks and
// failures per invariant.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_device.h"
#include "tests/campaign/run_driver.h"

namespace hexlift::campaign {

enum Invariant {
    kVerdict,       // (a) a success verdict only with the images in flash; "not necessary" only
                    //     for a device that was current
    kEnds,          // (b) the run ends within the bounds of the product's timers
    kStartCommand,  // (c) the finish page sends command 5 exactly when the run succeeded
    kConduct,       // (d) the device saw no host misconduct
    kRerun,         // (e) after a failure, a run with the faults healed succeeds
    kRecovered,     // power loss: the second run leaves the device upgraded
    kInvariantCount
};

const char* InvariantName(Invariant invariant);

struct Tally {
    std::array<uint64_t, kInvariantCount> checked{};
    std::array<uint64_t, kInvariantCount> failed{};
    uint64_t seeds = 0;
    uint64_t powerPoints = 0;
    uint64_t runs = 0;
    uint64_t failedRuns = 0;      // runs that ended with the failure verdict
    uint64_t excusedConduct = 0;  // re-programmed batches after a lost reply
    uint32_t longestStepMs = 0;
    uint32_t longestConnectMs = 0;
    // Power loss, per plan (full, firmware only, resume): points, upgraded on the second run,
    // and points after which the device came up with neither bootloader nor agent.
    std::array<uint64_t, 3> planPoints{};
    std::array<uint64_t, 3> planRecovered{};
    std::array<uint64_t, 3> planDead{};

    void Merge(const Tally& other);
    std::string Serialize() const;
    static Tally Parse(const std::string& text);
};

// Checks one run against (a), (b), (c) and (d) (the conduct the device noted since the run
// began); returns what failed, one line each, and counts.
std::vector<std::string> CheckRun(const RunResult& run, SimDevice& device, Tally& tally);

// Conduct records from `since` on that no fault excuses. A batch the device receives a second time
// without an erase in between is a retransmission after its reply was lost, corrupted or late: the
// host cannot know that the first copy was carried out, and programming the same bytes again leaves
// flash as it was, so the device's complaint about programming unerased bytes is not the host's
// fault there.
std::vector<ConductRecord> UnexcusedConduct(SimDevice& device, uint32_t since, uint64_t& excused);

}  // namespace hexlift::campaign
