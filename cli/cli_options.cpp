#include "cli/cli_options.h"

#include <CLI/CLI.hpp>

#include "report/run_report.h"

namespace hexlift {

namespace {

constexpr const char* kDescription =
    "Upgrades the firmware of an R-482-6 trigger sequencer in bootloader mode, from the command "
    "line. To bring the R-482-6 into bootloader mode, power it off, hold its SHIFT button (bottom "
    "right) and power it on while holding SHIFT.";

constexpr const char* kFooter =
    "Exit status:\n"
    "  0    upgraded, already current, or the query answered\n"
    "  1    the upgrade failed (the hint and the report's path are printed)\n"
    "  2    no R-482-6 in bootloader mode found, or found but not openable\n"
    "  3    wrong command line, or upgrade without --yes when input is not a terminal\n"
    "  4    refused: a development build not allowed to write, or another copy of Hexlift is\n"
    "       talking to the R-482-6\n"
    "  129  the terminal went away before anything was written (during the writing the\n"
    "       upgrade goes on to its verdict, as it does when the output's reader goes away)\n"
    "  130  interrupted (Ctrl+C)\n"
    "  143  asked to end (SIGTERM; on Windows the console closed): a write stops as the\n"
    "       wizard's confirmed Cancel does\n"
    "\n"
    "A report of every run that the upgrade started is kept, the newest 20 of them; "
    "`hexlift-cli report` prints the last.";

int Mistake(const CLI::App& app, const std::string& what, std::ostream& err) {
    err << "hexlift-cli: " << what << "\n"
        << CLI::Formatter().make_usage(&app, "hexlift-cli")
        << "Try 'hexlift-cli --help' for more information.\n";
    return exitcode::kUsage;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CliOptions& options,
                                    std::ostream& out, std::ostream& err) {
    CLI::App app(kDescription, "hexlift-cli");
    app.set_version_flag("--version", std::string("hexlift-cli ") + ProgramVersion());
    // At most one; that there is one is checked after the parse, so that an unknown option or
    // word is named first.
    app.require_subcommand(0, 1);
    app.footer(kFooter);
    app.fallthrough();

    // Whatever the subcommand, the options may come before or after it.
    app.add_option("--wait", options.waitSeconds,
                   "Wait up to SECONDS for the R-482-6 to appear (default: look once)")
        ->type_name("SECONDS");
    app.add_option("--device", options.device,
                   "Use the R-482-6 at PATH (as `list` prints it) when several are plugged in")
        ->type_name("PATH");
    app.add_flag("--expert", options.expert,
                 "Plan the full upgrade even for a current R-482-6 (agent, bootloader, firmware)");
    app.add_flag("--json", options.json, "Print one JSON object a line for every event");
    app.add_flag("-q,--quiet", options.quiet, "Print nothing but errors and what was asked for");

    CLI::App* list = app.add_subcommand("list", "List the R-482-6 devices in bootloader mode");
    CLI::App* status = app.add_subcommand(
        "status", "Identify the R-482-6: its versions and the plan an upgrade would follow");
    CLI::App* upgrade =
        app.add_subcommand("upgrade", "Upgrade the R-482-6, then start its new firmware");
    upgrade->add_flag("-y,--yes", options.yes, "Do not ask before writing");
    upgrade->add_flag("--each", options.each,
                      "Upgrade one R-482-6 after another: wait for each, upgrade it, wait until it "
                      "is unplugged; Ctrl+C ends");
    CLI::App* report = app.add_subcommand("report", "Print the report of the last run");
    report->add_flag("--list", options.listReports, "List the kept reports with their verdicts");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return exitcode::kDone;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return exitcode::kDone;
    } catch (const CLI::CallForVersion&) {
        out << app.version() << "\n";
        return exitcode::kDone;
    } catch (const CLI::ParseError& mistake) {
        return Mistake(app, mistake.what(), err);
    }
    if (app.get_subcommands().empty())
        return Mistake(app, "a subcommand is required: list, status, upgrade or report", err);
    if (*list) options.command = CliCommand::List;
    if (*status) options.command = CliCommand::Status;
    if (*upgrade) options.command = CliCommand::Upgrade;
    if (*report) options.command = CliCommand::Report;
    return std::nullopt;
}

}  // namespace hexlift
