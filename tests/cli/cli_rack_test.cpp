// upgrade --each with a rack of two sequencers, one after the other: the first is upgraded, the
// second fails and waits to be unplugged; the loop goes on until Ctrl+C, then sums up, and the
// failure makes the exit status 1. Each device has its own report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_options.h"
#include "device/device_facts.h"
#include "sim/sim_scenarios.h"
#include "tests/cli/cli_rig.h"

namespace hexlift::cli_test {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

size_t Verdicts(const CliRig& rig) {
    size_t count = 0;
    for (const json& event : rig.JsonEvents()) count += event.at("event") == "verdict";
    return count;
}

// Acts once the output holds this many verdicts, checking every 100 ms.
void AtVerdict(CliRig& rig, size_t count, std::function<void()> act) {
    auto watch = std::make_shared<std::function<void()>>();
    *watch = [&rig, count, act, watch] {
        if (Verdicts(rig) >= count) return act();
        rig.loop.After(100, *watch);
    };
    rig.loop.After(100, *watch);
}

TEST(CliRack, OneAfterAnotherUntilCtrlC) {
    CliRig rig;
    SimDevice second(rig.loop, "r482-second");
    PrepareDevice(rig.device, StartingState::OldBootloader);
    PrepareDevice(second, StartingState::OlderFirmware);
    second.SetTiming(TypicalTiming());
    second.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
    second.Unplug();
    rig.hid->Attach(second);
    rig.loop.RunFor(1000);

    // The first is done: the second comes. It fails, stays in bootloader mode until it is
    // unplugged; then the operator ends the loop.
    AtVerdict(rig, 1, [&] { rig.loop.After(2000, [&] { second.Plug(); }); });
    AtVerdict(rig, 2, [&] {
        rig.loop.After(3000, [&] { second.Unplug(); });
        rig.loop.After(6000, [&] { ++rig.signals.interrupts; });
    });
    ASSERT_EQ(rig.Run({"upgrade", "--each", "--yes", "--json"}), exitcode::kFailed)
        << rig.err.str();

    std::vector<json> verdicts;
    for (const json& event : rig.JsonEvents())
        if (event.at("event") == "verdict") verdicts.push_back(event);
    ASSERT_EQ(verdicts.size(), 2u);
    EXPECT_EQ(verdicts[0].at("verdict"), "upgraded");
    EXPECT_EQ(verdicts[0].at("device"), "application");
    EXPECT_EQ(verdicts[1].at("verdict"), "failed");
    EXPECT_EQ(verdicts[1].at("device"), "bootloader");
    const json summary = rig.JsonEvents().back();
    EXPECT_EQ(summary.at("event"), "summary");
    EXPECT_EQ(summary.at("upgraded"), 1);
    EXPECT_EQ(summary.at("current"), 0);
    EXPECT_EQ(summary.at("failed"), 1);
    EXPECT_EQ(summary.at("exit"), exitcode::kFailed);
    EXPECT_EQ(rig.Reports().size(), 2u);
    EXPECT_EQ(rig.device.Mode(), SimMode::Application);
    EXPECT_FALSE(rig.host.Holding());
}

// The text: a verdict line for each device, the unplug request for the one that failed, the sum.
TEST(CliRack, TextHasAVerdictLineEachAndASum) {
    CliRig rig;
    PrepareDevice(rig.device, StartingState::EverythingCurrent);
    rig.loop.RunFor(1000);
    bool ended = false;
    auto watch = std::make_shared<std::function<void()>>();
    *watch = [&rig, &ended, watch] {
        if (rig.out.str().find("already current") != std::string::npos && !ended) {
            ended = true;
            rig.loop.After(2000, [&rig] { ++rig.signals.interrupts; });
            return;
        }
        rig.loop.After(100, *watch);
    };
    rig.loop.After(100, *watch);
    ASSERT_EQ(rig.Run({"upgrade", "--each", "--yes"}), exitcode::kDone) << rig.err.str();
    EXPECT_THAT(rig.out.str(), HasSubstr(": already current, firmware "));
    EXPECT_EQ(rig.OutLines().back(), "0 upgraded, 1 current, 0 failed");
}

// Two plugged in at once: the loop asks for one on the terminal's line and waits, writing none.
TEST(CliRack, TwoAtOnceWaitForOneToGo) {
    CliRig rig;
    SimDevice second(rig.loop, "r482-second");
    PrepareDevice(rig.device, StartingState::OlderFirmware);
    PrepareDevice(second, StartingState::OlderFirmware);
    rig.hid->Attach(second);
    rig.loop.RunFor(1000);
    rig.outIsTerminal = true;
    rig.columns = 100;
    rig.loop.After(3000, [&rig] { ++rig.signals.interrupts; });
    ASSERT_EQ(rig.Run({"upgrade", "--each", "--yes"}), exitcode::kDone) << rig.err.str();
    EXPECT_THAT(rig.out.str(),
                HasSubstr("\r\x1b[Kseveral R-482-6 are in bootloader mode: unplug all but one"));
    // The line gives way to the sum.
    EXPECT_THAT(rig.out.str(), ::testing::EndsWith("\r\x1b[K0 upgraded, 0 current, 0 failed\n"));
    EXPECT_TRUE(rig.device.Commands().empty());
}

}  // namespace
}  // namespace hexlift::cli_test
