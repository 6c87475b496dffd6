#pragma once
// The command line's subcommands: list, status, upgrade and report, each to its exit code.
#include "cli/cli_environment.h"
#include "cli/cli_options.h"

namespace hexlift {

int RunCommand(const CliOptions& options, CliEnvironment& environment);

// list: the R-482-6 bootloaders present, one path a line.
int ListDevices(const CliOptions& options, CliEnvironment& environment);
// report: the last run's report, or with --list the kept ones with their verdicts.
int ShowReports(const CliOptions& options, CliEnvironment& environment);

}  // namespace hexlift
