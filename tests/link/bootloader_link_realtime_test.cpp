// The link on a real worker thread in real time: the page's command sequence while the progress
// is polled and commands are handed over, the way the user-interface thread does it. Run under
// ThreadSanitizer (label realtime).
#include <gtest/gtest.h>

#include "link/bootloader_link.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"
#include "sim/sim_hid_backend.h"
#include "tests/link/connected_link.h"
#include "tests/link/fake_hid.h"
#include "tests/link/link_fixture.h"
#include "tests/link/recording_sink.h"
#include "tests/link/sim_link.h"

namespace hexlift::test {
namespace {

bool Poll(Clock& clock, const std::function<bool()>& done, uint32_t maxMs) {
    uint32_t start = clock.TickCount();
    while (!done()) {
        if (clock.TickCount() - start > maxMs) return false;
        clock.Sleep(2);
    }
    return true;
}

TEST(LinkRealtime, PageSequenceOnTheWorkerThread) {
    RealClock clock;
    ThreadRunner runner;
    auto fake = std::make_shared<FakeHid>(clock);
    FakeHid& device = *fake;
    // Set before the worker starts and left alone while it runs.
    device.respond = [&device](const uint8_t* message, size_t) {
        switch (message[0]) {
            case CmdReadBootInfo:
                device.Reply(CmdReadBootInfo, {1, 2});
                break;
            case CmdJumpToApp:
                break;
            default:
                device.Reply(message[0]);
        }
    };
    auto sink = std::make_shared<RecordingSink>(clock);
    BootloaderLink link(fake, clock, runner);
    link.SetCurrentImage(link.FirmwareImage());
    ASSERT_TRUE(Connect(link, sink));

    const uint8_t sequence[] = {CmdReadBootInfo, CmdEraseRange, CmdProgramFlash, CmdReadCrc};
    std::vector<BootEvent> expected;
    for (uint8_t command : sequence) {
        ASSERT_TRUE(link.SendCommand(command, 2, 5000));
        expected.push_back(command == CmdReadBootInfo ? Reply(command, {1, 2}) : Reply(command));
        int32_t lastDone = 0;
        ASSERT_TRUE(Poll(
            clock,
            [&] {
                int32_t done = 0, total = 0;
                link.GetProgress(done, total);
                EXPECT_GE(done, command == CmdProgramFlash ? lastDone : 0);
                lastDone = done;
                return sink->Events().size() == expected.size();
            },
            5000));
    }
    EXPECT_EQ(sink->Events(), expected);
    int32_t done = 0, total = 0;
    link.GetProgress(done, total);
    EXPECT_EQ(done, 2);  // CmdReadCrc: answered
    // The jump handed over and the stop at once, as between two phases.
    ASSERT_TRUE(link.SendCommand(CmdJumpToApp, 1, 10));
    uint32_t before = clock.TickCount();
    link.StopWorker();
    EXPECT_GE(clock.TickCount() - before, 1000u);
    // Each command once, the firmware's records all in order, and the jump last.
    std::vector<uint8_t> codes;
    size_t records = 0;
    for (const auto& frame : device.SentFrames()) {
        if (codes.empty() || codes.back() != frame.message[0]) codes.push_back(frame.message[0]);
        if (frame.message[0] == CmdProgramFlash) records += RecordsOf(frame.message).size();
    }
    EXPECT_EQ(codes, (std::vector<uint8_t>{1, 11, 3, 4, 5}));
    EXPECT_EQ(records, link.FirmwareImage().lineCount);
}

// The agent image (1717 records) at full USB speed: about a second of real time, and the stop.
TEST(LinkRealtime, ImageProgrammedAndVerifiedAgainstTheSimulator) {
    RealClock clock;
    ThreadRunner runner;
    SimDevice device(clock);
    device.SetTiming(SimTiming{.usbReportMs = 1});
    // Faults that cost no retransmission deadline in real time.
    device.AddFault({FaultKind::DuplicateReply, CmdProgramFlash, 40});
    device.AddFault({FaultKind::DelayReply, CmdProgramFlash, 80, 200});
    std::shared_ptr<SimHidBackend> backend = std::make_shared<SimHidBackend>();
    backend->Attach(device);
    auto sink = std::make_shared<RecordingSink>(clock);
    BootloaderLink link(backend, clock, runner);
    ASSERT_TRUE(Connect(link, sink));
    WaitFor wait = [&clock](const std::function<bool()>& done, uint32_t maxMs) {
        return Poll(clock, done, maxMs);
    };
    ASSERT_TRUE(Exchange(link, *sink, wait, CmdReadBootInfo, 30, 200, nullptr));
    ASSERT_TRUE(WriteImage(link, *sink, wait, link.AgentImage()));
    EXPECT_EQ(device.FlashCrc(link.AgentImage().startAddress, link.AgentImage().length),
              link.AgentImage().crc);
    ASSERT_TRUE(link.SendCommand(CmdJumpToApp, 1, 10));
    link.StopWorker();
    EXPECT_EQ(device.Mode(), SimMode::Agent);
}

// A phase change as the programming page makes it: the next image is chosen while replies of the
// transfer before are still being dispatched, each building its batch from the current image.
// ThreadSanitizer reports the hand-over if it is not under the command lock.
TEST(LinkRealtime, ImageChosenWhileProgramRepliesAreDispatched) {
    RealClock clock;
    ThreadRunner runner;
    auto fake = std::make_shared<FakeHid>(clock);
    FakeHid& device = *fake;
    device.AnswerProgramBatches();
    auto sink = std::make_shared<RecordingSink>(clock);
    BootloaderLink link(fake, clock, runner);
    link.SetCurrentImage(link.FirmwareImage());
    ASSERT_TRUE(Connect(link, sink));
    ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
    HexImage* const images[] = {&link.AgentImage(), &link.BootloaderImage(), &link.FirmwareImage()};
    int changes = 0;
    ASSERT_TRUE(Poll(
        clock,
        [&] {
            link.SetCurrentImage(*images[changes++ % 3]);
            return !sink->Events().empty();
        },
        20000));
    EXPECT_GE(changes, 2);  // a change found the transfer still going
    // The transfer ends once, whichever image ran out first.
    clock.Sleep(50);
    EXPECT_EQ(sink->Events(), std::vector<BootEvent>{Reply(CmdProgramFlash)});
    link.StopWorker();
}

}  // namespace
}  // namespace hexlift::test
