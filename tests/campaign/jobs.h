#pragma once
// How the campaign's work is spread over jobs: share(job, jobs, done) runs every jobs-th seed and
// point and calls done after each run.
#include <functional>

#include "tests/campaign/invariants.h"
#include "tests/campaign/progress.h"

namespace hexlift::campaign {

// failed: the run broke an invariant or left the device dead.
using RunDone = std::function<void(bool failed)>;
using Share = std::function<Tally(int job, int jobs, const RunDone& done)>;

// The tallies of share(0, jobs) ... share(jobs - 1, jobs), summed; a job that ends abnormally
// counts as a failure of kEnds. Every run a job finishes is counted into progress in this
// process, as the job finishes it.
Tally RunJobs(int jobs, const Share& share, Progress& progress);

}  // namespace hexlift::campaign
