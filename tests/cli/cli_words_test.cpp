// The command line's words: what a mistake in them says, the help of the program and of each
// command, laid out for the terminal's width, and what --version tells of the images carried.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/cli_options.h"
#include "device/device_facts.h"
#include "images/firmware_origin.h"
#include "images/hex_image.h"
#include "report/run_report.h"
#include "tests/cli/cli_rig.h"

namespace hexlift::cli_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

constexpr const char* kTry = "Try 'hexlift-cli --help' for more information.";
constexpr const char* kWait = "hexlift-cli: --wait takes a whole number of seconds";

// Each mistake: exit 3, one line naming it, the commands (one line each) where the mistake is in
// which command or option was meant, and the hint; never the parser's own words.
TEST(CliMistakes, NameTheMistakeAndWhereToLook) {
    struct Case {
        std::vector<std::string> arguments;
        const char* firstLine;
        bool commandsFollow;
    };
    const Case cases[] = {
        {{"frobnicate"}, "hexlift-cli: unknown command 'frobnicate'", true},
        {{"--frob"}, "hexlift-cli: unknown option '--frob'", true},
        {{"status", "--frob=3"}, "hexlift-cli: unknown option '--frob'", true},
        {{"--yes", "upgrade"},
         "hexlift-cli: unknown option '--yes': it belongs after 'upgrade'",
         true},
        {{"status", "--list"},
         "hexlift-cli: unknown option '--list': it belongs after 'report'",
         true},
        {{}, "hexlift-cli: a command is required", true},
        {{"--json"}, "hexlift-cli: a command is required", true},
        {{"upgrade", "now"}, "hexlift-cli: unexpected argument 'now'", false},
        {{"status", "--wait", "abc"}, kWait, false},
        {{"status", "--wait", "-5"}, kWait, false},
        {{"status", "--wait", "1.5"}, kWait, false},
        {{"status", "--wait", ""}, kWait, false},
        {{"status", "--wait=", "--json"}, kWait, false},
        {{"status", "--wait", "4294967296"}, kWait, false},
        {{"status", "--wait"}, kWait, false},
        {{"--wait", "upgrade"}, kWait, false},
        {{"status", "--device"},
         "hexlift-cli: --device takes the path of an R-482-6, as 'hexlift-cli list' prints it",
         false},
        {{"list", "--json=maybe"}, "hexlift-cli: --json takes no value", false},
    };
    for (const Case& c : cases) {
        CliRig rig;
        std::string typed;
        for (const std::string& word : c.arguments) typed += " '" + word + "'";
        SCOPED_TRACE("hexlift-cli" + typed);
        EXPECT_EQ(rig.Run(c.arguments), exitcode::kUsage);
        EXPECT_EQ(rig.out.str(), "");
        const std::vector<std::string> lines = Lines(rig.err.str());
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.front(), c.firstLine);
        EXPECT_EQ(lines.back(), kTry);
        if (c.commandsFollow)
            EXPECT_THAT(std::vector(lines.begin() + 1, lines.end() - 1),
                        ElementsAre(StartsWith("Usage: hexlift-cli "),
                                    "Commands:", StartsWith("  list "), StartsWith("  status "),
                                    StartsWith("  upgrade "), StartsWith("  report ")));
        else
            EXPECT_EQ(lines.size(), 2u);
    }
}

// A wait that fits 32 bits is taken, however long, and no longer than the run's millisecond count
// of it spans.
TEST(CliWait, LongestWaitIsTakenWithoutWrapping) {
    CliOptions options;
    std::ostringstream out, err;
    const char* argv[] = {"hexlift-cli", "status", "--wait", "4294967295"};
    ASSERT_EQ(ParseCommandLine(4, argv, options, out, err), std::nullopt) << err.str();
    const uint32_t waitMs = options.waitSeconds * 1000;  // as the run counts it
    EXPECT_EQ(waitMs / 1000, options.waitSeconds);
    EXPECT_GE(options.waitSeconds, 49u * 24 * 3600);
}

const std::vector<std::string> kCommonOptions = {"--wait SECONDS", "--device PATH", "--expert",
                                                 "--json",         "-q, --quiet",   "-h, --help"};
const std::vector<std::string> kCommandOptions = {"-y, --yes", "--each", "--list", "--version"};

// Whether a line of the help is the row of this option: its names first, then its text.
bool HasRow(const std::vector<std::string>& lines, const std::string& option) {
    return std::any_of(lines.begin(), lines.end(), [&option](const std::string& line) {
        const size_t start = line.find_first_not_of(' ');
        return start != std::string::npos &&
               line.compare(start, option.size() + 1, option + " ") == 0;
    });
}

// Every help lists every option its command takes, and no other command's; the program's lists
// the exit statuses, each command's points to it once.
TEST(CliHelp, EachCommandListsItsOptions) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> own;
    };
    const Case cases[] = {
        {{"--help"}, {"-y, --yes", "--each", "--list", "--version"}},
        {{"list", "--help"}, {}},
        {{"status", "--help"}, {}},
        {{"upgrade", "--help"}, {"-y, --yes", "--each"}},
        {{"--json", "upgrade", "-h"}, {"-y, --yes", "--each"}},
        {{"report", "--help"}, {"--list"}},
    };
    for (const Case& c : cases) {
        CliRig rig;
        SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
        ASSERT_EQ(rig.Run(c.arguments), exitcode::kDone) << rig.err.str();
        const std::vector<std::string> lines = rig.OutLines();
        for (const std::string& option : kCommonOptions)
            EXPECT_TRUE(HasRow(lines, option)) << option;
        for (const std::string& option : kCommandOptions) {
            const bool own = std::count(c.own.begin(), c.own.end(), option) > 0;
            EXPECT_EQ(HasRow(lines, option), own) << option;
        }
        const bool program = c.arguments[0] == "--help";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Exit status:"), program ? 1 : 0);
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), "'hexlift-cli --help' lists the exit statuses."),
            program ? 0 : 1);
    }
}

// The program's help: each command on its line with its own options beneath it, then every exit
// status.
TEST(CliHelp, ProgramHelpShowsCommandsWithTheirOptionsAndExitStatuses) {
    CliRig rig;
    ASSERT_EQ(rig.Run({"--help"}), exitcode::kDone);
    const std::vector<std::string> lines = rig.OutLines();
    auto at = [&lines](const std::string& beginning) {
        return std::find_if(lines.begin(), lines.end(),
                            [&beginning](const std::string& line) {
                                return line.rfind(beginning, 0) == 0;
                            }) -
               lines.begin();
    };
    EXPECT_LT(at("  list "), at("  status "));
    EXPECT_LT(at("  status "), at("  upgrade "));
    EXPECT_LT(at("  upgrade "), at("    -y, --yes "));
    EXPECT_LT(at("    -y, --yes "), at("    --each "));
    EXPECT_LT(at("    --each "), at("  report "));
    EXPECT_LT(at("  report "), at("    --list "));
    EXPECT_LT(at("    --list "), at("Exit status:"));
    std::string statuses;
    for (size_t i = size_t(at("Exit status:")); i < lines.size(); ++i) statuses += " " + lines[i];
    statuses.erase(std::unique(statuses.begin(), statuses.end(),
                               [](char a, char b) { return a == ' ' && b == ' '; }),
                   statuses.end());
    for (int code :
         {exitcode::kDone, exitcode::kFailed, exitcode::kNoDevice, exitcode::kUsage,
          exitcode::kRefused, exitcode::kHungUp, exitcode::kInterrupted, exitcode::kTerminated})
        EXPECT_THAT(statuses, HasSubstr(" " + std::to_string(code) + " ")) << code;
    EXPECT_THAT(statuses, HasSubstr(" " + std::to_string(exitcode::kNoReport) +
                                    " no R-482-6 in bootloader mode found, or found but not "
                                    "openable; or no report kept "));
}

// The help fills the width it is given and keeps within it: the long description too.
TEST(CliHelp, WrapsToTheWidth) {
    for (const size_t columns : {size_t(50), kPlainColumns, size_t(200)}) {
        for (const std::vector<const char*>& words :
             {std::vector<const char*>{"hexlift-cli", "--help"},
              std::vector<const char*>{"hexlift-cli", "upgrade", "--help"}}) {
            SCOPED_TRACE(std::to_string(columns) + " columns, " + words.back() + " of " +
                         words[words.size() - 2]);
            CliOptions options;
            std::ostringstream out, err;
            ASSERT_EQ(ParseCommandLine(int(words.size()), words.data(), options, out, err, columns),
                      exitcode::kDone);
            size_t widest = 0;
            for (const std::string& line : Lines(out.str())) {
                EXPECT_LE(line.size(), columns) << line;
                widest = std::max(widest, line.size());
            }
            EXPECT_GT(widest, columns / 2);
        }
    }
}

// --version: the program's, and those of the three images carried, as the images say them.
TEST(CliVersion, NamesTheImagesCarried) {
    const std::string firmware = HexImage(kFirmwareImageId).version;
    const std::string bootloader = HexImage(kBootloaderImageId).version;
    const std::string agent = HexImage(kAgentImageId).version;
    ASSERT_FALSE(firmware.empty() || bootloader.empty() || agent.empty());
    EXPECT_EQ(bootloader, kCarriedBootloaderVersion);
    CliRig rig;
    ASSERT_EQ(rig.Run({"--version"}), exitcode::kDone);
    std::vector<std::string> expected{
        std::string("hexlift-cli ") + ProgramVersion(),
        "carries firmware " + firmware + ", bootloader " + bootloader + ", agent " + agent};
    if (kStandinFirmware) expected.push_back("built from stand-in images");
    EXPECT_EQ(rig.OutLines(), expected);
    EXPECT_EQ(rig.err.str(), "");
}

}  // namespace
}  // namespace hexlift::cli_test
