// Each upgrade plan from the device state that calls for it, through the whole wizard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr const char* kConnected = "Perfect! Your R-482-6 is now successfully connected.";
constexpr const char* kRunning =
    "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!";

std::vector<std::string> PhaseStatuses(const std::string& prefix) {
    return {prefix + "Erasing ...", prefix + "Programming ...", prefix + "Verifying ...",
            prefix + "Done"};
}

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PlanScenario, FullUpgradeFromBootloader11) {
    Rig rig;
    rig.OldBootloader();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    CHexliftSheet& sheet = *rig.sheet;
    EXPECT_EQ(rig.Text(sheet.connectPage, 1007), kConnected);
    EXPECT_EQ(rig.frame->TextColour(sheet.connectPage, 1007), Rgb(59, 187, 8));
    EXPECT_EQ(rig.Text(sheet.connectPage, 1009),
              "Current bootloader version:\t\t1.1\nCurrent firmware version:\t\t1.3_150320"
              "\n\nUpgrade bootloader to version:\t1.2\nUpgrade firmware to version:\t\t1.4_161207"
              "\n\n\n\n\n\nPlease press 'Next' to perform the upgrade.");
    EXPECT_FALSE(sheet.context.firmwareOnly);
    EXPECT_FALSE(sheet.context.resumeAgent);

    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_EQ(
        rig.transcript.programmingStatus,
        Concat({PhaseStatuses("1 of 3 (Bootloader Agent): "),
                PhaseStatuses("2 of 3 (Bootloader): "), PhaseStatuses("3 of 3 (Firmware): ")}));
    EXPECT_EQ(rig.Text(sheet.programmingPage, 1022),
              "Upgrade was successful. Please press 'Next' to finish the update and start your "
              "R-482-6.");
    for (int id : {1018, 1019, 1020}) {
        EXPECT_EQ(rig.Text(sheet.programmingPage, id), "OK");
        EXPECT_EQ(rig.frame->TextColour(sheet.programmingPage, id), Rgb(59, 187, 8));
    }
    rig.ToFinishPage();
    EXPECT_EQ(rig.Text(sheet.finishPage, 1023), "Congratulations!\nThe upgrade was successful.");
    EXPECT_EQ(rig.Text(sheet.finishPage, 1024), kRunning);
    rig.loop.RunFor(100);

    // The agent is erased by range (bootloader 1.1), the bootloader by the agent's whole erase,
    // the firmware by range again under the new bootloader 1.2.
    std::vector<uint8_t> codes = rig.CommandCodes();
    std::vector<uint8_t> phases;
    for (uint8_t code : codes)
        if (code != 3 && (phases.empty() || code != phases.back() || code == 5))
            phases.push_back(code);
    EXPECT_THAT(phases, ElementsAreArray(std::vector<uint8_t>{1, 6, 1, 6, 11, 4, 5, 1, 6, 2, 4, 5,
                                                              1, 6, 11, 4, 5}));
    EXPECT_EQ(rig.Count(5), 3);  // two between phases, one from the finish page
    EXPECT_TRUE(rig.Upgraded());
    EXPECT_TRUE(rig.device.Conduct().empty());
}

TEST(PlanScenario, FirmwareOnlyWithCurrentBootloader) {
    Rig rig;
    rig.OlderFirmware();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    CHexliftSheet& sheet = *rig.sheet;
    EXPECT_EQ(rig.Text(sheet.connectPage, 1009),
              "Current bootloader version:\t\t1.2\nCurrent firmware version:\t\t1.3_150320"
              "\n\nUpgrade firmware to version:\t\t1.4_161207"
              "\n\n\nNote: You are already running the latest bootloader.\nOnly firmware needs to "
              "be upgraded.\n\n\nPlease press 'Next' to perform the upgrade.");
    EXPECT_TRUE(sheet.context.firmwareOnly);
    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_EQ(rig.transcript.programmingStatus, PhaseStatuses("1 of 1 (Firmware): "));
    EXPECT_EQ(rig.Count(5), 0);
    rig.ToFinishPage();
    rig.loop.RunFor(100);
    EXPECT_EQ(rig.Count(5), 1);
    EXPECT_TRUE(rig.FlashHolds(sheet.link.firmwareImage));
    EXPECT_TRUE(rig.device.Conduct().empty());
}

TEST(PlanScenario, ResumeWhenTheAgentRuns) {
    Rig rig;
    rig.AgentRunning();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    CHexliftSheet& sheet = *rig.sheet;
    EXPECT_EQ(rig.Text(sheet.connectPage, 1009),
              "Unfinished bootloader upgrade detected!\nDevice is running the Bootloader Agent "
              "image!\n\n\n\n\n\n\n\nPlease press 'Next' to resume the upgrade.");
    EXPECT_TRUE(sheet.context.resumeAgent);
    EXPECT_FALSE(sheet.context.firmwareOnly);
    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_EQ(rig.transcript.programmingStatus, Concat({PhaseStatuses("1 of 2 (Bootloader): "),
                                                        PhaseStatuses("2 of 2 (Firmware): ")}));
    EXPECT_EQ(rig.Count(5), 1);
    rig.ToFinishPage();
    rig.loop.RunFor(100);
    EXPECT_EQ(rig.Count(5), 2);
    EXPECT_TRUE(rig.Upgraded());
    EXPECT_TRUE(rig.device.Conduct().empty());
}

TEST(PlanScenario, NothingToDoSkipsTheProgrammingPage) {
    Rig rig;
    rig.EverythingCurrent();
    rig.ToConnectPage();
    ASSERT_TRUE(rig.WaitConnected());
    CHexliftSheet& sheet = *rig.sheet;
    EXPECT_EQ(rig.Text(sheet.connectPage, 1009),
              "Current bootloader version:\t\t1.2\nCurrent firmware version:\t\t1.4_161207"
              "\n\n\n\n\nNote: The upgrade is not necessary because you are already running "
              "\nthe latest bootloader and firmware.\n\n\nPlease press 'Next' to exit and restart "
              "your R-482-6.");
    EXPECT_FALSE(sheet.context.firmwareOnly);
    EXPECT_FALSE(sheet.context.resumeAgent);
    rig.ToFinishPage();
    EXPECT_EQ(rig.frame->CurrentPage(), &sheet.finishPage);
    EXPECT_THAT(rig.frame->Activations(), ElementsAre(102, 107, 108, 110));
    EXPECT_EQ(rig.Text(sheet.finishPage, 1023), "Congratulations!\nUpgrade was not necessary.");
    EXPECT_EQ(rig.Text(sheet.finishPage, 1024), kRunning);
    rig.loop.RunFor(100);
    // The device's CRC confirms the firmware before nothing is written.
    EXPECT_THAT(rig.CommandCodes(), ElementsAre(1, 6, 4, 5));
    EXPECT_TRUE(rig.frame->PressFinish());
    EXPECT_TRUE(rig.frame->Finished());
}

TEST(PlanScenario, ExpertModeForcesAFullUpgradeOfACurrentDevice) {
    Rig rig;
    rig.EverythingCurrent();
    rig.frame->Start();
    rig.frame->ClickAt(418, 250, true);
    EXPECT_TRUE(rig.sheet->context.expertMode);
    rig.frame->PressNext();
    rig.frame->Click(1004);
    rig.frame->PressNext();
    ASSERT_TRUE(rig.WaitConnected());
    EXPECT_FALSE(rig.sheet->context.firmwareOnly);
    EXPECT_FALSE(rig.sheet->context.resumeAgent);
    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_EQ(rig.transcript.programmingStatus.front(), "1 of 3 (Bootloader Agent): Erasing ...");
    EXPECT_EQ(rig.transcript.programmingStatus.back(), "3 of 3 (Firmware): Done");
    EXPECT_TRUE(rig.Upgraded());
}

}  // namespace
}  // namespace hexlift::scenario
