#pragma once
// upgrade --each: a rack of sequencers, one after another. Each R-482-6 that comes in bootloader
// mode is upgraded in a run of its own (its own session and report) and gets one verdict line;
// the loop then waits for it to be unplugged (one that was upgraded leaves the bootloader by
// itself) and for the next. Ctrl+C while it waits ends the loop with a summary; during a write it
// asks for its second Ctrl+C as a single run does. A failure does not end the loop.
#include "cli/cli_environment.h"
#include "cli/cli_options.h"

namespace hexlift {

// The exit status: 1 when any run failed or was stopped, else that of what ended the loop (0 for
// a Ctrl+C while it waited).
int RunEach(const CliOptions& options, CliEnvironment& environment);

}  // namespace hexlift
