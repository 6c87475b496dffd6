#pragma once
// How wide the terminal is that the program's standard output goes to, per platform
// (terminal_columns_posix.cpp, terminal_columns_win32.cpp): the help is wrapped to it.
#include <cstddef>

namespace hexlift {

// Its columns; kPlainColumns when the output is a file or a pipe.
size_t TerminalColumns();

}  // namespace hexlift
