#include <windows.h>

#include "cli/cli_options.h"
#include "cli/terminal_columns.h"

namespace hexlift {

// The window's width, not the screen buffer's, which is often far wider than what shows.
size_t TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return kPlainColumns;
    return size_t(info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace hexlift
