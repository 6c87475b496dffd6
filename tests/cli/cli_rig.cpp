/*
 * Turns a list of arguments into a complete run of the program inside the test process, then lets
 * the test read back what it left. Run parses the arguments, wires the rig's members into a
 * console and an environment, and hands both to RunCommand. The device, the scheduler and the
 * report folder outlive a run, so a later run meets what an earlier one left.
 */
#include "tests/cli/cli_rig.h"

#include <fstream>
#include <random>

#include "cli/cli_options.h"
#include "cli/cli_program.h"
#include "report/report_store.h"
#include "sim/sim_scenarios.h"

namespace hexlift::cli_test {

namespace fs = std::filesystem;

CliRig::CliRig() {
    device.SetTiming(TypicalTiming());
    hid->Attach(device);
    // One random number serves both names, so test processes running side by side share neither
    // reports nor the lock.
    const std::string unique = std::to_string(std::random_device{}());
    stateFolder = fs::temp_directory_path() / ("hexlift-cli-test-" + unique);
    reportFolder = stateFolder / "hexlift";
    lockName = "hexlift-cli-test-" + unique;
}

CliRig::~CliRig() {
    // The overload with an error code does not throw on a file system error, which in a destructor
    // would end the test process.
    std::error_code ignored;
    fs::remove_all(stateFolder, ignored);
}

int CliRig::Run(const std::vector<std::string>& arguments) {
    out.str("");
    err.str("");
    std::vector<const char*> argv{"hexlift-cli"};
    for (const std::string& each : arguments) argv.push_back(each.c_str());
    CliOptions options;
    if (auto done = ParseCommandLine(int(argv.size()), argv.data(), options, out, err))
        return *done;
    Console console{out,
                    err,
                    outIsTerminal,
                    inIsTerminal,
                    false,
                    [this]() -> std::optional<std::string> {
                        // Runs before the answer is taken, so an interrupt raised here is already
                        // counted when the answer arrives.
                        if (whileAsked) whileAsked();
                        // No answer left is different from an empty line: {""} answers one
                        // question with just Enter, and the next gets nullopt.
                        if (answers.empty()) return std::nullopt;
                        std::string answer = answers.front();
                        answers.erase(answers.begin());
                        return answer;
                    },
                    [this] { return columns; }};
    CliEnvironment environment{
        hid,          "simulated", loop,         loop,
        loop,         host,        console,      [this] { return MakeDeviceLock(lockName); },
        reportFolder, signals,     standinBuild, writesAllowed};
    const int exitCode = RunCommand(options, environment);
    // The next run is another process.
    signals.interrupts = 0;
    signals.terminations = 0;
    signals.hangups = 0;
    return exitCode;
}

std::vector<std::string> CliRig::OutLines() const {
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

std::vector<nlohmann::json> CliRig::JsonEvents() const {
    std::vector<nlohmann::json> events;
    // parse throws on a line that is not JSON, so this suits only runs with --json.
    for (const std::string& line : OutLines()) events.push_back(nlohmann::json::parse(line));
    return events;
}

std::vector<fs::path> CliRig::Reports() const {
    std::vector<fs::path> paths;
    for (const StoredReport& each : ReportStore(reportFolder).List()) paths.push_back(each.path);
    return paths;
}

std::string CliRig::Read(const fs::path& file) {
    // Binary keeps the line ends as written, "\r\n" included; a file that cannot be opened reads
    // as empty.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace hexlift::cli_test
