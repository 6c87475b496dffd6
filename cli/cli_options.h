#pragma once
// The command line's words: its subcommands and options, their help, and what a mistake in them
// costs (a line naming it, the usage, exit 3).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace hexlift {

// The exit codes, as --help and the manual page list them.
namespace exitcode {
inline constexpr int kDone = 0;      // upgraded, already current, or the query answered
inline constexpr int kFailed = 1;    // the upgrade failed
inline constexpr int kNoDevice = 2;  // no device found, or found and not openable
inline constexpr int kNoReport = 2;  // report: none kept
inline constexpr int kUsage = 3;     // the command line is wrong
inline constexpr int kRefused = 4;   // a stand-in build without the permission, or the device busy
inline constexpr int kHungUp = 129;  // the terminal went away before anything was written
inline constexpr int kInterrupted = 130;  // Ctrl+C
inline constexpr int kTerminated = 143;   // asked to end (SIGTERM; the console closed)
}  // namespace exitcode

enum class CliCommand { List, Status, Upgrade, Report };

struct CliOptions {
    CliCommand command = CliCommand::Status;
    uint32_t waitSeconds = 0;  // 0: look once
    std::optional<std::string> device;
    bool expert = false;
    bool json = false;
    bool quiet = false;
    bool yes = false;
    bool each = false;         // upgrade --each: one device after another until Ctrl+C
    bool listReports = false;  // report --list
    // As given, the program's path first: the report shows it.
    std::vector<std::string> commandLine;
};

// The width help is laid out for when the output is not a terminal.
inline constexpr size_t kPlainColumns = 80;

// Parses argv into options. Returns an exit code when the process ends here (after --help or
// --version: 0, having printed them on out; after a mistake: 3, having printed the mistake and
// the commands on err); none when a command is to run. columns: the width the help is laid out
// for (TerminalColumns() for the process's own output).
std::optional<int> ParseCommandLine(int argc, const char* const* argv, CliOptions& options,
                                    std::ostream& out, std::ostream& err,
                                    size_t columns = kPlainColumns);

}  // namespace hexlift
