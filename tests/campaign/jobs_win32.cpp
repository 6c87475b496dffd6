// Windows has no fork, and a rig's scheduler is one per process: the jobs run one after another
// in this process.
#include "tests/campaign/jobs.h"

namespace hexlift::campaign {

Tally RunJobs(int jobs, const Share& share, Progress& progress) {
    const RunDone done = [&progress](bool failed) { progress.RunDone(failed); };
    Tally total;
    for (int job = 0; job < jobs; ++job) total.Merge(share(job, jobs, done));
    return total;
}

}  // namespace hexlift::campaign
