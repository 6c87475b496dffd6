#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "cli/cli_help.h"
#include "cli/version_text.h"

namespace hexlift {

namespace {

constexpr const char* kDescription =
    "Upgrades the firmware of an R-482-6 trigger sequencer in bootloader mode, from the command "
    "line. To bring the R-482-6 into bootloader mode, power it off, hold its SHIFT button (bottom "
    "right) and power it on while holding SHIFT.";

constexpr const char* kFooter =
    "A report of every run that the upgrade started is kept, the newest 20 of them; "
    "'hexlift-cli report' prints the last, 'hexlift-cli report --list' lists them.";

constexpr const char* kWaitMistake = "--wait takes a whole number of seconds";
constexpr const char* kDeviceMistake =
    "--device takes the path of an R-482-6, as 'hexlift-cli list' prints it";

// A longer wait than the millisecond clock spans (49 days) is as long as this one.
constexpr uint32_t kLongestWaitSeconds = UINT32_MAX / 1000;

struct Mistake {
    std::string what;
    bool listCommands;  // the mistake is in which command or option was meant
};

int Tell(const CLI::App& app, const Mistake& mistake, size_t columns, std::ostream& err) {
    err << "hexlift-cli: " << mistake.what << "\n";
    if (mistake.listCommands) err << CommandList(app, columns);
    err << "Try 'hexlift-cli --help' for more information.\n";
    return exitcode::kUsage;
}

// None for anything but digits, and for a number beyond 32 bits.
std::optional<uint32_t> WholeSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    uint64_t seconds = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        seconds = seconds * 10 + uint64_t(c - '0');
        if (seconds > UINT32_MAX) return std::nullopt;
    }
    return std::min(uint32_t(seconds), kLongestWaitSeconds);
}

// The command whose own option this is ("--yes": upgrade), if one has it.
const CLI::App* OwnerOf(const CLI::App& app, const std::string& option) {
    for (const CLI::App* command : app.get_subcommands({}))
        if (command->get_option_no_throw(option) != nullptr) return command;
    return nullptr;
}

// A word the parser could not place: an option it does not know (or one of another command, or
// one before its command), an unknown command, or a word after the command.
Mistake Unexpected(const CLI::App& app, const std::string& word) {
    if (word.size() > 1 && word[0] == '-') {
        const std::string option = word.substr(0, word.find('='));
        if (const CLI::App* owner = OwnerOf(app, option))
            return {"unknown option '" + option + "': it belongs after '" + owner->get_name() + "'",
                    true};
        return {"unknown option '" + option + "'", true};
    }
    if (app.get_subcommands().empty()) return {"unknown command '" + word + "'", true};
    return {"unexpected argument '" + word + "'", false};
}

// A flag given a value ("--json=1"), the one thing beyond unknown words that the parser refuses
// here: the flag named, as typed.
Mistake FlagWithValue(const CLI::App& app, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const size_t equals = word.find('=');
        if (word.size() < 2 || word[0] != '-' || equals == std::string::npos) continue;
        const std::string name = word.substr(0, equals);
        const CLI::Option* flag = app.get_option_no_throw(name);
        if (const CLI::App* owner = OwnerOf(app, name)) flag = owner->get_option_no_throw(name);
        if (flag && flag->get_expected_max() == 0) return {name + " takes no value", false};
    }
    return {"the command line cannot be read", true};
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CliOptions& options,
                                    std::ostream& out, std::ostream& err, size_t columns) {
    options.commandLine.assign(argv, argv + argc);
    CLI::App app(kDescription, "hexlift-cli");
    app.formatter(HelpFormatter(columns));
    // Options are the same words on every system: a device path that begins with / is a path,
    // also on Windows, where the parser would otherwise take it for an option.
    app.allow_windows_style_options(false);
    app.set_help_flag("-h,--help", "Print this help; after a command, the command's");
    app.set_version_flag("--version", VersionText,
                         "Print the version and those of the firmware images it carries");
    // At most one; that there is one is checked after the parse, so that an unknown option or
    // word is named first.
    app.require_subcommand(0, 1);
    app.fallthrough();
    app.footer(kFooter);

    // Whatever the command, these may come before or after it. The values are read here rather
    // than by the parser, whose messages are not for owners: a value left out reads as empty.
    std::string waitText;
    std::string deviceText;
    CLI::Option* wait =
        app.add_option("--wait", waitText,
                       "Wait up to SECONDS for the R-482-6 to appear (default: look once)")
            ->type_name("SECONDS")
            ->expected(0, 1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    CLI::Option* device =
        app.add_option("--device", deviceText,
                       "Use the R-482-6 at PATH (as `list` prints it) when several are plugged in")
            ->type_name("PATH")
            ->expected(0, 1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--expert", options.expert,
                 "Plan the full upgrade even for a current R-482-6 (agent, bootloader, firmware)");
    app.add_flag("--json", options.json, "Print one JSON object a line for every event");
    app.add_flag("-q,--quiet", options.quiet, "Print nothing but errors and what was asked for");

    CLI::App* list = app.add_subcommand("list", "List the R-482-6 devices in bootloader mode");
    CLI::App* status = app.add_subcommand(
        "status", "Show the R-482-6's versions and the plan an upgrade would follow");
    CLI::App* upgrade =
        app.add_subcommand("upgrade", "Upgrade the R-482-6, then start its new firmware");
    upgrade->add_flag("-y,--yes", options.yes, "Do not ask before writing");
    upgrade->add_flag("--each", options.each,
                      "Upgrade one R-482-6 after another: wait for each, upgrade it, wait until "
                      "it is unplugged; Ctrl+C ends");
    CLI::App* report = app.add_subcommand("report", "Print the report of the last run");
    report->add_flag("--list", options.listReports,
                     "List the kept reports, newest first: when, the command, the verdict");
    for (CLI::App* command : {list, status, upgrade, report})
        command->set_help_flag("-h,--help", "Print this help");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return exitcode::kDone;
    } catch (const CLI::CallForVersion& version) {
        out << version.what();
        return exitcode::kDone;
    } catch (const CLI::ExtrasError&) {
        return Tell(app, Unexpected(app, app.remaining(true).front()), columns, err);
    } catch (const CLI::ParseError&) {
        return Tell(app, FlagWithValue(app, argc, argv), columns, err);
    }
    if (wait->count() > 0) {
        const std::optional<uint32_t> seconds = WholeSeconds(waitText);
        if (!seconds) return Tell(app, {kWaitMistake, false}, columns, err);
        options.waitSeconds = *seconds;
    }
    if (device->count() > 0) {
        if (deviceText.empty()) return Tell(app, {kDeviceMistake, false}, columns, err);
        options.device = deviceText;
    }
    if (app.get_subcommands().empty())
        return Tell(app, {"a command is required", true}, columns, err);
    if (*list) options.command = CliCommand::List;
    if (*status) options.command = CliCommand::Status;
    if (*upgrade) options.command = CliCommand::Upgrade;
    if (*report) options.command = CliCommand::Report;
    return std::nullopt;
}

}  // namespace hexlift
