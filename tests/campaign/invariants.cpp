/*
 * Judges finished wizard runs and keeps the campaign's books. CheckRun takes a driven run and the
 * simulated device it ran against, counts each check into a Tally and returns one line per broken
 * invariant. For the device's complaints it relies on UnexcusedConduct, which replays the command
 * log through BatchHistory to drop those a retransmission explains. Tallies from separate jobs
 * travel as text through Serialize and Parse and are summed with Merge.
 */
#include "tests/campaign/invariants.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "link/bootloader_link.h"

namespace hexlift::campaign {

namespace {

bool IsErase(uint8_t code) {
    return code == CmdEraseFlash || code == CmdEraseRange || code == CmdEraseRangeAlt;
}

// Walks the device's commands in time order, telling for a time whether some batch came twice
// between the last erase before it and it.
class BatchHistory {
  public:
    // Keeps a reference, so the vector must outlive this object and stay unchanged.
    explicit BatchHistory(const std::vector<CommandRecord>& commands) : commands(commands) {}

    // A single forward pass serves all queries, since `next` never moves back; a command stamped
    // exactly `time` is included. With the same batch programmed at 10 and 20, asking for 20 gives
    // true; after an erase at 30, asking for 35 gives false.
    bool RepeatedBefore(uint32_t time) {  // times asked for never decrease
        for (; next < commands.size() && commands[next].time <= time; ++next) {
            const CommandRecord& command = commands[next];
            if (IsErase(command.code)) {
                // After an erase the same payload is a first copy again, so both the set and the
                // flag start over.
                seen.clear();
                repeated = false;
            } else if (command.code == CmdProgramFlash && !seen.insert(command.payload).second) {
                // Stays set until the next erase, even if different batches follow.
                repeated = true;
            }
        }
        return repeated;
    }

  private:
    const std::vector<CommandRecord>& commands;
    size_t next = 0;
    std::set<std::vector<uint8_t>> seen;
    bool repeated = false;
};

}  // namespace

const char* InvariantName(Invariant invariant) {
    switch (invariant) {
        case kVerdict:
            return "(a) verdict matches flash";
        case kEnds:
            return "(b) run ends within its bound";
        case kStartCommand:
            return "(c) start command iff success";
        case kConduct:
            return "(d) no host misconduct";
        case kRerun:
            return "(e) healed rerun succeeds";
        case kRecovered:
            return "power loss: second run upgrades";
        case kInvariantCount:
            break;
    }
    return "?";
}

// Counts add up, but the two longest times take the maximum, so the total holds the slowest step
// of any job, not a sum.
void Tally::Merge(const Tally& other) {
    for (int i = 0; i < kInvariantCount; ++i) {
        checked[i] += other.checked[i];
        failed[i] += other.failed[i];
    }
    seeds += other.seeds;
    powerPoints += other.powerPoints;
    runs += other.runs;
    failedRuns += other.failedRuns;
    excusedConduct += other.excusedConduct;
    longestStepMs = std::max(longestStepMs, other.longestStepMs);
    longestConnectMs = std::max(longestConnectMs, other.longestConnectMs);
    for (int i = 0; i < 3; ++i) {
        planPoints[i] += other.planPoints[i];
        planRecovered[i] += other.planRecovered[i];
        planDead[i] += other.planDead[i];
    }
}

// Writes bare numbers separated by spaces, without names; the order is the format, and Parse must
// read the fields in exactly this order.
std::string Tally::Serialize() const {
    std::ostringstream out;
    for (int i = 0; i < kInvariantCount; ++i) out << checked[i] << ' ' << failed[i] << ' ';
    out << seeds << ' ' << powerPoints << ' ' << runs << ' ' << failedRuns << ' ' << excusedConduct
        << ' ' << longestStepMs << ' ' << longestConnectMs;
    for (int i = 0; i < 3; ++i)
        out << ' ' << planPoints[i] << ' ' << planRecovered[i] << ' ' << planDead[i];
    return out.str();
}

// Mirrors Serialize field by field, so a new counter has to be added to both, and to Merge. Fields
// the text does not reach stay zero.
Tally Tally::Parse(const std::string& text) {
    Tally tally;
    std::istringstream in(text);
    for (int i = 0; i < kInvariantCount; ++i) in >> tally.checked[i] >> tally.failed[i];
    in >> tally.seeds >> tally.powerPoints >> tally.runs >> tally.failedRuns >>
        tally.excusedConduct >> tally.longestStepMs >> tally.longestConnectMs;
    for (int i = 0; i < 3; ++i)
        in >> tally.planPoints[i] >> tally.planRecovered[i] >> tally.planDead[i];
    return tally;
}

// Adds to `excused` without resetting it, which lets CheckRun pass the tally's running total.
std::vector<ConductRecord> UnexcusedConduct(SimDevice& device, uint32_t since, uint64_t& excused) {
    // The history takes in commands from before `since` too, because a first copy or an erase
    // there still decides whether a later batch is a repeat.
    const std::vector<CommandRecord> commands = device.Commands();
    BatchHistory history(commands);
    std::vector<ConductRecord> left;
    for (const ConductRecord& record : device.Conduct()) {  // in time order
        if (record.time < since) continue;
        // Only this one issue can be excused; any other record is kept whatever the history says.
        if (record.issue == ConductIssue::ProgramOverUnerased &&
            history.RepeatedBefore(record.time)) {
            ++excused;
            continue;
        }
        left.push_back(record);
    }
    return left;
}

std::vector<std::string> CheckRun(const RunResult& run, SimDevice& device, Tally& tally) {
    std::vector<std::string> failures;
    // Counts every check, held or not, so that a tally shows how often an invariant was tested as
    // well as how often it broke.
    auto check = [&](Invariant invariant, bool holds, const std::string& detail) {
        ++tally.checked[invariant];
        if (holds) return;
        ++tally.failed[invariant];
        failures.push_back(std::string(InvariantName(invariant)) + ": " + detail);
    };
    ++tally.runs;
    tally.longestStepMs = std::max(tally.longestStepMs, run.longestStepMs);
    tally.longestConnectMs = std::max(tally.longestConnectMs, run.connectMs);

    // A run that stopped to wait for power counts as bounded here, yet has no verdict, so the
    // checks on verdict and start command below are left out for it.
    check(kEnds, run.ended || run.waitingForPower, run.overrun);
    if (run.ended) {
        if (run.verdict == kNotSucceeded) ++tally.failedRuns;
        if (run.verdict == kSucceeded)
            check(kVerdict, run.upgradedAfter,
                  "success verdict, but flash does not hold the images");
        else if (run.verdict == kNotNecessary)
            check(kVerdict, run.currentBefore && run.upgradedAfter,
                  "\"not necessary\" for a device that was not current");
        else
            check(kVerdict, run.verdict == kNotSucceeded,
                  "unknown verdict \"" + run.verdict + "\"");
        // Every ended run is checked both ways: a missing start command after success fails, and
        // so does one sent without success.
        const int expected = run.Succeeded() ? 1 : 0;
        check(kStartCommand, run.startCommands == expected,
              std::to_string(run.startCommands) + " start commands after the verdict \"" +
                  run.verdict + "\"");
    }
    std::vector<ConductRecord> conduct =
        UnexcusedConduct(device, run.startedAt, tally.excusedConduct);
    // Each kind once: its first record and how many more came.
    std::map<ConductIssue, std::pair<const ConductRecord*, int>> kinds;
    // `kinds` points into `conduct`, which must therefore stay unchanged until the text is built.
    // A new entry's count starts at zero, so the first record is the one kept; three records of a
    // kind read as the first "and 2 more".
    for (const ConductRecord& record : conduct) {
        auto& [first, count] = kinds[record.issue];
        if (count++ == 0) first = &record;
    }
    std::string misconduct;
    for (const auto& [issue, kind] : kinds)
        misconduct += std::string(misconduct.empty() ? "" : "; ") + ConductIssueName(issue) +
                      " at " + std::to_string(kind.first->time) + " ms " + kind.first->detail +
                      (kind.second > 1 ? " and " + std::to_string(kind.second - 1) + " more" : "");
    // One check per run however many records are left, so `failed` counts runs with misconduct,
    // not single complaints.
    check(kConduct, conduct.empty(), misconduct);
    return failures;
}

}  // namespace hexlift::campaign
