// The user's acts between two runs: a device put right stays right for the next run.
#include "tests/campaign/run_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/bootloader_link.h"

namespace hexlift::campaign {
namespace {

// The user closes the wizard while the device still erases, and the power cut scripted for the
// end of that erase has not come yet: healed before it, the device would go dark under the next
// run, which would wait for it without end.
TEST(CampaignHeal, ComesAfterTheWorkThatTheDeviceWasStillDoing) {
    scenario::Rig rig;
    rig.OlderFirmware();
    SimTiming slowErase = TypicalTiming();
    slowErase.erasePageUs = 60000;  // the firmware's range: about 1.5 s
    rig.device.SetTiming(slowErase);
    rig.device.AddFault({FaultKind::CutPowerAfter, CmdEraseRange, 1});
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    rig.shell->PressNext();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Count(CmdEraseRange) == 1; }, 5000));
    ASSERT_GT(rig.device.WorkLeftMs(), 1000u);
    rig.NewWizard();

    std::vector<uint64_t> scheduled;
    EXPECT_EQ(Heal(rig, scheduled), SimMode::Bootloader);
    EXPECT_EQ(rig.device.WorkLeftMs(), 0u);
    const RunResult rerun = DriveWizard(rig, {});
    EXPECT_EQ(rerun.overrun, "");
    EXPECT_TRUE(rerun.Succeeded()) << Summary(rerun);
    EXPECT_TRUE(rerun.upgradedAfter);
}

}  // namespace
}  // namespace hexlift::campaign
