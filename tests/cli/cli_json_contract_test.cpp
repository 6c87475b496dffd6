// The JSON lines against their description in the manual page: every line of a full upgrade, of
// failures and of a stop carries the stamp, names a described event and has no member the page
// does not describe for it; the verdict's exit status is the one the command ends with, and a
// progress line never repeats the one before it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "cli/cli_options.h"
#include "device/device_facts.h"
#include "sim/sim_scenarios.h"
#include "tests/cli/cli_rig.h"

namespace hexlift::cli_test {
namespace {

using nlohmann::json;

// Event name -> its described members, from the JSON OUTPUT section; "" holds those of every
// line.
std::map<std::string, std::set<std::string>> DescribedEvents() {
    std::ifstream page(HEXLIFT_MAN_PAGE);
    std::map<std::string, std::set<std::string>> events;
    const std::regex subsection(R"re(^\.SS "?([^"]+)"?$)re");
    const std::regex member(R"(^\.B (\w+)$)");
    bool inSection = false;
    bool memberNext = false;
    std::string event;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH", 0) == 0) inSection = line == ".SH \"JSON OUTPUT\"";
        if (!inSection) continue;
        std::smatch match;
        if (std::regex_match(line, match, subsection)) {
            event = match[1] == "Every line" ? "" : std::string(match[1]);
            events[event];
        } else if (memberNext && std::regex_match(line, match, member)) {
            events[event].insert(match[1]);
        }
        memberNext = line == ".TP" || line == ".TQ";
    }
    return events;
}

struct JsonRun {
    const char* name;
    std::function<void(CliRig&)> prepare;
    std::vector<std::string> arguments;
    int exit;
    const char* verdict;  // the verdict line's, or null for an error line
};

TEST(CliJson, EveryLineIsDescribed) {
    const auto described = DescribedEvents();
    ASSERT_TRUE(described.count(""));
    ASSERT_EQ(described.at(""), (std::set<std::string>{"schema", "event", "ms"}));
    const JsonRun runs[] = {
        {"full upgrade",
         [](CliRig& rig) { PrepareDevice(rig.device, StartingState::OldBootloader); },
         {"upgrade", "--yes", "--json"},
         exitcode::kDone,
         "upgraded"},
        {"nothing to do",
         [](CliRig& rig) { PrepareDevice(rig.device, StartingState::EverythingCurrent); },
         {"upgrade", "--yes", "--json"},
         exitcode::kDone,
         "nothing-to-do"},
        {"no answer while programming",
         [](CliRig& rig) {
             PrepareDevice(rig.device, StartingState::OlderFirmware);
             rig.device.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
         },
         {"upgrade", "--yes", "--json"},
         exitcode::kFailed,
         "failed"},
        {"removed while programming",
         [](CliRig& rig) {
             PrepareDevice(rig.device, StartingState::OlderFirmware);
             rig.loop.After(4000, [&rig] { rig.device.Unplug(); });
         },
         {"upgrade", "--yes", "--json"},
         exitcode::kFailed,
         "failed"},
        {"no device",
         [](CliRig& rig) { rig.device.Unplug(); },
         {"status", "--json"},
         exitcode::kNoDevice,
         nullptr},
        {"status",
         [](CliRig& rig) { PrepareDevice(rig.device, StartingState::AgentRunning); },
         {"status", "--json"},
         exitcode::kDone,
         nullptr},
    };
    std::set<std::string> seen;
    for (const JsonRun& run : runs) {
        SCOPED_TRACE(run.name);
        CliRig rig;
        run.prepare(rig);
        rig.loop.RunFor(1000);  // a device that was powered on has enumerated
        ASSERT_EQ(rig.Run(run.arguments), run.exit) << rig.err.str();
        const std::vector<json> events = rig.JsonEvents();
        ASSERT_FALSE(events.empty());
        int64_t ms = 0;
        json lastProgress;
        for (const json& line : events) {
            SCOPED_TRACE(line.dump());
            EXPECT_EQ(line.at("schema"), 1);
            const std::string event = line.at("event");
            seen.insert(event);
            ASSERT_TRUE(described.count(event)) << "an event the page does not describe";
            for (const auto& [key, value] : line.items())
                EXPECT_TRUE(described.at("").count(key) || described.at(event).count(key))
                    << "member " << key << " of " << event << " is not described";
            EXPECT_GE(line.at("ms").get<int64_t>(), ms);
            ms = line.at("ms");
            if (event == "progress") {
                json moved = line;
                moved.erase("ms");
                EXPECT_NE(moved, lastProgress) << "a progress line repeats the one before";
                lastProgress = moved;
            }
        }
        const json& last = events.back();
        if (run.verdict) {
            EXPECT_EQ(last.at("event"), "verdict");
            EXPECT_EQ(last.at("verdict"), run.verdict);
            EXPECT_EQ(last.at("exit"), run.exit);
            EXPECT_EQ(last.at("report"), rig.Reports()[0].string());
        } else if (run.exit != exitcode::kDone) {
            EXPECT_EQ(last.at("event"), "error");
            EXPECT_EQ(last.at("exit"), run.exit);
        }
    }
    for (const char* event : {"device", "plan", "phase", "step", "progress", "jump", "back",
                              "removed", "verdict", "error"})
        EXPECT_TRUE(seen.count(event)) << event << " was never printed";
}

// The versions after a run are what the session knows: the new ones once written and verified,
// the old ones where nothing was written over them.
TEST(CliJson, VersionsAfterTheRun) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed writing the agent" : "upgraded");
        CliRig rig;
        PrepareDevice(rig.device, StartingState::OldBootloader);
        if (fails) rig.device.AddFault({FaultKind::DropReply, CmdProgramFlash, 0});
        rig.Run({"upgrade", "--yes", "--json"});
        const std::vector<json> events = rig.JsonEvents();
        const json& plan = events.at(1);
        const json& verdict = events.back();
        ASSERT_EQ(plan.at("event"), "plan");
        ASSERT_EQ(verdict.at("event"), "verdict");
        EXPECT_EQ(verdict.at("bootloaderBefore"), "1.1");
        EXPECT_EQ(verdict.at("firmwareBefore"), plan.at("firmware"));
        EXPECT_EQ(verdict.at("bootloaderAfter"), fails ? json("1.1") : plan.at("bootloaderTo"));
        if (!fails) {
            EXPECT_EQ(verdict.at("firmwareAfter"), plan.at("firmwareTo"));
        }
    }
}

}  // namespace
}  // namespace hexlift::cli_test
