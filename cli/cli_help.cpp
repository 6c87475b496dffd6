/*
 * Turns the parser's own App and Option objects into two-column text, so an option added to the
 * parser appears in the help without a second list to keep. CLI11 calls Help::make_help, which
 * picks the program's or a command's layout; both collect TextRows, find one column wide enough
 * for their option tables, and pass everything through Rows and Wrapped. CommandList is called
 * directly instead and builds only the short list.
 */
#include "cli/cli_help.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "cli/cli_options.h"
#include "cli/text_layout.h"

namespace hexlift {

namespace {

// Narrower than this, no layout helps; the terminal wraps what is left.
constexpr size_t kNarrowestColumns = 40;

// In the program's help a command's options sit two spaces deeper than the command; a command's
// own help uses the smaller indent for them.
constexpr const char* kCommandsIndent = "  ";
constexpr const char* kOptionsIndent = "    ";

struct ExitStatus {
    int code;
    const char* meaning;
};

// The numbers come from exitcode, but a status added there shows in the help only once it has a
// row here.
const ExitStatus kExitStatuses[] = {
    {exitcode::kDone, "upgraded, already current, or the query answered"},
    {exitcode::kFailed, "the upgrade failed (the hint and the report's path are printed)"},
    {exitcode::kNoDevice,
     "no R-482-6 in bootloader mode found, or found but not openable; or no report kept"},
    {exitcode::kUsage, "wrong command line, or upgrade without --yes when input is not a terminal"},
    {exitcode::kRefused,
     "refused: a development build not allowed to write, or another copy of Hexlift is talking "
     "to the R-482-6"},
    {exitcode::kHungUp,
     "the terminal went away before anything was written (during the writing the upgrade goes on "
     "to its verdict, as it does when the output's reader goes away)"},
    {exitcode::kInterrupted, "interrupted (Ctrl+C)"},
    {exitcode::kTerminated,
     "asked to end (SIGTERM; on Windows the console closed): a write stops as the wizard's "
     "confirmed Cancel does"},
};

constexpr const char* kExitStatusesElsewhere = "'hexlift-cli --help' lists the exit statuses.";

std::string Usage(const CLI::App& program) {
    return "Usage: " + program.get_name() + " [OPTIONS] COMMAND [OPTIONS]\n";
}

// "-q, --quiet", "--wait SECONDS".
std::string OptionName(const CLI::Option& option) {
    // CLI11 hands out names without their dashes. For "-q,--quiet" the short name gives "-q", and
    // as name is then no longer empty, the long one is joined as ", --quiet"; with no short name
    // the text starts at "--".
    std::string name;
    for (const std::string& letter : option.get_snames())
        name += (name.empty() ? "-" : ", -") + letter;
    for (const std::string& word : option.get_lnames())
        name += (name.empty() ? "--" : ", --") + word;
    // A flag takes no value, so its maximum is 0 and no type follows. "--wait" expects 0 to 1
    // values and gets " SECONDS".
    if (option.get_expected_max() > 0) name += " " + option.get_type_name();
    return name;
}

TextRow OptionRow(const CLI::Option& option, const char* indent) {
    return {indent + OptionName(option), option.get_description()};
}

// An App's options as their rows, in the order they were added, without help and version.
std::vector<TextRow> OwnOptionRows(const CLI::App& app, const char* indent) {
    std::vector<TextRow> rows;
    for (const CLI::Option* option : app.get_options())
        if (option != app.get_help_ptr() && option != app.get_version_ptr())
            rows.push_back(OptionRow(*option, indent));
    return rows;
}

std::vector<TextRow> CommandRows(const CLI::App& program, bool withOptions) {
    std::vector<TextRow> rows;
    // The empty filter selects every defined command; get_subcommands() without an argument would
    // give only those found on the command line.
    for (const CLI::App* command : program.get_subcommands({})) {
        rows.push_back({kCommandsIndent + command->get_name(), command->get_description()});
        if (!withOptions) continue;
        for (TextRow& row : OwnOptionRows(*command, kOptionsIndent)) rows.push_back(row);
    }
    return rows;
}

// Two tables given the larger of their columns line up with each other on the page.
size_t RightColumn(const std::vector<TextRow>& a, const std::vector<TextRow>& b) {
    return std::max(RightColumn(a), RightColumn(b));
}

// Measured apart from the options: the codes are short, so their long meanings get more of the
// width.
std::string ExitStatuses(size_t columns) {
    std::vector<TextRow> rows;
    for (const ExitStatus& status : kExitStatuses)
        rows.push_back({kCommandsIndent + std::to_string(status.code), status.meaning});
    return "Exit status:\n" + Rows(rows, RightColumn(rows), columns);
}

std::string ProgramHelp(const CLI::App& program, size_t columns) {
    const std::vector<TextRow> commands = CommandRows(program, true);
    std::vector<TextRow> options = OwnOptionRows(program, kCommandsIndent);
    // OwnOptionRows left these two out, so they are put back at the end. Both pointers are
    // dereferenced, so the program needs its help and version flags set before its help is
    // printed.
    options.push_back(OptionRow(*program.get_help_ptr(), kCommandsIndent));
    options.push_back(OptionRow(*program.get_version_ptr(), kCommandsIndent));
    const size_t column = RightColumn(commands, options);
    return Usage(program) + "\n" + Wrapped(program.get_description(), columns) + "\nCommands:\n" +
           Rows(commands, column, columns) + "\nOptions, before or after the command:\n" +
           Rows(options, column, columns) + "\n" + ExitStatuses(columns) + "\n" +
           Wrapped(program.get_footer(), columns);
}

// CLI11 passes name as the path down to the command, such as "hexlift-cli upgrade". The command
// must have a parent, whose options become the common ones.
std::string CommandHelp(const CLI::App& command, const std::string& name, size_t columns) {
    const std::vector<TextRow> own = OwnOptionRows(command, kCommandsIndent);
    std::vector<TextRow> common = OwnOptionRows(*command.get_parent(), kCommandsIndent);
    // The command's own help flag stands here, with its own description; the program's is skipped
    // by OwnOptionRows.
    common.push_back(OptionRow(*command.get_help_ptr(), kCommandsIndent));
    const size_t column = RightColumn(own, common);
    // Command descriptions have no full stop, as they also serve as table rows; here the text
    // stands as a sentence and gets one.
    std::string help = "Usage: " + name + " [OPTIONS]\n\n" +
                       Wrapped(command.get_description() + ".", columns) + "\n";
    // A command such as "list" has nothing but its help flag, and then the heading is dropped too.
    if (!own.empty()) help += "Options:\n" + Rows(own, column, columns) + "\n";
    help += "Options of every command, before or after it:\n" + Rows(common, column, columns);
    return help + "\n" + Wrapped(kExitStatusesElsewhere, columns);
}

class Help final : public CLI::FormatterBase {
  public:
    // A terminal of 20 columns is laid out as 40.
    explicit Help(size_t columns) : columns(std::max(columns, kNarrowestColumns)) {}

    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode) const override {
        // Only the program's App has no parent.
        return app->get_parent() ? CommandHelp(*app, name, columns) : ProgramHelp(*app, columns);
    }

  private:
    size_t columns;
};

}  // namespace

std::shared_ptr<CLI::FormatterBase> HelpFormatter(size_t columns) {
    return std::make_shared<Help>(columns);
}

// This path does not go through Help, so the minimum width is applied again here.
std::string CommandList(const CLI::App& program, size_t columns) {
    const std::vector<TextRow> commands = CommandRows(program, false);
    return Usage(program) + "Commands:\n" +
           Rows(commands, RightColumn(commands), std::max(columns, kNarrowestColumns));
}

}  // namespace hexlift
