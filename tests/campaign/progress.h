#pragma once
// The campaign's progress while it runs: runs (seeds and power-loss points) done of those
// planned, the runs that failed so far, and the time left at the pace so far.
#include <chrono>
#include <cstdint>
#include <string>

namespace hexlift::campaign {

// E.g. "progress: 120 of 10066 seeds and power-loss points, 1 failed, 60 s gone, about 4973 s
// left".
std::string ProgressLine(uint64_t done, uint64_t planned, uint64_t failed, double seconds);

class Progress {
  public:
    explicit Progress(uint64_t planned);

    // One run finished; prints the line when the last one (or the start) is long enough ago.
    void RunDone(bool failed);

    uint64_t Done() const { return done; }
    uint64_t Failed() const { return failed; }

  private:
    using Clock = std::chrono::steady_clock;
    uint64_t planned;
    uint64_t done = 0;
    uint64_t failed = 0;
    Clock::time_point start = Clock::now();
    Clock::time_point lastPrint = start;
};

}  // namespace hexlift::campaign
