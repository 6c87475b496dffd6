#pragma once
// How the campaign's work is spread over jobs: share(job, jobs) runs every jobs-th seed and point.
#include <functional>

#include "tests/campaign/invariants.h"

namespace hexlift::campaign {

// The tallies of share(0, jobs) ... share(jobs - 1, jobs), summed; a job that ends abnormally
// counts as a failure of kEnds.
Tally RunJobs(int jobs, const std::function<Tally(int job, int jobs)>& share);

}  // namespace hexlift::campaign
