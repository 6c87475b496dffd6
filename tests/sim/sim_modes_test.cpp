// What runs on the simulated device: jumps between bootloader, agent and application,
// re-enumeration, power-on with and without SHIFT, and power loss in the middle of a write.
#include <gtest/gtest.h>

#include "tests/sim/sim_host.h"

namespace hexlift::test {
namespace {

const Bytes kRangeErase = EraseRange(0x9D007000, 0x9D01FFFF);

// Jumps and waits out the re-enumeration; returns whether the device came back and was opened.
bool JumpAndReconnect(SimHost& host, uint32_t waitMs) {
    host.Send(Message(5));
    host.scheduler.RunFor(waitMs);
    return host.Open();
}

TEST(SimModes, FullUpgradeRunsTheAgentThenTheNewBootloaderThenTheFirmware) {
    SimHost host;
    host.device.FactoryProgram(BootloaderHex(0x10));
    host.device.SetTiming(SimTiming{.reenumerateMs = 300});
    host.device.SetRewrittenBootloaderVersion(1, 3);
    ASSERT_TRUE(host.Open());
    const std::string firstPath = host.hid.DevicePath();
    EXPECT_EQ(host.Exchange(Message(1)), (Bytes{1, 1, 2}));

    // Phase 1: the bootloader writes the agent and starts it.
    ASSERT_TRUE(host.WritePhase(AgentHex(), kRangeErase));
    host.Send(Message(5));
    EXPECT_FALSE(host.device.Enumerated());
    uint8_t chunk[64];
    EXPECT_EQ(host.ReadReport(chunk), 0);
    EXPECT_EQ(host.removals, std::vector<std::string>{firstPath});
    host.scheduler.RunFor(299);
    EXPECT_TRUE(host.backend->Enumerate().empty());
    host.scheduler.RunFor(1);
    ASSERT_TRUE(host.Open());
    EXPECT_NE(host.hid.DevicePath(), firstPath);
    EXPECT_EQ(host.device.Mode(), SimMode::Agent);
    EXPECT_EQ(host.Exchange(Message(1)), (Bytes{1, 100, 1}));
    EXPECT_EQ(host.Exchange(Message(6)),
              Message(6, {Text("System=Bootloader_Agent Version=100.1 Manufacturer=Quenzel")}));

    // Phase 2: the agent erases the bootloader's area (never itself) and writes the new one.
    ASSERT_TRUE(host.WritePhase(BootloaderHex(0x50), Message(2)));
    EXPECT_EQ(host.device.ReadFlash(0x9D007180, 60), Pattern(60, 0x20));
    EXPECT_EQ(host.device.ReadFlash(0x9FC00000, 40), Pattern(40, 0x50));
    ASSERT_TRUE(JumpAndReconnect(host, 300));
    EXPECT_EQ(host.device.Mode(), SimMode::Bootloader);
    EXPECT_EQ(host.Exchange(Message(1)), (Bytes{1, 1, 3}));

    // Phase 3: the new bootloader writes the firmware; the jump starts it, and it is no
    // bootloader on USB.
    ASSERT_TRUE(host.WritePhase(FirmwareHex(), kRangeErase));
    EXPECT_FALSE(JumpAndReconnect(host, 300));
    EXPECT_EQ(host.device.Mode(), SimMode::Application);
    EXPECT_TRUE(host.Issues().empty());
}

TEST(SimModes, TheCarriedImagesGoThroughAllThreePhasesWithoutConductIssues) {
    SimHost host;
    ASSERT_TRUE(host.Open());
    HexImage firmware(155), bootloader(161), agent(157);
    ASSERT_GT(agent.lineCount, 0u);

    ASSERT_TRUE(host.WritePhase(std::string(FindEmbeddedResource("Textfile", 157)), kRangeErase));
    ASSERT_TRUE(JumpAndReconnect(host, 0));
    EXPECT_EQ(host.device.Mode(), SimMode::Agent);
    ASSERT_TRUE(host.WritePhase(std::string(FindEmbeddedResource("Textfile", 161)), Message(2)));
    ASSERT_TRUE(JumpAndReconnect(host, 0));
    EXPECT_EQ(host.device.Mode(), SimMode::Bootloader);
    ASSERT_TRUE(host.WritePhase(std::string(FindEmbeddedResource("Textfile", 155)), kRangeErase));

    EXPECT_EQ(host.device.FlashCrc(firmware.startAddress, firmware.length), firmware.crc);
    EXPECT_EQ(host.device.FlashCrc(bootloader.startAddress, bootloader.length), bootloader.crc);
    EXPECT_EQ(host.device.InfoText(), firmware.infoText);
    EXPECT_TRUE(host.Issues().empty());
    EXPECT_FALSE(JumpAndReconnect(host, 0));
    EXPECT_EQ(host.device.Mode(), SimMode::Application);
}

TEST(SimModes, AJumpWithNothingToStartKeepsTheBootloaderAndItsHandle) {
    SimHost host;
    ASSERT_TRUE(host.Open());
    host.Send(Message(5));
    EXPECT_EQ(host.Exchange(Message(1)), (Bytes{1, 1, 2}));
    EXPECT_TRUE(host.removals.empty());
}

// As the kernel test's guest showed a Linux kernel and udev present the device: the new
// enumeration under the name the old node had, refusing the user until udev has applied the
// rules.
TEST(SimModes, AKernelsEnumerationKeepsTheNodesNameAndRefusesUntilUdevIsDone) {
    SimHost host;
    host.device.SetTiming(SimTiming{.reenumerateMs = 300});
    host.device.SetSameNodeName(true);
    host.device.SetAccessAfterMs(200);
    EXPECT_FALSE(host.Open());
    EXPECT_TRUE(host.hid.AccessDenied());
    host.scheduler.RunFor(200);
    ASSERT_TRUE(host.Open());
    const std::string firstPath = host.hid.DevicePath();

    host.device.PowerOff();
    host.device.PowerOn(true);
    host.scheduler.RunFor(300);
    EXPECT_FALSE(host.Open());
    EXPECT_TRUE(host.hid.AccessDenied());
    host.scheduler.RunFor(199);
    EXPECT_FALSE(host.Open());
    host.scheduler.RunFor(1);
    ASSERT_TRUE(host.Open());
    EXPECT_EQ(host.hid.DevicePath(), firstPath);
}

enum class App { None, Agent, Firmware };

TEST(SimModes, PowerOnStartsWhatFlashHolds) {
    struct Case {
        bool bootloaderIntact;
        App app;
        bool shift;
        SimMode expected;
    };
    const Case cases[] = {
        {true, App::None, true, SimMode::Bootloader},
        {true, App::Firmware, true, SimMode::Bootloader},
        {true, App::Agent, true, SimMode::Bootloader},
        {true, App::None, false, SimMode::Bootloader},
        {true, App::Firmware, false, SimMode::Application},
        {true, App::Agent, false, SimMode::Agent},
        {false, App::Agent, true, SimMode::Agent},
        {false, App::Firmware, true, SimMode::Dead},
        {false, App::None, true, SimMode::Dead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "intact " << c.bootloaderIntact << " app "
                                        << static_cast<int>(c.app) << " shift " << c.shift);
        SimHost host;
        if (c.app == App::Agent) host.device.FactoryProgram(AgentHex());
        if (c.app == App::Firmware) host.device.FactoryProgram(FirmwareHex());
        host.device.SetBootloaderIntact(c.bootloaderIntact);
        host.device.PowerOff();
        EXPECT_FALSE(host.device.Enumerated());
        host.device.PowerOn(c.shift);
        EXPECT_EQ(host.device.Mode(), c.expected);
        bool bootloaderIds = c.expected == SimMode::Bootloader || c.expected == SimMode::Agent;
        EXPECT_EQ(host.Open(), bootloaderIds);
    }
}

TEST(SimModes, PowerLossInABatchKeepsTheRecordsWrittenBeforeIt) {
    SimHost host;
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(host.Exchange(kRangeErase));
    // Batch 1: the address record and ten data records (0x7180 .. 0x721F); batch 2 loses power
    // after two records (0x7220 .. 0x723F).
    host.device.AddFault(
        {.kind = FaultKind::CutPowerAfter, .command = 3, .occurrence = 2, .steps = 2});
    EXPECT_FALSE(host.Program(FirmwareHex()));
    EXPECT_EQ(host.device.Mode(), SimMode::Off);
    Bytes expected = Pattern(200, 0x30);
    std::fill(expected.begin() + 192, expected.end(), 0xFF);
    EXPECT_EQ(host.device.ReadFlash(0x9D007180, 200), expected);

    // The firmware is incomplete: even without SHIFT the bootloader stays, and a jump keeps it.
    host.device.PowerOn(false);
    EXPECT_EQ(host.device.Mode(), SimMode::Bootloader);
    ASSERT_TRUE(JumpAndReconnect(host, 0));
    EXPECT_EQ(host.device.Mode(), SimMode::Bootloader);
}

TEST(SimModes, PowerLossWhileTheAgentRewritesTheBootloaderLeavesTheAgentToStart) {
    SimHost host;
    host.device.FactoryProgram(BootloaderHex());
    host.device.FactoryProgram(AgentHex());
    host.device.PowerOn(false);
    ASSERT_EQ(host.device.Mode(), SimMode::Agent);
    ASSERT_TRUE(host.Open());
    ASSERT_TRUE(host.Exchange(Message(2)));
    EXPECT_EQ(host.device.ReadFlash(0x9D000180, 4), Bytes(4, 0xFF));
    host.device.AddFault({.kind = FaultKind::CutPowerBefore, .command = 3, .occurrence = 2});
    EXPECT_FALSE(host.Program(BootloaderHex(0x50)));
    ASSERT_EQ(host.device.Commands().back().code, 3);
    EXPECT_EQ(host.device.Commands().size(), 2u);  // the second batch never arrived

    host.device.PowerOn(true);
    EXPECT_EQ(host.device.Mode(), SimMode::Agent);
    ASSERT_TRUE(host.Open());
    // Told to jump with a broken bootloader, the agent leaves a device that runs nothing.
    EXPECT_FALSE(JumpAndReconnect(host, 0));
    EXPECT_EQ(host.device.Mode(), SimMode::Dead);
}

TEST(SimModes, JumpFaultsDelayOrPreventTheReturn) {
    struct Case {
        FaultKind kind;
        uint32_t delayMs;
        uint32_t backAfterMs;  // 0: never
    };
    const Case cases[] = {{FaultKind::SlowReturnAfterJump, 2000, 2100},
                          {FaultKind::NoReturnAfterJump, 0, 0}};
    for (const Case& c : cases) {
        SimHost host;
        host.device.FactoryProgram(AgentHex());
        host.device.SetTiming(SimTiming{.reenumerateMs = 100});
        host.device.AddFault({.kind = c.kind, .command = 5, .occurrence = 1, .delayMs = c.delayMs});
        ASSERT_TRUE(host.Open());
        host.Send(Message(5));
        host.scheduler.RunFor(2099);
        EXPECT_FALSE(host.device.Enumerated());
        host.scheduler.RunFor(1);
        EXPECT_EQ(host.device.Enumerated(), c.backAfterMs != 0);
        host.scheduler.RunFor(10000);
        EXPECT_EQ(host.device.Enumerated(), c.backAfterMs != 0);
    }
}

}  // namespace
}  // namespace hexlift::test
