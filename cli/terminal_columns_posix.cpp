/*
 * Asks the terminal behind standard output for its width, with kPlainColumns when output is
 * redirected or the width reads 0.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "cli/cli_options.h"
#include "cli/terminal_columns.h"

namespace hexlift {

size_t TerminalColumns() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kPlainColumns;
}

}  // namespace hexlift
