// Each upgrade plan from the device state that calls for it, through the whole wizard.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pages/control_ids.h"
#include "pages/welcome_page.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr const char* kConnected = "Perfect! Your R-482-6 is now successfully connected.";
constexpr const char* kRunning =
    "Your R-482-6 was restarted and is now up and running.\n Have a lot of fun!";
constexpr Colour kGreen = Rgb(59, 187, 8);

struct Plan {
    const char* name;
    void (Rig::*prepare)();  // the device's starting state
    bool expertMode;
    const char* connectInfo;
    bool firmwareOnly;
    bool resumeAgent;
    // The status prefix of each phase; none where the programming page is skipped.
    std::vector<std::string> phases;
    // The commands the device received. Where the plan programs, each run of one command (the
    // program batches, a retransmission) stands once; jumps each stand on their own.
    std::vector<uint8_t> commands;
};

void PrintTo(const Plan& plan, std::ostream* os) {
    *os << plan.name;
}

// The agent is erased by range (bootloader 1.1), the bootloader by the agent's whole erase, the
// firmware by range again under the new bootloader 1.2.
const std::vector<uint8_t> kFullUpgradeCommands = {1, 6, 1, 6, 11, 4,  5, 1, 6,
                                                   2, 4, 5, 1, 6,  11, 4, 5};
const std::vector<std::string> kFullUpgradePhases = {
    "1 of 3 (Bootloader Agent): ", "2 of 3 (Bootloader): ", "3 of 3 (Firmware): "};

const Plan kPlans[] = {
    {"FullUpgradeFromBootloader11", &Rig::OldBootloader, false,
     "Current bootloader version:\t\t1.1\nCurrent firmware version:\t\t1.3_150320"
     "\n\nUpgrade bootloader to version:\t1.2\nUpgrade firmware to version:\t\t1.4_161207"
     "\n\n\n\n\n\nPlease press 'Next' to perform the upgrade.",
     false, false, kFullUpgradePhases, kFullUpgradeCommands},
    {"FirmwareOnlyWithCurrentBootloader",
     &Rig::OlderFirmware,
     false,
     "Current bootloader version:\t\t1.2\nCurrent firmware version:\t\t1.3_150320"
     "\n\nUpgrade firmware to version:\t\t1.4_161207"
     "\n\n\nNote: You are already running the latest bootloader.\nOnly firmware needs to be "
     "upgraded.\n\n\nPlease press 'Next' to perform the upgrade.",
     true,
     false,
     {"1 of 1 (Firmware): "},
     {1, 6, 1, 6, 11, 4, 5}},
    // The agent cannot erase by range; the bootloader it writes can.
    {"ResumeWhenTheAgentRuns",
     &Rig::AgentRunning,
     false,
     "Unfinished bootloader upgrade detected!\nDevice is running the Bootloader Agent "
     "image!\n\n\n\n\n\n\n\nPlease press 'Next' to resume the upgrade.",
     false,
     true,
     {"1 of 2 (Bootloader): ", "2 of 2 (Firmware): "},
     {1, 6, 1, 6, 2, 4, 5, 1, 6, 11, 4, 5}},
    // The device's CRC confirms the firmware before nothing is written.
    {"NothingToDoSkipsTheProgrammingPage",
     &Rig::EverythingCurrent,
     false,
     "Current bootloader version:\t\t1.2\nCurrent firmware version:\t\t1.4_161207"
     "\n\n\n\n\nNote: The upgrade is not necessary because you are already running "
     "\nthe latest bootloader and firmware.\n\n\nPlease press 'Next' to exit and restart "
     "your R-482-6.",
     false,
     false,
     {},
     {1, 6, 4, 5}},
    {"ExpertModeForcesAFullUpgradeOfACurrentDevice", &Rig::EverythingCurrent, true,
     "Current bootloader version:\t\t1.2\nCurrent firmware version:\t\t1.4_161207"
     "\n\nUpgrade bootloader to version:\t1.2\nUpgrade firmware to version:\t\t1.4_161207"
     "\n\n\n\n\n\nPlease press 'Next' to perform the upgrade.",
     false, false, kFullUpgradePhases, kFullUpgradeCommands},
};

// Each phase's statuses, one after the other.
std::vector<std::string> Statuses(const std::vector<std::string>& phases) {
    std::vector<std::string> all;
    for (const std::string& prefix : phases)
        for (const char* activity : {"Erasing ...", "Programming ...", "Verifying ...", "Done"})
            all.push_back(prefix + activity);
    return all;
}

// The commands with each run of one command, jumps apart, as one.
std::vector<uint8_t> Runs(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> runs;
    for (uint8_t code : codes)
        if (code != 3 && (runs.empty() || code != runs.back() || code == 5)) runs.push_back(code);
    return runs;
}

class PlanScenario : public ::testing::TestWithParam<Plan> {};

TEST_P(PlanScenario, RunsThroughTheWholeWizard) {
    const Plan& plan = GetParam();
    Rig rig;
    (rig.*plan.prepare)();
    if (plan.expertMode) {
        rig.shell->Start();
        rig.shell->ClickAt(kExpertSpot.CentreX(), kExpertSpot.CentreY(), true);
        EXPECT_TRUE(rig.sheet->session.context.expertMode);
        rig.shell->PressNext();
        rig.shell->Click(ids::information::kConfirmCheck);
        rig.shell->PressNext();
    } else {
        rig.ToConnectPage();
    }
    ASSERT_TRUE(rig.WaitConnected());
    CHexliftSheet& sheet = *rig.sheet;
    EXPECT_EQ(rig.Text(sheet.connectPage, ids::connect::kStatusLabel), kConnected);
    EXPECT_EQ(rig.shell->TextColour(sheet.connectPage, ids::connect::kStatusLabel), kGreen);
    EXPECT_EQ(rig.Text(sheet.connectPage, ids::connect::kInfoLabel), plan.connectInfo);
    EXPECT_EQ(sheet.session.plan().kind == PlanKind::FirmwareOnly, plan.firmwareOnly);
    EXPECT_EQ(sheet.session.plan().kind == PlanKind::Resume, plan.resumeAgent);

    if (plan.phases.empty()) {
        rig.ToFinishPage();
        EXPECT_EQ(rig.shell->CurrentPage(), &sheet.finishPage);
        EXPECT_THAT(rig.shell->Activations(),
                    ElementsAre(ids::welcome::kDialog, ids::information::kDialog,
                                ids::connect::kDialog, ids::finish::kDialog));
        EXPECT_EQ(rig.Text(sheet.finishPage, ids::finish::kVerdictLabel),
                  "Congratulations!\nUpgrade was not necessary.");
        EXPECT_EQ(rig.Text(sheet.finishPage, ids::finish::kHintLabel), kRunning);
        rig.loop.RunFor(100);
        EXPECT_THAT(rig.CommandCodes(), ElementsAreArray(plan.commands));
        EXPECT_TRUE(rig.shell->PressFinish());
        EXPECT_TRUE(rig.shell->Finished());
        return;
    }

    ASSERT_TRUE(rig.RunProgramming());
    EXPECT_EQ(rig.transcript.programmingStatus, Statuses(plan.phases));
    EXPECT_EQ(rig.Text(sheet.programmingPage, ids::programming::kClosingMessage),
              "Upgrade was successful. Please press 'Next' to finish the update and start your "
              "R-482-6.");
    for (int id : ids::programming::kResults) {
        EXPECT_EQ(rig.Text(sheet.programmingPage, id), "OK");
        EXPECT_EQ(rig.shell->TextColour(sheet.programmingPage, id), kGreen);
    }
    // A jump between each two phases; the last one comes from the finish page.
    const int phaseCount = int(plan.phases.size());
    EXPECT_EQ(rig.Count(5), phaseCount - 1);
    rig.ToFinishPage();
    EXPECT_EQ(rig.Text(sheet.finishPage, ids::finish::kVerdictLabel),
              "Congratulations!\nThe upgrade was successful.");
    EXPECT_EQ(rig.Text(sheet.finishPage, ids::finish::kHintLabel), kRunning);
    rig.loop.RunFor(100);
    EXPECT_EQ(rig.Count(5), phaseCount);
    EXPECT_THAT(Runs(rig.CommandCodes()), ElementsAreArray(plan.commands));
    EXPECT_TRUE(rig.Upgraded());
    EXPECT_TRUE(rig.device.Conduct().empty());
}

INSTANTIATE_TEST_SUITE_P(Device, PlanScenario, ::testing::ValuesIn(kPlans),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexlift::scenario
