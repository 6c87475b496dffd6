// The link against the device simulator on the deterministic scheduler: whole images through the
// link alone, with replies dropped, corrupted, duplicated and delayed on the way.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sim/sim_scheduler.h"
#include "sim/sim_hid_backend.h"
#include "tests/link/connected_link.h"
#include "tests/link/sim_link.h"

namespace hexlift::test {
namespace {

// The device at full speed with short flash times, the link on the same scheduler.
struct Rig {
    Rig() {
        device.SetTiming(SimTiming{
            .usbReportMs = 1, .commandUs = 200, .erasePageUs = 20000, .programRecordUs = 50});
        backend->Attach(device);
    }
    void Connect() { ASSERT_TRUE(test::Connect(link, sink)); }
    WaitFor Wait() {
        return [this](const std::function<bool()>& done, uint32_t maxMs) {
            return scheduler.RunUntil(done, maxMs);
        };
    }

    SimScheduler scheduler;
    SimDevice device{scheduler};
    std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
    BootloaderLink link{backend, scheduler, scheduler};
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(scheduler);
};

class LinkOnSimulator : public ::testing::Test, public Rig {};

struct FaultCase {
    const char* name;
    std::vector<SimFault> faults;  // occurrences count the device's commands of that code
};

TEST(LinkOnSimulatorFaults, FirmwareIsProgrammedAndVerifiedThroughFaultyReplies) {
    // A lost erase reply is left out: the erase takes longer than the one pass that its last
    // attempt has for a reply. `batches` is the clean run's count of program commands.
    auto cases = [](int batches) -> std::vector<FaultCase> {
        return {
            {"dropped and corrupted",
             {{FaultKind::DropReply, CmdReadBootInfo, 1},
              {FaultKind::DropReply, CmdProgramFlash, 7},
              {FaultKind::CorruptReply, CmdProgramFlash, 100},
              {FaultKind::DropReply, CmdProgramFlash, batches / 2},
              {FaultKind::CorruptReply, CmdProgramFlash, batches + 3},  // the last batch's reply
              {FaultKind::CorruptReply, CmdReadCrc, 1}}},
            {"duplicated and delayed",
             {{FaultKind::DuplicateReply, CmdReadBootInfo, 1},
              {FaultKind::DelayReply, CmdEraseRange, 1, 3000},
              {FaultKind::DelayReply, CmdProgramFlash, 3, 4000},
              {FaultKind::DuplicateReply, CmdProgramFlash, 200},
              {FaultKind::DelayReply, CmdReadCrc, 1, 900}}},
        };
    };
    int batches = 0;
    auto run = [&](const FaultCase& c) {
        SCOPED_TRACE(c.name);
        Rig rig;
        for (const SimFault& fault : c.faults) rig.device.AddFault(fault);
        rig.Connect();
        BootEvent version;
        ASSERT_TRUE(Exchange(rig.link, *rig.sink, rig.Wait(), CmdReadBootInfo, 30, 200, &version));
        EXPECT_EQ(version.payload, (std::vector<uint8_t>{1, 2}));
        HexImage& image = rig.link.FirmwareImage();
        ASSERT_TRUE(WriteImage(rig.link, *rig.sink, rig.Wait(), image));
        EXPECT_EQ(rig.device.FlashCrc(image.startAddress, image.length), image.crc);
        EXPECT_EQ(rig.device.InfoText(), image.infoText);
        // A batch sent again after its reply was lost programs its bytes a second time, at the
        // same addresses; the device notes that, and nothing else.
        for (ConductIssue issue : Issues(rig.device))
            EXPECT_EQ(issue, ConductIssue::ProgramOverUnerased) << ConductIssueName(issue);
        for (const BootEvent& event : rig.sink->Events())
            EXPECT_EQ(event.message, kBootReply) << int(event.command);
        if (c.faults.empty()) {
            for (const CommandRecord& command : rig.device.Commands())
                batches += command.code == CmdProgramFlash;
        }
    };
    run({"clean", {}});
    ASSERT_GT(batches, 300);
    for (const FaultCase& c : cases(batches)) run(c);
}

TEST_F(LinkOnSimulator, BatchAnsweredAfterItsTimeOutGoesOnWithTheTransfer) {
    Connect();
    link.SetCurrentImage(link.AgentImage());
    link.eraseStart = kEraseStart;
    link.eraseEnd = kEraseEnd;
    ASSERT_TRUE(Exchange(link, *sink, Wait(), CmdEraseRange, 2, 10000, nullptr));
    // The first batch's reply comes only after both attempts have run out.
    device.AddFault({FaultKind::DelayReply, CmdProgramFlash, 1, 6000});
    device.AddFault({FaultKind::DropReply, CmdProgramFlash, 2});
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    ASSERT_TRUE(scheduler.RunUntil(
        [&] {
            return sink->Events().back().command == CmdProgramFlash &&
                   sink->Events().back().message == kBootReply;
        },
        60000));
    auto events = sink->Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 2], Timeout(CmdProgramFlash));
    BootEvent crc;
    ASSERT_TRUE(Exchange(link, *sink, Wait(), CmdReadCrc, 2, 5000, &crc));
    EXPECT_EQ(crc.payload, (std::vector<uint8_t>{uint8_t(link.AgentImage().crc),
                                                 uint8_t(link.AgentImage().crc >> 8)}));
}

// Whoever follows the link sees the exchange as the device does: every frame sent, batches and
// retransmissions among them, and every frame received, reported or not.
TEST_F(LinkOnSimulator, EveryFrameThatCrossesTheCableIsReported) {
    device.AddFault({FaultKind::DropReply, CmdReadBootInfo, 1});
    Connect();
    ASSERT_TRUE(Exchange(link, *sink, Wait(), CmdReadBootInfo, 30, 200, nullptr));
    ASSERT_TRUE(WriteImage(link, *sink, Wait(), link.AgentImage()));
    std::vector<std::vector<uint8_t>> sent;
    size_t received = 0;
    uint32_t last = 0;
    for (const RecordingSink::Frame& frame : sink->Frames()) {
        EXPECT_GE(frame.time, last);
        last = frame.time;
        if (frame.direction == FrameDirection::Sent)
            sent.push_back(frame.message);
        else
            ++received;
    }
    std::vector<std::vector<uint8_t>> arrived;
    for (const CommandRecord& command : device.Commands()) {
        arrived.push_back({command.code});
        arrived.back().insert(arrived.back().end(), command.payload.begin(), command.payload.end());
    }
    EXPECT_EQ(sent, arrived);
    // The dropped reply is the one the device sent and the host never saw.
    EXPECT_EQ(received, arrived.size() - 1);
}

TEST_F(LinkOnSimulator, JumpReachesTheDeviceWhenTheWorkerIsStoppedAtOnce) {
    Connect();
    ASSERT_TRUE(WriteImage(link, *sink, Wait(), link.AgentImage()));
    ASSERT_EQ(device.Mode(), SimMode::Bootloader);
    ASSERT_TRUE(link.SendCommand(CmdJumpToApp, 1, 10));
    link.StopWorker();
    scheduler.RunFor(100);
    EXPECT_EQ(device.Mode(), SimMode::Agent);
    auto commands = device.Commands();
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [](const CommandRecord& c) { return c.code == CmdJumpToApp; }),
              1);
}

}  // namespace
}  // namespace hexlift::test
