// A full upgrade against a device that takes its time to come back after each jump (a crowded
// hub): the wizard keeps looking for it within the step's watchdog, identifies it, and only then
// erases; a device that never comes back ends the run as an erase failure.
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

constexpr uint32_t kNever = 0;

struct SlowReturn {
    const char* name;
    uint32_t returnMs;  // from each jump until the device enumerates; kNever: it does not
};

void PrintTo(const SlowReturn& c, std::ostream* os) {
    *os << c.name;
}

const SlowReturn kSlowReturns[] = {
    {"After300ms", 300}, {"After2s", 2000}, {"After10s", 10000},
    {"After20s", 20000}, {"Never", kNever},
};

bool IsErase(uint8_t code) {
    return code == CmdEraseFlash || code == CmdEraseRange;
}

class SlowReturnScenario : public ::testing::TestWithParam<SlowReturn> {};

TEST_P(SlowReturnScenario, ErasesOnlyOnceTheDeviceIsBackAndIdentified) {
    const SlowReturn& slow = GetParam();
    Rig rig;
    rig.OldBootloader();
    SimTiming timing = TypicalTiming();
    if (slow.returnMs == kNever)
        rig.device.AddFault({FaultKind::NoReturnAfterJump, CmdJumpToApp, 1});
    else
        timing.reenumerateMs = slow.returnMs;
    rig.device.SetTiming(timing);
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected(slow.returnMs + 10000));
    ASSERT_TRUE(rig.RunProgramming());
    CProgramming& page = rig.sheet->programmingPage;

    // Every erase the host wrote reached the device, and the phases after a jump erased only
    // after the device that came back had answered its identification.
    std::vector<uint8_t> written;
    for (const HostFrame& frame : rig.tap->Frames()) {
        uint8_t code = frame.message[0];
        if (code == CmdJumpToApp || code == CmdReadBootInfo || IsErase(code))
            written.push_back(code);
    }
    int erasesReceived = 0;
    for (uint8_t code : rig.CommandCodes()) erasesReceived += IsErase(code);
    int erasesWritten = 0;
    bool identifiedSinceJump = true;
    for (uint8_t code : written) {
        if (code == CmdJumpToApp) identifiedSinceJump = false;
        if (code == CmdReadBootInfo) identifiedSinceJump = true;
        if (IsErase(code)) {
            ++erasesWritten;
            EXPECT_TRUE(identifiedSinceJump);
        }
    }
    EXPECT_EQ(erasesWritten, erasesReceived);

    int jumps = rig.Count(CmdJumpToApp);
    rig.ToFinishPage();
    rig.loop.RunFor(2000);
    const std::string verdict = rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel);
    if (slow.returnMs == kNever) {
        EXPECT_EQ(rig.sheet->session.state(), ProgrammingStep::Failed);
        EXPECT_EQ(rig.Text(page, ids::programming::kStatus), "(Bootloader): Error");
        for (int id : ids::programming::kResults) EXPECT_EQ(rig.Text(page, id), "FAILED");
        EXPECT_EQ(erasesWritten, 1);
        EXPECT_EQ(verdict, "Sorry!\nThe upgrade was not successful.");
        EXPECT_EQ(rig.sheet->session.verdict().infoText,
                  "The was an error during the erase operation.\nMaybe the R-482-6 was "
                  "disconnected?\nPlease try it again.");
        EXPECT_EQ(rig.Count(CmdJumpToApp), jumps);  // the finish page starts nothing
        return;
    }
    EXPECT_EQ(rig.sheet->session.state(), ProgrammingStep::Done);
    EXPECT_EQ(rig.transcript.programmingStatus.back(), "3 of 3 (Firmware): Done");
    EXPECT_EQ(erasesWritten, 3);
    EXPECT_TRUE(rig.Upgraded());
    EXPECT_EQ(verdict, "Congratulations!\nThe upgrade was successful.");
    EXPECT_EQ(rig.Count(CmdJumpToApp), jumps + 1);
}

INSTANTIATE_TEST_SUITE_P(FullUpgrade, SlowReturnScenario, ::testing::ValuesIn(kSlowReturns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexlift::scenario
