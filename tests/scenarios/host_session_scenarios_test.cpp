// What the computer is asked while the wizard writes: held from the first erase to the verdict
// and at no other time, whichever way the run ends, with the progress the page shows; and nothing
// of it changes what the device sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

// The time of the first and of the last frame of a command code the host wrote.
uint32_t FirstFrame(Rig& rig, uint8_t code) {
    for (const HostFrame& frame : rig.tap->Frames())
        if (frame.message.at(0) == code) return frame.time;
    return UINT32_MAX;
}

uint32_t LastFrame(Rig& rig, uint8_t code) {
    uint32_t last = 0;
    for (const HostFrame& frame : rig.tap->Frames())
        if (frame.message.at(0) == code) last = frame.time;
    return last;
}

const HostCall& Only(const RecordingHostSession& host, HostCall::Kind kind) {
    auto it = std::find_if(host.calls.begin(), host.calls.end(),
                           [kind](const HostCall& call) { return call.kind == kind; });
    return *it;
}

struct Plan {
    const char* name;
    void (Rig::*prepare)();
    uint8_t firstErase;
};

class HostSessionPlans : public testing::TestWithParam<Plan> {};

TEST_P(HostSessionPlans, HeldFromTheFirstEraseToTheVerdictAndClearedOnTheFinishPage) {
    Rig rig;
    (rig.*GetParam().prepare)();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_TRUE(rig.host.calls.empty()) << "held on the connect page";
    ASSERT_TRUE(rig.RunProgramming());
    ASSERT_TRUE(rig.Upgraded());

    const RecordingHostSession& host = rig.host;
    EXPECT_EQ(host.Summary(), "BPE");
    EXPECT_FALSE(host.Holding());
    EXPECT_LE(Only(host, HostCall::Begin).time, FirstFrame(rig, GetParam().firstErase));
    EXPECT_GE(Only(host, HostCall::End).time, LastFrame(rig, CmdReadCrc));
    // The progress is the whole run's: one scale, never falling back, moving through every
    // phase, and full at the verdict.
    uint32_t previous = 0;
    std::set<uint32_t> seen;
    for (const HostCall& call : host.calls) {
        if (call.kind != HostCall::Progress) continue;
        EXPECT_EQ(call.total, UpgradeSession::kProgressScale);
        EXPECT_GE(call.done, previous);
        previous = call.done;
        seen.insert(call.done);
    }
    EXPECT_GT(seen.size(), 5u) << "the figure moves in steps too coarse for a bar";
    const HostCall& last = host.calls[host.calls.size() - 2];
    EXPECT_EQ(last.kind, HostCall::Progress);
    EXPECT_EQ(last.done, UpgradeSession::kProgressScale);

    rig.ToFinishPage();
    EXPECT_EQ(host.Summary(), "BPEC");
}

INSTANTIATE_TEST_SUITE_P(Plans, HostSessionPlans,
                         testing::Values(Plan{"Full", &Rig::OldBootloader, CmdEraseFlash},
                                         Plan{"FirmwareOnly", &Rig::OlderFirmware, CmdEraseRange},
                                         Plan{"Resume", &Rig::AgentRunning, CmdEraseFlash}),
                         [](const testing::TestParamInfo<Plan>& info) { return info.param.name; });

TEST(HostSession, NothingToDoHoldsNothing) {
    Rig rig;
    rig.EverythingCurrent();
    ASSERT_TRUE(rig.RunWholeWizard());
    EXPECT_EQ(rig.host.Count(HostCall::Begin), 0);
    EXPECT_EQ(rig.host.Count(HostCall::Progress), 0);
}

TEST(HostSession, AFailedStepShowsTheFailureAndEndsTheRun) {
    Rig rig;
    rig.OlderFirmware();
    rig.device.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_EQ(rig.host.Summary(), "BPFE");
    EXPECT_FALSE(rig.host.Holding());
    rig.ToFinishPage();
    EXPECT_EQ(rig.host.Summary(), "BPFEC");
}

TEST(HostSession, CancelMidRunGivesTheHostBackWhatTheRunTook) {
    Rig rig;
    rig.OldBootloader();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.shell->PressNext();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.tap->Count(CmdProgramFlash) > 0; }, 60000));
    EXPECT_TRUE(rig.host.Holding());
    ASSERT_TRUE(rig.shell->PressCancel(true));
    rig.sheet.reset();  // as the program destroys the sheet when the modal run ends
    EXPECT_FALSE(rig.host.Holding());
    EXPECT_EQ(rig.host.Summary(), "BPE");
}

}  // namespace
}  // namespace hexlift::scenario
