// The demo's device side without a screen: what its window says about each starting state and
// act, and a port whose device is replaced under an open handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/device_summary.h"
#include "demo/virtual_port.h"
#include "platform/sim/sim_scheduler.h"

namespace hexlift {
namespace {

struct SummaryCase {
    const char* name;
    StartingState state;
    const char* mode;
    const char* flash;
};

const SummaryCase kSummaries[] = {
    {"OldBootloader", StartingState::OldBootloader, "Bootloader mode, on USB as 04D8:003C",
     "bootloader 1.1, firmware 1.3_150320"},
    {"OlderFirmware", StartingState::OlderFirmware, "Bootloader mode, on USB as 04D8:003C",
     "bootloader 1.2 \u2713, firmware 1.3_150320"},
    {"EverythingCurrent", StartingState::EverythingCurrent, "Bootloader mode, on USB as 04D8:003C",
     "bootloader 1.2 \u2713, firmware 1.4_161207 \u2713"},
    {"AgentRunning", StartingState::AgentRunning,
     "Running the Bootloader Agent, on USB as 04D8:003C",
     "bootloader 1.1, Bootloader Agent 100.1 \u2713"},
};

class DemoSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(DemoSummary, NamesTheModeAndWhatFlashHoldsAgainstTheCarriedImages) {
    SimScheduler clock;
    SimDevice device(clock);
    device.SetTiming(TypicalTiming());
    PrepareDevice(device, GetParam().state);
    clock.RunFor(1000);
    DeviceSummary summary;
    EXPECT_EQ(summary.ModeText(device, true), GetParam().mode);
    EXPECT_EQ(summary.FlashText(device), GetParam().flash);
}

INSTANTIATE_TEST_SUITE_P(States, DemoSummary, ::testing::ValuesIn(kSummaries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DemoSummaryActs, CablePowerAndARestartShowAsTheHostWouldSeeThem) {
    SimScheduler clock;
    SimDevice device(clock);
    device.SetTiming(TypicalTiming());
    PrepareDevice(device, StartingState::EverythingCurrent);
    DeviceSummary summary;
    device.Unplug();
    EXPECT_EQ(summary.ModeText(device, false), "Bootloader mode, cable pulled");
    device.Plug();
    device.PowerOff();
    EXPECT_EQ(summary.ModeText(device, true), "Off");
    // Without SHIFT the complete firmware starts, and the host no longer sees a bootloader.
    device.PowerOn(false);
    clock.RunFor(1000);
    EXPECT_EQ(summary.ModeText(device, true), "Running its firmware");
    device.PowerOn(true);
    EXPECT_EQ(summary.ModeText(device, true), "Bootloader mode, starting up");
}

TEST(DemoPort, ANewDeviceReplacesTheOldOneUnderAnOpenHandle) {
    SimScheduler clock;
    VirtualPort port(clock, StartingState::OldBootloader);
    std::vector<std::string> removed;
    port.SetRemovalReceiver([&](const std::string& path) { removed.push_back(path); });
    std::vector<HidInterface> before = port.Enumerate();
    ASSERT_EQ(before.size(), 1u);
    std::unique_ptr<HidHandle> handle;
    ASSERT_EQ(port.Open(before[0].path, handle), HidOpenResult::Opened);
    uint8_t report[65] = {};
    EXPECT_TRUE(port.Write(*handle, report));

    port.PutInNewDevice(StartingState::EverythingCurrent);
    // The handle stays with the old device, which is gone as with a pulled cable: its calls
    // fail and its removal is announced.
    EXPECT_FALSE(port.Write(*handle, report));
    uint8_t data[64];
    EXPECT_EQ(port.Read(*handle, data, 0), -1);
    EXPECT_EQ(removed, std::vector<std::string>{before[0].path});
    std::vector<HidInterface> after = port.Enumerate();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].path, before[0].path);
    EXPECT_NE(port.Device()->InfoText().find("Version=1.4_161207"), std::string::npos);

    // The removal receiver the link gave the port hears of the new device too.
    port.Close(std::move(handle));
    ASSERT_EQ(port.Open(after[0].path, handle), HidOpenResult::Opened);
    port.Device()->Unplug();
    EXPECT_EQ(port.Read(*handle, data, 0), -1);
    port.Close(std::move(handle));
    EXPECT_EQ(removed, (std::vector<std::string>{before[0].path, after[0].path}));
}

}  // namespace
}  // namespace hexlift
