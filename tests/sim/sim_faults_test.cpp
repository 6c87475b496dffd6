// The simulator's reply faults and timing, in virtual time.
#include <gtest/gtest.h>

#include "tests/sim/sim_host.h"

namespace hexlift::test {
namespace {

// Milliseconds after the call at which complete reply frames arrived within the window.
std::vector<uint64_t> ReplyTimes(SimHost& host, uint32_t windowMs) {
    const uint64_t start = host.scheduler.Now();
    std::vector<uint64_t> times;
    FrameDecoder decoder;
    uint8_t chunk[64];
    while (host.scheduler.Now() - start < windowMs) {
        uint16_t count = host.ReadReport(chunk);
        decoder.DecodeBytes(chunk, count);
        if (!decoder.rxComplete) continue;
        times.push_back(host.scheduler.Now() - start);
        decoder.rxComplete = false;
    }
    return times;
}

TEST(SimFaults, TheNthReplyOfACommandIsDroppedCorruptedDuplicatedOrDelayed) {
    struct Case {
        const char* name;
        std::optional<FaultKind> kind;
        uint32_t delayMs;
        std::vector<uint64_t> expected;
    };
    const Case cases[] = {
        {"none", std::nullopt, 0, {0}},
        {"drop", FaultKind::DropReply, 0, {}},
        {"corrupt", FaultKind::CorruptReply, 0, {}},
        {"duplicate", FaultKind::DuplicateReply, 0, {0, 0}},
        {"delay", FaultKind::DelayReply, 250, {250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHost host;
        if (c.kind)
            host.device.AddFault(
                {.kind = *c.kind, .command = 1, .occurrence = 2, .delayMs = c.delayMs});
        ASSERT_TRUE(host.Open());
        EXPECT_EQ(host.Exchange(Message(1)), (Bytes{1, 1, 2}));
        host.Send(Message(1));
        EXPECT_EQ(ReplyTimes(host, 500), c.expected);
        EXPECT_EQ(host.Exchange(Message(1)), (Bytes{1, 1, 2}));
        EXPECT_EQ(host.device.Commands().size(), 3u);
    }
}

TEST(SimFaults, RandomFaultsReplayIdenticallyFromTheirSeed) {
    auto run = [](uint64_t seed) {
        SimHost host;
        host.device.SetRandomFaults(seed, 400);
        EXPECT_TRUE(host.Open());
        std::vector<std::vector<uint64_t>> outcomes;
        for (int i = 0; i < 30; ++i) {
            host.Send(Message(1));
            outcomes.push_back(ReplyTimes(host, 600));
        }
        return outcomes;
    };
    const std::vector<std::vector<uint64_t>> first = run(7);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
    const size_t clean = std::count(first.begin(), first.end(), std::vector<uint64_t>{0});
    EXPECT_GT(clean, 5u);
    EXPECT_LT(clean, 28u);
}

TEST(SimFaults, UsbPacingAndFlashTimesDecideWhenTheReplyIsReadable) {
    SimHost host;
    host.device.SetTiming(SimTiming{.usbReportMs = 1, .commandUs = 500, .erasePageUs = 2000});
    ASSERT_TRUE(host.Open());
    // Nine pages: the report crosses the bus in 1 ms, the command takes 0.5 ms and the pages
    // 18 ms, and the reply's report another 1 ms: readable at 20.5 ms.
    host.Send(EraseRange(0x9D007000, 0x9D00FFFF));
    EXPECT_EQ(host.scheduler.Now(), 1u);
    EXPECT_EQ(ReplyTimes(host, 100), std::vector<uint64_t>{20});
    // The model's own time summed: two reports on the bus, the command and nine pages at work.
    EXPECT_EQ(host.device.BusyTime().busUs, 2000u);
    EXPECT_EQ(host.device.BusyTime().workUs, 18500u);

    // A batch arrives one millisecond per report after it was begun.
    const Bytes frame =
        Framed(Message(3, std::vector<Bytes>(11, HexRecordBytes(0x04, 0, {0x1D, 0x00}))));
    const uint64_t sent = host.scheduler.Now();
    host.WriteReports(frame.data(), static_cast<int>(frame.size()));
    EXPECT_EQ(host.device.Commands().back().time, sent + (frame.size() + 63) / 64);
    EXPECT_GE(frame.size(), 65u);
    EXPECT_EQ(host.device.Commands().front().time, 1u);
}

}  // namespace
}  // namespace hexlift::test
