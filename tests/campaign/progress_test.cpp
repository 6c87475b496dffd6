// The progress line: the time left follows the pace so far, and is not guessed before a run ended.
#include "tests/campaign/progress.h"

#include <gtest/gtest.h>

namespace hexlift::campaign {
namespace {

TEST(CampaignProgress, TheLineEstimatesTheTimeLeftFromThePaceSoFar) {
    struct Case {
        uint64_t done, planned, failed;
        double seconds;
        const char* line;
    };
    const Case cases[] = {
        {0, 10066, 0, 4.0,
         "progress: 0 of 10066 seeds and power-loss points, 0 failed, 4 s gone, time left not "
         "known yet"},
        {25, 100, 2, 60.0,
         "progress: 25 of 100 seeds and power-loss points, 2 failed, 60 s gone, about 180 s left"},
        {100, 100, 0, 400.0,
         "progress: 100 of 100 seeds and power-loss points, 0 failed, 400 s gone, about 0 s left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressLine(c.done, c.planned, c.failed, c.seconds), c.line);
}

}  // namespace
}  // namespace hexlift::campaign
