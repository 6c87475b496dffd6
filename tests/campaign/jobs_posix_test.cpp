// A job process that dies: the runs it reported still count as done, and its missing tally as a
// job that ended abnormally.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/campaign/jobs.h"

namespace hexlift::campaign {
namespace {

TEST(CampaignJobsPosix, AJobThatDiesCountsAsEndedAbnormallyAfterTheRunsItReported) {
    Progress progress(20);
    const Tally total = RunJobs(
        2,
        [](int job, int, const RunDone& done) {
            Tally tally;
            for (int run = 0; run < 10; ++run) {
                if (job == 1 && run == 4) std::_Exit(0);  // no tally, though a clean exit
                ++tally.seeds;
                done(false);
            }
            return tally;
        },
        progress);
    EXPECT_EQ(total.seeds, 10u);
    EXPECT_EQ(total.failed[kEnds], 1u);
    EXPECT_EQ(progress.Done(), 14u);
}

}  // namespace
}  // namespace hexlift::campaign
