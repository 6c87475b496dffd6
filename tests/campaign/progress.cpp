/*
 * Counts finished runs and now and then prints how far the campaign has come, with a linear
 * estimate of the time left.
 */
#include "tests/campaign/progress.h"

#include <cmath>
#include <cstdio>

namespace hexlift::campaign {

namespace {

// Often enough to see a campaign move, seldom enough to keep its failures readable.
constexpr auto kInterval = std::chrono::seconds(15);

}  // namespace

std::string ProgressLine(uint64_t done, uint64_t planned, uint64_t failed, double seconds) {
    auto whole = [](double value) { return std::to_string(std::llround(value)); };
    std::string line = "progress: " + std::to_string(done) + " of " + std::to_string(planned) +
                       " seeds and power-loss points, " + std::to_string(failed) + " failed, " +
                       whole(seconds) + " s gone";
    // Without a finished run there is no pace, and the estimate would divide by zero.
    if (done == 0) return line + ", time left not known yet";
    // The subtraction is unsigned and would wrap if more runs finished than planned. For 25 of 100
    // after 60 s, 60 * 75 / 25 gives 180 s left.
    const uint64_t left = planned > done ? planned - done : 0;
    return line + ", about " + whole(seconds * double(left) / double(done)) + " s left";
}

Progress::Progress(uint64_t planned) : planned(planned) {}

void Progress::RunDone(bool runFailed) {
    ++done;
    if (runFailed) ++failed;
    const Clock::time_point now = Clock::now();
    // The run is already counted here; only the printing is held back.
    if (now - lastPrint < kInterval) return;
    lastPrint = now;
    const double seconds = std::chrono::duration<double>(now - start).count();
    std::printf("%s\n", ProgressLine(done, planned, failed, seconds).c_str());
    std::fflush(stdout);
}

}  // namespace hexlift::campaign
