/*
 * Parses the arguments with CLI11, which reports a request for help or the version, like a
 * mistake, by throwing. Each handler writes its text to one of the caller's two streams and
 * returns an exit status. Only a parse that throws nothing reaches the empty result.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include "hexlift_version.h"
#include "images/firmware_origin.h"

namespace hexlift {

namespace {

// After the usage and the options: what an owner needs before the first start.
constexpr const char* kFooter =
    "Started without options, hexlift opens the R-482-6 Firmware Upgrader: a wizard that\n"
    "finds the sequencer on USB, shows what it carries and what it will write, and writes\n"
    "it. An upgrade takes about half a minute.\n\n"
    "Put the R-482-6 into bootloader mode first: power it off, hold SHIFT, power it on\n"
    "while you keep SHIFT pressed, and connect it by USB.\n\n"
    "If an upgrade fails or is interrupted, leave the sequencer as it is (do not power it\n"
    "on without SHIFT), put it back into bootloader mode and run the wizard again: it\n"
    "finishes the job.\n\n"
    "More in the user guide, /usr/share/doc/hexlift/user-guide.txt, and in man hexlift.";

std::string VersionLine() {
    std::string line = std::string("hexlift ") + HEXLIFT_VERSION_TEXT;
    if (kStandinFirmware) line += " (development stand-ins: writes to no R-482-6)";
    return line;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    // The fixed name keeps the path in argv[0] out of the usage text.
    CLI::App app("", "hexlift");
    app.footer(kFooter);
    app.set_version_flag("-V,--version", VersionLine(), "Print the program's version and exit");
    auto formatter = std::make_shared<CLI::Formatter>();
    formatter->column_width(20);
    app.formatter(formatter);
    try {
        // CLI11 derives its help and version exceptions from ParseError, so their handlers must
        // stay ahead of the general one, or --help would end with status 2.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << VersionLine() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        // Mistakes go to err, which leaves out empty for a script that reads it. Only the short
        // usage is shown, without the option list and footer.
        err << "hexlift: " << error.what() << '\n'
            << formatter->make_usage(&app, "hexlift")
            << "Try 'hexlift --help' for more information.\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace hexlift
