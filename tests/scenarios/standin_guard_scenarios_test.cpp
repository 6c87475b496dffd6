// A build from the stand-ins, as the programs build it: the guard between the link and the HID
// backend, the notice on the shell. Without the permission no device is opened, however long the
// wizard waits; with it, or in a build from real releases, the upgrade runs as always.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pages/control_ids.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

constexpr const char* kConnectCaption = "R-482-6 Firmware Upgrader - Connect";

void SetAllowVariable(const char* value) {
#ifdef _WIN32
    _putenv_s(kAllowStandinVariable, value ? value : "");
#else
    if (value)
        setenv(kAllowStandinVariable, value, 1);
    else
        unsetenv(kAllowStandinVariable);
#endif
}

TEST(StandinGuard, OnlyTheValueOneAllows) {
    for (const char* value : {"0", "yes", "", "11"}) {
        SetAllowVariable(value);
        EXPECT_FALSE(StandinWritesAllowed()) << value;
    }
    SetAllowVariable(nullptr);
    EXPECT_FALSE(StandinWritesAllowed());
    SetAllowVariable("1");
    EXPECT_TRUE(StandinWritesAllowed());
    SetAllowVariable(nullptr);
}

TEST(StandinGuard, WithoutThePermissionTheDeviceIsNeverOpened) {
    SetAllowVariable(nullptr);
    Rig rig;
    rig.OldBootloader();
    rig.NewGuardedWizard(StandinWritesAllowed(), true);
    rig.ToConnectPage();
    EXPECT_EQ(rig.shell->Caption(), std::string(kConnectCaption) + " [STAND-IN FIRMWARE]");
    EXPECT_NE(rig.shell->NoticeText().find("It opens no device"), std::string::npos);
    EXPECT_NE(rig.shell->NoticeText().find("HEXLIFT_ALLOW_STANDIN_FIRMWARE=1"), std::string::npos);

    EXPECT_FALSE(rig.WaitConnected(120000));
    EXPECT_TRUE(rig.tap->Frames().empty());
    EXPECT_TRUE(rig.device.Commands().empty());
    EXPECT_FALSE(rig.FlashHolds(rig.sheet->link.FirmwareImage()));
    EXPECT_EQ(rig.Text(rig.sheet->connectPage, ids::connect::kStatusLabel),
              rig.transcript.connectStatus.front());
}

TEST(StandinGuard, WithThePermissionTheUpgradeRuns) {
    SetAllowVariable("1");
    Rig rig;
    rig.OldBootloader();
    rig.NewGuardedWizard(StandinWritesAllowed(), true);
    SetAllowVariable(nullptr);
    ASSERT_TRUE(rig.RunWholeWizard());
    EXPECT_TRUE(rig.Upgraded());
    EXPECT_NE(rig.shell->NoticeText().find("Writing to a device is allowed"), std::string::npos);
}

TEST(StandinGuard, ABuildFromRealReleasesShowsNothingAndNeedsNoPermission) {
    SetAllowVariable(nullptr);
    Rig rig;
    rig.OldBootloader();
    rig.NewGuardedWizard(false, false);
    rig.ToConnectPage();
    EXPECT_EQ(rig.shell->Caption(), kConnectCaption);
    EXPECT_EQ(rig.shell->NoticeText(), "");
    ASSERT_TRUE(rig.WaitConnected());
    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_TRUE(rig.Upgraded());
}

}  // namespace
}  // namespace hexlift::scenario
