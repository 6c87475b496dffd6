// Whole upgrades from the command line against the device as a Linux kernel presents it, as the
// kernel test's guest showed: after a jump the new enumeration's node may carry the name of the
// one before (the host had closed the old node before the disconnect, so its name was free), and
// it refuses this user until udev has applied the rules: 135 to 930 ms there. Neither may cost a
// run its device.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_options.h"
#include "device/device_facts.h"
#include "images/hex_image.h"
#include "sim/sim_scenarios.h"
#include "tests/cli/cli_rig.h"

namespace hexlift::cli_test {
namespace {

struct KernelWay {
    const char* name;
    bool sameNodeName;
    uint32_t accessAfterMs;
    bool chooseDevice;  // --device with the path the device had before its first jump
};

void PrintTo(const KernelWay& way, std::ostream* os) {
    *os << way.name;
}

class CliKernelWays : public ::testing::TestWithParam<KernelWay> {};

// The report's lines that say the device answered again after a jump.
size_t ReturnsAfterJumps(const std::string& report) {
    std::istringstream lines(report);
    size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("] back      the device answered ") != std::string::npos &&
            line.find(" ms after the jump") != std::string::npos)
            ++count;
    return count;
}

TEST_P(CliKernelWays, FullUpgradeComesThroughBothJumps) {
    const KernelWay& way = GetParam();
    CliRig rig;
    PrepareDevice(rig.device, StartingState::OldBootloader);
    rig.device.SetTiming(TypicalTiming());
    rig.device.SetSameNodeName(way.sameNodeName);
    rig.device.SetAccessAfterMs(way.accessAfterMs);
    rig.loop.RunFor(1000);  // the device as it waits: its node has been given to the user
    std::vector<std::string> arguments{"upgrade", "--yes"};
    if (way.chooseDevice) {
        ASSERT_TRUE(rig.device.Presence());
        arguments.insert(arguments.end(), {"--device", rig.device.Presence()->path});
    }

    ASSERT_EQ(rig.Run(arguments), exitcode::kDone) << rig.err.str();
    EXPECT_EQ(rig.device.Mode(), SimMode::Application);
    for (uint32_t image : {kBootloaderImageId, kFirmwareImageId}) {
        const HexImage expected(image);
        EXPECT_EQ(rig.device.FlashCrc(expected.startAddress, expected.length), expected.crc)
            << "image " << image;
    }
    ASSERT_EQ(rig.Reports().size(), 1u);
    EXPECT_EQ(ReturnsAfterJumps(CliRig::Read(rig.Reports()[0])), 2u);
}

INSTANTIATE_TEST_SUITE_P(AsTheGuestShowed, CliKernelWays,
                         ::testing::Values(KernelWay{"SameNodeName", true, 0, false},
                                           KernelWay{"SameNodeNameChosen", true, 0, true},
                                           KernelWay{"RootOnlyUntilUdev", false, 1000, false},
                                           KernelWay{"Both", true, 1000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexlift::cli_test
