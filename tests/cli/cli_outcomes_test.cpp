// The command line's outcomes other than a plain upgrade: each to its exit code, with what it
// says; a run stopped with Ctrl+C and run again; a second copy; a folder that cannot be written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "cli/cli_options.h"
#include "device/device_facts.h"
#include "platform/lock/exclusive_backend.h"
#include "sim/sim_scenarios.h"
#include "tests/cli/cli_rig.h"

namespace hexlift::cli_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Outcome {
    const char* name;
    std::vector<std::string> arguments;
    void (*prepare)(CliRig&);
    int exitCode;
    const char* says;  // on the error stream, or on the output where exitCode is 0
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
    *os << outcome.name;
}

void NoDevice(CliRig& rig) {
    rig.device.Unplug();
}
void OldBootloader(CliRig& rig) {
    PrepareDevice(rig.device, StartingState::OldBootloader);
}

class CliOutcomes : public ::testing::TestWithParam<Outcome> {};

TEST_P(CliOutcomes, ExitCodeAndMessage) {
    const Outcome& outcome = GetParam();
    CliRig rig;
    outcome.prepare(rig);
    EXPECT_EQ(rig.Run(outcome.arguments), outcome.exitCode) << rig.err.str();
    const std::string said = outcome.exitCode == 0 ? rig.out.str() : rig.err.str();
    EXPECT_THAT(said, HasSubstr(outcome.says));
}

INSTANTIATE_TEST_SUITE_P(
    EachCase, CliOutcomes,
    ::testing::Values(
        Outcome{"UnknownOption", {"status", "--frobnicate"}, OldBootloader, 3, "--frobnicate"},
        Outcome{"MissingValue", {"upgrade", "--wait"}, OldBootloader, 3, "--wait"},
        Outcome{"NoSubcommand", {}, OldBootloader, 3, "Usage: hexlift-cli"},
        Outcome{"UpgradeWithoutTerminalOrYes", {"upgrade"}, OldBootloader, 3, "--yes"},
        Outcome{"NoDevice", {"status"}, NoDevice, 2, "no R-482-6 in bootloader mode found"},
        Outcome{"AccessDenied",
                {"status"},
                [](CliRig& rig) { rig.device.SetAccessDenied(true); },
                2,
                "this user may not access it"},
        Outcome{"StandinsNotAllowed",
                {"upgrade", "--yes"},
                [](CliRig& rig) { rig.writesAllowed = false; },
                4,
                "may not open a device"},
        Outcome{"StandinsNotAllowedEvenToLook",
                {"status"},
                [](CliRig& rig) { rig.writesAllowed = false; },
                4,
                "may not open a device"},
        Outcome{"Status", {"status"}, OldBootloader, 0, "Plan: full upgrade"},
        Outcome{"List", {"list"}, OldBootloader, 0, "r482"},
        Outcome{"ListNone", {"list"}, NoDevice, 2, "no R-482-6"},
        Outcome{"NoReport", {"report"}, NoDevice, 2, "no report kept yet in "},
        Outcome{"NoReportToList",
                {"report", "--list", "--json"},
                NoDevice,
                2,
                "no report kept yet in "},
        Outcome{"Version", {"--version"}, NoDevice, 0, "hexlift-cli 1.0b9"}),
    [](const auto& info) { return std::string(info.param.name); });

// --wait looks again until the device is there.
TEST(CliSearch, WaitFindsADevicePluggedInLater) {
    CliRig rig;
    OldBootloader(rig);
    rig.device.Unplug();
    rig.loop.After(3000, [&rig] { rig.device.Plug(); });
    EXPECT_EQ(rig.Run({"status", "--wait", "10"}), exitcode::kDone) << rig.err.str();
}

// Several devices: none is guessed; --device picks one and the run stays with it.
TEST(CliSearch, SeveralDevicesNeedDevice) {
    CliRig rig;
    OldBootloader(rig);
    SimDevice second(rig.loop, "second");
    second.SetTiming(TypicalTiming());
    PrepareDevice(second, StartingState::OlderFirmware);
    rig.hid->Attach(second);
    EXPECT_EQ(rig.Run({"status"}), exitcode::kUsage);
    EXPECT_THAT(rig.err.str(), HasSubstr("choose one with --device"));

    ASSERT_EQ(rig.Run({"list"}), exitcode::kDone);
    const std::vector<std::string> paths = rig.OutLines();
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_EQ(rig.Run({"upgrade", "--yes", "--device", paths[1]}), exitcode::kDone)
        << rig.err.str();
    EXPECT_THAT(rig.out.str(), HasSubstr("Plan: firmware only"));
    EXPECT_EQ(second.Mode(), SimMode::Application);
    EXPECT_EQ(rig.device.Mode(), SimMode::Bootloader);  // the other one was left alone
}

// Another copy holds the device: this one says so and leaves it.
TEST(CliLock, SecondCopyIsRefused) {
    CliRig rig;
    OldBootloader(rig);
    std::unique_ptr<DeviceLock> otherCopy = MakeDeviceLock(rig.LockName());
    ASSERT_TRUE(otherCopy->TryTake());
    EXPECT_EQ(rig.Run({"upgrade", "--yes"}), exitcode::kRefused);
    EXPECT_THAT(rig.err.str(), HasSubstr("another copy of Hexlift"));
    otherCopy->Release();
    EXPECT_EQ(rig.Run({"status"}), exitcode::kDone) << rig.err.str();
}

// The answer to the question decides; no answer writes nothing.
TEST(CliQuestion, OnlyYesWrites) {
    CliRig rig;
    OldBootloader(rig);
    rig.inIsTerminal = true;
    rig.answers = {""};
    EXPECT_EQ(rig.Run({"upgrade"}), exitcode::kDone);
    EXPECT_THAT(rig.out.str(), HasSubstr("Upgrade now? [y/N] "));
    EXPECT_THAT(rig.out.str(), HasSubstr("Nothing was written."));
    EXPECT_EQ(rig.device.Mode(), SimMode::Bootloader);
    rig.answers = {"y"};
    EXPECT_EQ(rig.Run({"upgrade"}), exitcode::kDone) << rig.err.str();
    EXPECT_EQ(rig.device.Mode(), SimMode::Application);
}

// Acts once the JSON output shows the bootloader being programmed: in the middle of the write.
void WhenProgrammingTheBootloader(CliRig& rig, std::function<void()> act) {
    auto watch = std::make_shared<std::function<void()>>();
    *watch = [&rig, act, watch] {
        bool inPhase = false;
        for (const nlohmann::json& event : rig.JsonEvents()) {
            if (event.at("event") == "phase") inPhase = event.at("image") == "bootloader";
            if (inPhase && event.at("event") == "step" && event.at("step") == "programming")
                return act();
        }
        rig.loop.After(20, *watch);
    };
    rig.loop.After(20, *watch);
}

// Raises the interrupts in the middle of the write; the second follows after `gapMs`.
void InterruptWhileProgrammingTheBootloader(CliRig& rig, uint32_t gapMs, int count) {
    WhenProgrammingTheBootloader(rig, [&rig, gapMs, count] {
        ++rig.signals.interrupts;
        for (int i = 1; i < count; ++i)
            rig.loop.After(gapMs * i, [&rig] { ++rig.signals.interrupts; });
    });
}

// A confirmed Ctrl+C mid-write stops as the wizard's Cancel does (exit 130, the report written);
// running the upgrade again resumes and finishes it.
TEST(CliInterrupt, StoppedMidWriteThenRerunResumes) {
    CliRig rig;
    OldBootloader(rig);
    InterruptWhileProgrammingTheBootloader(rig, 1000, 2);
    EXPECT_EQ(rig.Run({"upgrade", "--yes", "--json"}), exitcode::kInterrupted);
    EXPECT_THAT(rig.err.str(), HasSubstr("Press Ctrl+C again within 5 seconds"));
    // The agent writes the bootloader: that is where the device is left, and what resumes.
    EXPECT_THAT(rig.err.str(),
                HasSubstr("is running the bootloader agent: an unfinished bootloader upgrade"));
    EXPECT_THAT(rig.err.str(), HasSubstr("run the upgrade again: it resumes"));
    ASSERT_EQ(rig.Reports().size(), 1u);
    EXPECT_THAT(CliRig::Read(rig.Reports()[0]),
                HasSubstr("] verdict   cancelled: stopped-by-user, programming of the bootloader"));
    EXPECT_FALSE(rig.host.Holding());  // what the run took from the host is given back
    EXPECT_EQ(rig.host.Count(HostCall::Begin), 1);

    ASSERT_EQ(rig.Run({"upgrade", "--yes"}), exitcode::kDone) << rig.err.str();
    EXPECT_THAT(rig.out.str(), HasSubstr("Plan: resume"));
    EXPECT_EQ(rig.device.Mode(), SimMode::Application);
}

// One Ctrl+C during a write, not followed by a second within 5 s: the upgrade goes on.
TEST(CliInterrupt, UnconfirmedCtrlCDoesNotStop) {
    CliRig rig;
    OldBootloader(rig);
    InterruptWhileProgrammingTheBootloader(rig, 0, 1);
    EXPECT_EQ(rig.Run({"upgrade", "--yes", "--json"}), exitcode::kDone) << rig.err.str();
    EXPECT_THAT(rig.err.str(), HasSubstr("The upgrade goes on."));
    EXPECT_EQ(rig.device.Mode(), SimMode::Application);
}

// Before anything is written, one Ctrl+C stops at once.
TEST(CliInterrupt, BeforeWritingStopsAtOnce) {
    CliRig rig;
    OldBootloader(rig);
    rig.inIsTerminal = true;
    rig.whileAsked = [&rig] { ++rig.signals.interrupts; };
    rig.answers = {"y"};
    EXPECT_EQ(rig.Run({"upgrade"}), exitcode::kInterrupted);
    EXPECT_EQ(rig.device.Mode(), SimMode::Bootloader);
}

// A state folder that cannot be written: one warning, and the upgrade as ever.
TEST(CliReport, UnwritableFolderCostsOneWarning) {
    CliRig rig;
    OldBootloader(rig);
    std::filesystem::create_directories(rig.stateFolder);
    std::ofstream(rig.stateFolder / "file") << "not a folder";
    rig.reportFolder = rig.stateFolder / "file" / "hexlift";
    EXPECT_EQ(rig.Run({"upgrade", "--yes"}), exitcode::kDone);
    EXPECT_THAT(rig.err.str(), HasSubstr("\nhexlift-cli: warning: this run keeps no report"));
    const std::string said = rig.err.str();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2)
        << said;  // the stand-in notice and the warning  // the stand-in notice and the warning
    EXPECT_EQ(rig.device.Mode(), SimMode::Application);
}

// A report's start as its head gives it: "2026-12-18 07:41:02 +0100".
std::string Started(const std::filesystem::path& report) {
    const std::string text = CliRig::Read(report);
    const std::string field = "\nstarted      ";
    const size_t at = text.find(field);
    if (at == std::string::npos) return "";
    std::string started =
        text.substr(at + field.size(), text.find('\n', at + 1) - at - field.size());
    if (!started.empty() && started.back() == '\r') started.pop_back();  // Windows' line ends
    return started;
}

// The report subcommand: the last report whole, and the list, newest first, each run with its
// start to the minute, its command line, its verdict and a failure's cause. A status look writes
// none: it would push a run's report out of the kept ones.
TEST(CliReport, ReportPrintsTheLastAndListsAll) {
    CliRig rig;
    OldBootloader(rig);
    rig.device.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
    ASSERT_EQ(rig.Run({"upgrade", "--yes", "--wait", "1"}), exitcode::kFailed);
    rig.device.ClearFaults();
    ASSERT_EQ(rig.Run({"status"}), exitcode::kDone);
    EXPECT_EQ(rig.Reports().size(), 1u);
    ASSERT_EQ(rig.Run({"upgrade", "--yes"}), exitcode::kDone);
    ASSERT_EQ(rig.Run({"report"}), exitcode::kDone);
    EXPECT_THAT(rig.out.str(), StartsWith("Hexlift run report"));
    EXPECT_THAT(rig.out.str(), HasSubstr("] verdict   upgraded"));

    const std::vector<std::filesystem::path> reports = rig.Reports();
    ASSERT_EQ(reports.size(), 2u);
    // The local time with its offset from UTC, on every system.
    EXPECT_TRUE(std::regex_match(Started(reports[1]),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4})")))
        << Started(reports[1]);
    const std::string newer = Started(reports[0]).substr(0, 16);  // to the minute
    const std::string older = Started(reports[1]).substr(0, 16);
    ASSERT_EQ(rig.Run({"report", "--list"}), exitcode::kDone);
    EXPECT_THAT(rig.OutLines(),
                ElementsAre(newer + "  hexlift-cli upgrade --yes  upgraded",
                            older + "  hexlift-cli upgrade --yes --wait 1  failed (no-answer)"));

    ASSERT_EQ(rig.Run({"report", "--list", "--json"}), exitcode::kDone);
    const std::vector<std::string> lines = rig.OutLines();
    ASSERT_EQ(lines.size(), 2u);
    nlohmann::json olderLine = nlohmann::json::parse(lines[1]);
    olderLine.erase("ms");
    EXPECT_EQ(olderLine, nlohmann::json({{"schema", 1},
                                         {"event", "report"},
                                         {"path", reports[1].string()},
                                         {"started", Started(reports[1])},
                                         {"command", "hexlift-cli upgrade --yes --wait 1"},
                                         {"verdict", "failed"},
                                         {"cause", "no-answer"}}));
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("cause"), "");
}

// What comes from outside the program, before the first erase and in the middle of the write: a
// dropped terminal or a closed reader never costs a half-written device; a request to end stops
// the write as a confirmed Cancel does.
TEST(CliSignals, OutsideEventsStopOnlyWhatTheyMay) {
    struct Case {
        const char* name;
        bool duringWrite;
        std::function<void(CliRig&)> act;
        int exit;
        SimMode mode;
        const char* reportLine;  // none: no report, nothing was run
    };
    const Case cases[] = {
        {"hangup while searching", false, [](CliRig& rig) { ++rig.signals.hangups; },
         exitcode::kHungUp, SimMode::Bootloader, nullptr},
        {"terminate while searching", false, [](CliRig& rig) { ++rig.signals.terminations; },
         exitcode::kTerminated, SimMode::Bootloader, nullptr},
        {"hangup mid-write", true, [](CliRig& rig) { ++rig.signals.hangups; }, exitcode::kDone,
         SimMode::Application, "] signal    the terminal went away (SIGHUP); the upgrade goes on"},
        {"terminate mid-write", true, [](CliRig& rig) { ++rig.signals.terminations; },
         exitcode::kTerminated, SimMode::Agent,
         "] verdict   cancelled: stopped-by-signal, programming of the bootloader"},
        {"reader gone mid-write", true, [](CliRig& rig) { rig.out.setstate(std::ios::badbit); },
         exitcode::kDone, SimMode::Application, "] output    the output was closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CliRig rig;
        OldBootloader(rig);
        if (c.duringWrite)
            WhenProgrammingTheBootloader(rig, [&rig, &c] { c.act(rig); });
        else
            rig.loop.After(0, [&rig, &c] { c.act(rig); });
        EXPECT_EQ(rig.Run({"upgrade", "--yes", "--json", "--wait", "5"}), c.exit) << rig.err.str();
        EXPECT_EQ(rig.device.Mode(), c.mode);
        EXPECT_FALSE(rig.host.Holding());
        if (!c.reportLine) {
            EXPECT_TRUE(rig.Reports().empty());
            continue;
        }
        ASSERT_EQ(rig.Reports().size(), 1u);
        const std::string report = CliRig::Read(rig.Reports()[0]);
        EXPECT_THAT(report, HasSubstr(c.reportLine));
        EXPECT_THAT(report, HasSubstr("] exit      " + std::to_string(c.exit)));
    }
}

}  // namespace
}  // namespace hexlift::cli_test
