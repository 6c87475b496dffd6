// The screenshot programs' shot list on the headless shell in virtual time: each run reaches every
// moment it names, and each shot shows the page it is named after. A shot that a change of the
// pages leaves unreachable fails here, without a screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/screenshots/shot_list.h"
#include "testkit/headless/headless_user.h"
#include "tests/scenarios/scenario_rig.h"

namespace hexlift::scenario {
namespace {

TEST(ShotListScenario, EveryRunReachesEachOfItsShotsOnItsPage) {
    for (const ShotRun& run : ShotRuns()) {
        Rig rig;
        PrepareDevice(rig.device, run.state);
        if (!run.plugged) rig.device.Unplug();
        rig.NewGuardedWizard(false, run.standinBuild);
        CHexliftSheet& sheet = *rig.sheet;
        const std::map<std::string, WizardPage*> pageOf = {
            {"welcome", &sheet.welcomePage},         {"welcome-expert", &sheet.welcomePage},
            {"information", &sheet.informationPage}, {"connect-waiting", &sheet.connectPage},
            {"connect", &sheet.connectPage},         {"standin", &sheet.connectPage},
            {"programming", &sheet.programmingPage}, {"programming-failed", &sheet.programmingPage},
            {"finish", &sheet.finishPage},           {"finish-failed", &sheet.finishPage},
        };
        HeadlessUser user(*rig.shell, rig.loop);
        std::vector<std::string> saved;
        ShotRig shots{user, rig.device, sheet, [&](const std::string& name) {
                          saved.push_back(name);
                          ASSERT_TRUE(pageOf.count(name)) << name;
                          EXPECT_EQ(rig.shell->CurrentPage(), pageOf.at(name)) << name;
                      }};
        rig.shell->Start();
        EXPECT_TRUE(run.play(shots))
            << "the run of " << run.shots.front() << " stopped after " << saved.size() << " shots";
        EXPECT_EQ(saved, run.shots);
    }
}

}  // namespace
}  // namespace hexlift::scenario
