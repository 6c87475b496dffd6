// Windows has no fork, and a rig's scheduler is one per process: the jobs run one after another
// in this process.
#include "tests/campaign/jobs.h"

namespace hexlift::campaign {

Tally RunJobs(int jobs, const std::function<Tally(int job, int jobs)>& share) {
    Tally total;
    for (int job = 0; job < jobs; ++job) total.Merge(share(job, jobs));
    return total;
}

}  // namespace hexlift::campaign
