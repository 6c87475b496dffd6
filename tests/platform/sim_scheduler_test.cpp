#include "platform/sim/sim_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace hexlift {
namespace {

TEST(SimScheduler, UiWaitRunsWorkerAndDeviceButQueuesUiEvents) {
    SimScheduler scheduler;
    std::vector<std::string> log;
    std::atomic<bool> stop{false};
    scheduler.Start([&] {
        while (!stop) {
            log.push_back("worker@" + std::to_string(scheduler.TickCount()));
            scheduler.Post(
                [&, t = scheduler.TickCount()] { log.push_back("ui@" + std::to_string(t)); });
            scheduler.Sleep(100);
        }
    });
    scheduler.After(150, [&] { log.push_back("device@" + std::to_string(scheduler.TickCount())); });
    // A handler that blocks the user-interface thread for 250 ms.
    scheduler.Post([&] {
        scheduler.Sleep(250);
        log.push_back("handler done@" + std::to_string(scheduler.TickCount()));
    });
    scheduler.RunFor(260);
    stop = true;
    scheduler.RunFor(200);
    scheduler.Release(true);
    std::vector<std::string> expected;
    // The worker's first pass and the handler are both due at 0; the worker was started first.
    expected = {"worker@0",         "worker@100", "device@150", "worker@200",
                "handler done@250", "ui@0",       "ui@100",     "ui@200"};
    log.resize(std::min(log.size(), expected.size()));
    EXPECT_EQ(log, expected);
}

TEST(SimScheduler, SignalWakesWaiterEarlyOrTimesOut) {
    SimScheduler scheduler;
    auto signal = scheduler.MakeSignal();
    std::vector<std::pair<bool, uint32_t>> waits;
    bool finished = false;
    scheduler.Start([&] {
        for (int i = 0; i < 2; ++i) {
            bool notified = signal->Wait(100);
            waits.emplace_back(notified, scheduler.TickCount());
        }
        finished = true;
    });
    scheduler.After(30, [&] { signal->Notify(); });
    scheduler.RunFor(500);
    scheduler.Release(finished);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0], std::make_pair(true, 30u));
    EXPECT_EQ(waits[1], std::make_pair(false, 130u));
}

TEST(SimScheduler, TimerTicksAreNotStackedWhileUiIsBlocked) {
    SimScheduler scheduler;
    std::vector<uint32_t> ticks;
    int handle = scheduler.StartTimer(100, [&] { ticks.push_back(scheduler.TickCount()); });
    scheduler.Post([&] { scheduler.Sleep(350); });
    scheduler.RunFor(520);
    scheduler.StopTimer(handle);
    scheduler.RunFor(500);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{350, 400, 500}));
}

// A worker that did not end in time is released without it and runs on beside the next one, each
// on its own stack; one still waiting when the scheduler goes is left as it is.
TEST(SimScheduler, AbandonedWorkerRunsOnBesideTheNextOne) {
    std::vector<std::string> log;
    auto count = [&](SimScheduler& scheduler, const char* name, int passes, uint32_t ms) {
        return [&scheduler, &log, name, passes, ms] {
            std::string seen;  // lives on the worker's stack across its waits
            for (int i = 0; i < passes; ++i) {
                seen += char('0' + i);
                scheduler.Sleep(ms);
            }
            log.push_back(std::string(name) + seen + "@" + std::to_string(scheduler.TickCount()));
        };
    };
    {
        SimScheduler scheduler;
        scheduler.Start(count(scheduler, "a", 5, 100));
        scheduler.RunFor(150);
        scheduler.Release(false);
        scheduler.Start(count(scheduler, "b", 3, 70));
        scheduler.RunFor(1000);
        scheduler.Release(true);
        auto never = scheduler.MakeSignal();
        scheduler.Start([&] {
            std::string held(100, 'x');
            never->Wait(1000000);
            log.push_back("never");
        });
        scheduler.RunFor(10);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"b012@360", "a01234@500"}));
}

}  // namespace
}  // namespace hexlift
