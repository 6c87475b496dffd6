// The progress line on a terminal, at the widths people have: every drawing fits within the
// width, is drawn again at least four times in every second of the run (through the waits for
// the device as well), its percent never falls back and never reads 100 before the verdict,
// which takes the line's place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "cli/cli_options.h"
#include "sim/sim_scenarios.h"
#include "tests/cli/cli_rig.h"

namespace hexlift::cli_test {
namespace {

// The drawings of the line, in order, without their colour.
std::vector<std::string> Drawings(const std::string& out) {
    const std::string text = std::regex_replace(out, std::regex("\x1b\\[[0-9;]*m"), "");
    std::vector<std::string> drawings;
    for (size_t at = text.find("\r\x1b[K"); at != std::string::npos;) {
        const size_t from = at + 4;
        at = text.find("\r\x1b[K", from);
        std::string drawing = text.substr(from, at == std::string::npos ? at : at - from);
        drawing = drawing.substr(0, drawing.find('\n'));
        if (!drawing.empty()) drawings.push_back(drawing);
    }
    return drawings;
}

TEST(CliTerminal, TheLineFitsAndTicksThroughTheWholeRun) {
    for (const int columns : {50, 120}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        CliRig rig;
        rig.outIsTerminal = true;
        rig.columns = columns;
        PrepareDevice(rig.device, StartingState::OldBootloader);
        rig.loop.RunFor(1000);
        ASSERT_EQ(rig.Run({"upgrade", "--yes"}), exitcode::kDone) << rig.err.str();

        const std::regex measured(R"((\d+)%  (\d+:\d\d))");
        std::map<std::string, int> perSecond;
        int percent = 0;
        bool waited = false;
        for (const std::string& drawing : Drawings(rig.out.str())) {
            SCOPED_TRACE(drawing);
            EXPECT_LT(drawing.size(), size_t(columns));
            std::smatch match;
            if (!std::regex_search(drawing, match, measured)) continue;
            EXPECT_GE(std::stoi(match[1]), percent);
            EXPECT_LT(std::stoi(match[1]), 100);
            percent = std::stoi(match[1]);
            ++perSecond[match[2]];
            waited |= drawing.find("restarting") != std::string::npos ||
                      drawing.find("start again") != std::string::npos;
        }
        EXPECT_TRUE(waited) << "the wait after a jump is not named";
        ASSERT_GT(perSecond.size(), 10u);
        // The first and the last second are partly outside the run.
        for (auto second = std::next(perSecond.begin()); second != std::prev(perSecond.end());
             ++second)
            EXPECT_GE(second->second, 4) << "at " << second->first;
        EXPECT_THAT(rig.out.str(),
                    ::testing::HasSubstr("\r\x1b[KCongratulations! The upgrade was successful."));
    }
}

// --wait on a terminal says that it waits and how long is left, as often.
TEST(CliTerminal, TheWaitForTheDeviceTicks) {
    CliRig rig;
    rig.outIsTerminal = true;
    rig.columns = 80;
    rig.device.Unplug();
    ASSERT_EQ(rig.Run({"status", "--wait", "3"}), exitcode::kNoDevice);
    std::map<std::string, int> perSecond;
    for (const std::string& drawing : Drawings(rig.out.str())) perSecond[drawing]++;
    for (const char* second :
         {"waiting for the R-482-6, 0 s of 3", "waiting for the R-482-6, 1 s of 3",
          "waiting for the R-482-6, 2 s of 3"})
        EXPECT_GE(perSecond[second], 4) << second;
}

}  // namespace
}  // namespace hexlift::cli_test
