/*
 * Turns a seed into a reproducible scenario, plays it against the simulated device and checks what
 * the wizard made of it. DrawScenario settles everything scripted before a rig exists; RunSeed
 * then arranges the rig, schedules the windows on its loop, drives the wizard and hands the result
 * to CheckRun. A first run that does not succeed leads to Heal, a new wizard and a second run
 * under a bound of its own. Values are taken from their generator in sequence, so the order of
 * draws is part of what a seed means: a draw inserted anywhere shifts those after it in the same
 * stream.
 */
#include "tests/campaign/seeded_run.h"

#include <algorithm>
#include <cstdio>

#include "link/bootloader_link.h"
#include "tests/campaign/run_driver.h"

namespace hexlift::campaign {

namespace {

// Every draw comes from this generator, so that a seed means the same scenario with every
// standard library.
class Draw {
  public:
    explicit Draw(uint64_t seed) : state(seed) {}
    // The state only moves by a fixed odd step, and the mixing works on a copy, so any seed, zero
    // included, runs through all 64-bit states before repeating. The arithmetic relies on unsigned
    // wrap-around.
    uint64_t Next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t Between(uint32_t low, uint32_t high) {  // inclusive
        // The width is computed in 64 bits: for the full 32-bit range, 32-bit arithmetic would
        // wrap it to zero and the remainder would divide by zero. Requires low <= high.
        // Between(5000, 60000) adds a remainder of 0 to 55000 to 5000.
        return low + static_cast<uint32_t>(Next() % (uint64_t{high} - low + 1));
    }
    bool Chance(uint32_t percent) { return Between(1, 100) <= percent; }
    template <typename T, size_t N>
    T Pick(const T (&options)[N]) {
        // Each entry is equally likely, so a value listed twice in the array comes up twice as
        // often; the tables in DrawFault set their weights this way.
        return options[Next() % N];
    }

  private:
    uint64_t state;
};

// The parts of a run draw from streams of their own, each seeded from the root seed: a change to
// what one part draws leaves the others as they were, and no two parts share a stream.
enum class Part : uint64_t { Device = 1, FaultSchedule = 2, ReplyFaults = 3, Scheduler = 4 };

// A part's seed is the output of the root's generator at the position of its number: Device gets
// the first, Scheduler the fourth. Numbers must start at 1, since 0 would skip the loop and give
// seed 0 for every root. Renumbering a part changes what existing seeds mean.
uint64_t PartSeed(uint64_t root, Part part) {
    Draw draw(root);
    uint64_t seed = 0;
    for (uint64_t i = 0; i < static_cast<uint64_t>(part); ++i) seed = draw.Next();
    return seed;
}

// Command-3 batches of a clean run, about: the images' records over eleven.
int BatchesOf(Plan plan) {
    switch (plan) {
        case Plan::Full:
            return 700;
        case Plan::FirmwareOnly:
            return 360;
        case Plan::Resume:
            return 530;
        case Plan::Nothing:
            return 1;
    }
    // At least 1, because DrawFault uses the result as the upper end of a range that starts at 1.
    return 1;
}

bool IsIdentification(uint8_t code) {
    return code == CmdReadBootInfo || code == CmdReadFirmwareInfo;
}

// The kind is drawn first and decides which commands it may fall on and which further values are
// drawn, so faults of different kinds use up different numbers of draws. The starting plan matters
// only for the occurrence of a fault on a program batch.
SimFault DrawFault(Draw& draw, Plan start) {
    // Thirteen entries: the four reply faults and the slow return stand twice, the power cuts and
    // the missing return once, so a reply fault comes up in 8 of 13 draws.
    static const FaultKind kKinds[] = {
        FaultKind::DropReply,          FaultKind::DropReply,         FaultKind::CorruptReply,
        FaultKind::CorruptReply,       FaultKind::DuplicateReply,    FaultKind::DuplicateReply,
        FaultKind::DelayReply,         FaultKind::DelayReply,        FaultKind::CutPowerBefore,
        FaultKind::CutPowerAfter,      FaultKind::NoReturnAfterJump, FaultKind::SlowReturnAfterJump,
        FaultKind::SlowReturnAfterJump};
    static const uint8_t kReplied[] = {
        CmdReadBootInfo, CmdReadFirmwareInfo, CmdEraseFlash,   CmdEraseRange, CmdEraseRange,
        CmdProgramFlash, CmdProgramFlash,     CmdProgramFlash, CmdReadCrc,    CmdReadCrc};
    static const uint8_t kSteps[] = {CmdEraseFlash,   CmdEraseRange, CmdProgramFlash,
                                     CmdProgramFlash, CmdReadCrc,    CmdJumpToApp};
    SimFault fault;
    fault.kind = draw.Pick(kKinds);
    switch (fault.kind) {
        case FaultKind::CutPowerBefore:
        case FaultKind::CutPowerAfter:
            fault.command = draw.Pick(kSteps);
            fault.steps = draw.Chance(50) ? -1 : static_cast<int>(draw.Between(0, 11));
            break;
        case FaultKind::NoReturnAfterJump:
            fault.command = CmdJumpToApp;
            break;
        case FaultKind::SlowReturnAfterJump:
            fault.command = CmdJumpToApp;
            fault.delayMs = draw.Between(0, 5000);
            break;
        default:
            fault.command = draw.Pick(kReplied);
            // Late: mostly within the command's time-out, sometimes well after it.
            if (fault.kind == FaultKind::DelayReply)
                fault.delayMs = draw.Chance(50) ? draw.Between(1, 1500) : draw.Between(1500, 15000);
            break;
    }
    // The occurrence is spread over about as many commands as the run will send: with
    // Plan::FirmwareOnly a program fault falls on batch 1 to 360, while an erase or a CRC has only
    // 1 to 3.
    if (fault.command == CmdProgramFlash)
        fault.occurrence = static_cast<int>(draw.Between(1, BatchesOf(start)));
    else if (IsIdentification(fault.command))
        fault.occurrence = static_cast<int>(draw.Between(1, 6));
    else
        fault.occurrence = static_cast<int>(draw.Between(1, 3));
    // A reply fault on every batch, erase or verify of the run.
    if (!IsIdentification(fault.command) && fault.command != CmdJumpToApp && draw.Chance(5))
        fault.occurrence = 0;
    return fault;
}

// The fallback after the switch keeps the result a valid string for Describe's %s, even for a kind
// without a case.
const char* FaultName(FaultKind kind) {
    switch (kind) {
        case FaultKind::DropReply:
            return "drop";
        case FaultKind::CorruptReply:
            return "corrupt";
        case FaultKind::DuplicateReply:
            return "duplicate";
        case FaultKind::DelayReply:
            return "delay";
        case FaultKind::CutPowerBefore:
            return "power-before";
        case FaultKind::CutPowerAfter:
            return "power-after";
        case FaultKind::NoReturnAfterJump:
            return "no-return";
        case FaultKind::SlowReturnAfterJump:
            return "slow-return";
    }
    return "?";
}

}  // namespace

uint32_t Scenario::ConnectBoundMs(bool rerun) const {
    uint32_t healed = 0;
    // Only the latest window end counts, not the sum: windows of 1000 + 500 ms and 200 + 100 ms
    // give 1500. A rerun ignores them because Heal has cancelled their events.
    if (!rerun)
        for (const Window& window : windows)
            healed = std::max(healed, window.startMs + window.durationMs);
    uint32_t attempts = 2;
    uint32_t delay = 0;
    for (const SimFault& fault : faults) {
        // The firmware check of a device that seems current asks for a CRC.
        const bool identifies = IsIdentification(fault.command) || fault.command == CmdReadCrc;
        // Adds 1 or 0. A first run with no windows or random faults and one boot-info reply
        // delayed by 2000 ms gets 2000 ms plus three connect cycles.
        attempts += identifies;
        if (fault.kind == FaultKind::DelayReply && (identifies || rerun))
            delay = std::max(delay, fault.delayMs);
    }
    if (randomPerMille > 0) attempts += 3;
    return healed + delay + attempts * kConnectCycleMs;
}

Scenario DrawScenario(uint64_t seed) {
    Draw device(PartSeed(seed, Part::Device));
    Scenario scenario;
    scenario.seed = seed;
    // The bounds must match the numeric values of Plan; a new plan is drawn only once the range
    // includes it.
    scenario.start = static_cast<Plan>(device.Between(0, 3));
    scenario.timing.usbReportMs = 1;
    scenario.timing.commandUs = device.Between(50, 2000);
    scenario.timing.erasePageUs = device.Between(5000, 60000);
    scenario.timing.programRecordUs = device.Between(10, 300);
    scenario.timing.reenumerateMs = device.Between(100, kMaxReenumerateMs);
    Draw draw(PartSeed(seed, Part::FaultSchedule));
    const uint32_t faults = draw.Chance(20) ? 0 : draw.Between(1, 4);
    for (uint32_t i = 0; i < faults; ++i)
        scenario.faults.push_back(DrawFault(draw, scenario.start));
    // A slow device after a reconnection: its identification answers late several times running.
    if (draw.Chance(15)) {
        const uint8_t code = draw.Chance(50) ? CmdReadBootInfo : CmdReadFirmwareInfo;
        // Three consecutive occurrences from the second at the earliest: first = 2 delays answers
        // 2, 3 and 4 and leaves the first alone. Each is a fault of its own, so ConnectBoundMs
        // allows three more attempts.
        const int first = static_cast<int>(draw.Between(2, 5));
        const uint32_t delay = draw.Between(200, 3000);
        for (int k = 0; k < 3; ++k)
            scenario.faults.push_back(SimFault{FaultKind::DelayReply, code, first + k, delay});
    }
    if (draw.Chance(25)) scenario.randomPerMille = draw.Between(1, 20);
    // Braces evaluate their elements from left to right, so the start is always drawn before the
    // duration. In a parenthesized call the order would be unspecified, and a seed could differ
    // between compilers.
    if (draw.Chance(25))
        scenario.windows.push_back(
            Window{Window::Kind::Unplugged, draw.Between(0, 60000), draw.Between(100, 5000)});
    if (draw.Chance(20))
        scenario.windows.push_back(
            Window{Window::Kind::Silent, draw.Between(0, 60000), draw.Between(100, 8000)});
    // Zero is a valid draw and means a loss right at the start of programming, so later code tests
    // whether a value is present, not whether it is nonzero.
    if (draw.Chance(15)) scenario.powerLossMs = draw.Between(0, 40000);
    return scenario;
}

std::string Describe(const Scenario& scenario) {
    // One buffer serves every line; each is appended to the result before the next overwrites it.
    // A line longer than the buffer would be cut, not overflow.
    char text[256];
    std::snprintf(text, sizeof text,
                  "start %s; timing: command %u us, erase page %u us, record %u us, "
                  "re-enumeration %u ms; random faults %u per mille",
                  PlanName(scenario.start), scenario.timing.commandUs, scenario.timing.erasePageUs,
                  scenario.timing.programRecordUs, scenario.timing.reenumerateMs,
                  scenario.randomPerMille);
    std::string out = text;
    for (const SimFault& fault : scenario.faults) {
        std::snprintf(text, sizeof text, "\n  fault %s on command %u #%d, %u ms, %d steps",
                      FaultName(fault.kind), fault.command, fault.occurrence, fault.delayMs,
                      fault.steps);
        out += text;
    }
    for (const Window& window : scenario.windows) {
        std::snprintf(text, sizeof text, "\n  %s from %u ms for %u ms",
                      window.kind == Window::Kind::Unplugged ? "unplugged" : "silent",
                      window.startMs, window.durationMs);
        out += text;
    }
    if (scenario.powerLossMs) {
        std::snprintf(text, sizeof text, "\n  power lost %u ms into programming",
                      *scenario.powerLossMs);
        out += text;
    }
    return out;
}

std::vector<std::string> RunSeed(uint64_t seed, Tally& tally, bool verbose) {
    const Scenario scenario = DrawScenario(seed);
    ++tally.seeds;
    if (verbose)
        std::printf("seed %llu: %s\n", (unsigned long long)seed, Describe(scenario).c_str());
    scenario::Rig rig(PartSeed(seed, Part::Scheduler));
    rig.loop.SetShortcutWaits(true);
    // The starting state is arranged before the drawn timing and faults are set, so they apply to
    // the wizard's run and not to the preparation.
    ArrangeStart(rig, scenario.start);
    rig.device.SetTiming(scenario.timing);
    for (const SimFault& fault : scenario.faults) rig.device.AddFault(fault);
    if (scenario.randomPerMille > 0)
        rig.device.SetRandomFaults(PartSeed(seed, Part::ReplyFaults), scenario.randomPerMille);

    // Ids of the events that disturb the first run. Heal cancels them all, so none reaches into
    // the rerun.
    std::vector<uint64_t> scheduled;
    SimDevice& device = rig.device;
    const uint64_t origin = rig.loop.Now();
    for (const Window& window : scenario.windows) {
        const bool unplug = window.kind == Window::Kind::Unplugged;
        // The flag is captured by value because the loop variables are gone when the event fires;
        // the device outlives the loop's use of it in this function.
        scheduled.push_back(rig.loop.At(origin + window.startMs, [&device, unplug] {
            if (unplug)
                device.Unplug();
            else
                device.SetSilent(true);
        }));
        scheduled.push_back(
            rig.loop.At(origin + window.startMs + window.durationMs, [&device, unplug] {
                if (unplug)
                    device.Plug();
                else
                    device.SetSilent(false);
            }));
    }
    RunHooks hooks;
    hooks.connectBoundMs = scenario.ConnectBoundMs(false);
    if (scenario.powerLossMs) {
        hooks.onProgrammingStart = [&] {
            // The countdown starts only when the programming page comes up, so a run that goes
            // straight to the finish page never loses power this way. The id is recorded because
            // the run may fail first: a loss due at 40000 ms would otherwise strike the rerun.
            scheduled.push_back(
                rig.loop.After(*scenario.powerLossMs, [&device] { device.PowerOff(); }));
        };
    }
    RunResult first = DriveWizard(rig, hooks);
    if (verbose)
        std::printf("  first run: %s\n  device received:%s\n", Summary(first).c_str(),
                    CommandLog(device, first.startedAt).c_str());
    std::vector<std::string> failures = CheckRun(first, rig.device, tally);
    if (first.Succeeded()) return failures;

    const SimMode healed = Heal(rig, scheduled);
    if (verbose) std::printf("  healed: %s\n", SimModeName(healed));
    rig.NewWizard();
    RunHooks rerunHooks;
    rerunHooks.connectBoundMs = scenario.ConnectBoundMs(true);
    RunResult rerun = DriveWizard(rig, rerunHooks);
    if (verbose)
        std::printf("  rerun: %s\n  device received:%s\n", Summary(rerun).c_str(),
                    CommandLog(device, rerun.startedAt).c_str());
    std::vector<std::string> more = CheckRun(rerun, rig.device, tally);
    failures.insert(failures.end(), more.begin(), more.end());
    ++tally.checked[kRerun];
    // The verdict alone is not enough: the flash must also hold the embedded images, which
    // upgradedAfter reports independently of the finish page's text.
    if (!rerun.Succeeded() || !rerun.upgradedAfter) {
        ++tally.failed[kRerun];
        failures.push_back(std::string(InvariantName(kRerun)) + ": device came back as " +
                           SimModeName(healed) + "; " + Summary(rerun));
    }
    return failures;
}

}  // namespace hexlift::campaign
