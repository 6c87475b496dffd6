#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include "images/firmware_origin.h"

namespace hexlift {

namespace {

constexpr const char* kDescription =
    "hexlift - the R-482-6 Firmware Upgrader\n\n"
    "Brings the firmware of your R-482-6 trigger sequencer up to date. Started without\n"
    "options, it opens a wizard that finds the sequencer on USB, shows what it will write,\n"
    "and writes it. An upgrade takes about half a minute to a minute.";

constexpr const char* kFooter =
    "Put the R-482-6 into bootloader mode first: power it off, hold SHIFT, power it on\n"
    "while you keep SHIFT pressed, and connect it by USB.\n\n"
    "If an upgrade fails or is interrupted, leave the sequencer as it is, put it back into\n"
    "bootloader mode and run the wizard again: it finishes the job.\n\n"
    "The user guide: /usr/share/doc/hexlift/user-guide.txt, and man hexlift.";

std::string VersionLine() {
    std::string line = std::string("hexlift ") + HEXLIFT_VERSION_TEXT;
    if (kStandinFirmware) line += " (development stand-ins: writes to no R-482-6)";
    return line;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err) {
    CLI::App app(kDescription, "hexlift");
    app.footer(kFooter);
    app.set_version_flag("-V,--version", VersionLine(), "Print the program's version and exit");
    app.get_formatter()->column_width(20);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << VersionLine() << '\n';
        return 0;
    } catch (const CLI::ParseError& error) {
        err << "hexlift: " << error.what() << "\n\n" << app.help();
        return 2;
    }
    return std::nullopt;
}

}  // namespace hexlift
