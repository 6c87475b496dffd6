// The reliability campaign: power loss at every step of each plan, and seeded fault runs, with
// every run checked against the invariants. Prints the totals per invariant, and for each failure
// the command that replays it.
//
//   campaign --seeds=1-10000 --power-loss=all --jobs=2
//   campaign --seed=N                        one seed, with what it drew and how its runs went
//   campaign --power-loss=full --point=K     one power-loss point, the same way
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/campaign/invariants.h"
#include "tests/campaign/jobs.h"
#include "tests/campaign/plans.h"
#include "tests/campaign/power_loss.h"
#include "tests/campaign/seeded_run.h"

namespace hexlift::campaign {
namespace {

// What the command line asks for. The defaults ask for no seeds and no plans; both ends of the
// seed range are included.
struct Options {
    uint64_t firstSeed = 1;
    uint64_t lastSeed = 0;  // below firstSeed: no seeds
    std::vector<Plan> plans;
    int point = -1;  // one point of the (single) plan
    int jobs = 1;
    bool verbose = false;
    // The program's name as it was called, put in front of each replay command.
    std::string self;
};

// Fills the options from the arguments and returns false for one it does not know. What depends on
// several arguments is settled after the loop, so their order does not matter there.
bool ParseOptions(int argc, char** argv, Options& options) {
    options.self = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns what follows the name, or null if the argument does not start with it. The name
        // includes its equals sign, so --seeds=1-5 is not taken for --seed=. The pointer leads
        // into arg and holds for this pass of the loop only.
        auto value = [&](const char* name) -> const char* {
            const size_t n = std::strlen(name);
            return arg.compare(0, n, name) == 0 ? arg.c_str() + n : nullptr;
        };
        if (const char* v = value("--seeds=")) {
            unsigned long long first = 0, last = 0;
            // Both ends are required: 1-10 is taken, a lone 10 is refused.
            if (std::sscanf(v, "%llu-%llu", &first, &last) != 2) return false;
            options.firstSeed = first;
            options.lastSeed = last;
        } else if (const char* v = value("--seed=")) {
            options.firstSeed = options.lastSeed = std::strtoull(v, nullptr, 10);
            options.verbose = true;
        } else if (const char* v = value("--power-loss=")) {
            const std::string name = v;
            Plan plan;
            // "all" replaces the plans gathered so far, a single name is added to them, and "none"
            // leaves them as they are. Plan::Nothing is refused even though it may parse.
            if (name == "all")
                options.plans.assign(std::begin(kProgrammingPlans), std::end(kProgrammingPlans));
            else if (ParsePlan(name, plan) && plan != Plan::Nothing)
                options.plans.push_back(plan);
            else if (name != "none")
                return false;
        } else if (const char* v = value("--point=")) {
            options.point = std::atoi(v);
            options.verbose = true;
        } else if (const char* v = value("--jobs=")) {
            // At least one job, since RunShare divides by their number.
            options.jobs = std::max(1, std::atoi(v));
        } else {
            return false;
        }
    }
    // A replay runs in this process, with its story told.
    if (options.verbose) options.jobs = 1;
    // A point is an index into one plan's list, so it is refused with no plan or with several.
    return options.point < 0 || options.plans.size() == 1;
}

// Prints one line for each failure and a single replay command after them; without failures it
// prints nothing. It flushes in either case, which also sends out what the caller printed before.
void Report(const std::string& what, const std::string& replay,
            const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        std::printf("FAILED %s: %s\n", what.c_str(), line.c_str());
    if (!lines.empty()) std::printf("  replay: %s\n", replay.c_str());
    std::fflush(stdout);
}

// The power-loss points of each plan, found by a clean run before the jobs start.
struct Work {
    std::vector<std::pair<Plan, std::vector<PowerPoint>>> plans;

    // The number of times the jobs together call done, which is what Progress counts up to. Seeds
    // 5-10 give 10 - 5 + 1 = 6; a chosen point gives 1, or 0 if the plan has no such point. A
    // change to what RunShare skips must be made here too.
    uint64_t Planned(const Options& options) const {
        uint64_t planned =
            options.lastSeed >= options.firstSeed ? options.lastSeed - options.firstSeed + 1 : 0;
        for (const auto& [plan, points] : plans)
            planned += options.point >= 0 ? size_t(options.point) < points.size() : points.size();
        return planned;
    }
};

// Runs each chosen plan once without a fault to learn where power can be cut. The lists are made
// once, before the work is split, so that an index means the same point in every job.
Work FindPowerPoints(const Options& options) {
    Work work;
    for (Plan plan : options.plans) {
        std::vector<std::string> failures;
        work.plans.emplace_back(plan, PowerPoints(plan, failures));
        Report(std::string("clean run of plan ") + PlanName(plan), "", failures);
    }
    return work;
}

// The share of the work of job `job` out of `jobs`: every jobs-th seed and point.
Tally RunShare(const Options& options, const Work& work, int job, int jobs, const RunDone& done) {
    Tally tally;
    for (const auto& [plan, points] : work.plans) {
        for (size_t k = 0; k < points.size(); ++k) {
            // With three jobs, job 1 takes points 1, 4, 7 and so on. A chosen point is compared
            // without regard to the job, which runs it just once because --point also sets the
            // jobs to 1.
            if (options.point >= 0 ? int(k) != options.point : int(k % jobs) != job) continue;
            const std::string what = std::string("power loss, plan ") + PlanName(plan) +
                                     ", point " + std::to_string(k) + " (" + Describe(points[k]) +
                                     ")";
            if (options.verbose) std::printf("%s\n", what.c_str());
            PointOutcome outcome = RunPowerPoint(plan, points[k], tally, options.verbose);
            Report(
                what,
                options.self + " --power-loss=" + PlanName(plan) + " --point=" + std::to_string(k),
                outcome.failures);
            // A device left beyond recovery is reported apart from the broken invariants, and
            // counts as a failure for the progress even when none broke.
            if (outcome.dead) std::printf("UNRECOVERABLE %s\n", what.c_str());
            done(!outcome.failures.empty() || outcome.dead);
        }
    }
    for (uint64_t seed = options.firstSeed; seed <= options.lastSeed; ++seed) {
        // Counted from the first seed, so job 0 begins with it wherever the range starts: of seeds
        // 5-10, two jobs take 5, 7, 9 and 6, 8, 10.
        if ((seed - options.firstSeed) % jobs != uint64_t(job)) continue;
        std::vector<std::string> failures = RunSeed(seed, tally, options.verbose);
        Report("seed " + std::to_string(seed), options.self + " --seed=" + std::to_string(seed),
               failures);
        done(!failures.empty());
    }
    return tally;
}

// Prints the merged tally and returns whether the campaign passed, which main turns into the exit
// code.
bool PrintTotals(const Tally& tally, double seconds, int jobs) {
    // The casts are for %llu: uint64_t is unsigned long on some platforms.
    std::printf(
        "campaign: %llu seeds, %llu power-loss points, %llu runs (%llu ended \"not "
        "successful\"), %.1f s in %d process%s\n",
        (unsigned long long)tally.seeds, (unsigned long long)tally.powerPoints,
        (unsigned long long)tally.runs, (unsigned long long)tally.failedRuns, seconds, jobs,
        jobs == 1 ? "" : "es");
    uint64_t failed = 0;
    for (int i = 0; i < kInvariantCount; ++i) {
        std::printf("  %-34s %8llu checked %6llu failed\n", InvariantName(Invariant(i)),
                    (unsigned long long)tally.checked[i], (unsigned long long)tally.failed[i]);
        failed += tally.failed[i];
    }
    for (Plan plan : kProgrammingPlans) {
        const int p = static_cast<int>(plan);
        // Plans that had no points run, as in a campaign of seeds only, get no line.
        if (tally.planPoints[p] == 0) continue;
        std::printf(
            "  power loss, plan %-8s %6llu points: %llu upgraded on the second run, %llu "
            "left with neither bootloader nor agent\n",
            PlanName(plan), (unsigned long long)tally.planPoints[p],
            (unsigned long long)tally.planRecovered[p], (unsigned long long)tally.planDead[p]);
    }
    std::printf("  longest programming step %u ms (bound %u), longest connection %u ms\n",
                tally.longestStepMs, kStepBoundMs, tally.longestConnectMs);
    std::printf("  conduct excused: %llu re-programmed batches after a lost reply\n",
                (unsigned long long)tally.excusedConduct);
    uint64_t dead = 0;
    for (uint64_t d : tally.planDead) dead += d;
    std::printf("campaign: %s\n", failed == 0 ? "all invariants held" : "INVARIANTS FAILED");
    // A dead device fails the campaign too, although the line above speaks of the invariants
    // alone.
    return failed == 0 && dead == 0;
}

}  // namespace
}  // namespace hexlift::campaign

// Exits with 0 when the campaign passed, 1 when it did not, and 2 for a command line it cannot
// use.
int main(int argc, char** argv) {
    using namespace hexlift::campaign;
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--seeds=A-B | --seed=N] [--power-loss=all|full|firmware|resume "
                     "[--point=K]] [--jobs=N]\n",
                     argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    // Comes before Progress, whose total needs the number of points, and after the start of the
    // clock, so the printed time includes the clean runs.
    const Work work = FindPowerPoints(options);
    Progress progress(work.Planned(options));
    Tally tally = RunJobs(
        options.jobs,
        [&](int job, int jobs, const RunDone& done) {
            return RunShare(options, work, job, jobs, done);
        },
        progress);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return PrintTotals(tally, seconds, options.jobs) ? 0 : 1;
}
