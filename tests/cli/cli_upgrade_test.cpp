// Whole upgrades from the command line against the simulated device: each plan, the plain and the
// JSON output, a failure and its report, and a run stopped with Ctrl+C and run again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_options.h"
#include "device/device_facts.h"
#include "sim/sim_scenarios.h"
#include "tests/cli/cli_rig.h"

namespace hexlift::cli_test {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr size_t kReportLimit = 256 * 1024;

std::vector<json> OfKind(const std::vector<json>& events, const std::string& kind) {
    std::vector<json> found;
    for (const json& each : events)
        if (each.at("event") == kind) found.push_back(each);
    return found;
}

struct PlanCase {
    const char* name;
    StartingState state;
    bool expert;
    const char* plan;
    size_t phases;
    const char* verdict;
};

void PrintTo(const PlanCase& plan, std::ostream* os) {
    *os << plan.name;
}

class CliPlans : public ::testing::TestWithParam<PlanCase> {};

// The whole run as JSON lines: every line parses, the plan and its phases are the session's, and
// the device runs its application at the end, as after the wizard's finish page.
TEST_P(CliPlans, UpgradeRunsThePlanAndStartsTheApplication) {
    const PlanCase& plan = GetParam();
    CliRig rig;
    PrepareDevice(rig.device, plan.state);
    rig.loop.RunFor(1000);  // a device that was powered on has enumerated
    std::vector<std::string> arguments{"upgrade", "--yes", "--json"};
    if (plan.expert) arguments.push_back("--expert");
    ASSERT_EQ(rig.Run(arguments), exitcode::kDone) << rig.err.str();

    const std::vector<json> events = rig.JsonEvents();
    ASSERT_EQ(OfKind(events, "plan").size(), 1u);
    EXPECT_EQ(OfKind(events, "plan")[0].at("plan"), plan.plan);
    EXPECT_EQ(OfKind(events, "phase").size(), plan.phases);
    ASSERT_EQ(OfKind(events, "verdict").size(), 1u);
    EXPECT_EQ(OfKind(events, "verdict")[0].at("verdict"), plan.verdict);
    double fraction = 0;
    for (const json& progress : OfKind(events, "progress")) {
        EXPECT_GE(progress.at("fraction").get<double>(), fraction);
        fraction = progress.at("fraction");
    }
    EXPECT_EQ(rig.device.Mode(), SimMode::Application);
    ASSERT_EQ(rig.Reports().size(), 1u);
    EXPECT_LT(std::filesystem::file_size(rig.Reports()[0]), kReportLimit);
    // Every phase after the first is reached through a jump, the reconnection timed from it (also
    // where the bootloader's start lies between the jump and the phase).
    const std::string report = CliRig::Read(rig.Reports()[0]);
    size_t afterJumps = 0;
    for (size_t at = report.find(" ms after the jump"); at != std::string::npos;
         at = report.find(" ms after the jump", at + 1))
        ++afterJumps;
    EXPECT_EQ(afterJumps, plan.phases > 0 ? plan.phases - 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    EachPlan, CliPlans,
    ::testing::Values(
        PlanCase{"Full", StartingState::OldBootloader, false, "full", 3, "upgraded"},
        PlanCase{"FirmwareOnly", StartingState::OlderFirmware, false, "firmware-only", 1,
                 "upgraded"},
        PlanCase{"Resume", StartingState::AgentRunning, false, "resume", 2, "upgraded"},
        PlanCase{"Nothing", StartingState::EverythingCurrent, false, "nothing", 0, "nothing-to-do"},
        PlanCase{"Expert", StartingState::EverythingCurrent, true, "full", 3, "upgraded"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a terminal the progress comes as plain lines: no carriage return, no colour.
TEST(CliOutput, PlainLinesWithoutATerminal) {
    CliRig rig;
    PrepareDevice(rig.device, StartingState::OldBootloader);
    ASSERT_EQ(rig.Run({"upgrade", "--yes"}), exitcode::kDone) << rig.err.str();
    const std::string text = rig.out.str();
    EXPECT_THAT(text, Not(HasSubstr("\r")));
    EXPECT_THAT(text, Not(HasSubstr("\x1b")));
    const std::vector<std::string> lines = rig.OutLines();
    EXPECT_THAT(lines, Contains("Plan: full upgrade, as bootloader 1.1 is not 1.2"));
    EXPECT_THAT(lines, Contains("Phase 3 of 3: the firmware"));
    EXPECT_THAT(lines, Contains("  programming"));
    EXPECT_THAT(lines, Contains(HasSubstr("50% of the upgrade")));
    EXPECT_EQ(lines.back(),
              "Your R-482-6 was restarted and is now up and running. Have a lot of fun!");
}

// A step that fails: exit 1, the finish page's verdict and hint, the report's path; the report
// names the step and holds every part support reads.
TEST(CliFailure, FailedRunPrintsTheHintAndKeepsItsReport) {
    CliRig rig;
    PrepareDevice(rig.device, StartingState::OlderFirmware);
    rig.device.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
    ASSERT_EQ(rig.Run({"upgrade", "--yes"}), exitcode::kFailed);
    EXPECT_THAT(rig.err.str(), HasSubstr("Sorry! The upgrade was not successful."));
    EXPECT_THAT(rig.err.str(), HasSubstr("The was an error during the program operation. Maybe "
                                         "the R-482-6 was disconnected? Please try it again."));
    ASSERT_EQ(rig.Reports().size(), 1u);
    const std::filesystem::path report = rig.Reports()[0];
    EXPECT_THAT(rig.err.str(), HasSubstr("The report of this run: " + report.string()));

    std::string text = CliRig::Read(report);
    std::erase(text, '\r');  // Windows' line ends
    for (const char* part : {"program      hexlift-cli ",
                             "\ncommand      hexlift-cli upgrade --yes\n",
                             "system       ",
                             "hid backend  simulated",
                             "image        agent",
                             "image        bootloader",
                             "image        firmware",
                             "] device    bootloader version 1.2",
                             "] plan      firmware only: firmware 1.3_150320 is not 1.4_161207",
                             "] phase     1 of 1: firmware",
                             "] step      erasing of the firmware",
                             "] result    erasing confirmed after",
                             "] step      programming of the firmware",
                             "] failed    programming of the firmware",
                             "] verdict   failed: no-answer, programming of the firmware",
                             "] device    in bootloader mode",
                             "] next      Leave the R-482-6 as it is",
                             "] hint      The was an error during the program operation.",
                             "] >         ProgramFlash 11 records 0x9D007C18-0x9D007CAF",
                             "] <         ReadFirmwareInfo \""})
        EXPECT_THAT(text, HasSubstr(part));
    // The failed step's line counts its retransmissions and time-outs: both happened.
    const size_t failed = text.find("result    programming FAILED after ");
    ASSERT_NE(failed, std::string::npos);
    int ms = 0, retransmissions = 0, timeouts = 0;
    ASSERT_EQ(
        std::sscanf(text.c_str() + failed,
                    "result    programming FAILED after %d ms, %d retransmissions, %d time-outs",
                    &ms, &retransmissions, &timeouts),
        3);
    EXPECT_GE(retransmissions, 1);
    EXPECT_EQ(timeouts, retransmissions + 1);
    EXPECT_LT(text.size(), kReportLimit);
    // The last line: when the run ended, and how.
    const size_t last = text.rfind('\n', text.size() - 2) + 1;
    EXPECT_THAT(text.substr(last), HasSubstr("] end       "));
    EXPECT_THAT(text.substr(last), EndsWith(", exit status 1\n"));
}

}  // namespace
}  // namespace hexlift::cli_test
