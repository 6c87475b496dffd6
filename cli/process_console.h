#pragma once
// What the command line needs of its process, per platform (process_posix.cpp,
// process_win32.cpp): its interrupts, and what its console is.
#include <atomic>

#include "cli/console.h"

namespace hexlift {

// From now on each interrupt raises count: Ctrl+C (and on Windows Ctrl+Break) by one; the
// terminal or console going away, or a request to terminate, by two, which stops a write at once.
void WatchInterrupts(std::atomic<int>& count);
// Whether the output and the input are a terminal, and whether colour is wanted (never with
// NO_COLOR set); on Windows the console is also made to take UTF-8 and terminal sequences.
void PrepareConsole(Console& console);
// The run has ended and its device is closed: a console that is closing may go.
void RunEnded();

}  // namespace hexlift
