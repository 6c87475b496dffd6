// Faults the reliability campaign found, each shown by the smallest run that shows it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

constexpr const char* kSucceeded = "Congratulations!\nThe upgrade was successful.";
constexpr const char* kNotSucceeded = "Sorry!\nThe upgrade was not successful.";

// The user does what the connect page says after a failed run: power on with SHIFT held, and
// starts the wizard again.
void PowerOnWithShiftAndStartAgain(Rig& rig) {
    rig.device.PowerOn(true);
    rig.loop.RunFor(2000);
    rig.NewWizard();
}

int Received(Rig& rig, uint8_t code, uint32_t since) {
    int n = 0;
    for (const CommandRecord& command : rig.device.Commands())
        n += command.code == code && command.time >= since;
    return n;
}

TEST(RegressionScenario, PowerLostWhileTheFirmwareWasWrittenIsNotTakenForACurrentDevice) {
    Rig rig;
    rig.OlderFirmware();
    // The info text, early in the image, is written; most of the firmware is not.
    rig.device.AddFault({FaultKind::CutPowerAfter, CmdProgramFlash, 100});
    ASSERT_TRUE(rig.RunWholeWizard());
    ASSERT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel), kNotSucceeded);
    PowerOnWithShiftAndStartAgain(rig);
    ASSERT_EQ(rig.device.InfoText(), "System=R482 Version=1.4_161207 Manufacturer=Quenzel");

    ASSERT_TRUE(rig.RunWholeWizard());
    EXPECT_EQ(rig.sheet->session.plan().kind, PlanKind::FirmwareOnly);
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel), kSucceeded);
    EXPECT_TRUE(rig.Upgraded());
    EXPECT_TRUE(rig.device.Conduct().empty());
}

struct AgentInFlash {
    const char* name;
    int verify;  // power fails right after this verification of the full upgrade
    const char* bootloader;
};

void PrintTo(const AgentInFlash& c, std::ostream* os) {
    *os << c.name;
}

class BootloaderWithTheAgentInFlash : public ::testing::TestWithParam<AgentInFlash> {};

// The agent's info text is in flash, but a bootloader answered, and it cannot rewrite itself: the
// plan is a full upgrade, which writes and starts the agent first (a resume would have the
// bootloader erase its own application area and be sent itself).
TEST_P(BootloaderWithTheAgentInFlash, IsUpgradedThroughTheAgentWrittenAgain) {
    const AgentInFlash& c = GetParam();
    Rig rig;
    rig.OldBootloader();
    rig.device.AddFault({FaultKind::CutPowerAfter, CmdReadCrc, c.verify});
    ASSERT_TRUE(rig.RunWholeWizard());
    PowerOnWithShiftAndStartAgain(rig);
    ASSERT_EQ(rig.device.Mode(), SimMode::Bootloader);
    ASSERT_THAT(rig.device.InfoText(), ::testing::HasSubstr("System=Bootloader_Agent"));

    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_EQ(rig.sheet->session.context.bootVersionText, c.bootloader);
    EXPECT_EQ(rig.sheet->session.plan().kind, PlanKind::Full);
    EXPECT_THAT(rig.Text(rig.sheet->connectPage, ids::connect::kInfoLabel),
                ::testing::HasSubstr("Upgrade bootloader to version:"));
    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_EQ(rig.transcript.programmingStatus.front(), "1 of 3 (Bootloader Agent): Erasing ...");
    rig.ToFinishPage();
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel), kSucceeded);
    EXPECT_TRUE(rig.Upgraded());
    EXPECT_TRUE(rig.device.Conduct().empty());
}

INSTANTIATE_TEST_SUITE_P(
    RegressionScenario, BootloaderWithTheAgentInFlash,
    ::testing::Values(AgentInFlash{"OldBootloaderAfterTheAgentWasWritten", 1, "1.1"},
                      AgentInFlash{"NewBootloaderAfterItWasWritten", 2, "1.2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegressionScenario, AStaleStepReplyReachingTheNextWizardNeitherCrashesNorEndsItsRun) {
    Rig rig;
    rig.OlderFirmware();
    // The verification's answer comes 20 s late, after the run has failed by its time-out.
    rig.device.AddFault({FaultKind::DelayReply, CmdReadCrc, 1, 20000});
    ASSERT_TRUE(rig.RunWholeWizard());
    ASSERT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel), kNotSucceeded);

    // The next wizard meets the late answers while it identifies the device, which holds the
    // whole firmware: only its verification's answer was late.
    rig.NewWizard();
    const uint32_t start = rig.loop.TickCount();
    rig.ToConnectPage();
    // The device answers in order: the connection waits for the late answers to go first.
    ASSERT_TRUE(rig.WaitConnected(60000));
    EXPECT_GT(rig.loop.TickCount(), start + 10000);
    EXPECT_EQ(rig.sheet->session.state(), ProgrammingStep::Idle);
    EXPECT_EQ(Received(rig, CmdProgramFlash, start), 0);
    rig.ToFinishPage();
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel),
              "Congratulations!\nUpgrade was not necessary.");
    EXPECT_TRUE(rig.Upgraded());
}

TEST(RegressionScenario, RepliesToRetransmittedIdentificationHoldThePageOnlyOnce) {
    Rig rig;
    rig.OlderFirmware();
    // The first answer is 1.5 s late; the answers to the retransmissions queue up behind it.
    rig.device.AddFault({FaultKind::DelayReply, CmdReadBootInfo, 1, 1500});
    rig.ToConnectPage();
    const uint32_t start = rig.loop.TickCount();
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_LE(rig.loop.TickCount() - start, 3000u);
    EXPECT_EQ(Received(rig, CmdReadFirmwareInfo, start), 1);
    EXPECT_EQ(rig.sheet->session.plan().kind, PlanKind::FirmwareOnly);
}

TEST(RegressionScenario, DuplicatedBatchRepliesEndTheProgramStepOnce) {
    Rig rig;
    rig.OlderFirmware();
    // Every batch is answered twice: the link runs ahead, and the late answers come after the
    // image has been sent completely.
    rig.device.AddFault({FaultKind::DuplicateReply, CmdProgramFlash, 0});
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    const uint32_t start = rig.loop.TickCount();
    ASSERT_TRUE(rig.RunProgramming(60000));
    EXPECT_LE(rig.loop.TickCount() - start, 30000u);
    rig.ToFinishPage();
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel), kSucceeded);
    EXPECT_TRUE(rig.Upgraded());
}

TEST(RegressionScenario, AJumpThatDidNotTakeEndsTheRunBeforeTheAgentIsSentTheFirmware) {
    Rig rig;
    rig.AgentRunning();
    // The cable is out from just after the bootloader's verification until after the jump.
    bool scheduled = false;
    auto unplugAroundTheJump = [&] {
        if (scheduled) return;
        for (const CommandRecord& command : rig.device.Commands()) {
            if (command.code != CmdReadCrc || command.mode != SimMode::Agent) continue;
            rig.loop.After(200, [&] { rig.device.Unplug(); });
            rig.loop.After(2000, [&] { rig.device.Plug(); });
            scheduled = true;
        }
    };
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    ASSERT_TRUE(rig.shell->PressNext());
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            unplugAroundTheJump();
            return rig.shell->Buttons().nextEnabled;
        },
        120000));
    EXPECT_EQ(rig.device.Mode(), SimMode::Agent);
    EXPECT_EQ(rig.Text(rig.sheet->programmingPage, ids::programming::kStatus), "(Firmware): Error");
    EXPECT_EQ(rig.sheet->session.verdict().infoText,
              "The was an error during the erase operation.\nMaybe the R-482-6 was "
              "disconnected?\nPlease try it again.");
    // The agent was neither told to erase the bootloader it had written nor sent the firmware.
    EXPECT_EQ(rig.Count(CmdEraseFlash), 1);
    EXPECT_TRUE(rig.device.Conduct().empty());
}

TEST(RegressionScenario, AFirmwareThatCannotBeConfirmedIsWrittenAgain) {
    Rig rig;
    rig.EverythingCurrent();
    // The device's answers to the firmware check all arrive corrupted.
    for (int k = 1; k <= 4; ++k) rig.device.AddFault({FaultKind::CorruptReply, CmdReadCrc, k});
    rig.ToConnectPage();
    const uint32_t start = rig.loop.TickCount();
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_LE(rig.loop.TickCount() - start, 3000u);
    EXPECT_EQ(rig.sheet->session.plan().kind, PlanKind::FirmwareOnly);
    ASSERT_TRUE(rig.RunProgramming());
    rig.ToFinishPage();
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel), kSucceeded);
    EXPECT_TRUE(rig.Upgraded());
}

}  // namespace
}  // namespace hexlift::scenario
