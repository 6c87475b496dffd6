/*
 * Turns the parsed options into work and an exit code. RunCommand stamps the command's start and
 * hands each subcommand on: list and report are answered here, while status and upgrade go to a
 * DeviceRun, or to RunEach for one device after another. Listing polls the bus through a guard
 * that may refuse the build; reporting reads the stored runs. Results go to the output stream and
 * explanations to the error stream, so a script can read the first alone.
 */
#include "cli/cli_program.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/device_choice.h"
#include "cli/device_run.h"
#include "cli/json_output.h"
#include "cli/rack_run.h"
#include "report/report_store.h"
#include "upgrade/owner_texts.h"
#include "upgrade/standin_guard.h"

namespace hexlift {

namespace {

// How often list looks again while it waits.
constexpr uint32_t kListPollMs = 500;

// An ordered_json keeps insertion order, so path comes first in the output; --list and the single
// report share these members.
nlohmann::ordered_json ReportMembers(const StoredReport& report) {
    return {{"path", report.path.string()},
            {"started", report.started},
            {"command", report.command},
            {"verdict", report.verdict},
            {"cause", report.cause}};
}

// A report's start to the minute, as people remember their runs: "2026-12-18 07:41".
constexpr size_t kToTheMinute = 16;

// "2026-12-18 07:41  hexlift-cli upgrade --yes  failed (no-answer)"; what a report lacks (a run
// cut short) is left out.
std::string ReportListLine(const StoredReport& report) {
    // A missing verdict gets words of its own, so the line is never empty, even for a run that
    // recorded nothing else.
    std::string verdict = report.verdict.empty() ? "no verdict" : report.verdict;
    if (!report.cause.empty()) verdict += " (" + report.cause + ")";
    std::string line;
    // Two blanks go only between parts that exist: without a command, "2026-12-18 07:41" and "no
    // verdict" follow each other with no wider gap.
    for (const std::string& part :
         {report.started.substr(0, kToTheMinute), report.command, verdict})
        if (!part.empty()) line += (line.empty() ? "" : "  ") + part;
    return line;
}

}  // namespace

int RunCommand(const CliOptions& options, CliEnvironment& environment) {
    environment.commandStart = environment.clock.TickCount();
    switch (options.command) {
        case CliCommand::List:
            return ListDevices(options, environment);
        case CliCommand::Report:
            return ShowReports(options, environment);
        case CliCommand::Status:
        case CliCommand::Upgrade:
            break;
    }
    // Stands ahead of RunEach and DeviceRun, so no device is looked for when nobody could answer
    // the question; --each without --yes is refused here too.
    if (options.command == CliCommand::Upgrade && !options.yes &&
        !environment.console.inIsTerminal) {
        environment.console.err
            << "hexlift-cli: upgrade asks before it writes, and its input is not a terminal; "
               "give --yes to upgrade without asking\n";
        return exitcode::kUsage;
    }
    if (options.command == CliCommand::Upgrade && options.each)
        return RunEach(options, environment);
    DeviceRun run(options, environment);
    return run.Run();
}

int ListDevices(const CliOptions& options, CliEnvironment& env) {
    std::ostream& err = env.console.err;
    StandinGuard guard(
        env.hid,
        [&err](const std::string&, const std::string& notice) {
            err << "hexlift-cli: " << notice << "\n";
        },
        env.writesAllowed, env.standinBuild);
    if (guard.Refuses()) {
        err << "hexlift-cli: " << kStandinRefusal << "\n";
        return exitcode::kRefused;
    }
    const uint32_t start = env.clock.TickCount();
    std::vector<std::string> paths = BootloaderPaths(guard.Enumerate());
    // With waitSeconds 0 no elapsed time is below the limit, so the first look is the only one;
    // with 2, looks follow about every 500 ms until 2000 ms have passed.
    while (paths.empty() && env.clock.TickCount() - start < options.waitSeconds * 1000) {
        // The condition is never true, so the wait lasts the full interval, and the signals are
        // looked at only after it.
        env.ui.RunUntil([] { return false; }, kListPollMs);
        if (env.signals.interrupts.load() > 0) return exitcode::kInterrupted;
        if (env.signals.terminations.load() > 0) return exitcode::kTerminated;
        if (env.signals.hangups.load() > 0) return exitcode::kHungUp;
        paths = BootloaderPaths(guard.Enumerate());
    }
    if (paths.empty()) {
        err << "hexlift-cli: no R-482-6 in bootloader mode found.\n"
            << Utf8FromCp1252(WaitingText()) << "\n";
        return exitcode::kNoDevice;
    }
    JsonLines json(env.console.out, env.clock, env.commandStart);
    for (const std::string& path : paths) {
        if (options.json)
            json.Emit("device", {{"path", path}});
        else
            env.console.out << path << "\n";
    }
    return exitcode::kDone;
}

int ShowReports(const CliOptions& options, CliEnvironment& env) {
    const ReportStore store(env.reportFolder);
    const std::vector<StoredReport> reports = store.List();
    std::ostream& out = env.console.out;
    JsonLines json(out, env.clock, env.commandStart);
    if (reports.empty()) {
        env.console.err << "hexlift-cli: no report kept yet"
                        << (store.Folder() ? " in " + store.Folder()->string() : "") << "\n";
        return exitcode::kNoReport;
    }
    if (options.listReports) {
        for (const StoredReport& each : reports) {
            if (options.json)
                json.Emit("report", ReportMembers(each));
            else
                out << ReportListLine(each) << "\n";
        }
        return exitcode::kDone;
    }
    // front() is taken for the last run, which relies on the store listing the newest first.
    // Binary mode hands the bytes on without newline translation.
    std::ifstream in(reports.front().path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (options.json) {
        nlohmann::ordered_json members = ReportMembers(reports.front());
        members["text"] = text.str();
        json.Emit("report", members);
    } else {
        out << text.str();
    }
    return exitcode::kDone;
}

}  // namespace hexlift
