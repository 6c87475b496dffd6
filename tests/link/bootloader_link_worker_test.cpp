// The worker's life: starting, stopping, the jump that must go out at a stop, and the fence that
// keeps a worker left behind away from the link.
#include "tests/link/link_fixture.h"

namespace hexlift::test {
namespace {

using Bytes = std::vector<uint8_t>;

TEST_F(LinkTest, StopWithoutWorkerReturnsAtOnce) {
    link.StopWorker();
    EXPECT_EQ(scheduler.Now(), 0u);
    EXPECT_TRUE(runner.releases.empty());
}

TEST_F(LinkTest, StopTakesTheFullSecondAndEndsTheWorkerNormally) {
    Connect();
    scheduler.RunFor(250);
    uint64_t before = scheduler.Now();
    uint64_t readsBefore = device.reads;
    link.StopWorker();
    EXPECT_EQ(scheduler.Now() - before, 1000u);
    EXPECT_EQ(runner.releases,
              std::vector<bool>{true});  // threadExited was 1: joined, not abandoned
    EXPECT_EQ(scheduler.LiveWorkers(), 0);
    // The worker ended within its pass: at most the read in progress and one more.
    EXPECT_LE(device.reads - readsBefore, 2u);
    link.StopWorker();  // none runs any more
    EXPECT_EQ(runner.releases.size(), 1u);
    // A new worker after a stop runs normally.
    AnswerAtOnce(CmdReadBootInfo, {1, 2});
    link.StartWorker();
    ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
    scheduler.RunFor(500);
    EXPECT_EQ(sink->Events(), std::vector<BootEvent>{Reply(CmdReadBootInfo, {1, 2})});
    EXPECT_EQ(runner.starts, 2);
}

TEST_F(LinkTest, StartWhileRunningKeepsTheOneWorker) {
    Connect();
    link.StartWorker();
    scheduler.RunFor(300);
    EXPECT_EQ(runner.starts, 1);
}

TEST_F(LinkTest, EventsGoToTheSinkTheWorkerWasStartedWith) {
    Connect();
    auto later = std::make_shared<RecordingSink>(scheduler);
    link.eventSink = later;  // only takes effect with the next worker
    AnswerAtOnce(CmdReadBootInfo, {1, 2});
    ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
    scheduler.RunFor(500);
    EXPECT_EQ(sink->Events().size(), 1u);
    EXPECT_TRUE(later->Events().empty());
}

struct JumpCase {
    const char* name;
    uint32_t runBeforeJump;  // ms after the start: the worker is in its read, or in its sleep
    bool earlierCommandAwaited;
};

TEST(LinkJump, GoesOutOnceWhenTheStopFollowsAtOnce) {
    // A silent device: each pass is a 100 ms read, then the transmit step, then a 1 ms sleep.
    const std::vector<JumpCase> cases = {
        {"stop during the read", 50, false},
        {"stop during the sleep", 100, false},
        {"stop while an earlier command awaits its deadline", 150, true},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimScheduler scheduler;
        auto fake = std::make_shared<FakeHid>(scheduler);
        FakeHid& device = *fake;
        BootloaderLink link(fake, scheduler, scheduler);
        ASSERT_TRUE(link.hid.OpenDevice({}));
        link.StartWorker();
        if (c.earlierCommandAwaited) {
            ASSERT_TRUE(link.SendCommand(CmdEraseFlash, 2, 10000));
        }
        scheduler.RunFor(c.runBeforeJump);
        uint64_t stopAt = scheduler.Now();
        ASSERT_TRUE(link.SendCommand(CmdJumpToApp, 1, 10));
        link.StopWorker();
        auto sent = device.SentFrames();
        Bytes codes;
        for (const auto& frame : sent) codes.push_back(frame.message[0]);
        EXPECT_EQ(codes, c.earlierCommandAwaited ? Bytes({2, 5}) : Bytes({5}));
        EXPECT_LE(sent.back().at, stopAt + 101);
        // Nothing is sent once the worker has gone.
        link.StartWorker();  // a new worker: the jump was used up
        scheduler.RunFor(500);
        link.StopWorker();
        EXPECT_EQ(device.SentCount(), sent.size());
    }
}

TEST_F(LinkTest, StopDoesNotWaitForAReadThatOverrunsTheGraceAndNothingFollowsIt) {
    Connect();
    scheduler.RunFor(10);
    device.readWaitOverride = 1500;  // a backend that breaks its 100 ms bound
    scheduler.RunFor(200);           // the worker is now in a long read
    AnswerAtOnce(CmdReadBootInfo, {1, 2});
    ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
    uint64_t before = scheduler.Now();
    link.StopWorker();
    EXPECT_EQ(scheduler.Now() - before, 1000u);
    EXPECT_EQ(runner.releases, std::vector<bool>{false});  // left behind, fenced off
    uint64_t reads = device.reads;
    uint64_t reports = device.ReportsWritten();
    size_t events = sink->Events().size();
    scheduler.RunFor(5000);
    EXPECT_EQ(device.reads, reads);
    EXPECT_EQ(device.ReportsWritten(), reports);
    EXPECT_EQ(sink->Events().size(), events);
}

// A runner whose worker starts only when the test says so, on the test's own thread.
class DeferredRunner final : public WorkerRunner {
  public:
    void Start(std::function<void()> work) override { body = std::move(work); }
    void Release(bool exited) override { releases.push_back(exited); }
    std::function<void()> body;
    std::vector<bool> releases;
};

TEST(LinkFence, AbandonedWorkerTouchesNothingEvenAfterTheLinkIsGone) {
    SimScheduler scheduler;
    auto fake = std::make_shared<FakeHid>(scheduler);
    FakeHid& device = *fake;
    DeferredRunner runner;
    auto sink = std::make_shared<RecordingSink>(scheduler);
    {
        BootloaderLink link(fake, scheduler, runner);
        ASSERT_TRUE(link.hid.OpenDevice({}));
        link.eventSink = sink;
        link.StartWorker();
        ASSERT_TRUE(link.SendCommand(CmdReadBootInfo, 30, 200));
        link.StopWorker();  // the worker never got to run: it is abandoned
        EXPECT_EQ(runner.releases, std::vector<bool>{false});
    }
    ASSERT_TRUE(runner.body);
    runner.body();  // the link is destroyed; the body must return without touching it
    EXPECT_EQ(device.reads, 0u);
    EXPECT_EQ(device.ReportsWritten(), 0u);
    EXPECT_TRUE(sink->Events().empty());
}

}  // namespace
}  // namespace hexlift::test
