// StopWorker against a device whose endpoint stalls a write (a hidraw write waits for the USB
// transfer, seconds per report): the stop keeps its 1000 ms, the stalled frame is given up at its
// first failed report, the stalled handle is closed only once its call has returned, and the
// device opens again at once. Real threads in real time (label realtime: under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "link/bootloader_link.h"
#include "platform/real/real_clock.h"
#include "platform/real/thread_runner.h"

namespace hexlift::test {
namespace {

using Ms = std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;
constexpr int kForever = -1;

// One bootloader interface. The first write after Arm blocks for the stall (or until Release)
// and then fails, as a write that ran into the transfer time-out; the device never answers.
class StallingHid final : public HidBackend {
  public:
    std::vector<HidInterface> Enumerate() override {
        return {{"/dev/stalling-hidraw0", kBootloaderVendorId, kBootloaderProductId}};
    }
    HidOpenResult Open(const std::string&, std::unique_ptr<HidHandle>& handle) override {
        std::lock_guard lock(mutex);
        auto opened = std::make_unique<Handle>(++openCount);
        handles[opened->id] = {};
        handle = std::move(opened);
        return HidOpenResult::Opened;
    }
    void Close(std::unique_ptr<HidHandle> handle) override {
        std::lock_guard lock(mutex);
        State& state = handles[Id(*handle)];
        state.closed = true;
        if (state.inCall) ++closedUnderACall;
    }
    bool Write(HidHandle& handle, const uint8_t (&)[65]) override {
        std::unique_lock lock(mutex);
        State& state = handles[Id(handle)];
        ++state.reports;
        if (!armed) return true;
        armed = false;
        state.inCall = true;
        stalled.notify_all();
        auto until = Steady::now() + Ms(stallMs);
        changed.wait_until(lock, stallMs == kForever ? Steady::time_point::max() : until,
                           [&] { return released; });
        state.inCall = false;
        return false;
    }
    int Read(HidHandle&, uint8_t (&)[64], uint32_t timeoutMs) override {
        std::this_thread::sleep_for(Ms(timeoutMs));
        return 0;
    }
    void SetRemovalReceiver(std::function<void(const std::string&)>) override {}

    void Arm(int ms) {
        std::lock_guard lock(mutex);
        armed = true;
        stallMs = ms;
    }
    bool WaitStalled() {
        std::unique_lock lock(mutex);
        return stalled.wait_for(lock, Ms(5000), [&] { return !armed; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    int Reports(int id) {
        std::lock_guard lock(mutex);
        return handles[id].reports;
    }
    bool Closed(int id) {
        std::lock_guard lock(mutex);
        return handles[id].closed;
    }
    int OpenHandles() {
        std::lock_guard lock(mutex);
        int open = 0;
        for (const auto& [id, state] : handles) open += !state.closed;
        return open;
    }
    int ClosedUnderACall() {
        std::lock_guard lock(mutex);
        return closedUnderACall;
    }

  private:
    struct Handle final : HidHandle {
        explicit Handle(int id) : id(id) {}
        int id;
    };
    struct State {
        int reports = 0;
        bool inCall = false;
        bool closed = false;
    };
    static int Id(HidHandle& handle) { return static_cast<Handle&>(handle).id; }

    std::mutex mutex;
    std::condition_variable stalled;
    std::condition_variable changed;
    int openCount = 0;
    std::map<int, State> handles;
    bool armed = false;
    int stallMs = 0;
    bool released = false;
    int closedUnderACall = 0;
};

// Real threads that tell when their body has ended, also when they were left behind detached.
class WatchedRunner final : public WorkerRunner {
  public:
    void Start(std::function<void()> body) override {
        threads.Start([body = std::move(body), ended = ended]() mutable {
            body();
            body = nullptr;  // the worker's session, and with it its hold on the device
            ended->store(true);
        });
    }
    void Release(bool exited) override {
        releases.push_back(exited);
        threads.Release(exited);
    }
    bool WaitEnded(Ms limit) {
        for (auto until = Steady::now() + limit; Steady::now() < until;) {
            if (ended->load()) return true;
            std::this_thread::sleep_for(Ms(5));
        }
        return ended->load();
    }
    std::vector<bool> releases;

  private:
    ThreadRunner threads;
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
};

long long MsSince(Steady::time_point start) {
    return std::chrono::duration_cast<Ms>(Steady::now() - start).count();
}

TEST(StopBound, StopReturnsOnTimeWhileAWriteStalls) {
    struct Stall {
        const char* name;
        int ms;
    };
    const Stall stalls[] = {{"0.5 s", 500}, {"5 s", 5000}, {"forever", kForever}};
    // Sleep overshoot on a loaded machine (and under ThreadSanitizer) is the "few ms".
    constexpr long long kSlackMs = 60;
    for (const Stall& stall : stalls) {
        SCOPED_TRACE(stall.name);
        RealClock clock;
        auto stalling = std::make_shared<StallingHid>();
        StallingHid& device = *stalling;
        WatchedRunner runner;
        {
            BootloaderLink link(stalling, clock, runner);
            link.SetCurrentImage(link.FirmwareImage());
            ASSERT_TRUE(link.hid.OpenDevice({}));
            link.StartWorker();
            device.Arm(stall.ms);
            // The first batch of the firmware is a frame of several reports.
            ASSERT_TRUE(link.SendCommand(CmdProgramFlash, 2, 5000));
            ASSERT_TRUE(device.WaitStalled());

            auto start = Steady::now();
            link.StopWorker();
            long long took = MsSince(start);
            std::printf("[ stall %-7s ] StopWorker returned after %lld ms\n", stall.name, took);
            EXPECT_GE(took, 1000);
            EXPECT_LE(took, 1000 + kSlackMs);
            // A write that ends within the grace lets the worker end normally; a longer one
            // leaves it behind.
            EXPECT_EQ(runner.releases, std::vector<bool>{stall.ms == 500});

            link.hid.CloseDevice();
            EXPECT_EQ(device.Closed(1), stall.ms == 500);  // not under the stalled call
            start = Steady::now();
            ASSERT_TRUE(link.hid.OpenDevice({}));
            EXPECT_LE(MsSince(start), 20);
            EXPECT_EQ(device.OpenHandles(), stall.ms == 500 ? 1 : 2);
        }
        if (stall.ms == kForever) {
            EXPECT_FALSE(device.Closed(1));
            device.Release();  // the write returns at last
        }
        ASSERT_TRUE(runner.WaitEnded(Ms(10000)));
        EXPECT_EQ(device.Reports(1), 1);  // the stalled report, and nothing of the frame after it
        EXPECT_TRUE(device.Closed(1));
        EXPECT_EQ(device.OpenHandles(), 0);
        EXPECT_EQ(device.ClosedUnderACall(), 0);
    }
}

}  // namespace
}  // namespace hexlift::test
