// What a user does in the middle of a run: answers No to Cancel, or loses power and starts over.
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

// The user-interface thread never blocks during a run: the exit question comes at once at any
// moment, also in the waits between phases, and the run goes on while it is open.
TEST(InterruptionScenario, NoWaitOfARunHoldsTheUserBack) {
    Rig rig;
    rig.OldBootloader();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.shell->PressNext();
    // Escape every 800 ms, as a user pressing it again and again, each answered No; each press
    // must be taken when it is made.
    std::vector<uint64_t> asked;
    const int presses = rig.loop.StartTimer(800, [&] {
        asked.push_back(rig.loop.Now());
        EXPECT_TRUE(rig.shell->PressCancel(false));
    });
    ASSERT_TRUE(rig.RunUntil([&] { return rig.shell->Buttons().nextEnabled; }, 200000));
    rig.loop.StopTimer(presses);
    ASSERT_GT(asked.size(), 20u);
    for (size_t i = 1; i < asked.size(); ++i) EXPECT_EQ(asked[i] - asked[i - 1], 800u) << i;
    EXPECT_EQ(rig.shell->Questions().size(), asked.size());
    EXPECT_EQ(rig.sheet->session.verdict().kind, VerdictKind::Upgraded);
    EXPECT_TRUE(rig.Upgraded());
}

TEST(InterruptionScenario, CancelAnsweredNoDuringProgrammingChangesNothing) {
    Rig rig;
    rig.OldBootloader();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.shell->PressNext();
    CProgramming& page = rig.sheet->programmingPage;
    ASSERT_TRUE(
        rig.RunUntil([&] { return rig.sheet->session.phase() == ImageSlot::Bootloader; }, 60000));
    ASSERT_TRUE(rig.RunUntil(
        [&] { return rig.sheet->session.state() == ProgrammingStep::Programming; }, 60000));
    std::string status = rig.Text(page, ids::programming::kStatus);
    EXPECT_TRUE(rig.shell->PressCancel(false));
    ASSERT_EQ(rig.shell->Questions().size(), 1u);
    EXPECT_EQ(rig.shell->Questions()[0].text, "Do you really want to exit?");
    EXPECT_EQ(rig.shell->Questions()[0].caption, "Exit");
    EXPECT_EQ(rig.shell->CurrentPage(), &page);
    EXPECT_EQ(rig.Text(page, ids::programming::kStatus), status);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.shell->Buttons().nextEnabled; }, 200000));
    EXPECT_EQ(rig.sheet->session.state(), ProgrammingStep::Done);
    EXPECT_TRUE(rig.Upgraded());
}

TEST(InterruptionScenario, CancelAnsweredYesEndsTheRunAndStopsTheWorker) {
    Rig rig;
    rig.OlderFirmware();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.shell->PressNext();
    ASSERT_TRUE(rig.RunUntil(
        [&] { return rig.sheet->session.state() == ProgrammingStep::Programming; }, 60000));
    EXPECT_TRUE(rig.shell->PressCancel(true));
    EXPECT_TRUE(rig.shell->Ended());
    uint32_t cancelled = rig.loop.TickCount();
    rig.sheet.reset();  // the tear-down: pages, then the link with its worker
    EXPECT_EQ(rig.loop.LiveWorkers(), 0);
    EXPECT_EQ(rig.loop.TickCount() - cancelled, 1000u);
    size_t sent = rig.device.Commands().size();
    rig.loop.RunFor(60000);
    EXPECT_EQ(rig.device.Commands().size(), sent);
}

TEST(InterruptionScenario, PowerLossInTheBootloaderPhaseIsMendedByASecondRun) {
    Rig rig;
    rig.OldBootloader();
    // Power fails halfway through the agent's writing of the new bootloader.
    rig.device.AddFault({FaultKind::CutPowerAfter, CmdProgramFlash, 200, 0, 5});
    ASSERT_TRUE(rig.RunWholeWizard());
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel),
              "Sorry!\nThe upgrade was not successful.");
    EXPECT_FALSE(rig.Upgraded());

    // The user does what the instructions say: power on with SHIFT held, run the wizard again.
    rig.device.PowerOn(true);
    rig.loop.RunFor(2000);
    EXPECT_EQ(rig.device.Mode(), SimMode::Agent);
    rig.NewWizard();
    ASSERT_TRUE(rig.RunWholeWizard());
    EXPECT_EQ(rig.sheet->session.plan().kind, PlanKind::Resume);
    EXPECT_EQ(rig.Text(rig.sheet->finishPage, ids::finish::kVerdictLabel),
              "Congratulations!\nThe upgrade was successful.");
    EXPECT_TRUE(rig.Upgraded());
}

}  // namespace
}  // namespace hexlift::scenario
