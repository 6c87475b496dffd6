#pragma once
// The command line's own code (options, subcommands, outputs, the report) against a simulated
// R-482-6 on the deterministic scheduler, through the HID backend seam, with the console's
// streams kept for the test to read.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_environment.h"
#include "platform/recording/recording_host_session.h"
#include "platform/sim/sim_scheduler.h"
#include "sim/sim_device.h"
#include "sim/sim_hid_backend.h"

namespace hexlift::cli_test {

class CliRig {
  public:
    CliRig();
    ~CliRig();

    // hexlift-cli with these arguments, to its exit code; out and err hold what it printed.
    int Run(const std::vector<std::string>& arguments);
    // The lines of the output, in order.
    std::vector<std::string> OutLines() const;
    // The output as JSON lines, each parsed.
    std::vector<nlohmann::json> JsonEvents() const;
    // The reports kept, newest first.
    std::vector<std::filesystem::path> Reports() const;
    static std::string Read(const std::filesystem::path& file);
    // A lock name no other test or copy of Hexlift uses.
    const std::string& LockName() const { return lockName; }

    SimScheduler loop;
    SimDevice device{loop};
    std::shared_ptr<SimHidBackend> hid = std::make_shared<SimHidBackend>();
    RecordingHostSession host{&loop};
    std::ostringstream out;
    std::ostringstream err;
    ProcessSignals signals;
    std::filesystem::path stateFolder;
    std::optional<std::filesystem::path> reportFolder;
    bool inIsTerminal = false;
    bool outIsTerminal = false;
    int columns = 0;  // the terminal's width; 0: not known
    bool standinBuild = true;
    bool writesAllowed = true;
    std::vector<std::string> answers;  // the lines typed in answer to questions
    std::function<void()> whileAsked;  // what happens while a question waits for its answer

  private:
    std::string lockName;
};

}  // namespace hexlift::cli_test
