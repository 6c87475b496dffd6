// The work shared out over jobs: every run of every job reaches the progress of the process that
// started them, once and with its failure, and every job's tally the total.
#include "tests/campaign/jobs.h"

#include <gtest/gtest.h>

namespace hexlift::campaign {
namespace {

TEST(CampaignJobs, EveryRunOfEveryJobIsCountedOnceWithItsFailure) {
    constexpr int kRuns = 100;
    constexpr int kFailing = 15;  // runs 0, 7, ..., 98
    for (int jobs : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        Progress progress(kRuns);
        const Tally total = RunJobs(
            jobs,
            [](int job, int jobs, const RunDone& done) {
                Tally tally;
                for (int run = job; run < kRuns; run += jobs) {
                    ++tally.seeds;
                    done(run % 7 == 0);
                }
                return tally;
            },
            progress);
        EXPECT_EQ(total.seeds, uint64_t(kRuns));
        EXPECT_EQ(total.failed[kEnds], 0u);
        EXPECT_EQ(progress.Done(), uint64_t(kRuns));
        EXPECT_EQ(progress.Failed(), uint64_t(kFailing));
    }
}

}  // namespace
}  // namespace hexlift::campaign
