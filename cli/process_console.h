#pragma once
// What the command line needs of its process, per platform (process_posix.cpp,
// process_win32.cpp): its interrupts, and what its console is.
#include <atomic>

#include "cli/cli_environment.h"
#include "cli/console.h"

namespace hexlift {

// From now on the process's signals are counted in signals. A closed pipe or terminal never ends
// the process: its writes fail, and the run goes on without its output.
void WatchSignals(ProcessSignals& signals);
// Whether the output and the input are a terminal, and whether colour is wanted (never with
// NO_COLOR set); on Windows the console is also made to take UTF-8 and terminal sequences.
void PrepareConsole(Console& console);
// The run has ended and its device is closed: a console that is closing may go.
void RunEnded();

}  // namespace hexlift
